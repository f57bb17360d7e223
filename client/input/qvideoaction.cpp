/*
 * Turns the state of a video channel into an icon and label, and a trigger into a view change.
 * Both channel notifications lead to onStateChanged, which reads the channel afresh. If the
 * constructor finds no channel, nothing is connected and a trigger does nothing.
 */
#include "client/input/qvideoaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qitemcontext.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifvideochannel.h"

QVideoAction::QVideoAction(KivInterface *application, const QString &name,
                           const QContextData &params, QObject *parent)
    : QDeviceObjectAction(application, name, parent), m_channel(findObject<IfVideoChannel>()),
      m_window(QItemContext(params).window())
{
    if (m_channel) {
        callbacks()->connect(m_channel->cameraTypeNotify(), this, &QVideoAction::onStateChanged);
        callbacks()->connect(m_channel->stateBitBNotify(), this, &QVideoAction::onStateChanged);
        // The notifications report later changes, so the first icon and text are set by hand.
        onStateChanged();
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QVideoAction::onTriggered);
    }
}

void QVideoAction::onStateChanged()
{
    if (!m_channel)
        return;
    // The camera type takes precedence: with type 2 the icon is On whatever the state bit says.
    if (m_channel->cameraType() != 0) {
        showState(IconManagerInterface::On);
        blinkTimer()->start();
    } else {
        showState(m_channel->stateBitB() ? IconManagerInterface::Off
                                         : IconManagerInterface::Unconfirmed);
    }
    setText(m_channel->name());
}

void QVideoAction::onConfigChanged()
{
    if (m_channel)
        setText(m_channel->name());
}

void QVideoAction::onTriggered()
{
    WindowManagerInterface *windows = application() ? application()->windows() : nullptr;
    if (!windows)
        return;
    // The current window is looked up at each trigger, not fixed at construction.
    const QString window = m_window.isEmpty() ? windows->current() : m_window;
    windows->windowState(window)->setView(objectKey());
}

bool QVideoAction::isBlinking()
{
    // Same condition as the On branch of onStateChanged; change the two together.
    return m_channel && m_channel->cameraType() != 0;
}
