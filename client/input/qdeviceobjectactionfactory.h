#pragma once

#include "client/app/kivcore.h"
#include "client/base/kivinterface.h"
#include "client/base/qactionfactory.h"
#include "client/views/qdeviceobjectnames.h"
#include "core/app/ifapp.h"
#include "core/objects/ifdevicemanager.h"

class KivInterface;

// A grouped action factory over the device objects of one type: it lists
// what the device manager offers of that type for every connected device,
// each object by the name the device trees show (QDeviceObjectNames), and
// creates the action class T with the whole name (the object key).
template<class T> class QDeviceObjectActionFactory : public QActionFactory<T>
{
public:
    QDeviceObjectActionFactory(KivInterface *application, uint flags, const QString &type)
        : QActionFactory<T>(application, flags), m_type(type)
    { }

    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override
    {
        KivInterface *application = this->application();
        if (IfDeviceManager *devices = deviceManager(application)) {
            devices->fillObjectMenu(QString(), m_type, node.toElement(), 3);
            QDeviceObjectNames::nameObjects(devices, node.toElement());
        }
    }

private:
    QString m_type;
};
