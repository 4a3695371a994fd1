// Many XYZ Euler conversions at once: the arithmetic of ConvertEulerRotationXYZ on lanes of doubles, its sines,
// cosines and arctangents taken from the C library's vector math entries. The baseline entries (two lanes) exist
// on every x86-64 processor; the four-lane ones are called only where the processor reports AVX2.
#include "zudavi/scenegraph/zozconversionmatrix.h"

#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozeuler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
typedef double ZozConversionLanes2 __attribute__((vector_size(16)));
typedef double ZozConversionLanes4 __attribute__((vector_size(32)));
typedef float ZozConversionFloats2 __attribute__((vector_size(8)));
typedef float ZozConversionFloats4 __attribute__((vector_size(16)));

// The vector math entries, named as the vector function ABI names them ('b' two lanes with SSE registers, 'd' four
// lanes with AVX2 registers; 'v' one vector argument each).
extern "C" {
ZozConversionLanes2 _ZGVbN2v_sin(ZozConversionLanes2);
ZozConversionLanes2 _ZGVbN2v_cos(ZozConversionLanes2);
ZozConversionLanes2 _ZGVbN2vv_atan2(ZozConversionLanes2, ZozConversionLanes2);
__attribute__((target("avx2"))) ZozConversionLanes4 _ZGVdN4v_sin(ZozConversionLanes4);
__attribute__((target("avx2"))) ZozConversionLanes4 _ZGVdN4v_cos(ZozConversionLanes4);
__attribute__((target("avx2"))) ZozConversionLanes4 _ZGVdN4vv_atan2(ZozConversionLanes4, ZozConversionLanes4);
}

