/*
 * Tests how the slope on each side of a key is read and written for the constant, linear, user,
 * auto and TCB kinds, along with weights, velocities, clamping and Bezier handles. The data of a
 * key describes the span to its right: the first word is its own right slope, the second the left
 * slope of the next key, and weights and velocities are paired the same way. Setting the left side
 * of key 1 therefore changes the attribute of key 0. Attributes can be shared between keys, so
 * setters must split them before writing. TCB evaluation also depends on a process-wide mode,
 * which a test must switch back.
 */
#include "kfcurve_fixture.h"

#include "zudavi/animation/kfcurvesettings.h"

#include <limits>

using namespace zudavi;
using zudavi_test::kConstant;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicTCB;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

namespace {

// TCB keys carry a float bias in the third word.
void AddTCB(KFCurve& curve, double seconds, float value, float tension, float continuity, float bias)
{
    KFCurveKey key(Sec(seconds), value, kCubicTCB, tension, continuity);
    // Written by hand before KeyAdd, since the constructor call supplies only tension and
    // continuity.
    key.mData[2] = bias;
    curve.KeyAdd(key.mTime, key);
}

} // namespace

TEST_F(KFCurveTest, UserSlopesAndBezierHandles)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 2, 2}, {1, 1, kCubicUser, 2, 2}, {2, 0, kCubicUser, 2, 2}});
    EXPECT_EQ(curve->KeyGetRightDerivative(1), 2.0f);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), 2.0f);
    // A handle lies a third of the way along the span: 0 + 2 * 1 / 3 on the right of key 0, and 1
    // - 2 / 3 on the left of key 1.
    EXPECT_FLOAT_EQ(curve->KeyGetRightBezierTangeant(0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftBezierTangeant(1), 1.0f - 2.0f / 3.0f);
    // The last key has no span to its right, so its handle is its own value.
    EXPECT_EQ(curve->KeyGetRightBezierTangeant(2), 0.0f);

    // Setting a handle inverts the rule: the slope is 3 * (0.5 - 0) / 1 = 1.5. For the left handle
    // of key 2 below it is 3 * (0 - 0.25) / 1 = -0.75.
    curve->KeySetRightBezierTangeant(0, 0.5f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(0), 1.5f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightBezierTangeant(0), 0.5f);
    curve->KeySetLeftBezierTangeant(2, 0.25f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(2), -0.75f);
}

TEST_F(KFCurveTest, LinearSlopesOnBothSides)
{
    KFCurve* curve = Build({{0, 0, kLinear}, {2, 4, kLinear}});
    EXPECT_EQ(curve->KeyGetRightDerivative(0), 2.0f);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), 2.0f);
    // Keys at either end use the slope of their only span, (4 - 0) / (2 - 0) = 2, for the side
    // without a neighbour as well.
    EXPECT_EQ(curve->KeyGetLeftDerivative(0), 2.0f);
    EXPECT_EQ(curve->KeyGetRightDerivative(1), 2.0f);
    // With no neighbour at all the slopes are 0 and the handle falls back to the key's value.
    KFCurve* single = Build({{0, 3, kLinear}});
    EXPECT_EQ(single->KeyGetRightDerivative(0), 0.0f);
    EXPECT_EQ(single->KeyGetLeftDerivative(0), 0.0f);
    EXPECT_EQ(single->KeyGetRightBezierTangeant(0), 3.0f);
}

TEST_F(KFCurveTest, ClampedAutoKeyHasFlatTangents)
{
    const int clamped = kCubicAuto | KFCURVE_GENERIC_CLAMP;
    // Key 1 is only 0.00005 away from its left neighbour but almost 2 away from the right one.
    // Without a break, closeness on one side flattens both.
    KFCurve* curve = Build({{0, 1.0f, kCubicAuto}, {1, 1.00005f, clamped}, {2, 3.0f, kCubicAuto}});
    bool left = false, right = false;
    curve->IsClamped(1, left, right);
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), 0.0f);
    EXPECT_EQ(curve->KeyGetRightDerivative(1), 0.0f);

    // With the break flag the sides are judged apart, so only the left one, near its neighbour,
    // goes flat.
    KFCurve* broken = Build({{0, 1.0f, kCubicAuto}, {1, 1.00005f, clamped | KFCURVE_GENERIC_BREAK}, {2, 3.0f}});
    broken->IsClamped(1, left, right);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
    EXPECT_EQ(broken->KeyGetLeftDerivative(1), 0.0f);
    EXPECT_NE(broken->KeyGetRightDerivative(1), 0.0f);

    KFCurve* unclamped = Build({{0, 1.0f, kCubicAuto}, {1, 1.00005f, kCubicAuto}, {2, 3.0f}});
    // left still holds true from the call before, so this also checks that IsClamped clears its
    // outputs.
    unclamped->IsClamped(1, left, right);
    EXPECT_FALSE(left || right);
}

