/*
 * Checks the starting state of a selection node and how its single selection object is set,
 * replaced and cleared, with validity following whether an object is set.
 */
#include <gtest/gtest.h>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozselectionnode.h"

using namespace zudavi;

namespace {

class SelectionNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    ZozManager* mManager = nullptr;
};

TEST_F(SelectionNodeTest, NewNodeIsEmpty)
{
    ZozSelectionNode* selection = ZozSelectionNode::Create(mManager, "selection");
    EXPECT_FALSE(selection->mIsTheNodeInSet);
    EXPECT_FALSE(selection->IsValid());
    EXPECT_EQ(selection->GetSelectionObject(), nullptr);
    ASSERT_EQ(selection->mIndexArrays.GetCount(), 3);
    // The three entries point at the node's own member arrays in the order vertex, edge, polygon,
    // so the position in mIndexArrays tells the kind of component.
    EXPECT_EQ(selection->mIndexArrays[0], &selection->mVertexIndexArray);
    EXPECT_EQ(selection->mIndexArrays[1], &selection->mEdgeIndexArray);
    EXPECT_EQ(selection->mIndexArrays[2], &selection->mPolygonIndexArray);
    EXPECT_EQ(selection->mVertexIndexArray.GetCount() + selection->mEdgeIndexArray.GetCount() +
                  selection->mPolygonIndexArray.GetCount(),
              0);
}

TEST_F(SelectionNodeTest, SelectionObjectIsReplaced)
{
    ZozSelectionNode* selection = ZozSelectionNode::Create(mManager, "selection");
    ZozNode* first = ZozNode::Create(mManager, "first");
    ZozNode* second = ZozNode::Create(mManager, "second");
    EXPECT_TRUE(selection->SetSelectionObject(first));
    EXPECT_TRUE(selection->IsValid());
    EXPECT_TRUE(selection->SetSelectionObject(second));
    // A count of 1 shows that the second object took the place of the first; 2 would mean the old
    // connection was left behind.
    EXPECT_EQ(selection->mRootProperty.GetSrcObjectCount(), 1);
    EXPECT_EQ(selection->GetSelectionObject(), second);
    // Null returns false and also ends the current selection, so the result does not mean that the
    // call had no effect.
    EXPECT_FALSE(selection->SetSelectionObject(nullptr));
    EXPECT_FALSE(selection->IsValid());
}

} // namespace
