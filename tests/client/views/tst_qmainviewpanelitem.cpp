/*
 * Checks a panel item that shows views in tabs and keeps the list of them in settings. Tests fill
 * an item through addView(), stored lists or the dialog, and several then open another item on the
 * same group and compare. The stored form is four parallel lists, viewUuids, viewTypes, viewTitles
 * and viewContexts, in which equal positions belong to one tab. Each view also reads a group of
 * its own, named by its tab id. Questions and dialogs are modal, so their answers are queued in a
 * ModalDriver before the call that opens them.
 */
#include "client/views/qcontroldialog.h"
#include "client/views/qmainviewpanelitem.h"
#include "client/views/qpanelitemtabwidget.h"
#include "client/views/qxmlcombobox.h"

#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/panelfakes.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

namespace {

using layoutview::ModalDriver;
using panelstest::ProbeView;

// Shared by the items and by the direct reads and writes of the tests. A view's own group is this
// name, a dot and the tab id.
const QString Group = QStringLiteral("itemtest");

class PanelItemTest : public panelstest::PanelFixture
{
protected:
    // Every call uses the same group and item name, so an item made after another is gone finds
    // what that one stored.
    std::unique_ptr<QMainViewPanelItem> makeItem(Qt::Orientation orientation = Qt::Vertical,
                                                 const QContextData &context = {})
    {
        return std::make_unique<QMainViewPanelItem>(
            &kiv, QStringLiteral("panelItemX"), local(Group), global(Group), context, orientation);
    }

    // One tab as the tests compare it. The defaulted == covers all four fields, so whole lists can
    // be compared, order included.
    struct Tab
    {
        QString uuid, type, title;
        QContextData context;
        bool operator==(const Tab &) const = default;
    };

    // Takes id, type and context from the hash kept as data in the tab bar, and the title from the
    // visible text. A key missing from the hash comes out empty.
    static QList<Tab> tabs(QMainViewPanelItem *item)
    {
        QList<Tab> result;
        QTabWidget *widget = item->tabWidget();
        for (int i = 0; i < widget->count(); ++i) {
            const QVariantHash data = widget->tabBar()->tabData(i).toHash();
            result.append({data.value("uuid").toString(), data.value("type").toString(),
                           widget->tabText(i), data.value("context").toHash()});
        }
        return result;
    }

    // Suits the lists of text only; viewContexts holds hashes and is read with toList() instead.
    QStringList storedList(const QString &key) { return stored(Group, key).toStringList(); }
};

TEST_F(PanelItemTest, StoredTabsAreRebuiltWithTheirIdsTypesTitlesAndContexts)
{
    const QList<Tab> expected {
        {"GridLayoutManager0123", "GridLayoutManager", "Layouts", {}},
        {"WebView4567", "WebView", "Web", {{"window", "window2"}}},
        {"ArchPlayerView89ab", "ArchPlayerView", "Player", {{"archmode", 1}, {"archnum", 0}}},
    };
    // Each tab's view reads the group named by its id.
    store(Group + QStringLiteral(".WebView4567"), {{"value", "web settings"}});
    {
        // The inner scope destroys this item before the lists are read and a second item is opened
        // on the same group.
        auto item = makeItem();
        for (const Tab &tab : expected)
            item->addView(tab.type, tab.title, tab.uuid, tab.context);
        EXPECT_EQ(tabs(item.get()), expected);
    }
    EXPECT_EQ(storedList("viewUuids"),
              (QStringList {"GridLayoutManager0123", "WebView4567", "ArchPlayerView89ab"}));
    EXPECT_EQ(storedList("viewTitles"), (QStringList {"Layouts", "Web", "Player"}));

    auto item = makeItem(Qt::Vertical, {{"window", "window0"}});
    // The item now has a context of its own, yet the tab data must stay as stored: the first tab
    // still has an empty context. The two contexts are combined only in what the views receive.
    EXPECT_EQ(tabs(item.get()), expected);
    auto *web = qobject_cast<ProbeView *>(item->tabWidget()->widget(1));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->viewId(), QStringLiteral("WebView"));
    EXPECT_EQ(web->value, QStringLiteral("web settings"));
    // The tab's context override over the item's own context.
    EXPECT_EQ(web->context().window(), QStringLiteral("window2"));
    auto *player = qobject_cast<ProbeView *>(item->tabWidget()->widget(2));
    ASSERT_NE(player, nullptr);
    // The stored context of this tab names no window, so window0 comes from the item, while
    // archmode 1 comes from the tab.
    EXPECT_EQ(player->context().window(), QStringLiteral("window0"));
    EXPECT_EQ(player->context().archMode(), 1);
}

