/*
 * Evaluates NURBS curves, samples them into points or a line, and tests their knots and weights.
 * Order, type and number of control points together fix the knot count, so the order has to be
 * stored before the points are initialised, which allocates the knots. Sampling walks the distinct
 * knot values and calls the point evaluator, which finds the span, fills the basis functions and
 * blends the control points. A result with w = -1 means no point, and the sampling drops it.
 */
#include "zudavi/geometry/zoznurbscurve.h"

#include <cmath>
#include <cstdint>

#include "zudavi/geometry/zozline.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNurbsCurve)

namespace {

// Scratch of the basis recursion: on the stack for the orders the checks accept, on the heap beyond.
class BasisScratch
{
public:
    // Size is degree + 1, as the recursion fills entries 1 to degree of both arrays. The pointers
    // may refer into the object itself, so an instance must not be copied or moved.
    explicit BasisScratch(int size)
    {
        if (size > kInline) {
            mHeap.resize(size_t(size) * 2);
            mLeft = mHeap.data();
        } else {
            mLeft = mInline;
        }
        mRight = mLeft + (size > kInline ? size : kInline);
    }
    double* Left() { return mLeft; }
    double* Right() { return mRight; }

private:
    static constexpr int kInline = 32;
    double mInline[kInline * 2];
    std::vector<double> mHeap;
    double* mLeft = nullptr;
    double* mRight = nullptr;
};

} // namespace

// Binary search for the span with knots[span] <= u < knots[span + 1]. For degree 3, n = 4 and
// knots 0 0 0 0 1 1 1 1, u = 0.5 starts at mid 4, lowers high to 4 and stops at span 3.
int ZozNurbsCurveEvaluator::FindSpan(int n, int degree, double u, const double* knots)
{
    // The vector ends at index n + degree; an order-1 curve would otherwise read one past it.
    const int last = n + degree;
    auto knot = [&](int index) { return knots[index < 0 ? 0 : (index > last ? last : index)]; };
    if (last < 0)
        return n;
    // No half-open interval holds the end value, so it gets span n, by which GetBasisFunction
    // recognises the end.
    if (u == knot(n + 1))
        return n;
    int low = degree;
    int high = n + 1;
    int mid = (low + high) / 2;
    while (u < knot(mid) || u >= knot(mid + 1)) {
        if (u < knot(mid))
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
        // Also ends the search for u outside the knots, where no interval would match.
        if (high - low <= 1)
            break;
    }
    return mid;
}

// Raises the degree by one per pass, in place; saved carries part of each term over to the next
// function. Degree 1 with knots 0 0 1 1, span 1 and u = 0.25 gives left 0.25, right 0.75 and the
// basis 0.75, 0.25.
void ZozNurbsCurveEvaluator::GetBasisFunction(int n, int type, int degree, int span, double u, const double* knots,
                                              double* basis)
{
    if (degree < 0)
        return;
    BasisScratch scratch(degree + 1);
    double* left = scratch.Left();
    double* right = scratch.Right();
    basis[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double d = right[r + 1] + left[j - r];
            // Repeated knots can make the denominator 0; such a term counts as 0.
            double temp = d != 0.0 ? basis[r] / d : 0.0;
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
    // Where the end knots are all equal, the recursion yields only zeros at the end value, so the
    // last function is set to 1. The unsigned cast keeps negative types out.
    if (unsigned(type) <= 1u && span == n)
        basis[degree] = 1.0;
}

void ZozNurbsCurveEvaluator::EvaluateCurvePoint(int n, int controlPointCount, int type, int degree, double u,
                                                const double* knots, ZozVector4* controlPoints, ZozVector4& result)
{
    if (degree < 0 || controlPointCount <= 0) {
        result = ZozVector4(0.0, 0.0, 0.0, -1.0);
        return;
    }
    int span = FindSpan(n, degree, u, knots);
    std::vector<double> heap;
    double local[32];
    double* basis = local;
    if (degree + 1 > 32) {
        heap.resize(size_t(degree) + 1);
        basis = heap.data();
    }
    GetBasisFunction(n, type, degree, span, u, knots, basis);
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int j = 0; j <= degree; ++j) {
        int i = span - degree + j;
        // Past the last point an open curve stays on it, a closed one returns to the first and a
        // periodic one wraps: with 4 points, index 5 becomes 3, 0 or 1.
        if (i >= controlPointCount) {
            if (type == 0)
                i = controlPointCount - 1;
            else if (type == 1)
                i = 0;
            else if (type == 2)
                i = (i - controlPointCount) % controlPointCount;
        }
        // Other evaluation types keep the index; one outside the points adds nothing.
        if (i < 0 || i >= controlPointCount)
            continue;
        const double* point = controlPoints[i];
        for (int c = 0; c < 4; ++c)
            sum[c] += basis[j] * point[c];
    }
    // x, y and z are blended as stored, then divided by the blended w: a point (2, 0, 0, 2) with
    // full weight gives x = 1.
    if (sum[3] != 0.0)
        result = ZozVector4(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1.0);
    else
        result = ZozVector4(sum[0], sum[1], sum[2], -1.0);
}

