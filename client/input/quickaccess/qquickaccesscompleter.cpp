/*
 * Filters key presses for the pop-up. Keys for typing a number or moving in the list go to
 * QCompleter; any other key first finishes the dialog's entry and is then sent to the current
 * application window.
 */
#include "client/input/quickaccess/qquickaccesscompleter.h"

#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/input/quickaccess/qquickaccessdialog.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>

namespace {

// Besides digits, these are the keys that edit the number or move in and confirm the list; they
// must not close the pop-up.
bool isNumberKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

} // namespace

QQuickAccessCompleter::QQuickAccessCompleter(KivInterface *application, QObject *parent,
                                             QQuickAccessDialog *dialog)
    : QCompleter(parent), m_application(application), m_dialog(dialog)
{ }

bool QQuickAccessCompleter::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QCompleter::eventFilter(object, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (isNumberKey(keyEvent->key()))
        return QCompleter::eventFilter(object, event);

    // Done before the key is passed on, so the entry has been carried out when the window reacts
    // to the key.
    if (m_dialog)
        m_dialog->chooseCurrentElement();
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (QObject *window = windows ? windows->toObject(windows->current()) : nullptr) {
        // sendEvent() delivers at once and does not take ownership, so a copy on the stack is
        // enough.
        QKeyEvent copy(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(), keyEvent->text(),
                       keyEvent->isAutoRepeat(), ushort(keyEvent->count()));
        QCoreApplication::sendEvent(window, &copy);
    }
    // Consumes the original, so the pop-up does not handle the key as well.
    return true;
}