namespace zudavi {

namespace {

// The lane operations write through references: no function of the default target takes or returns four lanes
// by value, which would pass them in other registers than the AVX2 code that inlines it.
struct ConversionLanesTwo
{
    typedef ZozConversionLanes2 V;
    typedef ZozConversionFloats2 F;
    static constexpr int kWidth = 2;
    static void SinCos(const V& x, V& s, V& c)
    {
        s = _ZGVbN2v_sin(x);
        c = _ZGVbN2v_cos(x);
    }
    static void Atan2(const V& y, const V& x, V& a) { a = _ZGVbN2vv_atan2(y, x); }
    static void Sqrt(const V& x, V& r) { r = __builtin_ia32_sqrtpd(x); }
};

struct ConversionLanesFour
{
    typedef ZozConversionLanes4 V;
    typedef ZozConversionFloats4 F;
    static constexpr int kWidth = 4;
    __attribute__((target("avx2"))) static void SinCos(const V& x, V& s, V& c)
    {
        s = _ZGVdN4v_sin(x);
        c = _ZGVdN4v_cos(x);
    }
    __attribute__((target("avx2"))) static void Atan2(const V& y, const V& x, V& a) { a = _ZGVdN4vv_atan2(y, x); }
    __attribute__((target("avx2"))) static void Sqrt(const V& x, V& r) { r = __builtin_ia32_sqrtpd256(x); }
};

// The vector sines, cosines and arctangents may differ from the scalar ones in their last bits. Two guards keep
// that from showing after rounding to float; a lane either guard catches is converted by the scalar conversion.
// An arctangent whose first entry lies below this may see nothing but rounding in it (the angle near 0, or near a
// half turn with its sign at stake); the same holds of the pitch cosine near 0 or near the gimbal threshold, which
// decides the branch.
constexpr double kConversionSmallEntry = 1.0 / 1024.0;
// Elsewhere a lane's angles stay far closer than this to the scalar ones, relatively (within 2^-42 over the two
// million lane conversions of the batch test, against 2^-32 here): only an angle this close to a point halfway
// between two floats may round differently.
constexpr double kConversionRoundingWindow = 1.0 / 4294967296.0;

// One lane group of triples in degrees to converted triples in degrees, step for step the scalar conversion:
// the same entries, products, sums and quotients in the same order, so that every lane rounds as it does.
template <typename Lanes>
__attribute__((always_inline)) inline void
ConversionConvertLanes(const int source[3], const double sign[3], double threshold, const typename Lanes::V r[3],
                       typename Lanes::V out[3], bool delicate[Lanes::kWidth], bool& anyDelicate)
{
    typedef typename Lanes::V V;
    const V rx = r[0] * kZozDegToRad, ry = r[1] * kZozDegToRad, rz = r[2] * kZozDegToRad;
    V sx, cx, sy, cy, sz, cz;
    Lanes::SinCos(rx, sx, cx);
    Lanes::SinCos(ry, sy, cy);
    Lanes::SinCos(rz, sz, cz);
    const V rotation[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    V m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            // Adding +0 turns a zero of either sign into +0 and leaves every other value as it is.
            m[i][j] = sign[i] * sign[j] * rotation[source[i]][source[j]] + 0.0;
    V scale[3];
    for (int i = 0; i < 3; ++i)
        Lanes::Sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2], scale[i]);
    const V handedness = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * m[2][0] +
                         (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * m[2][1] +
                         (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * m[2][2];
    const auto rightHanded = handedness >= 0.0;
    // A quotient by exactly 1 is its dividend: dividing every row gives what skipping the unit rows gives.
    for (int i = 0; i < 3; ++i) {
        const V s = rightHanded ? scale[i] : -scale[i];
        for (int j = 0; j < 3; ++j)
            m[i][j] /= s;
    }
    V cosY, ax, ay, az;
    Lanes::Sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1], cosY);
    const auto regular = cosY > threshold;
    const V y[3] = {regular ? m[1][2] : -m[2][1], -m[0][2], m[0][1]};
    Lanes::Atan2(y[0], regular ? m[2][2] : m[1][1], ax);
    Lanes::Atan2(y[1], cosY, ay);
    Lanes::Atan2(y[2], m[0][0], az);
    out[0] = ax * kZozRadToDeg;
    out[1] = ay * kZozRadToDeg;
    out[2] = regular ? az * kZozRadToDeg : V{};
    const double e = kConversionSmallEntry;
    auto marked = (y[0] < e && y[0] > -e) | (y[1] < e && y[1] > -e) | (y[2] < e && y[2] > -e) | (cosY < e) |
                  (cosY - threshold < e && cosY - threshold > -e);
    typedef typename Lanes::F F;
    for (int c = 0; c < 3; ++c) {
        const V margin = out[c] * kConversionRoundingWindow;
        const V low = __builtin_convertvector(__builtin_convertvector(out[c] - margin, F), V);
        const V high = __builtin_convertvector(__builtin_convertvector(out[c] + margin, F), V);
        marked |= low != high;
    }
    anyDelicate = false;
    for (int k = 0; k < Lanes::kWidth; ++k) {
        delicate[k] = marked[k] != 0;
        anyDelicate = anyDelicate || delicate[k];
    }
}

// Lane groups over the rows; the last, partial group is padded with zero angles whose results are dropped. A group
// holding an angle that is not finite is converted triple by triple by the scalar conversion (which takes another
// way for such triples), and so is every marked lane.
template <typename Lanes>
__attribute__((always_inline)) inline void ConversionConvertRows(const ZozConversionMatrix& matrix, const int source[3],
                                                                 const double sign[3], float* const rows[3],
                                                                 size_t count)
{
    typedef typename Lanes::V V;
    typedef typename Lanes::F F;
    constexpr int kWidth = Lanes::kWidth;
    const double threshold = ZozEuler::mDegenerateThreshold;
    for (size_t begin = 0; begin < count; begin += kWidth) {
        const size_t lanes = count - begin < size_t(kWidth) ? count - begin : size_t(kWidth);
        V r[3], out[3];
        bool finite = true;
        if (lanes == size_t(kWidth)) {
            for (int c = 0; c < 3; ++c) {
                F f;
                std::memcpy(&f, rows[c] + begin, sizeof f);
                r[c] = __builtin_convertvector(f, V);
                // x - x is 0 exactly for every finite x, and not a number otherwise.
                const auto zero = r[c] - r[c] == 0.0;
                for (int k = 0; k < kWidth; ++k)
                    finite = finite && zero[k] != 0;
            }
        } else {
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < kWidth; ++k) {
                    const double v = size_t(k) < lanes ? double(rows[c][begin + size_t(k)]) : 0.0;
                    finite = finite && std::isfinite(v);
                    r[c][k] = v;
                }
        }
        bool delicate[kWidth];
        bool anyDelicate = true;
        if (finite)
            ConversionConvertLanes<Lanes>(source, sign, threshold, r, out, delicate, anyDelicate);
        else
            std::fill(delicate, delicate + kWidth, true);
        if (!anyDelicate && lanes == size_t(kWidth)) {
            for (int c = 0; c < 3; ++c) {
                const F f = __builtin_convertvector(out[c], F);
                std::memcpy(rows[c] + begin, &f, sizeof f);
            }
            continue;
        }
        for (size_t k = 0; k < lanes; ++k) {
            if (delicate[k]) {
                const ZozConversionMatrix::Vector converted =
                    matrix.ConvertEulerRotationXYZ(ZozConversionMatrix::Vector(r[0][k], r[1][k], r[2][k]));
                for (int c = 0; c < 3; ++c)
                    rows[c][begin + k] = float(converted[c]);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                rows[c][begin + k] = float(out[c][k]);
        }
    }
}

__attribute__((target("avx2"))) void ConversionConvertRowsFour(const ZozConversionMatrix& matrix, const int source[3],
                                                               const double sign[3], float* const rows[3], size_t count)
{
    ConversionConvertRows<ConversionLanesFour>(matrix, source, sign, rows, count);
}

void ConversionConvertRowsTwo(const ZozConversionMatrix& matrix, const int source[3], const double sign[3],
                              float* const rows[3], size_t count)
{
    ConversionConvertRows<ConversionLanesTwo>(matrix, source, sign, rows, count);
}

bool ConversionHasFourLanes()
{
    static const bool four = __builtin_cpu_supports("avx2");
    return four;
}

} // namespace

} // namespace zudavi

#endif

namespace zudavi {

void ZozConversionMatrix::ConvertEulerRotationsXYZ(float* const rows[3], size_t count, ELanes lanes) const
{
    if (!mSignedPermutation) {
        for (size_t i = 0; i < count; ++i) {
            const Vector converted = ConvertEulerRotationXYZ(Vector(rows[0][i], rows[1][i], rows[2][i]));
            for (int c = 0; c < 3; ++c)
                rows[c][i] = float(converted[c]);
        }
        return;
    }
#if defined(__x86_64__)
    if (lanes == eLanesWidest && ConversionHasFourLanes())
        ConversionConvertRowsFour(*this, mPermutationSource, mPermutationSign, rows, count);
    else
        ConversionConvertRowsTwo(*this, mPermutationSource, mPermutationSign, rows, count);
#else
    (void)lanes;
    for (size_t i = 0; i < count; ++i) {
        const Vector converted = ConvertEulerRotationXYZ(Vector(rows[0][i], rows[1][i], rows[2][i]));
        for (int c = 0; c < 3; ++c)
            rows[c][i] = float(converted[c]);
    }
#endif
}

} // namespace zudavi
