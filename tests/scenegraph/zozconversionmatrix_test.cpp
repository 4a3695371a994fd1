#include "zudavi/scenegraph/zozconversionmatrix.h"

#include "node_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/scenegraph/zozaxissystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;
typedef ZozConversionMatrix::Vector V;

void ExpectNear(const V& actual, const V& expected, const char* label, double tolerance = 1e-9)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << label << " [" << i << "]";
}

ZozMatrix RotationOf(const V& r)
{
    return ZozMatrix(ZozAMatrix(ZozVector4(), ZozVector4(r[0], r[1], r[2], 0.0), ZozVector4(1.0, 1.0, 1.0, 0.0)));
}

void ExpectSameMatrix(const ZozMatrix& a, const ZozMatrix& b, const char* label)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), 1e-9) << label << " (" << r << ", " << c << ")";
}

// The seven predefined systems fall into three distinct frames.
const AS::EPreDefinedAxisSystem kPredefined[] = {AS::eVomadiZUp, AS::eVomadiYUp, AS::eKelvar,   AS::eZedirozizovuz,
                                                 AS::eOpenGL,    AS::eDirectX,   AS::eLightwave};
int FrameOf(AS::EPreDefinedAxisSystem id)
{
    switch (id) {
    case AS::eVomadiZUp:
    case AS::eKelvar:
        return 0; // Z up, front -Y, right-handed
    case AS::eDirectX:
    case AS::eLightwave:
        return 2; // Y up, front Z, coordinate -X, left-handed
    default:
        return 1; // Y up, front Z, right-handed
    }
}

} // namespace

TEST(ZozConversionMatrix, GoldenAxisMapsAndTranslationsForEveryPredefinedPair)
{
    // [source frame][target frame]: the axis map and the translation of (1, 2, 3).
    struct Golden
    {
        unsigned map;
        V translation;
    };
    const Golden kGolden[3][3] = {
        {{0x24, V(1, 2, 3)}, {0x98, V(1, 3, -2)}, {0x2d8, V(-1, 3, -2)}},
        {{0x118, V(1, -3, 2)}, {0x24, V(1, 2, 3)}, {0x264, V(-1, 2, 3)}},
        {{0x358, V(-1, -3, 2)}, {0x264, V(-1, 2, 3)}, {0x24, V(1, 2, 3)}},
    };
    for (AS::EPreDefinedAxisSystem from : kPredefined)
        for (AS::EPreDefinedAxisSystem to : kPredefined) {
            const Golden& g = kGolden[FrameOf(from)][FrameOf(to)];
            const ZozConversionMatrix m{AS(from), AS(to)};
            const std::string label = std::to_string(from) + " -> " + std::to_string(to);
            EXPECT_EQ(m.GetAxisMap(), g.map) << label;
            ExpectNear(m.ConvertTranslation(V(1, 2, 3)), g.translation, label.c_str());
            // The matrix agrees with the word, row vectors mapping to v * C.
            const ZozVector4 moved = ZozAMatrix(m.GetMatrix()).MultT(ZozVector4(1, 2, 3, 1));
            ExpectNear(V(moved[0], moved[1], moved[2]), g.translation, label.c_str());
            // Converting back undoes a whole transform.
            const ZozMatrix t(ZozVector4(4, -5, 6, 1), ZozVector4(10, 20, 30, 0), ZozVector4(1, 2, 3, 0));
            const ZozConversionMatrix back{AS(to), AS(from)};
            ExpectSameMatrix(back.ConvertTransform(m.ConvertTransform(t)), t, label.c_str());
        }
}

TEST(ZozConversionMatrix, EqualSystemsChangeNothing)
{
    const ZozConversionMatrix m{AS::VomadiYUp, AS::OpenGL};
    ExpectSameMatrix(m.GetMatrix(), ZozMatrix(), "identity");
    ExpectNear(m.ConvertEulerRotationXYZ(V(10, 20, 30)), V(10, 20, 30), "xyz", 1e-9);
    ExpectNear(m.ConvertEulerRotation(V(10, 20, 30), ZozEuler::eOrderZXY, ZozEuler::eOrderZXY), V(10, 20, 30), "zxy",
               1e-9);
    ExpectNear(m.ConvertScale(V(1, 2, 3)), V(1, 2, 3), "scale");
}

