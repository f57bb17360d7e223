/*
 * Exercises a settings-backed view together with the settings manager behind it, plus two helpers
 * that keep a widget on the screen and turn a frame into an image. A small view subclass loads its
 * value on construction, marks itself modified on change, and writes the value when a save reaches
 * its override. The fixture gives the manager a temporary folder, a short save delay and a
 * connection before a view asks for settings. The tests then watch delayed saves, saves on
 * destruction, refused saves and ownership of settings objects.
 */
#include "client/app/qsettingsglobal.h"
#include "client/app/qsettingsmanager.h"
#include "client/base/qviewwidget.h"
#include "client/views/qviewfunctions.h"
#include "core/app/qmediaframeallocator.h"
#include "tests/client/video/videotesthelpers.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/support/kivtest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view that keeps one value, "value", and records when it saves.
class ValueView : public QViewWidget
{
public:
    // The settings object is handed on to the base class. Loading waits for the body because
    // virtual calls reach this class's override only once the base constructor has finished.
    ValueView(GlobalSettingsInterface *settings, bool saveInDestructor)
        : QViewWidget(nullptr, QStringLiteral("ValueView"), nullptr, settings, QContextData()),
          m_saveInDestructor(saveInDestructor)
    {
        loadSettings();
    }
    ~ValueView() override
    {
        // The save has to start here. Once this destructor is done the object is a plain
        // QViewWidget, and a virtual call would no longer reach the override below.
        if (m_saveInDestructor)
            QViewWidget::saveSettings();
    }

    void change(int v)
    {
        value = v;
        setModified();
    }

    void saveSettings(SettingsInterface *settings) override
    {
        auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
        // A refused write lock returns before the counter moves, so saves counts only the writes
        // that really went ahead.
        if (!global || !global->lockForWrite())
            return;
        ++saves;
        // The hook runs while the lock is held and before the value is stored.
        if (onSave)
            onSave();
        global->setValue(QStringLiteral("value"), value);
        global->unlock();
    }
    void loadSettings(SettingsInterface *settings) override
    {
        // A key that was never stored reads as 0, the same as a fresh view.
        value = settings->value(QStringLiteral("value"), 0).toInt();
        if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
            global->validate();
    }

    using QViewWidget::loadSettings;
    using QViewWidget::saveSettings;

    int value = 0;
    int saves = 0;
    std::function<void()> onSave;

private:
    bool m_saveInDestructor;
};

class ViewWidgetTest : public ::testing::Test
{
protected:
    static constexpr int DelayMs = 400;

    // The folder, the delay and the connection are set up before a test asks the manager for a
    // settings object.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings.setSettingsPath(dir.path());
        settings.setSaveDelay(DelayMs);
        settings.connected(QStringLiteral("p1"));
    }

    // Reads through a settings object of its own, so the result is what the manager hands out and
    // not the member of some view. The caller owns that object, hence the unique_ptr.
    int stored()
    {
        std::unique_ptr<GlobalSettingsInterface> reader(
            settings.globalSettings(QStringLiteral("viewtest")));
        return reader->value(QStringLiteral("value"), 0).toInt();
    }

    // Declared before the manager, so the folder is removed only after the manager is gone.
    QTemporaryDir dir;
    QSettingsManager settings;
};

TEST_F(ViewWidgetTest, ChangesWithinTheDelayAreSavedOnceAfterTheFirst)
{
    ValueView view(settings.globalSettings(QStringLiteral("viewtest")), false);
    auto *global = dynamic_cast<QSettingsGlobal *>(view.globalSettings());
    ASSERT_NE(global, nullptr);
    QElapsedTimer clock;
    qint64 savedAt = -1;
    view.onSave = [&] { savedAt = clock.elapsed(); };
    clock.start();
    view.change(1);
    const QDeadlineTimer due = global->saveDeadline();
    ASSERT_FALSE(due.isForever());
    kivtest::pumpFor(20);
    // The second change counts only if it falls inside the delay of the first one. The deadline
    // must then stay where the first change put it.
    if (view.saves == 0) { // on a very busy machine the save may already be done
        view.change(2);
        EXPECT_EQ(global->saveDeadline(), due) << "a later change does not postpone the save";
    }
    ASSERT_TRUE(kivtest::waitUntil([&] { return view.saves > 0; }, 20000));
    // Coarse timers may fire a little early.
    EXPECT_GE(savedAt, DelayMs * 9 / 10);
    // A deadline of forever means that no save is pending.
    EXPECT_TRUE(global->saveDeadline().isForever());
    // Waiting one more full delay would reveal a second save started by the second change.
    kivtest::pumpFor(DelayMs);
    EXPECT_EQ(view.saves, 1);
    // Compared with the view's own value, because it is 2 normally but 1 when the second change
    // was skipped.
    EXPECT_EQ(stored(), view.value);
}

