// Layer value composition and solving, and plotting and merging layered curve nodes.

#include "zudavi/animation/kfcurveplot.h"

#include "tests/animation/kfcurvenode_fixture.h"

#include <algorithm>
#include <cmath>

using namespace zudavi;
using zudavi_test::KeyRow;
using zudavi_test::Sec;

namespace {

constexpr int kLin = KFCURVE_INTERPOLATION_LINEAR;

class KFCurvePlotTest : public zudavi_test::KFCurveNodeTest
{
protected:
    // An additive translation node at 1, 1, 1 with one layer at 2, 2, 2.
    KFCurveNode* Layered()
    {
        // Additive layers sum, so each channel composes to 1 + 2 = 3, a value neither layer holds
        // alone and the plot tests look for.
        KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 1, 1));
        SetLayer(t, 1, {2, 2, 2});
        return t;
    }
    KFCurveNode* EmptyCopy(KFCurveNode* node) { return Keep(node->CloneTemplate(false, false, true, -1)); }
    static std::vector<double> Times(KFCurve* curve)
    {
        // A null curve gives an empty list, so a comparison fails instead of crashing. Rounding to
        // a microsecond lets computed times be compared with ==: 1/30 s becomes 0.033333 on both
        // sides.
        std::vector<double> out;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            out.push_back(std::round(curve->KeyGetTime(i).GetSecondDouble() * 1e6) / 1e6);
        return out;
    }
};

TEST_F(KFCurvePlotTest, CompositionByLayerType)
{
    KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    KFCurveNode* s = Keep(Compound(KDataTypeLclScaling::DataType, "S", 1, 1, 1));
    double a[4] = {1, 2, 3, 0}, b[4] = {4, 5, 6, 0}, out[4] = {0, 0, 0, 0};
    AddValuesAlongLayerType(t, out, a, b);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{5, 7, 9}));
    AddValuesAlongLayerType(s, out, a, b);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{4, 10, 18}));

    KFCurveNode* single = Keep(KFCurveNodeCreate("V", KDataTypeNumber::DataType, KFCL_MULT));
    single->FCurveSet(KFCurveCreate());
    // The 9s and -1s are guards: a single-channel node may touch element 0 alone, giving 2 * 3 =
    // 6. Were the others composed too, element 1 would turn from -1 into 81.
    double two[4] = {2, 9, 9, 9}, three[4] = {3, 9, 9, 9}, product[4] = {0, -1, -1, -1};
    AddValuesAlongLayerType(single, product, two, three);
    EXPECT_EQ(product[0], 6.0);
    EXPECT_EQ(product[1], -1.0);

    double inverse[4] = {1, 2, 4, 0};
    // Input and output are the same array, so the inverse has to work in place. Each scale channel
    // becomes its reciprocal: 4 gives 0.25.
    InverseValuesAlongLayerType(s, inverse, inverse);
    EXPECT_EQ(std::vector<double>(inverse, inverse + 3), (std::vector<double>{1, 0.5, 0.25}));
}

TEST_F(KFCurvePlotTest, EulerInverseComposesToIdentity)
{
    KFCurveNode* r = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    double a[4] = {90, 0, 0, 0}, inverse[4] = {0, 0, 0, 0}, out[4] = {1, 1, 1, 1};
    InverseValuesAlongLayerType(r, inverse, a);
    AddValuesAlongLayerType(r, out, inverse, a);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], 0.0, 1e-9) << i;
    // A rotation node without three channels composes nothing.
    KFCurveNode* narrow = Keep(KFCurveNodeCreate("R", nullptr, KFCL_EULER_XYZ));
    narrow->FCurveSet(KFCurveCreate());
    double kept[4] = {7, 7, 7, 7};
    AddValuesAlongLayerType(narrow, kept, a, a);
    InverseValuesAlongLayerType(narrow, kept, a);
    EXPECT_EQ(kept[0], 7.0);
}

