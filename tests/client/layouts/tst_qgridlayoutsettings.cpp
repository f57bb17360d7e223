/*
 * Checks the settings object of a single layout: how it picks its areas and defaults, clamps and
 * announces changes, and stores them. The fixture runs a real layout manager over a test
 * environment, and the tests create settings objects from a layout id and an optional base layout.
 * Tests that look into the profile's files connect a profile before creating the object and then
 * poll, since changes are written with a delay. Signal logs are attached after the preparing
 * calls, so they count just the changes under test.
 */
#include "client/layouts/qdvrgridlayoutmanager.h"
#include "client/layouts/qgridlayoutsettings.h"

#include "layoutsfakes.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <future>
#include <thread>

using layoutsdata::SignalLog;

namespace {

// The settings of one layout over the built-in standard layouts.
class LayoutSettingsTest : public ::testing::Test
{
protected:
    // The options go to the environment while it is being built, so a derived fixture can set them
    // before the manager exists.
    explicit LayoutSettingsTest(QHash<QString, QVariant> options = {})
        : env(std::move(options)), manager(&env.kiv)
    {
        env.kiv.setLayouts(&manager);
        // The file does not exist on purpose: the manager is left with its built-in layouts,
        // whatever the machine has stored.
        manager.setLayoutFile(QStringLiteral("/nonexistent/layouts.xml"));
        manager.loadLayoutFile();
    }

    // The caller owns the result. It holds on to the fixture's kiv and manager, so it must not
    // outlive the test.
    std::unique_ptr<QGridLayoutSettings> make(const QString &id, const QString &base = QString())
    {
        return std::make_unique<QGridLayoutSettings>(&env.kiv, id, base, &manager);
    }

