/*
 * Exercises keying through a candidate, a time and value held by the curve until CandidateKey
 * turns it into a key. CandidateSet stores a chosen value, while CandidateEvaluate stores the
 * curve's own value at that time; a successful CandidateKey uses the candidate up. The tests cover
 * which flags and data the key receives, when an existing key is changed instead of a new one
 * added, and what happens to the shape and slopes around it. KeyInsert is checked as the direct
 * way to add a key on the curve.
 */
#include "kfcurve_fixture.h"

using namespace zudavi;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicTCB;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

namespace {

// Passed as the time argument in every CandidateKey call here, so these tests never vary it.
const ZozTime kNone = ZozTime(ZozTime::sInfinite);

// The largest difference between two curves over [from, to] in 1000 steps.
float MaxDifference(KFCurve* a, KFCurve* b, double from, double to)
{
    float worst = 0.0f;
    // The bound is inclusive, giving 1001 samples with both ends among them. A difference that
    // lies between two samples is not seen.
    for (int i = 0; i <= 1000; ++i) {
        ZozTime t = Sec(from + (to - from) * i / 1000.0);
        worst = std::max(worst, std::fabs(a->Evaluate(t) - b->Evaluate(t)));
    }
    return worst;
}

} // namespace

TEST_F(KFCurveTest, KeyingOnAnEmptyCurveUsesTheNewKeyAttribute)
{
    struct Case
    {
        unsigned mInterpolation;
        unsigned mMode;
        unsigned mContinuity;
        int mFlags;
        float mData0;
        float mData1;
    };
    // For auto tangents, flat continuity adds the bit 0x800 and puts 100 in mData[0]. For TCB the
    // flags stay 0x208 and the continuity shows only in the data: -1 in mData[1] for break, 1 in
    // mData[0] for flat.
    const Case cases[] = {
        {KFCURVE_INTERPOLATION_LINEAR, KFCURVE_TANGEANT_USER, 0, 0x404, 0, 0},
        {KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_AUTO, 0, 0x2108, 0, 0},
        {KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_AUTO, KFCurve::eContinuityFlat, 0x2908, 100, 0},
        {KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER, 0, 0x408, 0, 0},
        {KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_TCB, 0, 0x208, 0, 0},
        {KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_TCB, KFCurve::eContinuityBreak, 0x208, 0, -1},
        {KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_TCB, KFCurve::eContinuityFlat, 0x208, 1, 0},
    };
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        // Without a candidate there is nothing to key, so the call fails and must leave the curve
        // empty for the count of 1 below to hold.
        EXPECT_FALSE(curve->CandidateKey(nullptr, c.mInterpolation, c.mMode, c.mContinuity, true, kNone, 0.0));
        curve->CandidateSet(Sec(1), 2.5);
        EXPECT_TRUE(curve->IsCandidate());
        ASSERT_TRUE(curve->CandidateKey(nullptr, c.mInterpolation, c.mMode, c.mContinuity, true, kNone, 0.0));
        EXPECT_FALSE(curve->IsCandidate());
        ASSERT_EQ(curve->KeyGetCount(), 1);
        EXPECT_EQ(curve->KeyGetTime(0), Sec(1));
        EXPECT_EQ(curve->KeyGetValue(0), 2.5f);
        KFCurveKey key = curve->KeyGet(0);
        EXPECT_EQ(key.mFlags, c.mFlags) << std::hex << c.mInterpolation << " " << c.mMode << " " << c.mContinuity;
        EXPECT_EQ(key.mData[0], c.mData0) << std::hex << c.mMode << " " << c.mContinuity;
        EXPECT_EQ(key.mData[1], c.mData1) << std::hex << c.mMode << " " << c.mContinuity;
    }
}

TEST_F(KFCurveTest, KeyingAnExistingKeyWithAndWithoutOverride)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 1, 1}, {1, 1, kLinear}, {2, 0, kCubicUser}});
    curve->CandidateSet(Sec(1), 4.0);
    // Override is false, so only the value changes from 1 to 4; the key stays linear although
    // cubic auto is requested.
    ASSERT_TRUE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_AUTO, 0, false, kNone, 0));
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetValue(1), 4.0f);
    EXPECT_EQ(curve->KeyGetFlags(1), kLinear);

    // Within half an interval the nearest key is keyed and moved to the candidate time.
    curve->CandidateSet(Sec(1.3), 5.0);
    // The candidate lies 0.3 of the way from key 1 to key 2, inside the limit of 0.5, so key 1
    // moves from 1 s to 1.3 s and the count stays at 3. Override is true this time, so the key
    // also becomes cubic user.
    ASSERT_TRUE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER, 0, true, kNone, 0.5));
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(1.3));
    EXPECT_EQ(curve->KeyGetValue(1), 5.0f);
    // Bits outside 0x7F0E are left out of the comparison.
    EXPECT_EQ(curve->KeyGetFlags(1) & 0x7F0E, kCubicUser);

    // Insert continuity never changes an existing key.
    curve->CandidateSet(Sec(2), 9.0);
    // A key already sits at 2 s, so the call reports failure and the candidate value 9 is not
    // written.
    EXPECT_FALSE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER,
                                     KFCurve::eContinuityInsert, true, kNone, 0.0));
    EXPECT_EQ(curve->KeyGetValue(2), 0.0f);
    EXPECT_EQ(curve->KeyGetCount(), 3);
}

