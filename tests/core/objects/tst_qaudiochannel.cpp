/*
 * Checks how an audio channel counts its listeners, passes frames on and reports a new name. Each
 * test attaches Watch counters to the channel's notifiers and reads them straight after a call,
 * without waiting, so notifications must arrive before the call returns.
 */
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qaudiochannel.h"
#include "tests/core/objects/objecttesthelpers.h"

#include <gtest/gtest.h>

using namespace objecttest;

namespace {

// The count runs 1, 2, 1, 0, -1, 0, 1. Steps between 0 and 1 notify, in either direction, which
// makes three notifications: at the first, fourth and last step.
TEST(QAudioChannel, ListenerNotifierFiresOnFirstAndLast)
{
    QIfPtr<QAudioChannel> channel(new QAudioChannel(nullptr, QString()));
    // Declared after the channel, so that it leaves the notifier before the channel is released.
    Watch listeners(channel->listenerNotify());

    EXPECT_TRUE(channel->addDecodedListener());
    EXPECT_TRUE(channel->addDecodedListener());
    EXPECT_EQ(listeners->count(), 1);
    EXPECT_EQ(listeners->lastObject(), static_cast<IfAudioChannel *>(channel.get()));
    EXPECT_TRUE(channel->hasDecodedListeners());
    EXPECT_FALSE(channel->hasCodedListeners());

    EXPECT_TRUE(channel->removeDecodedListener());
    EXPECT_EQ(listeners->count(), 1);
    EXPECT_FALSE(channel->removeDecodedListener()); // the last one leaves
    EXPECT_EQ(listeners->count(), 2);
    EXPECT_FALSE(channel->hasListeners());

    // Below zero: false, silent, and the count stays negative.
    EXPECT_FALSE(channel->removeDecodedListener());
    EXPECT_EQ(listeners->count(), 2);
    EXPECT_TRUE(channel->addDecodedListener()); // back to 0: no notification
    EXPECT_EQ(listeners->count(), 2);
    EXPECT_FALSE(channel->hasDecodedListeners());
    EXPECT_TRUE(channel->addDecodedListener());
    EXPECT_EQ(listeners->count(), 3);
}

TEST(QAudioChannel, CountsAreKeptPerKind)
{
    QIfPtr<QAudioChannel> channel(new QAudioChannel(nullptr, QString()));
    Watch listeners(channel->listenerNotify());

    channel->addCodedListener();
    channel->addDecodedListener();
    // Each kind has its own first listener, so both adds notify.
    EXPECT_EQ(listeners->count(), 2);
    EXPECT_TRUE(channel->hasCodedListeners());
    // False speaks for the coded kind alone, although a decoded listener is still there.
    EXPECT_FALSE(channel->removeCodedListener());
    EXPECT_TRUE(channel->hasListeners()); // the decoded listener remains
}

TEST(QAudioChannel, FramesPassToListenersAndSetTheFormat)
{
    QMediaFrameAllocator pool;
    QIfPtr<QAudioChannel> channel(new QAudioChannel(nullptr, QString()));
    Watch coded(channel->codedNotify());
    Watch decoded(channel->decodedNotify());

    // Starting at -1 shows that the zeros are written by the call.
    int param = -1;
    int samples = -1;
    channel->audioFormat(&param, &samples);
    EXPECT_EQ(param, 0);
    EXPECT_EQ(samples, 0);

    IfFrame *frame = nullptr;
    ASSERT_TRUE(pool.allocateAudio(&frame, 320, 8000));
    // Takes over the reference from allocateAudio() without adding one, so the frame is released
    // once at the end.
    auto held = QIfPtr<IfFrame>::adopt(frame);

    channel->setCodedFrame(frame);
    // A null frame must not notify, so the format read below comes from the coded frame.
    channel->setDecodedFrame(nullptr);
    EXPECT_EQ(coded->count(), 1);
    EXPECT_EQ(coded->lastObject(), static_cast<IfUnknownInterface *>(frame));
    EXPECT_EQ(decoded->count(), 0);
    channel->audioFormat(&param, &samples);
    EXPECT_EQ(param, 8000);
    EXPECT_EQ(samples, 320);

    channel->setDecodedFrame(frame);
    EXPECT_EQ(decoded->count(), 1);
    // Both outputs are optional; the check is that null is accepted.
    channel->audioFormat(nullptr, nullptr);
}

TEST(QAudioChannel, SetNameNotifiesWithTheChannel)
{
    QIfPtr<QAudioChannel> channel(new QAudioChannel(nullptr, QString()));
    Watch names(channel->nameNotify());
    EXPECT_EQ(channel->name(), QStringLiteral("Audio 1"));
    channel->setName(QStringLiteral("Hall"));
    EXPECT_EQ(channel->name(), QStringLiteral("Hall"));
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->lastObject(), static_cast<IfAudioChannel *>(channel.get()));
}

} // namespace
