#include "zudavi/objects/zozpropertyinfo.h"

#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zoztypecopy.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

namespace {

class ZozPropertyInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { ZozStringSymbol::AllocateGlobalStringSymbolMap(); }
    void TearDown() override { ZozStringSymbol::FreeGlobalStringSymbolMap(); }
};

std::string Items(const ZozPropertyInfo& info)
{
    std::string text;
    for (int i = 0; i < info.GetEnumCount(); ++i)
        text += std::string(i ? "," : "") + info.GetEnumValue(i);
    return text;
}

} // namespace

TEST_F(ZozPropertyInfoTest, EnumItemsAreUniqueForEnums)
{
    ZozPropertyInfo info("Mode", eZozEnum);
    EXPECT_EQ(info.mEnumList, nullptr);
    EXPECT_EQ(info.AddEnumValue("a"), 0);
    EXPECT_EQ(info.AddEnumValue("b"), 1);
    EXPECT_EQ(info.AddEnumValue("a"), -1);
    EXPECT_EQ(info.AddEnumValue("A"), 2); // case-sensitive
    info.InsertEnumValue(0, "b");         // duplicate: nothing
    info.InsertEnumValue(1, "c");
    info.InsertEnumValue(99, "d"); // beyond the end appends
    info.InsertEnumValue(-1, "e"); // refused by the list
    EXPECT_EQ(Items(info), "a,c,b,A,d");
    info.SetEnumValue(1, "a"); // duplicate: nothing
    info.SetEnumValue(1, "x");
    info.SetEnumValue(10, "y"); // outside: nothing
    EXPECT_EQ(Items(info), "a,x,b,A,d");
    info.RemoveEnumValue(5);
    info.RemoveEnumValue(-1);
    info.RemoveEnumValue(0);
    EXPECT_EQ(Items(info), "x,b,A,d");
    EXPECT_EQ(info.GetEnumValue(4), nullptr);
    EXPECT_EQ(info.GetEnumValue(-1), nullptr);
}

TEST_F(ZozPropertyInfoTest, StringListEnumsAllowDuplicates)
{
    ZozPropertyInfo info("Choice", eZozEnumStringList);
    EXPECT_EQ(info.AddEnumValue("a"), 0);
    EXPECT_EQ(info.AddEnumValue("a"), 1);
    info.InsertEnumValue(0, "a");
    info.SetEnumValue(2, "a");
    EXPECT_EQ(Items(info), "a,a,a");
}

TEST_F(ZozPropertyInfoTest, OtherTypesHaveNoItems)
{
    ZozPropertyInfo info("Count", eZozInt);
    EXPECT_EQ(info.AddEnumValue("a"), -1);
    info.InsertEnumValue(0, "a");
    info.RemoveEnumValue(0);
    EXPECT_EQ(info.mEnumList, nullptr);
    EXPECT_EQ(info.GetEnumCount(), 0);

    ZozPropertyInfo empty("Mode", eZozEnum);
    empty.RemoveEnumValue(0); // makes the empty list, removes nothing
    ASSERT_NE(empty.mEnumList, nullptr);
    EXPECT_EQ(empty.GetEnumCount(), 0);
}

