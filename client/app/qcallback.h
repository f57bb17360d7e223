#pragma once

#include "client/app/qcallbackargs.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class AppLogInterface;
class IfNotify;
class QCallbackQueue;

// Receives the notifications of core notifiers, fired on any thread, on the
// GUI thread: each notification becomes one emission of callback(), in the
// order accepted. At most `capacity` notifications wait; the rest are dropped
// and reported through the log (see QCallbackQueue).
//
// Lives on the GUI thread, usually as a child of its owner. Destruction stops
// delivery at once; the queue lives on while a notifier still holds it.
class QCallback : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultCapacity = 1000;

    // Registers nothing and connects nothing.
    QCallback(QObject *parent, AppLogInterface *log, int capacity = DefaultCapacity);
    // Child of `receiver`; connects callback() to `member` (a SLOT() or
    // SIGNAL() signature, which may take no argument) and registers with
    // `notifier` when given.
    QCallback(QObject *receiver, const char *member, IfNotify *notifier, AppLogInterface *log,
              int capacity = DefaultCapacity);
    ~QCallback() override;

    // Registers the queue with the notifier (cookie 0); null is ignored.
    void addNotifier(IfNotify *notifier);
    // Unregisters from every notifier added so far.
    void removeNotifiers();

    QCallbackQueue *queue() const { return m_queue; }

    bool event(QEvent *event) override;

signals:
    // `args` is valid only during the emission.
    void callback(QCallbackArgs *args);

private:
    AppLogInterface *const m_log;
    QCallbackQueue *m_queue;
    QList<IfNotify *> m_notifiers;
};
