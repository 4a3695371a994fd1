/*
 * Implements arithmetic, solving, camera set-up and decomposition for a full 4x4 matrix held as 16
 * row-major doubles. Vectors are rows multiplied from the left, so translation sits in row 3 and a
 * product applies its right operand first. Building from translation, rotation and scale goes
 * through the affine type, as does the determinant. Inversion stays here: a copy is factored in
 * place, then the factors and their column permutation are solved against the identity. The camera
 * setters share one routine, and both element extractors share one Gram-Schmidt pass.
 */
#include "zudavi/base/zozmatrix.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace zudavi {

namespace {

// A permutation entry read back from its double form; anything but 0 to 3
// maps to 0 so that a foreign vector can never index outside the row.
int PermIndex(double value)
{
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. NaN fails both comparisons and so also gives 0.
    return value >= 0.0 && value <= 3.0 ? static_cast<int>(value) : 0;
}

} // namespace

ZozMatrix::ZozMatrix(const ZozAMatrix& m)
{
    // The cast picks the conversion to a const double pointer; all 16 values are copied, so both
    // types must keep the same row-major layout.
    std::memcpy(mData, static_cast<const double*>(m), sizeof(mData));
}

ZozMatrix::ZozMatrix(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s) : ZozMatrix(ZozAMatrix(t, r, s)) {}

ZozMatrix::ZozMatrix(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s) : ZozMatrix(ZozAMatrix(t, q, s))
{
}

ZozMatrix::ZozMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
                     double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33)
    : mData{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

void ZozMatrix::SetIdentity()
{
    *this = ZozMatrix();
}

void ZozMatrix::SetTRS(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s)
{
    *this = ZozMatrix(ZozAMatrix(t, r, s));
}

void ZozMatrix::SetTQS(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s)
{
    *this = ZozMatrix(ZozAMatrix(t, q, s));
}

ZozVector4 ZozMatrix::GetRow(int row) const
{
    return ZozVector4(At(row, 0), At(row, 1), At(row, 2), At(row, 3));
}

void ZozMatrix::SetRow(int row, const ZozVector4& v)
{
    for (int c = 0; c < 4; ++c)
        At(row, c) = v[c];
}

ZozVector4 ZozMatrix::GetColumn(int column) const
{
    return ZozVector4(At(0, column), At(1, column), At(2, column), At(3, column));
}

void ZozMatrix::SetColumn(int column, const ZozVector4& v)
{
    for (int r = 0; r < 4; ++r)
        At(r, column) = v[r];
}

ZozMatrix ZozMatrix::operator-() const
{
    ZozMatrix result;
    for (int n = 0; n < 16; ++n)
        result.mData[n] = -mData[n];
    return result;
}

ZozMatrix ZozMatrix::operator+(const ZozMatrix& b) const
{
    ZozMatrix result;
    for (int n = 0; n < 16; ++n)
        result.mData[n] = mData[n] + b.mData[n];
    return result;
}

ZozMatrix ZozMatrix::operator-(const ZozMatrix& b) const
{
    ZozMatrix result;
    for (int n = 0; n < 16; ++n)
        result.mData[n] = mData[n] - b.mData[n];
    return result;
}

ZozMatrix& ZozMatrix::operator+=(const ZozMatrix& b)
{
    // The sum is complete before the assignment, so b may be this same matrix.
    return *this = *this + b;
}
ZozMatrix& ZozMatrix::operator-=(const ZozMatrix& b)
{
    return *this = *this - b;
}

ZozMatrix ZozMatrix::operator*(const ZozMatrix& b) const
{
    ZozMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += b.At(r, k) * At(k, c);
            result.At(r, c) = sum;
        }
    return result;
}

ZozMatrix& ZozMatrix::operator*=(const ZozMatrix& b)
{
    return *this = *this * b;
}

ZozMatrix ZozMatrix::operator*(double value) const
{
    ZozMatrix result;
    for (int n = 0; n < 16; ++n)
        result.mData[n] = mData[n] * value;
    return result;
}

ZozMatrix& ZozMatrix::operator*=(double value)
{
    return *this = *this * value;
}

