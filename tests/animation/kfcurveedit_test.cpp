/*
 * Checks the operations that change keys already on a curve: moving them singly or in bulk,
 * scaling and setting values, tangents, selection and flags. The tests build small curves, apply
 * an operation and read the keys back; where events matter, mRecorder is attached after building
 * so that construction is not counted. Two rules recur: a key that would share its time with
 * another lands 1411 ticks later, and keys of different curves can share one attribute, which some
 * operations split and others change in place.
 */
#include "kfcurve_fixture.h"

using namespace zudavi;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

TEST_F(KFCurveTest, KeyMoveOntoANeighbourLandsOneEpsilonPastIt)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 1, 2}, {1, 5, kCubicUser, 3, 4}, {2, 7, kCubicUser, 0.5f, -1}});
    // The moved key ends up right beside this neighbour, whose incoming slope must survive the
    // change of order.
    float neighbourLeft = curve->KeyGetLeftDerivative(1);
    int index = curve->KeyMove(2, Sec(1));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetTime(2), Sec(1) + ZozTime(1411));
    EXPECT_EQ(curve->KeyGetValue(2), 7.0f);
    EXPECT_EQ(curve->KeyGetFlags(2), kCubicUser);
    EXPECT_EQ(curve->KeyGet(2).mData[0], 0.5f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(1), neighbourLeft);

    // Moving the first key onto the second one's time steps past every key it would land on.
    index = curve->KeyMove(0, Sec(1));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(1) + ZozTime(1411));
    EXPECT_EQ(curve->KeyGetTime(2), Sec(1) + ZozTime(2 * 1411));
    EXPECT_EQ(curve->KeyGetValue(2), 0.0f);
}

TEST_F(KFCurveTest, KeyMoveBetweenNeighboursOnlyChangesTheTime)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}});
    mRecorder.Listen(*curve);
    EXPECT_EQ(curve->KeyMove(1, Sec(1.5)), 1);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(1.5));
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    // A move that keeps the order reports a time change in a single event, with no value bit set.
    EXPECT_EQ(mRecorder.mEvents[0].mEventType, KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY);
    EXPECT_EQ(mRecorder.mEvents[0].mEventCount, 1);
}

TEST_F(KFCurveTest, KeyMoveOfShiftsTimesAndValues)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}});
    // The first argument limits the move to selected keys. Given false, both keys shift by one
    // second and by 2.
    EXPECT_TRUE(curve->KeyMoveOf(false, Sec(1), 2.0f));
    EXPECT_EQ(curve->KeyGetTime(0), Sec(1));
    EXPECT_EQ(curve->KeyGetTime(1), Sec(2));
    EXPECT_EQ(curve->KeyGetValue(0), 2.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 3.0f);

    // Without keys, the unrestricted call shifts the default value, 1 + 3 = 4. The call for
    // selected keys finds none and leaves it at 4, yet still returns true.
    KFCurve* empty = NewCurve();
    empty->SetValue(1.0f);
    EXPECT_TRUE(empty->KeyMoveOf(false, ZozTime(0), 3.0f));
    EXPECT_EQ(empty->GetValue(), 4.0f);
    EXPECT_TRUE(empty->KeyMoveOf(true, ZozTime(0), 3.0f));
    EXPECT_EQ(empty->GetValue(), 4.0f);
}

TEST_F(KFCurveTest, KeyMoveOfSelectedRelocatesAKeyThatMeetsItsNeighbour)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}});
    curve->KeySetSelected(0, true);
    EXPECT_EQ(curve->KeyGetSelectionCount(), 1);
    // Key 0 would arrive at second 1 with value 0 + 10. The unselected key there keeps its time
    // and becomes index 0, while the moved one is placed 1411 ticks after it as index 1.
    EXPECT_TRUE(curve->KeyMoveOf(true, Sec(1), 10.0f));
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetTime(0), Sec(1));
    EXPECT_EQ(curve->KeyGetValue(0), 1.0f);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(1) + ZozTime(1411));
    EXPECT_EQ(curve->KeyGetValue(1), 10.0f);
    EXPECT_EQ(curve->KeyGetValue(2), 2.0f);
}

