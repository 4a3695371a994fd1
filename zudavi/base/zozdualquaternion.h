#pragma once
// Dual quaternion: a real part (the rotation) and a dual part carrying the
// translation, for dual-quaternion skinning.

#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozDualQuaternion
{
public:
    // Both parts (0, 0, 0, 1): the dual part of the default is not zero.
    ZozDualQuaternion() = default;
    ZozDualQuaternion(const ZozQuaternion& real, const ZozQuaternion& dual) : mReal(real), mDual(dual) {}
    // dual = (t.x, t.y, t.z, 0) * (0.5 * rotation).
    ZozDualQuaternion(const ZozQuaternion& rotation, const ZozVector4& translation);
    ZozDualQuaternion(double x0, double y0, double z0, double w0, double x1, double y1, double z1, double w1);

    void Set(double x0, double y0, double z0, double w0, double x1, double y1, double z1, double w1);

    ZozQuaternion& GetFirstQuaternion() { return mReal; }
    const ZozQuaternion& GetFirstQuaternion() const { return mReal; }
    ZozQuaternion& GetSecondQuaternion() { return mDual; }
    const ZozQuaternion& GetSecondQuaternion() const { return mDual; }
    ZozQuaternion GetRotation() const { return mReal; }
    // 2 * (dual * conjugate of real), with w = 1.
    ZozVector4 GetTranslation() const;

    ZozDualQuaternion operator+(double value) const;
    ZozDualQuaternion operator-(double value) const;
    ZozDualQuaternion operator*(double value) const;
    ZozDualQuaternion operator/(double value) const;
    ZozDualQuaternion& operator+=(double value);
    ZozDualQuaternion& operator-=(double value);
    ZozDualQuaternion& operator*=(double value);
    ZozDualQuaternion& operator/=(double value);

    ZozDualQuaternion operator-() const;
    ZozDualQuaternion operator+(const ZozDualQuaternion& other) const;
    ZozDualQuaternion operator-(const ZozDualQuaternion& other) const;
    ZozDualQuaternion& operator+=(const ZozDualQuaternion& other);
    ZozDualQuaternion& operator-=(const ZozDualQuaternion& other);
    // Part by part (real * real, dual * dual): not the dual-quaternion product.
    ZozDualQuaternion operator*(const ZozDualQuaternion& other) const;
    ZozDualQuaternion operator/(const ZozDualQuaternion& other) const;
    ZozDualQuaternion& operator*=(const ZozDualQuaternion& other);
    ZozDualQuaternion& operator/=(const ZozDualQuaternion& other);

    // The dual-quaternion product.
    ZozDualQuaternion Product(const ZozDualQuaternion& other) const;
    // (real, real * (v.x, v.y, v.z, 0) + dual).
    ZozDualQuaternion operator*(const ZozVector4& point) const;

    void Conjugate();
    void Dual();
    void DualConjugate();
    void Normalize();
    void Inverse();

    // The point rotated and translated; w of the result is 1.
    ZozVector4 Deform(const ZozVector4& point) const;

    bool operator==(const ZozDualQuaternion& other) const;
    bool operator!=(const ZozDualQuaternion& other) const;

private:
    ZozQuaternion mReal;
    ZozQuaternion mDual;
};

} // namespace zudavi
