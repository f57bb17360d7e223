/*
 * Checks how a tree of groups and recorders becomes a set of e-maps, and how the views show them.
 * Once a profile is connected, the manager reads the tree and the recorder descriptions from the
 * controller plugin, makes a scene for each node below the root and stores the placed objects in
 * the profile. Later notifications rebuild the tree but keep the scenes that are still in it. The
 * views get the manager through kiv, and the manager view and its window state pass the current
 * e-map to each other in both directions.
 */
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/views/qemapmanager.h"
#include "client/views/qemapmanagerview.h"
#include "client/views/qemapscene.h"
#include "client/views/qemapview.h"
#include "client/views/qgraphicsemapitem.h"
#include "client/views/qxmltreewidget.h"
#include "tests/client/layouts/layoutsfakes.h"
#include "tests/client/layouts/layoutviewfakes.h"
#include "tests/client/views/viewsfakes.h"

#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

// One group with two recorders below a root. The nodes below the root turn into e-maps with the
// same ending: "group.a" becomes "emap.a" and "tarn.b" becomes "emap.b". The rebuild test cuts out
// the Recorder B element by its exact text, so a change to that line has to be made there too, or
// nothing is removed.
const char *const Tree = "<item object=\"group.root\" text=\"All\" group=\"1\">"
                         " <item object=\"group.a\" text=\"Site A\" icon=\"site\" group=\"1\">"
                         "  <item object=\"tarn.b\" text=\"Recorder B\" icon=\"tarn\"/>"
                         "  <item object=\"tarn.c\" text=\"Recorder C\" icon=\"tarn\"/>"
                         " </item>"
                         "</item>";

// A window state that records the view it is given.
class State : public QObject, public WindowStateInterface
{
    Q_OBJECT
    Q_INTERFACES(WindowStateInterface)

public:
    QString current;
    QString view() const override { return current; }
    QContextData contextData() const override { return {}; }
    void setView(const QString &view) override
    {
        // Setting the same view again emits nothing, so a listener that answers the signal by
        // setting that view does not start a loop.
        if (view == current)
            return;
        current = view;
        emit currentViewChanged(view);
    }

signals:
    void currentViewChanged(const QString &view);
};

// A window manager that hands out one window state per name.
class WindowStates : public WindowManagerInterface
{
public:
    // Filled on first request and kept as long as the manager, so a test gets the very object that
    // the view under test uses.
    std::map<QString, std::unique_ptr<State>> states;

    void setCurrent(const QString &) override {}
    QString current() const override { return {}; }
    QStringList windows() const override { return {}; }
    void windowListXml(QDomNode) override {}
    QString windowIcon(const QString &) const override { return {}; }
    QString windowTitle(const QString &) const override { return {}; }
    QObject *toObject(const QString &) const override { return nullptr; }
    bool registerWindow(const QString &, const QContextData &, QObject *) override { return false; }
    bool unregisterWindow(const QString &) override { return false; }
    bool hasWindow(const QString &) const override { return false; }
    WindowStateInterface *windowState(const QString &name) override
    {
        // The lookup inserts an empty pointer for a new name, which is filled just below.
        auto &state = states[name];
        if (!state)
            state = std::make_unique<State>();
        return state.get();
    }
};

