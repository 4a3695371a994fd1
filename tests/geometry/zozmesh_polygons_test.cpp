// Polygon queries, lifecycle and the subdivision settings of the mesh.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

typedef ZozLayerElement E;
typedef MeshTest ZozMeshPolygonTest;

// The fixture mesh has triangles 0-1-2 and 2-1-3 sharing the side 1-2. A polygon is a start and a
// size over one flat corner array, so corner 2 of polygon 1 is entry 3 + 2 = 5, which holds
// control point 3.
TEST_F(ZozMeshPolygonTest, QueriesOfTheTwoTriangles)
{
    EXPECT_EQ(mMesh->GetPolygonCount(), 2);
    EXPECT_EQ(mMesh->GetPolygonVertexCount(), 6);
    EXPECT_TRUE(mMesh->IsTriangleMesh());
    const int expected[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mMesh->GetPolygonVertices()[i], expected[i]) << i;
    EXPECT_EQ(mMesh->GetPolygonVertexIndex(1), 3);
    const struct
    {
        int polygon;
        int size;
        int start;
        int group;
    } cases[] = {{0, 3, 0, -1}, {1, 3, 3, -1}, {2, -1, -1, -1}, {-1, -1, -1, -1}};
    // A group of -1 is returned both for a polygon without a group and for one that does not
    // exist. Only size and start tell the two apart.
    for (const auto& c : cases) {
        EXPECT_EQ(mMesh->GetPolygonSize(c.polygon), c.size) << c.polygon;
        EXPECT_EQ(mMesh->GetPolygonVertexIndex(c.polygon), c.start) << c.polygon;
        EXPECT_EQ(mMesh->GetPolygonGroup(c.polygon), c.group) << c.polygon;
    }
    EXPECT_EQ(mMesh->GetPolygonVertex(1, 2), 3);
    EXPECT_EQ(mMesh->GetPolygonVertex(1, 3), -1);
    EXPECT_EQ(mMesh->GetPolygonVertex(1, -1), -1);

    // Values at or past the count, negative ones too, become count - 1; corners outside the array give -1.
    mMesh->BeginPolygon(-1, -1, 4);
    // AddPolygon stores the values unchecked: corner 6 holds -5 and corner 7 holds 9. The limit is
    // applied when GetIndex reads them, with the count passed by the caller.
    mMesh->AddPolygon(-5);
    mMesh->AddPolygon(9);
    EXPECT_EQ(mMesh->GetIndex(6, 4), 3);
    EXPECT_EQ(mMesh->GetIndex(7, 4), 3);
    EXPECT_EQ(mMesh->GetIndex(5, 4), 3);
    EXPECT_EQ(mMesh->GetIndex(1, 4), 1);
    EXPECT_EQ(mMesh->GetIndex(8, 4), -1);
    EXPECT_EQ(mMesh->GetIndex(-1, 4), -1);
    EXPECT_EQ(mMesh->GetPolygonGroup(2), 4);
    // The polygon just added has two corners, and one such polygon is enough to make the answer
    // false.
    EXPECT_FALSE(mMesh->IsTriangleMesh());
}

// Bulk filling takes two steps: append corners and write them through the returned pointer, then
// append polygon records that refer to them. The caller has to keep the start and size of a record
// in line with the corners.
TEST_F(ZozMeshPolygonTest, BulkCornersAndPolygonsFollowThePresentOnes)
{
    int* corners = mMesh->AppendPolygonVertices(3);
    ASSERT_NE(corners, nullptr);
    EXPECT_EQ(mMesh->GetPolygonVertexCount(), 9);
    // Appended corners start at zero, so an entry left unwritten would name control point 0.
    EXPECT_EQ(corners[0], 0);
    corners[0] = 3;
    corners[1] = 2;
    corners[2] = 0;
    ZozMesh::PolygonDef* defs = mMesh->AppendPolygons(1);
    ASSERT_NE(defs, nullptr);
    *defs = ZozMesh::PolygonDef{6, 3, -1};
    // The record starts at corner 6 and spans 3 corners, so corner 1 of polygon 2 is entry 7,
    // written above as 2. Polygon 1 still reads its old corners.
    EXPECT_EQ(mMesh->GetPolygonCount(), 3);
    EXPECT_EQ(mMesh->GetPolygonVertex(2, 1), 2);
    EXPECT_EQ(mMesh->GetPolygonVertex(1, 2), 3);

    // A refused array goes again; nothing for a count below one.
    ASSERT_NE(mMesh->AppendPolygonVertices(4), nullptr);
    // The count goes from 13 back to 9, taking off exactly the corners just appended and no
    // polygon record.
    mMesh->RemoveLastPolygonVertices(4);
    EXPECT_EQ(mMesh->GetPolygonVertexCount(), 9);
    EXPECT_EQ(mMesh->AppendPolygonVertices(0), nullptr);
    EXPECT_EQ(mMesh->AppendPolygons(-1), nullptr);
    EXPECT_EQ(mMesh->GetPolygonCount(), 3);
}

