/*
 * Turns control points, weights and knot vectors into surface positions, derivative vectors and
 * normals on a grid of samples. The work runs in stages that build on each other: SetBiTable and
 * SetBjTable sample the basis per direction, three product tables combine them into 16 factors per
 * sample, SetOtherTable sums the weights, and EvaluateSurfaceExactNormal divides them out.
 * VisitSamples is the shared walk that pairs sample p with its 16 control points, so table layout
 * and walk order must stay in step. A stage whose input tables are empty produces nothing.
 */
#include "zudavi/geometry/kzoznurbsurfaceevaluator.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/geometry/zozweightedmapping.h"

namespace zudavi {

namespace {

// A knot read past the vector's end counts as its last knot.
inline double Knot(const double* knots, unsigned int count, uint64_t index)
{
    return knots[index < count ? index : count - 1];
}

// Cox-de Boor with half-open intervals; knot differences up to 1e-8 count as zero.
double Compute_Bik(double t, uint64_t i, unsigned int k, const double* knots, unsigned int count)
{
    // Order 1 is 1 on its own interval and 0 elsewhere. With knots 0, 1, 2 and t = 0.25, order 2
    // at i = 0 gives 0.25 / 1 * 1 = 0.25; the right term is 0 because t lies outside [1, 2).
    if (k < 2)
        return Knot(knots, count, i) <= t && t < Knot(knots, count, i + 1) ? 1.0 : 0.0;
    double a = 0.0;
    double b = 0.0;
    const double left = Knot(knots, count, i + k - 1) - Knot(knots, count, i);
    // Leaving the term at 0 also avoids the division by zero that repeated knots would cause.
    if (left > 1e-8)
        a = (t - Knot(knots, count, i)) / left * Compute_Bik(t, i, k - 1, knots, count);
    const double right = Knot(knots, count, i + k) - Knot(knots, count, i + 1);
    if (right > 1e-8)
        b = Compute_Bik(t, i + 1, k - 1, knots, count) * (Knot(knots, count, i + k) - t) / right;
    return a + b;
}

// The derivative plus the basis itself (the base case is 1, not 0); the rational quotient cancels the extra
// term, since the numerator and W_u carry it alike.
double Compute_dBik(double t, uint64_t i, unsigned int k, const double* knots, unsigned int count)
{
    if (k < 2)
        return Knot(knots, count, i) <= t && t < Knot(knots, count, i + 1) ? 1.0 : 0.0;
    double a = 0.0;
    double b = 0.0;
    const double left = Knot(knots, count, i + k - 1) - Knot(knots, count, i);
    // With knots 0, 1, 2, t = 0.25, k = 2 and i = 0 this gives (1 + 0.25 * 1) / 1 = 1.25, which is
    // the slope 1 plus the basis value 0.25.
    if (left > 1e-8)
        a = (Compute_Bik(t, i, k - 1, knots, count) +
             (t - Knot(knots, count, i)) * Compute_dBik(t, i, k - 1, knots, count)) /
            left;
    const double right = Knot(knots, count, i + k) - Knot(knots, count, i + 1);
    if (right > 1e-8)
        b = ((Knot(knots, count, i + k) - t) * Compute_dBik(t, i + 1, k - 1, knots, count) -
             Compute_Bik(t, i + 1, k - 1, knots, count)) /
            right;
    return a + b;
}

// out must not overlap a or b, because its first components are written while later lines still
// read theirs.
inline void CrossInto(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

// The evaluator comes back with only its orders set; points, knots, weights and scratch must be
// supplied before it can evaluate. No pointer is kept here, so the caller holds the only one.
KZOZNURBSurfaceEvaluator* ZozNurbsSurfaceEvaluatorCreate(unsigned int uOrder, unsigned int vOrder)
{
    KZOZNURBSurfaceEvaluator* evaluator = ZozNew<KZOZNURBSurfaceEvaluator>();
    evaluator->SetOrderU(uOrder);
    evaluator->SetOrderV(vOrder);
    return evaluator;
}

// a is the knot count and b the order. The last test catches an a - b that wrapped round in
// unsigned arithmetic. For the 8 knots 0 0 0 0 1 1 1 1 and order 4, i takes only the value 3 and
// one span is found.
unsigned int KZOZNURBSurfaceEvaluator::Find_Number_Of_Span(double* knots, unsigned int a, unsigned int b)
{
    if (!knots || b == 0 || b - 1 >= a - b || b > a)
        return 0;
    unsigned int spans = 0;
    for (unsigned int i = b - 1; i < a - b; ++i)
        if (knots[i + 1] - knots[i] > 1e-8)
            ++spans;
    return spans;
}

void KZOZNURBSurfaceEvaluator::SetAuxSourceArray(int kind, double* array)
{
    switch (kind) {
    case 0:
        mWeights = array;
        break;
    case 1:
        mKnotsU = array;
        mTablesDirty = 1;
        break;
    case 2:
        mKnotsV = array;
        mTablesDirty = 1;
        break;
    case 3:
        mAux3 = array;
        break;
    case 4:
        mAux4 = array;
        break;
    case 5:
        mScratch = array;
        break;
    default:
        break;
    }
    // Zero is the mark for "not counted" that the two point count getters test, so the next query
    // counts the spans again.
    mCountX = 0;
    mCountY = 0;
}

// Gathers the U state afresh on each call, so a changed order, step or mode is seen at once. With
// 5 points and order 4, an open direction has 9 knots and a closed one 10.
KZOZNURBSurfaceEvaluator::Direction KZOZNURBSurfaceEvaluator::DirectionU() const
{
    const bool closed = Closed(mModeU);
    return Direction{mKnotsU, mSourceCountU + mOrderU + (closed ? 1u : 0u), mOrderU, mSourceCountU, mStepU, closed};
}

KZOZNURBSurfaceEvaluator::Direction KZOZNURBSurfaceEvaluator::DirectionV() const
{
    const bool closed = Closed(mModeV);
    return Direction{mKnotsV, mSourceCountV + mOrderV + (closed ? 1u : 0u), mOrderV, mSourceCountV, mStepV, closed};
}

// The tests also protect later arithmetic: an order of at least 1 keeps mOrder - 1 from wrapping,
// and the point limit keeps the knot count within 32 bits.
bool KZOZNURBSurfaceEvaluator::Evaluable(const Direction& d)
{
    // Four basis functions and a 4 x 4 window per sample: higher orders are outside the evaluator's reach.
    return d.mKnots && d.mOrder >= 1 && d.mOrder <= 4 && d.mCount >= d.mOrder && d.mCount <= (1u << 30) && d.mStep > 0;
}

unsigned int KZOZNURBSurfaceEvaluator::CountSpans(const Direction& d)
{
    if (!Evaluable(d))
        return 0;
    // For 6 points and order 4 an open direction examines c = 3 to 5, while a closed one goes on
    // to c = 8, which makes one interval per control point.
    const uint64_t first = d.mOrder - 1;
    const uint64_t last = d.mClosed ? uint64_t(d.mOrder) + d.mCount - 2 : uint64_t(d.mCount) - 1;
    unsigned int spans = 0;
    for (uint64_t c = first; c <= last && d.mCount > 0; ++c)
        if (Knot(d.mKnots, d.mKnotCount, c + 1) - Knot(d.mKnots, d.mKnotCount, c) > 1e-8)
            ++spans;
    return spans;
}

uint64_t KZOZNURBSurfaceEvaluator::Samples(const Direction& d, unsigned int spans)
{
    // A direction without a span has nothing to sample.
    if (spans == 0)
        return 0;
    // An open direction needs one more sample for its far edge: 3 spans at step 4 give 13 samples,
    // but 12 when closed, where the end meets the start. Multiplying in 64 bits lets the limit
    // test see the true product.
    const uint64_t samples = uint64_t(spans) * d.mStep + (d.mClosed ? 0 : 1);
    return samples > kMaxSamples ? 0 : samples;
}

// A direction that cannot be sampled keeps the count 0 and is examined again on every call.
// Counting also refreshes mSpanCountU, which VisitSamples reads.
unsigned int KZOZNURBSurfaceEvaluator::GetCurvePointCountX()
{
    if (mCountX == 0) {
        const Direction d = DirectionU();
        mSpanCountU = CountSpans(d);
        mCountX = unsigned(Samples(d, mSpanCountU));
    }
    return mCountX;
}

unsigned int KZOZNURBSurfaceEvaluator::GetCurvePointCountY()
{
    if (mCountY == 0) {
        const Direction d = DirectionV();
        mSpanCountV = CountSpans(d);
        mCountY = unsigned(Samples(d, mSpanCountV));
    }
    return mCountY;
}

// Fills one row of four basis values and four derivative values per sample, with j as the first
// control point of the current span. offsets holds how far j moved since the previous span: for
// order 4 and knots 0 0 0 0 1 1 2 2 2 2 it becomes 0, 2, because the empty interval at 1 is
// stepped over. With nothing to sample the tables stay empty, though spans still receives its
// count.
void KZOZNURBSurfaceEvaluator::BuildBasis(const Direction& d, std::vector<double>& basis, std::vector<double>& dBasis,
                                          std::vector<unsigned int>& offsets, unsigned int& spans, int& size)
{
    basis.clear();
    dBasis.clear();
    offsets.clear();
    size = 0;
    spans = CountSpans(d);
    const uint64_t rows = Samples(d, spans);
    if (rows == 0)
        return;
    basis.assign(rows * 4, 0.0);
    dBasis.assign(rows * 4, 0.0);
    offsets.assign(spans, 0);
    const unsigned int k = d.mOrder;
    const double* knots = d.mKnots;
    const unsigned int count = d.mKnotCount;
    uint64_t j = 0;
    uint64_t row = 0;
    for (unsigned int s = 0; s < spans; ++s) {
        offsets[s] = s > 0 ? 1 : 0;
        double f = Knot(knots, count, j + k - 1);
        double length = Knot(knots, count, j + k) - f;
        // Degenerate intervals are skipped; the span count guarantees a longer one ahead.
        while (length < 1e-8 && j + k < count) {
            offsets[s] += 1;
            j += 1;
            f = Knot(knots, count, j + k - 1);
            length = Knot(knots, count, j + k) - f;
        }
        // The last open span takes the far edge too. With step 2 on a last span from 1 to 2 the
        // samples fall at 1, 1.5 and just under 2; exactly 2 would lie outside the half-open
        // interval and make the whole row 0.
        const unsigned int samples = d.mStep + (s + 1 == spans && !d.mClosed ? 1 : 0);
        for (unsigned int n = 0; n < samples && row < rows; ++n, ++row) {
            // Rows are four wide for every order. Below order 4 the columns from k on come out 0,
            // since their functions start at or after the end of the span.
            for (int m = 0; m < 4; ++m) {
                basis[row * 4 + m] = Compute_Bik(f, j + m, k, knots, count);
                dBasis[row * 4 + m] = Compute_dBik(f, j + m, k, knots, count);
            }
            // The 1e-8 keeps the last sample of an open surface just inside the last span.
            f += length / (d.mStep + 1e-8);
        }
        j += 1;
    }
    size = int(rows * 4);
}

// This also sets the U span count and offsets, so it must run again after a change to the U knots,
// order, step or mode and before samples are visited.
void KZOZNURBSurfaceEvaluator::SetBiTable()
{
    BuildBasis(DirectionU(), mBi, mdBi, mSpanOffsetsU, mSpanCountU, mBiSize);
}

void KZOZNURBSurfaceEvaluator::SetBjTable()
{
    BuildBasis(DirectionV(), mBj, mdBj, mSpanOffsetsV, mSpanCountV, mBjSize);
}

// Multiplies each V row by each U row, with U running fastest. Entry 4 * a + b belongs to window
// row a and column b: a V row starting 0.5, 0.5 and a U row starting 0.25, 0.75 give 0.375 in
// entry 1 and 0.125 in entry 4.
void KZOZNURBSurfaceEvaluator::Product(const std::vector<double>& vTable, const std::vector<double>& uTable,
                                       std::vector<double>& out)
{
    out.clear();
    const uint64_t y = vTable.size() / 4;
    const uint64_t x = uTable.size() / 4;
    if (x == 0 || y == 0 || x * y > kMaxSamples)
        return;
    out.resize(x * y * 16);
    double* cell = out.data();
    for (uint64_t r = 0; r < y; ++r)
        for (uint64_t c = 0; c < x; ++c, cell += 16)
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    cell[4 * a + b] = vTable[r * 4 + a] * uTable[c * 4 + b];
}

void KZOZNURBSurfaceEvaluator::SetBijTable()
{
    Product(mBj, mBi, mBij);
    mSampleCount = unsigned(mBij.size() / 16);
    // The stored length is clamped to what an int holds; the loops here take their sizes from the
    // vector itself.
    mBijSize = int(mBij.size() > INT32_MAX ? INT32_MAX : mBij.size());
}

// Factors for the U derivative: derivative in U, plain basis in V. The extra basis term of
// Compute_dBik is still in them.
void KZOZNURBSurfaceEvaluator::SetBdijTable()
{
    Product(mBj, mdBi, mBdij);
}

// The mirror case, with the derivative taken in V.
void KZOZNURBSurfaceEvaluator::SetBidjTable()
{
    Product(mdBj, mBi, mBidj);
}

// Walks the samples in the order Product laid them out: V spans, rows, U spans, then columns. The
// span offsets are added up to find each window's first row and column, and visit also learns
// whether the sample is the first of its span in U and in V.
template <typename Visit> void KZOZNURBSurfaceEvaluator::VisitSamples(Visit&& visit) const
{
    const uint64_t x = mBi.size() / 4;
    const unsigned int countU = mSourceCountU;
    const unsigned int countV = mSourceCountV;
    uint64_t p = 0;
    uint64_t rowStart = 0;
    unsigned int window[16];
    // When a direction has too many samples its span count is set but its offsets are empty, so
    // the offset size must bound the loop as well.
    for (unsigned int sv = 0; sv < mSpanCountV && sv < mSpanOffsetsV.size(); ++sv) {
        rowStart += mSpanOffsetsV[sv];
        const unsigned int rows = mStepV + (sv + 1 == mSpanCountV && !Closed(mModeV) ? 1 : 0);
        for (unsigned int j = 0; j < rows; ++j) {
            uint64_t columnStart = 0;
            for (unsigned int su = 0; su < mSpanCountU && su < mSpanOffsetsU.size(); ++su) {
                columnStart += mSpanOffsetsU[su];
                for (int a = 0; a < 4; ++a) {
                    // The remainders wrap a closed surface round to its first points. With countU
                    // = 6, r = 2, columnStart = 5 and b = 2, the column is 7 % 6 = 1 and the point
                    // number 2 * 6 + 1 = 13.
                    const uint64_t r = (rowStart + a) % countV;
                    for (int b = 0; b < 4; ++b)
                        window[4 * a + b] = unsigned(r * countU + (columnStart + b) % countU);
                }
                // This must agree with the sample count per span in BuildBasis, or p would drift
                // away from its table cell.
                const unsigned int samples = mStepU + (su + 1 == mSpanCountU && !Closed(mModeU) ? 1 : 0);
                for (unsigned int i = 0; i < samples && p < x * (mBj.size() / 4); ++i, ++p)
                    visit(p, window, i == 0, j == 0);
            }
        }
    }
}

// Stores three doubles per sample: the weight sum, then its U and V derivative sums. Both
// derivative sums carry the plain weight sum as an extra term, which EvaluateSurfaceExactNormal
// relies on.
void KZOZNURBSurfaceEvaluator::SetOtherTable()
{
    mWeightSums.clear();
    const uint64_t samples = mBij.size() / 16;
    if (samples == 0 || !mWeights || mBdij.size() != mBij.size() || mBidj.size() != mBij.size())
        return;
    mWeightSums.assign(samples * 3, -1e8);
    const double* weights = mWeights;
    VisitSamples([&](uint64_t p, const unsigned int* window, bool, bool) {
        const double* bij = mBij.data() + p * 16;
        const double* bdij = mBdij.data() + p * 16;
        const double* bidj = mBidj.data() + p * 16;
        double w = 0.0;
        double wu = 0.0;
        double wv = 0.0;
        for (int k = 0; k < 16; ++k) {
            const double weight = weights[window[k]];
            w += bij[k] * weight;
            wu += bdij[k] * weight;
            wv += bidj[k] * weight;
        }
        double* out = mWeightSums.data() + p * 3;
        out[0] = w;
        out[1] = wu;
        out[2] = wv;
    });
}

// All tables and weight sums must describe the same grid, and the derivative buffers must already
// be sized; otherwise it returns before writing anything.
void KZOZNURBSurfaceEvaluator::EvaluateSurfaceExactNormal()
{
    const uint64_t x = mBi.size() / 4;
    const uint64_t y = mBj.size() / 4;
    const uint64_t samples = x * y;
    if (samples == 0 || !mSource || !mWeights || !mScratch || !mDestination || !mDestinationNormals ||
        mBij.size() != samples * 16 || mWeightSums.size() != samples * 3 || mDerivativeU.size() < samples * 4)
        return;
    const uint64_t points = uint64_t(mSourceCountU) * mSourceCountV;
    // Scaling by the weight once here spares repeating it for every sample that uses the point.
    // The fourth source value is ignored, as the weight comes from mWeights.
    for (uint64_t i = 0; i < points; ++i) {
        const double w = mWeights[i];
        mScratch[3 * i] = mSource[4 * i] * w;
        mScratch[3 * i + 1] = mSource[4 * i + 1] * w;
        mScratch[3 * i + 2] = mSource[4 * i + 2] * w;
    }
    const double* scratch = mScratch;
    double* positions = mDestination;
    double* normals = mDestinationNormals;
    double* du = mDerivativeU.data();
    double* dv = mDerivativeV.data();
    VisitSamples([&](uint64_t p, const unsigned int* window, bool firstColumn, bool firstRow) {
        const double* bij = mBij.data() + p * 16;
        const double* bdij = mBdij.data() + p * 16;
        const double* bidj = mBidj.data() + p * 16;
        // The window's fourth column has basis 0 at a span's first sample, its fourth row at the first row.
        const int lastB = firstColumn ? 3 : 4;
        const int lastA = firstRow ? 3 : 4;
        double a[3] = {0.0, 0.0, 0.0};
        double au[3] = {0.0, 0.0, 0.0};
        double av[3] = {0.0, 0.0, 0.0};
        for (int r = 0; r < lastA; ++r)
            for (int c = 0; c < lastB; ++c) {
                const int k = 4 * r + c;
                const double* cp = scratch + 3 * uint64_t(window[k]);
                for (int m = 0; m < 3; ++m) {
                    a[m] += bij[k] * cp[m];
                    au[m] += bdij[k] * cp[m];
                    av[m] += bidj[k] * cp[m];
                }
            }
        const double* sums = mWeightSums.data() + p * 3;
        const double w = sums[0];
        double* out = positions + 4 * p;
        double* uOut = du + 4 * p;
        double* vOut = dv + 4 * p;
        // Quotient rule. With a = 6, w = 2, true derivatives 4 and 1, the tables deliver 4 + 6 =
        // 10 and 1 + 2 = 3; out is 3 and uOut is (10 - 3 * 3) / 2 = 0.5, the same as (4 - 3 * 1) /
        // 2.
        for (int m = 0; m < 3; ++m) {
            out[m] = a[m] / w;
            uOut[m] = (au[m] - out[m] * sums[1]) / w;
            vOut[m] = (av[m] - out[m] * sums[2]) / w;
        }
        // The order V cross U fixes the side the normal points to: U along x and V along y give
        // minus z. The length is not made 1 here.
        CrossInto(vOut, uOut, normals + 4 * p);
    });
    // The counts are taken from the tables just used, so the cap correction works on the grid that
    // was really written.
    mCountX = unsigned(x);
    mCountY = unsigned(y);
    CorrectCapNormals(mCountX, mCountY);
}

// Passes each sample's blending factors and control point numbers to the mapping. Scratch is
// refilled with every weight three times over, replacing the weighted points of an evaluation;
// EvaluateSurfaceExactNormal fills it anew on its next run.
void KZOZNURBSurfaceEvaluator::ComputeBlendingFactor(ZozWeightedMapping* mapping)
{
    const uint64_t samples = mBij.size() / 16;
    if (!mapping || samples == 0 || !mScratch || !mWeights)
        return;
    const uint64_t points = uint64_t(mSourceCountU) * mSourceCountV;
    for (uint64_t i = 0; i < points; ++i)
        mScratch[3 * i] = mScratch[3 * i + 1] = mScratch[3 * i + 2] = mWeights[i];
    double* pointers[16];
    double weights[16];
    double factors[16];
    unsigned int indices[16];
    VisitSamples([&](uint64_t p, const unsigned int* window, bool, bool) {
        for (int k = 0; k < 16; ++k) {
            pointers[k] = mScratch + 3 * uint64_t(window[k]);
            weights[k] = mWeights[window[k]];
        }
        ComputeBlendingCV(mScratch, pointers, 3, mBij.data() + p * 16, weights, factors, indices);
        AddBlendingCV(mapping, factors, indices, unsigned(p));
    });
}

} // namespace zudavi
