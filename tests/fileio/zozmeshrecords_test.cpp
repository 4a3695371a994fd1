// The mesh records read into storage that is not zeroed first: what the read does not write itself must come
// out as zeroed storage would have it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fileio/io_fixture.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozmeshrecords.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

// Fresh engine blocks full of a pattern, for the length of a scope: storage a read leaves unwritten shows.
class PoisonedBlocks
{
public:
    PoisonedBlocks()
    {
        // Both handlers are replaced, so a block first obtained through a realloc of null is
        // filled as well.
        ZozSetMallocHandler(&Malloc);
        ZozSetReallocHandler(&Realloc);
    }
    // Also runs when a failed ASSERT leaves the test early, so the handlers never outlive the
    // scope.
    ~PoisonedBlocks()
    {
        ZozSetMallocHandler(nullptr);
        ZozSetReallocHandler(nullptr);
    }

private:
    static void* Malloc(size_t size)
    {
        // The pattern is nonzero in every byte, so a field the reader forgets cannot pass for
        // zero.
        void* block = std::malloc(size);
        if (block)
            std::memset(block, 0xA5, size);
        return block;
    }
    // Only a null block gets the pattern here; bytes gained by growing an existing block hold
    // whatever std::realloc leaves.
    static void* Realloc(void* block, size_t size) { return block ? std::realloc(block, size) : Malloc(size); }
};

} // namespace

TEST(ZozMeshRecords, FreshPointsAndCornersComeOutWholeFromEveryArrayForm)
{
    // 3000 values make 1000 points; 3001 leave one value over, which makes none.
    for (int values : {3000, 3001}) {
        std::vector<double> coordinates(static_cast<size_t>(values));
        // Neighbouring values differ by 0.5, so a shifted or swapped coordinate shows: point 1 is
        // -1.5, -1.0, -0.5.
        for (int i = 0; i < values; ++i)
            coordinates[size_t(i)] = 0.5 * i - 3.0;
        std::vector<int> corners;
        // A complemented index closes its polygon: corners 0, 1, 2 are stored as 0, 1, -3, and 999
        // corners make 333 triangles.
        for (int p = 0; p < 999; ++p)
            corners.push_back(p % 3 == 2 ? ~p : p);
        // The last corner is not complemented, so the data ends inside a polygon that nothing
        // closes.
        corners.push_back(999);
        for (bool compress : {true, false}) {
            const std::string where = std::to_string(values) + (compress ? " compressed" : " raw");
            const std::string bytes =
                zudavi_test::WriteFile(ZozIO::eBinary64, zudavi_test::VersionFor(ZozIO::eBinary64), [&](ZozIO& io) {
                    io.CompressArrays(compress);
                    // The two records are written in the order they are read back below.
                    io.FieldWriteBegin("Vertices");
                    io.FieldWriteArrayD(values, coordinates.data());
                    io.FieldWriteEnd();
                    io.FieldWriteBegin("PolygonVertexIndex");
                    io.FieldWriteArrayI(int(corners.size()), corners.data());
                    io.FieldWriteEnd();
                });
            ZozManager* manager = ZozManager::Create();
            {
                // Set after the manager is made and gone before it is destroyed, so the pattern
                // covers the mesh and the reading.
                PoisonedBlocks poison;
                ZozMesh* mesh = ZozMesh::Create(manager, "m");
                zudavi_test::ReadBack file(bytes, ZozIO::eBinary64);
                ASSERT_TRUE(file.mOpened) << where;
                ASSERT_TRUE(ZozReadMeshVertexRecord(file.IO(), *mesh, ZozIOValueForm::eArray));
                ASSERT_TRUE(ZozReadMeshPolygonRecord(file.IO(), file.mStatus, *mesh, ZozIOValueForm::eArray));
                ASSERT_EQ(mesh->GetControlPointsCount(), 1000) << where;
                // The file holds three values a point; the fourth component is not in it and must
                // still read 0.
                const ZozVector4* points = mesh->GetControlPoints();
                for (int i = 0; i < 1000; ++i)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(points[i].mData[k], k < 3 ? coordinates[size_t(3 * i + k)] : 0.0)
                            << where << " point " << i;
                // 333 closed triangles and the open last polygon of one corner.
                ASSERT_EQ(mesh->GetPolygonCount(), 334) << where;
                for (int p = 0; p < 333; ++p) {
                    // Each triangle starts where the last one ended, so polygon 332 starts at
                    // corner 996.
                    ASSERT_EQ(mesh->GetPolygonVertexIndex(p), 3 * p) << where;
                    ASSERT_EQ(mesh->GetPolygonSize(p), 3) << where;
                    // No group is written to the file, yet each triangle must report -1 and not
                    // the fill pattern.
                    ASSERT_EQ(mesh->GetPolygonGroup(p), -1) << where;
                }
                // Polygon 333 holds corner 999 alone, kept although no complemented index ended
                // it.
                EXPECT_EQ(mesh->GetPolygonSize(333), 1) << where;
                // The end marks must be undone in the stored corners: -3 in the file comes back as
                // 2.
                for (int c = 0; c < 1000; ++c)
                    ASSERT_EQ(mesh->GetPolygonVertices()[c], c) << where;
                mesh->Destroy();
            }
            manager->Destroy();
        }
    }
}
