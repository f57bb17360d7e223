#pragma once

#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

class IfApp;
class IfCmdBase;
class IfMsg;
class IfMsgBase;
class IfTaskScheduler;
class QObjectProxyObserver;
class QTarnDeviceClientObserver;

// Makes the objects that a recorder describes in its schema message (video
// and audio channels, inputs, outputs) reachable in the core: every command
// and message a client sends to one of them goes to the observer (the
// recorder connection) under the object's recorder-side name, and every
// message the recorder addresses to one of them reaches its clients.
//
// Objects have a local name (a QObjectKey whose device part is the local
// device id, "tarn.001") and a recorder-side name (the same key with the
// recorder device name, "tarn"). An object already served by another provider
// (the connection's own video channels) keeps that provider: the device
// client's observer for it stays unattached.
//
// Threading: deliver, clear, destruction and the handlers run on the network
// thread (the scheduler's thread); items are posted from any thread.
// Lifetime: owned by its connection; the observer must outlive it.
class QTarnDeviceClient
{
public:
    // The most objects a recorder's description can make, configuration
    // items included, counted as QDeviceInfo::isAcceptableDescription counts
    // them (an item per distinct object and view). Its login reply reports
    // its objects as 32-bit masks of four kinds (cameras, live and archived,
    // audio channels, inputs and outputs): 4 x 32, and the description lists
    // settings views for each (two on a full recorder). Four views per object
    // make 4 x 32 x (1 + 4) = 640; 1024 leaves room for views of the device
    // itself and another kind of object. Every object and item costs keys,
    // maybe an observer and entries in every view of the recorder, so a
    // description that makes more is refused whole.
    static constexpr qsizetype MaxDescribedObjects = 1024;

    // The device description is kept with a reference; app, observer and
    // scheduler are not counted.
    QTarnDeviceClient(IfApp *app, IfDeviceInfo *deviceInfo, const QString &recorderDeviceName,
                      QTarnDeviceClientObserver *observer, IfTaskScheduler *scheduler);
    ~QTarnDeviceClient();

    QTarnDeviceClient(const QTarnDeviceClient &) = delete;
    QTarnDeviceClient &operator=(const QTarnDeviceClient &) = delete;

    // A one-way message from the recorder for the object of that
    // recorder-side name; an unnamed schema message rebuilds the set of
    // served objects, unless its description is beyond the limits of
    // QDeviceInfo::isAcceptableDescription or MaxDescribedObjects: such a
    // description is logged and changes nothing. Anything else is dropped.
    // The caller keeps its reference.
    void deliver(const QString &objectName, IfMsg *message);
    // Detaches and deletes every observer.
    void clear();

    // Handlers of every observer: pass the item on under the recorder-side
    // name of the observer's user datum.
    void onClientCommand(int datum, IfCmdBase *command);
    void onClientMessage(int datum, IfMsgBase *message);

    // The recorder-side names served now, in no defined order.
    QStringList objectNames() const { return m_observers.keys(); }
    // The user datum of the observer kept for a recorder-side name; 0 for none.
    int datumOf(const QString &objectName) const;
    // Whether the observer of that recorder-side name is attached to its object.
    bool isAttached(const QString &objectName) const;

private:
    void rebuild(const QString &schema);
    void logRefused();
    bool addObject(const QString &localName);

    IfApp *const m_app;
    IfTaskScheduler *const m_scheduler;
    const QString m_recorderDeviceName;
    QIfPtr<IfDeviceInfo> m_deviceInfo;
    QTarnDeviceClientObserver *const m_observer;
    QHash<int, QString> m_names;
    QHash<QString, QObjectProxyObserver *> m_observers; // owned
    // Never reset, so user data stay unique over the client's life.
    int m_counter = 0;
};
