// The classic evaluator: the blend formulas, the quaternion helpers, a node's layered transform and a property's
// layered value.

#include "zudavi/animation/zozanimevalclassic.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "tests/animation/kfcurve_fixture.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;
using zudavi_test::Sec;

// Checks the classic evaluator at three depths: the static blend functions on plain arrays, the
// quaternion helpers on four doubles, and whole scenes in which curves, layers, limits, pivots and
// targets act together. The scene tests share a fixture that builds a small node tree and a stack
// of two layers, and each test then adds its own curves and settings. Results are cached per time,
// so a test that changes something and asks for the same time again has to force the evaluation or
// reset the evaluator, while asking for a new time needs neither. The last tests compare the
// cached path with its single steps and run it on a very deep parent chain and on a node that aims
// at its own child.
typedef ZozAnimLayer L;

// One call of a blend function: mValue is what has been accumulated so far, mLayer what the layer
// brings. Kinds other than 0 go to BlendScaling, and there everything but 2 counts as additive
// accumulation.
struct BlendRow
{
    int mKind; // 0 simple, 2 scaling multiply, 3 scaling additive
    L::EBlendMode mMode;
    double mValue;
    double mLayer;
    double mWeight;
    double mExpected;
};

TEST(ZozAnimEvalClassicBlend, FormulasByModeAndAccumulation)
{
    // Simple rows at weight 0.5: override drops the 10 and gives 2 x 0.5 = 1, passthrough gives 10
    // x 0.5 + 2 x 0.5 = 6, and the unknown mode 7 leaves 10 alone. Multiplying scaling uses the
    // weight as an exponent: 2 x 4^0.5 = 4, and for passthrough 4^0.5 x 16^0.5 = 8. The row with
    // -2 and -4 shows that the sign survives the power, since -2 x -(4^0.5) = 4 and not NaN.
    const BlendRow rows[] = {
        {0, L::eBlendAdditive, 10, 2, 1.0, 12},
        {0, L::eBlendOverride, 10, 2, 0.5, 1},
        {0, L::eBlendOverridePassthrough, 10, 2, 0.5, 6},
        {0, L::EBlendMode(7), 10, 2, 0.5, 10},
        {2, L::eBlendAdditive, 2, 4, 0.5, 4},
        {2, L::eBlendAdditive, -2, -4, 0.5, 4},
        {2, L::eBlendOverride, 2, 4, 0.5, 2},
        {2, L::eBlendOverridePassthrough, 4, 16, 0.5, 8},
        {3, L::eBlendAdditive, 2, 4, 0.5, 4},
        {3, L::eBlendOverride, 2, 4, 0.5, 2},
        {3, L::eBlendOverridePassthrough, 2, 4, 0.5, 3},
    };
    for (const BlendRow& row : rows) {
        // Three values meet a layer of only two, so the 7 in the third slot must come through
        // untouched in every row.
        double v[3] = {row.mValue, row.mValue, 7};
        double b[2] = {row.mLayer, row.mLayer};
        if (row.mKind == 0)
            ZozAnimEvalClassic::BlendSimple(v, 3, b, 2, row.mWeight, row.mMode);
        else
            ZozAnimEvalClassic::BlendScaling(v, 3, b, 2, row.mWeight, row.mMode,
                                             row.mKind == 2 ? L::eScaleMultiply : L::eScaleAdditive);
        EXPECT_DOUBLE_EQ(v[0], row.mExpected) << row.mKind << " mode " << row.mMode;
        EXPECT_DOUBLE_EQ(v[1], row.mExpected);
        EXPECT_EQ(v[2], 7) << "only min(count, layerCount) components blend";
    }
    double v[1] = {2};
    double b[1] = {4};
    // An accumulation mode outside the enum leaves the value as it was, just as an unknown blend
    // mode does for simple values.
    ZozAnimEvalClassic::BlendScaling(v, 1, b, 1, 0.5, L::eBlendAdditive, L::EScaleAccumulationMode(5));
    EXPECT_EQ(v[0], 2);
}

