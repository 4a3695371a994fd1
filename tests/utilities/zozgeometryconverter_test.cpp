/*
 * Checks the geometry converter on small meshes built in code: triangulation with its corner
 * tables, the carrying over of edges and layer values, smoothing conversion, shape curve copying
 * and the swapping of node attributes. A test typically builds a mesh with MakeMesh or Cube, adds
 * edges or layer elements, makes a converter call and compares the raw arrays. A mesh edge is
 * stored as the index of the polygon corner it starts from, so expected edge lists have to be read
 * against the corner list. Tests that depend on edges build the edge array first, since smoothing
 * values are counted by it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace {

using namespace zudavi;
using E = ZozLayerElement;

// Each test gets its own manager and scene, so counts of objects start afresh and the tests leave
// their meshes and nodes to the manager's destruction in TearDown.
class GeometryConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    void TearDown() override { mManager->Destroy(); }

    ZozMesh* MakeMesh(int points, const std::vector<std::vector<int>>& polygons)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
        mesh->InitControlPoints(points);
        // The points lie on the parabola y = x * x, so no three are in line and a polygon that
        // takes them in rising order is convex.
        for (int i = 0; i < points; ++i)
            mesh->SetControlPointAt(ZozVector4(i, i * i, 0, 1), i);
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int c : polygon)
                mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
        return mesh;
    }

    static std::vector<int> Corners(const ZozMesh* mesh)
    {
        return std::vector<int>(mesh->GetPolygonVertices(), mesh->GetPolygonVertices() + mesh->GetPolygonVertexCount());
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

// After the first two triangles the tables do not fan from corner 0 but close in from both ends.
// For 8 corners, 0 3 7 is followed by 3 4 7 (low end up), 7 4 6 (high end down) and 4 5 6, which
// uses up the rest.
TEST(GeometryConverterTable, CornerTablesFollowTheRecurrence)
{
    struct Case
    {
        int n;
        std::vector<int> corners;
    };
    const Case cases[] = {
        {4, {0, 1, 2, 2, 3, 0}},
        {5, {0, 1, 2, 2, 3, 0, 0, 3, 4}},
        {6, {0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}},
        {7, {0, 1, 2, 2, 3, 0, 0, 3, 6, 3, 4, 6, 6, 4, 5}},
        {8, {0, 1, 2, 2, 3, 0, 0, 3, 7, 3, 4, 7, 7, 4, 6, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        // n corners give n - 2 triangles, so the table takes 3 * (n - 2) entries: 18 for n = 8.
        // Three more slots hold -7, which is no corner number, to show a write past the end.
        std::vector<int> table(size_t(3 * (c.n - 2)) + 3, -7);
        ZozGeometryConverter::ZozTriangulation(table.data(), c.n);
        EXPECT_EQ(std::vector<int>(table.begin(), table.end() - 3), c.corners) << c.n;
        // Nothing written past the table.
        EXPECT_EQ(table.back(), -7) << c.n;
    }
}

TEST_F(GeometryConverterTest, QuadSplitsWithEdgesAndDiagonal)
{
    ZozMesh* mesh = MakeMesh(4, {{0, 1, 2, 3}});
    mesh->BuildMeshEdgeArray();
    ASSERT_EQ(mesh->GetMeshEdgeCount(), 4);
    ZozGeometryConverter converter(mManager);
    ZozMesh* result = converter.TriangulateMeshInternalLegacy(mesh);
    // The legacy call answers with a new, unnamed mesh and does not convert the source in place.
    ASSERT_NE(result, mesh);
    EXPECT_STREQ(result->GetName(), "");
    EXPECT_EQ(Corners(result), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    ASSERT_EQ(result->GetMeshEdgeCount(), 5);
    const int* edges = result->GetMeshEdgeArray();
    // The old edges keep their numbers but point at new corners. The triangle corners are 0 1 2 2
    // 3 0, so edge 2-3 now starts at corner 3 and edge 3-0 at corner 4. The diagonal 2-0, starting
    // at corner 2, is appended last.
    EXPECT_EQ(std::vector<int>(edges, edges + 5), (std::vector<int>{0, 1, 3, 4, 2}));
}

TEST_F(GeometryConverterTest, MixedMeshKeepsEveryEdgeOnItsPoints)
{
    ZozMesh* mesh = MakeMesh(5, {{0, 1, 2}, {1, 3, 4, 2}});
    mesh->BuildMeshEdgeArray();
    const int edgeCount = mesh->GetMeshEdgeCount();
    // The end points are recorded in order, so an edge that kept its points but changed direction
    // would fail as well.
    std::vector<std::pair<int, int>> before;
    for (int e = 0; e < edgeCount; ++e) {
        int a, b;
        mesh->GetMeshEdgeVertices(e, a, b);
        before.emplace_back(a, b);
    }
    ZozGeometryConverter converter(mManager);
    ZozMesh* result = converter.TriangulateMeshInternalLegacy(mesh);
    ASSERT_EQ(result->GetPolygonCount(), 3);
    // The triangle and the quad share edge 1-2, which counts once; the quad's diagonal is the one
    // edge added.
    ASSERT_EQ(result->GetMeshEdgeCount(), edgeCount + 1);
    for (int e = 0; e < edgeCount; ++e) {
        int a, b;
        result->GetMeshEdgeVertices(e, a, b);
        EXPECT_EQ(std::make_pair(a, b), before[size_t(e)]) << e;
    }
}

TEST_F(GeometryConverterTest, EdgesOfShortPolygonsAreDropped)
{
    // The two-corner polygon comes first on purpose of the check: its edge 4-5 is one of the five
    // source edges, and its two corners shift the quad's. Once it is dropped, the result must be
    // numbered as if the quad stood alone.
    ZozMesh* mesh = MakeMesh(6, {{4, 5}, {0, 1, 2, 3}});
    mesh->BuildMeshEdgeArray();
    ASSERT_EQ(mesh->GetMeshEdgeCount(), 5);
    ZozGeometryConverter converter(mManager);
    ZozMesh* result = converter.TriangulateMeshInternalLegacy(mesh);
    ASSERT_EQ(result->GetPolygonCount(), 2);
    // The four quad edges and the diagonal; none lands on corner 0 for the two-corner polygon.
    ASSERT_EQ(result->GetMeshEdgeCount(), 5);
    const int* edges = result->GetMeshEdgeArray();
    EXPECT_EQ(std::vector<int>(edges, edges + 5), (std::vector<int>{0, 1, 3, 4, 2}));
}

TEST_F(GeometryConverterTest, LargePolygonsUseTheTableOrder)
{
    // The only polygon lists the points as 0 to n - 1, so a corner number equals its point number
    // and the result can be compared directly with the table. For 173 corners that is 171
    // triangles and 513 entries.
    for (int n : {7, 8, 172, 173}) {
        std::vector<int> polygon;
        for (int i = 0; i < n; ++i)
            polygon.push_back(i);
        ZozMesh* mesh = MakeMesh(n, {polygon});
        ZozGeometryConverter converter(mManager);
        ZozMesh* result = converter.TriangulateMeshInternalLegacy(mesh);
        ASSERT_EQ(result->GetPolygonCount(), n - 2) << n;
        std::vector<int> table(size_t(3 * (n - 2)));
        ZozGeometryConverter::ZozTriangulation(table.data(), n);
        EXPECT_EQ(Corners(result), table) << n;
    }
}

TEST_F(GeometryConverterTest, LayerValuesFollowTheTriangles)
{
    ZozMesh* mesh = MakeMesh(5, {{0, 1, 2, 3}, {1, 4, 2}});
    mesh->InitMaterialIndices(E::eByPolygon);
    ZozLayerElementArrayTemplate<int>* materials = nullptr;
    ASSERT_TRUE(mesh->GetMaterialIndices(&materials));
    // One value per polygon: the quad's 5 has to be repeated for both of its triangles, while the
    // triangle keeps 7 once.
    materials->SetAt(0, 5);
    materials->SetAt(1, 7);
    ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    uvs->SetMappingMode(E::eByPolygonVertex);
    uvs->SetReferenceMode(E::eIndexToDirect);
    for (int i = 0; i < 7; ++i) {
        uvs->GetDirectArray().Add(ZozVector2(i, 0));
        // Indices run from 10 to 16, so a copied index cannot be mistaken for a corner number.
        uvs->GetIndexArray().Add(10 + i);
    }
    ZozGeometryConverter converter(mManager);
    ZozMesh* result = converter.TriangulateMeshInternalLegacy(mesh);
    ASSERT_EQ(result->GetPolygonCount(), 3);
    ZozLayerElementArrayTemplate<int>* out = nullptr;
    ASSERT_TRUE(result->GetMaterialIndices(&out));
    ASSERT_EQ(out->GetCount(), 3);
    EXPECT_EQ(out->GetAt(0), 5);
    EXPECT_EQ(out->GetAt(1), 5);
    EXPECT_EQ(out->GetAt(2), 7);
    ZozLayerElementUV* uvOut = result->GetElementUV(0);
    ASSERT_NE(uvOut, nullptr);
    std::vector<int> indices;
    for (int i = 0; i < uvOut->GetIndexArray().GetCount(); ++i)
        indices.push_back(uvOut->GetIndexArray().GetAt(i));
    // The quad's corners 0 1 2 2 3 0 pick 10 11 12 12 13 10; the triangle's three follow
    // unchanged. The index values are carried over, not rebuilt.
    EXPECT_EQ(indices, (std::vector<int>{10, 11, 12, 12, 13, 10, 14, 15, 16}));
}

TEST_F(GeometryConverterTest, TriangulateRefusesRepeatedPointsAndKeepsTriangles)
{
    ZozGeometryConverter converter(mManager);
    ZozMesh* triangles = MakeMesh(3, {{0, 1, 2}});
    // A mesh of triangles alone is handed back as it is, so a caller must not assume that the
    // result is a new object.
    EXPECT_EQ(converter.Triangulate(triangles, true, true), triangles);
    ZozMesh* repeated = MakeMesh(4, {{0, 1, 2, 1}});
    EXPECT_EQ(converter.Triangulate(repeated, true, true), nullptr);
    EXPECT_EQ(repeated->GetPolygonCount(), 1);
    // The cast picks the overload for attributes; a bare nullptr would fit the one that takes a
    // scene too.
    EXPECT_EQ(converter.Triangulate(static_cast<ZozNodeAttribute*>(nullptr), true, true), nullptr);
}

TEST_F(GeometryConverterTest, TriangulationBeyondTheIntRangeAnswersNull)
{
    // Damaged records (as a lenient read leaves them) claim polygons of 2^30 corners: their triangles cannot be
    // counted in an int, so nothing is made and the node keeps its mesh.
    ZozNode* node = ZozNode::Create(mScene, "node");
    mScene->GetRootNode()->AddChild(node);
    ZozMesh* mesh = MakeMesh(4, {{0, 1, 2, 3}});
    ZozMesh::PolygonDef* huge = mesh->AppendPolygons(2);
    ASSERT_NE(huge, nullptr);
    // Each of these polygons would give 2^30 - 2 triangles, whose 3 * (2^30 - 2) corners already
    // exceed 2^31 - 1. The definitions are written directly because no such corner list exists in
    // the mesh.
    huge[0] = huge[1] = ZozMesh::PolygonDef{0, 1 << 30, -1};
    node->SetNodeAttribute(mesh);
    // Taken just before the calls: an equal count afterwards shows that a refused conversion
    // leaves no half-made mesh behind in the manager.
    const int objects = mManager->GetObjectCount();
    ZozGeometryConverter converter(mManager);
    for (bool replace : {true, false}) {
        EXPECT_EQ(converter.Triangulate(mesh, replace, true), nullptr) << replace;
        EXPECT_EQ(node->GetNodeAttribute(), mesh);
        EXPECT_EQ(node->GetNodeAttributeCount(), 1);
        EXPECT_EQ(mManager->GetObjectCount(), objects);
        // The quad plus the two appended definitions: the source is not altered by the refusal
        // either.
        EXPECT_EQ(mesh->GetPolygonCount(), 3);
    }
}

TEST_F(GeometryConverterTest, TriangulateRewiresNodes)
{
    ZozGeometryConverter converter(mManager);
    for (bool replace : {true, false}) {
        // A fresh node and mesh for each pass, since the first pass has already rewired its own.
        ZozNode* node = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(node);
        ZozMesh* mesh = MakeMesh(4, {{0, 1, 2, 3}});
        node->SetNodeAttribute(mesh);
        auto* result = static_cast<ZozMesh*>(converter.Triangulate(mesh, replace, true));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(node->GetNodeAttribute(), result);
        // With replace the new mesh takes the old one's place. Without it the old mesh stays on
        // the node as a second attribute, yet the new one still becomes the current attribute.
        EXPECT_EQ(node->GetNodeAttributeCount(), replace ? 1 : 2);
        const ZozMesh::PreTriangulationRecord* record = result->GetPreTriangulationRecord();
        ASSERT_NE(record, nullptr);
        // The record describes the mesh before the split: the quad's 4 corners, not the 6 of its
        // two triangles. Reset discards it together with the contents.
        EXPECT_EQ(record->mPolygonVertices.GetCount(), 4);
        EXPECT_EQ(record->mControlPointCount, 4);
        result->Reset();
        EXPECT_EQ(result->GetPreTriangulationRecord(), nullptr);
    }
}

TEST_F(GeometryConverterTest, DirectMaterialListComesBackIndexed)
{
    ZozMesh* mesh = MakeMesh(4, {{0, 1, 2, 3}});
    ZozLayerElementMaterial* materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(E::eByPolygon);
    materials->SetReferenceMode(E::eDirect);
    // A second layer already indexed: the conversion leaves it alone, and so must its undoing.
    ZozLayerElementMaterial* indexed = ZozLayerElementMaterial::Create(mesh, "");
    indexed->SetMappingMode(E::eByPolygon);
    indexed->SetReferenceMode(E::eIndexToDirect);
    indexed->GetIndexArray().Add(7);
    // The indexed element goes into a new layer, so the direct one is still what
    // GetElementMaterial(0) returns.
    mesh->GetLayer(mesh->CreateLayer())->SetMaterials(indexed);
    ZozGeometryConverter converter(mManager);
    ZozMesh* result = converter.TriangulateMeshInternalLegacy(mesh);
    // The source must come back exactly as it was, direct and with an empty index array, although
    // the result is indexed.
    EXPECT_EQ(mesh->GetElementMaterial(0)->GetReferenceMode(), E::eDirect);
    EXPECT_EQ(mesh->GetElementMaterial(0)->GetIndexArray().GetCount(), 0);
    ASSERT_EQ(indexed->GetReferenceMode(), E::eIndexToDirect);
    ASSERT_EQ(indexed->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(indexed->GetIndexArray().GetAt(0), 7);
    ZozLayerElementMaterial* out = result->GetElementMaterial(0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetReferenceMode(), E::eIndexToDirect);
    // One index per triangle. Both refer to entry 0, because the quad was polygon 0 and used the
    // first direct material.
    ASSERT_EQ(out->GetIndexArray().GetCount(), 2);
    EXPECT_EQ(out->GetIndexArray().GetAt(1), 0);
}

// A cube: 8 points, 6 quads.
ZozMesh* Cube(ZozScene* scene)
{
    ZozMesh* mesh = ZozMesh::Create(scene, "cube");
    mesh->InitControlPoints(8);
    // The faces are wound alike, so the two faces at an edge walk it in opposite directions. No
    // positions are set: the smoothing tests that use the cube rely on its connections alone.
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& face : faces) {
        mesh->BeginPolygon();
        for (int c : face)
            mesh->AddPolygon(c);
        mesh->EndPolygon();
    }
    mesh->BuildMeshEdgeArray();
    return mesh;
}

// Adds one value per mesh edge, so the edge array has to be built beforehand; without edges the
// element would stay empty. 1 stands for a smooth edge and 0 for a hard one.
ZozLayerElementSmoothing* EdgeSmoothing(ZozMesh* mesh, int value)
{
    ZozLayerElementSmoothing* smoothing = mesh->CreateElementSmoothing();
    smoothing->SetMappingMode(E::eByEdge);
    smoothing->SetReferenceMode(E::eDirect);
    for (int e = 0; e < mesh->GetMeshEdgeCount(); ++e)
        smoothing->GetDirectArray().Add(value);
    return smoothing;
}

std::vector<int> Values(ZozLayerElementSmoothing* smoothing)
{
    std::vector<int> values;
    for (int i = 0; i < smoothing->GetDirectArray().GetCount(); ++i)
        values.push_back(smoothing->GetDirectArray().GetAt(i));
    return values;
}

TEST_F(GeometryConverterTest, CubeSmoothingToGroupsAndBack)
{
    ZozGeometryConverter converter(mManager);
    // All edges hard: no polygon joins another, each mask is 0 and no edge turns smooth on the way
    // back. All edges smooth: the six faces form one region with bit 1, and faces that share a bit
    // give a smooth edge again.
    for (int value : {0, 1}) {
        ZozMesh* cube = Cube(mScene);
        ZozLayerElementSmoothing* smoothing = EdgeSmoothing(cube, value);
        ASSERT_TRUE(converter.ComputePolygonSmoothingFromEdgeSmoothing(cube, 0));
        // The conversion rewrites the same element in place, so the pointer fetched before the
        // call shows the new mapping and values.
        EXPECT_EQ(smoothing->GetMappingMode(), E::eByPolygon);
        EXPECT_EQ(Values(smoothing), std::vector<int>(6, value));
        ASSERT_TRUE(converter.ComputeEdgeSmoothingFromPolygonSmoothing(cube, 0));
        EXPECT_EQ(smoothing->GetMappingMode(), E::eByEdge);
        EXPECT_EQ(Values(smoothing), std::vector<int>(size_t(cube->GetMeshEdgeCount()), value));
    }
}

TEST_F(GeometryConverterTest, SeparatedRegionsTakeDistinctBits)
{
    // A strip of four quads; edges between 0|1 and 2|3 smooth, 1|2 hard: two regions, bits 1 and 2.
    ZozMesh* strip = MakeMesh(10, {{0, 1, 6, 5}, {1, 2, 7, 6}, {2, 3, 8, 7}, {3, 4, 9, 8}});
    strip->BuildMeshEdgeArray();
    ZozLayerElementSmoothing* smoothing = EdgeSmoothing(strip, 0);
    // GetMeshEdgeIndex requires this output argument; the direction it reports does not matter for
    // setting a value.
    bool reversed = false;
    smoothing->GetDirectArray().SetAt(strip->GetMeshEdgeIndex(1, 6, reversed), 1);
    smoothing->GetDirectArray().SetAt(strip->GetMeshEdgeIndex(3, 8, reversed), 1);
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.ComputePolygonSmoothingFromEdgeSmoothing(strip, 0));
    // The regions touch across the hard edge 2-7. With the same bit that edge would read as
    // smooth, so the second region takes the next one.
    EXPECT_EQ(Values(smoothing), (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(GeometryConverterTest, ThirtyThreeTouchingRegionsRunOutOfBits)
{
    // Region i is a many-cornered polygon and a triangle joined by one smooth edge; every two regions share a hard
    // edge, so each region needs a bit none of the others has. 32 regions fit; a 33rd has no bit left.
    for (const int regions : {32, 33}) {
        std::vector<std::vector<int>> polygons;
        // Points 0 to 3 * regions - 1 belong to the regions, three each; after them come two
        // points for each pair of regions.
        const int pairBase = 3 * regions;
        auto pairPoint = [&](int i, int j, int end) {
            int pair = 0; // index of (min, max) among the pairs in row order
            const int a = std::min(i, j), b = std::max(i, j);
            // Counts the pairs in the rows before a. With 32 regions, pair (1, 3) has index 31 + 1
            // = 32, so its points are 96 + 64 = 160 and 161.
            for (int r = 0; r < a; ++r)
                pair += regions - 1 - r;
            pair += b - a - 1;
            return pairBase + 2 * pair + end;
        };
        for (int i = 0; i < regions; ++i) {
            std::vector<int> big = {3 * i, 3 * i + 1};
            for (int j = 0; j < regions; ++j) {
                if (j == i)
                    continue;
                // The lower region walks the pair's edge one way, the higher one back.
                big.push_back(pairPoint(i, j, i < j ? 0 : 1));
                big.push_back(pairPoint(i, j, i < j ? 1 : 0));
            }
            polygons.push_back(big);
            // The triangle walks the edge between 3i and 3i + 1 backwards, which makes it the edge
            // shared with the big polygon, the only one set smooth below.
            polygons.push_back({3 * i + 1, 3 * i, 3 * i + 2});
        }
        // There are regions * (regions - 1) / 2 pairs with two points each: 96 + 992 = 1088 points
        // for 32 regions.
        ZozMesh* mesh = MakeMesh(pairBase + regions * (regions - 1), polygons);
        mesh->BuildMeshEdgeArray();
        ZozLayerElementSmoothing* smoothing = EdgeSmoothing(mesh, 0);
        bool reversed = false;
        for (int i = 0; i < regions; ++i)
            smoothing->GetDirectArray().SetAt(mesh->GetMeshEdgeIndex(3 * i, 3 * i + 1, reversed), 1);
        const std::vector<int> before = Values(smoothing);
        ZozGeometryConverter converter(mManager);
        if (regions == 32) {
            ASSERT_TRUE(converter.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
            const std::vector<int> masks = Values(smoothing);
            ASSERT_EQ(masks.size(), size_t(2 * regions));
            for (int i = 0; i < regions; ++i) {
                // Polygons were pushed as big one, triangle, big one, and so on, so region i owns
                // entries 2i and 2i + 1. The cast to unsigned is needed for region 31, whose bit
                // makes the int negative.
                EXPECT_EQ(uint32_t(masks[size_t(2 * i)]), 1u << i) << i;
                EXPECT_EQ(masks[size_t(2 * i + 1)], masks[size_t(2 * i)]) << i;
            }
        } else {
            EXPECT_FALSE(converter.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
            // The failure shows only at the last region, after bits were found for 32 others, so
            // this also checks that nothing is written back before success is certain.
            EXPECT_EQ(smoothing->GetMappingMode(), E::eByEdge);
            EXPECT_EQ(Values(smoothing), before);
        }
    }
}

TEST_F(GeometryConverterTest, WrongSizedSmoothingIsRefused)
{
    ZozMesh* cube = Cube(mScene);
    ZozLayerElementSmoothing* smoothing = EdgeSmoothing(cube, 1);
    // The cube has 12 edges; with 11 values left, the last edge would have none. The count must be
    // checked before the element is changed.
    smoothing->GetDirectArray().RemoveLast();
    ZozGeometryConverter converter(mManager);
    EXPECT_FALSE(converter.ComputePolygonSmoothingFromEdgeSmoothing(cube, 0));
    EXPECT_EQ(smoothing->GetMappingMode(), E::eByEdge);
}

TEST_F(GeometryConverterTest, EdgeSmoothingFromNormals)
{
    struct Case
    {
        double offset;
        int shared;
    };
    // The two offsets lie on either side of the tolerance: normals differing by 1e-7 count as
    // equal and give a smooth edge, a difference of 1e-5 makes it hard.
    for (const Case& c : {Case{1.0e-7, 1}, Case{1.0e-5, 0}}) {
        ZozMesh* mesh = MakeMesh(4, {{0, 1, 2}, {2, 1, 3}});
        mesh->BuildMeshEdgeArray();
        ZozLayerElementNormal* normals = mesh->CreateElementNormal();
        normals->SetMappingMode(E::eByPolygonVertex);
        normals->SetReferenceMode(E::eDirect);
        // Corners 0 to 2 belong to the first triangle and 3 to 5 to the second, so each triangle
        // has one normal throughout.
        for (int i = 0; i < 6; ++i)
            normals->GetDirectArray().Add(ZozVector4(0, 0, i < 3 ? 1 : 1 + c.offset, 0));
        ZozGeometryConverter converter(mManager);
        ASSERT_TRUE(converter.ComputeEdgeSmoothingFromNormals(mesh));
        ZozLayerElementSmoothing* smoothing = mesh->GetElementSmoothing(0);
        ASSERT_NE(smoothing, nullptr);
        bool reversed = false;
        const int shared = mesh->GetMeshEdgeIndex(1, 2, reversed);
        std::vector<int> values = Values(smoothing);
        ASSERT_EQ(int(values.size()), mesh->GetMeshEdgeCount());
        // The border edges have a polygon on one side only and stay 0 in both cases, even where
        // the normals agree.
        for (int e = 0; e < int(values.size()); ++e)
            EXPECT_EQ(values[size_t(e)], e == shared ? c.shared : 0) << e;
    }
}

TEST_F(GeometryConverterTest, EdgeOfThreePolygonsIsHard)
{
    // Edge 0-1 lies in three polygons. The normals below are all equal, so nothing but the number
    // of polygons can make it hard.
    ZozMesh* mesh = MakeMesh(5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    mesh->BuildMeshEdgeArray();
    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(E::eByPolygonVertex);
    for (int i = 0; i < 9; ++i)
        normals->GetDirectArray().Add(ZozVector4(0, 0, 1, 0));
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.ComputeEdgeSmoothingFromNormals(mesh));
    EXPECT_EQ(Values(mesh->GetElementSmoothing(0)), std::vector<int>(size_t(mesh->GetMeshEdgeCount()), 0));
}

// One blend shape of two channels on the geometry; channel 0 keyed at one second on each layer given.
void AddKeyedChannels(ZozGeometry* geometry, const std::vector<ZozAnimLayer*>& layers)
{
    ZozBlendShape* blendShape = ZozBlendShape::Create(geometry->GetScene(), "blend");
    blendShape->AddBlendShapeChannel(ZozBlendShapeChannel::Create(geometry->GetScene(), "first"));
    blendShape->AddBlendShapeChannel(ZozBlendShapeChannel::Create(geometry->GetScene(), "second"));
    geometry->AddDeformer(blendShape);
    // The value doubles from layer to layer, 30 and then 60, so a curve copied to the wrong layer
    // is noticed.
    float value = 30.0f;
    for (ZozAnimLayer* layer : layers) {
        ZozAnimCurve* curve = geometry->GetShapeChannel(0, 0, layer, true);
        ZozTime time;
        time.SetSecondDouble(1.0);
        curve->KeySet(curve->KeyAdd(time), time, value, ZozAnimCurveDef::eInterpolationLinear);
        value *= 2.0f;
    }
    // The second channel has no curve, just this percentage, which covers the other way a weight
    // can be stored.
    blendShape->GetBlendShapeChannel(1)->DeformPercent.Set(42.0);
}

TEST_F(GeometryConverterTest, ShapeCurvesCopyPerLayerAndPercentsOtherwise)
{
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "take");
    ZozAnimLayer* base = ZozAnimLayer::Create(stack, "base");
    ZozAnimLayer* extra = ZozAnimLayer::Create(stack, "extra");
    ZozMesh* source = MakeMesh(4, {{0, 1, 2, 3}});
    AddKeyedChannels(source, {base, extra});
    ZozMesh* destination = MakeMesh(4, {{0, 1, 2}});
    AddKeyedChannels(destination, {});
    // Overwrites the 42 that AddKeyedChannels has just set; otherwise the check for 42 after the
    // copy would pass without any copying.
    destination->SetDefaultShape(0, 1, 0.0);
    CopyShapeCurves(mScene, source, destination);
    for (auto [layer, value] : {std::pair<ZozAnimLayer*, float>{base, 30.0f}, {extra, 60.0f}}) {
        // The last argument is false so that a lookup does not create the curve it is looking for.
        ZozAnimCurve* curve = destination->GetShapeChannel(0, 0, layer, false);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 1);
        EXPECT_EQ(curve->KeyGetValue(0), value);
        EXPECT_EQ(destination->GetShapeChannel(0, 1, layer, false), nullptr);
    }
    EXPECT_EQ(destination->GetDefaultShape(0, 1), 42.0);

    // Taking the shapes down: the curves go when asked and are used nowhere else, else they stay, loose.
    const ZozCriteria curves = ZozCriteria::ObjectType(ZozAnimCurve::ClassId);
    const int before = mScene->mRootProperty.GetSrcObjectCount(curves);
    // Fetched before the shapes are destroyed, as the channel that leads to the curve is gone
    // afterwards. Reading it later is valid because false leaves the curves alive.
    ZozAnimCurve* kept = source->GetShapeChannel(0, 0, base, false);
    DestroyShapes(source, false);
    EXPECT_EQ(source->GetDeformerCount(ZozDeformer::eBlendShape), 0);
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount(curves), before);
    EXPECT_EQ(kept->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(ZozAnimCurveNode::ClassId)), 0);
    DestroyShapes(destination, true);
    EXPECT_EQ(destination->GetDeformerCount(ZozDeformer::eBlendShape), 0);
    // The destination had one keyed channel on two layers, hence two curves fewer; the source's
    // curves, left loose above, remain.
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount(curves), before - 2);
}

TEST_F(GeometryConverterTest, SharedAttributeIsReplacedOnEveryNode)
{
    ZozMesh* old = MakeMesh(3, {{0, 1, 2}});
    std::vector<ZozNode*> nodes;
    for (const char* name : {"a", "b", "c"}) {
        nodes.push_back(ZozNode::Create(mScene, name));
        nodes.back()->SetNodeAttribute(old);
    }
    ZozMesh* replacement = MakeMesh(3, {{0, 1, 2}});
    ZozGeometryConverter converter(mManager);
    // The call names one node only, but the old mesh is shared, so the other two must change as
    // well. The count of one mesh at the end shows that the old one is gone from the scene.
    converter.ReplaceNodeAttribute(nodes[1], replacement);
    for (ZozNode* node : nodes)
        EXPECT_EQ(node->GetMesh(), replacement);
    const ZozCriteria meshes = ZozCriteria::ObjectType(ZozMesh::ClassId);
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount(meshes), 1);
}

TEST_F(GeometryConverterTest, SceneTriangulationServesMeshesAndSurfaces)
{
    ZozNode* quadNode = ZozNode::Create(mScene, "quad");
    quadNode->SetNodeAttribute(MakeMesh(4, {{0, 1, 2, 3}}));
    ZozNode* patchNode = ZozNode::Create(mScene, "patch");
    ZozPatch* patch = ZozPatch::Create(mScene, "patch");
    // Two by two points with linear curves and a step of 1 make a single quad, so the patch ends
    // up with the same two triangles as the mesh.
    patch->InitControlPoints(2, ZozPatch::eLinear, 2, ZozPatch::eLinear);
    patch->SetStep(1, 1);
    for (int i = 0; i < 4; ++i)
        patch->GetControlPoints()[i] = ZozVector4(i % 2, i / 2, 0, 1);
    patchNode->SetNodeAttribute(patch);
    mScene->GetRootNode()->AddChild(quadNode);
    mScene->GetRootNode()->AddChild(patchNode);
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.Triangulate(mScene, true, true));
    for (ZozNode* node : {quadNode, patchNode}) {
        ASSERT_NE(node->GetMesh(), nullptr) << node->GetName();
        EXPECT_TRUE(node->GetMesh()->IsTriangleMesh());
        EXPECT_EQ(node->GetMesh()->GetPolygonCount(), 2);
        EXPECT_EQ(node->GetNodeAttributeCount(), 1);
    }
}

TEST_F(GeometryConverterTest, ComponentMapsMatchTheMesh)
{
    // A closed cube, a fan with an edge of three polygons, repeated and reversed polygons, short polygons; a
    // point starting more edges than a short scan takes; edge arrays set by hand: cut short (sides without an
    // edge), one edge twice, edges starting on the other polygon's corner.
    using Polygons = std::vector<std::vector<int>>;
    const Polygons cube = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // Point 0 starts an edge in each of the 40 triangles. The last one is {0, 40, 41}, which is
    // why the meshes below are given 42 points.
    Polygons wideFan;
    for (int i = 1; i <= 40; ++i)
        wideFan.push_back({0, i, i + 1});
    const Polygons strip = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    // The hand-set lists name corners. In the strip, corner 7 runs from point 4 to 1, the second
    // quad's side of the edge that the first quad walks from corner 1.
    const struct
    {
        Polygons mPolygons;
        std::vector<int> mEdges; // empty: the mesh builds its own
    } cases[] = {
        {cube, {}},
        {{{0, 1, 2}, {0, 1, 3}, {1, 0, 4}, {2, 1, 5, 6}}, {}},
        {{{0, 1, 2}, {0, 1, 2}, {2, 1, 0}, {3}, {4, 5}, {0, 3, 0, 4}}, {}},
        {wideFan, {}},
        {cube, {0, 1, 2, 3, 9}},
        {cube, {0, 1, 2, 3, 4, 0, 5}},
        {strip, {7, 0, 1, 3, 4, 5, 6}},
    };
    for (const auto& one : cases) {
        ZozMesh* mesh = MakeMesh(42, one.mPolygons);
        if (one.mEdges.empty()) {
            mesh->BuildMeshEdgeArray();
        } else {
            // The count has to be set first, as it sizes the array that std::copy then writes
            // through a raw pointer.
            mesh->SetMeshEdgeCount(int(one.mEdges.size()));
            std::copy(one.mEdges.begin(), one.mEdges.end(), mesh->GetMeshEdgeArray());
        }
        ZozConverterComponentMaps maps;
        ZozComputeConverterComponentMaps(*mesh, maps);
        ZozMesh::ComponentMap edgeMap, polygonMap;
        // The mesh's own maps serve as the reference; the converter's version has to match them
        // entry for entry, order included.
        mesh->ComputeComponentMaps(edgeMap, polygonMap);
        auto range = [](const ZozArray<int>& array, int count) {
            return std::vector<int>(array.GetArray(), array.GetArray() + count);
        };
        // The offsets are asserted before the data, because their last entry is the number of data
        // entries in use and bounds the raw read from the reference array.
        ASSERT_EQ(maps.mEdgeOffsets, range(edgeMap.mOffsets, edgeMap.mOffsets.GetCount()));
        EXPECT_EQ(maps.mEdgePolygons, range(edgeMap.mData, maps.mEdgeOffsets.back()));
        ASSERT_EQ(maps.mPolygonOffsets, range(polygonMap.mOffsets, polygonMap.mOffsets.GetCount()));
        EXPECT_EQ(maps.mPolygonEdges, range(polygonMap.mData, maps.mPolygonOffsets.back()));
    }
}

} // namespace
