/*
 * Runs the real layout manager against a fake environment and checks its standard layouts,
 * recorder tree, editing calls and stored lists. The base fixture registers a manager with the
 * environment but leaves init to each test, because some need the state before it. One derived
 * fixture builds the tree from the device manager, the other from a recorder controller's XML. In
 * both, recorders and signal logs are set up before the profile connects, since connecting is what
 * builds the tree. Changes that arrive through notifications are waited for with the event loop
 * running.
 */
#include "client/base/qxmlutils.h"
#include "client/layouts/qdvrgridlayoutmanager.h"
#include "client/layouts/qdvrgridlayoutmanagerplugin.h"
#include "client/layouts/qgriddata.h"
#include "client/layouts/qgridlayoutsettings.h"

#include "layoutsfakes.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

using layoutsdata::SignalLog;

namespace {

const QString Tarn1 = QStringLiteral("tarn.001");
const QString Tarn2 = QStringLiteral("tarn.002");

// The view id expected in a layout area: cameraKey("tarn.001", 3) is
// "video..live..0..tarn.001..3". Parts are separated by two dots, so the single dot inside the
// device id does not split it.
QString cameraKey(const QString &device, int index)
{
    return QStringLiteral("video..live..0..%1..%2").arg(device).arg(index);
}

class LayoutManagerTest : public ::testing::Test
{
protected:
    // Registers the manager with the environment but does not call init, so a test can still write
    // a layout file or query the bare object first.
    LayoutManagerTest() : manager(std::make_unique<QDvrGridLayoutManager>(&env.kiv))
    {
        env.kiv.setLayouts(manager.get());
        manager->setLayoutFile(env.dir.filePath(QStringLiteral("layouts.xml")));
    }

