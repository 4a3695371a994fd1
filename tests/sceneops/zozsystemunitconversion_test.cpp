// The whole-scene unit conversion on scenes built in memory with the real evaluator and curves.

#include "zudavi/objects/zozsystemunit.h"

#include <gtest/gtest.h>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Converts small in-memory scenes from one unit to another and compares nodes, curves, lights,
// cameras, limits, poses and clusters with hand-worked numbers. The factor F is the scene's scale
// over the target's: 100 to 1 gives 100, and 1 to 100 gives 0.01. The conversion reads the scene's
// unit from the global settings and, when it goes through, writes the new one there, so
// SetSceneUnit must come first. A node directly under the root takes F into its translation and
// scaling, and the nodes below it mostly follow through that scaling.
void ExpectNear3(const ZozDouble3& value, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(value[0], x, tolerance);
    EXPECT_NEAR(value[1], y, tolerance);
    EXPECT_NEAR(value[2], z, tolerance);
}

// Compares all 16 entries; the row and column in the message name the one that failed.
void ExpectMatrixNear(const ZozAMatrix& a, const ZozAMatrix& b, double tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tolerance) << r << "," << c;
}

// Only the scaling is set, so the translation stays 0. Multiplied from the left, the matrix scales
// both the axes and the translation of the other matrix.
ZozAMatrix UnitScaling(double f)
{
    ZozAMatrix m;
    m.SetS(ZozVector4(f, f, f));
    return m;
}

class UnitConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mStack = ZozAnimStack::Create(mScene, "take");
        mBase = ZozAnimLayer::Create(mStack, "base");
        // Animate puts its curves in the base layer of this stack, so the animated values belong
        // to the scene's current take.
        mScene->SetCurrentAnimationStack(mStack);
    }
    void TearDown() override { mManager->Destroy(); }

    // Depth matters in these tests: without a parent the node goes directly under the root, where
    // the conversion changes its own transform.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }
    // The multiplier is fixed at 1, so the scale alone decides F.
    void SetSceneUnit(double scale) { mScene->GetGlobalSettings()->SetSystemUnit(ZozSystemUnit(scale, 1.0)); }
    double UnitScale() { return mScene->GetGlobalSettings()->GetSystemUnit().GetScaleFactor(); }
    double OriginalScale() { return mScene->GetGlobalSettings()->GetOriginalSystemUnit().GetScaleFactor(); }

    // A curve node of the property in the base layer with one curve on channel 0 keyed (0, a) and (1 s, b).
    ZozAnimCurve* Animate(ZozProperty& property, float a, float b)
    {
        // The true flag has the curve node made when the property has none in this layer. Tests
        // later fetch the same node without the flag.
        ZozAnimCurveNode* curveNode = property.GetCurveNode(mBase, true);
        // On a three-part property channel 0 is X, so Y and Z stay without a curve.
        ZozAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), 0u);
        const int first = curve->KeyAdd(ZozTime(0));
        curve->KeySetValue(first, a);
        const int second = curve->KeyAdd(ZozTime(141120000));
        curve->KeySetValue(second, b);
        return curve;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mBase = nullptr;
};

