/*
 * Checks that ZozStringSymbol interns equal texts into one global map entry and that ZozSymbol
 * numbers its pairs of names. The map exists only between the static allocate and free calls,
 * which the fixture makes around each of its tests, while the first test needs the global pointer
 * to be null. The ZozSymbol test makes neither call.
 */
#include "zudavi/objects/zozsymbol.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zudavi;

namespace {

// The map lives from the first manager to the last; the fixture plays that part.
class ZozStringSymbolTest : public ::testing::Test
{
protected:
    void SetUp() override { ZozStringSymbol::AllocateGlobalStringSymbolMap(); }
    void TearDown() override { ZozStringSymbol::FreeGlobalStringSymbolMap(); }
};

} // namespace

TEST(ZozStringSymbolNoMap, SymbolsMadeWithoutTheMapAreNull)
{
    // Holds only if whatever ran before has freed the map; otherwise both symbols below would be
    // interned.
    ASSERT_EQ(gStringSymbolMap, nullptr);
    ZozStringSymbol made("Lcl Translation");
    ZozStringSymbol assigned;
    assigned = "Visibility";
    EXPECT_EQ(made.GetText(), nullptr);
    EXPECT_EQ(assigned.GetText(), nullptr);
}

TEST_F(ZozStringSymbolTest, EqualTextsShareOneEntry)
{
    char buffer[] = "Lcl Translation";
    ZozStringSymbol first("Lcl Translation");
    ZozStringSymbol second(buffer);
    ZozStringSymbol other("Lcl Rotation");
    ZozStringSymbol copy(other);

    EXPECT_EQ(first, second);
    EXPECT_EQ(first.GetText(), second.GetText()) << "one copy of the characters";
    // The entry keeps characters of its own, so the symbol does not depend on the local buffer.
    EXPECT_NE(first.GetText(), buffer);
    EXPECT_STREQ(first, "Lcl Translation");
    EXPECT_NE(first, other);
    EXPECT_EQ(copy, other);
    // Four symbols carry two distinct texts, hence two entries. "Lcl Rotation" was the second text
    // seen and holds value 1.
    EXPECT_EQ(gStringSymbolMap->GetSize(), 2);
    EXPECT_EQ(gStringSymbolMap->Find(ZozString("Lcl Rotation"))->GetValue(), 1);
}

TEST_F(ZozStringSymbolTest, AssigningTextInternsAndNullTextClears)
{
    ZozStringSymbol symbol("A");
    symbol = "B";
    EXPECT_EQ(symbol, ZozStringSymbol("B"));
    symbol = static_cast<const char*>(nullptr);
    EXPECT_EQ(symbol.GetText(), nullptr);
    EXPECT_EQ(symbol, ZozStringSymbol());
    EXPECT_EQ(gStringSymbolMap->GetSize(), 2) << "entries are never removed one by one";
}

TEST_F(ZozStringSymbolTest, FreeingTheMapMakesLaterSymbolsNull)
{
    ZozStringSymbol::AllocateGlobalStringSymbolMap(); // a second call keeps the map
    ZozStringSymbol kept("X");
    ZozStringSymbolMap* map = gStringSymbolMap;
    ZozStringSymbol::AllocateGlobalStringSymbolMap();
    EXPECT_EQ(gStringSymbolMap, map);
    EXPECT_EQ(map->GetSize(), 1);

    // TearDown frees once more after this, so the free call has to accept a map that is already
    // gone.
    ZozStringSymbol::FreeGlobalStringSymbolMap();
    EXPECT_EQ(gStringSymbolMap, nullptr);
    EXPECT_EQ(ZozStringSymbol("X").GetText(), nullptr);
}

TEST(ZozSymbol, IdsCountFromOneInFirstSeenOrder)
{
    // The only test that touches the process-wide table, so its first pair gets the first id.
    ZozSymbol uv("map1", "UVMapName");
    // The order within a pair counts: the same two names swapped get an id of their own.
    ZozSymbol swapped("UVMapName", "map1");
    ZozSymbol other("map2", "UVMapName");
    ZozSymbol again("map1", "UVMapName");

    EXPECT_EQ(uv.GetID(), 1u);
    EXPECT_EQ(swapped.GetID(), 2u);
    EXPECT_EQ(other.GetID(), 3u);
    EXPECT_EQ(again.GetID(), 1u);
    EXPECT_EQ(again, uv);
    EXPECT_NE(swapped, uv);
}