// An auto value slides the slope between the two neighbour slopes: 0 gives the mean (1 + 2) / 2 =
// 1.5, 100 the slope of the key's own side, -100 that of the opposite side.
TEST_F(KFCurveTest, AutoTangentsFollowTheirAutoValue)
{
    // Slopes to the neighbours: 1 on the left, 2 on the right.
    struct Case
    {
        int mFlags;
        float mAuto;
        float mRight;
    };
    const Case cases[] = {
        {kCubicAuto, 0.0f, 1.5f},   // mean
        {kCubicAuto, 100.0f, 2.0f}, // own side
        {kCubicAuto, -100.0f, 1.0f},
        {kCubicAuto | KFCURVE_GENERIC_TIME_INDEPENDENT, 0.0f, 1.5f}, // chord over both neighbours
    };
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, 0, kCubicAuto}, {1, 1, c.mFlags, c.mAuto}, {2, 3, kCubicAuto}});
        EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(1), c.mRight) << c.mFlags << " " << c.mAuto;
        EXPECT_FLOAT_EQ(curve->KeyGetRightAuto(1), c.mAuto);
    }
    KFCurve* curve = Build({{0, 0, kCubicAuto}, {1, 1, kCubicAuto}, {2, 3, kCubicAuto}});
    // An auto key stores no slope, so the setter turns the wanted slope into an auto value. A
    // right slope of 2 equals that side's own slope, hence 100; a left slope of 1 likewise gives
    // 100 below.
    curve->KeySetRightDerivative(1, 2.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightAuto(1), 100.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(1), 2.0f);
    curve->KeySetLeftDerivative(1, 1.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftAuto(1), 100.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), 1.0f);
}

TEST_F(KFCurveTest, LeftAutoAfterLinearAndConstantKeys)
{
    KFCurve* linear = Build({{0, 0, kLinear}, {1, 1, kCubicAuto}});
    // A linear key before it makes the auto key follow the straight span fully, while a constant
    // one gives a flat entry.
    EXPECT_EQ(linear->KeyGetLeftAuto(1), 100.0f);
    KFCurve* constant = Build({{0, 0, kConstant}, {1, 1, kCubicAuto}});
    EXPECT_EQ(constant->KeyGetLeftAuto(1), 0.0f);
    EXPECT_EQ(constant->KeyGetLeftDerivative(1), 0.0f);
}

TEST_F(KFCurveTest, ZeroTCBKeyTakesTheMeanSlope)
{
    KFCurve* curve = NewCurve();
    AddTCB(*curve, -2, -2, 0, 0, 0);
    AddTCB(*curve, 0, 0, 0, 0, 0);
    AddTCB(*curve, 2, 2, 0, 0, 0);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), 1.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(1), 1.0f);
    // Tension 1 flattens both sides.
    KFCurve* tense = NewCurve();
    AddTCB(*tense, -2, -2, 0, 0, 0);
    // Tension scales the tangents by 1 - tension, so 1 leaves nothing on either side.
    AddTCB(*tense, 0, 0, 1, 0, 0);
    AddTCB(*tense, 2, 2, 0, 0, 0);
    EXPECT_FLOAT_EQ(tense->KeyGetRightDerivative(1), 0.0f);
    EXPECT_FLOAT_EQ(tense->KeyGetLeftDerivative(1), 0.0f);
}

