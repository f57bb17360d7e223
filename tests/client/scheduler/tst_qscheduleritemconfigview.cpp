/*
 * Tests the item configuration dialogs, each against an item in a test engine. The usual path is a
 * round trip: openItemConfigDialog() loads a dialog for an item, the test fills in its widgets,
 * pressOk() makes it send its Set command, lastRequest() reads what the engine received, and a
 * second dialog for the same item has to show the stored values. lastRequest() sees just the
 * latest command, so it must be read before another dialog is opened, as loading sends a Get.
 * Other tests cover cancelling, refused commands, a missing or unserved scheduler and the life of
 * a hosted dialog.
 */
#include "client/scheduler/qschedulercommandhelper.h"
#include "client/scheduler/qschedulerdateseventconfigview.h"
#include "client/scheduler/qschedulerinputeventconfigview.h"
#include "client/scheduler/qscheduleritemconfighost.h"
#include "client/scheduler/qschedulernodeviceconfigview.h"
#include "client/scheduler/qscheduleroutputactionconfigview.h"
#include "client/scheduler/qscheduleroutputeventconfigview.h"
#include "client/scheduler/qschedulerptzpresetactionconfigview.h"
#include "client/scheduler/qschedulerptzpresetsactionconfigview.h"
#include "client/scheduler/qschedulerstartprogramactionconfigview.h"
#include "client/scheduler/qschedulertimetableeventconfigview.h"
#include "client/scheduler/qschedulervideomotionconfigview.h"
#include "client/scheduler/qschedulervideonosignalconfigview.h"
#include "client/scheduler/qtimetablewidget.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "core/objects/ifvideochannel.h"
#include "schedulertestengine.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/widgettest.h"
#include "tests/client/views/xmlcombopick.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <memory>

using namespace schedulerui;
using layoutview::ModalDriver;
using widgettest::childOrNull;

namespace {

// The fixture creates this task, and openItemConfigDialog() passes it to the dialog, so items have
// to be added under it to be found.
const QString ItemConfigTask = QStringLiteral("task.001");

// Returns a dialog loaded with the values of `item`. load() comes last because it uses the three
// names set before it. If the scheduler is missing or refuses the Get, an error box opens inside
// this call, so a test expecting one queues its handler first. The dialog is given a pointer into
// `world` and must not outlive it.
template<class T>
std::unique_ptr<T> openItemConfigDialog(SchedulerWorld &world, const QString &item,
                              const QString &scheduler = "scheduler")
{
    auto dialog = std::make_unique<T>(&world.kiv, QStringLiteral("view"), nullptr, nullptr,
                                      QContextData(), nullptr);
    // Goes through the interface and not the concrete type, so the same four calls have to work
    // for each dialog, as they would for a host that knows no more than the interface.
    SchedulerItemConfigInterface *face = dialog.get();
    face->setTask(ItemConfigTask);
    face->setItem(item);
    face->setScheduler(scheduler);
    face->load();
    return dialog;
}

QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// The "Ok" button acts on the press. When this returns, the command has been answered and the
// dialog's result() is set.
void pressOk(QDialog *dialog)
{
    emit button(dialog, "okButton")->pressed();
}

// The request of the last command the engine received, as interface IfX.
template<class IfX> typename IfX::Request lastRequest(TestSchedulerEngine &engine)
{
    // Needs at least one received command, as last() must not be called on an empty list. If the
    // latest command is of another type, the query gives null, which fails the test.
    const QIfPtr<IfX> typed = QIfPtr<IfX>::query(engine.commands.last().get());
    EXPECT_TRUE(typed);
    // Returned by value, so a test can keep the request while later commands come in. After a
    // failed query an empty request takes its place, so null is not dereferenced.
    return typed ? *static_cast<typename IfX::Request *>(typed->request())
                 : typename IfX::Request {};
}

// The driver is declared after the world and so destroyed before it. A test that ought to raise no
// modal window can check at its end that driver.unexpected is empty.
class SchedulerItemDialogs : public ::testing::Test
{
protected:
    SchedulerItemDialogs() { world.engine->addTask(ItemConfigTask, QStringLiteral("Night"), false); }

    // The kind picks the list of the task that the item goes into. A dialog is not told about it
    // and works with the item's id alone.
    QString addItem(TestSchedulerEngine::Kind kind, const QString &type)
    {
        return world.engine->addItem(ItemConfigTask, kind, type);
    }

