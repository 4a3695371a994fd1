/*
 * Checks how a document finds its root and the path to it, both when documents are nested normally
 * and when their membership forms a ring. In a ring the upward walk has to end at the first
 * document it meets again, and the last new document reached counts as the root.
 */
#include <gtest/gtest.h>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"

using namespace zudavi;

namespace {

class DocumentCycleTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    ZozManager* mManager = nullptr;
};

TEST_F(DocumentCycleTest, WalksStopAtADocumentMetBefore)
{
    // With size 2, A belongs to B and B to A. The walk from A reaches B, meets A again and stops,
    // so B is the root and the path reads B::A.
    for (int size : {2, 3}) {
        const char* names[] = {"A", "B", "C"};
        ZozDocument* documents[3] = {};
        for (int i = 0; i < size; ++i)
            documents[i] = ZozDocument::Create(mManager, names[i]);
        // Each is a member of the next, the last of the first.
        for (int i = 0; i < size; ++i)
            documents[i]->mRootProperty.ConnectDstObject(documents[(i + 1) % size]);
        ASSERT_EQ(documents[0]->GetDocument(), documents[1]);
        const std::string expected = size == 2 ? "B::A" : "C::B::A";
        EXPECT_EQ(std::string(documents[0]->GetPathToRootDocument().Buffer()), expected) << size;
        ZozArray<ZozDocument*> path;
        documents[0]->GetDocumentPathToRootDocument(path);
        ASSERT_EQ(path.GetCount(), size);
        // The array runs from the root down: the starting document comes last.
        EXPECT_EQ(path[0], documents[size - 1]);
        EXPECT_EQ(path[size - 1], documents[0]);
        EXPECT_EQ(documents[0]->GetRootDocument(), documents[size - 1]);
        ZozObject* member = ZozObject::Create(documents[0], "member");
        EXPECT_EQ(member->GetRootDocument(), documents[size - 1]);
        // Opens the ring again, so that neither the next size nor TearDown has to deal with
        // documents that contain each other.
        for (int i = 0; i < size; ++i)
            documents[i]->mRootProperty.DisconnectAllDstObject();
    }
}

TEST_F(DocumentCycleTest, PathsWithoutCycle)
{
    ZozDocument* root = ZozDocument::Create(mManager, "Root");
    ZozDocument* child = ZozDocument::Create(root, "Child");
    ZozDocument* leaf = ZozDocument::Create(child, "Leaf");
    EXPECT_STREQ(leaf->GetPathToRootDocument().Buffer(), "Root::Child::Leaf");
    EXPECT_STREQ(root->GetPathToRootDocument().Buffer(), "Root");
    EXPECT_EQ(leaf->GetRootDocument(), root);
    EXPECT_EQ(root->GetRootDocument(), root);
}

} // namespace
