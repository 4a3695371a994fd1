#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef GeometryTest ZozClusterTest;

TEST_F(ZozClusterTest, ExactResizes)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    cluster->SetControlPointIWCount(3);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(cluster->GetControlPointIndices()[2], 0);
    EXPECT_EQ(cluster->GetControlPointWeights()[2], 0.0);
    cluster->SetControlPointIWCount(-1);
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 3);
    cluster->SetControlPointIWCount(0);
    EXPECT_EQ(cluster->GetControlPointIndices(), nullptr);
    EXPECT_EQ(cluster->GetControlPointWeights(), nullptr);

    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    skin->SetControlPointIWCount(2);
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 2);
    skin->Compact();
    EXPECT_EQ(skin->GetControlPointBlendWeights()[1], 0.0);
}

TEST_F(ZozClusterTest, GrowingKeepsTheEntriesAndZeroesTheNewOnes)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    for (int i = 0; i < 3; ++i)
        cluster->AddControlPointIndex(i + 7, 0.25 * (i + 1));
    for (int count : {5, 9}) {
        cluster->SetControlPointIWCount(count);
        ASSERT_EQ(cluster->GetControlPointIndicesCount(), count);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cluster->GetControlPointIndices()[i], i + 7);
            EXPECT_EQ(cluster->GetControlPointWeights()[i], 0.25 * (i + 1));
        }
        for (int i = 3; i < count; ++i) {
            EXPECT_EQ(cluster->GetControlPointIndices()[i], 0);
            EXPECT_EQ(cluster->GetControlPointWeights()[i], 0.0);
        }
    }
}

TEST_F(ZozClusterTest, ANewClusterIsInTheResetState)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive);
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_EQ(cluster->GetLink(), nullptr);
    EXPECT_EQ(cluster->GetAssociateModel(), nullptr);
    EXPECT_STREQ(cluster->GetUserData("any"), "");
    ZozAMatrix matrix;
    matrix.SetT(ZozVector4(1, 2, 3));
    EXPECT_TRUE(cluster->GetTransformAssociateModelMatrix(matrix).IsIdentity());
    EXPECT_STREQ(ZozCluster::sLinkModeWords[ZozCluster::eAdditive], "Additive");
    EXPECT_STREQ(ZozCluster::sLinkModeWords[ZozCluster::eTotalOne], "Total1");
    EXPECT_STREQ(cluster->SrcModelReference.GetNameAsCStr(), "SrcModelReference");

    cluster->SetTransformParentMatrix(matrix);
    EXPECT_TRUE(cluster->IsTransformParentSet());
    cluster->SetUserData("Key", "value");
    EXPECT_STREQ(cluster->GetUserData("kEY"), "value");
    cluster->SetLinkMode(ZozCluster::eNormalize);
    cluster->Reset();
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive);
    EXPECT_STREQ(cluster->GetUserDataID(), "");
}

TEST_F(ZozClusterTest, MatricesComeBackWithoutShear)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ZozAMatrix sheared;
    sheared.SetT(ZozVector4(1, 2, 3));
    static_cast<double*>(sheared)[4] = 0.5;
    cluster->SetTransformLinkMatrix(sheared);
    ZozAMatrix back;
    cluster->GetTransformLinkMatrix(back);
    ZozAMatrix expected;
    expected.SetTRS(sheared.GetT(), sheared.GetR(), sheared.GetS());
    EXPECT_TRUE(back == expected);
    EXPECT_FALSE(back == sheared);
}

TEST_F(ZozClusterTest, LinksKeepTheFirstNodeAndTheNewestName)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ZozNode* a = ZozNode::Create(mManager, "a");
    ZozNode* b = ZozNode::Create(mManager, "b");
    cluster->SetLink(nullptr);
    cluster->SetLink(a);
    cluster->SetLink(b);
    EXPECT_EQ(cluster->GetLink(), a);
    EXPECT_STREQ(cluster->GetLinkName(), "b");
    EXPECT_EQ(cluster->mRootProperty.GetSrcObjectCount<ZozNode>(), 2);

    cluster->SetAssociateModel(b);
    EXPECT_EQ(cluster->GetAssociateModel(), b);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "b");
    cluster->SetAssociateModel(nullptr);
    EXPECT_EQ(cluster->GetAssociateModel(), nullptr);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "");
}

} // namespace
