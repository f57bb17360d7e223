#pragma once

#include <QtCore/QString>

class IfCmdBase;
class IfMsgBase;
class QTarnDeviceClient;

// Receives what clients of the core send to the objects that a recorder's
// device client serves (implemented by the recorder connection). The name is
// the object's name on the recorder (device part "tarn"). Called on the
// network thread; the item stays owned by its sender, so an implementation
// that keeps it takes a reference of its own.
class QTarnDeviceClientObserver
{
public:
    virtual void onClientMessage(QTarnDeviceClient *client, const QString &objectName,
                                 IfMsgBase *message)
        = 0;
    virtual void onClientCommand(QTarnDeviceClient *client, const QString &objectName,
                                 IfCmdBase *command)
        = 0;

protected:
    ~QTarnDeviceClientObserver() = default;
};
