/*
 * Checks how bind poses are generated for skins that no pose covers yet. Each test binds a mesh
 * node to link nodes through clusters, runs CreateMissingBindPoses and reads the resulting pose
 * entries, where the mesh node comes first and its link second. The cases vary what the generator
 * derives matrices from: stored cluster transforms, the node's current place, instances, or no
 * clusters.
 */
#include "tests/utilities/scene_check_fixture.h"

#include "zudavi/scenegraph/zozpose.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

class BindPoseTest : public SceneCheckTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the helpers below build on the manager and
        // scene it provides.
        SceneCheckTest::SetUp();
        mMesh = AddMesh("body", "mesh", 3, {{0, 1, 2}});
        mBody = mMesh->GetNode(0);
        mBone = AddNode("bone");
        mSkin = AddSkin(mMesh, "skin");
    }

    static ZozAMatrix Translation(double x, double y, double z)
    {
        ZozAMatrix matrix;
        matrix.SetT(ZozVector4(x, y, z));
        return matrix;
    }

    // Adds one more cluster to the shared skin. The first matrix is the mesh's at binding time,
    // the second the link's.
    ZozCluster* Bind(ZozNode* link, const ZozAMatrix& transform, const ZozAMatrix& transformLink)
    {
        ZozCluster* cluster = AddCluster(mSkin, "cluster", link);
        cluster->SetTransformMatrix(transform);
        cluster->SetTransformLinkMatrix(transformLink);
        return cluster;
    }

    ZozMesh* mMesh = nullptr;
    ZozNode* mBody = nullptr;
    ZozNode* mBone = nullptr;
    ZozSkin* mSkin = nullptr;
};

TEST_F(BindPoseTest, OnePoseForTheUncoveredSkin)
{
    Bind(mBone, ZozAMatrix(), Translation(0, 5, 0));
    EXPECT_EQ(mManager->GetBindPoseCount(mScene), 0);
    mManager->CreateMissingBindPoses(mScene);
    ASSERT_EQ(mScene->GetPoseCount(), 1);
    ZozPose* pose = mScene->GetPose(0);
    EXPECT_STREQ(pose->GetName(), "ZudAVIBindPose");
    EXPECT_TRUE(pose->IsBindPose());
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), mBody);
    EXPECT_EQ(pose->GetMatrix(0), ZozMatrix());
    EXPECT_EQ(pose->GetNode(1), mBone);
    EXPECT_EQ(pose->GetMatrix(1), ZozMatrix(Translation(0, 5, 0)));
    EXPECT_FALSE(pose->IsLocalMatrix(0));
    EXPECT_EQ(mManager->GetBindPoseCount(mScene), 1);

    // Covered now: a second run adds nothing.
    mManager->CreateMissingBindPoses(mScene);
    EXPECT_EQ(mScene->GetPoseCount(), 1);
    EXPECT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(mManager->GetBindPoseCount(nullptr), 0);
}

TEST_F(BindPoseTest, MovedNodeRebasesTheBinding)
{
    // The binding had the mesh at the origin and the link at (0, 5, 0). With the mesh now at (10,
    // 0, 0) the same relative offset puts the link at (10, 5, 0).
    mBody->LclTranslation.Set(ZozDouble3(10, 0, 0));
    Bind(mBone, ZozAMatrix(), Translation(0, 5, 0));
    mManager->CreateMissingBindPoses(mScene);
    ASSERT_EQ(mScene->GetPoseCount(), 1);
    ZozPose* pose = mScene->GetPose(0);
    ASSERT_EQ(pose->GetCount(), 2);
    // The node at its place now, the link kept where it was relative to it.
    EXPECT_EQ(pose->GetMatrix(0), ZozMatrix(Translation(10, 0, 0)));
    EXPECT_EQ(pose->GetMatrix(1), ZozMatrix(Translation(10, 5, 0)));
}

TEST_F(BindPoseTest, IdentityLinksWithDisagreeingTransformsStopTheWalk)
{
    // Both link matrices are identity, but the mesh transforms differ by 3 in x, so no single mesh
    // position fits both and no pose may be added.
    Bind(mBone, ZozAMatrix(), ZozAMatrix());
    Bind(AddNode("other bone"), Translation(3, 0, 0), ZozAMatrix());
    mManager->CreateMissingBindPoses(mScene);
    EXPECT_EQ(mScene->GetPoseCount(), 0);
}

TEST_F(BindPoseTest, InstancesShareTheirBinding)
{
    Bind(mBone, ZozAMatrix(), ZozAMatrix());
    ZozNode* instance = AddNode("instance");
    instance->SetNodeAttribute(mMesh);
    ASSERT_EQ(mMesh->GetNodeCount(), 2);
    mManager->CreateMissingBindPoses(mScene);
    ASSERT_EQ(mScene->GetPoseCount(), 1);
    ZozPose* pose = mScene->GetPose(0);
    EXPECT_EQ(pose->Find(mBody), 0);
    // Only the first node of the mesh gets an entry. The count of 2 is that node plus the bone.
    EXPECT_EQ(pose->Find(instance), -1);
    EXPECT_EQ(pose->GetCount(), 2);
}

TEST_F(BindPoseTest, SkinWithoutClustersStillMakesThePose)
{
    // SetUp already added a skin, and without Bind it has no clusters. A pose is still created,
    // only with no entries.
    mManager->CreateMissingBindPoses(mScene);
    ASSERT_EQ(mScene->GetPoseCount(), 1);
    EXPECT_EQ(mScene->GetPose(0)->GetCount(), 0);
}

} // namespace
} // namespace zudavi_test
