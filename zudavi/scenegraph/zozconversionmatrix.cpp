/*
 * Carries translations, vectors, scales, Euler rotations, rotation orders and limits from one axis
 * system to another. The constructor prepares the shared state once: the axis-change matrix C, a
 * packed axis map and, where C allows it, a signed permutation; the conversions only read these.
 * Rotations go through the matrix or its permutation, the simpler values through single axes and
 * signs. For limits, the probe (1, 2, 3) is converted first, and ConvertLimits reads the axis
 * changes off the result.
 */
#include "zudavi/scenegraph/zozconversionmatrix.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozaxissystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace zudavi {

namespace {

// The first and second axes of rotation orders 0 to 5 (XYZ, XZY, YZX, YXZ, ZXY, ZYX).
const int kConversionMatrixOrderAxes[6][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}};

ZozVector4 ConversionMatrixPoint(const ZozConversionMatrix::Vector& v)
{
    return ZozVector4(v[0], v[1], v[2], 0.0);
}

ZozConversionMatrix::Vector ConversionMatrixTriple(const ZozVector4& v)
{
    return ZozConversionMatrix::Vector(v[0], v[1], v[2]);
}

// For each axis i the one source axis a with C(a, i) nonzero and that entry, when C is a signed permutation whose
// fourth row and column are the identity's.
bool ConversionMatrixSignedPermutation(const ZozMatrix& c, int source[3], double sign[3])
{
    for (int i = 0; i < 4; ++i)
        if (c.Get(i, 3) != (i == 3 ? 1.0 : 0.0) || c.Get(3, i) != (i == 3 ? 1.0 : 0.0))
            return false;
    for (int i = 0; i < 3; ++i) {
        int found = 0;
        for (int a = 0; a < 3; ++a) {
            const double v = c.Get(a, i);
            if (v == 0.0)
                continue;
            if (v != 1.0 && v != -1.0)
                return false;
            source[i] = a;
            sign[i] = v;
            ++found;
        }
        if (found != 1)
            return false;
    }
    return source[0] != source[1] && source[0] != source[2] && source[1] != source[2];
}

} // namespace

ZozConversionMatrix::ZozConversionMatrix(const ZozAxisSystem& source, const ZozAxisSystem& target)
{
    ZozMatrix s, t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            s.Set(r, c, 0.0);
            t.Set(r, c, 0.0);
        }
    // S maps source axes to the roles coord, up and front (0 to 2), and T maps roles to target
    // axes. From Y up to Z up, s(1, 1) and t(1, 2) are 1, so source Y lands on target Z.
    s.Set(source.GetCoordAxis(), 0, source.GetCoordSign());
    s.Set(source.GetUpAxis(), 1, source.GetUpSign());
    s.Set(source.GetFrontAxis(), 2, source.GetFrontSign());
    t.Set(0, target.GetCoordAxis(), target.GetCoordSign());
    t.Set(1, target.GetUpAxis(), target.GetUpSign());
    t.Set(2, target.GetFrontAxis(), target.GetFrontSign());
    // S acts first: v * C = (v * S) * T.
    mMatrix = t * s;

    // Two bits per source axis hold its target axis, bits 6 to 8 the signs, bit 9 a change of
    // handedness. X to X, Y to Z and Z to -Y give 0 + 8 + 16 + 256 = 280. Bits are only or-ed in,
    // so the map must start at zero.
    for (int row = 0; row < 3; ++row) {
        int column = 0;
        while (column < 2 && mMatrix.Get(row, column) == 0.0)
            ++column;
        mAxisMap = uint16_t(mAxisMap | (column << (2 * row)));
        if (mMatrix.Get(row, column) < 0.0)
            mAxisMap = uint16_t(mAxisMap | (1 << (6 + row)));
    }
    if (source.GetCoorSystem() != target.GetCoorSystem())
        mAxisMap = uint16_t(mAxisMap | 0x200);
    mSignedPermutation = ConversionMatrixSignedPermutation(mMatrix, mPermutationSource, mPermutationSign);
}

ZozConversionMatrix::Vector ZozConversionMatrix::ConvertTranslation(Vector v) const
{
    // The translation of C x T(v) x Transpose(C), read off the signed permutation directly.
    return ConvertVector(v);
}

// The right factor acts first: Transpose(C) leads from target to source axes, m works there, and C
// leads back. The transpose serves as the inverse, which needs an orthogonal C.
ZozMatrix ZozConversionMatrix::ConvertTransform(const ZozMatrix& m) const
{
    return mMatrix * m * mMatrix.Transpose();
}

