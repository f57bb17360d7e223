#include "core/app/ifapplog.h"
#include "core/app/qnotify.h"
#include "core/messaging/qcmdutils.h"
#include "core/messaging/qcmdwait.h"
#include "core/messaging/qgeneralmessages.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>

#include <chrono>
#include <thread>

namespace {

// Keeps the lines written to it; every other operation does nothing.
class RecordingLog : public QUnknownInterface<IfAppLog>
{
public:
    struct Line
    {
        QString message, id, address;
    };

    QList<Line> lines()
    {
        QMutexLocker locker(&m_lock);
        return m_lines;
    }

    void write(const QString &message, const QString &id, const QString &address) override
    {
        QMutexLocker locker(&m_lock);
        m_lines.append({message, id, address});
    }
    void write(const char *message, const char *id, const char *address) override
    {
        write(QString::fromLatin1(message), QString::fromLatin1(id), QString::fromLatin1(address));
    }
    void setFilter(IfAppLogFilter *) override { }
    bool hasNotificationReceiver() override { return false; }
    void setNotificationReceiver(IfAppLogNotificationReceiver *) override { }
    void setTrace(bool) override { }
    void trace(const char *, const char *, const char *) override { }
    bool trace() override { return false; }
    bool check(bool condition, const char *) override { return condition; }
    void notifyMessage(const QString &, const QString &) override { }
    void notifyConfigurationChanged(const QString &, IfMsgBase *, const QString &,
                                    const QString &) override
    { }
    void notifyEvent(const QString &, const QString &, qint32, qint32) override { }
    void initNotification(QCoreNotification *, qint32, qint32) override { }
    void postNotification(QCoreNotification *) override { }
    qint32 lines(QStringList &, qint32) override { return 0; }
    IfNotify *notifier() override { return nullptr; }
    QString logDir() override { return {}; }

private:
    QMutex m_lock;
    QList<Line> m_lines;
};

QIfPtr<QSetOutput> newCommand()
{
    return QIfPtr<QSetOutput>(new QSetOutput);
}

int observerEntries(IfCmd *cmd)
{
    return static_cast<QNotify *>(cmd->notifier())->count();
}

} // namespace

TEST(QCmdUtils, ResultTexts)
{
    const char *texts[] = {
        "Unknown error !",
        "The operation completed successfully.",
        "Unknown error!",
        "Command execution was cancelled!",
        "Permission denied!",
        "Invalid argument provided!",
        "Command execution timeout!",
        "Unrecognized command!",
        "Socket I/O error!",
        "Command not supported!",
        "Destination object does not exist!",
        "Unknown error !",
    };
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(QCmdUtils::errorText(code), QString::fromLatin1(texts[code])) << code;
    EXPECT_EQ(QCmdUtils::errorText(-1), QStringLiteral("Unknown error !"));
}

TEST(QCmdWait, FinishedBeforeTheWaitAnswersSuccess)
{
    RecordingLog log;
    auto done = newCommand();
    done->complete(true);
    EXPECT_TRUE(QCmdWait::execute(done, &log, 5000));
    EXPECT_TRUE(log.lines().isEmpty());

    auto refused = newCommand();
    refused->fail(QCmdResult::PermissionDenied);
    EXPECT_FALSE(QCmdWait::execute(refused, &log, 5000));
    ASSERT_EQ(log.lines().size(), 1);
    const RecordingLog::Line line = log.lines().at(0);
    EXPECT_EQ(line.message, QStringLiteral("Command 'SetOutput' failed Permission denied! "));
    EXPECT_TRUE(line.id.isEmpty());
    EXPECT_EQ(line.address, QStringLiteral("Core"));
    EXPECT_EQ(observerEntries(refused), 0);

    EXPECT_FALSE(QCmdWait::execute(refused, nullptr, 10)) << "no log, nothing written";
}

TEST(QCmdWait, WakesWhenAnotherThreadFinishesTheCommand)
{
    RecordingLog log;
    auto cmd = newCommand();
    std::thread finisher([cmd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cmd->fail(QCmdResult::SocketError);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(QCmdWait::execute(cmd, &log, 5000)) << "any final code counts as woken";
    EXPECT_LT(timer.elapsed(), 3000);
    finisher.join();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(observerEntries(cmd), 0) << "the wait's callback is gone";
}

TEST(QCmdWait, TimeOutLeavesTheCommandPending)
{
    RecordingLog log;
    auto cmd = newCommand();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(QCmdWait::execute(cmd, &log, 200));
    EXPECT_GE(timer.elapsed(), 190);
    EXPECT_TRUE(cmd->isPending());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().at(0).message,
              QStringLiteral("Command 'SetOutput' failed Unknown error ! "));

    // Finishing later notifies no one that is gone.
    cmd->complete(true);
    EXPECT_TRUE(cmd->isSucceeded());
}

TEST(QCmdWait, OneWaitAtATime)
{
    QCmdWait wait;
    auto first = newCommand();
    auto second = newCommand();
    bool firstResult = false;
    std::thread waiter([&] { firstResult = wait.waitFor(first, 5000); });
    while (observerEntries(first) == 0)
        std::this_thread::yield();

    second->complete(true);
    EXPECT_FALSE(wait.waitFor(second, 0)) << "a wait is already running";
    first->complete(true);
    waiter.join();
    EXPECT_TRUE(firstResult);
    EXPECT_TRUE(wait.waitFor(second, 0)) << "free again after the first wait";
    EXPECT_FALSE(wait.waitFor(nullptr, 0));
}
