/*
 * Converts between 32-bit floats and 16-bit halves by taking sign, exponent and mantissa apart and
 * moving them to their new places. The two exponent biases, 127 and 15, differ by 112, which is
 * added or subtracted on the way.
 */
#include "zudavi/objects/zozhalffloat.h"

#include <cstring>

namespace zudavi {

unsigned short ZozHalfFloat::FtoHF(const float* value)
{
    uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;

    // 65536 and above, infinities and NaNs.
    if (exponent >= 143) {
        const bool isNaN = exponent == 255 && mantissa != 0;
        return static_cast<unsigned short>(sign | 0x7C00u | (isNaN ? 0x3FFu : 0u));
    }
    // Float exponents 113 to 142 map to 1 to 30, and the low 13 mantissa bits are dropped: 1.0 has
    // exponent 127, which gives 15 << 10, or 0x3C00.
    if (exponent >= 113)
        return static_cast<unsigned short>(sign | ((exponent - 112) << 10) | (mantissa >> 13));

    // Subnormal half, rounded toward zero; past 24 shifts nothing is left (zeros and float subnormals included).
    const uint32_t shift = 126 - exponent;
    if (shift > 24)
        return static_cast<unsigned short>(sign);
    return static_cast<unsigned short>(sign | ((mantissa | 0x800000u) >> shift));
}

float ZozHalfFloat::HFtoF(unsigned short half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;

    if (exponent == 0 && mantissa == 0) {
        bits = sign;
    } else if (exponent == 0) {
        // m * 2^-24 as a normal float: bring the leading one to bit 9.
        uint32_t shifts = 0;
        while ((mantissa & 0x200u) == 0) {
            mantissa <<= 1;
            ++shifts;
        }
        // The smallest half, mantissa 1, takes 9 shifts and gets exponent 103, which is 2^-24. The
        // mask removes the leading one, which a normal float implies.
        bits = sign | ((112 - shifts) << 23) | ((mantissa & 0x1FFu) << 14);
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | (mantissa ? 0x7FFFFFu : 0u);
    } else {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace zudavi
