/*
 * Checks the tree that lists the objects of one device under a heading per type. The fixture
 * describes a device with two cameras, and rebuild() turns that into entries according to the
 * context and the player. With kiv at hand each entry also gets an action, whose icon it shows and
 * which the mouse triggers, and a second column can show its shortcut. The tests change actions,
 * contexts and keys after the build and expect the entries to follow without another rebuild().
 */
#include "client/app/qinputdevicecontext.h"
#include "client/app/qpluginmanager.h"
#include "client/base/actionshortcutmanagerinterface.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qifptr.h"
#include "core/objects/qdevicemanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/views/viewsfakes.h"

#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Keys per action name, set by the test; the context is ignored.
class Shortcuts : public QObject, public ActionShortcutManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ActionShortcutManagerInterface)

public:
    QHash<QString, int> keys;
    // Counts the queries, so a test can tell that the tree asked again, or did not ask at all.
    int asked = 0;

    ActionShortcutsInterface *shortcuts(InputContext) override { return nullptr; }
    bool assignShortcut(const QString &, QWidget *) override { return false; }
    void setEnabled(bool) override {}
    bool isEnabled() override { return true; }
    bool hasShortcut(int) override { return false; }
    bool keyPressed(int) override { return false; }
    bool keyReleased(int) override { return false; }
    int shortcutForAction(const QString &name) override
    {
        ++asked;
        // A name without an entry gives 0, which means no key.
        return keys.value(name);
    }
    void setCurrentContext(InputContext) override {}

    void change(const QString &name, int key)
    {
        // The key is stored before the signal goes out, because a directly connected slot asks for
        // it while emit is still running.
        keys.insert(name, key);
        emit shortcutsChanged();
    }

signals:
    void shortcutsChanged();
};

// One device and the managers that a tree reaches through kiv. The trees are locals of the tests,
// so they are gone before these members.
class DeviceTreeTest : public ::testing::Test
{
protected:
    DeviceTreeTest() : devices(&gui, 10)
    {
        IfDeviceInfo *info = nullptr;
        devices.createDeviceInfo(QStringLiteral("tarn.001"), &info);
        device = QIfPtr<IfDeviceInfo>::adopt(info);
        device->setTitle(QStringLiteral("First"));
        device->setTypeName(QStringLiteral("video"), QStringLiteral("Cameras"));
        // Camera 0 is live and recorded, camera 1 only recorded.
        device->setMaskBit(QStringLiteral("video"), 0, true, 1, -1);
        // The fourth argument is a mode bit, 1 for live and 2 for recorded. This call adds bit 2
        // to camera 0 and leaves bit 1 from the call before in place.
        device->setMaskBit(QStringLiteral("video"), 0, true, 2, -1);
        device->setMaskBit(QStringLiteral("video"), 1, true, 2, -1);
        device->setObjectName(QStringLiteral("video"), 0, QStringLiteral("Gate"));
        device->setObjectName(QStringLiteral("video"), 1, QStringLiteral("Yard"));

        actions.known = {QStringLiteral("video")};
        kiv.setActions(&actions);
        kiv.setIcons(&icons);
        kiv.setPlugins(&plugins);
        kiv.setInput(&input);
    }

    // Lists the tree from top to bottom, each parent before its children. Headings have no object
    // and appear as their text in brackets, such as "[Cameras]". The cast is unchecked and relies
    // on every item being a QXmlTreeWidgetItem.
    static QStringList entries(QTreeWidget *tree)
    {
        QStringList result;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString object = static_cast<QXmlTreeWidgetItem *>(*it)->object();
            result.append(object.isEmpty() ? QStringLiteral("[") + (*it)->text(0) + "]" : object);
        }
        return result;
    }

    // Declared before the device manager, which takes its address in the constructor and must be
    // destroyed first.
    QCoreTaskScheduler2 gui;
    QDeviceManager devices;
    QIfPtr<IfDeviceInfo> device;
    viewstest::Actions actions;
    viewstest::Icons icons;
    QPluginManager plugins;
    QInputDeviceContext input;
    FakeKiv kiv;
};

TEST_F(DeviceTreeTest, ModeAndPlayerChooseObjectsAndKeys)
{
    struct Case
    {
        QContextData context;
        int player;
        QStringList expected;
    };
    // An entry reads type, mode, player, device, index. Mode 0 keeps camera 0 alone, as camera 1
    // lacks the live bit, and player 2 does not show up in a live key. Mode 1 finds both cameras
    // and puts the 2 into the key. Without a mode, or with the unknown mode 7, both are listed
    // with live keys.
    const Case cases[] = {
        {{{"archmode", 0}}, 2, {"[Cameras]", "video..live..0..tarn.001..0"}},
        {{{"archmode", 1}}, 2, {"[Cameras]", "video..arch..2..tarn.001..0", "video..arch..2..tarn.001..1"}},
        {{}, -1, {"[Cameras]", "video..live..0..tarn.001..0", "video..live..0..tarn.001..1"}},
        // Only "archmode" counts: the player always comes from the caller.
        {{{"archmode", 7}, {"archnum", 3}}, -1,
         {"[Cameras]", "video..live..0..tarn.001..0", "video..live..0..tarn.001..1"}},
    };
    for (const Case &c : cases) {
        QDeviceTreeWidget tree(nullptr, nullptr, c.context);
        tree.rebuild(device.get(), c.player);
        EXPECT_EQ(entries(&tree), c.expected);
        EXPECT_EQ(tree.actionCount(), 0); // no application, no actions
    }

    QDeviceTreeWidget tree(nullptr, &kiv, QContextData{{"archmode", 0}});
    // Two cleared bits under mask 3, which is 1 and 2 together, take both cameras out of live and
    // recorded.
    device->setTypeMask(QStringLiteral("video"), QBitArray(2), 3, -1);
    tree.rebuild(device.get(), -1);
    EXPECT_EQ(tree.topLevelItemCount(), 0); // no object left: no heading either
}

