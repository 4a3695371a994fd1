/*
 * Checks the evaluator that turns a grid of control points into surface positions, derivatives and
 * normals. The curve type sets how many points a segment uses and how far the window moves to the
 * next segment; together with the step and the open or closed mode this gives the sample count.
 * The source array must be set first, the sample counts read next, and the destination arrays
 * sized and set before evaluation. A weighted mapping can be filled along the way to record which
 * control points went into each sample.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/surface_grid_fixture.h"
#include "zudavi/geometry/zozsurfaceevaluator.h"
#include "zudavi/geometry/zozweightedmapping.h"

using namespace zudavi;
using zudavi_test::SurfaceGrid;

namespace {

// Owns an evaluator for the length of a test and destroys it through the library's own call. It
// must not be copied, since both copies would destroy the same object.
struct Evaluator
{
    explicit Evaluator(ZozSurfaceEvaluator* evaluator) : mEvaluator(evaluator) {}
    ~Evaluator() { ZozSurfaceEvaluator::Destroy(mEvaluator); }
    ZozSurfaceEvaluator* operator->() { return mEvaluator; }
    ZozSurfaceEvaluator* mEvaluator;
};

// Configures, sizes and evaluates; answers the sample count per direction.
void Evaluate(ZozSurfaceEvaluator* evaluator, SurfaceGrid& grid, unsigned int& x, unsigned int& y,
              ZozWeightedMapping* mapping = nullptr)
{
    // The counts are 0 until the source is known, and grid.Size has to come before data() is
    // taken, because resizing a vector may move its storage.
    evaluator->SetSourceArray(grid.mPoints.data(), grid.mU, grid.mV);
    x = evaluator->GetCurvePointCountX();
    y = evaluator->GetCurvePointCountY();
    grid.Size(x, y);
    evaluator->SetDestinationArray(grid.mPositions.data());
    evaluator->SetDestinationNormalArray(grid.mNormals.data());
    evaluator->EvaluateSurface(mapping);
}

// The after step is how many control points lie between the starts of two segments. Types 0 and 1
// share an end point between segments, so they move by order - 1, which is 3 and 2; the others
// move by 1.
TEST(ZozSurfaceEvaluatorTest, TypesSetOrdersAndAfterSteps)
{
    struct Row
    {
        int type;
        unsigned int order;
        unsigned int after;
    };
    const Row rows[] = {{0, 4, 3}, {1, 3, 2}, {2, 4, 1}, {3, 4, 1}, {4, 2, 1}};
    for (const Row& row : rows) {
        Evaluator e(ZozSurfaceEvaluatorCreate());
        SetSurfaceCurveTypeU(e.mEvaluator, row.type);
        SetSurfaceCurveTypeV(e.mEvaluator, row.type);
        EXPECT_EQ(e->GetOrderU(), row.order) << row.type;
        EXPECT_EQ(e->GetAfterStepV(), row.after) << row.type;
        EXPECT_EQ(e->GetEvaluationStepU(), 4u);
    }
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBezier, ZozPatch::eLinear));
    // Types outside the table are ignored, so the order and after step of the earlier type stay.
    SetSurfaceCurveTypeU(e.mEvaluator, 5);
    SetSurfaceCurveTypeU(e.mEvaluator, -1);
    EXPECT_EQ(e->GetOrderU(), 4u);
    EXPECT_EQ(e->GetAfterStepU(), 3u);
    EXPECT_EQ(e->GetOrderV(), 2u);
    // A step of 0 is raised to 1, since a segment needs at least one sample.
    e->SetEvaluationStepU(0);
    EXPECT_EQ(e->GetEvaluationStepU(), 1u);
}

// A segment gets step * after step samples, and an open direction adds one for its end. Seven
// Bezier points with step 2 make two segments of 2 * 3 samples, so 12 + 1 = 13. A closed B-spline
// of six points has six segments of 4 and no extra end, so 24. Three points are too few for one
// B-spline segment and give 0.
TEST(ZozSurfaceEvaluatorTest, PointCounts)
{
    struct Row
    {
        ZozPatch::EType type;
        unsigned int count;
        // The evaluation mode, 0 for open and 1 for closed.
        int mode;
        unsigned int step;
        unsigned int expected;
    };
    const Row rows[] = {
        {ZozPatch::eBezier, 4, 0, 4, 13}, {ZozPatch::eBSpline, 4, 0, 4, 5},       {ZozPatch::eBSpline, 6, 1, 4, 24},
        {ZozPatch::eBezier, 7, 0, 2, 13}, {ZozPatch::eLinear, 3, 0, 1, 3},        {ZozPatch::eBSpline, 3, 0, 4, 0},
        {ZozPatch::eBSpline, 0, 0, 4, 0}, {ZozPatch::eBezierQuadric, 5, 0, 1, 5},
    };
    for (const Row& row : rows) {
        Evaluator e(ZozGeneralUniformSurfaceCreate(row.type, row.type));
        e->SetEvaluationModeU(row.mode);
        e->SetEvaluationStepU(row.step);
        // The count depends on the grid size alone, so no points are needed.
        e->SetSourceArray(nullptr, row.count, row.count);
        EXPECT_EQ(e->GetCurvePointCountX(), row.expected) << row.type << " " << row.count;
    }
    // Orders above 4 and a zero advance cannot be evaluated.
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBSpline, ZozPatch::eBSpline));
    e->SetSourceArray(nullptr, 8, 8);
    e->SetOrderU(5);
    EXPECT_EQ(e->GetCurvePointCountX(), 0u);
    e->SetAfterStepV(0);
    EXPECT_EQ(e->GetCurvePointCountY(), 0u);
}

// One Bezier segment with step 4 has 4 * 3 = 12 intervals, so samples 0 and 12 are the ends of the
// patch.
TEST(ZozSurfaceEvaluatorTest, BezierPatchHitsItsCornersAndScalesDerivatives)
{
    SurfaceGrid grid(4, 4, [](int u, int v) { return double(u * v); });
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBezier, ZozPatch::eBezier));
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, x, y);
    ASSERT_EQ(x, 13u);
    ASSERT_EQ(y, 13u);
    const unsigned int corners[4][2] = {{0, 0}, {12, 0}, {0, 12}, {12, 12}};
    for (const auto& c : corners) {
        const double* p = grid.Position(x, c[0], c[1]);
        // Integer division turns sample 12 into 3, the x of the last control point, and sample 0
        // into 0.
        EXPECT_NEAR(p[0], c[0] / 4, 1e-12);
        EXPECT_NEAR(p[1], c[1] / 4, 1e-12);
        EXPECT_EQ(p[3], -7.0) << "the fourth double is left alone";
    }
    // The centre (t = 0.5 both ways) of a bilinear height: linear precision.
    const double* centre = grid.Position(x, 6, 6);
    // Sample 6 of 12 is t = 0.5, where x and y are both 1.5 and the height is 1.5 * 1.5 = 2.25.
    EXPECT_NEAR(centre[0], 1.5, 1e-12);
    EXPECT_NEAR(centre[2], 2.25, 1e-12);
    // dx/dt is 3 over the patch, scaled by 0.5 / S with S = 12.
    const double* du = e->GetUDerivatives();
    ASSERT_NE(du, nullptr);
    // Samples lie row by row with four doubles each, so the centre starts at 4 * (6 * x + 6). The
    // value is 3 * 0.5 / 12 = 0.125.
    EXPECT_NEAR(du[4 * (6 * x + 6)], 3.0 * 0.5 / 12.0, 1e-12);
}

// The order of the cross product decides which way the normals point. With du along x and dv along
// y, both 0.125 long, dv cross du has z = -(0.125 * 0.125), so the sign and the missing
// normalisation are both checked.
TEST(ZozSurfaceEvaluatorTest, NormalIsDvCrossDuUnnormalised)
{
    SurfaceGrid grid;
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBSpline, ZozPatch::eBSpline));
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, x, y);
    ASSERT_EQ(x, 5u);
    // Uniform B-spline over x = u: x runs from 1 to 2 with derivative 1, scaled by 0.5 / 4.
    EXPECT_NEAR(grid.Position(x, 0, 0)[0], 1.0, 1e-12);
    EXPECT_NEAR(grid.Position(x, 4, 4)[1], 2.0, 1e-12);
    const double* n = grid.Normal(x, 2, 2);
    EXPECT_NEAR(n[0], 0.0, 1e-15);
    EXPECT_NEAR(n[2], -(0.125 * 0.125), 1e-15);
}

// Where a whole edge shrinks to one point the derivative along it is zero, and a cross product
// would give no direction. The edge is treated as a cap, and its samples share one normal.
TEST(ZozSurfaceEvaluatorTest, CollapsedRowGivesOneCapNormal)
{
    SurfaceGrid grid;
    for (int u = 0; u < 4; ++u) {
        // Each point takes four doubles. This puts the four points of the first row at x = 1.5, y
        // = 0.
        grid.mPoints[size_t(u) * 4] = 1.5;
        grid.mPoints[size_t(u) * 4 + 1] = 0.0;
    }
    // The second row gets x = 0.75, 1.25, 1.75 and 2.25, so the surface fans out from the
    // collapsed point.
    for (int u = 0; u < 4; ++u)
        grid.mPoints[(4 + size_t(u)) * 4] = 1.5 + 0.5 * (u - 1.5);
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBezier, ZozPatch::eBezier));
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, x, y);
    EXPECT_TRUE(e->GetBottomCapV());
    EXPECT_FALSE(e->GetTopCapV());
    EXPECT_FALSE(e->GetBottomCapU());
    const double* first = grid.Normal(x, 0, 0);
    EXPECT_NE(first[2], 0.0);
    // The comparison is exact: the cap normal is one value given to the whole edge, not one worked
    // out for each sample.
    for (unsigned int i = 1; i < x; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid.Normal(x, i, 0)[c], first[c]) << i;
}

TEST(ZozSurfaceEvaluatorTest, SingleColumnOrRowCapsWithoutReadingOutside)
{
    // One column: both V caps; the U cap tests have no second column and read none.
    SurfaceGrid column(1, 3);
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eLinear, ZozPatch::eLinear));
    e->SetSourceArray(column.mPoints.data(), 1, 3);
    // The caps are read straight after SetSourceArray, with no evaluation in between. In a grid
    // one column wide each row is a single point, so both ends in V count as collapsed; the second
    // grid shows the same for U.
    EXPECT_TRUE(e->GetBottomCapV());
    EXPECT_TRUE(e->GetTopCapV());
    SurfaceGrid row(3, 1);
    e->SetSourceArray(row.mPoints.data(), 3, 1);
    EXPECT_TRUE(e->GetBottomCapU());
    EXPECT_TRUE(e->GetTopCapU());
}

// A closed direction has as many segments as columns, 6 * 4 = 24 samples. V stays open and has 4 +
// 1 = 5.
TEST(ZozSurfaceEvaluatorTest, ClosedDirectionWrapsToTheFirstColumns)
{
    SurfaceGrid grid(6, 4);
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBSpline, ZozPatch::eBSpline));
    e->SetEvaluationModeU(1);
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, x, y);
    ASSERT_EQ(x, 24u);
    ASSERT_EQ(y, 5u);
    // The last segment starts at column 5 and wraps to 0, 1, 2: its first sample blends 5, 0, 1 as 1/6, 4/6, 1/6.
    EXPECT_NEAR(grid.Position(x, 20, 0)[0], (5.0 + 4.0 * 0.0 + 1.0) / 6.0, 1e-12);
    for (double value : grid.mPositions)
        EXPECT_EQ(std::isnan(value), false);
}

// The mapping ties source control points to destination samples, and a relation's weight is the
// product of the U and V factors.
TEST(ZozSurfaceEvaluatorTest, MappingRecordsTheWindowWithBijFactors)
{
    SurfaceGrid grid;
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBezier, ZozPatch::eBezier));
    e->SetEvaluationStepU(1);
    e->SetEvaluationStepV(1);
    // The mapping needs the number of samples when it is built, so the source is set here once
    // before Evaluate sets it again. Step 1 gives 1 * 3 + 1 = 4 samples per direction.
    e->SetSourceArray(grid.mPoints.data(), 4, 4);
    unsigned int x = e->GetCurvePointCountX();
    unsigned int y = e->GetCurvePointCountY();
    ASSERT_EQ(x, 4u);
    ZozWeightedMapping mapping(16, int(x * y));
    Evaluate(e.mEvaluator, grid, x, y, &mapping);
    // Sample 0 sits on control point 0 alone; zero factors add nothing.
    EXPECT_EQ(mapping.GetRelationCount(ZozWeightedMapping::eDestination, 0), 1);
    EXPECT_EQ(mapping.GetRelation(ZozWeightedMapping::eDestination, 0, 0).mIndex, 0);
    EXPECT_NEAR(mapping.GetRelation(ZozWeightedMapping::eDestination, 0, 0).mWeight, 1.0, 1e-12);
    // Sample (1, 1) at t = 1/3: all 16 points, factors summing to 1.
    const int p = int(x) + 1;
    EXPECT_EQ(mapping.GetRelationCount(ZozWeightedMapping::eDestination, p), 16);
    EXPECT_NEAR(mapping.GetRelationSum(ZozWeightedMapping::eDestination, p, false), 1.0, 1e-12);
    // The first cubic Bezier factor at t = 1/3 is (2/3) cubed, or 8/27. Control point 0 takes it
    // in both directions, hence b0 * b0.
    const double b0 = 8.0 / 27.0;
    const int k = mapping.GetRelationIndex(ZozWeightedMapping::eDestination, p, 0);
    // Stops the test before a negative result is used as a relation index.
    ASSERT_GE(k, 0);
    EXPECT_NEAR(mapping.GetRelation(ZozWeightedMapping::eDestination, p, k).mWeight, b0 * b0, 1e-12);
}

// Three points per direction are too few for a B-spline segment, so the counts are 0.
TEST(ZozSurfaceEvaluatorTest, NothingIsEvaluatedWithoutAGrid)
{
    SurfaceGrid grid(3, 3);
    Evaluator e(ZozGeneralUniformSurfaceCreate(ZozPatch::eBSpline, ZozPatch::eBSpline));
    unsigned int x = 0, y = 0;
    Evaluate(e.mEvaluator, grid, x, y);
    EXPECT_EQ(x, 0u);
    // Evaluating must then write nothing. The marker value -7 would be overwritten by even a
    // single sample.
    std::vector<double> untouched(16, -7.0);
    e->SetDestinationArray(untouched.data());
    e->SetDestinationNormalArray(untouched.data());
    e->EvaluateSurface(nullptr);
    for (double value : untouched)
        EXPECT_EQ(value, -7.0);
}

// Setting a tension replaces the blending of the U direction, so an evaluator made as linear gives
// the cardinal result at tension 1.
TEST(ZozSurfaceEvaluatorTest, TensionOneIsTheCardinalMatrix)
{
    SurfaceGrid grid(4, 4, [](int u, int v) { return double(u * u + v); });
    Evaluator cardinal(ZozGeneralUniformSurfaceCreate(ZozPatch::eCardinal, ZozPatch::eCardinal));
    Evaluator tension(ZozGeneralUniformSurfaceCreate(ZozPatch::eLinear, ZozPatch::eCardinal));
    tension->SetSurfaceTensionU(1.0);
    unsigned int x = 0, y = 0;
    Evaluate(cardinal.mEvaluator, grid, x, y);
    // Kept as a copy, because the second evaluation writes into the same grid.
    const std::vector<double> expected = grid.mPositions;
    Evaluate(tension.mEvaluator, grid, x, y);
    // Equal sizes already show that the tension changed the window: four linear points would give
    // 3 * 4 + 1 = 13 samples in U, and the cardinal type gives 5.
    ASSERT_EQ(expected.size(), grid.mPositions.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(grid.mPositions[i], expected[i], 1e-12);
}

} // namespace