// By layer, rotations combine as whole orientations; by channel, the three Euler angles blend as
// independent numbers. The last argument, 0, is the rotation order used to read the angles.
TEST(ZozAnimEvalClassicBlend, RotationByLayerAndByChannel)
{
    double v[3] = {0, 0, 90};
    double b[3] = {0, 0, 90};
    ZozAnimEvalClassic::BlendRotation(v, 3, b, 3, 1.0, L::eBlendAdditive, L::eRotationByLayer, 0);
    // 180 degrees about Z, whatever Euler form the extraction picks.
    ZozAMatrix m;
    m.SetR(ZozVector4(v[0], v[1], v[2]));
    ZozAMatrix expected;
    expected.SetR(ZozVector4(0, 0, 180));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.GetRow(r)[c], expected.GetRow(r)[c], 1e-9);

    // Starting from no rotation, override scales the layer's 90 degrees to 45, and passthrough
    // goes halfway from 0 to 90, which is also 45. The two modes meet here only because the start
    // is zero.
    double half[3] = {0, 0, 0};
    double layer[3] = {0, 0, 90};
    ZozAnimEvalClassic::BlendRotation(half, 3, layer, 3, 0.5, L::eBlendOverride, L::eRotationByLayer, 0);
    EXPECT_NEAR(half[2], 45, 1e-9);
    double slerp[3] = {0, 0, 0};
    ZozAnimEvalClassic::BlendRotation(slerp, 3, layer, 3, 0.5, L::eBlendOverridePassthrough, L::eRotationByLayer, 0);
    EXPECT_NEAR(slerp[2], 45, 1e-9);

    // Each angle is a plain sum, 10 + 1 = 11 and 30 + 3 = 33, so exact comparison works where the
    // by-layer cases need a tolerance.
    double channel[3] = {10, 20, 30};
    double add[3] = {1, 2, 3};
    ZozAnimEvalClassic::BlendRotation(channel, 3, add, 3, 1.0, L::eBlendAdditive, L::eRotationByChannel, 0);
    EXPECT_EQ(channel[0], 11);
    EXPECT_EQ(channel[2], 33);
}

TEST(ZozAnimEvalClassicQuaternion, WeightScalesTheAngle)
{
    // Quaternions are stored x, y, z, w and hold the half angle: for 90 degrees both the sine and
    // the cosine of 45 are the root of 0.5. Halving the weight leaves a turn of 45 degrees, so the
    // expected parts are the sine and cosine of 22.5 degrees, pi / 8.
    const double h = std::sqrt(0.5);
    double q[4] = {0, 0, h, h}; // 90 degrees about Z
    QWeight(q, 0.5);
    EXPECT_NEAR(q[2], std::sin(M_PI / 8), 1e-12);
    EXPECT_NEAR(q[3], std::cos(M_PI / 8), 1e-12);
    // The identity has a zero half angle and therefore no axis to scale, yet w must stay exactly
    // 1.
    double identity[4] = {0, 0, 0, 1};
    QWeight(identity, 0.3);
    EXPECT_EQ(identity[3], 1);
    double nan[4] = {0.1, 0, 0, 2}; // acos gives NaN: unchanged
    QWeight(nan, 0.5);
    EXPECT_EQ(nan[0], 0.1);
    EXPECT_EQ(nan[3], 2);
}

TEST(ZozAnimEvalClassicQuaternion, SlerpEndsAndNearOpposite)
{
    const double h = std::sqrt(0.5);
    double a[4] = {0, 0, 0, 1};
    double b[4] = {0, 0, h, h};
    double r[4];
    QSlerp(r, a, b, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r[i], a[i], 1e-12);
    QSlerp(r, a, b, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r[i], b[i], 1e-12);
    // A quaternion and its negative are the same rotation. The dot product of a and negB is
    // negative, and the result at t = 1 is b itself, with the sign turned round.
    double negB[4] = {0, 0, -h, -h};
    QSlerp(r, a, negB, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r[i], b[i], 1e-12) << "the shorter way, up to sign";

    // Opposite, a not the identity: t = 0 must give a back, w included.
    double c[4] = {0, h, 0, h};
    // Here c and d have a dot product of -1, the extreme case, where the sine that slerp normally
    // divides by is zero.
    double d[4] = {0, -h, 0, -h};
    QSlerp(r, c, d, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r[i], c[i], 1e-12);
    // The identity against its opposite gives b.
    double minusIdentity[4] = {0, 0, 0, -1};
    QSlerp(r, a, minusIdentity, 0.25);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i], minusIdentity[i]);
}

