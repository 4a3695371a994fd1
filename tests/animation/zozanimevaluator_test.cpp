// The evaluator's cache: one time at a time, forced evaluation, flushes, resets and the curve-node lookups.

#include "tests/animation/anim_scene_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/animation/zozanimevalclassic.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

class AnimEvaluatorTest : public zudavi_test::AnimSceneTest
{
};

TEST_F(AnimEvaluatorTest, NodeStatesAreCachedForOneTime)
{
    const struct
    {
        const char* mName;
        std::initializer_list<double> mTimes;
        bool mForce;
        int mEvaluations;
    } rows[] = {
        {"same time twice", {1.0, 1.0}, false, 1},
        {"another time and back", {1.0, 2.0, 1.0}, false, 3},
        {"forced", {1.0, 1.0, 1.0}, true, 3},
    };
    for (const auto& row : rows) {
        mEvaluator->Reset();
        mEvaluator->mNodeEvaluations = 0;
        for (double t : row.mTimes)
            mEvaluator->GetNodeGlobalTransform(mNode, Sec(t), ZozNode::eSourcePivotSet, false, row.mForce);
        EXPECT_EQ(mEvaluator->mNodeEvaluations, row.mEvaluations) << row.mName;
    }
    // Begin only marks: the state stays and is the same object.
    ZozNodeEvalState* state = mEvaluator->GetNodeEvalState(mNode, Sec(1));
    EXPECT_EQ(mEvaluator->GetNodeEvalState(mNode, Sec(5)), state);
    EXPECT_EQ(mEvaluator->GetEvalState(Sec(5))->GetTime(), Sec(5));
}

TEST_F(AnimEvaluatorTest, FlushesAndResets)
{
    ZozProperty visibility = mNode->Visibility;
    mEvaluator->GetPropertyValue(visibility, Sec(1));
    mEvaluator->GetNodeLocalTranslation(mNode, Sec(1));
    mEvaluator->Flush(mNode);
    mEvaluator->Flush(visibility);
    mEvaluator->GetNodeLocalTranslation(mNode, Sec(1));
    mEvaluator->GetPropertyValue(visibility, Sec(1));
    EXPECT_EQ(mEvaluator->mNodeEvaluations, 2);
    EXPECT_EQ(mEvaluator->mPropertyEvaluations, 2);

    ZozAnimEvaluator* fallback = mManager->GetDefaultAnimationEvaluator();
    fallback->GetNodeLocalTranslation(mNode, Sec(1));
    // The node and its parent, the root node, which the global matrix needs first.
    ASSERT_EQ(fallback->GetEvalState(Sec(1))->GetNodeStateCount(), 2);
    mEvaluator->Reset();
    EXPECT_EQ(mEvaluator->GetEvalState(ZozTime(ZozTime::sInfinite))->GetNodeStateCount(), 0);
    EXPECT_EQ(mEvaluator->GetEvalState(ZozTime(ZozTime::sInfinite))->GetPropertyStateCount(), 0);
    // The scene's reset clears the manager's default evaluator too.
    EXPECT_EQ(fallback->GetEvalState(ZozTime(ZozTime::sInfinite))->GetNodeStateCount(), 0);
}

TEST_F(AnimEvaluatorTest, CurveNodeLookupIsRememberedUntilFlushed)
{
    ZozAnimCurveNode* first = mBase->CreateCurveNode(mNode->LclTranslation);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mEvaluator->GetPropertyCurveNode(mNode->LclTranslation, mBase), first);
    // A node connected later in front is not seen until the property is flushed.
    ZozAnimCurveNode* second = ZozAnimCurveNode::Create(mScene, "T");
    mBase->AddMember(second);
    mNode->LclTranslation.DisconnectSrcObject(first);
    mNode->LclTranslation.ConnectSrcObject(second);
    mNode->LclTranslation.ConnectSrcObject(first);
    // The curve node's connect notification flushed the property already; the lookup searches again.
    EXPECT_EQ(mEvaluator->GetPropertyCurveNode(mNode->LclTranslation, mBase), second);
    ZozAnimLayer* other = ZozAnimLayer::Create(mStack, "other");
    EXPECT_EQ(mEvaluator->GetPropertyCurveNode(mNode->LclTranslation, other), nullptr);
}

