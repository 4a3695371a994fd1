/*
 * Holds a loop of 2D NURBS curves as source connections and answers questions about it: whether
 * its curves fit together, which way it runs, and whether a point lies inside. The direction and
 * inside tests use the straight lines between control points, not the curves themselves.
 * IsPointInControlHull counts the crossings found by LineSegmentIntersect, and
 * ComputePointInBoundary uses it to choose the side on which to place its point.
 */
#include "zudavi/geometry/zozboundary.h"

#include <cmath>
#include <vector>

#include "zudavi/base/zozconstants.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBoundary)

const char* ZozBoundary::sOuterFlag = "OuterBoundary";

namespace {

double Largest(double a, double b, double c)
{
    double m = a > b ? a : b;
    return m > c ? m : c;
}

// The limits may come in either order and both belong to the range: for the limits 3 and 1, the
// values 1, 2 and 3 are all within.
bool Within(double value, double a, double b)
{
    return value >= (a < b ? a : b) && value <= (a < b ? b : a);
}

} // namespace

ZozBoundary::ZozBoundary(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozBoundary::~ZozBoundary() = default;

void ZozBoundary::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    OuterFlag.StaticInit(this, sOuterFlag, ZozBoolDT, false, forceSet);
}

void ZozBoundary::Reset()
{
    // Only the flag is reset; the curves stay connected.
    OuterFlag.Set(false);
}

bool ZozBoundary::AddCurve(ZozNurbsCurve* curve)
{
    return curve && mRootProperty.ConnectSrcObject(curve);
}

int ZozBoundary::GetCurveCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozNurbsCurve>();
}

ZozNurbsCurve* ZozBoundary::GetCurve(int index)
{
    return mRootProperty.GetSrcObject<ZozNurbsCurve>(index);
}

const ZozNurbsCurve* ZozBoundary::GetCurve(int index) const
{
    return mRootProperty.GetSrcObject<ZozNurbsCurve>(index);
}

void ZozBoundary::ClearCurves()
{
    // Runs from the back so that a curve leaving the list does not shift the indices still to be
    // visited. The curves are destroyed, not just disconnected.
    for (int i = GetCurveCount() - 1; i >= 0; --i)
        if (ZozNurbsCurve* curve = GetCurve(i))
            curve->Destroy();
}

void ZozBoundary::CopyCurves(const ZozBoundary& other)
{
    for (int i = 0; i < other.GetCurveCount(); ++i) {
        const ZozNurbsCurve* curve = other.GetCurve(i);
        // Each curve is deep-cloned so that the boundaries do not share it; a clone of another
        // class is not connected, so it is destroyed.
        ZozObject* copy = curve ? curve->Clone(eDeepClone) : nullptr;
        if (!copy)
            continue;
        if (copy->GetClassId().Is(ZozNurbsCurve::ClassId))
            AddCurve(static_cast<ZozNurbsCurve*>(copy));
        else
            copy->Destroy();
    }
}

ZozObject& ZozBoundary::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ClearCurves();
    ParentClass::Copy(other);
    return *this;
}

bool ZozBoundary::IsValid(bool checkContinuity) const
{
    const int count = GetCurveCount();
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (GetCurve(i)->GetDimension() != 2)
            return false;
    // A single curve must close on itself, so it may not be open. Several curves must each be
    // open, since each covers only part of the loop.
    if (count == 1)
        return GetCurve(0)->GetType() != ZozNurbsCurve::eOpen;
    for (int i = 0; i < count; ++i)
        if (GetCurve(i)->GetType() != ZozNurbsCurve::eOpen)
            return false;
    if (!checkContinuity)
        return true;
    // Running i up to count lets the modulo pair the last curve with the first: 3 curves give the
    // pairs 0-1, 1-2 and 2-0.
    for (int i = 1; i <= count; ++i) {
        const ZozNurbsCurve* previous = GetCurve(i - 1);
        const ZozNurbsCurve* current = GetCurve(i % count);
        // A curve is sure to start and end on its outer control points only with full multiplicity
        // at its ends, so other joints are not compared.
        if (!previous->FullMultiplicity() || !current->FullMultiplicity())
            continue;
        ZozVector4 last = previous->GetControlPointAt(previous->GetControlPointsCount() - 1);
        if (!(current->GetControlPointAt(0) == last))
            return false;
    }
    return true;
}

// Finds a point with the largest x, where the outline must bend outwards, and reads the direction
// from the turn there. For the square (0,0), (1,0), (1,1), (0,1) this is (1,0); its neighbours
// with another x are (0,0) and (0,1), the cross product has z = -1, and the answer is true.
bool ZozBoundary::IsCounterClockwise() const
{
    std::vector<ZozVector4> points;
    for (int i = 0; i < GetCurveCount(); ++i) {
        const ZozNurbsCurve* curve = GetCurve(i);
        const ZozVector4* cps = curve->GetControlPoints();
        for (int j = 0; cps && j < curve->GetControlPointsCount(); ++j)
            points.push_back(cps[j]);
    }
    const int size = int(points.size());
    if (size == 0)
        return false;
    int e = 0;
    for (int i = 1; i < size; ++i)
        if (points[i][0] > points[e][0])
            e = i;
    const double x = points[e][0];
    int h = (e - 1 + size) % size;
    int f = (e + 1) % size;
    // Steps over neighbours that share the largest x, including a doubled point where two curves
    // meet. The bound n ends the search when all points lie on one vertical line, which then
    // answers false.
    for (int n = 0; n < size && points[h][0] == x; ++n)
        h = (h - 1 + size) % size;
    for (int n = 0; n < size && points[f][0] == x; ++n)
        f = (f + 1) % size;
    if (points[h][0] == x && points[f][0] == x)
        return false;
    ZozVector4 c = (points[h] - points[e]).CrossProduct(points[f] - points[e]);
    return !(c[2] > 0.0);
}

