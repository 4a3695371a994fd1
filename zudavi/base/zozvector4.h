#pragma once
// Four-component double vector used for points, normals, translations, Euler
// angles and scalings. Arithmetic works on all four components; every
// geometric operation (length, dot, cross, normalisation, comparison) works on
// x, y, z only and carries w along as a passenger.

#include "zudavi/base/zozvectortemplate.h"

namespace zudavi {

class ZozQuaternion;

class ZozVector4
{
public:
    constexpr ZozVector4() : mData{0.0, 0.0, 0.0, 0.0} {}
    constexpr ZozVector4(double x, double y, double z, double w = 0.0) : mData{x, y, z, w} {}
    explicit ZozVector4(const double* values);
    // w becomes 1: a three-tuple is taken as a point.
    ZozVector4(const ZozDouble3& value);

    ZozVector4& operator=(const double* values);
    ZozVector4& operator=(const ZozDouble3& value);

    void Set(double x, double y, double z, double w = 0.0);

    operator double*() { return mData; }
    operator const double*() const { return mData; }

    ZozVector4 operator+(double value) const;
    ZozVector4 operator-(double value) const;
    ZozVector4 operator*(double value) const;
    ZozVector4 operator/(double value) const;
    ZozVector4& operator+=(double value);
    ZozVector4& operator-=(double value);
    ZozVector4& operator*=(double value);
    ZozVector4& operator/=(double value);

    ZozVector4 operator+(const ZozVector4& other) const;
    ZozVector4 operator-(const ZozVector4& other) const;
    ZozVector4 operator*(const ZozVector4& other) const;
    ZozVector4 operator/(const ZozVector4& other) const;
    ZozVector4& operator+=(const ZozVector4& other);
    ZozVector4& operator-=(const ZozVector4& other);
    ZozVector4& operator*=(const ZozVector4& other);
    ZozVector4& operator/=(const ZozVector4& other);

    ZozVector4 operator-() const;

    double DotProduct(const ZozVector4& other) const;
    // w of the result is always 1.
    ZozVector4 CrossProduct(const ZozVector4& other) const;
    double Length() const;
    double SquareLength() const;
    double Distance(const ZozVector4& other) const;
    // An exactly zero length clears x, y, z; w is never touched.
    void Normalize();

    // 0 when equal. A threshold of exactly 0 compares x, y, z bytewise.
    int Compare(const ZozVector4& other, double threshold = 1e-6) const;
    bool operator==(const ZozVector4& other) const;
    bool operator!=(const ZozVector4& other) const;

    // True when the first count components (1 to 4) are bitwise +0.0.
    bool IsZero(int count) const;
    // Infinite or NaN x, y, z become 0; w is untouched.
    void FixIncorrectValue();

    // Euler XYZ angles in degrees of the rotation of q; w becomes 0.
    void SetXYZ(const ZozQuaternion& q);
    // Euler XYZ degrees that turn the direction ab->a onto ab->b, written into
    // x, y, z of angles. Always true.
    static bool AxisAlignmentInEulerAngle(const ZozVector4& ab, const ZozVector4& a, const ZozVector4& b,
                                          ZozVector4& angles);

    double mData[4];
};

inline constexpr ZozVector4 ZozZeroVector4{};

} // namespace zudavi
