/*
 * Checks a table of weighted pairs that can be read from its source side or its destination side,
 * and the scene object that carries such a table between two geometries. The plain tests add
 * pairs, normalize one side and read both, which pins how a changed weight reaches its mirrored
 * entry. The fixture tests hand a table to a map object, where later edits of the caller's table
 * must not show, and then connect that object between meshes.
 */
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozweightedmapping.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef ZozWeightedMapping M;

TEST(ZozWeightedMappingTest, AddRecordsBothWaysAndNormalizes)
{
    M mapping(2, 3);
    mapping.Add(0, 2, 0.5);
    mapping.Add(1, 2, 1.5);
    ASSERT_EQ(mapping.GetRelationCount(M::eDestination, 2), 2);
    EXPECT_EQ(mapping.GetRelation(M::eDestination, 2, 0).mIndex, 0);
    EXPECT_EQ(mapping.GetRelation(M::eDestination, 2, 1).mWeight, 1.5);
    EXPECT_EQ(mapping.GetRelationSum(M::eDestination, 2, false), 2.0);
    // Destination 2 sums to 0.5 + 1.5 = 2.0, so its weights become 0.25 and 0.75; the source side
    // must show the same quotients.
    mapping.Normalize(M::eDestination, false);
    EXPECT_EQ(mapping.GetRelation(M::eDestination, 2, 0).mWeight, 0.25);
    EXPECT_EQ(mapping.GetRelation(M::eDestination, 2, 1).mWeight, 0.75);
    EXPECT_EQ(mapping.GetRelation(M::eSource, 0, 0).mWeight, 0.25);
    // The answer is a position among source 1's relations, not an element index: destination 2 is
    // its first relation, and destination 0 has none.
    EXPECT_EQ(mapping.GetRelationIndex(M::eSource, 1, 2), 0);
    EXPECT_EQ(mapping.GetRelationIndex(M::eSource, 1, 0), -1);
}

TEST(ZozWeightedMappingTest, ZeroSumsAndAbsoluteValues)
{
    M zero(1, 2);
    zero.Add(0, 0, 1.0);
    zero.Add(0, 1, -1.0);
    // The signed sum is 1 - 1 = 0 and cannot divide, so both sides are expected to hold 0 rather
    // than infinity or NaN.
    zero.Normalize(M::eSource, false);
    EXPECT_EQ(zero.GetRelation(M::eSource, 0, 0).mWeight, 0.0);
    EXPECT_EQ(zero.GetRelation(M::eSource, 0, 1).mWeight, 0.0);
    EXPECT_EQ(zero.GetRelation(M::eDestination, 1, 0).mWeight, 0.0);
    M absolute(1, 2);
    absolute.Add(0, 0, 1.0);
    absolute.Add(0, 1, -1.0);
    // The sum is |1| + |-1| = 2, and the weight -1 becomes 0.5: the sign is dropped from the
    // result too.
    absolute.Normalize(M::eSource, true);
    EXPECT_EQ(absolute.GetRelation(M::eSource, 0, 0).mWeight, 0.5);
    EXPECT_EQ(absolute.GetRelation(M::eSource, 0, 1).mWeight, 0.5);
    EXPECT_EQ(absolute.GetRelation(M::eDestination, 1, 0).mWeight, 0.5);
}

TEST(ZozWeightedMappingTest, RepeatsKeptAndOnlyTheFirstMirrorUpdated)
{
    M mapping(1, 1);
    mapping.Add(0, 0, 1.0);
    mapping.Add(0, 0, 3.0);
    EXPECT_EQ(mapping.GetRelationCount(M::eSource, 0), 2);
    // 1 / 4 = 0.25 and then 3 / 4 = 0.75 go to the same mirror, so the later value stays there.
    mapping.Normalize(M::eSource, false);
    EXPECT_EQ(mapping.GetRelation(M::eSource, 0, 0).mWeight, 0.25);
    EXPECT_EQ(mapping.GetRelation(M::eSource, 0, 1).mWeight, 0.75);
    // Both relations mirror onto the destination's first relation naming the source; the second keeps its own.
    EXPECT_EQ(mapping.GetRelation(M::eDestination, 0, 0).mWeight, 0.75);
    EXPECT_EQ(mapping.GetRelation(M::eDestination, 0, 1).mWeight, 3.0);
}

