/*
 * Holds a linear unit as centimetres per unit and derives from that one number both the factor
 * between two units and a unit's printed name. A factor is the quotient of two scale factors. A
 * name comes from comparing the unit with a table of predefined ones and using the index of the
 * match in a parallel table of texts. The comparison is the tolerant operator== at the end, so a
 * unit that carries a small rounding error still gets its name.
 */
#include "zudavi/objects/zozsystemunit.h"

#include <cmath>

#include "zudavi/base/zozconstants.h"

namespace zudavi {

namespace {

constexpr double kTolerance = 1e-6;

// Keeps a dividend away from zero; 0 itself becomes the negative epsilon.
double Safe(double value)
{
    if (std::fabs(value) > kZozEpsilon)
        return value;
    return value > 0.0 ? kZozEpsilon : -kZozEpsilon;
}

struct UnitNames
{
    const char* mAbbreviated;
    const char* mSingular;
    const char* mPlural;
};

// Parallel to gsPredefinedUnits.
const UnitNames gsUnitNames[ZozSystemUnit::sPredefinedUnitCount] = {
    {"mm", "millimeter", "Millimeters"},
    {"cm", "centimeter", "Centimeters"},
    {"dm", "decimeter", "Decimeters"},
    {"m", "meter", "Meters"},
    {"km", "kilometer", "Kilometers"},
    {"in", "inch", "Inches"},
    {"ft", "foot", "Feet"},
    {"yd", "yard", "Yards"},
    {"mi", "mile", "Miles"},
};

// Entry i must stay the same unit as gsUnitNames[i]. Lengths are in centimetres: a foot is 12 *
// 2.54 = 30.48.
constexpr ZozSystemUnit gsPredefinedUnits[ZozSystemUnit::sPredefinedUnitCount] = {
    {0.1, 1.0},  {1.0, 1.0},   {10.0, 1.0},  {100.0, 1.0},    {100000.0, 1.0},
    {2.54, 1.0}, {30.48, 1.0}, {91.44, 1.0}, {160934.4, 1.0},
};

const UnitNames* FindNames(const ZozSystemUnit& unit)
{
    for (int i = 0; i < ZozSystemUnit::sPredefinedUnitCount; ++i) {
        // The multiplier is compared too, so (2.54, 2.0) is not an inch and has no name.
        if (unit == gsPredefinedUnits[i])
            return &gsUnitNames[i];
    }
    return nullptr;
}

} // namespace

const ZozSystemUnit ZozSystemUnit::mm(0.1, 1.0);
const ZozSystemUnit ZozSystemUnit::cm(1.0, 1.0);
const ZozSystemUnit ZozSystemUnit::dm(10.0, 1.0);
const ZozSystemUnit ZozSystemUnit::m(100.0, 1.0);
const ZozSystemUnit ZozSystemUnit::km(100000.0, 1.0);
const ZozSystemUnit ZozSystemUnit::Inch(2.54, 1.0);
const ZozSystemUnit ZozSystemUnit::Foot(30.48, 1.0);
const ZozSystemUnit ZozSystemUnit::Mile(160934.4, 1.0);
const ZozSystemUnit ZozSystemUnit::Yard(91.44, 1.0);
const ZozSystemUnit* const ZozSystemUnit::sPredefinedUnits = gsPredefinedUnits;
const ZozSystemUnit::ConversionOptions ZozSystemUnit::DefaultConversionOptions = {true, true, true, true, true, true};

double ZozSystemUnit::GetConversionFactorTo(const ZozSystemUnit& target) const
{
    // The target goes first: inch to mm is 2.54 / 0.1 = 25.4.
    return GetConversionFactor(target.mScaleFactor, mScaleFactor);
}

double ZozSystemUnit::GetConversionFactorFrom(const ZozSystemUnit& source) const
{
    return GetConversionFactor(mScaleFactor, source.mScaleFactor);
}

double ZozSystemUnit::GetConversionFactor(double targetFactor, double sourceFactor)
{
    return Safe(sourceFactor) / targetFactor;
}

ZozString ZozSystemUnit::GetScaleFactorAsString(bool abbreviated) const
{
    const UnitNames* names = FindNames(*this);
    if (!names)
        return ZozString("custom unit");
    return ZozString(abbreviated ? names->mAbbreviated : names->mSingular);
}

ZozString ZozSystemUnit::GetScaleFactorAsString_Plurial() const
{
    const UnitNames* names = FindNames(*this);
    // The fallback is capitalised like the plural names, unlike the one for the singular form.
    return ZozString(names ? names->mPlural : "Custom unit");
}

bool ZozSystemUnit::operator==(const ZozSystemUnit& other) const
{
    // The tolerance is absolute: a scale factor of 0.1000005 still equals mm.
    return std::fabs(mScaleFactor - other.mScaleFactor) <= kTolerance &&
           std::fabs(mMultiplier - other.mMultiplier) <= kTolerance;
}

} // namespace zudavi
