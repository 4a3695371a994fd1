/*
 * Checks the deformation evaluator on one triangle whose results can be worked out by hand. The
 * base fixture makes a current animation stack with one layer, plus helpers that attach
 * blend-shape channels and key them at time zero; the derived fixture adds a skin with two
 * clusters on translated bones. A typical test sets up the mesh, binds a fresh evaluator through
 * Init, passes a copy of the control points and compares the array that was changed in place. The
 * closing tests go through the deformed bounding box, a service callback and pose lookups.
 */
#include "tests/utilities/scene_check_fixture.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/utilities/zozdeformationsevaluator.h"

#include <string>
#include <vector>

using namespace zudavi;

namespace zudavi_test {
namespace {

class DeformationsTest : public SceneCheckTest
{
protected:
    void SetUp() override
    {
        SceneCheckTest::SetUp();
        mStack = ZozAnimStack::Create(mScene, "Take");
        mLayer = ZozAnimLayer::Create(mStack, "Base");
        // Init depends on the current stack having a layer, as InitRefusals shows by destroying
        // mLayer, so the stack is made current here.
        mScene->SetCurrentAnimationStack(mStack);
        mMesh = AddMesh("body", "mesh", 3, {{0, 1, 2}});
        mBody = mMesh->GetNode(0);
        // Point 0 sits at the origin, so its coordinates after a deformation are the offset
        // itself.
        mMesh->SetControlPointAt(ZozVector4(0, 0, 0, 1), 0);
        mMesh->SetControlPointAt(ZozVector4(1, 0, 0, 1), 1);
        mMesh->SetControlPointAt(ZozVector4(0, 1, 0, 1), 2);
    }

    // Returns a copy, so an evaluator can write into it while the mesh keeps its rest positions
    // for the next run.
    std::vector<ZozVector4> Points() const
    {
        const ZozVector4* points = mMesh->GetControlPoints();
        return std::vector<ZozVector4>(points, points + mMesh->GetControlPointsCount());
    }

    // A shape whose points sit at the mesh's plus the offset on x.
    ZozShape* Shape(const char* name, double offset)
    {
        ZozShape* shape = ZozShape::Create(mScene, name);
        shape->InitControlPoints(3);
        for (int i = 0; i < 3; ++i) {
            // Shapes hold absolute positions: with an offset of 10, point 0 is stored at x = 10,
            // and the evaluator has to take the difference from the mesh.
            ZozVector4 p = mMesh->GetControlPointAt(i);
            p[0] += offset;
            shape->SetControlPointAt(p, i);
        }
        return shape;
    }

    // Each pair is {full weight, x offset}. Every call adds a further blend shape to mMesh.
    ZozBlendShapeChannel* Channel(std::initializer_list<std::pair<double, double>> targets)
    {
        ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "blend");
        mMesh->AddDeformer(blendShape);
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "channel");
        blendShape->AddBlendShapeChannel(channel);
        for (const auto& target : targets)
            channel->AddTargetShape(Shape("target", target.second), target.first);
        return channel;
    }

    void Animate(double value, int blendShape = 0)
    {
        ZozAnimCurve* curve = mMesh->GetShapeChannel(blendShape, 0, mLayer, true);
        ASSERT_NE(curve, nullptr);
        // Clearing first leaves a single key, so a loop can call this again to replace the value.
        curve->KeyClear();
        curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), float(value));
    }

    // The x offset of point 0 after the shape deformation.
    double ShapeOffset()
    {
        ZozDeformationsEvaluator evaluator;
        EXPECT_TRUE(evaluator.Init(mBody, mMesh));
        std::vector<ZozVector4> points = Points();
        EXPECT_TRUE(evaluator.ComputeShapeDeformation(points.data(), ZozTime(0)));
        return points[0][0];
    }

    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mLayer = nullptr;
    ZozMesh* mMesh = nullptr;
    ZozNode* mBody = nullptr;
};

