#pragma once

#include <QtCore/QObject>

// Core services reached through the client.
class IfApp;
class IfTaskScheduler;

// Client managers and services; each is declared in its own header.
class CmdLineInterface;
class AppLogInterface;
class SettingsManagerInterface;
class ActionManagerInterface;
class ViewManagerInterface;
class AdminManagerInterface;
class WindowManagerInterface;
class MainMenuInterface;
class IconManagerInterface;
class MessageCenterInterface;
class PluginManagerInterface;
class InputDeviceContextInterface;
class GridLayoutManagerInterface;
class ConnectionManagerInterface;
class DealerDataInterface;
class CurrentItemInterface;
class PTZManagerInterface;
class AudioPlayerInterface;
class VideoDisplayFactoryInterface;
class ArchiveInterface;
class EmapManagerInterface;
class JoystickManagerInterface;

// The application interface: the one road by which every manager, view,
// action, dialog and GUI plug-in of the client reaches the others.
//
// Lifetime: implemented by the client application object. Holders keep the
// pointer without owning it; no accessor hands over ownership. The member
// managers are never null while the application object exists; ptz(),
// audio(), archive() and emaps() are null while the object behind them is
// absent (before construction ended and after destruction began).
// Threading: the interface and everything reached through it belong to the
// GUI thread. The accessors take constant time and have no side effect.
class KivInterface
{
public:
    virtual ~KivInterface() = default;

    virtual IfApp *core() = 0;
    virtual IfTaskScheduler *guiThread() = 0;
    virtual CmdLineInterface *cmdLine() = 0;
    virtual AppLogInterface *log() = 0;
    virtual SettingsManagerInterface *settings() = 0;
    virtual ActionManagerInterface *actions() = 0;
    virtual ViewManagerInterface *views() = 0;
    virtual AdminManagerInterface *admin() = 0;
    virtual WindowManagerInterface *windows() = 0;
    virtual MainMenuInterface *menu() = 0;
    virtual IconManagerInterface *icons() = 0;
    virtual MessageCenterInterface *message() = 0;
    virtual PluginManagerInterface *plugins() = 0;
    virtual InputDeviceContextInterface *input() = 0;
    virtual GridLayoutManagerInterface *layouts() = 0;
    virtual ConnectionManagerInterface *connection() = 0;
    virtual DealerDataInterface *dealers() = 0;
    virtual CurrentItemInterface *current() = 0;
    virtual PTZManagerInterface *ptz() = 0;
    virtual AudioPlayerInterface *audio() = 0;
    virtual VideoDisplayFactoryInterface *video() = 0;
    virtual ArchiveInterface *archive() = 0;
    virtual EmapManagerInterface *emaps() = 0;
    virtual JoystickManagerInterface *joysticks() = 0;
};

#define KivInterface_iid "com.tesmo.Kiv.KivInterface/1.0"
Q_DECLARE_INTERFACE(KivInterface, KivInterface_iid)
