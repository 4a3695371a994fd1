/*
 * Checks a NURBS curve: how order, point count and type size its knot vector, how it classifies
 * knots and weights, and which points its sampling yields. A shared helper sets the order, then
 * the control points, then the knots, because the knot vector is sized from the first two.
 * Sampling goes either into an array of points or into a new polyline object, and the evaluator
 * functions are also called directly on plain arrays. Sizes out of range are expected to leave the
 * curve as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zoznurbscurve.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

// Adds a builder to the geometry fixture, so that a test can state a curve as order, count and
// knots in one call. mManager comes from the fixture.
class ZozNurbsCurveTest : public GeometryTest
{
protected:
    // An open curve of that order with the given knots, control point i at (i, i * i, 0, 1).
    ZozNurbsCurve* Curve(int order, int count, std::initializer_list<double> knots,
                         ZozNurbsCurve::EType type = ZozNurbsCurve::eOpen)
    {
        ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, "curve");
        // The order has to be set before InitControlPoints, which sizes the knot vector from it:
        // order 4 with 4 open points gives 4 + 4 = 8 knots. Set afterwards, it would leave the
        // vector at its old length.
        curve->SetOrder(order);
        curve->InitControlPoints(count, type);
        // x grows evenly and y is its square, so samples can be worked out by hand. The last of
        // four points is (3, 9, 0, 1).
        for (int i = 0; i < count; ++i)
            curve->SetControlPointAt(ZozVector4(i, i * i, 0.0, 1.0), i);
        // Knots beyond the vector's length are dropped, and places the list does not reach keep
        // their zero. An empty list leaves the whole vector zero.
        int k = 0;
        for (double knot : knots)
            if (k < curve->GetKnotCount())
                curve->GetKnotVector()[k++] = knot;
        return curve;
    }
};

// A new curve has no knot vector until its control points are set, so a caller must be ready for a
// null pointer here.
TEST_F(ZozNurbsCurveTest, DefaultsAndAttributeType)
{
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, "c");
    EXPECT_EQ(curve->GetAttributeType(), ZozNodeAttribute::eNurbsCurve);
    EXPECT_EQ(curve->GetOrder(), -1);
    EXPECT_EQ(curve->GetDimension(), 3);
    EXPECT_EQ(curve->GetStep(), 16);
    EXPECT_EQ(curve->GetType(), ZozNurbsCurve::eOpen);
    EXPECT_TRUE(curve->GetRational());
    EXPECT_EQ(curve->GetKnotVector(), nullptr);
    // Without points the span count is -1, which keeps "no curve yet" apart from a count of 0.
    EXPECT_EQ(curve->GetSpanCount(), -1);
    // The default order with five points: an open knot count of 5 - 1.
    curve->InitControlPoints(5, ZozNurbsCurve::eOpen);
    EXPECT_EQ(curve->GetKnotCount(), 4);
}

// With n points of order k the rows follow n + k knots for open, n + k + 1 for closed and n + 2k -
// 1 for periodic: 10, 11 and 13 for n = 6 and k = 4. The spans are knots - 2k + 1, so 10 - 8 + 1 =
// 3, then 4 and 6.
TEST_F(ZozNurbsCurveTest, KnotAndSpanCountsByType)
{
    struct Row
    {
        ZozNurbsCurve::EType type;
        int knots;
        int spans;
    };
    // Six points of order 4.
    const Row rows[] = {
        {ZozNurbsCurve::eOpen, 10, 3}, {ZozNurbsCurve::eClosed, 11, 4}, {ZozNurbsCurve::ePeriodic, 13, 6}};
    for (const Row& row : rows) {
        // The empty knot list leaves the vector as InitControlPoints made it, so the loop below
        // sees the original fill.
        ZozNurbsCurve* curve = Curve(4, 6, {}, row.type);
        EXPECT_EQ(curve->GetKnotCount(), row.knots) << row.type;
        EXPECT_EQ(curve->GetSpanCount(), row.spans) << row.type;
        // The vector is zero-filled.
        for (int i = 0; i < row.knots; ++i)
            EXPECT_EQ(curve->GetKnotVector()[i], 0.0);
    }
}

// One span sampled with step 4 gives the samples at 0, 0.25, 0.5 and 0.75, and the end of the
// curve is added as a fifth point.
TEST_F(ZozNurbsCurveTest, ClampedCubicSamplesFivePointsEndingOnTheLastControlPoint)
{
    ZozNurbsCurve* curve = Curve(4, 4, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_TRUE(curve->FullMultiplicity());
    // Four equal knots at both ends and no inner knots make a single Bezier segment. With weights
    // of 1 throughout, the curve is not rational.
    EXPECT_TRUE(curve->IsBezier());
    EXPECT_FALSE(curve->IsRational());
    ZozArray<ZozVector4> points;
    EXPECT_EQ(curve->TessellateCurve(points, 4), 5);
    // The assertion stops the test here on a wrong count, since the lines below index up to 4.
    ASSERT_EQ(points.GetCount(), 5);
    EXPECT_EQ(points[0], ZozVector4(0, 0, 0, 1));
    // The end point is compared exactly, not within a tolerance: a clamped curve has to land on
    // the control point itself.
    EXPECT_EQ(points[4][0], 3.0);
    EXPECT_EQ(points[4][1], 9.0);
    EXPECT_EQ(points[4][3], 1.0);
    // The middle sample is the Bezier point at 0.5: x = 1.5, y = (0 + 3 + 12 + 9) / 8.
    EXPECT_NEAR(points[2][0], 1.5, 1e-12);
    EXPECT_NEAR(points[2][1], 3.0, 1e-12);
}

TEST_F(ZozNurbsCurveTest, NegativeParametersAreSkipped)
{
    // Order 2 with these knots has one span from -1 to 1, so step 4 advances by 2 / 4 = 0.5.
    ZozNurbsCurve* curve = Curve(2, 2, {-1, -1, 1, 1});
    ZozArray<ZozVector4> points;
    // Samples at -1, -0.5, 0, 0.5 then the end: the two negative ones are dropped.
    EXPECT_EQ(curve->TessellateCurve(points, 4), 3);
}

// A sample is divided by its weight sum, which is 0 everywhere on this curve. Such samples, the
// end point included, must be left out so that no infinity or NaN reaches the array.
TEST_F(ZozNurbsCurveTest, ZeroWeightSumsAreDropped)
{
    ZozNurbsCurve* curve = Curve(2, 2, {0, 0, 1, 1});
    curve->SetControlPointAt(ZozVector4(0, 0, 0, 0), 0);
    curve->SetControlPointAt(ZozVector4(1, 0, 0, 0), 1);
    ZozArray<ZozVector4> points;
    EXPECT_EQ(curve->TessellateCurve(points, 4), 0);
}

// A curve counts as rational once a weight differs from 1 by more than 1e-6: 1.0000005 is off by
// 5e-7 and passes as 1, while 1.00001 is off by 1e-5.
TEST_F(ZozNurbsCurveTest, RationalWithinOneMillionth)
{
    ZozNurbsCurve* curve = Curve(2, 3, {0, 0, 0.5, 1, 1});
    EXPECT_FALSE(curve->IsRational());
    curve->SetControlPointAt(ZozVector4(1, 1, 0, 1.0000005), 1);
    EXPECT_FALSE(curve->IsRational());
    curve->SetControlPointAt(ZozVector4(1, 1, 0, 1.00001), 1);
    EXPECT_TRUE(curve->IsRational());
    // Comparisons with NaN are false, so the direction of the weight test matters: a NaN weight
    // has to come out as rational, not slip through as equal to 1.
    curve->SetControlPointAt(ZozVector4(1, 1, 0, std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_TRUE(curve->IsRational());
}

// Full multiplicity asks for the first and last knot to be repeated as often as the order. A
// Bezier vector also needs each inner knot repeated order - 1 times.
TEST_F(ZozNurbsCurveTest, MultiplicityAndBezierTable)
{
    struct Row
    {
        int order;
        int count;
        // An initializer_list only refers to its values. They live as long as the rows array
        // initialised from them, but would be gone if rows were copied into a container that
        // outlives it.
        std::initializer_list<double> knots;
        bool full;
        bool bezier;
    };
    // In the second row 0 appears three times where order 4 needs four. In the fourth the inner
    // knots 1, 1, 1.5 break the run of three, so the ends still qualify but the Bezier test fails.
    // In the fifth, order 3 would need 1 and 2 twice each. The last row gives three of the four
    // knots, so the fourth stays 0.
    const Row rows[] = {
        {4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, true, true},          {4, 4, {0, 0, 0, 0.5, 1, 1, 1, 1}, false, false},
        {4, 7, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, true, true}, {4, 7, {0, 0, 0, 0, 1, 1, 1.5, 2, 2, 2, 2}, true, false},
        {3, 5, {0, 0, 0, 1, 2, 3, 3, 3}, true, false},         {1, 3, {0, 1, 2}, true, false},
    };
    for (const Row& row : rows) {
        ZozNurbsCurve* curve = Curve(row.order, row.count, row.knots);
        EXPECT_EQ(curve->FullMultiplicity(), row.full) << row.order << " " << row.count;
        EXPECT_EQ(curve->IsBezier(), row.bezier) << row.order << " " << row.count;
    }
}

// The type arrives as a plain int, with 0 for open, 1 for closed and 2 for periodic.
TEST_F(ZozNurbsCurveTest, EvaluatorMapsIndicesByType)
{
    // Degree 1, three points, knots for a closed curve: the last span's second index is 3, mapped by type.
    double knots[] = {0, 1, 2, 3, 4, 5};
    // At u = 3.5 the two indices 2 and 3 weigh 0.5 each. If index 3 wraps to point 0 the result is
    // (30 + 10) / 2 = 20, and if it is held at the last point it is (30 + 30) / 2 = 30, so x alone
    // tells the mappings apart.
    ZozVector4 points[3] = {ZozVector4(10, 0, 0, 1), ZozVector4(20, 0, 0, 1), ZozVector4(30, 0, 0, 1)};
    ZozVector4 result;
    // Closed: index 3 becomes 0, so u = 3.5 blends point 2 and point 0.
    ZozNurbsCurveEvaluator::EvaluateCurvePoint(4, 3, 1, 1, 3.5, knots, points, result);
    EXPECT_NEAR(result[0], 20.0, 1e-12);
    // Periodic: 3 - 3 is 0 as well.
    ZozNurbsCurveEvaluator::EvaluateCurvePoint(4, 3, 2, 1, 3.5, knots, points, result);
    EXPECT_NEAR(result[0], 20.0, 1e-12);
    // Open: index 3 becomes the last point.
    ZozNurbsCurveEvaluator::EvaluateCurvePoint(4, 3, 0, 1, 3.5, knots, points, result);
    EXPECT_NEAR(result[0], 30.0, 1e-12);
    // A negative degree gives the marker.
    ZozNurbsCurveEvaluator::EvaluateCurvePoint(4, 3, 0, -1, 0.5, knots, points, result);
    // A weight of -1 marks a point that could not be evaluated, so a caller can tell it from a
    // real point at the origin.
    EXPECT_EQ(result[3], -1.0);
    EXPECT_EQ(result[0], 0.0);
}

TEST_F(ZozNurbsCurveTest, FindSpanOfOrderOneStaysInsideTheVector)
{
    // Order 1 with three points: four knots, and the search never reads a fifth.
    double knots[] = {0.0, 1.0, 2.0, 3.0};
    // With degree 0 a span is the interval that holds the parameter: 0.5 lies in [0, 1) and 1.5 in
    // [1, 2). A parameter past the last knot, such as 5.0, is held at 3.
    EXPECT_EQ(ZozNurbsCurveEvaluator::FindSpan(3, 0, 0.5, knots), 0);
    EXPECT_EQ(ZozNurbsCurveEvaluator::FindSpan(3, 0, 1.5, knots), 1);
    EXPECT_EQ(ZozNurbsCurveEvaluator::FindSpan(3, 0, 5.0, knots), 3);
    ZozNurbsCurve* curve = Curve(1, 3, {0, 1, 2, 3});
    ZozArray<ZozVector4> points;
    // Sampling has to cope with order 1 as well. The exact number of points is left open here.
    EXPECT_GT(curve->TessellateCurve(points, 2), 0);
}

// At u = 1.0, the very end of a clamped vector, the last basis function is exactly 1, which is
// what makes the curve end on its last control point.
TEST_F(ZozNurbsCurveTest, BasisAtTheLastSpanOfAnOpenCurve)
{
    double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    double basis[4] = {};
    ZozNurbsCurveEvaluator::GetBasisFunction(4, 0, 3, 4, 1.0, knots, basis);
    EXPECT_EQ(basis[3], 1.0);
    // A negative type does not qualify as open or closed.
    double other[4] = {};
    ZozNurbsCurveEvaluator::GetBasisFunction(4, -1, 3, 4, 1.0, knots, other);
    EXPECT_NE(other[3], 1.0);
}

// This overload returns a polyline that takes the curve's name, uses each sample once in order,
// and marks the last index as its end point.
TEST_F(ZozNurbsCurveTest, PolyLineNamedAsTheCurveWithOneEndPoint)
{
    ZozNurbsCurve* curve = Curve(4, 4, {0, 0, 0, 0, 1, 1, 1, 1});
    ZozLine* line = curve->TessellateCurve(4);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->GetName(), "curve");
    EXPECT_EQ(line->GetControlPointsCount(), 5);
    EXPECT_EQ(line->GetIndexArraySize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line->GetPointIndexAt(i), i);
    EXPECT_EQ(line->GetEndPointCount(), 1);
    EXPECT_EQ(line->GetEndPointAt(0), 4);
    ZozNurbsCurve* empty = ZozNurbsCurve::Create(mManager, "empty");
    // The object count is taken after the empty curve exists, so it shows that a failed
    // tessellation leaves no half-built line in the manager.
    const int before = mManager->GetObjectCount();
    EXPECT_EQ(empty->TessellateCurve(4), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), before);
}

// Copy carries the dimension, step, type, knots and points, but not the rational flag: the source
// was set to false and the copy still answers true.
TEST_F(ZozNurbsCurveTest, CopyKeepsRationalTrueAndCopiesKnots)
{
    // A closed curve of four points and order 4 has 4 + 4 + 1 = 9 knots. The list gives eight, so
    // the ninth stays 0 and is compared along with the others.
    ZozNurbsCurve* source = Curve(4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, ZozNurbsCurve::eClosed);
    source->SetRational(false);
    source->SetDimension(2);
    source->SetStep(7);
    ZozNurbsCurve* copy = ZozNurbsCurve::Create(mManager, "copy");
    copy->Copy(*source);
    EXPECT_TRUE(copy->GetRational());
    EXPECT_EQ(copy->GetDimension(), 2);
    EXPECT_EQ(copy->GetStep(), 7);
    EXPECT_EQ(copy->GetType(), ZozNurbsCurve::eClosed);
    EXPECT_EQ(copy->GetKnotCount(), source->GetKnotCount());
    for (int i = 0; i < copy->GetKnotCount(); ++i)
        EXPECT_EQ(copy->GetKnotVector()[i], source->GetKnotVector()[i]);
    EXPECT_EQ(copy->GetControlPointAt(3), source->GetControlPointAt(3));
}

// A refused call must change nothing at all: the type is checked along with the count, since
// storing it before the size test would leave a periodic curve with an open curve's knots.
TEST_F(ZozNurbsCurveTest, HostileSizesChangeNothing)
{
    ZozNurbsCurve* curve = Curve(4, 4, {0, 0, 0, 0, 1, 1, 1, 1});
    curve->InitControlPoints(-1, ZozNurbsCurve::eOpen);
    curve->InitControlPoints(2147483647, ZozNurbsCurve::ePeriodic);
    EXPECT_EQ(curve->GetControlPointsCount(), 4);
    EXPECT_EQ(curve->GetType(), ZozNurbsCurve::eOpen);
    // The knot count would be 4 + 2147483647, which does not fit in an int, so the order stays at
    // 4.
    curve->SetOrder(2147483647);
    EXPECT_EQ(curve->GetOrder(), 4);
    // An order changed after the vector was sized makes the sampling read nothing.
    curve->SetOrder(6);
    ZozArray<ZozVector4> points;
    EXPECT_EQ(curve->TessellateCurve(points, 4), 0);
    // Order 6 with four points would need 10 knots, and the vector still has 8. The multiplicity
    // test must notice this too and not read past the end.
    EXPECT_FALSE(curve->FullMultiplicity());
}

} // namespace
