/*
 * Tests ZozPose as a list of node and matrix entries kept in step with the connections of its
 * Nodes property, and as a bind pose that is checked against the clusters of a skin. PoseTest
 * supplies nodes and poses for the tests on adding, finding, removing and copying entries and on
 * searching poses across scenes. SkinnedMeshTest starts from a valid setup, which its tests spoil
 * by removing entries, changing cluster matrices or giving a node an attribute. Verbose then
 * returns the offending nodes by category, and Details reads the texts the check left in the
 * notification.
 */
#include "zudavi/scenegraph/zozpose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

// The offset goes into row 3, the last one, and the other rows keep their identity values. Tests
// that change a single component, such as Set(3, 0, ...), rely on this layout.
ZozMatrix PoseTranslation(double x, double y, double z)
{
    ZozMatrix m;
    m.SetRow(3, ZozVector4(x, y, z, 1.0));
    return m;
}

ZozAMatrix PoseAffine(const ZozMatrix& m)
{
    return ZozAMatrix(m);
}

// Keeps the order of the nodes, so comparisons with these names also check the order in which a
// result was collected.
std::vector<std::string> PoseNames(const ZozArray<ZozNode*>& nodes)
{
    std::vector<std::string> names;
    for (int i = 0; i < nodes.GetCount(); ++i)
        names.push_back(nodes[i]->GetName());
    return names;
}

class PoseTest : public zudavi_test::SceneTest
{
protected:
    ZozNode* Node(const char* name, ZozNode* parent)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        parent->AddChild(node);
        return node;
    }
    // The kind is set before any entry is added, because Add treats the two kinds differently: a
    // bind pose must agree with other bind poses, a rest pose need not. A null scene means mScene.
    ZozPose* NewPose(const char* name, bool bind, ZozScene* scene = nullptr)
    {
        ZozPose* pose = ZozPose::Create(mManager, name);
        pose->SetIsBindPose(bind);
        (scene ? scene : mScene)->AddPose(pose);
        return pose;
    }
};

// A skinned mesh: the scene root holds a rig node with the chain hip, knee, foot below it, and a mesh node whose
// skin has two clusters linked to knee and foot. The bind pose holds the mesh node and the chain with the
// matrices the clusters were bound with; the rig node is left out, as the one tolerated ancestor.
class SkinnedMeshTest : public PoseTest
{
protected:
    void SetUp() override
    {
        PoseTest::SetUp();
        ZozNode* root = mScene->GetRootNode();
        mRig = Node("rig", root);
        mHip = Node("hip", mRig);
        mKnee = Node("knee", mHip);
        mFoot = Node("foot", mKnee);
        mMeshNode = Node("body", root);
        mMesh = ZozMesh::Create(mManager, "bodyMesh");
        mMeshNode->SetNodeAttribute(mMesh);
        mSkin = ZozSkin::Create(mManager, "skin");
        mMesh->AddDeformer(mSkin);
        // Fixes the index used throughout the tests: mClusters[0] belongs to knee and mClusters[1]
        // to foot.
        ZozNode* links[2] = {mKnee, mFoot};
        for (int i = 0; i < 2; ++i) {
            mClusters[i] = ZozCluster::Create(mManager, i ? "footCluster" : "kneeCluster");
            mSkin->AddCluster(mClusters[i]);
            mClusters[i]->SetLink(links[i]);
            // Both clusters get the matrix the pose stores for the mesh node, and below each gets
            // the one stored for its link. The check compares relative matrices, so changing
            // either matrix of a cluster turns its link into a mismatch.
            mClusters[i]->SetTransformMatrix(PoseAffine(mMeshMatrix));
        }
        mClusters[0]->SetTransformLinkMatrix(PoseAffine(mKneeMatrix));
        mClusters[1]->SetTransformLinkMatrix(PoseAffine(mFootMatrix));

        mPose = NewPose("bindPose", true);
        mPose->Add(mMeshNode, mMeshMatrix);
        // No cluster is linked to hip. It has an entry because it is the parent of knee, and a
        // pose without it is reported as incomplete.
        mPose->Add(mHip, mHipMatrix);
        mPose->Add(mKnee, mKneeMatrix);
        mPose->Add(mFoot, mFootMatrix);

        // The bind-pose entries, registered as the scene utilities do.
        mNotification.InitAccumulator();
        mNotification.ResetAccumulator();
        const char* const names[] = {"BindPose - Invalid BindPose",
                                     "BindPose - Invalid Argument",
                                     "BindPose - Incomplete BindPose [nodes parents]",
                                     "BindPose - Incomplete BindPose [link nodes]",
                                     "BindPose - Incomplete BindPose [link nodes parents]",
                                     "BindPose - Mismatched Matrices"};
        // The id is the index into names, and the tests use the same numbers with Details and
        // GetEntry: 2 for missing parents, 3 for missing link nodes, 4 for the ancestors of those
        // links.
        for (int id = 0; id < 6; ++id)
            mNotification.AddEntry(id, ZozString(names[id]), ZozString(), ZozAccumulatorEntry::eWarning);
    }

