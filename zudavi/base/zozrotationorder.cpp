#include "zudavi/base/zozrotationorder.h"

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The two candidate triples of the continuity (each angle brought within half a turn of its reference, and the
// alternate triple so brought) and whether the alternate is nearer, in pairs of lanes: ZozRot1to2 and the squared
// distances operation for operation, each lane rounding as the scalar form does. False, with nothing decided,
// when a count of turns would not fit the 32-bit truncation (or is not a number): the scalar form then serves.
bool ContinuousCandidatesPaired(double first[3], double second[3], bool& alternate, double a, double b, double c,
                                double ra, double rb, double rc)
{
#if defined(__SSE2__)
    const __m128d x0 = _mm_set_pd(b, a), x1 = _mm_set_pd(a + 180.0, c), x2 = _mm_set_pd(c + 180.0, 180.0 - b);
    const __m128d r0 = _mm_set_pd(rb, ra), r1 = _mm_set_pd(ra, rc), r2 = _mm_set_pd(rc, rb);
    const __m128d turn = _mm_set1_pd(360.0);
    const __m128d w0 = _mm_div_pd(_mm_sub_pd(r0, x0), turn);
    const __m128d w1 = _mm_div_pd(_mm_sub_pd(r1, x1), turn);
    const __m128d w2 = _mm_div_pd(_mm_sub_pd(r2, x2), turn);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d limit = _mm_set1_pd(2147483648.0);
    const __m128d fits = _mm_and_pd(
        _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, w0), limit), _mm_cmplt_pd(_mm_andnot_pd(sign, w1), limit)),
        _mm_cmplt_pd(_mm_andnot_pd(sign, w2), limit));
    if (_mm_movemask_pd(fits) != 3)
        return false;
    const __m128d one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
    auto bring = [&](__m128d x, __m128d w) {
        // The truncation with the sign of the quotient, then the step 1, -1 or -0 as in ZozRot1to2.
        const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(w));
        const __m128d turns = _mm_or_pd(_mm_andnot_pd(sign, truncated), _mm_and_pd(sign, w));
        const __m128d fraction = _mm_sub_pd(w, turns);
        const __m128d up = _mm_cmpgt_pd(fraction, half), down = _mm_cmplt_pd(fraction, minusHalf);
        const __m128d step = _mm_or_pd(_mm_andnot_pd(up, sign), _mm_and_pd(_mm_or_pd(up, down), one));
        return _mm_add_pd(x, _mm_mul_pd(turn, _mm_add_pd(turns, step)));
    };
    const __m128d v0 = bring(x0, w0), v1 = bring(x1, w1), v2 = bring(x2, w2);
    _mm_storeu_pd(first, v0);
    first[2] = _mm_cvtsd_f64(v1);
    _mm_storeh_pd(&second[0], v1);
    _mm_storeu_pd(second + 1, v2);
    const __m128d d0 = _mm_sub_pd(v0, r0), d1 = _mm_sub_pd(v1, r1), d2 = _mm_sub_pd(v2, r2);
    double q0[2], q1[2], q2[2];
    _mm_storeu_pd(q0, _mm_mul_pd(d0, d0));
    _mm_storeu_pd(q1, _mm_mul_pd(d1, d1));
    _mm_storeu_pd(q2, _mm_mul_pd(d2, d2));
    alternate = q1[1] + q2[0] + q2[1] <= q0[0] + q0[1] + q1[0];
    return true;
#else
    (void)first, (void)second, (void)alternate, (void)a, (void)b, (void)c, (void)ra, (void)rb, (void)rc;
    return false;
#endif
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

bool ZozGetContinuousRotation(ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference,
                              const int* axes)
{
    if (!axes)
        return false;
    const int i = axes[0], j = axes[1], k = axes[2];
    const double a = angles[i], b = angles[j], c = angles[k];
    const double ra = reference[i], rb = reference[j], rc = reference[k];

    double first[3], second[3];
    bool alternate;
    if (!ContinuousCandidatesPaired(first, second, alternate, a, b, c, ra, rb, rc)) {
        first[0] = ZozRot1to2(a, ra);
        first[1] = ZozRot1to2(b, rb);
        first[2] = ZozRot1to2(c, rc);
        second[0] = ZozRot1to2(a + 180.0, ra);
        second[1] = ZozRot1to2(180.0 - b, rb);
        second[2] = ZozRot1to2(c + 180.0, rc);
        auto distance = [&](const double* t) {
            return (t[0] - ra) * (t[0] - ra) + (t[1] - rb) * (t[1] - rb) + (t[2] - rc) * (t[2] - rc);
        };
        alternate = distance(second) <= distance(first);
    }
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
