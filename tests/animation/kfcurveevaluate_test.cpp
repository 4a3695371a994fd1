/*
 * Checks what a curve evaluates to: inside linear, constant, cubic and weighted segments, on the
 * keys, and outside them under the extrapolation types. Expected values come from hand-made
 * tables, from double precision Bezier helpers, or from the curve itself at a time that must give
 * the same result. Evaluation takes a time either directly or by way of KeyFindAll, which turns it
 * into a fractional key index for EvaluateIndex, and one test holds the two routes to equal
 * results. An optional hint carries the position found from one call to the next.
 */
#include "kfcurve_fixture.h"

#include <climits>
#include <cmath>

using namespace zudavi;
using zudavi_test::kConstant;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

namespace {

// The curve of the extrapolation tables: t0 = 1 s, tN = 3 s, period 2 s, values 0, 2, 1.
class KFCurveExtrapolationTest : public KFCurveTest
{
protected:
    // The same type and count go on both sides, so one curve serves the checks before and after
    // the keys. The end values differ by 1, which is the jump that relative repetition adds per
    // period.
    KFCurve* Curve(int type, int count)
    {
        KFCurve* curve = Build({{1, 0, kCubicUser, 1.0f, -0.5f}, {2, 2, kCubicUser, 0.5f, 2.0f}, {3, 1}});
        curve->SetPreExtrapolation(type);
        curve->SetPostExtrapolation(type);
        curve->SetPreExtrapolationCount(count);
        curve->SetPostExtrapolationCount(count);
        return curve;
    }
};

double DoubleBezier(double p0, double p1, double p2, double p3, double u)
{
    double v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

// The parameter where the time Bezier 0, wR, 1 - wL, 1 reaches u, by bisection.
double DoubleWarpInverse(double u, double wR, double wL)
{
    // With both weights between 0 and 1 the time Bezier never runs backwards, so a single bracket
    // is enough. Two hundred halvings go well past double precision, and the reference then adds
    // no error worth counting.
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (DoubleBezier(0, wR, 1 - wL, 1, mid) < u ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

} // namespace

TEST_F(KFCurveTest, LinearSegment)
{
    KFCurve* curve = Build({{0, 0, kLinear}, {2, 4, kLinear}});
    EXPECT_EQ(curve->Evaluate(Sec(1)), 2.0f);
    EXPECT_EQ(curve->EvaluateLeftDerivative(Sec(1)), 2.0f);
    EXPECT_EQ(curve->EvaluateRightDerivative(Sec(1)), 2.0f);
    EXPECT_EQ(curve->Evaluate(Sec(0.5)), 1.0f);
    // Outside the keys the value is held, so the slope is zero on both sides.
    EXPECT_EQ(curve->EvaluateLeftDerivative(Sec(-1)), 0.0f);
    EXPECT_EQ(curve->EvaluateRightDerivative(Sec(3)), 0.0f);
}

TEST_F(KFCurveTest, EmptyAndSingleKeyCurves)
{
    KFCurve* empty = NewCurve();
    empty->SetValue(3.5f);
    // A lone key makes the period zero, and repetition must not divide by it. Even with endless
    // counts, each type has to return the key's value at every time tried.
    KFCurve* single = Build({{1, 7}});
    for (int type = 1; type <= 5; ++type) {
        single->SetPreExtrapolation(type);
        single->SetPostExtrapolation(type);
        single->SetPreExtrapolationCount(-1);
        single->SetPostExtrapolationCount(-1);
        for (double t : {-100.0, 0.0, 1.0, 2.0, 1e6}) {
            EXPECT_EQ(empty->Evaluate(Sec(t)), 3.5f);
            EXPECT_EQ(single->Evaluate(Sec(t)), 7.0f) << type << " @" << t;
        }
    }
    // No keys means no position, reported as -1, while evaluation falls back to the curve's
    // default value.
    EXPECT_EQ(empty->KeyFindAll(Sec(0)), -1.0);
    EXPECT_EQ(empty->EvaluateIndex(0.5), 3.5f);
}

TEST_F(KFCurveTest, KeysAndSegmentsByInterpolation)
{
    KFCurve* curve = Build({{0, 1, kConstant}, {1, 5, kConstant | KFCURVE_CONSTANT_NEXT}, {2, 9, kLinear}, {3, 3}});
    struct Case
    {
        double mSeconds;
        float mValue;
    };
    // A constant key holds its own value up to the next key, so 0.5 gives 1. With the next flag it
    // shows the following value as soon as its own time has passed: 5 at second 1, but 9 at 1.5.
    // The linear segment gives (9 + 3) / 2 = 6 at 2.5.
    const Case cases[] = {{0, 1}, {0.5, 1}, {1, 5}, {1.5, 9}, {2, 9}, {2.5, 6}, {3, 3}, {-1, 1}, {4, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(curve->Evaluate(Sec(c.mSeconds)), c.mValue) << c.mSeconds;
    // An index outside the keys yields 0, not an extrapolated value. NaN and 1e300 have to be
    // caught before they are turned into an int, since that conversion is undefined for both.
    EXPECT_EQ(curve->EvaluateIndex(-0.5), 0.0f);
    EXPECT_EQ(curve->EvaluateIndex(3.5), 0.0f);
    EXPECT_EQ(curve->EvaluateIndex(std::nan("")), 0.0f);
    EXPECT_EQ(curve->EvaluateIndex(1e300), 0.0f);
    EXPECT_EQ(curve->EvaluateIndex(2.0), 9.0f);
}

TEST_F(KFCurveTest, CubicSegmentsMatchADoubleBezier)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 3.0f, -1.0f}, {1.5, 2, kCubicUser, 0.0f, 0.0f}, {4, -1}});
    curve->KeySetLeftDerivative(2, 0.75f);
    for (int segment = 0; segment < 2; ++segment) {
        double t0 = curve->KeyGetTime(segment).GetSecondDouble();
        double t1 = curve->KeyGetTime(segment + 1).GetSecondDouble();
        double v0 = curve->KeyGetValue(segment), v1 = curve->KeyGetValue(segment + 1);
        double span = t1 - t0;
        // The inner control points lie a third of the span along each end slope. In the first
        // segment, 1.5 s long with slopes 3 and -1, they are 0 + 3 * 1.5 / 3 = 1.5 and 2 + 1 * 1.5
        // / 3 = 2.5.
        double p1 = v0 + curve->KeyGetRightDerivative(segment) * span / 3;
        double p2 = v1 - curve->KeyGetLeftDerivative(segment + 1) * span / 3;
        for (int i = 0; i <= 20; ++i) {
            double u = i / 20.0;
            double expected = DoubleBezier(v0, p1, p2, v1, u);
            EXPECT_NEAR(curve->Evaluate(Sec(t0 + u * span)), expected, 1e-5) << segment << " u=" << u;
            // The Bezier runs over u from 0 to 1, so its derivative is divided by the span to give
            // a slope per second.
            double slope = 3 * ((1 - u) * (1 - u) * (p1 - v0) + 2 * (1 - u) * u * (p2 - p1) + u * u * (v1 - p2)) / span;
            // The ends are left out because on a key the left derivative is that key's own, which
            // need not be the slope of the segment after it.
            if (i > 0 && i < 20) {
                EXPECT_NEAR(curve->EvaluateLeftDerivative(Sec(t0 + u * span)), slope, 1e-4) << u;
            }
        }
    }
    // On a key the derivatives are the key's own.
    EXPECT_EQ(curve->EvaluateLeftDerivative(Sec(1.5)), curve->KeyGetLeftDerivative(1));
    EXPECT_EQ(curve->EvaluateRightDerivative(Sec(1.5)), curve->KeyGetRightDerivative(1));
}

TEST_F(KFCurveTest, WeightedSegmentsMatchADoubleSolve)
{
    struct Case
    {
        float mRight;
        float mLeft;
    };
    const Case cases[] = {{1.0f / 3.0f, 1.0f / 3.0f}, {0.1f, 0.8f}, {0.9f, 0.05f}, {0.99f, 0.99f}, {0.02f, 0.02f}};
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, 0, kCubicUser, 4.0f, -2.0f}, {2, 1, kCubicUser}});
        curve->KeySetRightTangeantWeight(0, c.mRight);
        curve->KeySetLeftTangeantWeight(1, c.mLeft);
        // The weights are read back from the keys instead of the table, so rounding done when they
        // are stored enters the reference too.
        double wR = curve->KeyGetRightTangeantWeight(0), wL = curve->KeyGetLeftTangeantWeight(1);
        for (int i = 1; i < 20; ++i) {
            double u = i / 20.0;
            // A weighted segment is solved in two steps: find the parameter at which the time
            // Bezier reaches u, then take the value Bezier there. The value handles are weight *
            // slope * span, so with weights of one third they sit at 8 / 3 and 1 + 4 / 3.
            double sigma = DoubleWarpInverse(u, wR, wL);
            double expected = DoubleBezier(0, wR * 4 * 2, 1 - wL * -2 * 2, 1, sigma);
            float value = curve->Evaluate(Sec(2 * u));
            EXPECT_NEAR(value, expected, 2e-3) << c.mRight << "," << c.mLeft << " u=" << u;
        }
    }
    // A warp this skewed is not solved within the 15 secant steps near the start, but the value stays inside the
    // control polygon's range.
    KFCurve* skewed = Build({{0, 0, kCubicUser, 4.0f, -2.0f}, {2, 1, kCubicUser}});
    skewed->KeySetRightTangeantWeight(0, 0.0001f);
    skewed->KeySetLeftTangeantWeight(1, 0.99f);
    for (int i = 0; i <= 20; ++i) {
        float value = skewed->Evaluate(Sec(i / 10.0));
        // The control values are 0, 0.0008, 1 + 0.99 * 4 = 4.96 and 1. A Bezier stays within the
        // range of its control points for a parameter between 0 and 1, so the bounds hold even
        // when the time is not solved exactly.
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f + 0.99f * 4.0f) << i << " " << value;
    }
    // Weights of one third give the plain segment.
    KFCurve* plain = Build({{0, 0, kCubicUser, 4.0f, -2.0f}, {2, 1, kCubicUser}});
    KFCurve* weighted = Build({{0, 0, kCubicUser | KFCURVE_WEIGHTED_ALL, 4.0f, -2.0f}, {2, 1, kCubicUser}});
    for (int i = 0; i <= 40; ++i)
        EXPECT_NEAR(weighted->Evaluate(Sec(i / 20.0)), plain->Evaluate(Sec(i / 20.0)), 1e-6) << i;
}

