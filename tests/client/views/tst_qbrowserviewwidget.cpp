/*
 * Tests the web browser view against a real settings environment: the last page, shared bookmarks,
 * and what administrator mode shows or permits. Page and navigation bar choices live in a settings
 * group per view, while bookmarks go to one "browserFavorites" group that all views share. Saving
 * happens some time after an edit, so the tests wait for the stored value before they rely on it.
 * Switching the Admin fake changes the mode of views that already exist.
 */
#include "client/views/qbrowserviewwidget.h"
#include "client/views/qwebbrowser.h"
#include "tests/client/layouts/layoutsfakes.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/viewsfakes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using layoutview::ModalDriver;

namespace {

// Separators are left out, and hidden actions too unless visibleOnly is false, so the result
// matches what a user would read from top to bottom.
QStringList menuTexts(QMenu *menu, bool visibleOnly = true)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && (!visibleOnly || action->isVisible()))
            texts << action->text();
    }
    return texts;
}

class BrowserViewTest : public ::testing::Test
{
protected:
    // The administrator object and the profile must be in place before makeView, which takes its
    // settings groups from that profile.
    BrowserViewTest()
    {
        env.kiv.setAdmin(&admin);
        env.connectProfile();
    }

    // The name picks the settings groups: a second view with the same name picks up the state of
    // the first, another name starts fresh.
    std::unique_ptr<QBrowserViewWidget> makeView(const QString &name = QStringLiteral("web1"))
    {
        return std::make_unique<QBrowserViewWidget>(
            &env.kiv, QStringLiteral("WebView"), env.settings.localSettings(name),
            env.settings.globalSettings(name), QContextData());
    }

