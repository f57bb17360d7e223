/*
 * Checks how the PTZ video layer turns mouse and wheel events into camera commands, and what it
 * paints over the tiles. Two plain tests call its static geometry functions; the rest share a
 * fixture that wires the layer to fakes which record calls as text such as "move 0,0". Events go
 * in through the layer interface, and results are read from the recorded calls, the renderer's log
 * and the layer's own state. Long presses, wheel stops and panorama answers need the event loop to
 * run, so the tests wait for them. A panorama request stays open until a test completes it by
 * hand.
 */
#include "client/app/qinputdevicecontext.h"
#include "client/video/qcreateptzpanoramaaction.h"
#include "client/video/qstopcreatingptzpanoramaaction.h"
#include "client/video/qvideobutton.h"
#include "client/video/qvideolayerptz.h"
#include "core/app/qcoretaskscheduler2.h"
#include "messages/qtarnmessages.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/video/layers2fakes.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace layers2test;

namespace {

using PanoramaCmd = Command<QGetPtzPanoramaRequest, QGetPtzPanoramaResponse>;

// The offset from the picture's centre is scaled so that half the width or height gives 1000, with
// tilt positive upwards. For x = 399 in a width of 400 this is (399 - 200) * 1000 / 200 = 995; for
// y = 299 in a height of 300 it is (150 - 299) * 1000 / 150 = -993, the fraction dropped.
TEST(QVideoLayerPtzGeometry, PanAndTiltFollowThePointerWithinThePicture)
{
    struct Case
    {
        QRect picture;
        // In the same coordinates as the picture, not relative to it: {300, 200} is the centre of
        // the picture at (100, 50), as 100 + 200 and 50 + 150.
        QPoint pointer;
        // x is pan and y is tilt, each held within -1000 to 1000.
        QPoint expected;
    };
    const QRect r(0, 0, 400, 300);
    const Case cases[] = {
        {r, {200, 150}, {0, 0}},          // centre
        {r, {0, 150}, {-1000, 0}},        // left edge
        {r, {399, 150}, {995, 0}},        // right edge: just inside
        {r, {200, 0}, {0, 1000}},         // top edge
        {r, {200, 299}, {0, -993}},       // bottom edge: just inside
        {r, {1000, -500}, {1000, 1000}},  // beyond the picture: clamped
        {r, {-900, 900}, {-1000, -1000}}, // beyond the other corner
        {QRect(100, 50, 400, 300), {300, 200}, {0, 0}},
        {QRect(), {10, 10}, {0, 0}}, // no picture: nothing to measure against
    };
    // The pointer is printed on failure because all rows share one source line, which alone would
    // not tell which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(QVideoLayerPtz::panTilt(c.pointer, c.picture), c.expected)
            << c.pointer.x() << "," << c.pointer.y();
}

TEST(QVideoLayerPtzGeometry, ButtonsAndStripAppearOnlyOnLargePictures)
{
    // The area has a fixed size and hangs on the picture's right() and bottom(), here 287 and 251:
    // 287 - 95 = 192 and 251 - 125 = 126. One pixel less in either direction gives an empty
    // rectangle, not a smaller area.
    EXPECT_EQ(QVideoLayerPtz::buttonArea(QRect(0, 0, 288, 252)), QRect(192, 126, 95, 125));
    EXPECT_TRUE(QVideoLayerPtz::buttonArea(QRect(0, 0, 287, 252)).isEmpty());
    EXPECT_TRUE(QVideoLayerPtz::buttonArea(QRect(0, 0, 288, 251)).isEmpty());

    // The strip starts 10 to the right of the picture's left edge and 130 above bottom(), which is
    // 20 + 242 - 1 = 261. Its size does not shrink with the picture: below 591 x 242 there is no
    // strip at all.
    EXPECT_EQ(QVideoLayerPtz::panoramaRectFor(QRect(10, 20, 591, 242)),
              QRect(20, 261 - 130, 480, 120));
    EXPECT_TRUE(QVideoLayerPtz::panoramaRectFor(QRect(0, 0, 590, 400)).isEmpty());
    EXPECT_TRUE(QVideoLayerPtz::panoramaRectFor(QRect(0, 0, 800, 241)).isEmpty());

    // Places are relative to the button area and leave out its margin of 4 pixels, which has to be
    // added to get widget coordinates.
    EXPECT_EQ(QVideoLayerPtz::buttonPlace(QVideoLayerPtz::Presets), QPoint(28, 88));
    EXPECT_EQ(QVideoLayerPtz::buttonPlace(QVideoLayerPtz::DownRight), QPoint(56, 56));
}

// Two cameras side by side in a 1400 x 600 widget: tile 0 (1, 1, 698, 598)
// shows a PTZ camera, tile 1 (700, 1, 698, 598) a dome with panoramas.
class PtzLayerTest : public ::testing::Test
{
protected:
    // Everything the layer reaches through kiv and display is set before the layer is built. The
    // starting state is PTZ mode with the plain PTZ camera as the current one, so a test about the
    // dome has to change current.channelId first.
    void SetUp() override
    {
        core.services.objectManager = &objects;
        core.services.ioManager = &io;
        kiv.setCore(&core);
        kiv.setGuiThread(&gui);
        kiv.setCmdLine(&options);
        kiv.setAdmin(&admin);
        kiv.setInput(&input);
        kiv.setCurrent(&current);
        kiv.setPtz(&ptz);
        kiv.setActions(&actions);
        display.render = &renderer;
        display.settings = &settings;
        display.widgetSize = QSize(1400, 600);
        display.grid = QSize(2, 1);
        // Kind 1 is a plain PTZ camera and kind 2 a dome; one test sets 0 for a camera without
        // PTZ.
        camera->kind = 1;
        dome->kind = 2;
        // These rectangles count grid cells, not pixels: {1, 0, 1, 1} is the right half of the
        // widget.
        display.tiles = {{QRect(0, 0, 1, 1), QStringLiteral("video.cam1"), camera, {}},
                         {QRect(1, 0, 1, 1), QStringLiteral("video.cam2"), dome, {}}};
        // The cameras can be found by name as well as through their tiles. A name that is not
        // inserted here, such as video.gone, acts as an unknown object.
        objects.objects.insert(QStringLiteral("video.cam1"), QIfPtr<IfUnknownObject>(camera.get()));
        objects.objects.insert(QStringLiteral("video.cam2"), QIfPtr<IfUnknownObject>(dome.get()));
        // Each command handed to the layer is also kept in commands, so that a test can read its
        // request and complete it at the moment it chooses.
        io.makers.insert(IfTarnGetPtzPanoramaCmd::IID, [this] {
            auto *command = new PanoramaCmd(IfTarnGetPtzPanoramaCmd::IID);
            commands.append(QIfPtr<PanoramaCmd>(command));
            return command;
        });
        // Each maker captures its own type, so the messages a camera receives can be told apart by
        // their interface id.
        for (const GUID &type : {IfTarnCreatePtzPanoramaMsg::IID,
                                 IfTarnStopCreatingPtzPanoramaMsg::IID})
            io.makers.insert(type, [type] { return new Message(type); });
        current.channelId = QStringLiteral("video.cam1");
        input.setContext(InputContext::Ptz);
        layer = std::make_unique<QVideoLayerPtz>(&kiv, nullptr, &display);
    }