TEST_F(KFCurveTest, WarpSolverFindsTheReversedParameter)
{
    const float third = 1.0f / 3.0f;
    for (float u : {0.1f, 0.5f, 0.9f}) {
        // With both weights at one third the time Bezier is the identity, so its parameter is u
        // itself. The solver returns 1 - u because CubicWarp counts the parameter from the far
        // end: 0.1 gives 0.9.
        float s = rtsec(&CubicWarp, 0.0f, 1.0f, u, third, third);
        EXPECT_NEAR(s, 1.0f - u, 1e-5) << u;
        EXPECT_NEAR(CubicWarp(s, u, third, third), 0.0f, 1e-5);
    }
}

TEST_F(KFCurveExtrapolationTest, ConstantHoldsTheEndValues)
{
    KFCurve* curve = Curve(KFCurve::eExtrapolationConstant, 0);
    EXPECT_EQ(curve->Evaluate(Sec(-50)), 0.0f);
    EXPECT_EQ(curve->Evaluate(Sec(50)), 1.0f);
    EXPECT_EQ(curve->KeyFindAll(Sec(50)), 2.0);
}

TEST_F(KFCurveExtrapolationTest, RepetitionWithCountTwo)
{
    // Two copies of the 2 s period cover -3 to 1 before the keys and 3 to 7 after them. Second 4.5
    // maps back to 2.5, while 7.5 is past the last copy and holds the end value.
    KFCurve* curve = Curve(KFCurve::eExtrapolationRepetition, 2);
    // t0 - 3P/2 equals t0 + P/2; t0 - 3P lies beyond the two copies.
    EXPECT_EQ(curve->Evaluate(Sec(-2)), curve->Evaluate(Sec(2)));
    EXPECT_EQ(curve->Evaluate(Sec(-5)), 0.0f);
    EXPECT_EQ(curve->Evaluate(Sec(5)), curve->Evaluate(Sec(1)));
    EXPECT_EQ(curve->Evaluate(Sec(4.5)), curve->Evaluate(Sec(2.5)));
    EXPECT_EQ(curve->Evaluate(Sec(7.5)), curve->Evaluate(Sec(3)));
    // A period boundary before the keys lands on tN, after them on t0.
    EXPECT_EQ(curve->KeyFindAll(Sec(-1)), 2.0);
    EXPECT_EQ(curve->KeyFindAll(Sec(5)), 0.0);
    // A count of zero makes no copies, so repetition acts like the constant type.
    KFCurve* zero = Curve(KFCurve::eExtrapolationRepetition, 0);
    EXPECT_EQ(zero->Evaluate(Sec(-0.5)), 0.0f);
    EXPECT_EQ(zero->Evaluate(Sec(3.5)), 1.0f);
}