// Gives each test a scene with the chain root, parent, child, where mNode is the child, and a
// current stack with two layers. No curves exist at first, so a test sees only the animation it
// adds.
class ZozAnimEvalClassicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
        mParent = ZozNode::Create(mScene, "parent");
        mNode = ZozNode::Create(mScene, "child");
        mScene->GetRootNode()->AddChild(mParent);
        mParent->AddChild(mNode);
        mStack = ZozAnimStack::Create(mScene, "take");
        // The order of creation is the order of evaluation: base is the first layer of the stack
        // and second blends over it.
        mBase = ZozAnimLayer::Create(mStack, "base");
        mSecond = ZozAnimLayer::Create(mStack, "second");
        mScene->SetCurrentAnimationStack(mStack);
        mEvaluator = ZozAnimEvalClassic::Create(mScene, "classic");
        mScene->SetAnimationEvaluator(mEvaluator);
    }
    // Only the manager is destroyed here; the other pointers are borrowed from it and must not be
    // used afterwards.
    void TearDown() override { mManager->Destroy(); }

    // Curves on the property's node in the layer from (channel, value) pairs, each one constant key at 0.
    ZozAnimCurveNode* Animate(ZozAnimLayer* layer, ZozProperty& property,
                              std::vector<std::tuple<unsigned, double, ZozAnimCurveDef::EInterpolationType>> keys)
    {
        // Channels that get no curve keep the value held by the curve node's own channel, so a
        // test can animate a single axis.
        ZozAnimCurveNode* node = layer->CreateCurveNode(property);
        for (const auto& [channel, value, interpolation] : keys) {
            ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
            int index = curve->KeyAdd(Sec(0));
            // Key values are floats. The numbers used in these tests, such as 10 or 25, fit a
            // float exactly, which is why the results can be compared as doubles without a wide
            // tolerance.
            curve->KeySetValue(index, float(value));
            curve->KeySetInterpolation(index, interpolation);
        }
        return node;
    }
    ZozAnimCurveNode* AnimateX(ZozAnimLayer* layer, ZozProperty& property, double value)
    {
        return Animate(layer, property, {{0u, value, ZozAnimCurveDef::eInterpolationConstant}});
    }
    // Evaluates with force, so a value cached for time 0 before a layer was changed is not
    // returned again. Only the first component is looked at.
    double ValueOf(ZozProperty& property)
    {
        double v[3] = {};
        mEvaluator->GetPropertyValue(property, Sec(0), true).Get(v, eZozDouble3);
        return v[0];
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozNode* mParent = nullptr;
    ZozNode* mNode = nullptr;
    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mBase = nullptr;
    ZozAnimLayer* mSecond = nullptr;
    ZozAnimEvalClassic* mEvaluator = nullptr;
};

TEST_F(ZozAnimEvalClassicTest, FirstLayerReplacesForNodesButWeighsForProperties)
{
    mBase->Weight.Set(50.0);
    mBase->BlendMode.Set(L::eBlendAdditive);
    AnimateX(mBase, mNode->LclTranslation, 10);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 10);
    EXPECT_DOUBLE_EQ(ValueOf(mNode->LclTranslation), 5);
}

TEST_F(ZozAnimEvalClassicTest, SecondLayerBlendsOverTheBase)
{
    AnimateX(mBase, mNode->LclTranslation, 10);
    AnimateX(mSecond, mNode->LclTranslation, 2);
    struct Row
    {
        L::EBlendMode mMode;
        double mWeight;
        double mExpected;
    };
    // With 10 in the base and 2 in the second layer: 10 + 2 = 12, then 2 x 0.5 = 1, then 10 x 0.5
    // + 2 x 0.5 = 6.
    const Row rows[] = {
        {L::eBlendAdditive, 100, 12}, {L::eBlendOverride, 50, 1}, {L::eBlendOverridePassthrough, 50, 6}};
    for (const Row& row : rows) {
        mSecond->BlendMode.Set(row.mMode);
        mSecond->Weight.Set(row.mWeight);
        // Every row asks for time 0, so the states of the row before are dropped first.
        mEvaluator->Reset();
        EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0],
                         row.mExpected)
            << row.mMode;
        // The base keeps its default weight here, so the property path also starts from the full
        // 10 and agrees with the node path.
        EXPECT_DOUBLE_EQ(ValueOf(mNode->LclTranslation), row.mExpected) << row.mMode;
    }

    mSecond->Mute.Set(true);
    mEvaluator->Reset();
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 10);
    // Static values at plus infinity.
    mNode->LclTranslation.Set(ZozDouble3(3, 0, 0));
    // The curve would give 10 at any finite time; infinity skips the animation and reads the 3
    // stored in the property.
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, ZozTime(ZozTime::sInfinite), ZozNode::eSourcePivotSet,
                                                         false, true)[0],
                     3);
}