TEST_F(DeformationsTest, InitRefusals)
{
    ZozDeformationsEvaluator evaluator;
    EXPECT_FALSE(evaluator.Init(nullptr, mMesh));
    EXPECT_FALSE(evaluator.Init(AddNode("other"), mMesh));
    // No Init has succeeded yet, so both computations must refuse even with a valid array.
    std::vector<ZozVector4> points = Points();
    EXPECT_FALSE(evaluator.ComputeShapeDeformation(points.data(), ZozTime(0)));
    EXPECT_FALSE(evaluator.ComputeSkinDeformation(points.data(), ZozTime(0), nullptr, nullptr));
    EXPECT_TRUE(evaluator.Init(mBody, mMesh));
    EXPECT_EQ(evaluator.GetPointCount(), 3);
    EXPECT_FALSE(evaluator.ComputeShapeDeformation(nullptr, ZozTime(0)));
    EXPECT_FALSE(evaluator.ComputeSkinDeformation(points.data(), ZozTime(0), nullptr, nullptr)); // no skin
    // A second Init rebinds; a current stack without a layer refuses.
    EXPECT_TRUE(evaluator.Init(mBody, mMesh));
    // The evaluator is still bound from the call above; the failing Init must drop that binding,
    // not keep the old one.
    mLayer->Destroy();
    EXPECT_FALSE(evaluator.Init(mBody, mMesh));
    EXPECT_FALSE(evaluator.IsInitialized());
}

TEST_F(DeformationsTest, ShapeWeightIsAPercentageUpToTheFullWeight)
{
    struct Row
    {
        double mFull;
        double mValue;
        double mExpected; // of an offset of 10
    };
    // The factor is value / 100, not value / full: full 50 at value 50 gives 0.5 * 10 = 5. Values
    // above the full weight (150) or below zero (-10) give 0 and are not clamped.
    const Row rows[] = {
        {100, 100, 10}, {100, 150, 0}, {100, 50, 5}, {100, 0, 0}, {100, -10, 0}, {50, 50, 5},
    };
    for (const Row& row : rows) {
        // Channel adds another blend shape on each call while Animate keys blend shape 0, so each
        // row needs a fresh mesh for its own full weight to count.
        Restart();
        Channel({{row.mFull, 10.0}});
        Animate(row.mValue);
        EXPECT_NEAR(ShapeOffset(), row.mExpected, 1e-6) << "full " << row.mFull << " value " << row.mValue;
    }
}

TEST_F(DeformationsTest, ChannelWithoutCurveDoesNotDeform)
{
    ZozBlendShapeChannel* channel = Channel({{100.0, 10.0}});
    // The property alone would mean the whole offset of 10; the exact zero shows that the weight
    // is taken from a curve.
    channel->DeformPercent.Set(100.0);
    EXPECT_EQ(ShapeOffset(), 0.0);
}

// In-between shapes split the range at their full weights; the chosen target's offset is added once.
TEST_F(DeformationsTest, InBetweenShapesChooseOneTarget)
{
    Channel({{50.0, 2.0}, {100.0, 4.0}});
    // Up to 50 the first target counts: 0.3 * 2 = 0.6, and 50 itself still gives 0.5 * 2 = 1.
    // Above it only the second does: 0.8 * 4 = 3.2. Past the last full weight nothing is added.
    const double rows[][2] = {{30, 0.6}, {50, 1.0}, {80, 3.2}, {100, 4.0}, {120, 0.0}, {-5, 0.0}};
    for (const auto& row : rows) {
        Animate(row[0]);
        EXPECT_NEAR(ShapeOffset(), row[1], 1e-6) << "value " << row[0];
    }
}

// Bone A is moved along y and bone B along z, so the share of each bone in a result shows on its
// own axis.
class SkinningTest : public DeformationsTest
{
protected:
    void SetUp() override
    {
        DeformationsTest::SetUp();
        mBoneA = AddNode("boneA");
        mBoneA->LclTranslation.Set(ZozDouble3(0, 5, 0));
        mBoneB = AddNode("boneB");
        mBoneB->LclTranslation.Set(ZozDouble3(0, 0, 3));
        mSkin = AddSkin(mMesh, "skin");
        mClusterA = AddCluster(mSkin, "a", mBoneA);
        mClusterB = AddCluster(mSkin, "b", mBoneB);
    }