// Holds the environment with its profile and plugins, plus a recorder controller that stays
// unknown to the environment until useController() is called.
class EmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.kiv.setActions(&actions);
        env.kiv.setAdmin(&admin);
        env.kiv.setWindows(&windows);
        actions.known = {QStringLiteral("video"), QStringLiteral("input"), QStringLiteral("emap")};
        dvr.tree = QString::fromUtf8(Tree);
        // Cameras 0, 1 and 3 with inputs 0 and 1 make five objects; the gap at camera 2 shows up
        // in the placement. The other recorder has a single camera.
        dvr.records.insert(QStringLiteral("tarn.b"), record({0, 1, 3}, {0, 1}));
        dvr.records.insert(QStringLiteral("tarn.c"), record({0}, {}));
    }

    // A recorder record whose description has these live cameras and inputs.
    QDvrConfigData record(const QList<int> &cameras, const QList<int> &inputs)
    {
        IfDeviceInfo *info = nullptr;
        env.devices.createDeviceInfo(QStringLiteral("scratch"), &info);
        const QIfPtr<IfDeviceInfo> device = QIfPtr<IfDeviceInfo>::adopt(info);
        device->setTitle(QStringLiteral("scratch"));
        for (int i : cameras)
            device->setMaskBit(QStringLiteral("video"), i, true, 1, -1);
        for (int i : inputs)
            device->setMaskBit(QStringLiteral("input"), i, true, 1, -1);
        QDvrConfigData data;
        data.name = QStringLiteral("recorder");
        data.serverTag = device->saveXml();
        return data;
    }

    // Comes before the manager is built in the tests that need e-maps. Only the address is stored;
    // the fixture stays the owner.
    void useController() { env.plugins.plugins.insert(QStringLiteral("DvrController"), &dvr); }

    // Each item of a scene as "object@x,y".
    static QStringList placed(QGraphicsScene *scene)
    {
        // Sorted, so a comparison does not depend on the order of the items. Whole coordinates
        // print without decimals, 32.0 as "32". A null scene gives an empty list, just like a
        // scene without items.
        QStringList result;
        auto *emap = qobject_cast<QEmapScene *>(scene);
        if (!emap)
            return result;
        for (QGraphicsEmapItem *item : emap->emapItems())
            result.append(QStringLiteral("%1@%2,%3").arg(item->objectId()).arg(item->x()).arg(item->y()));
        result.sort();
        return result;
    }

    static QString key(const QString &type, int index, const QString &device)
    {
        // The first arg() fills type and device in one pass, the second puts the index into the
        // place that is left: "video", 3 and "tarn.b" give "video..live..0..tarn.b..3".
        return QStringLiteral("%1..live..0..%2..%3").arg(type, device).arg(index);
    }

    layoutsdata::Environment env;
    layoutview::FakeDvrController dvr;
    viewstest::Actions actions;
    viewstest::Admin admin;
    WindowStates windows;
};

TEST_F(EmapTest, WithoutTheRecorderControllerThereAreNoEmaps)
{
    QEmapManager manager(&env.kiv);
    // The profile is connected, so the missing controller is the only reason for the empty answers
    // below. Just the root id is fixed and needs no controller.
    env.connectProfile();
    EXPECT_FALSE(manager.hasController());
    EXPECT_TRUE(manager.emapTree().isNull());
    EXPECT_TRUE(manager.sceneIds().isEmpty());
    EXPECT_EQ(manager.scene(QStringLiteral("emap.a")), nullptr);
    EXPECT_TRUE(manager.emapText(QStringLiteral("emap.a")).isEmpty());
    EXPECT_TRUE(manager.emapObject(QStringLiteral("emap.a")).isEmpty());
    EXPECT_TRUE(manager.emapOfObject(QStringLiteral("emap.b")).isEmpty());
    EXPECT_FALSE(manager.addObject(QStringLiteral("emap.a"), QStringLiteral("emap.b")));
    EXPECT_FALSE(manager.removeObject(QStringLiteral("emap.a"), QStringLiteral("emap.b")));
    EXPECT_EQ(manager.rootId(), QStringLiteral("emap.root"));
}