bool ZozBoundary::LineSegmentIntersect(const ZozVector4& p1, const ZozVector4& p2, const ZozVector4& p3,
                                       const ZozVector4& p4) const
{
    ZozVector4 d1 = p2 - p1;
    d1.Normalize();
    ZozVector4 d2 = p4 - p3;
    d2.Normalize();
    // Flipping d2 makes opposite directions compare equal too. Parallel segments answer false even
    // when they overlap, and leave before the division by m1 - m2.
    if (d2 != d1)
        d2 = -d2;
    if (d2 == d1)
        return false;
    const double eps = kZozEpsilon;
    double x = 0.0;
    double y = 0.0;
    // A vertical line has no slope, so its x is taken directly and put into the other line's
    // equation. The segment (1,0)-(1,5) against (0,0)-(2,2) gives m2 = 1, c2 = 0 and the point
    // (1,1).
    if (std::fabs(p2[0] - p1[0]) <= eps) {
        double m2 = (p4[1] - p3[1]) / (p4[0] - p3[0]);
        double c2 = p3[1] - p3[0] * m2;
        x = p1[0];
        y = m2 * x + c2;
    } else {
        double m1 = (p2[1] - p1[1]) / (p2[0] - p1[0]);
        double c1 = p1[1] - p1[0] * m1;
        if (std::fabs(p4[0] - p3[0]) <= eps) {
            x = p4[0];
            y = m1 * x + c1;
        } else {
            double m2 = (p4[1] - p3[1]) / (p4[0] - p3[0]);
            double c2 = p3[1] - p3[0] * m2;
            // Solves m1 * x + c1 = m2 * x + c2: y = x and y = -x + 2 meet at x = 2 / 2 = 1.
            x = (c2 - c1) / (m1 - m2);
            y = m2 * x + c2;
        }
    }
    // The lines' crossing counts only if it lies on both segments; their ends are included.
    return Within(x, p1[0], p2[0]) && Within(x, p3[0], p4[0]) && Within(y, p1[1], p2[1]) && Within(y, p3[1], p4[1]);
}

bool ZozBoundary::IsPointInControlHull(const ZozVector4& point) const
{
    const double eps = kZozEpsilon;
    int crossings = 0;
    for (int c = 0; c < GetCurveCount(); ++c) {
        const ZozNurbsCurve* curve = GetCurve(c);
        const ZozVector4* p = curve->GetControlPoints();
        const int count = curve->GetControlPointsCount();
        if (!p || count < 2)
            continue;
        // Edges join neighbouring points of one curve only; a gap between two curves gets no edge
        // of its own.
        for (int i = 1; i < count; ++i) {
            // The test ray goes straight up and ends 1 above the highest of the point and the
            // edge's two ends, so it cannot stop short of the edge.
            ZozVector4 end(point[0], Largest(point[1], p[i][1], p[i - 1][1]) + 1.0, point[2], point[3]);
            // A vertical edge is parallel to the ray and never intersects it, so the second test
            // counts it when the point lies on it.
            if (LineSegmentIntersect(point, end, p[i], p[i - 1]))
                ++crossings;
            else if (std::fabs(p[i][0] - p[i - 1][0]) <= eps && std::fabs(p[i][0] - point[0]) <= eps &&
                     Within(point[1], p[i][1], p[i - 1][1]))
                ++crossings;
        }
    }
    // An odd number of crossings means inside.
    return crossings % 2 == 1;
}

ZozVector4 ZozBoundary::ComputePointInBoundary() const
{
    const int count = GetCurveCount();
    if (count == 0)
        return ZozVector4();
    const ZozNurbsCurve* first = GetCurve(0);
    const ZozNurbsCurve* last = GetCurve(count - 1);
    const int firstCount = first->GetControlPointsCount();
    const int lastCount = last->GetControlPointsCount();
    // Both directions need two points of their curve.
    if (firstCount < 2 || lastCount < 2)
        return ZozVector4();
    const ZozVector4 start = first->GetControlPointAt(0);
    ZozVector4 a = first->GetControlPointAt(1) - start;
    a.Normalize();
    // Points back along the loop's last edge, as a points forward along its first, so their mean
    // halves the corner at start.
    ZozVector4 b = last->GetControlPointAt(lastCount - 2) - last->GetControlPointAt(lastCount - 1);
    b.Normalize();
    ZozVector4 m = (a + b) / 2.0;
    m[3] = 0.0;
    m.Normalize();
    if (b != a)
        b = -b;
    // On a straight or folded corner the mean vanishes or runs along the edge, so a perpendicular
    // of a is used: (1,0) gives (0,1).
    if (b == a) {
        if (std::fabs(a[0]) <= kZozEpsilon)
            m = ZozVector4(1.0, 0.0, 0.0, 0.0);
        else
            m = ZozVector4(-a[1], a[0], 0.0, 0.0);
    }
    // Steps 0.01 from the corner, and the other way if that lands outside, as at an inward corner.
    // For a unit square from (0,0), a = (1,0) and b = (0,1) give about (0.007, 0.007).
    ZozVector4 candidate = start + m * 0.01;
    if (!IsPointInControlHull(candidate))
        candidate = start - m * 0.01;
    return candidate;
}

} // namespace zudavi
