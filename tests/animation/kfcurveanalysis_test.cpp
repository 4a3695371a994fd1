/*
 * Checks the queries that inspect a curve without keying it: guessed sampling period, key spacing,
 * peaks inside a segment, keys within a value range, lock and plot state, and the storage check.
 * Each test builds small curves through the fixture, and the expected results follow from the key
 * times, values and slopes given there. Keys built without an interpolation count as pure cubic
 * auto, which several of the expectations rest on.
 */
#include "kfcurve_fixture.h"

using namespace zudavi;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

namespace {

void AppendLinear(KFCurve* curve, int64_t ticks)
{
    // The value stays zero because the spacing test depends only on key times and interpolation.
    KFCurveKey key(ZozTime(ticks), 0.0f, kLinear);
    curve->KeyAdd(key.mTime, key);
}

} // namespace

TEST_F(KFCurveTest, GuessWasDataReadsSpacingAndInterpolations)
{
    struct Case
    {
        int64_t mGap;
        int mExpected;
    };
    // One gap out of nine differs from 40 ticks. A difference of one tick either way still gives
    // 2, while two ticks lower the answer to 1.
    for (const Case& c : {Case{40, 2}, Case{41, 2}, Case{39, 2}, Case{42, 1}, Case{38, 1}}) {
        KFCurve* curve = NewCurve();
        int64_t t = 0;
        // The increment runs after ++i, so the odd gap lies between keys 4 and 5: with 41 they sit
        // at 160 and 201.
        for (int i = 0; i < 10; ++i, t += i == 5 ? c.mGap : 40)
            AppendLinear(curve, t);
        ZozTime start, period;
        EXPECT_EQ(curve->GuessWasData(&start, &period), c.mExpected) << c.mGap;
        EXPECT_EQ(start, ZozTime(0));
        // The reported period is 40 in all five cases, so the odd gap does not shift it.
        EXPECT_EQ(period, ZozTime(40));
    }
    // One key that is not linear among linear ones is enough for 0, and so is a user tangent key
    // below. Curves with no key or a single key have no spacing to judge and give 1.
    KFCurve* mixed = Build({{0, 0, kLinear}, {1, 0}, {2, 0, kLinear}});
    EXPECT_EQ(mixed->GuessWasData(), 0);
    KFCurve* user = Build({{0, 0}, {1, 0, kCubicUser}});
    EXPECT_EQ(user->GuessWasData(), 0);
    EXPECT_EQ(NewCurve()->GuessWasData(), 1);
    EXPECT_EQ(Build({{0, 0}})->GuessWasData(), 1);
}

TEST_F(KFCurveTest, KeyGetPeriodsOverIntervals)
{
    ZozTime average, minimum, maximum;
    Build({{1, 0}})->KeyGetPeriods(average, minimum, maximum);
    // A single key has no interval, so minimum and average stay infinite and maximum stays zero.
    EXPECT_EQ(average, ZozTime(ZozTime::sInfinite));
    EXPECT_EQ(minimum, ZozTime(ZozTime::sInfinite));
    EXPECT_EQ(maximum, ZozTime(0));
    Build({{0, 0}, {1, 0}, {4, 0}})->KeyGetPeriods(average, minimum, maximum);
    // The gaps are 1 s and 3 s, which average to 2 s.
    EXPECT_EQ(average, Sec(2));
    EXPECT_EQ(minimum, Sec(1));
    EXPECT_EQ(maximum, Sec(3));
}

