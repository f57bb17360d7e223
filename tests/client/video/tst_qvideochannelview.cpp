/*
 * Tests a widget that shows one camera: which stream it subscribes while shown, how decoded frames
 * become images of its size, and how the chosen stream is loaded and saved. A frame set on the
 * channel's service interface is converted by the view's process into a free image, which the view
 * takes, shows and hands back for reuse. Images arrive some time after the frame, so the tests
 * wait for them, while subscriptions are checked right after the call that changes them. The
 * settings live in a shared hash, so what a view saved can be read after it is gone.
 */
#include "client/base/persistentobjectinterface.h"
#include "client/base/settingsinterface.h"
#include "client/video/qvideochannelview.h"
#include "client/video/qvideochannelviewprocess.h"
#include "core/objects/ifvideostream.h"
#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videotesthelpers.h"
#include "tests/support/kivtest.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace overlaytest;

namespace {

// A profile settings group kept in a hash that outlives the object.
class FakeGlobalSettings : public QObject, public GlobalSettingsInterface
{
public:
    explicit FakeGlobalSettings(std::shared_ptr<QHash<QString, QVariant>> store)
        : m_store(std::move(store))
    { }

    // Both bases declare setParent; forwarding to QObject makes the given parent the owner that
    // deletes this object.
    void setParent(QObject *parent) override { QObject::setParent(parent); }
    void removeGroup(const QString &) override { }
    void setValue(const QString &key, const QVariant &value) override
    {
        // A value written without the write lock is dropped, so a view that saves without locking
        // leaves the store unchanged and the test sees it.
        if (m_locked)
            m_store->insert(key, value);
    }
    QVariant value(const QString &key, const QVariant &defaultValue) const override
    {
        return m_store->value(key, defaultValue);
    }
    void setValues(const QHash<QString, QVariant> &) override { }
    QHash<QString, QVariant> values() const override { return *m_store; }
    void setObserver(PersistentObjectInterface *observer) override { m_observer = observer; }
    GlobalSettingsInterface *childSettings(const QString &) override { return nullptr; }
    void save() override
    {
        // Saving is a round trip: the observer is called back and writes its values through
        // setValue(), which needs the same lock.
        if (m_locked && m_observer)
            m_observer->saveSettings(this);
    }
    void load() override
    {
        // Loading works the same way, but needs no lock: the observer reads its values through
        // value().
        if (m_observer)
            m_observer->loadSettings(this);
    }
    bool setModified() override { return lockForWrite(); }
    // Leaves a marker in the store by which a test can tell that validation ran.
    void validate() override { m_store->insert(QStringLiteral("<validated>"), true); }
    bool hasWriteLock() const override { return m_locked; }
    bool isDeleted() const override { return false; }
    // Sets the flag and returns it, so the lock is granted to whoever asks.
    bool lockForWrite() override { return m_locked = true; }
    bool unlock() override
    {
        // The result tells whether the lock was held before the call.
        const bool was = m_locked;
        m_locked = false;
        return was;
    }
    bool canLockForWrite() const override { return true; }
    bool isWriteLocked() const override { return m_locked; }
    QStringList allKeys() const override { return m_store->keys(); }

private:
    std::shared_ptr<QHash<QString, QVariant>> m_store;
    PersistentObjectInterface *m_observer = nullptr;
    bool m_locked = false;
};

// Opens the context menu's decision to the tests.
class TestView : public QVideoChannelView
{
public:
    using QVideoChannelView::QVideoChannelView;
    using QVideoChannelView::streamChosen;
};

class ChannelViewTest : public ::testing::Test
{
protected:
    // The views are shown: without a session bus address libdbus would
    // autolaunch one and leak its buffer at exit.
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    // The channel is registered before a test makes its view, so the view can find it by id; the
    // member keeps it alive between views.
    ChannelViewTest() { channel = world.makeChannel(OverlayWorld::cameraId(0)); }

    std::unique_ptr<TestView> makeView(GlobalSettingsInterface *settings = nullptr,
                                       const QString &id = OverlayWorld::cameraId(0))
    {
        auto view = std::make_unique<TestView>(&world.kiv, id, nullptr, settings, QContextData());
        // Odd in both directions, so the 640 x 480 that the tests expect proves the rounding down
        // to even sizes.
        view->resize(641, 481);
        return view;
    }

    IfVideoChannelService *service()
    {
        // queryInterface() hands out a counted reference. It is given back at once, so the result
        // is borrowed and callers must not release it.
        void *out = nullptr;
        channel->queryInterface(IfVideoChannelService::IID, &out);
        auto *s = static_cast<IfVideoChannelService *>(out);
        s->release(); // the channel is held by the test
        return s;
    }

    bool waitForImage(TestView &view)
    {
        return kivtest::waitUntil([&] { return !view.image().isNull(); }, 3000);
    }

