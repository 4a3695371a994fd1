// The curve engine's process-wide settings, the two entry points that run filters with them, and the
// time-warp lookup by nick number.

#include "zudavi/animation/kfcurvesettings.h"

#include "tests/animation/kfcurvenode_fixture.h"
#include "zudavi/animation/kfcurvefilters.h"
#include "zudavi/base/zozmultimap.h"

using namespace zudavi;
using zudavi_test::KeyRow;
using zudavi_test::Sec;

namespace {

class KFCurveSettingsTest : public zudavi_test::KFCurveNodeTest
{
protected:
    // The settings outlive a test, so they go back to the defaults that
    // DefaultsAndSettersStoreUnchanged expects. The time-warp set comes first in importance:
    // TimeWarpLookups registers a local map, which is already destroyed when this runs, so the
    // pointer must not stay behind.
    void TearDown() override
    {
        KFCurve_SetTWSet(nullptr);
        KFCURVE_SetRotationFilterToApply(2);
        KFCURVE_SetRotationFilterUnrollQuality(0.25);
        zudavi_test::KFCurveNodeTest::TearDown();
    }

    // A rotation node whose X curve jumps from 0 to 350 degrees between two keys a second apart.
    KFCurveNode* Jump()
    {
        KFCurveNode* r = Keep(FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "R"));
        r->CreateFCurve();
        Keys(r->Get(0), {{0, 0}, {1, 350}});
        Keys(r->Get(1), {{0, 0}, {1, 0}});
        Keys(r->Get(2), {{0, 0}, {1, 0}});
        return r;
    }
};

TEST_F(KFCurveSettingsTest, DefaultsAndSettersStoreUnchanged)
{
    // These values hold only while every test that changes a setting puts it back.
    EXPECT_EQ(KFCURVE_GetPlotPeriod().Get(), 4704000);
    EXPECT_EQ(KFCURVE_GetRotationFilterToApply(), 2);
    EXPECT_EQ(KFCURVE_GetRotationFilterUnrollQuality(), 0.25);
    EXPECT_FALSE(KFCURVE_GetRotationFilterUnrollTestForPath());
    EXPECT_TRUE(KFCURVE_GetUseConstantKeyReducer());
    EXPECT_EQ(KFCURVE_GetUseConstantKeyReducerTranslationThreshold(), 5e-13);
    EXPECT_EQ(KFCURVE_GetUseConstantKeyReducerRotationThreshold(), 0.0005);
    EXPECT_EQ(KFCURVE_GetUseConstantKeyReducerScalingThreshold(), 5e-13);
    EXPECT_EQ(KFCURVE_GetUseConstantKeyReducerDefaultThreshold(), 5e-13);
    EXPECT_TRUE(KFCURVE_GetUseConstantKeyReducerOnDevices());
    EXPECT_TRUE(KFCURVE_GetConstantKeyReducerKeepOneKey());
    EXPECT_TRUE(KFCURVE_GetPlotOnFrame());
    EXPECT_FALSE(KFCURVE_GetPlotTranslationOnRootOnly());
    EXPECT_FALSE(KFCURVE_GetPreciseTimeDiscontinuities());
    EXPECT_FALSE(KFCURVE_GetTCB4051EvalMode());

    // No clamping: a negative threshold and an unknown filter are kept as given.
    KFCURVE_SetUseConstantKeyReducerRotationThreshold(-3.0);
    EXPECT_EQ(KFCURVE_GetUseConstantKeyReducerRotationThreshold(), -3.0);
    // TearDown does not reset this threshold, nor the plot period below, so the test restores both
    // itself.
    KFCURVE_SetUseConstantKeyReducerRotationThreshold(0.0005);
    KFCURVE_SetPlotPeriod(ZozTime(-7));
    EXPECT_EQ(KFCURVE_GetPlotPeriod().Get(), -7);
    KFCURVE_SetPlotPeriod(ZozTime(4704000));
}

TEST_F(KFCurveSettingsTest, NewUnrollFiltersTakeTheQualitySetting)
{
    KFCURVE_SetRotationFilterUnrollQuality(0.9);
    // Must be constructed after the setter, as the setting is taken on construction; 0.9 differs
    // from the default of 0.25, so a match cannot be accidental.
    KFCurveFilterUnroll filter;
    EXPECT_EQ(filter.GetQualityTolerance(), 0.9);
}

