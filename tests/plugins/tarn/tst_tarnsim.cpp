// The simulated recorder's live pictures at the size the viewers ask for:
// the plug-in sends the picture size of stream index 2 (frame 44) and the
// simulator answers with the smallest of its sizes that covers it.
#include "tools/tarnsim/tarnsim.h"

#include "tests/plugins/tarn/tarnmediatestfixture.h"

#include "core/app/ifframe.h"
#include "core/app/ifnotify.h"
#include "core/objects/ifvideostream.h"

#include <QtCore/QMutex>

using namespace tarnmediatest;

namespace {

constexpr int H264Format = 5;

// The width of every coded picture a stream hands out, in order.
class WidthRecorder final : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *object, qint64) override
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::query(object);
        if (!frame || frame->meta()->format() != H264Format)
            return; // status texts travel as frames too
        QMutexLocker locker(&m_lock);
        m_widths.append(frame->meta()->width());
    }
    QList<int> widths() const
    {
        QMutexLocker locker(&m_lock);
        return m_widths;
    }

private:
    mutable QMutex m_lock;
    QList<int> m_widths;
};

class TarnSimLiveSizeTest : public MediaFixture
{
protected:
    void TearDown() override
    {
        if (stream) {
            stream->unsubscribeCoded(m_cookie);
            stream->codedFrameNotify()->remove(widths.get(), 0);
        }
        channel.clear();
        MediaFixture::TearDown();
    }

    // One viewer of stream index 2 at `size`; waits until the simulator has it.
    void view(QSize size)
    {
        if (!stream) {
            channel = video(0);
            ASSERT_TRUE(channel);
            stream = channel->stream(2);
            ASSERT_NE(stream, nullptr);
            stream->codedFrameNotify()->add(widths.get(), 0);
        } else {
            ASSERT_TRUE(stream->unsubscribeCoded(m_cookie));
            ++m_cookie;
        }
        ASSERT_TRUE(stream->subscribeCoded(m_cookie, size.width(), size.height()));
        ASSERT_TRUE(kivtest::waitUntil([&] {
            for (const TarnSimSessionInfo &session : sim.sessions()) {
                if (session.role == TarnSimRole::Command0 && session.sending
                    && session.channelMask == 1u && session.pictureSizes.value(0) == size)
                    return true;
            }
            return false;
        }));
    }

    // Sends one picture at every size and answers the width the viewer got.
    int send(bool key)
    {
        const qsizetype before = widths->widths().size();
        sim.sendLivePicture(
            0, H264Format, {{640, 400, "full"}, {320, 200, "half"}, {160, 100, "quarter"}}, key, 0);
        if (!kivtest::waitUntil([&] { return widths->widths().size() == before + 1; }))
            return -1;
        return widths->widths().last();
    }

    QIfPtr<IfVideoChannel> channel;
    IfVideoStream *stream = nullptr;
    QIfPtr<WidthRecorder> widths {new WidthRecorder};

private:
    int m_cookie = 1;
};

TEST_F(TarnSimLiveSizeTest, SendsTheSmallestSizeThatCoversTheRequest)
{
    create();
    const struct
    {
        QSize requested;
        int width;
    } cases[] = {
        {{120, 80}, 160}, // a small tile: the quarter size
        {{160, 100}, 160}, // exactly the quarter size
        {{161, 100}, 320}, // a pixel wider: the half size
        {{320, 201}, 640}, // a pixel higher than half: the full size
        {{1920, 1080}, 640}, // larger than any: the full size
        {{320, 200}, 320}, // exactly the half size
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        view(c.requested);
        EXPECT_EQ(send(true), c.width);
    }
}

TEST_F(TarnSimLiveSizeTest, ChangesSizeOnlyAtAKeyPicture)
{
    create();
    view({1280, 720});
    EXPECT_EQ(send(true), 640);
    EXPECT_EQ(send(false), 640);
    // A smaller tile: predicted pictures keep the size their key picture had.
    view({200, 120});
    EXPECT_EQ(send(false), 640);
    EXPECT_EQ(send(true), 320);
    EXPECT_EQ(send(false), 320);
}

} // namespace
