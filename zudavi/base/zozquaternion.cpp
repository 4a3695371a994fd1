/*
 * Does rotation arithmetic on four doubles: builds quaternions from an axis and angle, two
 * directions or spherical angles, combines and blends them, and turns them back into spherical
 * angles. The components in mData are the whole state, and unit length is not an invariant: sums,
 * scaling and Slerp leave whatever length results, so a caller that needs a pure rotation
 * normalises afterwards. Degenerate input to Normalize or Inverse gives the zero quaternion, not
 * the identity, and that zero carries through later products.
 */
#include "zudavi/base/zozquaternion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zudavi/base/zozconstants.h"

namespace zudavi {

namespace {

const double kFloatMillionth = 9.999999974752427e-07; // 1e-6 as a float

} // namespace

ZozQuaternion::ZozQuaternion(const ZozVector4& axis, double degrees) : mData{0.0, 0.0, 0.0, 1.0}
{
    SetAxisAngle(axis, degrees);
}

void ZozQuaternion::Set(double x, double y, double z, double w)
{
    mData[0] = x;
    mData[1] = y;
    mData[2] = z;
    mData[3] = w;
}

void ZozQuaternion::SetAxisAngle(const ZozVector4& axis, double degrees)
{
    // A quaternion holds half the rotation angle: 90 degrees about X gives h = pi/4 and (0.7071,
    // 0, 0, 0.7071). With an axis of length 2 the same call normalises to (0.894, 0, 0, 0.447),
    // about 127 degrees.
    double h = degrees * kZozDegToRad * 0.5;
    double s = std::sin(h);
    Set(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(h));
    Normalize();
}

ZozQuaternion ZozQuaternion::operator+(double v) const
{
    return ZozQuaternion(mData[0], mData[1], mData[2], mData[3] + v);
}
ZozQuaternion ZozQuaternion::operator-(double v) const
{
    return ZozQuaternion(mData[0], mData[1], mData[2], mData[3] - v);
}

ZozQuaternion ZozQuaternion::operator*(double v) const
{
    return ZozQuaternion(mData[0] * v, mData[1] * v, mData[2] * v, mData[3] * v);
}

ZozQuaternion ZozQuaternion::operator/(double v) const
{
    // There is no test for zero: v = 0 makes the factor infinite, and components that are 0 become
    // NaN.
    return *this * (1.0 / v);
}

ZozQuaternion& ZozQuaternion::operator+=(double v)
{
    mData[3] += v;
    return *this;
}

ZozQuaternion& ZozQuaternion::operator-=(double v)
{
    mData[3] -= v;
    return *this;
}

ZozQuaternion& ZozQuaternion::operator*=(double v)
{
    for (double& c : mData)
        c *= v;
    return *this;
}

ZozQuaternion& ZozQuaternion::operator/=(double v)
{
    return *this *= 1.0 / v;
}

ZozQuaternion ZozQuaternion::operator-() const
{
    // Negating all four components keeps the rotation, whereas Conjugate negates only x, y, z and
    // reverses it.
    return ZozQuaternion(-mData[0], -mData[1], -mData[2], -mData[3]);
}

ZozQuaternion ZozQuaternion::operator+(const ZozQuaternion& o) const
{
    return ZozQuaternion(mData[0] + o.mData[0], mData[1] + o.mData[1], mData[2] + o.mData[2], mData[3] + o.mData[3]);
}

ZozQuaternion ZozQuaternion::operator-(const ZozQuaternion& o) const
{
    return ZozQuaternion(mData[0] - o.mData[0], mData[1] - o.mData[1], mData[2] - o.mData[2], mData[3] - o.mData[3]);
}

ZozQuaternion& ZozQuaternion::operator+=(const ZozQuaternion& o)
{
    return *this = *this + o;
}
ZozQuaternion& ZozQuaternion::operator-=(const ZozQuaternion& o)
{
    return *this = *this - o;
}

ZozQuaternion ZozQuaternion::operator*(const ZozQuaternion& b) const
{
    const double ax = mData[0], ay = mData[1], az = mData[2], aw = mData[3];
    const double bx = b.mData[0], by = b.mData[1], bz = b.mData[2], bw = b.mData[3];
    return ZozQuaternion(aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                         aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz);
}

ZozQuaternion& ZozQuaternion::operator*=(const ZozQuaternion& o)
{
    // The product is complete in a temporary before the assignment, so q *= q reads only old
    // components.
    return *this = *this * o;
}

ZozQuaternion ZozQuaternion::Product(const ZozQuaternion& o) const
{
    return *this * o;
}

ZozQuaternion ZozQuaternion::operator/(const ZozQuaternion& o) const
{
    // Inverse works in place, hence the copy. The inverse goes on the right, so (a * b) / b gives
    // a back for a b that can be inverted.
    ZozQuaternion inverse = o;
    inverse.Inverse();
    return *this * inverse;
}

ZozQuaternion& ZozQuaternion::operator/=(const ZozQuaternion& o)
{
    return *this = *this / o;
}

void ZozQuaternion::Inverse()
{
    double n = mData[0] * mData[0] + mData[1] * mData[1] + mData[2] * mData[2] + mData[3] * mData[3];
    // n is the squared length, so this cuts off at a length of about 1.5e-8, far sooner than
    // Normalize does.
    if (n <= kZozEpsilon) {
        Set(0.0, 0.0, 0.0, 0.0);
        return;
    }
    if (n == 1.0) {
        Conjugate();
        return;
    }
    double r = 1.0 / n;
    Set(-mData[0] * r, -mData[1] * r, -mData[2] * r, mData[3] * r);
}

void ZozQuaternion::Conjugate()
{
    mData[0] = -mData[0];
    mData[1] = -mData[1];
    mData[2] = -mData[2];
}

double ZozQuaternion::DotProduct(const ZozQuaternion& o) const
{
    // For unit quaternions this is the cosine of half the angle between the rotations, up to sign:
    // q with -q gives -1, which Slerp treats apart.
    return mData[0] * o.mData[0] + mData[1] * o.mData[1] + mData[2] * o.mData[2] + mData[3] * o.mData[3];
}

double ZozQuaternion::Length() const
{
    return std::sqrt(DotProduct(*this));
}

void ZozQuaternion::Normalize()
{
    double length = Length();
    if (length <= kZozEpsilon) {
        Set(0.0, 0.0, 0.0, 0.0);
        return;
    }
    for (double& c : mData)
        c /= length;
}

ZozQuaternion ZozQuaternion::Slerp(const ZozQuaternion& b, double t) const
{
    const ZozQuaternion& a = *this;
    double c = a.DotProduct(b);
    if (c + 1.0 > 1e-6) {
        double absC = std::fabs(c);
        double s0 = 1.0 - t;
        double s1 = t;
        // Near c = 1 sinTheta approaches 0, so the plain linear weights stay in place of the
        // division.
        if (1.0 - absC > 1e-6) {
            double theta = std::acos(std::min(absC, 1.0));
            double sinTheta = std::sin(theta);
            s0 = std::sin((1.0 - t) * theta) / sinTheta;
            s1 = std::sin(t * theta) / sinTheta;
        }
        if (c < 0.0)
            s1 = -s1; // shortest path
        return a * s0 + b * s1;
    }

    // Opposite ends: turn through a quaternion perpendicular to a.
    bool aIsIdentity = std::fabs(a[0]) < kZozEpsilon && std::fabs(a[1]) < kZozEpsilon &&
                       std::fabs(a[2]) < kZozEpsilon && std::fabs(a[3] - 1.0) < kZozEpsilon;
    // From the identity to its negative, b is returned for every t, since both stand for the same
    // rotation.
    if (aIsIdentity && std::fabs(a[3] + b[3]) < kZozEpsilon)
        return b;
    // The weights run over half a turn: t = 0 gives a, t = 0.5 the perpendicular (-a[1], a[0],
    // -a[3], a[2]), and t = 1 gives -a, which is b within the tolerance.
    double s0 = std::sin((0.5 - t) * kZozPi);
    double s1 = std::sin(t * kZozPi);
    // w blends like the other components so that t = 0 gives a back.
    return ZozQuaternion(s0 * a[0] - s1 * a[1], s0 * a[1] + s1 * a[0], s0 * a[2] - s1 * a[3], s0 * a[3] + s1 * a[2]);
}

void ZozQuaternion::GetQuaternionFromPositionToPosition(const ZozVector4& a, const ZozVector4& b)
{
    ZozVector4 axis = a.CrossProduct(b);
    // For unit vectors at angle T this is (n sin T, 1 + cos T), the half-angle quaternion scaled
    // by 2 cos(T/2). X to Y gives (0, 0, 1, 1), 90 degrees about Z once normalised; opposite
    // vectors give all zeros.
    Set(axis[0], axis[1], axis[2], a.DotProduct(b) + a.Length() * b.Length());
}

void ZozQuaternion::ComposeSphericalXYZ(const ZozVector4& angles)
{
    double hx = angles[0] * kZozHalfDegToRad, hy = angles[1] * kZozHalfDegToRad, hz = angles[2] * kZozHalfDegToRad;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // This is the swing (0, sy, sz, cy * cz) times the twist (sx, 0, 0, cx). Its squared length is
    // 1 + sy * sy * sz * sz, so Normalize is needed whenever both swing angles are nonzero.
    Set(sx * cy * cz, sx * sz + cx * sy, cx * sz - sx * sy, cx * cy * cz);
    Normalize();
}

ZozVector4 ZozQuaternion::DecomposeSphericalXYZ() const
{
    ZozQuaternion q = *this;
    q.Normalize();
    const double x = q[0], y = q[1], z = q[2], w = q[3];

    // Image of the X axis.
    double a = 2.0 * (0.5 - y * y - z * z);
    double b = 2.0 * (x * y + z * w);
    double c = 2.0 * (x * z - y * w);

    // The shortest arc from X to its image (a, b, c) is (0, -c, b, a + 1) before scaling, so p and
    // r are the y and z of the unit swing. If X lands on -X, l vanishes and both swing angles come
    // out 0.
    double l = std::sqrt((a + 1.0) * (a + 1.0) + c * c + b * b);
    double p = 0.0, r = 0.0;
    if (l > kZozEpsilon) {
        p = -c / l;
        r = b / l;
    }

    double e = p * p * r * r;
    double k = 1.0;
    // k restores the length that Compose normalised away: k * k solves e * K * K - K + 1 = 0. For
    // 90 degrees in both Y and Z, e = 0.16 and k * k = 1.25, so p * k = 0.7071 and the angle is 90
    // again. Near e = 0 the formula tends to 0/0, and k stays 1.
    if (e > kFloatMillionth)
        k = std::sqrt((1.0 - std::sqrt(std::max(0.0, 1.0 - 4.0 * e))) * (0.5 / e));

    // The swing scales x and w alike, so x / w is the tangent of the half twist, and q and -q give
    // the same angle. A w near 0 means a twist of 180 degrees.
    double angleX = std::fabs(w) <= kFloatMillionth ? kZozPi / 2.0 : std::atan(x / w);
    double angleY = std::asin(p * k);
    double angleZ = std::asin(r * k);
    return ZozVector4(angleX * kZozHalfRadToDeg, angleY * kZozHalfRadToDeg, angleZ * kZozHalfRadToDeg, 0.0);
}

int ZozQuaternion::Compare(const ZozQuaternion& o, double threshold) const
{
    // Bytewise, 0.0 and -0.0 differ. The sign of the result is byte order, not numeric order, so
    // only zero or nonzero has meaning.
    if (threshold == 0.0)
        return std::memcmp(mData, o.mData, sizeof(mData));
    for (int i = 0; i < 4; ++i)
        if (std::fabs(mData[i] - o.mData[i]) > threshold)
            return 1;
    return 0;
}

bool ZozQuaternion::operator==(const ZozQuaternion& o) const
{
    // The tolerance applies per component, so equality is not transitive, and q and -q compare
    // unequal although they rotate alike.
    return Compare(o, 1e-6) == 0;
}
bool ZozQuaternion::operator!=(const ZozQuaternion& o) const
{
    return Compare(o, 1e-6) != 0;
}

} // namespace zudavi