TEST_F(KFCurveExtrapolationTest, MirrorRepetition)
{
    // Offsets reach into the second copy, so the counts tried are endless or at least two. The
    // first copy on either side is reflected and the second runs forwards again: with d = 0.5,
    // second -1.5 matches 2.5 and second 5.5 matches 1.5.
    for (int count : {-1, 2, 5}) {
        KFCurve* curve = Curve(KFCurve::eExtrapolationMirrorRepetition, count);
        for (double d : {0.25, 0.5, 1.5}) {
            EXPECT_EQ(curve->Evaluate(Sec(1 - d)), curve->Evaluate(Sec(1 + d))) << count << " " << d;
            EXPECT_EQ(curve->Evaluate(Sec(1 - 2 - d)), curve->Evaluate(Sec(3 - d))) << count << " " << d;
            EXPECT_EQ(curve->Evaluate(Sec(3 + d)), curve->Evaluate(Sec(3 - d))) << count << " " << d;
            EXPECT_EQ(curve->Evaluate(Sec(3 + 2 + d)), curve->Evaluate(Sec(1 + d))) << count << " " << d;
        }
    }
}

TEST_F(KFCurveExtrapolationTest, RelativeRepetition)
{
    KFCurve* curve = Curve(KFCurve::eExtrapolationRelativeRepetition, -1);
    const float jump = 1.0f;
    for (double t : {0.5, 1.25, 2.5}) {
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(t + 2)), curve->Evaluate(Sec(t)) + jump) << t;
        // Twenty seconds are ten periods, so the jump between the end values is added ten times.
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(t + 20)), curve->Evaluate(Sec(t)) + 10 * jump) << t;
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(t - 2)), curve->Evaluate(Sec(t)) - jump) << t;
    }
    KFCurve* once = Curve(KFCurve::eExtrapolationRelativeRepetition, 1);
    // With one copy the curve holds beyond it at a shifted end value: 0 - 1 before the keys and 1
    // + 1 after them.
    EXPECT_FLOAT_EQ(once->Evaluate(Sec(-2)), -1.0f);
    EXPECT_FLOAT_EQ(once->Evaluate(Sec(-50)), -1.0f);
    EXPECT_FLOAT_EQ(once->Evaluate(Sec(50)), 2.0f);
}