// In INI text a list with one entry can look just like a single value, so one tab is the case in
// which a list could be lost on reading.
TEST_F(PanelItemTest, SingleTabListsSurviveTheIniFile)
{
    {
        auto item = makeItem();
        item->addView("WebView", "Web", "WebView1", {{"archmode", 1}});
    }
    // A second manager reads the file itself, not the first one's cache.
    QSettingsManager reader;
    reader.setSettingsPath(dir.path());
    reader.connected(QStringLiteral("p1"));
    // The manager in kiv and the settings given to the item must both be the reader; otherwise
    // part of the answer could come from the first manager.
    kiv.setSettings(&reader);
    auto item = std::make_unique<QMainViewPanelItem>(
        &kiv, QStringLiteral("panelItemX"), reader.localSettings(Group),
        reader.globalSettings(Group), QContextData(), Qt::Vertical);
    EXPECT_EQ(tabs(item.get()), (QList<Tab> {{"WebView1", "WebView", "Web", {{"archmode", 1}}}}));
    // Order matters: the item goes first, then kiv gets the fixture's manager back, both before
    // the local reader ends with this function.
    item.reset();
    kiv.setSettings(&settings);
}

TEST_F(PanelItemTest, TabsOfMissingTypesAreKeptAsUnavailable)
{
    // The lists are written directly because the first tab needs a type for which no view can be
    // made.
    store(Group,
          {{"viewUuids", QVariantList {"PluginView1", "WebView1"}},
           {"viewTypes", QVariantList {"PluginView", "WebView"}},
           {"viewTitles", QVariantList {"Plug-in", "Web"}},
           {"viewContexts", QVariantList {QVariantHash {}, QVariantHash {}}}});
    {
        auto item = makeItem();
        ASSERT_EQ(item->tabWidget()->count(), 2);
        EXPECT_TRUE(item->isUnavailable(0));
        EXPECT_FALSE(item->isUnavailable(1));
        EXPECT_EQ(item->tabWidget()->tabText(0), QStringLiteral("Plug-in"));
        // A later save keeps the entry.
        item->addView("GridLayoutManager", "Layouts", "GridLayoutManager1", {});
    }
    // The unavailable tab keeps its place as well as its entry, so ids and types still match by
    // position.
    EXPECT_EQ(storedList("viewTypes"),
              (QStringList {"PluginView", "WebView", "GridLayoutManager"}));
    EXPECT_EQ(storedList("viewUuids"),
              (QStringList {"PluginView1", "WebView1", "GridLayoutManager1"}));
}

