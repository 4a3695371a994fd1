// Mesh edges: the edge array, the three lookups, queries, edits and the component maps.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

typedef MeshTest ZozMeshEdgesTest;

// Packs the two ends of an edge as start * 10 + end, so 2-0 reads 20 and 0-1 reads 1. This is
// unambiguous only for control points below 10.
std::vector<int> EdgeStarts(const ZozMesh* mesh)
{
    std::vector<int> starts;
    for (int k = 0; k < mesh->GetMeshEdgeCount(); ++k) {
        int start = -1;
        int end = -1;
        mesh->GetMeshEdgeVertices(k, start, end);
        starts.push_back(start * 10 + end);
    }
    return starts;
}

TEST_F(ZozMeshEdgesTest, BuildsOneEdgePerPairAtItsFirstCorner)
{
    mMesh->BuildMeshEdgeArray();
    ASSERT_EQ(mMesh->GetMeshEdgeCount(), 5);
    // Edges by their (start, end) control points: the shared 1-2 stays at the first triangle's corner 1.
    EXPECT_EQ(EdgeStarts(mMesh), (std::vector<int>{1, 12, 20, 13, 32}));
    mMesh->BeginGetMeshEdgeVertices();
    // The same answers must come between the Begin and End calls as without them.
    EXPECT_EQ(EdgeStarts(mMesh), (std::vector<int>{1, 12, 20, 13, 32}));
    mMesh->EndGetMeshEdgeVertices();
    int start = 7;
    int end = 7;
    // Edge 5 is one past the last; both outputs must be overwritten with -1.
    mMesh->GetMeshEdgeVertices(5, start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}

TEST_F(ZozMeshEdgesTest, EdgeIndexQueriesAgreeWithAndWithoutTheTable)
{
    mMesh->BuildMeshEdgeArray();
    bool reversed = false;
    EXPECT_EQ(mMesh->GetMeshEdgeIndex(2, 1, reversed, -1), 1);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(mMesh->GetMeshEdgeIndex(1, 2, reversed, -1), 1);
    EXPECT_FALSE(reversed);
    reversed = true;
    EXPECT_EQ(mMesh->GetMeshEdgeIndex(0, 3, reversed, -1), -1);
    // A miss reports itself through the return value only; the flag is still true and carries no
    // meaning then.
    EXPECT_TRUE(reversed);
    // The last argument narrows the search: with 1, edge 1 is no longer found, though -1 finds it.
    // A value of 6, more than the five edges, finds nothing.
    EXPECT_EQ(mMesh->GetMeshEdgeIndex(1, 2, reversed, 1), -1);
    EXPECT_EQ(mMesh->GetMeshEdgeIndex(1, 2, reversed, 6), -1);
    EXPECT_EQ(mMesh->GetMeshEdgeIndex(-1, 2, reversed, -1), -1);

    // Polygon 1 starts with edge 1, the side it shares with polygon 0, then goes on with its own
    // edges 3 and 4. The second pass repeats the queries with the lookup table built.
    const int expected[2][3] = {{0, 1, 2}, {1, 3, 4}};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            mMesh->BeginGetMeshEdgeIndexForPolygon();
        for (int p = 0; p < 2; ++p)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(mMesh->GetMeshEdgeIndexForPolygon(p, c), expected[p][c]) << pass << p << c;
        EXPECT_EQ(mMesh->GetMeshEdgeIndexForPolygon(2, 0), -1);
        EXPECT_EQ(mMesh->GetMeshEdgeIndexForPolygon(0, 3), -1);
    }
    mMesh->EndGetMeshEdgeIndexForPolygon();
    // The argument is an edge, not a corner: edge 3 starts at corner 4, in polygon 1, while edge 5
    // does not exist.
    EXPECT_EQ(mMesh->FindPolygonIndex(3), 1);
    EXPECT_EQ(mMesh->FindPolygonIndex(5), -1);
}