ZozMatrix ZozMatrix::Transpose() const
{
    ZozMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.At(r, c) = At(c, r);
    return result;
}

double ZozMatrix::Determinant() const
{
    return ZozAMatrix(*this).Determinant();
}

// Factors the matrix into a lower factor holding the pivots and an upper factor with an implied
// unit diagonal, both stored over the original elements. Only p is permuted; columns stay where
// they are and are reached through p. Row 0 of (1, -4, 2, 3) picks column 1, so p becomes {1, 0,
// 2, 3} and the other entries become -0.25, -0.5 and -0.75.
double ZozMatrix::LUDecomposition(ZozVector4& perm)
{
    int p[4] = {0, 1, 2, 3};

    // Row 0: pick the pivot column by magnitude.
    const double a0 = std::fabs(At(0, 0)), a1 = std::fabs(At(0, 1));
    const double a2 = std::fabs(At(0, 2)), a3 = std::fabs(At(0, 3));
    int pivot;
    if (a0 > a1) {
        if (a0 > a2)
            pivot = a0 > a3 ? 0 : 3;
        else
            pivot = a3 > a2 ? 3 : 2;
    } else {
        if (a2 <= a1)
            pivot = a3 > a1 ? 3 : 1;
        else
            pivot = a2 > a3 ? 2 : 3;
    }
    std::swap(p[0], p[pivot]);
    // This early return, like the two later ones, leaves the matrix partly factored and perm
    // unwritten, so LUMult must not follow a result of 0.
    if (At(0, p[0]) == 0.0)
        return 0.0;
    double r = 1.0 / At(0, p[0]);
    for (int n = 1; n < 4; ++n) {
        const int c = p[n];
        At(0, c) *= r;
        // Column p[0] itself is not changed below the pivot: its entries are the multipliers that
        // LUMult later reads as the lower factor.
        for (int row = 1; row < 4; ++row)
            At(row, c) -= At(row, p[0]) * At(0, c);
    }

    // Row 1.
    const double b1 = std::fabs(At(1, p[1])), b2 = std::fabs(At(1, p[2])), b3 = std::fabs(At(1, p[3]));
    int n1;
    if (b1 > b2)
        n1 = b1 > b3 ? 1 : 3;
    else
        n1 = b3 > b2 ? 3 : 2;
    std::swap(p[1], p[n1]);
    if (At(1, p[1]) == 0.0)
        return 0.0;
    r = 1.0 / At(1, p[1]);
    for (int n = 2; n < 4; ++n) {
        const int c = p[n];
        At(1, c) *= r;
        for (int row = 2; row < 4; ++row)
            At(row, c) -= At(row, p[1]) * At(1, c);
    }

    // Row 2; ties swap.
    if (!(std::fabs(At(2, p[2])) > std::fabs(At(2, p[3]))))
        std::swap(p[2], p[3]);
    if (At(2, p[2]) == 0.0)
        return 0.0;
    At(2, p[3]) = At(2, p[3]) / At(2, p[2]);
    At(3, p[3]) -= At(2, p[3]) * At(3, p[2]);

    // The indices are stored as doubles; small integers are exact, so PermIndex recovers them
    // unchanged.
    perm.Set(p[0], p[1], p[2], p[3]);
    // NaN is not 0 and is returned as it is.
    return At(3, p[3]) != 0.0 ? At(3, p[3]) : 0.0;
}

// Solves each row of b separately. Work values stay in permuted column order, while the solution
// comes out in natural order because the factorisation never swaps rows. The pivots are divided by
// untested, so the factors must come from a decomposition that did not return 0.
ZozMatrix ZozMatrix::LUMult(const ZozMatrix& b, const ZozVector4& perm) const
{
    const int p0 = PermIndex(perm[0]), p1 = PermIndex(perm[1]), p2 = PermIndex(perm[2]), p3 = PermIndex(perm[3]);
    ZozMatrix result;
    for (int row = 0; row < 4; ++row) {
        double v[4] = {b.At(row, 0), b.At(row, 1), b.At(row, 2), b.At(row, 3)};

        // Forward through the unit upper factor.
        v[p1] -= At(0, p1) * v[p0];
        v[p2] -= At(0, p2) * v[p0];
        v[p3] -= At(0, p3) * v[p0];
        v[p2] -= At(1, p2) * v[p1];
        v[p3] -= At(1, p3) * v[p1];
        v[p3] -= At(2, p3) * v[p2];

        // Back through the lower factor.
        const double x3 = v[p3] / At(3, p3);
        const double x2 = (v[p2] - At(3, p2) * x3) / At(2, p2);
        const double x1 = (v[p1] - At(2, p1) * x2 - At(3, p1) * x3) / At(1, p1);
        const double x0 = (v[p0] - At(1, p0) * x1 - At(2, p0) * x2 - At(3, p0) * x3) / At(0, p0);
        result.SetRow(row, ZozVector4(x0, x1, x2, x3));
    }
    return result;
}

