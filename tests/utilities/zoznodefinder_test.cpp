/*
 * Checks the search for repeated node and material names in a tree of nodes, and the reader's
 * check that is built on it. A test sets the finder's states, calls Apply on a root node and then
 * reads the lists of visited and repeated objects from the same finder. The first holder of a name
 * is not a repeat, so the results depend on the visiting order and on whether the finder was given
 * a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/fileio/zozreaderservices.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zoznodefinder.h"

namespace {

using namespace zudavi;

// A reader that can be instantiated but refuses to open or read anything. That is enough for
// checks that work on nodes already in memory.
class NoFileReader : public ZozReader
{
public:
    using ZozReader::ZozReader;
    // Declaring this overload hides the base's other FileOpen overloads, which the
    // using-declaration below makes visible again.
    bool FileOpen(char*) override { return false; }
    using ZozReader::FileOpen;
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    bool GetReadOptions(bool) override { return true; }
    bool Read(ZozDocument*) override { return false; }
};

class NodeFinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // A node outside the scene, under parent when one is given.
    ZozNode* Add(ZozNode* parent, const char* name)
    {
        // Created from the manager instead of the scene, so a tree built here stays apart from the
        // scene unless its parent belongs to one.
        ZozNode* node = ZozNode::Create(mManager, name);
        // A refused AddChild is recorded as a failure, but the node is still returned and the test
        // goes on.
        if (parent)
            EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    // Turns a list into plain strings, so that contents and visiting order can be compared in one
    // expression.
    static std::vector<std::string> Names(const ZozArray<ZozNode*>& nodes)
    {
        std::vector<std::string> names;
        for (int i = 0; i < nodes.GetCount(); ++i)
            names.push_back(nodes[i]->GetName());
        return names;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST_F(NodeFinderTest, RepeatsFollowTheVisitingOrder)
{
    // root -> P (-> Cube#1 -> Cube#3), Q (-> Cube#2): depth first, parent before children.
    ZozNode* root = Add(nullptr, "root");
    ZozNode* p = Add(root, "P");
    ZozNode* q = Add(root, "Q");
    // The variables are named by visiting order, not by creation: third lies below first and is
    // reached before second, which hangs under Q.
    ZozNode* first = Add(p, "Cube");
    ZozNode* third = Add(first, "Cube");
    ZozNode* second = Add(q, "Cube");
    ZozNodeFinderDuplicateName finder(nullptr);
    EXPECT_TRUE(finder.GetState(0) && !finder.GetState(1) && !finder.GetState(2) && !finder.GetState(3) &&
                finder.GetState(4));
    ZozArray<ZozNode*>& found = finder.Apply(*root);
    // Three nodes are called Cube, but the first one met owns the name, which leaves two repeats.
    ASSERT_EQ(finder.GetDuplicateNodeArray().GetCount(), 2);
    EXPECT_EQ(finder.GetDuplicateNodeArray()[0], third);
    EXPECT_EQ(finder.GetDuplicateNodeArray()[1], second);
    EXPECT_EQ(found.GetCount(), 2);
    // Repeats are listed among the visited nodes as well, so all six appear.
    EXPECT_EQ(Names(finder.GetNodeArray()), (std::vector<std::string>{"root", "P", "Cube", "Cube", "Q", "Cube"}));

    // Off, every node is listed and nothing repeats; Reset empties the lists but keeps the states.
    finder.Reset();
    finder.SetState(ZozNodeFinderDuplicateName::eCheckNodeName, false);
    EXPECT_EQ(finder.Apply(*root).GetCount(), 0);
    EXPECT_EQ(finder.GetNodeArray().GetCount(), 6);
    EXPECT_EQ(finder.GetDuplicateNodeArray().GetCount(), 0);
    // State 0 is the node name check, and neither Reset nor Apply switches it back on.
    EXPECT_FALSE(finder.GetState(0));
}

// The finder is given the scene that already holds the node, and then a single visit is enough to
// list the node as its own repeat. The other tests that call Apply pass nullptr and compare names
// within the tree only.
TEST_F(NodeFinderTest, WithASceneANodeUnderItsRootRepeatsItself)
{
    ZozNode* only = Add(mScene->GetRootNode(), "Alone");
    ZozNodeFinderDuplicateName finder(mScene);
    finder.Apply(*only);
    ASSERT_EQ(finder.GetDuplicateNodeArray().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateNodeArray()[0], only);
}

TEST_F(NodeFinderTest, MaterialsOfOneNameRepeat)
{
    ZozNode* root = Add(nullptr, "root");
    // Two separate materials with one name: the check goes by name, not by identity.
    ZozSurfaceMaterial* shared[2] = {ZozSurfaceMaterial::Create(mManager, "Paint"),
                                     ZozSurfaceMaterial::Create(mManager, "Paint")};
    for (int i = 0; i < 2; ++i) {
        ZozNode* node = Add(root, i ? "B" : "A");
        ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
        node->SetNodeAttribute(mesh);
        mesh->CreateLayer();
        ZozLayerElementMaterial* element = ZozLayerElementMaterial::Create(mesh, "");
        element->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        mesh->GetLayer(0)->SetMaterials(element);
        node->AddMaterial(shared[i]);
    }
    ZozNodeFinderDuplicateName finder(nullptr);
    finder.SetState(ZozNodeFinderDuplicateName::eCheckMaterialName, true);
    // The node names root, A and B all differ, so the second Paint is the only repeat. The
    // material list still holds both.
    EXPECT_EQ(finder.Apply(*root).GetCount(), 1);
    ASSERT_EQ(finder.GetDuplicateMaterialArray().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateMaterialArray()[0], shared[1]);
    EXPECT_EQ(finder.GetMaterialArray().GetCount(), 2);
    EXPECT_EQ(finder.GetDuplicateNodeArray().GetCount(), 0);
}

TEST_F(NodeFinderTest, ReaderCheckNamesEachRepeatedNameOnce)
{
    // The registration unit fills the reader's seam with this finder.
    ASSERT_NE(ZozServices<ZozReaderServices>::Get().mFindDuplicateNodeNames, nullptr);
    ZozNode* root = Add(nullptr, "root");
    // A occurs three times, which is two repeats but one repeated name.
    for (const char* name : {"A", "B", "A", "A"})
        Add(root, name);
    ZozStatus status;
    NoFileReader reader(*mManager, 0, status);
    ZozString names;
    // False reports that repeats exist. The text gets a line break, four spaces and the name once
    // for A, and nothing for B.
    EXPECT_FALSE(reader.CheckDuplicateNodeNames(root, names));
    EXPECT_STREQ(names.Buffer(), "\n    A");
}

TEST_F(NodeFinderTest, GenericNamesNeedTheirState)
{
    ZozNodeFinderDuplicateName finder(mScene);
    char name[] = "nothing";
    // The finder keeps its default states, and under those both a name and a null pointer are
    // answered with false.
    EXPECT_FALSE(finder.CheckGenericNodeName(name));
    EXPECT_FALSE(finder.CheckGenericNodeName(nullptr));
}

} // namespace