    // The node must have an entry. For any other node Find gives -1, which Remove ignores, so a
    // wrong call would quietly leave the pose as it was.
    void RemoveEntry(ZozNode* node) { mPose->Remove(mPose->Find(node)); }

    // The outcome of one check, with the node lists reduced to names in the order they were
    // collected.
    struct Collected
    {
        bool result;
        std::vector<std::string> ancestors, deformers, deformerAncestors, mismatched;
        ZozStatus status;
    };
    // Runs the form that takes arrays and therefore goes on after a problem. The arrays are new
    // for each call, so the lists of two checks in one test do not mix.
    Collected Verbose(ZozNode* root, double tolerance = 0.0001)
    {
        Collected c;
        ZozArray<ZozNode*> a, d, da, m;
        c.result = mPose->IsValidBindPoseVerbose(root, a, d, da, m, tolerance, &c.status);
        c.ancestors = PoseNames(a);
        c.deformers = PoseNames(d);
        c.deformerAncestors = PoseNames(da);
        c.mismatched = PoseNames(m);
        return c;
    }
    // An id without an entry gives an empty list, and so does an entry without texts. Nothing
    // clears the accumulator after SetUp, so the texts of several checks in one test add up.
    std::vector<std::string> Details(int id)
    {
        std::vector<std::string> texts;
        ZozAccumulatorEntry* entry = mNotification.GetEntry(id);
        for (int i = 0; entry && i < entry->GetDetailsCount(); ++i)
            texts.push_back(entry->GetDetail(i)->Buffer());
        return texts;
    }