TEST_F(EmapTest, FirstLoadPlacesGroupMembersAndRecorderObjects)
{
    useController();
    QEmapManager manager(&env.kiv);
    int changes = 0;
    QObject::connect(&manager, &QEmapManager::emapTreeChanged, [&] { ++changes; });
    env.connectProfile();
    // Connecting loads three e-maps but announces the tree a single time.
    EXPECT_EQ(changes, 1);

    QStringList ids = manager.sceneIds();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"emap.a", "emap.b", "emap.c"}));
    EXPECT_EQ(placed(manager.scene(QStringLiteral("emap.a"))),
              (QStringList{"emap.b@0,0", "emap.c@32,0"}));
    // Cameras stand in the row at 0 and inputs in the row at 64. The column is 32 times the index
    // and not the position in the list: camera 3 is at 96, and the place at 64 stays free for the
    // absent camera 2.
    EXPECT_EQ(placed(manager.scene(QStringLiteral("emap.b"))),
              (QStringList{key("input", 0, "tarn.b") + "@0,64", key("input", 1, "tarn.b") + "@32,64",
                           key("video", 0, "tarn.b") + "@0,0", key("video", 1, "tarn.b") + "@32,0",
                           key("video", 3, "tarn.b") + "@96,0"}));

    // Placed at once in the profile, in the group named after the e-map.
    EXPECT_EQ(env.stored(QStringLiteral("emapManager.emap_a"), QStringLiteral("objects")).toStringList().size(), 2);
    // The dot of the id becomes an underscore in the group name, "emap.c" as "emap_c".
    EXPECT_EQ(env.stored(QStringLiteral("emapManager.emap_c"), QStringLiteral("objects")).toStringList(),
              QStringList{key("video", 0, "tarn.c")});

    // The tree carries e-map ids below its root.
    EXPECT_EQ(manager.emapTree().attribute(QStringLiteral("object")), QStringLiteral("group.root"));
    // emapObject() goes one step up the tree: from "emap.b" to "emap.a", then to "group.root", and
    // from there to an empty string.
    EXPECT_EQ(manager.emapObject(QStringLiteral("emap.b")), QStringLiteral("emap.a"));
    EXPECT_EQ(manager.emapObject(QStringLiteral("emap.a")), QStringLiteral("group.root"));
    EXPECT_TRUE(manager.emapObject(QStringLiteral("group.root")).isEmpty());
    EXPECT_EQ(manager.emapText(QStringLiteral("emap.b")), QStringLiteral("Recorder B"));
    EXPECT_EQ(manager.emapIcon(QStringLiteral("emap.a")), QStringLiteral("site"));
    EXPECT_EQ(manager.emapOfObject(QStringLiteral("emap.c")), QStringLiteral("emap.a"));

    QDomDocument copy;
    QDomElement holder = copy.createElement(QStringLiteral("holder"));
    copy.appendChild(holder);
    manager.copyEmapTree(holder);
    // The first child of the holder is the copied root, so "emap.a" is found one level deeper.
    EXPECT_EQ(holder.firstChildElement().firstChildElement().attribute("object"), QStringLiteral("emap.a"));
}

TEST_F(EmapTest, RebuildsKeepScenesAndDropOnlyVanishedOnes)
{
    useController();
    QEmapManager manager(&env.kiv);
    env.connectProfile();
    // The pointers are kept to compare identity: a graphics view holds on to its scene, so a
    // rebuild must not replace it with an equal one.
    QGraphicsScene *a = manager.scene(QStringLiteral("emap.a"));
    QGraphicsScene *b = manager.scene(QStringLiteral("emap.b"));
    // A third object that the first placement would not produce. If the rebuild placed the group
    // again from the tree, only two would be left.
    ASSERT_TRUE(manager.addObject(QStringLiteral("emap.a"), QStringLiteral("input..live..0..tarn.b..0")));

    dvr.notifier.notify(); // unchanged tree
    // Rebuilding does not have to happen inside notify(), so the event loop runs for a while
    // first; otherwise the checks could pass before anything was done.
    kivtest::pumpFor(50);
    EXPECT_EQ(manager.scene(QStringLiteral("emap.a")), a);
    EXPECT_EQ(manager.scene(QStringLiteral("emap.b")), b);
    EXPECT_EQ(placed(a).size(), 3);

    // Recorder B leaves the tree: its scene goes at the next notification.
    dvr.tree = QString::fromUtf8(Tree).remove(QStringLiteral("<item object=\"tarn.b\" text=\"Recorder B\" icon=\"tarn\"/>"));
    dvr.notifier.notify();
    // The scene is deleted with its e-map, so the old pointer for it is not used from here on.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !manager.scene(QStringLiteral("emap.b")); }, 3000));
    EXPECT_EQ(manager.scene(QStringLiteral("emap.a")), a);

    // Moved while away, it comes back with what it had stored.
    ASSERT_TRUE(manager.removeObject(QStringLiteral("emap.c"), key("video", 0, "tarn.c")));
    dvr.tree = QString::fromUtf8(Tree);
    dvr.notifier.notify();
    ASSERT_TRUE(kivtest::waitUntil([&] { return manager.scene(QStringLiteral("emap.b")); }, 3000));
    // Three cameras and two inputs are back.
    EXPECT_EQ(placed(manager.scene(QStringLiteral("emap.b"))).size(), 5);
    // The record still lists camera 0, yet it is not put back: the stored empty list counts as the
    // operator's choice, and placement from the record is for the first load.
    EXPECT_TRUE(placed(manager.scene(QStringLiteral("emap.c"))).isEmpty());

    EXPECT_FALSE(manager.addObject(QStringLiteral("emap.zz"), QStringLiteral("video.x")));
    EXPECT_FALSE(manager.addObject(QStringLiteral("emap.a"), QString()));

    env.disconnectProfile();
    EXPECT_TRUE(manager.sceneIds().isEmpty());
    dvr.notifier.notify(); // detached: nothing is rebuilt
    // Gives a wrongly scheduled rebuild the time to show itself.
    kivtest::pumpFor(50);
    EXPECT_TRUE(manager.sceneIds().isEmpty());
}

