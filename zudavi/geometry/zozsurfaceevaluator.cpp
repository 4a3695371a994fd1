/*
 * Evaluates a surface from a grid of control points into positions, normals and, on request, the
 * weight of the control points in each sample. The curve type or tension setters fill a 4x4 matrix
 * per direction; EvaluateSurface turns these into basis and product tables when they are out of
 * date, then combines sixteen control points per sample. Normals are cross products of the two
 * derivatives, replaced along borders that collapse to a point. Points are four doubles wide, of
 * which the first three are used. Source and both destinations must be set before evaluating.
 */
#include "zudavi/geometry/zozsurfaceevaluator.h"

#include <cmath>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/geometry/zozweightedmapping.h"

namespace zudavi {

namespace {

// Rows are the control points of a segment, columns the coefficients of t^3, t^2, t, 1.
const double kPatchMatrices[5][16] = {
    {-1.0, 3.0, -3.0, 1.0, 3.0, -6.0, 3.0, 0.0, -3.0, 3.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0},
    {0.0, 1.0, -2.0, 1.0, 0.0, -2.0, 2.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {-0.5, 1.0, -0.5, 0.0, 1.5, -2.5, 0.0, 1.0, -1.5, 2.0, 0.5, 0.0, 0.5, -0.5, 0.0, 0.0},
    {-1.0 / 6.0, 0.5, -0.5, 1.0 / 6.0, 0.5, -1.0, 0.0, 2.0 / 3.0, -0.5, 0.5, 0.5, 1.0 / 6.0, 1.0 / 6.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, -1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
};
// Both arrays are indexed by curve type, like the matrices. The order is the number of control
// points a segment needs, the after step how far the next segment moves on: type 0 uses points 0
// to 3 and then 3 to 6, sharing point 3, while type 3 uses 0 to 3 and then 1 to 4.
const unsigned int kPatchOrders[5] = {4, 3, 4, 4, 2};
const unsigned int kPatchAfterSteps[5] = {3, 2, 1, 1, 1};

// Builds a cubic matrix in the same layout as kPatchMatrices. At t = 0 the weights are 0, 1, 0, 0
// and at t = 1 they are 0, 0, 1, 0, so the curve passes through its two middle points whatever the
// tension. A tension of 1 gives s = 0.5 and the first row -0.5, 1, -0.5, 0, which is the matrix of
// type 2.
void CardinalMatrix(double tension, double* m)
{
    const double s = tension / 2.0;
    const double rows[16] = {-s,      2.0 * s,       -s, 0.0, 2.0 - s, s - 3.0, 0.0, 1.0,
                             s - 2.0, 3.0 - 2.0 * s, s,  0.0, s,       -s,      0.0, 0.0};
    for (int i = 0; i < 16; ++i)
        m[i] = rows[i];
}

// Sum of |p(k + 1) - p(k)| along a row or column of the source, per component, all below 1e-8.
bool Collapsed(const double* source, unsigned int first, unsigned int stride, unsigned int count)
{
    // Adding up the lengths of the steps, not comparing the ends, keeps a closed loop from
    // counting as collapsed. A run of one point has no steps and does count. The fourth component
    // is ignored.
    double sum[3] = {0.0, 0.0, 0.0};
    for (unsigned int k = 0; k + 1 < count; ++k) {
        const double* a = source + 4 * (uint64_t(first) + uint64_t(k) * stride);
        const double* b = a + 4 * uint64_t(stride);
        for (int c = 0; c < 3; ++c)
            sum[c] += std::fabs(b[c] - a[c]);
    }
    return sum[0] < 1e-8 && sum[1] < 1e-8 && sum[2] < 1e-8;
}

void Cross(const double* a, const double* b, double* out)
{
    // Computed into locals first, so that out may be the same array as a or b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace

void ZozSurfaceEvaluator::Destroy(ZozSurfaceEvaluator* evaluator)
{
    if (!evaluator)
        return;
    // Destructor and release are separate steps because the evaluator comes from ZozNew, not from
    // the new operator.
    evaluator->~ZozSurfaceEvaluator();
    ZozFree(evaluator);
}

ZozSurfaceEvaluator* ZozSurfaceEvaluatorCreate()
{
    return ZozNew<ZozSurfaceEvaluator>();
}

ZozSurfaceEvaluator* ZozGeneralUniformSurfaceCreate(ZozPatch::EType uType, ZozPatch::EType vType)
{
    // If creation fails, the two setters ignore the null evaluator and null is returned.
    ZozSurfaceEvaluator* evaluator = ZozSurfaceEvaluatorCreate();
    SetSurfaceCurveTypeU(evaluator, uType);
    SetSurfaceCurveTypeV(evaluator, vType);
    return evaluator;
}

void SetSurfaceCurveTypeU(ZozSurfaceEvaluator* evaluator, int type)
{
    if (!evaluator || type < 0 || type > 4)
        return;
    evaluator->Set_U_Blending_Parameters(kPatchMatrices[type]);
    evaluator->SetOrderU(kPatchOrders[type]);
    evaluator->SetAfterStepU(kPatchAfterSteps[type]);
    // Choosing a type also puts the step back to 4, so a caller wanting another step must set it
    // after the type.
    evaluator->SetEvaluationStepU(4);
}

void SetSurfaceCurveTypeV(ZozSurfaceEvaluator* evaluator, int type)
{
    if (!evaluator || type < 0 || type > 4)
        return;
    evaluator->Set_V_Blending_Parameters(kPatchMatrices[type]);
    evaluator->SetOrderV(kPatchOrders[type]);
    evaluator->SetAfterStepV(kPatchAfterSteps[type]);
    evaluator->SetEvaluationStepV(4);
}

// Differentiates each row: a, b, c, d becomes 3a, 2b, c, the coefficients of t^2, t and 1. The
// first row of type 0, -1, 3, -3, 1, gives -3, 6, -3. The result has three columns per row, hence
// the different stride.
void ZozSurfaceEvaluator::DerivativeOf(const double* matrix, double* derivative)
{
    for (int k = 0; k < 4; ++k) {
        derivative[3 * k] = 3.0 * matrix[4 * k];
        derivative[3 * k + 1] = 2.0 * matrix[4 * k + 1];
        derivative[3 * k + 2] = matrix[4 * k + 2];
    }
}

void ZozSurfaceEvaluator::SetEvaluationModeU(int mode)
{
    // Open or closed changes the number of segments, and a count of 0 makes GetCurvePointCountX
    // compute it anew. The tables do not depend on the mode.
    mModeU = mode;
    mCountX = 0;
}

void ZozSurfaceEvaluator::SetEvaluationModeV(int mode)
{
    mModeV = mode;
    mCountY = 0;
}

void ZozSurfaceEvaluator::SetOrderU(unsigned int order)
{
    // The order changes the segment count but not the basis tables, so these are not marked for
    // rebuilding.
    mOrderU = order;
    mCountX = 0;
}

void ZozSurfaceEvaluator::SetOrderV(unsigned int order)
{
    mOrderV = order;
    mCountY = 0;
}

void ZozSurfaceEvaluator::SetEvaluationStepU(unsigned int step)
{
    // A step of 0 would leave a segment without samples and the tables without an increment, so 1
    // is the least.
    mStepU = step == 0 ? 1 : step;
    mTablesDirty = 1;
    mCountX = 0;
}

void ZozSurfaceEvaluator::SetEvaluationStepV(unsigned int step)
{
    mStepV = step == 0 ? 1 : step;
    mTablesDirty = 1;
    mCountY = 0;
}

void ZozSurfaceEvaluator::SetAfterStepU(unsigned int step)
{
    // Unlike the evaluation step, 0 is kept here; Segments then reports nothing to evaluate.
    mAfterStepU = step;
    mTablesDirty = 1;
    mCountX = 0;
}

void ZozSurfaceEvaluator::SetAfterStepV(unsigned int step)
{
    mAfterStepV = step;
    mTablesDirty = 1;
    mCountY = 0;
}

void ZozSurfaceEvaluator::SetSurfaceTensionU(double tension)
{
    mTensionU = tension;
    // Matrix, derivative, order and after step must change together, since a tension curve takes
    // four points and moves on by one.
    CardinalMatrix(tension, mBlendU);
    DerivativeOf(mBlendU, mDerivU);
    mOrderU = 4;
    mAfterStepU = 1;
    mTablesDirty = 1;
    mCountX = 0;
}

void ZozSurfaceEvaluator::SetSurfaceTensionV(double tension)
{
    mTensionV = tension;
    CardinalMatrix(tension, mBlendV);
    DerivativeOf(mBlendV, mDerivV);
    mOrderV = 4;
    mAfterStepV = 1;
    mTablesDirty = 1;
    mCountY = 0;
}

void ZozSurfaceEvaluator::Set_U_Blending_Parameters(const double* matrix)
{
    for (int i = 0; i < 16; ++i)
        mBlendU[i] = matrix[i];
    // The derivative rows are derived at once, so positions and tangents stay in agreement. The
    // sample count is not reset, as it does not depend on the matrix.
    DerivativeOf(mBlendU, mDerivU);
    mTablesDirty = 1;
}

void ZozSurfaceEvaluator::Set_V_Blending_Parameters(const double* matrix)
{
    for (int i = 0; i < 16; ++i)
        mBlendV[i] = matrix[i];
    DerivativeOf(mBlendV, mDerivV);
    mTablesDirty = 1;
}

void ZozSurfaceEvaluator::SetSourceArray(double* source, unsigned int uCount, unsigned int vCount)
{
    // The pointer is kept and read again at evaluation, so the array must outlive its use. If its
    // points are changed in place, calling this again makes the collapsed borders be tested
    // afresh.
    mSource = source;
    mSourceCountU = uCount;
    mSourceCountV = vCount;
    mCountX = 0;
    mCountY = 0;
    mCapsDirty = 1;
}

void ZozSurfaceEvaluator::SetAuxSourceArray(int, double*) {}

uint64_t ZozSurfaceEvaluator::Segments(unsigned int count, unsigned int order, unsigned int afterStep,
                                       bool closed) const
{
    // The evaluation combines four control points per direction: higher orders, fewer points than the order
    // and a zero advance cannot be evaluated.
    if (order > 4 || order == 0 || count == 0 || count < order || afterStep == 0)
        return 0;
    // With 6 points, order 4 and an after step of 1, an open curve has 2 / 1 + 1 = 3 segments.
    // Closed, it has 2 + 4 = 6, one starting at each point, with the last ones wrapping round to
    // the first points.
    return uint64_t((count - order) / afterStep) + (closed ? order : 1);
}

uint64_t ZozSurfaceEvaluator::PointCount(unsigned int count, unsigned int order, unsigned int step,
                                         unsigned int afterStep, bool closed) const
{
    uint64_t segments = Segments(count, order, afterStep, closed);
    if (segments == 0)
        return 0;
    // Neighbouring segments share their border sample, so just an open curve adds a final one.
    // Type 0 with 7 points and step 4 has 2 segments of 4 * 3 = 12 samples, 25 in all. A result
    // over the limit becomes 0, which callers treat as no grid.
    uint64_t points = segments * (uint64_t(step) * afterStep) + (closed ? 0 : 1);
    return points > kMaxSamples ? 0 : points;
}

unsigned int ZozSurfaceEvaluator::GetCurvePointCountX()
{
    // Zero stands both for not yet computed and for not evaluable, so an invalid setup is simply
    // tested again on the next call.
    if (mCountX == 0)
        mCountX = unsigned(PointCount(mSourceCountU, mOrderU, mStepU, mAfterStepU, Closed(mModeU)));
    return mCountX;
}

unsigned int ZozSurfaceEvaluator::GetCurvePointCountY()
{
    if (mCountY == 0)
        mCountY = unsigned(PointCount(mSourceCountV, mOrderV, mStepV, mAfterStepV, Closed(mModeV)));
    return mCountY;
}

void ZozSurfaceEvaluator::BasisTable(const double* blend, const double* derivative, unsigned int steps,
                                     std::vector<double>& basis, std::vector<double>& dBasis, int& size)
{
    // One row more than steps, so that both t = 0 and t = 1 are present; the last row serves the
    // final sample of an open curve.
    const uint64_t rows = uint64_t(steps) + 1;
    if (steps == 0 || rows > kMaxSamples) {
        basis.clear();
        dBasis.clear();
        size = 0;
        return;
    }
    basis.assign(rows * 4, 0.0);
    dBasis.assign(rows * 4, 0.0);
    const double increment = 1.0 / steps;
    double t = 0.0;
    for (uint64_t i = 0; i < rows; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double* m = blend + 4 * k;
            const double* d = derivative + 3 * k;
            // Horner form of the cubic for control point k: a, b, c, d is evaluated as ((a t + b)
            // t + c) t + d.
            basis[i * 4 + k] = ((m[0] * t + m[1]) * t + m[2]) * t + m[3];
            dBasis[i * 4 + k] = (d[0] * t + d[1]) * t + d[2];
        }
        t += increment;
    }
    size = int(rows * 4);
}

void ZozSurfaceEvaluator::SetBiTable()
{
    // The number of steps covers a whole segment, step times after step, the same product that
    // PointCount uses.
    BasisTable(mBlendU, mDerivU, mStepU * mAfterStepU, mBi, mdBi, mBiSize);
}

void ZozSurfaceEvaluator::SetBjTable()
{
    BasisTable(mBlendV, mDerivV, mStepV * mAfterStepV, mBj, mdBj, mBjSize);
}

namespace {

// (rows of Bj) x (rows of Bi) x 16 products a x 4 + b, scaled; false when a table is missing or too large.
bool ProductTable(const std::vector<double>& vTable, const std::vector<double>& uTable, double scale,
                  std::vector<double>& out, int& size)
{
    out.clear();
    size = 0;
    if (vTable.empty() || uTable.empty())
        return false;
    const uint64_t rowsV = vTable.size() / 4;
    const uint64_t rowsU = uTable.size() / 4;
    // A table that would be too large stays empty, and the evaluation then stops at its size
    // checks without writing samples.
    if (rowsV * rowsU > ZozSurfaceEvaluator::kMaxSamples)
        return false;
    out.resize(rowsV * rowsU * 16);
    double* cell = out.data();
    for (uint64_t j = 0; j < rowsV; ++j)
        for (uint64_t i = 0; i < rowsU; ++i, cell += 16)
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    cell[4 * a + b] = vTable[j * 4 + a] * uTable[i * 4 + b] * scale;
    // The reported size is capped to fit an int; the vector itself holds the full table.
    size = int(rowsV * rowsU * 16 > INT32_MAX ? INT32_MAX : rowsV * rowsU * 16);
    return true;
}

} // namespace

void ZozSurfaceEvaluator::SetBijTable()
{
    ProductTable(mBj, mBi, 1.0, mBij, mBijSize);
}

void ZozSurfaceEvaluator::SetBdijTable()
{
    int size = 0;
    // The scale is 0.5 divided by the samples per segment. With step 4 and after step 3 this is
    // 0.5 / 12 = 1 / 24, so tangents shrink as the sampling gets finer and the normals built from
    // them do too.
    const double s = double(mStepU) * mAfterStepU;
    ProductTable(mBj, mdBi, s > 0.0 ? 0.5 / s : 0.0, mBdij, size);
}

void ZozSurfaceEvaluator::SetBidjTable()
{
    int size = 0;
    const double s = double(mStepV) * mAfterStepV;
    ProductTable(mdBj, mBi, s > 0.0 ? 0.5 / s : 0.0, mBidj, size);
}

void ZozSurfaceEvaluator::SizeDerivatives(uint64_t count)
{
    // Grows the buffers when the grid got larger without the tables being rebuilt, as after
    // SetSourceArray. Larger buffers are kept as they are.
    if (mDerivativeU.size() < count * 4)
        mDerivativeU.assign(count * 4, 0.0);
    if (mDerivativeV.size() < count * 4)
        mDerivativeV.assign(count * 4, 0.0);
}

void ZozSurfaceEvaluator::EvaluateSurface(ZozWeightedMapping* mapping)
{
    const uint64_t x = GetCurvePointCountX();
    const uint64_t y = GetCurvePointCountY();
    // The one-dimensional tables must come first, because the product tables multiply their rows.
    // This runs before the checks below, so the tables are brought up to date even when no source
    // is set.
    if (mTablesDirty) {
        SetBiTable();
        SetBjTable();
        SetBijTable();
        SetBdijTable();
        SetBidjTable();
        SetOtherTable();
        mDerivativeU.assign(x * y * 4, 0.0);
        mDerivativeV.assign(x * y * 4, 0.0);
        mTablesDirty = 0;
    }
    if (mCapsDirty)
        ComputeCaps();
    // Without a grid, a source or destinations there is nothing to evaluate.
    if (x == 0 || y == 0 || !mSource || !mDestination || !mDestinationNormals)
        return;
    SizeDerivatives(x * y);
    EvaluateSurfaceExactNormal();
    if (mapping)
        ComputeBlendingFactor(mapping);
}

void ZozSurfaceEvaluator::ComputeCaps()
{
    // Cleared before the early return, so a missing source leaves all four flags false until
    // SetSourceArray asks for a new test.
    mCapsDirty = 0;
    mBottomCapU = mTopCapU = mBottomCapV = mTopCapV = false;
    const unsigned int u = mSourceCountU;
    const unsigned int v = mSourceCountV;
    if (!mSource || u == 0 || v == 0)
        return;
    // A row is u neighbouring points, a column is v points spaced u apart. The range test comes
    // first, so points outside the source are not read.
    auto row = [&](unsigned int r) { return r < v && Collapsed(mSource, r * u, 1, u); };
    auto column = [&](unsigned int c) { return c < u && Collapsed(mSource, c, u, v); };
    // A missing second row or column is simply not collapsed.
    mBottomCapV = row(0) || (v > 1 && row(1));
    mTopCapV = (v > 1 && row(v - 2)) || row(v - 1);
    mBottomCapU = column(0) || (u > 1 && column(1));
    mTopCapU = (u > 1 && column(u - 2)) || column(u - 1);
}

bool ZozSurfaceEvaluator::GetBottomCapU()
{
    if (mCapsDirty)
        ComputeCaps();
    return mBottomCapU;
}

bool ZozSurfaceEvaluator::GetTopCapU()
{
    if (mCapsDirty)
        ComputeCaps();
    return mTopCapU;
}

bool ZozSurfaceEvaluator::GetBottomCapV()
{
    if (mCapsDirty)
        ComputeCaps();
    return mBottomCapV;
}

bool ZozSurfaceEvaluator::GetTopCapV()
{
    if (mCapsDirty)
        ComputeCaps();
    return mTopCapV;
}

void ZozSurfaceEvaluator::CorrectCapNormals(unsigned int x, unsigned int y)
{
    // At least two samples per direction are needed, because the corrected normals take one
    // tangent from the sample next to the border.
    if (!mDestinationNormals || x < 2 || y < 2 || mDerivativeU.size() < uint64_t(x) * y * 4)
        return;
    const double* du = mDerivativeU.data();
    const double* dv = mDerivativeV.data();
    double* normals = mDestinationNormals;
    double n[3];
    auto at = [](const double* base, uint64_t point) { return base + 4 * point; };
    auto put = [&](uint64_t point) {
        double* out = normals + 4 * point;
        out[0] = n[0];
        out[1] = n[1];
        out[2] = n[2];
    };
    if (mBottomCapU) {
        // Where the first column collapses, the v tangent vanishes on it, so that tangent is
        // borrowed from sample 1 while the u tangent comes from sample 0. The one normal is then
        // given to the whole column, as its samples share a point. The factor order matches the
        // general case, which keeps the orientation.
        Cross(at(dv, 1), at(du, 0), n);
        for (uint64_t r = 0; r < y; ++r)
            put(r * x);
    }
    if (mTopCapU) {
        Cross(at(dv, x - 2), at(du, x - 1), n);
        for (uint64_t r = 0; r < y; ++r)
            put(r * x + x - 1);
    }
    if (mBottomCapV) {
        // For a collapsed row the u tangent vanishes instead, so it is taken from the start of the
        // next row, at index x. The rows are handled after the columns and so decide the corner
        // normals.
        Cross(at(dv, 0), at(du, x), n);
        for (uint64_t c = 0; c < x; ++c)
            put(c);
    }
    if (mTopCapV) {
        Cross(at(dv, uint64_t(y - 1) * x), at(du, uint64_t(y - 2) * x), n);
        for (uint64_t c = 0; c < x; ++c)
            put(uint64_t(y - 1) * x + c);
    }
}

void ZozSurfaceEvaluator::EvaluateSurfaceExactNormal()
{
    const bool closedU = Closed(mModeU);
    const bool closedV = Closed(mModeV);
    const uint64_t segU = Segments(mSourceCountU, mOrderU, mAfterStepU, closedU);
    const uint64_t segV = Segments(mSourceCountV, mOrderV, mAfterStepV, closedV);
    const unsigned int su = mStepU * mAfterStepU;
    const unsigned int sv = mStepV * mAfterStepV;
    const uint64_t rowsU = uint64_t(su) + 1;
    // All three product tables must match the current steps, since the loops index them without
    // further checks.
    if (segU == 0 || segV == 0 || mBij.size() < rowsU * (uint64_t(sv) + 1) * 16 || mBdij.size() != mBij.size() ||
        mBidj.size() != mBij.size())
        return;
    const uint64_t x = segU * su + (closedU ? 0 : 1);
    const uint64_t y = segV * sv + (closedV ? 0 : 1);
    if (mDerivativeU.size() < x * y * 4)
        return;
    const unsigned int countU = mSourceCountU;
    const unsigned int countV = mSourceCountV;
    const double* source = mSource;
    double* positions = mDestination;
    double* normals = mDestinationNormals;
    double* du = mDerivativeU.data();
    double* dv = mDerivativeV.data();
    uint64_t p = 0;
    const double* window[16];
    for (uint64_t r = 0; r < segV; ++r) {
        // The last sample at t = 1 is made just by the final segment of an open direction;
        // elsewhere it equals the first sample of the next segment and would be counted twice.
        const bool lastV = r + 1 == segV && !closedV;
        const unsigned int rowsInSegment = sv + (lastV ? 1 : 0);
        for (unsigned int j = 0; j < rowsInSegment; ++j) {
            for (uint64_t s = 0; s < segU; ++s) {
                // The window of this segment: control rows r x after + a, columns s x after + b, wrapping.
                for (int a = 0; a < 4; ++a) {
                    // The remainder closes the surface and also keeps short grids in range: with 2
                    // rows and order 2, a = 3 reads row 1, whose weight is zero for the linear
                    // type.
                    const uint64_t row = (r * mAfterStepV + a) % countV;
                    for (int b = 0; b < 4; ++b) {
                        const uint64_t column = (s * mAfterStepU + b) % countU;
                        window[4 * a + b] = source + 4 * (row * countU + column);
                    }
                }
                const bool lastU = s + 1 == segU && !closedU;
                const unsigned int samples = su + (lastU ? 1 : 0);
                for (unsigned int i = 0; i < samples; ++i, ++p) {
                    // Table cells are laid out like samples, rows of v holding su + 1 cells of 16
                    // products. With su = 12, j = 2 and i = 5 this is cell 2 * 13 + 5 = 31, at
                    // offset 496.
                    const uint64_t cell = (uint64_t(j) * rowsU + i) * 16;
                    const double* bij = mBij.data() + cell;
                    const double* bdij = mBdij.data() + cell;
                    const double* bidj = mBidj.data() + cell;
                    // The fourth column's basis is 0 at i = 0, the fourth row's at j = 0.
                    const int lastB = i == 0 ? 3 : 4;
                    const int lastA = j == 0 ? 3 : 4;
                    double pos[3] = {0.0, 0.0, 0.0};
                    double dU[3] = {0.0, 0.0, 0.0};
                    double dV[3] = {0.0, 0.0, 0.0};
                    for (int a = 0; a < lastA; ++a)
                        for (int b = 0; b < lastB; ++b) {
                            const int k = 4 * a + b;
                            const double* cp = window[k];
                            for (int c = 0; c < 3; ++c) {
                                pos[c] += bij[k] * cp[c];
                                dU[c] += bdij[k] * cp[c];
                                dV[c] += bidj[k] * cp[c];
                            }
                        }
                    double* out = positions + 4 * p;
                    double* nout = normals + 4 * p;
                    double* duOut = du + 4 * p;
                    double* dvOut = dv + 4 * p;
                    for (int c = 0; c < 3; ++c) {
                        out[c] = pos[c];
                        duOut[c] = dU[c];
                        dvOut[c] = dV[c];
                    }
                    // The v tangent comes first, which fixes the side the normal points to. It is
                    // not brought to unit length.
                    Cross(dV, dU, nout);
                }
            }
        }
    }
    // The counts must be those of the grid just written, because the cap correction uses x as its
    // row length.
    mCountX = unsigned(x);
    mCountY = unsigned(y);
    CorrectCapNormals(mCountX, mCountY);
}

void ZozSurfaceEvaluator::ComputeBlendingCV(double* base, double** pointers, unsigned int stride, double* blend,
                                            double* weights, double* factors, unsigned int* indices)
{
    for (int k = 0; k < 16; ++k) {
        // Turns an address back into a control point number: 28 doubles past the base with a
        // stride of 4 is point 7.
        indices[k] = unsigned((pointers[k] - base) / stride);
        factors[k] = weights ? blend[k] * weights[k] : blend[k];
    }
}

void ZozSurfaceEvaluator::AddBlendingCV(ZozWeightedMapping* mapping, double* factors, unsigned int* indices,
                                        unsigned int sample)
{
    // Zero weights are left out of the mapping. The test is written so that a NaN is still added.
    for (int k = 0; k < 16; ++k)
        if (!(factors[k] == 0.0))
            mapping->Add(int(indices[k]), int(sample), factors[k]);
}

void ZozSurfaceEvaluator::ComputeBlendingFactor(ZozWeightedMapping* mapping)
{
    const bool closedU = Closed(mModeU);
    const bool closedV = Closed(mModeV);
    const uint64_t segU = Segments(mSourceCountU, mOrderU, mAfterStepU, closedU);
    const uint64_t segV = Segments(mSourceCountV, mOrderV, mAfterStepV, closedV);
    const unsigned int su = mStepU * mAfterStepU;
    const unsigned int sv = mStepV * mAfterStepV;
    const uint64_t rowsU = uint64_t(su) + 1;
    if (!mapping || segU == 0 || segV == 0 || mBij.size() < rowsU * (uint64_t(sv) + 1) * 16)
        return;
    double* window[16];
    double factors[16];
    unsigned int indices[16];
    // The loops must visit the samples in the same order as EvaluateSurfaceExactNormal, since p is
    // the number under which a sample's weights are stored. Here too the running number goes along
    // u first.
    unsigned int p = 0;
    for (uint64_t r = 0; r < segV; ++r) {
        const unsigned int rowsInSegment = sv + (r + 1 == segV && !closedV ? 1 : 0);
        for (unsigned int j = 0; j < rowsInSegment; ++j)
            for (uint64_t s = 0; s < segU; ++s) {
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b) {
                        const uint64_t row = (r * mAfterStepV + a) % mSourceCountV;
                        const uint64_t column = (s * mAfterStepU + b) % mSourceCountU;
                        window[4 * a + b] = mSource + 4 * (row * mSourceCountU + column);
                    }
                const unsigned int samples = su + (s + 1 == segU && !closedU ? 1 : 0);
                for (unsigned int i = 0; i < samples; ++i, ++p) {
                    double* bij = mBij.data() + (uint64_t(j) * rowsU + i) * 16;
                    // The position products serve directly as weights, because a position is the
                    // sum of product times control point over the window. No further weights are
                    // passed.
                    ComputeBlendingCV(mSource, window, 4, bij, nullptr, factors, indices);
                    AddBlendingCV(mapping, factors, indices, p);
                }
            }
    }
}

} // namespace zudavi
