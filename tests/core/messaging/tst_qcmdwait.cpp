/*
 * Checks the texts for command result codes and the blocking wait for a command to finish.
 * `QCmdWait` adds a callback to the command's notifier, sleeps until the command finishes or the
 * time runs out, and takes the callback off again; the tests watch this through the notifier's
 * entry count. Two cases differ in what they answer: a command that had already failed gives
 * false, while one that fails during the wait gives true, so true does not mean success.
 */
#include "core/app/qnotify.h"
#include "core/messaging/qcmdutils.h"
#include "core/messaging/qcmdwait.h"
#include "core/messaging/qgeneralmessages.h"
#include "tests/core/recordinglog.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

QIfPtr<QSetOutput> newCommand()
{
    return QIfPtr<QSetOutput>(new QSetOutput);
}

// The cast to the concrete `QNotify` is needed to reach `count()`.
int observerEntries(IfCmd *cmd)
{
    return static_cast<QNotify *>(cmd->notifier())->count();
}

} // namespace

TEST(QCmdUtils, ResultTexts)
{
    // Indexed by result code. Codes 0 and 11 give the fallback text with a space before the mark;
    // code 2 has its own text without that space.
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
    kivtest::RecordingLog log;
    auto done = newCommand();
    done->complete(true);
    EXPECT_TRUE(QCmdWait::execute(done, &log, 5000));
    EXPECT_TRUE(log.lines().isEmpty());

    auto refused = newCommand();
    // The command is final before the wait starts, so its own code decides the answer and the text
    // in the log.
    refused->fail(QCmdResult::PermissionDenied);
    EXPECT_FALSE(QCmdWait::execute(refused, &log, 5000));
    // As "id|address|message": no id, the core's address.
    EXPECT_EQ(log.lines(), QStringList {"|Core|Command 'SetOutput' failed Permission denied! "});
    EXPECT_EQ(observerEntries(refused), 0);

    EXPECT_FALSE(QCmdWait::execute(refused, nullptr, 10)) << "no log, nothing written";
}

TEST(QCmdWait, WakesWhenAnotherThreadFinishesTheCommand)
{
    kivtest::RecordingLog log;
    auto cmd = newCommand();
    // Captures the pointer by value, so the thread holds its own reference to the command.
    std::thread finisher([cmd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cmd->fail(QCmdResult::SocketError);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(QCmdWait::execute(cmd, &log, 60000)) << "any final code counts as woken";
    // The limit sits far above the 100 ms delay and far below the 60 s timeout, so a slow machine
    // still passes and a missed wake-up does not.
    EXPECT_LT(timer.elapsed(), 30000); // woken, not timed out
    // A `std::thread` must be joined before it is destroyed, or the program terminates; the checks
    // before this are non-fatal for that reason.
    finisher.join();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(observerEntries(cmd), 0) << "the wait's callback is gone";
}

TEST(QCmdWait, TimeOutLeavesTheCommandPending)
{
    kivtest::RecordingLog log;
    auto cmd = newCommand();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(QCmdWait::execute(cmd, &log, 200));
    // Allows 10 ms less than the requested 200 for timer rounding.
    EXPECT_GE(timer.elapsed(), 190);
    EXPECT_TRUE(cmd->isPending());
    ASSERT_EQ(log.lines().size(), 1);
    // The code is still 0 after a time-out, so the log shows the text for 0 and not the one for a
    // timeout.
    EXPECT_EQ(log.messages(QString()),
              QStringList {"Command 'SetOutput' failed Unknown error ! "});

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
    // An entry on `first` shows that the other thread's wait has begun; without this loop the next
    // wait could get in first.
    while (observerEntries(first) == 0)
        std::this_thread::yield();

    // `second` is already finished, so the refusal below can only come from the wait in progress.
    second->complete(true);
    EXPECT_FALSE(wait.waitFor(second, 0)) << "a wait is already running";
    first->complete(true);
    // `firstResult` is a plain bool written by the other thread, so it is read only after the
    // join.
    waiter.join();
    EXPECT_TRUE(firstResult);
    EXPECT_TRUE(wait.waitFor(second, 0)) << "free again after the first wait";
    EXPECT_FALSE(wait.waitFor(nullptr, 0));
}
