#pragma once

#include "client/app/kivcore.h"
#include "core/objects/ifobjectproxy.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include <memory>

class KivInterface;
class QCoreCallback;

// What the action of one device object (named by its object key) shares with
// the others: the object looked up as its type, one reference held while the
// action lives; the object's notifications delivered on the GUI thread
// through the GUI-thread scheduler; the icon manager's variant of the object
// as the action's icon, redrawn when that icon changes; enabled only while
// the object is connected, with the third variant meanwhile; and a blink
// between on and off. An object not found at construction leaves the action
// disabled for good. GUI thread only.
class QDeviceObjectAction : public QAction
{
    Q_OBJECT

public:
    static constexpr int BlinkIntervalMs = 500;

    ~QDeviceObjectAction() override;

    QString objectKey() const { return m_object; }
    QTimer *blinkTimer() { return &m_timer; }

public slots:
    // Shows the object's state on the icon.
    virtual void onStateChanged() = 0;
    void onConnectionChanged();
    void onIconChanged(const QString &object);
    void onTimer();

protected:
    QDeviceObjectAction(KivInterface *application, const QString &name, QObject *parent);

    // The object as T, or null (and the action disabled) when there is none
    // under the key. The action keeps the reference and follows the object's
    // connection; call once, from the constructor.
    template<class T> T *findObject()
    {
        const QIfPtr<T> object = ::findObject<T>(m_application, m_object);
        if (!object) {
            setEnabled(false);
            return nullptr;
        }
        hold(object.get());
        return object.get();
    }

    // Whether the blink goes on; asked at every step.
    virtual bool isBlinking() { return false; }
    void showState(int state);

    KivInterface *application() const { return m_application; }
    QCoreCallback *callbacks() const { return m_callbacks.get(); }

private:
    // Takes a reference to the object and follows its connection.
    void hold(IfObjectProxy *object);

    KivInterface *m_application; // not owned
    QString m_object;
    IfObjectProxy *m_proxy = nullptr; // one reference held; null when not found
    std::unique_ptr<QCoreCallback> m_callbacks;
    QTimer m_timer;
    int m_counter = 0;
};
