/*
 * Pins down the registry of animation data types and the text, reset and comparison functions the
 * types carry. A table of expected rows is checked against the registry index by index, and later
 * tests go through the types' singletons. The registry belongs to the whole process and one test
 * adds types to it for good, so the test that expects exactly 47 must run before it; the
 * definition order gives that. Parsing and printing tests fill local buffers with marker values
 * first, so what a call left alone shows.
 */
#include "zudavi/animation/kdatatypes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "zudavi/base/zoztime.h"

using namespace zudavi;

namespace {

// The member names of a type, joined by ','; "-" when it has none, "?" marks a name the type does not give.
std::string MemberNames(const KDataType& type)
{
    // Null for the first name means the type names no members at all. Time gives "?" there but has
    // a member count of 0, so the loop adds nothing and its row expects an empty string instead of
    // "-".
    if (!type.GetMemberName(0))
        return "-";
    std::string names;
    for (int i = 0; i < type.GetMemberCount(); ++i)
        names += std::string(i ? "," : "") + type.GetMemberName(i);
    return names;
}

// One expected registry entry. Sizes are bytes, 8 per double, so 3 members take 24 and 16 take
// 128; Time takes 8 with no members. Rows must stay in byte order of the names, since the test
// pairs them by index: "IK Reach Rotation" comes before "Integer" because 'K' sorts below 'n'.
struct Row
{
    const char* name;
    int size;
    int members;
    const char* base;
    const char* names;
    bool ordinal;
};

// The registry in its sorted order.
const Row kTable[] = {
    {"Action", 8, 1, "Number", "-", true},
    {"Bool", 8, 1, "Number", "-", true},
    {"Camera Index", 8, 1, "Number", "-", true},
    {"Color", 24, 3, "Vector", "r,g,b", false},
    {"ColorAndAlpha", 32, 4, "Vector4", "r,g,b,a", false},
    {"Cone angle", 8, 1, "Number", "-", false},
    {"Enum", 8, 1, "Number", "-", true},
    {"FieldOfView", 8, 1, "Number", "-", false},
    {"FieldOfViewX", 8, 1, "Number", "-", false},
    {"FieldOfViewY", 8, 1, "Number", "-", false},
    {"Float", 8, 1, "Number", "-", false},
    {"Fog", 8, 1, "Number", "-", false},
    {"HSB", 24, 3, "Vector", "H,S,B", false},
    {"IK Reach Rotation", 8, 1, "Number", "-", false},
    {"IK Reach Translation", 8, 1, "Number", "-", false},
    {"Integer", 8, 1, "Number", "-", true},
    {"Intensity", 8, 1, "Number", "-", false},
    {"Lcl Quaternion", 32, 4, "Vector4", "x,y,z,w", false},
    {"Lcl Rotation", 24, 3, "Vector", "x,y,z", false},
    {"Lcl Scaling", 24, 3, "Vector", "x,y,z", false},
    {"Lcl Translation", 24, 3, "Vector", "x,y,z", false},
    {"Look at", 24, 3, "Vector", "x,y,z", false},
    {"Matrix", 128, 16, "Matrix", "-", false},
    {"Matrix Rotation", 128, 16, "Matrix", "-", false},
    {"Matrix Scaling", 128, 16, "Matrix", "-", false},
    {"Matrix Transformation", 128, 16, "Matrix", "-", false},
    {"Matrix Translation", 128, 16, "Matrix", "-", false},
    {"Number", 8, 1, "Number", "-", false},
    {"Occlusion", 8, 1, "Number", "-", false},
    {"OpticalCenterX", 8, 1, "Number", "-", false},
    {"OpticalCenterY", 8, 1, "Number", "-", false},
    {"Orientation", 24, 3, "Vector", "x,y,z", false},
    {"Quaternion", 32, 4, "Vector4", "x,y,z,w", false},
    {"Real", 8, 1, "Number", "-", false},
    {"Roll", 8, 1, "Number", "-", false},
    {"Rotation", 24, 3, "Vector", "x,y,z", false},
    {"Scaling", 24, 3, "Vector", "x,y,z", false},
    {"Scaling UV", 24, 3, "Vector", "U,V,?", false},
    {"Shape", 8, 1, "Number", "-", false},
    {"Time", 8, 0, "Time", "", false},
    {"TimeWarp", 8, 1, "Number", "-", false},
    {"Translation", 24, 3, "Vector", "x,y,z", false},
    {"Translation UV", 24, 3, "Vector", "U,V,?", false},
    {"Vector", 24, 3, "Vector", "x,y,z", false},
    {"Vector4", 32, 4, "Vector4", "x,y,z,w", false},
    {"Visibility", 8, 1, "Number", "-", true},
    {"Weight", 8, 1, "Number", "-", false},
};

} // namespace

