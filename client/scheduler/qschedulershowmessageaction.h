#pragma once

#include "client/scheduler/qschedulerclientaction.h"

// Posts a message to the client's message centre, optionally with a client
// action attached (catalogue type "SchedulerMessageAction"). Settings keys
// "message" and "action".
class QSchedulerShowMessageAction final : public QSchedulerClientAction
{
public:
    QSchedulerShowMessageAction(KivInterface *application, IfSchedulerItemObserver *observer,
                                IfSettings *settings, IfTaskScheduler *scheduler,
                                const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

protected:
    void perform() override;

private:
    QString m_message;
    QString m_action;
};