TEST_F(KFCurvePlotTest, AxisAlignment)
{
    // Seen from the origin (1, 1, 1), the directions are up (0, 2, 0), up2 (0, 4, 0), down (0, -5,
    // 0) and side (3, 0, 0). Their lengths differ, so the result must depend on direction alone.
    double origin[3] = {1, 1, 1}, up[3] = {1, 3, 1}, up2[3] = {1, 5, 1}, down[3] = {1, -4, 1}, side[3] = {4, 1, 1};
    double out[3] = {9, 9, 9};
    EXPECT_TRUE(AxisAlignmentInEulerAngle(origin, up, up2, out));
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0, 0, 0}));
    // Opposite directions leave the rotation axis open, since any perpendicular one would do. The
    // expected answer settles on a half turn about X.
    EXPECT_TRUE(AxisAlignmentInEulerAngle(origin, up, down, out));
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{180, 0, 0}));
    EXPECT_TRUE(AxisAlignmentInEulerAngle(origin, side, up, out));
    EXPECT_NEAR(out[2], 90.0, 1e-6);
}

TEST_F(KFCurvePlotTest, LayerListWalk)
{
    KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 0, 0));
    SetLayer(t, 1, {10, 0, 0});
    SetLayer(t, 2, {100, 0, 0});
    SetLayer(t, 3, {1000, 0, 0});
    ZozArray<int> list;
    list.Add(0);
    list.Add(2);
    double values[4] = {0, 0, 0, 0};
    // Each layer adds a different power of ten, so the digits show which layers were visited. The
    // list names layers 0 (the node itself) and 2, giving 1 + 100; a null list, as below, takes
    // all four.
    KFCurve_CandidateEvaluateInLayersRecursive(t, values, ZozTime(0), &list, 0, nullptr);
    EXPECT_EQ(values[0], 101.0);
    double all[4] = {0, 0, 0, 0};
    KFCurve_CandidateEvaluateInLayersRecursive(t, all, ZozTime(0), nullptr, 0, nullptr);
    EXPECT_EQ(all[0], 1111.0);
}

TEST_F(KFCurvePlotTest, SolvingAroundALayer)
{
    KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 0, 0));
    SetLayer(t, 1, {10, 0, 0});
    SetLayer(t, 2, {100, 0, 0});
    double target[4] = {500, 5, 6, 0}, result[4] = {0, 0, 0, 0}, reference[4] = {0, 0, 0, 1};
    ZozArray<KFCurveNode*> none, noneAbove;
    // With nothing below or above to account for, the solution is the target itself, whatever
    // values the node and its layers hold.
    KFCurve_CandidateSolveInLayers(t, result, target, ZozTime(0), none, noneAbove, nullptr, reference);
    EXPECT_EQ(std::vector<double>(result, result + 3), (std::vector<double>{500, 5, 6}));

    ZozArray<KFCurveNode*> below, above;
    KFCurve_PrepareForSolving(t, nullptr, 1, below, above);
    ASSERT_EQ(below.GetCount(), 1);
    ASSERT_EQ(above.GetCount(), 1);
    EXPECT_EQ(below[0], t);
    EXPECT_EQ(above[0], t->LayerGet(2));
    KFCurve_CandidateSolveInLayers(t, result, target, ZozTime(0), below, above, nullptr, reference);
    // Layer 1 is the unknown, so it is in neither array and its present 10 does not count. It must
    // supply what the others lack: 500 - 1 - 100 = 399, so that 1 + 399 + 100 gives the target
    // again.
    EXPECT_EQ(result[0], 500.0 - 1.0 - 100.0);
}

TEST_F(KFCurvePlotTest, PlotWritesTheFirstSampleAfterStop)
{
    struct Case
    {
        double mPeriod;
        std::vector<double> mTimes;
    };
    std::vector<double> thirtieths;
    // Thirty steps of 1/30 s land on the stop at 1 s, and index 31 is the one sample past it.
    for (int i = 0; i <= 31; ++i)
        thirtieths.push_back(std::round(i / 30.0 * 1e6) / 1e6);
    // A period of 0.3 s misses the stop: 0.9 lies before it, and 1.2 is the first sample after it,
    // where plotting ends.
    const Case kCases[] = {{1.0 / 30.0, thirtieths}, {0.3, {0, 0.3, 0.6, 0.9, 1.2}}};
    for (const Case& c : kCases) {
        KFCurveNode* t = Layered();
        KFCurveNode* target = EmptyCopy(t);
        KFCurve_PlotInLayers(t, nullptr, 0, 0, Sec(0), Sec(1), Sec(c.mPeriod), target, nullptr, false, nullptr);
        for (int ch = 0; ch < 3; ++ch) {
            KFCurve* curve = target->Get(ch)->FCurveGet();
            EXPECT_EQ(Times(curve), c.mTimes) << c.mPeriod;
            for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
                EXPECT_FLOAT_EQ(curve->KeyGetValue(i), 3.0f);
        }
        // The sources are untouched without mode bits.
        EXPECT_NE(t->LayerGet(1), nullptr);
    }
}