TEST_F(KFCurveSettingsTest, RotationFilterBySetting)
{
    struct Case
    {
        int mFilter;
        float mLastX;
        int mKeys;
    };
    // 2 unroll brings 350 to -10; 1 gimbal killer too, with a key between; anything else does nothing.
    const Case kCases[] = {{0, 350.0f, 2}, {3, 350.0f, 2}, {2, -10.0f, 2}, {1, -10.0f, 3}};
    for (const Case& c : kCases) {
        KFCurveNode* r = Jump();
        KFCURVE_SetRotationFilterToApply(c.mFilter);
        // The infinite bounds take in the whole curve.
        KFCURVE_ApplyRotationFilter(r, ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite));
        KFCurve* x = r->Get(0)->FCurveGet();
        EXPECT_EQ(x->KeyGetCount(), c.mKeys) << c.mFilter;
        // The last key is found through the count, because filter 1 inserts a key and shifts its
        // index from 1 to 2. The expected -10 is 350 - 360, the equivalent angle nearest to the 0
        // before it.
        EXPECT_NEAR(x->KeyGetValue(x->KeyGetCount() - 1), c.mLastX, 1e-3) << c.mFilter;
    }
}

TEST_F(KFCurveSettingsTest, ConstantKeyReducerTakesKeepOneKeyAndThresholds)
{
    KFCurveNode* t = Keep(FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "T"));
    t->CreateFCurve();
    const int kFlags = KFCURVE_INTERPOLATION_LINEAR;
    Keys(t->Get(0), {{0, 1, kFlags}, {1, 1, kFlags}, {2, 1, kFlags}});
    // Below the translation threshold of 5e-13 nothing is flat: 1e-6 apart stays.
    Keys(t->Get(1), {{0, 0, kFlags}, {1, 1e-6f, kFlags}, {2, 0, kFlags}});
    KFCURVE_ApplyConstantKeyReducer(t, ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite));
    // The flat curve shrinks to one key rather than none, which follows from the keep-one-key
    // setting being on by default.
    EXPECT_EQ(t->Get(0)->FCurveGet()->KeyGetCount(), 1);
    EXPECT_EQ(t->Get(1)->FCurveGet()->KeyGetCount(), 3);
}

TEST_F(KFCurveSettingsTest, TimeWarpLookups)
{
    KFCurveNode* a = Keep(KFCurveNodeCreate("A", KDataTypeTimeWarp::DataType));
    KFCurveNode* b = Keep(KFCurveNodeCreate("B", KDataTypeTimeWarp::DataType));
    // A marker value: while no set is registered the lookup fails, and it must leave the output
    // number untouched.
    int number = 42;
    EXPECT_EQ(KFCurve_FindTWFromNickNumber(5), nullptr);
    EXPECT_FALSE(KFCurve_FindNickNumberFromTW(number, a));
    EXPECT_EQ(number, 42);

    ZozMultiMap set(8);
    // The high 32 bits take no part; the number is the signed low half.
    set.Add((uint64_t(7) << 32) | 5u, uint64_t(uintptr_t(a)));
    set.Add((uint64_t(9) << 32) | 5u, uint64_t(uintptr_t(b)));
    // The inner cast to 32 bits stops sign extension, so the key is 0xFFFFFFFD with a zero high
    // half; its low half read as signed gives -3 again.
    set.Add(uint64_t(uint32_t(-3)), uint64_t(uintptr_t(b)));
    // The map is registered by address, so it has to stay alive during the lookups below.
    KFCurve_SetTWSet(&set);
    EXPECT_EQ(KFCurve_FindTWFromNickNumber(5), a);
    EXPECT_EQ(KFCurve_FindTWFromNickNumber(-3), b);
    EXPECT_EQ(KFCurve_FindTWFromNickNumber(6), nullptr);
    EXPECT_TRUE(KFCurve_FindNickNumberFromTW(number, a));
    EXPECT_EQ(number, 5);
    EXPECT_FALSE(KFCurve_FindNickNumberFromTW(number, nullptr));
}

} // namespace