TEST_F(ViewWidgetTest, DestructorSaveWritesOnlyAPendingChange)
{
    {
        ValueView view(settings.globalSettings(QStringLiteral("viewtest")), true);
        view.change(7);
        // Destroyed before the delayed save.
    }
    EXPECT_EQ(stored(), 7);

    // The new view loads the stored 7 but changes nothing, so its destructor save must not reach
    // the counter.
    auto view = std::make_unique<ValueView>(settings.globalSettings("viewtest"), true);
    EXPECT_EQ(view->value, 7);
    // Counted outside the view, since its own counter is gone after the reset.
    int saves = 0;
    view->onSave = [&] { ++saves; };
    view.reset();
    EXPECT_EQ(saves, 0);
}

TEST_F(ViewWidgetTest, ViewsWithoutOrWithRefusingSettingsSaveNothing)
{
    ValueView bare(nullptr, true);
    bare.change(3); // no settings: nothing happens
    bare.saveSettings();
    EXPECT_EQ(bare.saves, 0);

    // Disconnected before the settings object is requested, so the view is offline from the start.
    settings.disconnected();
    ValueView offline(settings.globalSettings(QStringLiteral("viewtest")), true);
    offline.change(4);
    kivtest::pumpFor(DelayMs + 100);
    EXPECT_EQ(offline.saves, 0);
}

TEST_F(ViewWidgetTest, SettingsObjectsBecomeChildrenAndContextIsTheBase)
{
    LocalSettingsInterface *local = settings.localSettings(QStringLiteral("view"));
    auto *localObject = dynamic_cast<QObject *>(local);
    // The QPointer turns null when the object is deleted, which shows after the block that the
    // view owned it.
    QPointer<QObject> guard(localObject);
    {
        QViewWidget view(nullptr, QStringLiteral("LiveView"), local, nullptr,
                         QContextData{{"window", "window.n1"}, {"archmode", 1}});
        EXPECT_EQ(localObject->parent(), &view);
        EXPECT_EQ(view.viewId(), QStringLiteral("LiveView"));
        EXPECT_EQ(view.context().window(), QStringLiteral("window.n1"));
        EXPECT_EQ(view.context().archMode(), 1);
        EXPECT_EQ(qobject_cast<PersistentObjectInterface *>(&view),
                  static_cast<PersistentObjectInterface *>(&view));
    }
    EXPECT_TRUE(guard.isNull());
}

TEST(KeepWidgetOnScreenTest, MovesACutWidgetBackByTheHiddenAmount)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->geometry();

    QWidget widget(nullptr, Qt::FramelessWindowHint);
    widget.resize(200, 100);
    // QRect::bottom() is the last row inside the area, so the edge is bottom() + 1. A widget 100
    // high placed 60 above it loses 40 rows, and moving it up by 40 puts its top at the edge minus
    // 100.
    widget.move(area.left() + 100, area.bottom() + 1 - 60); // 40 pixels hang below
    keepWidgetOnScreen(&widget);
    EXPECT_EQ(widget.pos(), QPoint(area.left() + 100, area.bottom() + 1 - 100));

    widget.move(area.left() - 30, area.top() + 50); // cut at the left
    keepWidgetOnScreen(&widget);
    EXPECT_EQ(widget.pos(), QPoint(area.left(), area.top() + 50));

    const QPoint inside(area.left() + 10, area.top() + 10);
    widget.move(inside);
    keepWidgetOnScreen(&widget);
    EXPECT_EQ(widget.pos(), inside);
}

TEST(FrameToImageTest, ConvertsOnlyAMatchingPicture)
{
    // Declared outside the block so that the frames are released before their allocator.
    QMediaFrameAllocator pool;
    {
        // Columns 0 to 3 get one colour and 4 to 7 the other. The checks expect red on the left
        // and green on the right, with wide limits because the conversion rounds.
        const auto picture = videotest::makePicture(&pool, 8, 6, [](int x, int) {
            return x < 4 ? videotest::Yuv{81, 90, 240} : videotest::Yuv{145, 54, 34};
        });
        ASSERT_TRUE(picture);

        QImage image(8, 6, QImage::Format_RGB888);
        image.fill(Qt::black);
        ASSERT_TRUE(frameToImage(picture.get(), image));
        const QColor left = image.pixelColor(1, 1);
        const QColor right = image.pixelColor(6, 4);
        EXPECT_GT(left.red(), 200);
        EXPECT_LT(left.green(), 60);
        EXPECT_GT(right.green(), 200);
        EXPECT_LT(right.red(), 60);

        // Half the width of the picture. The conversion must refuse it and leave the blue fill
        // untouched.
        QImage small(4, 6, QImage::Format_RGB888);
        small.fill(Qt::blue);
        EXPECT_FALSE(frameToImage(picture.get(), small));
        EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::blue));
        // The right size but another pixel format, which is refused as well.
        QImage rgb32(8, 6, QImage::Format_RGB32);
        EXPECT_FALSE(frameToImage(picture.get(), rgb32));
        EXPECT_FALSE(frameToImage(nullptr, image));

        const auto text = videotest::makeText(&pool, QStringLiteral("no picture"));
        EXPECT_FALSE(frameToImage(text.get(), image));
    }
}

} // namespace
