/*
 * Keeps two doubles inline and exposes them as a raw array, so element access and calls taking a
 * double pointer share the same storage. The plain operators are const and return a new vector,
 * while the compound ones return a reference so that calls can be chained. Every operator takes
 * either one scalar or another vector.
 */
#pragma once
// Two-component double vector (texture coordinates). Unlike ZozVector4 it
// compares exactly and normalises without a zero test.

namespace zudavi {

class ZozVector2
{
public:
    constexpr ZozVector2() : mData{0.0, 0.0} {}
    constexpr ZozVector2(double x, double y) : mData{x, y} {}

    void Set(double x, double y)
    {
        mData[0] = x;
        mData[1] = y;
    }

    // Indexing such as v[1] goes through this conversion, so nothing checks the index: 0 and 1 are
    // the valid ones. The pointer lasts only as long as the vector.
    operator double*() { return mData; }
    operator const double*() const { return mData; }

    ZozVector2 operator+(double value) const;
    ZozVector2 operator-(double value) const;
    ZozVector2 operator*(double value) const;
    ZozVector2 operator/(double value) const;
    ZozVector2& operator+=(double value);
    ZozVector2& operator-=(double value);
    ZozVector2& operator*=(double value);
    ZozVector2& operator/=(double value);

    ZozVector2 operator+(const ZozVector2& other) const;
    ZozVector2 operator-(const ZozVector2& other) const;
    ZozVector2 operator*(const ZozVector2& other) const;
    ZozVector2 operator/(const ZozVector2& other) const;
    ZozVector2& operator+=(const ZozVector2& other);
    ZozVector2& operator-=(const ZozVector2& other);
    ZozVector2& operator*=(const ZozVector2& other);
    ZozVector2& operator/=(const ZozVector2& other);

    ZozVector2 operator-() const;

    double DotProduct(const ZozVector2& other) const;
    double Length() const;
    double SquareLength() const;
    double Distance(const ZozVector2& other) const;
    void Normalize();

    bool operator==(const ZozVector2& other) const;
    bool operator!=(const ZozVector2& other) const;

    // True when the first count components (1 or 2) are bitwise +0.0.
    bool IsZero(int count = 2) const;
    // Infinite or NaN components become 0.
    void FixIncorrectValue();

    double mData[2];
};

} // namespace zudavi
