#pragma once
// Quaternion (x, y, z, w), w the scalar part. The Hamilton product a * b
// matches the matrix product of the same order: b is applied first.

#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozQuaternion
{
public:
    constexpr ZozQuaternion() : mData{0.0, 0.0, 0.0, 1.0} {}
    constexpr ZozQuaternion(double x, double y, double z, double w) : mData{x, y, z, w} {}
    // Axis-angle: the axis is not normalised first, the result is (a non-unit
    // axis changes the angle too).
    ZozQuaternion(const ZozVector4& axis, double degrees);

    void Set(double x, double y, double z, double w);
    void SetAxisAngle(const ZozVector4& axis, double degrees);

    double& operator[](int index) { return mData[index]; }
    const double& operator[](int index) const { return mData[index]; }
    double GetAt(int index) const { return mData[index]; }
    void SetAt(int index, double value) { mData[index] = value; }
    operator double*() { return mData; }
    operator const double*() const { return mData; }

    // Scalar + and - change only w.
    ZozQuaternion operator+(double value) const;
    ZozQuaternion operator-(double value) const;
    ZozQuaternion operator*(double value) const;
    ZozQuaternion operator/(double value) const;
    ZozQuaternion& operator+=(double value);
    ZozQuaternion& operator-=(double value);
    ZozQuaternion& operator*=(double value);
    ZozQuaternion& operator/=(double value);

    ZozQuaternion operator-() const;
    ZozQuaternion operator+(const ZozQuaternion& other) const;
    ZozQuaternion operator-(const ZozQuaternion& other) const;
    ZozQuaternion& operator+=(const ZozQuaternion& other);
    ZozQuaternion& operator-=(const ZozQuaternion& other);

    ZozQuaternion operator*(const ZozQuaternion& other) const;
    ZozQuaternion& operator*=(const ZozQuaternion& other);
    ZozQuaternion Product(const ZozQuaternion& other) const;
    // this * inverse of other.
    ZozQuaternion operator/(const ZozQuaternion& other) const;
    ZozQuaternion& operator/=(const ZozQuaternion& other);

    void Inverse();
    void Conjugate();
    double DotProduct(const ZozQuaternion& other) const;
    double Length() const;
    // A length of at most 2^-52 clears all four components.
    void Normalize();

    // From this (t = 0) to other (t = 1); not renormalised.
    ZozQuaternion Slerp(const ZozQuaternion& other, double t) const;

    // (a x b, a.b + |a||b|) over x, y, z of a and b; not normalised.
    void GetQuaternionFromPositionToPosition(const ZozVector4& a, const ZozVector4& b);

    // Twist about X by angles.x, then a swing described by angles.y and angles.z (degrees).
    void ComposeSphericalXYZ(const ZozVector4& angles);
    ZozVector4 DecomposeSphericalXYZ() const;

    // 0 when equal. A threshold of exactly 0 compares bytewise.
    int Compare(const ZozQuaternion& other, double threshold = 1e-6) const;
    bool operator==(const ZozQuaternion& other) const;
    bool operator!=(const ZozQuaternion& other) const;

    double mData[4];
};

} // namespace zudavi
