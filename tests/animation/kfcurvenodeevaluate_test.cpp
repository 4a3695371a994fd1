// Curve-node evaluation: layer composition by type against hand results, quaternion nodes, time warps, one
// layer alone, transform curves, and nodes wider than the four-value layer buffers.

#include "tests/animation/kfcurvenode_fixture.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

using namespace zudavi;
using namespace zudavi_test;

// Evaluates curve nodes whose layers add, multiply or rotate and compares the composed result with
// values worked out by hand. GeneralEvaluate starts from the base and folds in each layer by the
// layer type, while Evaluate, EvaluateSpecificLayer and the walks that skip a layer give the
// separate parts. Returned pointers show how many values were written, and marker numbers placed
// after the expected end show that nothing beyond it was touched. Rotations are compared as
// matrices where the angles alone would not settle the question.
TEST_F(KFCurveNodeTest, LayerCompositionTable)
{
    struct Case
    {
        const char* mName;
        KDataType* mType;
        double mBase[3];
        std::vector<std::vector<double>> mLayers;
        double mExpected[3];
    };
    // Each channel composes on its own through the whole chain: "multiply two" gives 2 * 3 * 2 =
    // 12, 3 * 1 * 2 = 6 and 4 * 0.5 * 2 = 4.
    const Case cases[] = {
        {"add one", KDataTypeLclTranslation::DataType, {1, 2, 3}, {{10, 20, 30}}, {11, 22, 33}},
        {"add two", KDataTypeLclTranslation::DataType, {1, 2, 3}, {{10, 20, 30}, {100, 200, 300}}, {111, 222, 333}},
        {"multiply", KDataTypeLclScaling::DataType, {2, 2, 2}, {{3, 1, 0.5}}, {6, 2, 1}},
        {"multiply two", KDataTypeLclScaling::DataType, {2, 3, 4}, {{3, 1, 0.5}, {2, 2, 2}}, {12, 6, 4}},
        {"no layers", KDataTypeLclScaling::DataType, {2, 3, 4}, {}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        KFCurveNode* node = Keep(Compound(c.mType, "N", c.mBase[0], c.mBase[1], c.mBase[2]));
        // List entry i becomes layer i + 1, because id 0 is the base.
        for (size_t i = 0; i < c.mLayers.size(); ++i)
            SetLayer(node, int(i) + 1, {c.mLayers[i][0], c.mLayers[i][1], c.mLayers[i][2]});
        double values[3] = {0, 0, 0};
        EXPECT_EQ(node->GeneralEvaluate(values, Sec(0.5)), values + 3) << c.mName;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(values[i], c.mExpected[i], 1e-9) << c.mName << " @" << i;
        // The plain evaluation reads the base curves alone.
        node->Evaluate(values, Sec(0.5));
        EXPECT_EQ(values[0], c.mBase[0]) << c.mName;
    }
}

TEST_F(KFCurveNodeTest, EulerLayersApplyTheBaseRotationFirst)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 90));
    SetLayer(node, 1, {90, 0, 0});
    double values[3];
    node->GeneralEvaluate(values, Sec(0));
    // Adding the angles would give (90, 0, 90), which turns about X first and then Z. The base's Z
    // turn has to come before the layer's X turn, so that answer is rejected.
    EXPECT_FALSE(std::fabs(values[0] - 90) < 1e-6 && std::fabs(values[1]) < 1e-6 && std::fabs(values[2] - 90) < 1e-6);
    // The composite sends x to z (Z then X), y to -x and z to -y; rows of the row-vector matrix are the images.
    ZozAMatrix matrix;
    ZozRotationOrder().V2M(matrix, ZozVector4(values[0], values[1], values[2]));
    const double expected[3][3] = {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(matrix.Get(r, c), expected[r][c], 1e-9) << r << "," << c;
}