    // The vector is taken by value: the evaluator deforms this copy and the caller's points stay
    // as they were.
    std::vector<ZozVector4> Skinned(std::vector<ZozVector4> points)
    {
        ZozDeformationsEvaluator evaluator;
        EXPECT_TRUE(evaluator.Init(mBody, mMesh));
        EXPECT_TRUE(evaluator.ComputeSkinDeformation(points.data(), ZozTime(0), nullptr, nullptr));
        return points;
    }

    // Compares w as well, because the link modes differ in what they do to it.
    static void Expect(const ZozVector4& actual, const ZozVector4& expected, const std::string& label)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-9) << label << " component " << i;
    }

    ZozNode* mBoneA = nullptr;
    ZozNode* mBoneB = nullptr;
    ZozSkin* mSkin = nullptr;
    ZozCluster* mClusterA = nullptr;
    ZozCluster* mClusterB = nullptr;
};

TEST_F(SkinningTest, HalfWeightPerLinkModeAndType)
{
    struct Row
    {
        ZozCluster::ELinkMode mMode;
        ZozSkin::EType mType;
        ZozVector4 mExpected; // of point 0 at half weight on bone A; w follows the mode's formula
    };
    // Linear skinning sums 0.5 * 5 = 2.5 on y. eNormalize divides by the weight 0.5, giving 5 and
    // w = 1 / 0.5 = 2; eTotalOne adds the missing half of the rest point, which at the origin
    // shows only in w = 1.5. The dual quaternion is normalized before use, so it moves by the full
    // 5 whatever the weight; eNormalize then still divides, giving 10.
    const Row rows[] = {
        {ZozCluster::eNormalize, ZozSkin::eLinear, ZozVector4(0, 5, 0, 2)},
        {ZozCluster::eTotalOne, ZozSkin::eLinear, ZozVector4(0, 2.5, 0, 1.5)},
        {ZozCluster::eAdditive, ZozSkin::eLinear, ZozVector4(0, 2.5, 0, 1)},
        {ZozCluster::eNormalize, ZozSkin::eDualQuaternion, ZozVector4(0, 10, 0, 2)},
        {ZozCluster::eTotalOne, ZozSkin::eDualQuaternion, ZozVector4(0, 5, 0, 1.5)},
        {ZozCluster::eAdditive, ZozSkin::eDualQuaternion, ZozVector4(0, 5, 0, 1)},
    };
    // Added once, outside the loop; the rows change only the mode and the type, so the weight
    // stays 0.5 for each.
    mClusterA->AddControlPointIndex(0, 0.5);
    for (const Row& row : rows) {
        mClusterA->SetLinkMode(row.mMode);
        mSkin->SetSkinningType(row.mType);
        const std::vector<ZozVector4> points = Skinned(Points());
        const std::string label = "mode " + std::to_string(row.mMode) + " type " + std::to_string(row.mType);
        Expect(points[0], row.mExpected, label);
        Expect(points[1], ZozVector4(1, 0, 0, 1), label + " unweighted point");
    }
}

TEST_F(SkinningTest, NormalizeWithWeightsSummingToTwo)
{
    mClusterA->SetLinkMode(ZozCluster::eNormalize); // the first cluster's mode rules the mesh
    mClusterA->AddControlPointIndex(1, 1.0);
    mClusterB->AddControlPointIndex(1, 1.0);
    // Bone A gives (1, 5, 0) and bone B (1, 0, 3); the sum (2, 5, 3) over the weight 2 is (1, 2.5,
    // 1.5).
    const std::vector<ZozVector4> linear = Skinned(Points());
    // The average of the two bone offsets applied to the point; w, kept by the matrix product, is divided too.
    Expect(linear[1], ZozVector4(1, 2.5, 1.5, 0.5), "linear");
    mSkin->SetSkinningType(ZozSkin::eDualQuaternion);
    // Here the point first moves to (1, 2.5, 1.5), and then x is halved along with the rest.
    const std::vector<ZozVector4> dual = Skinned(Points());
    // The normalized blend of two translations moves by their average; the result is then divided by 2.
    Expect(dual[1], ZozVector4(0.5, 1.25, 0.75, 0.5), "dual quaternion");
}