TEST_F(KFCurveExtrapolationTest, KeepSlope)
{
    KFCurve* forever = Curve(KFCurve::eExtrapolationKeepSlope, -1);
    float right = forever->KeyGetRightDerivative(0);
    float left = forever->KeyGetLeftDerivative(2);
    // The curve leaves the keys on a straight line with the slope of the end key. Second 0 is 1 s
    // before the first key and second 5 is 2 s after the last.
    EXPECT_FLOAT_EQ(forever->Evaluate(Sec(0)), 0.0f - right);
    EXPECT_FLOAT_EQ(forever->Evaluate(Sec(-99)), 0.0f - right * 100);
    EXPECT_FLOAT_EQ(forever->Evaluate(Sec(5)), 1.0f + left * 2);
    KFCurve* none = Curve(KFCurve::eExtrapolationKeepSlope, 0);
    EXPECT_EQ(none->Evaluate(Sec(-5)), 0.0f);
    EXPECT_EQ(none->Evaluate(Sec(9)), 1.0f);
    KFCurve* once = Curve(KFCurve::eExtrapolationKeepSlope, 1);
    // The count limits the line to that many periods. Half a second before zero is 1.5 s out and
    // still on it; at -50 the value stays where one period of 2 s ended.
    EXPECT_FLOAT_EQ(once->Evaluate(Sec(-0.5)), -right * 1.5f);
    EXPECT_FLOAT_EQ(once->Evaluate(Sec(-50)), -right * 2);
    EXPECT_FLOAT_EQ(once->Evaluate(Sec(50)), 1.0f + left * 2);
}

