/*
 * Exercises the quick access items, which turn the state of the client into a list of entries and
 * carry out an action for one of them. The usual path through a test is to prepare the fake
 * environment, let an item write its entries through fill(), and call invoke() with a position in
 * that list. The position counts listed entries, so it can differ from the number of the channel,
 * preset or output behind it. A position outside the list makes invoke() return false. The fixture
 * holds one environment with a device "tarn.001" that the tests fill with cameras, inputs or
 * outputs.
 */
#include "client/base/windowstateinterface.h"
#include "client/input/quickaccess/qquickaccessitemcurrentaudio.h"
#include "client/input/quickaccess/qquickaccessitemcurrentcamera.h"
#include "client/input/quickaccess/qquickaccessitemcurrentdevice.h"
#include "client/input/quickaccess/qquickaccessitemcurrenttab.h"
#include "client/input/quickaccess/qquickaccessitemcurrentwindow.h"
#include "client/input/quickaccess/qquickaccessiteminputs.h"
#include "client/input/quickaccess/qquickaccessitemlayouts.h"
#include "client/input/quickaccess/qquickaccessitemmonitors.h"
#include "client/input/quickaccess/qquickaccessitemoutputs.h"
#include "client/input/quickaccess/qquickaccessitemrecallpreset.h"
#include "client/input/quickaccess/qquickaccessitemsavepreset.h"
#include "core/objects/ifinput.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/client/input/inputfakes.h"
#include "tests/client/layouts/layoutviewfakes.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;

// The "item" children of a fill, as "object|text|icon".
QStringList fill(QuickAccessItemInterface &item)
{
    // fillItems() appends to an existing element, so the root must belong to a live document. The
    // entries are copied into strings before the document goes out of scope.
    QDomDocument document;
    QDomElement root = document.createElement("item");
    document.appendChild(root);
    item.fillItems(root);
    QStringList entries;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        entries.append(e.attribute("object") + "|" + e.attribute("text") + "|" + e.attribute("icon"));
    return entries;
}

class QuickAccessItemsTest : public ::testing::Test
{
protected:
    // Objects of `type` at the indexes on the connected device "tarn.001",
    // named "<type> <index>"; the device becomes the current one.
    void addObjects(const QString &type, const QList<int> &indexes)
    {
        // The ASSERT macros return from the enclosing function without a value, so this helper has
        // to stay void. Any type other than "video" and "input" adds an output.
        for (int i : indexes) {
            const QString name = QStringLiteral("%1 %2").arg(type).arg(i);
            if (type == "video")
                ASSERT_TRUE(device().addCamera(i, name));
            else if (type == "input")
                ASSERT_TRUE(device().addInput(i, name));
            else
                ASSERT_TRUE(device().addOutput(i, name));
        }
        env.current.setDevice("tarn.001");
    }

    kivtest::FakeDevice &device() { return env.core.device; }

    static QString key(const QString &type, int index)
    {
        // The name under which the tests address a channel, input or output: key("video", 3) gives
        // "video..live..0..tarn.001..3".
        return QStringLiteral("%1..live..0..tarn.001..%2").arg(type).arg(index);
    }

    Environment env;
};

TEST_F(QuickAccessItemsTest, CameraItemListsPresentChannelsOnly)
{
    addObjects("video", {0, 1, 3});
    QQuickAccessItemCurrentCamera item(&env.kiv);
    EXPECT_EQ(item.title(), "Set current camera");
    const QStringList entries = fill(item);
    ASSERT_EQ(entries.size(), 3);
    // Channel 2 does not exist, so channel 3 sits at position 2. The entry uses the channel's key
    // both as object and as icon.
    EXPECT_EQ(entries.last(), key("video", 3) + "|video 3|" + key("video", 3));
    EXPECT_TRUE(item.invoke(2));
    EXPECT_EQ(env.current.videoChannel(), key("video", 3));
    // The list has positions 0 to 2; one past the end and a negative position are both refused.
    EXPECT_FALSE(item.invoke(3));
    EXPECT_FALSE(item.invoke(-1));

    QQuickAccessItemCurrentAudio audio(&env.kiv);
    // The device was given cameras only, so the audio item has nothing to list or select.
    EXPECT_TRUE(fill(audio).isEmpty());
    EXPECT_FALSE(audio.invoke(0));

    // Without a current device nothing is listed.
    Environment empty;
    QQuickAccessItemCurrentCamera none(&empty.kiv);
    EXPECT_TRUE(fill(none).isEmpty());
}

