/*
 * Tests a video button's fading, its growth when pressed, its mouse handling and the lifetime of
 * its texture, without a window or OpenGL. The fixture gives the button a fake renderer, an
 * observer that logs its calls and a pointer to a plain counter that serves as the clock. Tests
 * send events straight to the button, advance the counter, and then compare the button's state,
 * the log or the recorded draws. Time stands still between ticks, so the expected opacities can be
 * worked out.
 */
#include "client/video/qvideobutton.h"
#include "client/video/qvideobuttonobserver.h"
#include "tests/client/video/overlaylayerfakes.h"

#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// Writes each report as text into one list, so a single comparison covers the kind, the number and
// the order of the calls.
class RecordingObserver : public QVideoButtonObserver
{
public:
    void pressed(QVideoButton *button) override
    {
        calls.append(QStringLiteral("pressed %1").arg(button->id()));
    }
    void released(QVideoButton *button) override
    {
        calls.append(QStringLiteral("released %1").arg(button->id()));
    }
    QStringList calls;
};

class QVideoButtonTest : public ::testing::Test
{
protected:
    QVideoButtonTest() : button(&observer, 7, QSize(24, 24), &clock, &renderer)
    {
        button.setPos(QPoint(100, 50));
    }

    bool send(QEvent::Type type, QPoint pos, Qt::MouseButton which = Qt::LeftButton)
    {
        // A mouse event also carries the buttons still held after it, and on a release the
        // released one is no longer among them.
        QMouseEvent e(type, QPointF(pos), QPointF(pos), which,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : which, Qt::NoModifier);
        return button.event(&e);
    }

    void tick(int n) { clock += n; }

    // The 24 x 24 button at (100, 50) covers x 100 to 123 and y 50 to 73.
    const QPoint inside {110, 60};
    const QPoint outside {10, 10};
    qint64 clock = 0;
    FakeRenderer renderer;
    RecordingObserver observer;
    // Stays last: it is built with the addresses of the members above, and its destructor still
    // needs the renderer for the texture.
    QVideoButton button;
};

TEST_F(QVideoButtonTest, StartsHiddenAndFadesInToNormalOpacity)
{
    ASSERT_NE(button.texture(), nullptr);
    EXPECT_EQ(renderer.created, QList<QSize> {QSize(24, 24)});
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.0);
    button.paint();
    EXPECT_TRUE(renderer.ops.isEmpty()); // opacity 0 draws nothing

    button.setVisible(true);
    tick(10);
    // The fade runs at 0.02 a tick, so 10 ticks give 0.2 and 20 give 0.4.
    EXPECT_NEAR(button.currentOpacity(), 0.2, 1e-9);
    tick(10);
    EXPECT_NEAR(button.currentOpacity(), 0.4, 1e-9);
    button.paint();
    ASSERT_EQ(renderer.ops.size(), 1);
    EXPECT_EQ(renderer.ops[0].rect, QRectF(100, 50, 24, 24));
    EXPECT_NEAR(renderer.ops[0].alpha, 0.4, 1e-9);
}

TEST_F(QVideoButtonTest, HoverAndPressRaiseOpacityAndGrowTheRectangle)
{
    button.setVisible(true);
    tick(20);
    EXPECT_TRUE(send(QEvent::MouseMove, inside));
    EXPECT_TRUE(button.isHovered());
    tick(20);
    // Hovering goes on from 0.4 at the same rate: 20 ticks add 0.4. The press below adds the last
    // 0.2 in 10 ticks.
    EXPECT_NEAR(button.currentOpacity(), 0.8, 1e-9);
    EXPECT_EQ(button.currentRect(), QRectF(100, 50, 24, 24));

    EXPECT_TRUE(send(QEvent::MouseButtonPress, inside));
    EXPECT_EQ(observer.calls, QStringList {"pressed 7"});
    tick(5);
    // Grown by 2 pixels on each side around the same centre: 100 - 2 = 98 and 24 + 2 * 2 = 28.
    // Hovering alone left the size unchanged.
    EXPECT_EQ(button.currentRect(), QRectF(98, 48, 28, 28));
    tick(5);
    EXPECT_NEAR(button.currentOpacity(), 1.0, 1e-9);

    EXPECT_FALSE(send(QEvent::MouseMove, outside));
    EXPECT_FALSE(button.isHovered());
}

TEST_F(QVideoButtonTest, PressAndReleaseRules)
{
    button.setVisible(true);
    // Outside, or another button inside: not taken, nothing reported.
    EXPECT_FALSE(send(QEvent::MouseButtonPress, outside));
    EXPECT_FALSE(send(QEvent::MouseButtonPress, inside, Qt::RightButton));
    // A release without a press reports nothing.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, inside));
    EXPECT_TRUE(observer.calls.isEmpty());

    // Press inside, release outside: both reported, release not taken.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, inside));
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, outside));
    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(observer.calls, (QStringList {"pressed 7", "released 7"}));
    EXPECT_FALSE(button.isPressed());

    observer.calls.clear();
    EXPECT_TRUE(send(QEvent::MouseButtonPress, inside));
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, inside));
    EXPECT_EQ(observer.calls, (QStringList {"pressed 7", "released 7"}));

    // A double click on the button is swallowed.
    EXPECT_TRUE(send(QEvent::MouseButtonDblClick, inside));
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, outside));
}

TEST_F(QVideoButtonTest, HiddenButtonTakesNothingAndHidingAPressedButtonReleasesOnce)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseMove})
        EXPECT_FALSE(send(type, inside)) << type;
    EXPECT_TRUE(observer.calls.isEmpty());

    button.setVisible(true);
    ASSERT_TRUE(send(QEvent::MouseButtonPress, inside));
    button.setVisible(false);
    // The first call already ended the press, so this one must not report a second release.
    button.setVisible(false);
    EXPECT_EQ(observer.calls, (QStringList {"pressed 7", "released 7"}));
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHovered());
    // The face fades out and stops being drawn.
    tick(100);
    renderer.ops.clear();
    button.paint();
    EXPECT_TRUE(renderer.ops.isEmpty());
}

TEST_F(QVideoButtonTest, TextureGoesWithReleaseReinitAndDestruction)
{
    EXPECT_EQ(renderer.liveTextures(), 1);
    button.init(&observer, 7, QSize(32, 32), &clock, &renderer);
    // Still one, so the first texture was deleted and not left beside the new one.
    EXPECT_EQ(renderer.liveTextures(), 1);
    EXPECT_EQ(button.texture()->size(), QSize(32, 32));
    button.releaseTexture();
    EXPECT_EQ(renderer.liveTextures(), 0);
    button.setVisible(true);
    // Raises the opacity above zero, so that the missing texture is the only reason for drawing
    // nothing.
    tick(30);
    button.paint(); // no texture: nothing drawn, no crash
    EXPECT_TRUE(renderer.ops.isEmpty());

    {
        // The inner scope destroys this button before the last check. It is never moved, and (2,
        // 2) lies within its 8 x 8 square at the origin.
        QVideoButton other(nullptr, 1, QSize(8, 8), &clock, &renderer);
        EXPECT_EQ(renderer.liveTextures(), 1);
        other.setVisible(true);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(other.event(&press)); // no observer: still works
    }
    EXPECT_EQ(renderer.liveTextures(), 0);
}

} // namespace
