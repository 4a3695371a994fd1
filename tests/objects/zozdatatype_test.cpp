/*
 * Checks data type handles: which built-in handle a storage enum selects, what an empty handle
 * answers, how a derived type finds its storage, and which name is written for file output. Tests
 * on the fixture share the library's global handles, which SetUp fills with fresh records and
 * TearDown empties again. Plain tests run without those records and either compare handle
 * addresses or create what they need. In both styles the string symbol map is allocated before the
 * first Create and freed after the last Destroy.
 */
#include "zudavi/objects/zozdatatype.h"

#include <gtest/gtest.h>

#include "zudavi/objects/zozsymbol.h"

using namespace zudavi;

namespace {

// One row of the setup table. The handle is held by pointer because SetUp writes the created type
// into the global itself. Storage types repeat between rows: "Vector", "Color", "TimeCode" and
// "Lcl Translation" all use eZozDouble3, so a storage type alone does not identify a record.
struct Registration
{
    ZozDataType* global;
    const char* name;
    EZozType type;
};

// The built-in types the file names depend on, registered as the first manager does.
const Registration kRegistrations[] = {
    {&ZozCharDT, "Byte", eZozChar},
    {&ZozUCharDT, "UByte", eZozUChar},
    {&ZozShortDT, "Short", eZozShort},
    {&ZozUShortDT, "UShort", eZozUShort},
    {&ZozUIntDT, "UInteger", eZozUInt},
    {&ZozLongLongDT, "LongLong", eZozLongLong},
    {&ZozULongLongDT, "ULongLong", eZozULongLong},
    {&ZozHalfFloatDT, "HalfFloat", eZozHalfFloat},
    {&ZozBoolDT, "Bool", eZozBool},
    {&ZozIntDT, "Integer", eZozInt},
    {&ZozFloatDT, "Float", eZozFloat},
    {&ZozDoubleDT, "Number", eZozDouble},
    {&ZozDouble2DT, "Vector2", eZozDouble2},
    {&ZozDouble3DT, "Vector", eZozDouble3},
    {&ZozDouble4DT, "Vector4", eZozDouble4},
    {&ZozDouble4x4DT, "Matrix", eZozDouble4x4},
    {&ZozEnumDT, "Enum", eZozEnum},
    {&ZozStringListDT, "stringlist", eZozEnumStringList},
    {&ZozTimeDT, "Time", eZozTime},
    {&ZozTimeCodeDT, "TimeCode", eZozDouble3},
    {&ZozReferenceDT, "Reference", eZozReference},
    {&ZozStringDT, "KString", eZozString},
    {&ZozCharPtrDT, "charptr", eZozString},
    {&ZozActionDT, "Action", eZozBool},
    {&ZozEventDT, "event", eZozUndefined},
    {&ZozCompoundDT, "Compound", eZozUndefined},
    {&ZozBlobDT, "Blob", eZozBlob},
    {&ZozDistanceDT, "Distance", eZozDistance},
    {&ZozDateTimeDT, "DateTime", eZozDateTime},
    {&ZozColor3DT, "Color", eZozDouble3},
    {&ZozColor4DT, "ColorAndAlpha", eZozDouble4},
    {&ZozReferenceObjectDT, "object", eZozReference},
    {&ZozReferencePropertyDT, "ReferenceProperty", eZozReference},
    {&ZozLocalTranslationDT, "Lcl Translation", eZozDouble3},
    {&ZozVisibilityInheritanceDT, "Visibility Inheritance", eZozBool},
    {&ZozPresetsDT, "Presets", eZozEnum},
    {&ZozStatisticsDT, "Statistics", eZozString},
    {&ZozUnitsDT, "Units", eZozString},
    {&ZozWarningDT, "Warning", eZozString},
    {&ZozWebDT, "Web", eZozString},
    {&ZozTextLineDT, "TextLine", eZozString},
    {&ZozAliasDT, "Alias", eZozEnum},
};

class ZozDataTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The symbol map has to be there before any type is created, so this stays ahead of the
        // loop.
        ZozStringSymbol::AllocateGlobalStringSymbolMap();
        for (const Registration& r : kRegistrations)
            *r.global = ZozDataType::Create(r.name, r.type);
    }
    void TearDown() override
    {
        for (const Registration& r : kRegistrations) {
            // Destroy runs while the symbol map is still allocated. Assigning an empty handle
            // afterwards keeps the global from carrying over into a later test, which matters to
            // the plain tests that expect no built-in records.
            r.global->Destroy();
            *r.global = ZozDataType();
        }
        ZozStringSymbol::FreeGlobalStringSymbolMap();
    }
};