TEST_F(ZozAnimEvalClassicTest, AnimatedOnlyInALaterLayerStartsFromZero)
{
    mNode->LclTranslation.Set(ZozDouble3(10, 0, 0));
    // The base layer animates the node, but not its translation, so the translation first appears
    // in the second layer.
    AnimateX(mBase, mNode->LclRotation, 5);
    AnimateX(mSecond, mNode->LclTranslation, 2);
    mSecond->Weight.Set(50.0);
    mSecond->BlendMode.Set(L::eBlendAdditive);
    // The static 10 does not take part: 0 + 2 x 0.5 = 1. Starting from the static value would give
    // 11.
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode)[0], 1);
}

TEST_F(ZozAnimEvalClassicTest, ScalingAccumulationsAndBypass)
{
    Animate(mBase, mNode->LclScaling, {{0u, 2.0, ZozAnimCurveDef::eInterpolationConstant}});
    Animate(mSecond, mNode->LclScaling, {{0u, 4.0, ZozAnimCurveDef::eInterpolationConstant}});
    mSecond->Weight.Set(50.0);
    mSecond->BlendMode.Set(L::eBlendAdditive);
    mSecond->ScaleAccumulationMode.Set(L::eScaleMultiply);
    // Multiplying gives 2 x 4^0.5 = 4, and adding below gives 2 + 4 x 0.5 = 4 as well.
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalScaling(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 4);
    mSecond->ScaleAccumulationMode.Set(L::eScaleAdditive);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalScaling(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 4);

    AnimateX(mBase, mNode->LclTranslation, 10);
    AnimateX(mSecond, mNode->LclTranslation, 2);
    // Without the bypass the additive layer would give 10 + 2 x 0.5 = 11.
    mSecond->SetBlendModeBypass(eZozDouble3, true);
    // Additive acts as override: 0.5 x 2.
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 1);
}

TEST_F(ZozAnimEvalClassicTest, AnimatedWeightIsReadInItsLayer)
{
    AnimateX(mBase, mNode->LclTranslation, 10);
    AnimateX(mSecond, mNode->LclTranslation, 2);
    mSecond->BlendMode.Set(L::eBlendOverride);
    mSecond->Weight.Set(100.0);
    // The weight is itself animated, by a curve in the very layer it weighs. The curve's 25 wins
    // over the static 100, so the override gives 2 x 0.25 = 0.5 and not 2.
    AnimateX(mSecond, mSecond->Weight, 25);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode)[0], 0.5);
}

TEST_F(ZozAnimEvalClassicTest, RotationLayersCombineAsQuaternions)
{
    // Channel 2 is the Z angle; both layers turn by 90 degrees about it.
    Animate(mBase, mNode->LclRotation, {{2u, 90.0, ZozAnimCurveDef::eInterpolationLinear}});
    Animate(mSecond, mNode->LclRotation, {{2u, 90.0, ZozAnimCurveDef::eInterpolationLinear}});
    mSecond->BlendMode.Set(L::eBlendAdditive);
    mSecond->Weight.Set(100.0);
    ZozAMatrix& global = mEvaluator->GetNodeGlobalTransform(mNode);
    ZozAMatrix expected;
    expected.SetR(ZozVector4(0, 0, 180));
    // Matrices are compared because several Euler triples describe the same half turn.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(global.GetRow(r)[c], expected.GetRow(r)[c], 1e-9);
    // The property path adds the angles as plain numbers.
    double v[3] = {};
    mEvaluator->GetPropertyValue(mNode->LclRotation, Sec(0)).Get(v, eZozDouble3);
    EXPECT_DOUBLE_EQ(v[2], 180);
}

// The parent turns the child's (10, 0, 0) by 90 degrees about Z into (0, 10, 0) and then moves it
// by 1 along X, which gives (1, 10, 0). The local transform must not contain any of this and stays
// at 10 along X.
TEST_F(ZozAnimEvalClassicTest, ParentAndChildCompose)
{
    mParent->LclTranslation.Set(ZozDouble3(1, 0, 0));
    mParent->LclRotation.Set(ZozDouble3(0, 0, 90));
    AnimateX(mBase, mNode->LclTranslation, 10);
    ZozAMatrix& global = mEvaluator->GetNodeGlobalTransform(mNode);
    ZozVector4 t = global.GetT();
    EXPECT_NEAR(t[0], 1, 1e-9);
    EXPECT_NEAR(t[1], 10, 1e-9);
    ZozVector4 local = mEvaluator->GetNodeLocalTransform(mNode).GetT();
    EXPECT_NEAR(local[0], 10, 1e-9);
    EXPECT_NEAR(local[1], 0, 1e-9);
}

