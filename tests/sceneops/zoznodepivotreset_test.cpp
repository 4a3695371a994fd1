// Pivot-set resets over a node tree, rotation pivots folded into node origins on a skinned chain, and limit
// resets, with the scene's own evaluator.

#include "zudavi/scenegraph/zoznode.h"

#include <gtest/gtest.h>

#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

// Compares x, y and z and leaves w out, since the pivot values are set here with differing w.
void ExpectVector(const ZozVector4& v, double x, double y, double z)
{
    EXPECT_NEAR(v[0], x, 1e-12);
    EXPECT_NEAR(v[1], y, 1e-12);
    EXPECT_NEAR(v[2], z, 1e-12);
}

// A tolerance of 0.0 demands equal elements, which the tests use for matrices that must not have
// been touched.
void ExpectMatrixNear(const ZozAMatrix& a, const ZozAMatrix& b, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tolerance) << r << "," << c;
}

// Used as the right-hand factor in the expectations, so the shift happens along the node's own
// axes and not those of the world.
ZozAMatrix Translation(double x, double y, double z)
{
    ZozAMatrix m;
    m.SetT(ZozVector4(x, y, z));
    return m;
}

// Provides an empty scene and two helpers; the skinned chain fixture further down extends it.
class PivotResetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // Without a parent the node goes directly under the scene's root, so a recursive call on the
    // root reaches it.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }
    // Resets the evaluator before asking, as the tests change pivots and then read the same time
    // zero again.
    ZozAMatrix Global(ZozNode* node)
    {
        mScene->GetAnimationEvaluator()->Reset();
        return node->EvaluateGlobalTransform(ZozTime(0));
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST_F(PivotResetTest, ResetPivotSetOverTheTree)
{
    ZozNode* top = Node("top");
    ZozNode* child = Node("child", top);
    const ZozNode::EPivotSet set = ZozNode::eSourcePivotSet;
    // Both nodes get values that differ from the defaults the reset must restore, so a field it
    // forgets would show up below.
    for (ZozNode* node : {top, child}) {
        node->SetRotationPivot(set, ZozVector4(1.0, 2.0, 3.0, 1.0));
        node->SetScalingOffset(set, ZozVector4(4.0, 5.0, 6.0, 1.0));
        node->SetGeometricScaling(set, ZozVector4(2.0, 2.0, 2.0, 1.0));
        node->SetPreRotation(set, ZozVector4(10.0, 0.0, 0.0, 1.0));
        node->SetRotationOrder(set, ZozEuler::eOrderZYX);
        node->SetQuaternionInterpolation(set, eQuatInterpSlerp);
        node->SetPivotState(set, ZozNode::ePivotStateActive);
    }
    // Set on the child alone, so the two nodes differ in what happens to their pre-rotation.
    child->SetUseRotationSpaceForLimitOnly(set, true);
    ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
    child->SetNodeAttribute(mesh);
    // The mesh has a pivot of its own besides the node's, and the reset is expected to clear that
    // as well.
    ZozAMatrix pivot = Translation(1.0, 0.0, 0.0);
    mesh->SetPivot(pivot);

    // Called on the top node only; the child's values can change just by the call descending the
    // tree.
    top->ResetPivotSet(set);

    for (ZozNode* node : {top, child}) {
        ExpectVector(node->GetRotationPivot(set), 0.0, 0.0, 0.0);
        ExpectVector(node->GetScalingOffset(set), 0.0, 0.0, 0.0);
        ExpectVector(node->GetGeometricScaling(set), 1.0, 1.0, 1.0);
        // Preloaded with the value set before the reset, so a getter that writes nothing fails the
        // check. The pivot state below is preloaded with the opposite of its expected value for
        // the same reason.
        ZozEuler::EOrder order = ZozEuler::eOrderZYX;
        node->GetRotationOrder(set, order);
        EXPECT_EQ(order, ZozEuler::eOrderXYZ);
        // The rotation order is also held by the node's transform, and the two must agree after
        // the reset.
        EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), ZozEuler::eOrderXYZ);
        EXPECT_EQ(node->GetQuaternionInterpolation(set), eQuatInterpOff);
        // The interpolation mode exists as a property too, which has to follow the pivot set.
        EXPECT_EQ(node->QuaternionInterpolate.Get(), eQuatInterpOff);
        ZozNode::EPivotState state = ZozNode::ePivotStateInactive;
        node->GetPivotState(set, state);
        // The reset clears the pivot values but leaves the set active.
        EXPECT_EQ(state, ZozNode::ePivotStateActive);
    }
    ExpectVector(top->GetPreRotation(set), 0.0, 0.0, 0.0);
    // Rotation space for limit only keeps the pre-rotation.
    ExpectVector(child->GetPreRotation(set), 10.0, 0.0, 0.0);
    EXPECT_TRUE(child->GetUseRotationSpaceForLimitOnly(set));
    ZozAMatrix after;
    EXPECT_TRUE(mesh->GetPivot(after).IsIdentity(0.0));

    // The destination set alone: the source set is not touched.
    top->SetRotationPivot(ZozNode::eDestinationPivotSet, ZozVector4(7.0, 0.0, 0.0, 1.0));
    // Both sets now hold different pivots, so clearing the wrong one or both would be noticed.
    top->SetRotationPivot(set, ZozVector4(3.0, 0.0, 0.0, 1.0));
    top->ResetPivotSet(ZozNode::eDestinationPivotSet);
    ExpectVector(top->GetRotationPivot(ZozNode::eDestinationPivotSet), 0.0, 0.0, 0.0);
    ExpectVector(top->GetRotationPivot(set), 3.0, 0.0, 0.0);
}

