/*
 * Routes key codes to shortcut tables, one per input context. A key is offered to the table of the
 * current context first and then to the Default table, which doubles as the global one. The
 * current context follows the input object's contextChanged signal, and changes in a table are
 * passed on as shortcutsChanged. createShortcutTables has to run before keys can be handled; until
 * then lookups find no table and answer false, 0 or null.
 */
#include "client/input/shortcuts/qactionshortcutmanager.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/connectionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/input/shortcuts/qactionshortcutdialog.h"
#include "client/input/shortcuts/qactionshortcuts.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMessageBox>

namespace {

// A cross-cast, since KivInterface itself is not a QObject type. A null application, or one that
// is not a QObject, gives null, and the manager then has no parent.
QObject *asObject(KivInterface *application)
{
    return dynamic_cast<QObject *>(application);
}

} // namespace

QActionShortcutManager::QActionShortcutManager(KivInterface *application, const QString &name)
    : QObject(asObject(application)), m_application(application), m_name(name)
{
    // Lets Qt carry InputContext by name, which queued delivery of such an argument requires.
    qRegisterMetaType<InputContext>("InputContext");
    // The input object is known here only as a QObject, so the signal is connected by its text. A
    // mismatch in name or argument type shows up as a warning at run time, not as a compile error.
    if (QObject *input = application ? dynamic_cast<QObject *>(application->input()) : nullptr)
        connect(input, SIGNAL(contextChanged(InputContext)), this,
                SLOT(changeCurrentContext(InputContext)));
}

QActionShortcutManager::~QActionShortcutManager() = default;

void QActionShortcutManager::createShortcutTables()
{
    QObject *connection
        = m_application ? dynamic_cast<QObject *>(m_application->connection()) : nullptr;
    // Walks the enum as integers from Default to Text. A context numbered beyond Text would get no
    // table unless this bound is moved.
    for (int c = int(InputContext::Default); c <= int(InputContext::Text); ++c) {
        // Makes a repeated call harmless: existing tables are kept and not connected twice.
        if (m_tables.contains(c))
            continue;
        auto *table = new QActionShortcuts(this, m_application, InputContext(c), m_name);
        m_tables.insert(c, table);
        connect(table, &QActionShortcuts::shortcutsChanged, this,
                &QActionShortcutManager::emitShortcutsChanged);
        // Tables follow the connection through their activation state, which hasShortcut checks
        // before it reports a key.
        if (connection)
            connect(connection, SIGNAL(connectionStateChanged(bool)), table,
                    SLOT(changeActivationState(bool)));
    }
}

QActionShortcuts *QActionShortcutManager::shortcutTable(InputContext context) const
{
    return m_tables.value(int(context), nullptr);
}

ActionShortcutsInterface *QActionShortcutManager::shortcuts(InputContext context)
{
    return shortcutTable(context);
}

QActionShortcuts *QActionShortcutManager::currentTable() const
{
    // While the context is Default this is the same object as globalTable(); keyPressed and
    // keyReleased allow for that.
    return shortcutTable(m_currentContext);
}

QActionShortcuts *QActionShortcutManager::globalTable() const
{
    return shortcutTable(InputContext::Default);
}

QString QActionShortcutManager::keyText(int keyCode)
{
    // Key code 0 stands for "no key" throughout. Other codes become portable text that does not
    // depend on the interface language, such as "Ctrl+A" for 0x04000041.
    if (keyCode == 0)
        return QString();
    return QKeySequence(QKeyCombination::fromCombined(keyCode))
        .toString(QKeySequence::PortableText);
}

QActionShortcutManager *QActionShortcutManager::keyboard(KivInterface *application)
{
    // The cast gives null when there is no keyboard manager or it is another implementation, so
    // callers have to check.
    return dynamic_cast<QActionShortcutManager *>(keyboardShortcuts(application));
}

