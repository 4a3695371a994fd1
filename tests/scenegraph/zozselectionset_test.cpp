/*
 * Checks how a selection set sorts its members, answers component queries and loses members when
 * connections are cut. The fixture makes mFirst, which names mMesh and carries indices of each
 * kind, and a bare mSecond; neither is in mSet until a test adds it. Membership is a connection
 * seen from both sides, as a member of the set and as a destination of the node's root property,
 * and the last test cuts it from each side in turn.
 */
#include <gtest/gtest.h>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"

using namespace zudavi;

namespace {

class SelectionSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mSet = ZozSelectionSet::Create(mManager, "set");
        mMesh = ZozNode::Create(mManager, "mesh");
        mFirst = ZozSelectionNode::Create(mManager, "first");
        mSecond = ZozSelectionNode::Create(mManager, "second");
        mFirst->SetSelectionObject(mMesh);
        // The values differ between the edge, polygon and vertex arrays, so a query that reads
        // another array gives a visibly different answer.
        mFirst->mEdgeIndexArray.Add(4);
        mFirst->mEdgeIndexArray.Add(7);
        mFirst->mPolygonIndexArray.Add(2);
        mFirst->mVertexIndexArray.Add(9);
    }
    void TearDown() override { mManager->Destroy(); }

    ZozManager* mManager = nullptr;
    ZozSelectionSet* mSet = nullptr;
    ZozNode* mMesh = nullptr;
    ZozSelectionNode* mFirst = nullptr;
    ZozSelectionNode* mSecond = nullptr;
};

TEST_F(SelectionSetTest, AnnotationIsDeclared)
{
    EXPECT_TRUE(mSet->SelectionSetAnnotation.IsValid());
    EXPECT_STREQ(mSet->SelectionSetAnnotation.Get().Buffer(), "");
    EXPECT_TRUE(mSet->SelectionSetAnnotation.GetFlag(ZozPropertyFlags::eStatic));
}

TEST_F(SelectionSetTest, SplitsNodesFromObjectsInOrderAndAppends)
{
    ASSERT_TRUE(mSet->AddMember(mFirst));
    ASSERT_TRUE(mSet->AddMember(mMesh));
    ASSERT_TRUE(mSet->AddMember(mSecond));
    ZozArray<ZozSelectionNode*> nodes;
    ZozArray<ZozObject*> objects;
    // This null stays at index 0, which shows that the call appends to the caller's array: the
    // mesh lands at index 1 and the count is 2.
    objects.Add(nullptr);
    mSet->GetSelectionNodesAndDirectObjects(nodes, objects);
    ASSERT_EQ(nodes.GetCount(), 2);
    EXPECT_EQ(nodes[0], mFirst);
    EXPECT_EQ(nodes[1], mSecond);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(objects[1], mMesh);
}

TEST_F(SelectionSetTest, QueriesByNodeNamedObjectAndUnnamedObject)
{
    ZozNode* unnamed = ZozNode::Create(mManager, "unnamed");
    ZozArray<int> indices;
    // mFirst was not added to mSet. Asking with a selection node reads that node's own indices,
    // whether or not the set holds it.
    mSet->GetEdgeSelection(mFirst, indices);
    ASSERT_EQ(indices.GetCount(), 2);
    EXPECT_EQ(indices[1], 7);
    // By the object: the node naming it, though this set does not hold that node.
    mSet->GetFaceSelection(mMesh, indices);
    ASSERT_EQ(indices.GetCount(), 1);
    EXPECT_EQ(indices[0], 2);
    // No selection node names this object, so the query finds nothing and leaves the array alone:
    // it still holds the 2 from the face query. The null query below does the same.
    mSet->GetVertexSelection(unnamed, indices);
    ASSERT_EQ(indices.GetCount(), 1);
    EXPECT_EQ(indices[0], 2);
    mSet->GetVertexSelection(nullptr, indices);
    EXPECT_EQ(indices.GetCount(), 1);
    // A query that finds its node replaces the old contents, so the count stays 1 while the value
    // goes from 2 to 9.
    mSet->GetVertexSelection(mMesh, indices);
    ASSERT_EQ(indices.GetCount(), 1);
    EXPECT_EQ(indices[0], 9);
}

TEST_F(SelectionSetTest, NodeLeavesEverySetWhenItsObjectLetsGo)
{
    // The outcome must be the same for 3 sets and for 10000, so the clean-up cannot depend on how
    // many sets hold the node.
    for (int count : {3, 10000}) {
        ZozSelectionNode* node = ZozSelectionNode::Create(mManager, "node");
        ZozNode* object = ZozNode::Create(mManager, "object");
        node->SetSelectionObject(object);
        ZozArray<ZozSelectionSet*> sets;
        for (int i = 0; i < count; ++i) {
            sets.Add(ZozSelectionSet::Create(mManager, "s"));
            ASSERT_TRUE(sets[i]->AddMember(node));
        }
        // Cutting the one link to the object makes the node invalid, and an invalid node then
        // drops out of the sets holding it.
        ASSERT_TRUE(object->mRootProperty.DisconnectDstObject(node));
        EXPECT_EQ(node->mRootProperty.GetDstObjectCount(), 0) << count;
        EXPECT_FALSE(node->IsValid());
        EXPECT_EQ(sets[0]->GetMemberCount(), 0);
        EXPECT_EQ(sets[count - 1]->GetMemberCount(), 0);
        for (int i = 0; i < count; ++i)
            sets[i]->Destroy();
        node->Destroy();
        object->Destroy();
    }
}

TEST_F(SelectionSetTest, LeavingOneSetFromTheNodesSideLeavesThemAll)
{
    ZozSelectionSet* other = ZozSelectionSet::Create(mManager, "other");
    mSet->AddMember(mFirst);
    other->AddMember(mFirst);
    // Only mSet is named here, yet the other set loses the node as well, because the cut goes
    // through the node's own property.
    ASSERT_TRUE(mFirst->mRootProperty.DisconnectDstObject(mSet));
    EXPECT_EQ(other->GetMemberCount(), 0);
    // Removal from the set's side does not cascade.
    mSet->AddMember(mFirst);
    other->AddMember(mFirst);
    ASSERT_TRUE(mSet->RemoveMember(mFirst));
    EXPECT_TRUE(other->IsMember(mFirst));
}

} // namespace