TEST_F(ZozAnimEvalClassicTest, LookAtWithAndWithoutUpNode)
{
    ZozNode* target = ZozNode::Create(mScene, "target");
    mScene->GetRootNode()->AddChild(target);
    target->LclTranslation.Set(ZozDouble3(0, 0, 5));
    mNode->SetTarget(target);
    ZozAMatrix& aimed = mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eSourcePivotSet, true);
    // The rows of the matrix are the node's axes. Row 0, the X axis, points from the node at the
    // origin to the target on Z; row 1 is the up direction.
    ZozVector4 x = aimed.GetRow(0);
    EXPECT_NEAR(x[2], 1, 1e-9);
    EXPECT_NEAR(aimed.GetRow(1)[1], 1, 1e-9) << "world Y is up";

    // Aim along Y: Y is parallel, so the fallback (0, 0, X.y) becomes up.
    target->LclTranslation.Set(ZozDouble3(0, 5, 0));
    // Time 0 was evaluated with the old target position, so this call forces a new evaluation. X
    // becomes (0, 1, 0), which makes the fallback up (0, 0, 1).
    ZozAMatrix& alongY = mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eSourcePivotSet, true, true);
    EXPECT_NEAR(alongY.GetRow(0)[1], 1, 1e-9);
    EXPECT_NEAR(alongY.GetRow(1)[2], 1, 1e-9);

    ZozNode* up = ZozNode::Create(mScene, "up");
    mScene->GetRootNode()->AddChild(up);
    up->LclTranslation.Set(ZozDouble3(3, 0, 0));
    mNode->SetTargetUp(up);
    target->LclTranslation.Set(ZozDouble3(0, 0, 5));
    mEvaluator->Reset();
    ZozAMatrix& withUp = mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eSourcePivotSet, true);
    EXPECT_NEAR(withUp.GetRow(0)[2], 1, 1e-9);
    // With an up node at (3, 0, 0) the up axis turns towards it and becomes world X instead of
    // world Y.
    EXPECT_NEAR(withUp.GetRow(1)[0], 1, 1e-9);
}

TEST_F(ZozAnimEvalClassicTest, ScalarPropertyBlendsEveryLayer)
{
    ZozProperty custom = ZozProperty::Create(mNode, ZozDoubleDT, "Custom");
    custom.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    custom.Set(7.0);
    AnimateX(mBase, custom, 8);
    AnimateX(mSecond, custom, 4);
    mBase->Weight.Set(50.0);
    mSecond->BlendMode.Set(L::eBlendOverridePassthrough);
    mSecond->Weight.Set(50.0);
    double v = 0;
    mEvaluator->GetPropertyValue(custom, Sec(0)).Get(&v, eZozDouble);
    // The base contributes 8 x 0.5 = 4 from a start of zero, and passthrough then mixes it with
    // the second layer's 4, half each. The static 7 has no share in the result.
    EXPECT_DOUBLE_EQ(v, 4 * 0.5 + 4 * 0.5);
    mBase->Mute.Set(true);
    mSecond->Mute.Set(true);
    mEvaluator->GetPropertyValue(custom, Sec(0), true).Get(&v, eZozDouble);
    EXPECT_DOUBLE_EQ(v, 7) << "no unmuted layer animates it: the static value";
}

TEST_F(ZozAnimEvalClassicTest, LimitsApplyToTheBlendedValues)
{
    AnimateX(mBase, mNode->LclTranslation, 10);
    AnimateX(mBase, mNode->LclScaling, 9);
    ZozLimits& translation = mNode->GetTranslationLimits();
    translation.SetMax(ZozDouble3(4, 0, 0));
    // Limits are switched on per axis and per side: only the upper X bound is active, so the zeros
    // for Y and Z in the maximum have no effect.
    translation.SetMaxXActive(true);
    ZozLimits& scaling = mNode->GetScalingLimits();
    scaling.SetMax(ZozDouble3(3, 0, 0));
    scaling.SetMaxXActive(true);
    // The bounds count only while the node's own flag for translation or scaling is on. With the
    // flags off the 10 passes through; with them on it is cut to 4, and the scaling of 9 to 3.
    mNode->TranslationActive.Set(false);
    mNode->ScalingActive.Set(false);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 10);
    mNode->TranslationActive.Set(true);
    mNode->ScalingActive.Set(true);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalTranslation(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 4);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalScaling(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true)[0], 3);
}