    // These four matrices are given to the pose, and three of them to the clusters as well.
    // Changing a value here keeps both sides equal; tests that want a mismatch change the cluster
    // side only.
    const ZozMatrix mMeshMatrix = PoseTranslation(1, 2, 3);
    const ZozMatrix mHipMatrix = PoseTranslation(0, 10, 0);
    const ZozMatrix mKneeMatrix = PoseTranslation(0, 5, 0);
    const ZozMatrix mFootMatrix = PoseTranslation(0, 1, 2);
    ZozNode* mRig = nullptr;
    ZozNode* mHip = nullptr;
    ZozNode* mKnee = nullptr;
    ZozNode* mFoot = nullptr;
    ZozNode* mMeshNode = nullptr;
    ZozMesh* mMesh = nullptr;
    ZozSkin* mSkin = nullptr;
    ZozCluster* mClusters[2] = {};
    ZozPose* mPose = nullptr;
    ZozUserNotification mNotification{nullptr, ZozString(), ZozString()};
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(PoseTest, NewPoseAndIndexOutsideTheEntries)
{
    ZozPose* pose = ZozPose::Create(mManager, "pose");
    EXPECT_FALSE(pose->IsBindPose());
    EXPECT_STREQ(pose->GetTypeName(), "RestPose");
    pose->SetIsBindPose(true);
    EXPECT_STREQ(pose->GetTypeName(), "BindPose");
    EXPECT_EQ(pose->GetCount(), 0);
    EXPECT_TRUE(pose->Nodes.GetFlag(ZozPropertyFlags::eNotSavable));
    // The cast is needed to choose the overload that takes an object; a null one yields no pose.
    EXPECT_EQ(ZozPose::Create(static_cast<ZozObject*>(nullptr), "none"), nullptr);

    ZozNode* node = ZozNode::Create(mManager, "node");
    ASSERT_EQ(pose->Add(node, PoseTranslation(1, 1, 1)), 0);
    // With one entry only index 0 is valid: -1 lies below the range, 1 is the first index past it
    // and 99 is far outside. Reading gives a neutral value and SetMatrix reports false.
    for (int index : {-1, 1, 99}) {
        EXPECT_EQ(pose->GetNode(index), nullptr);
        EXPECT_TRUE(pose->GetMatrix(index) == ZozMatrix());
        EXPECT_FALSE(pose->IsLocalMatrix(index));
        EXPECT_FALSE(pose->SetMatrix(index, PoseTranslation(2, 2, 2)));
        EXPECT_STREQ(pose->GetNodeName(index).GetCurrentName(), "");
    }
    // The shared fallback is identity again whenever a pose is constructed.
    ZozPose::sgFallbackDummyM = PoseTranslation(5, 5, 5);
    ZozPose::Create(mManager, "another");
    EXPECT_TRUE(pose->GetMatrix(-1) == ZozMatrix());
    // A null node is refused with -1, where a successful Add returns the index of the entry.
    EXPECT_EQ(pose->Add(nullptr, ZozMatrix()), -1);
}

TEST_F(PoseTest, AddKeepsOneMatrixPerNode)
{
    // expected is what the second Add for the same node returns, an entry index or -1 for a
    // refusal. count is the number of entries afterwards, which is 1 in all the cases because a
    // node never gets a second entry.
    struct Case
    {
        bool bind;
        ZozMatrix second;
        bool allowSeveral;
        int expected;
        int count;
    };
    ZozMatrix nearly = PoseTranslation(1, 1, 1);
    // Differs from the first matrix in a single component, by half of the 1e-6 that still counts
    // as equal.
    nearly.Set(3, 0, 1.0 + 5e-7);
    const Case kCases[] = {
        {false, PoseTranslation(1, 1, 1), false, 0, 1},  // the same matrix: the first entry
        {false, nearly, false, 0, 1},                    // within 1e-6
        {false, PoseTranslation(2, 1, 1), false, -1, 1}, // another matrix
        {false, PoseTranslation(2, 1, 1), true, 0, 1},   // the allow-several path keeps the entry unchanged
        {true, PoseTranslation(2, 1, 1), false, -1, 1},
    };
    for (const Case& c : kCases) {
        ZozPose* pose = NewPose("pose", c.bind);
        ZozNode* node = ZozNode::Create(mScene, "node");
        ASSERT_EQ(pose->Add(node, PoseTranslation(1, 1, 1), true, false), 0);
        EXPECT_EQ(pose->Add(node, c.second, false, c.allowSeveral), c.expected);
        EXPECT_EQ(pose->GetCount(), c.count);
        EXPECT_TRUE(pose->GetMatrix(0) == PoseTranslation(1, 1, 1));
        // The first Add passed true for local and the second false, so this shows that a repeated
        // Add leaves the flag of the entry alone too.
        EXPECT_TRUE(pose->IsLocalMatrix(0));
    }
}

TEST_F(PoseTest, BindPosesAcrossScenesAgree)
{
    ZozScene* other = ZozScene::Create(mManager, "other");
    ZozNode* node = ZozNode::Create(mScene, "node");
    ZozPose* elsewhere = NewPose("elsewhere", true, other);
    ASSERT_EQ(elsewhere->Add(node, PoseTranslation(1, 0, 0)), 0);
    ZozPose* rest = NewPose("rest", false, other);
    // If rest poses took part in the comparison, this x = 7 would clash with the x = 1 that is
    // accepted below.
    rest->Add(node, PoseTranslation(7, 0, 0));

    ZozPose* pose = NewPose("pose", true);
    // The comparison reaches beyond the pose's own scene: elsewhere, in the other scene, holds
    // node at x = 1, so x = 2 is refused here and x = 1 is accepted next.
    EXPECT_EQ(pose->Add(node, PoseTranslation(2, 0, 0), false, false), -1);
    EXPECT_EQ(pose->GetCount(), 0);
    EXPECT_EQ(pose->Add(node, PoseTranslation(1, 0, 0), false, false), 0);
    // The entry has to go first. With it in place the next Add would return 0 for the existing
    // entry, and the result would say nothing about other poses.
    pose->Remove(0);
    // The allow-several path does not consult other poses.
    EXPECT_EQ(pose->Add(node, PoseTranslation(2, 0, 0), false, true), 0);
    // A rest pose ignores the bind poses.
    EXPECT_EQ(NewPose("rest2", false)->Add(node, PoseTranslation(3, 0, 0), false, false), 0);
}

TEST_F(PoseTest, RemoveKeepsConnectionsInEntryOrder)
{
    ZozPose* pose = NewPose("pose", false);
    ZozNode* a = ZozNode::Create(mScene, "A");
    ZozNode* b = ZozNode::Create(mScene, "B");
    ZozNode* c = ZozNode::Create(mScene, "C");
    for (ZozNode* node : {a, b, c})
        pose->Add(node, ZozMatrix());
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), 3);
    // With three entries the index 3 is just past the end. Like -1 it is ignored, and the count
    // stays the same.
    pose->Remove(3);
    pose->Remove(-1);
    EXPECT_EQ(pose->GetCount(), 3);
    // The later entries move down by one and keep their order, so b and c follow and the last
    // entry does not jump into the gap.
    pose->Remove(0);
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), b);
    EXPECT_EQ(pose->GetNode(1), c);
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), 2);
    EXPECT_EQ(pose->Nodes.GetSrcObject(0), b);
    EXPECT_EQ(pose->Nodes.GetSrcObject(1), c);
    pose->Add(a, ZozMatrix());
    pose->Remove(1);
    // Adding a again made the order b, c, a. Removing index 1 takes c out and leaves b, a in the
    // connections as well.
    EXPECT_EQ(pose->Nodes.GetSrcObject(0), b);
    EXPECT_EQ(pose->Nodes.GetSrcObject(1), a);
}

