#pragma once

#include <QtCore/QString>

#include <memory>

class IfUnknownObject;
class KivInterface;
class QCoreCallback;
class QDeviceTreeWidget;
class QItemContext;
class QXmlComboBox;

// The recorder part of a view: a combo box of the recorders the client knows
// and the object tree of one of them, kept up to date with the device
// manager. A change of the list, of a recorder's description or of its
// connection fills the box again (keeping the choice); a change of the chosen
// recorder's objects builds its tree again. The view decides when a choice
// is shown (showDevice). Archive entries name the archive player of the
// view's context.
//
// GUI thread only; device changes arrive as queued callbacks on the
// GUI-thread scheduler until the browser is destroyed. Owned by its view,
// which must outlive it, as must the box and the tree.
class QDeviceBrowser
{
public:
    QDeviceBrowser(KivInterface *application, QXmlComboBox *devices, QDeviceTreeWidget *tree,
                   const QItemContext &context);
    ~QDeviceBrowser();

    QDeviceBrowser(const QDeviceBrowser &) = delete;
    QDeviceBrowser &operator=(const QDeviceBrowser &) = delete;

    // Follows the device manager's changes from now on.
    void followDevices();
    // Fills the box with the connected devices and chooses one: the chosen
    // one while it is connected, else the client's current device, else the
    // first device with objects. With none to choose the tree is emptied.
    void refreshDeviceList();
    // Builds the tree of the recorder (empties it for none); false when none
    // was given or the device manager does not know it.
    bool showDevice(const QString &device);

private:
    void onDevicesChanged(IfUnknownObject *device, qint64 flags);

    KivInterface *m_application; // not owned
    QXmlComboBox *m_devices;
    QDeviceTreeWidget *m_tree;
    const QItemContext &m_context;
    std::unique_ptr<QCoreCallback> m_callbacks;
};