    OverlayWorld world;
    QIfPtr<IfVideoChannel> channel;
};

TEST(ChannelViewTextTest, InformationLineAndSizes)
{
    EXPECT_EQ(QVideoChannelView::evenSize(QSize(641, 481)), QSize(640, 480));
    // A height of 1 rounds down to 0, so a very flat widget gives an empty size.
    EXPECT_EQ(QVideoChannelView::evenSize(QSize(640, 1)), QSize(640, 0));
    // The rate is passed in bytes per second: 500000 x 8 = 4000000 bits, shown as 4.00 Mbps.
    EXPECT_EQ(QVideoChannelView::infoText(5, 1920, 1080, 500000, 25),
              QStringLiteral("H264, size: 1920x1080, bitrate: 4.00 Mbps, 25 fps"));
    EXPECT_EQ(QVideoChannelView::codecName(1), QStringLiteral("MPEG4"));
    EXPECT_EQ(QVideoChannelView::codecName(2), QStringLiteral("MJPEG"));
    EXPECT_EQ(QVideoChannelView::codecName(-1), QStringLiteral("Unknown"));
}

TEST_F(ChannelViewTest, OneStreamCameraAlwaysSubscribesItsOnlyStream)
{
    // With one stream the choice in the menu stays at 2, but the subscription has to go to stream
    // 0, the one that exists.
    ASSERT_TRUE(service()->setStreamCount(1));
    auto view = makeView();
    EXPECT_EQ(view->stream(), 2);
    EXPECT_TRUE(view->streamAction(2)->isChecked());
    IfVideoStream *only = channel->stream(0);

    view->show();
    EXPECT_TRUE(only->hasDecodedSubscribers());
    EXPECT_FALSE(channel->stream(2)->hasDecodedSubscribers());
    int w = 0, h = 0;
    // The size asked of the stream is the even one, not the 641 x 481 of the widget.
    only->requestedSize(&w, &h);
    EXPECT_EQ(QSize(w, h), QSize(640, 480));

    view->hide();
    EXPECT_FALSE(only->hasDecodedSubscribers());
    view->show();
    EXPECT_TRUE(only->hasDecodedSubscribers());
    // Choosing the current stream again must not lose the subscription.
    view->setStream(2);
    EXPECT_TRUE(only->hasDecodedSubscribers());
    // The view is still shown here, so its destruction has to unsubscribe without a hide before
    // it.
    view.reset();
    EXPECT_FALSE(only->hasDecodedSubscribers());
}

TEST_F(ChannelViewTest, StatusTextShowsGreenOnBlackAtTheWidgetSize)
{
    auto view = makeView();
    view->show(); // the stream's last frame is its "not connected" text
    ASSERT_TRUE(waitForImage(*view));
    const QImage image = view->image();
    EXPECT_EQ(image.size(), QSize(640, 480));
    // The corner lies outside the text and shows the background.
    EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 0, 0));
    bool green = false;
    for (int y = 0; y < image.height() && !green; ++y) {
        for (int x = 0; x < image.width() && !green; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Any brightness of pure green counts, so dimmed pixels at the edges of the letters
            // are accepted too.
            green = c.green() > 0 && c.red() == 0 && c.blue() == 0;
        }
    }
    EXPECT_TRUE(green);
}

TEST_F(ChannelViewTest, PicturesAreScaledToTheViewAndImagesCirculate)
{
    auto view = makeView();
    view->setShowInfo(true);
    view->show();
    ASSERT_TRUE(waitForImage(*view)); // the status text
    QVideoChannelViewProcess *process = view->process();
    // Two images circulate. Once the status text is shown both should be back with the process,
    // free or ready; a smaller sum means that one was not handed back.
    kivtest::waitUntil([&] { return process->freeCount() == 2; }, 1000);
    EXPECT_EQ(process->freeCount() + process->readyCount(), 2);

    // One colour throughout, so scaling from 320 x 240 to 640 x 480 cannot change the value read
    // in the middle.
    auto picture = videotest::makePicture(&world.pool, 320, 240, [](int, int) {
        return videotest::Yuv {120, 90, 200};
    });
    service()->setDecodedFrame(2, picture.get());
    // The status text has already set an image, so a null check would pass at once. The corner
    // leaving black shows that the picture has replaced it.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return view->image().pixelColor(5, 5) != QColor(0, 0, 0); }, 3000));
    EXPECT_EQ(view->image().size(), QSize(640, 480));
    const QColor expected = world.cpuRgb({120, 90, 200});
    const QColor got = view->image().pixelColor(320, 240);
    // Conversion and scaling round, so a difference of 3 per channel is allowed.
    EXPECT_NEAR(got.red(), expected.red(), 3);
    EXPECT_NEAR(got.green(), expected.green(), 3);
    EXPECT_NEAR(got.blue(), expected.blue(), 3);
    // The statistics report the width of the source picture, not that of the scaled image.
    EXPECT_EQ(process->statistics().width, 320);
    view->repaint(); // with the information line
}