    // The page title equals the file name, which the bookmark naming test relies on. The file is
    // closed on return, so its content is written out before the URL is used. EXPECT is used
    // because ASSERT cannot leave a function that returns a value.
    QString writePage(const QString &name)
    {
        QFile file(QDir(env.dir.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>" + name.toUtf8() + "</title></head><body>x</body></html>");
        return QUrl::fromLocalFile(file.fileName()).toString();
    }

    // Reads the stored group and not a view's own copy. It gives an empty map when nothing has
    // been saved, so emptiness can stand for "not saved yet" or "all removed".
    QVariantMap storedFavorites() const
    {
        return env.stored(QStringLiteral("browserFavorites"), QStringLiteral("favorites")).toMap();
    }

    layoutsdata::Environment env;
    viewstest::Admin admin;
};

TEST_F(BrowserViewTest, TheLastPageIsReopenedPerView)
{
    const QString page = writePage("start.html");
    {
        // The scope destroys the first view, so the page found by the next one must have come from
        // the settings.
        auto view = makeView();
        EXPECT_EQ(view->findChild<QWebBrowser *>("activeXWidget"), view->browser());
        EXPECT_TRUE(view->browser()->locationUrl().isEmpty());
        view->connectWithUrl(page);
        EXPECT_EQ(view->findChild<QLineEdit *>("urlLineEdit")->text(), page);
    }
    auto again = makeView();
    EXPECT_EQ(again->browser()->locationUrl(), page);
    EXPECT_EQ(again->findChild<QLineEdit *>("urlLineEdit")->text(), page);
    // A different group name has no last page, which shows that the address is not shared between
    // views.
    auto other = makeView(QStringLiteral("web2"));
    EXPECT_TRUE(other->browser()->locationUrl().isEmpty());
}

TEST_F(BrowserViewTest, BookmarksAreUniqueAndOpenFromTheMenu)
{
    auto view = makeView();
    const QString page = writePage("a.html");
    EXPECT_TRUE(view->addToFavorites(QStringLiteral("A"), page));
    // Refused in turn: a name already taken, an empty name and an empty URL. The map checked below
    // must hold just the first bookmark.
    EXPECT_FALSE(view->addToFavorites(QStringLiteral("A"), QStringLiteral("http://other")));
    EXPECT_FALSE(view->addToFavorites(QString(), page));
    EXPECT_FALSE(view->addToFavorites(QStringLiteral("B"), QString()));
    EXPECT_EQ(view->favorites(), (QVariantMap{{"A", page}}));
    EXPECT_EQ(menuTexts(view->favoritesMenu()), QStringList{"A"});

    // "Manage bookmarks ..." shows with administrator mode, without a rebuild.
    const QList<QAction *> entries = view->favoritesMenu()->actions();
    admin.setLoggedIn(true);
    EXPECT_EQ(view->favoritesMenu()->actions(), entries);
    EXPECT_EQ(menuTexts(view->favoritesMenu()), (QStringList{"A", "Manage bookmarks ..."}));

    // This action was fetched before the login, so it is valid here only because the menu was not
    // rebuilt.
    entries.first()->trigger();
    EXPECT_EQ(view->browser()->locationUrl(), page);

    // The edit shows in the view at once but reaches the settings later, hence the wait. Without
    // it, the removal below could find the stored list empty before the bookmark was ever saved.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !storedFavorites().isEmpty(); }, 10000));
    EXPECT_EQ(storedFavorites(), (QVariantMap{{"A", page}}));
    view->removeFromFavorites(QStringLiteral("A"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return storedFavorites().isEmpty(); }, 10000));
}

TEST_F(BrowserViewTest, BookmarkingThePageAsksForItsName)
{
    auto view = makeView();
    // The page shown supplies both the title offered as a name and the URL stored for "mine".
    view->connectWithUrl(writePage("shown.html"));
    view->addToFavorites(QStringLiteral("taken"), QStringLiteral("http://x"));
    struct Case
    {
        QString name;
        QString message;
    };
    for (const Case &c : {Case{"", "Bookmark name is empty !"},
                          Case{"taken", "Bookmark with this name already exists !"},
                          Case{"mine", ""}}) {
        SCOPED_TRACE(c.name.toStdString());
        ModalDriver driver;
        QString offered;
        // The name is copied into the handler, while `offered` is taken by reference so that it
        // can be checked after the modal call returns.
        driver.then([&offered, name = c.name](QWidget *window) {
            auto *dialog = qobject_cast<QInputDialog *>(window);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->textValue();
            dialog->setTextValue(name);
            dialog->accept();
        });
        // The overload without arguments bookmarks the current page and blocks until the handler
        // has accepted the dialog.
        view->addToFavorites();
        EXPECT_EQ(offered, QStringLiteral("shown.html")); // the page title
        EXPECT_EQ(driver.unexpected, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // The refused duplicate must not have replaced the earlier URL.
    EXPECT_EQ(view->favorites().value("taken").toString(), QStringLiteral("http://x"));
    EXPECT_EQ(view->favorites().value("mine").toString(), view->browser()->locationUrl());
}

TEST_F(BrowserViewTest, TwoViewsNeverOverwriteEachOthersBookmarks)
{
    auto first = makeView(QStringLiteral("web1"));
    auto second = makeView(QStringLiteral("web2"));
    EXPECT_TRUE(first->addToFavorites(QStringLiteral("A"), QStringLiteral("http://a")));
    // The first view holds the group until it saves; the second one's edit
    // waits for that and is applied to what the first one stored.
    EXPECT_TRUE(second->addToFavorites(QStringLiteral("B"), QStringLiteral("http://b")));
    const QVariantMap both{{"A", QStringLiteral("http://a")}, {"B", QStringLiteral("http://b")}};
    ASSERT_TRUE(kivtest::waitUntil([&] { return storedFavorites() == both; }, 10000));
    // The first view did not make the second edit, so it learns of B only by reloading the saved
    // group.
    ASSERT_TRUE(kivtest::waitUntil([&] { return first->favorites() == both; }, 10000));
    EXPECT_EQ(second->favorites(), both);

    // Both views edit before either has saved. Starting from {A, B}, removing A and adding C must
    // give {B, C}; a view writing back its whole old list would bring A back or lose C.
    second->removeFromFavorites(QStringLiteral("A"));
    first->addToFavorites(QStringLiteral("C"), QStringLiteral("http://c"));
    const QVariantMap rest{{"B", QStringLiteral("http://b")}, {"C", QStringLiteral("http://c")}};
    ASSERT_TRUE(kivtest::waitUntil([&] { return storedFavorites() == rest; }, 10000));
    ASSERT_TRUE(kivtest::waitUntil([&] { return first->favorites() == rest; }, 10000));
    // The other view takes the saved list into its menu when it reloads.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return menuTexts(second->favoritesMenu()) == QStringList{"B", "C"}; }, 10000));
}

TEST_F(BrowserViewTest, NavigationBarFollowsAdministratorMode)
{
    struct Case
    {
        bool admin;
        bool hide;
        bool bar;
        bool adminButtons;
    };
    auto view = makeView();
    auto *bar = view->findChild<QWidget *>("buttonsWidget");
    auto *config = view->findChild<QToolButton *>("configToolButton");
    auto *favorites = view->findChild<QToolButton *>("favoritesToolButton");
    // The bar is hidden in just one combination, logged out with hiding on. The two tool buttons
    // follow the administrator mode alone.
    for (const Case &c : {Case{true, true, true, true}, Case{false, false, true, false},
                          Case{false, true, false, false}, Case{true, false, true, true}}) {
        // Puts both inputs into one number: admin without hiding traces as 10, hiding without
        // admin as 1.
        SCOPED_TRACE(c.admin * 10 + c.hide);
        // The option is set while logged in, and then the mode of the case is applied, so each
        // case starts from the same mode.
        admin.setLoggedIn(true);
        view->toggleHidingButtonsOnLogout(c.hide);
        admin.setLoggedIn(c.admin);
        // The test does not show the view, so isVisible() would be false for each child;
        // isHidden() reports the widget's own state.
        EXPECT_EQ(!bar->isHidden(), c.bar);
        EXPECT_EQ(!config->isHidden(), c.adminButtons);
        EXPECT_EQ(!favorites->isHidden(), c.adminButtons);
    }
    // The choice is the view's own, made in the options menu and kept in the
    // view's profile settings.
    admin.setLoggedIn(true);
    {
        ModalDriver driver;
        // The last case left hiding off, so choosing the entry switches it on.
        driver.then(ModalDriver::chooseMenuEntry(
            QStringLiteral("Hide navigation bar when not in administrator mode")));
        view->showConfigMenu();
    }
    EXPECT_TRUE(view->hidesButtonsOnLogout());
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return env.stored("web1", "hideButtonsOnLogout").toBool(); }, 10000));
    // The old view goes away and the mode is logged out before the new view is made, so its bar
    // has to be hidden from the start by the stored choice.
    view.reset();
    admin.setLoggedIn(false);
    auto again = makeView();
    EXPECT_TRUE(again->hidesButtonsOnLogout());
    EXPECT_TRUE(again->findChild<QWidget *>("buttonsWidget")->isHidden());
}