TEST_F(UnitConversionTest, MetreSceneToCentimetres)
{
    SetSceneUnit(100.0);
    ZozNode* top = Node("top");
    ZozNode* child = Node("child", top);
    top->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    top->LclRotation.Set(ZozDouble3(10.0, 20.0, 30.0));
    top->LclScaling.Set(ZozDouble3(1.0, 2.0, 0.5));
    top->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(0.5, -1.0, 2.0, 1.0));
    top->SetScalingPivot(ZozNode::eSourcePivotSet, ZozVector4(0.25, 0.0, 1.0, 1.0));
    top->SetRotationOffset(ZozNode::eSourcePivotSet, ZozVector4(0.1, 0.2, 0.3, 1.0));
    top->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 45.0, 0.0, 1.0));
    child->LclTranslation.Set(ZozDouble3(4.0, 5.0, 6.0));
    ZozAnimCurve* translationX = Animate(top->LclTranslation, 1.0f, 3.0f);
    ZozAnimCurve* rotationX = Animate(top->LclRotation, 10.0f, 90.0f);
    ZozAnimCurve* scalingX = Animate(top->LclScaling, 1.0f, 2.0f);
    // The channel's value is separate from the property's 1.0 and from the curve's keys. It has to
    // be converted too, from 1.5 to 150.
    top->LclTranslation.GetCurveNode(mBase)->GetChannel(0u).Set(1.5);

    ZozSystemUnit::cm.ConvertScene(mScene);

    // F is 100 / 1 = 100. It goes into translation and scaling, while rotation stays in degrees;
    // the same split holds for the curves below.
    ExpectNear3(top->LclTranslation.Get(), 100.0, 200.0, 300.0);
    ExpectNear3(top->LclScaling.Get(), 100.0, 200.0, 50.0);
    ExpectNear3(top->LclRotation.Get(), 10.0, 20.0, 30.0);
    // Children follow through their parent's scaling.
    ExpectNear3(child->LclTranslation.Get(), 4.0, 5.0, 6.0);
    EXPECT_FLOAT_EQ(translationX->KeyGetValue(0), 100.0f);
    EXPECT_FLOAT_EQ(translationX->KeyGetValue(1), 300.0f);
    EXPECT_FLOAT_EQ(scalingX->KeyGetValue(1), 200.0f);
    EXPECT_FLOAT_EQ(rotationX->KeyGetValue(1), 90.0f);
    EXPECT_DOUBLE_EQ(top->LclTranslation.GetCurveNode(mBase)->GetChannel(0u).Get<double>(), 150.0);
    EXPECT_DOUBLE_EQ(UnitScale(), 1.0);
    // The source unit, 100, is kept as the original unit, while the current unit is now 1.
    EXPECT_DOUBLE_EQ(OriginalScale(), 100.0);
}

TEST_F(UnitConversionTest, PivotsKeepTheScaledLocalMatrix)
{
    SetSceneUnit(100.0);
    ZozNode* top = Node("top");
    top->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    top->LclRotation.Set(ZozDouble3(10.0, 20.0, 30.0));
    top->LclScaling.Set(ZozDouble3(1.0, 2.0, 0.5));
    // Non-zero pivots and offsets are the point here: F also goes into the scaling, so multiplying
    // the translation alone would not give the scaled matrix.
    top->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(0.5, -1.0, 2.0, 1.0));
    top->SetScalingPivot(ZozNode::eSourcePivotSet, ZozVector4(0.25, 0.0, 1.0, 1.0));
    top->SetRotationOffset(ZozNode::eSourcePivotSet, ZozVector4(0.1, 0.2, 0.3, 1.0));
    top->SetScalingOffset(ZozNode::eSourcePivotSet, ZozVector4(-0.2, 0.0, 0.4, 1.0));
    top->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 45.0, 0.0, 1.0));
    // The pivots are solved with the pre- and post-rotation always in place; the evaluator applies them only
    // with rotation active.
    top->SetRotationActive(true);
    const ZozTime infinite(ZozTime::sInfinite);
    // Must be evaluated before the conversion, which changes the node in place.
    const ZozAMatrix before = top->EvaluateLocalTransform(infinite, ZozNode::eSourcePivotSet, false, true);

    ZozSystemUnit::cm.ConvertScene(mScene);

    // The recomputed pivots make the new local matrix the old one scaled by F.
    const ZozAMatrix after = top->EvaluateLocalTransform(infinite, ZozNode::eSourcePivotSet, false, true);
    ExpectMatrixNear(after, UnitScaling(100.0) * before, 1e-9);
}