    // stop() also runs after tests that never called start(). The layer is deleted here, while the
    // fakes it points to still exist.
    void TearDown() override
    {
        layer->stop();
        layer.reset();
    }

    VideoLayerInterface &face() { return *layer; }

    // Waits for at least count calls and returns false after two seconds instead of failing, so
    // callers that depend on the calls wrap it in ASSERT_TRUE.
    bool waitForCalls(int count)
    {
        return kivtest::waitUntil([&] { return ptz.calls.size() >= count; }, 2000);
    }

    // The pointer over the dome's panorama strip (710, 468, 480, 120).
    static QPoint overStrip() { return {720, 500}; }

    // Completes the request with this index, counted in order of creation, with a picture of one
    // colour, and returns once the layer has taken the answer. A failed wait ends only this
    // helper, because ASSERT_TRUE returns from the function it stands in; the calling test runs
    // on.
    void answer(int index, bool finished, const QColor &fill = Qt::red, int corrections = 0)
    {
        PanoramaCmd *command = commands.at(index).get();
        QImage picture(480, 120, QImage::Format_ARGB32);
        picture.fill(fill);
        auto &response = command->responseRecord;
        // This constructor copies the bytes, so the response does not depend on the local picture.
        // The size is 480 * 120 * 4 = 230400 bytes.
        response.data = QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                   picture.sizeInBytes());
        response.isFinished = finished;
        // This value shifts positions along the strip's horizontal axis: with 250, a press on the
        // left edge means 750 instead of 0.
        response.verticalCorrection = corrections;
        response.xMin = 0;
        response.xMax = 1000;
        response.yMin = -100;
        response.yMax = 100;
        command->complete(true);
        ASSERT_TRUE(kivtest::waitUntil([&] { return !layer->isPanoramaRequestPending(); }, 2000));
    }

