#pragma once
// A length in its own unit.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozsystemunit.h"

namespace zudavi {

class ZozDistance
{
public:
    // 0 centimetres.
    ZozDistance();
    ZozDistance(float value, ZozSystemUnit unit);
    // The unit by name, ignoring case; a name that is not known (or none) gives centimetres.
    ZozDistance(float value, const char* unitName);
    ZozDistance(const ZozDistance& other) = default;
    ZozDistance& operator=(const ZozDistance& other) = default;
    ~ZozDistance() = default;

    // Equal values as floats (a NaN never equals) and equal units.
    bool operator==(const ZozDistance& other) const;
    bool operator!=(const ZozDistance& other) const { return !(*this == other); }

    float value() const { return mValue; }
    ZozSystemUnit unit() const { return mUnit; }
    // The abbreviated unit name, or "custom unit".
    ZozString unitName() const;
    // Computed in double, rounded to float.
    float valueAs(const ZozSystemUnit& target) const;
    // The length in inches.
    float internalValue() const;

private:
    float mValue;
    ZozSystemUnit mUnit;
};

} // namespace zudavi
