#pragma once

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "core/scheduler/ifscheduler.h"

// Routing shared by the type factories of the second form: a type's Set and
// Get command interfaces name their request records as IfX::Request, whose
// first two fields are taskName and itemName.

// Registers `handler` for the Set id and then for the Get id; a refusal (an
// id another type registered first) is not looked at.
template<class IfSet, class IfGet>
void qSchedulerRegisterCommands(IfSchedulerItemFactoryEx *target, IfSchedulerCmdDispatch *handler)
{
    if (!target)
        return;
    target->registerCmdDispatch(IfSet::IID, handler);
    target->registerCmdDispatch(IfGet::IID, handler);
}

namespace kiv::detail {
template<class IfX> bool schedulerAddress(IfCmd *command, QString &taskName, QString &itemName)
{
    const QIfPtr<IfX> typed = QIfPtr<IfX>::query(command);
    if (!typed)
        return false;
    const auto *request = static_cast<const typename IfX::Request *>(typed->request());
    if (!request)
        return false;
    taskName = request->taskName;
    itemName = request->itemName;
    return true;
}
} // namespace kiv::detail

// True for a Set or Get command of the type (the command answers the
// interface its id names): the task and item names are copied out of its
// request. The command is left pending.
template<class IfSet, class IfGet>
bool qSchedulerDispatch(IfCmd *command, QString &taskName, QString &itemName)
{
    if (!command)
        return false;
    const GUID &id = command->interfaceId();
    if (id == IfSet::IID)
        return kiv::detail::schedulerAddress<IfSet>(command, taskName, itemName);
    if (id == IfGet::IID)
        return kiv::detail::schedulerAddress<IfGet>(command, taskName, itemName);
    return false;
}
