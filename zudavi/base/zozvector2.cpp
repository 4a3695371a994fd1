/*
 * Componentwise arithmetic, lengths and comparisons for a pair of doubles. The binary operators
 * build a new vector, while the assigning forms change this one and return it for chaining.
 * Distance and Normalize both go through Length, the root of SquareLength. Division by zero is not
 * caught, so infinities and NaN can arise; FixIncorrectValue replaces them afterwards.
 */
#include "zudavi/base/zozvector2.h"

#include <cmath>
#include <cstring>

namespace zudavi {

ZozVector2 ZozVector2::operator+(double value) const
{
    return ZozVector2(mData[0] + value, mData[1] + value);
}
ZozVector2 ZozVector2::operator-(double value) const
{
    return ZozVector2(mData[0] - value, mData[1] - value);
}
ZozVector2 ZozVector2::operator*(double value) const
{
    return ZozVector2(mData[0] * value, mData[1] * value);
}
ZozVector2 ZozVector2::operator/(double value) const
{
    return ZozVector2(mData[0] / value, mData[1] / value);
}

ZozVector2& ZozVector2::operator+=(double value)
{
    mData[0] += value;
    mData[1] += value;
    return *this;
}

ZozVector2& ZozVector2::operator-=(double value)
{
    mData[0] -= value;
    mData[1] -= value;
    return *this;
}

// The factor arrives by value, so passing one of this vector's own components scales both by the
// old number.
ZozVector2& ZozVector2::operator*=(double value)
{
    mData[0] *= value;
    mData[1] *= value;
    return *this;
}

ZozVector2& ZozVector2::operator/=(double value)
{
    mData[0] /= value;
    mData[1] /= value;
    return *this;
}

ZozVector2 ZozVector2::operator+(const ZozVector2& o) const
{
    return ZozVector2(mData[0] + o.mData[0], mData[1] + o.mData[1]);
}
ZozVector2 ZozVector2::operator-(const ZozVector2& o) const
{
    return ZozVector2(mData[0] - o.mData[0], mData[1] - o.mData[1]);
}
// Multiplies component by component; DotProduct gives the scalar product.
ZozVector2 ZozVector2::operator*(const ZozVector2& o) const
{
    return ZozVector2(mData[0] * o.mData[0], mData[1] * o.mData[1]);
}
ZozVector2 ZozVector2::operator/(const ZozVector2& o) const
{
    return ZozVector2(mData[0] / o.mData[0], mData[1] / o.mData[1]);
}

ZozVector2& ZozVector2::operator+=(const ZozVector2& o)
{
    mData[0] += o.mData[0];
    mData[1] += o.mData[1];
    return *this;
}

ZozVector2& ZozVector2::operator-=(const ZozVector2& o)
{
    mData[0] -= o.mData[0];
    mData[1] -= o.mData[1];
    return *this;
}

ZozVector2& ZozVector2::operator*=(const ZozVector2& o)
{
    mData[0] *= o.mData[0];
    mData[1] *= o.mData[1];
    return *this;
}

// Each component reads only its own counterpart, so dividing a vector by itself works: (2, 4)
// becomes (1, 1).
ZozVector2& ZozVector2::operator/=(const ZozVector2& o)
{
    mData[0] /= o.mData[0];
    mData[1] /= o.mData[1];
    return *this;
}

ZozVector2 ZozVector2::operator-() const
{
    return ZozVector2(-mData[0], -mData[1]);
}

double ZozVector2::DotProduct(const ZozVector2& o) const
{
    return mData[0] * o.mData[0] + mData[1] * o.mData[1];
}
double ZozVector2::Length() const
{
    return std::sqrt(SquareLength());
}
// Very large components overflow to infinity when squared, for example 1e200, and Length then
// returns infinity too.
double ZozVector2::SquareLength() const
{
    return mData[0] * mData[0] + mData[1] * mData[1];
}
double ZozVector2::Distance(const ZozVector2& o) const
{
    return (*this - o).Length();
}

void ZozVector2::Normalize()
{
    // No zero test: a zero vector becomes NaN.
    double length = Length();
    // Both divisions use the length taken beforehand; recomputing it after the first would mix old
    // and new values.
    mData[0] /= length;
    mData[1] /= length;
}

// Exact comparison without a tolerance: 0.0 equals -0.0, and a vector holding NaN differs even
// from itself.
bool ZozVector2::operator==(const ZozVector2& o) const
{
    return mData[0] == o.mData[0] && mData[1] == o.mData[1];
}
bool ZozVector2::operator!=(const ZozVector2& o) const
{
    return !(*this == o);
}

// Tests the first count components, with count clamped to 0 to 2; a count of 0 compares nothing
// and gives true.
bool ZozVector2::IsZero(int count) const
{
    static const double kZeros[2] = {0.0, 0.0};
    if (count < 0)
        count = 0;
    if (count > 2)
        count = 2;
    // Compares bytes, not numbers, so -0.0 does not pass as zero here although operator== treats
    // it as equal to 0.0.
    return std::memcmp(mData, kZeros, sizeof(double) * count) == 0;
}

void ZozVector2::FixIncorrectValue()
{
    // Each component is judged alone: (infinity, 3) becomes (0, 3).
    for (double& value : mData)
        if (!std::isfinite(value))
            value = 0.0;
}

} // namespace zudavi