TEST_F(KFCurveExtrapolationTest, ExtremeTimesAndCountsStayDefined)
{
    // The outermost ticks make a plain signed subtraction from a key time overflow, and the
    // largest counts do the same when multiplied by keys or periods. Values must stay finite and
    // indices within half a key of the range 0 to 2.
    const ZozTime times[] = {ZozTime(LLONG_MIN), ZozTime(LLONG_MIN + 1), Sec(-1e9),         Sec(0.999), Sec(2),
                             Sec(1e9),           ZozTime(LLONG_MAX - 1), ZozTime(LLONG_MAX)};
    for (int type = 0; type <= 6; ++type) {
        for (int count : {0, 1, 2, -1, -5, INT_MAX, INT_MIN}) {
            KFCurve* curve = Curve(type, count);
            for (ZozTime t : times) {
                int hint = 1;
                float value = curve->Evaluate(t, &hint);
                EXPECT_TRUE(std::isfinite(value)) << type << " " << count << " " << t.Get();
                double index = curve->KeyFindAll(t);
                EXPECT_TRUE(index >= -0.5 && index <= 2.5) << type << " " << count << " " << t.Get();
                // The results of the derivative, count and mapping calls are not compared; these
                // calls are there to run through the same extreme inputs.
                curve->EvaluateLeftDerivative(t);
                curve->EvaluateRightDerivative(t);
            }
            curve->KeyGetCountAll();
            int region = 0;
            for (int index : {INT_MIN, -1, 0, 5, INT_MAX})
                curve->MapIndexAll(index, region);
        }
    }
    // Keys at both ends of the tick range: a period that does not fit 64 bits.
    KFCurve* wide = NewCurve();
    wide->KeyAppendFast(ZozTime(-LLONG_MAX), 0.0f);
    wide->KeyAppendFast(ZozTime(LLONG_MAX), 1.0f);
    for (int type = 1; type <= 5; ++type) {
        wide->SetPreExtrapolation(type);
        wide->SetPostExtrapolation(type);
        wide->SetPreExtrapolationCount(-1);
        wide->SetPostExtrapolationCount(-1);
        for (ZozTime t : times)
            EXPECT_TRUE(std::isfinite(wide->Evaluate(t))) << type << " " << t.Get();
    }
}

TEST_F(KFCurveTest, CountAllAndIndexMapping)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}});
    curve->SetPreExtrapolation(KFCurve::eExtrapolationRepetition);
    curve->SetPreExtrapolationCount(2);
    curve->SetPostExtrapolation(KFCurve::eExtrapolationConstant);
    curve->SetPostExtrapolationCount(1);
    // Two copies of three keys are added before the keys. Constant extrapolation adds none,
    // although its count is 1.
    EXPECT_EQ(curve->KeyGetCountAll(), 3 + 2 * 3);
    struct Case
    {
        int mIndex;
        int mRegion;
        int mKey;
    };
    // Regions run from 0, before the copies, through 1 for the copies in front, 2 for the keys and
    // 3 for the copies behind, to 4 beyond them. In this mapping a copy takes two indices, not
    // three, because neighbours share their boundary key. The front copies thus fill 0 to 3, and
    // the real keys start at 4.
    const Case repeat[] = {{-1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {3, 1, 1}, {4, 2, 0},
                           {6, 2, 2},  {7, 3, 2}, {8, 3, 2}, {9, 4, 2}};
    for (const Case& c : repeat) {
        int region = -1;
        EXPECT_EQ(curve->MapIndexAll(c.mIndex, region), c.mKey) << c.mIndex;
        EXPECT_EQ(region, c.mRegion) << c.mIndex;
    }
    // Mirrored copies run backwards next to the keys and forwards beyond them.
    curve->SetPreExtrapolation(KFCurve::eExtrapolationMirrorRepetition);
    curve->SetPostExtrapolation(KFCurve::eExtrapolationMirrorRepetition);
    curve->SetPostExtrapolationCount(2);
    // The two front copies read 0, 1 and then 2, 1 before the keys start at index 4. Behind the
    // keys the order is 1, 0 and then 1, 2.
    const Case mirror[] = {{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 1},  {4, 2, 0},
                           {7, 3, 1}, {8, 3, 0}, {9, 3, 1}, {10, 3, 2}, {11, 4, 2}};
    for (const Case& c : mirror) {
        int region = -1;
        EXPECT_EQ(curve->MapIndexAll(c.mIndex, region), c.mKey) << c.mIndex;
        EXPECT_EQ(region, c.mRegion) << c.mIndex;
    }
}

