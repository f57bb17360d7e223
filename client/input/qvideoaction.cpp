#include "client/input/qvideoaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qitemcontext.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifvideochannel.h"

QVideoAction::QVideoAction(KivInterface *application, const QString &name,
                           const QContextData &params, QObject *parent)
    : QAction(parent), m_application(application), m_object(name),
      m_callbacks(
          std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr)),
      m_window(QItemContext(params).window())
{
    m_timer.setInterval(BlinkIntervalMs);

    IfApp *core = m_application ? m_application->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (objects && objects->queryObject(m_object, IfVideoChannel::IID, &out) && out)
        m_channel = static_cast<IfVideoChannel *>(out);

    if (m_channel) {
        m_callbacks->connect(m_channel->cameraTypeNotify(), this, &QVideoAction::onStateChanged);
        m_callbacks->connect(m_channel->stateBitBNotify(), this, &QVideoAction::onStateChanged);
        m_callbacks->connect(m_channel->connectionNotify(), this,
                             &QVideoAction::onConnectionChanged);
        onStateChanged();
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QVideoAction::onTriggered);
    } else {
        setEnabled(false);
    }

    if (QObject *icons = m_application ? dynamic_cast<QObject *>(m_application->icons()) : nullptr)
        connect(icons, SIGNAL(iconChanged(QString)), this, SLOT(onIconChanged(QString)));
    connect(&m_timer, &QTimer::timeout, this, &QVideoAction::onTimer);
}

QVideoAction::~QVideoAction()
{
    m_callbacks.reset();
    if (m_channel)
        m_channel->release();
}

void QVideoAction::showState(int state)
{
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_object, state));
}

void QVideoAction::onStateChanged()
{
    if (!m_channel)
        return;
    if (m_channel->cameraType() != 0) {
        showState(IconManagerInterface::On);
        m_timer.start();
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

void QVideoAction::onConnectionChanged()
{
    if (!m_channel)
        return;
    if (m_channel->isConnected()) {
        setEnabled(true);
        onStateChanged();
    } else {
        setEnabled(false);
        showState(IconManagerInterface::Unconfirmed);
    }
}

void QVideoAction::onTriggered()
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (!windows)
        return;
    const QString window = m_window.isEmpty() ? windows->current() : m_window;
    windows->windowState(window)->setView(m_object);
}

void QVideoAction::onIconChanged(const QString &object)
{
    if (object == m_object)
        onStateChanged();
}

void QVideoAction::onTimer()
{
    if (!m_channel || m_channel->cameraType() == 0) {
        m_timer.stop();
        return;
    }
    m_counter = (m_counter + 1) % 2;
    showState(m_counter == 0 ? IconManagerInterface::On : IconManagerInterface::Off);
}
