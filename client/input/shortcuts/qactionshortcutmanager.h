#pragma once

#include "client/base/actionshortcutmanagerinterface.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <functional>

class KivInterface;
class QActionShortcuts;

// The client's keyboard shortcut manager (see ActionShortcutManagerInterface).
// The application creates one, named "keyboard", calls createShortcutTables()
// and registers it in the plug-in registry as "ShortcutsKeyboard". The tables
// follow the connection manager's connectionStateChanged(bool); the current
// context follows the input-device context's contextChanged(InputContext).
// GUI thread only.
class QActionShortcutManager : public QObject, public ActionShortcutManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ActionShortcutManagerInterface)

public:
    // Asks the operator for a key combination; answers the captured key code,
    // 0 when closed without one. The default runs QActionShortcutDialog.
    using KeyCapture = std::function<int(const QIcon &icon, const QString &caption)>;
    // A warning with OK and Cancel; true for OK.
    using Confirmation
        = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;
    // An information box with OK.
    using Notice = std::function<void(QWidget *parent, const QString &title, const QString &text)>;

    // The manager becomes a child of the application object (when it is one).
    QActionShortcutManager(KivInterface *application, const QString &name);
    ~QActionShortcutManager() override;

    // Creates the five tables (contexts 0 to 4); called once after construction.
    void createShortcutTables();

    // The table itself, as the concrete class; null outside 0..4.
    QActionShortcuts *shortcutTable(InputContext context) const;
    InputContext currentContext() const { return m_currentContext; }
    QString name() const { return m_name; }

    ActionShortcutsInterface *shortcuts(InputContext context) override;
    bool assignShortcut(const QString &actionName, QWidget *parent) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    bool hasShortcut(int keyCode) override;
    bool keyPressed(int keyCode) override;
    bool keyReleased(int keyCode) override;
    int shortcutForAction(const QString &actionName) override;
    void setCurrentContext(InputContext context) override;

    // Test seams for the modal steps of assignShortcut.
    void setKeyCapture(KeyCapture capture) { m_keyCapture = std::move(capture); }
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }
    void setNotice(Notice notice) { m_notice = std::move(notice); }

    // The key code as the toolkit's portable key-sequence text; empty for 0.
    static QString keyText(int keyCode);
    // The manager the application registered as "ShortcutsKeyboard"; null
    // without an application or such a manager.
    static QActionShortcutManager *keyboard(KivInterface *application);

public slots:
    void changeCurrentContext(InputContext context);

signals:
    void shortcutsChanged();

private slots:
    void emitShortcutsChanged();

private:
    QActionShortcuts *currentTable() const;
    QActionShortcuts *globalTable() const;

    InputContext m_currentContext = InputContext::Default;
    QMap<int, QActionShortcuts *> m_tables; // children of this object
    KivInterface *m_application; // not owned
    QString m_name;
    bool m_enabled = true;
    KeyCapture m_keyCapture;
    Confirmation m_confirmation;
    Notice m_notice;
};
