#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <memory>

class QTimerEvent;

// Child of a settings object that turns a posted reload request into a
// synchronous timer event (id 0) delivered to its parent, so that the reload
// runs in a later turn of the event loop and can be cancelled by removing the
// posted requests. GUI thread only.
class QNotifyObject : public QObject
{
    Q_OBJECT

public:
    // Type of the posted reload request.
    static constexpr QEvent::Type NotifyEvent = static_cast<QEvent::Type>(65534);

    explicit QNotifyObject(QObject *parent);
    ~QNotifyObject() override;

    // The event handed to the parent; the parent recognises it by address.
    QTimerEvent *storedEvent() const { return m_timerEvent.get(); }

    // Posts one reload request.
    void post();
    // Drops every reload request still queued.
    void cancel();

    bool event(QEvent *event) override;

private:
    std::unique_ptr<QTimerEvent> m_timerEvent;
};