TEST_F(SkinningTest, BlendTypeStartsFromTheMeshPoints)
{
    // At full weight on one translated bone the linear and dual quaternion results agree, so blend
    // weights of 0.5 and 0.25 both end at the full offset.
    mClusterA->AddControlPointIndex(0, 1.0);
    mClusterA->AddControlPointIndex(1, 1.0);
    mSkin->SetSkinningType(ZozSkin::eBlend);
    mSkin->AddControlPointIndex(0, 0.5);
    mSkin->AddControlPointIndex(1, 0.25);
    const std::vector<ZozVector4> junk(3, ZozVector4(999, 999, 999, 1));
    const std::vector<ZozVector4> points = Skinned(junk);
    Expect(points[0], ZozVector4(0, 5, 0, 1), "blended");
    Expect(points[1], ZozVector4(1, 5, 0, 1), "blended");
    Expect(points[2], ZozVector4(999, 999, 999, 1), "no blend weight: the input stays");
}

TEST_F(SkinningTest, ThroughTheDeformedBoundingBox)
{
    // Each point needs a weight: one left out would stay at its rest height and pull the minimum
    // back to 0. Lifted by 5, the heights 0, 0, 1 become 5, 5, 6.
    mClusterA->AddControlPointIndex(0, 1.0);
    mClusterA->AddControlPointIndex(1, 1.0);
    mClusterA->AddControlPointIndex(2, 1.0);
    ZozVector4 minimum, maximum;
    const int flags = ZozComputeBBoxFromDeformedMesh(minimum, maximum, ZozTime(0), mBody, mMesh);
    EXPECT_EQ(flags & 1, 1);
    EXPECT_NEAR(minimum[1], 5.0, 1e-9);
    EXPECT_NEAR(maximum[1], 6.0, 1e-9);
    EXPECT_NEAR(maximum[0], 1.0, 1e-9);
}

TEST_F(SkinningTest, TheSceneSeamRefusesFewerPointsThanTheMeshHas)
{
    auto deform = ZozServices<ZozSceneServices>::Get().mDeformMesh;
    ASSERT_NE(deform, nullptr);
    for (int i = 0; i < 3; ++i)
        mClusterA->AddControlPointIndex(i, 1.0);
    const std::vector<ZozVector4> before = Points();
    std::vector<ZozVector4> points = before;
    // Two slots for three points: the evaluator would write past them.
    EXPECT_FALSE(deform(*mBody, *mMesh, points.data(), 2, ZozTime(0), true));
    for (int i = 0; i < 3; ++i)
        Expect(points[size_t(i)], before[size_t(i)], "refused, point " + std::to_string(i));
    EXPECT_FALSE(deform(*mBody, *mMesh, nullptr, 3, ZozTime(0), true));
    // The accepted call comes last because it writes into points, which the checks above need
    // unchanged.
    ASSERT_TRUE(deform(*mBody, *mMesh, points.data(), 3, ZozTime(0), true));
    EXPECT_NEAR(points[0][1], before[0][1] + 5.0, 1e-9);
}

TEST_F(SkinningTest, PoseChainsStackLocalEntriesOnTheirParents)
{
    ZozNode* child = AddNode("child", mBoneA);
    ZozPose* pose = ZozPose::Create(mScene, "rest");
    ZozAMatrix parent, local;
    parent.SetT(ZozVector4(1, 0, 0));
    local.SetT(ZozVector4(0, 2, 0));
    pose->Add(mBoneA, ZozMatrix(parent));
    pose->Add(child, ZozMatrix(local), true);
    // The child's entry was added as local, so it is chained on the parent's entry: (1, 0, 0) plus
    // (0, 2, 0). GetT leaves w at 0, unlike a control point.
    Expect(GetGlobalPosition(child, ZozTime(0), pose).GetT(), ZozVector4(1, 2, 0, 0), "local on global");
    pose->SetIsBindPose(true);
    Expect(GetGlobalPosition(child, ZozTime(0), pose).GetT(), ZozVector4(0, 2, 0, 0), "bind pose: as stored");
    // Without a pose the scene decides: the child has no translation of its own and inherits bone
    // A's 5 on y.
    Expect(GetGlobalPosition(child, ZozTime(0), nullptr).GetT(), ZozVector4(0, 5, 0, 0), "evaluated");
    Expect(GetPoseMatrix(pose, 0).GetT(), ZozVector4(1, 0, 0, 0), "pose matrix");
}

} // namespace
} // namespace zudavi_test
