// Node bounding boxes and ray picking on meshes built in memory, with the scene's own evaluator.

#include "zudavi/scenegraph/zoznode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "tests/support/scoped_services.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"

using namespace zudavi;

namespace {

// Compares all four components, because w carries meaning in these tests: boxes and centres are
// expected with w 0 and ray hits with w 1. The tolerance is absolute, so a caller that checks
// rotated or computed positions passes a looser one.
void ExpectVector(const ZozVector4& v, double x, double y, double z, double w, double tolerance = 1e-12)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
    EXPECT_NEAR(v[3], w, tolerance);
}

// Time zero stands for a particular time, at which skinned meshes are deformed. The infinite time
// below it asks for the undeformed, placed geometry, so the two constants choose between two paths
// in the bounds and ray queries.
const ZozTime kNow(0);
const ZozTime kNoTime(ZozTime::sInfinite);

// A deformations evaluator stand-in: it lifts every point by 100 in z and counts its calls.
struct LiftingDeformer
{
    LiftingDeformer()
    {
        // The counter is static and outlives the object, so it is cleared here; otherwise calls
        // counted in one test would leak into the next.
        sCalls = 0;
        // The callback edits the points in place and captures nothing, which is why it counts
        // through a static member.
        mServices->mDeformMesh = [](ZozNode&, ZozNodeAttribute&, ZozVector4* points, int count, const ZozTime&, bool) {
            ++sCalls;
            for (int i = 0; i < count; ++i)
                points[i][2] += 100.0;
            return true;
        };
        mServices.Install();
    }
    // A test may set this back to zero midway to count the calls of a second query by itself.
    static inline int sCalls = 0;
    zudavi_test::ZozScopedServices<ZozSceneServices> mServices;
};

// Gives each test a scene with one node under the root and no attribute on it; a test builds its
// meshes in that scene and attaches them itself. The fixture vectors serve as outputs of the
// bounding box queries.
class NodeBoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mNode = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(mNode);
    }
    // The manager is the one object destroyed explicitly. The scene is created from it and the
    // node and meshes from the scene, so a test must not use these pointers afterwards.
    void TearDown() override { mManager->Destroy(); }

    // The unit cube's eight corners, as polygons of the given size (3: twelve triangles, 4: six quads).
    ZozMesh* Cube(int polygonSize = 3)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "cube");
        mesh->InitControlPoints(8);
        // The bits of the index are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z. Corner
        // 5 (binary 101) is therefore (1, 0, 1), which is how the face table below has to be read.
        for (int i = 0; i < 8; ++i)
            mesh->SetControlPointAt(ZozVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0), i);
        // Each face is wound counter-clockwise as seen from outside the cube. For {4, 5, 7, 6} the
        // edges 4-5 and 4-7 are (1, 0, 0) and (1, 1, 0), whose cross product points along +z, out
        // of the top face. Keep this order when editing, since culling depends on the winding.
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& quad : quads) {
            if (polygonSize == 4) {
                mesh->BeginPolygon();
                for (int corner : quad)
                    mesh->AddPolygon(corner);
                continue;
            }
            // Splits the quad along the diagonal from its first to its third corner and keeps the
            // winding: {4, 5, 7, 6} becomes 4, 5, 7 and 4, 7, 6.
            for (int half = 0; half < 2; ++half) {
                mesh->BeginPolygon();
                mesh->AddPolygon(quad[0]);
                mesh->AddPolygon(quad[1 + half]);
                mesh->AddPolygon(quad[2 + half]);
            }
        }
        return mesh;
    }
    // Builds a mesh with a single polygon. There may be more corners than the indices use, so that
    // a test can add further polygons to the returned mesh, and the indices are not checked
    // against the number of corners.
    ZozMesh* Triangle(std::initializer_list<ZozVector4> corners, std::initializer_list<int> indices = {0, 1, 2})
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "triangle");
        mesh->InitControlPoints(int(corners.size()));
        int i = 0;
        for (const ZozVector4& corner : corners)
            mesh->SetControlPointAt(corner, i++);
        mesh->BeginPolygon();
        for (int index : indices)
            mesh->AddPolygon(index);
        return mesh;
    }
    // The skin gets no clusters: its presence alone is enough for the mesh to be treated as
    // deformed, and the positions then come from the installed deformer.
    void Skin(ZozMesh* mesh) { mesh->AddDeformer(ZozSkin::Create(mScene, "skin")); }
    // Drops what the evaluator has cached. The tests ask for the same time again after changing
    // the node, and a cached transform for that time would otherwise hide the change.
    void Moved()
    {
        if (ZozAnimEvaluator* evaluator = mScene->GetAnimationEvaluator())
            evaluator->Reset();
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozNode* mNode = nullptr;
    ZozVector4 mMin, mMax, mCentre;
};

