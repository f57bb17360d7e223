/*
 * Shows one output's state and sends a switch command when triggered. The command goes out through
 * the output object, and the icon changes only when stateNotify leads back to onStateChanged().
 * Finding the output and tracking its connection are left to the base class.
 */
#include "client/input/qoutputaction.h"

#include "client/app/kivcore.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifoutput.h"

QOutputAction::QOutputAction(KivInterface *application, const QString &name, const QContextData &,
                             QObject *parent)
    : QDeviceObjectAction(application, name, parent), m_output(findObject<IfOutput>())
{
    if (m_output) {
        callbacks()->connect(m_output->stateNotify(), this, &QOutputAction::onStateChanged);
        callbacks()->connect(m_output->nameNotify(), this, &QOutputAction::onConfigChanged);
        onStateChanged();
        setText(m_output->name());
        // Runs after the state was drawn, so an unconnected output ends up disabled with the
        // Unconfirmed icon.
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QOutputAction::onTriggered);
    }
}

void QOutputAction::onStateChanged()
{
    if (m_output)
        showState(m_output->isActive() ? IconManagerInterface::On : IconManagerInterface::Off);
}

void QOutputAction::onConfigChanged()
{
    if (m_output)
        setText(m_output->name());
}

void QOutputAction::onTriggered()
{
    if (!m_output)
        return;
    const QIfPtr<IfSetOutput> command = createItem<IfSetOutput>(application());
    if (!command)
        return;
    // The opposite of the last reported state: with the output off, on becomes true. A second
    // trigger before the new state is reported sends the same value again.
    static_cast<QSetOutputRequest *>(command->request())->on = !m_output->isActive();
    // The result is not awaited: the icon follows the output's state report.
    m_output->sendCommand(command.get());
}
