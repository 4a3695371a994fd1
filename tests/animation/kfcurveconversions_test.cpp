/*
 * Checks the conversions between a key's auto value, its Bezier slopes and its TCB parameters
 * against slopes that can be worked out by hand. The auto conversions run on bare numbers first,
 * then on curves, where the chords to the neighbouring keys supply the input slopes. Results come
 * back through reference arguments, so several start at odd values such as -9 or 5 that the call
 * has to overwrite.
 */
#include "kfcurve_fixture.h"

#include <cmath>

using namespace zudavi;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicTCB;
using zudavi_test::KFCurveTest;
using zudavi_test::Sec;

// For an auto value A up to the linear limit, left = ((100 + A) * toLeft + (100 - A) * toRight) /
// 200, and the right side swaps the weights. A = 50 gives (150 * 1 + 50 * 2) / 200 = 1.25 and
// 1.75. At 750 the same blend gives -2.25 and 5.25, and the part beyond 500, here 250, is pushed
// outwards on top.
TEST(KFCurveConversions, AutoBlendsTheNeighbourSlopes)
{
    double toLeft = 1.0, toRight = 2.0, bezier = 0.0;
    struct Case
    {
        double mAuto;
        double mLeft;
        double mRight;
    };
    const Case cases[] = {
        {100, 1.0, 2.0},
        {-100, 2.0, 1.0},
        {0, 1.5, 1.5},
        {50, 1.25, 1.75},
        // Overshoot: toLeft < toRight, so the left side goes down and the right side up.
        {750, -2.25 - 250.0, 5.25 + 250.0},
        {-750, 5.25 + 250.0, -2.25 - 250.0},
    };
    for (const Case& c : cases) {
        double value = c.mAuto;
        KFCURVE_ComputeLeftBezierFromAuto(bezier, value, toLeft, toRight);
        EXPECT_DOUBLE_EQ(bezier, c.mLeft) << c.mAuto;
        KFCURVE_ComputeRightBezierFromAuto(bezier, value, toLeft, toRight);
        EXPECT_DOUBLE_EQ(bezier, c.mRight) << c.mAuto;
        double left = 0, right = 0, leftAuto = c.mAuto, rightAuto = c.mAuto;
        KFCURVE_ComputeBezierFromAuto(left, right, leftAuto, rightAuto, toLeft, toRight);
        EXPECT_DOUBLE_EQ(left, c.mLeft);
        EXPECT_DOUBLE_EQ(right, c.mRight);
    }
}

TEST(KFCurveConversions, BezierToAutoAndBackInEveryZone)
{
    // The pairs hold the slopes in rising and in falling order, since that order decides which way
    // the overshoot goes. With 1 and 2, a left target of 0.5 needs auto 200, while -3 needs about
    // 502 and so lands past the linear zone.
    const double slopes[][2] = {{1.0, 2.0}, {2.0, -1.0}, {-3.0, -0.5}};
    const double beziers[] = {-40.0, -3.0, 0.5, 1.5, 3.9, 10.0, 60.0};
    for (const auto& pair : slopes) {
        double toLeft = pair[0], toRight = pair[1];
        for (double target : beziers) {
            double value = 0, bezier = target, back = 0;
            KFCURVE_ComputeLeftAutoFromBezier(value, bezier, toLeft, toRight);
            KFCURVE_ComputeLeftBezierFromAuto(back, value, toLeft, toRight);
            EXPECT_NEAR(back, target, 1e-6 * (1 + std::fabs(target))) << "left " << toLeft << "," << toRight;
            // The slope is passed by reference and can be written, as the tiny slope below shows,
            // so it is reset before the right side is tried.
            bezier = target;
            KFCURVE_ComputeRightAutoFromBezier(value, bezier, toLeft, toRight);
            KFCURVE_ComputeRightBezierFromAuto(back, value, toLeft, toRight);
            EXPECT_NEAR(back, target, 1e-6 * (1 + std::fabs(target))) << "right " << toLeft << "," << toRight;
        }
    }
    // Equal slopes have no linear zone to solve: auto 0.
    double value = 5, bezier = 1.0, a = 1.0, b = 1.0;
    KFCURVE_ComputeLeftAutoFromBezier(value, bezier, a, b);
    EXPECT_EQ(value, 0.0);
    // A slope this close to zero is set to exact zero in the caller's variable.
    double tiny = 1e-7;
    KFCURVE_ComputeRightAutoFromBezier(value, tiny, a, b);
    EXPECT_EQ(tiny, 0.0);
}