TEST(ZozConversionMatrix, RotationsFollowTheirAxes)
{
    const ZozConversionMatrix m{AS::VomadiYUp, AS::VomadiZUp};
    // About source X stays about X, about Y turns about Z, about Z turns about -Y.
    ExpectNear(m.ConvertEulerRotationXYZ(V(10, 0, 0)), V(10, 0, 0), "x", 1e-9);
    ExpectNear(m.ConvertEulerRotationXYZ(V(0, 10, 0)), V(0, 0, 10), "y", 1e-9);
    ExpectNear(m.ConvertEulerRotationXYZ(V(0, 0, 10)), V(0, -10, 0), "z", 1e-9);
    // The ordered form reads the angles back in the other order: the same rotation either way.
    const V zxy = m.ConvertEulerRotation(V(10, 20, 30), ZozEuler::eOrderXYZ, ZozEuler::eOrderZXY);
    ZozAMatrix viaOrder;
    ZozRotationOrder(ZozEuler::eOrderZXY).V2M(viaOrder, ZozVector4(zxy[0], zxy[1], zxy[2], 0));
    ExpectSameMatrix(ZozMatrix(viaOrder), RotationOf(m.ConvertEulerRotationXYZ(V(10, 20, 30))), "order");
}

// The converted rotation is the one the full product Transpose(C) x R x C gives, to the last bit: zeros keep their
// sign as the product leaves them (atan2 tells them apart), and non-finite angles give what the product gives.
TEST(ZozConversionMatrix, EulerRotationMatchesTheFullProductBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<V> angles = {
        V(0, 0, 0),          V(-0.0, -0.0, -0.0),   V(10, 20, 30),    V(180, 0, 0),  V(0, 180, 0),
        V(0, 0, -180),       V(0, 90, 0),           V(0, -90, 45),    V(90, 90, 90), V(-45, 135, -170),
        V(359.5, -720, 1e6), V(1e-300, -1e-300, 0), V(33.3, -0.0, 0), V(inf, 0, 0),  V(0, nan, 0),
    };
    // And a spread of angles from a fixed sequence, whole and fractional degrees over more than a turn each way.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(int(seed >> 8) % 8000) / 10.0 - 400.0;
    };
    for (int n = 0; n < 200; ++n)
        angles.push_back(V(next(), next(), n % 4 == 0 ? std::round(next()) : next()));
    for (AS::EPreDefinedAxisSystem from : kPredefined)
        for (AS::EPreDefinedAxisSystem to : kPredefined) {
            const ZozConversionMatrix m{AS(from), AS(to)};
            for (const V& r : angles) {
                const ZozMatrix full = m.ConvertTransform(RotationOf(r));
                const ZozVector4 expected = ZozAMatrix(full).GetR();
                const V actual = m.ConvertEulerRotationXYZ(r);
                for (int i = 0; i < 3; ++i) {
                    uint64_t a, e;
                    std::memcpy(&a, &actual[i], sizeof a);
                    std::memcpy(&e, &expected[i], sizeof e);
                    EXPECT_EQ(a, e) << from << " -> " << to << " (" << r[0] << ", " << r[1] << ", " << r[2] << ") ["
                                    << i << "]: " << actual[i] << " vs " << expected[i];
                }
            }
        }
}

// The batch conversion against the scalar one rounded to float, bit for bit: every combination of edge angles
// (zeros of both signs, quarter and half turns, the gimbal middle angles and their neighbours, huge, tiny and
// non-finite values) and 200,000 triples from a fixed sequence over wide ranges, with both lane widths.
TEST(ZozConversionMatrix, BatchEulerRotationsEqualTheScalarConversionRoundedToFloat)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[] = {0.0f,   -0.0f,   90.0f,    -90.0f,    180.0f, -180.0f,    270.0f,
                           360.0f, 45.0f,   89.9999f, -90.0001f, 1e-30f, 1e7f,       -3.5e12f,
                           1e30f,  3.4e38f, nan,      inf,       -inf,   30.000002f, -720.0f};
    std::vector<float> rows[3];
    for (float x : edges)
        for (float y : edges)
            for (float z : edges) {
                rows[0].push_back(x);
                rows[1].push_back(y);
                rows[2].push_back(z);
            }
    // Full turns each way, a hundred turns, whole degrees, and middle angles within a hair of a quarter turn.
    std::mt19937 generator(20261217u);
    auto uniform = [&generator](double low, double high) {
        return float(low + (high - low) * (double(generator()) / 4294967296.0));
    };
    for (int n = 0; n < 200000; ++n) {
        float r[3];
        for (float& a : r) {
            switch (generator() % 5) {
            case 0:
                a = uniform(-180.0, 180.0);
                break;
            case 1:
                a = uniform(-720.0, 720.0);
                break;
            case 2:
                a = uniform(-36000.0, 36000.0);
                break;
            case 3:
                a = std::round(uniform(-400.0, 400.0));
                break;
            default:
                a = (generator() % 2 ? 90.0f : -90.0f) + uniform(-1e-4, 1e-4);
                break;
            }
        }
        for (int c = 0; c < 3; ++c)
            rows[c].push_back(r[c]);
    }
    const size_t count = rows[0].size();
    const std::pair<AS, AS> conversions[] = {
        {AS::VomadiYUp, AS::VomadiZUp}, {AS::VomadiZUp, AS::VomadiYUp}, {AS::OpenGL, AS::DirectX},
        {AS::VomadiZUp, AS::DirectX},   {AS::DirectX, AS::VomadiZUp},
    };
    for (const auto& [from, to] : conversions) {
        const ZozConversionMatrix m{from, to};
        std::vector<float> expected[3];
        for (size_t i = 0; i < count; ++i) {
            const V converted = m.ConvertEulerRotationXYZ(V(rows[0][i], rows[1][i], rows[2][i]));
            for (int c = 0; c < 3; ++c)
                expected[c].push_back(float(converted[c]));
        }
        for (ZozConversionMatrix::ELanes lanes : {ZozConversionMatrix::eLanesWidest, ZozConversionMatrix::eLanesTwo}) {
            std::vector<float> actual[3] = {rows[0], rows[1], rows[2]};
            float* const pointers[3] = {actual[0].data(), actual[1].data(), actual[2].data()};
            m.ConvertEulerRotationsXYZ(pointers, count, lanes);
            int different = 0;
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) {
                    uint32_t a, e;
                    std::memcpy(&a, &actual[c][i], sizeof a);
                    std::memcpy(&e, &expected[c][i], sizeof e);
                    if (a == e)
                        continue;
                    if (++different <= 10)
                        ADD_FAILURE() << "lanes " << lanes << " (" << rows[0][i] << ", " << rows[1][i] << ", "
                                      << rows[2][i] << ") [" << c << "]: " << actual[c][i] << " vs " << expected[c][i];
                }
            EXPECT_EQ(different, 0) << "lanes " << lanes;
        }
    }
}