    QCoreTaskScheduler2 gui;
    kivtest::FakeApp core;
    Objects objects;
    Io io;
    Options options;
    Admin admin;
    QInputDeviceContext input;
    Current current;
    Ptz ptz;
    Actions actions;
    FakeKiv kiv;
    Renderer renderer;
    Settings settings;
    TileDisplay display;
    QIfPtr<Camera> camera{new Camera};
    QIfPtr<Camera> dome{new Camera};
    QList<QIfPtr<PanoramaCmd>> commands;
    std::unique_ptr<QVideoLayerPtz> layer;
};

// A press is accepted at once, but the camera moves only after LongPressMs. An earlier release
// cancels it and is reported as not handled. Once moving, the layer keeps following the pointer,
// even outside the widget, until the release.
TEST_F(PtzLayerTest, ShortClickSendsNothingAndLongPressMovesTowardsThePointer)
{
    const QPoint centre(350, 300);
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, centre));
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonRelease, centre));
    // Waits longer than a long press takes, or a timer that outlived the release would go
    // unnoticed.
    kivtest::pumpFor(QVideoLayerPtz::LongPressMs + 100);
    EXPECT_TRUE(ptz.calls.isEmpty());

    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, centre));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(ptz.calls, QStringList{"move 0,0"});
    EXPECT_TRUE(layer->isMoving());
    EXPECT_EQ(layer->moveTile(), 0);

    // Near the middle of the right edge, then dragged out of the widget.
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(698, 300)));
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(-50, -50)));
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonRelease, QPoint(-50, -50)));
    // The picture's centre is (350, 300), so x = 698 gives 348 * 1000 / 349 = 997. The point (-50,
    // -50) is clamped to the top-left corner. The release sends two stops, one for the movement
    // and one for the zoom.
    EXPECT_EQ(ptz.calls,
              (QStringList{"move 0,0", "move 997,0", "move -1000,1000", "move 0,0", "zoom 0"}));
    EXPECT_FALSE(layer->isMoving());
    EXPECT_EQ(layer->moveTile(), -1);
}

// Each press breaks one condition only. The point (699, 300) falls between the tiles: the last
// column of tile 0 is 698 and tile 1 begins at 700.
TEST_F(PtzLayerTest, OnlyTheCurrentCameraInPtzModeTakesPresses)
{
    // The dome is not the current camera.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(1000, 300)));
    // No tile.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(699, 300)));
    // A right press.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(350, 300), Qt::RightButton));
    // A camera without PTZ.
    camera->kind = 0;
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(350, 300)));
    // The kind is put back so that the last press can be refused only because of the context.
    camera->kind = 1;
    // Outside the PTZ context.
    input.setContext(InputContext::Default);
    EXPECT_FALSE(layer->isActive());
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(350, 300)));
    // A refused press must not start the long press timer either, which shows only after its time
    // has passed.
    kivtest::pumpFor(QVideoLayerPtz::LongPressMs + 100);
    EXPECT_TRUE(ptz.calls.isEmpty());
}

TEST_F(PtzLayerTest, FirstLongPressOnADigitallyZoomedTileOnlyRemovesTheZoom)
{
    // The whole picture is 10000 x 10000, so this zoom shows a quarter of it. The long press is
    // used up by resetting the zoom, and the camera gets no call.
    settings.zooms.insert(0, QRect(0, 0, 5000, 5000));
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(350, 300)));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !settings.calls.isEmpty(); }, 2000));
    EXPECT_EQ(settings.calls, QStringList{"setZoom 0 0,0,10000,10000"});
    EXPECT_TRUE(ptz.calls.isEmpty());
    EXPECT_FALSE(layer->isMoving());
}

