// What the lower layers reach through the animation services and the members defined a floor up: node flushes on
// a set, take resets of stacks, evaluator resets on a new current stack, curve nodes and curves of properties, the
// quaternion interpolation a node passes on to its rotation curve node, and the unroll of an axis conversion's
// resampled rotation.

#include <algorithm>
#include <cmath>

#include "tests/animation/anim_scene_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

class AnimServicesTest : public zudavi_test::AnimSceneTest
{
};

TEST_F(AnimServicesTest, SettingANodePropertyFlushesItsState)
{
    mEvaluator->GetNodeLocalTranslation(mNode, Sec(1));
    mNode->LclTranslation.Set(ZozDouble3(4, 5, 6));
    ZozVector4 t = mEvaluator->GetNodeLocalTranslation(mNode, Sec(1));
    EXPECT_EQ(mEvaluator->mNodeEvaluations, 2);
    EXPECT_EQ(t[1], 5.0);
}

TEST_F(AnimServicesTest, CurrentStackAndTakesResetWhatDependsOnThem)
{
    mEvaluator->GetNodeLocalTranslation(mNode, Sec(1));
    ZozAnimStack* other = ZozAnimStack::Create(mScene, "other");
    mScene->SetCurrentAnimationStack(other);
    EXPECT_EQ(mEvaluator->GetEvalState(ZozTime(ZozTime::sInfinite))->GetNodeStateCount(), 0);

    ZozTakeInfo take;
    take.mName = "take";
    take.mDescription = "run";
    take.mLocalTimeSpan = ZozTimeSpan(Sec(0), Sec(4));
    EXPECT_TRUE(mScene->SetTakeInfo(take));
    EXPECT_STREQ(mStack->Description.Get().Buffer(), "run");
    EXPECT_EQ(mStack->GetLocalTimeSpan(), ZozTimeSpan(Sec(0), Sec(4)));
}

TEST_F(AnimServicesTest, PropertiesReachTheirCurveNodesAndCurves)
{
    ZozAnimCurveNode* node = mNode->LclTranslation.GetCurveNode(mBase, true);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(mNode->LclTranslation.GetCurveNode(mBase), node);
    EXPECT_EQ(mNode->LclTranslation.GetCurveNode(), node);
    ZozAnimCurve* curve = mNode->LclTranslation.GetCurve(mBase, "T", "Y", true);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(node->GetCurve(1), curve);
    EXPECT_EQ(mNode->LclTranslation.GetCurve(mBase, "T", "Y"), curve);
    EXPECT_FALSE(mNode->LclTranslation.IsAnimated(mBase));
    curve->KeyAdd(Sec(1));
    EXPECT_TRUE(mNode->LclTranslation.IsAnimated(mBase));
}

TEST_F(AnimServicesTest, QuaternionInterpolationReachesTheRotationCurveNode)
{
    ZozAnimCurveNode* rotation = mBase->CreateCurveNode(mNode->LclRotation);
    ASSERT_NE(rotation, nullptr);
    mNode->SetQuaternionInterpolation(ZozNode::eSourcePivotSet, eQuatInterpSlerp);
    mNode->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(rotation->GetQuaternionInterpolation(), eQuatInterpSlerp);
}

// A rotation resampled by an axis conversion keeps its orientation at every key and comes out unrolled: no
// channel jumps by half a turn or more between neighbouring keys.
TEST_F(AnimServicesTest, ResampledRotationsAreUnrolled)
{
    const ZozConversionMatrix m(ZozAxisSystem::VomadiYUp, ZozAxisSystem::VomadiZUp);
    const double xs[] = {0, 170, -170, -100};
    auto animate = [&](ZozNode* node) {
        ZozAnimCurveNode* rotation = mBase->CreateCurveNode(node->LclRotation);
        Keyed(rotation, 0, {{0, float(xs[0])}, {1, float(xs[1])}, {2, float(xs[2])}, {3, float(xs[3])}});
        Keyed(rotation, 1, {{0, 10}, {3, 10}});
        Keyed(rotation, 2, {{0, 0}});
        return rotation;
    };
    auto largestStep = [](ZozAnimCurveNode* rotation) {
        double largest = 0;
        for (unsigned c = 0; c < 3; ++c) {
            ZozAnimCurve* curve = rotation->GetCurve(c);
            for (int k = 1; k < curve->KeyGetCount(); ++k)
                largest = std::max(largest, double(std::fabs(curve->KeyGetValue(k) - curve->KeyGetValue(k - 1))));
        }
        return largest;
    };

    // Without the unroll the resampled keys would be each key time's source angles converted on their own, and keep
    // the whole-turn jump of the source.
    ZozVector4 plainKeys[4];
    double plainStep = 0;
    for (int k = 0; k < 4; ++k) {
        const ZozConversionMatrix::Vector converted =
            m.ConvertEulerRotationXYZ(ZozConversionMatrix::Vector(xs[k], 10, 0));
        for (int c = 0; c < 3; ++c)
            plainKeys[k][c] = float(converted[c]);
        for (int c = 0; k > 0 && c < 3; ++c)
            plainStep = std::max(plainStep, std::fabs(plainKeys[k][c] - plainKeys[k - 1][c]));
    }
    EXPECT_GT(plainStep, 180.0);

    ZozAnimCurveNode* rotation = animate(mNode);
    m.ConvertRotationProperty(mNode->LclRotation);
    EXPECT_LT(largestStep(rotation), 180.0);
    // Key by key the same orientation as the resample without the unroll.
    for (int k = 0; k < 4; ++k) {
        ZozVector4 unrolled, plain;
        for (unsigned c = 0; c < 3; ++c) {
            unrolled[int(c)] = rotation->GetCurve(c)->KeyGetValue(k);
            plain[int(c)] = plainKeys[k][int(c)];
        }
        ZozAMatrix a, b;
        a.SetR(unrolled);
        b.SetR(plain);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(static_cast<const double*>(a)[i], static_cast<const double*>(b)[i], 1e-5) << k << " " << i;
    }
}

} // namespace
