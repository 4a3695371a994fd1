// Normal generation: faceted and smoothed normals, mapping, damaged corners and the two normal checks.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

// Builds small meshes by hand, generates normals on them and compares the stored vectors with ones
// known from the geometry. The helpers supply a flat quad, a folded pair of triangles and a fan,
// plus a way to attach smoothing values. Many checks read through CornerNormal, which takes
// polygon and corner whatever the stored mapping; others look straight at layer 0 to pin the
// mapping itself. Smoothing has to be in place before GenerateNormals runs, and by-edge smoothing
// needs the edge array first.
typedef ZozLayerElement E;

class ZozMeshNormalsTest : public MeshTest
{
protected:
    ZozMesh* MakeSquare() { return MakeMesh("square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}); }
    // Two triangles folded along the shared edge 1-2.
    ZozMesh* MakeFolded()
    {
        return MakeMesh("folded", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {2, 1, 3}});
    }
    // A fan of three folded triangles around point 0.
    ZozMesh* MakeFan(const char* name)
    {
        return MakeMesh(name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}, {0, -1, 0.5}},
                        {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    }

    static ZozVector4 CornerNormal(const ZozMesh* mesh, int polygon, int corner)
    {
        // EXPECT_TRUE does not stop the test, so a query that fails without writing returns these
        // 9s, which no unit normal can match.
        ZozVector4 normal(9, 9, 9, 9);
        EXPECT_TRUE(mesh->GetPolygonVertexNormal(polygon, corner, normal));
        return normal;
    }

    static void AddSmoothing(ZozMesh* mesh, E::EMappingMode mapping, std::initializer_list<int> values)
    {
        // The number of values has to suit the mapping: one per polygon for eByPolygon, one per
        // mesh edge for eByEdge.
        ZozLayerElementSmoothing* smoothing = mesh->CreateElementSmoothing();
        smoothing->SetMappingMode(mapping);
        for (int value : values)
            smoothing->GetDirectArray().Add(value);
    }
};

void ExpectVector(const ZozVector4& actual, double x, double y, double z, double w)
{
    EXPECT_NEAR(actual[0], x, 1e-9);
    EXPECT_NEAR(actual[1], y, 1e-9);
    EXPECT_NEAR(actual[2], z, 1e-9);
    EXPECT_NEAR(actual[3], w, 1e-9);
}

TEST_F(ZozMeshNormalsTest, UnitSquareFacesTheViewer)
{
    ZozMesh* square = MakeSquare();
    for (bool cw : {false, true}) {
        ASSERT_TRUE(square->GenerateNormals(true, false, cw));
        const ZozLayerElementNormal* normals = square->GetLayer(0)->GetNormals();
        // Corner i uses point i: the values may stay by point.
        EXPECT_EQ(normals->GetMappingMode(), E::eByControlPoint);
        ASSERT_EQ(normals->GetDirectArray().GetCount(), 4);
        for (int i = 0; i < 4; ++i)
            ExpectVector(normals->GetDirectArray().GetAt(i), 0, 0, cw ? -1 : 1, 1);
    }
    // Kept without overwrite.
    square->GetLayer(0)->GetNormals()->GetDirectArray().SetAt(0, ZozVector4(5, 5, 5, 5));
    // Entry 0 was set to 5s by hand, so a recomputation would show. The call still reports success
    // when it keeps what is there.
    EXPECT_TRUE(square->GenerateNormals(false, false, false));
    EXPECT_EQ(square->GetLayer(0)->GetNormals()->GetDirectArray().GetAt(0)[0], 5.0);
    ZozMesh* empty = ZozMesh::Create(mManager, "empty");
    EXPECT_FALSE(empty->GenerateNormals(true));
}

TEST_F(ZozMeshNormalsTest, CornersOutOfPointOrderKeepTheirOwnNormals)
{
    // A non-planar quad whose corner i uses point i + 1: as many corners as points, but not in point order.
    ZozMesh* quad = MakeMesh("quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {{1, 2, 3, 0}});
    // Four corners over four points: equal counts cannot decide the mapping. Corner 0 uses point
    // 1, so values in corner order but marked by point would hand it entry 1, which belongs to
    // corner 1.
    ASSERT_TRUE(quad->GenerateNormals(true, false, false));
    EXPECT_EQ(quad->GetLayer(0)->GetNormals()->GetMappingMode(), E::eByPolygonVertex);
    ZozArray<ZozMesh::VertexNormalInfo> expected;
    ASSERT_TRUE(quad->ComputeNormalsPerPolygonVertex(expected));
    for (int c = 0; c < 4; ++c) {
        ZozVector4 normal = CornerNormal(quad, 0, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(normal[i], expected[c].mTotalNormal[i], 1e-9) << c;
    }
}

TEST_F(ZozMeshNormalsTest, SmoothingByPolygonAndByEdge)
{
    ZozMesh* faceted = MakeFolded();
    faceted->GenerateNormals(true);
    // Corner 1 of both triangles is point 1. Unsmoothed, the first keeps (0, 0, 1) and the second
    // (-1, -1, 1) normalised.
    EXPECT_NE(CornerNormal(faceted, 0, 1), CornerNormal(faceted, 1, 1));
    ExpectVector(CornerNormal(faceted, 0, 0), 0, 0, 1, 1);

    ZozMesh* byPolygon = MakeFolded();
    AddSmoothing(byPolygon, E::eByPolygon, {1, 1});
    byPolygon->GenerateNormals(true);
    EXPECT_EQ(CornerNormal(byPolygon, 0, 1), CornerNormal(byPolygon, 1, 1));
    EXPECT_EQ(CornerNormal(byPolygon, 0, 2), CornerNormal(byPolygon, 1, 0));
    // The area-weighted average lies between the two faces.
    ZozVector4 shared = CornerNormal(byPolygon, 0, 1);
    // The edge cross products (0, 0, 1) and (-1, -1, 1) add up to (-1, -1, 2), so z is 2 /
    // sqrt(6), about 0.816.
    EXPECT_GT(shared[2], 0.0);
    EXPECT_LT(shared[2], 1.0);

    // Edges: 0-1, 1-2, 2-0, 1-3, 3-2.
    for (int sharedValue : {0, 1}) {
        ZozMesh* byEdge = MakeFolded();
        // By-edge values are looked up by edge index, so the edges must exist first. Index 1 is
        // the fold 1-2, the one value that differs between the passes.
        byEdge->BuildMeshEdgeArray();
        AddSmoothing(byEdge, E::eByEdge, {0, sharedValue, 0, 0, 0});
        byEdge->BeginGetMeshEdgeIndexForPolygon();
        byEdge->GenerateNormals(true);
        // Generation ends the table that was active before; the queries still agree afterwards.
        EXPECT_EQ(byEdge->GetMeshEdgeIndexForPolygon(1, 0), 1);
        // Value 0 keeps the fold hard, value 1 averages across it. Corner 0 touches no second
        // triangle and stays (0, 0, 1) either way.
        EXPECT_EQ(CornerNormal(byEdge, 0, 1) == CornerNormal(byEdge, 1, 1), sharedValue == 1);
        ExpectVector(CornerNormal(byEdge, 0, 0), 0, 0, 1, 1);
    }
}

TEST_F(ZozMeshNormalsTest, ByControlPointAndTheCounterClockwiseCheck)
{
    ZozMesh* mesh = MakeMesh("loose", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    mesh->GenerateNormals(true, true, false);
    const ZozLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
    EXPECT_EQ(normals->GetMappingMode(), E::eByControlPoint);
    ExpectVector(normals->GetDirectArray().GetAt(0), 0, 0, 1, 1);
    // Used by no polygon.
    ExpectVector(normals->GetDirectArray().GetAt(3), 0, 0, 0, 1);
    EXPECT_TRUE(mesh->CheckIfVertexNormalsCCW());
    // The unused point's (0, 0, 0, 1) matches whatever the winding; without it flipped normals match nowhere.
    ZozMesh* flipped = MakeMesh("flipped", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The triangle uses all three points, so the stored (0, 0, -1) disagrees with the
    // counter-clockwise (0, 0, 1) at each of them.
    flipped->GenerateNormals(true, true, true);
    EXPECT_FALSE(flipped->CheckIfVertexNormalsCCW());
    flipped->GenerateNormals(true, true, false);
    EXPECT_TRUE(flipped->CheckIfVertexNormalsCCW());
    EXPECT_FALSE(mMesh->CheckIfVertexNormalsCCW());
}

TEST_F(ZozMeshNormalsTest, DamagedCornersGiveNeutralNormals)
{
    const bool byPoint[] = {false, true};
    for (bool flag : byPoint) {
        // Index 7 lies past the three points and -1 names none, so neither polygon has a usable
        // face normal and smoothing over both has nothing to average.
        ZozMesh* mesh = MakeMesh("damaged", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 7}, {2, -1, 0}});
        AddSmoothing(mesh, E::eByPolygon, {1, 1});
        ASSERT_TRUE(mesh->GenerateNormals(true, flag, false));
        const ZozLayerElementArrayTemplate<ZozVector4>& direct = mesh->GetLayer(0)->GetNormals()->GetDirectArray();
        // Keeps an empty array from passing the loop below without a single comparison.
        ASSERT_GT(direct.GetCount(), 0);
        for (int i = 0; i < direct.GetCount(); ++i)
            ExpectVector(direct.GetAt(i), 0, 0, 0, 1);
        EXPECT_FALSE(mesh->CheckIfVertexNormalsCCW());
    }
}

TEST_F(ZozMeshNormalsTest, ConformNormalsFollowsTheSmoothMesh)
{
    ZozMesh* smooth = MakeFan("smooth");
    AddSmoothing(smooth, E::eByPolygon, {1, 1, 1});
    smooth->GenerateNormals(true);
    // With the smoothing gone, the averaged normals alone record the smoothness, so
    // ConformNormalsTo has to work from them.
    smooth->RemoveElementSmoothing(smooth->GetElementSmoothing(0));
    ZozMesh* faceted = MakeFan("faceted");
    faceted->GenerateNormals(true);
    ASSERT_NE(CornerNormal(faceted, 0, 0), CornerNormal(faceted, 1, 0));
    ZozVector4 sharedByTwo = CornerNormal(faceted, 0, 2);

    // Same points and polygon sizes, but the last triangle runs 0, 4, 3 in place of 0, 3, 4. That
    // difference is enough to refuse, and the faceted normals stay as they were.
    ZozMesh* different = MakeMesh("different", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}, {0, -1, 0.5}},
                                  {{0, 1, 2}, {0, 2, 3}, {0, 4, 3}});
    different->GenerateNormals(true);
    EXPECT_FALSE(faceted->ConformNormalsTo(different));
    EXPECT_NE(CornerNormal(faceted, 0, 0), CornerNormal(faceted, 1, 0));
    EXPECT_FALSE(faceted->ConformNormalsTo(nullptr));

    ASSERT_TRUE(faceted->ConformNormalsTo(smooth));
    EXPECT_EQ(CornerNormal(faceted, 0, 0), CornerNormal(faceted, 1, 0));
    EXPECT_EQ(CornerNormal(faceted, 0, 0), CornerNormal(faceted, 2, 0));
    // Point 2 has two corners only: never averaged.
    EXPECT_EQ(CornerNormal(faceted, 0, 2), sharedByTwo);
}

} // namespace
