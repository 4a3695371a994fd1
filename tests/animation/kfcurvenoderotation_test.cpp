// Rotation nodes through quaternions: every mode at key times, slerp and cubic against an independent
// quaternion computation, hemisphere alignment, constant holds and the classic control points.

#include "tests/animation/kfcurvenode_fixture.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

#include <array>
#include <cmath>

using namespace zudavi;
using namespace zudavi_test;

namespace {

// A quaternion of plain doubles, apart from the engine's.
struct Q
{
    // The scalar part w comes last, the order in which ZozQuaternion components are copied in and
    // out below.
    double x, y, z, w;
};

double Dot(const Q& a, const Q& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Q Scale(const Q& a, double s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}

Q Plus(const Q& a, const Q& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Weighs both ends by sines of the angle between them. For 0 and 90 degrees about Z, c is cos 45 =
// 0.7071 and theta is 45 degrees, so t = 0.5 gives both weights sin 22.5 / sin 45 = 0.5412 and the
// result is 45 degrees.
Q Slerp(const Q& p, const Q& q, double t)
{
    double c = Dot(p, q);
    double wp = 1 - t, wq = t;
    // For equal or opposite inputs theta is 0 and the division by its sine would fail, so the
    // linear weights stay.
    if (1 - std::fabs(c) > 2.220446049250313e-16) {
        double theta = std::acos(std::fabs(c));
        wp = std::sin((1 - t) * theta) / std::sin(theta);
        wq = std::sin(t * theta) / std::sin(theta);
    }
    // A negative dot product means q lies in the other hemisphere. Negating its weight uses -q,
    // the same orientation, and keeps to the short arc that fabs(c) measured.
    if (c < 0)
        wq = -wq;
    return Plus(Scale(p, wp), Scale(q, wq));
}

Q AboutZ(double degrees)
{
    // Quaternions hold half the rotation angle, hence 360 and not 180: 90 degrees becomes pi / 4.
    double half = degrees * M_PI / 360.0;
    return {0, 0, std::sin(half), std::cos(half)};
}

Q Normalised(const Q& q)
{
    return Scale(q, 1.0 / std::sqrt(Dot(q, q)));
}

// For unit quaternions this carries a through b to the same distance on the far side. With a at 0
// and b at 30 degrees about Z the result is at 60.
Q Reflect(const Q& a, const Q& b)
{
    return Plus(Scale(b, 2 * Dot(a, b)), Scale(a, -1));
}

// Bezier control point beside q1, built from both neighbours. For 0, 30 and 90 degrees, q0
// reflects to 60, its middle with 90 is 75, and a third of the way from 30 gives 45. On the
// incoming side 75 is first reflected to -15, which gives 15.
Q Control(const Q& q0, const Q& q1, const Q& q2, bool after)
{
    Q t = Normalised(Plus(Reflect(q0, q1), q2));
    if (!after)
        t = Reflect(t, q1);
    return Slerp(q1, t, 1.0 / 3.0);
}

// Undoes AboutZ, so it has a meaning only for turns about Z alone.
double ZAngle(const Q& q)
{
    return 2.0 * std::atan2(q.z, q.w) * 180.0 / M_PI;
}

} // namespace

class KFCurveNodeRotationTest : public KFCurveNodeTest
{
protected:
    // A rotation node whose X, Y and Z curves hold the rows of a key table (seconds, x, y, z).
    KFCurveNode* Rotation(std::initializer_list<std::array<double, 4>> rows, int flags = kCubicAuto)
    {
        KFCurveNode* node = Keep(FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "R"));
        node->CreateFCurve();
        for (const auto& row : rows)
            for (int i = 0; i < 3; ++i) {
                // Column 0 is the time, so channel i takes column i + 1. All three channels get
                // keys at the same times.
                KFCurveKey key(Sec(row[0]), float(row[i + 1]), flags | KFCURVE_GENERIC_TIME_INDEPENDENT);
                node->Get(i)->FCurveGet()->KeyAdd(key.mTime, key);
            }
        return node;
    }

    // Turns three angles into an orientation, because different angle triples can stand for the
    // same one and comparing them channel by channel could fail wrongly.
    static ZozAMatrix MatrixOf(const double* angles)
    {
        ZozAMatrix matrix;
        ZozRotationOrder().V2M(matrix, ZozVector4(angles[0], angles[1], angles[2]));
        return matrix;
    }
};

TEST_F(KFCurveNodeRotationTest, EveryModeGivesThePlainChannelsAtKeys)
{
    KFCurveNode* node = Rotation({{0, 10, 20, 30}, {1, 40, -20, 80}, {2, 0, 0, 0}});
    for (unsigned short mode = 0; mode <= 4; ++mode) {
        node->SetUseQuaternion(mode);
        for (double seconds : {0.0, 1.0, 2.0}) {
            // The fourth slot is a guard: the evaluation must fill three values, return the
            // address just past them and leave the -1 alone.
            double values[4] = {0, 0, 0, -1};
            double plain[3];
            EXPECT_EQ(node->GeneralEvaluate(values, Sec(seconds)), values + 3);
            node->Evaluate(plain, Sec(seconds));
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(values[i], plain[i], 1e-5) << mode << " @" << seconds;
            EXPECT_EQ(values[3], -1);
        }
    }
    // Off: between keys too.
    node->SetUseQuaternion(0);
    double values[3], plain[3];
    node->GeneralEvaluate(values, Sec(0.4));
    node->Evaluate(plain, Sec(0.4));
    // With quaternions off the match is exact, with no tolerance for a conversion there and back.
    EXPECT_EQ(values[1], plain[1]);
}

TEST_F(KFCurveNodeRotationTest, SlerpHalfwayAboutOneAxis)
{
    KFCurveNode* node = Rotation({{0, 0, 0, 0}, {1, 0, 0, 90}});
    node->SetUseQuaternion(KFCURVENODE_QUAT_SLERP);
    double values[3];
    node->GeneralEvaluate(values, Sec(0.5));
    EXPECT_NEAR(values[0], 0.0, 1e-9);
    EXPECT_NEAR(values[1], 0.0, 1e-9);
    EXPECT_NEAR(values[2], 45.0, 1e-9);
}

TEST_F(KFCurveNodeRotationTest, SlerpMatchesAnIndependentSlerp)
{
    const double first[3] = {30, 10, 0}, second[3] = {-20, 50, 70};
    // The segment lasts two seconds, so fraction u is asked for at time 2 * u. This catches an
    // interpolation that takes seconds for the fraction.
    KFCurveNode* node = Rotation({{0, first[0], first[1], first[2]}, {2, second[0], second[1], second[2]}}, kLinear);
    node->SetUseQuaternion(KFCURVENODE_QUAT_SLERP);
    ZozQuaternion a = MatrixOf(first).GetQ(), b = MatrixOf(second).GetQ();
    Q p{a[0], a[1], a[2], a[3]}, q{b[0], b[1], b[2], b[3]};
    for (double u : {0.1, 0.25, 0.5, 0.9}) {
        double values[3];
        node->GeneralEvaluate(values, Sec(2 * u));
        Q s = Slerp(p, q, u);
        ZozAMatrix expected;
        expected.SetQ(ZozQuaternion(s.x, s.y, s.z, s.w));
        EXPECT_EQ(MatrixOf(values).Compare(expected, 1e-6), 0) << u;
    }
}

TEST_F(KFCurveNodeRotationTest, CubicMatchesAnIndependentSphericalBezier)
{
    const double angles[4] = {0, 30, 90, 100};
    KFCurveNode* node =
        Rotation({{0, 0, 0, angles[0]}, {1, 0, 0, angles[1]}, {2, 0, 0, angles[2]}, {3, 0, 0, angles[3]}});
    node->SetUseQuaternion(KFCURVENODE_QUAT_CUBIC);
    // Relative to the orientation at the segment's first key, as the interpolation is.
    Q q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = AboutZ(angles[i] - angles[1]);
    // Relative to the first key the angles are -30, 0, 60 and 70. The control points then fall at
    // 15 and about 48.33 degrees, a leaving key 1 and d arriving at key 2.
    Q a = Control(q[0], q[1], q[2], true), d = Control(q[1], q[2], q[3], false);
    for (double u : {0.2, 0.4, 0.75}) {
        Q s1 = Slerp(q[1], a, u), s2 = Slerp(a, d, u), s3 = Slerp(d, q[2], u);
        // De Casteljau's scheme on the sphere: three slerps along the control polygon, two between
        // their results, then one last.
        Q r = Slerp(Slerp(s1, s2, u), Slerp(s2, s3, u), u);
        double values[3];
        node->GeneralEvaluate(values, Sec(1 + u));
        // The reference was computed relative to key 1, so its 30 degrees are added back.
        EXPECT_NEAR(values[2], angles[1] + ZAngle(r), 1e-6) << u;
        EXPECT_NEAR(values[0], 0.0, 1e-6);
    }
}

TEST_F(KFCurveNodeRotationTest, OppositeHemispheresTakeTheShortArc)
{
    // 0 and 360 degrees are one orientation with quaternions q and -q: nothing turns in between.
    KFCurveNode* node = Rotation({{0, 0, 0, 0}, {1, 0, 0, 360}});
    for (unsigned short mode : {KFCURVENODE_QUAT_SLERP, KFCURVENODE_QUAT_CUBIC}) {
        node->SetUseQuaternion(mode);
        double values[3];
        node->GeneralEvaluate(values, Sec(0.5));
        // Checked as a matrix, since 0 and 360 degrees would both be right answers here.
        EXPECT_TRUE(MatrixOf(values).IsIdentity(1e-9)) << mode;
    }
}

TEST_F(KFCurveNodeRotationTest, TangentDependentHoldsConstantKeys)
{
    KFCurveNode* node = Rotation({{0, 0, 0, 10}, {1, 0, 0, 80}}, kConstant);
    node->SetUseQuaternion(KFCURVENODE_QUAT_TANGENT_DEPENDENT);
    double values[3];
    // At 0.7 a blend would give 59 degrees, so 10 shows that the first key is held; the variant
    // below must give the second key's 80.
    node->GeneralEvaluate(values, Sec(0.7));
    EXPECT_NEAR(values[2], 10.0, 1e-9);
    KFCurveNode* next = Rotation({{0, 0, 0, 10}, {1, 0, 0, 80}}, kConstant | KFCURVE_CONSTANT_NEXT);
    next->SetUseQuaternion(KFCURVENODE_QUAT_TANGENT_DEPENDENT);
    next->GeneralEvaluate(values, Sec(0.7));
    EXPECT_NEAR(values[2], 80.0, 1e-9);
}

TEST_F(KFCurveNodeRotationTest, ClassicStaysOnTheAxisAndBezierPointsEndAtTheKeys)
{
    KFCurveNode* node = Rotation({{0, 0, 0, 0}, {1, 0, 0, 40}, {2, 0, 0, 90}});
    node->SetUseQuaternion(KFCURVENODE_QUAT_CLASSIC);
    double previous = 0.0;
    for (double seconds = 0.1; seconds < 2.0; seconds += 0.1) {
        double values[3];
        node->GeneralEvaluate(values, Sec(seconds));
        EXPECT_NEAR(values[0], 0.0, 1e-6) << seconds;
        EXPECT_NEAR(values[1], 0.0, 1e-6) << seconds;
        // The keys rise from 0 through 40 to 90, so the curve must keep rising, across the middle
        // key too.
        EXPECT_GT(values[2], previous) << seconds;
        previous = values[2];
    }
    ZozQuaternion start, control1, control2, end;
    // 1.5 lies between the keys at 1 and 2 seconds, so the outer points must be the orientations
    // at 40 and 90 degrees.
    node->GetQuaternionInterpolationBezierPoints(Sec(1.5), start, control1, control2, end);
    ZozAMatrix at1, at2;
    at1.SetQ(start);
    at2.SetQ(end);
    const double key1[3] = {0, 0, 40}, key2[3] = {0, 0, 90};
    EXPECT_EQ(at1.Compare(MatrixOf(key1), 1e-6), 0);
    EXPECT_EQ(at2.Compare(MatrixOf(key2), 1e-6), 0);

    // A linear classic segment keeps to the axis as well; candidate mode leaves each channel a held total.
    KFCurveNode* linear = Rotation({{0, 0, 0, 0}, {1, 0, 0, 60}}, kLinear);
    linear->SetUseQuaternion(KFCURVENODE_QUAT_CLASSIC);
    double values[3];
    linear->GeneralEvaluate(values, Sec(0.5), nullptr, true);
    EXPECT_NEAR(values[2], 30.0, 1e-6);
    EXPECT_TRUE(linear->Get(2)->IsCandidate());
    EXPECT_NEAR(linear->Get(2)->GetCandidateTotalValue()[0], values[2], 1e-12);
}