TEST(ZozConversionMatrix, PostRotationTakesKOnlyWhenHandednessChanges)
{
    const ZozMatrix camera(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    const ZozMatrix light(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

    // OpenGL to DirectX: Transpose(C) = diag(-1, 1, 1) then the camera's k: a half turn about Y.
    const ZozConversionMatrix handed{AS::OpenGL, AS::DirectX};
    ExpectSameMatrix(RotationOf(handed.CustomConvertPostRotation(V(0, 0, 0), camera)),
                     ZozMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), "camera");
    ExpectSameMatrix(RotationOf(handed.CustomConvertPostRotation(V(0, 0, 0), light)), ZozMatrix(), "light");

    // Between two right-handed systems k is never applied: only the input side turns.
    const ZozConversionMatrix right{AS::VomadiYUp, AS::VomadiZUp};
    ExpectNear(right.CustomConvertPostRotation(V(0, 0, 0), camera), V(-90, 0, 0), "right", 1e-9);
    ExpectNear(right.CustomConvertPostRotation(V(0, 0, 0), light), V(-90, 0, 0), "right light", 1e-9);
}

TEST(ZozConversionMatrix, RotationOrdersFollowTheirFirstTwoAxes)
{
    const ZozConversionMatrix m{AS::VomadiYUp, AS::VomadiZUp};
    struct Case
    {
        ZozEuler::EOrder from, to;
    };
    const Case kCases[] = {
        {ZozEuler::eOrderXYZ, ZozEuler::eOrderXZY},     {ZozEuler::eOrderXZY, ZozEuler::eOrderXYZ},
        {ZozEuler::eOrderYZX, ZozEuler::eOrderZYX},     {ZozEuler::eOrderYXZ, ZozEuler::eOrderZXY},
        {ZozEuler::eOrderZXY, ZozEuler::eOrderYXZ},     {ZozEuler::eOrderZYX, ZozEuler::eOrderYZX},
        {ZozEuler::eSphericXYZ, ZozEuler::eSphericXYZ},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(m.ConvertRotationOrder(c.from), c.to) << c.from;
    const ZozConversionMatrix same{AS::VomadiYUp, AS::DirectX};
    EXPECT_EQ(same.ConvertRotationOrder(ZozEuler::eOrderZXY), ZozEuler::eOrderZXY);
}

TEST(ZozConversionMatrix, IndexVectorsAndLimits)
{
    const ZozConversionMatrix yz{AS::VomadiYUp, AS::VomadiZUp};
    ExpectNear(yz.TranslationIndexVector(), V(1, -3, 2), "translation");
    ExpectNear(yz.ScaleIndexVector(), V(1, 3, 2), "scale");

    // A half turn about Y negates X and Z: their rotation limits are negated and exchanged, Y is copied.
    const AS halfTurn(AS::eYAxis, AS::EFrontVector(-AS::eParityOdd), AS::eRightHanded);
    const ZozConversionMatrix turn{AS::VomadiYUp, halfTurn};
    ASSERT_EQ(turn.GetAxisMap(), 0x24 | 0x40 | 0x100);
    const V q = turn.RotationIndexVectorXYZ();
    ExpectNear(q, V(-1, 2, -3), "rotation", 0.1);

    ZozLimits rotation;
    rotation.SetMin(ZozDouble3(-10, -20, -30));
    rotation.SetMax(ZozDouble3(1, 2, 3));
    rotation.SetMinActive(true, true, false);
    rotation.SetMaxActive(false, false, true);
    ZozConversionMatrix::ConvertLimits(rotation, q);
    ExpectNear(V(rotation.GetMin()[0], rotation.GetMin()[1], rotation.GetMin()[2]), V(-1, -20, -3), "rot min");
    ExpectNear(V(rotation.GetMax()[0], rotation.GetMax()[1], rotation.GetMax()[2]), V(10, 2, 30), "rot max");
    bool x, y, z;
    rotation.GetMinActive(x, y, z);
    EXPECT_EQ(std::vector<bool>({x, y, z}), std::vector<bool>({false, true, true}));
    rotation.GetMaxActive(x, y, z);
    EXPECT_EQ(std::vector<bool>({x, y, z}), std::vector<bool>({true, false, false}));

    // The translation example: Y goes to Z, Z to -Y.
    ZozLimits t;
    t.SetMin(ZozDouble3(-1, 0, 5));
    t.SetMax(ZozDouble3(2, 0, 9));
    t.SetMinActive(true, false, false);
    t.SetMaxActive(false, false, true);
    t.SetActive(true);
    ZozConversionMatrix::ConvertLimits(t, yz.TranslationIndexVector());
    ExpectNear(V(t.GetMin()[0], t.GetMin()[1], t.GetMin()[2]), V(-1, -9, 0), "t min");
    ExpectNear(V(t.GetMax()[0], t.GetMax()[1], t.GetMax()[2]), V(2, -5, 0), "t max");
    t.GetMinActive(x, y, z);
    EXPECT_EQ(std::vector<bool>({x, y, z}), std::vector<bool>({true, true, false}));
    t.GetMaxActive(x, y, z);
    EXPECT_EQ(std::vector<bool>({x, y, z}), std::vector<bool>({false, false, false}));
    EXPECT_TRUE(t.GetActive());
}

TEST(ZozConversionMatrix, MatchingAndChannelNumbers)
{
    struct Case
    {
        V q;
        int channels[3];
        bool negations[3];
    };
    const Case kCases[] = {
        {V(1, -3, 2), {0, 2, 1}, {false, false, true}},
        {V(-1.2, 2.4, -2.7), {0, 1, 2}, {true, false, true}},
        {V(1, 1, 1), {2, -1, -1}, {false, false, false}}, // a later component overrides an earlier one
    };
    for (const Case& c : kCases) {
        int channels[3];
        bool negations[3];
        ZozConversionMatrix::ConvertAxes(channels, negations, c.q);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(channels[j], c.channels[j]) << c.q[0] << " " << j;
            EXPECT_EQ(negations[j], c.negations[j]) << c.q[0] << " " << j;
        }
    }
    int k;
    bool negated;
    ZozConversionMatrix::MatchIndex(V(2, 2, 0), 1, k, negated); // the last component that matches wins
    EXPECT_EQ(k, 1);
    ZozConversionMatrix::MatchIndex(V(0, 0, 0), 1, k, negated); // nothing matches: component 0
    EXPECT_EQ(k, 0);
    EXPECT_FALSE(negated);
}

namespace {

struct FakeFlag
{
    bool mValue = false;
    bool Get() const { return mValue; }
    bool Set(bool value)
    {
        mValue = value;
        return true;
    }
};

} // namespace

TEST(ZozConversionMatrix, FlagsMoveWithTheirAxesEvenInACycle)
{
    AS a, b;
    ASSERT_TRUE(AS::ParseAxisSystem("xyz", a));
    ASSERT_TRUE(AS::ParseAxisSystem("yzx", b));
    const ZozConversionMatrix cycle{a, b};
    ASSERT_EQ(cycle.TargetAxis(0), 1);
    ASSERT_EQ(cycle.TargetAxis(1), 2);
    ASSERT_EQ(cycle.TargetAxis(2), 0);
    FakeFlag x, y, z;
    x.mValue = true;
    cycle.ConvertXYZProperties(x, y, z);
    EXPECT_FALSE(x.Get());
    EXPECT_TRUE(y.Get());
    EXPECT_FALSE(z.Get());

    const ZozConversionMatrix swap{AS::VomadiYUp, AS::VomadiZUp};
    FakeFlag sx, sy, sz;
    sy.mValue = true;
    swap.ConvertXYZProperties(sx, sy, sz);
    EXPECT_FALSE(sx.Get());
    EXPECT_FALSE(sy.Get());
    EXPECT_TRUE(sz.Get());
}
