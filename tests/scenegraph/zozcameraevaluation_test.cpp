/*
 * Checks the matrices, positions, directions and visibility answers that a ZozCamera computes from
 * its own properties, from the node that carries it and from a target. The tests start from the
 * fixture's camera, change a few properties, and compare results with values worked out by hand or
 * rebuilt from other matrices. The up direction has a memory: evaluating it reads and rewrites the
 * camera's last up, so the loops that test it take a new camera each round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "node_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozcamera.h"

using namespace zudavi;

namespace {

class ZozCameraEvaluationTest : public zudavi_test::NodeTest
{
protected:
    // Film 1 x 1 inch, planes 1 to 101, and a focal length of 12.7 mm: 100 pixels of focal length on a
    // 200-pixel-wide image, so the goldens are round numbers.
    ZozCamera* Camera()
    {
        ZozCamera* camera = New<ZozCamera>("camera");
        camera->FilmWidth.Set(1.0);
        camera->FilmHeight.Set(1.0);
        camera->NearPlane.Set(1.0);
        camera->FarPlane.Set(101.0);
        camera->FocalLength.Set(12.7);
        camera->FilmOffsetX.Set(0.0);
        camera->FilmOffsetY.Set(0.0);
        camera->ProjectionType.Set(ZozCamera::ePerspective);
        camera->Position.Set(ZozDouble3(0, 0, 0));
        camera->InterestPosition.Set(ZozDouble3(10, 0, 0));
        camera->UpVector.Set(ZozDouble3(0, 1, 0));
        camera->Roll.Set(0.0);
        return camera;
    }
};

// The film offset shifts the clip-space x and y by the offset times w, so it also shows in row 2.
ZozMatrix Golden(double m00, double m11, double m22, double m23, double m30, double m31, double m32, double m20 = 0,
                 double m21 = 0)
{
    return ZozMatrix(m00, 0, 0, 0, 0, m11, 0, 0, m20, m21, m22, m23, m30, m31, m32, 1);
}

// Compares x, y and z only, so a difference in the fourth component goes unnoticed here.
void ExpectVector(const ZozVector4& v, double x, double y, double z)
{
    EXPECT_NEAR(v[0], x, 1e-9);
    EXPECT_NEAR(v[1], y, 1e-9);
    EXPECT_NEAR(v[2], z, 1e-9);
}

} // namespace

TEST_F(ZozCameraEvaluationTest, GoldenProjections)
{
    struct Row
    {
        const char* what;
        int type;
        bool vertical;
        double offsetX, offsetY;
        ZozMatrix expected;
    };
    // The vertical flag picks the image side that the focal length is scaled by. With it, 200 *
    // 12.7 / 25.4 = 100 pixels give 2 * 100 / 200 = 1 and 2 * 100 / 100 = 2; without it the height
    // counts, and 50 pixels give 0.5 and 1. The perspective depth terms are -(101 + 1) / 100 =
    // -1.02 and -2 * 101 * 1 / 100 = -2.02.
    const Row rows[] = {
        {"perspective vertical", 0, true, 0, 0, Golden(1.0, 2.0, -1.02, -1, 0, 0, -2.02)},
        {"perspective horizontal", 0, false, 0, 0, Golden(0.5, 1.0, -1.02, -1, 0, 0, -2.02)},
        {"orthogonal zoom 2", 1, true, 0, 0, Golden(0.005, 0.01, -0.01, 0, 0, 0, -0.01)},
        // Either offset alone shifts along its own axis.
        {"offset x only", 0, true, 0.1, 0, Golden(1.0, 2.0, -1.02, -1, -0.2, 0, -2.02, 0.2, 0)},
        {"offset y only", 0, true, 0, 0.1, Golden(1.0, 2.0, -1.02, -1, 0, -0.2, -2.02, 0, 0.2)},
        {"both offsets", 0, true, 0.1, 0.1, Golden(1.0, 2.0, -1.02, -1, -0.2, -0.2, -2.02, 0.2, 0.2)},
        {"orthogonal offset", 1, true, 0.1, 0, Golden(0.005, 0.01, -0.01, 0, -0.4, 0, -0.01)},
        {"unknown type", 7, true, 0.1, 0.1, ZozMatrix()},
    };
    for (const Row& row : rows) {
        ZozCamera* camera = Camera();
        camera->ProjectionType.Set(ZozCamera::EProjectionType(row.type));
        camera->OrthoZoom.Set(2.0);
        // In perspective, an offset of 0.1 moves clip x by -0.2 * w with w = 1 - z, hence -0.2 in
        // row 3 and +0.2 in row 2. In the orthogonal case w stays 1, so only row 3 changes.
        camera->FilmOffsetX.Set(row.offsetX);
        camera->FilmOffsetY.Set(row.offsetY);
        const ZozMatrix p = camera->ComputeProjectionMatrix(200, 100, row.vertical);
        EXPECT_EQ(p.Compare(row.expected, 1e-9), 0) << row.what;
        EXPECT_EQ(p.Get(3, 3), 1.0) << row.what;
        camera->Destroy();
    }
}

TEST_F(ZozCameraEvaluationTest, IdentityCases)
{
    struct Row
    {
        const char* what;
        void (*spoil)(ZozCamera&);
        int width, height;
    };
    const Row rows[] = {
        {"far before near", [](ZozCamera& c) { c.FarPlane.Set(0.5); }, 200, 100},
        {"no width", [](ZozCamera&) {}, 0, 100},
        {"no height", [](ZozCamera&) {}, 200, 0},
        {"film width 0", [](ZozCamera& c) { c.FilmWidth.Set(0.0); }, 200, 100},
        {"film height < 0", [](ZozCamera& c) { c.FilmHeight.Set(-1.0); }, 200, 100},
        {"near 0", [](ZozCamera& c) { c.NearPlane.Set(0.0); }, 200, 100},
        {"focal 0", [](ZozCamera& c) { c.FocalLength.Set(0.0); }, 200, 100},
    };
    for (const Row& row : rows) {
        ZozCamera* camera = Camera();
        // With offsets of 0.5, a result that skipped the projection but still applied the film
        // shift would not be the identity.
        camera->FilmOffsetX.Set(0.5);
        camera->FilmOffsetY.Set(0.5);
        row.spoil(*camera);
        EXPECT_TRUE(camera->ComputeProjectionMatrix(row.width, row.height, true) == ZozMatrix()) << row.what;
        // The view-axis turn has to be left out as well as the projection, or this would not be
        // the identity.
        EXPECT_TRUE(camera->ComputeWorldToScreen(row.width, row.height, ZozAMatrix()) == ZozMatrix()) << row.what;
        camera->Destroy();
    }
}

TEST_F(ZozCameraEvaluationTest, WorldToScreenTurnsTheViewAxis)
{
    ZozCamera* camera = Camera();
    ZozAMatrix transform;
    transform.SetT(ZozVector4(0, 0, -5));
    // The camera looks along +x but the projection down -z; 90 degrees about y takes (1, 0, 0) to
    // (0, 0, -1). Matrix products do not commute, so the place of the turn between projection and
    // transform is part of the check.
    const ZozMatrix expected = camera->ComputeProjectionMatrix(200, 100, true) *
                               ZozMatrix(ZozAMatrix(ZozVector4(0, 0, 0), ZozVector4(0, 90, 0), ZozVector4(1, 1, 1))) *
                               ZozMatrix(transform);
    EXPECT_EQ(camera->ComputeWorldToScreen(200, 100, transform).Compare(expected, 1e-12), 0);
}

TEST_F(ZozCameraEvaluationTest, PositionAndLookAt)
{
    ZozCamera* camera = Camera();
    ExpectVector(camera->EvaluatePosition(ZozTime(0)), 0, 0, 0);
    ExpectVector(camera->EvaluateLookAtPosition(ZozTime(0)), 10, 0, 0);
    ZozNode* node = NewNode("cameraNode");
    node->SetNodeAttribute(camera);
    node->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // Once a node carries the camera, its translation is used instead of Position, which is still
    // 0, 0, 0.
    ExpectVector(camera->EvaluatePosition(ZozTime(0)), 1, 2, 3);
    // A node without target or animation still uses the interest.
    ExpectVector(camera->EvaluateLookAtPosition(ZozTime(0)), 10, 0, 0);
    ZozNode* target = NewNode("target");
    target->LclTranslation.Set(ZozDouble3(4, 5, 6));
    node->SetTarget(target);
    ExpectVector(camera->EvaluateLookAtPosition(ZozTime(0)), 4, 5, 6);
}

TEST_F(ZozCameraEvaluationTest, UpContinuity)
{
    struct Row
    {
        const char* what;
        ZozVector4 lastUp;
        ZozVector4 lookAt;
        double x, y, z;
    };
    const Row rows[] = {
        {"default up", ZozVector4(0, 1, 0, 1), ZozVector4(10, 0, 0), 0, 1, 0},
        {"last up below flips", ZozVector4(0, -1, 0, 1), ZozVector4(10, 0, 0), 0, -1, 0},
        // Looking along the up vector: the side falls back on the last up.
        {"view along up", ZozVector4(0, 0, 1, 1), ZozVector4(0, 10, 0), 0, 0, 1},
        // Position and look-at together: the view direction becomes x.
        {"same points", ZozVector4(0, 1, 0, 1), ZozVector4(0, 0, 0), 0, 1, 0},
    };
    for (const Row& row : rows) {
        ZozCamera* camera = Camera();
        // The stored up decides the sign: with -y stored, an up of +y would turn the picture over,
        // so the result is flipped to -y.
        camera->LastUpDirection() = row.lastUp;
        const ZozVector4 up = camera->EvaluateUpDirection(ZozVector4(0, 0, 0), row.lookAt, ZozTime(0));
        SCOPED_TRACE(row.what);
        ExpectVector(up, row.x, row.y, row.z);
        // The result is also stored, so the next evaluation is measured against it.
        ExpectVector(camera->LastUpDirection(), row.x, row.y, row.z);
        camera->Destroy();
    }
}

// A node looking along its own x axis takes its up from its rotation, not from "UpVector".
TEST_F(ZozCameraEvaluationTest, UpFromTheNodesRotation)
{
    // The 30 degrees about x are the telling case: the node's y axis is (0, 0.866, 0.5), while
    // UpVector would give (0, 1, 0). For 60 degrees about z both ways give (-0.866, 0.5, 0).
    const ZozDouble3 rotations[] = {ZozDouble3(0, 0, 0), ZozDouble3(30, 0, 0), ZozDouble3(0, 0, 60)};
    for (const ZozDouble3& r : rotations) {
        ZozCamera* camera = Camera();
        ZozNode* node = NewNode("cameraNode");
        node->SetNodeAttribute(camera);
        node->LclRotation.Set(r);
        const ZozAMatrix m(ZozVector4(0, 0, 0), ZozVector4(r[0], r[1], r[2]), ZozVector4(1, 1, 1));
        // Row 0 is the node's x axis, so the view runs along its negative side.
        const ZozVector4 lookAt = ZozVector4(0, 0, 0) - m.GetRow(0);
        const ZozVector4 up = camera->EvaluateUpDirection(ZozVector4(0, 0, 0), lookAt, ZozTime(0));
        SCOPED_TRACE(r[0] + r[2]);
        ExpectVector(up, m.Get(1, 0), m.Get(1, 1), m.Get(1, 2));
        camera->Destroy();
        node->Destroy();
    }
}

TEST_F(ZozCameraEvaluationTest, RollTurnsTheUpAboutTheViewAxis)
{
    ZozCamera* camera = Camera();
    camera->Roll.Set(90.0);
    const ZozVector4 up = camera->EvaluateUpDirection(ZozVector4(0, 0, 0), ZozVector4(10, 0, 0), ZozTime(0));
    EXPECT_NEAR(up[0], 0.0, 1e-9);
    EXPECT_NEAR(up[1], 0.0, 1e-9);
    // A quarter turn about x takes y to +z or -z; either direction of roll is accepted.
    EXPECT_NEAR(std::fabs(up[2]), 1.0, 1e-9);
}

TEST_F(ZozCameraEvaluationTest, ScreenToWorld)
{
    ZozCamera* camera = Camera();
    // The planes go in as depth values: with the default planes both points lie behind the eye, and a - b
    // points back toward the camera.
    camera->NearPlane.Set(10.0);
    camera->FarPlane.Set(4000.0);
    ExpectVector(camera->ComputeScreenToWorld(100, 50, 200, 100, ZozTime(0)), -1, 0, 0);
    const ZozVector4 corner = camera->ComputeScreenToWorld(0, 0, 200, 100, ZozTime(0));
    EXPECT_NEAR(corner.Length(), 1.0, 1e-9);
    EXPECT_LT(corner[0], 0.0);
    EXPECT_NE(corner[1], 0.0);
    EXPECT_NE(corner[2], 0.0);
    EXPECT_LT(std::fabs(corner[0]), 1.0);
    // A screen of no size gives the zero vector instead of a division by zero.
    ExpectVector(camera->ComputeScreenToWorld(0, 0, 0, 0, ZozTime(0)), 0, 0, 0);
    ExpectVector(camera->ComputeScreenToWorld(1, 1, 200, 0.5f, ZozTime(0)), 0, 0, 0);
}

TEST_F(ZozCameraEvaluationTest, PointsAndBoxes)
{
    ZozCamera* camera = Camera();
    // Camera space is the world; the screen shows y and z.
    const ZozMatrix toCamera;
    // A row vector times this matrix puts y into screen x and z into screen y, each visible from
    // -1 to 1. World x is the depth, held against the planes 1 and 101.
    const ZozMatrix toScreen(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    struct Box
    {
        const char* what;
        double x0, x1, y0, y1, z0, z1;
        bool seen;
    };
    // The boxes out of view have all eight corners beyond one same limit, such as y from -3 to -2
    // against the left edge at -1. The largest box has no corner on the screen yet covers it, so
    // looking for a corner inside would not be enough.
    const Box boxes[] = {
        {"inside", 5, 10, -0.5, 0.5, -0.5, 0.5, true},
        {"straddles the left edge", 5, 10, -2, -0.5, -0.5, 0.5, true},
        {"left of the screen", 5, 10, -3, -2, -0.5, 0.5, false},
        {"above the screen", 5, 10, -0.5, 0.5, 2, 3, false},
        {"before the near plane", -5, 0.5, -0.5, 0.5, -0.5, 0.5, false},
        {"beyond the far plane", 200, 300, -0.5, 0.5, -0.5, 0.5, false},
        {"across the near plane", 0, 2, -0.5, 0.5, -0.5, 0.5, true},
        {"larger than the screen", 5, 10, -5, 5, -5, 5, true},
    };
    for (const Box& b : boxes) {
        ZozVector4 corners[8];
        // The bits of i choose the ends: bit 0 for x, bit 1 for y, bit 2 for z. For i = 5 the
        // corner is x1, y0, z1.
        for (int i = 0; i < 8; ++i)
            corners[i] = ZozVector4(i & 1 ? b.x1 : b.x0, i & 2 ? b.y1 : b.y0, i & 4 ? b.z1 : b.z0, 0.0);
        EXPECT_EQ(camera->IsBoundingBoxInView(toScreen, toCamera, corners), b.seen) << b.what;
    }
    EXPECT_TRUE(camera->IsPointInView(toScreen, toCamera, ZozVector4(5, 0.5, -0.5)));
    EXPECT_FALSE(camera->IsPointInView(toScreen, toCamera, ZozVector4(0.5, 0, 0)));
    EXPECT_FALSE(camera->IsPointInView(toScreen, toCamera, ZozVector4(5, 1.5, 0)));
    EXPECT_FALSE(camera->IsPointInView(toScreen, toCamera, ZozVector4(102, 0, 0)));
}