// A dome gets one position command instead of a running movement. isMoving() therefore stays
// false, and the release has nothing to stop and is not handled.
TEST_F(PtzLayerTest, LongPressOnADomePositionsTheViewAndShowsTheRing)
{
    // The dome has to be the current camera, or its press would be refused.
    current.channelId = QStringLiteral("video.cam2");
    face().start(nullptr);
    // Picture (700, 1, 698, 598): a quarter to the right and a quarter up.
    const QPoint pointer(700 + 349 + 175, 1 + 299 - 150);
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, pointer));
    ASSERT_TRUE(waitForCalls(1));
    // The centre is (1049, 300), so the pan is 175 * 1000 / 349 = 501 and the tilt 150 * 1000 /
    // 299 = 501 upwards. Upwards is negative in viewPos, the reverse of the move command.
    EXPECT_EQ(ptz.calls, QStringList{"viewPos 501,-501"});
    EXPECT_FALSE(layer->isMoving());
    // The ring follows the display counter: 15 ticks after the press it is 32 wide, centred on the
    // pointer.
    display.counter += 15;
    EXPECT_EQ(layer->ringRect(), QRectF(pointer - QPoint(16, 16), QSizeF(32, 32)));
    // No stop follows the release.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonRelease, pointer));
    EXPECT_EQ(ptz.calls.size(), 1);
}

// A wheel step starts a zoom that is stopped later without further input. Steps that come before
// the stop are refused, so each accepted step adds two calls, the start and "zoom 0".
TEST_F(PtzLayerTest, WheelZoomsOneStepAtATime)
{
    EXPECT_TRUE(wheel(face(), QPoint(100, 100), 120));
    EXPECT_FALSE(wheel(face(), QPoint(100, 100), 120));
    EXPECT_EQ(ptz.calls, QStringList{"zoom 400"});
    // The next step has to wait for the stop, or it would be refused like the second one.
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(ptz.calls.last(), "zoom 0");

    EXPECT_TRUE(wheel(face(), QPoint(100, 100), -120));
    EXPECT_EQ(ptz.calls.last(), "zoom -400");
    ASSERT_TRUE(waitForCalls(4));

    // The tile and the context are still those that worked above, so ptzCamera alone decides here.
    ptz.ptzCamera = false;
    EXPECT_FALSE(wheel(face(), QPoint(100, 100), 120));
    EXPECT_EQ(ptz.calls.size(), 4);
}

TEST_F(PtzLayerTest, ButtonsShowOverTheCornerOfTheCurrentPictureAndDriveTheCamera)
{
    // start() comes first because the buttons and textures checked next are expected right after
    // it.
    face().start(nullptr);
    ASSERT_NE(layer->button(QVideoLayerPtz::Up), nullptr);
    // Eleven 24 x 24 faces, five 32 x 32 marks and the panorama strip.
    EXPECT_EQ(renderer.created.count(QSize(24, 24)), 11);
    EXPECT_EQ(renderer.created.count(QSize(32, 32)), 5);
    EXPECT_EQ(renderer.created.count(QSize(484, 124)), 1);

    // Button area of (1, 1, 698, 598): (603, 473, 95, 125); "up" at + (4, 4) + (28, 0).
    const QPoint up(603 + 4 + 28 + 5, 473 + 4 + 5);
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(300, 300)));
    EXPECT_FALSE(layer->buttonsShown());
    // The point lies in the button area, which spans x 603 to 697 and y 473 to 597. The move shows
    // the buttons but is still reported as not handled.
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(620, 560)));
    EXPECT_TRUE(layer->buttonsShown());
    EXPECT_EQ(layer->button(QVideoLayerPtz::Up)->pos(), QPoint(635, 477));

    // The point (640, 482) is five pixels inside the face at (635, 477). Press and release follow
    // without a wait, so a button acts at once, unlike a press on the picture, and its release
    // sends the same two stops.
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, up));
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonRelease, up));
    EXPECT_EQ(ptz.calls, (QStringList{"moveTilt 400", "move 0,0", "zoom 0"}));

    // Leaving PTZ mode hides them.
    input.setContext(InputContext::Zoom);
    // No mouse event comes in between: the change of context alone has to hide the buttons.
    EXPECT_FALSE(layer->buttonsShown());
    EXPECT_FALSE(layer->button(QVideoLayerPtz::Up)->isVisible());
}

