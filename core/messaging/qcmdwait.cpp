#include "core/messaging/qcmdwait.h"

#include "core/app/ifapplog.h"
#include "core/app/qcorecallbackdirect.h"
#include "core/messaging/qcmdutils.h"

#include <QtCore/QDeadlineTimer>

QCmdWait::QCmdWait(IfAppLog *log) : m_log(log) { }

QCmdWait::~QCmdWait() = default;

bool QCmdWait::execute(IfCmd *command, IfAppLog *log, unsigned timeoutMs)
{
    QCmdWait wait(log);
    return wait.waitFor(command, timeoutMs);
}

bool QCmdWait::waitFor(IfCmd *command, unsigned timeoutMs)
{
    if (!command)
        return false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_command)
            return false;
        m_command = command;
    }

    // The own lock makes detach wait for a call of onCommandChanged in progress,
    // so this object may go once detach has returned.
    m_callback = new QCoreCallbackDirect<QCmdWait, IfUnknownObject, int>(
        command->notifier(), this, &QCmdWait::onCommandChanged, true);

    bool result = false;
    {
        QMutexLocker locker(&m_mutex);
        // Checked under the mutex that onCommandChanged takes before it wakes,
        // so a change between registration and this check is never lost.
        if (command->isPending()) {
            const QDeadlineTimer deadline(qint64(timeoutMs), Qt::PreciseTimer);
            while (command->isPending()) {
                if (!m_changed.wait(&m_mutex, deadline))
                    break;
            }
            result = !command->isPending();
        } else {
            result = command->isSucceeded();
        }
    }

    m_callback->detach();
    m_callback.clear();

    if (!result && m_log) {
        m_log->write(QStringLiteral("Command '%1' failed %2 ")
                         .arg(QString::fromLatin1(command->typeName()),
                              QCmdUtils::errorText(command->resultCode())),
                     QString(), QStringLiteral("Core"));
    }
    QIfPtr<IfCmd> done;
    {
        QMutexLocker locker(&m_mutex);
        done = std::move(m_command);
    }
    return result;
}

void QCmdWait::onCommandChanged(IfUnknownObject *, qint64)
{
    QMutexLocker locker(&m_mutex);
    m_changed.wakeOne();
}
