#pragma once
// Rotation orders: conversions between Euler angle vectors (x, y, z hold the
// rotations about X, Y and Z in degrees, whatever the order) and rotation
// matrices, and the choice among equivalent angle triples.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozvector4.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace zudavi {

class ZozRotationOrder
{
public:
    // Stored unchanged, so the spherical order 6 can be held.
    ZozRotationOrder(ZozEuler::EOrder order = ZozEuler::eOrderXYZ) : mOrder(order) {}

    ZozEuler::EOrder GetOrder() const { return mOrder; }
    // Keeps 0 to 5; every other value, 6 included, stores 0.
    void SetOrder(ZozEuler::EOrder order);

    void V2M(ZozAMatrix& matrix, const ZozVector4& angles) const;
    void M2V(ZozVector4& angles, const ZozAMatrix& matrix) const;
    // The triple equivalent to angles closest to reference; true when the
    // alternate triple was taken. The spherical order copies angles.
    bool V2VRef(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference) const;

private:
    ZozEuler::EOrder mOrder;
};

// axes: three axis indices in rotation order, or null (then nothing is
// written and the result is false).
bool ZozGetContinuousRotation(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference,
                              const int* axes);
// The same in the XYZ order.
bool ZozGetContinuousRotation(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference);

// The angle brought into [0, 360). Inline, as the next one.
inline double ZozGet0to360(double angle)
{
    // Within a turn each way the inner remainder is the angle itself, and the outer one of a sum below two turns
    // is an exact subtraction: the same value as the two remainders, without them (and chosen without a branch).
    // A sum that rounds up to two whole turns takes the remainders.
    const double shifted = angle + 360.0;
    if (angle > -360.0 && angle < 360.0 && shifted < 720.0)
        return shifted - 360.0 * double(!(shifted < 360.0));
    return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
}

// angle plus the whole turns that bring it nearest to target; an exact half
// turn is not rounded. Inline: the continuity of every Euler key calls it six times.
inline double ZozRot1to2(double angle, double target)
{
    const double whole = (target - angle) / 360.0;
    if (std::fabs(whole) < 4503599627370496.0) {
        // Below 2^52 the truncation through a 64-bit integer is exact; the sign is put back so that a zero keeps
        // the sign modf gives it. The step to the nearer turn, 1, -1 or -0 (adding -0 leaves every value, a zero
        // of either sign included, as it is), is put together from its bits: the fractions are data, and a branch
        // on them is mispredicted often.
        const double turns = std::copysign(double(int64_t(whole)), whole);
        const double fraction = whole - turns;
        const uint64_t up = uint64_t(0) - uint64_t(fraction > 0.5);
        const uint64_t down = uint64_t(0) - uint64_t(fraction < -0.5);
        const double step = std::bit_cast<double>((~up & 0x8000000000000000u) | ((up | down) & 0x3ff0000000000000u));
        return angle + 360.0 * (turns + step);
    }
    double turns;
    const double fraction = std::modf(whole, &turns);
    if (fraction > 0.5)
        turns += 1.0;
    else if (fraction < -0.5)
        turns -= 1.0;
    return angle + 360.0 * turns;
}

} // namespace zudavi
