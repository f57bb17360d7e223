#pragma once

#include "core/objects/ifobjectproxy.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Client face of a door. The four values and the value list are plain
// storage for the device plug-in; value3 falls back to 47 a while after each
// change. Notifiers fire with no object and 0.
class IfDoor : public IfObjectProxy
{
public:
    using Base = IfObjectProxy;
    static constexpr GUID IID = "{A4764568-FE29-4509-A0DA-70E5A2244059}"_guid;

    virtual QString name() = 0;
    virtual QString description() = 0;
    virtual int value1() = 0;
    virtual int value2() = 0;
    virtual int value3() = 0;
    virtual int value4() = 0;
    // Whether the value list holds the value.
    virtual bool containsValue(int value) = 0;
    virtual IfNotify *value1Notify() = 0;
    virtual IfNotify *value2Notify() = 0;
    virtual IfNotify *value4Notify() = 0;
    // Fires after setName, setDescription and setValueList.
    virtual IfNotify *infoNotify() = 0;
    virtual IfNotify *value3Notify() = 0;
};

class IfDoorService : public IfObjectProxyService
{
public:
    using Base = IfObjectProxyService;
    static constexpr GUID IID = "{D35C0EF8-1075-4055-AF91-253E38B29DFB}"_guid;

    virtual void setName(const QString &name) = 0;
    virtual void setDescription(const QString &description) = 0;
    virtual void setValue1(int value) = 0;
    // Also re-arms the fall-back to 47.
    virtual void setValue3(int value) = 0;
    virtual void setValue2(int value) = 0;
    virtual void setValue4(int value) = 0;
    virtual void setValueList(const QList<int> &values) = 0;
};