TEST_F(KFCurvePlotTest, TimeWarpIsReadAsSeconds)
{
    KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    // The X curve returns its own time in seconds, so a plotted value reveals when the source was
    // evaluated. The warp keys below map t to 2t.
    Keys(t->Get(0), {{0, 0, kLin}, {10, 10, kLin}});
    KFCurveNode* warp = KFCurveNodeCreate("Warp", KDataTypeTimeWarp::DataType);
    warp->FCurveSet(KFCurveCreate());
    Keys(warp, {{0, 0, kLin}, {1, 2, kLin}});
    ASSERT_TRUE(t->TimeWarpSet(warp));
    KFCurveNode* target = EmptyCopy(t);
    KFCurve_PlotInLayers(t, nullptr, 0, 0, Sec(0), Sec(1), Sec(0.25), target, nullptr, true, nullptr);
    KFCurve* x = target->Get(0)->FCurveGet();
    // Samples run from 0 to 1.25 s, one past the stop. Key 2 at 0.5 s is warped to 1 s, and key 4
    // at 1 s to 2 s.
    ASSERT_EQ(x->KeyGetCount(), 6);
    EXPECT_NEAR(x->KeyGetValue(2), 1.0, 1e-5);
    EXPECT_NEAR(x->KeyGetValue(4), 2.0, 1e-5);
}

TEST_F(KFCurvePlotTest, PeriodsThatPlotNothing)
{
    KFCurveNode* t = Layered();
    KFCurveNode* target = EmptyCopy(t);
    // One tick is a positive period but plots nothing either, so very short periods have to be
    // rejected along with zero and negative ones.
    for (int64_t period : {int64_t(0), int64_t(-5), int64_t(1)}) {
        KFCurve_PlotInLayers(t, nullptr, 0, KFCURVE_PLOT_REPLACE_CURVES, Sec(0), Sec(1), ZozTime(period), target,
                             nullptr, false, nullptr);
        EXPECT_EQ(target->Get(0)->FCurveGet()->KeyGetCount(), 0) << period;
        EXPECT_EQ(t->Get(0)->FCurveGet()->KeyGetCount(), 0) << period;
    }
}

TEST_F(KFCurvePlotTest, ReplaceCurvesOfLayerZero)
{
    KFCurveNode* t = Layered();
    KFCurve_PlotInLayers(t, nullptr, 0, KFCURVE_PLOT_REPLACE_CURVES, Sec(0), Sec(1), Sec(0.5), nullptr, nullptr, false,
                         nullptr);
    KFCurve* x = t->Get(0)->FCurveGet();
    // A stop on the grid is sampled, and so is the grid time after it.
    EXPECT_EQ(Times(x), (std::vector<double>{0, 0.5, 1, 1.5}));
    // The key holds the composed 1 + 2, where layer 0 had 1 before it was plotted into.
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 3.0f);
}

TEST_F(KFCurvePlotTest, TargetAndLayerEachGetTheirOwnCurves)
{
    KFCurveNode* t = Layered();
    KFCurveNode* target = EmptyCopy(t);
    KFCurve_PlotInLayers(t, nullptr, 0, KFCURVE_PLOT_REPLACE_CURVES, Sec(0), Sec(1), Sec(0.5), target, nullptr, false,
                         nullptr);
    EXPECT_EQ(target->Get(0)->FCurveGet()->KeyGetCount(), 4);
    EXPECT_EQ(t->Get(0)->FCurveGet()->KeyGetCount(), 4);
    // Equal key counts would also come out if node and target shared one curve, so the pointers
    // are compared as well.
    EXPECT_NE(target->Get(0)->FCurveGet(), t->Get(0)->FCurveGet());
}

