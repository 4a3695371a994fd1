// The legacy curve filters: constant key reduction, key synchronisation, the gimbal killer and unrolling.

#include "zudavi/animation/kfcurvefilters.h"

#include "tests/animation/kfcurvenode_fixture.h"
#include "zudavi/base/zozvector4.h"

#include <cmath>
#include <limits>
#include <string>

using namespace zudavi;
using zudavi_test::KeyRow;
using zudavi_test::Sec;

namespace {

// Linear keys let the reduction tests depend on the values alone, with no tangents to bend the
// curve between them.
constexpr int kLin = KFCURVE_INTERPOLATION_LINEAR;

// Adds loose curves and rotation nodes to the node fixture. Loose curves are owned by mCurves and
// destroyed in TearDown, whereas nodes are handed to Keep.
class KFCurveFiltersTest : public zudavi_test::KFCurveNodeTest
{
protected:
    // Places the values one second apart from second 0 on. An empty list gives a curve without
    // keys, as the refusal tests need.
    KFCurve* Linear(std::initializer_list<float> values)
    {
        KFCurve* curve = KFCurveCreate();
        mCurves.push_back(curve);
        int i = 0;
        for (float v : values) {
            KFCurveKey key(Sec(i++), v, kLin);
            curve->KeyAdd(key.mTime, key);
        }
        return curve;
    }
    // The curves made here go first, and then the base fixture cleans up its own objects.
    void TearDown() override
    {
        for (KFCurve* curve : mCurves)
            curve->Destroy();
        zudavi_test::KFCurveNodeTest::TearDown();
    }
    static std::vector<double> Times(KFCurve* curve)
    {
        std::vector<double> out;
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            out.push_back(curve->KeyGetTime(i).GetSecondDouble());
        return out;
    }
    // Builds a rotation node whose children 0, 1 and 2 take the three key lists. An empty list
    // leaves that child's curve without keys.
    KFCurveNode* Rotation(std::initializer_list<KeyRow> x, std::initializer_list<KeyRow> y,
                          std::initializer_list<KeyRow> z)
    {
        KFCurveNode* r = Keep(FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "R"));
        r->CreateFCurve();
        Keys(r->Get(0), x);
        Keys(r->Get(1), y);
        Keys(r->Get(2), z);
        return r;
    }
    std::vector<KFCurve*> mCurves;
};

TEST_F(KFCurveFiltersTest, NamesAndDefaults)
{
    KFCurveFilterConstantKeyReducer reducer;
    KFCurveFilterGimbleKiller gimbal;
    KFCurveFilterKeySync sync;
    KFCurveFilterUnroll unroll;
    EXPECT_STREQ(reducer.GetName(), "Constant Key Reducer");
    EXPECT_STREQ(gimbal.GetName(), "Gimble Killer");
    EXPECT_STREQ(sync.GetName(), "FCurve Key Synchronizer");
    EXPECT_STREQ(unroll.GetName(), "Unroll Filter");
    // The default range is symmetric: the start is the negated stop, one tick above the smallest
    // 64-bit value, so that negating either end cannot overflow.
    EXPECT_EQ(reducer.GetStartTime().Get(), int64_t(0x8000000000000001));
    EXPECT_EQ(reducer.GetStopTime().Get(), int64_t(0x7FFFFFFFFFFFFFFF));
    EXPECT_EQ(reducer.GetDerivativeTolerance(), 0.009);
    EXPECT_EQ(reducer.GetValueTolerance(), 0.009);
    EXPECT_EQ(reducer.GetTranslationThreshold(), 0.00009);
    EXPECT_EQ(reducer.GetRotationThreshold(), 0.009);
    EXPECT_EQ(reducer.GetScalingThreshold(), 0.004);
    EXPECT_EQ(reducer.GetDefaultThreshold(), 0.009);
    EXPECT_FALSE(reducer.GetKeepFirstAndLastKeys());
    EXPECT_FALSE(reducer.GetKeepOneKey());
    EXPECT_TRUE(gimbal.GetApplyKeySyncFilter());
    EXPECT_FALSE(unroll.GetTestForPath());
}

