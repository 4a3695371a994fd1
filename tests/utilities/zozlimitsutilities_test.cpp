/*
 * Checks a helper that presents a node's translation, rotation and scaling limits through one
 * interface selected by kind. The helper keeps most values on the node itself, so the tests write
 * through the helper and read the node's limits, pre-rotation, post-rotation and rotation order,
 * or the other way round. Two further groups cover how an end point is chosen from children or
 * mesh points, and how the automatic update derives limits from the current pose. The update
 * depends on both: it takes the axis length from the end point and leaves kinds alone whose limits
 * are active.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/utilities/zozlimitsutilities.h"

#include <gtest/gtest.h>

using namespace zudavi;

namespace {

typedef ZozLimitsUtilities LU;

// Compares w as well as x, y and z. Expected end points therefore spell out their w, while limit
// vectors leave it to the constructor's default.
void ExpectVector(const ZozVector4& actual, const ZozVector4& expected, const char* label)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << label << " component " << i;
}

class LimitsUtilitiesTest : public zudavi_test::SceneTest
{
protected:
    // Without a parent the node goes under the scene root, so it is part of the hierarchy either
    // way.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        EXPECT_TRUE((parent ? parent : mScene->GetRootNode())->AddChild(node));
        return node;
    }
    ZozNode* Bone(const char* name, ZozSkeleton::EType type, ZozNode* parent = nullptr)
    {
        ZozNode* node = Node(name, parent);
        ZozSkeleton* skeleton = ZozSkeleton::Create(mScene, name);
        skeleton->SetSkeletonType(type);
        node->SetNodeAttribute(skeleton);
        return node;
    }
};

TEST_F(LimitsUtilitiesTest, FreshUtilitiesAndOtherKindsAreNeutral)
{
    ZozNode* node = Node("n");
    LU limits(node);
    EXPECT_EQ(limits.GetAxisLength(), 1.0);
    // The value 3 names none of the kinds used here. Setters must ignore it and getters must
    // answer with neutral values: automatic, not enabled, a default vector.
    const LU::EType other = static_cast<LU::EType>(3);
    limits.SetMin(other, ZozVector4(1, 2, 3));
    limits.SetEnable(other, true);
    limits.SetAuto(other, false);
    EXPECT_TRUE(limits.GetAuto(other));
    EXPECT_FALSE(limits.GetEnable(other));
    ExpectVector(limits.GetMin(other), ZozVector4(), "other min");
    // A stray write for the unknown kind must not end up in the translation limits either.
    EXPECT_FALSE(node->GetTranslationLimits().GetAnyMinMaxActive());
    EXPECT_FALSE(node->GetTranslationLimits().GetActive());
}

TEST_F(LimitsUtilitiesTest, EnableSetsAndClearsAllSixFlags)
{
    ZozNode* node = Node("n");
    LU limits(node);
    ZozLimits& t = node->GetTranslationLimits();
    limits.SetEnable(LU::eTranslation, true);
    bool x, y, z;
    t.GetMinActive(x, y, z);
    EXPECT_TRUE(x && y && z);
    t.GetMaxActive(x, y, z);
    EXPECT_TRUE(x && y && z);
    // Already enabled (one flag suffices): a second call leaves a partial set alone.
    t.SetMaxZActive(false);
    limits.SetEnable(LU::eTranslation, true);
    EXPECT_FALSE(t.GetMaxZActive());
    // Five flags are still set at this point, and disabling has to clear them although the set is
    // only partial.
    limits.SetEnable(LU::eTranslation, false);
    EXPECT_FALSE(t.GetAnyMinMaxActive());
    limits.SetEnable(LU::eTranslation, false);
    EXPECT_FALSE(limits.GetEnable(LU::eTranslation));
    EXPECT_FALSE(node->GetRotationLimits().GetAnyMinMaxActive());
}

TEST_F(LimitsUtilitiesTest, AutoIsTheInactiveLimitAndRotationOffUsesLimitSpace)
{
    ZozNode* node = Node("n");
    LU limits(node);
    EXPECT_TRUE(limits.GetAuto(LU::eRotation));
    // Automatic and active are opposites: switching automatic off activates the limit. Only the
    // rotation kind also switches the node to using rotation space for the limit, so scaling is
    // tried first to show that the flag stays off.
    limits.SetAuto(LU::eScaling, false);
    EXPECT_TRUE(node->GetScalingLimits().GetActive());
    EXPECT_FALSE(node->GetUseRotationSpaceForLimitOnly(ZozNode::eSourcePivotSet));
    limits.SetAuto(LU::eRotation, false);
    EXPECT_FALSE(limits.GetAuto(LU::eRotation));
    EXPECT_TRUE(node->GetUseRotationSpaceForLimitOnly(ZozNode::eSourcePivotSet));
    limits.SetAuto(LU::eRotation, true);
    EXPECT_FALSE(node->GetRotationLimits().GetActive());
}

TEST_F(LimitsUtilitiesTest, DefaultsMinMaxAxisAndRotationType)
{
    ZozNode* node = Node("n");
    LU limits(node);
    // For scaling the default has no storage of its own: setting it writes minimum and maximum
    // alike. Changing the maximum to 5 afterwards leaves the default at (2, 3, 4), since it is
    // read from the minimum.
    limits.SetDefault(LU::eScaling, ZozVector4(2, 3, 4));
    ExpectVector(limits.GetMin(LU::eScaling), ZozVector4(2, 3, 4), "scaling min");
    ExpectVector(limits.GetMax(LU::eScaling), ZozVector4(2, 3, 4), "scaling max");
    limits.SetMax(LU::eScaling, ZozVector4(5, 5, 5));
    ExpectVector(limits.GetDefault(LU::eScaling), ZozVector4(2, 3, 4), "default reads the minimum");
    // The rotation default is kept in the node's pre-rotation and the rotation axis in its
    // post-rotation, not in the rotation limits.
    limits.SetDefault(LU::eRotation, ZozVector4(10, 20, 30));
    ExpectVector(node->GetPreRotation(ZozNode::eSourcePivotSet), ZozVector4(10, 20, 30), "pre-rotation");
    ExpectVector(limits.GetDefault(LU::eRotation), ZozVector4(10, 20, 30), "rotation default");
    limits.SetRotationAxis(ZozVector4(1, 0, 0));
    ExpectVector(node->GetPostRotation(ZozNode::eSourcePivotSet), ZozVector4(1, 0, 0), "post-rotation");

    // Rotation type and clamp type move together: spherical goes with the ellipsoid clamp, Euler
    // with the rectangular one. Choosing Euler also sets the node's rotation order to XYZ.
    limits.SetRotationType(LU::eSphericalRotation);
    EXPECT_EQ(limits.GetRotationClampType(), LU::eEllipsoidClamp);
    EXPECT_EQ(limits.GetRotationType(), LU::eSphericalRotation);
    limits.SetRotationType(LU::eEulerRotation);
    ZozEuler::EOrder order;
    node->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
    EXPECT_EQ(limits.GetRotationClampType(), LU::eRectangularClamp);
    EXPECT_EQ(limits.GetRotationType(), LU::eEulerRotation);
}

TEST_F(LimitsUtilitiesTest, EndPointPicksTheCategoryOfTheNode)
{
    // The marker is farther away, 5 against 3, but a limb prefers children that are limbs, so the
    // answer is the child at distance 3.
    ZozNode* limb = Bone("limb", ZozSkeleton::eLimb);
    Bone("child limb", ZozSkeleton::eLimb, limb)->LclTranslation.Set(ZozDouble3(0, 3, 0));
    ZozNode* marker = Node("marker", limb);
    marker->LclTranslation.Set(ZozDouble3(0, 5, 0));
    marker->SetNodeAttribute(ZozMarker::Create(mScene, "marker"));
    LU limits(limb);
    ExpectVector(limits.GetEndPointTranslation(limb), ZozVector4(0, 3, 0, 1), "limb");

    // A root skeleton with only limb children falls back to the longest child overall.
    ZozNode* root = Bone("root", ZozSkeleton::eRoot);
    // The two limbs lie 2 and 4 away, so the fallback must pick the second one; taking the first
    // child would give (0, 2, 0).
    Bone("a", ZozSkeleton::eLimb, root)->LclTranslation.Set(ZozDouble3(0, 2, 0));
    Bone("b", ZozSkeleton::eLimb, root)->LclTranslation.Set(ZozDouble3(0, 0, 4));
    ExpectVector(limits.GetEndPointTranslation(root), ZozVector4(0, 0, 4, 1), "root");

    // A plain node takes its attribute-less children only.
    ZozNode* plain = Node("plain");
    Node("p1", plain)->LclTranslation.Set(ZozDouble3(1, 0, 0));
    // This bone is nine times as far as p1 and is still passed over because it carries an
    // attribute.
    Bone("p2", ZozSkeleton::eLimb, plain)->LclTranslation.Set(ZozDouble3(9, 0, 0));
    ExpectVector(limits.GetEndPointTranslation(plain), ZozVector4(1, 0, 0, 1), "plain");

    // With neither children nor an attribute the search ends at the origin, given as a point with
    // w = 1.
    ExpectVector(limits.GetEndPointTranslation(Node("leaf")), ZozVector4(0, 0, 0, 1), "leaf end site");
}

TEST_F(LimitsUtilitiesTest, EndSiteIsTheFarthestControlPointFirstOfEqualOnes)
{
    ZozNode* node = Node("mesh");
    ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
    mesh->InitControlPoints(4);
    mesh->SetControlPointAt(ZozVector4(1, 0, 0, 1), 0);
    // Points 1 and 2 are both 3 from the origin, and the earlier one wins. Its w of 7 plays no
    // part in the distance, yet it is returned with the point.
    mesh->SetControlPointAt(ZozVector4(0, 3, 0, 7), 1);
    mesh->SetControlPointAt(ZozVector4(0, 0, -3, 1), 2);
    mesh->SetControlPointAt(ZozVector4(0, 1, 0, 1), 3);
    node->SetNodeAttribute(mesh);
    LU limits(node);
    ExpectVector(limits.GetEndSite(node), ZozVector4(0, 3, 0, 7), "farthest");
    // Without children the end point falls back to the end site, so both calls agree.
    ExpectVector(limits.GetEndPointTranslation(node), ZozVector4(0, 3, 0, 7), "childless mesh");
    ExpectVector(limits.GetEndSite(nullptr), ZozVector4(0, 0, 0, 1), "null");
}

TEST_F(LimitsUtilitiesTest, UpdateAutomaticTakesThePose)
{
    ZozNode* parent = Node("parent");
    ZozNode* node = Node("node", parent);
    node->LclTranslation.Set(ZozDouble3(0, 2, 0));
    node->LclScaling.Set(ZozDouble3(2, 2, 2));
    Node("end", node)->LclTranslation.Set(ZozDouble3(0, 4, 0));
    LU limits(node);
    // A null node must be accepted without effect before the real update.
    limits.UpdateAutomatic(nullptr);
    limits.UpdateAutomatic(node);
    ExpectVector(limits.GetMin(LU::eTranslation), ZozVector4(0, 2, 0), "translation");
    ExpectVector(limits.GetMax(LU::eScaling), ZozVector4(2, 2, 2), "scaling");
    // The child's local offset of 4 is the axis length; the node's own scaling of 2 does not turn
    // it into 8.
    EXPECT_NEAR(limits.GetAxisLength(), 4.0, 1e-12);
    ZozEuler::EOrder order;
    node->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);

    // The frame's first row follows the end direction: with the pre-rotation applied the node's X axis points
    // along +Y, toward its end point.
    const ZozAMatrix global = node->EvaluateGlobalTransform(ZozTime(0));
    (void)global;
    const ZozVector4 pre = node->GetPreRotation(ZozNode::eSourcePivotSet);
    ZozAMatrix frame;
    // A matrix holding nothing but the pre-rotation keeps the node's translation and scaling out
    // of the check. Its rows have unit length, so a Y component of 1 leaves nothing for X and Z.
    frame.SetR(pre);
    const ZozVector4 x = frame.GetRow(0);
    EXPECT_NEAR(std::abs(x[1]), 1.0, 1e-9);

    // All kinds active: nothing changes.
    limits.SetAuto(LU::eTranslation, false);
    limits.SetAuto(LU::eRotation, false);
    limits.SetAuto(LU::eScaling, false);
    node->LclTranslation.Set(ZozDouble3(7, 7, 7));
    limits.UpdateAutomatic(node);
    ExpectVector(limits.GetMin(LU::eTranslation), ZozVector4(0, 2, 0), "unchanged");
}

} // namespace