TEST_F(QuickAccessItemsTest, DeviceItemSelectsTheCurrentDevice)
{
    addObjects("video", {0});
    QQuickAccessItemCurrentDevice item(&env.kiv);
    EXPECT_EQ(fill(item).size(), 1);
    // Moves the current device away first, so that invoke(0) has a visible change to make.
    env.current.setDevice("other");
    EXPECT_TRUE(item.invoke(0));
    EXPECT_EQ(env.current.device(), "tarn.001");
    EXPECT_FALSE(item.invoke(1));
}

TEST_F(QuickAccessItemsTest, PresetItemsUseNamesOrNumbers)
{
    ASSERT_TRUE(device().addCamera(0, "Dome"));
    // The preset items work on the camera of the current video channel, so one has to be selected
    // before the list is filled.
    env.current.setVideoChannel(key("video", 0));

    QQuickAccessItemRecallPreset recall(&env.kiv);
    QStringList entries = fill(recall);
    // As long as the camera has no preset names, the presets are listed by number, 0 to 9, and the
    // position equals the preset number.
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries.first(), "PtzPreset.recall.0|Preset 0|PtzPreset.recall.0");
    EXPECT_EQ(entries.last(), "PtzPreset.recall.9|Preset 9|PtzPreset.recall.9");
    EXPECT_TRUE(recall.invoke(4));
    EXPECT_EQ(env.ptz.calls, QStringList{"recallPreset 4"});

    // Once some presets have names, only those are listed. Position 1 then means preset 7, so
    // invoke() has to translate the position through the filled list instead of sending it as it
    // is.
    device().camera(0)->setPresetName(2, "Gate");
    device().camera(0)->setPresetName(7, "Yard");
    entries = fill(recall);
    EXPECT_EQ(entries, (QStringList{"PtzPreset.recall.2|Gate|PtzPreset.recall.2",
                                    "PtzPreset.recall.7|Yard|PtzPreset.recall.7"}));
    EXPECT_TRUE(recall.invoke(1));
    EXPECT_EQ(env.ptz.calls.last(), "recallPreset 7");
    EXPECT_FALSE(recall.invoke(2));

    QQuickAccessItemSavePreset save(&env.kiv);
    // The save item lists the same named presets, but its icon name is "preset_save.2" while its
    // object is "PtzPreset.save.2".
    EXPECT_EQ(fill(save).first(), "PtzPreset.save.2|Gate|preset_save.2");
    EXPECT_TRUE(save.invoke(0));
    EXPECT_EQ(env.ptz.calls.last(), "savePreset 2");

    // Without a camera the list is empty: no number of the earlier list is
    // recalled on whatever camera comes next.
    env.current.setVideoChannel(QString());
    EXPECT_TRUE(fill(recall).isEmpty());
    EXPECT_TRUE(recall.presetNumbers().isEmpty());
    // The count is compared before and after, since a false result alone would not prove that no
    // command went to the camera.
    const qsizetype calls = env.ptz.calls.size();
    EXPECT_FALSE(recall.invoke(0));
    EXPECT_EQ(env.ptz.calls.size(), calls);

    // The "presets" setting determines how many presets there are: 3 here, 10 in the fixture's
    // environment.
    Environment three({{"presets", "3"}});
    QQuickAccessItemRecallPreset fewer(&three.kiv);
    EXPECT_EQ(fewer.presetCount(), 3);
}

TEST_F(QuickAccessItemsTest, InputItemCommitsOnlyWaitingAlarms)
{
    addObjects("input", {0, 1});
    const QIfPtr<IfInput> waiting = env.core.object<IfInput>(key("input", 0));
    ASSERT_TRUE(waiting);
    // Only input 0 goes into alarm. Both inputs are listed all the same, so the difference shows
    // up in invoke(), not in the list.
    device().setInputState(0, true);

    QQuickAccessItemInputs item(&env.kiv);
    ASSERT_EQ(fill(item).size(), 2);
    EXPECT_FALSE(item.invoke(1));
    EXPECT_TRUE(item.invoke(0));
    EXPECT_TRUE(waiting->isAlarmCommitted());
    // The first invoke() committed the alarm, so there is nothing left to commit and the same
    // position is refused.
    EXPECT_FALSE(item.invoke(0));
}

