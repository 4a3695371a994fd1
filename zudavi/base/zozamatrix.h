#pragma once
// Affine 4x4 matrix of doubles, row-major, element (r, c) at index 4r + c.
// Points are row vectors: p' = x*row0 + y*row1 + z*row2 + row3, so row 3
// holds the translation. A * B applies B first; a transform composes as
// T * R * S. Angles are degrees; Euler XYZ rotates about X first.

#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozMatrix;

class ZozAMatrix
{
public:
    constexpr ZozAMatrix() : mData{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    ZozAMatrix(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s);
    ZozAMatrix(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s);
    // Keeps all 16 values of the general matrix.
    explicit ZozAMatrix(const ZozMatrix& m);

    void SetIdentity();

    double Get(int row, int column) const { return mData[4 * row + column]; }
    operator double*() { return mData; }
    operator const double*() const { return mData; }
    ZozVector4 GetRow(int row) const;
    void SetRow(int row, const ZozVector4& v);
    ZozVector4 GetColumn(int column) const;

    // Setters that write one part and leave the rest alone.
    void SetTOnly(const ZozVector4& t);
    void SetROnly(const ZozVector4& r);
    void SetQOnly(const ZozQuaternion& q);
    void MultSM(const ZozVector4& s);
    void MultRM(const ZozVector4& r);

    // Setters that recompose the whole matrix from T, Euler XYZ R and S: shear
    // is dropped and column 3 becomes (0, 0, 0, 1).
    void SetTRS(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s);
    void SetTRS(const ZozVector4& t, const ZozAMatrix& rm, const ZozVector4& s);
    void SetT(const ZozVector4& t);
    void SetR(const ZozVector4& r);
    void SetS(const ZozVector4& s);
    void SetQ(const ZozQuaternion& q);
    void SetTQS(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s);
    // Identity, then the rotation of r in the axis order (r holds the angles in
    // rotation order); orders outside 0 to 5 count as 0.
    void SetR(const ZozVector4& r, ZozEuler::EOrder order);

    // Every returned vector has w = 0.
    ZozVector4 GetT() const;
    ZozVector4 GetS() const;
    ZozVector4 GetROnly() const;
    ZozVector4 GetR() const;
    ZozVector4 GetR(ZozEuler::EOrder order) const;
    ZozQuaternion GetQ() const;
    ZozQuaternion GetUnnormalizedQ() const;
    bool IsRightHand() const;
    double Determinant() const;

    // Column 3 of the product is (0, 0, 0, 1); *= leaves column 3 of this alone.
    ZozAMatrix operator*(const ZozAMatrix& b) const;
    ZozAMatrix& operator*=(const ZozAMatrix& b);
    ZozVector4 MultT(const ZozVector4& v) const;
    ZozVector4 MultR(const ZozVector4& r) const;
    ZozVector4 MultS(const ZozVector4& s) const;
    ZozQuaternion MultQ(const ZozQuaternion& q) const;
    // Scales the 3x3 part; the new matrix drops the translation.
    ZozAMatrix operator*(double value) const;
    ZozAMatrix operator/(double value) const;
    ZozAMatrix& operator*=(double value);
    ZozAMatrix& operator/=(double value);
    ZozAMatrix operator-() const;

    // The identity when the determinant is within 2^-52 of 0 or NaN.
    ZozAMatrix Inverse() const;
    ZozAMatrix Transpose() const;
    // Pure rotation between the two rotations; translation and scaling dropped.
    ZozAMatrix Slerp(const ZozAMatrix& b, double t) const;

    // 0 when equal. A threshold of exactly 0 compares bytewise.
    int Compare(const ZozAMatrix& b, double threshold = 1e-6) const;
    bool operator==(const ZozAMatrix& b) const;
    bool operator!=(const ZozAMatrix& b) const;
    bool IsIdentity(double threshold = 1e-6) const;

private:
    double& At(int row, int column) { return mData[4 * row + column]; }
    double At(int row, int column) const { return mData[4 * row + column]; }
    void SetRotation3x3(double rx, double ry, double rz);
    void ScaleRows(const ZozVector4& s);

    double mData[16];
};

inline constexpr ZozAMatrix ZozIdentityMatrix{};

} // namespace zudavi
