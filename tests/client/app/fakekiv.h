/*
 * Answers the application interface with plain pointers that a test plugs in one by one. A single
 * macro writes getter, setter and field for each service, so a setter takes effect at the next
 * getter call, and code that kept an earlier pointer does not notice the change. The objects set
 * here must outlive every use through this class.
 */
#pragma once

#include "client/base/kivinterface.h"

#include <QtCore/QObject>

// Application interface for tests: every accessor answers what the test set
// with the matching setter, null by default. Owns nothing.
class FakeKiv : public QObject, public KivInterface
{
    Q_OBJECT
    Q_INTERFACES(KivInterface)

public:
    explicit FakeKiv(QObject *parent = nullptr) : QObject(parent) {}

// For example, (AppLogInterface, log, setLog) yields log(), setLog() and the field m_log. The
// `override` makes the build fail when a name or type no longer matches KivInterface. Each use
// ends in a private section, so a member added after the last one is private unless it states its
// own access.
#define FAKEKIV_ACCESSOR(Type, name, setter)                                                       \
public:                                                                                            \
    Type *name() override { return m_##name; }                                                     \
    void setter(Type *value) { m_##name = value; }                                                 \
                                                                                                   \
private:                                                                                           \
    Type *m_##name = nullptr;

    // Setters only store the pointer, so services may be set in any order, replaced, or reset to
    // null.
    FAKEKIV_ACCESSOR(IfApp, core, setCore)
    FAKEKIV_ACCESSOR(IfTaskScheduler, guiThread, setGuiThread)
    FAKEKIV_ACCESSOR(CmdLineInterface, cmdLine, setCmdLine)
    FAKEKIV_ACCESSOR(AppLogInterface, log, setLog)
    FAKEKIV_ACCESSOR(SettingsManagerInterface, settings, setSettings)
    FAKEKIV_ACCESSOR(ActionManagerInterface, actions, setActions)
    FAKEKIV_ACCESSOR(ViewManagerInterface, views, setViews)
    FAKEKIV_ACCESSOR(AdminManagerInterface, admin, setAdmin)
    FAKEKIV_ACCESSOR(WindowManagerInterface, windows, setWindows)
    FAKEKIV_ACCESSOR(MainMenuInterface, menu, setMenu)
    FAKEKIV_ACCESSOR(IconManagerInterface, icons, setIcons)
    FAKEKIV_ACCESSOR(MessageCenterInterface, message, setMessage)
    FAKEKIV_ACCESSOR(PluginManagerInterface, plugins, setPlugins)
    FAKEKIV_ACCESSOR(InputDeviceContextInterface, input, setInput)
    FAKEKIV_ACCESSOR(GridLayoutManagerInterface, layouts, setLayouts)
    FAKEKIV_ACCESSOR(ConnectionManagerInterface, connection, setConnection)
    FAKEKIV_ACCESSOR(DealerDataInterface, dealers, setDealers)
    FAKEKIV_ACCESSOR(CurrentItemInterface, current, setCurrent)
    FAKEKIV_ACCESSOR(PTZManagerInterface, ptz, setPtz)
    FAKEKIV_ACCESSOR(AudioPlayerInterface, audio, setAudio)
    FAKEKIV_ACCESSOR(VideoDisplayFactoryInterface, video, setVideo)
    FAKEKIV_ACCESSOR(ArchiveInterface, archive, setArchive)
    FAKEKIV_ACCESSOR(EmapManagerInterface, emaps, setEmaps)
    FAKEKIV_ACCESSOR(JoystickManagerInterface, joysticks, setJoysticks)

#undef FAKEKIV_ACCESSOR
};
