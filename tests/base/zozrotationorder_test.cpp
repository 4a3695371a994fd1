/*
 * Checks turning angle triples into matrices (V2M) and back (M2V) for the Euler orders and the
 * spherical form, and the helpers that pick, among equal angles, those nearest to a reference.
 * Expected matrices are built from single-axis turns, while random angles go there and back. The
 * angle helpers are also compared bit for bit with reference versions written here in plain form,
 * RotationRemainderRot1to2 and lambdas, so a faster form has to round the same way.
 */
#include "zudavi/base/zozrotationorder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

#include "tests/base/zozmath_testutil.h"

using namespace zudavi;
using zudavi_test::MatNear;
using zudavi_test::Rotation;
using zudavi_test::Vec4Near;
using zudavi_test::XYZNear;

namespace {
// The spherical order is left out: it is not built from three single-axis turns, and V2VRef treats
// it apart.
const ZozEuler::EOrder kEulerOrders[] = {ZozEuler::eOrderXYZ, ZozEuler::eOrderXZY, ZozEuler::eOrderYZX,
                                         ZozEuler::eOrderYXZ, ZozEuler::eOrderZXY, ZozEuler::eOrderZYX};

ZozAMatrix AxisRotation(int axis, double degrees)
{
    ZozVector4 angles;
    angles[axis] = degrees;
    return Rotation(angles[0], angles[1], angles[2]);
}
// The turn count through the library remainder, as the helper was first written.
double RotationRemainderRot1to2(double angle, double target)
{
    double turns;
    // modf cuts towards zero and leaves a fraction of the same sign; a fraction of exactly a half
    // is not rounded up. From 540 to 0 that is -1.5 turns, split into -1 and -0.5, so the result
    // is 180; from 350 it is -0.97, past the half, which gives one turn back and -10.
    const double fraction = std::modf((target - angle) / 360.0, &turns);
    if (fraction > 0.5)
        turns += 1.0;
    else if (fraction < -0.5)
        turns -= 1.0;
    return angle + 360.0 * turns;
}

// Comparing bits tells 0.0 from -0.0, which == does not; memcpy reads them without breaking the
// aliasing rules.
uint64_t RotationBits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
} // namespace

TEST(ZozRotationOrder, StoredOrder)
{
    EXPECT_EQ(ZozRotationOrder(ZozEuler::eSphericXYZ).GetOrder(), ZozEuler::eSphericXYZ);
    EXPECT_EQ(ZozRotationOrder().GetOrder(), ZozEuler::eOrderXYZ);
    struct Case
    {
        int in, stored;
    };
    // Starting from eOrderZYX shows that 6, -1 and 9 store 0 rather than leaving the old order in
    // place.
    const Case kCases[] = {{6, 0}, {-1, 0}, {9, 0}, {5, 5}, {0, 0}, {3, 3}};
    for (const Case& c : kCases) {
        ZozRotationOrder order(ZozEuler::eOrderZYX);
        order.SetOrder(ZozEuler::EOrder(c.in));
        EXPECT_EQ(order.GetOrder(), c.stored) << c.in;
    }
}

// For an order named A, B, C the matrix is rot(C) * rot(B) * rot(A): A applied first.
TEST(ZozRotationOrder, OrderNamesTheSequenceOfAxes)
{
    const ZozVector4 angles(25, -40, 70);
    for (ZozEuler::EOrder order : kEulerOrders) {
        const int* axes = ZozEuler::AxisTable[order];
        const ZozAMatrix expected = AxisRotation(axes[2], angles[axes[2]]) * AxisRotation(axes[1], angles[axes[1]]) *
                                    AxisRotation(axes[0], angles[axes[0]]);
        ZozAMatrix m;
        ZozRotationOrder(order).V2M(m, angles);
        EXPECT_TRUE(MatNear(m, expected, 1e-15)) << "order " << order;
    }
}