TEST_F(KFCurveTest, TCBSwitchOnTheLastKeyTerminates)
{
    KFCurve* curve = NewCurve();
    // Slopes 1 in and 3 out; continuity 0.5 makes the two sides differ.
    AddTCB(*curve, -2, -2, 0, 0, 0);
    AddTCB(*curve, 0, 0, 0, 0.5f, 0);
    AddTCB(*curve, 2, 6, 0, 0, 0);
    EXPECT_FALSE(KFCURVE_GetTCB4051EvalMode());
    // Continuity 0.5 weighs the neighbour slopes 0.25 and 0.75: 0.25 * 1 + 0.75 * 3 = 2.5 on the
    // left, and 0.75 * 1 + 0.25 * 3 = 1.5 on the right.
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), 2.5f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(1), 1.5f);
    KFCURVE_SetTCB4051EvalMode(true);
    // In this mode the left side takes the value of the right side.
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), 1.5f);
    // The last key has no right side: it keeps its incoming tangent.
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(2), 3.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(2), 3.0f);
    // The mode is process-wide and would alter later TCB tests. The checks above do not abort on
    // failure, so this line is still reached.
    KFCURVE_SetTCB4051EvalMode(false);
}

TEST_F(KFCurveTest, StoredWeightsAreLimited)
{
    struct Case
    {
        float mWeight;
        short mStored;
    };
    // Stored as weight * 9999, cut to an integer and kept within 1 to 9899. 0.5 gives 4999.5 and
    // so 4999; 0.995 would be 9949 and is held at 9899; 0.00005 would be 0 and is raised to 1.
    // Negative weights and NaN also become 1.
    const Case cases[] = {
        {0.995f, 9899}, {0.00005f, 1}, {0.5f, 4999}, {1.0f / 3.0f, 3333}, {std::numeric_limits<float>::quiet_NaN(), 1},
        {-3.0f, 1}};
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, 0, kCubicUser | KFCURVE_WEIGHTED_RIGHT}, {1, 1, kCubicUser}});
        curve->KeySetDataDouble(0, eRightWeight, c.mWeight);
        EXPECT_EQ(curve->KeyGetAttr(0)->GetWeight(0), c.mStored) << c.mWeight;
        EXPECT_FLOAT_EQ(curve->KeyGetRightTangeantWeight(0), c.mStored / 9999.0f);
        EXPECT_TRUE(curve->KeyIsRightTangeantWeighted(0));
    }
}

TEST_F(KFCurveTest, StoredVelocitiesSaturate)
{
    KFCurve* curve = Build({{0, 0, kCubicUser}, {1, 1, kCubicUser}});
    curve->KeySetRightTangeantVelocity(0, 1e9f);
    // Velocities use the same unit of 1/9999 but fill the whole signed 16-bit range, so large ones
    // stop at 32767.
    EXPECT_EQ(curve->KeyGetAttr(0)->GetVelocity(0), 32767);
    EXPECT_TRUE(curve->KeyIsRightTangeantVelocity(0));
    curve->KeySetLeftTangeantVelocity(1, -0.5f);
    // The left velocity of key 1 sits in the second slot of key 0. -0.5 * 9999 = -4999.5 is cut
    // toward zero, giving -4999.
    EXPECT_EQ(curve->KeyGetAttr(0)->GetVelocity(1), -4999);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftTangeantVelocity(1), -4999 / 9999.0f);
    curve->KeySetDataDouble(0, eRightVelocity, std::numeric_limits<float>::quiet_NaN());
    // NaN becomes 0 here, unlike weights, whose lowest stored value is 1.
    EXPECT_EQ(curve->KeyGetAttr(0)->GetVelocity(0), 0);
}

TEST_F(KFCurveTest, AdjustedWeightScalesTheSlope)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 0.0f, 2.0f}, {1, 1, kCubicUser}});
    curve->KeySetLeftTangeantWeight(1, 0.00005f, true);
    EXPECT_EQ(curve->KeyGetAttr(0)->GetWeight(1), 1);
    // The wanted weight is 0.00005 * 9999 = 0.49995 units but at least 1 is stored, so the slope
    // shrinks by that factor to keep slope times weight. The slope concerned is the second word of
    // key 0.
    EXPECT_NEAR(curve->KeyGet(0).mData[1], 2.0f * 0.49995f, 1e-6);
    EXPECT_TRUE(curve->KeyIsLeftTangeantWeighted(1));

    float data[4] = {4.0f, 8.0f, 0.0f, 0.0f};
    TangentWeightAndAdjustTangent(eRightWeight, 0.5f, data);
    // 0.5 lies within the limits, so the slope stays at 4; the loss from cutting 4999.5 to 4999 is
    // not made up for.
    EXPECT_EQ(data[0], 4.0f);
    KPriFCurveKeyAttr words{};
    // Moves the packed word into an attribute, because only GetWeight can take the two 16-bit
    // halves apart.
    words.mData[2] = data[2];
    EXPECT_EQ(words.GetWeight(0), 4999);
    TangentWeightAndAdjustTangent(eRightVelocity, 0.5f, data);
    EXPECT_EQ(data[0], 4.0f);
}