    // Declared before the manager, which takes the address of env.kiv and so needs it built first
    // and destroyed last.
    layoutsdata::Environment env;
    QDvrGridLayoutManager manager;
};

TEST_F(LayoutSettingsTest, PseudoLayoutsShowTheirIdInOneArea)
{
    for (const QString id : {"video..live..0..tarn.001..2", "emap.x", "", "empty"})
        EXPECT_TRUE(QGridLayoutSettings::isPseudoId(id)) << id.toStdString();
    // Near misses: the prefix is case-sensitive and needs its dot, so "Video.x" and "videos" fail,
    // and "empty" must match as a whole, so "emptyish" fails.
    for (const QString id : {"layout.grid2x2c4", "Video.x", "videos", "emptyish"})
        EXPECT_FALSE(QGridLayoutSettings::isPseudoId(id)) << id.toStdString();

    const QString camera = QStringLiteral("video..live..0..tarn.001..2");
    // The base has four areas, but a pseudo layout ignores it and shows its own id in area 0.
    auto settings = make(camera, QStringLiteral("layout.grid2x2c4"));
    EXPECT_EQ(settings->areaCount(), 1);
    EXPECT_EQ(settings->view(0), camera);
    EXPECT_EQ(settings->stream(0), 0);

    SignalLog grid(settings.get(), &QGridLayoutSettings::gridChanged);
    SignalLog views(settings.get(), &QGridLayoutSettings::viewChanged);
    SignalLog streams(settings.get(), &QGridLayoutSettings::streamChanged);
    // These setters are silently ignored, and setRect() even answers true without touching the
    // grid. Only the stream can be changed.
    settings->setView(0, QStringLiteral("video.other"));
    settings->setValue(0, QStringLiteral("k"), 1);
    settings->setContext(0, QContextData{{QStringLiteral("window"), QStringLiteral("w")}});
    EXPECT_TRUE(settings->setRect(0, QRect()));
    EXPECT_EQ(settings->view(0), camera);
    EXPECT_FALSE(settings->value(0, QStringLiteral("k")).isValid());
    EXPECT_TRUE(settings->context(0).isEmpty());
    EXPECT_EQ(grid.count(), 0);
    EXPECT_EQ(views.count(), 0);

    EXPECT_FALSE(settings->setStream(0, 1)); // answers false even on a change
    ASSERT_EQ(streams.count(), 1);
    EXPECT_EQ(streams.at(0), (QVariantList{0, 1}));
}

TEST_F(LayoutSettingsTest, ScopeFollowsTheId)
{
    EXPECT_EQ(make("layout.local.x")->scope(), 0);
    EXPECT_EQ(make("layout.global.x")->scope(), 1);
    // When an id contains both words, local wins over global. An id with neither gets scope 2.
    EXPECT_EQ(make("layout.global.local.x")->scope(), 0);
    EXPECT_EQ(make("layout.x")->scope(), 2);
}

TEST_F(LayoutSettingsTest, UnknownLayoutWithoutBaseHasOneArea)
{
    env.connectProfile();
    auto settings = make(QStringLiteral("layout.never.saved"));
    EXPECT_EQ(settings->areaCount(), 1);
    // Area 0 exists and so is not empty, even though no view was set in it; an index past the end
    // counts as empty.
    EXPECT_FALSE(settings->isAreaEmpty(0));
    EXPECT_TRUE(settings->isAreaEmpty(1));
}

// With a profile connected, a stream that was never stored reads as 0 in each of the base layout's
// four areas.
TEST_F(LayoutSettingsTest, NeverSavedLayoutWithProfileHasStreamZero)
{
    env.connectProfile();
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    ASSERT_EQ(settings->areaCount(), 4);
    for (int area = 0; area < 4; ++area)
        EXPECT_EQ(settings->stream(area), 0);
}

// Runs the fixture once for each stream option. GetParam() is static, so it can be used here
// although the parameter base class is built only after LayoutSettingsTest.
class DefaultStreamTest : public LayoutSettingsTest, public ::testing::WithParamInterface<int>
{
protected:
    DefaultStreamTest()
        : LayoutSettingsTest({{QStringLiteral("layouts.defaultStream"), QString::number(GetParam())}})
    {
    }
};

TEST_P(DefaultStreamTest, WithoutProfileAreasTakeTheClampedOption)
{
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    // The option is limited to the range 0 to 2, so the values below give 5 -> 2, -1 -> 0 and 1 ->
    // 1.
    const int expected = std::clamp(GetParam(), 0, 2);
    ASSERT_EQ(settings->areaCount(), 4);
    for (int area = 0; area < 4; ++area)
        EXPECT_EQ(settings->stream(area), expected);
}

INSTANTIATE_TEST_SUITE_P(Options, DefaultStreamTest, ::testing::Values(5, -1, 1));

TEST_F(LayoutSettingsTest, ZoomIsClampedToThePicture)
{
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    // Zoom is measured on a picture of 10000 by 10000. A rectangle is cut to that size and then
    // moved inside, not cropped at the edge: 9000 + 2000 would end at 11000, so it moves to 8000
    // and keeps its width. A null rectangle means the whole picture.
    const struct
    {
        QRect given;
        QRect stored;
    } cases[] = {
        {QRect(-500, 0, 3000, 20000), QRect(0, 0, 3000, 10000)},
        {QRect(), QRect(0, 0, 10000, 10000)},
        {QRect(9000, 9000, 2000, 2000), QRect(8000, 8000, 2000, 2000)},
    };
    for (const auto &c : cases) {
        settings->setZoom(1, c.given);
        EXPECT_EQ(settings->zoom(1), c.stored);
    }
    // The whole picture counts as no zoom, so setting a null rectangle is the way to switch it
    // off.
    settings->setZoom(1, QRect());
    EXPECT_FALSE(settings->isZoom(1));
    settings->setZoom(1, QRect(0, 0, 5000, 5000));
    EXPECT_TRUE(settings->isZoom(1));
    // An area that does not exist answers with the whole picture.
    EXPECT_EQ(settings->zoom(9), QRect(0, 0, 10000, 10000));

    SignalLog zooms(settings.get(), &QGridLayoutSettings::zoomChanged);
    settings->setZoom(1, QRect(0, 0, 5000, 5000));
    EXPECT_EQ(zooms.count(), 0);
    // The signal carries the rectangle as stored after clamping, not the one passed in.
    settings->setZoom(1, QRect(-10, -10, 6000, 6000));
    ASSERT_EQ(zooms.count(), 1);
    EXPECT_EQ(zooms.at(0).at(1).toRect(), QRect(0, 0, 6000, 6000));
}

TEST_F(LayoutSettingsTest, SettersSignalOnlyRealChangesAndIgnoreOutOfRange)
{
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    SignalLog views(settings.get(), &QGridLayoutSettings::viewChanged);
    SignalLog contexts(settings.get(), &QGridLayoutSettings::contextChanged);
    SignalLog params(settings.get(), &QGridLayoutSettings::paramChanged);
    SignalLog values(settings.get(), &QGridLayoutSettings::valueChanged);

    const QContextData context{{QStringLiteral("archmode"), 1}};
    // Setting the same value twice must signal once; the same pattern is used for the view, the
    // parameter and the area value below.
    settings->setContext(2, context);
    settings->setContext(2, context);
    EXPECT_EQ(contexts.count(), 1);
    settings->setView(2, QStringLiteral("video.a"));
    settings->setView(2, QStringLiteral("video.a"));
    EXPECT_EQ(views.count(), 1);
    EXPECT_TRUE(settings->context(2).isEmpty()) << "a new view clears the context";

    settings->setParam(QStringLiteral("p"), QVariant());
    EXPECT_EQ(params.count(), 0) << "absent and invalid are equal";
    settings->setParam(QStringLiteral("p"), 3);
    settings->setParam(QStringLiteral("p"), 3);
    EXPECT_EQ(params.count(), 1);
    EXPECT_EQ(settings->param(QStringLiteral("p")), QVariant(3));
    settings->setValue(0, QStringLiteral("v"), "x");
    settings->setValue(0, QStringLiteral("v"), "x");
    EXPECT_EQ(values.count(), 1);

    // The indexes just outside the four areas 0 to 3. Setters must ignore them, and getters must
    // answer with an empty, zero or invalid value.
    for (int bad : {-1, 4}) {
        settings->setView(bad, QStringLiteral("video.b"));
        settings->setValue(bad, QStringLiteral("v"), 1);
        settings->setStream(bad, 1);
        settings->setContext(bad, context);
        EXPECT_TRUE(settings->view(bad).isEmpty());
        EXPECT_EQ(settings->stream(bad), 0);
        EXPECT_FALSE(settings->value(bad, QStringLiteral("v")).isValid());
        EXPECT_TRUE(settings->isAreaEmpty(bad));
        EXPECT_FALSE(settings->swap(0, bad));
    }
    // Still one each, from the valid calls above: the bad indexes signalled nothing.
    EXPECT_EQ(views.count(), 1);
    EXPECT_EQ(values.count(), 1);
}

TEST_F(LayoutSettingsTest, SwapExchangesWholeAreas)
{
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    settings->setView(0, QStringLiteral("video.a"));
    settings->setStream(0, 1);
    settings->setZoom(0, QRect(0, 0, 100, 100));
    // Has to come after setView(), because a new view clears the area's context.
    settings->setContext(0, {{QStringLiteral("window"), QStringLiteral("w")}});
    settings->setValue(0, QStringLiteral("k"), 7);
    // Area 1 gets nothing but a view, so after the swap area 0 must show the defaults: stream 0
    // and no zoom.
    settings->setView(1, QStringLiteral("video.b"));

    SignalLog views(settings.get(), &QGridLayoutSettings::viewChanged);
    EXPECT_TRUE(settings->swap(0, 1));
    EXPECT_EQ(settings->view(1), QStringLiteral("video.a"));
    EXPECT_EQ(settings->stream(1), 1);
    EXPECT_EQ(settings->zoom(1), QRect(0, 0, 100, 100));
    EXPECT_EQ(settings->context(1).value(QStringLiteral("window")), QStringLiteral("w"));
    EXPECT_EQ(settings->value(1, QStringLiteral("k")), QVariant(7));
    EXPECT_EQ(settings->view(0), QStringLiteral("video.b"));
    EXPECT_EQ(settings->stream(0), 0);
    EXPECT_FALSE(settings->isZoom(0));
    // One signal for each area, with area 0 first, carrying the view that the area has now.
    ASSERT_EQ(views.count(), 2);
    EXPECT_EQ(views.at(0), (QVariantList{0, QStringLiteral("video.b")}));
    EXPECT_EQ(views.at(1), (QVariantList{1, QStringLiteral("video.a")}));
}

TEST_F(LayoutSettingsTest, SetRectChangesTheGridOnlyWhenAllowed)
{
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    SignalLog grid(settings.get(), &QGridLayoutSettings::gridChanged);
    // This is the rectangle that area 0 already has: allowed, but no change and so no signal.
    EXPECT_TRUE(settings->setRect(0, QRect(0, 0, 1, 1)));
    EXPECT_EQ(grid.count(), 0);
    // Three columns do not fit into the 2 by 2 grid, so the call is refused and the grid stays as
    // it was.
    EXPECT_FALSE(settings->setRect(0, QRect(0, 0, 3, 1)));
    EXPECT_FALSE(settings->checkRect(7, QRect(0, 0, 1, 1)));
    EXPECT_EQ(grid.count(), 0);
    // Area 0 now spans the whole top row. It covers the cell of area 1, which thereby becomes
    // empty.
    EXPECT_TRUE(settings->setRect(0, QRect(0, 0, 2, 1)));
    EXPECT_EQ(grid.count(), 1);
    EXPECT_TRUE(settings->isAreaEmpty(1));

    QSize size;
    QList<QRect> rects;
    settings->gridData(size, rects);
    EXPECT_EQ(size, QSize(2, 2));
    EXPECT_EQ(rects.at(0), QRect(0, 0, 2, 1));
    QGridData copy;
    settings->gridData(&copy);
    EXPECT_EQ(copy.rects(), rects);
    // A null target is allowed and must simply return.
    settings->gridData(nullptr);
}

TEST_F(LayoutSettingsTest, StoresItsKeysInTheLayoutsProfileGroup)
{
    env.connectProfile();
    // The dots of the layout id become underscores, both in the file name and in the group inside
    // the file.
    const QString file = env.dir.path() + QStringLiteral("/p1/layout_grid2x2c4.ini");
    {
        // The writing object lives only in this block, so the reloaded one below can get its
        // values from nowhere but the file.
        auto settings = make(QStringLiteral("layout.grid2x2c4"), QStringLiteral("layout.grid2x2c4"));
        ASSERT_EQ(settings->areaCount(), 4);
        settings->setParam(QStringLiteral("p"), 5);
        settings->setView(3, QStringLiteral("video.c"));
        settings->setStream(3, 2);
        settings->setContext(2, {{QStringLiteral("archnum"), 1}});
        settings->setValue(1, QStringLiteral("v"), QStringLiteral("x"));
        settings->setZoom(3, QRect(0, 0, 10, 10));
        // Polls for one key as the sign that the delayed write has happened.
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return layoutsdata::Environment::storedIn(file, "layout_grid2x2c4", "gridDataSize").isValid();
        }, 3000));
    }
    auto read = [&](const QString &key) {
        return layoutsdata::Environment::storedIn(file, QStringLiteral("layout_grid2x2c4"), key);
    };
    EXPECT_EQ(read("params").toHash().value("p"), QVariant(5));
    // All four keys must exist for all four areas, also for those that were never set, such as
    // view_0.
    for (int i = 0; i < 4; ++i) {
        for (const char *key : {"values_%1", "view_%1", "stream_%1", "context_%1"}) {
            const QString name = QString::fromLatin1(key).arg(i);
            EXPECT_TRUE(read(name).isValid()) << name.toStdString();
        }
    }
    EXPECT_EQ(read("view_3").toString(), "video.c");
    EXPECT_EQ(read("gridDataSize").toSize(), QSize(2, 2));
    EXPECT_EQ(read("gridData").toList().size(), 4);

    // A new object reads all of it back, but not the zoom.
    auto reloaded = make(QStringLiteral("layout.grid2x2c4"));
    // No base is given this time, so the four areas must come from the stored grid.
    EXPECT_EQ(reloaded->areaCount(), 4);
    EXPECT_EQ(reloaded->param(QStringLiteral("p")), QVariant(5));
    EXPECT_EQ(reloaded->view(3), QStringLiteral("video.c"));
    EXPECT_EQ(reloaded->stream(3), 2);
    EXPECT_EQ(reloaded->context(2).value(QStringLiteral("archnum")), QVariant(1));
    EXPECT_EQ(reloaded->value(1, QStringLiteral("v")), QVariant(QStringLiteral("x")));
    EXPECT_FALSE(reloaded->isZoom(3));
}