TEST_F(ZozAnimEvalClassicTest, DestinationPivotsAreLoadedForTheEvaluationOnly)
{
    mNode->SetRotationOffset(ZozNode::eDestinationPivotSet, ZozVector4(5, 0, 0));
    ZozVector4 destination =
        mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eDestinationPivotSet, false, true).GetT();
    EXPECT_NEAR(destination[0], 5, 1e-9);
    // To evaluate another pivot set, its values are put into the node's transform for a while. If
    // they stayed there, later source evaluations would be moved by 5.
    EXPECT_FALSE(mNode->GetTransform().HasROffset()) << "the source pivots are back";
    ZozVector4 source = mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eSourcePivotSet, false, true).GetT();
    EXPECT_NEAR(source[0], 0, 1e-9);
}

TEST_F(ZozAnimEvalClassicTest, EvaluatorsAreNotSaved)
{
    // Although it is created in the scene, the evaluator does not carry the savable flag.
    EXPECT_FALSE(mEvaluator->GetObjectFlags(ZozObject::eSavable));
}

TEST_F(ZozAnimEvalClassicTest, LookAtUpFollowsTheSceneAxisSystem)
{
    mScene->GetGlobalSettings()->SetAxisSystem(ZozAxisSystem::VomadiZUp);
    ZozAMatrix axis;
    ZozAxisSystem::VomadiZUp.GetMatrix(axis);
    // With an identity matrix the up vector would be plain world Y and the test could not tell
    // whether the axis system was used at all.
    ASSERT_FALSE(axis.IsIdentity(1e-6));
    ZozVector4 up = axis.MultT(ZozVector4(0, 1, 0));
    up.Normalize();
    ZozNode* target = ZozNode::Create(mScene, "target");
    mScene->GetRootNode()->AddChild(target);
    target->LclTranslation.Set(ZozDouble3(5, 0, 0));
    mNode->SetTarget(target);
    ZozAMatrix& aimed = mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eSourcePivotSet, true);
    EXPECT_NEAR(aimed.GetRow(0)[0], 1, 1e-9);
    ZozVector4 y = aimed.GetRow(1);
    // Only the line of the up axis is checked, not its sense, hence the absolute value. Both
    // vectors have unit length, so parallel means a product of 1.
    EXPECT_NEAR(std::fabs(y.DotProduct(up)), 1, 1e-9);
}

// What the evaluator remembers between times (curve nodes, channel curves and values, parents, node flags) is
// read again as soon as anything changes, with no flush: each change shows at the next time asked.
TEST_F(ZozAnimEvalClassicTest, RememberedInputsFollowChangesAtTheNextTime)
{
    mParent->LclTranslation.Set(ZozDouble3(1, 0, 0));
    ZozAnimCurveNode* translation = AnimateX(mBase, mNode->LclTranslation, 10);
    // Neither helper forces the evaluation. Each call below uses a second not asked before, and
    // that alone has to bring in the latest change.
    auto local = [&](int second) { return mEvaluator->GetNodeLocalTranslation(mNode, Sec(second)); };
    auto globalX = [&](int second) { return mEvaluator->GetNodeGlobalTransform(mNode, Sec(second)).GetT()[0]; };
    EXPECT_DOUBLE_EQ(local(0)[0], 10);
    EXPECT_DOUBLE_EQ(globalX(0), 11);

    // A channel without curve gives its own value.
    translation->GetChannel(1u).Set(3.0);
    EXPECT_DOUBLE_EQ(local(1)[1], 3);
    // A curve connected to that channel takes over.
    ZozAnimCurve* curve = translation->CreateCurve(translation->GetName(), 1u);
    curve->KeySetValue(curve->KeyAdd(Sec(0)), 7.0f);
    EXPECT_DOUBLE_EQ(local(2)[1], 7);
    curve->KeySetValue(0, 8.0f);
    EXPECT_DOUBLE_EQ(local(3)[1], 8) << "keys are read at every time";

    // A new parent.
    mParent->RemoveChild(mNode);
    mScene->GetRootNode()->AddChild(mNode);
    // The old parent's offset of 1 is gone, so 11 becomes 10.
    EXPECT_DOUBLE_EQ(globalX(4), 10);

    // A property animated later, in a layer that had no member before for it.
    AnimateX(mSecond, mNode->LclScaling, 2);
    mSecond->BlendMode.Set(L::eBlendOverride);
    mSecond->ScaleAccumulationMode.Set(L::eScaleAdditive);
    // Only the second layer animates the scaling, so override gives 2 at full weight and 2 x 0.5 =
    // 1 at half.
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalScaling(mNode, Sec(5))[0], 2);
    mSecond->Weight.Set(50.0);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeLocalScaling(mNode, Sec(6))[0], 1);

    // A muted base: the translation is no longer animated in an active layer.
    mNode->LclTranslation.Set(ZozDouble3(4, 0, 0));
    mBase->Mute.Set(true);
    EXPECT_DOUBLE_EQ(local(7)[0], 4);
    mBase->Mute.Set(false);
    EXPECT_DOUBLE_EQ(local(8)[0], 10);

    // Limits switched on by the node's flag.
    mNode->GetTranslationLimits().SetMax(ZozDouble3(6, 0, 0));
    mNode->GetTranslationLimits().SetMaxXActive(true);
    mNode->TranslationActive.Set(true);
    EXPECT_DOUBLE_EQ(local(9)[0], 6);

    // A destroyed curve node is forgotten.
    translation->Destroy();
    // With its curve node gone the translation falls back to the static 4, which lies below the
    // limit of 6 and is not cut.
    EXPECT_DOUBLE_EQ(local(10)[0], 4);
}

