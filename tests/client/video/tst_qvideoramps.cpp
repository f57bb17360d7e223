/*
 * Checks two ramps that compute their value on demand from a tick counter the caller owns, so the
 * tests move time by changing that variable. The value ramp derives its duration from distance and
 * speed, while the rectangle ramp is given one.
 */
#include "client/video/qvideorectramp.h"
#include "client/video/qvideovalueramp.h"

#include <gtest/gtest.h>

TEST(QVideoValueRamp, TileFadeRisesLinearlyOverThirtyTicks)
{
    qint64 clock = 100;
    QVideoValueRamp fade(&clock);
    fade.setSpeed(0.02);
    fade.setValue(0.4);
    fade.animateTo(1.0);
    // The distance 0.6 at 0.02 per tick takes 30 ticks.
    EXPECT_EQ(fade.duration(), 30);
    EXPECT_DOUBLE_EQ(fade.value(), 0.4);
    clock += 15;
    EXPECT_NEAR(fade.value(), 0.7, 1e-9);
    clock += 14;
    EXPECT_LT(fade.value(), 1.0);
    clock += 1;
    EXPECT_DOUBLE_EQ(fade.value(), 1.0);
    clock += 1000;
    EXPECT_DOUBLE_EQ(fade.value(), 1.0);
}

TEST(QVideoValueRamp, SpeedHasAFloorAndReanchorsTheMove)
{
    qint64 clock = 0;
    QVideoValueRamp ramp(&clock);
    ramp.setSpeed(0);
    // Duration is distance divided by speed, so a speed of 0 must not be stored as such.
    EXPECT_DOUBLE_EQ(ramp.speed(), 0.0001);

    ramp.setSpeed(0.1);
    ramp.animate(0.0, 1.0); // 10 ticks
    clock = 5;
    ramp.setSpeed(0.05); // the remaining 0.5 now takes 10 ticks from here
    EXPECT_NEAR(ramp.value(), 0.5, 1e-9);
    EXPECT_EQ(ramp.duration(), 10);
    clock = 10;
    EXPECT_NEAR(ramp.value(), 0.75, 1e-9);
    clock = 15;
    EXPECT_DOUBLE_EQ(ramp.value(), 1.0);
}

TEST(QVideoValueRamp, DurationRoundsHalfUpAndSetValueJumps)
{
    qint64 clock = 0;
    QVideoValueRamp ramp(&clock);
    ramp.setSpeed(0.2);
    ramp.animate(0.0, 0.5); // 2.5 ticks -> 3
    EXPECT_EQ(ramp.duration(), 3);
    ramp.animate(1.0, 0.7); // downwards: 1.5 -> 2
    EXPECT_EQ(ramp.duration(), 2);
    clock = 1;
    // The move is spread over the rounded duration: one of 2 ticks is half of the way from 1.0 to
    // 0.7, not 0.2 of it.
    EXPECT_NEAR(ramp.value(), 0.85, 1e-9);
    ramp.setValue(0.3);
    EXPECT_DOUBLE_EQ(ramp.value(), 0.3);
    EXPECT_EQ(ramp.duration(), 0);
}

TEST(QVideoValueRamp, EasingShapesTheMove)
{
    qint64 clock = 0;
    QVideoValueRamp ramp(&clock);
    ramp.setEasingCurve(QEasingCurve::InQuad);
    ramp.setSpeed(0.1);
    ramp.animate(0.0, 1.0);
    clock = 5;
    // Half of the time squared: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(ramp.value(), 0.25, 1e-9);
}

TEST(QVideoRectRamp, EdgesMoveOnTheirOwn)
{
    qint64 clock = 7;
    QVideoRectRamp ramp(&clock);
    ramp.animate(QRectF(0, 0, 100, 100), QRectF(50, 50, 50, 50), 0);
    EXPECT_EQ(ramp.value(), QRectF(50, 50, 50, 50)); // no duration: at the end at once

    ramp.animate(QRectF(0, 0, 100, 100), QRectF(50, 50, 50, 50), 10);
    EXPECT_EQ(ramp.value(), QRectF(0, 0, 100, 100));
    clock += 5;
    const QRectF half = ramp.value();
    EXPECT_DOUBLE_EQ(half.left(), 25);
    EXPECT_DOUBLE_EQ(half.top(), 25);
    // Left and top go from 0 to 50, but right and bottom are 100 at both ends and stay. The size
    // follows from the edges: 100 - 25 = 75.
    EXPECT_DOUBLE_EQ(half.right(), 100);
    EXPECT_DOUBLE_EQ(half.bottom(), 100);
    EXPECT_EQ(half.size(), QSizeF(75, 75));
    clock += 5;
    EXPECT_EQ(ramp.value(), QRectF(50, 50, 50, 50));
}

TEST(QVideoRectRamp, AnimateToStartsFromTheCurrentValueAndResetClears)
{
    qint64 clock = 0;
    QVideoRectRamp ramp(&clock);
    ramp.setValue(QRectF(0, 0, 10, 10));
    ramp.animateTo(QRectF(10, 0, 10, 10), 4);
    clock = 2;
    EXPECT_EQ(ramp.value(), QRectF(5, 0, 10, 10));
    // The start is the value at tick 2, not the old target, so changing course in mid-move causes
    // no jump.
    ramp.animateTo(QRectF(5, 0, 10, 10), 4); // from (5, 0): stays
    clock = 3;
    EXPECT_EQ(ramp.value(), QRectF(5, 0, 10, 10));
    ramp.reset();
    EXPECT_TRUE(ramp.value().isNull());
}