TEST(ZozRotationOrder, V2MWritesByOrder)
{
    // A translation and a scaling of 2 are put in first, so the checks show what V2M overwrites
    // and what it keeps.
    const ZozAMatrix start(ZozVector4(1, 2, 3), ZozVector4(0, 0, 0), ZozVector4(2, 2, 2));
    const ZozVector4 angles(10, 20, 30);
    ZozAMatrix m = start;
    ZozRotationOrder(ZozEuler::eOrderXYZ).V2M(m, angles); // 3x3 only: translation stays
    EXPECT_TRUE(MatNear(m, ZozAMatrix(ZozVector4(1, 2, 3), angles, ZozVector4(1, 1, 1)), 1e-15));
    m = start;
    ZozRotationOrder(ZozEuler::eOrderZYX).V2M(m, angles); // reset to the identity first
    EXPECT_TRUE(XYZNear(m.GetT(), ZozVector4(), 0));
    m = start;
    ZozRotationOrder(ZozEuler::eSphericXYZ).V2M(m, angles); // keeps translation and scaling
    EXPECT_TRUE(XYZNear(m.GetT(), ZozVector4(1, 2, 3), 1e-12));
    EXPECT_TRUE(XYZNear(m.GetS(), ZozVector4(2, 2, 2), 1e-12));
    ZozQuaternion q;
    q.ComposeSphericalXYZ(angles);
    EXPECT_TRUE(MatNear(m, ZozAMatrix(ZozVector4(1, 2, 3), q, ZozVector4(2, 2, 2)), 1e-12));
}

TEST(ZozRotationOrder, RoundTripEveryOrder)
{
    zudavi_test::Random random;
    for (int order = 0; order <= ZozEuler::eSphericXYZ; ++order) {
        // Braces are needed: with round brackets this line would declare a function taking a
        // parameter named order.
        const ZozRotationOrder rotationOrder{ZozEuler::EOrder(order)};
        for (int n = 0; n < 50; ++n) {
            // Within 80 degrees the middle angle stays clear of 90, where the two outer angles can
            // no longer be told apart, so the same triple has to come back.
            const ZozVector4 angles = random.Vector(-80, 80);
            ZozAMatrix m;
            rotationOrder.V2M(m, angles);
            ZozVector4 back(0, 0, 0, 7);
            rotationOrder.M2V(back, m);
            EXPECT_TRUE(XYZNear(back, angles, 1e-9)) << "order " << order;
            EXPECT_EQ(back[3], order == 0 ? 0.0 : 7.0) << "order " << order; // only XYZ writes w
        }
    }
}

// Compose a TRS with the rotation in each Euler order, take it apart again.
TEST(ZozRotationOrder, TRSRoundTripInEveryOrder)
{
    zudavi_test::Random random;
    for (ZozEuler::EOrder order : kEulerOrders) {
        const ZozRotationOrder rotationOrder(order);
        for (int n = 0; n < 50; ++n) {
            // Scalings are positive: a negative pair would look like a rotation and could not be
            // recovered.
            const ZozVector4 t = random.Vector(-100, 100), r = random.Vector(-80, 80), s = random.Vector(0.1, 10);
            ZozAMatrix rm;
            rotationOrder.V2M(rm, r);
            ZozAMatrix trs;
            trs.SetTRS(t, rm, s);

            EXPECT_TRUE(XYZNear(trs.GetT(), t, 0));
            EXPECT_TRUE(XYZNear(trs.GetS(), s, 1e-9));
            ZozAMatrix pure;
            // M2V is given a matrix without scaling, so the angles from GetR() are built into a
            // fresh one. They need not be in the tested order, since the matrix carries the
            // rotation from one order to the other.
            pure.SetROnly(trs.GetR());
            ZozVector4 back;
            rotationOrder.M2V(back, pure);
            EXPECT_TRUE(XYZNear(back, r, 1e-8)) << "order " << order;
            EXPECT_TRUE(MatNear(ZozAMatrix(t, pure.GetROnly(), s), trs, 1e-9));
        }
    }
}