TEST_F(EmapTest, EmapViewShowsItsSceneAndEditsTheSelectedCamera)
{
    useController();
    QEmapManager manager(&env.kiv);
    // The view looks up its scene, title and parent through kiv, so the manager has to be there
    // before the view is built.
    env.kiv.setEmaps(&manager);
    env.connectProfile();

    QEmapView view(&env.kiv, QStringLiteral("emap.b.extra"), nullptr, nullptr, QContextData());
    // What follows the second part of the id is dropped for the lookup, so "emap.b.extra" shows
    // "emap.b".
    EXPECT_EQ(view.emapId(), QStringLiteral("emap.b"));
    EXPECT_EQ(view.graphicsView()->scene(), manager.scene(QStringLiteral("emap.b")));
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Recorder B"));
    ASSERT_NE(view.parentButton()->defaultAction(), nullptr);
    // Checked before the other views are built, as those may add actions of their own to the list.
    EXPECT_EQ(actions.made.last(), QStringLiteral("emap.a"));
    EXPECT_FALSE(view.parentButton()->isHidden());

    // The parent of a top e-map contains ".root": no way up.
    QEmapView top(&env.kiv, QStringLiteral("emap.a"), nullptr, nullptr, QContextData());
    EXPECT_TRUE(top.parentButton()->isHidden());
    // An id that is not in the tree still gives a usable view, without a scene and with an empty
    // title.
    QEmapView unknown(&env.kiv, QStringLiteral("emap.none"), nullptr, nullptr, QContextData());
    EXPECT_EQ(unknown.graphicsView()->scene(), nullptr);
    EXPECT_TRUE(unknown.titleLabel()->text().isEmpty());

    auto *scene = qobject_cast<QEmapScene *>(manager.scene(QStringLiteral("emap.b")));
    QGraphicsEmapItem *camera = nullptr;
    QGraphicsEmapItem *input = nullptr;
    for (QGraphicsEmapItem *item : scene->emapItems()) {
        if (item->objectId() == key("video", 1, "tarn.b"))
            camera = item;
        if (item->objectId() == key("input", 0, "tarn.b"))
            input = item;
    }
    ASSERT_TRUE(camera && input);
    // Rotated before it is selected, because the sliders take over the values of an item when the
    // selection changes.
    camera->setRotation(45);
    camera->setSelected(true);
    EXPECT_EQ(view.selectedItem(), camera);
    EXPECT_EQ(view.rotationSlider()->value(), 45);
    EXPECT_EQ(view.radiusSlider()->value(), 200);
    EXPECT_TRUE(view.itemConfigWidget()->isHidden()); // not logged in
    // The camera stays selected; the login alone brings up the settings.
    admin.setLoggedIn(true);
    EXPECT_FALSE(view.itemConfigWidget()->isHidden());

    // Pressing, moving and releasing makes the slider emit the signals of a drag, which a plain
    // setValue() would leave out.
    view.aovSlider()->setSliderDown(true);
    view.aovSlider()->setSliderPosition(90); // as dragged by the operator
    view.aovSlider()->setSliderDown(false);
    EXPECT_EQ(camera->angleOfView(), 90);

    // setSelected() does not clear the rest of the selection, so the camera is deselected first to
    // leave a single item.
    camera->setSelected(false);
    input->setSelected(true);
    // The login still holds, but an input has no camera settings to edit.
    EXPECT_TRUE(view.itemConfigWidget()->isHidden());
}