// Nodes of a large bind pose destroyed in random order: the pose keeps the survivors' entries and connections in
// order, and a connection made to "Nodes" behind the pose's back is put right by the next removal, as before.
TEST_F(PoseTest, RemovalsKeepEntriesAndConnectionsInStep)
{
    ZozPose* pose = NewPose("bind", true);
    std::vector<ZozNode*> nodes;
    for (int i = 0; i < 400; ++i) {
        nodes.push_back(Node(("n" + std::to_string(i)).c_str(), mScene->GetRootNode()));
        ASSERT_EQ(pose->Add(nodes.back(), PoseTranslation(i, 0, 0)), i);
    }
    std::vector<int> order;
    // 149 and 400 have no common factor, so each index from 0 to 399 turns up once, scattered but
    // the same on every run: 0, 149, 298, then 447 - 400 = 47.
    for (int i = 0; i < 400; ++i)
        order.push_back((i * 149) % 400);
    std::vector<ZozNode*> alive = nodes;
    // Destroys 300 of the 400 nodes. alive loses the same nodes and keeps the order of creation,
    // so it is the model for both the entries and the connections of the 100 that remain.
    for (int k = 0; k < 300; ++k) {
        ZozNode* node = nodes[size_t(order[size_t(k)])];
        alive.erase(std::find(alive.begin(), alive.end(), node));
        node->Destroy();
    }
    ASSERT_EQ(pose->GetCount(), int(alive.size()));
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), int(alive.size()));
    for (int i = 0; i < int(alive.size()); ++i) {
        ASSERT_EQ(pose->GetNode(i), alive[size_t(i)]) << i;
        ASSERT_EQ(pose->Nodes.GetSrcObject(i), alive[size_t(i)]) << i;
        ASSERT_EQ(pose->Find(alive[size_t(i)]), i);
    }
    ZozNode* stranger = Node("stranger", mScene->GetRootNode());
    EXPECT_EQ(pose->Find(stranger), -1);
    // Gives stranger a connection without an entry, the one state in which the two lists disagree.
    ASSERT_TRUE(pose->Nodes.ConnectSrcObject(stranger));
    pose->Remove(0);
    alive.erase(alive.begin());
    // 100 survivors less the removed entry make 99. Had the connection of stranger stayed, there
    // would be 100.
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), int(alive.size()));
    EXPECT_FALSE(pose->Nodes.IsConnectedSrcObject(stranger));
    for (int i = 0; i < int(alive.size()); ++i)
        ASSERT_EQ(pose->Nodes.GetSrcObject(i), alive[size_t(i)]) << i;
}

