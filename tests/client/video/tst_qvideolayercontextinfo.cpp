/*
 * Checks the caption that appears when the input context is set, and the choice of a PTZ camera
 * that goes with PTZ mode. Setting the context on the shared input object reaches the started
 * layer, which fills its caption texture and, for PTZ, may change the current camera; paint() then
 * draws a band and the caption for a limited number of ticks. Tests change options and sizes first
 * and create the layer afterwards with makeLayer().
 */
#include "client/app/qinputdevicecontext.h"
#include "client/video/qvideolayercontextinfo.h"
#include "core/app/qcoretaskscheduler2.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/video/layers2fakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace layers2test;

namespace {

TEST(QVideoLayerContextInfoCaption, NamesEveryContextWithItsHint)
{
    struct Case
    {
        int context;
        const char *title;
        const char *hint;
    };
    // Contexts 0 and 4 have a title but no hint; a number outside the known range gives two empty
    // texts.
    const Case cases[] = {
        {0, "Default mode", ""},
        {1, "PTZ mode", "use mouse to control PTZ cameras"},
        {2, "VIEW mode", "use mouse to place cameras on layout"},
        {3, "ZOOM mode", "use mouse to control digital zoom on cameras"},
        {4, "TEXT mode", ""},
        {5, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QVideoLayerContextInfo::captionTitle(c.context), QString::fromUtf8(c.title));
        EXPECT_EQ(QVideoLayerContextInfo::captionHint(c.context), QString::fromUtf8(c.hint));
    }
}

// Three tiles in a 600 x 400 widget: no PTZ, PTZ "video.a", PTZ "video.b".
class ContextInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kiv.setCmdLine(&options);
        kiv.setInput(&input);
        kiv.setCurrent(&current);
        display.render = &renderer;
        display.widgetSize = QSize(600, 400);
        display.grid = QSize(3, 1);
        // Kind 0 is a camera without PTZ; 1 and 2 both count as PTZ cameras.
        plain->kind = 0;
        ptzA->kind = 1;
        ptzB->kind = 2;
        display.tiles = {{QRect(0, 0, 1, 1), "video.plain", plain, {}},
                         {QRect(1, 0, 1, 1), "video.a", ptzA, {}},
                         {QRect(2, 0, 1, 1), "video.b", ptzB, {}}};
        // Starts on the camera without PTZ, so that entering PTZ mode has a reason to change it.
        current.channelId = QStringLiteral("video.plain");
    }

    void TearDown() override
    {
        // The layer is made by the test body, so it may be missing if a test ends before that.
        if (layer)
            layer->stop();
    }

    void makeLayer()
    {
        layer = std::make_unique<QVideoLayerContextInfo>(&kiv, nullptr, &display);
        layer->start(&video);
    }

    // Finds the caption by its size of 400 x 200; null if no such texture was created.
    Texture *caption() { return renderer.latest.value("400x200"); }

    QCoreTaskScheduler2 video; // runs on the test thread
    Options options;
    QInputDeviceContext input;
    Current current;
    FakeKiv kiv;
    Renderer renderer;
    TileDisplay display;
    QIfPtr<Camera> plain{new Camera};
    QIfPtr<Camera> ptzA{new Camera};
    QIfPtr<Camera> ptzB{new Camera};
    std::unique_ptr<QVideoLayerContextInfo> layer;
};

TEST_F(ContextInfoTest, EverySettingShowsTheCaptionWhichThenFades)
{
    makeLayer();
    ASSERT_NE(caption(), nullptr);
    input.setContext(InputContext::Zoom);
    input.setContext(InputContext::Zoom);
    // Setting the same context again counts as well: it uploads the caption a second time.
    EXPECT_EQ(caption()->uploads, 2);

    // Held for 20 ticks, then faded over 10: band (0, 100, 600, 200).
    const auto bandAt = [&](qint64 tick) {
        // Jumps straight to the tick without painting the ones between, so the opacity must come
        // from the counter and not from the number of paints.
        display.counter = tick;
        renderer.log.clear();
        layer->paint();
        return renderer.log.entries;
    };
    // Both are centred: the 200 high band starts at (400 - 200) / 2 = 100, the 400 wide caption at
    // (600 - 400) / 2 = 100.
    EXPECT_EQ(bandAt(0), (QStringList{"fill 0,100,600,200 0,0,0,196", "draw 1 100,100,400,200 1"}));
    EXPECT_EQ(bandAt(20).first(), "fill 0,100,600,200 0,0,0,196");
    // Five of the ten fading ticks have passed, so half of 196 is left.
    EXPECT_EQ(bandAt(25).first(), "fill 0,100,600,200 0,0,0,98");
    EXPECT_TRUE(bandAt(30).isEmpty());
}

TEST_F(ContextInfoTest, DisplayNoHigherThanTheCaptionShowsNothing)
{
    // Exactly as high as the caption, the largest height at which it is still left out.
    display.widgetSize = QSize(600, 200);
    makeLayer();
    input.setContext(InputContext::Text);
    layer->paint();
    EXPECT_TRUE(renderer.log.entries.isEmpty());
}

TEST_F(ContextInfoTest, PtzModeMakesAPtzCameraOfTheLayoutCurrent)
{
    makeLayer();
    input.setContext(InputContext::Ptz);
    // Both PTZ tiles would do; the first in tile order is taken.
    EXPECT_EQ(current.channelId, "video.a");

    // The current camera stays when a PTZ tile shows it.
    current.channelId = QStringLiteral("video.b");
    input.setContext(InputContext::Ptz);
    EXPECT_EQ(current.channelId, "video.b");

    // Covered cells and cameras without PTZ are passed over; no PTZ tile, no change.
    display.tiles[1].cells = QRect();
    display.tiles[2].camera->kind = 0;
    current.channelId = QStringLiteral("video.x");
    // The id alone could not tell a repeated write of the same camera from no write, so the writes
    // are counted.
    const int sets = current.channelSets;
    input.setContext(InputContext::Ptz);
    EXPECT_EQ(current.channelSets, sets);
    EXPECT_EQ(current.channelId, "video.x");

    // Other contexts leave the current camera alone.
    input.setContext(InputContext::View);
    EXPECT_EQ(current.channelSets, sets);
}

TEST_F(ContextInfoTest, SwitchedOffByTheOptionItShowsNothingAndChoosesNothing)
{
    options.table.insert(QStringLiteral("showInputContexInfo"), QStringLiteral("false"));
    makeLayer();
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_TRUE(renderer.created.isEmpty());
    input.setContext(InputContext::Ptz);
    layer->paint();
    EXPECT_TRUE(renderer.log.entries.isEmpty());
    // With the option on, PTZ mode would have chosen "video.a" here.
    EXPECT_EQ(current.channelId, "video.plain");
}

} // namespace
