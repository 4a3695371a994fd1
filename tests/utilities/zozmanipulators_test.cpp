/*
 * Tests an interactive camera controller that turns pointer steps into pan, dolly, orbit and
 * framing moves. A camera is first connected, which takes over its position and look-at point.
 * Actions then change only the intended state, and Update carries it over to the nodes, at once or
 * by a share of the way when smoothing is on. Most tests therefore switch smoothing off and call
 * Update before they read positions. The others cover refused cameras, missing viewport or scene,
 * and putting the camera back on destruction.
 */
#include "zudavi/utilities/zozmanipulators.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// Only x, y and z are compared, so points and directions can be mixed without regard to w. A
// tolerance of 0.0 demands an exact match.
void ExpectNear(const ZozVector4& actual, const ZozVector4& expected, double eps = 1e-6)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], eps) << "component " << i;
}

ZozTime Seconds(double seconds)
{
    ZozTime time;
    time.SetSecondDouble(seconds);
    return time;
}

ZozVector4 P(double x, double y, double z)
{
    return ZozVector4(x, y, z, 1.0);
}

// The default setup has the eye at (0, 0, 50) and its target node at the origin. The distance of
// 50 enters the expected pan sizes, as a viewport width of 100 then gives 50 / 100 = 0.5 units per
// step.
class ZozCameraManipulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Scene");
        mCamera = ZozCamera::Create(mScene, "Camera");
        mCameraNode = ZozNode::Create(mScene, "CameraNode");
        mCameraNode->SetNodeAttribute(mCamera);
        mScene->GetRootNode()->AddChild(mCameraNode);
        mCameraNode->LclTranslation.Set(ZozDouble3(0.0, 0.0, 50.0));
        mLookAt = ZozNode::Create(mScene, "Interest");
        mScene->GetRootNode()->AddChild(mLookAt);
        mCameraNode->SetTarget(mLookAt);
        mManipulator = ZozCameraManipulator::Create(mScene, "Manipulator");
    }
    void TearDown() override { mManager->Destroy(); }

    // Call this after the camera, its nodes and the projection are arranged, because the state is
    // taken over here. A failed ASSERT only leaves this helper, not the calling test.
    void Attach()
    {
        ASSERT_TRUE(mManipulator->Camera.ConnectSrcObject(mCamera));
        // A completed set of "Camera" takes the camera's state.
        mManipulator->Camera.Set(static_cast<ZozObject*>(mCamera));
        ASSERT_EQ(mManipulator->GetCamera(), mCamera);
    }

    // A keyed curve on each channel of the property, on a fresh current stack.
    void Animate(ZozProperty& property)
    {
        // The stack and layer are made on the first call and reused, so properties animated later
        // in a test land on the same current stack.
        if (!mLayer) {
            ZozAnimStack* stack = ZozAnimStack::Create(mScene, "take");
            mLayer = ZozAnimLayer::Create(stack, "base");
            mScene->SetCurrentAnimationStack(stack);
        }
        ZozAnimCurveNode* curveNode = property.GetCurveNode(mLayer, true);
        ASSERT_NE(curveNode, nullptr);
        for (unsigned c = 0; c < curveNode->GetChannelsCount(); ++c) {
            ZozAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), c);
            // The two keys hold different values, so the curve really changes over time.
            curve->KeySetValue(curve->KeyAdd(ZozTime(0)), 1.0f);
            curve->KeySetValue(curve->KeyAdd(ZozTime(1000)), 2.0f);
        }
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozCamera* mCamera = nullptr;
    ZozNode* mCameraNode = nullptr;
    ZozNode* mLookAt = nullptr;
    ZozAnimLayer* mLayer = nullptr;
    ZozCameraManipulator* mManipulator = nullptr;
};

TEST_F(ZozCameraManipulatorTest, PropertiesAndDefaults)
{
    EXPECT_FALSE(mManipulator->GetObjectFlags(ZozObject::eSavable));
    EXPECT_EQ(mManipulator->ViewportWidth.Get(), 0.0f);
    EXPECT_EQ(mManipulator->ViewportHeight.Get(), 0.0f);
    EXPECT_TRUE(mManipulator->Smooth.Get());
    EXPECT_EQ(mManipulator->SmoothSpeed.Get(), 10.0);
    EXPECT_FALSE(mManipulator->InvertX.Get());
    EXPECT_FALSE(mManipulator->InvertY.Get());
    EXPECT_FALSE(mManipulator->Restore.Get());
    // Without a camera every operation does nothing.
    EXPECT_EQ(mManipulator->GetCamera(), nullptr);
    EXPECT_FALSE(mManipulator->FrameAll());
    // Begin must not enter an action while no camera is attached, otherwise Notify and End would
    // work on nothing.
    mManipulator->Begin(ZozCameraManipulator::eOrbit, 0, 0);
    EXPECT_EQ(mManipulator->GetCurrentAction(), ZozCameraManipulator::eNone);
    ExpectNear(mManipulator->GetCameraPosition(), ZozVector4());
}