TEST_F(NodeBoundsTest, NodeWithoutMeshes)
{
    // Starts from a non-zero centre so that the zeros expected below prove the failing call wrote
    // to it.
    mCentre = ZozVector4(5.0, 5.0, 5.0, 5.0);
    EXPECT_FALSE(mNode->EvaluateGlobalBoundingBoxMinMaxCenter(mMin, mMax, mCentre, kNow));
    // The box stays inverted, with min at the largest double and max at the smallest, so the first
    // point merged into it would set both ends.
    ExpectVector(mMin, DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    ExpectVector(mMax, -DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    ExpectVector(mCentre, 0.0, 0.0, 0.0, 0.0);
    // Unlike the box outputs, the point must survive a miss unchanged, and the sevens make a stray
    // write visible.
    ZozVector4 point(7.0, 7.0, 7.0, 7.0);
    EXPECT_FALSE(mNode->EvaluateRayIntersectionPoint(point, ZozVector4(0, 0, 5), ZozVector4(0, 0, -1), false, kNow));
    ExpectVector(point, 7.0, 7.0, 7.0, 7.0);

    // A loaded mesh without control points does not count either.
    mNode->SetNodeAttribute(ZozMesh::Create(mScene, "empty"));
    EXPECT_FALSE(mNode->EvaluateGlobalBoundingBoxMinMaxCenter(mMin, mMax, mCentre, kNow));
    ExpectVector(mMin, DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
}

TEST_F(NodeBoundsTest, BoxesOfPlacedCubes)
{
    struct Case
    {
        const char* what;
        ZozDouble3 rotation;
        ZozVector4 geometricTranslation;
        ZozVector4 min, max;
    };
    // The cube turns about its corner at the node's origin, and h is the sine and cosine of 45
    // degrees. Corner (1, 0) goes to (h, h), (0, 1) to (-h, h) and (1, 1) to (0, 2h), so x runs
    // from about 9.293 to 10.707 and y from 0 to about 1.414.
    const double h = std::sqrt(0.5);
    const Case kCases[] = {
        {"translated", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {11, 1, 1}},
        {"rotated about z", {0, 0, 45}, {0, 0, 0}, {10 - h, 0, 0}, {10 + h, 2 * h, 1}},
        {"geometric offset", {0, 0, 0}, {0, 5, 0}, {10, 5, 0}, {11, 6, 1}},
    };
    mNode->SetNodeAttribute(Cube());
    mNode->LclTranslation.Set(ZozDouble3(10.0, 0.0, 0.0));
    for (const Case& c : kCases) {
        // Rotation and geometric offset are both set in each round, so nothing from the previous
        // case carries over on the shared node.
        mNode->LclRotation.Set(c.rotation);
        mNode->SetGeometricTranslation(ZozNode::eSourcePivotSet, c.geometricTranslation);
        Moved();
        ASSERT_TRUE(mNode->EvaluateGlobalBoundingBoxMinMaxCenter(mMin, mMax, mCentre, kNow)) << c.what;
        ExpectVector(mMin, c.min[0], c.min[1], c.min[2], 0.0, 1e-9);
        ExpectVector(mMax, c.max[0], c.max[1], c.max[2], 0.0, 1e-9);
        ExpectVector(mCentre, (c.min[0] + c.max[0]) / 2, (c.min[1] + c.max[1]) / 2, (c.min[2] + c.max[2]) / 2, 0.0,
                     1e-9);
    }
}

TEST_F(NodeBoundsTest, BoxCornersTakeEveryCorner)
{
    // Both vectors are inputs and outputs. The matrix maps (x, y, z) to (1 - y, x, z), so low goes
    // to (1, 0, 0) and high to (-1, 1, 3): the new smallest x comes from the old largest y.
    // Transforming the two without sorting per axis would leave low above high in x.
    ZozVector4 low(0, 0, 0), high(1, 2, 3);
    ZozAMatrix m;
    m.SetR(ZozVector4(0.0, 0.0, 90.0));
    m.SetT(ZozVector4(1.0, 0.0, 0.0));
    GXBoxCorners(low, high, m);
    ExpectVector(low, -1.0, 0.0, 0.0, 0.0, 1e-12);
    ExpectVector(high, 1.0, 1.0, 3.0, 0.0, 1e-12);
}

TEST_F(NodeBoundsTest, SkinnedMeshesAreInWorldSpaceEachOnItsOwn)
{
    LiftingDeformer deformer;
    ZozMesh* skinned = Cube();
    Skin(skinned);
    mNode->SetNodeAttribute(skinned);
    // The node now has two mesh attributes, and the box has to be the union of both although they
    // are handled in different spaces.
    mNode->AddNodeAttribute(Cube());
    mNode->LclTranslation.Set(ZozDouble3(10.0, 0.0, 0.0));

    ASSERT_TRUE(mNode->EvaluateGlobalBoundingBoxMinMaxCenter(mMin, mMax, mCentre, kNow));
    // Just the skinned mesh goes through the deformer; the plain one is placed by the node's
    // transform.
    EXPECT_EQ(LiftingDeformer::sCalls, 1);
    // The skinned cube as deformed (no placement), the plain one placed at x = 10.
    ExpectVector(mMin, 0.0, 0.0, 0.0, 0.0);
    // x reaches 11 because of the placed plain cube, and z reaches 101 because of the lifted
    // skinned one, so neither mesh alone gives this box.
    ExpectVector(mMax, 11.0, 1.0, 101.0, 0.0);

    ZozVector4 low, high;
    // Asked about the skinned mesh alone, the function reports 1 and the plain cube no longer
    // pulls the lowest z down to 0.
    EXPECT_EQ(ZozComputeBBoxFromDeformedMesh(low, high, kNow, mNode, skinned), 1);
    ExpectVector(low, 0.0, 0.0, 100.0, 0.0);

    // No particular time: no deformation, both placed.
    LiftingDeformer::sCalls = 0;
    ASSERT_TRUE(mNode->EvaluateGlobalBoundingBoxMinMaxCenter(mMin, mMax, mCentre, kNoTime));
    EXPECT_EQ(LiftingDeformer::sCalls, 0);
    ExpectVector(mMin, 10.0, 0.0, 0.0, 0.0);
    ExpectVector(mMax, 11.0, 1.0, 1.0, 0.0);
}

TEST_F(NodeBoundsTest, DeformedBoxWithoutDeformerOrEvaluator)
{
    ZozMesh* plain = Cube();
    mNode->SetNodeAttribute(plain);
    // Non-trivial start values tell apart the two ways of returning 0: a mesh that has points but
    // no deformer leaves an inverted box, while a mesh without points leaves the arguments as they
    // were.
    ZozVector4 low(3, 3, 3, 3), high(4, 4, 4, 4);
    EXPECT_EQ(ZozComputeBBoxFromDeformedMesh(low, high, kNow, mNode, plain), 0);
    ExpectVector(low, DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    // No evaluator installed: the points stay as copied, still reported as skinned.
    Skin(plain);
    EXPECT_EQ(ZozComputeBBoxFromDeformedMesh(low, high, kNow, mNode, plain), 1);
    ExpectVector(low, 0.0, 0.0, 0.0, 0.0);
    ExpectVector(high, 1.0, 1.0, 1.0, 0.0);
    ZozMesh* empty = ZozMesh::Create(mScene, "empty");
    low = ZozVector4(3, 3, 3, 3);
    EXPECT_EQ(ZozComputeBBoxFromDeformedMesh(low, high, kNow, mNode, empty), 0);
    ExpectVector(low, 3.0, 3.0, 3.0, 3.0);
}

TEST(ZozTriangleIntersect, Cases)
{
    struct Case
    {
        const char* what;
        ZozVector4 origin, direction, a, b, c;
        bool culling;
        bool hit;
        double t;
    };
    // Seen from +z the corners run counter-clockwise, so a ray going down meets the front face;
    // the cases that swap b and c show it the back.
    const ZozVector4 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // The distance is measured in lengths of the direction vector: from z = 5, direction (0, 0,
    // -2) reaches the plane at 2.5. A distance of exactly zero counts as a miss, as does a
    // negative one. In the last case u and v are both 0.75, each within range, but their sum of
    // 1.5 lies beyond the edge b-c.
    const Case kCases[] = {
        {"straight down", {0.25, 0.25, 5}, {0, 0, -1}, a, b, c, false, true, 5.0},
        {"culling, front face", {0.25, 0.25, 5}, {0, 0, -1}, a, b, c, true, true, 5.0},
        {"culling, back face", {0.25, 0.25, 5}, {0, 0, -1}, a, c, b, true, false, 0.0},
        {"back face without culling", {0.25, 0.25, 5}, {0, 0, -1}, a, c, b, false, true, 5.0},
        {"direction not normalised", {0.25, 0.25, 5}, {0, 0, -2}, a, b, c, false, true, 2.5},
        {"origin on the plane", {0.25, 0.25, 0}, {0, 0, -1}, a, b, c, false, false, 0.0},
        {"behind the origin", {0.25, 0.25, -1}, {0, 0, -1}, a, b, c, false, false, 0.0},
        {"parallel", {0.25, 0.25, 5}, {1, 0, 0}, a, b, c, false, false, 0.0},
        {"outside u", {1.5, 0.25, 5}, {0, 0, -1}, a, b, c, false, false, 0.0},
        {"outside u + v", {0.75, 0.75, 5}, {0, 0, -1}, a, b, c, false, false, 0.0},
    };
    for (const Case& k : kCases) {
        // A miss must leave the distance alone, so the sentinel is what the check below expects
        // when no hit is due.
        double t = -7.0;
        EXPECT_EQ(ZozTriangleIntersect(t, k.origin, k.direction, k.a, k.b, k.c, k.culling), k.hit) << k.what;
        EXPECT_DOUBLE_EQ(t, k.hit ? k.t : -7.0) << k.what;
    }
}

TEST_F(NodeBoundsTest, RayHitsTheNearestTriangle)
{
    mNode->SetNodeAttribute(Triangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    ZozVector4 point;
    ASSERT_TRUE(
        mNode->EvaluateRayIntersectionPoint(point, ZozVector4(0.25, 0.25, 5), ZozVector4(0, 0, -1), true, kNow));
    ExpectVector(point, 0.25, 0.25, 0.0, 1.0);

    // A cube translated by 10 in x: the ray along -z meets its top face first.
    mNode->SetNodeAttribute(Cube());
    mNode->LclTranslation.Set(ZozDouble3(10.0, 0.0, 0.0));
    Moved();
    ASSERT_TRUE(
        mNode->EvaluateRayIntersectionPoint(point, ZozVector4(10.5, 0.5, 5), ZozVector4(0, 0, -1), false, kNow));
    // The top face is 4 away from the origin and the bottom face 5. The ray also meets the top
    // exactly on the diagonal shared by its two triangles, so points on an edge have to count as
    // hits.
    ExpectVector(point, 10.5, 0.5, 1.0, 1.0);
}

TEST_F(NodeBoundsTest, QuadMeshesAreNeverHit)
{
    // The ray below would cross the top face at its middle, yet polygons with four corners are
    // passed over and the point stays untouched.
    mNode->SetNodeAttribute(Cube(4));
    ZozVector4 point(7, 7, 7, 7);
    EXPECT_FALSE(
        mNode->EvaluateRayIntersectionPoint(point, ZozVector4(0.5, 0.5, 5), ZozVector4(0, 0, -1), false, kNow));
    ExpectVector(point, 7.0, 7.0, 7.0, 7.0);
}

TEST_F(NodeBoundsTest, PolygonsNamingMissingPointsAreSkipped)
{
    // The first triangle names a control point the mesh does not have; the second is sound.
    ZozMesh* mesh = Triangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, {0, 1, 99});
    mesh->BeginPolygon();
    for (int index : {3, 4, 5})
        mesh->AddPolygon(index);
    mNode->SetNodeAttribute(mesh);
    ZozVector4 point;
    ASSERT_TRUE(
        mNode->EvaluateRayIntersectionPoint(point, ZozVector4(0.25, 0.25, 5), ZozVector4(0, 0, -1), false, kNow));
    // The expected -1 shows that the bad polygon is passed over without ending the search.
    ExpectVector(point, 0.25, 0.25, -1.0, 1.0);
}

TEST_F(NodeBoundsTest, DeformedMeshesAreHitWhereTheyAreDeformed)
{
    LiftingDeformer deformer;
    ZozMesh* mesh = Triangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Skin(mesh);
    mNode->SetNodeAttribute(mesh);
    // The offset of 50 differs from the lift of 100, so the height of the hit shows which was
    // applied: 100 for deformed, 50 for placed, 150 if both were. The ray starts at 500, above all
    // three.
    mNode->LclTranslation.Set(ZozDouble3(0.0, 0.0, 50.0));
    ZozVector4 point;
    ASSERT_TRUE(
        mNode->EvaluateRayIntersectionPoint(point, ZozVector4(0.25, 0.25, 500), ZozVector4(0, 0, -1), false, kNow));
    ExpectVector(point, 0.25, 0.25, 100.0, 1.0);
    // No particular time: placed instead.
    ASSERT_TRUE(
        mNode->EvaluateRayIntersectionPoint(point, ZozVector4(0.25, 0.25, 500), ZozVector4(0, 0, -1), false, kNoTime));
    ExpectVector(point, 0.25, 0.25, 50.0, 1.0);
}

} // namespace
