#pragma once
// General 4x4 matrix of doubles with the storage and conventions of
// ZozAMatrix, but column 3 and element (3, 3) take part in every operation.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozMatrix
{
public:
    constexpr ZozMatrix() : mData{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    ZozMatrix(const ZozAMatrix& m);
    ZozMatrix(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s);
    ZozMatrix(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s);
    // Row-major: the first four values are row 0.
    ZozMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
              double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33);

    void SetIdentity();
    void SetTRS(const ZozVector4& t, const ZozVector4& r, const ZozVector4& s);
    void SetTQS(const ZozVector4& t, const ZozQuaternion& q, const ZozVector4& s);

    double Get(int row, int column) const { return mData[4 * row + column]; }
    void Set(int row, int column, double value) { mData[4 * row + column] = value; }
    ZozVector4 GetRow(int row) const;
    void SetRow(int row, const ZozVector4& v);
    ZozVector4 GetColumn(int column) const;
    void SetColumn(int column, const ZozVector4& v);
    operator double*() { return mData; }
    operator const double*() const { return mData; }

    ZozMatrix operator-() const;
    ZozMatrix operator+(const ZozMatrix& b) const;
    ZozMatrix operator-(const ZozMatrix& b) const;
    ZozMatrix& operator+=(const ZozMatrix& b);
    ZozMatrix& operator-=(const ZozMatrix& b);
    // Full 4x4 product; b is applied first.
    ZozMatrix operator*(const ZozMatrix& b) const;
    ZozMatrix& operator*=(const ZozMatrix& b);
    ZozMatrix operator*(double value) const;
    ZozMatrix& operator*=(double value);

    ZozMatrix Transpose() const;
    // Of the upper-left 3x3 part only.
    double Determinant() const;
    // The identity when a pivot is exactly 0.
    ZozMatrix Inverse() const;
    // In-place factorisation with column pivoting; perm receives the column
    // permutation. Returns the last pivot, or 0 when a pivot is exactly 0.
    double LUDecomposition(ZozVector4& perm);
    // With this matrix holding the factors of A: the X for which X.A = B.
    ZozMatrix LUMult(const ZozMatrix& b, const ZozVector4& perm) const;

    // 0 when equal. A threshold of exactly 0 compares bytewise.
    int Compare(const ZozMatrix& b, double threshold = 1e-6) const;
    int Compare(const ZozAMatrix& b, double threshold = 1e-6) const;
    bool operator==(const ZozMatrix& b) const;
    bool operator!=(const ZozMatrix& b) const;
    bool operator==(const ZozAMatrix& b) const;
    bool operator!=(const ZozAMatrix& b) const;

    void SetLookToLH(const ZozVector4& eye, const ZozVector4& direction, const ZozVector4& up);
    void SetLookToRH(const ZozVector4& eye, const ZozVector4& direction, const ZozVector4& up);
    void SetLookAtLH(const ZozVector4& eye, const ZozVector4& target, const ZozVector4& up);
    void SetLookAtRH(const ZozVector4& eye, const ZozVector4& target, const ZozVector4& up);

    // The point (v.w taken as 1) transformed and divided by the resulting w;
    // w of the result is 1.
    ZozVector4 MultNormalize(const ZozVector4& v) const;

    // Gram-Schmidt on the rows: positive scaling, the mirror reported through sign.
    void GetElements(ZozVector4& translation, ZozQuaternion& rotation, ZozVector4& shearing, ZozVector4& scaling,
                     double& sign) const;
    void GetElements(ZozVector4& translation, ZozVector4& rotation, ZozVector4& shearing, ZozVector4& scaling,
                     double& sign) const;

private:
    double& At(int row, int column) { return mData[4 * row + column]; }
    double At(int row, int column) const { return mData[4 * row + column]; }
    ZozAMatrix OrthonormalRows(ZozVector4& translation, ZozVector4& shearing, ZozVector4& scaling, double& sign) const;

    double mData[16];
};

// The 3x3 part of out becomes the inverse of the 3x3 part of in; row 3 and
// column 3 of out are untouched. The determinant is not tested.
void ZozG332G33Inv(ZozAMatrix& out, const ZozAMatrix& in);

} // namespace zudavi

namespace zudavi {

inline bool operator==(const ZozAMatrix& a, const ZozMatrix& b)
{
    return b == a;
}
inline bool operator!=(const ZozAMatrix& a, const ZozMatrix& b)
{
    return b != a;
}

} // namespace zudavi
