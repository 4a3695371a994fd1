/*
 * Checks how a cluster keeps control point indices and weights in step, and how it holds its
 * matrices, its link and its associate model. The two arrays are resized, appended to, replaced
 * whole and copied, and each time entries with the same position must still belong together. A
 * link is a source connection on the cluster's root property with a name stored beside it, so the
 * tests look at both. Reset is expected to bring a used cluster back to the state of a new one
 * without cutting unrelated connections.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

// An alias, so the tests take their setup from the shared fixture while GoogleTest reports them
// under this name.
typedef GeometryTest ZozClusterTest;

// The count sets the exact length of both arrays, and new entries are zero. A negative count is
// ignored. A count of zero makes both getters return null, so callers must look at the count
// before indexing. A skin follows the same resizing rule for its blend weights.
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
    // Compact must not drop entries that lie within the count, even when they are zero.
    skin->Compact();
    EXPECT_EQ(skin->GetControlPointBlendWeights()[1], 0.0);
}

TEST_F(ZozClusterTest, GrowingKeepsTheEntriesAndZeroesTheNewOnes)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    for (int i = 0; i < 3; ++i)
        cluster->AddControlPointIndex(i + 7, 0.25 * (i + 1));
    // Grows from 3 to 5 and then from 5 to 9, so the second step also carries entries that were
    // themselves added as zeros. The pairs to keep are (7, 0.25), (8, 0.5) and (9, 0.75).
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

// Pairs given whole keep those naming a point of 0 .. points - 1, in order; a cluster reused keeps none of its old.
struct PairsCase
{
    std::vector<int> indices;
    int points;
    std::vector<int> kept;
};
// The upper bound is exclusive, which index 4 with 4 points and index 5 with 5 points test. The
// smallest int is spelled as a subtraction because 2147483648 does not fit an int before the minus
// sign is applied.
const PairsCase kPairsCases[] = {
    {{0, 2, 1}, 3, {0, 1, 2}},                               // all inside: copied whole
    {{4, -1, 2, 3, 2147483647, -2147483647 - 1}, 4, {2, 3}}, // the extremes on both sides left out
    {{5, 6}, 5, {}},                                         // none inside empties the cluster
    {{0, 1}, 0, {}},                                         // a mesh without points
};

TEST_F(ZozClusterTest, PairsGivenWholeKeepThoseInsideThePoints)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    for (const PairsCase& c : kPairsCases) {
        // Puts pairs of weight 9.0 into the cluster before each case. No new weight reaches 9.0,
        // so an old pair that survives shows in the count or in the weights.
        for (int i = 0; i < 5; ++i)
            cluster->AddControlPointIndex(i, 9.0);
        std::vector<double> weights;
        for (size_t k = 0; k < c.indices.size(); ++k)
            weights.push_back(0.5 + double(k));
        cluster->SetControlPointIW(c.indices.data(), weights.data(), int(c.indices.size()), c.points);
        ASSERT_EQ(cluster->GetControlPointIndicesCount(), int(c.kept.size())) << c.points;
        // j walks the cluster and k the input, and the inner loop moves k past indices outside the
        // points. In the second case k skips 4 and -1 and stops at 2, then at 3, whose weights are
        // 2.5 and 3.5. A row must not expect more pairs than its input has inside the points, or k
        // would run off the end.
        for (size_t j = 0, k = 0; j < c.kept.size(); ++j, ++k) {
            while (c.indices[k] < 0 || c.indices[k] >= c.points)
                ++k;
            EXPECT_EQ(cluster->GetControlPointIndices()[j], c.indices[k]);
            EXPECT_EQ(cluster->GetControlPointWeights()[j], weights[k]);
        }
        if (c.kept.empty())
            EXPECT_EQ(cluster->GetControlPointIndices(), nullptr);
    }

    // Given pairs grow like any others, and a copy takes them all.
    const int indices[3] = {1, 2, 3};
    const double weights[3] = {0.25, 0.5, 0.75};
    cluster->SetControlPointIW(indices, weights, 3, 10);
    cluster->AddControlPointIndex(7, 1.0);
    // Three given pairs and one appended make four; growing to 6 adds two zero pairs, and the copy
    // must hold all six.
    cluster->SetControlPointIWCount(6);
    ZozCluster* copy = ZozCluster::Create(mManager, "copy");
    copy->Copy(*cluster);
    const int expectedIndices[6] = {1, 2, 3, 7, 0, 0};
    const double expectedWeights[6] = {0.25, 0.5, 0.75, 1.0, 0.0, 0.0};
    ASSERT_EQ(copy->GetControlPointIndicesCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(copy->GetControlPointIndices()[i], expectedIndices[i]);
        EXPECT_EQ(copy->GetControlPointWeights()[i], expectedWeights[i]);
    }
    // A count of zero empties the cluster even though the arrays passed in are not null.
    cluster->SetControlPointIW(indices, weights, 0, 10);
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 0);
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
    // The translation goes in first, so an identity result cannot be the old content.
    matrix.SetT(ZozVector4(1, 2, 3));
    EXPECT_TRUE(cluster->GetTransformAssociateModelMatrix(matrix).IsIdentity());
    EXPECT_STREQ(ZozCluster::sLinkModeWords[ZozCluster::eAdditive], "Additive");
    EXPECT_STREQ(ZozCluster::sLinkModeWords[ZozCluster::eTotalOne], "Total1");
    EXPECT_STREQ(cluster->SrcModelReference.GetNameAsCStr(), "SrcModelReference");

    // Whether a parent matrix was set is remembered apart from its value, and Reset clears that
    // mark.
    cluster->SetTransformParentMatrix(matrix);
    EXPECT_TRUE(cluster->IsTransformParentSet());
    // User data is looked up without regard to case: a value stored under Key is found as kEY.
    cluster->SetUserData("Key", "value");
    EXPECT_STREQ(cluster->GetUserData("kEY"), "value");
    cluster->SetLinkMode(ZozCluster::eNormalize);
    cluster->Reset();
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive);
    EXPECT_STREQ(cluster->GetUserDataID(), "");
}

// Reset cuts the link and only the link: a source of another class stays, and a second reset finds nothing.
TEST_F(ZozClusterTest, ResetCutsTheLinkOnly)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ZozNode* bone = ZozNode::Create(mManager, "bone");
    ZozNode* model = ZozNode::Create(mManager, "model");
    ZozCluster* other = ZozCluster::Create(mManager, "other");
    // Connected before the bone, so it is source 0. A reset that cut the first source instead of
    // the link would remove it.
    cluster->mRootProperty.ConnectSrcObject(other);
    cluster->SetLink(bone);
    cluster->SetAssociateModel(model);
    cluster->SetUserData("Id", "data");
    ASSERT_EQ(cluster->GetLink(), bone);
    EXPECT_STRNE(cluster->GetLinkName(), "");
    EXPECT_STREQ(cluster->GetAssociateModelName(), "model");

    cluster->Reset();
    EXPECT_EQ(cluster->GetLink(), nullptr);
    EXPECT_EQ(cluster->GetAssociateModel(), nullptr);
    EXPECT_STREQ(cluster->GetLinkName(), "");
    EXPECT_STREQ(cluster->GetAssociateModelName(), "");
    EXPECT_STREQ(cluster->GetUserDataID(), "");
    EXPECT_STREQ(cluster->GetUserData("Id"), "");
    EXPECT_EQ(cluster->mRootProperty.GetSrcObjectCount(), 1);
    EXPECT_EQ(cluster->mRootProperty.GetSrcObject(0), other);
    // Looked at from the bone's side too: the connection has to be gone at both ends.
    EXPECT_EQ(bone->mRootProperty.GetDstObjectCount(), 0);

    cluster->Reset();
    EXPECT_EQ(cluster->mRootProperty.GetSrcObject(0), other);
    // A node as the only source is the link, whichever way it was connected.
    other->mRootProperty.ConnectSrcObject(bone);
    other->Reset();
    EXPECT_EQ(other->mRootProperty.GetSrcObjectCount(), 0);
}

TEST_F(ZozClusterTest, MatricesComeBackWithoutShear)
{
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ZozAMatrix sheared;
    sheared.SetT(ZozVector4(1, 2, 3));
    // Index 4 begins the second group of four values. Its first three become 0.5, 1, 0, which is
    // no longer perpendicular to 1, 0, 0, and translation, rotation and scaling cannot express
    // that shear.
    static_cast<double*>(sheared)[4] = 0.5;
    cluster->SetTransformLinkMatrix(sheared);
    ZozAMatrix back;
    cluster->GetTransformLinkMatrix(back);
    ZozAMatrix expected;
    // Rebuilt from the sheared matrix's own translation, rotation and scaling, the parts that
    // survive in the cluster. The last check makes sure that there was a shear to lose.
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
    // A second SetLink adds a source and does not replace the first: GetLink goes on returning the
    // first node while the name follows the latest call. The null call before them connected
    // nothing, as the count of 2 shows.
    cluster->SetLink(b);
    EXPECT_EQ(cluster->GetLink(), a);
    EXPECT_STREQ(cluster->GetLinkName(), "b");
    EXPECT_EQ(cluster->mRootProperty.GetSrcObjectCount<ZozNode>(), 2);

    cluster->SetAssociateModel(b);
    EXPECT_EQ(cluster->GetAssociateModel(), b);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "b");
    // Null removes the associate model and empties its name.
    cluster->SetAssociateModel(nullptr);
    EXPECT_EQ(cluster->GetAssociateModel(), nullptr);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "");
}

} // namespace
