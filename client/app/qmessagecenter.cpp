/*
 * Queues operator messages with the current one at the end. The show overloads all lead to the one
 * taking a QAction, which places the entry, trims the queue and reports the change by signals.
 * nextMessage and clear take entries off again and delete their actions.
 */
#include "client/app/qmessagecenter.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/connectionmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QTime>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>

QMessageCenter::QMessageCenter(KivInterface *app, QObject *parent) : QObject(parent), m_app(app) {}

QMessageCenter::~QMessageCenter()
{
    deleteDialog();
    // The actions still queued are children of the centre and go with it.
}

void QMessageCenter::startUp(QObject *connectionManager)
{
    if (connectionManager)
        QObject::connect(connectionManager, SIGNAL(connectionStateChanged(ConnectionState)), this,
                         SLOT(clear()));
}

void QMessageCenter::setDialog(QWidget *dialog)
{
    // Without this check, setting the same dialog again would delete it and then store the dead
    // pointer.
    if (dialog == m_dialog)
        return;
    deleteDialog();
    m_dialog = dialog;
}

QWidget *QMessageCenter::dialog() const
{
    return m_dialog.data();
}

void QMessageCenter::deleteDialog()
{
    delete m_dialog.data();
    m_dialog = nullptr;
}

void QMessageCenter::show(const QString &message)
{
    show(message, QString(), false);
}

void QMessageCenter::show(const QString &message, const QString &action)
{
    show(message, action, false);
}

void QMessageCenter::show(const QString &message, const QString &action, bool priority)
{
    // Stays null for an empty or unknown action name; the message is then shown without an action.
    QAction *made = nullptr;
    ActionManagerInterface *actions = m_app ? m_app->actions() : nullptr;
    if (actions && !action.isEmpty() && actions->contains(action))
        made = actions->createAction(this, action, QContextData());
    show(message, made, priority);
}

void QMessageCenter::show(const QString &message, QAction *action, bool priority)
{
    if (action)
        action->setParent(this);

    const QString body = message.isEmpty() ? tr("(empty message)") : message;
    Entry entry;
    entry.text = QStringLiteral("<b>") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
                 + QStringLiteral("</b> : ") + body;
    entry.action = action;
    entry.priority = priority;

    // A normal message goes below the run of priority messages on top, so it
    // never covers one; equal kinds stack with the newest on top.
    qsizetype index = m_queue.size();
    // With the queue [n1, n2, P1, P2] the index goes from 4 down to 2, giving [n1, n2, new, P1,
    // P2]. The new entry is not last, so only the count is reported.
    if (!priority) {
        while (index > 0 && m_queue.at(index - 1).priority)
            --index;
    }
    m_queue.insert(index, entry);

    // Trimming takes the oldest entries, so a new top entry stays on top.
    const bool isCurrent = index == m_queue.size() - 1;
    // If 100 priority messages are queued, a normal one lands at index 0 and is itself the entry
    // dropped here, along with its action.
    while (m_queue.size() > MaxMessages) {
        delete m_queue.first().action.data();
        m_queue.removeFirst();
    }

    emit messageCountChanged(int(m_queue.size()));
    if (isCurrent)
        emit currentMessageChanged(currentMessage(), currentAction());
}

int QMessageCenter::messageCount()
{
    return int(m_queue.size());
}

QAction *QMessageCenter::currentAction()
{
    return m_queue.isEmpty() ? nullptr : m_queue.last().action.data();
}

QString QMessageCenter::currentMessage()
{
    return m_queue.isEmpty() ? QString() : m_queue.last().text;
}

void QMessageCenter::nextMessage()
{
    // The action is held until both signals have gone out, so a receiver still showing it can
    // switch to the next one before it is deleted. On an empty queue the signals are sent too,
    // with 0, an empty text and null.
    QPointer<QAction> removed;
    if (!m_queue.isEmpty()) {
        removed = m_queue.last().action;
        m_queue.removeLast();
    }
    emit messageCountChanged(int(m_queue.size()));
    emit currentMessageChanged(currentMessage(), currentAction());
    delete removed.data();
}

void QMessageCenter::clear()
{
    if (m_queue.isEmpty())
        return;
    while (!m_queue.isEmpty()) {
        delete m_queue.last().action.data();
        m_queue.removeLast();
    }
    emit messageCountChanged(0);
    emit currentMessageChanged(QString(), nullptr);
}
