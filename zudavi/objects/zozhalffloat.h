#pragma once
// A 16-bit IEEE 754 binary16 value. Conversion from float truncates toward
// zero (with integer bit operations only); conversion back is exact.

#include <cstdint>

namespace zudavi {

class ZozHalfFloat
{
public:
    ZozHalfFloat() : mValue(0) {}
    ZozHalfFloat(float value) : mValue(FtoHF(&value)) {}
    ZozHalfFloat(const ZozHalfFloat& other) = default;
    ZozHalfFloat& operator=(const ZozHalfFloat& other) = default;

    // By the 16 bits: +0 and -0 differ, a NaN equals a NaN of the same bits.
    bool operator==(const ZozHalfFloat& other) const { return mValue == other.mValue; }
    bool operator!=(const ZozHalfFloat& other) const { return mValue != other.mValue; }

    float value() const { return HFtoF(mValue); }
    unsigned short internal_value() const { return mValue; }

    static unsigned short FtoHF(const float* value);
    static float HFtoF(unsigned short bits);

private:
    uint16_t mValue;
};

static_assert(sizeof(ZozHalfFloat) == 2, "a half float is its 16 bits");

} // namespace zudavi