// Lets the user bind a key to one action, always in the global table whatever the current context.
// It returns true only after the key has been set; a missing table or action, a cancelled capture
// and a refused replacement all give false and leave the table as it was.
bool QActionShortcutManager::assignShortcut(const QString &actionName, QWidget *parent)
{
    QActionShortcuts *global = globalTable();
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    if (!global || !actions)
        return false;

    // The action is made only to show its icon and text.
    QAction *action = actions->createAction(this, actionName, QContextData());
    if (!action)
        return false;
    // Icon and text are copied out before the temporary action is deleted. With no key bound the
    // caption ends in empty brackets.
    const QIcon icon = action->icon();
    const QString caption = action->text() + QStringLiteral(" ( ")
        + keyText(global->shortcut(actionName)) + QStringLiteral(" )");
    delete action;

    int keyCode = 0;
    if (m_keyCapture) {
        keyCode = m_keyCapture(icon, caption);
    } else {
        QActionShortcutDialog dialog(m_application, nullptr, Qt::WindowFlags());
        dialog.setIcon(icon);
        dialog.setCaption(caption);
        if (dialog.exec() == QDialog::Accepted)
            keyCode = dialog.keyCode();
    }
    // A bare Escape is how the operator cancels.
    if (keyCode == 0 || keyCode == int(Qt::Key_Escape))
        return false;

    const QString captured = keyText(keyCode);
    // Only the global table is checked. The same key bound in another context is not reported, and
    // there it still takes precedence over the global binding.
    if (global->hasShortcut(keyCode)) {
        QAction *cached = global->action(keyCode);
        const QString holder = cached ? cached->text() : global->actionName(keyCode);
        const QString title = tr("Shortcut `%1` already exists").arg(captured);
        const QString text = tr("This shortcut is already assigned for action \"%1\". "
                                "If you continue, it will be replaced.")
                                 .arg(holder);
        // m_confirmation, like m_keyCapture and m_notice, replaces a modal step when it is set;
        // otherwise the real box is shown.
        const bool replace = m_confirmation
            ? m_confirmation(parent, title, text)
            : QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel)
                == QMessageBox::Ok;
        if (!replace)
            return false;
    }

    global->setShortcut(keyCode, actionName);

    const QString title = tr("Shortcut");
    const QString text = tr("Shortcut `%1` was assigned to this action.").arg(captured);
    if (m_notice)
        m_notice(parent, title, text);
    else
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    return true;
}

void QActionShortcutManager::setEnabled(bool enabled)
{
    // Gates hasShortcut, keyPressed and keyReleased. shortcutForAction ignores it, so key texts
    // can still be looked up while handling is off.
    m_enabled = enabled;
}

bool QActionShortcutManager::isEnabled()
{
    return m_enabled;
}

bool QActionShortcutManager::hasShortcut(int keyCode)
{
    // True only where a press would act: the auto-repeats of a key that
    // nothing handles (shortcuts off, no profile loaded) must pass.
    if (!m_enabled)
        return false;
    QActionShortcuts *current = currentTable();
    if (current && current->isActivated() && current->hasShortcut(keyCode))
        return true;
    QActionShortcuts *global = globalTable();
    return global && global->isActivated() && global->hasShortcut(keyCode);
}

bool QActionShortcutManager::keyPressed(int keyCode)
{
    if (!m_enabled)
        return false;
    QActionShortcuts *current = currentTable();
    // The context table comes first and may consume the key. With Ptz current and F5 bound only
    // globally, the Ptz table declines and the global one gets its turn.
    const bool consumed = current && current->keyPressed(keyCode);
    // In the Default context both tables are the same object, so going on would offer it the key
    // twice.
    if (consumed || m_currentContext == InputContext::Default)
        return consumed;
    QActionShortcuts *global = globalTable();
    return global && global->keyPressed(keyCode);
}

bool QActionShortcutManager::keyReleased(int keyCode)
{
    if (!m_enabled)
        return false;
    QActionShortcuts *current = currentTable();
    // Same order as for the press, so that while the context is unchanged the release reaches the
    // table that handled the press.
    const bool consumed = current && current->keyReleased(keyCode);
    if (consumed || m_currentContext == InputContext::Default)
        return consumed;
    QActionShortcuts *global = globalTable();
    return global && global->keyReleased(keyCode);
}

int QActionShortcutManager::shortcutForAction(const QString &actionName)
{
    // Finds the key that would trigger the action in the current context. A key in the current
    // table wins over a global one. If the global table binds F5 to this action but the current
    // table binds F5 to another, the result is 0, as pressing F5 would not reach it.
    QActionShortcuts *current = currentTable();
    if (current) {
        if (const int key = current->shortcut(actionName))
            return key;
    }
    QActionShortcuts *global = globalTable();
    if (!global)
        return 0;
    const int key = global->shortcut(actionName);
    // The current table shadows the global key with another action.
    if (key != 0 && current && current != global && current->hasShortcut(key))
        return 0;
    return key;
}

void QActionShortcutManager::setCurrentContext(InputContext context)
{
    m_currentContext = context;
}

void QActionShortcutManager::changeCurrentContext(InputContext context)
{
    // Connected by its text in the constructor, so renaming this slot or changing its parameter
    // type breaks the connection without a compile error.
    setCurrentContext(context);
}

void QActionShortcutManager::emitShortcutsChanged()
{
    // Does not say which table changed, so listeners have to refresh everything they show.
    emit shortcutsChanged();
}
