#pragma once

#include "core/scheduler/qscheduleractionfactory.h"
#include "core/scheduler/qschedulerdispatch.h"

// The type factory of an action type T whose configuration travels in the
// commands IfSet and IfGet (see qschedulerdispatch.h).
template<class App, class T, class IfSet, class IfGet>
class QSchedulerActionFactory1 : public QSchedulerActionFactory<App, T>
{
public:
    using QSchedulerActionFactory<App, T>::QSchedulerActionFactory;

    bool dispatch(IfCmd *command, QString &taskName, QString &itemName) override
    {
        return qSchedulerDispatch<IfSet, IfGet>(command, taskName, itemName);
    }
    void registerCommands(IfSchedulerItemFactoryEx *target) override
    {
        qSchedulerRegisterCommands<IfSet, IfGet>(target, this);
    }
};
