#include "client/input/ptz/qptzcontrolview.h"
#include "tests/client/layouts/layoutsfakes.h"
#include "tests/client/views/viewsfakes.h"

#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PtzControlViewTest : public ::testing::Test
{
protected:
    PtzControlViewTest()
    {
        env.kiv.setActions(&actions);
        env.kiv.setAdmin(&admin);
        env.kiv.setIcons(&icons);
        actions.known = {QStringLiteral("PtzMove"), QStringLiteral("PtzZoom"),
                         QStringLiteral("PtzPreset")};
        env.connectProfile();
    }

    std::unique_ptr<QPtzControlView> makePanel()
    {
        return std::make_unique<QPtzControlView>(
            &env.kiv, QString(), env.settings.localSettings(QStringLiteral("PtzControlView")),
            env.settings.globalSettings(QStringLiteral("PtzControlView")), QContextData());
    }

    void store(const QString &key, const QVariant &value)
    {
        std::unique_ptr<GlobalSettingsInterface> writer(
            env.settings.globalSettings(QStringLiteral("PtzControlView")));
        writer->validate();
        ASSERT_TRUE(writer->lockForWrite());
        writer->setValue(key, value);
        writer->unlock();
    }

    layoutsdata::Environment env;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
};

TEST_F(PtzControlViewTest, AnEmptyPanelHasTheTwentyDefaultButtons)
{
    auto panel = makePanel();
    EXPECT_TRUE(panel->isWindow());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("PTZ"));
    EXPECT_EQ(panel->size(), QSize(108, 288));

    const QList<QWidget *> buttons = panel->buttons();
    ASSERT_EQ(buttons.size(), 20);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QToolAreaView::ButtonRecord record = panel->record(buttons[i]);
        EXPECT_EQ(record.name, QPtzControlView::defaultTypes().at(i));
        EXPECT_EQ(record.rect, QPtzControlView::defaultRects().at(i));
        EXPECT_EQ(record.style, 0);
        EXPECT_EQ(qobject_cast<QToolButton *>(buttons[i])->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(panel->record(panel->buttonFor("PtzMove.up_right")).rect, QRect(2, 0, 1, 1));
    EXPECT_EQ(panel->record(panel->buttonFor("PtzPreset.recall.9")).rect, QRect(1, 7, 1, 1));
    // The middle of the cross and three cells of the last row stay empty.
    for (const QRect &empty : {QRect(1, 1, 1, 1), QRect(1, 3, 1, 1), QRect(0, 7, 1, 1),
                               QRect(2, 7, 1, 1)})
        EXPECT_TRUE(panel->isFreeRect(empty));
}

TEST_F(PtzControlViewTest, OneStoredListAloneLoadsNothingAndNoDefaults)
{
    store(QStringLiteral("types"), QStringList{"PtzMove.up"});
    auto panel = makePanel();
    EXPECT_TRUE(panel->buttons().isEmpty());
}

TEST_F(PtzControlViewTest, SizeAndPositionAreKept)
{
    admin.setLoggedIn(true);
    {
        auto panel = makePanel();
        panel->removeToolButton(panel->buttonFor(QStringLiteral("PtzZoom.zoom_in")));
        panel->resize(144, 252);
        panel->move(200, 150);
        panel->show();
        ASSERT_TRUE(kivtest::waitUntil([&] { return panel->pos() == QPoint(200, 150); }, 10000));
    }
    std::unique_ptr<LocalSettingsInterface> local(
        env.settings.localSettings(QStringLiteral("PtzControlView")));
    EXPECT_EQ(local->value(QStringLiteral("x")).toInt(), 200);
    EXPECT_EQ(local->value(QStringLiteral("y")).toInt(), 150);
    EXPECT_EQ(env.stored(QStringLiteral("PtzControlView"), QStringLiteral("width")).toInt(), 144);
    EXPECT_EQ(env.stored(QStringLiteral("PtzControlView"), QStringLiteral("height")).toInt(), 252);

    auto again = makePanel();
    EXPECT_EQ(again->size(), QSize(144, 252));
    EXPECT_EQ(again->pos(), QPoint(200, 150));
    EXPECT_EQ(again->buttons().size(), 19);
    EXPECT_EQ(again->buttonFor(QStringLiteral("PtzZoom.zoom_in")), nullptr);
}

TEST_F(PtzControlViewTest, ResizableOnlyInAdministratorMode)
{
    auto panel = makePanel();
    EXPECT_EQ(panel->minimumSize(), QSize(108, 288));
    EXPECT_EQ(panel->maximumSize(), QSize(108, 288));
    admin.setLoggedIn(true);
    EXPECT_EQ(panel->minimumSize(), QSize(0, 0));
    EXPECT_EQ(panel->maximumSize(), QSize(16777215, 16777215));
    admin.setLoggedIn(false);
    EXPECT_EQ(panel->maximumSize(), panel->size());
}

} // namespace