TEST_F(PanelItemTest, ListsOfUnequalLengthAreReadSafely)
{
    // The list of types decides how many tabs there are. Surplus ids and titles are dropped, an
    // empty type gives no tab, and no types at all give an empty item.
    struct Case
    {
        const char *name;
        QVariantList ids, types, titles, contexts;
        QStringList expectedTitles;
    } cases[] = {
        {"short ids, titles and contexts",
         {"WebView1"},
         {"WebView", "GridLayoutManager", "ArchPlayerView"},
         {"Web", "Tree"},
         {},
         {"Web", "Tree", "Archive cursor"}},
        {"long ids and titles, empty type",
         {"WebView1", "x2", "x3"},
         {"WebView", ""},
         {"Web", "ignored", "ignored"},
         {QVariantHash {{"archmode", 0}}, QVariantHash {}, QVariantHash {}},
         {"Web"}},
        {"no types", {"WebView1"}, {}, {"Web"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All four lists are overwritten in each round, so nothing saved at the end of the
        // previous round remains.
        store(Group,
              {{"viewUuids", c.ids},
               {"viewTypes", c.types},
               {"viewTitles", c.titles},
               {"viewContexts", c.contexts}});
        auto item = makeItem(Qt::Vertical, {{"window", "window0"}});
        const QList<Tab> loaded = tabs(item.get());
        QStringList titles;
        for (const Tab &tab : loaded) {
            titles << tab.title;
            // Every tab has an id of its own, named after its type.
            EXPECT_TRUE(tab.uuid.startsWith(tab.type) || c.ids.contains(tab.uuid))
                << tab.uuid.toStdString();
        }
        // A title missing from the list is replaced by one for the type: the third tab of the
        // first row becomes "Archive cursor".
        EXPECT_EQ(titles, c.expectedTitles);
        if (!loaded.isEmpty()) {
            EXPECT_EQ(loaded.first().uuid, QStringLiteral("WebView1"));
        }
        // A tab without a stored context takes the item's own.
        if (loaded.size() > 1) {
            // A missing entry differs from an empty one: a stored empty hash stays empty, as the
            // first test shows.
            EXPECT_EQ(loaded.at(1).context, (QContextData {{"window", "window0"}}));
        }
        item.reset();
        // The next save writes the lists side by side again.
        auto again = makeItem();
        again->addView("WebView", "Extra", "WebView9", {});
        again.reset();
        // In the first row the lists begin with 1, 3, 2 and 0 entries; three tabs are loaded and
        // one is added, so each list must end with 4.
        const int n = int(c.expectedTitles.size()) + 1;
        for (const char *key : {"viewUuids", "viewTypes", "viewTitles"})
            EXPECT_EQ(storedList(QString::fromLatin1(key)).size(), n) << key;
        EXPECT_EQ(stored(Group, "viewContexts").toList().size(), n);
    }
}

TEST_F(PanelItemTest, TabBarShowsOnlyForMoreThanOneTabAndClosingAsks)
{
    auto item = makeItem();
    QTabBar *bar = item->tabWidget()->tabBar();
    item->addView("WebView", "One", "WebView1", {});
    // isHidden() tells the bar's own state, whereas isVisible() would also depend on the item
    // being on the screen.
    EXPECT_TRUE(bar->isHidden());
    item->addView("GridLayoutManager", "Two", "GridLayoutManager2", {});
    EXPECT_FALSE(bar->isHidden());

    QStringList removeRequests;
    QObject::connect(item.get(), &QMainViewPanelItem::removeRequested,
                     [&](const QString &uuid) { removeRequests << uuid; });
    ModalDriver driver;
    // The answers are used in this order, one per question. They must be queued beforehand,
    // because onCloseButton returns only after its question is closed.
    driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    // Closing applies to the current tab, so GridLayoutManager2 is the one to go and WebView1
    // stays.
    item->tabWidget()->setCurrentIndex(1);
    QMetaObject::invokeMethod(item.get(), "onCloseButton");
    EXPECT_EQ(item->tabWidget()->count(), 2);
    QMetaObject::invokeMethod(item.get(), "onCloseButton");
    EXPECT_EQ(item->tabWidget()->count(), 1);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(driver.seen.size(), 2);
    EXPECT_EQ(driver.seen.value(0), QStringLiteral("Are you sure you want to remove current tab?"));
    // The item still exists here, so the removal itself has stored the shorter list.
    EXPECT_EQ(storedList("viewUuids"), QStringList {"WebView1"});

    // The last tab is the panel's business: no question here.
    QMetaObject::invokeMethod(item.get(), "onCloseButton");
    EXPECT_EQ(driver.seen.size(), 2);
    ASSERT_EQ(removeRequests.size(), 1);
    // The signal carries the item's own id, not that of the tab, and the tab stays in place: the
    // receiver decides what happens to the item.
    EXPECT_EQ(removeRequests.at(0), QStringLiteral("panelItemX"));
    EXPECT_EQ(item->tabWidget()->count(), 1);
    EXPECT_TRUE(driver.unexpected.isEmpty());
}

TEST_F(PanelItemTest, ToolBarOfTheOrientationShowsOnlyInAdministratorMode)
{
    auto vertical = makeItem(Qt::Vertical);
    auto horizontal = makeItem(Qt::Horizontal);
    // The names run crosswise: a vertical item uses horizontalToolBar and has its tabs below, a
    // horizontal item uses verticalToolBar and has its tabs on the left. The other bar stays
    // hidden even in administrator mode.
    auto *vBar = vertical->findChild<QWidget *>("horizontalToolBar");
    auto *hBar = horizontal->findChild<QWidget *>("verticalToolBar");
    ASSERT_TRUE(vBar && hBar);
    EXPECT_TRUE(vBar->isHidden());
    EXPECT_TRUE(hBar->isHidden());
    EXPECT_TRUE(vertical->findChild<QWidget *>("verticalToolBar")->isHidden());
    admin.setLoggedIn(true);
    EXPECT_FALSE(vBar->isHidden());
    EXPECT_FALSE(hBar->isHidden());
    EXPECT_TRUE(vertical->findChild<QWidget *>("verticalToolBar")->isHidden());
    EXPECT_TRUE(horizontal->findChild<QWidget *>("horizontalToolBar")->isHidden());
    EXPECT_EQ(vertical->tabWidget()->tabPosition(), QTabWidget::South);
    EXPECT_EQ(horizontal->tabWidget()->tabPosition(), QTabWidget::West);
}

TEST_F(PanelItemTest, AddButtonAddsTheDialogsChoice)
{
    auto item = makeItem();
    ModalDriver driver;
    driver.then([](QWidget *window) {
        auto *dialog = qobject_cast<QControlDialog *>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->typeBox()->setSelectedObject(QStringLiteral("ArchPlayerView"));
        dialog->nameEdit()->setText(QStringLiteral("My player"));
        dialog->archivePlayerBox()->addItem(QStringLiteral("Player 1"));
        // Index 1 of the box comes out as archnum 0 in the tab's context below, one less than the
        // index.
        dialog->archivePlayerBox()->setCurrentIndex(1);
        dialog->accept();
    });
    // The second dialog is rejected, so chooseFirstView() returns false and the item keeps its
    // single tab.
    driver.then([](QWidget *window) { qobject_cast<QDialog *>(window)->reject(); });
    EXPECT_TRUE(item->chooseFirstView());
    EXPECT_FALSE(item->chooseFirstView());
    const QList<Tab> added = tabs(item.get());
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).type, QStringLiteral("ArchPlayerView"));
    EXPECT_EQ(added.at(0).title, QStringLiteral("My player"));
    EXPECT_EQ(added.at(0).context, (QContextData {{"archnum", 0}}));
    // A tab id is the type followed by 32 hexadecimal digits.
    EXPECT_TRUE(
        QRegularExpression("^ArchPlayerView[0-9a-f]{32}$").match(added.at(0).uuid).hasMatch())
        << added.at(0).uuid.toStdString();
}

} // namespace
