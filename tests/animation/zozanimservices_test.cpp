// What the lower layers reach through the installed animation services: node flushes on a set, take resets of
// stacks, evaluator resets on a new current stack, curve nodes and curves of properties, and the quaternion
// interpolation a node passes on to its rotation curve node.

#include "tests/animation/anim_scene_fixture.h"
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

} // namespace