TEST_F(UnitConversionTest, EqualUnitsOnlyUpdateTheSettings)
{
    ZozNode* top = Node("top");
    top->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    mScene->GetGlobalSettings()->SetOriginalSystemUnit(ZozSystemUnit::m);
    // A difference of 5e-7 counts as no difference. The node must stay exactly as it is (tolerance
    // 0), yet both settings are written: the original unit goes from metres to 1, and the new unit
    // keeps its odd value.
    ZozSystemUnit(1.0 + 5e-7, 1.0).ConvertScene(mScene);
    ExpectNear3(top->LclTranslation.Get(), 1.0, 2.0, 3.0, 0.0);
    EXPECT_DOUBLE_EQ(OriginalScale(), 1.0);
    EXPECT_DOUBLE_EQ(UnitScale(), 1.0 + 5e-7);
}

TEST_F(UnitConversionTest, MultiplierOnlyScalesNodeScalingNotCurves)
{
    ZozNode* top = Node("top");
    ZozNode* middle = Node("middle", top);
    // This node and the next are siblings that differ only in inherit type, so a difference in
    // their scaling comes from that type.
    ZozNode* compensated = Node("compensated", middle);
    ZozNode* inheriting = Node("inheriting", middle);
    compensated->SetTransformationInheritType(ZozTransform::eInheritRrs);
    inheriting->SetTransformationInheritType(ZozTransform::eInheritRSrs);
    top->LclTranslation.Set(ZozDouble3(1.0, 1.0, 1.0));
    ZozAnimCurve* translationX = Animate(top->LclTranslation, 2.0f, 4.0f);

    // Both scale factors are 1, so F leaves lengths alone and only the multiplier 2 acts. It goes
    // into the scaling of top, and middle follows through its parent. The Rrs node does not take
    // its parent's scale and so needs its own 2, while the RSrs node stays at 1.
    ZozSystemUnit(1.0, 2.0).ConvertScene(mScene);

    ExpectNear3(top->LclScaling.Get(), 2.0, 2.0, 2.0);
    ExpectNear3(top->LclTranslation.Get(), 1.0, 1.0, 1.0);
    ExpectNear3(middle->LclScaling.Get(), 1.0, 1.0, 1.0);
    ExpectNear3(compensated->LclScaling.Get(), 2.0, 2.0, 2.0);
    ExpectNear3(inheriting->LclScaling.Get(), 1.0, 1.0, 1.0);
    EXPECT_FLOAT_EQ(translationX->KeyGetValue(1), 4.0f);
    // Only scale factors are recorded.
    EXPECT_DOUBLE_EQ(UnitScale(), 1.0);
}

TEST_F(UnitConversionTest, LightIntensityFollowsTheDecayType)
{
    struct Case
    {
        ZozLight::EDecayType decay;
        float expected;
    };
    // The expected values are 50 times F = 0.01 to the power 0, 1, 2 and 3: 50, 0.5, 0.005 and
    // 0.00005.
    const Case kCases[] = {
        {ZozLight::eNone, 50.0f},
        {ZozLight::eLinear, 0.5f},
        {ZozLight::eQuadratic, 0.005f},
        {ZozLight::eCubic, 0.00005f},
    };
    for (const Case& c : kCases) {
        // The conversion of the row before left the scene at 100, so the unit is set back for each
        // row.
        SetSceneUnit(1.0);
        ZozNode* lamp = Node("lamp");
        ZozLight* light = ZozLight::Create(mScene, "light");
        lamp->SetNodeAttribute(light);
        light->DecayType.Set(c.decay);
        // Differs from the curve's first key, 50, so that a change to the property itself can be
        // told from a change to its animation.
        light->Intensity.Set(80.0);
        ZozAnimCurve* curve = Animate(light->Intensity, 50.0f, 100.0f);
        light->Intensity.GetCurveNode(mBase)->GetChannel(0u).Set(50.0);

        ZozSystemUnit::m.ConvertScene(mScene); // F = 0.01

        // The tolerance is relative because the expected values run from 50 down to 0.00005; no
        // fixed one would suit both ends.
        EXPECT_NEAR(curve->KeyGetValue(0), c.expected, c.expected * 1e-5) << c.decay;
        EXPECT_NEAR(light->Intensity.GetCurveNode(mBase)->GetChannel(0u).Get<double>(), c.expected, c.expected * 1e-5)
            << c.decay;
        // The property's own value stays at 80; only the curve and the channel were converted.
        EXPECT_DOUBLE_EQ(light->Intensity.Get(), 80.0) << c.decay;
        lamp->Destroy();
    }
}