ZozMatrix ZozMatrix::Inverse() const
{
    // Factoring overwrites its matrix, so it runs on a copy.
    ZozMatrix factors = *this;
    ZozVector4 perm;
    if (factors.LUDecomposition(perm) == 0.0)
        return ZozMatrix();
    return factors.LUMult(ZozMatrix(), perm);
}

int ZozMatrix::Compare(const ZozMatrix& b, double threshold) const
{
    if (threshold == 0.0)
        return std::memcmp(mData, b.mData, sizeof(mData));
    for (int n = 0; n < 16; ++n)
        if (std::fabs(mData[n] - b.mData[n]) > threshold)
            return 1;
    return 0;
}

int ZozMatrix::Compare(const ZozAMatrix& b, double threshold) const
{
    return Compare(ZozMatrix(b), threshold);
}

bool ZozMatrix::operator==(const ZozMatrix& b) const
{
    // Equality with a tolerance is not transitive: 0 equals 0.8e-6, and that equals 1.6e-6, yet 0
    // and 1.6e-6 differ.
    return Compare(b, 1e-6) == 0;
}
bool ZozMatrix::operator!=(const ZozMatrix& b) const
{
    return Compare(b, 1e-6) != 0;
}
bool ZozMatrix::operator==(const ZozAMatrix& b) const
{
    return Compare(b, 1e-6) == 0;
}
bool ZozMatrix::operator!=(const ZozAMatrix& b) const
{
    return Compare(b, 1e-6) != 0;
}

void ZozMatrix::SetLookToLH(const ZozVector4& eye, const ZozVector4& direction, const ZozVector4& up)
{
    ZozVector4 z = direction;
    z.Normalize();
    // up must not be parallel to the direction, or this cross product is zero and gives no x axis.
    // y needs no normalising, being the product of two perpendicular unit vectors.
    ZozVector4 x = up.CrossProduct(z);
    x.Normalize();
    ZozVector4 y = z.CrossProduct(x);
    // Axes go into columns so that a row vector times the matrix yields its dot product with each
    // axis. The last entry moves the eye to the origin: looking along +z from (0, 0, 5) stores -5,
    // so z = 5 maps to 0.
    SetColumn(0, ZozVector4(x[0], x[1], x[2], -x.DotProduct(eye)));
    SetColumn(1, ZozVector4(y[0], y[1], y[2], -y.DotProduct(eye)));
    SetColumn(2, ZozVector4(z[0], z[1], z[2], -z.DotProduct(eye)));
    SetColumn(3, ZozVector4(0.0, 0.0, 0.0, 1.0));
}

void ZozMatrix::SetLookToRH(const ZozVector4& eye, const ZozVector4& direction, const ZozVector4& up)
{
    // Reversing the direction makes z point backwards, so points ahead of the eye get negative z.
    SetLookToLH(eye, -direction, up);
}

void ZozMatrix::SetLookAtLH(const ZozVector4& eye, const ZozVector4& target, const ZozVector4& up)
{
    SetLookToLH(eye, target - eye, up);
}

void ZozMatrix::SetLookAtRH(const ZozVector4& eye, const ZozVector4& target, const ZozVector4& up)
{
    SetLookToLH(eye, eye - target, up);
}

