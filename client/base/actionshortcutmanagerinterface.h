#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class QAction;
class QWidget;

// One keyboard shortcut table: key codes (the toolkit's modifiers or-ed with
// its key value; 0 is "no shortcut") bound to action names of the action
// registry. A key is bound to at most one name and a name to at most one key.
//
// The implementing object is a QObject with the signal shortcutsChanged(),
// emitted after every change. GUI thread only; owned by the shortcut manager.
class ActionShortcutsInterface
{
public:
    virtual ~ActionShortcutsInterface() = default;

    // Every bound key code, ascending.
    virtual QList<int> keys() = 0;
    // Binds the key to the action (dropping the key's old action and the
    // action's old key), saves the table and announces the change.
    virtual void setShortcut(int keyCode, const QString &actionName) = 0;
    // Unbinds the key, saves and announces (also when it was not bound).
    virtual void removeShortcut(int keyCode) = 0;
    virtual bool hasShortcut(int keyCode) = 0;
    // Empty when the key is not bound.
    virtual QString actionName(int keyCode) = 0;
    // 0 when the action has no key.
    virtual int shortcut(const QString &actionName) = 0;
    // The action made for the key by its first press; null while the table is
    // inactive or before that press.
    virtual QAction *action(int keyCode) = 0;
    // True when the key triggered (or released) an action.
    virtual bool keyPressed(int keyCode) = 0;
    virtual bool keyReleased(int keyCode) = 0;
    // Active while a connection is up; an inactive table triggers nothing.
    virtual bool isActivated() = 0;
    virtual void setName(const QString &name) = 0;
    virtual QString name() = 0;
};

// The keyboard shortcut manager, registered in the client plug-in registry
// under the object name "ShortcutsKeyboard". It keeps one table per input
// context (0 is the global table) and routes the keys that the application's
// event filter hands it: the current context's table first, then the global
// one.
//
// The implementing object is a QObject with the signal shortcutsChanged(),
// emitted when any table changes.
// Threading: GUI thread only. Lifetime: owned by the plug-in registry.
class ActionShortcutManagerInterface
{
public:
    virtual ~ActionShortcutManagerInterface() = default;

    // The table of a context; null outside 0..4.
    virtual ActionShortcutsInterface *shortcuts(InputContext context) = 0;
    // Asks the operator for a key and binds it to the action in the global
    // table; true when a key was assigned.
    virtual bool assignShortcut(const QString &actionName, QWidget *parent) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // The current context's table or the global one binds the key, while
    // shortcuts are enabled and that table is active (a profile is loaded).
    virtual bool hasShortcut(int keyCode) = 0;
    // Routing of a first press and of a release; true when consumed.
    virtual bool keyPressed(int keyCode) = 0;
    virtual bool keyReleased(int keyCode) = 0;
    // The key that triggers the action in the current context; 0 when none
    // (also when the global key is shadowed by the current table).
    virtual int shortcutForAction(const QString &actionName) = 0;
    virtual void setCurrentContext(InputContext context) = 0;
};

#define ActionShortcutsInterface_iid "com.tesmo.Kiv.ActionShortcutsInterface/1.0"
Q_DECLARE_INTERFACE(ActionShortcutsInterface, ActionShortcutsInterface_iid)
#define ActionShortcutManagerInterface_iid "com.tesmo.Kiv.ActionShortcutManagerInterface/1.0"
Q_DECLARE_INTERFACE(ActionShortcutManagerInterface, ActionShortcutManagerInterface_iid)

// The keyboard shortcut manager registered as "ShortcutsKeyboard"; null
// without a client or before the registration. It lives here, below every
// layer that asks for it.
inline ActionShortcutManagerInterface *keyboardShortcuts(KivInterface *application)
{
    PluginManagerInterface *plugins = application ? application->plugins() : nullptr;
    return qobject_cast<ActionShortcutManagerInterface *>(
        plugins ? plugins->object(QStringLiteral("ShortcutsKeyboard")) : nullptr);
}
