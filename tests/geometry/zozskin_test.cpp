/*
 * Checks a skin deformer and the clusters connected to it. A skin keeps its own point indices with
 * blend weights, while each cluster keeps a second such list together with a link to a bone and a
 * matrix. The tests cover how the two treat weights, how geometry and clusters are connected and
 * released, and what copying or cloning a skin does to its clusters. Copying adds new clusters to
 * the target, so it can be repeated with a growing result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

// A suite name for the skin tests over the unchanged mesh fixture.
typedef MeshTest ZozSkinTest;

// Until an index is added both arrays are null, and asking for a cluster that is not there gives
// null as well.
TEST_F(ZozSkinTest, ANewSkin)
{
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    EXPECT_EQ(skin->GetDeformAccuracy(), 50.0);
    EXPECT_EQ(skin->GetSkinningType(), ZozSkin::eRigid);
    EXPECT_EQ(skin->GetClusterCount(), 0);
    EXPECT_EQ(skin->GetCluster(0), nullptr);
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
    EXPECT_EQ(skin->GetControlPointBlendWeights(), nullptr);
    EXPECT_EQ(skin->GetDeformerType(), ZozDeformer::eSkin);
    // The word is compared letter by letter, so its spelling is part of what is being fixed here.
    EXPECT_STREQ(ZozSkin::sDeformAccuracyWord, "Link_DeformAcuracy");
    // The table is indexed by the skinning type, so its words must stay in the order of the
    // enumeration.
    EXPECT_STREQ(ZozSkin::sTypeWords[ZozSkin::eDualQuaternion], "DualQuaternion");
    EXPECT_STREQ(ZozSkin::sTypeWords[ZozSkin::eBlend], "Blend");
    EXPECT_STREQ(ZozSkin::sTypeWords[ZozSkin::eLinear], "Linear");
}

// A skin holds its blend weights to the range 0 to 1, so 1.7 is stored as 1 and -0.2 as 0. A
// cluster stores the same numbers untouched.
TEST_F(ZozSkinTest, SkinWeightsAreClampedClusterWeightsAreNot)
{
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    const struct
    {
        int index;
        double weight;
        // What the skin should hold. The -1.0 in the last row is not compared, because its index
        // is negative and neither list takes it.
        double skinStores;
    } cases[] = {{4, 1.7, 1.0}, {5, -0.2, 0.0}, {6, 0.25, 0.25}, {-1, 0.5, -1.0}};
    for (const auto& c : cases) {
        skin->AddControlPointIndex(c.index, c.weight);
        cluster->AddControlPointIndex(c.index, c.weight);
    }
    ASSERT_EQ(skin->GetControlPointIndicesCount(), 3);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    // Stored entry i is compared with row i. That works because the refused row comes last; a
    // refused row in the middle would shift the later ones.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(skin->GetControlPointIndices()[i], cases[i].index);
        EXPECT_EQ(skin->GetControlPointBlendWeights()[i], cases[i].skinStores);
        EXPECT_EQ(cluster->GetControlPointWeights()[i], cases[i].weight);
    }
    // NaN is neither below 0 nor above 1, so it passes through the clamping unchanged and ends up
    // as the fourth entry.
    skin->AddControlPointIndex(7, NAN);
    EXPECT_TRUE(std::isnan(skin->GetControlPointBlendWeights()[3]));
    // Index 4 is already in the cluster. It is appended a second time, not merged with the first
    // entry.
    cluster->AddControlPointIndex(4, 1.0);
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 4);
}

// A skin deforms one geometry at a time: setting another mesh also takes the skin off the first
// one, whose deformer count falls to 0. Setting null or the same mesh again still answers true.
TEST_F(ZozSkinTest, GeometryAndClustersAreConnections)
{
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    EXPECT_TRUE(skin->SetGeometry(nullptr));
    EXPECT_TRUE(skin->SetGeometry(mMesh));
    EXPECT_EQ(skin->GetGeometry(), mMesh);
    EXPECT_EQ(mMesh->GetDeformer(0), skin);
    EXPECT_TRUE(skin->SetGeometry(mMesh));
    ZozMesh* other = MakeTwoTriangles("other");
    EXPECT_TRUE(skin->SetGeometry(other));
    EXPECT_EQ(mMesh->GetDeformerCount(), 0);

    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    EXPECT_TRUE(skin->AddCluster(cluster));
    EXPECT_EQ(skin->GetCluster(0), cluster);
    EXPECT_EQ(skin->RemoveCluster(cluster), cluster);
    // The cluster was already removed, so the second call has nothing to hand back.
    EXPECT_EQ(skin->RemoveCluster(cluster), nullptr);
}

TEST_F(ZozSkinTest, CopyingASkinAddsCopiesOfItsClusters)
{
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    skin->SetSkinningType(ZozSkin::eBlend);
    skin->AddControlPointIndex(1, 0.5);
    ZozNode* bone = ZozNode::Create(mManager, "bone");
    // Each cluster gets a different index, weight and offset but the same bone, so the copies can
    // be told apart and matched to their sources.
    for (int i = 0; i < 3; ++i) {
        ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
        cluster->SetLink(bone);
        cluster->AddControlPointIndex(i, 0.1 * i);
        ZozAMatrix matrix;
        matrix.SetT(ZozVector4(i, 0, 0));
        cluster->SetTransformMatrix(matrix);
        skin->AddCluster(cluster);
    }
    ZozSkin* copy = ZozSkin::Create(mManager, "copy");
    copy->Copy(*skin);
    ASSERT_EQ(copy->GetClusterCount(), 3);
    EXPECT_EQ(copy->GetSkinningType(), ZozSkin::eBlend);
    EXPECT_EQ(copy->GetControlPointBlendWeights()[0], 0.5);
    ZozCluster* last = copy->GetCluster(2);
    EXPECT_NE(last, skin->GetCluster(2));
    // The cluster is a new object, yet its link is the same bone: the copy does not duplicate the
    // skeleton.
    EXPECT_EQ(last->GetLink(), bone);
    // Written as the same product that was stored, because 0.1 * 2 and the stored double must
    // match bit for bit.
    EXPECT_EQ(last->GetControlPointWeights()[0], 0.1 * 2);
    ZozAMatrix matrix;
    EXPECT_EQ(last->GetTransformMatrix(matrix).GetT(), ZozVector4(2, 0, 0));
    // A second copy adds three more clusters and does not replace the first three, so a caller who
    // wants a plain replacement has to remove them first.
    copy->Copy(*skin);
    EXPECT_EQ(copy->GetClusterCount(), 6);

    ZozObject* clone = skin->Clone(ZozObject::eDeepClone);
    ASSERT_NE(clone, nullptr);
    ZozSkin* cloned = static_cast<ZozSkin*>(clone);
    EXPECT_EQ(cloned->GetClusterCount(), 3);
    EXPECT_EQ(cloned->GetCluster(1)->GetLink(), bone);
    // The finished clone must not carry the eCloneCopy flag.
    EXPECT_FALSE(cloned->GetObjectFlags(ZozObject::eCloneCopy));
}

} // namespace