TEST_F(KFCurveTest, OverrideKeepsTheBitsOutsideTheMask)
{
    const int kept = KFCURVE_SELECT_POINT | KFCURVE_TANGEANT_SHOW_BOTH | KFCURVE_GENERIC_CLAMP;
    KFCurve* curve = Build({{0, 0, kCubicUser | kept}, {1, 1}});
    curve->CandidateSet(Sec(0), 1.0);
    ASSERT_TRUE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_LINEAR, 0, 0, true, kNone, 0.0));
    // The mask keeps selection and clamp but not the tangent mode or the visibility.
    EXPECT_EQ(curve->KeyGetFlags(0), KFCURVE_INTERPOLATION_LINEAR | KFCURVE_SELECT_POINT);
}

TEST_F(KFCurveTest, FlatContinuityGivesZeroSlopesAtTheNewKey)
{
    // Both keys lie on a line of slope 1 and the candidate is on it too, so zero slopes at the new
    // key can only come from the flat continuity.
    KFCurve* curve = Build({{0, 0, kCubicUser, 1, 1}, {2, 2, kCubicUser, 1, 1}});
    curve->CandidateSet(Sec(1), 1.0);
    ASSERT_TRUE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER,
                                    KFCurve::eContinuityFlat, true, kNone, 0.0));
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), 0.0f);
    EXPECT_EQ(curve->KeyGetRightDerivative(1), 0.0f);
    // The neighbours keep their slopes.
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(0), 1.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(2), 1.0f);
}

TEST_F(KFCurveTest, InsertContinuityLeavesTheCurveUnchanged)
{
    struct Case
    {
        const char* mName;
        bool mWeighted;
        bool mBreak;
        double mSeconds;
    };
    // All times fall between key 0 at 0 s and key 1 at 2 s, so the new key gets index 1 in each
    // case. The early and late weighted cases put it close to either end of the segment.
    const Case cases[] = {{"plain", false, false, 0.8},         {"weighted", true, false, 0.8},
                          {"weighted early", true, false, 0.2}, {"weighted late", true, false, 1.9},
                          {"broken", false, true, 1.2},         {"broken weighted", true, true, 0.7}};
    for (const Case& c : cases) {
        // Continuous user tangents: the left slope of key 1 (stored on key 0) equals its right one.
        const int mode = c.mBreak ? kCubicUser | KFCURVE_GENERIC_BREAK : kCubicUser;
        // A broken key may leave at 0.5 after arriving at -1; an unbroken one has to use -1 on
        // both sides.
        const float right1 = c.mBreak ? 0.5f : -1.0f;
        // Keying changes the curve in place, so an identical second one is kept as the reference.
        KFCurve* reference = Build({{0, 0, mode, 2, -1}, {2, 1, mode, right1, 0}, {3, 0, mode}});
        KFCurve* curve = Build({{0, 0, mode, 2, -1}, {2, 1, mode, right1, 0}, {3, 0, mode}});
        if (c.mWeighted) {
            for (KFCurve* each : {reference, curve}) {
                // The two weights differ, so the segment is not symmetric and swapping its sides
                // would show up as a change of shape.
                each->KeySetRightTangeantWeight(0, 0.6f);
                each->KeySetLeftTangeantWeight(1, 0.15f);
                each->KeySetTangeantWeightMode(0, KFCURVE_WEIGHTED_ALL);
            }
        }
        // Takes the candidate value from the curve itself. With CandidateSet and another value,
        // the new key would pull the curve away from the reference.
        curve->CandidateEvaluate(Sec(c.mSeconds));
        ASSERT_TRUE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER,
                                        KFCurve::eContinuityInsert, true, kNone, 0.0))
            << c.mName;
        EXPECT_EQ(curve->KeyGetTime(1), Sec(c.mSeconds));
        ASSERT_EQ(curve->KeyGetCount(), 4) << c.mName;
        // Sampling starts half a second before the first key and ends half a second after the
        // last, so values outside the keys are compared too. The tolerance allows for small
        // numeric differences, not for a visible change.
        EXPECT_LT(MaxDifference(reference, curve, -0.5, 3.5), 2e-3f) << c.mName;
    }
}

