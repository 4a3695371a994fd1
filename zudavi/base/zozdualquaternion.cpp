/*
 * Represents a rotation followed by a translation as a pair of quaternions and applies it to
 * points. The constructor folds half the translation, multiplied by the rotation, into the dual
 * part; GetTranslation and Deform undo that using the conjugate of the real part. Both rely on a
 * real part of length 1, so a value that was scaled or summed needs Normalize first. Transforms
 * are chained with Product, whereas operator* between two dual quaternions works part by part.
 */
#include "zudavi/base/zozdualquaternion.h"

#include <cmath>

#include "zudavi/base/zozconstants.h"

namespace zudavi {

namespace {

ZozQuaternion PurePoint(const ZozVector4& v)
{
    return ZozQuaternion(v[0], v[1], v[2], 0.0);
}

ZozQuaternion Conjugated(ZozQuaternion q)
{
    q.Conjugate();
    return q;
}

} // namespace

ZozDualQuaternion::ZozDualQuaternion(const ZozQuaternion& rotation, const ZozVector4& translation)
    : mReal(rotation), mDual(PurePoint(translation) * (rotation * 0.5))
{
}

ZozDualQuaternion::ZozDualQuaternion(double x0, double y0, double z0, double w0, double x1, double y1, double z1,
                                     double w1)
    : mReal(x0, y0, z0, w0), mDual(x1, y1, z1, w1)
{
}

void ZozDualQuaternion::Set(double x0, double y0, double z0, double w0, double x1, double y1, double z1, double w1)
{
    mReal.Set(x0, y0, z0, w0);
    mDual.Set(x1, y1, z1, w1);
}

ZozVector4 ZozDualQuaternion::GetTranslation() const
{
    // For an identity rotation and translation (2, 4, 6) the dual part is (1, 2, 3, 0), and
    // doubling restores the translation. There is no division by the squared length, so a real
    // part of length 2 would give four times the translation.
    ZozQuaternion t = (mDual * Conjugated(mReal)) * 2.0;
    return ZozVector4(t[0], t[1], t[2], 1.0);
}

ZozDualQuaternion ZozDualQuaternion::operator+(double v) const
{
    return ZozDualQuaternion(mReal + v, mDual + v);
}
ZozDualQuaternion ZozDualQuaternion::operator-(double v) const
{
    return ZozDualQuaternion(mReal - v, mDual - v);
}
ZozDualQuaternion ZozDualQuaternion::operator*(double v) const
{
    return ZozDualQuaternion(mReal * v, mDual * v);
}
ZozDualQuaternion ZozDualQuaternion::operator/(double v) const
{
    return ZozDualQuaternion(mReal / v, mDual / v);
}
ZozDualQuaternion& ZozDualQuaternion::operator+=(double v)
{
    return *this = *this + v;
}
ZozDualQuaternion& ZozDualQuaternion::operator-=(double v)
{
    return *this = *this - v;
}
ZozDualQuaternion& ZozDualQuaternion::operator*=(double v)
{
    return *this = *this * v;
}
ZozDualQuaternion& ZozDualQuaternion::operator/=(double v)
{
    return *this = *this / v;
}

ZozDualQuaternion ZozDualQuaternion::operator-() const
{
    return ZozDualQuaternion(-mReal, -mDual);
}

ZozDualQuaternion ZozDualQuaternion::operator+(const ZozDualQuaternion& o) const
{
    return ZozDualQuaternion(mReal + o.mReal, mDual + o.mDual);
}

ZozDualQuaternion ZozDualQuaternion::operator-(const ZozDualQuaternion& o) const
{
    return ZozDualQuaternion(mReal - o.mReal, mDual - o.mDual);
}

ZozDualQuaternion& ZozDualQuaternion::operator+=(const ZozDualQuaternion& o)
{
    // The sum is complete before it is assigned, so adding an object to itself works; the other
    // compound operators follow the same pattern.
    return *this = *this + o;
}
ZozDualQuaternion& ZozDualQuaternion::operator-=(const ZozDualQuaternion& o)
{
    return *this = *this - o;
}

ZozDualQuaternion ZozDualQuaternion::operator*(const ZozDualQuaternion& o) const
{
    return ZozDualQuaternion(mReal * o.mReal, mDual * o.mDual);
}

ZozDualQuaternion ZozDualQuaternion::operator/(const ZozDualQuaternion& o) const
{
    return ZozDualQuaternion(mReal / o.mReal, mDual / o.mDual);
}

ZozDualQuaternion& ZozDualQuaternion::operator*=(const ZozDualQuaternion& o)
{
    return *this = *this * o;
}
ZozDualQuaternion& ZozDualQuaternion::operator/=(const ZozDualQuaternion& o)
{
    return *this = *this / o;
}

ZozDualQuaternion ZozDualQuaternion::Product(const ZozDualQuaternion& o) const
{
    // The product of the two dual parts drops out, since the dual unit squares to zero. As a
    // transform, the result applies o first and then this one.
    return ZozDualQuaternion(mReal * o.mReal, mReal * o.mDual + mDual * o.mReal);
}

ZozDualQuaternion ZozDualQuaternion::operator*(const ZozVector4& point) const
{
    return ZozDualQuaternion(mReal, mReal * PurePoint(point) + mDual);
}

void ZozDualQuaternion::Conjugate()
{
    mReal.Conjugate();
    mDual.Conjugate();
}

void ZozDualQuaternion::Dual()
{
    // With the real part kept, this reverses the translation and leaves the rotation alone.
    mDual = -mDual;
}

void ZozDualQuaternion::DualConjugate()
{
    // This yields the same pair that Deform builds as its right-hand factor.
    mReal.Conjugate();
    mDual.Conjugate();
    mDual = -mDual;
}

void ZozDualQuaternion::Normalize()
{
    double length = mReal.Length();
    // Written as a negated test so that a NaN length also returns early, leaving the value
    // unchanged.
    if (!(length > kZozEpsilon))
        return;
    double r = 1.0 / length;
    mReal *= r;
    mDual *= r;
}

void ZozDualQuaternion::Inverse()
{
    // Both dot products need the original parts, so they are taken before mReal is inverted.
    double n = mReal.DotProduct(mReal);
    double m = mDual.DotProduct(mReal);
    if (!(std::fabs(n) > kZozEpsilon))
        return;
    mReal.Inverse();
    mDual.Conjugate();
    mDual *= 1.0 / n;
    // Here mReal is already the inverse. For real (0, 0, 0, 2) and dual (0, 0, 0, 1), n = 4 and m
    // = 2: the real w becomes 0.5 and the dual w 0.25 - 0.5 * 1 = -0.25. For a unit rotation with
    // a translation m is 0, and the result is the plain conjugate of both parts.
    mDual -= mReal * (2.0 * m / n);
}

ZozVector4 ZozDualQuaternion::Deform(const ZozVector4& point) const
{
    ZozDualQuaternion a = *this * point;
    // The minus sign makes the two halves of the translation add up instead of cancelling. With no
    // rotation, translation (2, 0, 0) and point (1, 0, 0), the dual x of a is 1 + 1 = 2 and that
    // of b is 1, giving 3.
    ZozDualQuaternion b(Conjugated(mReal), -Conjugated(mDual));
    ZozQuaternion d = a.Product(b).mDual;
    return ZozVector4(d[0], d[1], d[2], 1.0);
}

bool ZozDualQuaternion::operator==(const ZozDualQuaternion& o) const
{
    // Both parts must match, so equal rotations with different translations are not equal.
    return mReal.Compare(o.mReal, 1e-6) == 0 && mDual.Compare(o.mDual, 1e-6) == 0;
}

bool ZozDualQuaternion::operator!=(const ZozDualQuaternion& o) const
{
    return !(*this == o);
}

} // namespace zudavi