TEST_F(ZozPropertyInfoTest, CloneKeepsNameAndTypeOnly)
{
    // Interned texts stay in the map for good; intern them before counting.
    const ZozStringSymbol name("Mode"), label("Label");
    ScopedCountingAllocator counter;
    ZozPropertyInfo* info = ZozNew<ZozPropertyInfo>("Mode", eZozEnum);
    info->mLabel = "Label";
    info->mUserTag = 7;
    int data = 0;
    info->mUserData = &data;
    const int low = 1;
    ASSERT_TRUE(info->SetLimit(ZozPropertyInfo::eValueMin, &low, eZozInt));
    info->AddEnumValue("a");

    ZozPropertyInfo* clone = info->Clone(nullptr);
    EXPECT_EQ(clone->mName, info->mName);
    EXPECT_STREQ(clone->mName.GetText(), "Mode");
    EXPECT_EQ(clone->GetType(), eZozEnum);
    EXPECT_EQ(clone->mTypeInfo, nullptr);
    EXPECT_EQ(clone->mLabel.GetText(), nullptr);
    EXPECT_EQ(clone->mUserTag, 0);
    EXPECT_EQ(clone->mUserData, nullptr);
    EXPECT_EQ(clone->mLimits[ZozPropertyInfo::eValueMin], nullptr);
    EXPECT_EQ(clone->mEnumList, nullptr);
    EXPECT_EQ(clone->mRefCount, 0);
    ZozDelete(clone);
    ZozDelete(info); // frees the limit block and the enum list
    EXPECT_EQ(counter.Live(), 0);
}

TEST_F(ZozPropertyInfoTest, Limits)
{
    ZozPropertyInfo info("Size", eZozDouble);
    const char* text = "2.5";
    EXPECT_FALSE(info.SetLimit(ZozPropertyInfo::eValueMax, &text, eZozReference));
    EXPECT_EQ(info.mLimits[ZozPropertyInfo::eValueMax], nullptr); // a refused value leaves no block
    const int high = 10;
    ASSERT_TRUE(info.SetLimit(ZozPropertyInfo::eValueMax, &high, eZozInt));
    float out = 0;
    EXPECT_TRUE(ZozTypeCopy(&out, eZozFloat, info.mLimits[ZozPropertyInfo::eValueMax], info.GetType()));
    EXPECT_EQ(out, 10.0f);
    const ZozString soft("4.5");
    ASSERT_TRUE(info.SetLimit(ZozPropertyInfo::eValueSoftMax, &soft, eZozString));
    EXPECT_EQ(*static_cast<double*>(info.mLimits[ZozPropertyInfo::eValueSoftMax]), 4.5);

    ZozPropertyInfo name("Name", eZozString);
    EXPECT_FALSE(name.SetLimit(ZozPropertyInfo::eValueMin, &soft, eZozString));
    ZozPropertyInfo none("Nothing", eZozUndefined);
    EXPECT_FALSE(none.SetLimit(ZozPropertyInfo::eValueMin, &high, eZozInt));
}

// Limits of numbers need no block of their own; wider ones do. A whole copy's limits are its own: a write to
// one leaves the other as it was, and each info frees only what it holds.
TEST_F(ZozPropertyInfoTest, LimitsOfEveryWidthAreOwnedByTheirInfo)
{
    struct Case
    {
        EZozType mType;
        int mBlocks; // heap blocks for two limits
    };
    const Case kCases[] = {{eZozChar, 0}, {eZozInt, 0}, {eZozFloat, 0}, {eZozDouble, 0}, {eZozDouble3, 2}};
    // The name is interned, and what a first conversion sets up once is made, outside the counts.
    const ZozStringSymbol name("Size");
    {
        ZozPropertyInfo warm("Size", eZozChar);
        const double one = 1.0;
        warm.SetLimit(ZozPropertyInfo::eValueMin, &one, eZozDouble);
        ZozDelete(warm.CloneWhole());
    }
    for (const Case& c : kCases) {
        // Every limit value in the property's own type: 1, 2 and 7 in each component.
        double low[3] = {1, 1, 1}, high[3] = {2, 2, 2}, other[3] = {7, 7, 7};
        const EZozType given = c.mType == eZozDouble3 ? eZozDouble3 : eZozDouble;
        auto component = [&c](const void* limit) {
            double value = 0;
            if (c.mType == eZozDouble3)
                return static_cast<const double*>(limit)[2];
            EXPECT_TRUE(ZozTypeCopy(&value, eZozDouble, limit, c.mType));
            return value;
        };
        ScopedCountingAllocator counter;
        ZozPropertyInfo* info = ZozNew<ZozPropertyInfo>("Size", c.mType);
        const int before = counter.Live();
        ASSERT_TRUE(info->SetLimit(ZozPropertyInfo::eValueMin, low, given)) << int(c.mType);
        ASSERT_TRUE(info->SetLimit(ZozPropertyInfo::eValueMax, high, given)) << int(c.mType);
        EXPECT_EQ(counter.Live() - before, c.mBlocks) << int(c.mType);

        ZozPropertyInfo* copy = info->CloneWhole();
        ASSERT_NE(copy->mLimits[ZozPropertyInfo::eValueMax], nullptr);
        EXPECT_NE(copy->mLimits[ZozPropertyInfo::eValueMax], info->mLimits[ZozPropertyInfo::eValueMax]);
        ASSERT_TRUE(copy->SetLimit(ZozPropertyInfo::eValueMax, other, given));
        EXPECT_EQ(component(info->mLimits[ZozPropertyInfo::eValueMax]), 2.0) << int(c.mType);
        EXPECT_EQ(component(copy->mLimits[ZozPropertyInfo::eValueMax]), 7.0) << int(c.mType);
        EXPECT_EQ(component(copy->mLimits[ZozPropertyInfo::eValueMin]), 1.0) << int(c.mType);
        ZozDelete(info);
        ZozDelete(copy);
        EXPECT_EQ(counter.Live(), 0) << int(c.mType);
    }
}

