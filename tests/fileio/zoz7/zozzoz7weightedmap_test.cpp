// Geometry weighted maps through the ZOZ 7 writer and reader: the mapping written is read back, binary and
// ASCII, and malformed tables are refused or trimmed without touching memory outside the mapping.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;

namespace {

typedef ZozWeightedMapping M;

// Walks the weighted maps connected to the document and returns the first one with this name, or
// null when there is none. The criteria select by class id, which is what makes the static_cast
// valid.
ZozGeometryWeightedMap* FindMap(ZozDocument& document, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozGeometryWeightedMap::ClassId);
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(criteria, i);
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<ZozGeometryWeightedMap*>(object);
    }
    return nullptr;
}

// Keeps the scene being written under a manager of its own, apart from the mScene that Import
// fills, so an object found after reading cannot be the one that was written.
class WeightedMapRoundTrip : public zudavi_test::Zoz7ReadTest
{
protected:
    void SetUp() override
    {
        Zoz7ReadTest::SetUp();
        mWriteManager = ZozManager::Create();
        mWriteScene = ZozScene::Create(mWriteManager, "Written");
        mExporter = ZozExporter::Create(mWriteManager, "");
        // The exporter is initialised on a memory stream instead of a path. The stream is a
        // member, so it is still alive when TearDown destroys the exporter.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        mExporter->Destroy();
        mWriteManager->Destroy();
        Zoz7ReadTest::TearDown();
    }
    // Writes the scene into a fresh stream on each call, so one test can write in several modes.
    // The bytes are taken after FileClose, so whatever closing adds is included. The checks are
    // EXPECT because ASSERT needs a function returning void.
    std::string Write(ZozWriterZoz7::EExportMode mode)
    {
        MemoryStream stream;
        ZozWriterZoz7 writer(*mWriteManager, *mExporter, mode, 0, mExporter->GetStatus());
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(mWriteScene)) << mExporter->GetStatus().GetErrorString();
        writer.FileClose();
        return stream.mBytes;
    }

    MemoryStream mInit;
    ZozManager* mWriteManager = nullptr;
    ZozScene* mWriteScene = nullptr;
    ZozExporter* mExporter = nullptr;
};

TEST_F(WeightedMapRoundTrip, MappingReadsBackBinaryAndAscii)
{
    ZozMesh* from = ZozMesh::Create(mWriteScene, "from");
    ZozMesh* to = ZozMesh::Create(mWriteScene, "to");
    ZozGeometryWeightedMap* map = ZozGeometryWeightedMap::Create(mWriteScene, "map");
    // The links run from the source geometry into the map and from the map into the destination
    // geometry. Both ends are looked up again after reading.
    map->mRootProperty.ConnectSrcObject(from);
    to->mRootProperty.ConnectSrcObject(map);
    // Three source and four destination elements. Source 1 gets no relation and source 2 gets two,
    // so an empty and a repeated entry both go through the file.
    M mapping(3, 4);
    mapping.Add(0, 3, 0.5);
    mapping.Add(0, 1, 0.25);
    mapping.Add(2, 0, -1.5);
    // The same pair again with another weight. It is kept as a second relation and neither
    // replaces nor adds to the first: destination 0 must read back with two, the second weighing
    // 2.0.
    mapping.Add(2, 0, 2.0);
    map->SetValues(&mapping);
    for (ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII}) {
        const std::string bytes = Write(mode);
        if (mode == ZozWriterZoz7::eASCII) {
            EXPECT_NE(bytes.find("GeometryWeightedMap: "), std::string::npos);
            // A source's entry is its index, its relation count, then a destination and weight for
            // each relation: source 0 has 2, to 3 with 0.5 and to 1 with 0.25. The order is that
            // of the Add calls, not sorted by destination.
            EXPECT_NE(bytes.find("IndexMapping: 0,2,3,0.5,1,0.25"), std::string::npos) << bytes;
            // One record per map: the generic writer does not write it again.
            EXPECT_EQ(bytes.find("GeometryWeightedMap: ", bytes.find("GeometryWeightedMap: ") + 1), std::string::npos);
        }
        // Without this the second pass could find the map read in the first.
        mScene->Clear();
        ASSERT_TRUE(Import(bytes)) << Message();
        ZozGeometryWeightedMap* read = FindMap(*mScene, "map");
        ASSERT_NE(read, nullptr) << mode;
        ASSERT_NE(read->GetValues(), nullptr) << mode;
        const M& values = *read->GetValues();
        EXPECT_EQ(values.GetElementCount(M::eSource), 3);
        EXPECT_EQ(values.GetElementCount(M::eDestination), 4);
        ASSERT_EQ(values.GetRelationCount(M::eSource, 0), 2);
        EXPECT_EQ(read->GetValues()->GetRelation(M::eSource, 0, 0).mIndex, 3);
        EXPECT_EQ(read->GetValues()->GetRelation(M::eSource, 0, 1).mWeight, 0.25);
        EXPECT_EQ(values.GetRelationCount(M::eSource, 1), 0);
        // The table is laid out by source, so this checks that the relations can also be reached
        // from the destination side after reading.
        ASSERT_EQ(values.GetRelationCount(M::eDestination, 0), 2);
        EXPECT_EQ(read->GetValues()->GetRelation(M::eDestination, 0, 1).mWeight, 2.0);
        EXPECT_NE(read->GetSourceGeometry(), nullptr);
        EXPECT_NE(read->GetDestinationGeometry(), nullptr);
    }
}