    SchedulerWorld world;
    ModalDriver driver;
};

// The four dialogs of an object and an activation time.
template<class Dialog, class IfSet>
void objectDelayRoundTrip(SchedulerWorld &world, ModalDriver &driver, const QString &item,
                          const QString &object, QString IfSet::Request::*idField)
{
    // Each pair holds the value entered and the value expected. The spin box ends at 9999, so
    // 12000 is stored as 9999, while 0 has to pass as an ordinary value.
    for (const auto &[seconds, stored] :
         {std::pair {0, 0}, {37, 37}, {9999, 9999}, {12000, 9999}}) {
        SCOPED_TRACE(seconds);
        auto dialog = openItemConfigDialog<Dialog>(world, item);
        auto *combo = childOrNull<QXmlComboBox>(dialog.get(), "comboBox");
        ASSERT_TRUE(combo);
        EXPECT_TRUE(combo->tree()->findItem(object));
        // Picked as a person does, with the mouse and then the keys.
        dialog->show();
        // The popup can be worked with mouse and keys only once the box is on the screen.
        ASSERT_TRUE(kivtest::waitUntil([&] { return combo->isVisible(); }, 5000));
        // Odd values pick with the mouse and even ones with the keys: 37 and 9999 against 0 and
        // 12000, so each dialog is tried both ways. A fatal failure ends just the function it
        // happens in, so the macro is needed to stop here as well.
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(
            combo, object, seconds % 2 ? viewstest::PickBy::Mouse : viewstest::PickBy::Keys));
        EXPECT_EQ(combo->selectedObject(), object);
        childOrNull<QSpinBox>(dialog.get(), "spinBox")->setValue(seconds);
        pressOk(dialog.get());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Has to be read before the second dialog below opens, whose Get would then be the last
        // command.
        const auto request = lastRequest<IfSet>(*world.engine);
        EXPECT_EQ(request.taskName, ItemConfigTask);
        EXPECT_EQ(request.itemName, item);
        // `idField` is a pointer to member. It selects the field that holds the object in this
        // request type, such as outputId or videoId, and so lets one function serve all four
        // dialogs.
        EXPECT_EQ(request.*idField, object);
        EXPECT_EQ(request.activationTime, stored);

        auto again = openItemConfigDialog<Dialog>(world, item);
        // This dialog was never filled in by the test, so what it shows can only have come from
        // the item.
        EXPECT_EQ(childOrNull<QXmlComboBox>(again.get(), "comboBox")->selectedObject(), object);
        EXPECT_EQ(childOrNull<QSpinBox>(again.get(), "spinBox")->value(), stored);
    }
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join('|').toStdString();
}

TEST_F(SchedulerItemDialogs, ObjectAndDelayDialogsRoundTripThroughTheItems)
{
    // Creates two outputs and two inputs, then uses the second output but the first input. A
    // dialog that kept to one fixed position would fail in one of the two.
    const QString output = world.addObjects("output", 2).at(1);
    const QString input = world.addObjects("input", 2).at(0);
    const QString video = world.addObjects("video", 1).at(0);
    objectDelayRoundTrip<QSchedulerOutputEventConfigView, IfSetSchedulerOutputEvent>(
        world, driver, addItem(TestSchedulerEngine::Events, "SchedulerOutputEvent"), output,
        &QSetSchedulerOutputEventRequest::outputId);
    // The item is a condition here, although dialog and command are named after an event: the same
    // pair serves this type too.
    objectDelayRoundTrip<QSchedulerInputEventConfigView, IfSetSchedulerInputEvent>(
        world, driver, addItem(TestSchedulerEngine::Conditions, "SchedulerInputCondition"), input,
        &QSetSchedulerInputEventRequest::inputId);
    objectDelayRoundTrip<QSchedulerVideoNoSignalConfigView, IfSetVideoNoSignalEvent>(
        world, driver, addItem(TestSchedulerEngine::Events, "VideoNoSignalEvent"), video,
        &QSetVideoNoSignalEventRequest::videoId);
    // No addObjects() call precedes this one, because the world already offers the device
    // tarn.001.
    objectDelayRoundTrip<QSchedulerNoDeviceConfigView, IfSetNoDeviceEvent>(
        world, driver, addItem(TestSchedulerEngine::Events, "NoDeviceEvent"), "tarn.001",
        &QSetNoDeviceEventRequest::deviceId);
}

