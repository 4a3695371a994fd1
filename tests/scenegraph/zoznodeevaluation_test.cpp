// The node's evaluation entries and animation spans, against an evaluator set on the scene.

#include <gtest/gtest.h>

#include "anim_node_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zozmarker.h"

using namespace zudavi;

namespace {

class ZozNodeEvaluationTest : public zudavi_test::AnimNodeTest
{
};

const ZozTime kEmptyStart(static_cast<int64_t>(0x7FFFFFFFFFFFFFFFll));
const ZozTime kEmptyStop(static_cast<int64_t>(0x8000000000000001ull));

} // namespace

TEST_F(ZozNodeEvaluationTest, TheScenesEvaluatorElseTheDefault)
{
    EXPECT_EQ(mNode->GetAnimationEvaluator(), mEvaluator);
    ZozNode* loose = ZozNode::Create(mManager, "loose");
    EXPECT_EQ(loose->GetAnimationEvaluator(), mManager->GetDefaultAnimationEvaluator());
    EXPECT_NE(loose->GetAnimationEvaluator(), nullptr);
}

TEST_F(ZozNodeEvaluationTest, CachedUntilForcedOrFlushed)
{
    const ZozTime time(1000);
    ZozVector4 first = mNode->EvaluateLocalTranslation(time);
    ASSERT_EQ(mEvaluator->mCalls.size(), 1u);
    EXPECT_EQ(mEvaluator->mCalls[0].node, mNode);
    EXPECT_EQ(mEvaluator->mCalls[0].time, time);
    EXPECT_EQ(mEvaluator->mCalls[0].set, ZozNode::eSourcePivotSet);
    // Same time, no force: every entry answers from the cache.
    mNode->EvaluateGlobalTransform(time);
    mNode->EvaluateLocalTransform(time);
    mNode->EvaluateLocalRotation(time);
    mNode->EvaluateLocalScaling(time);
    EXPECT_EQ(mNode->EvaluateLocalTranslation(time)[0], first[0]);
    EXPECT_EQ(mEvaluator->mCalls.size(), 1u);
    // Forced.
    mNode->EvaluateGlobalTransform(time, ZozNode::eSourcePivotSet, false, true);
    EXPECT_EQ(mEvaluator->mCalls.size(), 2u);
    // A property set in between flushes the node.
    mNode->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    mNode->EvaluateLocalTranslation(time);
    EXPECT_EQ(mEvaluator->mCalls.size(), 3u);
    // Another time starts a new state; the flags reach the evaluator unchanged.
    mNode->EvaluateLocalScaling(ZozTime(2000), ZozNode::eDestinationPivotSet, true, false);
    ASSERT_EQ(mEvaluator->mCalls.size(), 4u);
    EXPECT_EQ(mEvaluator->mCalls[3].set, ZozNode::eDestinationPivotSet);
    EXPECT_TRUE(mEvaluator->mCalls[3].applyTarget);
}

// A node in no scene has nothing to flush: its writes look for no scene and leave no filtered views behind; once
// in the scene, its writes flush it again.
TEST_F(ZozNodeEvaluationTest, ANodeInNoSceneLooksForNoSceneOnWrites)
{
    ZozNode* loose = ZozNode::Create(mManager, "loose");
    // A child gives the node its connection record, where filtered views would be kept.
    ASSERT_TRUE(loose->AddChild(ZozNode::Create(mManager, "child")));
    const ZozConnectionPoint* root = loose->mRootProperty.GetPropertyHandle().GetPage()->GetOwnPoint(0, nullptr);
    ASSERT_NE(root, nullptr);
    const int views = root->GetSubConnectionCount();
    loose->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    loose->Visibility.Set(0.5);
    EXPECT_EQ(root->GetSubConnectionCount(), views);

    mScene->mRootProperty.ConnectSrcObject(loose);
    const ZozTime time(1000);
    loose->EvaluateLocalTranslation(time);
    const size_t calls = mEvaluator->mCalls.size();
    loose->EvaluateLocalTranslation(time);
    EXPECT_EQ(mEvaluator->mCalls.size(), calls);
    loose->LclTranslation.Set(ZozDouble3(4.0, 5.0, 6.0));
    loose->EvaluateLocalTranslation(time);
    EXPECT_EQ(mEvaluator->mCalls.size(), calls + 1);
}