TEST_F(UnitConversionTest, PhotometricPropertiesCameraPlanesAndLimits)
{
    SetSceneUnit(100.0);
    ZozNode* lamp = Node("lamp");
    ZozLight* light = ZozLight::Create(mScene, "light");
    lamp->SetNodeAttribute(light);
    // Extra light properties are recognised by name. A single number and a three-part value are
    // both multiplied by 100, the latter part by part.
    ZozProperty radius = ZozProperty::Create(light, ZozDoubleDT, "disc_radius");
    radius.Set(0.5);
    ZozProperty axis = ZozProperty::Create(light, ZozDouble3DT, "cylinder_axis");
    axis.Set(ZozDouble3(1.0, 2.0, 3.0));
    // The capital S makes this name differ from the ones that are matched, so the 7 must stay.
    ZozProperty otherCase = ZozProperty::Create(light, ZozDoubleDT, "Sphere_radius");
    otherCase.Set(7.0);

    // Two levels below the root. Its limits and camera planes are still converted, although a
    // transform at this depth is left to the parent's scaling.
    ZozNode* eye = Node("eye", lamp);
    ZozCamera* camera = ZozCamera::Create(mScene, "camera");
    eye->SetNodeAttribute(camera);
    camera->NearPlane.Set(1.0);
    camera->FarPlane.Set(40.0);
    eye->GetTranslationLimits().SetMin(ZozDouble3(-1.0, -2.0, -3.0));
    eye->GetTranslationLimits().SetMax(ZozDouble3(1.0, 2.0, 3.0));
    eye->GetScalingLimits().SetMax(ZozDouble3(2.0, 2.0, 2.0));
    eye->GetRotationLimits().SetMax(ZozDouble3(90.0, 90.0, 90.0));

    ZozSystemUnit::cm.ConvertScene(mScene);

    EXPECT_DOUBLE_EQ(radius.Get<double>(), 50.0);
    ExpectNear3(axis.Get<ZozDouble3>(), 100.0, 200.0, 300.0);
    EXPECT_DOUBLE_EQ(otherCase.Get<double>(), 7.0);
    EXPECT_DOUBLE_EQ(camera->NearPlane.Get(), 100.0);
    EXPECT_DOUBLE_EQ(camera->FarPlane.Get(), 4000.0);
    ExpectNear3(eye->GetTranslationLimits().GetMin(), -100.0, -200.0, -300.0);
    // Scaling limits take F like translation limits, 2 becoming 200, while rotation limits stay in
    // degrees.
    ExpectNear3(eye->GetScalingLimits().GetMax(), 200.0, 200.0, 200.0);
    ExpectNear3(eye->GetRotationLimits().GetMax(), 90.0, 90.0, 90.0);
}