// pressed() is called directly, so neither the pointer nor the long press time plays a part. Entry
// n of the list is what the button with id n sends, so the list must keep the order of the ids.
TEST_F(PtzLayerTest, EveryButtonSendsItsCommandAtTheOperatorSpeed)
{
    face().start(nullptr);
    // Set after start(), which shows that the speed is read at the press and not when the buttons
    // are made.
    ptz.moveSpeed = 50;
    const QStringList expected = {"moveTilt 50", "moveTilt -50", "movePan -50", "movePan 50",
                                  "move -50,50", "move 50,50",   "move -50,-50", "move 50,-50",
                                  "zoom 50",     "zoom -50"};
    for (int id = 0; id < QVideoLayerPtz::Presets; ++id) {
        // Emptied for each button, so that the comparison also catches a second, unwanted command.
        ptz.calls.clear();
        layer->pressed(layer->button(id));
        EXPECT_EQ(ptz.calls, QStringList{expected.at(id)});
    }
}

// The camera's own presets decide what is listed. Without them a count does, ten here or the
// "presets" option. Each fill replaces the earlier entries.
TEST_F(PtzLayerTest, PresetMenuListsTheCurrentCameraPresets)
{
    actions.known = {"PtzPreset.recall.0", "PtzPreset.recall.3", "PtzPreset.recall.7",
                     "PtzPreset.recall.9"};
    // After this loop the recall actions 0 to 9 are all known; inserting a name that is already
    // there changes nothing.
    for (int n = 1; n < 10; ++n)
        actions.known.insert(QStringLiteral("PtzPreset.recall.%1").arg(n));
    const auto names = [&] {
        QStringList result;
        for (QAction *action : layer->presetMenu()->actions())
            result.append(action->objectName());
        return result;
    };

    EXPECT_TRUE(layer->fillPresetMenu());
    QStringList all;
    for (int n = 0; n < 10; ++n)
        all.append(QStringLiteral("PtzPreset.recall.%1").arg(n));
    EXPECT_EQ(names(), all);

    // Recall actions are numbered from 0, so a count of 3 gives 0, 1 and 2.
    options.table.insert(QStringLiteral("presets"), QStringLiteral("3"));
    layer->fillPresetMenu();
    EXPECT_EQ(names(), (QStringList{"PtzPreset.recall.0", "PtzPreset.recall.1",
                                    "PtzPreset.recall.2"}));

    // The option is still 3, yet preset 7 is offered, so the camera's list wins over it. The
    // entries come out by number although 7 is written first.
    camera->presets = {{7, "gate"}, {3, "yard"}};
    layer->fillPresetMenu();
    EXPECT_EQ(names(), (QStringList{"PtzPreset.recall.3", "PtzPreset.recall.7"}));

    // The current camera's object is unknown: nothing to offer.
    current.channelId = QStringLiteral("video.gone");
    // An unsuccessful fill must also empty the menu, or the previous camera's presets would stay
    // on offer.
    EXPECT_FALSE(layer->fillPresetMenu());
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(PtzLayerTest, PaintMarksPtzTilesAndCrosshairsPlainPtzCameras)
{
    face().start(nullptr);
    // Removes what start() logged, so that the counts cover a single paint.
    renderer.log.clear();
    face().paint();
    // Active: a crosshair only on the plain PTZ camera (centre (349, 299)).
    const QStringList lines = renderer.log.starting("line");
    ASSERT_EQ(lines.size(), 4);
    // The centre is that of QRect::center(): (1 + 698) / 2 = 349 and (1 + 598) / 2 = 299. The
    // stroke reaches five pixels to either side, in opaque yellow.
    EXPECT_EQ(lines.at(2), "line 349,294-349,304 255,255,0,255");
    // The PTZ mark of both tiles at their picture's top-left, opacity 0.8.
    const QStringList marks = renderer.log.entries.filter(" 0.8");
    EXPECT_EQ(marks.size(), 2);
    EXPECT_TRUE(marks.at(0).endsWith("1,1,16,16 0.8"));
    EXPECT_TRUE(marks.at(1).endsWith("700,1,16,16 0.8"));

    input.setContext(InputContext::Default);
    renderer.log.clear();
    face().paint();
    EXPECT_TRUE(renderer.log.starting("line").isEmpty());
    // Outside PTZ mode the marks stay at half the opacity, while the crosshair goes.
    EXPECT_EQ(renderer.log.entries.filter(" 0.4").size(), 2);
}

// The layer asks for the picture when the strip comes into view, unless a request is pending or
// the last answer was finished. Each move to (1000, 100) and back makes a new showing.
TEST_F(PtzLayerTest, PanoramaStripLoadsOnceAndShowsTheCreationProgress)
{
    current.channelId = QStringLiteral("video.cam2");
    face().start(nullptr);
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, overStrip()));
    EXPECT_TRUE(layer->isPanoramaShown());
    EXPECT_EQ(layer->panoramaRect(), QRect(710, 468, 480, 120));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0]->requestRecord.cx, 480);
    EXPECT_EQ(commands[0]->requestRecord.cy, 120);
    ASSERT_EQ(dome->sent.size(), 1);
    // The loading picture at once.
    EXPECT_EQ(layer->panoramaImage().pixelColor(2, 2), QColor(0, 0, 0));

    // Out of the corner and back while the answer is pending: no new request.
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(1000, 100)));
    EXPECT_FALSE(layer->isPanoramaShown());
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, overStrip()));
    EXPECT_EQ(commands.size(), 1);

    answer(0, false);
    EXPECT_EQ(layer->panoramaImage().pixelColor(2, 2), QColor(Qt::red));
    EXPECT_FALSE(layer->isPanoramaComplete());
    // Without a usable font the note would leave no pixels to find, so it is looked for only where
    // the font has the letter.
    if (QFontMetrics(QFont("Arial", 10)).inFont(QChar('C'))) {
        bool yellow = false;
        for (int x = 0; x < 480 && !yellow; ++x) {
            const QColor c = layer->panoramaImage().pixelColor(x, 60);
            // Limits instead of an exact colour, because smoothed letter edges mix with the red
            // picture below.
            yellow = c.red() > 200 && c.green() > 200 && c.blue() < 100;
        }
        EXPECT_TRUE(yellow) << "no creation note over the picture";
    }

    // Not complete: the next showing asks again.
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(1000, 100)));
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, overStrip()));
    ASSERT_EQ(commands.size(), 2);
    answer(1, true, Qt::blue);
    EXPECT_TRUE(layer->isPanoramaComplete());
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(1000, 100)));
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, overStrip()));
    EXPECT_EQ(commands.size(), 2);

    // The strip is uploaded and drawn.
    renderer.log.clear();
    face().paint();
    // The strip is drawn at 480 x 120 although its texture is 484 x 124, four pixels more each
    // way.
    EXPECT_EQ(renderer.log.starting("draw 17 710,468,480,120").size(), 1);
    EXPECT_EQ(renderer.latest.value("484x124")->image.pixelColor(2, 2), QColor(Qt::blue));
}