TEST_F(KFCurveFiltersTest, ReducerTable)
{
    struct Case
    {
        const char* mName;
        std::vector<float> mValues;
        bool mKeepOneKey;
        bool mKeepEnds;
        std::vector<double> mTimes;
        float mDefault;
    };
    // A key goes when the values around it are flat; the two keys on either side of a change stay.
    // With a change between keys 0 and 1 and another between 7 and 8, keys 0 to 2 and 6 to 8
    // remain and 3 to 5 go. In the tolerance row the extremes are 0.01 apart, more than 0.009, but
    // neighbouring keys differ by just 0.005, so the curve still counts as flat.
    const Case kCases[] = {
        {"flat curve loses all", {2, 2, 2, 2}, false, false, {}, 2.0f},
        {"flat curve keeps its start key", {2, 2, 2, 2}, true, false, {0}, 0.0f},
        {"stretch keeps its ends and their neighbours",
         {0, 1, 1, 1, 1, 1, 1, 1, 0},
         false,
         false,
         {0, 1, 2, 6, 7, 8},
         0.0f},
        {"keep ends: one key unchanged", {5}, false, true, {0}, 0.0f},
        {"keep ends: flat interior goes", {3, 3, 3, 3, 3, 3}, false, true, {0, 5}, 0.0f},
        {"within tolerance counts as flat", {1, 1.005f, 1, 0.995f, 1}, false, false, {}, 1.0f},
        {"keys up to two away from a step stay", {0, 0, 0, 0, 9, 0, 0, 0, 0}, false, false, {2, 3, 4, 5, 6}, 0.0f},
    };
    for (const Case& c : kCases) {
        KFCurve* curve = KFCurveCreate();
        mCurves.push_back(curve);
        for (size_t i = 0; i < c.mValues.size(); ++i) {
            KFCurveKey key(Sec(double(i)), c.mValues[i], kLin);
            curve->KeyAdd(key.mTime, key);
        }
        KFCurveFilterConstantKeyReducer reducer;
        reducer.SetKeepOneKey(c.mKeepOneKey);
        reducer.SetKeepFirstAndLastKeys(c.mKeepEnds);
        EXPECT_TRUE(reducer.Apply(*curve)) << c.mName;
        EXPECT_EQ(Times(curve), c.mTimes) << c.mName;
        // When no key is left, the flat value has to live on as the curve's default, or the curve
        // would evaluate to something else. The rows that keep keys do not check mDefault.
        if (c.mTimes.empty()) {
            EXPECT_EQ(curve->GetValue(), c.mDefault) << c.mName;
        }
    }
}

