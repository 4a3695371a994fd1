/*
 * Clamps a vector axis by axis against bounds that count only while their flag bits are set, and
 * reads or writes those flags three at a time.
 */
#include "zudavi/base/zozlimits.h"

namespace zudavi {

ZozLimits& ZozLimits::operator=(const ZozLimits& other)
{
    if (this == &other)
        return *this;
    mFlags = other.mFlags;
    mMin = other.mMin;
    mMax = other.mMax;
    return *this;
}

void ZozLimits::GetMinActive(bool& x, bool& y, bool& z) const
{
    x = GetMinXActive();
    y = GetMinYActive();
    z = GetMinZActive();
}

void ZozLimits::SetMinActive(bool x, bool y, bool z)
{
    SetMinXActive(x);
    SetMinYActive(y);
    SetMinZActive(z);
}

void ZozLimits::GetMaxActive(bool& x, bool& y, bool& z) const
{
    x = GetMaxXActive();
    y = GetMaxYActive();
    z = GetMaxZActive();
}

void ZozLimits::SetMaxActive(bool x, bool y, bool z)
{
    SetMaxXActive(x);
    SetMaxYActive(y);
    SetMaxZActive(z);
}

ZozDouble3 ZozLimits::Apply(const ZozDouble3& value) const
{
    ZozDouble3 result = value;
    // eActive lies outside the 0x7E mask, so with that flag alone the value comes back unchanged.
    if (!GetAnyMinMaxActive())
        return result;
    static const EFlag kMin[3] = {eMinX, eMinY, eMinZ};
    static const EFlag kMax[3] = {eMaxX, eMaxY, eMaxZ};
    for (int axis = 0; axis < 3; ++axis) {
        // With minimum 5 and maximum 3 both active, 4 is raised to 5 here, then lowered to 3.
        if (Test(kMin[axis]) && mMin[axis] > result[axis])
            result[axis] = mMin[axis];
        if (Test(kMax[axis]) && mMax[axis] < result[axis])
            result[axis] = mMax[axis];
    }
    return result;
}

} // namespace zudavi
