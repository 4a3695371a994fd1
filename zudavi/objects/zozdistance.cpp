/*
 * Stores a length as a float with its unit and converts it on request by multiplying with the
 * factor between the two units. Names become units through one alias table, searched from the top,
 * with centimetres as the answer when nothing matches.
 */
#include "zudavi/objects/zozdistance.h"

#include <strings.h>

namespace zudavi {

namespace {

struct UnitAliases
{
    const ZozSystemUnit* mUnit;
    const char* mNames[5];
};

// In the order tried; each list ends at the first null.
const UnitAliases gsUnitAliases[] = {
    {&ZozSystemUnit::mm, {"mm", "millimeter", "millimetre", "millimeters", "millimetres"}},
    {&ZozSystemUnit::cm, {"cm", "centimeter", "centimetre", "centimeters", "centimetres"}},
    {&ZozSystemUnit::dm, {"dm", "decimeter", "decimetre", "decimeters", "decimetres"}},
    {&ZozSystemUnit::m, {"m", "meter", "metre", "meters", "metres"}},
    {&ZozSystemUnit::km, {"km", "kilometer", "kilometre", "kilometers", "kilometres"}},
    {&ZozSystemUnit::Inch, {"in", "inch", "\"", "inches", nullptr}},
    {&ZozSystemUnit::Foot, {"ft", "foot", "'", "feet", nullptr}},
    {&ZozSystemUnit::Yard, {"yd", "yard", "yards", nullptr, nullptr}},
    {&ZozSystemUnit::Mile, {"mi", "mile", "miles", nullptr, nullptr}},
};

ZozSystemUnit UnitFromName(const char* name)
{
    if (!name)
        return ZozSystemUnit::cm;
    for (const UnitAliases& aliases : gsUnitAliases) {
        for (const char* alias : aliases.mNames) {
            // Whole names are compared and nothing is trimmed: "MM" gives millimetres, but " mm"
            // falls through to centimetres. The null test skips the padding of the shorter lists,
            // which strcasecmp must not be given.
            if (alias && strcasecmp(alias, name) == 0)
                return *aliases.mUnit;
        }
    }
    return ZozSystemUnit::cm;
}

} // namespace

ZozDistance::ZozDistance() : mValue(0.0f), mUnit(ZozSystemUnit::cm) {}

ZozDistance::ZozDistance(float value, ZozSystemUnit unit) : mValue(value), mUnit(unit) {}

ZozDistance::ZozDistance(float value, const char* unitName) : mValue(value), mUnit(UnitFromName(unitName)) {}

bool ZozDistance::operator==(const ZozDistance& other) const
{
    // Nothing is converted here, so 100 cm and 1 m are not equal.
    return mValue == other.mValue && mUnit == other.mUnit;
}

ZozString ZozDistance::unitName() const
{
    return mUnit.GetScaleFactorAsString(true);
}

float ZozDistance::valueAs(const ZozSystemUnit& target) const
{
    return static_cast<float>(double(mValue) * mUnit.GetConversionFactorTo(target));
}

float ZozDistance::internalValue() const
{
    return valueAs(ZozSystemUnit::Inch);
}

} // namespace zudavi