// A skinned chain: hip (no attribute) with its rotation pivot, knee (a skeleton) with pivot and offset, foot
// below; a body node whose mesh is skinned to hip and knee, with a rotation pivot of its own and a bind pose.
class SkinnedChainTest : public PivotResetTest
{
protected:
    void SetUp() override
    {
        // Must run first, since Node and the Create calls below need the scene it makes.
        PivotResetTest::SetUp();
        const ZozNode::EPivotSet set = ZozNode::eSourcePivotSet;
        mHip = Node("hip");
        mKnee = Node("knee", mHip);
        mFoot = Node("foot", mKnee);
        mBody = Node("body");
        // The skeleton attribute is what sets the knee apart from the hip: their clusters are
        // treated differently when pivots are folded.
        mKnee->SetNodeAttribute(ZozSkeleton::Create(mScene, "kneeBone"));
        mHip->LclTranslation.Set(ZozDouble3(0.0, 10.0, 0.0));
        mHip->LclRotation.Set(ZozDouble3(0.0, 0.0, 30.0));
        mHip->SetRotationPivot(set, ZozVector4(1.0, 0.0, 0.0, 1.0));
        mKnee->LclTranslation.Set(ZozDouble3(0.0, -4.0, 0.0));
        mKnee->LclRotation.Set(ZozDouble3(20.0, 0.0, 0.0));
        mKnee->SetRotationPivot(set, ZozVector4(0.0, 2.0, 0.0, 1.0));
        // With the rotation pivot at y = 2 and this offset at y = 0.5, the distance the knee's
        // origin has to move is 2 - 0.5 = 1.5.
        mKnee->SetScalingOffset(set, ZozVector4(0.0, 0.5, 0.0, 1.0));
        mFoot->LclTranslation.Set(ZozDouble3(0.0, -4.0, 1.0));
        mFoot->LclRotation.Set(ZozDouble3(0.0, 15.0, 0.0));
        mBody->SetRotationPivot(set, ZozVector4(0.0, 0.0, 3.0, 1.0));
        mBody->LclRotation.Set(ZozDouble3(0.0, 90.0, 0.0));

        mMesh = ZozMesh::Create(mScene, "mesh");
        mBody->SetNodeAttribute(mMesh);
        ZozSkin* skin = ZozSkin::Create(mScene, "skin");
        mMesh->AddDeformer(skin);
        ZozNode* links[2] = {mHip, mKnee};
        for (int i = 0; i < 2; ++i) {
            mClusters[i] = ZozCluster::Create(mScene, i ? "kneeCluster" : "hipCluster");
            skin->AddCluster(mClusters[i]);
            mClusters[i]->SetLink(links[i]);
            // The clusters record the global transforms of link and body as they stand, so this
            // has to come after all the placement and pivot calls above.
            mClusters[i]->SetTransformLinkMatrix(Global(links[i]));
            mClusters[i]->SetTransformMatrix(Global(mBody));
        }
        mPose = ZozPose::Create(mScene, "bind");
        mPose->SetIsBindPose(true);
        mScene->AddPose(mPose);
        // The body is added before the hip on purpose: if its entry is removed and added again,
        // the order changes visibly. The false argument stores the matrix as global.
        mPose->Add(mBody, ZozMatrix(Global(mBody)), false);
        mPose->Add(mHip, ZozMatrix(Global(mHip)), false);
    }