TEST_F(ZozMeshPolygonTest, AnEmptyMesh)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "empty");
    // With no polygon to contradict it, the answer is true, so callers must check the polygon
    // count separately.
    EXPECT_TRUE(mesh->IsTriangleMesh());
    EXPECT_EQ(mesh->GetPolygonVertices(), nullptr);
    EXPECT_EQ(mesh->GetPolygonSize(0), -1);
    EXPECT_EQ(mesh->GetPolygonGroup(0), -1);
    // No polygon has been begun, so the corner is dropped, and its UV index does not create a
    // layer either.
    mesh->AddPolygon(3, 0);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    // Reserving makes room only; the counts do not change.
    mesh->ReservePolygonCount(10);
    mesh->ReservePolygonVertexCount(30);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
}

// Whether layer 0 gets a material or texture element is decided at polygon 0. A mesh whose first
// polygon passes -1 for both gets none from later polygons, whatever indices they pass.
TEST_F(ZozMeshPolygonTest, MaterialAndTextureElementsComeOnlyWithTheFirstPolygon)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "first");
    mesh->BeginPolygon(-1, -1, -1, true);
    // Layer 0 itself exists after the first polygon; only its elements are absent.
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
    mesh->BeginPolygon(5, 2, -1, true);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures(E::eTextureDiffuse), nullptr);

    ZozMesh* textured = ZozMesh::Create(mManager, "textured");
    textured->BeginPolygon(5, 2, 7, true);
    ZozLayerElementMaterial* materials = textured->GetLayer(0)->GetMaterials();
    ZozLayerElementTexture* textures = textured->GetLayer(0)->GetTextures(E::eTextureDiffuse);
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(textures, nullptr);
    EXPECT_STREQ(materials->GetName(), "");
    // The new element has mapping mode eNone, and while that holds no index is recorded. The
    // mapping has to be set before later polygons can store one.
    EXPECT_EQ(materials->GetMappingMode(), E::eNone);
    textures->SetMappingMode(E::eByPolygon);
    // With false as the last argument the texture index 3 is not recorded, although the element is
    // mapped by polygon by now.
    textured->BeginPolygon(-1, 3, -1, false);
    EXPECT_EQ(textures->GetIndexArray().GetCount(), 0);
    textured->BeginPolygon(-1, 3, -1, true);
    // This is the third polygon, so its index goes to entry 2 and the array grows from 0 to 3
    // entries, covering the two polygons that recorded nothing.
    ASSERT_EQ(textures->GetIndexArray().GetCount(), 3);
    EXPECT_EQ(textures->GetIndexArray().GetAt(2), 3);

    // The extended form reads one texture index per channel type.
    int perChannel[E::eTypeCount] = {};
    // The initialiser leaves zeros, but -1 is the value for no texture. Only the bump entry is
    // then given an index, so only a bump element may appear.
    for (int& value : perChannel)
        value = -1;
    perChannel[E::eTextureBump] = 6;
    ZozMesh* extended = ZozMesh::Create(mManager, "extended");
    extended->BeginPolygonExt(-1, perChannel);
    ZozLayerElementTexture* bump = extended->GetLayer(0)->GetTextures(E::eTextureBump);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(extended->GetLayer(0)->GetTextures(E::eTextureDiffuse), nullptr);
    EXPECT_EQ(extended->GetPolygonGroup(0), -1);
}