ZozConversionMatrix::Vector ZozConversionMatrix::ConvertEulerRotationXYZ(Vector r) const
{
    // In the full products a NaN entry spreads through terms of 0 x NaN, which the shortcut below
    // would not reproduce, so non-finite angles take the general path.
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) || !mSignedPermutation) {
        ZozAMatrix rotation;
        rotation.SetTRS(ZozVector4(), ConversionMatrixPoint(r), ZozVector4(1.0, 1.0, 1.0, 0.0));
        return ConversionMatrixTriple(ZozAMatrix(ConvertTransform(ZozMatrix(rotation))).GetR());
    }
    // With finite entries Transpose(C) x R x C only moves R's entries and flips signs, and its sums of products
    // leave no zero negative: the same matrix, bit for bit, read off the signed permutation (entry (i, j) is
    // entry (q(i), q(j)) times both signs, q(i) the source axis landing on axis i) without the two products.
    // The rotation is built and its angles read back with the very operations of the matrix class (row
    // lengths, handedness, unscaling, arctangents), on the 3 x 3 part only and without the copies.
    const double rx = r[0] * kZozDegToRad, ry = r[1] * kZozDegToRad, rz = r[2] * kZozDegToRad;
    const double sx = std::sin(rx), cx = std::cos(rx);
    const double sy = std::sin(ry), cy = std::cos(ry);
    const double sz = std::sin(rz), cz = std::cos(rz);
    const double rotation[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // With Y to Z and Z to -Y the sources are {0, 2, 1} and the signs {1, -1, 1}. For r =
            // (0, 30, 0), m[0][1] is -rotation[0][2] = sin 30, and the angles come out as (0, 0,
            // 30).
            const double v =
                mPermutationSign[i] * mPermutationSign[j] * rotation[mPermutationSource[i]][mPermutationSource[j]];
            // Also turns -0 into 0: atan2(-0, -1) would give -180 degrees where atan2(0, -1) gives
            // 180.
            m[i][j] = v == 0.0 ? 0.0 : v;
        }
    double scale[3];
    for (int i = 0; i < 3; ++i)
        scale[i] = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
    // C enters the product twice, so a mirroring C does not make this negative.
    const double handedness = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * m[2][0] +
                              (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * m[2][1] +
                              (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * m[2][2];
    if (!(handedness >= 0.0))
        for (double& s : scale)
            s = -s;
    // A row of length exactly 1 (the usual rounding of a rotation's row) divides to itself: skipped.
    for (int i = 0; i < 3; ++i)
        if (scale[i] != 1.0)
            for (int j = 0; j < 3; ++j)
                m[i][j] /= scale[i];
    // Never negative, so Y comes back within -90 to 90 and the other angles absorb the rest: with
    // unchanged axes, (0, 120, 0) returns as (180, 60, 180), the same orientation.
    const double cosY = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
    double ax, ay, az;
    if (cosY > ZozEuler::mDegenerateThreshold) {
        ax = std::atan2(m[1][2], m[2][2]);
        ay = std::atan2(-m[0][2], cosY);
        az = std::atan2(m[0][1], m[0][0]);
    } else {
        // Near Y = 90 or -90, X and Z turn about the same line and only their combination is
        // defined; X takes it whole and Z is 0.
        ax = std::atan2(-m[2][1], m[1][1]);
        ay = std::atan2(-m[0][2], cosY);
        az = 0.0;
    }
    return Vector(ax * kZozRadToDeg, ay * kZozRadToDeg, az * kZozRadToDeg);
}

ZozConversionMatrix::Vector ZozConversionMatrix::ConvertEulerRotation(Vector r, ZozEuler::EOrder from,
                                                                      ZozEuler::EOrder to) const
{
    ZozAMatrix rotation;
    ZozRotationOrder(from).V2M(rotation, ConversionMatrixPoint(r));
    ZozVector4 angles;
    ZozRotationOrder(to).M2V(angles, ZozAMatrix(ConvertTransform(ZozMatrix(rotation))));
    return ConversionMatrixTriple(angles);
}

// C enters only once here, unlike in ConvertTransform, so a mirroring C does not cancel out. The
// matrix k is applied for a change of handedness and ignored otherwise.
ZozConversionMatrix::Vector ZozConversionMatrix::CustomConvertPostRotation(Vector r, const ZozMatrix& k) const
{
    ZozAMatrix rotation;
    rotation.SetTRS(ZozVector4(), ConversionMatrixPoint(r), ZozVector4(1.0, 1.0, 1.0, 0.0));
    // Transpose(C) acts first, k last.
    ZozMatrix m = ZozMatrix(rotation) * mMatrix.Transpose();
    if (HandednessChanges())
        m = k * m;
    return ConversionMatrixTriple(ZozAMatrix(m).GetR());
}

// No sign is applied, as a factor means the same along a reversed axis. With Y to Z and Z to -Y,
// (2, 3, 4) becomes (2, 4, 3), while ConvertVector gives (2, -4, 3).
ZozConversionMatrix::Vector ZozConversionMatrix::ConvertScale(Vector v) const
{
    Vector result;
    for (int j = 0; j < 3; ++j)
        result[TargetAxis(j)] = v[j];
    return result;
}

ZozConversionMatrix::Vector ZozConversionMatrix::ConvertVector(Vector v) const
{
    Vector result;
    for (int j = 0; j < 3; ++j)
        result[TargetAxis(j)] = Sign(j) * v[j];
    return result;
}

ZozEuler::EOrder ZozConversionMatrix::ConvertRotationOrder(ZozEuler::EOrder order) const
{
    if (order < ZozEuler::eOrderXYZ || order > ZozEuler::eOrderZYX)
        return order;
    // The first two axes settle the third, so two suffice to find the order. With Y and Z
    // exchanged, XYZ (0, 1) becomes (0, 2), which is XZY.
    const int first = TargetAxis(kConversionMatrixOrderAxes[order][0]);
    const int second = TargetAxis(kConversionMatrixOrderAxes[order][1]);
    for (int candidate = 0; candidate < 6; ++candidate)
        if (kConversionMatrixOrderAxes[candidate][0] == first && kConversionMatrixOrderAxes[candidate][1] == second)
            return ZozEuler::EOrder(candidate);
    return order;
}

// Each component of the result names its source axis by size and a reversal by sign: (1, -3, 2)
// says that target Y comes from source Z, negated.
ZozConversionMatrix::Vector ZozConversionMatrix::TranslationIndexVector() const
{
    return ConvertTranslation(Vector(1.0, 2.0, 3.0));
}

ZozConversionMatrix::Vector ZozConversionMatrix::ScaleIndexVector() const
{
    return ConvertScale(Vector(1.0, 2.0, 3.0));
}

// Angles this small keep the mixing between axes to about 0.1 degree, so the sizes 1, 2 and 3 stay
// recognisable to MatchIndex.
ZozConversionMatrix::Vector ZozConversionMatrix::RotationIndexVector(ZozEuler::EOrder from, ZozEuler::EOrder to) const
{
    return ConvertEulerRotation(Vector(1.0, 2.0, 3.0), from, to);
}

ZozConversionMatrix::Vector ZozConversionMatrix::RotationIndexVectorXYZ() const
{
    return ConvertEulerRotationXYZ(Vector(1.0, 2.0, 3.0));
}

void ZozConversionMatrix::MatchIndex(const Vector& q, int sourceComponent, int& targetComponent, bool& negated)
{
    // The tolerance is under half a step, so one size cannot match two source components. Index 0
    // is the answer when neither 2 nor 1 matches, without a test of its own.
    auto matches = [&](int k) { return std::fabs(std::fabs(q[k]) - (sourceComponent + 1)) < 0.49; };
    targetComponent = matches(2) ? 2 : matches(1) ? 1 : 0;
    negated = q[targetComponent] < 0.0;
}

void ZozConversionMatrix::ConvertLimits(ZozLimits& limits, const Vector& q)
{
    const ZozDouble3 min = limits.GetMin();
    const ZozDouble3 max = limits.GetMax();
    bool minActive[3], maxActive[3];
    limits.GetMinActive(minActive[0], minActive[1], minActive[2]);
    limits.GetMaxActive(maxActive[0], maxActive[1], maxActive[2]);

    ZozDouble3 newMin(0.0, 0.0, 0.0), newMax(0.0, 0.0, 0.0);
    bool newMinActive[3] = {false, false, false}, newMaxActive[3] = {false, false, false};
    for (int j = 0; j < 3; ++j) {
        int k = 0;
        bool negated = false;
        MatchIndex(q, j, k, negated);
        // A reversed axis swaps the two ends and their active flags: 10 to 45 with only the max
        // active becomes -45 to -10 with only the min active.
        if (negated) {
            newMin[k] = -max[j];
            newMax[k] = -min[j];
            newMinActive[k] = maxActive[j];
            newMaxActive[k] = minActive[j];
        } else {
            newMin[k] = min[j];
            newMax[k] = max[j];
            newMinActive[k] = minActive[j];
            newMaxActive[k] = maxActive[j];
        }
    }
    // Written only now, because limits is input and output at once and the loop needs the old
    // values of all three axes.
    limits.SetMin(newMin);
    limits.SetMax(newMax);
    limits.SetMinActive(newMinActive[0], newMinActive[1], newMinActive[2]);
    limits.SetMaxActive(newMaxActive[0], newMaxActive[1], newMaxActive[2]);
}

} // namespace zudavi
