/*
 * Checks the conversion between 32-bit floats and 16-bit halves in both directions. Two tables pin
 * the edges, such as signed zeros, subnormals, the largest half, infinities and NaNs, and a sweep
 * over the finite halves then ties the two directions together. Results are compared as bit
 * patterns, because float comparison would take 0 and -0 as equal and a NaN as different from
 * itself.
 */
#include "zudavi/objects/zozhalffloat.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace zudavi;

namespace {

uint32_t Bits(float value)
{
    uint32_t bits;
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Lets the tables name a NaN by its exact sign and mantissa bits.
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

TEST(ZozHalfFloat, FromFloatTruncates)
{
    struct Case
    {
        float value;
        uint16_t bits;
    };
    // A half keeps ten mantissa bits, so 1.0009765625, which is 1 + 2^-10, is the next half after
    // 1 and gives 0x3C01. Anything between the two drops back to 0x3C00.
    const Case kCases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF}, // the largest half
        {65535.0f, 0x7BFF}, // truncated, not rounded up to infinity
        {65536.0f, 0x7C00}, // every finite value from here is infinity
        {1e30f, 0x7C00},
        {-1e30f, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal half
        {std::ldexp(1.0f, -15), 0x0200}, // subnormal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0000},
        {-std::ldexp(1.0f, -25), 0x8000},
        {std::ldexp(1.5f, -24), 0x0001}, // truncated subnormal
        {std::numeric_limits<float>::denorm_min(), 0x0000},
        {1.0009765625f, 0x3C01},
        {1.0009f, 0x3C00}, // truncation: hardware rounding would give 0x3C01
        {0.1f, 0x2E66},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {FromBits(0x7FC00000u), 0x7FFF}, // NaN
        {FromBits(0xFFC00001u), 0xFFFF}, // negative NaN
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ZozHalfFloat(c.value).internal_value(), c.bits) << c.value;
        EXPECT_EQ(ZozHalfFloat::FtoHF(&c.value), c.bits) << c.value;
    }
}

TEST(ZozHalfFloat, ToFloatIsExact)
{
    struct Case
    {
        uint16_t bits;
        uint32_t floatBits;
    };
    // Widening moves the exponent bias from 15 to 127 and the mantissa up by 13 bits: 0x3C01 has
    // exponent 15 and mantissa 1, which become 127 and 0x2000, together 0x3F802000.
    const Case kCases[] = {
        {0x0000, 0x00000000u}, {0x8000, 0x80000000u}, // zeros keep their sign
        {0x0001, 0x33800000u},                        // 2^-24
        {0x0200, 0x38000000u},                        // 2^-15
        {0x03FF, 0x387FC000u},                        // largest subnormal
        {0x8001, 0xB3800000u}, {0x0400, 0x38800000u}, // 2^-14
        {0x3C00, 0x3F800000u}, {0x3C01, 0x3F802000u}, {0x7BFF, 0x477FE000u},
        {0xC000, 0xC0000000u}, {0x7C00, 0x7F800000u}, {0xFC00, 0xFF800000u}, // infinities
        {0x7E00, 0x7FFFFFFFu}, {0x7C01, 0x7FFFFFFFu}, {0xFE00, 0xFFFFFFFFu}, // NaNs: every mantissa bit set
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Bits(ZozHalfFloat::HFtoF(c.bits)), c.floatBits) << std::hex << c.bits;
}

// Every finite half survives the trip through float unchanged.
TEST(ZozHalfFloat, EveryHalfRoundTrips)
{
    // The counter is wider than a half, since a 16-bit one would wrap at 0xFFFF and never end the
    // loop.
    for (uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
        // An exponent of all ones means infinity or NaN. NaNs cannot round trip, as 0x7E00 widens
        // to a float with every mantissa bit set.
        if ((bits & 0x7C00) == 0x7C00)
            continue;
        const float value = ZozHalfFloat::HFtoF(uint16_t(bits));
        ASSERT_EQ(ZozHalfFloat(value).internal_value(), bits) << std::hex << bits;
    }
}

TEST(ZozHalfFloat, ComparesBits)
{
    // Equality is that of the stored bits, so the two zeros differ and a NaN equals itself.
    EXPECT_NE(ZozHalfFloat(0.0f), ZozHalfFloat(-0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ZozHalfFloat(nan), ZozHalfFloat(nan));
    EXPECT_EQ(ZozHalfFloat().internal_value(), 0);
    EXPECT_EQ(ZozHalfFloat(0.5f).value(), 0.5f);
}