struct EnumCase
{
    // Held as int so that the table can also list numbers with no matching type, such as -18 or
    // 100. The test casts to EZozType at the call.
    int type;
    const ZozDataType* expected;
};

const EnumCase kEnumCases[] = {
    {eZozEnumStringList, &ZozEnumDT}, // not the string-list type
    {eZozUndefined, &ZozUndefinedDT},
    {eZozChar, &ZozCharDT},
    {eZozUChar, &ZozUCharDT},
    {eZozShort, &ZozShortDT},
    {eZozUShort, &ZozUShortDT},
    {eZozUInt, &ZozUIntDT},
    {eZozLongLong, &ZozLongLongDT},
    {eZozULongLong, &ZozULongLongDT},
    {eZozHalfFloat, &ZozHalfFloatDT},
    {eZozBool, &ZozBoolDT},
    {eZozInt, &ZozIntDT},
    {eZozFloat, &ZozFloatDT},
    {eZozDouble, &ZozDoubleDT},
    {eZozDouble2, &ZozDouble2DT},
    {eZozDouble3, &ZozDouble3DT},
    {eZozDouble4, &ZozDouble4DT},
    {eZozDouble4x4, &ZozDouble4x4DT},
    {eZozEnum, &ZozEnumDT},
    {eZozString, &ZozStringDT},
    {eZozTime, &ZozTimeDT},
    {eZozReference, &ZozReferenceDT},
    {eZozBlob, &ZozBlobDT},
    {eZozDistance, &ZozDistanceDT},
    {eZozDateTime, &ZozDateTimeDT},
    {-16, &ZozUndefinedDT},
    {-5, &ZozUndefinedDT},
    {-1, &ZozUndefinedDT},
    {24, &ZozUndefinedDT},
    {100, &ZozUndefinedDT},
    {-18, &ZozUndefinedDT},
};

} // namespace

// Compares addresses, not handle values, so the test can tell the globals apart even though no
// records have been created. The numbers at the end of the table must all give the undefined
// handle.
TEST(ZozDataType, FromEnumNamesTheBuiltInHandle)
{
    for (const EnumCase& c : kEnumCases)
        EXPECT_EQ(&ZozGetDataTypeFromEnum(EZozType(c.type)), c.expected) << c.type;
}

TEST(ZozDataType, NullHandleIsNeutral)
{
    // An empty handle answers with an empty string instead of a null pointer, so callers can print
    // the name without a check. Destroy reports false because there is no record to remove.
    ZozDataType none;
    EXPECT_STREQ(none.GetName(), "");
    EXPECT_EQ(none.GetType(), eZozUndefined);
    EXPECT_EQ(none.GetId(), -1);
    EXPECT_FALSE(none.Destroy());
    EXPECT_STREQ(ZozUndefinedDT.GetName(), "");
    EXPECT_EQ(ZozUndefinedDT.GetType(), eZozUndefined);
    // Nothing is asserted here; the call passes by returning normally with a null argument.
    ZozDataTypeUninitialize(nullptr);
}

TEST_F(ZozDataTypeTest, RecordsCarryNameAndStorageType)
{
    EXPECT_STREQ(ZozDouble3DT.GetName(), "Vector");
    EXPECT_EQ(ZozDouble3DT.GetType(), eZozDouble3);
    // The record of a type has id 0 in its page, which is why the property handle below is built
    // from that page and 0.
    EXPECT_EQ(ZozDouble3DT.GetId(), 0);
    ZozDataType copy = ZozDouble3DT;
    EXPECT_TRUE(copy == ZozDouble3DT);
    EXPECT_TRUE(copy.Is(ZozDouble3DT));
    EXPECT_TRUE(ZozColor3DT != ZozDouble3DT); // same storage, another record
    // A property handle naming a record is that data type.
    EXPECT_EQ(ZozDataType(ZozPropertyHandle(ZozDouble3DT.GetPage(), 0)), ZozDouble3DT);
}