ZozVector4 ZozMatrix::MultNormalize(const ZozVector4& v) const
{
    // w must not be 0, as it is divided by untested. With the identity changed to (2, 3) = 1 and
    // (3, 3) = 0, the point (2, 4, 8) has w = 8 and becomes (0.25, 0.5, 1).
    const double w = v[0] * At(0, 3) + v[1] * At(1, 3) + v[2] * At(2, 3) + At(3, 3);
    const double f = 1.0 / w;
    ZozVector4 result;
    for (int c = 0; c < 3; ++c)
        result[c] = (v[0] * At(0, c) + v[1] * At(1, c) + v[2] * At(2, c) + At(3, c)) * f;
    result[3] = 1.0;
    return result;
}

ZozAMatrix ZozMatrix::OrthonormalRows(ZozVector4& translation, ZozVector4& shearing, ZozVector4& scaling,
                                      double& sign) const
{
    translation.Set(At(3, 0), At(3, 1), At(3, 2), 1.0);
    ZozVector4 r0 = GetRow(0), r1 = GetRow(1), r2 = GetRow(2);

    scaling[0] = r0.Length();
    r0.Normalize();

    const double d01 = r0.DotProduct(r1);
    // Removes the part of row 1 along row 0 before measuring its length. Rows (2, 0, 0) and (3, 4,
    // 0) give d01 = 3, a remainder of (0, 4, 0), scaling 4 and shearing 0.75.
    r1 = r1 - r0 * d01;
    scaling[1] = r1.Length();
    r1.Normalize();
    shearing[0] = d01 / scaling[1];

    // Both projections can be taken from the unchanged row 2 because r0 and r1 are already
    // perpendicular.
    const double d02 = r2.DotProduct(r0);
    const double d12 = r2.DotProduct(r1);
    r2 = r2 - r0 * d02 - r1 * d12;
    scaling[2] = r2.Length();
    r2.Normalize();
    shearing[1] = d02 / scaling[2];
    shearing[2] = d12 / scaling[2];

    ZozAMatrix rotation;
    rotation.SetRow(0, r0);
    rotation.SetRow(1, r1);
    rotation.SetRow(2, r2);
    const double det = rotation.Determinant();
    if (det > 0.0) {
        sign = 1.0;
    } else if (det < 0.0) {
        sign = -1.0;
        // Negating three rows flips the sign of the 3x3 determinant, turning a mirrored basis into
        // a proper rotation that can be converted to a quaternion or angles. Element 15 is then
        // set to 1 to keep the matrix affine.
        rotation = -rotation;
        double* m = rotation;
        m[15] = 1.0;
    } else if (std::isnan(det)) {
        sign = 1.0;
    }
    return rotation;
}

void ZozMatrix::GetElements(ZozVector4& translation, ZozQuaternion& rotation, ZozVector4& shearing, ZozVector4& scaling,
                            double& sign) const
{
    rotation = OrthonormalRows(translation, shearing, scaling, sign).GetQ();
}

void ZozMatrix::GetElements(ZozVector4& translation, ZozVector4& rotation, ZozVector4& shearing, ZozVector4& scaling,
                            double& sign) const
{
    rotation = OrthonormalRows(translation, shearing, scaling, sign).GetR();
}

void ZozG332G33Inv(ZozAMatrix& out, const ZozAMatrix& in)
{
    // All inputs and the determinant are read before the first write, so out and in may be the
    // same matrix. Each result is a cofactor, transposed, over the determinant: a diagonal of 2,
    // 4, 5 gives 20 / 40 = 0.5 first.
    const double a = in.Get(0, 0), b = in.Get(0, 1), c = in.Get(0, 2);
    const double d = in.Get(1, 0), e = in.Get(1, 1), f = in.Get(1, 2);
    const double g = in.Get(2, 0), h = in.Get(2, 1), i = in.Get(2, 2);
    const double det = in.Determinant();
    double* m = out;
    m[0] = (e * i - f * h) / det;
    m[1] = (c * h - b * i) / det;
    m[2] = (b * f - c * e) / det;
    m[4] = (f * g - d * i) / det;
    m[5] = (a * i - c * g) / det;
    m[6] = (c * d - a * f) / det;
    m[8] = (d * h - e * g) / det;
    m[9] = (b * g - a * h) / det;
    m[10] = (a * e - b * d) / det;
}

} // namespace zudavi
