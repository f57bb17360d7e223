/*
 * A repeating timer looks for an open popup or modal window and passes each new one to the next
 * queued handler. This works while a test is blocked in exec(), because the nested event loop
 * still delivers timer events. The handler ends the window, which lets exec() return to the code
 * under test.
 */
#include "modaldriver.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace layoutview {

ModalDriver::ModalDriver()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start(10);
}

QStringList ModalDriver::menuEntries(QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries.append(action->text());
    }
    return entries;
}

QString ModalDriver::describe(QWidget *window)
{
    if (auto *menu = qobject_cast<QMenu *>(window))
        return menuEntries(menu).join(QLatin1Char('|'));
    if (auto *box = qobject_cast<QMessageBox *>(window))
        return box->text();
    return window->windowTitle();
}

void ModalDriver::poll()
{
    // Popups come first because a menu can be open on top of a modal dialog.
    QWidget *window = QApplication::activePopupWidget();
    if (!window)
        window = QApplication::activeModalWidget();
    // The timer keeps firing while a window stays open, so the last one handled is remembered and
    // not answered twice.
    if (!window || !window->isVisible() || window == m_current)
        return;
    // A combo box's list, opened by the test itself to pick an entry.
    if (window->inherits("QComboBoxPrivateContainer"))
        return;
    m_current = window;
    seen.append(describe(window));
    if (m_handlers.empty()) {
        unexpected.append(describe(window));
        closeWindow()(window);
        return;
    }
    // Taken off the queue before it runs, so the queue already stands at the next answer during
    // the call.
    Handler handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    handler(window);
}

ModalDriver::Handler ModalDriver::chooseMenuEntry(const QString &text)
{
    return [text](QWidget *window) {
        auto *menu = qobject_cast<QMenu *>(window);
        if (!menu)
            return closeWindow()(window);
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                // Return on the active entry both triggers it and closes the menu, so
                // QMenu::exec() returns that action; triggering the action alone would leave the
                // menu open.
                menu->setActiveAction(action);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &press);
                return;
            }
        }
        menu->close();
    };
}

ModalDriver::Handler ModalDriver::closeWindow()
{
    return [](QWidget *window) {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    };
}

ModalDriver::Handler ModalDriver::clickButton(int standardButton)
{
    return [standardButton](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QAbstractButton *button =
            box ? box->button(QMessageBox::StandardButton(standardButton)) : nullptr;
        // Null for another kind of window or a box without that button; closing it then keeps the
        // test from blocking.
        if (button)
            button->click();
        else
            closeWindow()(window);
    };
}

ModalDriver::Handler ModalDriver::acceptIntDialog(int value)
{
    return [value](QWidget *window) {
        auto *dialog = qobject_cast<QInputDialog *>(window);
        if (!dialog)
            return closeWindow()(window);
        dialog->setIntValue(value);
        dialog->accept();
    };
}

} // namespace layoutview
