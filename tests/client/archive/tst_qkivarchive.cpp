/*
 * Tests the client's archive owner and its players on real scheduler threads, with scripted
 * streams in place of recordings. Commands go from the test thread to the archive thread and
 * report success by their return value, while state changes come back as notices that need the
 * event loop to run. One fixture builds the owner over a real core archive; the other sets a
 * single player on a thread that never ran or is just stopping, where commands must fail instead
 * of hanging.
 */
#include "client/archive/qkivarchive.h"
#include "client/archive/qkivarchiveplayer.h"

#include "core/app/qcoretaskscheduler.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/objects/qcorearchive.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/archive/archivefakes.h"
#include "tests/core/fakeapp.h"
#include "tests/core/objects/fakemediastream.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>

#include <atomic>
#include <thread>

using archivetest::FakeArchive;
using archivetest::FakeMediaStream;
using archivetest::FakeReader;

namespace {

// The owner over a real core archive of two readers: the aggregate refreshes
// on a core scheduler thread, the players on the archive thread, notices on
// the GUI thread. Reader 0 has one scripted member stream.
class ArchiveOwnerTest : public ::testing::Test
{
protected:
    // Order matters: the scheduler runs before the core archive is made over it, and kiv has its
    // core, GUI thread and log before the owner is built with it.
    void SetUp() override
    {
        coreThread.start();
        core.services.taskScheduler = &coreThread;
        coreArchive = std::make_unique<QCoreArchive>(&core, 2);
        core.services.archive = coreArchive.get();
        kiv.setCore(&core);
        kiv.setGuiThread(&gui);
        kiv.setLog(&log);
        owner = std::make_unique<QKivArchive>(nullptr, &kiv);
        owner->start();
        ASSERT_TRUE(coreArchive->reader(0)->addSecondMember(&member));
    }

    // Takes things down from the user to the used: the owner with its players first, then the
    // member stream, then the core archive, and the core thread last.
    void TearDown() override
    {
        owner.reset();
        coreArchive->reader(0)->removeSecondMember(&member);
        coreArchive.reset();
        coreThread.stop();
    }

    QKivArchivePlayer *player0()
    {
        return qobject_cast<QKivArchivePlayer *>(owner->playerObject(0));
    }

    // The last state read by a stateChanged() receiver, and on which thread.
    void followStates(QKivArchivePlayer *player)
    {
        // Connected without a receiver object, so the lambda runs directly on the thread that
        // emits, which is what noticeThread records. The signal carries no state; the state is
        // read at that moment and may be newer than the change that caused the notice.
        QObject::connect(player, &QKivArchivePlayer::stateChanged, [this, player] {
            lastNoticeState = player->state();
            noticeThread = QThread::currentThread();
            ++notices;
        });
    }

    kivtest::FakeApp core;
    QCoreTaskScheduler coreThread;
    std::unique_ptr<QCoreArchive> coreArchive;
    QCoreTaskScheduler2 gui;
    clientcore::RecordingLog log;
    FakeKiv kiv;
    FakeMediaStream member {-1, 1000000};
    std::unique_ptr<QKivArchive> owner;

    int lastNoticeState = -1;
    int notices = 0;
    QThread *noticeThread = nullptr;
};

TEST_F(ArchiveOwnerTest, OnePlayerPerReaderAndNoneOutOfRange)
{
    ASSERT_EQ(owner->playerCount(), 2);
    EXPECT_EQ(owner->player(-1), nullptr);
    EXPECT_EQ(owner->player(2), nullptr);
    EXPECT_EQ(owner->playerObject(2), nullptr);
    EXPECT_EQ(owner->playerObject(-1), nullptr);
    EXPECT_EQ(owner->player(1)->index(), 1);
    // player() gives the interface and playerObject() the QObject, so a cross-cast is needed to
    // show that both are one object.
    EXPECT_EQ(owner->playerObject(1), dynamic_cast<QObject *>(owner->player(1)));
    EXPECT_TRUE(
        kivtest::waitUntil([&] { return log.texts().contains("Archive thread initialized"); }));

    owner->stop();
    EXPECT_EQ(owner->playerCount(), 0);
    EXPECT_EQ(owner->player(0), nullptr);
    // Checked without waiting: the exit must be logged by the time stop() returns.
    EXPECT_TRUE(log.texts().contains("Archive thread exit"));
}

TEST_F(ArchiveOwnerTest, PlayMaxRunsToTheEndOfTheRecording)
{
    QKivArchivePlayer *player = player0();
    ASSERT_NE(player, nullptr);
    followStates(player);
    // A member without frames does not end a stopped player.
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);

