/*
 * Switches one output on and later off by sending it set-output commands. The constructor loads
 * the delay, the output id and the persistence from the settings and looks the output up;
 * configure replaces the same values at run time. start sends the on command, stop arms the one
 * timer, and the timer's callback sends the off command. Without a resolved output no command goes
 * out.
 */
#include "core/scheduler/qscheduleroutputaction.h"

#include "core/messaging/qgeneralmessages.h"
#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>

namespace {
const QString DelayKey = QStringLiteral("delayTime");
const QString OutputKey = QStringLiteral("outputId");
const QString PersistentKey = QStringLiteral("persistent");
} // namespace

QSchedulerOutputAction::QSchedulerOutputAction(IfApp *app, IfSchedulerItemObserver *observer,
                                               IfSettings *settings, IfTaskScheduler *scheduler,
                                               const QString &name)
    : m_app(app), m_observer(observer), m_settings(settings), m_name(name), m_timer(scheduler)
{
    if (m_settings) {
        m_delayMs = QSchedulerItemUtils::secondsToMs(m_settings->value(DelayKey, 0).toInt());
        m_outputId = m_settings->value(OutputKey).toString();
        m_persistent = m_settings->value(PersistentKey, false).toBool();
    }
    m_output = QSchedulerItemUtils::findObject<IfOutput>(m_app, m_outputId);
}

QSchedulerOutputAction::~QSchedulerOutputAction()
{
    // The callback is bound to this object, so it must not stay pending once the object is gone.
    m_timer.cancel();
}

QString QSchedulerOutputAction::description()
{
    if (!m_output)
        return QSchedulerItemUtils::notConfiguredText();
    if (m_persistent)
        return QObject::tr("Change %1 state").arg(m_output->name());
    return QObject::tr("Change %1 state for at least %2 sec.")
        .arg(m_output->name(), QString::number(m_delayMs / 1000));
}

void QSchedulerOutputAction::sendSwitch(bool on)
{
    const QIfPtr<IfMsgBase> item = QSchedulerItemUtils::createItem(m_app, IfSetOutput::IID);
    const QIfPtr<IfSetOutput> command = QIfPtr<IfSetOutput>::query(item);
    if (!command || !m_output)
        return;
    // static_cast makes no run-time check, so this request type must stay paired with IfSetOutput.
    static_cast<QSetOutputRequest *>(command->request())->on = on;
    m_output->sendCommand(command);
}

void QSchedulerOutputAction::start()
{
    if (!m_output)
        return;
    // An off command left over from an earlier stop would otherwise cut this new run short.
    m_timer.cancel();
    sendSwitch(true);
}

void QSchedulerOutputAction::stop()
{
    if (m_persistent)
        return;
    m_timer.setMethod(this, &QSchedulerOutputAction::switchOff);
    m_timer.start(m_delayMs);
}

void QSchedulerOutputAction::switchOff()
{
    if (m_output)
        sendSwitch(false);
}

void QSchedulerOutputAction::trigger(int)
{
    // With a zero delay a one-shot sends nothing, not even the on command. With 5 s, on goes out
    // now and off 5000 ms later, unless the action is persistent and stop returns early.
    if (m_delayMs == 0)
        return;
    start();
    stop();
}

void QSchedulerOutputAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetSchedulerOutputAction, IfGetSchedulerOutputAction>(
        command,
        [this](const QSetSchedulerOutputActionRequest &request) {
            // The old output is dropped before the lookup, so an unknown id leaves the action
            // without an output while the id, the delay, the persistence and the stored settings
            // keep their old values.
            m_output.clear();
            m_output = QSchedulerItemUtils::findObject<IfOutput>(m_app, request.outputId);
            if (!m_output)
                return false;
            m_outputId = request.outputId;
            m_delayMs = QSchedulerItemUtils::secondsToMs(request.delayTime);
            m_persistent = request.persistent;
            if (m_settings) {
                // Stored in seconds as received, because the constructor converts to milliseconds
                // when it loads the value.
                m_settings->setValue(DelayKey, request.delayTime);
                m_settings->setValue(OutputKey, m_outputId);
                m_settings->setValue(PersistentKey, m_persistent);
                m_settings->sync();
            }
            return true;
        },
        [this](QGetSchedulerOutputActionResponse &response) {
            response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("output"));
            response.outputId = m_outputId;
            response.delayTime = QSchedulerItemUtils::msToSeconds(m_delayMs);
            response.persistent = m_persistent;
        });
}