TEST_F(KFCurveTest, NeighbourSlopesAtTheEnds)
{
    KFCurve* curve = Build({{0, 0}, {1, 2}, {3, 3}});
    struct Case
    {
        int mKey;
        double mLeft;
        double mRight;
    };
    // The chords are (2 - 0) / 1 = 2 and (3 - 2) / 2 = 0.5. An end key has a chord on one side,
    // and it fills both outputs.
    const Case cases[] = {{0, 2.0, 2.0}, {1, 2.0, 0.5}, {2, 0.5, 0.5}};
    for (const Case& c : cases) {
        double toLeft = -9, toRight = -9;
        KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, c.mKey);
        EXPECT_DOUBLE_EQ(toLeft, c.mLeft) << c.mKey;
        EXPECT_DOUBLE_EQ(toRight, c.mRight) << c.mKey;
    }
    KFCurve* single = Build({{0, 1}});
    // A lone key has no chord: toRight keeps what the caller put in and toLeft takes the same
    // value, so toRight must be set before the call.
    double toLeft = -9, toRight = 7;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, single, 0);
    EXPECT_EQ(toLeft, 7.0);
    EXPECT_EQ(toRight, 7.0);

    KFCurve* empty = NewCurve();
    double bezier = 5, value = 100;
    KFCURVE_ComputeLeftBezierFromAutoForKey(bezier, value, empty, 0);
    EXPECT_EQ(bezier, 0.0);
}

TEST_F(KFCurveTest, ProgressiveClampNeverOvershoots)
{
    struct Case
    {
        float mValues[3];
        double mSlope;
    };
    // The keys are one second apart, so a chord is a plain difference of values. The slope is the
    // smallest in size of the overall chord and three times either side chord: for 0, 1, 1.1 the
    // candidates are 0.55, 3 and 0.3.
    const Case cases[] = {
        {{0, 1, 3}, 1.5},                      // the chord over both neighbours is the flattest
        {{0, 1, 1.1f}, 0.3},                   // three times the right chord
        {{0, 1, 0}, 0.0},                      // local extremum
        {{0, -1, -3}, -1.5}, {{0, 0, 5}, 0.0}, // zero counts as positive, the chord to the left is flat
    };
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, c.mValues[0]}, {1, c.mValues[1]}, {2, c.mValues[2]}});
        double left = -9, right = -9;
        KFCURVE_ComputeProgressiveClampedTangents(left, right, curve, 1);
        EXPECT_NEAR(left, c.mSlope, 1e-6) << c.mValues[2];
        EXPECT_EQ(left, right);
        double leftChord = c.mValues[1] - c.mValues[0];
        double rightChord = c.mValues[2] - c.mValues[1];
        EXPECT_LE(std::fabs(left), 3 * std::fabs(leftChord) + 1e-6);
        EXPECT_LE(std::fabs(left), 3 * std::fabs(rightChord) + 1e-6);
        // On an end key the side that faces away from the curve gets slope zero.
        KFCURVE_ComputeProgressiveClampedTangents(left, right, curve, 0);
        EXPECT_EQ(left, 0.0);
        KFCURVE_ComputeProgressiveClampedTangents(left, right, curve, 2);
        EXPECT_EQ(right, 0.0);
    }
    // The same clamp is now reached through the key's flags, and both derivatives must give the
    // 0.3 of the table.
    const int progressive = kCubicAuto | KFCURVE_GENERIC_CLAMP_PROGRESSIVE;
    KFCurve* curve = Build({{0, 0}, {1, 1, progressive}, {2, 1.1f}});
    EXPECT_NEAR(curve->KeyGetRightDerivative(1), 0.3, 1e-6);
    EXPECT_NEAR(curve->KeyGetLeftDerivative(1), 0.3, 1e-6);
}

TEST_F(KFCurveTest, TCBFromBezierInvertsTheKeyTangent)
{
    struct Case
    {
        float mContinuity;
        float mBias;
    };
    const Case cases[] = {{0.5f, 0.0f}, {0.0f, 0.25f}, {-0.3f, 0.4f}};
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        // With keys two seconds apart the chords are 1 and 3. They have to differ: equal chords
        // give equal slopes on both sides, from which continuity and bias cannot be told apart.
        const float values[] = {-2, 0, 6};
        for (int i = 0; i < 3; ++i) {
            KFCurveKey key(Sec(2 * i - 2), values[i], kCubicTCB, 0.0f, i == 1 ? c.mContinuity : 0.0f);
            key.mData[2] = i == 1 ? c.mBias : 0.0f;
            curve->KeyAdd(key.mTime, key);
        }
        double tension = 0, continuity = 0, bias = 0;
        KFCURVE_ComputeTCBFromBezierForKey(tension, continuity, bias, curve->KeyGetLeftDerivative(1),
                                           curve->KeyGetRightDerivative(1), curve, 1);
        EXPECT_NEAR(tension, 0.0, 1e-6);
        EXPECT_NEAR(continuity, c.mContinuity, 1e-6);
        EXPECT_NEAR(bias, c.mBias, 1e-6);
    }
    // Equal neighbour slopes and derivatives that follow them: all zero.
    KFCurve* straight = Build({{0, 0}, {1, 1}, {2, 2}});
    double tension = 0.5, continuity = 9, bias = 9;
    KFCURVE_ComputeTCBFromBezierForKey(tension, continuity, bias, 1.0, 1.0, straight, 1);
    EXPECT_EQ(tension, 0.0);
    EXPECT_EQ(continuity, 0.0);
    EXPECT_EQ(bias, 0.0);
}
