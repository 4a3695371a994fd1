/*
 * Limits, compares and indexes colour components. The constructors that take values and the
 * assignments go through Set, the one place that clamps; writes to the fields or through
 * operator[] bypass it, so IsValid can answer false afterwards.
 */
#include "zudavi/objects/zozcolor.h"

#include <cmath>

namespace zudavi {

namespace {

// NaN fails both tests and passes through.
double Clamp(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

bool InUnit(double value)
{
    return value >= 0.0 && value <= 1.0;
}

bool Near(double a, double b)
{
    // The tolerance is absolute, so equality does not carry over: 0 equals 0.0000008 and that
    // equals 0.0000016, yet 0 and 0.0000016 differ. A NaN is unequal even to itself.
    return std::fabs(a - b) <= 1e-6;
}

} // namespace

ZozColor::ZozColor() : mRed(1.0), mGreen(1.0), mBlue(1.0), mAlpha(1.0) {}

ZozColor::ZozColor(double red, double green, double blue, double alpha)
{
    Set(red, green, blue, alpha);
}

ZozColor::ZozColor(const ZozVectorTemplate3<double>& rgb, double alpha)
{
    Set(rgb[0], rgb[1], rgb[2], alpha);
}

ZozColor::ZozColor(const ZozVectorTemplate4<double>& rgba)
{
    Set(rgba[0], rgba[1], rgba[2], rgba[3]);
}

ZozColor::ZozColor(const ZozColor& other)
{
    // A copy is clamped too: a red of 1.5 written directly into the source arrives as 1.0, and the
    // two then compare unequal.
    Set(other.mRed, other.mGreen, other.mBlue, other.mAlpha);
}

void ZozColor::Set(double red, double green, double blue, double alpha)
{
    mRed = Clamp(red);
    mGreen = Clamp(green);
    mBlue = Clamp(blue);
    mAlpha = Clamp(alpha);
}

bool ZozColor::IsValid() const
{
    return InUnit(mRed) && InUnit(mGreen) && InUnit(mBlue) && InUnit(mAlpha);
}

ZozColor& ZozColor::operator=(const ZozColor& other)
{
    Set(other.mRed, other.mGreen, other.mBlue, other.mAlpha);
    return *this;
}

ZozColor& ZozColor::operator=(const ZozVectorTemplate3<double>& rgb)
{
    // Alpha passes through Set again, so one written out of range is clamped here.
    Set(rgb[0], rgb[1], rgb[2], mAlpha);
    return *this;
}

ZozColor& ZozColor::operator=(const ZozVectorTemplate4<double>& rgba)
{
    Set(rgba[0], rgba[1], rgba[2], rgba[3]);
    return *this;
}

bool ZozColor::operator==(const ZozColor& other) const
{
    return Near(mRed, other.mRed) && Near(mGreen, other.mGreen) && Near(mBlue, other.mBlue) &&
           Near(mAlpha, other.mAlpha);
}

double& ZozColor::operator[](int index)
{
    switch (index) {
    case 0:
        return mRed;
    case 1:
        return mGreen;
    case 2:
        return mBlue;
    default:
        return mAlpha;
    }
}

const double& ZozColor::operator[](int index) const
{
    // The cast is harmless because the other overload only selects a field and writes nothing.
    return const_cast<ZozColor&>(*this)[index];
}

} // namespace zudavi
