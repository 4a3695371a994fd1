#pragma once
// Rotation orders: conversions between Euler angle vectors (x, y, z hold the
// rotations about X, Y and Z in degrees, whatever the order) and rotation
// matrices, and the choice among equivalent angle triples.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozvector4.h"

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

// The angle brought into [0, 360).
double ZozGet0to360(double angle);
// angle plus the whole turns that bring it nearest to target; an exact half
// turn is not rounded. Inline: the continuity of every Euler key calls it six times.
inline double ZozRot1to2(double angle, double target)
{
    const double whole = (target - angle) / 360.0;
    double turns, fraction;
    if (std::fabs(whole) < 4503599627370496.0) {
        // Below 2^52 the truncation through a 64-bit integer is exact; the sign is put back so that a zero keeps
        // the sign modf gives it.
        turns = std::copysign(double(int64_t(whole)), whole);
        fraction = whole - turns;
    } else {
        fraction = std::modf(whole, &turns);
    }
    if (fraction > 0.5)
        turns += 1.0;
    else if (fraction < -0.5)
        turns -= 1.0;
    return angle + 360.0 * turns;
}

} // namespace zudavi
