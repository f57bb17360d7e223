/*
 * Carries the part common to device object actions: it holds the object, follows its connection
 * and draws its icon. A subclass calls findObject() in its constructor, which reaches hold();
 * later notifications arrive through m_callbacks. Subclasses decide what a state looks like in
 * onStateChanged() and draw it with showState().
 */
#include "client/input/qdeviceobjectaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/qcorecallback.h"

QDeviceObjectAction::QDeviceObjectAction(KivInterface *application, const QString &name,
                                         QObject *parent)
    : QAction(parent), m_application(application), m_object(name),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    m_timer.setInterval(BlinkIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &QDeviceObjectAction::onTimer);
    if (QObject *icons = m_application ? dynamic_cast<QObject *>(m_application->icons()) : nullptr)
        connect(icons, SIGNAL(iconChanged(QString)), this, SLOT(onIconChanged(QString)));
}

QDeviceObjectAction::~QDeviceObjectAction()
{
    // No notification may reach this object once its destruction began.
    m_callbacks.reset();
    if (m_proxy)
        m_proxy->release();
}

// The reference taken here outlasts the local pointer in findObject(), so the raw pointer handed
// to the subclass stays valid until the destructor releases it.
void QDeviceObjectAction::hold(IfObjectProxy *object)
{
    object->addRef();
    m_proxy = object;
    m_callbacks->connect(object->connectionNotify(), this,
                         &QDeviceObjectAction::onConnectionChanged);
}

void QDeviceObjectAction::showState(int state)
{
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_object, state));
}

void QDeviceObjectAction::onConnectionChanged()
{
    if (!m_proxy)
        return;
    if (m_proxy->isConnected()) {
        setEnabled(true);
        // The icon was replaced while disconnected, so the subclass has to draw the current state
        // again.
        onStateChanged();
    } else {
        setEnabled(false);
        showState(IconManagerInterface::Unconfirmed);
    }
}

void QDeviceObjectAction::onIconChanged(const QString &object)
{
    if (object == m_object)
        onStateChanged();
}

void QDeviceObjectAction::onTimer()
{
    // The timer ends itself here; this last step leaves the icon as the latest state change drew
    // it.
    if (!isBlinking()) {
        m_timer.stop();
        return;
    }
    // Alternates between 0 and 1: from 0 the first step gives 1 and shows Off, the next gives 0
    // and shows On.
    m_counter = (m_counter + 1) % 2;
    showState(m_counter == 0 ? IconManagerInterface::On : IconManagerInterface::Off);
}
