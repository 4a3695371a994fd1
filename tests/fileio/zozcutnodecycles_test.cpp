#include <gtest/gtest.h>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace {

using namespace zudavi;

class CutNodeCyclesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // A scene member linked below parent from the child's side, as a reader links what it reads.
    ZozNode* AddNode(ZozNode* parent)
    {
        ZozNode* node = ZozNode::Create(mScene, "n");
        EXPECT_TRUE(node->mRootProperty.ConnectDstObject(parent));
        return node;
    }
    ZozArray<ZozNode*> Members()
    {
        ZozArray<ZozNode*> nodes;
        ZozAppendSourceObjects(mScene->mRootProperty, nodes);
        return nodes;
    }
    // The long way: the checker's own walk of the tree from the root.
    bool CheckerFindsALoop()
    {
        ZozStatus status;
        ZozSceneCheckUtility checker(mScene, &status);
        return !checker.Validate(ZozSceneCheckUtility::eCheckNodeCycles, false);
    }
    // What the cut says of the whole graph, counting the producer cameras' nodes, and the number cut.
    int Cut(const ZozArray<ZozNode*>& starts, bool& noLoop, int* kept = nullptr)
    {
        ZozArray<ZozNode*> producers;
        ZozAppendProducerCameraNodes(*mScene, producers);
        noLoop = !noLoop; // a walk that leaves it unset fails below
        return ZozCutNodeCycles(starts, kept, &noLoop, &producers);
    }
    // The counts are trusted in a process that never reparented a class under live objects.
    static bool CountsTrusted() { return ZozClassLiveCount(ZozNode::ClassId) >= 0; }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST_F(CutNodeCyclesTest, DeepAndWideTreeIsKnownLoopFreeAndTheCheckerAgrees)
{
    ZozNode* last = mScene->GetRootNode();
    for (int i = 0; i < 3000; ++i)
        last = AddNode(last);
    ZozNode* hub = AddNode(mScene->GetRootNode());
    for (int i = 0; i < 500; ++i)
        AddNode(hub);
    // One node under two parents is no loop.
    ASSERT_TRUE(hub->mRootProperty.ConnectSrcObject(last));
    for (bool start : {false, true}) {
        bool noLoop = start;
        int kept = -1;
        EXPECT_EQ(Cut(Members(), noLoop, &kept), 0);
        EXPECT_EQ(kept, 0);
        EXPECT_EQ(noLoop, CountsTrusted());
        EXPECT_FALSE(CheckerFindsALoop());
    }
    // Without the out parameter the cut is as it was.
    EXPECT_EQ(ZozCutNodeCycles(Members()), 0);
}

TEST_F(CutNodeCyclesTest, OnlyParentlessNodesBesideTheWalkCount)
{
    ZozNode* a = AddNode(mScene->GetRootNode());
    ZozNode* below = AddNode(a);
    ZozArray<ZozNode*> producers;
    ZozAppendProducerCameraNodes(*mScene, producers);
    ASSERT_GT(producers.GetCount(), 0);
    // The producer cameras' nodes are alive and no walk over the members meets them.
    bool noLoop = true;
    EXPECT_EQ(ZozCutNodeCycles(Members(), nullptr, &noLoop), 0);
    EXPECT_FALSE(noLoop);
    EXPECT_EQ(ZozCutNodeCycles(Members(), nullptr, &noLoop, &producers), 0);
    EXPECT_EQ(noLoop, CountsTrusted());

    // A node named beside the walk that has a parent could lie on a loop the walk never reached: not counted.
    ZozArray<ZozNode*> starts;
    starts.Add(mScene->GetRootNode());
    starts.Add(a);
    ZozArray<ZozNode*> others = producers;
    others.Add(below);
    EXPECT_EQ(ZozCutNodeCycles(starts, nullptr, &noLoop, &others), 0);
    EXPECT_FALSE(noLoop);
    // Named twice, or also met by the walk, a node counts once.
    others = producers;
    others.Add(producers[0]);
    others.Add(mScene->GetRootNode());
    EXPECT_EQ(ZozCutNodeCycles(Members(), nullptr, &noLoop, &others), 0);
    EXPECT_EQ(noLoop, CountsTrusted());
}

TEST_F(CutNodeCyclesTest, NodesTheWalkNeverMeetsLeaveTheAnswerOpen)
{
    ZozNode* a = AddNode(mScene->GetRootNode());
    ZozNode* b = AddNode(a);
    ZozNode* c = AddNode(b);
    // Walking up from the root and a alone meets neither b nor c: their loop is the checker's to find.
    ZozArray<ZozNode*> starts;
    starts.Add(mScene->GetRootNode());
    starts.Add(a);
    bool noLoop = false;
    EXPECT_EQ(Cut(starts, noLoop), 0);
    EXPECT_FALSE(noLoop);
    EXPECT_FALSE(CheckerFindsALoop());
    ASSERT_TRUE(c->mRootProperty.ConnectSrcObject(b));
    EXPECT_EQ(Cut(starts, noLoop), 0);
    EXPECT_FALSE(noLoop);
    EXPECT_TRUE(CheckerFindsALoop());
    c->mRootProperty.DisconnectSrcObject(b);

    // A node alive beside the scene, in no link at all, is a node the walk did not meet either.
    EXPECT_EQ(Cut(Members(), noLoop), 0);
    EXPECT_EQ(noLoop, CountsTrusted());
    ZozNode* loose = ZozNode::Create(mManager, "loose");
    EXPECT_EQ(Cut(Members(), noLoop), 0);
    EXPECT_FALSE(noLoop);
    loose->Destroy(false);
    EXPECT_EQ(Cut(Members(), noLoop), 0);
    EXPECT_EQ(noLoop, CountsTrusted());
}

TEST_F(CutNodeCyclesTest, ACutLoopLeavesTheAnswerOpen)
{
    ZozNode* a = AddNode(mScene->GetRootNode());
    ZozNode* b = AddNode(a);
    ZozNode* c = AddNode(b);
    ASSERT_TRUE(c->mRootProperty.ConnectSrcObject(a));
    EXPECT_TRUE(CheckerFindsALoop());
    bool noLoop = true;
    int kept = -1;
    EXPECT_EQ(Cut(Members(), noLoop, &kept), 1);
    EXPECT_EQ(kept, 0);
    EXPECT_FALSE(noLoop);
    EXPECT_FALSE(CheckerFindsALoop());
    // Nothing left to cut: the next walk knows.
    EXPECT_EQ(Cut(Members(), noLoop), 0);
    EXPECT_EQ(noLoop, CountsTrusted());
}

} // namespace
