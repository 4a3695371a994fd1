/*
 * Tests ZozAxisSystem, which describes a coordinate system by three signed axes: up, front and the
 * remaining coord axis, whose sign follows from the handedness. The same value can be reached from
 * a predefined id, from a triple of up, front and handedness, or from a three-letter text, and the
 * tests compare the results through equality. Ids and vectors outside the model fall back to the
 * default system, while bad text is reported by a false result. The matrix test then checks how a
 * system becomes a basis and how two of them give a conversion.
 */
#include "zudavi/scenegraph/zozaxissystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;

// Axes are numbered 0 to 2 for X to Z and signs are 1 or -1, unlike the constructor's up value,
// which counts from 1 and carries the sign itself.
void ExpectFields(const AS& system, int up, int upSign, int front, int frontSign, int coord, int coordSign,
                  const char* label)
{
    EXPECT_EQ(system.GetUpAxis(), up) << label;
    EXPECT_EQ(system.GetUpSign(), upSign) << label;
    EXPECT_EQ(system.GetFrontAxis(), front) << label;
    EXPECT_EQ(system.GetFrontSign(), frontSign) << label;
    EXPECT_EQ(system.GetCoordAxis(), coord) << label;
    EXPECT_EQ(system.GetCoordSign(), coordSign) << label;
}

} // namespace

TEST(ZozAxisSystem, PredefinedRows)
{
    struct Case
    {
        const AS& system;
        AS::EPreDefinedAxisSystem id;
        int up, upSign, front, frontSign, coord, coordSign;
        AS::ECoordSystem handedness;
        const char* label;
    };
    // In a right-handed system the coord axis is up cross front: with Z up and -Y in front, Z x -Y
    // is X, hence the 0 and 1 in the first row. The left-handed rows have the opposite sign.
    const Case kCases[] = {
        {AS::VomadiZUp, AS::eVomadiZUp, 2, 1, 1, -1, 0, 1, AS::eRightHanded, "VomadiZUp"},
        {AS::VomadiYUp, AS::eVomadiYUp, 1, 1, 2, 1, 0, 1, AS::eRightHanded, "VomadiYUp"},
        {AS::Kelvar, AS::eKelvar, 2, 1, 1, -1, 0, 1, AS::eRightHanded, "Kelvar"},
        {AS::Zedirozizovuz, AS::eZedirozizovuz, 1, 1, 2, 1, 0, 1, AS::eRightHanded, "Zedirozizovuz"},
        {AS::OpenGL, AS::eOpenGL, 1, 1, 2, 1, 0, 1, AS::eRightHanded, "OpenGL"},
        {AS::DirectX, AS::eDirectX, 1, 1, 2, 1, 0, -1, AS::eLeftHanded, "DirectX"},
        {AS::Lightwave, AS::eLightwave, 1, 1, 2, 1, 0, -1, AS::eLeftHanded, "Lightwave"},
    };
    for (const Case& c : kCases) {
        ExpectFields(c.system, c.up, c.upSign, c.front, c.frontSign, c.coord, c.coordSign, c.label);
        EXPECT_EQ(c.system.GetCoorSystem(), c.handedness) << c.label;
        EXPECT_EQ(AS(c.id), c.system) << c.label;
    }
    EXPECT_EQ(AS::Kelvar, AS::VomadiZUp);
    EXPECT_EQ(AS(), AS::Zedirozizovuz);
    EXPECT_NE(AS::DirectX, AS::OpenGL);
    // 99 and -1 lie outside the predefined ids on either side and give the same system as the
    // default constructor.
    EXPECT_EQ(AS(AS::EPreDefinedAxisSystem(99)), AS::Zedirozizovuz);
    EXPECT_EQ(AS(AS::EPreDefinedAxisSystem(-1)), AS::Zedirozizovuz);
}

TEST(ZozAxisSystem, EnumConstructor)
{
    EXPECT_EQ(AS(AS::eYAxis, AS::eParityOdd, AS::eRightHanded), AS::OpenGL);
    EXPECT_EQ(AS(AS::eYAxis, AS::eParityOdd, AS::eLeftHanded), AS::DirectX);
    // The front value picks the first or second axis left over after up, and its sign the
    // direction. With up 3 (Z), X and Y are left, so -1 means -X; Z x -X is -Y, which gives coord
    // axis 1 with sign -1.
    ExpectFields(AS(AS::eZAxis, AS::EFrontVector(-1), AS::eRightHanded), 2, 1, 0, -1, 1, -1, "(3, -1, 0)");
    // Outside the model gives the default.
    const int kBad[][2] = {{0, 1}, {4, 1}, {-4, 1}, {2, 0}, {2, 3}, {2, -3}, {INT_MIN, 1}, {1, INT_MIN}};
    // Up needs a magnitude of 1 to 3 and front one of 1 or 2. INT_MIN is tried because negating it
    // overflows int, so a check through its absolute value would not work.
    for (const auto& bad : kBad)
        EXPECT_EQ(AS(AS::EUpVector(bad[0]), AS::EFrontVector(bad[1]), AS::eRightHanded), AS::Zedirozizovuz)
            << bad[0] << " " << bad[1];
    // Handedness is more lenient than the two vectors: 7 does not lead to the default system but
    // counts as left-handed.
    EXPECT_EQ(AS(AS::eYAxis, AS::eParityOdd, AS::ECoordSystem(7)).GetCoorSystem(), AS::eLeftHanded);
}