TEST_F(PtzLayerTest, PressOnTheStripTurnsTheDomeTowardsThatPoint)
{
    current.channelId = QStringLiteral("video.cam2");
    face().start(nullptr);
    mouse(face(), QEvent::MouseMove, overStrip());
    answer(0, true, Qt::red, 250);

    // The left edge of the strip, half-way down, with the strip wrapped by a quarter.
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(710, 528)));
    ASSERT_TRUE(waitForCalls(1));
    // x = 710 is the left edge, position 0 in the range 0 to 1000. Less the shift of 250 it is
    // -250, which wraps round to 750. y = 528 is 60 of 120 rows down, the middle of -100 to 100,
    // so 0.
    EXPECT_EQ(ptz.calls, QStringList{"domePos 750,0"});
}

// Two things are judged apart: whether the command succeeded, and whether its data has the 230400
// bytes of a 480 x 120 picture.
TEST_F(PtzLayerTest, FailedOrMisshapenAnswersLeaveTheStripAsItWas)
{
    current.channelId = QStringLiteral("video.cam2");
    face().start(nullptr);
    mouse(face(), QEvent::MouseMove, overStrip());
    // An answer of the wrong size keeps the loading picture but its fields count.
    commands[0]->responseRecord.data = QByteArray(100, '\x7f');
    commands[0]->responseRecord.isFinished = true;
    commands[0]->complete(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !layer->isPanoramaRequestPending(); }, 2000));
    EXPECT_EQ(layer->panoramaImage().pixelColor(2, 2), QColor(0, 0, 0));
    EXPECT_TRUE(layer->isPanoramaComplete());

    // A new camera whose request fails: the strip is neither drawn nor pressed.
    display.tiles[1].view = QStringLiteral("video.cam3");
    // The tile and the current camera change together, or the tile would no longer show the
    // current camera and its strip would not appear.
    current.channelId = QStringLiteral("video.cam3");
    mouse(face(), QEvent::MouseMove, QPoint(1000, 100));
    mouse(face(), QEvent::MouseMove, overStrip());
    ASSERT_EQ(commands.size(), 2);
    commands[1]->complete(false);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !layer->isPanoramaRequestPending(); }, 2000));
    EXPECT_FALSE(layer->isPanoramaValid());
    renderer.log.clear();
    face().paint();
    EXPECT_TRUE(renderer.log.starting("draw 17").isEmpty());
    // The last complete answer was for this camera's strip: it stays hidden.
    mouse(face(), QEvent::MouseMove, QPoint(1000, 100));
    mouse(face(), QEvent::MouseMove, overStrip());
    EXPECT_FALSE(layer->isPanoramaShown());
    // Still two requests: showing the strip again does not repeat the failed one for the same
    // camera.
    EXPECT_EQ(commands.size(), 2);
}