TEST_F(ChannelViewTest, ProcessConvertsOnlyIntoImagesHandedBack)
{
    // A plain object in place of a view: it takes no images and returns none, so the test controls
    // each handover.
    QObject receiver;
    auto process = QIfPtr<QVideoChannelViewProcess>(
        new QVideoChannelViewProcess(&receiver, &world.core, OverlayWorld::cameraId(0)));
    process->subscribe(1, 64, 48);
    EXPECT_EQ(process->readyCount(), 0); // the last frame found no free image
    // One image allows one conversion. The first picture uses it up and the second finds none.
    process->giveFree(QImage(64, 48, QImage::Format_RGB888));
    auto picture
        = videotest::makePicture(&world.pool, 64, 48, [](int, int) { return videotest::Yuv {}; });
    service()->setDecodedFrame(1, picture.get());
    service()->setDecodedFrame(1, picture.get()); // dropped: no image left
    EXPECT_EQ(process->readyCount(), 1);
    EXPECT_EQ(process->freeCount(), 0);
    EXPECT_EQ(process->takeReady().size(), QSize(64, 48));
    // Taking from an empty queue gives a null image and does not wait.
    EXPECT_TRUE(process->takeReady().isNull());
    process->unsubscribe();
    EXPECT_FALSE(channel->stream(1)->hasDecodedSubscribers());
    // The posted notices die with their receiver.
}

TEST_F(ChannelViewTest, PressMakesTheCameraCurrentAndEveryViewOfItFramesItself)
{
    auto view = makeView();
    auto other = makeView(nullptr, OverlayWorld::cameraId(0));
    auto third = makeView(nullptr, OverlayWorld::cameraId(5));
    EXPECT_FALSE(view->isCurrent());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The press goes to one view and sets the shared current camera; the other view of that camera
    // reports itself current without an event of its own.
    QCoreApplication::sendEvent(view.get(), &press);
    EXPECT_EQ(world.current.videoChannel(), OverlayWorld::cameraId(0));
    EXPECT_TRUE(view->isCurrent());
    EXPECT_TRUE(other->isCurrent());
    EXPECT_FALSE(third->isCurrent()); // no such channel: stays empty
    // Showing, switching and hiding must also work for a view that has no stream to subscribe.
    third->show();
    third->setStream(0);
    third->hide();
}

TEST_F(ChannelViewTest, ContextMenuChoiceChangesTheStreamOnlyWhenItDiffers)
{
    auto view = makeView();
    view->show();
    // The view is visible, so the switch has to subscribe stream 0 and release stream 2 at once.
    view->streamChosen(view->streamAction(0));
    EXPECT_EQ(view->stream(), 0);
    EXPECT_TRUE(channel->stream(0)->hasDecodedSubscribers());
    EXPECT_FALSE(channel->stream(2)->hasDecodedSubscribers());
    EXPECT_TRUE(view->streamAction(0)->isChecked());
    EXPECT_FALSE(view->streamAction(2)->isChecked());

    // Choosing it again: the menu unchecked it, the view checks it back.
    view->streamAction(0)->setChecked(false);
    view->streamChosen(view->streamAction(0));
    EXPECT_EQ(view->stream(), 0);
    EXPECT_TRUE(view->streamAction(0)->isChecked());
    // QMenu returns null when it is closed without a choice; the stream must then stay as it is.
    view->streamChosen(nullptr);
    EXPECT_EQ(view->stream(), 0);
}

TEST_F(ChannelViewTest, StreamIsLoadedValidatedLimitedAndSaved)
{
    auto store = std::make_shared<QHash<QString, QVariant>>();
    store->insert(QStringLiteral("stream"), 1);
    // The view loads while it is constructed: stream 1 is in effect with no further call.
    auto view = makeView(new FakeGlobalSettings(store));
    EXPECT_EQ(view->stream(), 1);
    EXPECT_TRUE(view->streamAction(1)->isChecked());
    EXPECT_TRUE(store->contains(QStringLiteral("<validated>")));
    view->setStream(0);
    // The store is read after the view is gone, when the change to 0 must have been saved.
    view.reset();
    EXPECT_EQ(store->value(QStringLiteral("stream")).toInt(), 0);

    // 7 lies beyond the last stream, so it is limited to 2 and the menu action has to follow the
    // limited value.
    store->insert(QStringLiteral("stream"), 7);
    view = makeView(new FakeGlobalSettings(store));
    EXPECT_EQ(view->stream(), 2);
    EXPECT_TRUE(view->streamAction(2)->isChecked());
}

} // namespace
