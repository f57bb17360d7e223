#pragma once

#include "client/base/messagecenterinterface.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVector>

class KivInterface;
class QAction;
class QWidget;

// A bounded stack of messages for the operator. The last entry is the current
// message; a priority message stays above normal ones. Each message may carry
// an action, which the centre owns and deletes when the message leaves.
//
// GUI thread only; signals are emitted synchronously.
class QMessageCenter : public QObject, public MessageCenterInterface
{
    Q_OBJECT
    Q_INTERFACES(MessageCenterInterface)

public:
    // Entries kept after every show.
    static constexpr int MaxMessages = 100;

    explicit QMessageCenter(KivInterface *app, QObject *parent = nullptr);
    ~QMessageCenter() override;

    // Start-up step: every change of the connection state (the connection
    // manager's connectionStateChanged(ConnectionState)) clears the stack.
    void startUp(QObject *connectionManager);

    // The message pop-up, owned from now on (a previous one is deleted); it
    // follows currentMessageChanged and messageCountChanged.
    void setDialog(QWidget *dialog);
    QWidget *dialog() const;
    // Deletes the pop-up; the application object does this before anything
    // else when it is destroyed.
    void deleteDialog();

    void show(const QString &message, QAction *action, bool priority) override;

public slots:
    void show(const QString &message, const QString &action, bool priority) override;
    void show(const QString &message, const QString &action);
    void show(const QString &message) override;
    int messageCount() override;
    QAction *currentAction();
    QString currentMessage();
    // Takes the current message off the stack.
    void nextMessage();
    void clear();

signals:
    void currentMessageChanged(const QString &message, QAction *action);
    void messageCountChanged(int count);

private:
    struct Entry
    {
        QString text;
        QPointer<QAction> action;
        bool priority = false;
    };

    KivInterface *m_app; // not owned
    QPointer<QWidget> m_dialog;
    QVector<Entry> m_queue; // oldest first; the last is current
};