TEST_F(SchedulerItemDialogs, OutputActionKeepsDelayAndPermanentFlag)
{
    const QString output = world.addObjects("output", 1).at(0);
    const QString item = addItem(TestSchedulerEngine::Actions, "SchedulerOutputAction");
    // Both rounds work on the same item, so the second shows that a stored flag can be cleared
    // again and not just set.
    for (const bool permanent : {true, false}) {
        auto dialog = openItemConfigDialog<QSchedulerOutputActionConfigView>(world, item);
        childOrNull<QXmlComboBox>(dialog.get(), "comboBox")->setSelectedObject(output);
        childOrNull<QSpinBox>(dialog.get(), "spinBox")->setValue(5);
        childOrNull<QCheckBox>(dialog.get(), "checkBox")->setChecked(permanent);
        pressOk(dialog.get());
        const auto request = lastRequest<IfSetSchedulerOutputAction>(*world.engine);
        EXPECT_EQ(request.outputId, output);
        EXPECT_EQ(request.delayTime, 5);
        EXPECT_EQ(request.persistent, permanent);
        auto again = openItemConfigDialog<QSchedulerOutputActionConfigView>(world, item);
        // The second round is the telling one: the box has to come up unchecked although the item
        // held a set flag before.
        EXPECT_EQ(childOrNull<QCheckBox>(again.get(), "checkBox")->isChecked(), permanent);
        EXPECT_EQ(childOrNull<QSpinBox>(again.get(), "spinBox")->value(), 5);
    }
}

// A recorder reports one motion bit per camera and no window count: its
// plug-in sets the channel value the dialog reads to 1 once the recorder's
// server state arrived, and the value is 0 for a camera without one. So one
// window is offered, and stored bits above it are dropped by the next "Ok".
TEST_F(SchedulerItemDialogs, MotionDialogOffersOneWindowForARecordersCamera)
{
    // Only the first camera gets a state below. The second stays without one and serves as the
    // camera with no windows.
    const QStringList cameras = world.addObjects("video", 2);
    {
        void *out = nullptr;
        // The interface comes back as an untyped pointer, so the cast below has to name the same
        // interface as the IID asked for here.
        ASSERT_TRUE(world.objects.queryObject(cameras.at(0), IfVideoChannelService::IID, &out));
        const auto service
            = QIfPtr<IfVideoChannelService>::adopt(static_cast<IfVideoChannelService *>(out));
        service->setStateValid(1); // as the recorder plug-in on every server state
    }
    const QString item = addItem(TestSchedulerEngine::Events, "VideoMotionEvent");
    {
        // A mask with a bit above the window, as another client may have stored.
        const auto command = QSchedulerCommandHelper::create<IfSetVideoMotionEvent>(&world.kiv);
        ASSERT_TRUE(command);
        auto &request = QSchedulerCommandHelper::request(command);
        request.taskName = ItemConfigTask;
        request.itemName = item;
        request.videoId = cameras.at(0);
        request.activationTime = 4;
        // Bits 0 and 2, which stand for windows 1 and 3. With a single window offered just bit 0
        // can stay, so "Ok" turns 0b101 into 0b001.
        request.windowMask = 0b101;
        // Sent without a dialog, since the dialog would not let a bit above its windows through.
        world.proxy->sendCommand(command.get());
        ASSERT_EQ(command->resultCode(), 1);
    }

    auto dialog = openItemConfigDialog<QSchedulerVideoMotionConfigView>(world, item);
    const auto boxes = dialog->findChildren<QCheckBox *>();
    // The dialog has a box for each of the 32 bits and hides those it does not offer. ASSERT,
    // because boxes are taken by index below.
    ASSERT_EQ(boxes.size(), 32);
    // The dialog has not been shown, so isVisible() would be false for each box. isVisibleTo() the
    // parent ignores that and tells whether the box itself was hidden.
    const auto shown = [&boxes] {
        int n = 0;
        for (QCheckBox *box : boxes)
            n += box->isVisibleTo(box->parentWidget()) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(dialog->windowCount(), 1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(boxes.at(0)->text(), "Motion window 1");
    EXPECT_TRUE(boxes.at(0)->isChecked());
    EXPECT_FALSE(boxes.at(2)->isChecked()); // above the window: not shown
    // Nothing was changed by hand, so the request holds what the dialog made of the loaded values:
    // camera and time as stored, the mask cut down to the one window.
    pressOk(dialog.get());
    auto request = lastRequest<IfSetVideoMotionEvent>(*world.engine);
    EXPECT_EQ(request.videoId, cameras.at(0));
    EXPECT_EQ(request.windowMask, 0b1u);
    EXPECT_EQ(request.activationTime, 4);

    // A camera without a server state offers no window; its mask is 0. The
    // windows follow the camera picked, with the mouse or the keys, at once.
    auto again = openItemConfigDialog<QSchedulerVideoMotionConfigView>(world, item);
    // From here on the test works on the dialog while it is shown, as the popup needs it on the
    // screen.
    auto *camerasBox = childOrNull<QXmlComboBox>(again.get(), "comboBox");
    again->show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return camerasBox->isVisible(); }, 5000));
    // The second round begins with the camera that the first one ended on, so its first pick
    // chooses the entry that is already selected and must still leave no window.
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(camerasBox, cameras.at(1), by));
        EXPECT_EQ(again->windowCount(), 0);
        EXPECT_FALSE(again->findChildren<QCheckBox *>().at(0)->isVisibleTo(again.get()));
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(camerasBox, cameras.at(0), by));
        EXPECT_EQ(again->windowCount(), 1);
        EXPECT_TRUE(again->findChildren<QCheckBox *>().at(0)->isVisibleTo(again.get()));
        // Leaves each round on the camera without a window, so the "Ok" after the loop sends that
        // camera with an empty mask.
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(camerasBox, cameras.at(1), by));
    }
    pressOk(again.get());
    request = lastRequest<IfSetVideoMotionEvent>(*world.engine);
    EXPECT_EQ(request.videoId, cameras.at(1));
    EXPECT_EQ(request.windowMask, 0u);
}