TEST_F(KFCurveFiltersTest, ReducerRefusals)
{
    KFCurveFilterConstantKeyReducer reducer;
    KFCurve* empty = Linear({});
    EXPECT_FALSE(reducer.Apply(*empty));
    EXPECT_EQ(reducer.GetStatus().GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(reducer.GetStatus().GetErrorString(), "No key to be filtered");

    // Quaternion mode and all-constant trees are left alone.
    KFCurveNode* r = Rotation({{0, 1, kLin}, {1, 1, kLin}, {2, 1, kLin}}, {{0, 1, kLin}}, {{0, 1, kLin}});
    r->SetUseQuaternion(KFCURVENODE_QUAT_SLERP);
    EXPECT_FALSE(reducer.Apply(*r, true));
    EXPECT_EQ(r->Get(0)->FCurveGet()->KeyGetCount(), 3);
    KFCurveNode* steps = Rotation({{0, 1, zudavi_test::kConstant}, {1, 1, zudavi_test::kConstant}}, {}, {});
    EXPECT_FALSE(reducer.Apply(*steps, true));
    EXPECT_EQ(steps->Get(0)->FCurveGet()->KeyGetCount(), 2);
}

TEST_F(KFCurveFiltersTest, ReducerThresholdByNodeOrParentName)
{
    // 0.005 apart: flat under the rotation threshold (0.009), not under the scaling one (0.004) nor the
    // translation one (0.00009).
    struct Case
    {
        KDataType* mType;
        const char* mName;
        int mKeys;
    };
    const Case kCases[] = {{KDataTypeLclRotation::DataType, "R", 0},
                           {KDataTypeLclRotation::DataType, "Lcl Rotation", 0},
                           {KDataTypeLclScaling::DataType, "S", 3},
                           {KDataTypeLclTranslation::DataType, "Lcl Translation", 3},
                           {KDataTypeLclTranslation::DataType, "Other", 0}};
    for (const Case& c : kCases) {
        KFCurveNode* node = Keep(FCurveNodeCreateFromDataType(c.mType, c.mName));
        node->CreateFCurve();
        // The keys sit on the child, while the name that picks the threshold belongs to its
        // parent. The last row shows that the name counts and not the data type: a translation
        // node called Other gets the default threshold, and its keys go.
        Keys(node->Get(0), {{0, 1, kLin}, {1, 1.005f, kLin}, {2, 1, kLin}});
        KFCurveFilterConstantKeyReducer reducer;
        EXPECT_TRUE(reducer.Apply(*node, true)) << c.mName;
        EXPECT_EQ(node->Get(0)->FCurveGet()->KeyGetCount(), c.mKeys) << c.mName;
        // The tolerances come back after the node.
        EXPECT_EQ(reducer.GetValueTolerance(), 0.009);
    }
}

TEST_F(KFCurveFiltersTest, KeySyncGivesEveryCurveEveryTime)
{
    KFCurve* a = Linear({});
    KFCurve* b = Linear({});
    KFCurveKey a0(Sec(0), 0, kLin), a1(Sec(10), 10, kLin), b0(Sec(5), 7, kLin);
    a->KeyAdd(a0.mTime, a0);
    a->KeyAdd(a1.mTime, a1);
    b->KeyAdd(b0.mTime, b0);
    KFCurve* curves[2] = {a, b};
    KFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.NeedApply(curves, 2));
    // Each curve receives the times it lacks, with the value it already had there. The first is a
    // line from 0 to 10 over ten seconds, so its new key at 5 holds 5.
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(Times(a), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(Times(b), (std::vector<double>{0, 5, 10}));
    EXPECT_FLOAT_EQ(a->KeyGetValue(1), 5.0f);
    // b keeps its constant value before and after its key.
    EXPECT_FLOAT_EQ(b->KeyGetValue(0), 7.0f);
    EXPECT_FLOAT_EQ(b->KeyGetValue(2), 7.0f);
    // Once the times agree there is nothing left to do, so a second pass is not called for.
    EXPECT_FALSE(sync.NeedApply(curves, 2));
}

TEST_F(KFCurveFiltersTest, KeySyncRefusals)
{
    KFCurveFilterKeySync sync;
    KFCurve* a = Linear({1, 2});
    KFCurve* one[1] = {a};
    // The array form and the single curve form refuse with texts that differ in one letter, "key"
    // against "keys", and callers may compare them literally.
    EXPECT_FALSE(sync.Apply(one, 1));
    EXPECT_STREQ(sync.GetStatus().GetErrorString(), "No key were changed by filter");
    EXPECT_FALSE(sync.Apply(*a));
    EXPECT_STREQ(sync.GetStatus().GetErrorString(), "No keys were changed by filter");
    // The same curve fills the 21 slots, so the number of curves alone causes the refusal.
    KFCurve* many[21];
    for (KFCurve*& c : many)
        c = a;
    EXPECT_FALSE(sync.Apply(many, 21));
    EXPECT_STREQ(sync.GetStatus().GetErrorString(), "Curve count is too high. No support above 20 curves");
    EXPECT_FALSE(sync.NeedApply(*a));
}

TEST_F(KFCurveFiltersTest, GimbalKillerUnwrapsAndInserts)
{
    // 0 to 350 on X in one second: the nearest triple is -10, still 100 square degrees away, so one key goes
    // in halfway.
    KFCurveNode* r = Rotation({{0, 0}, {1, 350}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}});
    KFCurveFilterGimbleKiller gimbal;
    // The angle 350 is first replaced by its equivalent -10, since 350 - 360 is closest to 0. The
    // step left is 10 degrees, or 100 when squared, and the key at half a second cuts it into two
    // steps of 25.
    EXPECT_TRUE(gimbal.Apply(*r, false));
    KFCurve* x = r->Get(0)->FCurveGet();
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->KeyGetValue(1), -5.0f, 1e-3);
    EXPECT_NEAR(x->KeyGetTime(1).GetSecondDouble(), 0.5, 1e-6);
    EXPECT_NEAR(x->KeyGetValue(2), -10.0f, 1e-3);

    // A real 40-degree step gets halfway keys until each step is below 75 square degrees.
    KFCurveNode* big = Rotation({{0, 0}, {1, 40}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}});
    EXPECT_TRUE(gimbal.Apply(*big, false));
    KFCurve* bx = big->Get(0)->FCurveGet();
    EXPECT_GT(bx->KeyGetCount(), 2);
    for (int i = 1; i < bx->KeyGetCount(); ++i) {
        const double dv = bx->KeyGetValue(i) - bx->KeyGetValue(i - 1);
        // The limit applies to the squared step, so a 10 degree step with its 100 is too large and
        // one of 5 degrees with 25 passes.
        EXPECT_LT(dv * dv, 75.0 + 1e-6) << i;
        EXPECT_GE((bx->KeyGetTime(i) - bx->KeyGetTime(i - 1)).GetSecondDouble(), 1.0 / 1200.0 - 1e-9);
    }
    // The blend halves until the step is small enough: 1/2, 1/4, then 1/8 of the way.
    EXPECT_NEAR(bx->KeyGetTime(1).GetSecondDouble(), 0.125, 1e-6);
    EXPECT_NEAR(bx->KeyGetValue(1), 5.0f, 0.1);
    // An inserted key carries standard settings of its own instead of a copy of its neighbour's.
    EXPECT_EQ(bx->KeyGetFlags(1), 0x2108);
    EXPECT_EQ(bx->KeyGet(1).GetWeight(0), 3333);
}

