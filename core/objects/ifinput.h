#pragma once

#include "core/objects/ifobjectproxy.h"

#include <QtCore/QString>

// Client face of an alarm input. Every notifier fires with no object and 0.
class IfInput : public IfObjectProxy
{
public:
    using Base = IfObjectProxy;
    static constexpr GUID IID = "{80901AB9-00CD-4D00-A5D7-AE01DBC9E9A9}"_guid;

    virtual QString name() = 0;
    virtual bool isActive() = 0;
    // Fires when the state changes.
    virtual IfNotify *stateNotify() = 0;
    // False from each activation until commitAlarm; true for a new input.
    virtual bool isAlarmCommitted() = 0;
    // Fires on every activation and when commitAlarm sets the flag.
    virtual IfNotify *alarmNotify() = 0;
    virtual void commitAlarm() = 0;
    // Fires after every setName.
    virtual IfNotify *nameNotify() = 0;
};

class IfInputService : public IfObjectProxyService
{
public:
    using Base = IfObjectProxyService;
    static constexpr GUID IID = "{7FFED62F-F614-43B6-8DDE-36483DFDBE10}"_guid;

    virtual void setName(const QString &name) = 0;
    virtual void setState(bool active) = 0;
};