    ZozNode* mHip = nullptr;
    ZozNode* mKnee = nullptr;
    ZozNode* mFoot = nullptr;
    ZozNode* mBody = nullptr;
    ZozMesh* mMesh = nullptr;
    ZozCluster* mClusters[2] = {nullptr, nullptr};
    ZozPose* mPose = nullptr;
};

TEST_F(SkinnedChainTest, RotationPivotBecomesTheNodeCentre)
{
    const ZozNode::EPivotSet set = ZozNode::eSourcePivotSet;
    // Copies of the global transforms and cluster matrices from before the fold; the expectations
    // are built from these, so they must be read before the call.
    const ZozAMatrix footBefore = Global(mFoot);
    const ZozAMatrix hipBefore = Global(mHip);
    const ZozAMatrix kneeBefore = Global(mKnee);
    const ZozAMatrix bodyBefore = Global(mBody);
    ZozAMatrix hipLink, kneeLink, transform;
    mClusters[0]->GetTransformLinkMatrix(hipLink);
    mClusters[1]->GetTransformLinkMatrix(kneeLink);
    mClusters[0]->GetTransformMatrix(transform);

    // Starts at the root with a zero vector, so the topmost nodes have no shift from a parent to
    // undo.
    mScene->GetRootNode()->SetRotationPivotAsCenterRecursive(ZozVector4(0.0, 0.0, 0.0, 0.0));

    // hip: d = (1, 0, 0); knee: offset -d, d = (0, 1.5, 0); foot: offset -(0, 1.5, 0), nothing of its own.
    ExpectVector(mHip->GetRotationOffset(set), 1.0, 0.0, 0.0);
    // The hip's pivot of 1 in x moves into the rotation offset and leaves zero behind. Scaling
    // pivot and geometric translation each take -1, which keeps the scaling centre and the
    // geometry where they were while the origin moves.
    ExpectVector(mHip->GetRotationPivot(set), 0.0, 0.0, 0.0);
    ExpectVector(mHip->GetScalingPivot(set), -1.0, 0.0, 0.0);
    ExpectVector(mHip->GetGeometricTranslation(set), -1.0, 0.0, 0.0);
    // The knee adds its own pivot (0, 2, 0) and subtracts the hip's shift (1, 0, 0), which gives
    // (-1, 2, 0). Its scaling offset is used up by the fold, and the remaining 1.5 appears as the
    // negative scaling pivot.
    ExpectVector(mKnee->GetRotationOffset(set), -1.0, 2.0, 0.0);
    ExpectVector(mKnee->GetScalingOffset(set), 0.0, 0.0, 0.0);
    ExpectVector(mKnee->GetScalingPivot(set), 0.0, -1.5, 0.0);
    // The foot has no pivot to fold, so its offset does nothing but cancel the knee's shift of
    // 1.5.
    ExpectVector(mFoot->GetRotationOffset(set), 0.0, -1.5, 0.0);

    // Each moved node's origin moves onto its pivot; what hangs below keeps its place.
    ExpectMatrixNear(Global(mHip), hipBefore * Translation(1.0, 0.0, 0.0));
    ExpectMatrixNear(Global(mKnee), kneeBefore * Translation(0.0, 1.5, 0.0));
    ExpectMatrixNear(Global(mFoot), footBefore);
    ExpectMatrixNear(Global(mBody), bodyBefore * Translation(0.0, 0.0, 3.0));

    // The hip's cluster follows its link; the knee is a skeleton, so its cluster stays.
    ZozAMatrix out;
    // The link matrix was recorded from the hip's global transform, so it has to move by the same
    // local shift of 1 in x.
    ExpectMatrixNear(mClusters[0]->GetTransformLinkMatrix(out), hipLink * Translation(1.0, 0.0, 0.0), 1e-12);
    // Zero tolerance: the matrix must be left alone, not recomputed to nearly the same value.
    ExpectMatrixNear(mClusters[1]->GetTransformLinkMatrix(out), kneeLink, 0.0);
    // The skinned body: cluster transforms and its bind-pose entry, re-added last and global.
    ExpectMatrixNear(mClusters[0]->GetTransformMatrix(out), transform * Translation(0.0, 0.0, 3.0), 1e-12);
    // Still two entries, so the body's old matrix was replaced and not kept beside the new one.
    // The hip therefore moves up to index 0.
    ASSERT_EQ(mPose->GetCount(), 2);
    EXPECT_EQ(mPose->GetNode(0), mHip);
    EXPECT_EQ(mPose->GetNode(1), mBody);
    EXPECT_FALSE(mPose->IsLocalMatrix(1));
    ExpectMatrixNear(ZozAMatrix(mPose->GetMatrix(1)), bodyBefore * Translation(0.0, 0.0, 3.0), 1e-9);
}