    // Has to run before the manager loads its layouts. A failed ASSERT in a helper only leaves the
    // helper, so the calling test would go on.
    void writeLayoutFile(const QByteArray &content)
    {
        QFile file(env.dir.filePath(QStringLiteral("layouts.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The result may be a null element. QDom answers attribute and child queries on it with empty
    // values, so a lookup that finds nothing shows up as a failed comparison instead of a crash.
    QDomElement find(const QString &id) { return findObjectElement(manager->layoutTree(), id, true); }

    // Object ids of the element's children.
    QStringList childIds(const QString &id)
    {
        // An id that is not in the tree and an element without children both give an empty list;
        // use contains where the difference matters.
        QStringList ids;
        for (QDomElement child = find(id).firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            ids.append(child.attribute("object"));
        return ids;
    }

    QStringList childTypes(const QString &id)
    {
        QStringList types;
        for (QDomElement child = find(id).firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            types.append(child.attribute("type"));
        return types;
    }

    // The group name is passed with underscores for dots, as in "layoutGroup_tarn_001", while the
    // dot after layoutManager separates the group levels. A missing value and an empty list look
    // alike here; check isValid on env.stored to tell them apart.
    QStringList storedItems(const QString &group)
    {
        return env.stored(QStringLiteral("layoutManager.") + group, "layoutItems").toStringList();
    }

    // Declared before manager so that it is destroyed after it; the manager was given a pointer to
    // env.kiv.
    layoutsdata::Environment env;
    std::unique_ptr<QDvrGridLayoutManager> manager;
};

// Walks the complete standard tree, so a layout added to or removed from the built-in set changes
// the counts here and the number of icons further down.
TEST_F(LayoutManagerTest, BuiltInLayoutsWithoutLayoutFile)
{
    manager->init();
    const QDomElement root = manager->standardLayouts();
    ASSERT_FALSE(root.isNull());
    QList<int> counts;
    QStringList texts;
    for (QDomElement group = root.firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        texts.append(group.attribute("text"));
        EXPECT_EQ(group.attribute("icon"), "folder");
        int count = 0;
        for (QDomElement layout = group.firstChildElement(); !layout.isNull();
             layout = layout.nextSiblingElement()) {
            ++count;
            const QString id = layout.attribute("object");
            EXPECT_EQ(layout.attribute("icon"), id);
            // Every layout has the number of areas its id states.
            QGridData *grid = manager->gridDataObject(id);
            ASSERT_TRUE(grid) << id.toStdString();
            // Takes the digits after the last c: "layout.grid8x8c16" states 16, and an id ending
            // in "c13v2" states 13 once the "v2" is removed.
            const int stated = id.section('c', -1).remove("v2").toInt();
            // Slots covered by a larger area have a null rect and are not counted. The grid with
            // id part 4x4c13 has 16 slots, of which a 2 x 2 area hides three, leaving 13.
            EXPECT_EQ(int(std::count_if(grid->rects().begin(), grid->rects().end(),
                                        [](const QRect &r) { return !r.isNull(); })),
                      stated)
                << id.toStdString();
        }
        counts.append(count);
    }
    EXPECT_EQ(counts, (QList<int>{17, 6, 6}));
    EXPECT_EQ(texts, (QStringList{"Standard layouts", "4x3 display and 16x9 cameras",
                                  "16x9 display and 4x3 cameras"}));

    GridDataInterface *grid = manager->gridData("layout.grid8x8c16");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->gridSize(), QSize(8, 8));
    // One area of 7 x 7 cells and 15 single cells fill the 64 cells of the 8 x 8 grid, which makes
    // the 16 areas of the id.
    EXPECT_EQ(grid->rects().at(0), QRect(0, 0, 7, 7));
    // The grid size is not always what the id suggests: 4x3c5 is laid out on 4 x 5 cells.
    EXPECT_EQ(manager->gridData("layout.grid4x3c5")->gridSize(), QSize(4, 5));
    EXPECT_TRUE(env.icons.added.contains("layout.grid8x8c16"));
    // One icon for each layout: 17 + 6 + 6.
    EXPECT_EQ(env.icons.added.size(), 29);
    // The single-camera grid is not part of the standard set, although generated recorder pages do
    // use it.
    EXPECT_EQ(manager->gridData("layout.grid1x1"), nullptr);
}

// Each case gets its own manager and file, so no geometry from an earlier load can satisfy a later
// check.
TEST_F(LayoutManagerTest, LayoutFileReplacesOrFallsBack)
{
    // Not well-formed: the built-in set.
    writeLayoutFile("<layouts><group>");
    manager->loadLayoutFile();
    EXPECT_TRUE(manager->gridData("layout.grid2x2c4"));

    // Well-formed with another root: empty standard tree, no fallback.
    auto other = std::make_unique<QDvrGridLayoutManager>(&env.kiv);
    other->setLayoutFile(env.dir.filePath("other.xml"));
    QFile file(env.dir.filePath("other.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<something/>");
    // Closing flushes the content to disk before the manager opens the same file.
    file.close();
    other->loadLayoutFile();
    EXPECT_FALSE(other->standardLayouts().isNull());
    EXPECT_FALSE(other->standardLayouts().hasChildNodes());
    EXPECT_EQ(other->gridData("layout.grid2x2c4"), nullptr);

    // A duplicate id: two items, one geometry (the later one).
    auto dup = std::make_unique<QDvrGridLayoutManager>(&env.kiv);
    dup->setLayoutFile(env.dir.filePath("dup.xml"));
    QFile dupFile(env.dir.filePath("dup.xml"));
    ASSERT_TRUE(dupFile.open(QIODevice::WriteOnly));
    dupFile.write(R"(<layouts><group text="g" extra="x"><layout id="a" w="1" h="1"/>
        <other/><layout id="a" text="t" w="2" h="1"/></group><note/></layouts>)");
    dupFile.close();
    dup->loadLayoutFile();
    const QDomElement group = dup->standardLayouts().firstChildElement();
    EXPECT_EQ(group.attribute("text"), "g");
    EXPECT_TRUE(group.hasAttribute("icon"));
    EXPECT_FALSE(group.hasAttribute("extra"));
    // Two of the three children in the file remain, since the element that is not a layout is
    // skipped. Both items with id a stay in the tree, but they share the 2 x 1 geometry of the
    // second.
    EXPECT_EQ(group.childNodes().count(), 2);
    EXPECT_EQ(dup->gridData("a")->gridSize(), QSize(2, 1));
}

// Runs without init or a profile, so there is no tree at all. The ids need not exist: these
// answers follow from the form of the id alone, except canAddChild, which is false here and
// becomes true once the recorder group exists.
TEST_F(LayoutManagerTest, QueriesOnIds)
{
    EXPECT_TRUE(manager->canDelete("layout.grid2x2c4.l1.tarn.001"));
    EXPECT_FALSE(manager->canDelete("layout.grid5x5c25.g.allCameras"));
    EXPECT_FALSE(manager->canDelete("layoutGroup.tarn.001"));
    EXPECT_TRUE(manager->canModifyData("layout.grid5x5c25.g.allCameras"));
    EXPECT_FALSE(manager->canModifyData("layoutGroup.tarn.001"));
    EXPECT_FALSE(manager->canMove("layout.x", "group.root"));
    EXPECT_TRUE(manager->canMove("layout.x", "layoutGroup.tarn.001"));
    EXPECT_TRUE(manager->isGroup("layoutGroup.tarn.001"));
    EXPECT_FALSE(manager->isGroup("group.root"));
    EXPECT_EQ(manager->rootId(), "group.root");
    EXPECT_TRUE(manager->contains("group.root")) << "even before any tree";
    EXPECT_TRUE(manager->defaultLayout("a", "b", 3).isEmpty());
    EXPECT_FALSE(manager->canAddChild("layoutGroup.tarn.001"));
    EXPECT_TRUE(manager->layoutTree().isNull());
}

TEST_F(LayoutManagerTest, SettingsObjectsPerIdUntilDisconnected)
{
    manager->init();
    // The test wires the connection to the manager itself, so the state changes below reach the
    // slot. A slot may take fewer arguments than the signal.
    QObject::connect(&env.connection, SIGNAL(connectionStateChanged(ConnectionState)),
                     manager.get(), SLOT(onConnectionStateChanged()));
    GridLayoutSettingsInterface *empty = manager->layoutSettings("empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(manager->layoutSettings("empty"), empty);
    // "empty" is a pseudo id without stored geometry that still offers one area.
    EXPECT_EQ(empty->areaCount(), 1);
    EXPECT_TRUE(manager->layoutSettingsObject("empty")->isPseudo());

    // Track the object's end rather than comparing a possibly reused address.
    bool destroyed = false;
    QObject::connect(manager->layoutSettingsObject("empty"), &QObject::destroyed,
                     [&] { destroyed = true; });
    // Passing through Connecting must leave the objects alone, because callers may still hold
    // them; only Disconnected destroys them. After that the pointer in empty dangles and is not
    // used again.
    env.connection.setState(ConnectionState::Connecting);
    EXPECT_FALSE(destroyed);
    env.connection.setState(ConnectionState::Disconnected);
    EXPECT_TRUE(destroyed);
    // Asking again after the clean-up has to make a new object, not return the deleted one.
    EXPECT_TRUE(manager->layoutSettings("empty"));
}

// A recorder tree built from the device manager (no recorder controller).
class DirectTreeTest : public LayoutManagerTest
{
protected:
    // The order matters. The recorder must exist before the profile connects, because that builds
    // the tree, and the logs must be attached before it so that they catch the signals of the
    // first build.
    void start(int cameras)
    {
        manager->init();
        env.addRecorder(Tarn1, layoutsdata::Environment::range(cameras));
        changes = std::make_unique<SignalLog>(manager.get(), &QDvrGridLayoutManager::layoutChanged);
        devices = std::make_unique<SignalLog>(manager.get(),
                                              &QDvrGridLayoutManager::layoutsForDeviceChanged);
        env.connectProfile();
    }

    // As members of the derived fixture the logs are destroyed before the manager they listen to.
    std::unique_ptr<SignalLog> changes;
    std::unique_ptr<SignalLog> devices;
};

TEST_F(DirectTreeTest, RecorderWithFourCamerasGetsOnePage)
{
    start(4);
    ASSERT_FALSE(manager->layoutTree().isNull());
    EXPECT_EQ(manager->layoutTree().attribute("object"), "group.root");
    EXPECT_EQ(manager->layoutTree().attribute("group"), "1");
    EXPECT_EQ(manager->layoutTree().attribute("text"), "DVRs");
    EXPECT_EQ(childIds("group.root"), QStringList{"layoutGroup.tarn.001"});
    EXPECT_EQ(find("layoutGroup.tarn.001").attribute("icon"), "tarn");

    const QString id = "layout.grid2x2c4." + QDvrGridLayoutManagerPlugin::layoutName(1, Tarn1);
    EXPECT_EQ(id, "layout.grid2x2c4.l1.tarn.001");
    EXPECT_EQ(childIds("layoutGroup.tarn.001"), QStringList{id});
    const QDomElement layout = find(id);
    EXPECT_EQ(layout.attribute("text"), "L1 2x2 4 cameras");
    EXPECT_EQ(layout.attribute("time"), "5");
    EXPECT_EQ(layout.attribute("type"), "layout.grid2x2c4");
    EXPECT_EQ(layout.attribute("icon"), id);

    GridLayoutSettingsInterface *settings = manager->layoutSettings(id);
    ASSERT_EQ(settings->areaCount(), 4);
    for (int area = 0; area < 4; ++area) {
        EXPECT_EQ(settings->view(area), cameraKey(Tarn1, area));
        EXPECT_EQ(settings->stream(area), 2) << "the camera's last stream";
    }

    const QStringList items = storedItems("layoutGroup_tarn_001");
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.at(0).contains("object=\"" + id + "\""));
    // One notice for the recorder and one layoutChanged with an empty id and reason 0, the form
    // used when the whole tree was rebuilt rather than a single layout changed.
    EXPECT_EQ(devices->calls(), QList<QVariantList>{{Tarn1}});
    EXPECT_EQ(changes->calls(), (QList<QVariantList>{{QString(), 0}}));
    // Asking the root also returns layouts nested inside recorder groups, each with its display
    // time.
    EXPECT_EQ(manager->groupLayouts("group.root"), (QList<QPair<QString, int>>{{id, 5}}));
    EXPECT_EQ(manager->childItems("layoutGroup.tarn.001"),
              (QList<QPair<QString, QString>>{{id, "L1 2x2 4 cameras"}}));
    EXPECT_EQ(manager->parentOf(id), "layoutGroup.tarn.001");
    EXPECT_EQ(manager->text(id), "L1 2x2 4 cameras");
    EXPECT_EQ(manager->displayTime(id), 5);
    EXPECT_TRUE(manager->canAddChild("layoutGroup.tarn.001"));
}

TEST_F(DirectTreeTest, GeneratedPagesFollowTheCameraCount)
{
    const struct
    {
        // From nine cameras on, one 2 x 2 page is made per four cameras, rounded up, followed by
        // larger pages. For 17 that is five 2 x 2 pages, two 4 x 4 pages and a 5 x 5 grid that
        // holds them all. Ten cameras skip 3 x 3 because it has only nine areas. Two cameras get
        // one single-camera layout each.
        int cameras;
        QStringList types;
    } cases[] = {
        {2, {"layout.grid1x1", "layout.grid1x1"}},
        {9, {"layout.grid2x2c4", "layout.grid2x2c4", "layout.grid2x2c4", "layout.grid3x3c9"}},
        {10, {"layout.grid2x2c4", "layout.grid2x2c4", "layout.grid2x2c4", "layout.grid4x4c16"}},
        {16, QStringList(4, "layout.grid2x2c4") << "layout.grid4x4c16"},
        {17, QStringList(5, "layout.grid2x2c4") << "layout.grid4x4c16" << "layout.grid4x4c16"
                                                << "layout.grid5x5c25"},
        {30, QStringList(8, "layout.grid2x2c4") << "layout.grid4x4c16" << "layout.grid4x4c16"
                                                << "layout.grid6x6c36"},
    };
    manager->init();
    // Left without cameras on purpose; its group is checked at the end of the test.
    IfDeviceInfo *recorder = env.addRecorder(Tarn1, {});
    env.settings.connected("p1");
    for (const auto &c : cases) {
        // A fresh recorder each time: no stored list, cameras 0 .. n-1.
        const QString device = QStringLiteral("tarn.%1").arg(c.cameras, 3, 10, QLatin1Char('0'));
        env.addRecorder(device, layoutsdata::Environment::range(c.cameras));
        // Triggers a rebuild for the recorders known so far. Those of earlier rounds stay
        // registered, which is why the groups of tarn.002 and tarn.009 can still be inspected
        // after the loop.
        emit env.connection.loadSettings();
        EXPECT_EQ(childTypes("layoutGroup." + device), c.types) << c.cameras;
    }
    Q_UNUSED(recorder);

    // Single-camera layouts are named after their cameras.
    const QDomElement two = find("layoutGroup.tarn.002");
    EXPECT_EQ(two.firstChildElement().attribute("text"), "Cam0");
    EXPECT_EQ(two.lastChildElement().attribute("text"), "Cam1");
    EXPECT_EQ(two.firstChildElement().attribute("object"), "layout.grid1x1.l1.tarn.002");
    // Page texts carry their running number.
    const QDomElement nine = find("layoutGroup.tarn.009");
    // The number runs on across page sizes: three 2 x 2 pages are L1 to L3, so the 3 x 3 page is
    // L4.
    EXPECT_EQ(nine.lastChildElement().attribute("text"), "L4 3x3 9 cameras");
    // A recorder without cameras gets nothing.
    EXPECT_FALSE(find("layoutGroup.tarn.001").hasChildNodes());
}

TEST_F(DirectTreeTest, LastPageLeavesUnusedAreasEmpty)
{
    // Eleven cameras fill pages 0-3, 4-7 and 8-10, so the third page has one area to spare.
    start(11);
    GridLayoutSettingsInterface *third =
        manager->layoutSettings("layout.grid2x2c4.l3.tarn.001");
    EXPECT_EQ(third->view(0), cameraKey(Tarn1, 8));
    EXPECT_EQ(third->view(1), cameraKey(Tarn1, 9));
    EXPECT_EQ(third->view(2), cameraKey(Tarn1, 10));
    EXPECT_EQ(third->view(3), QString());
}

TEST_F(DirectTreeTest, FirstCameraCountsPresentCameras)
{
    manager->init();
    IfDeviceInfo *recorder = env.addRecorder(Tarn1, {0, 2, 5});
    env.connectProfile();
    QGridLayoutSettings *settings = manager->layoutSettingsObject("layout.grid2x2c4.test");
    ASSERT_EQ(settings->areaCount(), 1) << "not stored: a one-area layout";
    // The last argument is a position among the cameras that are present, not a camera number. In
    // 0, 2, 5 position 1 is camera 2.
    manager->plugin()->assignCameras(settings, recorder, 1);
    EXPECT_EQ(settings->view(0), cameraKey(Tarn1, 2));

    // Areas covered by a larger area are skipped.
    IfDeviceInfo *eight = env.addRecorder(Tarn2, layoutsdata::Environment::range(8));
    // Creates the item in the tree first, because a settings object for an id that is not stored
    // gets only one area, as seen above.
    manager->plugin()->createLayoutItem("t", "layout.grid4x4c13", "x", find("group.root"), 5);
    QGridLayoutSettings *big = manager->layoutSettingsObject("layout.grid4x4c13.x");
    ASSERT_EQ(big->areaCount(), 16);
    manager->plugin()->assignCameras(big, eight, 0);
    // In a 4 x 4 grid slot 5 is the second cell of the second row, and its 2 x 2 area also covers
    // 6, 9 and 10. Cameras 0 to 5 fill slots 0 to 5, camera 6 moves on to slot 7 and camera 7 to
    // slot 8.
    EXPECT_EQ(big->view(5), cameraKey(Tarn2, 5)) << "slot 5 starts the 2 x 2 area";
    EXPECT_EQ(big->view(6), QString()) << "covered";
    EXPECT_EQ(big->view(7), cameraKey(Tarn2, 6));
    EXPECT_EQ(big->view(8), cameraKey(Tarn2, 7));
    EXPECT_EQ(big->view(15), QString());
    // Single-camera layouts on a generated recorder use the 1 x 1 grid.
    EXPECT_EQ(manager->layoutSettings("layout.grid1x1.l1.tarn.001")->view(0), cameraKey(Tarn1, 0));
}

TEST_F(DirectTreeTest, StoredListIsRestoredInOrder)
{
    start(4);
    const QString first = "layout.grid2x2c4.l1.tarn.001";
    const QString added = manager->addLayout("mine", "layout.grid3x3c9", "Mine", 7,
                                             "layoutGroup.tarn.001");
    // The new id is the base layout's id, a dot and the given name.
    EXPECT_EQ(added, "layout.grid3x3c9.mine");
    // A group given as the second argument means the first place inside that group; a layout there
    // means the place directly after it.
    manager->moveElement(added, "layoutGroup.tarn.001");
    EXPECT_EQ(childIds("layoutGroup.tarn.001"), (QStringList{added, first}));
    manager->setText(first, "Renamed");
    const QStringList stored = storedItems("layoutGroup_tarn_001");
    ASSERT_EQ(stored.size(), 2);

    // A new profile load restores the stored items instead of generating.
    env.connectProfile();
    EXPECT_EQ(childIds("layoutGroup.tarn.001"), (QStringList{added, first}));
    EXPECT_EQ(manager->text(first), "Renamed");
    EXPECT_EQ(manager->displayTime(added), 7);
    // Saving the restored group must reproduce the stored list exactly, so loading and saving lose
    // or reorder nothing.
    manager->plugin()->saveGroupElement(find("layoutGroup.tarn.001"));
    EXPECT_EQ(storedItems("layoutGroup_tarn_001"), stored);
}

TEST_F(DirectTreeTest, EditingOperations)
{
    start(4);
    const QString id = "layout.grid2x2c4.l1.tarn.001";
    // Building the tree has already filled both logs; without clearing them the counts below would
    // include those entries.
    changes->clear();
    devices->clear();

    // Writing the value a layout already has must not emit a signal.
    manager->setText(id, manager->text(id));
    manager->setDisplayTime(id, 5);
    EXPECT_EQ(changes->count(), 0);
    manager->setText("layoutGroup.tarn.001", "x");
    EXPECT_EQ(changes->count(), 0) << "only layouts have editable data";

    // A display time of 0 takes the layout out of groupLayouts, but it stays in the tree and can
    // still be edited.
    manager->setDisplayTime(id, 0);
    EXPECT_EQ(find(id).attribute("time"), "0");
    EXPECT_TRUE(manager->groupLayouts("layoutGroup.tarn.001").isEmpty());
    EXPECT_EQ(changes->calls(), (QList<QVariantList>{{id, 6}}));

    manager->setIcon(id, "");
    // setIcon also accepts ids that are no layouts, unlike setText, and reports them with the same
    // reason.
    manager->setIcon("video.x", "camera");
    EXPECT_EQ(env.icons.calls, (QStringList{"reset " + id, "set video.x camera"}));
    EXPECT_EQ(changes->calls().mid(1), (QList<QVariantList>{{id, 7}, {"video.x", 7}}));

    // A recorder's group is never removed; a layout is, and its settings stop saving.
    changes->clear();
    manager->removeElement("layoutGroup.tarn.001");
    manager->removeElement("group.root");
    manager->removeElement("layout.unknown");
    EXPECT_EQ(changes->count(), 0);
    // Fetched before the removal and used after it: the object stays alive for whoever holds it
    // and only becomes disabled.
    GridLayoutSettingsInterface *settings = manager->layoutSettings(id);
    manager->removeElement(id);
    EXPECT_FALSE(manager->contains(id));
    EXPECT_FALSE(settings->enabled());
    EXPECT_EQ(changes->calls(), (QList<QVariantList>{{id, 3}}));
    EXPECT_EQ(devices->calls(), QList<QVariantList>{{Tarn1}});
    EXPECT_TRUE(storedItems("layoutGroup_tarn_001").isEmpty());

    // Adding checks its arguments and the group.
    EXPECT_TRUE(manager->addLayout("", "layout.grid2x2c4", "t", 5, "layoutGroup.tarn.001").isEmpty());
    EXPECT_TRUE(manager->addLayout("n", "layout.grid2x2c4", "t", 5, "layoutGroup.tarn.999").isEmpty());
    EXPECT_TRUE(manager->addLayout("n", "layout.grid2x2c4", "t", 5, "group.root").isEmpty());
    // A refused add must leave no trace in the settings. isValid is used because an empty stored
    // list would otherwise look the same as none.
    EXPECT_FALSE(env.stored("layoutManager.layoutGroup_tarn_999", "layoutItems").isValid());
    changes->clear();
    devices->clear();
    const QString readded = manager->addLayout("n", "layout.grid2x2c4", "t", 5, "layoutGroup.tarn.001");
    EXPECT_EQ(readded, "layout.grid2x2c4.n");
    // Only the last signal is compared, so the add may emit others before it.
    EXPECT_EQ(changes->calls().last(), (QVariantList{readded, 2}));
    EXPECT_EQ(devices->calls(), QList<QVariantList>{{Tarn1}});
    // A layout added to a recorder's group is filled with that recorder's cameras at once, so area
    // 3 shows camera 3.
    EXPECT_EQ(manager->layoutSettings(readded)->view(3), cameraKey(Tarn1, 3));
    EXPECT_EQ(storedItems("layoutGroup_tarn_001").size(), 1);
}

TEST_F(DirectTreeTest, MovingAfterItselfLosesNothing)
{
    // Nine cameras give three 2 x 2 pages and a 3 x 3 page numbered l4, so the element under test
    // has neighbours on both sides.
    start(9);
    const QString id = "layout.grid2x2c4.l2.tarn.001";
    changes->clear();
    // Element and anchor are the same here. Detaching the element before looking up the anchor
    // would leave nowhere to insert it again, and it would vanish from the tree.
    manager->moveElement(id, id);
    EXPECT_TRUE(manager->contains(id));
    manager->moveElement(id, "group.root");
    EXPECT_EQ(changes->count(), 0);
    // The only move that changes the order, and so the only one to emit a signal, with reason 4.
    manager->moveElement(id, "layout.grid3x3c9.l4.tarn.001");
    EXPECT_EQ(childIds("layoutGroup.tarn.001").last(), id);
    EXPECT_EQ(changes->calls(), (QList<QVariantList>{{id, 4}}));
}

TEST_F(DirectTreeTest, DeviceNotificationsNeedAChangedConnectedDescription)
{
    manager->init();
    // Starts without cameras, so the recorder's group exists but is empty and a page appearing
    // later can only come from a change.
    IfDeviceInfo *recorder = env.addRecorder(Tarn1, {});
    env.connectProfile();
    ASSERT_TRUE(manager->contains("layoutGroup.tarn.001"));
    EXPECT_FALSE(find("layoutGroup.tarn.001").hasChildNodes());

    // Flags without 0x10 change nothing.
    manager->plugin()->onDeviceDescriptionChanged(recorder, IfDeviceInfo::ChangedObjects);
    env.setCameras(recorder, layoutsdata::Environment::range(4));
    manager->plugin()->onDeviceDescriptionChanged(recorder, IfDeviceInfo::ChangedObjects);
    // Checked before the event loop gets to run, so the notice caused by setCameras itself has not
    // been delivered yet.
    EXPECT_FALSE(find("layoutGroup.tarn.001").hasChildNodes());

    // The description's change arrives through the device manager.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return find("layoutGroup.tarn.001").hasChildNodes(); }, 3000));
    EXPECT_EQ(childIds("layoutGroup.tarn.001"), QStringList{"layout.grid2x2c4.l1.tarn.001"});
}

TEST_F(DirectTreeTest, DisconnectedRecorderIsIgnored)
{
    manager->init();
    IfDeviceInfo *recorder = env.addRecorder(Tarn1, {});
    env.connectProfile();
    recorder->setConnected(false);
    env.setCameras(recorder, layoutsdata::Environment::range(4));
    // Passes the flag that would normally fill the group and calls the handler directly, which
    // leaves the missing connection as the only reason for it to stay empty.
    manager->plugin()->onDeviceDescriptionChanged(recorder, IfDeviceInfo::ChangedDescription);
    EXPECT_FALSE(find("layoutGroup.tarn.001").hasChildNodes());
}

TEST_F(DirectTreeTest, ProfileCloseStopsFollowingDevices)
{
    start(0);
    env.disconnectProfile();
    IfDeviceInfo *recorder = env.recorders.first();
    env.setCameras(recorder, layoutsdata::Environment::range(4));
    // Time for a pending notice to arrive. Without the wait the check would pass even if the
    // manager were still following the device.
    kivtest::pumpFor(100);
    EXPECT_FALSE(find("layoutGroup.tarn.001").hasChildNodes());
}

// A recorder tree from the recorder controller, with recorder groups.
class ControllerTreeTest : public LayoutManagerTest
{
protected:
    // The controller and its tree have to be in place before init, which picks the tree source,
    // and the recorders and the log before the profile connects, which builds the tree.
    void SetUp() override
    {
        env.useController();
        // The items carry bare recorder and group ids. In the manager's tree they reappear with a
        // layoutGroup. prefix, so group.g1 becomes layoutGroup.group.g1, while the root keeps its
        // id.
        env.controller.tree = QStringLiteral(R"(<item object="group.root" text="All" group="1">
            <item object="group.g1" text="G1" group="1">
              <item object="tarn.001" text="R1"/>
              <item object="tarn.002" text="R2"/>
            </item>
          </item>)");
        manager->init();
        ASSERT_EQ(manager->controller(), &env.controller);
        EXPECT_EQ(manager->plugin()->selector(), 1);
        // Five cameras here and twelve on the next recorder make 17, one more than a 4 x 4 grid
        // holds, so the group's All cameras layout uses 5 x 5.
        first = env.addRecorder(Tarn1, layoutsdata::Environment::range(5));
        second = env.addRecorder(Tarn2, layoutsdata::Environment::range(12));
        changes = std::make_unique<SignalLog>(manager.get(), &QDvrGridLayoutManager::layoutChanged);
        env.connectProfile();
    }

    IfDeviceInfo *first = nullptr;
    IfDeviceInfo *second = nullptr;
    std::unique_ptr<SignalLog> changes;
};

TEST_F(ControllerTreeTest, GroupGetsAllCamerasFirst)
{
    const QString all = "layout.grid5x5c25.group.g1.allCameras";
    EXPECT_EQ(manager->layoutTree().attribute("text"), "All");
    EXPECT_EQ(childIds("layoutGroup.group.g1"),
              (QStringList{all, "layoutGroup.tarn.001", "layoutGroup.tarn.002"}));
    EXPECT_EQ(find(all).attribute("text"), "All cameras");
    GridLayoutSettingsInterface *settings = manager->layoutSettings(all);
    ASSERT_EQ(settings->areaCount(), 25);
    for (int area = 0; area < 5; ++area)
        EXPECT_EQ(settings->view(area), cameraKey(Tarn1, area));
    // The second recorder continues where the first one ends: its camera n is in area 5 + n, and
    // camera 11 fills area 16, the last one used.
    for (int area = 5; area < 17; ++area)
        EXPECT_EQ(settings->view(area), cameraKey(Tarn2, area - 5));
    EXPECT_EQ(settings->view(17), QString());
    // Generated All cameras layouts are never stored.
    EXPECT_FALSE(env.stored("layoutManager.layoutGroup_group_g1", "layoutItems")
                     .toStringList()
                     .join(' ')
                     .contains(".allCameras"));

    // Moving into the group keeps the All cameras layout first.
    const QString page = "layout.grid2x2c4.l1.tarn.001";
    // Moving into a group normally means its first place, but here the page has to come second.
    manager->moveElement(page, "layoutGroup.group.g1");
    EXPECT_EQ(childIds("layoutGroup.group.g1").mid(0, 2), (QStringList{all, page}));
    const QStringList stored =
        env.stored("layoutManager.layoutGroup_group_g1", "layoutItems").toStringList();
    // Only the moved page is stored. Nested recorder groups come from the controller's tree and
    // are not saved as items of this group.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.at(0).contains(page));
    EXPECT_FALSE(manager->canDelete(all));

    // The group's layouts are restored after the All cameras layout.
    env.connectProfile();
    EXPECT_EQ(childIds("layoutGroup.group.g1").mid(0, 2), (QStringList{all, page}));
}

TEST_F(ControllerTreeTest, GrowingCameraCountReplacesAllCameras)
{
    const QString old = "layout.grid5x5c25.group.g1.allCameras";
    const QString grown = "layout.grid6x6c36.group.g1.allCameras";
    // Taken before the layout is replaced, to show that a holder of the old object finds it
    // disabled afterwards.
    GridLayoutSettingsInterface *oldSettings = manager->layoutSettings(old);
    changes->clear();
    // 5 + 22 cameras make 27, more than the 25 areas of the old grid, so the id changes along with
    // the base layout. Camera 21 of the second recorder ends up in area 5 + 21 = 26.
    env.setCameras(second, layoutsdata::Environment::range(22));
    ASSERT_TRUE(kivtest::waitUntil([&] { return manager->contains(grown); }, 3000));
    EXPECT_FALSE(manager->contains(old));
    EXPECT_FALSE(oldSettings->enabled());
    EXPECT_TRUE(changes->calls().contains(QVariantList{old, 3}));
    EXPECT_EQ(childIds("layoutGroup.group.g1").first(), grown);
    EXPECT_EQ(manager->layoutSettings(grown)->view(26), cameraKey(Tarn2, 21));
}

TEST_F(ControllerTreeTest, AllCamerasAboveSixtyFourShowsEveryCamera)
{
    // Beyond the built-in squares the All cameras layout still gets a square
    // grid with room for every camera: 65 -> 9x9, 200 -> 15x15.
    const struct
    {
        // Cameras on the second recorder; the first adds five. 195 gives 200 in all, and since 14
        // x 14 is only 196 the grid becomes 15 x 15.
        int second;
        QString base;
        int areas;
    } cases[] = {{60, "layout.grid9x9c81", 81}, {195, "layout.grid15x15c225", 225}};
    for (const auto &c : cases) {
        const QString id = c.base + ".group.g1.allCameras";
        env.setCameras(second, layoutsdata::Environment::range(c.second));
        ASSERT_TRUE(kivtest::waitUntil([&] { return manager->contains(id); }, 10000))
            << id.toStdString();
        EXPECT_EQ(childIds("layoutGroup.group.g1").first(), id);
        GridLayoutSettingsInterface *settings = manager->layoutSettings(id);
        ASSERT_TRUE(settings);
        ASSERT_EQ(settings->areaCount(), c.areas);
        // Index of the last camera over both recorders: 64 in the first round and 199 in the
        // second. The area after it still exists in both grids and has to be empty.
        const int last = 5 + c.second - 1;
        EXPECT_EQ(settings->view(0), cameraKey(Tarn1, 0));
        EXPECT_EQ(settings->view(last), cameraKey(Tarn2, c.second - 1));
        EXPECT_EQ(settings->view(last + 1), QString());
    }
}

TEST_F(ControllerTreeTest, ReloadConnectsTheTreeNotificationOnce)
{
    // SetUp has already connected once, so the tree is now loaded three times. If each load
    // connected to the notifier again, one notification would cause several rebuilds.
    env.connectProfile();
    env.connectProfile();
    changes->clear();
    env.controller.notifier.notify();
    ASSERT_TRUE(kivtest::waitUntil([&] { return changes->count() > 0; }, 3000));
    // Gives surplus rebuilds time to show up; waiting only for the first signal would miss them.
    kivtest::pumpFor(100);
    EXPECT_EQ(changes->calls(), (QList<QVariantList>{{QString(), 0}}));
}

TEST_F(ControllerTreeTest, TreeChangeRebuildsAndCopiesWork)
{
    // The new tree drops both the group and the first recorder. The manager still has the old tree
    // until the notification has been handled, hence the wait below.
    env.controller.tree = QStringLiteral(R"(<item object="group.root" group="1">
        <item object="tarn.002" text="R2"/></item>)");
    env.controller.notifier.notify();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !manager->contains("layoutGroup.group.g1"); }, 3000));
    EXPECT_TRUE(manager->contains("layoutGroup.tarn.002"));

    QDomDocument copy;
    QDomElement holder = copy.createElement("holder");
    copy.appendChild(holder);
    // A second handle to the same DOM element, so whatever is appended through node is visible
    // through holder.
    QDomNode node = holder;
    manager->copyDeviceLayouts(Tarn2, node);
    // A device without a group in the tree appends nothing, which is why the count below stays at
    // one.
    manager->copyDeviceLayouts("tarn.404", node);
    ASSERT_EQ(holder.childNodes().count(), 1);
    EXPECT_EQ(holder.firstChildElement().attribute("object"), "layoutGroup.tarn.002");
    manager->copyLayoutTree(node);
    EXPECT_EQ(holder.lastChildElement().attribute("object"), "group.root");

    // An unparsable tree leaves no root until the next rebuild.
    env.controller.tree = QStringLiteral("<item");
    // Called directly instead of through the notifier, so the result can be checked without
    // waiting.
    manager->rebuildTree();
    EXPECT_TRUE(manager->layoutTree().isNull());
    EXPECT_FALSE(manager->contains("layoutGroup.tarn.002"));

    // addDevice fills the empty tree with the recorder and its layouts.
    manager->addDevice(Tarn1, "Recorder 1");
    EXPECT_EQ(manager->layoutTree().attribute("object"), "group.root");
    EXPECT_EQ(find("layoutGroup.tarn.001").attribute("text"), "Recorder 1");
    // Five cameras need two 2 x 2 pages, and the 3 x 3 grid is the smallest that holds all five.
    EXPECT_EQ(childTypes("layoutGroup.tarn.001"),
              (QStringList{"layout.grid2x2c4", "layout.grid2x2c4", "layout.grid3x3c9"}));
    manager->addDevice(Tarn2, "ignored once a tree exists");
    EXPECT_FALSE(manager->contains("layoutGroup.tarn.002"));
}

} // namespace