ZozNurbsCurve::ZozNurbsCurve(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozNurbsCurve::~ZozNurbsCurve() = default;

void ZozNurbsCurve::Reset()
{
    mRational = true;
    mKnots.clear();
    mKnots.shrink_to_fit();
    mType = eOpen;
    mOrder = -1;
    mDimension = 3;
    mStep = 16;
}

void ZozNurbsCurve::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozNurbsCurve::Destruct(bool recursive)
{
    Reset();
    ParentClass::Destruct(recursive);
}

// The knot vector is left alone. Going from order 3 to 4 on 5 open points raises the count from 8
// to 9 while 8 knots stay allocated, and TessellateCurve then adds nothing until the points are
// initialised again.
void ZozNurbsCurve::SetOrder(int order)
{
    int64_t knots = ZozKnotCount64(GetControlPointsCount(), order, mType == eClosed, mType == ePeriodic);
    if (knots > INT32_MAX || knots < INT32_MIN)
        return;
    mOrder = order;
}

void ZozNurbsCurve::InitControlPoints(int count, EType type)
{
    if (count < 0)
        return;
    int64_t knots = ZozKnotCount64(count, mOrder, type == eClosed, type == ePeriodic);
    if (knots > INT32_MAX)
        return;
    mType = type;
    ZozGeometryBase::InitControlPoints(count);
    mKnots.assign(knots > 0 ? size_t(knots) : 0, 0.0);
}

int ZozNurbsCurve::GetKnotCount() const
{
    return int(ZozKnotCount64(GetControlPointsCount(), mOrder, mType == eClosed, mType == ePeriodic));
}

int ZozNurbsCurve::GetSpanCount() const
{
    int count = GetControlPointsCount();
    if (count <= 0)
        return -1;
    if (mType == ePeriodic)
        return count;
    if (mType == eClosed)
        return count - mOrder + 2;
    return count - mOrder + 1;
}

int ZozNurbsCurve::ReadableKnotCount() const
{
    int count = GetKnotCount();
    int allocated = int(mKnots.size());
    return count < allocated ? count : allocated;
}

// Compares exactly, without a tolerance: with k = 4 and 8 knots, indices 0 to 3 and 4 to 7 must
// each be equal.
bool ZozNurbsCurve::FullMultiplicity() const
{
    const int k = mOrder;
    const int count = ReadableKnotCount();
    if (k < 1 || count < 1 || k > count)
        return false;
    const double* knots = mKnots.data();
    for (int i = 0; i + 1 < k; ++i)
        if (knots[i] != knots[i + 1])
            return false;
    for (int i = count - k + 1; i < count; ++i)
        if (knots[i] != knots[i - 1])
            return false;
    return true;
}

// Leaves out the first and last knot and wants the rest in groups of k - 1 equal values. For k = 4
// and 8 knots, (8 - 2) % 3 is 0 and the groups are indices 1 to 3 and 4 to 6.
bool ZozNurbsCurve::IsBezier() const
{
    const int k = mOrder;
    const int count = GetKnotCount();
    if (k < 2)
        return false;
    if ((count - 2) % (k - 1) != 0)
        return false;
    if (count < 3 || k < 3)
        return true;
    if (count > int(mKnots.size()))
        return false;
    const double* knots = mKnots.data();
    for (int i = 1; i < count - 1; i += k - 1)
        for (int m = i + 1; m <= i + k - 2; ++m)
            if (knots[m] != knots[i])
                return false;
    return true;
}

bool ZozNurbsCurve::IsRational() const
{
    const ZozVector4* points = mControlPoints.GetArray();
    for (int i = 0; i < mControlPoints.GetCount(); ++i)
        if (!(std::fabs(points[i][3] - 1.0) <= 1e-6))
            return true;
    return false;
}

int ZozNurbsCurve::TessellateCurve(ZozArray<ZozVector4>& points, int step)
{
    const int count = GetControlPointsCount();
    const int degree = mOrder - 1;
    const int knotCount = GetKnotCount();
    // The evaluation reads every knot of the formula count; a vector allocated for another order is not read.
    if (count <= 0 || knotCount <= 0 || int(mKnots.size()) < knotCount)
        return 0;
    const int type = mType == ePeriodic ? 2 : (mType == eClosed ? 1 : 0);
    const int n = mType == eClosed ? count + 1 : (mType == ePeriodic ? count + degree : count);
    // The walk stops at knot n, where the curve ends; later knots only support the last basis
    // functions.
    const int walked = knotCount < n + 1 ? knotCount : n + 1;
    const double* knots = mKnots.data();
    ZozVector4* control = mControlPoints.GetArray();
    int added = 0;
    int i = 0;
    while (i < walked) {
        const double t = knots[i];
        int j = i + 1;
        while (j < walked && knots[j] == t)
            ++j;
        // With knots 0 0 0 0 1 1 1 1, n = 4 and step 4, the run at 0 gives 0, 0.25, 0.5 and 0.75,
        // and the knot at index 4 adds 1. A step of 0 or less gives a run no samples, so the
        // division below is not reached.
        const int samples = i == walked - 1 ? 1 : step;
        // A run of equal knots reaching the vector's end has no next value: it samples its own.
        const double next = j < knotCount ? knots[j] : t;
        for (int s = 0; s < samples; ++s) {
            double u = t + s * (next - t) / samples;
            // Samples are dropped singly: a run from -1 to 1 in 4 steps keeps 0 and 0.5.
            if (u < 0.0)
                continue;
            ZozVector4 point;
            ZozNurbsCurveEvaluator::EvaluateCurvePoint(n, count, type, degree, u, knots, control, point);
            if (point[3] >= 0.0 && points.Add(point) >= 0)
                ++added;
        }
        if (j >= walked)
            break;
        i = j;
    }
    return added;
}

ZozLine* ZozNurbsCurve::TessellateCurve(int step)
{
    ZozArray<ZozVector4> samples;
    int count = TessellateCurve(samples, step);
    if (count <= 0)
        return nullptr;
    ZozLine* line = ZozLine::Create(GetZozManager(), GetName());
    if (!line)
        return nullptr;
    // The sample array started empty, so count is also its length.
    line->InitControlPoints(count);
    line->SetIndexArraySize(count);
    for (int i = 0; i < count; ++i) {
        line->SetControlPointAt(samples[i], i);
        line->SetPointIndexAt(i, i, false);
    }
    line->AddEndPoint(count - 1);
    return line;
}

ZozObject& ZozNurbsCurve::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozNurbsCurve& source = static_cast<const ZozNurbsCurve&>(other);
    Reset();
    mOrder = source.mOrder;
    mStep = source.mStep;
    mDimension = source.mDimension;
    mType = source.mType;
    ZozGeometryBase::InitControlPoints(source.GetControlPointsCount());
    // Order, type and points must be in place by now, as the count is derived from all three. If
    // the source holds fewer knots than that, the rest stay 0.
    int knots = GetKnotCount();
    mKnots.assign(knots > 0 ? size_t(knots) : 0, 0.0);
    size_t copied = size_t(source.ReadableKnotCount() > 0 ? source.ReadableKnotCount() : 0);
    for (size_t i = 0; i < copied && i < mKnots.size(); ++i)
        mKnots[i] = source.mKnots[i];
    ParentClass::Copy(other);
    return *this;
}

} // namespace zudavi