// A first limit of each storage type holds what the type's conversion makes of the value in a zeroed block, for
// values given in the property's own type and in another one; refused pairs leave no limit.
TEST_F(ZozPropertyInfoTest, FirstLimitOfEachTypeIsTheConversionOfTheValue)
{
    const EZozType kTypes[] = {eZozChar,      eZozUChar,     eZozShort,   eZozUShort, eZozUInt,  eZozLongLong,
                               eZozULongLong, eZozHalfFloat, eZozBool,    eZozInt,    eZozFloat, eZozDouble,
                               eZozDouble2,   eZozDouble3,   eZozDouble4, eZozEnum,   eZozTime,  eZozDateTime};
    const double kValues[] = {0.0, -3.75, 200.5, 1e12};
    for (EZozType type : kTypes) {
        for (double value : kValues) {
            for (EZozType given : {eZozDouble, eZozInt}) {
                const int asInt = int(value > 1e9 ? 7 : value);
                const void* data = given == eZozDouble ? static_cast<const void*>(&value) : &asInt;
                alignas(16) unsigned char expected[256] = {};
                void* zero = ZozTypeAllocate(type);
                ASSERT_NE(zero, nullptr) << int(type);
                std::memcpy(expected, zero, ZozTypeSizeOf(type));
                const bool converts = ZozTypeCopy(zero, type, data, given);
                std::memcpy(expected, zero, ZozTypeSizeOf(type));
                ZozTypeDeallocate(type, zero);
                ZozPropertyInfo info("Limit", type);
                EXPECT_EQ(info.SetLimit(ZozPropertyInfo::eValueMin, data, given), converts) << int(type);
                if (!converts) {
                    EXPECT_EQ(info.mLimits[ZozPropertyInfo::eValueMin], nullptr) << int(type);
                    continue;
                }
                ASSERT_NE(info.mLimits[ZozPropertyInfo::eValueMin], nullptr) << int(type);
                EXPECT_EQ(std::memcmp(info.mLimits[ZozPropertyInfo::eValueMin], expected, ZozTypeSizeOf(type)), 0)
                    << int(type) << " " << value << " " << int(given);
                EXPECT_TRUE(info.mEdited);
            }
        }
    }
}