// The remembered path gives, bit for bit, what the steps give from scratch and what the transform model gives
// composed by hand, for a parent with rotation, negative and uneven scaling, and a child in two layers with
// its own rotation order and inherit type.
TEST_F(ZozAnimEvalClassicTest, RememberedPathMatchesTheStepsBitForBit)
{
    mParent->LclTranslation.Set(ZozDouble3(1, 2, 3));
    mParent->LclRotation.Set(ZozDouble3(10, 20, 30));
    mParent->LclScaling.Set(ZozDouble3(2, -0.5, 3));
    mNode->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderZXY);
    mNode->SetRotationOffset(ZozNode::eSourcePivotSet, ZozVector4(0.5, 0, 0));
    mNode->InheritType.Set(ZozTransform::eInheritRSrs);
    mNode->LclScaling.Set(ZozDouble3(1.5, 1, 0.25));
    ZozAnimCurveNode* base = AnimateX(mBase, mNode->LclTranslation, 4);
    ZozAnimCurve* moving = base->GetCurve(0u);
    moving->KeySetInterpolation(0, ZozAnimCurveDef::eInterpolationLinear);
    // A second key makes the translation run from 4 to 14 within ten seconds, so each time in the
    // loop has its own value and a stale state would show.
    moving->KeySetValue(moving->KeyAdd(Sec(10)), 14.0f);
    Animate(mBase, mNode->LclRotation,
            {{0u, 15.0, ZozAnimCurveDef::eInterpolationConstant}, {2u, 40.0, ZozAnimCurveDef::eInterpolationConstant}});
    Animate(mSecond, mNode->LclRotation, {{1u, 25.0, ZozAnimCurveDef::eInterpolationConstant}});
    mSecond->BlendMode.Set(L::eBlendAdditive);
    mSecond->Weight.Set(60.0);

    for (int second = 0; second < 4; ++second) {
        // The extra third of a second avoids round inputs, so that a different order of operations
        // would show in the last bits.
        ZozTime time = Sec(second) + Sec(1) / 3;
        ZozNodeEvalState* state = mEvaluator->GetNodeEvalState(mNode, time);
        ZozNodeEvalState* parent = mEvaluator->GetNodeEvalState(mParent, time);

        // A fresh state, filled step by step. The order matters: the local values come first, the
        // global transform is built from them, and the local transform is derived from the global
        // one. The inherit type has to be in the transform before the global step.
        ZozNodeEvalState steps(mNode);
        mEvaluator->ComputeTRSLocal(&steps, mNode, time, mStack);
        steps.mTransform->SetInheritType(mNode->InheritType.Get());
        mEvaluator->ComputeGlobalTransform(&steps, mNode, time, mStack, ZozNode::eSourcePivotSet, false);
        mEvaluator->ComputeLocalTransform(&steps, mNode, time, mStack, ZozNode::eSourcePivotSet, false);
        for (const auto& [mine, theirs] : {std::pair{&state->mLT, &steps.mLT}, std::pair{&state->mLR, &steps.mLR},
                                           std::pair{&state->mLS, &steps.mLS}})
            EXPECT_EQ(std::memcmp(mine, theirs, sizeof(ZozVector4)), 0) << second;
        EXPECT_EQ(std::memcmp(&state->mGX, &steps.mGX, sizeof(ZozAMatrix)), 0) << second;
        EXPECT_EQ(std::memcmp(&state->mLX, &steps.mLX, sizeof(ZozAMatrix)), 0) << second;

        // The composition written out with the transform model's own pieces.
        const ZozTransform& transform = *state->mTransform;
        const ZozAMatrix& parentGX = parent->mGX;
        ZozAMatrix pr;
        // The parent's rotation alone. Taking it out of the parent's global matrix, as the inverse
        // product below does, leaves the part that the inherit type combines with the child's own
        // scaling.
        pr.SetR(parentGX.GetR());
        ZozAMatrix lrm;
        transform.DoF2LRM(lrm, state->mLR, false);
        ZozAMatrix lsm;
        lsm.SetS(state->mLS);
        ZozAMatrix gsm;
        transform.LSM2GSM(gsm, pr.Inverse() * parentGX, lsm, lrm, parent->mLS);
        ZozVector4 lt;
        transform.DoF2LT(lt, state->mLT, lrm, lsm);
        ZozAMatrix gx;
        transform.GTRSM2GX(gx, parentGX.MultT(lt), pr * lrm, gsm);
        // Floating-point products depend on how they are grouped, so equal bits mean that the
        // evaluator multiplies in the same order as this sequence.
        EXPECT_EQ(std::memcmp(&state->mGX, &gx, sizeof(ZozAMatrix)), 0) << second;
        ZozAMatrix lx = parentGX.Inverse() * gx;
        EXPECT_EQ(std::memcmp(&state->mLX, &lx, sizeof(ZozAMatrix)), 0) << second;
    }
}

