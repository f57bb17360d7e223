#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

// The operator's input context: selects the shortcut table and which overlay
// layers react to the mouse. None is used only as the "nothing saved" mark.
enum class InputContext : int {
    Default = 0,
    Ptz = 1,
    View = 2,
    Zoom = 3,
    Text = 4,
    None = 5,
};

// The current input context, with one saved level for text entry.
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class InputDeviceContextInterface
{
public:
    virtual ~InputDeviceContextInterface() = default;

    virtual InputContext context() = 0;
    // Translated title ("PTZ", "View", ...); "default" for any other value.
    virtual QString contextTitle(InputContext context) = 0;
    // Name ("ptz", "view", ...); "default" for any other value.
    virtual QString contextName(InputContext context) = 0;
    // Exact, case-sensitive; any other name gives InputContext::Default.
    virtual InputContext contextFromName(const QString &name) = 0;
    virtual void setContext(const QString &name) = 0;
    virtual void setContext(InputContext context) = 0;
    // Saves the current context and switches to text entry.
    virtual void setTemporaryTextContext() = 0;
    // Returns to the saved context, if any, and forgets it.
    virtual void restoreContext() = 0;
};

#define InputDeviceContextInterface_iid "com.tesmo.Kiv.InputDeviceContextInterface/1.0"
Q_DECLARE_INTERFACE(InputDeviceContextInterface, InputDeviceContextInterface_iid)
Q_DECLARE_METATYPE(InputContext)