TEST_F(KFCurvePlotTest, ClearingByMode)
{
    // Bit 2 with a list removes the listed layers above 0.
    KFCurveNode* t = Layered();
    ZozArray<int> list;
    list.Add(1);
    KFCurve_PlotInLayers(t, &list, 0, KFCURVE_PLOT_REMOVE_LAYERS, Sec(0), Sec(1), Sec(0.5), nullptr, nullptr, false,
                         nullptr);
    EXPECT_EQ(t->LayerGet(1), nullptr);

    // Bit 4 clears the range of every layer but the one plotted into.
    KFCurveNode* u = Layered();
    Keys(u->LayerGet(1)->Get(0), {{0.5, 2}, {3, 2}});
    KFCurve_PlotInLayers(u, nullptr, 0, KFCURVE_PLOT_ZERO_LAYERS | KFCURVE_PLOT_REPLACE_CURVES, Sec(0), Sec(1),
                         Sec(0.5), nullptr, nullptr, false, nullptr);
    const std::vector<double> layerTimes = Times(u->LayerGet(1)->Get(0)->FCurveGet());
    EXPECT_EQ(std::find(layerTimes.begin(), layerTimes.end(), 0.5), layerTimes.end());
    EXPECT_NE(std::find(layerTimes.begin(), layerTimes.end(), 3.0), layerTimes.end());
    // Layer 0 holds the composed 1 + 2, although the layer's key at 0.5 s is gone by now. Sampling
    // therefore has to come before clearing.
    EXPECT_FLOAT_EQ(u->Get(0)->FCurveGet()->Evaluate(Sec(0.5)), 3.0f);
}

TEST_F(KFCurvePlotTest, SixChannelsPlotTheirFirstFour)
{
    KFCurveNode* node = Keep(KFCurveNodeCreate("Six", nullptr, KFCL_ADD));
    for (int i = 0; i < 6; ++i) {
        KFCurveNode* child = KFCurveNodeCreate(std::string(1, char('a' + i)).c_str(), KDataTypeNumber::DataType);
        child->FCurveSet(KFCurveCreate());
        child->FCurveGet()->SetValue(float(i));
        node->Add(child);
    }
    node->CreateLayerAt(1);
    KFCurveNode* target = EmptyCopy(node);
    KFCurve_PlotInLayers(node, nullptr, 0, KFCURVE_PLOT_REPLACE_CURVES, Sec(0), Sec(1), Sec(0.5), target, nullptr,
                         false, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(target->Get(i)->FCurveGet()->KeyGetCount(), 4) << i;
        EXPECT_FLOAT_EQ(target->Get(i)->FCurveGet()->KeyGetValue(0), float(i));
    }
    // Channels 4 and 5 have curves in the target but get no keys, as a plot covers the first four
    // channels, the size of the value arrays.
    EXPECT_EQ(target->Get(4)->FCurveGet()->KeyGetCount(), 0);
    EXPECT_EQ(target->Get(5)->FCurveGet()->KeyGetCount(), 0);
}

TEST_F(KFCurvePlotTest, SparsePlotKeysOnlyTheSourceTimes)
{
    KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    // The base has keys at 0, 0.5 and 1 s, the layer at 0.25 and 1 s. The sparse result is their
    // union, with 1 appearing once, and unlike a grid plot it has no key after the stop.
    Keys(t->Get(0), {{0, 0}, {0.5, 4}, {1, 0}});
    SetLayer(t, 1, {1, 1, 1});
    Keys(t->LayerGet(1)->Get(0), {{0.25, 1}, {1, 1}});
    KFCurveNode* target = EmptyCopy(t);
    KSmartPlotOptions options;
    options.mSparsePlot = true;
    options.mIncreaseFidelity = false;
    KFCurve_PlotInLayers(t, nullptr, 0, 0, Sec(0), Sec(1), Sec(1.0 / 30.0), target, nullptr, false, &options);
    EXPECT_EQ(Times(target->Get(0)->FCurveGet()), (std::vector<double>{0, 0.25, 0.5, 1}));
    options.mKeepPlottedCurves = true;
    KFCurveNode* dense = EmptyCopy(t);
    KFCurve_PlotInLayers(t, nullptr, 0, 0, Sec(0), Sec(1), Sec(1.0 / 30.0), dense, nullptr, false, &options);
    // The dense plot holds the grid and the samples a window before and after each source key.
    const std::vector<double> times = Times(dense->Get(0)->FCurveGet());
    // The 1/30 s grid alone yields 32 samples, so a larger count shows that extra ones were taken.
    // The time checked next, 0.5 - 1/120 s, falls between grid points 14/30 and 15/30.
    EXPECT_GT(times.size(), size_t(32));
    EXPECT_NE(std::find(times.begin(), times.end(), std::round((0.5 - 1.0 / 120.0) * 1e6) / 1e6), times.end());
}