// Three conditions must hold together: the administrator is logged in, the tile shows a dome, and
// PTZ mode is on. The current camera is still the one of tile 0, so the offer does not depend on
// it.
TEST_F(PtzLayerTest, PanoramaActionsAreForTheAdministratorInPtzModeOnDomes)
{
    EXPECT_TRUE(face().actions(QPoint(), 1).isEmpty());
    admin.loggedIn = true;
    EXPECT_TRUE(face().actions(QPoint(), 0).isEmpty()); // not a dome
    input.setContext(InputContext::View);
    EXPECT_TRUE(face().actions(QPoint(), 1).isEmpty());
    input.setContext(InputContext::Ptz);

    const QList<QAction *> offered = face().actions(QPoint(), 1);
    ASSERT_EQ(offered.size(), 2);
    // The caller owns the returned actions. They are deleted at the end of the test body, before
    // TearDown() removes the layer.
    std::unique_ptr<QAction> create(offered[0]);
    std::unique_ptr<QAction> stop(offered[1]);
    EXPECT_EQ(create->text(), "Create PTZ panorama");
    EXPECT_EQ(stop->text(), "Stop creating PTZ panorama");

    create->trigger();
    EXPECT_EQ(ptz.calls, QStringList{"domeZoom -1000"});
    ASSERT_EQ(dome->sent.size(), 1);
    EXPECT_EQ(dome->sent[0]->interfaceId(), IfTarnCreatePtzPanoramaMsg::IID);
    // Valid but not complete is the state in which the next showing of the strip asks for the
    // picture again.
    EXPECT_TRUE(layer->isPanoramaValid());
    EXPECT_FALSE(layer->isPanoramaComplete());

    stop->trigger();
    ASSERT_EQ(dome->sent.size(), 2);
    EXPECT_EQ(dome->sent[1]->interfaceId(), IfTarnStopCreatingPtzPanoramaMsg::IID);

    // A disconnected camera is left alone.
    dome->connected = false;
    // Both actions were made while the camera was connected, so the connection has to be checked
    // when they are triggered.
    create->trigger();
    stop->trigger();
    EXPECT_EQ(dome->sent.size(), 2);
    EXPECT_EQ(ptz.calls.size(), 1);

    // An unknown object: the actions do nothing at all.
    QCreatePtzPanoramaAction orphan(&kiv, QStringLiteral("video.gone"), nullptr);
    // The failed lookup must stop the action before its zoom command, not only before the message.
    orphan.trigger();
    EXPECT_EQ(ptz.calls.size(), 1);
}

} // namespace