TEST_F(KFCurveTest, FindPeaksOnSymmetricAndMonotonicSegments)
{
    // Equal and opposite slopes: a symmetric hump, whose derivative has no square term.
    KFCurve* hump = Build({{0, 0, kCubicUser, 3, -3}, {1, 0, kCubicUser}});
    ZozTime first, second;
    // With u in seconds the segment is 3u - 3u², whose derivative 3 - 6u is zero at 0.5, where the
    // value is 0.75. ASSERT stops the test here because the outputs mean nothing without a peak.
    ASSERT_EQ(hump->FindPeaks(0, first, second), 1);
    EXPECT_EQ(first, Sec(0.5));
    float value = 0.0f, unused = 0.0f;
    ASSERT_EQ(hump->FindPeaks(0, value, unused), 1);
    EXPECT_FLOAT_EQ(value, hump->Evaluate(Sec(0.5)));
    EXPECT_GT(value, 0.0f);

    // Slopes of 1 over a rise of 1 in one second make a straight line, so the derivative never
    // reaches zero.
    KFCurve* rising = Build({{0, 0, kCubicUser, 1, 1}, {1, 1, kCubicUser}});
    EXPECT_EQ(rising->FindPeaks(0, first, second), 0);
    // Here the derivative is zero everywhere, which must not count as a peak.
    KFCurve* flat = Build({{0, 1, kCubicUser, 0, 0}, {1, 1, kCubicUser}});
    EXPECT_EQ(flat->FindPeaks(0, first, second), 0);

    // An S-shaped segment has a maximum and a minimum inside.
    KFCurve* wave = Build({{0, 0, kCubicUser, 6, 6}, {1, 0, kCubicUser}});
    ZozTime a, b;
    float va = 0.0f, vb = 0.0f;
    // The segment is 12u³ - 18u² + 6u, with its maximum near 0.21 s and its minimum near 0.79 s;
    // the peaks come back in time order.
    ASSERT_EQ(wave->FindPeaks(0, a, va, b, vb), 2);
    EXPECT_LT(a, b);
    EXPECT_GT(va, 0.0f);
    EXPECT_LT(vb, 0.0f);
    // Key 1 is the last one, so no segment starts there.
    EXPECT_EQ(wave->FindPeaks(1, a, b), 0);
}

TEST_F(KFCurveTest, ExtractKeysIndexClampsTheIndexRange)
{
    KFCurve* curve = Build({{0, 1}, {1, 5}, {2, 2}, {3, 9}});
    ZozArray<int> indices;
    // Indices -5 to 99 are cut to 0 to 3. Both value limits are inclusive: 1 and 5 are kept along
    // with 2, and only 9 is dropped.
    curve->ExtractKeysIndex(indices, -5, 99, 1.0, 5.0);
    ASSERT_EQ(indices.GetCount(), 3);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 2);
}

TEST_F(KFCurveTest, LocksWasDataAndPlotTests)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}});
    curve->SetLockedByProperty(true);
    EXPECT_TRUE(curve->IsLocked());
    EXPECT_TRUE(curve->IsLockedByProperty());
    EXPECT_FALSE(curve->IsLockedByLayer());
    curve->SetLockedByProperty(false);
    EXPECT_FALSE(curve->IsLocked());
    curve->SetWasData(7);
    EXPECT_EQ(curve->GetWasData(), 7);

    EXPECT_TRUE(curve->NormalsSeemsToComeFromAPlot());
    // One user tangent key rules out a plot, and so does having only one key.
    EXPECT_FALSE(Build({{0, 0}, {1, 1, kCubicUser}})->NormalsSeemsToComeFromAPlot());
    EXPECT_FALSE(Build({{0, 0}})->NormalsSeemsToComeFromAPlot());

    EXPECT_TRUE(curve->IsKeyInterpolationPureCubicAuto(0));
    EXPECT_TRUE(curve->IsKeyInterpolationPureCubicAuto(1));
    // The key is still cubic auto, but the slope value of 0.5 means it is no longer pure.
    KFCurve* nonzero = Build({{0, 0, zudavi_test::kCubicAuto, 0.5f}, {1, 1}});
    EXPECT_FALSE(nonzero->IsKeyInterpolationPureCubicAuto(0));
    EXPECT_FALSE(Build({{0, 0, kLinear}, {1, 1, kLinear}})->IsKeyInterpolationPureCubicAuto(0));
}

TEST_F(KFCurveTest, CheckCurveFollowsTheStorage)
{
    KFCurve* curve = NewCurve();
    EXPECT_TRUE(curve->CheckCurve());
    for (int i = 0; i < 100; ++i)
        curve->KeyAppendFast(Sec(i), 0.0f);
    EXPECT_TRUE(curve->CheckCurve());
    // Removing a long run from the middle leaves keys on both sides, so the check also covers
    // storage that has shrunk without being emptied.
    curve->Delete(10, 80);
    EXPECT_TRUE(curve->CheckCurve());
    curve->KeyClear();
    EXPECT_TRUE(curve->CheckCurve());
}