TEST_F(KFCurveTest, HintMakesSequentialEvaluationCheap)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 1000; ++i)
        curve->KeyAppendFast(Sec(i), float(i % 7));
    // The hint is updated by each call to the key that ends the segment, so the next call can
    // begin there. Equal results with and without it show that it guides the search but never
    // decides the value.
    int hint = 0;
    for (int i = 0; i < 999; ++i) {
        float a = curve->Evaluate(Sec(i + 0.5), &hint);
        float b = curve->Evaluate(Sec(i + 0.5));
        ASSERT_EQ(a, b) << i;
        ASSERT_EQ(hint, i + 1);
    }
}

TEST_F(KFCurveTest, EvaluateAgreesWithTheFractionalIndex)
{
    // Every tangent mode on both sides of a segment, so the direct path and the general one meet.
    const int modes[] = {kCubicAuto | KFCURVE_GENERIC_TIME_INDEPENDENT,
                         kCubicAuto,
                         kCubicAuto | KFCURVE_GENERIC_CLAMP,
                         kCubicAuto | KFCURVE_GENERIC_CLAMP_PROGRESSIVE,
                         kCubicUser,
                         kCubicUser | KFCURVE_GENERIC_BREAK,
                         KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB,
                         kLinear,
                         kConstant,
                         kCubicUser | KFCURVE_WEIGHTED_ALL};
    for (int first : modes) {
        for (int second : modes) {
            KFCurve* curve = NewCurve();
            const float values[] = {0.0f, 2.0f, 1.0f, 1.0f, 3.0f};
            const float autos[] = {0.0f, 0.005f, 40.0f, -700.0f, 0.0f};
            for (int i = 0; i < 5; ++i) {
                // The two modes alternate along the keys, so a pair is met in both orders within
                // one curve.
                int flags = i % 2 ? second : first;
                // The time gaps are uneven and the third segment is flat, which stops the two
                // routes from agreeing just because the curve is regular. The data values include
                // -700, which as an auto value lies in the overshoot zone.
                KFCurveKey key(Sec(i * 0.7 + (i > 2 ? 0.3 : 0.0)), values[i], flags, autos[i], autos[4 - i]);
                if (flags & KFCURVE_TANGEANT_TCB)
                    key.mData[2] = 0.25f;
                curve->KeyAdd(key.mTime, key);
            }
            // The samples run from -0.833 to 3.332 s while the keys end at 3.1 s, so both outer
            // sides are covered as well.
            for (int j = -10; j <= 40; ++j) {
                ZozTime t = Sec(j * 0.0833);
                int hint = 0;
                double index = curve->KeyFindAll(t, &hint);
                float expected = curve->EvaluateIndex(index);
                int other = 0;
                float value = curve->Evaluate(t, &other);
                // NaN never equals itself, so it needs a check of its own before the exact
                // comparison.
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(value));
                } else {
                    EXPECT_EQ(value, expected) << first << " " << second << " @" << j;
                }
                EXPECT_EQ(other, hint);
            }
        }
    }
}

TEST_F(KFCurveTest, WeightedDerivativeMatchesTheSlopeOfTheValues)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 4.0f, -2.0f}, {2, 1, kCubicUser}});
    curve->KeySetRightTangeantWeight(0, 0.2f);
    curve->KeySetLeftTangeantWeight(1, 0.6f);
    const double h = 1e-3;
    for (int i = 2; i < 19; ++i) {
        double t = i / 10.0;
        // The central difference divides float values by 0.002, which magnifies their rounding 500
        // times. That is why the tolerance is loose and grows with the slope.
        double numeric = (curve->Evaluate(Sec(t + h)) - curve->Evaluate(Sec(t - h))) / (2 * h);
        EXPECT_NEAR(curve->EvaluateLeftDerivative(Sec(t)), numeric, 2e-2 * (1 + std::fabs(numeric))) << t;
        EXPECT_EQ(curve->EvaluateRightDerivative(Sec(t)), curve->EvaluateLeftDerivative(Sec(t)));
    }
}
