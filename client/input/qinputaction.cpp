#include "client/input/qinputaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifinput.h"

QInputAction::QInputAction(KivInterface *application, const QString &name, const QContextData &,
                           QObject *parent)
    : QAction(parent), m_application(application), m_object(name),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    m_timer.setInterval(BlinkIntervalMs);

    IfApp *core = m_application ? m_application->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (objects && objects->queryObject(m_object, IfInput::IID, &out) && out)
        m_input = static_cast<IfInput *>(out);

    if (m_input) {
        m_callbacks->connect(m_input->stateNotify(), this, &QInputAction::onStateChanged);
        m_callbacks->connect(m_input->alarmNotify(), this, &QInputAction::onCommittedChanged);
        m_callbacks->connect(m_input->nameNotify(), this, &QInputAction::onConfigChanged);
        m_callbacks->connect(m_input->connectionNotify(), this, &QInputAction::onConnectionChanged);
        onStateChanged();
        onCommittedChanged();
        setText(m_input->name());
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QInputAction::onTriggered);
    } else {
        setEnabled(false);
    }

    if (QObject *icons = m_application ? dynamic_cast<QObject *>(m_application->icons()) : nullptr)
        connect(icons, SIGNAL(iconChanged(QString)), this, SLOT(onIconChanged(QString)));
    connect(&m_timer, &QTimer::timeout, this, &QInputAction::onTimer);
}

QInputAction::~QInputAction()
{
    // No notification may reach this object once its destruction began.
    m_callbacks.reset();
    if (m_input)
        m_input->release();
}

void QInputAction::showState(int state)
{
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_object, state));
}

void QInputAction::onStateChanged()
{
    if (!m_input)
        return;
    if (m_input->isActive()) {
        showState(IconManagerInterface::On);
        m_timer.start();
    } else {
        showState(m_input->isAlarmCommitted() ? IconManagerInterface::Off
                                              : IconManagerInterface::Unconfirmed);
    }
}

void QInputAction::onCommittedChanged()
{
    if (!m_input)
        return;
    if (m_input->isAlarmCommitted())
        showState(IconManagerInterface::Off);
    else if (!m_input->isActive())
        showState(IconManagerInterface::Unconfirmed);
}

void QInputAction::onConfigChanged()
{
    if (m_input)
        setText(m_input->name());
}

void QInputAction::onConnectionChanged()
{
    if (!m_input)
        return;
    if (m_input->isConnected()) {
        setEnabled(true);
        onStateChanged();
    } else {
        setEnabled(false);
        showState(IconManagerInterface::Unconfirmed);
    }
}

void QInputAction::onTriggered()
{
    if (!m_input || m_input->isAlarmCommitted() || m_input->isActive())
        return;
    m_input->commitAlarm();
}

void QInputAction::onIconChanged(const QString &object)
{
    if (object == m_object)
        onStateChanged();
}

void QInputAction::onTimer()
{
    if (!m_input || !m_input->isActive()) {
        m_timer.stop();
        return;
    }
    m_counter = (m_counter + 1) % 2;
    showState(m_counter == 0 ? IconManagerInterface::On : IconManagerInterface::Off);
}