TEST(ZozRotationOrder, SphericalFlippedAxis)
{
    ZozAMatrix m = zudavi_test::Rows({-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    ZozVector4 angles(1, 2, 3, 4);
    ZozRotationOrder(ZozEuler::eSphericXYZ).M2V(angles, m);
    EXPECT_TRUE(Vec4Near(angles, ZozVector4(180, 180, 180, 4), 0));
}

TEST(ZozRotationOrder, AngleHelpers)
{
    struct Case
    {
        double angle, target, expected;
    };
    const Case kRot[] = {
        {350, 0, -10},  {540, 0, 180}, {180, 0, 180},  {-180, 0, -180}, // an exact half turn is not rounded
        {10, 725, 730}, {-725, 0, -5}, {181, 0, -179},
    };
    for (const Case& c : kRot)
        EXPECT_DOUBLE_EQ(ZozRot1to2(c.angle, c.target), c.expected) << c.angle << " -> " << c.target;

    struct Wrap
    {
        double angle, expected;
    };
    const Wrap kWrap[] = {{-30, 330}, {720, 0}, {359.5, 359.5}, {-720, 0}, {370, 10}};
    for (const Wrap& c : kWrap)
        EXPECT_DOUBLE_EQ(ZozGet0to360(c.angle), c.expected) << c.angle;
}

// The helpers count turns without the library remainders where that is exact: bit for bit the remainder forms,
// signed zeros, the ends of a turn, huge and non-finite values included.
TEST(ZozRotationOrder, AngleHelpersMatchTheRemainderFormsBitForBit)
{
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const auto rot = RotationRemainderRot1to2;
    auto wrap = [](double angle) { return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0); };
    const double inf = std::numeric_limits<double>::infinity();
    const double below360 = std::nextafter(360.0, 0.0);
    std::vector<double> values = {
        0.0,    -0.0,     1e-300, -1e-300, 180.0, -180.0, 359.99999999999994,         -below360, 360.0,
        -360.0, below360, 720.0,  -720.0,  1e17,  -1e17,  4503599627370496.0 * 360.0, 1e300,     -1e300,
        inf,    -inf};
    for (int n = 0; n < 400; ++n)
        values.push_back((n * 7919 % 20000) / 7.0 - 1400.0);
    for (double a : values) {
        const double w = wrap(a), got = ZozGet0to360(a);
        // Infinite inputs end in not-a-number, whose bits may differ, so there both results just
        // have to be one.
        EXPECT_TRUE(bits(got) == bits(w) || (std::isnan(got) && std::isnan(w))) << a;
        // Targets half a turn and one and a half turns away land on the ties, and just beside them.
        for (double t : {0.0, -0.0, 90.0, -170.0, 1e17, a, -a, a + 180.0, a - 540.0, std::nextafter(a + 180.0, 0.0),
                         std::nextafter(a - 540.0, -1e300)}) {
            const double expected = rot(a, t), actual = ZozRot1to2(a, t);
            EXPECT_TRUE(bits(actual) == bits(expected) || (std::isnan(actual) && std::isnan(expected)))
                << a << " -> " << t << ": " << actual << " vs " << expected;
        }
    }
}

TEST(ZozRotationOrder, ContinuousRotation)
{
    struct Case
    {
        ZozVector4 angles, reference, expected;
        bool alternate;
    };
    // For (180, 10, 180) the other triple is (360, 170, 360), that is (0, 170, 0) after taking off
    // whole turns. Its squared distance from zero is 28,900 against 64,900, so it wins and the
    // function returns true. At a middle angle of 90 the outer angles act as one, and (30, 90, 40)
    // can move to (10, 90, 20) since the difference stays -10.
    const Case kCases[] = {
        {{0, 0, 350}, {0, 0, 0}, {0, 0, -10}, false},         {{180, 10, 180}, {0, 0, 0}, {0, 170, 0}, true},
        {{30, 90, 40}, {10, 90, 20}, {10, 90, 20}, false},    // gimbal: x - z kept
        {{30, 270, 40}, {10, -90, 20}, {30, -90, 40}, false}, // gimbal: x + z kept
        {{720, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : kCases) {
        ZozVector4 result(0, 0, 0, 5);
        EXPECT_EQ(ZozGetContinuousRotation(result, c.angles, c.reference), c.alternate);
        EXPECT_TRUE(XYZNear(result, c.expected, 1e-9)) << c.angles[0] << " " << c.angles[1] << " " << c.angles[2];
        EXPECT_EQ(result[3], 5.0);
    }

    ZozVector4 untouched(1, 2, 3);
    // With null axes nothing is written and the answer is false, although the same angles take the
    // other triple when the argument is left out.
    EXPECT_FALSE(ZozGetContinuousRotation(untouched, ZozVector4(180, 10, 180), ZozVector4(), nullptr));
    EXPECT_TRUE(Vec4Near(untouched, ZozVector4(1, 2, 3), 0));

    // In place (result is also the input).
    ZozVector4 inPlace(180, 10, 180);
    // Works if the three inputs are read before the first result is stored.
    EXPECT_TRUE(ZozGetContinuousRotation(inPlace, inPlace, ZozVector4()));
    EXPECT_TRUE(XYZNear(inPlace, ZozVector4(0, 170, 0), 1e-9));
}

// The continuity takes its six turn counts and two distances in pairs of lanes where the counts fit: bit for bit
// the scalar form in every order, over references a half turn (a tie) or a turn and a half away and beside them,
// gimbal middle angles, equally near triples, zeros of both signs, huge values that take the scalar form, and
// not-a-number.
TEST(ZozRotationOrder, ContinuousRotationMatchesTheScalarFormBitForBit)
{
    // The plain form that sets the expected result. It takes the nearest turn of the triple and of
    // its equivalent, chooses the closer one and, when the middle angle is at 90 or 270, shifts
    // the outer two towards the reference.
    auto scalar = [](ZozVector4& result, const ZozVector4& angles, const ZozVector4& reference, const int* axes) {
        const int i = axes[0], j = axes[1], k = axes[2];
        const double a = angles[i], b = angles[j], c = angles[k];
        const double ra = reference[i], rb = reference[j], rc = reference[k];
        const double first[3] = {RotationRemainderRot1to2(a, ra), RotationRemainderRot1to2(b, rb),
                                 RotationRemainderRot1to2(c, rc)};
        // Adding a half turn to the outer angles and mirroring the middle one gives the same
        // rotation.
        const double second[3] = {RotationRemainderRot1to2(a + 180.0, ra), RotationRemainderRot1to2(180.0 - b, rb),
                                  RotationRemainderRot1to2(c + 180.0, rc)};
        auto distance = [&](const double* t) {
            return (t[0] - ra) * (t[0] - ra) + (t[1] - rb) * (t[1] - rb) + (t[2] - rc) * (t[2] - rc);
        };
        // The <= lets the second triple win a tie, which case 3 of the inputs below depends on.
        const bool alternate = distance(second) <= distance(first);
        const double* chosen = alternate ? second : first;
        result[i] = chosen[0];
        result[j] = chosen[1];
        result[k] = chosen[2];
        const double middle = std::fmod(std::fmod(result[j], 360.0) + 360.0, 360.0);
        const bool at90 = std::fabs(middle - 90.0) <= 1e-6, at270 = std::fabs(middle - 270.0) <= 1e-6;
        if (at90 || at270) {
            // True for the orders YXZ, ZYX and XZY, where the axes run backwards; there the sum
            // and the difference of the outer angles change places.
            const bool odd = (i == 1 && j == 0) || (i == 2 && j == 1) || (i == 0 && j == 2);
            const double di = ra - result[i], dk = rc - result[k];
            // The shift is the mean of both gaps, with signs that keep the rotation. For (30, 90,
            // 40) near (10, 90, 20) in order XYZ, di and dk are -20, d is -20, and the outer
            // angles become 10 and 20.
            const double d = odd == at90 ? (di - dk) / 2.0 : (di + dk) / 2.0;
            result[i] += d;
            result[k] += odd == at90 ? -d : d;
        }
        return alternate;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::pair<ZozVector4, ZozVector4>> pairs;
    zudavi_test::Random random;
    for (int n = 0; n < 3000; ++n) {
        ZozVector4 angles = random.Vector(-1000, 1000);
        ZozVector4 reference = random.Vector(-1000, 1000);
        switch (n % 6) {
        case 0:
            // Aims at ties of half a turn for the outer angles and of a turn and a half for the
            // mirrored middle angle.
            reference = ZozVector4(angles[0] + 180.0, 180.0 - angles[1] - 540.0, angles[2] - 180.0);
            break;
        case 1:
            for (int c = 0; c < 3; ++c)
                reference[c] = std::nextafter(angles[c] + (c == 1 ? 540.0 : -180.0), c == 0 ? 1e300 : -1e300);
            break;
        case 2:
            reference[1] = angles[1] = 90.0 + 360.0 * (n % 5) - 180.0 * (n % 2);
            break;
        case 3: // Both triples equally near: the alternate wins the tie.
            // Rounding to whole degrees keeps the sums exact. Both triples are then 90 degrees off
            // in each outer angle, 16,200 squared for either, which is a true tie.
            angles = ZozVector4(std::round(angles[0]), 90.0, std::round(angles[2]));
            reference = ZozVector4(angles[0] + 90.0, 90.0, angles[2] + 90.0);
            break;
        default:
            break;
        }
        pairs.emplace_back(angles, reference);
    }
    pairs.emplace_back(ZozVector4(0.0, -0.0, 0.0), ZozVector4(-0.0, 0.0, -0.0));
    pairs.emplace_back(ZozVector4(-0.0, -0.0, -0.0), ZozVector4(-0.0, -0.0, -0.0));
    pairs.emplace_back(ZozVector4(1e12, -3e15, 5.0), ZozVector4(0.0, 7.0, -1e300));
    pairs.emplace_back(ZozVector4(nan, 1.0, 2.0), ZozVector4(3.0, nan, 4.0));
    for (ZozEuler::EOrder order : kEulerOrders) {
        const int* axes = ZozEuler::AxisTable[order];
        for (const auto& [angles, reference] : pairs) {
            ZozVector4 expected, actual;
            const bool alternate = scalar(expected, angles, reference, axes);
            EXPECT_EQ(ZozGetContinuousRotation(actual, angles, reference, axes), alternate);
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(RotationBits(actual[c]) == RotationBits(expected[c]) ||
                            (std::isnan(actual[c]) && std::isnan(expected[c])))
                    << "order " << order << " (" << angles[0] << ", " << angles[1] << ", " << angles[2] << ") to ("
                    << reference[0] << ", " << reference[1] << ", " << reference[2] << ") [" << c << "]: " << actual[c]
                    << " vs " << expected[c];
        }
    }
}

TEST(ZozRotationOrder, V2VRefKeepsTheRotation)
{
    zudavi_test::Random random;
    for (ZozEuler::EOrder order : kEulerOrders) {
        const ZozRotationOrder rotationOrder(order);
        for (int n = 0; n < 30; ++n) {
            const ZozVector4 angles = random.Vector(-400, 400), reference = random.Vector(-400, 400);
            ZozVector4 result;
            rotationOrder.V2VRef(result, angles, reference);
            ZozAMatrix a, b;
            rotationOrder.V2M(a, angles);
            rotationOrder.V2M(b, result);
            // The triples may differ, so the matrices are compared.
            EXPECT_TRUE(MatNear(a, b, 1e-9)) << "order " << order;
        }
    }
    ZozVector4 result;
    // The spherical order gets no second triple here: the input is copied, fourth component
    // included, though ZozGetContinuousRotation picks another triple for these angles.
    EXPECT_FALSE(ZozRotationOrder(ZozEuler::eSphericXYZ).V2VRef(result, ZozVector4(180, 10, 180, 3), ZozVector4()));
    EXPECT_TRUE(Vec4Near(result, ZozVector4(180, 10, 180, 3), 0));
}