TEST_F(KFCurveTest, AdjustedWeightLeavesSharedAttributesAlone)
{
    const int weighted = kCubicUser | KFCURVE_WEIGHTED_RIGHT;
    KFCurve* curve = Build({{0, 0, weighted, 1.0f}, {1, 1, weighted, 1.0f}, {2, 2, weighted, 1.0f}});
    curve->KeyAttrShrink(0, 1);
    // The test means nothing unless the two keys really share an attribute at this point.
    ASSERT_EQ(curve->KeyGetAttr(0), curve->KeyGetAttr(1));
    curve->KeySetRightTangeantWeight(0, 0.005f, true);
    EXPECT_NE(curve->KeyGetAttr(0), curve->KeyGetAttr(1));
    // Key 1 must keep its weight and slope: the setter has to give key 0 an attribute of its own
    // before it changes anything. Key 0 ends at 49, from 0.005 * 9999 = 49.995.
    EXPECT_EQ(curve->KeyGetAttr(1)->GetWeight(0), 3333);
    EXPECT_EQ(curve->KeyGet(1).mData[0], 1.0f);
    EXPECT_EQ(curve->KeyGetAttr(0)->GetWeight(0), 49);
}

TEST_F(KFCurveTest, DefaultAttributeIsNeverChangedInPlace)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 3; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    // Curves share this one object through the pool, so a setter writing into it would change keys
    // elsewhere too. Several setters are tried, and its flags, slope and weight must come out
    // unchanged.
    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    curve->KeySetTangeantMode(0, KFCURVE_TANGEANT_USER);
    curve->KeySetDataDouble(1, eRightSlope, 3.0f);
    curve->KeySetRightTangeantWeight(1, 0.005f, true);
    curve->KeySetTangeantVisibility(2, KFCURVE_TANGEANT_SHOW_LEFT);
    EXPECT_EQ(fallback->mFlags, 0x2108);
    EXPECT_EQ(fallback->mData[0], 0.0f);
    EXPECT_EQ(fallback->GetWeight(0), 3333);
    EXPECT_NE(curve->KeyGetAttr(0), fallback);
    EXPECT_EQ(curve->KeyGet(1).mData[0] != 0.0f, true);
}

TEST_F(KFCurveTest, TangentModeAddsTimeIndependenceToAuto)
{
    KFCurve* curve = Build({{0, 0, kCubicUser}, {1, 1, kCubicUser}});
    // With the last argument false, auto gains the time-independent bit, giving 0x2100; with true
    // it stays plain at 0x100.
    curve->KeySetTangeantMode(0, KFCURVE_TANGEANT_AUTO, false);
    EXPECT_EQ(curve->KeyGetFlags(0) & 0x7F00, 0x2100);
    curve->KeySetTangeantMode(1, KFCURVE_TANGEANT_AUTO, true);
    EXPECT_EQ(curve->KeyGetFlags(1) & 0x7F00, 0x100);
    zudavi_test::EventRecorder& recorder = mRecorder;
    // Listening starts only now, so the earlier changes are not counted. Setting the mode a key
    // already has must send no event.
    recorder.Listen(*curve);
    curve->KeySetTangeantMode(1, KFCURVE_TANGEANT_AUTO, true);
    EXPECT_TRUE(recorder.mEvents.empty());
    curve->KeySetTangeantMode(1, KFCURVE_TANGEANT_USER);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0x8010);
}