TEST_F(KFCurveFiltersTest, GimbalKillerNonFiniteAnglesInsertNothing)
{
    // Every ordered comparison with NaN is false, so a step size that is NaN is neither above nor
    // below the limit. The gaps are 100 s long and leave room for a great many keys, which makes a
    // wrong decision show up in the count.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KFCurveNode* r =
        Rotation({{0, 0}, {100, nan}, {200, 0}}, {{0, 0}, {100, 0}, {200, 0}}, {{0, 0}, {100, 0}, {200, 0}});
    KFCurveFilterGimbleKiller gimbal;
    EXPECT_TRUE(gimbal.Apply(*r, false));
    EXPECT_LE(r->Get(0)->FCurveGet()->KeyGetCount(), 3);
}

TEST_F(KFCurveFiltersTest, GimbalKillerInsertsAtMostTheLimit)
{
    // A half-turn every 1/600 s over a long stretch would ask for more keys than the limit.
    KFCurveNode* r = Keep(FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "R"));
    r->CreateFCurve();
    KFCurve* x = r->Get(0)->FCurveGet();
    for (int i = 0; i < 60000; ++i) {
        // Steps of 170 degrees square to 28900, far above the limit, and a gap of 1/600 s still
        // has room for a key in its middle, 1/1200 s from either end.
        KFCurveKey key(Sec(i / 600.0), (i % 2) ? 170.0f : 0.0f, kLin);
        x->KeyAdd(key.mTime, key);
        // Y and Z get keys at the same times as X. Key synchronisation, which is on by default,
        // then has nothing to add, and growth of X beyond 60000 comes from the inserted keys
        // alone.
        for (int c = 1; c < 3; ++c) {
            KFCurveKey flat(Sec(i / 600.0), 0.0f, kLin);
            r->Get(c)->FCurveGet()->KeyAdd(flat.mTime, flat);
        }
    }
    KFCurveFilterGimbleKiller gimbal;
    EXPECT_TRUE(gimbal.Apply(*r, false));
    EXPECT_LE(x->KeyGetCount(), 60000 + KFCurveFilterGimbleKiller::sMaxInsertedKeys);
}

TEST_F(KFCurveFiltersTest, GimbalKillerRefusals)
{
    KFCurveFilterGimbleKiller gimbal;
    // The refusals are told apart by their texts. A rotation node with two children, a node of
    // another type and a rotation node without keys fail in turn.
    KFCurveNode* two = Keep(KFCurveNodeCreate("R", nullptr, KFCL_EULER_XYZ));
    two->Add(KFCurveNodeCreate("X", KDataTypeNumber::DataType));
    two->Add(KFCurveNodeCreate("Y", KDataTypeNumber::DataType));
    EXPECT_FALSE(gimbal.Apply(*two, false));
    EXPECT_STREQ(gimbal.GetStatus().GetErrorString(), "CurveNode does not have 3 childs");
    KFCurveNode* t = Keep(FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "T"));
    EXPECT_FALSE(gimbal.Apply(*t, false));
    EXPECT_STREQ(gimbal.GetStatus().GetErrorString(), "Not a Rotation node");
    KFCurveNode* empty = Rotation({}, {}, {});
    EXPECT_FALSE(gimbal.Apply(*empty, false));
    EXPECT_STREQ(gimbal.GetStatus().GetErrorString(), "No keys");
    KFCurve* a = Linear({1});
    EXPECT_FALSE(gimbal.Apply(*a));
    EXPECT_STREQ(gimbal.GetStatus().GetErrorString(), "Need 3 KFCurve to apply a gimble killer filter");
    KFCurve* pair[2] = {a, a};
    EXPECT_FALSE(gimbal.Apply(pair, 2));
}