TEST(KDataType, RegistryHoldsTheBuiltInTypesSortedByName)
{
    ASSERT_EQ(KDataTypeGetCount(), 47);
    ASSERT_EQ(sizeof(kTable) / sizeof(kTable[0]), 47u);
    for (int i = 0; i < 47; ++i) {
        const Row& row = kTable[i];
        KDataType* type = KDataTypeGet(i);
        ASSERT_NE(type, nullptr) << i;
        EXPECT_STREQ(type->GetName(), row.name) << i;
        EXPECT_EQ(KDataTypeGet(row.name), type) << row.name;
        EXPECT_EQ(type->SizeOf(), row.size) << row.name;
        EXPECT_EQ(type->GetMemberCount(), row.members) << row.name;
        EXPECT_STREQ(type->GetBaseDataType()->GetName(), row.base) << row.name;
        EXPECT_EQ(MemberNames(*type), row.names) << row.name;
        EXPECT_EQ(type->IsOrdinal(), row.ordinal) << row.name;
        const bool isTime = std::strcmp(row.name, "Time") == 0;
        // Time is its own member type; the others, matrices included, are made of Number.
        EXPECT_EQ(type->GetMemberDataType(), isTime ? KDataTypeTime::DataType : KDataTypeNumber::DataType);
    }
}

TEST(KDataType, SingletonsAndLookups)
{
    // Usable before the registry was ever asked.
    ASSERT_NE(KDataTypeLclRotation::DataType, nullptr);
    EXPECT_STREQ(KDataTypeLclRotation::DataType->GetName(), "Lcl Rotation");
    EXPECT_EQ(KDataTypeLclRotation::DataType->GetBaseDataType(), KDataTypeVector::DataType);
    EXPECT_EQ(KDataTypeNumber::DataType->GetBaseDataType(), KDataTypeNumber::DataType);

    // Trigger is a second name for Action and has no entry of its own; names match only in exact
    // case.
    EXPECT_EQ(KDataTypeGet("Trigger"), KDataTypeAction::DataType);
    EXPECT_EQ(KDataTypeGet("Lcl Translation"), KDataTypeLclTranslation::DataType);
    EXPECT_EQ(KDataTypeGet("Lcl Translation")->GetMemberCount(), 3);
    EXPECT_EQ(KDataTypeGet("lcl translation"), nullptr);
    EXPECT_EQ(KDataTypeGet("ACTION"), nullptr);
    EXPECT_EQ(KDataTypeGet("trigger"), nullptr);
    EXPECT_EQ(KDataTypeGet(""), nullptr);
    EXPECT_EQ(KDataTypeGet(static_cast<const char*>(nullptr)), nullptr);

    // Outside the named members the answer is "?", also at index 2 of Translation UV, which counts
    // three members but names two. A type without names answers null instead, so callers must
    // handle both.
    EXPECT_STREQ(KDataTypeColor::DataType->GetMemberName(3), "?");
    EXPECT_STREQ(KDataTypeColor::DataType->GetMemberName(-1), "?");
    EXPECT_STREQ(KDataTypeTranslationUV::DataType->GetMemberName(2), "?");
    EXPECT_EQ(KDataTypeNumber::DataType->GetMemberName(0), nullptr);
    EXPECT_STREQ(KDataTypeTime::DataType->GetMemberName(0), "?");
    EXPECT_STREQ(KDataTypeTime::DataType->GetMemberName(-3), "?");
}