TEST_F(KFCurveTest, LeftSlopeOfAContinuousUserKeySetsItsRightSlope)
{
    const int broken = kCubicUser | KFCURVE_GENERIC_BREAK;
    KFCurve* curve = Build({{0, 0, kCubicUser}, {1, 1, kCubicUser}, {2, 0, broken}, {3, 1, kCubicUser}});
    // Key 1 has no break, so its left and right slopes are one and the same. Key 2 is broken and
    // keeps its right slope at 0.
    curve->KeySetLeftDerivative(1, 5.0f);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), 5.0f);
    EXPECT_EQ(curve->KeyGetRightDerivative(1), 5.0f);
    curve->KeySetLeftDerivative(2, 7.0f);
    EXPECT_EQ(curve->KeyGetLeftDerivative(2), 7.0f);
    EXPECT_EQ(curve->KeyGetRightDerivative(2), 0.0f);

    // Scales both sides once, 5 * 2 = 10; the link between the sides must not double it a second
    // time.
    curve->KeyMultDerivative(1, 2.0f);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), 10.0f);
    EXPECT_EQ(curve->KeyGetRightDerivative(1), 10.0f);
    curve->KeyIncRightDerivative(2, 1.5f);
    EXPECT_EQ(curve->KeyGetRightDerivative(2), 1.5f);
    curve->KeyIncLeftDerivative(2, 1.0f);
    EXPECT_EQ(curve->KeyGetLeftDerivative(2), 8.0f);
}

TEST_F(KFCurveTest, DerivativeInfoRoundTrip)
{
    KFCurve* source = Build({{0, 0, kCubicUser}, {1, 1, kCubicUser}, {2, 0, kCubicUser}});
    // Key 1 is continuous, so this also makes its right slope 3, which is the value expected from
    // the target further down.
    source->KeySetLeftDerivative(1, 3.0f);
    source->KeySetLeftTangeantWeight(1, 0.25f);
    source->KeySetRightTangeantWeight(1, 0.5f);
    KFCurveTangeantInfo left = source->KeyGetLeftDerivativeInfo(1);
    KFCurveTangeantInfo right = source->KeyGetRightDerivativeInfo(1);
    EXPECT_EQ(left.mDerivative, 3.0f);
    EXPECT_TRUE(left.mWeighted);
    EXPECT_FLOAT_EQ(left.mWeight, 2499 / 9999.0f);
    EXPECT_TRUE(right.mWeighted);
    EXPECT_FLOAT_EQ(right.mWeight, 4999 / 9999.0f);

    // The break on key 1 lets both sides be set independently, so a right slope of 3 can only come
    // from the right-hand info.
    KFCurve* target = Build({{0, 0, kCubicUser}, {1, 1, kCubicUser | KFCURVE_GENERIC_BREAK}, {2, 0, kCubicUser}});
    target->KeySetLeftDerivativeInfo(1, left);
    target->KeySetRightDerivativeInfo(1, right);
    EXPECT_EQ(target->KeyGetLeftDerivative(1), 3.0f);
    // Each pass through a float truncates the stored weight again, by at most one unit.
    EXPECT_NEAR(target->KeyGetLeftTangeantWeight(1), 2499 / 9999.0f, 1.01f / 9999);
    EXPECT_EQ(target->KeyGetRightDerivative(1), 3.0f);
    EXPECT_NEAR(target->KeyGetRightTangeantWeight(1), 4999 / 9999.0f, 1.01f / 9999);
    // The first key has no left side.
    KFCurveTangeantInfo first = target->KeyGetLeftDerivativeInfo(0);
    EXPECT_FALSE(first.mWeighted);
    EXPECT_FLOAT_EQ(first.mWeight, 1.0f / 3.0f);
}

TEST_F(KFCurveTest, WeightAndVelocityModes)
{
    KFCurve* curve = Build({{0, 0, kCubicUser}, {1, 1, kCubicUser}, {2, 1, kLinear}});
    curve->KeySetRightTangeantWeightedMode(0, true);
    curve->KeySetLeftTangeantWeightedMode(1, true);
    // Both bits are in key 0: its own right weight and the left weight of key 1.
    EXPECT_EQ(curve->KeyGetFlags(0) & KFCURVE_WEIGHTED_ALL, KFCURVE_WEIGHTED_ALL);
    // The last argument is a mask. Mode 0 clears only the masked right bit and leaves the next
    // key's left bit set; without a mask, as in the velocity call below, both are cleared.
    curve->KeySetTangeantWeightMode(0, 0, KFCURVE_WEIGHTED_RIGHT | KFCURVE_SELECT_POINT);
    EXPECT_EQ(curve->KeyGetFlags(0) & KFCURVE_WEIGHTED_ALL, KFCURVE_WEIGHTED_NEXT_LEFT);
    curve->KeySetRightTangeantVelocityMode(0, true);
    curve->KeySetLeftTangeantVelocityMode(1, true);
    EXPECT_EQ(curve->KeyGetFlags(0) & KFCURVE_VELOCITY_ALL, KFCURVE_VELOCITY_ALL);
    curve->KeySetTangeantVelocityMode(0, 0);
    EXPECT_EQ(curve->KeyGetFlags(0) & KFCURVE_VELOCITY_ALL, 0);
    // The last key and non-cubic keys have no right weight.
    curve->KeySetRightTangeantWeightedMode(2, true);
    EXPECT_FALSE(curve->KeyIsRightTangeantWeighted(2));
    EXPECT_FLOAT_EQ(curve->KeyGetRightTangeantWeight(2), 1.0f / 3.0f);
}

