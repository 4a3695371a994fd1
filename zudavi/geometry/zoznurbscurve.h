#pragma once
// A NURBS curve: a free curve in space (dimension 3) or a trim curve in a surface's (u, v) space (dimension 2).
// Control points are the geometry's points, w the weight. ZozNurbsCurveEvaluator holds the span search, the
// basis functions and the point evaluation the sampling uses.

#include <vector>

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozLine;

class ZozNurbsCurve : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozNurbsCurve, ZozGeometry)

public:
    enum EType : int { eOpen = 0, eClosed = 1, ePeriodic = 2 };

    ZozNodeAttribute::EType GetAttributeType() const override { return eNurbsCurve; }

    // Stores the type, sizes the points and allocates a zero-filled knot vector of GetKnotCount() with the order
    // stored now (set the order first). A negative count, or one whose knot count leaves the 32-bit range,
    // changes nothing.
    void InitControlPoints(int count, EType type);
    void InitControlPoints(int count) override { ParentClass::InitControlPoints(count); }
    void SetControlPointAt(const ZozVector4& point, int index) override
    {
        ParentClass::SetControlPointAt(point, index);
    }
    using ParentClass::SetControlPointAt;

    // N + k + 1 closed, N + 2k - 1 periodic, N + k open.
    int GetKnotCount() const;
    // -1 without points; N periodic, N - k + 2 closed, N - k + 1 open.
    int GetSpanCount() const;
    // Null while no vector is allocated; callers write up to GetKnotCount() entries.
    double* GetKnotVector() { return mKnots.empty() ? nullptr : mKnots.data(); }
    const double* GetKnotVector() const { return mKnots.empty() ? nullptr : mKnots.data(); }
    // Knots that may be read: the formula count, never past what is allocated (an order set after the points
    // changes the count but not the vector).
    int ReadableKnotCount() const;

    int GetOrder() const { return mOrder; }
    // An order whose knot count would leave the 32-bit range is refused.
    void SetOrder(int order);
    int GetDimension() const { return mDimension; }
    void SetDimension(int dimension) { mDimension = dimension; }
    int GetStep() const { return mStep; }
    void SetStep(int step) { mStep = step; }
    bool GetRational() const { return mRational; }
    void SetRational(bool rational) { mRational = rational; }
    EType GetType() const { return mType; }

    bool FullMultiplicity() const;
    bool IsBezier() const;
    // From the weights: |w - 1| above 1e-6 (or NaN) anywhere.
    bool IsRational() const;

    // Appends samples, step per distinct knot run, and answers how many.
    int TessellateCurve(ZozArray<ZozVector4>& points, int step);
    // A line named as the curve in its manager, or null without samples.
    ZozLine* TessellateCurve(int step);

    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozNurbsCurve(ZozManager& manager, const char* name);
    ~ZozNurbsCurve() override;

private:
    bool mRational = true;
    std::vector<double> mKnots;
    EType mType = eOpen;
    int mOrder = -1;
    int mDimension = 3;
    int mStep = 16;
};

// The curve's point evaluator. n is the span bound (N open, N + 1 closed, N + degree periodic); every knot vector
// passed holds n + degree + 1 knots, and no read goes past that.
class ZozNurbsCurveEvaluator
{
public:
    static int FindSpan(int n, int degree, double u, const double* knots);
    // Fills basis[0..degree].
    static void GetBasisFunction(int n, int type, int degree, int span, double u, const double* knots, double* basis);
    // Type 0 open, 1 closed, 2 periodic. w of the result is 1, or -1 when the weight sum is 0.
    static void EvaluateCurvePoint(int n, int controlPointCount, int type, int degree, double u, const double* knots,
                                   ZozVector4* controlPoints, ZozVector4& result);
};

// The knot count of one direction, in 64 bits: N + k + 1 closed, N + 2k - 1 periodic, N + k otherwise.
inline int64_t ZozKnotCount64(int64_t count, int64_t order, bool closed, bool periodic)
{
    if (closed)
        return count + order + 1;
    if (periodic)
        return count + 2 * order - 1;
    return count + order;
}

} // namespace zudavi