TEST_F(WeightedMapRoundTrip, MapWithoutMappingWritesZeroCountsAndReadsBackEmpty)
{
    // SetValues is not called, so the map has no mapping. Zero counts in the file must give a null
    // mapping back, not one with no elements.
    ZozGeometryWeightedMap::Create(mWriteScene, "empty");
    const std::string bytes = Write(ZozWriterZoz7::eASCII);
    EXPECT_NE(bytes.find("SourceCount: 0"), std::string::npos);
    ASSERT_TRUE(Import(bytes)) << Message();
    ZozGeometryWeightedMap* read = FindMap(*mScene, "empty");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValues(), nullptr);
}

typedef zudavi_test::Zoz7ReadTest WeightedMapRead;

// Wraps the body in an ASCII file holding a single map named "map". The body supplies its own tabs
// and line ends.
std::string MapFile(const std::string& body)
{
    return Zoz7Ascii(Zoz7AsciiPreamble("GeometryWeightedMap") +
                     "Objects:  {\n\tGeometryWeightedMap: 5, \"GeometryWeightedMap::map\", \"\" {\n" + body +
                     "\t}\n}\n");
}

TEST_F(WeightedMapRead, MalformedTables)
{
    // The mapping flag tells whether the reader should build a mapping at all; sourceRelations is
    // the relation count expected for source 0 and is looked at only when there is one.
    struct Row
    {
        const char* body;
        bool mapping;
        int sourceRelations;
    };
    // Unusable counts give no mapping, while a bad table under good counts gives a mapping with
    // the bad entries left out. In the fifth row source 0 announces three relations, to 1, 2 and
    // -1; with two destinations only 1 is in range, so one remains. The last row ends before its
    // relation count and yields none.
    const Row rows[] = {
        {"\t\tSourceCount: 2\n\t\tIndexMapping: 0,1,0,1.0\n", false, 0},               // no "DestinationCount"
        {"\t\tSourceCount: 0\n\t\tDestinationCount: 2\n", false, 0},                   // counts 0
        {"\t\tSourceCount: 2\n\t\tDestinationCount: -3\n", false, 0},                  // negative
        {"\t\tSourceCount: 2147483647\n\t\tDestinationCount: 2147483647\n", false, 0}, // past the file
        {"\t\tSourceCount: 2\n\t\tDestinationCount: 2\n\t\tIndexMapping: 0,3,1,0.5,2,0.5,-1,0.5\n", true, 1},
        {"\t\tSourceCount: 2\n\t\tDestinationCount: 2\n\t\tIndexMapping: 7,1,0,0.5\n", true, 0},       // source outside
        {"\t\tSourceCount: 2\n\t\tDestinationCount: 2\n\t\tIndexMapping: 0,1000000,1,0.5\n", true, 1}, // short
        {"\t\tSourceCount: 2\n\t\tDestinationCount: 2\n\t\tIndexMapping: 0\n", true, 0},
    };
    for (const Row& row : rows) {
        mScene->Clear();
        // The import succeeds for every row: a bad table costs the map its relations, not the
        // document its loading.
        ASSERT_TRUE(Import(MapFile(row.body))) << row.body << Message();
        ZozGeometryWeightedMap* map = FindMap(*mScene, "map");
        ASSERT_NE(map, nullptr) << row.body;
        ASSERT_EQ(map->GetValues() != nullptr, row.mapping) << row.body;
        if (map->GetValues())
            EXPECT_EQ(map->GetValues()->GetRelationCount(M::eSource, 0), row.sourceRelations) << row.body;
    }
}

} // namespace