// A parent chain as deep as a file may hold is evaluated without a stack as deep: here on a thread whose stack
// one evaluation per level would overflow many times over.
TEST_F(ZozAnimEvalClassicTest, DeepParentChainNeedsNoDeepStack)
{
    // The thread below gets 256 KiB of stack, about 174 bytes for each of the 1500 levels, too
    // little for one call frame with matrices per level.
    const int depth = 1500;
    ZozNode* leaf = mScene->GetRootNode();
    for (int i = 0; i < depth; ++i) {
        ZozNode* node = ZozNode::Create(mScene, "link");
        node->LclTranslation.Set(ZozDouble3(1, 0, 0));
        ASSERT_TRUE(leaf->AddChild(node));
        leaf = node;
    }
    AnimateX(mBase, leaf->LclTranslation, 5);
    // The thread function captures nothing, because only such a lambda converts to the plain
    // function pointer pthread_create takes. Its input and its result therefore travel through
    // this struct.
    struct Job
    {
        ZozAnimEvalClassic* mEvaluator;
        ZozNode* mLeaf;
        double mX;
    } job{mEvaluator, leaf, 0.0};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      Job* job = static_cast<Job*>(argument);
                      job->mX = job->mEvaluator->GetNodeGlobalTransform(job->mLeaf, Sec(0)).GetT()[0];
                      return nullptr;
                  },
                  &job),
              0);
    // The job lives on this function's stack and mX is written by the thread, so the join has to
    // come before the result is read or the function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // All links but the leaf add 1, and the leaf's curve replaces its static 1 by 5: 1499 + 5 =
    // 1504.
    EXPECT_DOUBLE_EQ(job.mX, depth - 1 + 5);
    EXPECT_DOUBLE_EQ(mEvaluator->GetNodeGlobalTransform(leaf->GetParent(), Sec(0)).GetT()[0], depth - 1);
}

// A node aiming at its own child: the child's evaluation needs the node, whose evaluation needs the child. The
// chain ends at the node under evaluation, which lends its state as it stands.
TEST_F(ZozAnimEvalClassicTest, TargetBelowTheNodeEnds)
{
    ZozNode* child = ZozNode::Create(mScene, "aimed");
    mNode->AddChild(child);
    child->LclTranslation.Set(ZozDouble3(0, 0, 5));
    mNode->SetTarget(child);
    // A cycle that went wrong could leave NaN or infinity in the matrix, so all sixteen elements
    // are checked.
    auto finite = [](const ZozAMatrix& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(m.GetRow(r)[c]))
                    return false;
        return true;
    };
    // The child stands at (0, 0, 5) when the aim is taken, so the X axis of the node has to point
    // along Z.
    ZozAMatrix& aimed = mEvaluator->GetNodeGlobalTransform(mNode, Sec(0), ZozNode::eSourcePivotSet, true);
    EXPECT_TRUE(finite(aimed));
    EXPECT_NEAR(aimed.GetRow(0)[2], 1, 1e-9) << "aimed at where the child stood";
    // Asked from the child's side, at another time.
    EXPECT_TRUE(finite(mEvaluator->GetNodeGlobalTransform(child, Sec(1), ZozNode::eSourcePivotSet, true)));
}

} // namespace