// The first argument carries the corner sought, the second a start and a size. The range 3, 3
// covers corners 3 to 5, so 2 lies before it, 5 inside and 6 after it.
TEST_F(ZozMeshEdgesTest, PolygonIndexCompareOrdersRanges)
{
    const struct
    {
        int a[2];
        int b[2];
        int expected;
    } cases[] = {
        {{0, 0}, {3, 3}, -1}, {{6, 0}, {3, 3}, 1}, {{3, 0}, {3, 3}, 0}, {{5, 0}, {3, 3}, 0}, {{2, 0}, {3, 3}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZozMesh::PolygonIndexCompare(c.a, c.b), c.expected) << c.a[0];
}

// An edge can only be placed where two corners in a row of some polygon join its control points.
// The result is the edge index, -1 for a bad edge or pair, and -2 when SetMeshEdgeIndex finds the
// pair on another edge.
TEST_F(ZozMeshEdgesTest, EdgeEditsRefuseMissingPairsAndDuplicates)
{
    mMesh->BuildMeshEdgeArray();
    // No side joins 0 and 3, and the refused call must not leave an extra entry behind.
    EXPECT_EQ(mMesh->AddMeshEdgeIndex(0, 3, true), -1);
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 5);
    EXPECT_EQ(mMesh->AddMeshEdgeIndex(1, 2, true), -1);
    // The pair 2-1 already is edge 1, whichever way round it is given.
    EXPECT_EQ(mMesh->SetMeshEdgeIndex(0, 2, 1, true, -1), -2);
    EXPECT_EQ(mMesh->SetMeshEdgeIndex(5, 2, 1, true, -1), -1);
    EXPECT_EQ(mMesh->SetMeshEdgeIndex(0, 2, 9, false, -1), -1);
    mMesh->BeginAddMeshEdgeIndex();
    EXPECT_EQ(mMesh->SetMeshEdgeIndex(0, 1, 2, true, -1), -2);
    // Through the table: the corner before 3's occurrence carries 1-3.
    EXPECT_EQ(mMesh->SetMeshEdgeIndex(3, 3, 1, false, -1), 3);
    mMesh->EndAddMeshEdgeIndex();
    int start = -1;
    int end = -1;
    mMesh->GetMeshEdgeVertices(3, start, end);
    // The pair was given as 3-1, but the polygon runs from 1 to 3, and the edge reads back in that
    // direction.
    EXPECT_EQ(start * 10 + end, 13);

    mMesh->SetMeshEdgeCount(0);
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 0);
    // The result is the new edge's index; the same side a second time gives -1.
    EXPECT_EQ(mMesh->AddMeshEdgeIndexForPolygon(1, 2), 0);
    EXPECT_EQ(mMesh->AddMeshEdgeIndexForPolygon(1, 2), -1);
    EXPECT_EQ(mMesh->AddMeshEdgeIndexForPolygon(0, 0), 1);
    mMesh->SetMeshEdgeCount(-1);
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 2);
    mMesh->SetMeshEdgeCount(3);
    // The three-argument form takes edge, polygon and corner. Corner 0 of polygon 0 already
    // carries edge 1, corner 1 is free, and edge 3 is past the count of 3.
    EXPECT_FALSE(mMesh->SetMeshEdgeIndex(2, 0, 0));
    EXPECT_TRUE(mMesh->SetMeshEdgeIndex(2, 0, 1));
    EXPECT_FALSE(mMesh->SetMeshEdgeIndex(3, 0, 2));
}

// An array shrunk in place keeps its room: growing it again must not bring back the removed entries.
TEST_F(ZozMeshEdgesTest, GrowingTheEdgeCountZeroesTheNewEntries)
{
    mMesh->BuildMeshEdgeArray();
    ZozArray<int> duplicates;
    duplicates.Add(4);
    if (mMesh->GetLayerCount() == 0)
        mMesh->CreateLayer();
    ASSERT_EQ(mMesh->RemoveDuplicatedEdges(duplicates), 1);
    ASSERT_EQ(mMesh->GetMeshEdgeCount(), 4);
    mMesh->SetMeshEdgeCount(5);
    ASSERT_EQ(mMesh->GetMeshEdgeCount(), 5);
    EXPECT_EQ(mMesh->GetMeshEdgeArray()[4], 0);
    int start = -1;
    int end = -1;
    mMesh->GetMeshEdgeVertices(4, start, end);
    // Entry 4 held corner 5, the side 3-2, before its removal. Zeroed, it names corner 0 and reads
    // back as 0-1; 32 would mean that the old entry had returned.
    EXPECT_EQ(start * 10 + end, 1);
}