TEST_F(KFCurveTest, DataFloatWritesTheBias)
{
    KFCurve* curve = NewCurve();
    AddTCB(*curve, 0, 0, 0, 0, 0);
    AddTCB(*curve, 1, 1, 0, 0, 0);
    curve->KeySetDataFloat(0, eTCBBias, 0.5f);
    // For a TCB key the third word is a plain float bias, not a pair of packed weights.
    EXPECT_EQ(curve->KeyGetAttr(0)->GetBias(), 0.5f);
    // KeySetDataFloat does not store velocities, so the fourth word stays 0.
    curve->KeySetDataFloat(0, eRightVelocity, 9.0f);
    EXPECT_EQ(curve->KeyGet(0).mData[3], 0.0f);
}

TEST_F(KFCurveTest, LeftDerivativeByBothModes)
{
    // Key 1 at (1 s, 1) between (0 s, 0) and (2 s, 3): slopes 1 to the left and 2 to the right.
    struct Case
    {
        int mPrevious;
        float mPreviousData0;
        float mPreviousData1;
        int mKey;
        float mKeyData0;
        float mLeft;
    };
    const int tcb = kCubicTCB;
    // Which key supplies the left slope depends on both. A user key before supplies its second
    // word, a constant one 0 and a linear one the span's slope. After a TCB key, an unbroken auto
    // key uses its own right value: -50 lies halfway from the mean 1.5 to 1, giving 1.25. The same
    // key with a break gives 1. In the 1.48 row the stored 4 counts as an auto value: 1.5 - 0.04 *
    // 0.5 = 1.48.
    const Case cases[] = {
        {kCubicUser, 0, 5, kConstant, 0, 5.0f},
        {kCubicAuto, 0, 100, kLinear, 0, 1.0f},
        {tcb, 0, 0, kLinear, 0, 2.0f},
        {tcb, 0, 0, kCubicUser, 7, 7.0f},
        {tcb, 0.5f, 0, kCubicUser | KFCURVE_GENERIC_BREAK, 0, 0.75f},
        {kConstant, 0, 9, kCubicUser, 0, 0.0f},
        {kLinear, 0, 9, kCubicUser, 0, 1.0f},
        {tcb, 0, 0, kCubicAuto, -50, 1.25f},
        {tcb, 0, 0, kCubicAuto | KFCURVE_GENERIC_BREAK, -50, 1.0f},
        {kCubicUser, 0, 4, kCubicAuto, 0, 1.48f}, // the previous data 1 read as an auto value
        {kCubicUser, 0, 4, kCubicUser, 0, 4.0f},
    };
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        KFCurveKey first(Sec(0), 0.0f, c.mPrevious, c.mPreviousData0, c.mPreviousData1);
        KFCurveKey middle(Sec(1), 1.0f, c.mKey, c.mKeyData0, 0.0f);
        KFCurveKey last(Sec(2), 3.0f, kCubicUser);
        for (KFCurveKey* key : {&first, &middle, &last}) {
            // The bias must be set before KeyAdd, as TCB keys read the third word as a float. The
            // loop goes over pointers so that the change reaches the key itself.
            if (key->mFlags & KFCURVE_TANGEANT_TCB)
                key->mData[2] = 0.0f;
            curve->KeyAdd(key->mTime, *key);
        }
        EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), c.mLeft) << std::hex << c.mPrevious << " " << c.mKey;
    }
}
