/*
 * Drives an audio channel observer from both ends: the test pushes blocks in as the source and,
 * through a proxy found by the same name, registers listeners and counts notices as a client.
 * Attaching to the object registry has to come before frames or commands have any effect, and
 * detaching ends delivery again. Listener changes and decoded blocks are awaited with settle,
 * while coded notices are checked right after the push. The last test is separate and follows a
 * text object from one frame's metadata to another's.
 */
#include "core/objects/ifaudiochannel.h"
#include "core/objects/qaudiochannelobserver.h"
#include "core/objects/qmediaframemetatext.h"
#include "tests/core/objects/observertesthelpers.h"

#include <gtest/gtest.h>

using namespace objecttest;
using namespace observertest;

namespace {

// Each handler records into its own vector, so a call that reached the refused handler would show
// up in others.
class Plugin
{
public:
    void onListeners(int id) { ids.push_back(id); }
    void onOther(int id) { others.push_back(id); }
    std::vector<int> ids;
    std::vector<int> others;
};

class QAudioChannelObserverTest : public ObserverTest
{
protected:
    const QString name = QStringLiteral("audio..live..0..tarn.001..1");

    QIfPtr<IfFrame> block(qint64 time)
    {
        IfFrame *frame = nullptr;
        EXPECT_TRUE(pool.allocateAudio(&frame, 160, 8000));
        frame->meta()->setTime(time);
        // The smart pointer adopts the reference that allocateAudio handed out instead of adding
        // one, so the block is released with its last holder.
        return QIfPtr<IfFrame>::adopt(frame);
    }

    Plugin plugin;
};

TEST_F(QAudioChannelObserverTest, BlocksAreDecodedOnlyForDecodedListenersOrWhenForced)
{
    QAudioChannelObserver observer(&scheduler, &app, name, 1);
    EXPECT_TRUE(observer.setListenerHandler(&plugin, &Plugin::onListeners));
    // A second handler is refused and the first one stays in place; the empty others vector at the
    // end of the test confirms it.
    EXPECT_FALSE(observer.setListenerHandler(&plugin, &Plugin::onOther));
    auto channel = proxy<IfAudioChannel>(name);
    EXPECT_FALSE(observer.hasListeners());
    observer.pushFrame(block(0), true); // detached: nothing
    ASSERT_TRUE(observer.attach(&objects, name));
    EXPECT_NE(observer.decoder(), nullptr);

    Watch coded(channel->codedNotify());
    Watch decoded(channel->decodedNotify());
    ASSERT_TRUE(channel->addCodedListener());
    ASSERT_TRUE(settle([&] { return plugin.ids.size() == 1; }));
    EXPECT_EQ(plugin.ids.front(), 1);
    EXPECT_TRUE(observer.hasListeners());

    observer.pushFrame(block(1), false);
    EXPECT_EQ(coded->count(), 1);
    // Decoding must have had its chance to run before a count of zero means anything.
    cpu.waitForDone();
    EXPECT_EQ(decoded->count(), 0);

    observer.pushFrame(block(2), true);
    ASSERT_TRUE(settle([&] { return decoded->count() == 1; }));

    ASSERT_TRUE(channel->addDecodedListener());
    observer.pushFrame(block(3), false);
    ASSERT_TRUE(settle([&] { return decoded->count() == 2; }));
    // Blocks 1, 2 and 3 each gave a coded notice, but only 2 (forced) and 3 (decoded listener
    // present) were decoded.
    EXPECT_EQ(coded->count(), 3);
    EXPECT_TRUE(plugin.others.empty());

    observer.setName(QStringLiteral("Hall microphone"));
    EXPECT_EQ(channel->name(), QStringLiteral("Hall microphone"));

    ASSERT_TRUE(observer.detach());
    EXPECT_EQ(observer.decoder(), nullptr);
    EXPECT_FALSE(observer.hasListeners());
    observer.pushFrame(block(4), true);
    cpu.waitForDone();
    EXPECT_EQ(coded->count(), 3);
    // The observer is already detached here, so a leftover attachment cannot be the reason for the
    // refusal.
    EXPECT_FALSE(observer.attach(&objects, QStringLiteral("video..live..0..tarn.001..1")));
}

TEST_F(QAudioChannelObserverTest, CommandsToAnAudioChannelWithoutHandlersAreNotSupported)
{
    QAudioChannelObserver observer(&scheduler, &app, name, 1);
    ASSERT_TRUE(observer.attach(&objects, name));
    auto cmd = make<QTestCmd>();
    proxy<IfAudioChannel>(name)->sendCommand(cmd);
    // With no handler set the command must still finish, or its sender would wait forever.
    ASSERT_TRUE(settle([&] { return cmd->isFinished(); }));
    EXPECT_EQ(cmd->resultCode(), QCmdResult::NotSupported);
}

TEST(QMediaFrameMetaText, LinesTravelWithTheFrameAsExtensionZero)
{
    QMediaFrameAllocator pool;
    IfFrame *raw = nullptr;
    ASSERT_TRUE(pool.allocate(16, &raw));
    auto frame = QIfPtr<IfFrame>::adopt(raw);
    QIfPtr<IfFrameMetaText> text(new QMediaFrameMetaText);
    text->setLines({QStringLiteral("POS 1"), QStringLiteral("Total 12.50")});
    frame->meta()->setExtension(0, text);

    IfFrame *copyRaw = nullptr;
    ASSERT_TRUE(pool.allocate(16, &copyRaw));
    auto copy = QIfPtr<IfFrame>::adopt(copyRaw);
    ASSERT_TRUE(copy->meta()->copyFrom(frame->meta()));

    QIfPtr<IfFrameMetaText> read;
    ASSERT_TRUE(copy->meta()->queryExtension(0, IfFrameMetaText::IID,
                                             reinterpret_cast<void **>(read.put())));
    EXPECT_EQ(read.get(), text.get()); // shared, not cloned
    EXPECT_EQ(read->lines(), QStringList({QStringLiteral("POS 1"), QStringLiteral("Total 12.50")}));
    EXPECT_EQ(text->refCount(), 4); // ours, read, and one per frame
}

} // namespace
