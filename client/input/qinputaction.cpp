/*
 * Maps two conditions of an alarm input, active and committed, to an icon and lets a trigger
 * commit the alarm. The base class finds and holds the input, reports its connection and runs the
 * blink, which asks isBlinking() at each step.
 */
#include "client/input/qinputaction.h"

#include "client/base/iconmanagerinterface.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifinput.h"

QInputAction::QInputAction(KivInterface *application, const QString &name, const QContextData &,
                           QObject *parent)
    : QDeviceObjectAction(application, name, parent), m_input(findObject<IfInput>())
{
    if (m_input) {
        callbacks()->connect(m_input->stateNotify(), this, &QInputAction::onStateChanged);
        callbacks()->connect(m_input->alarmNotify(), this, &QInputAction::onCommittedChanged);
        callbacks()->connect(m_input->nameNotify(), this, &QInputAction::onConfigChanged);
        onStateChanged();
        onCommittedChanged();
        setText(m_input->name());
        // Comes last because it overrides the icon drawn above when the input is not connected.
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QInputAction::onTriggered);
    }
}

void QInputAction::onStateChanged()
{
    if (!m_input)
        return;
    if (m_input->isActive()) {
        showState(IconManagerInterface::On);
        blinkTimer()->start();
    } else {
        // The blink timer needs no stop here: its next step finds isBlinking() false and ends
        // without touching this icon.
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

void QInputAction::onTriggered()
{
    // Only an inactive input with an uncommitted alarm gets past this; the icon is not changed
    // here but follows the alarm notification.
    if (!m_input || m_input->isAlarmCommitted() || m_input->isActive())
        return;
    m_input->commitAlarm();
}

bool QInputAction::isBlinking()
{
    return m_input && m_input->isActive();
}
