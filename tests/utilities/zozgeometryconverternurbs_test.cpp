/*
 * Checks that NURBS geometry stays consistent when its U and V directions are exchanged, and when
 * it is converted between patch, ZozNurbs and ZozNurbsSurface. Small grids with recognisable
 * coordinates go through the converter and are read back by index, so a wrong value shows which
 * row or column it came from. Skin clusters and blend shape targets depend on point order, so they
 * are followed through the same reordering. Refusals are tested beside successes: a refused
 * conversion returns null, or false for the in-place calls, which then leave the node's attribute
 * as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zudavi/base/zozservices.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace {

using namespace zudavi;

class NurbsConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new manager and scene for each test keep its objects, many of which share names, apart
        // from those of the next.
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // nU x nV points of order 2, open both ways, point (u, v) = (u, v, 10u + v); knots 0 0 1 .. n-1 n-1.
    template <class T> T* MakeSurface(const char* name, int nU, int nV)
    {
        // Points are stored row by row with U running fastest. The z value tells the directions
        // apart: point (1, 0) reads 10 and point (0, 1) reads 1. The unequal steps 5 and 7 do the
        // same for the step settings.
        T* surface = T::Create(mScene, name);
        surface->SetOrder(2, 2);
        surface->SetStep(5, 7);
        surface->InitControlPoints(nU, T::eOpen, nV, T::eOpen);
        for (int v = 0; v < nV; ++v)
            for (int u = 0; u < nU; ++u)
                surface->GetControlPoints()[v * nU + u] = ZozVector4(u, v, 10 * u + v, 1.0);
        // Knot counts depend on the orders and point counts set above, so the vectors are filled
        // after those. Three open points of order 2 have 3 + 2 = 5 knots.
        ComputeKnots(surface->GetUKnotVector(), unsigned(surface->GetUKnotCount()), ZozPatch::eLinear,
                     surface->GetVKnotVector(), unsigned(surface->GetVKnotCount()), ZozPatch::eLinear);
        return surface;
    }

    // Puts a new skin with one cluster on the geometry, each index weighted 0.5. Indices are not
    // checked here against the point count, so a caller can pass one outside the grid to see what
    // a flip does with it.
    ZozCluster* AddCluster(ZozGeometry* geometry, const std::vector<int>& indices)
    {
        ZozSkin* skin = ZozSkin::Create(mScene, "skin");
        ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
        for (int index : indices)
            cluster->AddControlPointIndex(index, 0.5);
        skin->AddCluster(cluster);
        geometry->AddDeformer(skin);
        return cluster;
    }

    // The target gets as many points as the geometry has at the time of the call, with x = 100 + i
    // so that a point still shows its original index after a reordering. AddShape addresses blend
    // shape 0 and channel 0, so the deformer is attached first and the geometry should have no
    // earlier blend shape.
    ZozShape* AddTarget(ZozGeometry* geometry)
    {
        ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "blend");
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "channel");
        blendShape->AddBlendShapeChannel(channel);
        geometry->AddDeformer(blendShape);
        ZozShape* shape = ZozShape::Create(mScene, "target");
        shape->InitControlPoints(geometry->GetControlPointsCount());
        for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
            shape->GetControlPoints()[i] = ZozVector4(100 + i, 0, 0, 1);
        geometry->AddShape(0, 0, shape);
        return shape;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST(NurbsKnots, PatternsPerPatchType)
{
    struct Case
    {
        int type;
        std::vector<double> knots;
    };
    // Bezier repeats each end value four times, linear repeats it twice, and B-spline counts up
    // evenly. Eleven Bezier knots leave 11 - 8 = 3 inner values, 1 2 3, and so end at 4.
    const Case cases[] = {
        {ZozPatch::eBezier, {0, 0, 0, 0, 1, 1, 1, 1}},
        {ZozPatch::eBezier, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}},
        {ZozPatch::eBSpline, {0, 1, 2, 3, 4, 5}},
        {ZozPatch::eLinear, {0, 0, 1, 1}},
        {ZozPatch::eLinear, {0, 0, 1, 2, 2}},
        // Too short for the pattern: nothing past the vector, nothing decreasing.
        {ZozPatch::eBezier, {0, 0, 0, 0, 0}},
        {ZozPatch::eLinear, {0}},
    };
    for (const Case& c : cases) {
        const unsigned int n = unsigned(c.knots.size());
        // Each vector has one extra element holding -5. It must survive the call, which shows that
        // writing stops at the given count.
        std::vector<double> u(n + 1, -5.0), v(n + 1, -5.0);
        ComputeKnots(u.data(), n, c.type, v.data(), n, c.type);
        EXPECT_EQ(std::vector<double>(u.begin(), u.end() - 1), c.knots) << c.type << " " << n;
        EXPECT_EQ(u, v);
        EXPECT_EQ(u.back(), -5.0);
    }
    // A type without a pattern leaves its vector alone.
    double untouched[3] = {7, 8, 9};
    double linear[2] = {5, 5};
    // The two directions are handled independently: the linear vector is still filled, its last 5
    // becoming 0, beside a direction that has no pattern.
    ComputeKnots(untouched, 3, ZozPatch::eCardinal, linear, 2, ZozPatch::eLinear);
    EXPECT_EQ(untouched[0], 7.0);
    EXPECT_EQ(linear[1], 0.0);
}

TEST_F(NurbsConverterTest, FlipNurbsTransposesPointsKnotsShapesAndLinks)
{
    ZozNurbs* nurbs = MakeSurface<ZozNurbs>("nurbs", 3, 2);
    // Order 3 and a periodic U make the two directions differ in order and type as well as size,
    // so a property left unexchanged would show. Initialising the grid again is followed by
    // writing the points and the U knots anew.
    nurbs->SetOrder(3, 2);
    nurbs->InitControlPoints(3, ZozNurbs::ePeriodic, 2, ZozNurbs::eOpen);
    for (int i = 0; i < 6; ++i)
        nurbs->GetControlPoints()[i] = ZozVector4(i % 3, i / 3, i, 1.0);
    for (int i = 0; i < nurbs->GetUKnotCount(); ++i)
        nurbs->GetUKnotVector()[i] = i;
    nurbs->GetVKnotVector()[3] = 9;
    nurbs->GetUMultiplicityVector()[2] = 4;
    // Index 4 sits at (1, 1), index 0 at the origin, which a transposition leaves at 0, and 99
    // lies beyond the six points.
    ZozCluster* original = AddCluster(nurbs, {4, 0, 99});
    AddTarget(nurbs);
    ZozGeometryConverter converter(mManager);

    // The first flag asks for the grid to be flipped together with its target shapes, the second
    // for the cluster indices to follow.
    ZozNurbs* flipped = converter.FlipNurbs(nurbs, true, true);
    ASSERT_NE(flipped, nullptr);
    EXPECT_STREQ(flipped->GetName(), "");
    EXPECT_EQ(flipped->GetUCount(), 2);
    EXPECT_EQ(flipped->GetVCount(), 3);
    EXPECT_EQ(flipped->GetUOrder(), 2u);
    EXPECT_EQ(flipped->GetVOrder(), 3u);
    EXPECT_EQ(flipped->GetUStep(), 7);
    EXPECT_EQ(flipped->GetVStep(), 5);
    EXPECT_EQ(flipped->GetUType(), ZozNurbs::eOpen);
    EXPECT_EQ(flipped->GetVType(), ZozNurbs::ePeriodic);
    ASSERT_EQ(flipped->GetVKnotCount(), nurbs->GetUKnotCount());
    EXPECT_EQ(flipped->GetVKnotVector()[7], 7.0);
    EXPECT_EQ(flipped->GetUKnotVector()[3], 9.0);
    EXPECT_EQ(flipped->GetVMultiplicityVector()[2], 4);
    // Point (0, 1) of the flipped grid is old point (1, 0); every point keeps its (u, v) exchanged.
    EXPECT_EQ(flipped->GetControlPointAt(1 * 2 + 0)[2], 1.0);
    // x held the old u and y the old v, so after the exchange x equals the new v and y the new u.
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 2; ++u) {
            EXPECT_EQ(flipped->GetControlPointAt(v * 2 + u)[0], v);
            EXPECT_EQ(flipped->GetControlPointAt(v * 2 + u)[1], u);
        }
    auto* skin = static_cast<ZozSkin*>(flipped->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_NE(skin, nullptr);
    ZozCluster* cluster = skin->GetCluster(0);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 3); // 4 / 3 + 2 (4 mod 3)
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 0);
    EXPECT_EQ(cluster->GetControlPointIndices()[2], 99); // outside the grid: kept
    // The target is reordered with the points: index 2 of the flipped grid was old index 1, so x
    // reads 100 + 1.
    const ZozShape* shape = flipped->GetShape(0, 0, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetControlPointAt(2)[0], 101.0);
    // The source is untouched.
    EXPECT_EQ(original->GetControlPointIndices()[0], 4);
    EXPECT_EQ(nurbs->GetShape(0, 0, 0)->GetControlPointAt(2)[0], 102.0);
    EXPECT_EQ(nurbs->GetUCount(), 3);
}

TEST_F(NurbsConverterTest, FlipNurbsFlagsActAlone)
{
    ZozNurbs* nurbs = MakeSurface<ZozNurbs>("nurbs", 3, 2);
    AddCluster(nurbs, {4});
    AddTarget(nurbs);
    ZozGeometryConverter converter(mManager);

    // With both flags off the result is not flipped: still three points wide, with cluster index 4
    // as it was given.
    ZozNurbs* copy = converter.FlipNurbs(nurbs, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUCount(), 3);
    EXPECT_EQ(copy->GetControlPointAt(1)[0], 1.0);
    EXPECT_EQ(
        static_cast<ZozSkin*>(copy->GetDeformer(0, ZozDeformer::eSkin))->GetCluster(0)->GetControlPointIndices()[0], 4);

    // Links alone: the clusters move, the points and the target shapes stay with each other.
    ZozNurbs* links = converter.FlipNurbs(nurbs, false, true);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->GetUCount(), 3);
    EXPECT_EQ(
        static_cast<ZozSkin*>(links->GetDeformer(0, ZozDeformer::eSkin))->GetCluster(0)->GetControlPointIndices()[0],
        3);
    EXPECT_EQ(links->GetShape(0, 0, 0)->GetControlPointAt(2)[0], 102.0);
}

TEST_F(NurbsConverterTest, FlipsRefuseAPointCountOtherThanTheGrid)
{
    ZozGeometryConverter converter(mManager);
    EXPECT_EQ(converter.FlipNurbs(nullptr, true, true), nullptr);
    EXPECT_EQ(converter.FlipNurbsSurface(nullptr, true, true), nullptr);
    ZozNurbs* nurbs = MakeSurface<ZozNurbs>("nurbs", 3, 2);
    // A 3 x 2 grid needs six points. Five here and seven below are both refused, so neither a
    // short nor a long array gets reordered.
    nurbs->SetControlPointCount(5);
    EXPECT_EQ(converter.FlipNurbs(nurbs, true, true), nullptr);
    ZozNurbsSurface* surface = MakeSurface<ZozNurbsSurface>("surface", 3, 2);
    surface->SetControlPointCount(7);
    EXPECT_EQ(converter.FlipNurbsSurface(surface, true, false), nullptr);
    // Knots that go down fail the surface's validation.
    ZozNurbsSurface* bad = MakeSurface<ZozNurbsSurface>("bad", 3, 2);
    // The U knots 0 0 1 2 2 become 5 0 1 2 2, which drops at the second knot.
    bad->GetUKnotVector()[0] = 5.0;
    EXPECT_EQ(converter.FlipNurbsSurface(bad, true, true), nullptr);
}

TEST_F(NurbsConverterTest, FlipNurbsSurfaceKeepsNameSwapsPlanarCurvesAndJoinsTheUser)
{
    ZozNurbsSurface* surface = MakeSurface<ZozNurbsSurface>("surface", 3, 2);
    surface->SetFlipNormals(true);
    ZozNode* user = ZozNode::Create(mScene, "user");
    // The source becomes the node's first attribute. The flipped surface is later expected at
    // index 1, added beside the source rather than in its place.
    user->SetNodeAttribute(surface);
    ZozNode* curveNode = ZozNode::Create(mScene, "curve");
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mScene, "curve");
    // Two dimensions mark the curve as lying in the surface's parameter plane, where x and y stand
    // for U and V, so it has to follow a flip.
    curve->SetDimension(2);
    curve->InitControlPoints(2);
    curve->GetControlPoints()[1] = ZozVector4(0.25, 0.75, 0, 1);
    curveNode->SetNodeAttribute(curve);
    surface->AddCurveOnSurface(curveNode);
    ZozGeometryConverter converter(mManager);

    ZozNurbsSurface* flipped = converter.FlipNurbsSurface(surface, true, true);
    ASSERT_NE(flipped, nullptr);
    EXPECT_STREQ(flipped->GetName(), "surface");
    EXPECT_TRUE(flipped->GetFlipNormals());
    EXPECT_EQ(flipped->GetUCount(), 2);
    // Index 2 of the two-wide flipped grid is its point (0, 1), the old (1, 0), whose z was 10 x 1
    // + 0.
    EXPECT_EQ(flipped->GetControlPointAt(2)[2], 10.0);
    EXPECT_EQ(user->GetNodeAttributeIndex(flipped), 1);
    // A copied curve must have x and y exchanged, (0.25, 0.75) becoming (0.75, 0.25). Entries
    // without a curve, or holding the source's own one, are passed over.
    for (int i = 0; i < flipped->GetCurveOnSurfaceCount(); ++i) {
        ZozNurbsCurve* mine = flipped->GetCurveOnSurface(i)->GetNurbsCurve();
        if (mine && mine != curve) {
            EXPECT_EQ(mine->GetControlPointAt(1)[0], 0.75);
        }
    }
    // The source's own curve keeps its coordinates.
    EXPECT_EQ(curve->GetControlPointAt(1)[0], 0.25);

    // A curve not set to two dimensions counts as spatial, and FlipNurbsCurve leaves it as it is.
    // On the planar curve the call works in place, so it has to come after the check that the
    // surface flip left that curve alone.
    ZozNurbsCurve* spatial = ZozNurbsCurve::Create(mScene, "spatial");
    spatial->InitControlPoints(1);
    spatial->GetControlPoints()[0] = ZozVector4(1, 2, 3, 1);
    converter.FlipNurbsCurve(spatial);
    EXPECT_EQ(spatial->GetControlPointAt(0)[0], 1.0);
    converter.FlipNurbsCurve(curve);
    EXPECT_EQ(curve->GetControlPointAt(1)[0], 0.75);
}

TEST_F(NurbsConverterTest, PatchesBecomeNurbsByBasis)
{
    struct Case
    {
        ZozPatch::EType uType;
        bool uClosed;
        int uCount;
        // Order, type and knots describe the U direction of the result. V is the same four-point
        // open Bezier in each case.
        unsigned int order;
        int type;
        std::vector<double> knots;
    };
    // A closed Bezier still gives an open NURBS, a closed B-spline a periodic one, and a closed
    // linear patch a closed one. The knot count follows the type: open has points plus order, 4 +
    // 4 = 8; the closed linear case has one more, 3 + 2 + 1 = 6; the periodic case has 4 + 2 x 4 -
    // 1 = 11.
    const Case cases[] = {
        {ZozPatch::eBezier, false, 4, 4, ZozNurbs::eOpen, {0, 0, 0, 0, 1, 1, 1, 1}},
        {ZozPatch::eBezier, true, 7, 4, ZozNurbs::eOpen, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}},
        {ZozPatch::eBSpline, true, 4, 4, ZozNurbs::ePeriodic, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {ZozPatch::eBSpline, false, 4, 4, ZozNurbs::eOpen, {0, 1, 2, 3, 4, 5, 6, 7}},
        {ZozPatch::eLinear, false, 3, 2, ZozNurbs::eOpen, {0, 0, 1, 2, 2}},
        {ZozPatch::eLinear, true, 3, 2, ZozNurbs::eClosed, {0, 0, 1, 2, 3, 3}},
    };
    ZozGeometryConverter converter(mManager);
    for (const Case& c : cases) {
        ZozPatch* patch = ZozPatch::Create(mScene, "patch");
        patch->InitControlPoints(c.uCount, c.uType, 4, ZozPatch::eBezier);
        patch->SetClosed(c.uClosed, false);
        patch->SetStep(3, 5);
        // The weight is left at 0 here, yet the conversion must deliver 1, as point 2 shows below.
        // Its x carries the index, so reading 2 there also shows that the patch is not transposed
        // on the way.
        for (int i = 0; i < patch->GetControlPointsCount(); ++i)
            patch->GetControlPoints()[i] = ZozVector4(i, 0, 0, 0);
        ZozNurbs* nurbs = converter.ConvertPatchToNurbs(patch);
        ZozNurbsSurface* surface = converter.ConvertPatchToNurbsSurface(patch);
        ASSERT_NE(nurbs, nullptr) << c.uType;
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(nurbs->GetUOrder(), c.order);
        EXPECT_EQ(nurbs->GetVOrder(), 4u);
        EXPECT_EQ(int(nurbs->GetUType()), c.type) << c.uType << c.uClosed;
        EXPECT_EQ(nurbs->GetUStep(), 3);
        EXPECT_EQ(nurbs->GetVStep(), 5);
        ASSERT_EQ(nurbs->GetUKnotCount(), int(c.knots.size())) << c.uType << c.uClosed;
        EXPECT_EQ(std::vector<double>(nurbs->GetUKnotVector(), nurbs->GetUKnotVector() + c.knots.size()), c.knots);
        EXPECT_EQ(std::vector<double>(nurbs->GetVKnotVector(), nurbs->GetVKnotVector() + 8),
                  std::vector<double>({0, 0, 0, 0, 1, 1, 1, 1}));
        EXPECT_EQ(surface->GetUKnotVector()[c.knots.size() - 1], c.knots.back());
        EXPECT_EQ(nurbs->GetControlPointAt(2)[0], 2.0);
        EXPECT_EQ(nurbs->GetControlPointAt(2)[3], 1.0);
    }
    ZozPatch* cardinal = ZozPatch::Create(mScene, "cardinal");
    // Cardinal has no knot pattern, and one such direction is enough to refuse the patch, here V
    // beside a Bezier U.
    cardinal->InitControlPoints(4, ZozPatch::eBezier, 4, ZozPatch::eCardinal);
    EXPECT_EQ(converter.ConvertPatchToNurbs(cardinal), nullptr);
    EXPECT_EQ(converter.CreateNurbsSurfaceFromPatch(cardinal), nullptr);
}

TEST_F(NurbsConverterTest, ZeroWeightTargetsGetWeightOne)
{
    ZozPatch* patch = ZozPatch::Create(mScene, "patch");
    patch->InitControlPoints(4, ZozPatch::eBezier, 4, ZozPatch::eBezier);
    ZozShape* target = AddTarget(patch);
    // The zero on point 3 must become 1, while the 0.5 on point 4 is a usable weight and must come
    // through unchanged.
    target->GetControlPoints()[3][3] = 0.0;
    target->GetControlPoints()[4][3] = 0.5;
    target->InitNormals(0);
    ZozLayerElementArrayTemplate<ZozVector4>* normals = nullptr;
    ASSERT_TRUE(target->GetNormals(&normals));
    // Normals are adjusted too: a fourth component of -2 comes back as 1.
    normals->SetAt(1, ZozVector4(0, 0, 1, -2.0));
    ZozGeometryConverter converter(mManager);
    ZozNurbs* nurbs = converter.ConvertPatchToNurbs(patch);
    ASSERT_NE(nurbs, nullptr);
    const ZozShape* shape = nurbs->GetShape(0, 0, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetControlPointAt(3)[3], 1.0);
    EXPECT_EQ(shape->GetControlPointAt(4)[3], 0.5);
    // From here the pointer refers to the converted shape's normals, no longer to those of the
    // patch's target.
    ASSERT_TRUE(shape->GetNormals(&normals));
    EXPECT_EQ(normals->GetAt(1)[3], 1.0);
    // The patch's own target is left alone.
    EXPECT_EQ(target->GetControlPointAt(3)[3], 0.0);
}

TEST_F(NurbsConverterTest, SurfacesAndNurbsConvertThroughAFlip)
{
    ZozGeometryConverter converter(mManager);
    ZozNurbsSurface* surface = MakeSurface<ZozNurbsSurface>("surface", 3, 2);
    // This is point (1, 0). Its weight of 0.25 is not kept: it arrives as 1.0 at index 2 of the
    // transposed grid.
    surface->GetControlPoints()[1][3] = 0.25;
    ZozNurbs* transposed = converter.ConvertNurbsSurfaceToNurbs(surface);
    ASSERT_NE(transposed, nullptr);
    EXPECT_STREQ(transposed->GetName(), "surface");
    EXPECT_EQ(transposed->GetUCount(), 2);
    EXPECT_EQ(transposed->GetControlPointAt(2)[2], 10.0);
    EXPECT_EQ(transposed->GetControlPointAt(2)[3], 1.0);

    // The flip-normals flag decides whether the grid is transposed. With it off the result was 2 x
    // 3; with it on the layout stays 3 x 2, and index 1 still holds z = 10.
    surface->SetFlipNormals(true);
    ZozNurbs* straight = converter.ConvertNurbsSurfaceToNurbs(surface);
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->GetUCount(), 3);
    EXPECT_EQ(straight->GetControlPointAt(1)[2], 10.0);

    // Converting back transposes once more, so the two conversions together restore the 3 x 2
    // layout, and the flag stays off.
    ZozNurbsSurface* back = converter.ConvertNurbsToNurbsSurface(transposed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUCount(), 3);
    EXPECT_EQ(back->GetControlPointAt(1)[2], 10.0);
    EXPECT_FALSE(back->GetFlipNormals());
    EXPECT_EQ(converter.ConvertNurbsToNurbsSurface(nullptr), nullptr);

    // A surface that cannot be flipped has no NURBS form.
    surface->SetFlipNormals(false);
    surface->GetVKnotVector()[0] = 3.0;
    EXPECT_EQ(converter.ConvertNurbsSurfaceToNurbs(surface), nullptr);
}

TEST_F(NurbsConverterTest, InPlaceConversionsReplaceTheAttributeOrChangeNothing)
{
    ZozGeometryConverter converter(mManager);
    ZozNode* node = ZozNode::Create(mScene, "node");
    ZozNode* other = ZozNode::Create(mScene, "other");
    ZozPatch* patch = ZozPatch::Create(mScene, "patch");
    patch->InitControlPoints(4, ZozPatch::eBezier, 4, ZozPatch::eLinear);
    // Both nodes share one patch, to show that a conversion made through one node reaches the
    // other: they end up with the same ZozNurbs object.
    node->SetNodeAttribute(patch);
    other->SetNodeAttribute(patch);
    // The node must hold the kind of attribute the call converts. A patch is not a ZozNurbs, so
    // this returns false and leaves the patch in place for the conversion that follows. A null
    // node gives false as well.
    EXPECT_FALSE(converter.ConvertNurbsToNurbsSurfaceInPlace(node));
    EXPECT_FALSE(converter.ConvertPatchToNurbsInPlace(nullptr));
    ASSERT_TRUE(converter.ConvertPatchToNurbsInPlace(node));
    ASSERT_NE(node->GetNurbs(), nullptr);
    EXPECT_EQ(other->GetNurbs(), node->GetNurbs());
    ASSERT_TRUE(converter.ConvertNurbsToNurbsSurfaceInPlace(node));
    ZozNurbsSurface* surface = node->GetNurbsSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetUCount(), 4);

    // The scene's seam does the same; a surface that fails its flip stays.
    auto convert = ZozServices<ZozSceneServices>::Get().mConvertNurbsSurfaceToNurbsInPlace;
    ASSERT_NE(convert, nullptr);
    // A first knot of 9 makes the U vector decrease, so the flip fails, and both routes must leave
    // the very same surface object on the node.
    surface->GetUKnotVector()[0] = 9.0;
    EXPECT_FALSE(converter.ConvertNurbsSurfaceToNurbsInPlace(node));
    convert(*node);
    EXPECT_EQ(node->GetNurbsSurface(), surface);
    // Putting the first knot back to 0 makes the vector ascend again, and the same call then
    // succeeds.
    surface->GetUKnotVector()[0] = 0.0;
    convert(*node);
    EXPECT_NE(node->GetNurbs(), nullptr);

    ZozPatch* cardinal = ZozPatch::Create(mScene, "cardinal");
    cardinal->InitControlPoints(4, ZozPatch::eCardinal, 4, ZozPatch::eLinear);
    // From here this node holds the cardinal patch instead of the geometry it shared. The refused
    // conversion must leave that same patch object attached.
    other->SetNodeAttribute(cardinal);
    EXPECT_FALSE(converter.ConvertPatchToNurbsSurfaceInPlace(other));
    EXPECT_EQ(other->GetPatch(), cardinal);
}

} // namespace