// The two maps are inverse to each other. Edge 1 lists both triangles, and polygon 1 lists its
// edges 1, 3 and 4 in corner order.
TEST_F(ZozMeshEdgesTest, ComponentMapsListNeighbours)
{
    mMesh->BuildMeshEdgeArray();
    ZozMesh::ComponentMap edgeToPolygon;
    ZozMesh::ComponentMap polygonToEdge;
    mMesh->BeginAddMeshEdgeIndex();
    mMesh->ComputeComponentMaps(edgeToPolygon, polygonToEdge);
    ASSERT_EQ(edgeToPolygon.GetComponentCount(), 5);
    EXPECT_EQ(edgeToPolygon.GetComponentSize(1), 2);
    EXPECT_EQ(edgeToPolygon.GetComponentElement(1, 0), 0);
    EXPECT_EQ(edgeToPolygon.GetComponentElement(1, 1), 1);
    ASSERT_EQ(polygonToEdge.GetComponentSize(1), 3);
    EXPECT_EQ(polygonToEdge.GetComponentElement(1, 0), 1);
    EXPECT_EQ(polygonToEdge.GetComponentElement(1, 1), 3);
    EXPECT_EQ(polygonToEdge.GetComponentElement(1, 2), 4);

    // The same directed pair twice: the second gets an empty range.
    mMesh->SetMeshEdgeCount(2);
    // With the duplicate check off, two edges may name the same side. The polygon is then listed
    // for the first only, so an edge with no polygon is a valid result.
    mMesh->SetMeshEdgeIndex(0, 0, 1, false, -1);
    mMesh->SetMeshEdgeIndex(1, 0, 1, false, -1);
    mMesh->ComputeComponentMaps(edgeToPolygon, polygonToEdge);
    EXPECT_EQ(edgeToPolygon.GetComponentSize(0), 1);
    EXPECT_EQ(edgeToPolygon.GetComponentSize(1), 0);
}

// The map lists corner positions for each control point, not polygons: point 1 occurs at corners 1
// and 4. Positions outside the map give null, and a map filled from a mesh without points, or from
// null, is not valid.
TEST_F(ZozMeshEdgesTest, ControlPointToVerticesMap)
{
    ZozMesh::ControlPointToVerticesMap map;
    mMesh->ComputeControlPointToVerticesMap(map);
    ASSERT_TRUE(map.Valid());
    ASSERT_EQ(map.GetCount(), 4);
    ASSERT_EQ(map[1]->GetCount(), 2);
    EXPECT_EQ((*map[1])[0], 1);
    EXPECT_EQ((*map[1])[1], 4);
    EXPECT_EQ(map[4], nullptr);
    EXPECT_EQ(map[-1], nullptr);

    ZozMesh::ControlPointToVerticesMap empty;
    ZozMesh* bare = ZozMesh::Create(mManager, "bare");
    empty.Fill(bare);
    EXPECT_FALSE(empty.Valid());
    empty.Fill(nullptr);
    EXPECT_FALSE(empty.Valid());
}

// Damaged data: corners naming points outside the mesh and edges outside every corner.
TEST_F(ZozMeshEdgesTest, DamagedIndicesNeverReadOutside)
{
    ZozMesh* mesh = MakeMesh("damaged", {ZozVector4(0, 0, 0), ZozVector4(1, 0, 0)}, {{0, 7, -3}, {1, 0}});
    mesh->BuildMeshEdgeArray();
    // The sides are 0-7, 7 to -3, -3 to 0 and 1-0; the last corner repeats 1-0 reversed. Pairs are
    // compared as plain numbers, so damaged corners still give edges.
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 4);
    // More edges than the five corners of the mesh; the two new entries are zero and name corner
    // 0.
    mesh->SetMeshEdgeCount(6);
    // Entries past the corners.
    mesh->BeginAddMeshEdgeIndex();
    mesh->EndAddMeshEdgeIndex();
    ZozMesh::ComponentMap a;
    ZozMesh::ComponentMap b;
    mesh->ComputeComponentMaps(a, b);
    mesh->BeginGetMeshEdgeIndexForPolygon();
    // The results are not compared; the calls only have to finish without reading outside the
    // arrays.
    for (int c = 0; c < 3; ++c)
        mesh->GetMeshEdgeIndexForPolygon(0, c);
    mesh->EndGetMeshEdgeIndexForPolygon();
    bool reversed = false;
    // Edge 0 does hold this pair, but 7 is not a control point of the mesh, so the query is
    // refused.
    EXPECT_EQ(mesh->GetMeshEdgeIndex(0, 7, reversed, -1), -1);
    // Edge 4 is one of the zeroed entries, so it leads to corner 0 and polygon 0.
    EXPECT_EQ(mesh->FindPolygonIndex(4), 0);
    ZozMesh::ControlPointToVerticesMap map;
    map.Fill(mesh);
    // 7 and -3 go to the last list.
    EXPECT_EQ(map[1]->GetCount(), 3);
}

} // namespace