TEST_F(QuickAccessItemsTest, OutputItemTriggersTheOutputAction)
{
    addObjects("output", {2});
    QStringList triggered;
    // The factory receives the full key of the output as the action name. Recording that name
    // shows that position 0 led to output 2, the only one present.
    env.addFactory("output", [&](QObject *parent, const QString &name) {
        auto *action = new QAction(name, parent);
        QObject::connect(action, &QAction::triggered, [&triggered, name] { triggered.append(name); });
        return action;
    });
    QQuickAccessItemOutputs item(&env.kiv);
    ASSERT_EQ(fill(item).size(), 1);
    EXPECT_TRUE(item.invoke(0));
    EXPECT_EQ(triggered, QStringList{key("output", 2)});
    EXPECT_FALSE(item.invoke(1));
}

TEST_F(QuickAccessItemsTest, WindowItemsMinimizeRestoreAndSelect)
{
    inputtest::MainWindow one, two;
    one.tabs = {"Live", "Archive"};
    ASSERT_TRUE(env.windows.registerWindow("window.n1", {}, &one));
    ASSERT_TRUE(env.windows.registerWindow("window.n2", {}, &two));
    one.show();

    QQuickAccessItemMonitors monitors(&env.kiv);
    EXPECT_EQ(fill(monitors).size(), 2);
    // The same position toggles: the first call minimizes the visible window, the second restores
    // it.
    EXPECT_TRUE(monitors.invoke(0));
    EXPECT_TRUE(one.isMinimized());
    EXPECT_TRUE(monitors.invoke(0));
    EXPECT_FALSE(one.isMinimized());
    EXPECT_TRUE(one.isVisible());
    EXPECT_FALSE(monitors.invoke(2));

    QQuickAccessItemCurrentWindow current(&env.kiv);
    // Selecting a window works here without a fill() before it. Positions follow the order of
    // registration, so 1 is "window.n2".
    EXPECT_TRUE(current.invoke(1));
    EXPECT_EQ(env.windows.current(), "window.n2");

    // Tabs of the current main window.
    QQuickAccessItemCurrentTab tabs(&env.kiv);
    EXPECT_TRUE(fill(tabs).isEmpty()); // window.n2 has no tabs
    env.windows.setCurrent("window.n1");
    // A tab's object name joins its index and its window, as in "tab1.window.n1", and the text is
    // the tab's title. The list has to be filled again after the current window changes.
    EXPECT_EQ(fill(tabs), (QStringList{"tab0.window.n1|Live|tab", "tab1.window.n1|Archive|tab"}));
    EXPECT_TRUE(tabs.invoke(1));
    EXPECT_EQ(one.current, 1);
    EXPECT_FALSE(tabs.invoke(2));

    // A plain QWidget is a valid window but has no tabs to offer, so the tab item must list
    // nothing and refuse position 0, which was valid for "window.n1".
    QWidget plain;
    ASSERT_TRUE(env.windows.registerWindow("window.n3", {}, &plain));
    env.windows.setCurrent("window.n3");
    EXPECT_TRUE(fill(tabs).isEmpty());
    EXPECT_FALSE(tabs.invoke(0));
    // The widgets are locals and are destroyed before the fixture's environment, so their
    // registrations are removed while they still exist.
    for (const char *name : {"window.n1", "window.n2", "window.n3"})
        env.windows.unregisterWindow(name);
}

TEST_F(QuickAccessItemsTest, LayoutItemListsGroupsAndLayoutsInTreeOrder)
{
    layoutview::FakeLayoutManager layouts;
    layouts.setTree(R"(<item object="group.root" text="Root">
        <item object="layoutGroup.a" text="Group A"><item object="layout.1" text="One"/></item>
        <item object="layout.2" text="Two"/></item>)");
    env.kiv.setLayouts(&layouts);
    // No widget is registered under this name in this test; the result is read from the window's
    // state object instead.
    env.windows.setCurrent("window.n1");

    QQuickAccessItemLayouts item(&env.kiv);
    QStringList objects;
    for (const QString &entry : fill(item))
        objects.append(entry.section('|', 0, 0));
    // A parent comes before its children and a nested layout before the next sibling of its group.
    // Position 1 is therefore "layoutGroup.a", and "layout.2" comes last at position 3.
    EXPECT_EQ(objects, (QStringList{"group.root", "layoutGroup.a", "layout.1", "layout.2"}));
    EXPECT_TRUE(item.invoke(1));
    EXPECT_EQ(env.windows.windowState("window.n1")->view(), "layoutGroup.a");
    EXPECT_FALSE(item.invoke(4));
    // The layout manager is a local and dies before the environment, so the pointer to it is
    // cleared first.
    env.kiv.setLayouts(nullptr);
}

} // namespace