TEST_F(KFCurveTest, ValueScalingAndSettingReachDefaultValueAsStated)
{
    KFCurve* curve = Build({{0, 1}, {1, 2}});
    curve->SetValue(3.0f);
    curve->KeySetSelected(1, true);
    // The default value follows scaling only when the call is not limited to selected keys: it
    // stays 3 here and becomes 6 below.
    curve->KeyScaleValue(true, 2.0f);
    EXPECT_EQ(curve->GetValue(), 3.0f);
    EXPECT_EQ(curve->KeyGetValue(0), 1.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 4.0f);
    curve->KeyScaleValue(false, 2.0f);
    EXPECT_EQ(curve->GetValue(), 6.0f);
    EXPECT_EQ(curve->KeyGetValue(0), 2.0f);
    curve->KeyMoveValueTo(true, -1.0f);
    EXPECT_EQ(curve->KeyGetValue(0), 2.0f);
    EXPECT_EQ(curve->KeyGetValue(1), -1.0f);
    // Setting values differs from scaling them: even the unrestricted call leaves the default
    // value at 6.
    curve->KeyMoveValueTo(false, 5.0f);
    EXPECT_EQ(curve->KeyGetValue(0), 5.0f);
    EXPECT_EQ(curve->GetValue(), 6.0f);

    // Tangent scaling touches the default value only on a curve with keys.
    curve->KeyScaleTangeant(false, 2.0f);
    EXPECT_EQ(curve->GetValue(), 12.0f);
    KFCurve* empty = NewCurve();
    empty->SetValue(3.0f);
    empty->KeyScaleTangeant(false, 2.0f);
    EXPECT_EQ(empty->GetValue(), 3.0f);
}

// Slot 0 of mData is the key's own right slope and slot 1 is the left slope of the next key. A
// user key scales both. An auto key leaves slot 0 alone and scales slot 1 only if the next key is
// a user key. TCB and linear keys change neither, whatever follows them. With slopes 1 and 2 and
// factor 2, the rows therefore end in 2 and 4, 1 and 4, or 1 and 2.
TEST_F(KFCurveTest, KeyMultTangeantScalesTheStoredSlopesByMode)
{
    struct Case
    {
        int mFlags;
        int mNextFlags;
        float mFactor;
        float mData0;
        float mData1;
    };
    const int userBreak = kCubicUser | KFCURVE_GENERIC_BREAK;
    const Case cases[] = {
        {kCubicUser, kCubicUser, 2.0f, 2.0f, 4.0f},
        {userBreak, kCubicAuto, 2.0f, 2.0f, 4.0f},
        {kCubicAuto, kCubicUser, 2.0f, 1.0f, 4.0f},
        {kCubicAuto, userBreak, 2.0f, 1.0f, 4.0f},
        {kCubicAuto, kCubicAuto, 2.0f, 1.0f, 2.0f},
        {kCubicUser, kCubicUser, 1.0f, 1.0f, 2.0f},
        {zudavi_test::kCubicTCB, kCubicUser, 2.0f, 1.0f, 2.0f},
        {kLinear, kCubicUser, 2.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, 0, c.mFlags, 1, 2}, {1, 1, c.mNextFlags, 1, 2}});
        curve->KeyMultTangeant(0, c.mFactor);
        EXPECT_EQ(curve->KeyGet(0).mData[0], c.mData0) << std::hex << c.mFlags << " " << c.mNextFlags;
        EXPECT_EQ(curve->KeyGet(0).mData[1], c.mData1) << std::hex << c.mFlags << " " << c.mNextFlags;
    }
}

TEST_F(KFCurveTest, KeyMultTangeantSeparatesASharedAttribute)
{
    KFCurve* source = Build({{0, 0, kCubicUser, 1, 1}, {1, 1, kCubicUser, 1, 1}});
    KFCurve* other = NewCurve();
    // Adding a key from another curve shares its attribute, which the assertion confirms first.
    // Scaling must then give this curve an attribute of its own, or the slope in the source would
    // become 3 as well.
    other->KeyAdd(Sec(0), source, 0);
    other->KeyAdd(Sec(1), source, 1);
    ASSERT_EQ(other->KeyGetAttr(0), source->KeyGetAttr(0));
    other->KeyMultTangeant(0, 3.0f);
    EXPECT_EQ(other->KeyGet(0).mData[0], 3.0f);
    EXPECT_EQ(source->KeyGet(0).mData[0], 1.0f);
}