TEST_F(PoseTest, FindByName)
{
    ZozPose* pose = NewPose("pose", false);
    ZozNode* first = ZozNode::Create(mScene, "first");
    ZozNode* second = ZozNode::Create(mScene, "second");
    // Gives the node two different names, first as the initial and renamed as the current one, so
    // the cases can tell which of them was compared. The names of second stay equal.
    first->SetName("renamed");
    pose->Add(first, ZozMatrix());
    pose->Add(second, ZozMatrix());
    struct Case
    {
        const char* initial;
        const char* current;
        char compare;
        int expected;
    };
    // compare acts as two bits: 1 looks at the initial name, 2 at the current name, 3 accepts
    // either, and 0 finds nothing. So "first" with "x" is found with 1 but not with 2. A prefix
    // such as Model:: does not prevent a match. In the last case both nodes match, and the lower
    // index is returned.
    const Case kCases[] = {
        {"first", "renamed", 0, -1}, {"first", "x", 1, 0},         {"x", "renamed", 1, -1},
        {"x", "renamed", 3, 0},      {"first", "x", 2, -1},        {"x", "second", 2, 1},
        {"Model::first", "x", 1, 0}, {"x", "Model::second", 3, 1}, {"", "", 3, -1},
        {"second", "renamed", 3, 0},
    };
    for (const Case& c : kCases) {
        ZozNameHandler name(c.initial);
        name.SetCurrentName(c.current);
        EXPECT_EQ(pose->Find(name, c.compare), c.expected) << c.initial << "/" << c.current << " " << int(c.compare);
    }
    EXPECT_EQ(pose->Find(first), 0);
    EXPECT_EQ(pose->Find(static_cast<ZozNode*>(nullptr)), -1);
    ZozNameHandler name = pose->GetNodeName(0);
    EXPECT_STREQ(name.GetInitialName(), "first");
    EXPECT_STREQ(name.GetCurrentName(), "renamed");
}

TEST_F(PoseTest, PosesContainingANode)
{
    ZozNode* node = ZozNode::Create(mScene, "node");
    ZozNode* other = ZozNode::Create(mScene, "other");
    ZozPose* bind = NewPose("bind", true);
    ZozPose* rest = NewPose("rest", false);
    // other goes in first, which puts node at index 1 here and at 0 in bind. The indices returned
    // below must therefore belong to their own pose.
    rest->Add(other, ZozMatrix());
    rest->Add(node, ZozMatrix());
    bind->Add(node, ZozMatrix());
    ZozScene* second = ZozScene::Create(mManager, "second");
    ZozPose* far = NewPose("far", false, second);
    far->Add(node, ZozMatrix());

    struct Case
    {
        int type;
        std::vector<ZozPose*> poses;
        std::vector<int> indices;
    };
    // Type 0 asks for both kinds, 1 for bind poses and 2 for rest poses; 3 and -1 find nothing.
    // far is missing from the lists because it lies in another scene than the one searched.
    const Case kCases[] = {{0, {bind, rest}, {0, 1}}, {1, {bind}, {0}}, {2, {rest}, {1}}, {3, {}, {}}, {-1, {}, {}}};
    for (const Case& c : kCases) {
        ZozArray<ZozPose*> poses;
        ZozArray<int> indices;
        // The return value tells whether a pose was found. poses and indices are filled in
        // parallel, one index for each pose.
        EXPECT_EQ(ZozPose::GetSpecificPoseContaining(c.type, mScene, node, poses, indices), !c.poses.empty());
        ASSERT_EQ(poses.GetCount(), int(c.poses.size())) << c.type;
        for (int i = 0; i < poses.GetCount(); ++i) {
            EXPECT_EQ(poses[i], c.poses[i]);
            EXPECT_EQ(indices[i], c.indices[i]);
        }
    }
    ZozArray<ZozPose*> poses;
    ZozArray<int> indices;
    EXPECT_FALSE(ZozPose::GetPosesContaining(static_cast<ZozScene*>(nullptr), node, poses, indices));
    EXPECT_FALSE(ZozPose::GetPosesContaining(mScene, nullptr, poses, indices));
    // The manager form covers both scenes and appends.
    EXPECT_TRUE(ZozPose::GetPosesContaining(*mManager, node, poses, indices));
    EXPECT_EQ(poses.GetCount(), 3);
    // The arrays still hold bind, rest and far. The rest poses add rest and far, 3 + 2 = 5 with
    // far last, and the bind poses then add one more to make 6.
    EXPECT_TRUE(ZozPose::GetRestPoseContaining(*mManager, node, poses, indices));
    EXPECT_EQ(poses.GetCount(), 5);
    EXPECT_EQ(poses[4], far);
    EXPECT_TRUE(ZozPose::GetBindPoseContaining(*mManager, node, poses, indices));
    EXPECT_EQ(poses.GetCount(), 6);
}

