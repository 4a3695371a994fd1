/*
 * Checks two surface classes that keep a grid of control points with one knot vector per
 * direction. The order of both directions is set first and InitControlPoints second, since it
 * sizes the grid and the knot vectors together; knots are written into the vectors after that. The
 * tests then look at the counts, the knot rules and what Copy carries over, including the curves
 * connected to a surface. Counts that are negative or whose product is too large must leave the
 * earlier grid in place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

// The typedef gives these tests a suite name of their own while using the shared fixture
// unchanged.
typedef GeometryTest ZozNurbsSurfaceTest;

// Before any points are set the orders and steps are 0 and the span count is -1. Order 4 with four
// open points then gives 4 + 4 = 8 knots and 8 - 2 * 4 + 1 = 1 span in each direction.
TEST_F(ZozNurbsSurfaceTest, NurbsDefaultsAndGrid)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mManager, "n");
    EXPECT_EQ(nurbs->GetAttributeType(), ZozNodeAttribute::eNurbs);
    EXPECT_EQ(nurbs->GetUType(), ZozNurbs::eOpen);
    EXPECT_EQ(nurbs->GetVType(), ZozNurbs::eOpen);
    EXPECT_EQ(nurbs->GetUOrder(), 0u);
    EXPECT_EQ(nurbs->GetUStep(), 0);
    EXPECT_EQ(nurbs->GetSurfaceMode(), ZozGeometry::eHighWithNormals);
    EXPECT_EQ(nurbs->GetUSpanCount(), -1);
    nurbs->SetOrder(4, 4);
    nurbs->InitControlPoints(4, ZozNurbs::eOpen, 4, ZozNurbs::eOpen);
    EXPECT_EQ(nurbs->GetControlPointsCount(), 16);
    EXPECT_EQ(nurbs->GetUKnotCount(), 8);
    EXPECT_EQ(nurbs->GetVKnotCount(), 8);
    // The multiplicities start at 1, unlike the knots of the surface class below, which start at
    // 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nurbs->GetUMultiplicityVector()[i], 1);
        EXPECT_EQ(nurbs->GetVMultiplicityVector()[i], 1);
    }
    EXPECT_EQ(nurbs->GetUSpanCount(), 1);
    EXPECT_EQ(nurbs->GetVSpanCount(), 1);
}

// The rules match those of a curve: six points of order 4 give 10 knots open, 11 closed and 13
// periodic, with knots - 2 * 4 + 1 spans. V has a different order and count, so its 2 + 2 = 4
// knots would show a mix-up of the directions.
TEST_F(ZozNurbsSurfaceTest, KnotAndSpanCountsByType)
{
    struct Row
    {
        ZozNurbsSurface::EType type;
        int knots;
        int spans;
    };
    const Row rows[] = {
        {ZozNurbsSurface::ePeriodic, 13, 6}, {ZozNurbsSurface::eClosed, 11, 4}, {ZozNurbsSurface::eOpen, 10, 3}};
    for (const Row& row : rows) {
        ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, "s");
        EXPECT_EQ(surface->GetAttributeType(), ZozNodeAttribute::eNurbsSurface);
        surface->SetOrder(4, 2);
        surface->InitControlPoints(6, row.type, 2, ZozNurbsSurface::eOpen);
        EXPECT_EQ(surface->GetUKnotCount(), row.knots);
        EXPECT_EQ(surface->GetUSpanCount(), row.spans);
        EXPECT_EQ(surface->GetVKnotCount(), 4);
        for (int i = 0; i < row.knots; ++i)
            EXPECT_EQ(surface->GetUKnotVector()[i], 0.0);
    }
}

// A refused call keeps the previous grid whole, so the count of 16 and the U count of 4 are read
// after three refusals in a row.
TEST_F(ZozNurbsSurfaceTest, HostileSettersChangeNothing)
{
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, "s");
    surface->SetOrder(4, 4);
    surface->InitControlPoints(4, ZozNurbsSurface::eOpen, 4, ZozNurbsSurface::eOpen);
    // Negative counts, a product past 32 bits, a periodic knot count past 32 bits.
    surface->InitControlPoints(-1, ZozNurbsSurface::eOpen, 4, ZozNurbsSurface::eOpen);
    // 65536 * 65536 is 2 to the power 32, which becomes 0 in 32 bits. The product has to be tested
    // in a wider type, or this grid would look empty and not too large.
    surface->InitControlPoints(65536, ZozNurbsSurface::eOpen, 65536, ZozNurbsSurface::eOpen);
    surface->InitControlPoints(4, ZozNurbsSurface::eOpen, -4, ZozNurbsSurface::eOpen);
    EXPECT_EQ(surface->GetControlPointsCount(), 16);
    EXPECT_EQ(surface->GetUCount(), 4);
    // The order is unsigned, and this value is one more than the largest int. Taken as an int it
    // would turn negative.
    surface->SetOrder(0x80000000u, 4);
    EXPECT_EQ(surface->GetUOrder(), 4u);
    ZozNurbs* nurbs = ZozNurbs::Create(mManager, "n");
    nurbs->SetOrder(2, 2);
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::eOpen);
    // 46341 squared is 2147488281, just above the int limit of 2147483647, while 46340 squared
    // still fits.
    nurbs->InitControlPoints(46341, ZozNurbs::eOpen, 46341, ZozNurbs::eOpen);
    EXPECT_EQ(nurbs->GetControlPointsCount(), 4);
}

// Valid knots do not decrease and do not repeat a value more often than the order. Five points of
// order 4 have nine U knots, which is the length of each row.
TEST_F(ZozNurbsSurfaceTest, IsValidKnotsTable)
{
    struct Row
    {
        std::vector<double> knots;
        bool valid;
    };
    // Order 4, five points in U; V a plain clamped cubic.
    const Row rows[] = {
        {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, true},
        {{0, 0, 0, 0, 0, 1, 1, 1, 1}, false},    // five equal values
        {{0, 0, 0, 0, 2, 1, 1, 1, 1}, false},    // decreasing
        {{0, 0, 0, 0, 1e-7, 1, 1, 1, 1}, false}, // within 1e-6 counts as equal
    };
    for (const Row& row : rows) {
        ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, "s");
        surface->SetOrder(4, 4);
        surface->InitControlPoints(5, ZozNurbsSurface::eOpen, 4, ZozNurbsSurface::eOpen);
        for (int i = 0; i < 9; ++i)
            surface->GetUKnotVector()[i] = row.knots[size_t(i)];
        // V holds the same valid knots in each row, so the answer depends on U alone.
        const double v[] = {0, 0, 0, 0, 1, 1, 1, 1};
        for (int i = 0; i < 8; ++i)
            surface->GetVKnotVector()[i] = v[i];
        // The fifth knot is the one value in which the rows differ, so printing it identifies the
        // failing row.
        EXPECT_EQ(surface->IsValidKnots(), row.valid) << row.knots[4];
    }
    // A surface without control points has no knots to check and counts as not valid.
    EXPECT_FALSE(ZozNurbsSurface::Create(mManager, "none")->IsValidKnots());
}

// Connecting the same node again answers true but adds no second connection.
TEST_F(ZozNurbsSurfaceTest, CurvesOnSurfaceConnectOnceAndCopyAsClones)
{
    ZozNurbsSurface* source = ZozNurbsSurface::Create(mManager, "source");
    ZozNode* a = ZozNode::Create(mManager, "a");
    EXPECT_TRUE(source->AddCurveOnSurface(a));
    EXPECT_TRUE(source->AddCurveOnSurface(a));
    EXPECT_EQ(source->GetCurveOnSurfaceCount(), 1);
    source->AddCurveOnSurface(ZozNode::Create(mManager, "b"));
    EXPECT_EQ(source->GetCurveOnSurfaceCount(), 2);
    ZozNurbsSurface* target = ZozNurbsSurface::Create(mManager, "target");
    // The target starts with three curves and must end with two, which shows that Copy replaces
    // the old ones and does not append.
    for (int i = 0; i < 3; ++i)
        target->AddCurveOnSurface(ZozNode::Create(mManager, "old"));
    source->SetOrder(2, 2);
    source->InitControlPoints(2, ZozNurbsSurface::eOpen, 2, ZozNurbsSurface::eClosed);
    // Two open points of order 2 give four knots, so index 3 is the last. It has to be written
    // after InitControlPoints, which creates the vector.
    source->GetUKnotVector()[3] = 7.0;
    source->SetFlipNormals(true);
    target->Copy(*source);
    ASSERT_EQ(target->GetCurveOnSurfaceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each copied curve is compared with both source curves, so a shared node is noticed
        // whatever order the clones come in.
        EXPECT_NE(target->GetCurveOnSurface(i), source->GetCurveOnSurface(0));
        EXPECT_NE(target->GetCurveOnSurface(i), source->GetCurveOnSurface(1));
    }
    EXPECT_TRUE(target->GetFlipNormals());
    EXPECT_EQ(target->GetVType(), ZozNurbsSurface::eClosed);
    EXPECT_EQ(target->GetUKnotVector()[3], 7.0);
    EXPECT_TRUE(target->RemoveCurveOnSurface(target->GetCurveOnSurface(0)));
    EXPECT_EQ(target->GetCurveOnSurfaceCount(), 1);
}

// Values are set in the last slot of their arrays, so a copy that stops one short fails: 3
// periodic points of order 3 have 3 + 6 - 1 = 8 knots, and the 3 by 2 grid has 6 points.
TEST_F(ZozNurbsSurfaceTest, NurbsCopyCarriesEverything)
{
    ZozNurbs* source = ZozNurbs::Create(mManager, "source");
    source->SetOrder(3, 2);
    source->SetStep(5, 6);
    source->SetSurfaceMode(ZozGeometry::eLowNoNormals);
    source->SetApplyFlipUV(true);
    source->InitControlPoints(3, ZozNurbs::ePeriodic, 2, ZozNurbs::eOpen);
    source->GetUKnotVector()[7] = 3.5;
    source->GetVMultiplicityVector()[1] = 2;
    source->SetControlPointAt(ZozVector4(1, 2, 3, 0.5), 5);
    ZozNurbs* copy = ZozNurbs::Create(mManager, "copy");
    copy->Copy(*source);
    EXPECT_EQ(copy->GetUOrder(), 3u);
    EXPECT_EQ(copy->GetVStep(), 6);
    EXPECT_EQ(copy->GetSurfaceMode(), ZozGeometry::eLowNoNormals);
    EXPECT_TRUE(copy->GetApplyFlipUV());
    // Just the UV flag was set on the source, so this catches a copy that confuses the two flip
    // flags.
    EXPECT_FALSE(copy->GetApplyFlipLinks());
    EXPECT_EQ(copy->GetUKnotCount(), 8);
    EXPECT_EQ(copy->GetUKnotVector()[7], 3.5);
    EXPECT_EQ(copy->GetVMultiplicityVector()[1], 2);
    EXPECT_EQ(copy->GetControlPointAt(5)[3], 0.5);
    // Reset drops the knot vector but leaves the six control points, so the two are no longer in
    // step until InitControlPoints is called again.
    copy->Reset();
    EXPECT_EQ(copy->GetUKnotVector(), nullptr);
    EXPECT_EQ(copy->GetControlPointsCount(), 6);
}

} // namespace
