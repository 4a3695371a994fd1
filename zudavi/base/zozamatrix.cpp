/*
 * Builds, combines and takes apart affine transforms held as a 3x3 part and a translation row.
 * Setters write a rotation from degrees or a quaternion into the 3x3 part and then multiply its
 * rows by the scale. Getters go the other way: row lengths give the scale, which is divided out
 * before the angles or quaternion are read. SetT, SetR(r), SetS and SetQ therefore read the parts
 * they keep before rebuilding the matrix. Rotation setters overwrite the 3x3 part, so scaling has
 * to follow them.
 */
#include "zudavi/base/zozamatrix.h"

#include <cmath>
#include <cstring>

#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozmatrix.h"

namespace zudavi {

namespace {

// GetR(order) treats a middle angle whose cosine is not above this as gimbal lock. In doubles the
// cosine of 90 degrees comes out near 6e-17 rather than 0, so a test against zero would miss it.
const double kOrderDegenerate = 3.552713678800501e-15; // 2^-48

// Keeps the order a valid row index for AxisTable. SetR(r, order) and GetR(order) both use it, so
// they agree on the fallback.
ZozEuler::EOrder AxisOrder(ZozEuler::EOrder order)
{
    return order < 0 || order >= ZozEuler::AxisTableSize ? ZozEuler::eOrderXYZ : order;
}

// Those of a zero angle (either sign) are the zero itself and one, as the library gives them: the common unrotated
// case then makes no call.
void SinCos(double angle, double& sine, double& cosine)
{
    if (angle == 0.0) {
        sine = angle;
        cosine = 1.0;
        return;
    }
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

} // namespace

ZozAMatrix::ZozAMatrix(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s) : ZozAMatrix()
{
    SetTRS(t, r, s);
}

ZozAMatrix::ZozAMatrix(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s) : ZozAMatrix()
{
    // The translation can go first because the two steps after it touch only the 3x3 part.
    SetTOnly(t);
    SetQOnly(q);
    ScaleRows(s);
}

ZozAMatrix::ZozAMatrix(const ZozMatrix& m)
{
    // Column 3 may then differ from (0, 0, 0, 1), but operator* and MultT do not read it.
    std::memcpy(mData, static_cast<const double*>(m), sizeof(mData));
}

void ZozAMatrix::SetIdentity()
{
    *this = ZozAMatrix();
}

ZozVector4 ZozAMatrix::GetRow(int row) const
{
    return ZozVector4(At(row, 0), At(row, 1), At(row, 2), At(row, 3));
}

void ZozAMatrix::SetRow(int row, const ZozVector4& v)
{
    for (int c = 0; c < 4; ++c)
        At(row, c) = v[c];
}

ZozVector4 ZozAMatrix::GetColumn(int column) const
{
    return ZozVector4(At(0, column), At(1, column), At(2, column), At(3, column));
}

// Turns a row vector about X, then Y, then Z. With rz = 90 and the others 0, row 0 becomes (0, 1,
// 0) and row 1 (-1, 0, 0) up to rounding. GetROnly depends on this layout.
void ZozAMatrix::SetRotation3x3(double rx, double ry, double rz)
{
    rx *= kZozDegToRad;
    ry *= kZozDegToRad;
    rz *= kZozDegToRad;
    double sx, cx, sy, cy, sz, cz;
    SinCos(rx, sx, cx);
    SinCos(ry, sy, cy);
    SinCos(rz, sz, cz);
    At(0, 0) = cy * cz;
    At(0, 1) = cy * sz;
    At(0, 2) = -sy;
    At(1, 0) = sx * sy * cz - cx * sz;
    At(1, 1) = sx * sy * sz + cx * cz;
    At(1, 2) = sx * cy;
    At(2, 0) = cx * sy * cz + sx * sz;
    At(2, 1) = cx * sy * sz - sx * cz;
    At(2, 2) = cx * cy;
}

// Row r takes s[r], so a point is scaled along its own axes before it is rotated.
void ZozAMatrix::ScaleRows(const ZozVector4& s)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            At(r, c) *= s[r];
}

void ZozAMatrix::SetTOnly(const ZozVector4& t)
{
    At(3, 0) = t[0];
    At(3, 1) = t[1];
    At(3, 2) = t[2];
}

void ZozAMatrix::SetROnly(const ZozVector4& r)
{
    SetRotation3x3(r[0], r[1], r[2]);
}

// Dividing by the squared length n lets q have any nonzero length. For (0, 0, 2, 2), n is 8 and s
// is 0.25, so At(0, 0) = 0 and At(0, 1) = 1: a quarter turn about Z.
void ZozAMatrix::SetQOnly(const ZozQuaternion& q)
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double n = x * x + y * y + z * z + w * w;
    // A zero quaternion leaves an identity 3x3 part.
    const double s = n != 0.0 ? 2.0 / n : 0.0;
    At(0, 0) = 1.0 - s * (y * y + z * z);
    At(0, 1) = s * (x * y + w * z);
    At(0, 2) = s * (x * z - w * y);
    At(1, 0) = s * (x * y - w * z);
    At(1, 1) = 1.0 - s * (x * x + z * z);
    At(1, 2) = s * (y * z + w * x);
    At(2, 0) = s * (x * z + w * y);
    At(2, 1) = s * (y * z - w * x);
    At(2, 2) = 1.0 - s * (x * x + y * y);
}

