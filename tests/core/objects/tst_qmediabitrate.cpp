#include "core/objects/qmediabitrate.h"

#include <gtest/gtest.h>

namespace {

class QMediaBitrateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.setClock([this] { return now; });
    }

    // Frames of `bytes` every `periodMs` from `from` up to and including `to`.
    void feed(qint64 from, qint64 to, qint64 periodMs, int bytes)
    {
        for (now = from; now <= to; now += periodMs)
            meter.add(bytes);
        now -= periodMs;
    }

    qint64 now = 0;
    QMediaBitrate meter;
};

TEST_F(QMediaBitrateTest, ReportsTheLastCompleteWindow)
{
    // 51 frames from 0 to 2000 ms inclusive belong to the first window.
    feed(0, 2000, 40, 1000);
    EXPECT_EQ(meter.bitrate(), 0); // no complete window yet
    EXPECT_EQ(meter.frameRate(), 0);

    now = 2040; // opens the next window
    meter.add(1000);
    EXPECT_EQ(meter.bitrate(), 25500);
    EXPECT_EQ(meter.frameRate(), 25);

    // Quiet: still reported up to 3000 ms after the window began, 0 after.
    now = 2040 + 3000;
    EXPECT_EQ(meter.bitrate(), 25500);
    now += 1;
    EXPECT_EQ(meter.bitrate(), 0);
    EXPECT_EQ(meter.frameRate(), 0);
}

TEST_F(QMediaBitrateTest, AWindowThatOpensWithAFrameHoldsTheFollowingTwoSeconds)
{
    now = 5000; // far past the first window: this frame opens a new one
    meter.add(500);
    feed(5040, 7000, 40, 1000); // 50 frames, the last one exactly at the window end
    now = 7001;
    meter.add(1);
    EXPECT_EQ(meter.frameRate(), 25); // 51 / 2.0 truncated
    EXPECT_EQ(meter.bitrate(), (500 + 50 * 1000) / 2);
}

TEST_F(QMediaBitrateTest, LargeStreamsDoNotOverflow)
{
    feed(0, 2000, 1, 4'000'000); // 2001 frames of 4 MB: over 8 GB in one window
    now = 2001;
    meter.add(0);
    EXPECT_EQ(meter.bitrate(), qint64(2001) * 4'000'000 / 2);
    EXPECT_EQ(meter.frameRate(), 1000);
}

} // namespace
