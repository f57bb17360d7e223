#include "client/app/qsettingsmanager.h"
#include "client/video/qvideodisplay.h"
#include "client/video/qvideodisplayfactory.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qmediaframeallocator.h"

#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/video/videodisplayfakes.h"
#include "tests/client/video/videotesthelpers.h"
#include "tests/support/childprocess.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <memory>

using namespace videotest;

namespace {

// Makes recording layers named after the factory; "none" makes no layer.
class NamedLayerFactory : public VideoLayerFactoryInterface
{
public:
    NamedLayerFactory(QString name, CallLog *log) : m_name(std::move(name)), m_log(log) {}
    VideoLayerInterface *createLayer(KivInterface *, QWidget *, VideoDisplayInterfaceEx *) override
    {
        if (m_name == QStringLiteral("none"))
            return nullptr;
        return new RecordingLayer(m_name, m_log);
    }

private:
    QString m_name;
    CallLog *m_log;
};

class VideoDisplayFactoryTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        settings.setSettingsPath(path());
        kiv.setSettings(&settings);
        kiv.setCmdLine(&options);
        factory = std::make_unique<QVideoDisplayFactory>(&kiv);
        kiv.setVideo(factory.get());
    }

    QVariant storedAspect()
    {
        std::unique_ptr<LocalSettingsInterface> local(
            settings.localSettings(QStringLiteral("videoSettings")));
        return local->value(QStringLiteral("keepAspectRatio"));
    }

    QStringList layerNames(VideoDisplayInterfaceEx *display)
    {
        QStringList names;
        for (int i = 0; i < display->layerCount(); ++i)
            names.append(static_cast<RecordingLayer *>(display->layer(i))->name());
        return names;
    }

    QSettingsManager settings;
    clientcore::FixedOptions options;
    FakeKiv kiv;
    CallLog log;
    std::unique_ptr<QVideoDisplayFactory> factory;
};

} // namespace

TEST_F(VideoDisplayFactoryTest, LayersAreMadeInOrderLaterRegistrationsFirstWithinANumber)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    EXPECT_EQ(factory->createDisplay(&kiv, &layout, nullptr, {}), nullptr); // no renderer factory

    factory->registerRendererFactory(new FakeRendererFactory);
    factory->registerLayerFactory(20, new NamedLayerFactory(QStringLiteral("camera"), &log));
    factory->registerLayerFactory(100, new NamedLayerFactory(QStringLiteral("actions"), &log));
    factory->registerLayerFactory(10, new NamedLayerFactory(QStringLiteral("background"), &log));
    factory->registerLayerFactory(20, new NamedLayerFactory(QStringLiteral("second20"), &log));
    factory->registerLayerFactory(50, new NamedLayerFactory(QStringLiteral("none"), &log));
    factory->registerLayerFactory(60, nullptr);
    EXPECT_EQ(factory->layerFactoryCount(), 5);

    std::unique_ptr<VideoDisplayInterfaceEx> display(
        factory->createDisplay(&kiv, &layout, nullptr, {}));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(layerNames(display.get()),
              QStringList({"background", "second20", "camera", "actions"}));
    EXPECT_NE(display->renderer(), nullptr);
    EXPECT_EQ(display->gridLayoutSettings(), &layout);
    EXPECT_FALSE(display->isRenderThread()); // not started
    ASSERT_TRUE(display->start());
    EXPECT_TRUE(display->isGuiThread());
    display.reset();

    factory->shutdown();
    EXPECT_EQ(factory->layerFactoryCount(), 0);
    EXPECT_EQ(factory->createDisplay(&kiv, &layout, nullptr, {}), nullptr);
}

TEST_F(VideoDisplayFactoryTest, AspectChoiceIsStoredAndAnnouncedOnlyOnChange)
{
    QList<bool> announced;
    QObject::connect(factory.get(), &QVideoDisplayFactory::aspectRatioChanged,
                     [&](bool keep) { announced.append(keep); });
    EXPECT_TRUE(factory->keepAspectRatio()); // until the settings are read
    factory->setKeepAspectRatio(true);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_FALSE(storedAspect().isValid());

    factory->setKeepAspectRatio(false);
    EXPECT_EQ(announced, QList<bool>({false}));
    EXPECT_EQ(storedAspect(), QVariant(false));
    factory->setKeepAspectRatio(true);
    EXPECT_EQ(announced, QList<bool>({false, true}));
    EXPECT_EQ(storedAspect().toBool(), true);
}

TEST_F(VideoDisplayFactoryTest, LoadSettingsAppliesPriorityAndStoredChoice)
{
    factory->loadSettings(&kiv);
    EXPECT_FALSE(factory->keepAspectRatio()); // nothing stored: off
    EXPECT_EQ(factory->videoThread()->priority(), QThread::NormalPriority);

    factory->setKeepAspectRatio(true);
    clientcore::FixedOptions high({{QStringLiteral("videoThreadPriority"), QStringLiteral("5")}});
    kiv.setCmdLine(&high);
    auto other = std::make_unique<QVideoDisplayFactory>(&kiv);
    other->loadSettings(&kiv);
    EXPECT_TRUE(other->keepAspectRatio());
    EXPECT_EQ(other->videoThread()->priority(), QThread::HighestPriority);

    clientcore::FixedOptions bad({{QStringLiteral("videoThreadPriority"), QStringLiteral("7")}});
    kiv.setCmdLine(&bad);
    other->loadSettings(&kiv);
    EXPECT_EQ(other->videoThread()->priority(), QThread::NormalPriority);
    kiv.setCmdLine(&options);
}