    // The frame after the seek is 1000040 and the script adds 19 more, from 1000080 (i = 2) to
    // 1000800 (i = 20). That makes the 20 plays and the last position checked below.
    member.nextAfterSeek = 1000040;
    for (int i = 2; i <= 20; ++i)
        member.script.push_back(1000000 + i * 40);
    ASSERT_TRUE(player->seek(1000000));
    EXPECT_EQ(member.plays, 0);

    ASSERT_TRUE(player->playMax());
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return lastNoticeState == ArchivePlayerInterface::EndOfStream; }));
    EXPECT_EQ(member.plays, 20);
    EXPECT_EQ(player->position(), 1000800);
    EXPECT_EQ(noticeThread, QThread::currentThread());
}

TEST_F(ArchiveOwnerTest, StepForwardEndsStoppedWithCollapsedNotices)
{
    QKivArchivePlayer *player = player0();
    followStates(player);
    member.nextAfterSeek = 1000040;
    member.script = {1000080, 1000120};
    ASSERT_TRUE(player->seek(1000000));
    // Lets the notice of the seek arrive first, so that the count set to zero below covers the
    // step alone.
    kivtest::waitUntil([&] { return notices > 0; });
    notices = 0;

    ASSERT_TRUE(player->stepForw());
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    // One frame was played although the script holds two more.
    EXPECT_EQ(member.plays, 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return notices > 0; }));
    // Gives a second notice time to turn up before they are counted.
    kivtest::pumpFor(50);
    EXPECT_EQ(lastNoticeState, ArchivePlayerInterface::Stopped);
    // The step's own notice was overtaken by the stop's before it ran.
    EXPECT_EQ(notices, 1);
}

// Blocks the thread that runs it until released.
class GateTask : public QUnknownObject<IfTask>
{
public:
    // entered tells the test that the thread is now occupied; gate, empty at first, holds it there
    // until the test releases it.
    void run() override
    {
        entered.release();
        gate.acquire();
    }
    QSemaphore entered;
    QSemaphore gate;
};

class ArchiveThreadStoppedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archive.readers = {&reader};
        core.services.archive = &archive;
        kiv.setCore(&core);
    }

    FakeMediaStream stream {1000040, 1000000};
    FakeReader reader {&stream};
    FakeArchive archive;
    kivtest::FakeApp core;
    FakeKiv kiv;
};

TEST_F(ArchiveThreadStoppedTest, ACommandTowardsAThreadThatDoesNotRunReturnsAtOnce)
{
    QCoreTaskScheduler thread; // never started
    QElapsedTimer timer;
    timer.start();
    {
        // The block ends the player's life inside the measured time, so its destructor must not
        // wait for the thread either. Afterwards the stream has no observer left.
        QKivArchivePlayer player(&kiv, &thread, 0);
        EXPECT_FALSE(player.playX1());
        EXPECT_FALSE(player.seek(5));
        EXPECT_EQ(player.state(), ArchivePlayerInterface::Stopped);
    }
    EXPECT_LT(timer.elapsed(), 10000); // no wait for a command time-out
    EXPECT_EQ(stream.plays, 0);
    EXPECT_EQ(stream.observer(), nullptr);
}

TEST_F(ArchiveThreadStoppedTest, ACommandQueuedWhenTheThreadStopsIsGivenUp)
{
    QCoreTaskScheduler thread;
    thread.start();
    QKivArchivePlayer player(&kiv, &thread, 0);

    QIfPtr<GateTask> gate(new GateTask);
    thread.post(gate.get());
    gate->entered.acquire(); // the archive thread is busy

    std::atomic<int> result {-1};
    // playX1() waits for its answer, so it needs a thread of its own, and so does stop(), which
    // waits for the busy archive thread.
    std::thread caller([&] { result = player.playX1() ? 1 : 0; });
    QThread::msleep(50); // the command is queued behind the gate
    std::thread stopper([&] { thread.stop(); });
    QThread::msleep(50); // the stop flag is set
    gate->gate.release();
    stopper.join();
    caller.join();

    // The start value -1 would mean that the call never came back; 0 means that it returned false.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stream.plays, 0);
}

} // namespace
