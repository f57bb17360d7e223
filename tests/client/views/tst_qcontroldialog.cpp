/*
 * Checks how the dialog for a new panel turns the chosen type, window and archive settings into a
 * name and a context map. The type drives the rest: picking one decides which rows are hidden and
 * rewrites the name, and contextData() then reports the choices. Boxes are set from code and also
 * through their popups, for which the dialog has to be shown first. Managers are handed to kiv
 * before a dialog is built, and a test that hands over a local one takes it back at its end.
 */
#include "client/app/qwindowmanager.h"
#include "client/views/qcontroldialog.h"
#include "client/views/qxmlcombobox.h"

#include "tests/client/views/panelfakes.h"
#include "tests/client/views/xmlcombopick.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

namespace {

class ControlDialogTest : public panelstest::PanelFixture
{ };

TEST_F(ControlDialogTest, OffersPanelTypesPreselectsOneAndBuildsTheContext)
{
    // A panel type with the archive-mode and archive-player choices.
    registerView(QStringLiteral("CameraView"), QStringLiteral("Camera"), 0x31);
    QControlDialog dialog(&kiv);
    // Only types with the panel flag are on offer; "LiveView" is not among
    // them, so the first type on offer is chosen.
    EXPECT_FALSE(dialog.viewType().isEmpty());
    EXPECT_TRUE(views.hasFlags(dialog.viewType(), 1));
    EXPECT_EQ(dialog.nameEdit()->text(), views.text(dialog.viewType()));
    EXPECT_TRUE(dialog.contextData().isEmpty());

    // A type without the window, archive-mode and player flags hides those rows.
    dialog.typeBox()->setSelectedObject(QStringLiteral("WebView"));
    // The dialog is not shown yet, so isVisible() would be false for every row; isHidden() tells
    // whether the row itself was hidden.
    EXPECT_TRUE(dialog.windowBox()->isHidden());
    EXPECT_TRUE(dialog.archiveModeBox()->isHidden());
    EXPECT_TRUE(dialog.archivePlayerBox()->isHidden());
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Web browser"));

    // Picked in the popup, with the mouse and with the keys.
    dialog.show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return dialog.typeBox()->isVisible(); }, 5000));
    // Each pass starts and ends on "WebView", so the keys meet the same state as the mouse did and
    // both picks are real changes.
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        // A fatal failure inside the helper only leaves the helper; this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(dialog.typeBox(), "CameraView", by));
        EXPECT_TRUE(dialog.windowBox()->isHidden());
        EXPECT_FALSE(dialog.archiveModeBox()->isHidden());
        EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Camera"));
        EXPECT_EQ(dialog.viewType(), QStringLiteral("CameraView"));
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(dialog.typeBox(), "WebView", by));
        EXPECT_TRUE(dialog.archiveModeBox()->isHidden());
        EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Web browser"));
    }
    dialog.typeBox()->setSelectedObject(QStringLiteral("CameraView"));
    EXPECT_TRUE(dialog.windowBox()->isHidden());
    EXPECT_FALSE(dialog.archiveModeBox()->isHidden());
    EXPECT_FALSE(dialog.archivePlayerBox()->isHidden());
    dialog.archiveModeBox()->setCurrentIndex(2);
    dialog.archivePlayerBox()->addItem(QStringLiteral("Player 1"));
    dialog.archivePlayerBox()->addItem(QStringLiteral("Player 2"));
    dialog.archivePlayerBox()->setCurrentIndex(2);
    // Each value is one less than the index picked: index 2 gives 1 in both boxes.
    EXPECT_EQ(dialog.contextData(), (QContextData {{"archmode", 1}, {"archnum", 1}}));
}

TEST_F(ControlDialogTest, WindowChoiceBindsTheNewTab)
{
    QWindowManager windows(&kiv);
    QWidget window;
    window.setProperty("title", QStringLiteral("Second monitor"));
    ASSERT_TRUE(windows.registerWindow(QStringLiteral("window.n1"), {}, &window));
    kiv.setWindows(&windows);
    QControlDialog dialog(&kiv);
    dialog.typeBox()->setSelectedObject(QStringLiteral("GridLayoutManager"));
    EXPECT_FALSE(dialog.windowBox()->isHidden());
    EXPECT_TRUE(dialog.archiveModeBox()->isHidden());
    // "Default monitor" binds nothing.
    dialog.windowBox()->setSelectedObject(QStringLiteral("DefaultMonitor"));
    EXPECT_TRUE(dialog.contextData().isEmpty());
    dialog.windowBox()->setSelectedObject(QStringLiteral("window.n1"));
    EXPECT_EQ(dialog.contextData(), (QContextData {{"window", "window.n1"}}));
    // Picked in the popups, with the mouse and with the keys; the window box
    // is on the second tab.
    dialog.show();
    auto *tabs = dialog.findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    // Turns to the page that contains the box, then waits until the box can be seen. A row hidden
    // by the type never appears, so the current type must offer it or this returns false.
    const auto showTabOf = [&](QWidget *box) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(box))
                tabs->setCurrentIndex(i);
        }
        return kivtest::waitUntil([&] { return box->isVisible(); }, 5000);
    };
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        ASSERT_TRUE(showTabOf(dialog.windowBox()));
        // "window.n1" is still selected when the loop starts, so the default goes first; otherwise
        // the next pick would change nothing and prove nothing.
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(dialog.windowBox(), "DefaultMonitor", by));
        EXPECT_EQ(dialog.windowBox()->selectedObject(), "DefaultMonitor");
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(dialog.windowBox(), "window.n1", by));
        EXPECT_EQ(dialog.contextData(), (QContextData {{"window", "window.n1"}}));
        ASSERT_TRUE(showTabOf(dialog.typeBox()));
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(dialog.typeBox(), "WebView", by));
        EXPECT_TRUE(dialog.windowBox()->isHidden());
        ASSERT_NO_FATAL_FAILURE(
            viewstest::pickInPopup(dialog.typeBox(), "GridLayoutManager", by));
        EXPECT_FALSE(dialog.windowBox()->isHidden());
    }
    // The window manager is a local of this test, while kiv belongs to the fixture and would keep
    // pointing at it.
    kiv.setWindows(nullptr);
}

TEST_F(ControlDialogTest, WithoutPanelTypesNothingIsSelected)
{
    QViewManager empty;
    empty.init();
    kiv.setViews(&empty);
    QControlDialog dialog(&kiv);
    EXPECT_TRUE(dialog.viewType().isEmpty());
    kiv.setViews(&views);
}

} // namespace