namespace {

// The same limits held by both, the same bytes in them, the same edit mark.
void ExpectSameLimits(const ZozPropertyInfo& a, const ZozPropertyInfo& b, EZozType type)
{
    for (int i = 0; i < ZozPropertyInfo::eValueCount; ++i) {
        ASSERT_EQ(a.mLimits[i] != nullptr, b.mLimits[i] != nullptr) << int(type) << " limit " << i;
        if (a.mLimits[i]) {
            EXPECT_EQ(std::memcmp(a.mLimits[i], b.mLimits[i], ZozTypeSizeOf(type)), 0) << int(type) << " " << i;
        }
    }
    EXPECT_EQ(a.mEdited, b.mEdited) << int(type);
}

// Sets low and high on twice by the two calls of SetLimit and on once in one call, then compares what they hold.
void SetBothWaysAndCompare(ZozPropertyInfo& twice, ZozPropertyInfo& once, double low, double high, EZozType type)
{
    twice.SetLimit(ZozPropertyInfo::eValueMin, &low, eZozDouble);
    twice.SetLimit(ZozPropertyInfo::eValueMax, &high, eZozDouble);
    once.SetMinMaxLimits(low, high);
    ExpectSameLimits(twice, once, type);
}

} // namespace

// Limits of zero, of either sign and beside others, set in one call on a fresh description are what the two calls
// of SetLimit leave, for the number types: the same bytes in the same rooms, the same edit mark.
TEST_F(ZozPropertyInfoTest, ZeroMinMaxLimitsAreTheTwoSetLimitCalls)
{
    const EZozType kTypes[] = {eZozChar,      eZozUChar, eZozShort, eZozUShort, eZozUInt,  eZozLongLong,
                               eZozULongLong, eZozBool,  eZozInt,   eZozFloat,  eZozDouble};
    const double kPairs[][2] = {{0.0, -0.0}, {-0.0, 0.0}, {0.0, 7.9}, {-2.5, -0.0}};
    for (EZozType type : kTypes) {
        for (const auto& pair : kPairs) {
            ZozPropertyInfo twice("Size", type);
            ZozPropertyInfo once("Size", type);
            SCOPED_TRACE(testing::Message() << pair[0] << ", " << pair[1]);
            SetBothWaysAndCompare(twice, once, pair[0], pair[1], type);
        }
    }
}

// Both limits set in one call are what the two calls of SetLimit leave, for every storage type, on a fresh
// description and over limits already set (to the same values, which is no edit, or to others), and for a
// description typed by a data-type page: the same limits held, the same bytes in them, the same edit mark.
TEST_F(ZozPropertyInfoTest, MinMaxLimitsAreTheTwoSetLimitCalls)
{
    const EZozType kTypes[] = {eZozChar,      eZozUChar,     eZozShort,   eZozUShort,    eZozUInt,  eZozLongLong,
                               eZozULongLong, eZozHalfFloat, eZozBool,    eZozInt,       eZozFloat, eZozDouble,
                               eZozDouble2,   eZozDouble3,   eZozDouble4, eZozDouble4x4, eZozEnum,  eZozTime,
                               eZozDateTime,  eZozString,    eZozBlob,    eZozUndefined};
    const double kPairs[][2] = {{0.0, 0.0}, {-3.75, 200.5}, {1e12, -1e12}};
    for (EZozType type : kTypes) {
        for (const auto& first : kPairs) {
            for (const auto& second : kPairs) {
                ZozPropertyInfo twice("Size", type);
                ZozPropertyInfo once("Size", type);
                SetBothWaysAndCompare(twice, once, first[0], first[1], type);
                twice.mEdited = once.mEdited = false;
                SetBothWaysAndCompare(twice, once, second[0], second[1], type);
            }
        }
    }
    // Typed by a page, the description's type is its root's.
    ZozPropertyPage typePage("Integer", eZozInt);
    ZozPropertyInfo twice("Size", &typePage);
    ZozPropertyInfo once("Size", &typePage);
    SetBothWaysAndCompare(twice, once, -1.5, 9.75, eZozInt);
    ASSERT_NE(once.mLimits[ZozPropertyInfo::eValueMax], nullptr);
    int limit = 0;
    std::memcpy(&limit, once.mLimits[ZozPropertyInfo::eValueMax], sizeof limit);
    EXPECT_EQ(limit, 9);
}