void ZozAMatrix::MultSM(const ZozVector4& s)
{
    ScaleRows(s);
}

// The new rotation acts before the present transform. The translation survives because the
// rotation has none of its own, while column 3 is reset by the product.
void ZozAMatrix::MultRM(const ZozVector4& r)
{
    ZozAMatrix rotation;
    rotation.SetROnly(r);
    *this = *this * rotation;
}

void ZozAMatrix::SetTRS(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s)
{
    SetIdentity();
    SetRotation3x3(r[0], r[1], r[2]);
    ScaleRows(s);
    SetTOnly(t);
}

void ZozAMatrix::SetTRS(const ZozVector4& t, const ZozAMatrix& rm, const ZozVector4& s)
{
    // Building the result apart lets rm be this very matrix. Any scale already in rm stays and
    // multiplies with s.
    ZozAMatrix result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.At(r, c) = rm.At(r, c) * s[r];
    result.SetTOnly(t);
    *this = result;
}

void ZozAMatrix::SetT(const ZozVector4& t)
{
    // Both parts must be read before SetTRS, which begins by wiping the matrix.
    ZozVector4 r = GetR();
    ZozVector4 s = GetS();
    SetTRS(t, r, s);
}

void ZozAMatrix::SetR(const ZozVector4& r)
{
    ZozVector4 t = GetT();
    ZozVector4 s = GetS();
    SetTRS(t, r, s);
}

void ZozAMatrix::SetS(const ZozVector4& s)
{
    ZozVector4 t = GetT();
    ZozVector4 r = GetR();
    SetTRS(t, r, s);
}

void ZozAMatrix::SetQ(const ZozQuaternion& q)
{
    // SetQOnly destroys the old scale, so it is read first and multiplied back in afterwards.
    ZozVector4 t = GetT();
    ZozVector4 s = GetS();
    SetQOnly(q);
    ScaleRows(s);
    SetT(t);
}

// The old translation needs no clearing: SetT takes only rotation and scale from the matrix. Its
// passage through Euler angles can change entries by rounding.
void ZozAMatrix::SetTQS(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s)
{
    SetQOnly(q);
    ScaleRows(s);
    SetT(t);
}

