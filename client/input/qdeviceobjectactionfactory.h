#pragma once

#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/objects/ifdevicemanager.h"

class KivInterface;

// A grouped action factory over the device objects of one type: it lists
// what the device manager offers of that type for every connected device and
// creates the action class T with the whole name (the object key).
template<class T> class QDeviceObjectActionFactory : public ActionFactoryInterface
{
public:
    QDeviceObjectActionFactory(KivInterface *application, uint flags, const QString &type)
        : m_application(application), m_flags(flags), m_type(type)
    { }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override
    {
        return new T(m_application, name, params, parent);
    }
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override
    {
        IfApp *core = m_application ? m_application->core() : nullptr;
        if (IfDeviceManager *devices = core ? core->deviceManager() : nullptr)
            devices->fillObjectMenu(QString(), m_type, node.toElement(), 3);
    }

private:
    KivInterface *m_application; // not owned
    uint m_flags;
    QString m_type;
};
