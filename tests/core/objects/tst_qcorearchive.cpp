/*
 * Checks that an archive owns a fixed set of readers, and that each reader keeps its own name,
 * time range and two stream aggregates. The archive tests go through index bounds and interface
 * queries, the reader tests through range notices and the routing of members. A reader made
 * without an app is enough for the range test, but the routing test supplies a scheduler through a
 * fake app.
 */
#include "core/objects/qcorearchive.h"

#include "core/app/qcoretaskscheduler.h"
#include "tests/core/fakeapp.h"
#include "tests/core/objects/fakemediastream.h"

#include <gtest/gtest.h>

using archivetest::CountingCallback;
using archivetest::FakeMediaStream;

namespace {

TEST(CoreArchive, holdsTheGivenNumberOfReaders)
{
    QCoreArchive archive(nullptr, 2);
    EXPECT_EQ(archive.count(), 2);
    ASSERT_NE(archive.reader(0), nullptr);
    ASSERT_NE(archive.reader(1), nullptr);
    EXPECT_NE(archive.reader(0), archive.reader(1));
    EXPECT_EQ(archive.reader(2), nullptr);
    EXPECT_EQ(archive.reader(-1), nullptr);

    IfArchive *face = &archive;
    EXPECT_EQ(queryUncounted<IfArchive>(face), face);
    void *out = nullptr;
    EXPECT_TRUE(archive.queryInterface(IfUnknownInterface::IID, &out));
    // Readers are reached by index and not by querying the archive. out still holds the result of
    // the query before, so the failing call itself has to reset it to null.
    EXPECT_FALSE(archive.queryInterface(IfArchiveReader::IID, &out));
    EXPECT_EQ(out, nullptr);

    IfArchiveReader *reader = face->reader(1);
    EXPECT_EQ(queryUncounted<IfArchiveReader>(reader), reader);

    // A negative count is treated as zero and leaves an archive without readers.
    QCoreArchive none(nullptr, -3);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.reader(0), nullptr);
}

TEST(CoreArchiveReader, startsUnnamedAndEmptyAndTakesItsName)
{
    QCoreArchive archive(nullptr, 2);
    QCoreArchiveReader *reader = archive.reader(0);
    EXPECT_EQ(reader->name(), QStringLiteral("Archive player"));
    EXPECT_EQ(reader->begin(), 0);
    EXPECT_EQ(reader->end(), 0);
    reader->setName(QStringLiteral("Remote archives"));
    archive.reader(1)->setName(QStringLiteral("Local archives"));
    EXPECT_EQ(archive.reader(0)->name(), QStringLiteral("Remote archives"));
    EXPECT_EQ(archive.reader(1)->name(), QStringLiteral("Local archives"));
}

TEST(CoreArchiveReader, notifiesOnlyWhenTheRangeChanges)
{
    QCoreArchiveReader reader(nullptr);
    QIfPtr<CountingCallback> counter(new CountingCallback);
    ASSERT_TRUE(reader.rangeNotify()->add(counter, 0));

    struct Step
    {
        qint64 begin, end;
        // Running total since the callback was added, not the calls of this step alone, so an
        // unchanged range repeats the previous number.
        int expectedCalls;
    };
    const Step steps[] = {
        {0, 0, 0},       // the initial range
        {0, 5000, 1},    // end changed
        {0, 5000, 1},    // unchanged
        {1000, 5000, 2}, // begin changed
        {2000, 9000, 3}, // both changed: still one notice
    };
    for (const Step &s : steps) {
        reader.setTimeRange(s.begin, s.end);
        EXPECT_EQ(counter->calls, s.expectedCalls) << s.begin << ".." << s.end;
        EXPECT_EQ(reader.begin(), s.begin);
        EXPECT_EQ(reader.end(), s.end);
    }
    reader.rangeNotify()->remove(counter, 0);
}

TEST(CoreArchiveReader, routesMembersToTheirAggregate)
{
    // The scheduler is never started, so the times expected below must be in place as soon as each
    // add or remove returns.
    QCoreTaskScheduler scheduler;
    kivtest::FakeApp app({.taskScheduler = &scheduler});
    QCoreArchiveReader reader(&app);
    ASSERT_NE(reader.firstStream(), reader.secondStream());

    // Three distinct times reveal which aggregate a member went to, since the earliest one wins:
    // 200 against 300 in the second, 100 alone in the first.
    FakeMediaStream viaStream(300), viaSecond(200), viaFirst(100);
    EXPECT_TRUE(reader.addStream(&viaStream));
    EXPECT_TRUE(reader.addSecondMember(&viaSecond));
    EXPECT_FALSE(reader.addSecondMember(&viaStream)); // already there
    EXPECT_TRUE(reader.addFirstMember(&viaFirst));
    EXPECT_EQ(reader.secondStream()->nextFrameTime(), 200);
    EXPECT_EQ(reader.firstStream()->nextFrameTime(), 100);

    // This member sits in the other aggregate, so removing it here fails and leaves it where it
    // is.
    EXPECT_FALSE(reader.removeFirstMember(&viaSecond));
    EXPECT_TRUE(reader.removeSecondMember(&viaSecond));
    EXPECT_EQ(reader.secondStream()->nextFrameTime(), 300);
    EXPECT_TRUE(reader.removeStream(&viaStream));
    EXPECT_FALSE(reader.removeStream(&viaStream));
    // An aggregate with no members left answers -2, not the -1 of one whose data has ended.
    EXPECT_EQ(reader.secondStream()->nextFrameTime(), -2);
    // The fakes are declared after the reader and destroyed before it, so all of them are taken
    // out by the end of the test.
    EXPECT_TRUE(reader.removeFirstMember(&viaFirst));
    EXPECT_FALSE(viaFirst.hasObserver());
}

} // namespace