TEST_F(PoseTest, DestroyedNodeLeavesEveryPose)
{
    ZozNode* a = ZozNode::Create(mScene, "A");
    ZozNode* b = ZozNode::Create(mScene, "B");
    ZozPose* bind = NewPose("bind", true);
    ZozPose* far = NewPose("far", false, ZozScene::Create(mManager, "second"));
    for (ZozPose* pose : {bind, far}) {
        pose->Add(a, PoseTranslation(1, 0, 0));
        pose->Add(b, PoseTranslation(2, 0, 0));
    }
    // The node belongs to mScene, but far is in the second scene, so the removal must not stop at
    // the poses of the node's own scene.
    a->Destroy();
    for (ZozPose* pose : {bind, far}) {
        ASSERT_EQ(pose->GetCount(), 1);
        EXPECT_EQ(pose->GetNode(0), b);
        EXPECT_TRUE(pose->GetMatrix(0) == PoseTranslation(2, 0, 0));
        EXPECT_EQ(pose->Nodes.GetSrcObjectCount(), 1);
    }
}

TEST_F(PoseTest, DestroyedNodeLeavesAPoseOutsideEveryScene)
{
    ZozNode* a = ZozNode::Create(mScene, "A");
    ZozNode* b = ZozNode::Create(mScene, "B");
    // Never passed to AddPose, so no scene lists this pose, and the destroyed node has to be
    // removed from it by another way than through the scenes.
    ZozPose* loose = ZozPose::Create(mManager, "loose");
    loose->Add(a, ZozMatrix());
    loose->Add(b, ZozMatrix());
    a->Destroy();
    ASSERT_EQ(loose->GetCount(), 1);
    EXPECT_EQ(loose->GetNode(0), b);
}

TEST_F(PoseTest, CopyFollowsTheConnections)
{
    ZozNode* a = ZozNode::Create(mScene, "A");
    ZozNode* b = ZozNode::Create(mScene, "B");
    ZozPose* source = NewPose("source", true);
    source->Add(a, PoseTranslation(1, 0, 0), true);
    source->Add(b, PoseTranslation(2, 0, 0));
    ZozPose* copy = ZozPose::Create(mManager, "copy");
    copy->Copy(*source);
    EXPECT_TRUE(copy->IsBindPose());
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->GetNode(0), a);
    EXPECT_EQ(copy->GetNode(1), b);
    EXPECT_TRUE(copy->IsLocalMatrix(0));
    EXPECT_TRUE(copy->GetMatrix(1) == PoseTranslation(2, 0, 0));

    // Re-targeted connections are what the entries follow.
    ZozNode* c = ZozNode::Create(mScene, "C");
    ZozPose* retargeted = ZozPose::Create(mManager, "retargeted");
    retargeted->Copy(*source);
    retargeted->Nodes.DisconnectAllSrcObject();
    retargeted->Nodes.ConnectSrcObject(c);
    // One connection has replaced two, so index 0 gives c and index 1 gives null. The copied
    // entries do not fall back on the nodes of the source.
    EXPECT_EQ(retargeted->GetNode(0), c);
    EXPECT_EQ(retargeted->GetNode(1), nullptr);

    ZozPose* rest = NewPose("rest", false);
    // Copying over a pose that was a bind pose takes over the kind of the source as well.
    copy->Copy(*rest);
    EXPECT_FALSE(copy->IsBindPose());
}