TEST_F(KFCurveTest, KeyInsertKeepsTheValueAndReturnsTheIndex)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 1, 1}, {1, 1, kCubicUser, 1, 1}, {2, 0, kCubicUser}});
    // Read before the insertion, since afterwards the new key itself decides the value at this
    // time.
    float before = curve->Evaluate(Sec(0.5));
    EXPECT_EQ(curve->KeyInsert(Sec(0.5)), 1);
    ASSERT_EQ(curve->KeyGetCount(), 4);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(0.5));
    EXPECT_EQ(curve->KeyGetValue(1), before);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(0), 1.0f);

    // The earlier insertion moved the key at 1 s from index 1 to 2. Inserting at its time returns
    // that index and adds nothing.
    EXPECT_EQ(curve->KeyInsert(Sec(1)), 2);
    EXPECT_EQ(curve->KeyGetCount(), 4);
    // Past the last key the new one goes to the end: four keys before, so index 4. An empty curve
    // gives index 0.
    EXPECT_EQ(curve->KeyInsert(Sec(5)), 4);
    EXPECT_EQ(NewCurve()->KeyInsert(Sec(5)), 0);
}

TEST_F(KFCurveTest, CandidateEvaluateIsAOneEntryCache)
{
    KFCurve* curve = NewCurve();
    curve->SetValue(2.0f);
    EXPECT_EQ(curve->CandidateEvaluate(Sec(1)), 2.0);
    curve->SetValue(3.0f);
    // The time matches the stored candidate, so the old 2.0 comes back even though the curve is
    // now at 3. SetValue does not end the candidate; asking for another time evaluates again and
    // replaces it.
    EXPECT_EQ(curve->CandidateEvaluate(Sec(1)), 2.0);
    EXPECT_EQ(curve->CandidateEvaluate(Sec(2)), 3.0);
    EXPECT_EQ(curve->CandidateGetTime(), Sec(2));
    // Any completed batch of key changes ends the candidate.
    curve->KeyAdd(Sec(0));
    EXPECT_FALSE(curve->IsCandidate());
}

TEST_F(KFCurveTest, KeyingKeepsTheNeighbourTangents)
{
    struct Case
    {
        const char* mName;
        double mSeconds;
        int mIndex;
    };
    // mIndex is where the new key lands among the keys at 0, 1, 2 and 3 s.
    const Case cases[] = {{"before the first key", -1.0, 0}, {"inside", 1.5, 2}, {"after the last key", 4.0, 4}};
    // Broken keys hold separate left and right slopes, so a change to one side cannot be hidden by
    // the other.
    const int broken = kCubicUser | KFCURVE_GENERIC_BREAK;
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, 0, broken, 1, 2}, {1, 3, broken, -1, 0.5f}, {2, 1, broken, 2, -2}, {3, 0, broken}});
        float rights[4], lefts[4];
        for (int i = 0; i < 4; ++i) {
            // Slopes are recorded before keying, under the original indices.
            rights[i] = curve->KeyGetRightDerivative(i);
            lefts[i] = curve->KeyGetLeftDerivative(i);
        }
        curve->CandidateSet(Sec(c.mSeconds), 7.0);
        ASSERT_TRUE(curve->CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER, 0, true, kNone, 0))
            << c.mName;
        // Five keys are needed before the loop below may read up to index 4.
        ASSERT_EQ(curve->KeyGetCount(), 5);
        EXPECT_EQ(curve->KeyGetValue(c.mIndex), 7.0f) << c.mName;
        for (int i = 0; i < 4; ++i) {
            // Maps an original index to its place after the insertion: with the new key at 2, keys
            // 0 and 1 stay while 2 and 3 become 3 and 4.
            int now = i < c.mIndex ? i : i + 1;
            // The outer sides of the neighbours never change; the sides facing the new key keep their slopes
            // except at the curve's ends, where a one-sided key has a single slope.
            if (now != c.mIndex - 1 || now == 3) {
                EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(now), lefts[i]) << c.mName << " key " << i;
            }
            if (now != c.mIndex + 1 || now == 1) {
                EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(now), rights[i]) << c.mName << " key " << i;
            }
        }
    }
}