TEST_F(EmapTest, ZoomStaysBetweenAQuarterAndFourTimes)
{
    QEmapView view(&env.kiv, QStringLiteral("emap.a"), nullptr, nullptr, QContextData());
    // Without rotation or shear, m11 is the plain horizontal scale.
    auto scale = [&] { return view.graphicsView()->transform().m11(); };
    // Found by object name, so a button renamed in the view gives a null pointer here.
    auto *in = view.findChild<QToolButton *>(QStringLiteral("zoomInButton"));
    auto *out = view.findChild<QToolButton *>(QStringLiteral("zoomOutButton"));
    for (int i = 0; i < 3; ++i)
        in->click();
    EXPECT_DOUBLE_EQ(scale(), 4.0);
    EXPECT_EQ(view.zoomLevel(), 3);
    for (int i = 0; i < 5; ++i)
        out->click();
    // Level 3 at 4.0 and level 0 at 0.5 fit a factor of two per level. Three of the five clicks
    // use up the levels, and the last two leave the scale where it is.
    EXPECT_DOUBLE_EQ(scale(), 0.5);
    EXPECT_EQ(view.zoomLevel(), 0);
}

TEST_F(EmapTest, ManagerViewShowsClickedEmapsAndFollowsTheWindow)
{
    useController();
    QEmapManager manager(&env.kiv);
    env.kiv.setEmaps(&manager);
    QEmapManagerView view(&env.kiv, QStringLiteral("EmapManagerView"), nullptr, nullptr,
                          QContextData{{"window", "window.n0"}});
    // Built before the profile is connected, so the tree has to be filled by the manager's signal
    // and not by the constructor.
    EXPECT_EQ(view.treeWidget()->topLevelItemCount(), 0);
    env.connectProfile(); // the tree arrives with the profile
    ASSERT_EQ(view.treeWidget()->topLevelItemCount(), 1);
    EXPECT_EQ(view.treeWidget()->objectAt(0), QStringLiteral("group.root"));
    // Positions count through all levels from the top: the root is 0, "emap.a" is 1 and its first
    // recorder is 2.
    EXPECT_EQ(view.treeWidget()->objectAt(2), QStringLiteral("emap.b"));

    // The view asked for this state by the window name in its context; at() throws if it never
    // did.
    auto *state = windows.states.at(QStringLiteral("window.n0")).get();
    // Emits the tree's signal by name in place of a mouse click. If name or argument type do not
    // match, nothing is emitted and the next check fails.
    QMetaObject::invokeMethod(view.treeWidget(), "itemLeftClicked", Q_ARG(QString, QStringLiteral("emap.c")));
    EXPECT_EQ(state->current, QStringLiteral("emap.c"));

    // The other direction: a view set from elsewhere moves the selection in the tree.
    state->setView(QStringLiteral("emap.b"));
    EXPECT_EQ(view.treeWidget()->currentObject(), QStringLiteral("emap.b"));
    state->setView(QStringLiteral("LiveView"));
    // "LiveView" is not in the tree, so the last e-map stays selected.
    EXPECT_EQ(view.treeWidget()->currentObject(), QStringLiteral("emap.b"));
}

} // namespace

#include "tst_qemapmanager.moc"