TEST_F(VideoDisplayFactoryTest, DisplaysAddToTheFactorysCountersPrintedOnOption)
{
    factory->loadSettings(&kiv);
    EXPECT_FALSE(factory->printsStatistics());
    clientcore::FixedOptions statistics({{QStringLiteral("videoStatistics"), QStringLiteral("1")}});
    kiv.setCmdLine(&statistics);
    factory->loadSettings(&kiv);
    EXPECT_TRUE(factory->printsStatistics());
    kiv.setCmdLine(&options);

    factory->registerRendererFactory(new FakeRendererFactory);
    FakeGridSettings layout(QSize(2, 1), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)});
    QMediaFrameAllocator pool;
    auto frame = makePicture(&pool, 16, 16, [](int, int) { return Yuv{}; });
    std::vector<std::unique_ptr<VideoDisplayInterfaceEx>> displays;
    for (int i = 0; i < 2; ++i) {
        displays.emplace_back(factory->createDisplay(&kiv, &layout, nullptr, {}));
        displays.back()->resize(QSize(100, 50));
        ASSERT_TRUE(displays.back()->start());
        static_cast<QVideoChannelHelperObserver *>(static_cast<QVideoDisplay *>(displays.back().get()))
            ->frame(frame, 0, i);
    }
    const QVideoStatistics &counts = factory->statistics();
    EXPECT_TRUE(kivtest::waitUntil([&] { return counts.drawn == 2; }));
    EXPECT_EQ(counts.decoded, 2u);
    EXPECT_EQ(counts.uploaded, 2u);
    EXPECT_GE(counts.ticks, counts.painted);
    EXPECT_TRUE(counts.line().startsWith(
        QStringLiteral("kiv video: decoded=2 uploaded=2 drawn=2 dropped=0 ticks=")));
}

TEST_F(VideoDisplayFactoryTest, DisplaysFollowTheAspectChoice)
{
    // One 400 x 200 tile; a picture whose codec allows fitting.
    factory->registerRendererFactory(new FakeRendererFactory);
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    std::unique_ptr<VideoDisplayInterfaceEx> display(
        factory->createDisplay(&kiv, &layout, nullptr, {}));
    display->resize(QSize(402, 202));
    ASSERT_TRUE(display->start());
    QMediaFrameAllocator pool;
    auto frame = makePicture(&pool, 704, 576, [](int, int) { return Yuv{}; });
    frame->meta()->setCodec(QVideoDisplay::AspectCodecBit);
    auto *observer = static_cast<QVideoChannelHelperObserver *>(
        static_cast<QVideoDisplay *>(display.get()));

    // Pictures are fitted when the next tick takes them.
    observer->frame(frame, 0, 0);
    EXPECT_TRUE(kivtest::waitUntil([&] { return display->videoRect(0) == QRect(79, 1, 244, 200); }));
    factory->setKeepAspectRatio(false);
    observer->frame(frame, 0, 0);
    EXPECT_TRUE(kivtest::waitUntil([&] { return display->videoRect(0) == QRect(1, 1, 400, 200); }));
    observer->frame(frame, 0, 7); // no such tile: ignored
}

namespace {

// Runs the exit tests' child with `arguments` and answers whether it ended
// with `exitCode` through the whole of exit() on its GUI thread, which the
// child's last step, skipped by _exit() and _Exit(), names.
::testing::AssertionResult videoChildExitsWith(const QStringList &arguments, int exitCode)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath()
                     + QStringLiteral("/kivtest_videoexitchild"));
    child.setArguments(arguments);
    child.start();
    child.waitForStarted();
    // The GUI thread is the child's main thread, whose id is the process's.
    const QByteArray lastStep
        = "exit() ran to its end on thread " + QByteArray::number(child.processId()) + '\n';
    if (::testing::AssertionResult ended = kivtest::processEndsWith(child, exitCode); !ended)
        return ended;
    const QByteArray output = child.readAllStandardOutput();
    if (output == lastStep)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (QStringList{QStringLiteral("kivtest_videoexitchild")} + arguments)
                  .join(QLatin1Char(' '))
                  .toStdString()
           << " did not end through the whole of exit() on its GUI thread: its output was\n"
           << output.toStdString() << "instead of\n"
           << lastStep.toStdString() << "its error output:\n"
           << child.readAllStandardError().toStdString();
}

} // namespace

// exit() from inside the event loop while a display renders with OpenGL, as
// when Qt ends a program whose X11 connection broke: the video thread stops
// and lets its context go before Qt's static objects, which it uses, are
// destroyed. The child says when it did not (see videoexitchild.cc).
TEST(VideoDisplayFactoryExit, ExitFromTheEventLoopStopsTheVideoThreadFirst)
{
    EXPECT_TRUE(videoChildExitsWith({}, 3));
}

// The child's X server goes away while a display renders. Whichever thread
// meets the broken connection first, the program ends through the whole of
// exit(1) on the GUI thread, not by a last-resort _exit() or _Exit(), with
// the video thread stopped, and no object is destroyed or used on a thread
// it does not belong to.
TEST(VideoDisplayFactoryExit, LostDisplayEndsTheProgramFromTheGuiThread)
{
    // The video thread first (the GUI thread busy); the GUI thread first,
    // the video thread's next request failing during the exit.
    for (const QString &mode : {QStringLiteral("video-first"), QStringLiteral("gui-first")}) {
        SCOPED_TRACE(mode.toStdString());
        EXPECT_TRUE(videoChildExitsWith({mode}, 1));
    }
}