TEST_F(SkinnedMeshTest, ValidBindPose)
{
    for (ZozNode* root : {mScene->GetRootNode(), mRig}) {
        // Starts as a failure, so the success expected below must have been written by the check.
        ZozStatus status(ZozStatus::eFailure);
        EXPECT_TRUE(mPose->IsValidBindPose(root, 0.0001, &status));
        EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
        Collected c = Verbose(root);
        EXPECT_TRUE(c.result);
        EXPECT_TRUE(c.ancestors.empty() && c.deformers.empty() && c.deformerAncestors.empty() && c.mismatched.empty());
        EXPECT_TRUE(mPose->IsValidBindPoseVerbose(root, &mNotification));
    }
    EXPECT_EQ(mNotification.GetNbDetails(), 0);
}

TEST_F(SkinnedMeshTest, WrongKindOrRoot)
{
    ZozPose* rest = NewPose("restPose", false);
    rest->Add(mHip, mHipMatrix);
    ZozStatus status;
    EXPECT_FALSE(rest->IsValidBindPose(mScene->GetRootNode(), 0.0001, &status));
    // The status code separates the two refusals: eFailure for a pose of the wrong kind, which is
    // recorded under entry 0 with the pose's name, and eInvalidParameter for a null root, which
    // goes to entry 1.
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "Invalid bind pose object");
    EXPECT_FALSE(rest->IsValidBindPoseVerbose(mScene->GetRootNode(), &mNotification, 0.0001, &status));
    EXPECT_EQ(Details(0), Names{"restPose"});

    EXPECT_FALSE(mPose->IsValidBindPose(nullptr, 0.0001, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    EXPECT_STREQ(status.GetErrorString(), ZozStatus::GetDefaultText(ZozStatus::eInvalidParameter));
    // The rest pose has already left a record, so the expectations below count from here.
    const int records = mNotification.GetNbDetails();
    EXPECT_FALSE(mPose->IsValidBindPoseVerbose(nullptr, &mNotification, 0.0001, &status));
    // An empty detail: a record for entry 1 without a text.
    EXPECT_EQ(mNotification.GetNbDetails(), records + 1);
    EXPECT_TRUE(Details(1).empty());
    EXPECT_FALSE(mNotification.GetEntry(1)->IsMuted());
    // Without a status nothing tells entries 0 and 1 apart.
    EXPECT_FALSE(mPose->IsValidBindPoseVerbose(nullptr, &mNotification));
    EXPECT_EQ(mNotification.GetNbDetails(), records + 1);
}

TEST_F(SkinnedMeshTest, MissingLinkNode)
{
    RemoveEntry(mKnee);
    ZozStatus status;
    // Without arrays the first problem ends the check: knee is foot's missing parent.
    EXPECT_FALSE(mPose->IsValidBindPose(mScene->GetRootNode(), 0.0001, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not all the parents are stored in this BindPose");

    // Collected, the status tells the last problem, and the foot cluster is still compared.
    mClusters[1]->SetTransformLinkMatrix(PoseAffine(PoseTranslation(9, 9, 9)));
    Collected c = Verbose(mScene->GetRootNode());
    EXPECT_FALSE(c.result);
    EXPECT_EQ(c.ancestors, Names{"knee"});
    // knee is listed twice for two reasons: as the parent of foot, which has an entry, and as the
    // link of its own cluster. It is not among the mismatches, because without an entry there is
    // no matrix to compare.
    EXPECT_EQ(c.deformers, Names{"knee"});
    // hip, the parent of knee, has an entry, so nothing is listed here even though the rig above
    // it has none.
    EXPECT_TRUE(c.deformerAncestors.empty());
    EXPECT_EQ(c.mismatched, Names{"foot"});
    EXPECT_EQ(c.status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(c.status.GetErrorString(), "The relative matrices do not match");

    EXPECT_FALSE(mPose->IsValidBindPoseVerbose(mScene->GetRootNode(), &mNotification, 0.0001, &status));
    EXPECT_EQ(Details(2), Names{"knee"});
    EXPECT_EQ(Details(3), Names{"knee"});
    EXPECT_TRUE(Details(4).empty());
    // Mismatches are collected, not reported.
    EXPECT_TRUE(Details(5).empty());
    EXPECT_TRUE(mNotification.GetEntry(5)->IsMuted());
}

TEST_F(SkinnedMeshTest, MissingLinkAncestors)
{
    // Only the mesh node is left: both links are missing, and their ancestors are checked with no exception
    // for the child of the root.
    RemoveEntry(mHip);
    RemoveEntry(mKnee);
    RemoveEntry(mFoot);
    ZozStatus status;
    EXPECT_FALSE(mPose->IsValidBindPose(mRig, 0.0001, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not all the deformers are stored in this BindPose");
    Collected c = Verbose(mScene->GetRootNode());
    EXPECT_FALSE(c.result);
    // The mesh node is the only entry left and sits directly under the root, so no stored node
    // lacks a parent.
    EXPECT_TRUE(c.ancestors.empty());
    EXPECT_EQ(c.deformers, (Names{"knee", "foot"}));
    // The way up from foot leads through knee, hip and rig. knee appears among the deformers only,
    // and hip and rig are listed once although both links lead to them.
    EXPECT_EQ(c.deformerAncestors, (Names{"hip", "rig"}));
    // Knee, its ancestors, then foot: the foot's problem comes last.
    EXPECT_STREQ(c.status.GetErrorString(), "Not all the deformers are stored in this BindPose");
    // The walk stops at the root given.
    EXPECT_EQ(Verbose(mRig).deformerAncestors, Names{"hip"});

    EXPECT_FALSE(mPose->IsValidBindPoseVerbose(mScene->GetRootNode(), &mNotification));
    EXPECT_EQ(Details(3), (Names{"knee", "foot"}));
    EXPECT_EQ(Details(4), (Names{"hip", "rig"}));
}

TEST_F(SkinnedMeshTest, AncestorUnderTheRoot)
{
    // hip's parent is the rig: left out, it is a missing ancestor of knee and foot, reported once.
    RemoveEntry(mHip);
    // Seen from the scene root, hip is two levels down. The exception for a child of the root
    // covers the rig but not hip.
    Collected c = Verbose(mScene->GetRootNode());
    EXPECT_FALSE(c.result);
    EXPECT_EQ(c.ancestors, Names{"hip"});
    EXPECT_STREQ(c.status.GetErrorString(), "Not all the parents are stored in this BindPose");

    // Under the rig as root, hip is tolerated while the rig is neither geometry nor skeleton...
    EXPECT_TRUE(mPose->IsValidBindPose(mRig));
    // ...but not once it is a skeleton.
    mRig->SetNodeAttribute(ZozSkeleton::Create(mManager, "rigBone"));
    EXPECT_EQ(Verbose(mRig).ancestors, Names{"hip"});
}

TEST_F(SkinnedMeshTest, ToleratedAncestorNeverRestoresAFailedCheck)
{
    // The rig, tolerated and at identity, must not turn a missing link and a mismatch into success.
    RemoveEntry(mKnee);
    // The cluster now has (4, 4, 4) for the mesh where the pose stores (1, 2, 3), so foot no
    // longer matches. knee has lost its entry and shows up as a missing link instead.
    mClusters[1]->SetTransformMatrix(PoseAffine(PoseTranslation(4, 4, 4)));
    Collected c = Verbose(mScene->GetRootNode());
    EXPECT_FALSE(c.result);
    EXPECT_EQ(c.deformers, Names{"knee"});
    EXPECT_EQ(c.mismatched, Names{"foot"});
}

TEST_F(SkinnedMeshTest, MatrixTolerance)
{
    struct Case
    {
        double offset;
        double tolerance;
        bool valid;
    };
    // The offset is added to the knee's y of 5. A shift of 0.0002 gives 5.0002, which is refused
    // at a tolerance of 0.0001 and accepted at 0.001.
    const Case kCases[] = {{0.00005, 0.0001, true}, {0.0002, 0.0001, false}, {0.0002, 0.001, true}};
    for (const Case& c : kCases) {
        // Computed from 5 in each round, so the offsets do not add up. The foot cluster is left
        // alone, which makes knee the only possible mismatch.
        mClusters[0]->SetTransformLinkMatrix(PoseAffine(PoseTranslation(0, 5 + c.offset, 0)));
        Collected collected = Verbose(mScene->GetRootNode(), c.tolerance);
        EXPECT_EQ(collected.result, c.valid) << c.offset << " " << c.tolerance;
        EXPECT_EQ(collected.mismatched, c.valid ? Names{} : Names{"knee"});
        // The form without arrays must come to the same verdict at the same tolerance.
        EXPECT_EQ(mPose->IsValidBindPose(mScene->GetRootNode(), c.tolerance), c.valid);
    }
}
