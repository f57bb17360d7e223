#pragma once

#include "core/objects/ifobjectproxy.h"

#include <QtCore/QString>

// Client face of an output (relay). Notifiers fire with no object and 0.
class IfOutput : public IfObjectProxy
{
public:
    using Base = IfObjectProxy;
    static constexpr GUID IID = "{85060A05-0730-4DDB-AE02-9F35C19FD89A}"_guid;

    virtual QString name() = 0;
    virtual bool isActive() = 0;
    // Fires on every setState, changed or not.
    virtual IfNotify *stateNotify() = 0;
    virtual IfNotify *nameNotify() = 0;
};

class IfOutputService : public IfObjectProxyService
{
public:
    using Base = IfObjectProxyService;
    static constexpr GUID IID = "{29979F1C-988C-4720-9E57-C6B732F3E496}"_guid;

    virtual void setName(const QString &name) = 0;
    virtual void setState(bool active) = 0;
};