TEST_F(KFCurveTest, SelectAllIsOneDisplayEventAndSparesThePoolDefault)
{
    KFCurve* curve = NewCurve();
    curve->KeyAppendFast(Sec(0), 0.0f);
    curve->KeyAppendFast(Sec(1), 1.0f);
    KFCurve* other = NewCurve();
    other->KeyAppendFast(Sec(0), 0.0f);
    // Selection is stored with the attribute, so a bit written into the pool's default would reach
    // keys of other curves that use it. The unchanged flags and the count of zero on the other
    // curve rule that out.
    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    mRecorder.Listen(*curve);
    unsigned before = curve->GetUpdateId();
    unsigned valuesBefore = curve->GetValuesUpdateId();
    curve->KeySelectAll();
    // Selecting bumps the general update id once for the whole call, not once per key. The id for
    // values stays put, because selection does not alter what the curve evaluates to.
    EXPECT_EQ(curve->GetUpdateId(), before + 0x10000u);
    EXPECT_EQ(curve->GetValuesUpdateId(), valuesBefore);
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(mRecorder.mEvents[0].mEventType, KFCURVEEVENT_DISPLAY);
    EXPECT_EQ(curve->KeyGetSelectionCount(), 2);
    EXPECT_EQ(fallback->mFlags, 0x2108);
    EXPECT_EQ(other->KeyGetSelectionCount(), 0);

    curve->KeyUnselectAll();
    EXPECT_EQ(curve->KeyGetSelectionCount(), 0);
}

TEST_F(KFCurveTest, TangentHideClearsTheShownBitsInPlace)
{
    KFCurve* curve = Build({{0, 0, kCubicUser | KFCURVE_TANGEANT_SHOW_BOTH}, {1, 1}});
    KFCurve* other = NewCurve();
    other->KeyAdd(Sec(0), curve, 0);
    curve->KeyTangeantHide();
    EXPECT_EQ(curve->KeyGetFlags(0), kCubicUser);
    // The attribute is shared and changed where it is.
    EXPECT_EQ(other->KeyGetFlags(0), kCubicUser);
}

TEST_F(KFCurveTest, BulkTangentModeAndInterpolationKeepTheSlopes)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 1, 1}, {1, 1, kCubicUser, 1, 1}});
    curve->KeyTangeantSetMode(false, KFCURVE_TANGEANT_AUTO);
    EXPECT_EQ(curve->KeyGetFlags(0) & 0x2100, 0x2100);
    EXPECT_EQ(curve->KeyGetFlags(1) & 0x2100, 0x2100);

    // The keys are linear but carry the user tangent bit, so once they turn cubic their stored
    // slopes take effect. Those must be 1, the slope of the line: with zero slopes the curve would
    // ease in and give about 0.156 at a quarter second instead of 0.25.
    KFCurve* linear = Build({{0, 0, kLinear | KFCURVE_TANGEANT_USER}, {1, 1, kLinear | KFCURVE_TANGEANT_USER}});
    linear->KeyTangeantSetInterpolation(false, KFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(linear->KeyGetFlags(0) & KFCURVE_INTERPOLATION_ALL, KFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(linear->KeyGetFlags(1) & KFCURVE_INTERPOLATION_ALL, KFCURVE_INTERPOLATION_CUBIC);
    EXPECT_FLOAT_EQ(linear->KeyGetRightDerivative(0), 1.0f);
    EXPECT_FLOAT_EQ(linear->KeyGetLeftDerivative(1), 1.0f);
    EXPECT_NEAR(linear->Evaluate(Sec(0.25)), 0.25f, 1e-6f);
}

TEST_F(KFCurveTest, BulkOperationsDispatchOneEventAndClearTheCandidate)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}});
    mRecorder.Listen(*curve);
    curve->CandidateSet(Sec(5), 1.0);
    curve->KeyMoveOf(false, Sec(-1), 1.0f);
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(mRecorder.mEvents[0].mEventType, KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY);
    // The index range is inclusive: 0 to 2 covers the three keys.
    EXPECT_EQ(mRecorder.mEvents[0].mKeyIndexStart, 0);
    EXPECT_EQ(mRecorder.mEvents[0].mKeyIndexStop, 2);
    EXPECT_FALSE(curve->IsCandidate());

    mRecorder.mEvents.clear();
    curve->KeySetSelected(2, true);
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(mRecorder.mEvents[0].mEventType, KFCURVEEVENT_DISPLAY);
    mRecorder.mEvents.clear();
    // The mode change is limited to selected keys, so key 2 turns to user while key 1 stays auto.
    curve->KeyTangeantSetMode(true, KFCURVE_TANGEANT_USER);
    EXPECT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(curve->KeyGetFlags(2) & 0x700, KFCURVE_TANGEANT_USER);
    EXPECT_EQ(curve->KeyGetFlags(1) & 0x700, KFCURVE_TANGEANT_AUTO);
}