TEST_F(ZozCameraManipulatorTest, AnimatedCamerasAreRefused)
{
    ZozNode* parent = ZozNode::Create(mScene, "Parent");
    mScene->GetRootNode()->AddChild(parent);
    parent->AddChild(mCameraNode);
    // Animation on the camera's own focal length does not count; the connection is refused only
    // when the node's placement is animated.
    Animate(mCamera->FocalLength);
    EXPECT_TRUE(mManipulator->Camera.ConnectSrcObject(mCamera));
    // The accepted camera has to be released so that the next connection is judged anew.
    mManipulator->Camera.DisconnectAllSrcObject();

    // The curves sit on the parent, not on the camera node. The node still counts as animated
    // because its global placement follows the parent.
    Animate(parent->LclRotation);
    EXPECT_TRUE(NodeIsAnimated(mCameraNode));
    EXPECT_FALSE(mManipulator->Camera.ConnectSrcObject(mCamera));
    EXPECT_EQ(mManipulator->GetCamera(), nullptr);
}

TEST_F(ZozCameraManipulatorTest, AttachingFacesTheLookAtAndUpdateThenWritesNothing)
{
    mCameraNode->LclTranslation.Set(ZozDouble3(10.0, 0.0, 0.0));
    Attach();
    // Front (from the look-at toward the eye) is +x.
    ExpectNear(mManipulator->GetCameraRotationMatrix().GetRow(0), ZozVector4(1, 0, 0));
    // Writes the same translation again, then expects the update to leave the rotation exactly as
    // it was, with a tolerance of zero.
    mCameraNode->LclTranslation.Set(ZozDouble3(10.0, 0.0, 0.0));
    const ZozVector4 rotation(mCameraNode->LclRotation.Get());
    mManipulator->Update(ZozTime(0));
    ExpectNear(ZozVector4(mCameraNode->LclRotation.Get()), rotation, 0.0);
    ExpectNear(mManipulator->GetCameraPosition(), P(10, 0, 0));
}

TEST_F(ZozCameraManipulatorTest, TinyStepsChangeNothingAndLaterStepsMeasureFromTheOldPoint)
{
    Attach();
    mManipulator->ViewportWidth.Set(100.0f);
    mManipulator->Smooth.Set(false);
    mManipulator->Begin(ZozCameraManipulator::ePan, 10.0f, 10.0f);
    mManipulator->Notify(10.0000001f, 10.0f, 0.0f);
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 50));
    mManipulator->Notify(11.0f, 10.0f, 0.0f);
    mManipulator->Update(ZozTime(0));
    // One unit of pan at 50 units over a width of 100: half a unit along the side axis.
    const ZozVector4 side = mManipulator->GetCameraRotationMatrix().GetRow(2);
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 50) + side * 0.5);
    mManipulator->End();
    EXPECT_EQ(mManipulator->GetCurrentAction(), ZozCameraManipulator::eNone);
}

TEST_F(ZozCameraManipulatorTest, PanMovesPositionAndLookAtByTheScaledAxes)
{
    Attach();
    mManipulator->ViewportWidth.Set(100.0f);
    mManipulator->Smooth.Set(false);
    // Row 1 is the up axis and row 2 the side axis. The matrix is read before the move because the
    // expected shift is built from it: 4 and -2 steps at 0.5 give 2 along the side and -1 along
    // up.
    const ZozAMatrix rotation = mManipulator->GetCameraRotationMatrix();
    // Action is a complete gesture in one call, so the current action is back to none right after
    // it, while the nodes wait for Update.
    mManipulator->Action(ZozCameraManipulator::ePan, 4.0f, -2.0f);
    EXPECT_EQ(mManipulator->GetCurrentAction(), ZozCameraManipulator::eNone);
    mManipulator->Update(ZozTime(0));
    const ZozVector4 delta = (rotation.GetRow(2) * 4.0 + rotation.GetRow(1) * -2.0) * 0.5;
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 50) + delta);
    // The look-at shifts by the same amount as the eye, which keeps the viewing direction and the
    // distance.
    ExpectNear(mManipulator->GetCameraLookAtPosition(), P(0, 0, 0) + delta);

    // Without a viewport width a perspective pan or dolly has no scale and does nothing.
    mManipulator->ViewportWidth.Set(0.0f);
    mManipulator->Action(ZozCameraManipulator::ePan, 4.0f, -2.0f);
    mManipulator->Action(ZozCameraManipulator::eDolly, 0.0f, 30.0f);
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 50) + delta);
}