TEST_F(AnimEvaluatorTest, AnObjectMadeWhereADestroyedOneLayIsNotAnsweredWithItsStates)
{
    // The cache keys by address; a heap hands a destroyed node's blocks to the next node made at once.
    zudavi_test::ScopedRecyclingAllocator recycling;
    auto made = [this](double x) {
        ZozNode* node = ZozNode::Create(mScene, "reused");
        mScene->GetRootNode()->AddChild(node);
        node->LclTranslation.Set(ZozDouble3(x, 0.0, 0.0));
        return node;
    };
    ZozNode* first = made(1.0);
    ZozAnimCurveNode* animated = mBase->CreateCurveNode(first->LclTranslation);
    ASSERT_NE(animated, nullptr);
    Keyed(animated, 0, {{0.0, 5.0f}, {2.0, 5.0f}});
    ZozProperty firstVisibility = first->Visibility;
    EXPECT_EQ(mEvaluator->GetPropertyCurveNode(first->LclTranslation, mBase), animated);
    EXPECT_EQ(mEvaluator->GetNodeLocalTranslation(first, Sec(1))[0], 5.0);
    mEvaluator->GetPropertyValue(firstVisibility, Sec(1));
    const ZozPropertyHandle firstPage = first->LclTranslation.GetPropertyHandle();
    const void* firstAddress = first;
    first->Destroy();

    ZozNode* second = made(2.0);
    ASSERT_EQ(static_cast<const void*>(second), firstAddress);
    ASSERT_EQ(second->LclTranslation.GetPropertyHandle(), firstPage);
    mEvaluator->mNodeEvaluations = 0;
    mEvaluator->mPropertyEvaluations = 0;
    // Nothing animates the newcomer: the destroyed node's curve node, which lives on in the layer, is not its.
    EXPECT_EQ(mEvaluator->GetPropertyCurveNode(second->LclTranslation, mBase), nullptr);
    EXPECT_EQ(second->LclTranslation.GetCurveNode(mBase, false), nullptr);
    EXPECT_EQ(mEvaluator->GetNodeLocalTranslation(second, Sec(1))[0], 2.0);
    EXPECT_EQ(mEvaluator->mNodeEvaluations, 1);
    ZozProperty secondVisibility = second->Visibility;
    mEvaluator->GetPropertyValue(secondVisibility, Sec(1));
    EXPECT_EQ(mEvaluator->mPropertyEvaluations, 1);
    // Once its own, a state is cached as any other.
    mEvaluator->GetNodeLocalTranslation(second, Sec(1));
    mEvaluator->GetPropertyValue(secondVisibility, Sec(1));
    EXPECT_EQ(mEvaluator->mNodeEvaluations, 1);
    EXPECT_EQ(mEvaluator->mPropertyEvaluations, 1);
}

TEST_F(AnimEvaluatorTest, ValidateTimeClampsIntoTheCurrentStack)
{
    ZozTimeSpan span(ZozTime(10), ZozTime(20));
    mStack->SetLocalTimeSpan(span);
    const struct
    {
        int64_t mIn, mOut;
    } rows[] = {{5, 10}, {25, 20}, {15, 15}};
    for (const auto& row : rows)
        EXPECT_EQ(mEvaluator->ValidateTime(ZozTime(row.mIn)), ZozTime(row.mOut)) << row.mIn;
    mScene->SetCurrentAnimationStack(nullptr);
    mStack->Destroy();
    EXPECT_EQ(mScene->PeekCurrentAnimationStack(), nullptr);
    EXPECT_EQ(mEvaluator->ValidateTime(ZozTime(15)), ZozTime(0));
    EXPECT_EQ(mManager->GetDefaultAnimationEvaluator()->ValidateTime(ZozTime(15)), ZozTime(0));
}

TEST_F(AnimEvaluatorTest, ClassicEvaluatorGivesOwnValuesAndTheirMatrix)
{
    ZozAnimEvaluator* classic = mManager->GetDefaultAnimationEvaluator();
    mNode->LclTranslation.Set(ZozDouble3(1, 2, 3));
    ZozVector4 t = classic->GetNodeLocalTranslation(mNode, Sec(0));
    EXPECT_EQ(t[0], 1.0);
    EXPECT_EQ(t[2], 3.0);
    ZozAMatrix translated;
    translated.SetT(ZozVector4(1, 2, 3));
    EXPECT_EQ(classic->GetNodeGlobalTransform(mNode, Sec(0)), translated);
    mNode->Visibility.Set(0.25);
    ZozProperty visibility = mNode->Visibility;
    double value = 0.0;
    classic->GetPropertyValue(visibility, Sec(0)).Get(&value, eZozDouble);
    EXPECT_EQ(value, 0.25);
    // A property of the scene reaches the scene's evaluator through the services.
    EXPECT_EQ(mNode->LclTranslation.GetAnimationEvaluator(), mEvaluator);
}

TEST_F(AnimEvaluatorTest, DestroyingTheSceneEvaluatorClearsItsSlot)
{
    mEvaluator->Destroy();
    EXPECT_EQ(mScene->GetAnimationEvaluator(), nullptr);
}

} // namespace
