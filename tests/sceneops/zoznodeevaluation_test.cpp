// The scene-graph members defined on the floor that reaches the evaluator and the stacks: a set flushes a node
// from its scene's evaluator, its quaternion mode reaches its rotation curve nodes only in a scene, and a take
// record resets the stack of its name.

#include <gtest/gtest.h>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;

namespace {

class NodeEvaluationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
        mNode = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(mNode);
    }
    void TearDown() override { mManager->Destroy(); }

    static ZozTime Second()
    {
        ZozTime time;
        time.SetSecondDouble(1.0);
        return time;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozNode* mNode = nullptr;
};

TEST_F(NodeEvaluationTest, SettingAPropertyFlushesTheNodeFromItsEvaluator)
{
    EXPECT_EQ(mNode->EvaluateLocalTranslation(Second())[1], 0.0);
    mNode->LclTranslation.Set(ZozDouble3(4, 5, 6));
    // Without the flush the evaluator would answer from the state it cached for the time.
    EXPECT_EQ(mNode->EvaluateLocalTranslation(Second())[1], 5.0);
    EXPECT_EQ(mNode->EvaluateGlobalTransform(Second()).GetT()[2], 6.0);
}

TEST_F(NodeEvaluationTest, QuaternionModeReachesRotationCurveNodesOnlyInAScene)
{
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "take");
    ZozAnimLayer* base = ZozAnimLayer::Create(stack, "base");
    ZozAnimCurveNode* rotation = base->CreateCurveNode(mNode->LclRotation);
    ASSERT_NE(rotation, nullptr);

    // A node outside every scene keeps its mode and touches no animation.
    ZozNode* loose = ZozNode::Create(mManager, "loose");
    loose->QuaternionInterpolate.Set(eQuatInterpSlerp);
    loose->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(loose->GetQuaternionInterpolation(ZozNode::eSourcePivotSet), eQuatInterpSlerp);
    EXPECT_NE(rotation->GetQuaternionInterpolation(), eQuatInterpSlerp);

    mNode->QuaternionInterpolate.Set(eQuatInterpSlerp);
    mNode->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(rotation->GetQuaternionInterpolation(), eQuatInterpSlerp);
}

// The stack of the take's name takes each stored record, overwritten in place.
TEST_F(NodeEvaluationTest, TakeInfoResetsTheStackOfItsName)
{
    ZozAnimStack* walk = ZozAnimStack::Create(mScene, "Walk");
    ZozAnimStack* run = ZozAnimStack::Create(mScene, "Run");
    for (const char* description : {"first", "second"}) {
        ZozTakeInfo take;
        take.mName = "Walk";
        take.mDescription = description;
        ASSERT_TRUE(mScene->SetTakeInfo(take));
        EXPECT_STREQ(walk->Description.Get().Buffer(), description);
    }
    EXPECT_STREQ(run->Description.Get().Buffer(), "");
    ZozTakeInfo* stored = mScene->GetTakeInfo("Walk");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->mDescription, "second");
}

} // namespace