TEST(KDataType, RegistrationKeepsSortedAndStopsAtTheCapacity)
{
    // Registered types must outlive the registry, which lives as long as the process.
    static KDataType first("Aardvark", true);
    // The constructor registers the type by itself: 47 built-in types become 48, and "Aardvark"
    // sorts before "Action", so it takes index 0.
    EXPECT_EQ(KDataTypeGetCount(), 48);
    EXPECT_EQ(KDataTypeGet(0), &first);
    EXPECT_EQ(first.GetBaseDataType(), &first);
    EXPECT_EQ(first.SizeOf(), 0);

    // A second type of a taken name answers the one found before and is added too.
    static KDataType twin("Roll", false);
    EXPECT_EQ(KDataType::DataTypesAdd(&twin), KDataTypeRoll::DataType);
    static KDataType trigger("Trigger", false);
    EXPECT_EQ(KDataType::DataTypesAdd(&trigger), KDataTypeAction::DataType);
    // 50 is the capacity: from here on new names are refused, and DataTypesAdd answers null for
    // them.
    EXPECT_EQ(KDataTypeGetCount(), 50);
    EXPECT_EQ(KDataTypeGet("Trigger"), KDataTypeAction::DataType);

    static KDataType refused("Zebra", false);
    EXPECT_EQ(KDataType::DataTypesAdd(&refused), nullptr);
    // A constructor has no return value to report a refusal, so the unchanged count shows it.
    // "Weight" still being last confirms it, since both refused names sort after it.
    static KDataType refusedToo("Zulu", true);
    EXPECT_EQ(KDataTypeGetCount(), 50);
    EXPECT_EQ(KDataTypeGet("Zebra"), nullptr);
    EXPECT_EQ(KDataTypeGet(KDataTypeGetCount() - 1)->GetName(), std::string("Weight"));
    EXPECT_EQ(KDataType::DataTypesAdd(nullptr), nullptr);

    // The bare type converts nothing.
    double value = 1;
    char text[8] = "keep";
    EXPECT_FALSE(first.Init(&value));
    EXPECT_FALSE(first.Set("1", &value));
    EXPECT_FALSE(first.Get(text, sizeof text, &value));
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(first.GetMemberName(0), nullptr);
}

TEST(KDataType, BracedListsParse)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double x, y, z; // what is stored, starting from (9, 9, 9)
    };
    const Case cases[] = {
        {"{1,2,3}", true, 1, 2, 3},
        {"{1,2,3} ", true, 1, 2, 3},    // what follows the brace is not read
        {"{ 1, 2,\t3}", true, 1, 2, 3}, // blanks before a number
        {"{1,2,3", false, 1, 2, 3},     // no closing brace: the numbers read stay
        {"{1;2;3}", false, 1, 9, 9},    // stops at the first bad separator
        {"{1 ,2,3}", false, 1, 9, 9},   // no blank after a number
        {"{1,2}", false, 1, 2, 9},      // too few
        {"{1,2,3,4}", false, 1, 2, 3},  // too many
        {" {1,2,3}", false, 9, 9, 9},   // must start with the brace
        {"{,2,3}", false, 9, 9, 9},     // an empty number
        {"{-1.5e2,0x10,.25}", true, -150, 16, 0.25},
        {"", false, 9, 9, 9},
    };
    for (const Case& c : cases) {
        // Numbers are stored as they are parsed and are not rolled back on failure. For "{1;2;3}"
        // the 1 is stored, the semicolon ends the parse, and the other two 9s remain, so a false
        // result does not mean an unchanged value.
        double value[3] = {9, 9, 9};
        EXPECT_EQ(KDataTypeVector::DataType->Set(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value[0], c.x) << c.text;
        EXPECT_EQ(value[1], c.y) << c.text;
        EXPECT_EQ(value[2], c.z) << c.text;
    }

    double quaternion[4] = {};
    EXPECT_TRUE(KDataTypeQuaternion::DataType->Set("{0,0,0,1}", quaternion));
    EXPECT_EQ(quaternion[3], 1.0);
    EXPECT_FALSE(KDataTypeQuaternion::DataType->Set("{0,0,1}", quaternion));

    double matrix[16] = {};
    EXPECT_TRUE(KDataTypeMatrix::DataType->Set("{1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1}", matrix));
    // The text fills the array in order: the thirteenth number, 4, lands at index 12.
    EXPECT_EQ(matrix[12], 4.0);
    EXPECT_EQ(matrix[15], 1.0);

    double number = 7;
    EXPECT_TRUE(KDataTypeReal::DataType->Set("2.5", &number));
    EXPECT_EQ(number, 2.5);
    EXPECT_TRUE(KDataTypeReal::DataType->Set("junk", &number)); // atof: 0, and accepted
    EXPECT_EQ(number, 0.0);
    // matrix is only a non-null destination here; a null text or a null destination is refused.
    EXPECT_FALSE(KDataTypeVector::DataType->Set(nullptr, matrix));
    EXPECT_FALSE(KDataTypeVector::DataType->Set("{1,2,3}", nullptr));
}