TEST(ZozWeightedMappingTest, OutsideQueriesAnswerNeutrally)
{
    M mapping(2, 2);
    // Pairs outside the counts are ignored.
    const int pairs[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {2147483647, 0}};
    for (const auto& pair : pairs)
        mapping.Add(pair[0], pair[1], 1.0);
    EXPECT_EQ(mapping.GetRelationCount(M::eSource, 0), 0);
    EXPECT_EQ(mapping.GetRelationCount(M::eDestination, 0), 0);
    EXPECT_EQ(mapping.GetRelationCount(M::eSource, 5), 0);
    EXPECT_EQ(mapping.GetRelationCount(M::ESet(7), 0), 0);
    EXPECT_EQ(mapping.GetElementCount(M::ESet(7)), 0);
    EXPECT_EQ(mapping.GetRelationIndex(M::eSource, -1, 0), -1);
    EXPECT_EQ(mapping.GetRelationSum(M::eSource, 9, false), 0.0);
    EXPECT_EQ(mapping.GetRelation(M::eSource, 0, 0).mIndex, -1);
    EXPECT_EQ(mapping.GetRelation(M::eSource, 9, 0).mWeight, 0.0);
    mapping.Reset(0, 0);
    EXPECT_EQ(mapping.GetElementCount(M::eSource), 0);
    EXPECT_EQ(mapping.GetElementCount(M::eDestination), 0);
    // A negative count acts as 0 for its own side; the other side keeps its 3 elements.
    mapping.Reset(-4, 3);
    EXPECT_EQ(mapping.GetElementCount(M::eSource), 0);
    EXPECT_EQ(mapping.GetElementCount(M::eDestination), 3);
}

typedef GeometryTest ZozGeometryWeightedMapTest;

TEST_F(ZozGeometryWeightedMapTest, SetValuesCopies)
{
    ZozGeometryWeightedMap* map = ZozGeometryWeightedMap::Create(mManager, "map");
    EXPECT_EQ(map->GetValues(), nullptr);
    M mapping(2, 2);
    mapping.Add(1, 0, 0.5);
    map->SetValues(&mapping);
    // Had the map kept the caller's pointer, source 0 would show this relation below.
    mapping.Add(0, 0, 9.0);
    ASSERT_NE(map->GetValues(), nullptr);
    EXPECT_EQ(map->GetValues()->GetElementCount(M::eSource), 2);
    EXPECT_EQ(map->GetValues()->GetRelationCount(M::eSource, 0), 0);
    EXPECT_EQ(map->GetValues()->GetRelation(M::eSource, 1, 0).mWeight, 0.5);
    ZozGeometryWeightedMap* copy = ZozGeometryWeightedMap::Create(mManager, "copy");
    copy->Copy(*map);
    ASSERT_NE(copy->GetValues(), nullptr);
    EXPECT_NE(copy->GetValues(), map->GetValues());
    EXPECT_EQ(copy->GetValues()->GetRelationCount(M::eDestination, 0), 1);
    map->SetValues(nullptr);
    EXPECT_EQ(map->GetValues(), nullptr);
}

TEST_F(ZozGeometryWeightedMapTest, SourceAndDestinationGeometries)
{
    ZozGeometryWeightedMap* map = ZozGeometryWeightedMap::Create(mManager, "map");
    ZozMesh* from = ZozMesh::Create(mManager, "from");
    ZozMesh* to = ZozMesh::Create(mManager, "to");
    EXPECT_EQ(map->GetSourceGeometry(), nullptr);
    // Direction matters: the source mesh connects into the map, and the map connects into the
    // destination mesh.
    map->mRootProperty.ConnectSrcObject(from);
    to->mRootProperty.ConnectSrcObject(map);
    EXPECT_EQ(map->GetSourceGeometry(), from);
    EXPECT_EQ(map->GetDestinationGeometry(), to);
    EXPECT_EQ(to->GetSourceGeometryWeightedMap(), map);
}

} // namespace