TEST_F(UnitConversionTest, OptionsOffLeaveTheirObjects)
{
    SetSceneUnit(100.0);
    ZozNode* top = Node("top");
    ZozNode* eye = Node("eye", top);
    ZozCamera* camera = ZozCamera::Create(mScene, "camera");
    eye->SetNodeAttribute(camera);
    camera->NearPlane.Set(1.0);
    eye->GetTranslationLimits().SetMax(ZozDouble3(1.0, 1.0, 1.0));
    // All six options are off, yet top's scaling still goes from 1 to 100: the transform of a node
    // under the root is converted regardless.
    ZozSystemUnit::ConversionOptions none = {false, false, false, false, false, false};
    ZozSystemUnit::cm.ConvertScene(mScene, none);
    EXPECT_DOUBLE_EQ(camera->NearPlane.Get(), 1.0);
    ExpectNear3(eye->GetTranslationLimits().GetMax(), 1.0, 1.0, 1.0);
    ExpectNear3(top->LclScaling.Get(), 100.0, 100.0, 100.0);
}

TEST_F(UnitConversionTest, PosesConvertGlobalAndTopLocalEntriesInReverse)
{
    SetSceneUnit(1.0);
    ZozNode* a = Node("a");
    ZozNode* b = Node("b", a);
    ZozNode* c = Node("c", b);
    ZozPose* pose = ZozPose::Create(mManager, "bind");
    pose->SetIsBindPose(true);
    mScene->AddPose(pose);
    ZozMatrix ma, mb, mc;
    // Row 3 holds the translation. The other rows are those of a unit matrix, so a scaled diagonal
    // shows that F reached the whole matrix and not just the translation.
    ma.SetRow(3, ZozVector4(1.0, 0.0, 0.0, 1.0));
    mb.SetRow(3, ZozVector4(0.0, 2.0, 0.0, 1.0));
    mc.SetRow(3, ZozVector4(0.0, 0.0, 3.0, 1.0));
    pose->Add(a, ma, true);  // local, under the root: converted
    pose->Add(b, mb, false); // global: converted
    pose->Add(c, mc, true);  // local deeper down: kept

    ZozSystemUnit(10.0, 1.0).ConvertScene(mScene); // F = 0.1

    ASSERT_EQ(pose->GetCount(), 3);
    // The entries come back in reverse order of adding: c, b, a.
    EXPECT_EQ(pose->GetNode(0), c);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    // The local matrix of c is relative to b, which already takes the scale, so its 3 must not be
    // multiplied again.
    EXPECT_DOUBLE_EQ(pose->GetMatrix(0).Get(3, 2), 3.0);
    EXPECT_EQ(pose->GetNode(1), b);
    EXPECT_EQ(pose->GetNode(2), a);
    // The entry of a was added as local but comes back as global; directly under the root it is
    // handled like the global one.
    for (int i = 1; i < 3; ++i)
        EXPECT_FALSE(pose->IsLocalMatrix(i));
    EXPECT_DOUBLE_EQ(pose->GetMatrix(1).Get(3, 1), 0.2);
    // The diagonal goes from 1 to 0.1 along with the translation, which goes from 2 to 0.2.
    EXPECT_DOUBLE_EQ(pose->GetMatrix(1).Get(1, 1), 0.1);
    EXPECT_DOUBLE_EQ(pose->GetMatrix(2).Get(3, 0), 0.1);
}

TEST_F(UnitConversionTest, ClusterMatricesArePremultiplied)
{
    SetSceneUnit(100.0);
    ZozNode* body = Node("body");
    ZozNode* bone = Node("bone");
    ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
    body->SetNodeAttribute(mesh);
    ZozSkin* skin = ZozSkin::Create(mScene, "skin");
    mesh->AddDeformer(skin);
    ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
    skin->AddCluster(cluster);
    cluster->SetLink(bone);
    ZozAMatrix link;
    link.SetT(ZozVector4(1.0, 2.0, 3.0));
    // Only the link matrix is set. The cluster's other matrix stays a unit matrix, so its expected
    // result is the plain scaling by 100.
    cluster->SetTransformLinkMatrix(link);

    ZozSystemUnit::cm.ConvertScene(mScene);

    ZozAMatrix out;
    cluster->GetTransformLinkMatrix(out);
    // With the scaling on the left, the translation (1, 2, 3) becomes (100, 200, 300) and the axes
    // grow to 100 as well.
    ExpectMatrixNear(out, UnitScaling(100.0) * link, 1e-12);
    cluster->GetTransformMatrix(out);
    ExpectMatrixNear(out, UnitScaling(100.0), 1e-12);
}