TEST_F(ZozCameraManipulatorTest, DollyStopsOneUnitBeforeTheLookAt)
{
    mCameraNode->LclTranslation.Set(ZozDouble3(0.0, 0.0, 5.0));
    Attach();
    mManipulator->ViewportWidth.Set(100.0f);
    mManipulator->Smooth.Set(false);
    // Front points from the look-at to the eye; a negative step moves toward the look-at, scaled by 0.01.
    mManipulator->Action(ZozCameraManipulator::eDolly, 100.0f, 0.0f);
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 4));
    // This step would carry the eye far past the look-at. It is cut off at distance 1, so front
    // keeps a defined direction.
    mManipulator->Action(ZozCameraManipulator::eDolly, 100000.0f, 0.0f);
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 1));
}

TEST_F(ZozCameraManipulatorTest, OrthographicOrbitBecomesPanAndDollyAndZoomHasAFloor)
{
    // The projection is set before attaching so that the manipulator starts out with an
    // orthographic camera.
    mCamera->ProjectionType.Set(ZozCamera::eOrthogonal);
    mCamera->OrthoZoom.Set(1.0);
    Attach();
    mManipulator->Smooth.Set(false);
    mManipulator->Begin(ZozCameraManipulator::eOrbit, 0, 0);
    EXPECT_EQ(mManipulator->GetCurrentAction(), ZozCameraManipulator::eFreePan);
    mManipulator->End();
    // Both ways of zooming, dolly and the third step of a free pan, are pushed repeatedly, so the
    // zoom must come to rest at 0.001 instead of reaching zero or going negative.
    for (int i = 0; i < 3; ++i) {
        mManipulator->Action(ZozCameraManipulator::eDolly, 5000.0f, 0.0f);
        mManipulator->Action(ZozCameraManipulator::eFreePan, 0.0f, 0.0f, 5000.0f);
    }
    mManipulator->Update(ZozTime(0));
    EXPECT_DOUBLE_EQ(mCamera->OrthoZoom.Get(), 0.001);
}

TEST_F(ZozCameraManipulatorTest, OrbitTurnsAThirdOfTheStep)
{
    Attach();
    mManipulator->Smooth.Set(false);
    // A horizontal step of 30 turns 10 degrees about the up vector (+y); the eye at +z goes toward -x.
    mManipulator->Action(ZozCameraManipulator::eOrbit, 30.0f, 0.0f);
    mManipulator->Update(ZozTime(0));
    const double angle = 10.0 * M_PI / 180.0;
    ExpectNear(mManipulator->GetCameraPosition(), P(-50.0 * std::sin(angle), 0, 50.0 * std::cos(angle)), 1e-4);
    ExpectNear(mManipulator->GetCameraLookAtPosition(), P(0, 0, 0));
}

TEST_F(ZozCameraManipulatorTest, SmoothUpdateMovesByTheShareOfTheStep)
{
    Attach();
    mManipulator->ViewportWidth.Set(100.0f);
    // Smoothing keeps its default here. The pan aims at 20 * 0.5 = 10 units along the side axis; a
    // share of 10 * 0.05 = 0.5 covers 5 of them.
    mManipulator->Action(ZozCameraManipulator::ePan, 20.0f, 0.0f);
    const ZozVector4 side = mManipulator->GetCameraRotationMatrix().GetRow(2);
    // Speed 10 and 0.05 s: half the way.
    mManipulator->Update(Seconds(0.05));
    ExpectNear(mManipulator->GetCameraLookAtPosition(), side * 5.0);
    // The elapsed time now asks for more than the whole way, so the share is capped and the move
    // ends at 10 without overshooting.
    mManipulator->Update(Seconds(0.5));
    ExpectNear(mManipulator->GetCameraLookAtPosition(), side * 10.0);
}

TEST_F(ZozCameraManipulatorTest, RestorePutsTheCameraBack)
{
    mManipulator->Restore.Set(true);
    Attach();
    // Set before the first attach, nothing is saved yet to restore: the camera stays where it was.
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 50));
    mManipulator->ViewportWidth.Set(100.0f);
    mManipulator->Smooth.Set(false);
    mManipulator->Action(ZozCameraManipulator::ePan, 10.0f, 10.0f);
    mManipulator->Update(ZozTime(0));
    // Guards the test itself: the pan of 5 units on two axes must have moved the eye, or the
    // restore below would prove nothing.
    ASSERT_GT((mManipulator->GetCameraPosition() - P(0, 0, 50)).Length(), 1.0);
    // Destroying the manipulator triggers the restore, of the look-at node as well as the camera
    // node. From here on only the nodes may be read.
    mManipulator->Destroy();
    ExpectNear(ZozVector4(mCameraNode->LclTranslation.Get()), P(0, 0, 50));
    ExpectNear(ZozVector4(mLookAt->LclTranslation.Get()), P(0, 0, 0));
}

