/*
 * Compares arrays of doubles within a tolerance and builds the matrices and random values that the
 * tests feed in. The comparisons all end in one loop, whose gtest result carries both arrays, so a
 * failed EXPECT_TRUE prints the numbers. The wrappers for vectors, quaternions and matrices hand
 * it 3, 4 or 16 elements. The matrix builders start from a default-constructed matrix and fill in
 * its rows or a single rotation, scaling or translation.
 */
#pragma once
// Tolerance helpers and a seeded generator for the math tests.

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

#include "zudavi/base/zozmath.h"

namespace zudavi_test {

// Element-wise |actual - expected| <= tolerance over count doubles; NaN never matches.
inline ::testing::AssertionResult ArrayNear(const double* actual, const double* expected, int count, double tolerance)
{
    for (int n = 0; n < count; ++n) {
        // Asks for success instead of testing for "> tolerance", since comparisons with NaN are
        // false and would then pass. Two equal infinities fail as well, because their difference
        // is NaN. A tolerance of 0 demands equal values, though 0.0 and -0.0 still match.
        if (std::fabs(actual[n] - expected[n]) <= tolerance)
            continue;
        std::ostringstream text;
        // 17 significant digits tell any two different doubles apart, so a difference in the last
        // bit is visible.
        text.precision(17);
        text << "element " << n << ": " << actual[n] << " vs " << expected[n] << " (tolerance " << tolerance
             << ")\n  actual:  ";
        for (int m = 0; m < count; ++m)
            text << actual[m] << (m + 1 < count ? ", " : "");
        text << "\n  expected: ";
        for (int m = 0; m < count; ++m)
            text << expected[m] << (m + 1 < count ? ", " : "");
        return ::testing::AssertionFailure() << text.str();
    }
    return ::testing::AssertionSuccess();
}

// x, y, z only (the geometric view of ZozVector4), or all four.
inline ::testing::AssertionResult XYZNear(const zudavi::ZozVector4& a, const zudavi::ZozVector4& b, double tol = 1e-9)
{
    return ArrayNear(a, b, 3, tol);
}

inline ::testing::AssertionResult Vec4Near(const zudavi::ZozVector4& a, const zudavi::ZozVector4& b, double tol = 1e-9)
{
    return ArrayNear(a, b, 4, tol);
}

inline ::testing::AssertionResult QuatNear(const zudavi::ZozQuaternion& a, const zudavi::ZozQuaternion& b,
                                           double tol = 1e-9)
{
    return ArrayNear(a, b, 4, tol);
}

// Same rotation: q and -q are equal rotations.
inline ::testing::AssertionResult SameRotation(const zudavi::ZozQuaternion& a, const zudavi::ZozQuaternion& b,
                                               double tol = 1e-9)
{
    if (ArrayNear(a, b, 4, tol))
        return ::testing::AssertionSuccess();
    // A mismatch here is reported against the negated b, so the expected values in the message
    // have flipped signs.
    return ArrayNear(a, -b, 4, tol);
}

inline ::testing::AssertionResult MatNear(const double* a, const double* b, double tol = 1e-9)
{
    return ArrayNear(a, b, 16, tol);
}

// Rows given in reading order.
inline zudavi::ZozAMatrix Rows(const zudavi::ZozVector4& r0, const zudavi::ZozVector4& r1, const zudavi::ZozVector4& r2,
                               const zudavi::ZozVector4& r3)
{
    zudavi::ZozAMatrix m;
    m.SetRow(0, r0);
    m.SetRow(1, r1);
    m.SetRow(2, r2);
    m.SetRow(3, r3);
    return m;
}

inline zudavi::ZozAMatrix Rotation(double x, double y, double z)
{
    zudavi::ZozAMatrix m;
    m.SetROnly(zudavi::ZozVector4(x, y, z));
    return m;
}

inline zudavi::ZozAMatrix Scaling(double x, double y, double z)
{
    zudavi::ZozAMatrix m;
    m.MultSM(zudavi::ZozVector4(x, y, z));
    return m;
}

inline zudavi::ZozAMatrix Translation(double x, double y, double z)
{
    zudavi::ZozAMatrix m;
    m.SetTOnly(zudavi::ZozVector4(x, y, z));
    return m;
}

// Fixed seed so that every run draws the same cases.
class Random
{
public:
    explicit Random(unsigned seed = 20240611u) : mEngine(seed) {}
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(mEngine); }
    zudavi::ZozVector4 Vector(double low, double high)
    {
        // Separate declarators are evaluated in order, so x is drawn before y and z. As
        // constructor arguments the three calls would have no fixed order, and the components
        // could change places between compilers.
        double x = Uniform(low, high), y = Uniform(low, high), z = Uniform(low, high);
        return zudavi::ZozVector4(x, y, z);
    }

private:
    std::mt19937 mEngine;
};

} // namespace zudavi_test
