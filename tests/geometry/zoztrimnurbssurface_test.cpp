/*
 * Exercises trimming of NURBS surfaces with small hand-made boundaries. ZozTrimTest builds
 * straight edges and joins them into a unit square, which serves to check direction, validity and
 * the point-in-hull test. The later tests group boundaries into regions, either with
 * BeginTrimRegion followed by AddBoundary or by connecting them and calling RebuildRegions, where
 * the outer flag marks the start of a region.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

class ZozTrimTest : public GeometryTest
{
protected:
    // An open, clamped, two-dimensional linear curve from a to b.
    ZozNurbsCurve* Edge(ZozVector4 a, ZozVector4 b, ZozNurbsCurve::EType type = ZozNurbsCurve::eOpen)
    {
        ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, "edge");
        curve->SetDimension(2);
        // Order 2 means degree 1, so two control points give a straight line.
        curve->SetOrder(2);
        curve->InitControlPoints(2, type);
        curve->SetControlPointAt(a, 0);
        curve->SetControlPointAt(b, 1);
        // An open curve has points plus order knots, 2 + 2 = 4, and takes 0 0 1 1. The loop runs
        // to the curve's own count, so a type that needs more than five knots would need a longer
        // array.
        const double knots[] = {0, 0, 1, 1, 1};
        for (int i = 0; i < curve->GetKnotCount(); ++i)
            curve->GetKnotVector()[i] = knots[i];
        return curve;
    }
    // The unit square, counter-clockwise.
    ZozBoundary* Square()
    {
        ZozBoundary* boundary = ZozBoundary::Create(mManager, "square");
        const ZozVector4 corners[4] = {ZozVector4(0, 0, 0, 1), ZozVector4(1, 0, 0, 1), ZozVector4(1, 1, 0, 1),
                                       ZozVector4(0, 1, 0, 1)};
        // The modulo closes the loop: edge 3 runs from corner 3 back to corner 0.
        for (int i = 0; i < 4; ++i)
            boundary->AddCurve(Edge(corners[i], corners[(i + 1) % 4]));
        return boundary;
    }
};

TEST_F(ZozTrimTest, UnitSquareIsCounterClockwiseAndValid)
{
    ZozBoundary* square = Square();
    EXPECT_EQ(square->GetAttributeType(), ZozNodeAttribute::eBoundary);
    EXPECT_FALSE(square->OuterFlag.Get());
    EXPECT_TRUE(square->IsCounterClockwise());
    EXPECT_TRUE(square->IsValid(true));
    // Moves the start of the third edge from (1, 1) to (1, 1.00001), leaving a gap of 0.00001
    // after the second edge. Passing true makes IsValid compare neighbouring ends, with a
    // tolerance that must stay below this gap.
    square->GetCurve(2)->SetControlPointAt(ZozVector4(1, 1.00001, 0, 1), 0);
    EXPECT_FALSE(square->IsValid(true));
    EXPECT_TRUE(square->IsValid(false));
}

TEST_F(ZozTrimTest, ClockwiseSquareIsNot)
{
    ZozBoundary* boundary = ZozBoundary::Create(mManager, "cw");
    const ZozVector4 corners[4] = {ZozVector4(0, 0, 0, 1), ZozVector4(0, 1, 0, 1), ZozVector4(1, 1, 0, 1),
                                   ZozVector4(1, 0, 0, 1)};
    for (int i = 0; i < 4; ++i)
        boundary->AddCurve(Edge(corners[i], corners[(i + 1) % 4]));
    EXPECT_FALSE(boundary->IsCounterClockwise());
    // False does not prove a clockwise boundary, since one without curves gives the same answer.
    EXPECT_FALSE(ZozBoundary::Create(mManager, "empty")->IsCounterClockwise());
}

TEST_F(ZozTrimTest, BoundaryCurveRules)
{
    // A curve that forms a boundary alone must be closed, and a closed curve cannot be joined with
    // others. The field second is read only when curves is 2.
    struct Row
    {
        ZozNurbsCurve::EType first;
        ZozNurbsCurve::EType second;
        int curves;
        bool valid;
    };
    const Row rows[] = {
        {ZozNurbsCurve::eClosed, ZozNurbsCurve::eOpen, 1, true},
        {ZozNurbsCurve::eOpen, ZozNurbsCurve::eOpen, 1, false},
        {ZozNurbsCurve::eClosed, ZozNurbsCurve::eOpen, 2, false},
    };
    for (const Row& row : rows) {
        ZozBoundary* boundary = ZozBoundary::Create(mManager, "b");
        boundary->AddCurve(Edge(ZozVector4(0, 0, 0, 1), ZozVector4(1, 0, 0, 1), row.first));
        if (row.curves == 2)
            boundary->AddCurve(Edge(ZozVector4(1, 0, 0, 1), ZozVector4(0, 0, 0, 1), row.second));
        EXPECT_EQ(boundary->IsValid(false), row.valid) << row.first << " " << row.curves;
    }
    ZozBoundary* spatial = ZozBoundary::Create(mManager, "3d");
    ZozNurbsCurve* curve = Edge(ZozVector4(0, 0, 0, 1), ZozVector4(1, 0, 0, 1), ZozNurbsCurve::eClosed);
    // Apart from the dimension this is the closed curve accepted in the first row, so the refusal
    // comes from the 3: boundary curves must be two-dimensional.
    curve->SetDimension(3);
    spatial->AddCurve(curve);
    EXPECT_FALSE(spatial->IsValid(false));
}

TEST_F(ZozTrimTest, SegmentsAndHull)
{
    ZozBoundary* square = Square();
    // The three cases are collinear segments with a gap between them, diagonals that cross at (1,
    // 1), and parallel segments on different lines.
    EXPECT_FALSE(square->LineSegmentIntersect(ZozVector4(0, 0, 0), ZozVector4(1, 0, 0), ZozVector4(2, 0, 0),
                                              ZozVector4(3, 0, 0)));
    EXPECT_TRUE(square->LineSegmentIntersect(ZozVector4(0, 0, 0), ZozVector4(2, 2, 0), ZozVector4(0, 2, 0),
                                             ZozVector4(2, 0, 0)));
    EXPECT_FALSE(square->LineSegmentIntersect(ZozVector4(0, 0, 0), ZozVector4(1, 1, 0), ZozVector4(3, 0, 0),
                                              ZozVector4(4, 1, 0)));
    EXPECT_TRUE(square->IsPointInControlHull(ZozVector4(0.5, 0.5, 0, 1)));
    EXPECT_FALSE(square->IsPointInControlHull(ZozVector4(1.5, 0.5, 0, 1)));
    // A point on the vertical edge x = 1 counts that edge.
    ZozBoundary* wall = ZozBoundary::Create(mManager, "wall");
    wall->AddCurve(Edge(ZozVector4(1, 0, 0, 1), ZozVector4(1, 2, 0, 1)));
    EXPECT_TRUE(wall->IsPointInControlHull(ZozVector4(1, 1, 0, 1)));
    ZozVector4 inside = square->ComputePointInBoundary();
    EXPECT_TRUE(square->IsPointInControlHull(inside));
    // The point lies 0.01 from corner (0, 0) along the diagonal into the square, so each
    // coordinate is about 0.00707.
    EXPECT_NEAR(inside[0], 0.01 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(inside[1], 0.01 / std::sqrt(2.0), 1e-9);
}

TEST_F(ZozTrimTest, CurvesWithOnePointAreNotRead)
{
    ZozBoundary* boundary = ZozBoundary::Create(mManager, "short");
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, "dot");
    curve->SetOrder(1);
    // One point forms no segment, so this curve counts for nothing: the results are the same as
    // for a boundary without curves.
    curve->InitControlPoints(1, ZozNurbsCurve::eOpen);
    boundary->AddCurve(curve);
    EXPECT_FALSE(boundary->IsPointInControlHull(ZozVector4(0, 0, 0, 1)));
    EXPECT_EQ(boundary->ComputePointInBoundary(), ZozVector4());
    EXPECT_EQ(ZozBoundary::Create(mManager, "none")->ComputePointInBoundary(), ZozVector4());
}

TEST_F(ZozTrimTest, RegionsBuiltIncrementally)
{
    ZozTrimNurbsSurface* trim = ZozTrimNurbsSurface::Create(mManager, "trim");
    EXPECT_EQ(trim->GetAttributeType(), ZozNodeAttribute::eTrimNurbsSurface);
    ZozBoundary* a = Square();
    ZozBoundary* b = ZozBoundary::Create(mManager, "b");
    ZozBoundary* c = Square();
    // The first boundary added after BeginTrimRegion becomes the outer one of that region and
    // later ones are holes, so a and c get the flag and b does not.
    trim->BeginTrimRegion();
    EXPECT_TRUE(trim->AddBoundary(a));
    EXPECT_TRUE(trim->AddBoundary(b));
    trim->BeginTrimRegion();
    EXPECT_TRUE(trim->AddBoundary(c));
    EXPECT_FALSE(trim->AddBoundary(nullptr));
    EXPECT_EQ(trim->GetTrimRegionCount(), 2);
    EXPECT_TRUE(a->OuterFlag.Get());
    EXPECT_FALSE(b->OuterFlag.Get());
    EXPECT_TRUE(c->OuterFlag.Get());
    EXPECT_EQ(trim->GetBoundaryCount(0), 2);
    EXPECT_EQ(trim->GetBoundaryCount(1), 1);
    // A region that does not exist gives -1, so the count needs a check before it is used as a
    // size.
    EXPECT_EQ(trim->GetBoundaryCount(2), -1);
    // The boundary index comes first and the region second: (0, 1) is the outer boundary of region
    // 1, and (1, 0) is the hole of region 0.
    EXPECT_EQ(trim->GetBoundary(0, 1), c);
    EXPECT_EQ(trim->GetBoundary(1, 0), b);
    EXPECT_EQ(trim->GetBoundary(0, 5), nullptr);
    // Region 1 is valid but for the surface; region 0's hole has no curves.
    EXPECT_FALSE(trim->IsValid(1, true));
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, "surface");
    trim->SetNurbsSurface(surface);
    EXPECT_EQ(trim->GetNurbsSurface(), surface);
    EXPECT_TRUE(trim->IsValid(1, true));
    EXPECT_FALSE(trim->IsValid(0, true));
    // The single argument is the flag, not a region number. One failing region fails the whole,
    // while a trim surface with no regions passes even without a surface.
    EXPECT_FALSE(trim->IsValid(true));
    EXPECT_TRUE(ZozTrimNurbsSurface::Create(mManager, "empty")->IsValid(true));
}

TEST_F(ZozTrimTest, RebuildRegionsFromFlags)
{
    ZozTrimNurbsSurface* trim = ZozTrimNurbsSurface::Create(mManager, "trim");
    const bool flags[] = {false, false, true, false};
    ZozBoundary* boundaries[4];
    for (int i = 0; i < 4; ++i) {
        boundaries[i] = ZozBoundary::Create(mManager, "b");
        trim->mRootProperty.ConnectSrcObject(boundaries[i]);
        boundaries[i]->OuterFlag.Set(flags[i]);
    }
    // Boundary 0 was set to false, yet a region must begin with an outer boundary, so its flag is
    // turned on. Boundary 2 starts the second region, which gives {0, 1} and {2, 3}.
    trim->RebuildRegions();
    ASSERT_EQ(trim->GetTrimRegionCount(), 2);
    EXPECT_TRUE(boundaries[0]->OuterFlag.Get());
    EXPECT_EQ(trim->GetBoundaryCount(0), 2);
    EXPECT_EQ(trim->GetBoundaryCount(1), 2);
    EXPECT_EQ(trim->GetBoundary(0, 1), boundaries[2]);
}

TEST_F(ZozTrimTest, ControlPointsComeFromTheSurface)
{
    ZozTrimNurbsSurface* trim = ZozTrimNurbsSurface::Create(mManager, "trim");
    ZozStatus status;
    EXPECT_EQ(trim->GetControlPointsCount(), 0);
    EXPECT_EQ(trim->GetControlPoints(&status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, "surface");
    surface->SetOrder(2, 2);
    surface->InitControlPoints(2, ZozNurbsSurface::eOpen, 3, ZozNurbsSurface::eOpen);
    trim->SetNurbsSurface(surface);
    EXPECT_EQ(trim->GetControlPointsCount(), 6);
    // The 2 by 3 points are not copied: this is the surface's own array, so a write through it
    // changes the surface. The status must also drop its earlier failure.
    EXPECT_EQ(trim->GetControlPoints(&status), surface->GetControlPoints());
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
}

TEST_F(ZozTrimTest, CopyBoundariesClonesByRegion)
{
    ZozTrimNurbsSurface* source = ZozTrimNurbsSurface::Create(mManager, "source");
    source->BeginTrimRegion();
    source->AddBoundary(Square());
    source->AddBoundary(Square());
    source->BeginTrimRegion();
    source->AddBoundary(Square());
    ZozTrimNurbsSurface* target = ZozTrimNurbsSurface::Create(mManager, "target");
    // The boundaries are cloned with their grouping of 2 and 1, so clearing the target later
    // leaves the source's regions as they were.
    target->CopyBoundaries(*source);
    ASSERT_EQ(target->GetTrimRegionCount(), 2);
    EXPECT_EQ(target->GetBoundaryCount(0), 2);
    EXPECT_EQ(target->GetBoundaryCount(1), 1);
    EXPECT_NE(target->GetBoundary(0, 0), source->GetBoundary(0, 0));
    target->ClearBoundaries();
    EXPECT_EQ(target->GetTrimRegionCount(), 0);
    EXPECT_EQ(source->GetBoundaryCount(0), 2);
}

} // namespace