TEST_F(SkinnedChainTest, NothingToFoldLeavesNodesAlone)
{
    ZozNode* plain = Node("plain");
    plain->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    // A pivot of 5e-7 is small enough to be treated as none: nothing is folded and the default
    // flag keeps its value.
    plain->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(5e-7, 0.0, 0.0, 1.0));
    const bool wasDefault = plain->GetPivots().mIsDefault[ZozNode::eSourcePivotSet];
    plain->SetRotationPivotAsCenterRecursive(ZozVector4(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(plain->GetPivots().mIsDefault[ZozNode::eSourcePivotSet], wasDefault);
    ExpectVector(plain->GetRotationOffset(ZozNode::eSourcePivotSet), 0.0, 0.0, 0.0);
    // Rotation pivot equal to the scaling offset: d is zero, the pivot still folds into the offset.
    mKnee->SetScalingOffset(ZozNode::eSourcePivotSet, ZozVector4(0.0, 2.0, 0.0, 1.0));
    mKnee->SetRotationPivotAsCenterRecursive(ZozVector4(0.0, 0.0, 0.0, 1.0));
    ExpectVector(mKnee->GetRotationOffset(ZozNode::eSourcePivotSet), 0.0, 2.0, 0.0);
    ExpectVector(mFoot->GetRotationOffset(ZozNode::eSourcePivotSet), 0.0, 0.0, 0.0);
}

TEST_F(PivotResetTest, ResetLimitsRecursive)
{
    ZozNode* top = Node("top");
    ZozNode* child = Node("child", top);
    // Switches on a mixture of flags and values across translation, rotation and scaling, so the
    // reset has to clear more than the main active flags.
    for (ZozNode* node : {top, child}) {
        node->TranslationActive.Set(true);
        node->TranslationMaxY.Set(true);
        node->TranslationMin.Set(ZozDouble3(-1.0, -1.0, -1.0));
        node->RotationActive.Set(true);
        node->RotationMinZ.Set(true);
        node->RotationMax.Set(ZozDouble3(45.0, 45.0, 45.0));
        node->ScalingMaxX.Set(true);
        node->ScalingMax.Set(ZozDouble3(3.0, 3.0, 3.0));
        // Copies the properties into the node's limit objects, so that both start away from their
        // defaults and the reset has to restore both.
        node->UpdatePivotsAndLimitsFromProperties();
    }
    ZozNode::ResetLimitsRecursive(top);
    // A null node is accepted and does nothing.
    ZozNode::ResetLimitsRecursive(nullptr);
    for (ZozNode* node : {top, child}) {
        EXPECT_FALSE(node->TranslationActive.Get());
        EXPECT_FALSE(node->TranslationMaxY.Get());
        EXPECT_FALSE(node->RotationActive.Get());
        EXPECT_FALSE(node->RotationMinZ.Get());
        EXPECT_FALSE(node->ScalingMaxX.Get());
        // Translation and rotation limits go back to 0, but scaling limits go back to 1 for min as
        // well as max, as a scaling of 1 is the neutral one.
        EXPECT_EQ(node->TranslationMin.Get()[0], 0.0);
        EXPECT_EQ(node->RotationMax.Get()[2], 0.0);
        EXPECT_EQ(node->ScalingMax.Get()[1], 1.0);
        EXPECT_EQ(node->ScalingMin.Get()[0], 1.0);
        // The limit objects are read without another update call, so the reset itself must have
        // brought them into line with the properties.
        EXPECT_FALSE(node->GetTranslationLimits().GetActive());
        EXPECT_FALSE(node->GetTranslationLimits().GetMaxYActive());
        EXPECT_FALSE(node->GetRotationLimits().GetActive());
        EXPECT_EQ(node->GetScalingLimits().GetMax()[0], 1.0);
        EXPECT_EQ(node->GetScalingLimits().GetMin()[2], 1.0);
    }
}

} // namespace
