#pragma once

#include "client/base/actionshortcutmanagerinterface.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class GlobalSettingsInterface;
class KivInterface;
class QActionShortcutManager;

// One shortcut table of the keyboard shortcut manager, for one input context.
//
// Bindings live in the connected profile's group "<name>Shortcuts.<context
// name>" (keys "actions": decimal key text -> action name, and "modified":
// 1). The table is active while a connection is up: activation loads the
// profile's bindings on top of those in memory (and the built-in defaults
// into a global table the operator never changed); deactivation drops the
// settings object and every cached action but keeps the bindings.
//
// Actions are created lazily on the first press of their key and cached until
// the key is rebound or unbound or the table is deactivated or destroyed.
// GUI thread only; the QObject parent is the manager.
class QActionShortcuts : public QObject, public ActionShortcutsInterface
{
    Q_OBJECT
    Q_INTERFACES(ActionShortcutsInterface)

public:
    QActionShortcuts(QActionShortcutManager *parent, KivInterface *application,
                     InputContext context, const QString &name);
    ~QActionShortcuts() override;

    QList<int> keys() override;
    void setShortcut(int keyCode, const QString &actionName) override;
    void removeShortcut(int keyCode) override;
    bool hasShortcut(int keyCode) override;
    QString actionName(int keyCode) override;
    int shortcut(const QString &actionName) override;
    QAction *action(int keyCode) override;
    bool keyPressed(int keyCode) override;
    bool keyReleased(int keyCode) override;
    bool isActivated() override;
    void setName(const QString &name) override;
    QString name() override;

    InputContext context() const { return m_context; }

    // The built-in bindings of the global table, in the order they apply.
    static QList<QPair<QString, int>> defaultShortcuts();

public slots:
    void changeActivationState(bool activated);

signals:
    void shortcutsChanged();

private:
    void bind(int keyCode, const QString &actionName);
    void unbind(int keyCode);
    void dropCachedAction(int keyCode);
    // The cached action of a bound key, created on demand; null when the
    // table is inactive, the key unbound or the action cannot be made.
    QAction *cachedAction(int keyCode);
    void load();
    void save();
    QString contextName() const;

    QMap<int, QString> m_keyToAction;
    QHash<QString, int> m_actionToKey;
    QHash<int, QAction *> m_actionCache; // owned (children of this table)
    QString m_name;
    GlobalSettingsInterface *m_settings = nullptr; // owned; null while inactive
    KivInterface *m_application; // not owned
    InputContext m_context;
    bool m_activated = false;
};
