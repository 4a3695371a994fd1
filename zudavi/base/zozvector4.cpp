/*
 * Implements arithmetic over four components and geometry over the first three. Length, Distance
 * and Normalize all rest on SquareLength, and both equality operators go through Compare with one
 * fixed tolerance. Rotation work is handed to a quaternion and a matrix, from which the Euler
 * angles are read back. No state is shared between calls, and results are built as new vectors
 * unless the method modifies its own object.
 */
#include "zudavi/base/zozvector4.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"

namespace zudavi {

// Reads four doubles without testing the pointer, so a three-element array is too short.
ZozVector4::ZozVector4(const double* values) : mData{values[0], values[1], values[2], values[3]} {}

ZozVector4::ZozVector4(const ZozDouble3& value) : mData{value[0], value[1], value[2], 1.0} {}

ZozVector4& ZozVector4::operator=(const double* values)
{
    Set(values[0], values[1], values[2], values[3]);
    return *this;
}

ZozVector4& ZozVector4::operator=(const ZozDouble3& value)
{
    Set(value[0], value[1], value[2], 1.0);
    return *this;
}

// Replaces all four components: calling it with three arguments resets w to its default of 0.
void ZozVector4::Set(double x, double y, double z, double w)
{
    mData[0] = x;
    mData[1] = y;
    mData[2] = z;
    mData[3] = w;
}

// The scalar reaches w too: (1, 2, 3, 1) + 2 gives (3, 4, 5, 3).
ZozVector4 ZozVector4::operator+(double v) const
{
    return ZozVector4(mData[0] + v, mData[1] + v, mData[2] + v, mData[3] + v);
}
ZozVector4 ZozVector4::operator-(double v) const
{
    return ZozVector4(mData[0] - v, mData[1] - v, mData[2] - v, mData[3] - v);
}
ZozVector4 ZozVector4::operator*(double v) const
{
    return ZozVector4(mData[0] * v, mData[1] * v, mData[2] * v, mData[3] * v);
}
ZozVector4 ZozVector4::operator/(double v) const
{
    return ZozVector4(mData[0] / v, mData[1] / v, mData[2] / v, mData[3] / v);
}

ZozVector4& ZozVector4::operator+=(double v)
{
    for (double& c : mData)
        c += v;
    return *this;
}

ZozVector4& ZozVector4::operator-=(double v)
{
    for (double& c : mData)
        c -= v;
    return *this;
}

ZozVector4& ZozVector4::operator*=(double v)
{
    for (double& c : mData)
        c *= v;
    return *this;
}

// The divisor is a copy, so dividing a vector by its own first component uses the original value
// for all four: (2, 4, 6, 8) becomes (1, 2, 3, 4).
ZozVector4& ZozVector4::operator/=(double v)
{
    for (double& c : mData)
        c /= v;
    return *this;
}

ZozVector4 ZozVector4::operator+(const ZozVector4& o) const
{
    return ZozVector4(mData[0] + o.mData[0], mData[1] + o.mData[1], mData[2] + o.mData[2], mData[3] + o.mData[3]);
}

// The w components take part, so the difference of two points with w 1 has w 0, a direction, while
// their sum would have w 2.
ZozVector4 ZozVector4::operator-(const ZozVector4& o) const
{
    return ZozVector4(mData[0] - o.mData[0], mData[1] - o.mData[1], mData[2] - o.mData[2], mData[3] - o.mData[3]);
}

ZozVector4 ZozVector4::operator*(const ZozVector4& o) const
{
    return ZozVector4(mData[0] * o.mData[0], mData[1] * o.mData[1], mData[2] * o.mData[2], mData[3] * o.mData[3]);
}

ZozVector4 ZozVector4::operator/(const ZozVector4& o) const
{
    return ZozVector4(mData[0] / o.mData[0], mData[1] / o.mData[1], mData[2] / o.mData[2], mData[3] / o.mData[3]);
}

ZozVector4& ZozVector4::operator+=(const ZozVector4& o)
{
    for (int i = 0; i < 4; ++i)
        mData[i] += o.mData[i];
    return *this;
}

// Each step reads and writes one index only, so o may be this same vector.
ZozVector4& ZozVector4::operator-=(const ZozVector4& o)
{
    for (int i = 0; i < 4; ++i)
        mData[i] -= o.mData[i];
    return *this;
}

ZozVector4& ZozVector4::operator*=(const ZozVector4& o)
{
    for (int i = 0; i < 4; ++i)
        mData[i] *= o.mData[i];
    return *this;
}

ZozVector4& ZozVector4::operator/=(const ZozVector4& o)
{
    for (int i = 0; i < 4; ++i)
        mData[i] /= o.mData[i];
    return *this;
}

ZozVector4 ZozVector4::operator-() const
{
    return ZozVector4(-mData[0], -mData[1], -mData[2], -mData[3]);
}

double ZozVector4::DotProduct(const ZozVector4& o) const
{
    return mData[0] * o.mData[0] + mData[1] * o.mData[1] + mData[2] * o.mData[2];
}

// All products are taken before the result exists, so it can be assigned back to either operand.
// Order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them gives (0, 0, -1).
ZozVector4 ZozVector4::CrossProduct(const ZozVector4& o) const
{
    return ZozVector4(mData[1] * o.mData[2] - mData[2] * o.mData[1], mData[2] * o.mData[0] - mData[0] * o.mData[2],
                      mData[0] * o.mData[1] - mData[1] * o.mData[0], 1.0);
}

double ZozVector4::Length() const
{
    return std::sqrt(SquareLength());
}

double ZozVector4::SquareLength() const
{
    return mData[0] * mData[0] + mData[1] * mData[1] + mData[2] * mData[2];
}

double ZozVector4::Distance(const ZozVector4& o) const
{
    ZozVector4 d(mData[0] - o.mData[0], mData[1] - o.mData[1], mData[2] - o.mData[2]);
    return d.Length();
}

void ZozVector4::Normalize()
{
    double length = Length();
    // Guards the divisions below. The squares can underflow, so a vector such as (1e-200, 0, 0)
    // also has length 0 and is cleared.
    if (length == 0.0) {
        mData[0] = mData[1] = mData[2] = 0.0;
        return;
    }
    mData[0] /= length;
    mData[1] /= length;
    mData[2] /= length;
}

int ZozVector4::Compare(const ZozVector4& o, double threshold) const
{
    // Bytewise, +0.0 and -0.0 differ while two NaNs with the same bits are equal. Only zero or
    // non-zero means anything here; the sign of the result is no numeric order.
    if (threshold == 0.0)
        return std::memcmp(mData, o.mData, 3 * sizeof(double));
    // A NaN difference is not greater than the threshold, so it counts as equal.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(mData[i] - o.mData[i]) > threshold)
            return 1;
    return 0;
}

// The tolerance applies per axis, so equality does not chain: x values 0, 0.8e-6 and 1.6e-6 are
// equal as neighbours, yet the first and last are not.
bool ZozVector4::operator==(const ZozVector4& o) const
{
    return Compare(o, 1e-6) == 0;
}
bool ZozVector4::operator!=(const ZozVector4& o) const
{
    return Compare(o, 1e-6) != 0;
}

bool ZozVector4::IsZero(int count) const
{
    static const double kZeros[4] = {0.0, 0.0, 0.0, 0.0};
    // Clamping keeps the comparison inside both arrays. A count of 0 or less compares no bytes and
    // gives true.
    if (count < 0)
        count = 0;
    if (count > 4)
        count = 4;
    return std::memcmp(mData, kZeros, sizeof(double) * count) == 0;
}

void ZozVector4::FixIncorrectValue()
{
    // The test is negated on purpose: NaN fails both comparisons and is caught together with the
    // infinities.
    for (int i = 0; i < 3; ++i)
        if (!(mData[i] >= -DBL_MAX && mData[i] <= DBL_MAX))
            mData[i] = 0.0;
}

void ZozVector4::SetXYZ(const ZozQuaternion& q)
{
    ZozAMatrix m;
    m.SetQOnly(q);
    *this = m.GetROnly();
}

namespace {

// Unit direction from origin to point over x, y, z; a zero difference stays zero.
ZozVector4 UnitDirection(const ZozVector4& origin, const ZozVector4& point)
{
    ZozVector4 d(point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]);
    double length = d.Length();
    if (length == 0.0)
        return ZozVector4();
    return ZozVector4(d[0] / length, d[1] / length, d[2] / length);
}

bool AllWithin(const ZozVector4& v, double tolerance)
{
    return std::fabs(v[0]) <= tolerance && std::fabs(v[1]) <= tolerance && std::fabs(v[2]) <= tolerance;
}

} // namespace

bool ZozVector4::AxisAlignmentInEulerAngle(const ZozVector4& ab, const ZozVector4& a, const ZozVector4& b,
                                           ZozVector4& angles)
{
    // Both directions are computed before angles is written, so angles may be one of the input
    // vectors.
    ZozVector4 d1 = UnitDirection(ab, a);
    ZozVector4 d2 = UnitDirection(ab, b);
    // Directions that agree within 0.001 on each axis need no rotation. If a and b both coincide
    // with ab, both directions are zero and end here as well.
    if (AllWithin(d1 - d2, 0.001)) {
        angles[0] = angles[1] = angles[2] = 0.0;
        return true;
    }
    if (AllWithin(d1 + d2, 0.001)) {
        angles[0] = 180.0;
        angles[1] = angles[2] = 0.0;
        return true;
    }
    ZozQuaternion q;
    q.GetQuaternionFromPositionToPosition(d1, d2);
    ZozAMatrix m;
    m.SetQ(q);
    ZozVector4 r = m.GetR();
    // Copied one by one so that w of angles keeps its value; assigning r whole would overwrite it.
    angles[0] = r[0];
    angles[1] = r[1];
    angles[2] = r[2];
    return true;
}

} // namespace zudavi
