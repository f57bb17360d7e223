#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QAction;

// The operator's message stack: the newest message (below any priority
// message) is shown; each may carry an action to run.
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class MessageCenterInterface
{
public:
    virtual ~MessageCenterInterface() = default;

    virtual void show(const QString &message) = 0;
    // The action is created by name through the action registry when it
    // knows the name; otherwise the message has none.
    virtual void show(const QString &message, const QString &actionName, bool priority) = 0;
    // The message centre becomes the action's parent and deletes it when the
    // message leaves the stack.
    virtual void show(const QString &message, QAction *action, bool priority) = 0;
    virtual int messageCount() = 0;
};

#define MessageCenterInterface_iid "com.tesmo.Kiv.MessageCenterInterface/1.0"
Q_DECLARE_INTERFACE(MessageCenterInterface, MessageCenterInterface_iid)