void ZozAMatrix::SetR(const ZozVector4& r, ZozEuler::EOrder order)
{
    order = AxisOrder(order);
    const int i = ZozEuler::AxisTable[order][0];
    const int j = ZozEuler::AxisTable[order][1];
    const int k = ZozEuler::AxisTable[order][2];
    double a1 = r[0] * kZozDegToRad, a2 = r[1] * kZozDegToRad, a3 = r[2] * kZozDegToRad;
    // An odd axis order such as 0, 2, 1 mirrors the formula below, and negating the angles undoes
    // that: At(2, 1) then gets -sin of the X angle, as in SetRotation3x3.
    if (ZozEuler::IsParityOdd(order)) {
        a1 = -a1;
        a2 = -a2;
        a3 = -a3;
    }
    const double s1 = std::sin(a1), c1 = std::cos(a1);
    const double s2 = std::sin(a2), c2 = std::cos(a2);
    const double s3 = std::sin(a3), c3 = std::cos(a3);
    SetIdentity();
    // The entries of SetRotation3x3, with axes i, j, k in place of 0, 1, 2.
    At(i, i) = c2 * c3;
    At(i, j) = c2 * s3;
    At(i, k) = -s2;
    At(j, i) = s1 * s2 * c3 - c1 * s3;
    At(j, j) = s1 * s2 * s3 + c1 * c3;
    At(j, k) = s1 * c2;
    At(k, i) = c1 * s2 * c3 + s1 * s3;
    At(k, j) = c1 * s2 * s3 - s1 * c3;
    At(k, k) = c1 * c2;
}

ZozVector4 ZozAMatrix::GetT() const
{
    return ZozVector4(At(3, 0), At(3, 1), At(3, 2), 0.0);
}

ZozVector4 ZozAMatrix::GetS() const
{
    ZozVector4 s(GetRow(0).Length(), GetRow(1).Length(), GetRow(2).Length(), 0.0);
    // Row lengths cannot show a mirrored axis, so a left-handed matrix gets all three signs
    // flipped. A scale of (-1, 1, 1) reads back as (-1, -1, -1), and GetR supplies the half turn
    // about X that makes up the difference.
    if (!IsRightHand()) {
        s[0] = -s[0];
        s[1] = -s[1];
        s[2] = -s[2];
    }
    return s;
}

// Expects a 3x3 part without scale. The root gives the cosine of Y without its sign, so Y comes
// back within -90 to 90: a Y of 120 returns as 60 with half turns on X and Z.
ZozVector4 ZozAMatrix::GetROnly() const
{
    const double cy = std::sqrt(At(0, 0) * At(0, 0) + At(0, 1) * At(0, 1));
    double rx, ry, rz;
    if (cy > ZozEuler::mDegenerateThreshold) {
        rx = std::atan2(At(1, 2), At(2, 2));
        ry = std::atan2(-At(0, 2), cy);
        rz = std::atan2(At(0, 1), At(0, 0));
    } else {
        // Gimbal lock (Y at +-90 degrees, or NaN): X carries the whole remaining rotation.
        rx = std::atan2(-At(2, 1), At(1, 1));
        ry = std::atan2(-At(0, 2), cy);
        rz = 0.0;
    }
    return ZozVector4(rx * kZozRadToDeg, ry * kZozRadToDeg, rz * kZozRadToDeg, 0.0);
}

// Dividing by the signed scale leaves a right-handed rotation for GetROnly. Each scale factor must
// be nonzero, since an all-zero row would become 0/0.
ZozVector4 ZozAMatrix::GetR() const
{
    ZozVector4 s = GetS();
    ZozAMatrix unscaled = *this;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            unscaled.At(r, c) /= s[r];
    return unscaled.GetROnly();
}