TEST_F(BrowserViewTest, EditingNeedsAdministratorMode)
{
    auto view = makeView();
    view->addToFavorites(QStringLiteral("A"), QStringLiteral("http://a"));
    view->addToFavorites(QStringLiteral("B"), QStringLiteral("http://b"));
    {
        // The driver has no answers queued; it is here to record windows. Events are processed for
        // a moment so that one opened late would be noticed too.
        ModalDriver driver;
        view->manageFavorites();
        view->showConfigMenu();
        kivtest::pumpFor(30);
        EXPECT_TRUE(driver.seen.isEmpty());
    }
    admin.setLoggedIn(true);
    ModalDriver driver;
    // The handler edits the table as a user would. Rows are sorted by name, so row 0 is A and row
    // 1 is B.
    driver.then([](QWidget *window) {
        auto *dialog = qobject_cast<QDialog *>(window);
        ASSERT_NE(dialog, nullptr);
        auto *table = dialog->findChild<QTableWidget *>("favoritesTableWidget");
        ASSERT_NE(table, nullptr);
        table->item(0, 1)->setText(QStringLiteral("http://a2")); // an edit alone is saved
        table->item(1, 0)->setText(QStringLiteral("Bee"));
        dialog->accept();
    });
    view->manageFavorites();
    // Exactly one window may appear, which rules out a warning about either edit.
    EXPECT_EQ(driver.seen, QStringList{"Bookmark manager"});
    const QVariantMap expected{{"A", QStringLiteral("http://a2")}, {"Bee", QStringLiteral("http://b")}};
    EXPECT_EQ(view->favorites(), expected);
    // The accepted list must also reach the shared group, not just the view's own copy.
    ASSERT_TRUE(kivtest::waitUntil([&] { return storedFavorites() == expected; }, 10000));
}

} // namespace
