#include "zudavi/base/zozrotationorder.h"

#include <cmath>
#include <cstdint>

#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozquaternion.h"

namespace zudavi {

namespace {

// Swing and twist extraction of the spherical order.
void SphericalM2V(ZozVector4& angles, const ZozAMatrix& m)
{
    if (!(m.Get(0, 0) > -0.9999999999)) {
        // X axis turned around (or NaN): the swing is undefined.
        angles[0] = angles[1] = angles[2] = 180.0;
        return;
    }
    // Shortest arc taking X onto row 0.
    ZozQuaternion swing(0.0, -m.Get(0, 2), m.Get(0, 1), m.Get(0, 0) + 1.0);
    swing.Normalize();

    const double e = swing[1] * swing[1] * swing[2] * swing[2];
    const double k = e > 1e-10 ? std::sqrt((1.0 - std::sqrt(1.0 - 4.0 * e)) * (0.5 / e)) : 1.0;
    angles[2] = std::asin(swing[2] * k) * kZozHalfRadToDeg;
    angles[1] = std::asin(swing[1] * k) * kZozHalfRadToDeg;

    ZozQuaternion inverseSwing = swing;
    inverseSwing.Conjugate();
    ZozQuaternion twist = inverseSwing * m.GetQ();
    twist.Normalize();
    angles[0] = std::atan2(2.0 * (twist[1] * twist[2] + twist[3] * twist[0]),
                           2.0 * (0.5 - twist[0] * twist[0] - twist[2] * twist[2])) *
                kZozRadToDeg;
}

// Orders outside the enumeration (only reachable through the constructor) act
// as XYZ instead of indexing past the axis table.
ZozEuler::EOrder Effective(ZozEuler::EOrder order)
{
    return order >= 0 && order <= ZozEuler::eSphericXYZ ? order : ZozEuler::eOrderXYZ;
}

} // namespace

void ZozRotationOrder::SetOrder(ZozEuler::EOrder order)
{
    mOrder = order >= 0 && order < ZozEuler::AxisTableSize ? order : ZozEuler::eOrderXYZ;
}

void ZozRotationOrder::V2M(ZozAMatrix& matrix, const ZozVector4& angles) const
{
    const ZozEuler::EOrder order = Effective(mOrder);
    if (order == ZozEuler::eOrderXYZ) {
        matrix.SetROnly(angles);
        return;
    }
    if (order == ZozEuler::eSphericXYZ) {
        const double hx = angles[0] * kZozHalfDegToRad, hy = angles[1] * kZozHalfDegToRad,
                     hz = angles[2] * kZozHalfDegToRad;
        const double sx = std::sin(hx), cx = std::cos(hx);
        const double sy = std::sin(hy), cy = std::cos(hy);
        const double sz = std::sin(hz), cz = std::cos(hz);
        matrix.SetQ(ZozQuaternion(sx * cy * cz, cx * sy + sx * sz, cx * sz - sx * sy, cx * cy * cz));
        return;
    }
    const int* axes = ZozEuler::AxisTable[order];
    matrix.SetR(ZozVector4(angles[axes[0]], angles[axes[1]], angles[axes[2]]), order);
}

void ZozRotationOrder::M2V(ZozVector4& angles, const ZozAMatrix& matrix) const
{
    const ZozEuler::EOrder order = Effective(mOrder);
    if (order == ZozEuler::eOrderXYZ) {
        angles = matrix.GetROnly();
        return;
    }
    if (order == ZozEuler::eSphericXYZ) {
        SphericalM2V(angles, matrix);
        return;
    }
    const int* axes = ZozEuler::AxisTable[order];
    ZozVector4 r = matrix.GetR(order);
    angles[axes[0]] = r[0];
    angles[axes[1]] = r[1];
    angles[axes[2]] = r[2];
}

bool ZozRotationOrder::V2VRef(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference) const
{
    const ZozEuler::EOrder order = Effective(mOrder);
    if (order == ZozEuler::eSphericXYZ) {
        result = angles;
        return false;
    }
    return ZozGetContinuousRotation(result, angles, reference, ZozEuler::AxisTable[order]);
}

double ZozGet0to360(double angle)
{
    // Within a turn each way the inner remainder is the angle itself, and the outer one of a sum below two turns
    // is an exact subtraction: the same value as the two remainders, without them.
    if (angle > -360.0 && angle < 360.0) {
        const double shifted = angle + 360.0;
        if (shifted < 360.0)
            return shifted;
        if (shifted < 720.0)
            return shifted - 360.0;
    }
    return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
}

bool ZozGetContinuousRotation(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference,
                              const int* axes)
{
    if (!axes)
        return false;
    const int i = axes[0], j = axes[1], k = axes[2];
    const double a = angles[i], b = angles[j], c = angles[k];
    const double ra = reference[i], rb = reference[j], rc = reference[k];

    const double first[3] = {ZozRot1to2(a, ra), ZozRot1to2(b, rb), ZozRot1to2(c, rc)};
    const double second[3] = {ZozRot1to2(a + 180.0, ra), ZozRot1to2(180.0 - b, rb), ZozRot1to2(c + 180.0, rc)};
    auto distance = [&](const double* t) {
        return (t[0] - ra) * (t[0] - ra) + (t[1] - rb) * (t[1] - rb) + (t[2] - rc) * (t[2] - rc);
    };
    const bool alternate = distance(second) <= distance(first);
    const double* chosen = alternate ? second : first;
    result[i] = chosen[0];
    result[j] = chosen[1];
    result[k] = chosen[2];

    // Gimbal lock: the rotation depends only on the sum or the difference of
    // the first and third angles; share it out towards the reference.
    const double middle = ZozGet0to360(result[j]);
    const bool at90 = std::fabs(middle - 90.0) <= 1e-6;
    const bool at270 = std::fabs(middle - 270.0) <= 1e-6;
    if (at90 || at270) {
        const bool odd = (i == 1 && j == 0) || (i == 2 && j == 1) || (i == 0 && j == 2);
        const double di = ra - result[i];
        const double dk = rc - result[k];
        if (odd == at90) {
            const double d = (di - dk) / 2.0;
            result[i] += d;
            result[k] -= d;
        } else {
            const double d = (di + dk) / 2.0;
            result[i] += d;
            result[k] += d;
        }
    }
    return alternate;
}

bool ZozGetContinuousRotation(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference)
{
    static const int kAxesXYZ[3] = {0, 1, 2};
    return ZozGetContinuousRotation(result, angles, reference, kAxesXYZ);
}

} // namespace zudavi