TEST_F(LayoutSettingsTest, DisabledLayoutSavesNothing)
{
    env.connectProfile();
    const QString file = env.dir.path() + QStringLiteral("/p1/layout_gone.ini");
    auto settings = make(QStringLiteral("layout.gone"));
    // Changes are still accepted while disabled; only the saving is switched off.
    settings->setEnabled(false);
    EXPECT_FALSE(settings->enabled());
    settings->setParam(QStringLiteral("p"), 1);
    // Wait past the delayed write: nothing may appear.
    kivtest::pumpFor(layoutsdata::Environment::SaveDelayMs * 4);
    EXPECT_FALSE(layoutsdata::Environment::storedIn(file, "layout_gone", "params").isValid());

    // Switched on again, the next change is written.
    settings->setEnabled(true);
    // Uses 2 in place of the earlier 1, so the check cannot pass on a late write of the first
    // change.
    settings->setParam(QStringLiteral("p"), 2);
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return layoutsdata::Environment::storedIn(file, "layout_gone", "params").toHash().value("p") == 2;
    }, 3000));
}

TEST_F(LayoutSettingsTest, ChangeFromAnotherThreadIsStillSaved)
{
    env.connectProfile();
    const QString file = env.dir.path() + QStringLiteral("/p1/layout_worker.ini");
    auto settings = make(QStringLiteral("layout.worker"));
    // The thread has ended by the time join() returns and never ran an event loop, so the delayed
    // save cannot rely on a timer living in it.
    std::thread([&] { settings->setView(0, QStringLiteral("video.w")); }).join();
    EXPECT_EQ(settings->view(0), QStringLiteral("video.w"));
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return layoutsdata::Environment::storedIn(file, "layout_worker", "view_0").toString() == "video.w";
    }, 3000));
}

