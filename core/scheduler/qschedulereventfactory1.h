#pragma once

#include "core/scheduler/qschedulerdispatch.h"
#include "core/scheduler/qschedulereventfactory.h"

// The type factory of an event or condition type T whose configuration
// travels in the commands IfSet and IfGet (see qschedulerdispatch.h).
template<class T, class IfSet, class IfGet>
class QSchedulerEventFactory1 : public QSchedulerEventFactory<T>
{
public:
    using QSchedulerEventFactory<T>::QSchedulerEventFactory;

    bool dispatch(IfCmd *command, QString &taskName, QString &itemName) override
    {
        return qSchedulerDispatch<IfSet, IfGet>(command, taskName, itemName);
    }
    void registerCommands(IfSchedulerItemFactoryEx *target) override
    {
        qSchedulerRegisterCommands<IfSet, IfGet>(target, this);
    }
};
