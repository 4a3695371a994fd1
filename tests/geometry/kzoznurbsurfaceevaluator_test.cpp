/*
 * Checks the NURBS surface evaluator against results obtained another way: Bernstein polynomials
 * for a clamped patch, the curve evaluator for a knot vector with a doubled knot, and the known
 * blend of a uniform cubic for a closed direction. A SurfaceGrid supplies the control points,
 * weights and scratch space and receives the samples. The Evaluate helper configures the
 * evaluator, asks how many samples it will write, sizes the grid to fit and then evaluates.
 * Further tests cover low orders and configurations that must yield no points at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/geometry/surface_grid_fixture.h"
#include "zudavi/geometry/kzoznurbsurfaceevaluator.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zozweightedmapping.h"

using namespace zudavi;
using zudavi_test::SurfaceGrid;

namespace {

// Owns one evaluator and ends it with Destroy. It must not be copied, as each copy would destroy
// the same pointer.
struct Nurbs
{
    Nurbs(unsigned int uOrder, unsigned int vOrder) : mEvaluator(ZozNurbsSurfaceEvaluatorCreate(uOrder, vOrder)) {}
    ~Nurbs() { mEvaluator->Destroy(); }
    KZOZNURBSurfaceEvaluator* operator->() { return mEvaluator; }
    KZOZNURBSurfaceEvaluator* mEvaluator;
};

// Configures the evaluator as the geometry converter does, sizes the destinations and evaluates.
void Evaluate(KZOZNURBSurfaceEvaluator* e, SurfaceGrid& grid, std::vector<double>& uKnots, std::vector<double>& vKnots,
              unsigned int& x, unsigned int& y, ZozWeightedMapping* mapping = nullptr, unsigned int step = 4)
{
    e->SetEvaluationStepU(step);
    e->SetEvaluationStepV(step);
    e->SetSourceArray(grid.mPoints.data(), grid.mU, grid.mV);
    // Slots 1 and 2 take the u and v knots, slot 0 the weights and slot 5 the scratch buffer.
    e->SetAuxSourceArray(1, uKnots.data());
    e->SetAuxSourceArray(2, vKnots.data());
    e->SetAuxSourceArray(0, grid.mWeights.data());
    e->SetAuxSourceArray(5, grid.mScratch.data());
    // The counts follow from the steps, point counts and knots, so they are read after those are
    // set. Size reassigns the destination vectors and may move their storage, so their pointers
    // are taken after it.
    x = e->GetCurvePointCountX();
    y = e->GetCurvePointCountY();
    grid.Size(x, y);
    e->SetDestinationArray(grid.mPositions.data());
    e->SetDestinationNormalArray(grid.mNormals.data());
    e->EvaluateSurface(mapping);
}

// The cubic basis, for i from 0 to 3. With i = 1 and t = 0.5 it gives 3 x 0.5 x 0.25 = 0.375.
double Bernstein(int i, double t)
{
    const double c[4] = {1, 3, 3, 1};
    return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
}

TEST(KZOZNURBSurfaceEvaluatorTest, ClampedBicubicIsItsBezierPatch)
{
    // The height differs along u and v, so exchanging the two directions would show in z.
    SurfaceGrid grid(4, 4, [](int u, int v) { return double((u - 1) * (v + 2) * (u - 3)); });
    Nurbs e(4, 4);
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, grid.mClampedCubic, grid.mClampedCubic, x, y);
    // One span at step 4 gives four samples and a closing one at the end of the range.
    ASSERT_EQ(x, 5u);
    ASSERT_EQ(y, 5u);
    EXPECT_EQ(e->GetUSpanCount(), 1u);
    for (unsigned int j = 0; j < y; ++j)
        for (unsigned int i = 0; i < x; ++i) {
            const double s = std::min(i * 0.25, 1.0);
            const double t = std::min(j * 0.25, 1.0);
            double z = 0.0;
            // Index a walks the rows of the grid, the v direction, and so pairs with t; b walks
            // the columns and pairs with s.
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    z += Bernstein(a, t) * Bernstein(b, s) * grid.mPoints[(size_t(a) * 4 + b) * 4 + 2];
            const double* p = grid.Position(x, i, j);
            EXPECT_NEAR(p[0], 3.0 * s, 1e-7) << i << " " << j;
            EXPECT_NEAR(p[1], 3.0 * t, 1e-7);
            EXPECT_NEAR(p[2], z, 1e-6);
            // The fourth component keeps the marker written by Size: the evaluator leaves it
            // alone.
            EXPECT_EQ(p[3], -7.0);
        }
    // Exact derivatives: dx/ds = 3, dy/dt = 3, so the flat-in-xy normal's z is -9.
    EXPECT_NEAR(e->GetUDerivatives()[4 * (2 * x + 2)], 3.0, 1e-7);
    // The cross product ds x dt would have z = 3 x 3 = 9. The minus sign fixes the order as dt x
    // ds, and the magnitude shows that the normal is not scaled to unit length.
    EXPECT_NEAR(grid.Normal(x, 2, 2)[2], -9.0, 1e-6);
}

TEST(KZOZNURBSurfaceEvaluatorTest, UniformWeightsCancel)
{
    SurfaceGrid one(4, 4, [](int u, int v) { return double(u * v); });
    SurfaceGrid two(4, 4, [](int u, int v) { return double(u * v); });
    // A common weight multiplies both the weighted sum and its divisor, so positions and normals
    // must match those for weight 1.
    two.mWeights.assign(16, 2.0);
    Nurbs a(4, 4);
    Nurbs b(4, 4);
    unsigned int x = 0, y = 0;
    Evaluate(a.mEvaluator, one, one.mClampedCubic, one.mClampedCubic, x, y);
    Evaluate(b.mEvaluator, two, two.mClampedCubic, two.mClampedCubic, x, y);
    for (size_t i = 0; i < one.mPositions.size(); ++i) {
        EXPECT_NEAR(one.mPositions[i], two.mPositions[i], 1e-12);
        EXPECT_NEAR(one.mNormals[i], two.mNormals[i], 1e-12);
    }
}

TEST(KZOZNURBSurfaceEvaluatorTest, HeavierWeightPullsTheInterior)
{
    SurfaceGrid grid;
    grid.mWeights[size_t(1) * 4 + 1] = 5.0;
    Nurbs e(4, 4);
    unsigned int x = 0, y = 0;
    // Sized for 16 control points and 5 x 5 samples, the counts that this grid and step produce.
    ZozWeightedMapping mapping(16, 25);
    Evaluate(e.mEvaluator, grid, grid.mClampedCubic, grid.mClampedCubic, x, y, &mapping);
    // The centre moves from (1.5, 1.5) towards control point (1, 1).
    EXPECT_LT(grid.Position(x, 2, 2)[0], 1.5);
    EXPECT_LT(grid.Position(x, 2, 2)[1], 1.5);
    // Factors are basis x weight, not divided by W.
    const int p = int(2 * x + 2);
    // Sample 12 is the centre of the 5 x 5 result, and control point 5 is (1, 1), stored at 1 x 4
    // + 1.
    const int k = mapping.GetRelationIndex(ZozWeightedMapping::eDestination, p, 5);
    ASSERT_GE(k, 0);
    const double basis = Bernstein(1, 0.5) * Bernstein(1, 0.5);
    EXPECT_NEAR(mapping.GetRelation(ZozWeightedMapping::eDestination, p, k).mWeight, basis * 5.0, 1e-6);
    // The other weights are 1 and the basis functions sum to 1, so the extra weight of 4 brings
    // the sum to 1.5625.
    EXPECT_NEAR(mapping.GetRelationSum(ZozWeightedMapping::eDestination, p, false), 1.0 + basis * 4.0, 1e-6);
}

TEST(KZOZNURBSurfaceEvaluatorTest, DoubledInteriorKnotIsSkipped)
{
    SurfaceGrid grid(6, 4);
    // Six points of order 4 need ten knots. Between the clamped ends lie the intervals 0 to 1, 1
    // to 1 and 1 to 2; the empty one takes no samples, leaving 2 x 4 + 1 = 9.
    std::vector<double> u{0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    Nurbs e(4, 4);
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, u, grid.mClampedCubic, x, y);
    EXPECT_EQ(e->GetUSpanCount(), 2u);
    ASSERT_EQ(x, 9u);
    EXPECT_NEAR(grid.Position(x, 0, 0)[0], 0.0, 1e-9);
    EXPECT_NEAR(grid.Position(x, 8, 0)[0], 5.0, 1e-6);
    // Every sample agrees with the curve evaluator over the same knots, across the skipped interval.
    ZozVector4 row[6];
    for (int i = 0; i < 6; ++i)
        row[i] = ZozVector4(i, 0, 0, 1);
    // The last sample, at t = 2, is left out here and covered by the end point check above.
    // Samples 0 to 3 lie in the first span, and sample 4 starts the second at t = 1.
    for (unsigned int i = 0; i + 1 < x; ++i) {
        const double t = i < 4 ? i * 0.25 : 1.0 + (i - 4) * 0.25;
        ZozVector4 expected;
        ZozNurbsCurveEvaluator::EvaluateCurvePoint(6, 6, 0, 3, t, u.data(), row, expected);
        EXPECT_NEAR(grid.Position(x, i, 0)[0], expected[0], 1e-7) << i;
    }
}

TEST(KZOZNURBSurfaceEvaluatorTest, ClosedDirectionWrapsTheWindow)
{
    SurfaceGrid grid(5, 4);
    // Uniform knots for a periodic cubic of five points: 5 + 2 x 4 - 1 of them.
    std::vector<double> u;
    for (int i = 0; i < 12; ++i)
        u.push_back(i);
    Nurbs e(4, 4);
    // Set before Evaluate, because the counts read there depend on it. A closed direction gives 5
    // x 4 samples with no closing one, which would repeat the first.
    e->SetEvaluationModeU(1);
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, u, grid.mClampedCubic, x, y);
    EXPECT_EQ(e->GetUSpanCount(), 5u);
    ASSERT_EQ(x, 20u);
    // The last span's window is columns 4, 0, 1, 2: its first sample blends 4, 0, 1 as 1/6, 4/6, 1/6.
    EXPECT_NEAR(grid.Position(x, 16, 0)[0], (4.0 + 0.0 + 1.0) / 6.0, 1e-9);
    for (double value : grid.mPositions)
        EXPECT_FALSE(std::isnan(value));
}

TEST(KZOZNURBSurfaceEvaluatorTest, LowOrdersReadNoKnotPastTheVector)
{
    struct Row
    {
        unsigned int order;
        unsigned int count;
    };
    const Row rows[] = {{2, 2}, {2, 3}, {3, 3}, {3, 5}, {1, 3}};
    for (const Row& row : rows) {
        SurfaceGrid grid(row.count, row.count);
        // Exactly N + k knots, clamped: ASan sees any read past them.
        std::vector<double> knots;
        // For order 3 and five points the knots are 0, 0, 0, 1/3, 2/3, 1, 1, 1.
        for (unsigned int i = 0; i < row.count + row.order; ++i)
            knots.push_back(
                i < row.order ? 0.0 : (i >= row.count ? 1.0 : double(i - row.order + 1) / (row.count - row.order + 1)));
        Nurbs e(row.order, row.order);
        unsigned int x = 0, y = 0;
        Evaluate(e.mEvaluator, grid, knots, knots, x, y);
        EXPECT_GT(x, 0u) << row.order << " " << row.count;
        EXPECT_NEAR(grid.Position(x, 0, 0)[0], 0.0, 1e-9);
        // A clamped vector ends on the last control point, whose x is count - 1.
        EXPECT_NEAR(grid.Position(x, x - 1, 0)[0], row.count - 1.0, 1e-6) << row.order << " " << row.count;
    }
}

TEST(KZOZNURBSurfaceEvaluatorTest, UnevaluableConfigurationsGiveNoPoints)
{
    struct Row
    {
        unsigned int order;
        unsigned int count;
        bool knots;
    };
    // In turn: an order above 4, fewer points than the order, no points, order 0, and no knot
    // vector.
    const Row rows[] = {{5, 6, true}, {4, 3, true}, {4, 0, true}, {0, 4, true}, {4, 4, false}};
    for (const Row& row : rows) {
        // The row without points still gets a grid one column wide, so that its arrays are not
        // empty.
        SurfaceGrid grid(row.count ? row.count : 1, 4);
        std::vector<double> knots(size_t(row.count + row.order + 1), 0.0);
        for (size_t i = 0; i < knots.size(); ++i)
            knots[i] = double(i);
        // The v direction stays a valid clamped cubic, so the zero count comes from u alone.
        Nurbs e(row.order, 4);
        e->SetSourceArray(grid.mPoints.data(), row.count, 4);
        e->SetAuxSourceArray(1, row.knots ? knots.data() : nullptr);
        e->SetAuxSourceArray(2, grid.mClampedCubic.data());
        EXPECT_EQ(e->GetCurvePointCountX(), 0u) << row.order << " " << row.count;
        e->SetAuxSourceArray(0, grid.mWeights.data());
        e->SetAuxSourceArray(5, grid.mScratch.data());
        // Both destinations share this buffer, so a write of either positions or normals would
        // disturb the marker.
        std::vector<double> untouched(64, -7.0);
        e->SetDestinationArray(untouched.data());
        e->SetDestinationNormalArray(untouched.data());
        e->EvaluateSurface(nullptr);
        for (double value : untouched)
            EXPECT_EQ(value, -7.0);
    }
    // A vector without any interval longer than 1e-8 has no span.
    SurfaceGrid grid;
    std::vector<double> flat(8, 0.5);
    Nurbs e(4, 4);
    // Nonzero at first, so that the 0 below must come from the evaluator.
    unsigned int x = 9, y = 9;
    Evaluate(e.mEvaluator, grid, flat, grid.mClampedCubic, x, y);
    EXPECT_EQ(x, 0u);
}

TEST(KZOZNURBSurfaceEvaluatorTest, NumberOfSpans)
{
    double knots[] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    // Order 4 over ten knots searches from index 3 to index 6 and finds two intervals with length.
    // With six knots the range would end at index 2, before it starts, so there is no span.
    EXPECT_EQ(KZOZNURBSurfaceEvaluator::Find_Number_Of_Span(knots, 10, 4), 2u);
    EXPECT_EQ(KZOZNURBSurfaceEvaluator::Find_Number_Of_Span(knots, 6, 4), 0u);
}

} // namespace