// Every valid triple builds a system whose getters give the triple back.
TEST(ZozAxisSystem, EveryTripleRoundTrips)
{
    int count = 0;
    for (int up : {-3, -2, -1, 1, 2, 3}) {
        for (int front : {-2, -1, 1, 2}) {
            for (int hand : {0, 1}) {
                AS system{AS::EUpVector(up), AS::EFrontVector(front), AS::ECoordSystem(hand)};
                int upSign = 0, frontSign = 0;
                // The getter returns the axis without its sign and passes the sign out separately;
                // their product is the constructor's argument again.
                int upValue = system.GetUpVector(upSign) * upSign;
                int frontValue = system.GetFrontVector(frontSign) * frontSign;
                EXPECT_EQ(upValue, up);
                EXPECT_EQ(frontValue, front);
                EXPECT_EQ(int(system.GetCoorSystem()), hand);
                AS again(AS::EUpVector(upValue), AS::EFrontVector(frontValue), system.GetCoorSystem());
                EXPECT_EQ(again, system) << up << " " << front << " " << hand;
                ++count;
            }
        }
    }
    // 6 up values x 4 front values x 2 hands.
    EXPECT_EQ(count, 48);
    int sign = 0;
    EXPECT_EQ(AS::VomadiZUp.GetUpVector(sign), AS::eZAxis);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(AS::VomadiZUp.GetFrontVector(sign), AS::eParityOdd);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(AS(AS::eXAxis, AS::eParityEven, AS::eRightHanded).GetFrontVector(sign), AS::eParityEven);
}

TEST(ZozAxisSystem, ParseTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        const AS* expected;
    };
    // The letters name the coord, up and front axes in that order. Changing the case of one outer
    // letter swaps the hand, as from xyz to Xyz, while changing both gives the same system again,
    // as with xyz and XyZ.
    const Case kCases[] = {
        {"xyZ", true, &AS::OpenGL},  {"Xyz", true, &AS::OpenGL},    {"xyz", true, &AS::DirectX},
        {"XyZ", true, &AS::DirectX}, {"xzy", true, &AS::VomadiZUp}, {"XzY", true, &AS::VomadiZUp},
        {"", false, nullptr},        {"xy", false, nullptr},        {"xyzx", false, nullptr},
        {"xxy", false, nullptr},     {"xyX", false, nullptr},       {"xyw", false, nullptr},
        {"x1z", false, nullptr},     {"XYX", false, nullptr},
    };
    for (const Case& c : kCases) {
        AS out(AS::eVomadiYUp);
        // The marker equals none of the expected systems, so a refused text that still wrote to
        // the output would be noticed.
        AS marker(AS::eZAxis, AS::EFrontVector(-2), AS::eLeftHanded);
        out = marker;
        EXPECT_EQ(AS::ParseAxisSystem(c.text, out), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(out, *c.expected) << c.text;
        else
            EXPECT_EQ(out, marker) << c.text;
    }
    AS out;
    EXPECT_FALSE(AS::ParseAxisSystem(nullptr, out));
    // Every accepted text gives a valid system: distinct axes, unit signs.
    const char kLetters[] = "xyzXYZ";
    // Going through std::string leaves out the array's closing zero, which a loop over kLetters
    // itself would visit.
    for (char a : std::string(kLetters))
        for (char b : std::string(kLetters))
            for (char c : std::string(kLetters)) {
                char text[4] = {a, b, c, 0};
                AS parsed;
                if (!AS::ParseAxisSystem(text, parsed))
                    continue;
                // The axes 0, 1 and 2 add up to 3, but so do 1, 1 and 1, which the next check
                // rules out.
                EXPECT_EQ(parsed.GetUpAxis() + parsed.GetFrontAxis() + parsed.GetCoordAxis(), 3) << text;
                EXPECT_NE(parsed.GetUpAxis(), parsed.GetFrontAxis()) << text;
            }
}

TEST(ZozAxisSystem, Matrices)
{
    ZozAMatrix m;
    AS::VomadiZUp.GetMatrix(m);
    // The rows are the coord, up and front axes in turn: X, then Z, then -Y.
    const double kExpected[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.Get(i / 4, i % 4), kExpected[i]) << i;

    ZozMatrix identity;
    AS::DirectX.GetConversionMatrix(AS::DirectX, identity);
    EXPECT_EQ(identity, ZozMatrix());

    // From Z up to Y up, (x, y, z) as a row vector becomes (x, z, -y).
    ZozMatrix conversion;
    // The call is made on the target system and takes the source as its argument.
    AS::VomadiYUp.GetConversionMatrix(AS::VomadiZUp, conversion);
    const double v[4] = {1, 2, 3, 1};
    double r[4] = {0, 0, 0, 0};
    // Row vector times matrix, with the elements stored row by row. The entries are 0, 1 or -1, so
    // (1, 2, 3) comes out as exactly (1, 3, -2).
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            r[column] += v[row] * static_cast<const double*>(conversion)[4 * row + column];
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[1], 3.0);
    EXPECT_EQ(r[2], -2.0);
    EXPECT_EQ(r[3], 1.0);
}