TEST_F(LayoutSettingsTest, SignalsAreEmittedAfterTheLockIsReleased)
{
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    bool readFromOtherThread = false;
    // The direct connection runs this slot inside setView(). It then reads from a second thread,
    // which would block if setView() still held its lock while signalling.
    QObject::connect(settings.get(), &QGridLayoutSettings::viewChanged, settings.get(),
                     [&](int area, const QString &) {
                         auto result = std::async(std::launch::async,
                                                  [&] { return settings->view(area); });
                         readFromOtherThread =
                             result.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
                         // A plain failure would hang here: the destructor of a future from
                         // std::async waits for its thread, and that thread would be waiting for
                         // the lock.
                         if (!readFromOtherThread)
                             std::abort(); // the lock is held: the reader could never finish
                     },
                     Qt::DirectConnection);
    settings->setView(0, QStringLiteral("video.a"));
    EXPECT_TRUE(readFromOtherThread);
}

TEST_F(LayoutSettingsTest, AreaSettingsGroupsAreNamedPerArea)
{
    env.connectProfile();
    auto settings = make(QStringLiteral("layout.grid2x2c4.x"), QStringLiteral("layout.grid2x2c4"));
    // The caller owns the returned object. It is released below before the file is read.
    std::unique_ptr<LocalSettingsInterface> local(settings->areaLocalSettings(3));
    ASSERT_TRUE(local);
    local->setValue(QStringLiteral("k"), 1);
    local.reset();
    // The group is the layout id with underscores for dots, then ".a" and the area number. It lies
    // in the local settings file and not in the profile's.
    EXPECT_EQ(layoutsdata::Environment::storedIn(env.settings.localFileName(), "layout_grid2x2c4_x.a3", "k"),
              QVariant(1));
    settings->removeAreaLocalSettings(3);
    EXPECT_FALSE(
        layoutsdata::Environment::storedIn(env.settings.localFileName(), "layout_grid2x2c4_x.a3", "k").isValid());

    std::unique_ptr<GlobalSettingsInterface> global(settings->areaGlobalSettings(1));
    ASSERT_TRUE(global);
    EXPECT_FALSE(global->isDeleted());
}

} // namespace