TEST_F(DeviceTreeTest, EntriesAreBoundToTheirActions)
{
    QDeviceTreeWidget tree(nullptr, &kiv, QContextData{{"window", "window.n1"}});
    tree.setContext(QContextData{{"window", "window.n2"}});
    EXPECT_TRUE(actions.made.isEmpty()); // an empty tree makes no actions

    tree.rebuild(device.get(), -1);
    const QString gate = QStringLiteral("video..live..0..tarn.001..0");
    QAction *action = tree.actionFor(gate);
    ASSERT_NE(action, nullptr);
    // As a child of the tree the action is deleted along with it.
    EXPECT_EQ(action->parent(), &tree);
    EXPECT_EQ(actions.params.last().value("window").toString(), QStringLiteral("window.n2"));
    QTreeWidgetItem *item = tree.findItem(gate);
    EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    action->setIcon(QIcon(blue)); // no rebuild needed
    EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    // The entry needs a place on screen for the click: visualItemRect() is empty for an item under
    // a collapsed heading.
    tree.resize(300, 200);
    tree.show();
    const QPoint at = tree.visualItemRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &press);
    QApplication::sendEvent(tree.viewport(), &twice);
    // Press and double click together trigger the action once, not twice.
    EXPECT_EQ(actions.triggered.value(gate), 1);

    // A new context makes the actions again at once.
    const qsizetype before = actions.made.size();
    tree.setContext(QContextData{{"window", "window.n3"}});
    EXPECT_GT(actions.made.size(), before);
    // Looked up again, since the earlier pointer belongs to the set made for "window.n2".
    EXPECT_NE(tree.actionFor(gate), nullptr);
}

// A change of any action reaches exactly its entries, without a walk of the
// tree per change: with many entries every one is updated once.
TEST_F(DeviceTreeTest, ActionChangesReachTheirEntriesOnce)
{
    constexpr int Count = 200;
    actions.known = {QStringLiteral("video"), QStringLiteral("input")};
    QBitArray inputs(Count, true);
    device->setTypeMask(QStringLiteral("input"), inputs, 1, -1);
    QDeviceTreeWidget tree(nullptr, &kiv, QContextData {});
    tree.rebuild(device.get(), -1);
    // 200 inputs and the two cameras make 202; the headings have no action.
    ASSERT_EQ(tree.actionCount(), Count + 2);

    int changes = 0;
    // Connected after rebuild(), so changes made while filling the tree are not counted.
    QObject::connect(tree.model(), &QAbstractItemModel::dataChanged, &tree, [&] { ++changes; });
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    const QIcon icon(blue);
    for (int i = 0; i < Count; ++i)
        tree.actionFor(device->objectKey(QStringLiteral("input"), i, -1))->setIcon(icon);
    EXPECT_EQ(changes, Count);
    for (int i = 0; i < Count; ++i) {
        QTreeWidgetItem *item = tree.findItem(device->objectKey(QStringLiteral("input"), i, -1));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue)) << i;
    }

    // Entries removed behind the tree's back are not touched any more.
    QAction *first = tree.actionFor(device->objectKey(QStringLiteral("input"), 0, -1));
    tree.clear();
    // The action outlives its entry and still reports the change, so an item pointer kept for it
    // would dangle here.
    first->setIcon(QIcon());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(DeviceTreeTest, SecondColumnShowsTheShortcuts)
{
    auto *shortcuts = new Shortcuts;
    shortcuts->setObjectName(QStringLiteral("ShortcutsKeyboard"));
    ASSERT_TRUE(plugins.addPlugin(shortcuts));
    const QString gate = QStringLiteral("video..live..0..tarn.001..0");
    shortcuts->keys.insert(gate, Qt::Key_F2);

    QDeviceTreeWidget single(nullptr, &kiv);
    single.rebuild(device.get(), -1);
    EXPECT_EQ(shortcuts->asked, 0); // one column: never asked

    QDeviceTreeWidget tree(nullptr, &kiv);
    // Set before rebuild(), which fills the shortcut column only if there is one.
    tree.setColumnCount(2);
    tree.rebuild(device.get(), -1);
    EXPECT_EQ(tree.findItem(gate)->text(1), QStringLiteral("F2"));

    shortcuts->change(gate, int(Qt::SHIFT) | Qt::Key_F1);
    EXPECT_EQ(tree.findItem(gate)->text(1), QKeySequence(Qt::SHIFT | Qt::Key_F1).toString(QKeySequence::PortableText));
    const int asked = shortcuts->asked;
    input.setContext(InputContext::Ptz);
    // The plugin ignores the context, so the text stays the same and only the counter shows that
    // the tree asked again. How often it asks is left open.
    EXPECT_GT(shortcuts->asked, asked);
    shortcuts->change(gate, 0);
    EXPECT_TRUE(tree.findItem(gate)->text(1).isEmpty());
}

} // namespace

#include "tst_qdevicetreewidget.moc"