ZozVector4 ZozAMatrix::GetR(ZozEuler::EOrder order) const
{
    order = AxisOrder(order);
    const int i = ZozEuler::AxisTable[order][0];
    const int j = ZozEuler::AxisTable[order][1];
    const int k = ZozEuler::AxisTable[order][2];
    // The scale is not divided out here as it is in GetR(), so uneven row scales would skew the
    // angles.
    const double cy = std::sqrt(At(i, i) * At(i, i) + At(i, j) * At(i, j));
    double a1, a2, a3;
    if (cy > kOrderDegenerate) {
        a1 = std::atan2(At(j, k), At(k, k));
        a2 = std::atan2(-At(i, k), cy);
        a3 = std::atan2(At(i, j), At(i, i));
    } else {
        a1 = std::atan2(-At(k, j), At(j, j));
        a2 = std::atan2(-At(i, k), cy);
        a3 = 0.0;
    }
    ZozVector4 result(a1 * kZozRadToDeg, a2 * kZozRadToDeg, a3 * kZozRadToDeg, 0.0);
    if (ZozEuler::IsParityOdd(order))
        result = -result;
    return result;
}

// Going through Euler angles strips scale and shear, which GetUnnormalizedQ would otherwise mix
// into the result.
ZozQuaternion ZozAMatrix::GetQ() const
{
    ZozAMatrix rotation;
    rotation.SetROnly(GetR());
    return rotation.GetUnnormalizedQ();
}

ZozQuaternion ZozAMatrix::GetUnnormalizedQ() const
{
    const double trace = At(0, 0) + At(1, 1) + At(2, 2);
    // For a rotation, trace + 1 is four times w squared, so r / 2 is w. The identity has trace 3,
    // giving r = 2 and (0, 0, 0, 1).
    if (trace > 0.0) {
        const double r = std::sqrt(trace + 1.0);
        const double f = 0.5 / r;
        return ZozQuaternion((At(1, 2) - At(2, 1)) * f, (At(2, 0) - At(0, 2)) * f, (At(0, 1) - At(1, 0)) * f, r / 2.0);
    }
    // With w small, the largest diagonal entry picks the component to divide by, keeping r away
    // from zero. A half turn about X has diagonal (1, -1, -1), so i = 0, r = 2 and x = 1.
    int i = At(0, 0) < At(1, 1) ? 1 : 0;
    if (At(2, 2) > At(i, i))
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double r = std::sqrt(At(i, i) - At(j, j) - At(k, k) + 1.0);
    const double f = 0.5 / r;
    ZozQuaternion q;
    q[i] = r / 2.0;
    q[3] = (At(j, k) - At(k, j)) * f;
    q[j] = (At(i, j) + At(j, i)) * f;
    q[k] = (At(i, k) + At(k, i)) * f;
    return q;
}

bool ZozAMatrix::IsRightHand() const
{
    // NaN compares false and so counts as left-handed.
    return GetRow(0).CrossProduct(GetRow(1)).DotProduct(GetRow(2)) >= 0.0;
}

double ZozAMatrix::Determinant() const
{
    return At(0, 0) * (At(1, 1) * At(2, 2) - At(1, 2) * At(2, 1)) -
           At(0, 1) * (At(1, 0) * At(2, 2) - At(1, 2) * At(2, 0)) +
           At(0, 2) * (At(1, 0) * At(2, 1) - At(1, 1) * At(2, 0));
}

ZozAMatrix ZozAMatrix::operator*(const ZozAMatrix& b) const
{
    ZozAMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            // Only row 3 adds this translation, after b's has passed through the 3x3 part. With
            // scale 2 and x offset 1 here and x offset 5 in b, the result is 1 + 5 * 2 = 11.
            double sum = r == 3 ? At(3, c) : 0.0;
            for (int k = 0; k < 3; ++k)
                sum += b.At(r, k) * At(k, c);
            result.At(r, c) = sum;
        }
    return result;
}

ZozAMatrix& ZozAMatrix::operator*=(const ZozAMatrix& b)
{
    // The full product is needed first, because each entry reads values that writing in place
    // would overwrite.
    ZozAMatrix product = *this * b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            At(r, c) = product.At(r, c);
    return *this;
}