TEST_F(SchedulerItemDialogs, DatesTravelAsMillisecondsWithTheEndDaysLastSecond)
{
    const QString item = addItem(TestSchedulerEngine::Conditions, "SchedulerDatesCondition");
    // Created before the first dialog, so the check at the end of the test takes in the messages
    // of both dialogs.
    clientcore::MessageCapture capture;
    auto dialog = openItemConfigDialog<QSchedulerDatesEventConfigView>(world, item);
    auto *begin = childOrNull<QDateEdit>(dialog.get(), "beginEdit");
    auto *end = childOrNull<QDateEdit>(dialog.get(), "endEdit");
    // Nothing stored: both show today, the end at the day's last second.
    EXPECT_EQ(begin->date(), QDate::currentDate());
    EXPECT_EQ(end->date(), QDate::currentDate());
    EXPECT_EQ(end->time(), QTime(23, 59, 59));
    EXPECT_EQ(begin->minimumDate(), QDate(2012, 6, 1));

    begin->setDate(QDate(2030, 3, 10));
    // The end cannot lie before the begin, because its minimum moves along with the begin date.
    EXPECT_EQ(end->minimumDate(), QDate(2030, 3, 10));
    end->setDate(QDate(2030, 3, 12));
    // QDateEdit holds a date below its minimum at that minimum, so 1 January 2011 becomes 1 June
    // 2012.
    begin->setDate(QDate(2011, 1, 1)); // before the first offered day
    EXPECT_EQ(begin->date(), QDate(2012, 6, 1));
    // Puts the begin back for the request checked below. The end keeps 12 March 2030 all the
    // while, as neither change moves its minimum past that day.
    begin->setDate(QDate(2030, 3, 10));
    pressOk(dialog.get());
    const auto request = lastRequest<IfSetTaskDates>(*world.engine);
    // Both expected values are in local time, which QDateTime uses by default. The begin is
    // midnight and the end 23:59:59, so 10 to 12 March takes in three days, the last one included.
    EXPECT_EQ(request.beginTime, QDateTime(QDate(2030, 3, 10), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(request.endTime,
              QDateTime(QDate(2030, 3, 12), QTime(23, 59, 59)).toMSecsSinceEpoch());

    auto again = openItemConfigDialog<QSchedulerDatesEventConfigView>(world, item);
    EXPECT_EQ(childOrNull<QDateEdit>(again.get(), "beginEdit")->date(), QDate(2030, 3, 10));
    // Compares dateTime() and not just date(), so the second dialog must bring back the end's time
    // of day as well.
    EXPECT_EQ(childOrNull<QDateEdit>(again.get(), "endEdit")->dateTime(),
              QDateTime(QDate(2030, 3, 12), QTime(23, 59, 59)));
    EXPECT_TRUE(capture.debug().isEmpty()) << capture.debug().join('|').toStdString();
}

TEST_F(SchedulerItemDialogs, TimeTableSendsAllEntriesAndReadsThemBack)
{
    const QString item = addItem(TestSchedulerEngine::Events, "TimeTableEvent");
    auto dialog = openItemConfigDialog<QSchedulerTimeTableEventConfigView>(world, item);
    auto *widget = childOrNull<QTimeTableWidget>(dialog.get(), "drawWidget");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->week().count(true), 0);
    // Tuesday 08:15 and Sunday 23:45.
    const int tuesday = (2 - 1) * 96 + 8 * 4 + 15 / 15;
    // The week is counted in quarter hours from Monday 00:00, 96 a day and 672 in all. Tuesday
    // 08:15 is 96 + 32 + 1 = 129, and Sunday 23:45 is 576 + 92 + 3 = 671, the last index there is.
    const int sunday = (7 - 1) * 96 + 23 * 4 + 45 / 15;
    // week() gives access to the widget's own bits, so setting them here takes the place of
    // drawing in the table.
    widget->week().setBit(tuesday);
    widget->week().setBit(sunday);
    childOrNull<QLineEdit>(dialog.get(), "titleEdit")->clear(); // a title may be empty
    pressOk(dialog.get());
    const auto request = lastRequest<IfSetTimeTable>(*world.engine);
    EXPECT_EQ(request.title, QString());
    // The count is needed as well: the two checks below would also pass if further entries had
    // been set.
    EXPECT_EQ(std::count(request.week.begin(), request.week.end(), true), 2);
    EXPECT_TRUE(request.week[tuesday]);
    // The index is written out here, so the formula for `sunday` is checked along with the entry.
    EXPECT_TRUE(request.week[671]);

    auto again = openItemConfigDialog<QSchedulerTimeTableEventConfigView>(world, item);
    // Refers to bits inside the widget, so the dialog has to stay alive while they are read.
    const QBitArray &week = childOrNull<QTimeTableWidget>(again.get(), "drawWidget")->week();
    EXPECT_EQ(week.size(), 672);
    EXPECT_EQ(week.count(true), 2);
    EXPECT_TRUE(week.testBit(tuesday));
    EXPECT_TRUE(week.testBit(sunday));
}

// The text is read as a decimal number: "012" is sent as 12, while "0x10" is not taken for 16.
// Text that is no number, like an empty field, is sent as 0, and the dialog is accepted all the
// same.
TEST_F(SchedulerItemDialogs, PresetFieldsAreDecimalAndNonNumbersSendZero)
{
    const QString video = world.addObjects("video", 1).at(0);
    // Both items are used again for each case, so each command has to replace the values left by
    // the one before.
    const QString one = addItem(TestSchedulerEngine::Actions, "SchedulerPtzPreset");
    const QString two = addItem(TestSchedulerEngine::Actions, "SchedulerPtzPresets");
    const struct
    {
        QString text;
        int sent;
    } cases[] = {{"7", 7}, {"012", 12}, {"abc", 0}, {"", 0}, {"0x10", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto dialog = openItemConfigDialog<QSchedulerPtzPresetActionConfigView>(world, one);
        childOrNull<QXmlComboBox>(dialog.get(), "comboBox")->setSelectedObject(video);
        childOrNull<QLineEdit>(dialog.get(), "presetEdit")->setText(c.text);
        childOrNull<QSpinBox>(dialog.get(), "spinBox")->setValue(3);
        pressOk(dialog.get());
        const auto request = lastRequest<IfSetPtzPreset>(*world.engine);
        EXPECT_EQ(request.preset, c.sent);
        EXPECT_EQ(request.waitTime, 3);
        auto again = openItemConfigDialog<QSchedulerPtzPresetActionConfigView>(world, one);
        // The second dialog shows the number that was stored, not the text typed: "012" comes back
        // as "12" and "abc" as "0".
        EXPECT_EQ(childOrNull<QLineEdit>(again.get(), "presetEdit")->text(), QString::number(c.sent));

        auto pair = openItemConfigDialog<QSchedulerPtzPresetsActionConfigView>(world, two);
        childOrNull<QXmlComboBox>(pair.get(), "comboBox")->setSelectedObject(video);
        // The first preset stays at 4 while the second changes with the case, so swapped fields
        // would be noticed.
        childOrNull<QLineEdit>(pair.get(), "preset1Edit")->setText("4");
        childOrNull<QLineEdit>(pair.get(), "preset2Edit")->setText(c.text);
        childOrNull<QSpinBox>(pair.get(), "spinBox")->setValue(9999);
        pressOk(pair.get());
        const auto presets = lastRequest<IfSetPtzPresets>(*world.engine);
        EXPECT_EQ(presets.preset1, 4);
        EXPECT_EQ(presets.preset2, c.sent);
        EXPECT_EQ(presets.waitTime, 9999);
        auto pairAgain = openItemConfigDialog<QSchedulerPtzPresetsActionConfigView>(world, two);
        EXPECT_EQ(childOrNull<QLineEdit>(pairAgain.get(), "preset2Edit")->text(),
                  QString::number(c.sent));
    }
}

// The arguments are typed as one line but sent as a list. Blanks separate them, several in a row
// or one at the end add no empty argument, and double quotes keep a blank inside an argument and
// are dropped themselves. An empty line gives an empty list.
TEST_F(SchedulerItemDialogs, ProgramArgumentsRoundTripAsAList)
{
    const QString item = addItem(TestSchedulerEngine::Actions, "SchedulerStartProgram");
    const struct
    {
        QString typed;
        QStringList sent;
    } cases[] = {
        {"-a  -b   c ", {"-a", "-b", "c"}},
        {"\"My Documents/x.txt\" -v", {"My Documents/x.txt", "-v"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto dialog = openItemConfigDialog<QSchedulerStartProgramActionConfigView>(world, item);
        childOrNull<QLineEdit>(dialog.get(), "programEdit")->setText("/usr/bin/env");
        childOrNull<QLineEdit>(dialog.get(), "argsEdit")->setText(c.typed);
        pressOk(dialog.get());
        const auto request = lastRequest<IfSetStartProgram>(*world.engine);
        EXPECT_EQ(request.programName, "/usr/bin/env");
        EXPECT_EQ(request.programArgs, c.sent);
        // What the dialog shows sends the same list back unchanged.
        auto again = openItemConfigDialog<QSchedulerStartProgramActionConfigView>(world, item);
        pressOk(again.get());
        EXPECT_EQ(lastRequest<IfSetStartProgram>(*world.engine).programArgs, c.sent);
    }
    // Arguments that a plain split at blanks would break: an inner blank, quotes, an empty
    // argument, a tab and a quote at the end. joinArguments() has to mark them so that
    // splitArguments() returns the same six, the empty one included.
    const QStringList awkward = {"a b", "say \"hi\"", "", "plain", "tab\there", "end\""};
    EXPECT_EQ(QSchedulerStartProgramActionConfigView::splitArguments(
                  QSchedulerStartProgramActionConfigView::joinArguments(awkward)),
              awkward);
}

TEST_F(SchedulerItemDialogs, CancelSendsNothingAndOkReactsOnPress)
{
    world.addObjects("output", 1);
    const QString item = addItem(TestSchedulerEngine::Events, "SchedulerOutputEvent");
    auto dialog = openItemConfigDialog<QSchedulerOutputEventConfigView>(world, item);
    // Taken after the dialog was opened, because loading has already sent a Get that must not be
    // counted.
    const int before = world.engine->received.size();
    emit button(dialog.get(), "cancelButton")->pressed();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(world.engine->received.size(), before);

    // Pressed on the button, released elsewhere: the command goes all the same.
    auto again = openItemConfigDialog<QSchedulerOutputEventConfigView>(world, item);
    again->show();
    QPushButton *ok = button(again.get(), "okButton");
    // Presses in the middle of the button and lets go outside it. Qt sends no clicked() in that
    // case, so the accepted dialog shows that the command hangs on the press.
    widgettest::click(ok, ok->rect().center(), QPoint(-50, -50));
    EXPECT_EQ(world.engine->received.last(), "SetSchedulerOutputEvent");
    EXPECT_EQ(again->result(), QDialog::Accepted);
}

TEST_F(SchedulerItemDialogs, FailedCommandsKeepTheFormAndStillClose)
{
    world.addObjects("output", 1);
    const QString item = addItem(TestSchedulerEngine::Events, "SchedulerOutputEvent");
    // Refuses both directions, the Get while the dialog loads and the Set on "Ok", so two error
    // boxes are to be expected.
    world.engine->failing = {"GetSchedulerOutputEvent", "SetSchedulerOutputEvent"};
    driver.then(ModalDriver::closeWindow()); // the Get's error box
    auto dialog = openItemConfigDialog<QSchedulerOutputEventConfigView>(world, item);
    // The box stays empty although an output exists, because its entries come with the answer to
    // the Get.
    EXPECT_EQ(childOrNull<QXmlComboBox>(dialog.get(), "comboBox")->count(), 0);
    EXPECT_EQ(childOrNull<QSpinBox>(dialog.get(), "spinBox")->value(), 0);
    driver.then(ModalDriver::closeWindow()); // the Set's error box
    pressOk(dialog.get());
    // A refused Set does not hold the dialog open or turn its result into a rejection.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The engine records a command even if it refuses it, so the empty values of the form can be
    // read here.
    const auto request = lastRequest<IfSetSchedulerOutputEvent>(*world.engine);
    EXPECT_EQ(request.outputId, QString());
    EXPECT_EQ(request.activationTime, 0);
    EXPECT_EQ(driver.seen,
              (QStringList {"Permission denied!\r\n( `GetSchedulerOutputEvent` )",
                            "Permission denied!\r\n( `SetSchedulerOutputEvent` )"}));
}

// Here the scheduler cannot be found at all, so the dialog sends neither the Get nor, with "Ok"
// switched off, a Set.
TEST_F(SchedulerItemDialogs, MissingSchedulerIsShownAndNothingIsSent)
{
    const QString item = addItem(TestSchedulerEngine::Events, "SchedulerOutputEvent");
    driver.then(ModalDriver::closeWindow());
    auto dialog = openItemConfigDialog<QSchedulerOutputEventConfigView>(world, item, "nowhere");
    EXPECT_EQ(driver.seen, QStringList {"The scheduler \"nowhere\" was not found."});
    EXPECT_FALSE(button(dialog.get(), "okButton")->isEnabled());
    EXPECT_TRUE(world.engine->received.isEmpty());
}

TEST_F(SchedulerItemDialogs, UnservedSchedulerFailsWithDestinationMissing)
{
    // Uses a world of its own in place of the fixture's, so the task has to be added here again.
    SchedulerWorld unserved(false);
    unserved.engine->addTask(ItemConfigTask, "Night", false);
    const QString item
        = unserved.engine->addItem(ItemConfigTask, TestSchedulerEngine::Events, "SchedulerOutputEvent");
    driver.then(ModalDriver::closeWindow());
    auto dialog = openItemConfigDialog<QSchedulerOutputEventConfigView>(unserved, item);
    // ASSERT, because the entry is read by index on the next line.
    ASSERT_EQ(driver.seen.size(), 1);
    EXPECT_TRUE(driver.seen.at(0).contains("GetSchedulerOutputEvent"));
    // The scheduler was found and just its answer is lacking, so "Ok" stays enabled, unlike with a
    // missing scheduler.
    EXPECT_TRUE(button(dialog.get(), "okButton")->isEnabled());
}

TEST_F(SchedulerItemDialogs, HostedDialogIsFoundFromTheCreatedView)
{
    QSchedulerItemConfigFactory<QSchedulerNoDeviceConfigView> factory(&world.kiv);
    QWidget parent;
    // The factory returns a view that has the dialog inside it. The test takes ownership of the
    // view, although `parent` is given as its parent widget.
    std::unique_ptr<QViewWidget> view(
        factory.createView(&parent, "SchedulerNoDeviceConfig", nullptr, nullptr, {}));
    QSchedulerItemConfigView *dialog = QSchedulerItemConfigView::fromView(view.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "No connection");
    // A widget that hosts no dialog gives null, so a caller has to check the result before using
    // it.
    EXPECT_EQ(QSchedulerItemConfigView::fromView(&parent), nullptr);
    // QPointer becomes null when its object is deleted. It shows that the dialog goes together
    // with its view, where a plain pointer would be left dangling.
    QPointer<QSchedulerItemConfigView> watch(dialog);
    view.reset();
    EXPECT_TRUE(watch.isNull());
}

} // namespace