TEST_F(KFCurveNodeTest, QuaternionNodesWriteThreeAngles)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    node->SetLayerType(KFCL_QUAT);
    double w = 1.0;
    node->Get(3)->SetValue(&w);
    // The last entry is a marker: the node has four channels, but its result is three angles, and
    // the fourth slot must keep -7.
    double values[4] = {-1, -1, -1, -7};
    EXPECT_EQ(node->GeneralEvaluate(values, Sec(0)), values + 3);
    EXPECT_NEAR(values[0], 0.0, 1e-12);
    EXPECT_NEAR(values[1], 0.0, 1e-12);
    EXPECT_NEAR(values[2], 0.0, 1e-12);
    EXPECT_EQ(values[3], -7);

    // A quaternion layer composes by the quaternion product: 90 about Z below, 90 about X above.
    ZozQuaternion below(ZozVector4(0, 0, 1), 90.0), above(ZozVector4(1, 0, 0), 90.0);
    // Channels run X, Y, Z, W, so 90 degrees about Z is roughly (0, 0, 0.707, 0.707).
    double base[4] = {below[0], below[1], below[2], below[3]};
    node->SetValue(base);
    SetLayer(node, 1, {above[0], above[1], above[2], above[3]});
    node->GeneralEvaluate(values, Sec(0));
    ZozAMatrix expected;
    // The lower quaternion is the left operand. These two turns do not commute, so swapping them
    // would give other angles.
    expected.SetQ(below.Product(above));
    ZozVector4 angles = expected.GetR();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(values[i], angles[i], 1e-9) << i;
}

TEST_F(KFCurveNodeTest, TransformParentGivesNineValues)
{
    const double t[3] = {1, 2, 3}, r[3] = {10, 20, 30}, s[3] = {4, 5, 6};
    KFCurveNode* root = TransformTree(t, r, s);
    double values[10];
    values[9] = -5;
    EXPECT_EQ(root->GeneralEvaluate(values, Sec(0)), values + 9);
    const double expected[9] = {1, 2, 3, 10, 20, 30, 4, 5, 6};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
    EXPECT_EQ(values[9], -5);
    EXPECT_EQ(root->GetValueCount(), 9);

    KFCurve *translation[3] = {}, *rotation[3] = {}, *scaling[3] = {};
    EXPECT_TRUE(root->GetTransformCurves(translation, rotation, scaling));
    EXPECT_EQ(scaling[2], root->Get(2)->Get(2)->FCurveGet());
    // With one scaling channel gone the call reports failure, yet the curves that exist are still
    // handed out. The arrays start as null, so the missing curve reads as null.
    root->Get(2)->Delete(2);
    KFCurve *t2[3] = {}, *r2[3] = {}, *s2[3] = {};
    EXPECT_FALSE(root->GetTransformCurves(t2, r2, s2));
    EXPECT_EQ(t2[2], translation[2]);
    EXPECT_EQ(r2[2], rotation[2]);
    EXPECT_EQ(s2[2], nullptr);
}

TEST_F(KFCurveNodeTest, TimeWarpRemapsEvaluationTime)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    Keys(node->Get(0), {{0.0, 0.0f, kLinear}, {2.0, 20.0f, kLinear}});
    KFCurveNode* warp = KFCurveNodeCreate("Warp", KDataTypeTimeWarp::DataType);
    warp->FCurveSet(KFCurveCreate());
    // Without keys the warp curve holds 1 at every time, read as seconds, so each request lands at
    // 1 s, halfway up the ramp: 10. Unwarped, 0.3 s would give 3.
    warp->FCurveGet()->SetValue(1.0f);
    ASSERT_TRUE(node->TimeWarpSet(warp));
    for (double seconds : {0.0, 0.3, 1.7, 5.0}) {
        double values[3];
        node->GeneralEvaluate(values, Sec(seconds));
        EXPECT_NEAR(values[0], 10.0, 1e-4) << seconds;
    }
}