// A type created from another handle keeps a link to the base record and reads its storage through
// it. It is still a record of its own, so Is() against the base fails.
TEST_F(ZozDataTypeTest, DerivedTypesTakeTheBaseStorageButAreNotTheBase)
{
    ZozDataType derived = ZozDataType::Create("MyVector", ZozDouble3DT);
    EXPECT_EQ(derived.GetType(), eZozDouble3);
    EXPECT_STREQ(derived.GetName(), "MyVector");
    EXPECT_FALSE(derived.Is(ZozDouble3DT));
    EXPECT_EQ(derived.GetTypeInfo(), ZozPropertyHandle(ZozDouble3DT.GetPage(), 0));
    // The base itself answers "Vector3D". The derived record is not in the table, so the lookup
    // falls back to the first entry with eZozDouble3 storage, which is "ColorRGB".
    EXPECT_STREQ(ZozGetDataTypeNameForIO(derived), "ColorRGB");
    // Derived twice: both pages are followed.
    ZozDataType twice = ZozDataType::Create("MyVector2", derived);
    EXPECT_EQ(twice.GetType(), eZozDouble3);
    // Removed before the type it derives from, so its base link never points to a destroyed
    // record.
    twice.Destroy();
    EXPECT_TRUE(derived.Destroy());
    EXPECT_FALSE(derived.Valid());
}

struct IoNameCase
{
    const ZozDataType* type;
    const char* expected;
};

// A handle that is itself in the table gets its own name, even when others share its storage: Bool
// gives "bool" and Action gives "Action", though both store eZozBool. The undefined handle answers
// "event", a type registered with eZozUndefined.
TEST_F(ZozDataTypeTest, IoNamesComeFromTheTableThenFromTheStorageType)
{
    const IoNameCase cases[] = {
        {&ZozDouble3DT, "Vector3D"},
        {&ZozDistanceDT, "Distance"},
        {&ZozVisibilityInheritanceDT, "Visibility Inheritance"},
        {&ZozStringDT, "KString"},
        {&ZozTimeDT, "KTime"},
        {&ZozBoolDT, "bool"},
        {&ZozActionDT, "Action"},
        {&ZozEnumDT, "enum"},
        {&ZozStringListDT, "stringlist"},
        {&ZozCompoundDT, "Compound"},
        {&ZozCharDT, "Byte"},
        {&ZozLocalTranslationDT, "ColorRGB"}, // entry 11 comes before "Vector3D"
        {&ZozReferenceDT, "ReferenceProperty"},
        {&ZozUndefinedDT, "event"},
    };
    for (const IoNameCase& c : cases)
        EXPECT_STREQ(ZozGetDataTypeNameForIO(*c.type), c.expected) << c.type->GetName();
}

// A fresh type can match only by storage, so table order decides the answer. For eZozBool that is
// "Action", not the "bool" that ZozBoolDT gives.
TEST_F(ZozDataTypeTest, NewTypesAnswerTheirStorageTypesName)
{
    struct Case
    {
        EZozType type;
        const char* expected;
    };
    const Case cases[] = {
        {eZozDouble4x4, "matrix4x4"}, {eZozDouble3, "ColorRGB"}, {eZozDouble, "double"},
        {eZozBool, "Action"},         {eZozUndefined, "event"},  {eZozInt, "int"},
    };
    for (const Case& c : cases) {
        ZozDataType type = ZozDataType::Create("Fresh", c.type);
        EXPECT_STREQ(ZozGetDataTypeNameForIO(type), c.expected) << c.type;
        // Destroyed in every pass, so only one "Fresh" type exists at a time and none is left when
        // TearDown frees the symbol map.
        type.Destroy();
    }
}

TEST(ZozDataType, UnknownWithoutATableMatch)
{
    // With no built-in records, a type of a storage nothing in the table has answers "unknown".
    ZozStringSymbol::AllocateGlobalStringSymbolMap();
    // This test does not use the fixture, so it has to allocate and free the symbol map around the
    // type by hand.
    ZozDataType type = ZozDataType::Create("Lonely", eZozDouble2);
    EXPECT_STREQ(ZozGetDataTypeNameForIO(type), "unknown");
    type.Destroy();
    ZozStringSymbol::FreeGlobalStringSymbolMap();
}