TEST(KDataType, TextIsPrintedWithTwoDecimalsAndCut)
{
    double vector4[4] = {1, 2.5, -3, 0.25};
    char text[64];
    EXPECT_TRUE(KDataTypeVector4::DataType->Get(text, 64, vector4));
    EXPECT_STREQ(text, "{1.00,2.50,-3.00,0.25}");
    // The size includes the terminator, so 6 leaves five characters, "{1.00". Cut text still
    // counts as success.
    EXPECT_TRUE(KDataTypeVector4::DataType->Get(text, 6, vector4));
    EXPECT_STREQ(text, "{1.00");
    EXPECT_TRUE(KDataTypeVector4::DataType->Get(text, 1, vector4));
    EXPECT_STREQ(text, "");

    // Below 1 nothing is written.
    std::strcpy(text, "keep");
    EXPECT_FALSE(KDataTypeVector4::DataType->Get(text, 0, vector4));
    EXPECT_FALSE(KDataTypeNumber::DataType->Get(text, -5, vector4));
    EXPECT_FALSE(KDataTypeTime::DataType->Get(text, 0, vector4));
    EXPECT_STREQ(text, "keep");

    // The double nearest 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    double number = 1.005;
    EXPECT_TRUE(KDataTypeIntensity::DataType->Get(text, 64, &number));
    EXPECT_STREQ(text, "1.00");

    // The largest values print in full and come back through Set.
    double huge[16];
    for (double& v : huge)
        v = -1.7976931348623157e308;
    std::string full(16 * 320, '\0');
    ASSERT_TRUE(KDataTypeMatrix::DataType->Get(full.data(), int(full.size()), huge));
    // Each number has a sign, 309 digits, a point and 2 decimals, 313 characters; 15 commas and 2
    // braces bring the total to 5025, within the 5120 of the buffer.
    EXPECT_EQ(std::strlen(full.c_str()), size_t(16 * 313 + 15 + 2));
    double back[16] = {};
    EXPECT_TRUE(KDataTypeMatrix::DataType->Set(full.c_str(), back));
    EXPECT_EQ(back[15], huge[15]);

    double zeros[3] = {5, 5, 5};
    EXPECT_TRUE(KDataTypeColor::DataType->Init(zeros));
    EXPECT_TRUE(KDataTypeColor::DataType->Get(text, 64, zeros));
    EXPECT_STREQ(text, "{0.00,0.00,0.00}");
}

TEST(KDataType, TimeValues)
{
    ZozTime time(12345);
    ASSERT_TRUE(KDataTypeTime::DataType->Init(&time));
    EXPECT_EQ(time, ZozTime(0));
    char text[64];
    // The wording of the text is left open; it only has to come back through Set as the same time,
    // over a start value of 99.
    ASSERT_TRUE(KDataTypeTime::DataType->Get(text, sizeof text, &time));
    ZozTime back(99);
    EXPECT_TRUE(KDataTypeTime::DataType->Set(text, &back));
    EXPECT_EQ(back, time);
    std::string large(70000, 'x');
    EXPECT_TRUE(KDataTypeTime::DataType->Get(large.data(), int(large.size()), &time));
    // c_str stops at the terminator Get writes, so the x characters behind it do not count.
    EXPECT_STREQ(large.c_str(), text);
}

TEST(KDataType, IsEqualWithinTolerance)
{
    double a[3] = {10, 20, 30};
    double b[3] = {10.0001, 20, 30};
    // The first components differ by 0.0001: inside 0.001, outside 0.00001.
    EXPECT_TRUE(KDataTypeLclRotation::DataType->IsEqual(a, b, 0.001));
    EXPECT_FALSE(KDataTypeLclRotation::DataType->IsEqual(a, b, 0.00001));
    double nan[3] = {10, 20, __builtin_nan("")};
    // Comparisons with NaN are false, so IsEqual must ask whether the difference is within the
    // tolerance; asking whether it exceeds it would let NaN pass as equal.
    EXPECT_FALSE(KDataTypeLclRotation::DataType->IsEqual(a, nan, 1.0));

    // Time compares its bytes.
    ZozTime t1(5), t2(5), t3(6);
    EXPECT_TRUE(KDataTypeTime::DataType->IsEqual(&t1, &t2, 100.0));
    // The values 5 and 6 are unequal even with a tolerance of 100, which Time ignores.
    EXPECT_FALSE(KDataTypeTime::DataType->IsEqual(&t1, &t3, 100.0));
    EXPECT_FALSE(KDataTypeTime::DataType->IsEqual(&t1, nullptr, 100.0));
}