TEST_F(KFCurveFiltersTest, GimbalKillerOverCurves)
{
    KFCurve* x = Linear({0, 350});
    KFCurve* y = Linear({0, 0});
    KFCurve* z = Linear({0, 0});
    // The order in the array is the order of the rotation axes. The key inserted halfway goes to
    // all three curves, which is why Y also ends up with three keys although its angle never
    // changes.
    KFCurve* curves[3] = {x, y, z};
    KFCurveFilterGimbleKiller gimbal;
    EXPECT_TRUE(gimbal.Apply(curves, 3));
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->KeyGetValue(2), -10.0f, 1e-3);
    // The curves are the caller's again.
    EXPECT_EQ(y->KeyGetCount(), 3);
}

TEST_F(KFCurveFiltersTest, UnrollMakesKeysContinuous)
{
    KFCurveNode* r = Rotation({{0, 0}, {1, 350}, {2, 700}}, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}});
    KFCurveFilterUnroll unroll;
    // A key is fitted to the one before it after that one was itself adjusted. The first step
    // turns 350 into -10; 700 then becomes 700 - 720 = -20, the equivalent closest to -10.
    // Measured from the old 350 it would have been 340.
    EXPECT_TRUE(unroll.Apply(*r, true));
    KFCurve* x = r->Get(0)->FCurveGet();
    EXPECT_NEAR(x->KeyGetValue(1), -10.0f, 1e-3);
    EXPECT_NEAR(x->KeyGetValue(2), -20.0f, 1e-3);

    KFCurve* a = Linear({1});
    // A single curve cannot be unrolled, because equivalent angles are chosen for the three axes
    // together.
    EXPECT_FALSE(unroll.Apply(*a));
    EXPECT_STREQ(unroll.GetStatus().GetErrorString(), "Works only on rotation CurveNodes");
    KFCurveNode* empty = Rotation({}, {}, {});
    EXPECT_FALSE(unroll.Apply(*empty, true));
    EXPECT_STREQ(unroll.GetStatus().GetErrorString(), "No key to be filtered");
}

TEST_F(KFCurveFiltersTest, QualityFactor)
{
    KFCurveFilterUnroll unroll;
    ZozVector4 a(0, 0, 0), b(10, 0, 0), far(370, 0, 0);
    // The factor compares the path of the Euler angles with the true rotation. Ten degrees about
    // one axis follow it exactly and give 1. Going to 370 ends in the same orientation but takes a
    // full turn more, so the factor drops close to 0.
    EXPECT_NEAR(unroll.InterpolationQualityFactor(a, b), 1.0, 1e-6);
    EXPECT_LT(unroll.InterpolationQualityFactor(a, far), 0.01);
    // Equal angles leave no path to compare, and the result is a fixed 100, which passes for a
    // good step under ordinary tolerances.
    EXPECT_EQ(unroll.InterpolationQualityFactor(a, a), 100.0);
}

} // namespace

namespace {

TEST_F(KFCurveFiltersTest, UnrollTestForPathKeepsTheReferenceOnPoorSteps)
{
    // 0, then 200 (nearest -160; a 160 degree Euler step is the true rotation, factor 1), then 30.
    // With the path test and a tolerance above 1 the second key is adjusted but the reference stays at 0.
    for (bool test : {false, true}) {
        KFCurveNode* r = Rotation({{0, 0}, {1, 200}, {2, 400}}, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}});
        KFCurveFilterUnroll unroll;
        unroll.SetTestForPath(test);
        // A perfect step has factor 1, so a tolerance of 2 makes even the first step here count as
        // poor. With the test off the tolerance plays no part, and the reference moves on to -160
        // as usual.
        unroll.SetQualityTolerance(2.0);
        EXPECT_TRUE(unroll.Apply(*r, true));
        KFCurve* x = r->Get(0)->FCurveGet();
        EXPECT_NEAR(x->KeyGetValue(1), -160.0f, 1e-3) << test;
        // 400 is 40: nearest -320 after -160, nearest 40 after 0.
        EXPECT_NEAR(x->KeyGetValue(2), test ? 40.0f : -320.0f, 1e-3) << test;
    }
}

} // namespace