TEST_F(KFCurvePlotTest, SmartPlotOptionDefaults)
{
    // Code that sets just a few options, as the sparse test above does, gets these defaults for
    // the rest, so changing one can alter its result.
    KSmartPlotOptions o;
    EXPECT_FALSE(o.mSparsePlot);
    EXPECT_TRUE(o.mBreakTangents);
    EXPECT_EQ(o.mTangentTolerance, 1.0);
    EXPECT_EQ(o.mSampleWindow, Sec(1.0 / 120.0));
    EXPECT_TRUE(o.mIncreaseFidelity);
    EXPECT_EQ(o.mFidelityTolerance, 0.25);
    EXPECT_TRUE(o.mFidelityBreaksTangents);
    EXPECT_EQ(o.mFidelityDivisions, 2);
    EXPECT_TRUE(o.mSpare);
    EXPECT_FALSE(o.mKeepPlottedCurves);
    KMergeLayerOptions m;
    EXPECT_EQ(m.mPlotPeriod, ZozTime(4704000));
}

TEST_F(KFCurvePlotTest, ConstantMergeOfNextAndStandardSteps)
{
    constexpr int kNext = KFCURVE_INTERPOLATION_CONSTANT | KFCURVE_CONSTANT_NEXT;
    constexpr int kStandard = KFCURVE_INTERPOLATION_CONSTANT;
    KFCurveNode* t = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    // Between its keys a NEXT step already has the value of the key ahead, so this curve is 5
    // right after 0. A standard step holds the key behind, so the layer stays 0 until 1 s.
    Keys(t->Get(0), {{0, 0, kNext}, {1, 5, kNext}});
    SetLayer(t, 1, {0, 0, 0});
    Keys(t->LayerGet(1)->Get(0), {{0, 0, kStandard}, {1, 1, kStandard}});
    KFCurveNode* merged = EmptyCopy(t);
    merged->CreateFCurve();
    KFCURVE_ConstantCurveMerge(merged, t, Sec(0), Sec(2));
    KFCurve* x = merged->Get(0)->FCurveGet();
    // Standard steps cannot jump just after a key, so the change from 0 to 5 behind time 0 needs a
    // second key, placed 1/120 s later. The key at 1 s is followed by one in the same way.
    EXPECT_EQ(Times(x), (std::vector<double>{0, std::round(1.0 / 120.0 * 1e6) / 1e6, 1,
                                             std::round((1.0 + 1.0 / 120.0) * 1e6) / 1e6}));
    for (int i = 0; i < x->KeyGetCount(); ++i) {
        EXPECT_EQ(x->KeyGetFlags(i) & KFCURVE_INTERPOLATION_ALL, KFCURVE_INTERPOLATION_CONSTANT) << i;
        EXPECT_EQ(x->KeyGetFlags(i) & KFCURVE_CONSTANT_NEXT, 0) << i;
    }
    EXPECT_FLOAT_EQ(x->KeyGetValue(3), 6.0f);
}