TEST_F(UnitConversionTest, UnusableFactorConvertsNothing)
{
    struct Case
    {
        double sceneUnit;
        double target;
    };
    // A zero target gives an infinite factor; zero and negative source units a negative one.
    const Case kCases[] = {{100.0, 0.0}, {0.0, 1.0}, {-2.0, 1.0}};
    for (const Case& c : kCases) {
        SetSceneUnit(c.sceneUnit);
        // The 7 matches neither the source nor the target of any row, so a write to the original
        // unit would be seen.
        mScene->GetGlobalSettings()->SetOriginalSystemUnit(ZozSystemUnit(7.0, 1.0));
        ZozNode* top = Node("top");
        top->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
        ZozSystemUnit(c.target, 1.0).ConvertScene(mScene);
        // The same factor is tried through the second entry point, which is given the source unit
        // and does not take it from the settings.
        ZozSystemUnit(c.target, 1.0).ConvertChildren(mScene->GetRootNode(), ZozSystemUnit(c.sceneUnit, 1.0));
        ExpectNear3(top->LclTranslation.Get(), 1.0, 2.0, 3.0, 0.0);
        ExpectNear3(top->LclScaling.Get(), 1.0, 1.0, 1.0, 0.0);
        // A refused conversion must leave the settings alone too, or the scene would claim a unit
        // its values do not have.
        EXPECT_DOUBLE_EQ(UnitScale(), c.sceneUnit);
        EXPECT_DOUBLE_EQ(OriginalScale(), 7.0);
        top->Destroy();
    }
    // The factor functions keep their rule.
    EXPECT_DOUBLE_EQ(ZozSystemUnit(0.0, 1.0).GetConversionFactorTo(ZozSystemUnit::m), -2.220446049250313e-16 / 100.0);
}

TEST_F(UnitConversionTest, RootNodeFormScalesOnlyTheInsertedRoot)
{
    SetSceneUnit(100.0);
    // This form accepts only a node recognised as an inserted root; the name is what sets helper
    // apart from the node "plain".
    ZozNode* helper = Node("Zoz_Root_1");
    ZozNode* below = Node("below", helper);
    below->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    below->GetTranslationLimits().SetMax(ZozDouble3(1.0, 1.0, 1.0));
    ZozNode* plain = Node("plain");

    ZozSystemUnit::cm.ConvertScene(mScene, plain); // not an inserted root: nothing
    EXPECT_DOUBLE_EQ(UnitScale(), 100.0);

    // A marker value: this form updates the scene's unit but has to leave the original unit at 5,
    // unlike the whole-scene form.
    mScene->GetGlobalSettings()->SetOriginalSystemUnit(ZozSystemUnit(5.0, 1.0));
    ZozSystemUnit(1.0, 2.0).ConvertScene(mScene, helper);
    // F = 100 and the multiplier 2 together give 200, all of it on the inserted root. The
    // translation of below stays as it is because it follows through that scaling.
    ExpectNear3(helper->LclScaling.Get(), 200.0, 200.0, 200.0);
    ExpectNear3(below->LclTranslation.Get(), 1.0, 2.0, 3.0, 0.0);
    // The limits of a node below the root are still converted, but by F alone: 1 becomes 100, not
    // 200.
    ExpectNear3(below->GetTranslationLimits().GetMax(), 100.0, 100.0, 100.0);
    // A sibling outside the inserted root must not change.
    ExpectNear3(plain->LclScaling.Get(), 1.0, 1.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(UnitScale(), 1.0);
    EXPECT_DOUBLE_EQ(OriginalScale(), 5.0);
}

} // namespace