// The translation is added whatever v[3] holds, so directions are shifted too.
ZozVector4 ZozAMatrix::MultT(const ZozVector4& v) const
{
    ZozVector4 result;
    for (int c = 0; c < 3; ++c)
        result[c] = v[0] * At(0, c) + v[1] * At(1, c) + v[2] * At(2, c) + At(3, c);
    result[3] = v[3];
    return result;
}

ZozVector4 ZozAMatrix::MultR(const ZozVector4& r) const
{
    ZozAMatrix rotation;
    rotation.SetROnly(r);
    return (*this * rotation).GetR();
}

// Row lengths multiply: a matrix of scale 2 given (1, 3, 1) returns (2, 6, 2).
ZozVector4 ZozAMatrix::MultS(const ZozVector4& s) const
{
    ZozAMatrix scaling;
    scaling.ScaleRows(s);
    return (*this * scaling).GetS();
}

ZozQuaternion ZozAMatrix::MultQ(const ZozQuaternion& q) const
{
    return GetUnnormalizedQ() * q;
}

ZozAMatrix ZozAMatrix::operator*(double value) const
{
    ZozAMatrix result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.At(r, c) = At(r, c) * value;
    return result;
}

ZozAMatrix ZozAMatrix::operator/(double value) const
{
    return *this * (1.0 / value);
}

ZozAMatrix& ZozAMatrix::operator*=(double value)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            At(r, c) *= value;
    return *this;
}

ZozAMatrix& ZozAMatrix::operator/=(double value)
{
    return *this *= 1.0 / value;
}

// Negates all 16 values, so the corner 1 becomes -1.
ZozAMatrix ZozAMatrix::operator-() const
{
    ZozAMatrix result;
    for (int n = 0; n < 16; ++n)
        result.mData[n] = -mData[n];
    return result;
}

ZozAMatrix ZozAMatrix::Inverse() const
{
    ZozAMatrix result;
    // The limit is absolute: a uniform scale of 1e-6 has determinant 1e-18 and so yields the
    // identity.
    const double d = Determinant();
    // Also true for NaN: the identity stands in for a singular matrix.
    if (!(d > kZozEpsilon || d < -kZozEpsilon))
        return result;
    ZozG332G33Inv(result, *this);
    // Needs the inverted 3x3 part in place. For scale 2 and x offset 4 the new offset is -(4 *
    // 0.5) = -2, which takes 10 back to 3.
    for (int c = 0; c < 3; ++c)
        result.At(3, c) = -(At(3, 0) * result.At(0, c) + At(3, 1) * result.At(1, c) + At(3, 2) * result.At(2, c));
    return result;
}

// The translation lands in column 3, where operator* and MultT ignore it.
ZozAMatrix ZozAMatrix::Transpose() const
{
    ZozAMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.At(r, c) = At(c, r);
    return result;
}

ZozAMatrix ZozAMatrix::Slerp(const ZozAMatrix& b, double t) const
{
    ZozAMatrix result;
    result.SetQOnly(GetQ().Slerp(b.GetQ(), t));
    return result;
}

int ZozAMatrix::Compare(const ZozAMatrix& b, double threshold) const
{
    // Bytewise, 0.0 and -0.0 differ, and the sign of the result says nothing about numeric order.
    if (threshold == 0.0)
        return std::memcmp(mData, b.mData, sizeof(mData));
    for (int n = 0; n < 16; ++n)
        if (std::fabs(mData[n] - b.mData[n]) > threshold)
            return 1;
    return 0;
}

// Equality within a tolerance is not transitive, so it cannot serve as a key comparison.
bool ZozAMatrix::operator==(const ZozAMatrix& b) const
{
    return Compare(b, 1e-6) == 0;
}
bool ZozAMatrix::operator!=(const ZozAMatrix& b) const
{
    return Compare(b, 1e-6) != 0;
}
bool ZozAMatrix::IsIdentity(double threshold) const
{
    return Compare(ZozIdentityMatrix, threshold) == 0;
}

} // namespace zudavi