TEST_F(ZozCameraManipulatorTest, FramingNeedsAScene)
{
    // This one lives directly under the manager, outside a scene. It accepts the camera but has
    // nothing to frame.
    ZozCameraManipulator* loose = ZozCameraManipulator::Create(mManager, "Loose");
    ASSERT_TRUE(loose->Camera.ConnectSrcObject(mCamera));
    EXPECT_FALSE(loose->FrameAll());
    loose->Destroy();

    ZozNode* box = ZozNode::Create(mScene, "Box");
    box->SetNodeAttribute(ZozNull::Create(mScene, ""));
    mScene->GetRootNode()->AddChild(box);
    box->LclTranslation.Set(ZozDouble3(3.0, 0.0, 0.0));
    Attach();
    // Either answer is accepted for a scene holding just a null node; when framing goes ahead, the
    // position must stay finite.
    if (mManipulator->FrameAll()) {
        mManipulator->Smooth.Set(false);
        mManipulator->Update(ZozTime(0));
        const ZozVector4 position = mManipulator->GetCameraPosition();
        EXPECT_TRUE(std::isfinite(position[0]) && std::isfinite(position[1]) && std::isfinite(position[2]));
    }
    // Without an aspect no distance fits: refused, nothing moved.
    mCamera->FilmAspectRatio.Set(0.0);
    const ZozVector4 before = mManipulator->GetCameraPosition();
    EXPECT_FALSE(mManipulator->FrameAll());
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraPosition(), before);
}

TEST_F(ZozCameraManipulatorTest, ScreenPickMovesTheLookAtToTheNearerHit)
{
    // Two squares across the view axis, at z = 0 and z = 20; the camera at z = 50 looks down -z.
    for (double z : {0.0, 20.0}) {
        ZozMesh* mesh = ZozMesh::Create(mScene, "square");
        mesh->InitControlPoints(4);
        mesh->SetControlPointAt(ZozVector4(-5, -5, z), 0);
        mesh->SetControlPointAt(ZozVector4(5, -5, z), 1);
        mesh->SetControlPointAt(ZozVector4(5, 5, z), 2);
        mesh->SetControlPointAt(ZozVector4(-5, 5, z), 3);
        // Picking reads triangle meshes.
        for (int first : {0, 2}) {
            mesh->BeginPolygon();
            for (int index : {first, first + 1, (first + 2) % 4})
                mesh->AddPolygon(index);
            mesh->EndPolygon();
        }
        ZozNode* node = ZozNode::Create(mScene, "Square");
        node->SetNodeAttribute(mesh);
        mScene->GetRootNode()->AddChild(node);
    }
    if (ZozAnimEvaluator* evaluator = mScene->GetAnimationEvaluator())
        evaluator->Reset();
    Attach();
    // Picking needs both viewport sizes. With 100 by 100 the position (50, 50) is the centre of
    // the view and lies on the camera axis.
    mManipulator->ViewportWidth.Set(100.0f);
    mManipulator->ViewportHeight.Set(100.0f);
    mManipulator->Smooth.Set(false);
    // Far outside the squares: nothing hit, nothing moves.
    mManipulator->FrameScreenPosition(0.0f, 0.0f, false);
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraLookAtPosition(), P(0, 0, 0));
    // The ray meets both squares, at distances 30 and 50 from the eye, and the one at z = 20 wins.
    // The eye moves by the same 20 units, from 50 to 70, so the viewing distance is unchanged.
    mManipulator->FrameScreenPosition(50.0f, 50.0f, false);
    mManipulator->Update(ZozTime(0));
    ExpectNear(mManipulator->GetCameraLookAtPosition(), P(0, 0, 20), 1e-4);
    ExpectNear(mManipulator->GetCameraPosition(), P(0, 0, 70), 1e-4);
}

TEST_F(ZozCameraManipulatorTest, RotationAxisOfACoincidentEye)
{
    Attach();
    ZozVector4 front, up, right;
    // With eye and look-at equal and a zero up vector there is no direction to normalize, so the
    // fixed axes x, y and z are returned.
    mManipulator->ComputeRotationAxis(front, up, right, P(1, 2, 3), P(1, 2, 3), ZozVector4());
    ExpectNear(front, ZozVector4(1, 0, 0));
    ExpectNear(up, ZozVector4(0, 1, 0));
    ExpectNear(right, ZozVector4(0, 0, 1));
}

} // namespace