TEST_F(KFCurvePlotTest, TangentBreakingWithinToleranceLeavesTheKey)
{
    KFCurve* curve = KFCurveCreate();
    KFCurve* plotted = KFCurveCreate();
    for (KFCurve* c : {curve, plotted})
        for (double t : {0.0, 1.0, 2.0}) {
            KFCurveKey key(Sec(t), float(t), kLin);
            c->KeyAdd(key.mTime, key);
        }
    const int before = curve->KeyGetFlags(1);
    KFCURVE_BreakTangentAt(1, curve, plotted, Sec(1.0 / 120.0), 0.5);
    EXPECT_EQ(curve->KeyGetFlags(1), before);
    // A plotted bump breaks it.
    KFCurveKey bump(Sec(1.0 + 1.0 / 120.0), 3.0f, kLin);
    // The plotted curve now climbs from 1 to 3 within 1/120 s, a slope of 240, while the other
    // curve keeps its slope of 1.
    plotted->KeyAdd(bump.mTime, bump);
    KFCURVE_BreakTangentAt(1, curve, plotted, Sec(1.0 / 120.0), 0.5);
    EXPECT_EQ(curve->KeyGetFlags(1) & KFCURVE_TANGEANT_ALL, KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK);
    curve->Destroy();
    plotted->Destroy();
}

} // namespace

namespace {

TEST_F(KFCurvePlotTest, QuaternionLayersComposeByProduct)
{
    KFCurveNode* q = Keep(KFCurveNodeCreate("Q", nullptr, KFCL_QUAT));
    for (const char* name : {"X", "Y", "Z", "W"}) {
        KFCurveNode* child = KFCurveNodeCreate(name, KDataTypeNumber::DataType);
        child->FCurveSet(KFCurveCreate());
        q->Add(child);
    }
    const double s = std::sqrt(0.5);
    // As s is both the sine and the cosine of 45 degrees, a is a 90 degree turn about X. Applied
    // twice it gives 180 degrees: x = 2 * s * s = 1 and w = s * s - s * s = 0.
    double a[4] = {s, 0, 0, s}, out[4] = {0, 0, 0, 0};
    AddValuesAlongLayerType(q, out, a, a);
    EXPECT_NEAR(out[0], 1.0, 1e-12);
    EXPECT_NEAR(out[3], 0.0, 1e-12);
    double inverse[4];
    InverseValuesAlongLayerType(q, inverse, a);
    // The inverse of a unit quaternion negates x, y and z and keeps w. Negation does not round, so
    // exact comparison works, and -0 compares equal to 0.
    EXPECT_EQ(std::vector<double>(inverse, inverse + 4), (std::vector<double>{-s, 0, 0, s}));
}

TEST_F(KFCurvePlotTest, FidelityIncreaseAddsKeysWhereTheSparseCurveStrays)
{
    KFCurve* sparse = KFCurveCreate();
    KFCurve* plotted = KFCurveCreate();
    for (double t : {0.0, 2.0}) {
        KFCurveKey key(Sec(t), 0.0f, kLin);
        sparse->KeyAdd(key.mTime, key);
    }
    for (double t : {0.0, 1.0, 2.0}) {
        KFCurveKey key(Sec(t), t == 1.0 ? 4.0f : 0.0f, kLin);
        plotted->KeyAdd(key.mTime, key);
    }
    // Dividing 0 to 2 s in two puts a test point at 1 s, where the sparse curve reads 0 and the
    // plotted one 4. That gap exceeds the tolerance of 0.25, so a key is added there.
    KFCURVE_IncreaseFidelityRecursive(Sec(0), Sec(2), sparse, plotted, 0.25, 2, false, Sec(1.0 / 120.0), 1.0, false,
                                      nullptr, nullptr);
    EXPECT_GT(sparse->KeyGetCount(), 2);
    EXPECT_NEAR(sparse->Evaluate(Sec(1)), 4.0, 1e-5);
    // Steps of 1/120 s or less are not refined.
    KFCurve* fine = KFCurveCreate();
    // Half of 1/60 s is exactly the 1/120 s limit, so no key is added even with a tolerance of 0.
    KFCURVE_IncreaseFidelityRecursive(Sec(0), Sec(1.0 / 60.0), fine, plotted, 0.0, 2, false, Sec(1.0 / 120.0), 1.0,
                                      false, nullptr, nullptr);
    EXPECT_EQ(fine->KeyGetCount(), 0);
    for (KFCurve* c : {sparse, plotted, fine})
        c->Destroy();
}

} // namespace