TEST_F(ZozNodeEvaluationTest, IntervalOverAttributeAndChildrenOfOneLayer)
{
    ZozTimeSpan span;
    EXPECT_FALSE(mNode->GetAnimationInterval(span));
    EXPECT_EQ(span.GetStart(), kEmptyStart);
    EXPECT_EQ(span.GetStop(), kEmptyStop);

    // Animation on the attribute only.
    ZozMarker* marker = ZozMarker::Create(mScene, "marker");
    mNode->SetNodeAttribute(marker);
    ASSERT_EQ(mNode->GetNodeAttribute(), marker);
    marker->Color.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    ZozAnimCurveNode* color = marker->Color.GetCurveNode(mBase, true);
    ASSERT_NE(color, nullptr);
    Keyed(color, 0, {{ZozTime(100), 0.0f}, {ZozTime(500), 1.0f}});
    ASSERT_TRUE(mNode->GetAnimationInterval(span));
    EXPECT_EQ(span.GetStart(), ZozTime(100));
    EXPECT_EQ(span.GetStop(), ZozTime(500));

    // A grandchild widens it.
    ZozNode* child = ZozNode::Create(mScene, "child");
    ZozNode* grandchild = ZozNode::Create(mScene, "grandchild");
    mNode->AddChild(child);
    child->AddChild(grandchild);
    ZozAnimCurveNode* t = grandchild->LclTranslation.GetCurveNode(mBase, true);
    Keyed(t, 1, {{ZozTime(50), 0.0f}, {ZozTime(900), 1.0f}});
    ASSERT_TRUE(mNode->GetAnimationInterval(span, mStack, 0));
    EXPECT_EQ(span.GetStart(), ZozTime(50));
    EXPECT_EQ(span.GetStop(), ZozTime(900));

    // Another layer's curve node does not count, and a missing layer gives the empty span.
    ZozAnimLayer* other = ZozAnimLayer::Create(mStack, "other");
    ZozAnimCurveNode* r = child->LclRotation.GetCurveNode(other, true);
    Keyed(r, 0, {{ZozTime(-1000), 0.0f}, {ZozTime(5000), 1.0f}});
    ASSERT_TRUE(mNode->GetAnimationInterval(span, mStack, 0));
    EXPECT_EQ(span.GetStart(), ZozTime(50));
    ASSERT_TRUE(mNode->GetAnimationInterval(span, mStack, 1));
    EXPECT_EQ(span.GetStart(), ZozTime(-1000));
    EXPECT_FALSE(mNode->GetAnimationInterval(span, mStack, 2));
    EXPECT_EQ(span.GetStart(), kEmptyStart);
    EXPECT_FALSE(ZozNode::Create(mManager, "loose")->GetAnimationInterval(span));
}

TEST_F(ZozNodeEvaluationTest, WalksALongChain)
{
    ZozNode* parent = mNode;
    for (int i = 0; i < 3000; ++i) {
        ZozNode* child = ZozNode::Create(mScene, "link");
        parent->AddChild(child);
        parent = child;
    }
    ZozAnimCurveNode* t = parent->LclTranslation.GetCurveNode(mBase, true);
    ASSERT_NE(t, nullptr);
    Keyed(t, 0, {{ZozTime(7), 0.0f}, {ZozTime(8), 1.0f}});
    ZozTimeSpan span;
    EXPECT_TRUE(mNode->GetAnimationIntervalRecursive(span, mBase));
    EXPECT_EQ(span.GetStop(), ZozTime(8));
}