// UV elements do not follow the first-polygon rule of materials and textures: the mesh already has
// two polygons, yet a UV index given with a corner still makes the element.
TEST_F(ZozMeshPolygonTest, AUVIndexMakesADiffuseUVElementWheneverNoneIsThere)
{
    mMesh->BeginPolygon();
    mMesh->AddPolygon(0, 0);
    ZozLayerElementUV* uvs = mMesh->GetLayer(0)->GetUVs(E::eTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), E::eNone);
    EXPECT_TRUE(mMesh->RemoveElementUV(uvs));
    // The element has just been removed, so the next corner with a UV index must make another one,
    // even in the middle of a polygon.
    mMesh->AddPolygon(1, 0);
    EXPECT_NE(mMesh->GetLayer(0)->GetUVs(E::eTextureDiffuse), nullptr);
    EXPECT_NE(mMesh->GetLayer(0)->GetUVs(E::eTextureDiffuse), uvs);
}

TEST_F(ZozMeshPolygonTest, SubdivisionSettings)
{
    // Division levels below zero are raised to 0.
    mMesh->SetMeshPreviewDivisionLevels(-3);
    EXPECT_EQ(mMesh->GetMeshPreviewDivisionLevels(), 0);
    mMesh->SetMeshRenderDivisionLevels(-1);
    EXPECT_EQ(mMesh->GetMeshRenderDivisionLevels(), 0);
    mMesh->SetMeshRenderDivisionLevels(4);
    // The smoothness and boundary values are stored as given, without a range check, and must come
    // through Copy unchanged.
    mMesh->SetMeshSmoothness(ZozMesh::ESmoothness(7));
    mMesh->SetBoundaryRule(ZozMesh::EBoundaryRule(9));
    mMesh->SetDisplaySubdivisions(true);
    mMesh->SetPreserveBorders(true);
    mMesh->SetPreserveHardEdges(true);
    mMesh->SetPropagateEdgeHardness(true);

    ZozMesh* copy = ZozMesh::Create(mManager, "copy");
    copy->Copy(*mMesh);
    EXPECT_EQ(copy->GetMeshRenderDivisionLevels(), 4);
    EXPECT_EQ(int(copy->GetMeshSmoothness()), 7);
    EXPECT_EQ(int(copy->GetBoundaryRule()), 9);
    EXPECT_TRUE(copy->GetDisplaySubdivisions());
    EXPECT_TRUE(copy->GetPreserveBorders());
    EXPECT_TRUE(copy->GetPreserveHardEdges());
    EXPECT_TRUE(copy->GetPropagateEdgeHardness());
    EXPECT_EQ(copy->GetPolygonVertexCount(), 6);

    // Reset drops the geometry and the settings together, so the levels fall from 4 to 0 and the
    // border flag is cleared.
    copy->Reset();
    EXPECT_EQ(copy->GetMeshRenderDivisionLevels(), 0);
    EXPECT_FALSE(copy->GetPreserveBorders());
    EXPECT_EQ(copy->GetPolygonCount(), 0);
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
    EXPECT_EQ(copy->GetLayerCount(), 0);
}

// ContentClear removes the control points but keeps the corner array, so the corners then name
// points that no longer exist. Code that reads points through corners has to check the control
// point count first.
TEST_F(ZozMeshPolygonTest, ContentClearKeepsThePolygons)
{
    mMesh->ContentClear();
    EXPECT_EQ(mMesh->GetPolygonCount(), 2);
    EXPECT_EQ(mMesh->GetPolygonVertexCount(), 6);
    EXPECT_EQ(mMesh->GetControlPointsCount(), 0);
    mMesh->Compact();
    // Compact must not drop or renumber corners, even with no control points left: corner 2 of
    // polygon 1 still reads 3.
    EXPECT_EQ(mMesh->GetPolygonVertex(1, 2), 3);
}

} // namespace