TEST_F(KFCurveNodeTest, SpecificLayerAndCompositionWalks)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 2, 3));
    SetLayer(node, 1, {10, 20, 30});
    SetLayer(node, 2, {100, 200, 300});
    double values[3] = {-1, -1, -1};
    // An absent layer writes nothing and returns the start of the buffer, so the caller can tell
    // it from a result.
    EXPECT_EQ(node->EvaluateSpecificLayer(values, Sec(0), 5), values);
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(node->EvaluateSpecificLayer(values, Sec(0), 2), values + 3);
    EXPECT_EQ(values[1], 200);
    // The walk adds to what the buffer already holds, hence the zero start. Leaving out layer 1
    // gives 3 + 300 = 303 for Z.
    double sum[3] = {0, 0, 0};
    node->EvaluateCurvesExceptLayerRecursiveAdd(sum, Sec(0), 1);
    EXPECT_EQ(sum[2], 303);

    KFCurveNode* scaling = Keep(Compound(KDataTypeLclScaling::DataType, "S", 2, 3, 4));
    SetLayer(scaling, 1, {5, 5, 5});
    // A product has to start from 1. With the base, id 0, left out, the layer's 5 remains.
    double product[3] = {1, 1, 1};
    scaling->EvaluateCurvesExceptLayerRecursiveMult(product, Sec(0), 0);
    EXPECT_EQ(product[1], 5);

    // Before and after a layer: the rotations below and above it, from the identity.
    KFCurveNode* rotation = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 90));
    SetLayer(rotation, 1, {0, 45, 0});
    SetLayer(rotation, 2, {90, 0, 0});
    ZozAMatrix before, after, layer, base, top, all;
    rotation->EvaluateCurvesBeforeLayerRecursiveEulerXYZ(before, Sec(0), 1);
    rotation->EvaluateCurvesAfterLayerRecursiveEulerXYZ(after, Sec(0), 1);
    ZozRotationOrder order;
    order.V2M(base, ZozVector4(0, 0, 90));
    order.V2M(top, ZozVector4(90, 0, 0));
    order.V2M(layer, ZozVector4(0, 45, 0));
    EXPECT_EQ(before.Compare(base, 1e-9), 0);
    EXPECT_EQ(after.Compare(top, 1e-9), 0);
    double composed[3];
    rotation->GeneralEvaluate(composed, Sec(0));
    order.V2M(all, ZozVector4(composed[0], composed[1], composed[2]));
    // The rightmost factor acts first: base, then layer 1, then layer 2, the order GeneralEvaluate
    // has to follow.
    EXPECT_EQ(all.Compare(top * layer * base, 1e-9), 0);
}

TEST_F(KFCurveNodeTest, WiderNodesStayWithinTheLayerBuffers)
{
    // Five channels: the first four take their layers, the fifth is evaluated plainly.
    KFCurveNode* node = Keep(KFCurveNodeCreate("Wide", "Wide", nullptr, KFCL_ADD));
    for (int i = 0; i < 5; ++i) {
        KFCurveNode* channel = node->FindOrCreate(std::to_string(i).c_str(), true);
        channel->FCurveGet()->SetValue(float(i + 1));
    }
    node->CreateLayerAt(1);
    ASSERT_NE(node->LayerGet(1), nullptr);
    double layer[5] = {10, 10, 10, 10, 10};
    node->LayerGet(1)->SetValue(layer);
    double values[6] = {0, 0, 0, 0, 0, -3};
    // Channels 0 to 3 give 1 + 10 up to 4 + 10 = 14. The fifth stays 5 although its layer curve
    // holds 10, and -3 marks the end.
    EXPECT_EQ(node->GeneralEvaluate(values, Sec(0), nullptr, true), values + 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], i + 11);
    EXPECT_EQ(values[4], 5);
    EXPECT_EQ(values[5], -3);
    // The node has five channels but this array four entries, so the walk must stop at four or
    // write past the end.
    double sum[4] = {0, 0, 0, 0};
    node->EvaluateCurvesExceptLayerRecursiveAdd(sum, Sec(0), 0);
    EXPECT_EQ(sum[3], 10);
    double solved[4] = {0, 0, 0, 0};
    node->ComputeCandidateForLayer(solved, values, Sec(0), 1);
    double totals[5] = {1, 2, 3, 4, 5};
    // Five totals go in while a layer is solved in four values; the call has to cope with the
    // extra one.
    node->CandidateSet(Sec(0), totals, 1);
    EXPECT_EQ(node->GetZeroValues(sum), 4);

    // A rotation node with a fourth channel still writes three values.
    KFCurveNode* rotation = Keep(Compound(KDataTypeLclRotation::DataType, "R", 1, 2, 3));
    rotation->FindOrCreate("Extra", true);
    double angles[4] = {0, 0, 0, -9};
    EXPECT_EQ(rotation->GeneralEvaluate(angles, Sec(0)), angles + 3);
    EXPECT_EQ(angles[3], -9);
    EXPECT_EQ(angles[2], 3);
}
