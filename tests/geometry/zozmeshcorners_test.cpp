// Per-corner values and the layer-0 UV, material, texture, crease and hole accessors of the mesh.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

typedef ZozLayerElement E;
typedef MeshTest ZozMeshCornersTest;

// Follows a polygon corner to an index into the direct array under different mapping and reference
// modes. The corner first gives a key, which is its control point, its position in the corner
// array or its polygon; eIndexToDirect then sends that key through the index array.
TEST_F(ZozMeshCornersTest, ResolvesCornersByMapping)
{
    ZozLayerElementNormal* normals = mMesh->CreateElementNormal();
    // The x component repeats the entry number, so a normal read back shows which entry it came
    // from.
    for (int i = 0; i < 4; ++i)
        normals->GetDirectArray().Add(ZozVector4(i, 0, 0, 1));
    struct Case
    {
        E::EMappingMode mapping;
        E::EReferenceMode reference;
        int polygon;
        int corner;
        bool ok;
        int index;
    };
    normals->GetIndexArray().Add(3);
    normals->GetIndexArray().Add(2);
    // Polygon 1 is 2-1-3 and starts at corner 3. By control point its corner 2 gives 3; by polygon
    // vertex its corner 1 gives 3 + 1 = 4; by polygon through the index array {3, 2} it gives 2.
    // Failures are corner 3 of a triangle, the mode eAllSame, key 3 in an index array of two
    // entries, and polygon 2, which does not exist.
    const Case cases[] = {
        {E::eByControlPoint, E::eDirect, 1, 2, true, 3},
        {E::eByPolygonVertex, E::eDirect, 1, 1, true, 4},
        {E::eByPolygon, E::eDirect, 1, 0, true, 1},
        {E::eByPolygon, E::eIndexToDirect, 1, 0, true, 2},
        {E::eByPolygon, E::eIndexToDirect, 0, 3, false, -1},
        {E::eAllSame, E::eDirect, 0, 0, false, -1},
        {E::eByControlPoint, E::eIndexToDirect, 1, 2, false, -1},
        {E::eByPolygon, E::eDirect, 2, 0, false, -1},
    };
    for (const Case& c : cases) {
        normals->SetMappingMode(c.mapping);
        normals->SetReferenceMode(c.reference);
        // A failed lookup must overwrite this with -1, so the start value is one that no row
        // expects.
        int index = 99;
        EXPECT_EQ(mMesh->GetPolygonVertexLayerElementIndex(normals, c.polygon, c.corner, index), c.ok)
            << c.mapping << c.reference;
        EXPECT_EQ(index, c.index) << c.mapping << c.reference;
    }
    normals->SetMappingMode(E::eByControlPoint);
    normals->SetReferenceMode(E::eDirect);
    ZozVector4 normal;
    EXPECT_TRUE(mMesh->GetPolygonVertexNormal(1, 2, normal));
    EXPECT_EQ(normal[0], 3.0);
    ZozArray<ZozVector4> all;
    EXPECT_TRUE(mMesh->GetPolygonVertexNormals(all));
    ASSERT_EQ(all.GetCount(), 6);
    // Entry 3 is the first corner of polygon 1, which is control point 2.
    EXPECT_EQ(all[3][0], 2.0);
    // A value past the direct array fails the whole array.
    normals->SetMappingMode(E::eByPolygonVertex);
    // Corner 4 asks for direct entry 4, but there are only four normals. The index lookup above
    // accepted 4, so it does not check the direct array; reading the value does. The output is
    // emptied, not left half filled.
    EXPECT_FALSE(mMesh->GetPolygonVertexNormals(all));
    EXPECT_EQ(all.GetCount(), 0);
}

// An index of -1 marks a corner without a UV. That is a successful read with the unmapped flag
// set, not an error, so callers have to look at both results.
TEST_F(ZozMeshCornersTest, UnmappedUVCorners)
{
    ZozLayerElementUV* uvs = mMesh->CreateElementUV("map");
    uvs->SetMappingMode(E::eByPolygonVertex);
    uvs->SetReferenceMode(E::eIndexToDirect);
    uvs->GetDirectArray().Add(ZozVector2(0.5, 0.25));
    const int indices[6] = {0, 0, -1, 0, 0, 0};
    for (int i : indices)
        uvs->GetIndexArray().Add(i);
    ZozVector2 uv(7, 7);
    bool unmapped = false;
    EXPECT_TRUE(mMesh->GetPolygonVertexUV(0, 2, "map", uv, unmapped));
    EXPECT_TRUE(unmapped);
    // The output pair is left alone for an unmapped corner and still holds the caller's 7.
    EXPECT_EQ(uv[0], 7.0);
    ZozArray<ZozVector2> all;
    ZozArray<int> missing;
    EXPECT_TRUE(mMesh->GetPolygonVertexUVs("map", all, &missing));
    ASSERT_EQ(all.GetCount(), 6);
    // The bulk form keeps one entry per corner, so the unmapped corner 2 gets a zero pair, and its
    // number goes into the second array to tell it from a real UV at zero.
    EXPECT_EQ(all[2][0], 0.0);
    EXPECT_EQ(all[3][0], 0.5);
    ASSERT_EQ(missing.GetCount(), 1);
    EXPECT_EQ(missing[0], 2);
    EXPECT_FALSE(mMesh->GetPolygonVertexUVs("other", all));
    // An unknown set name also empties the output, which held six pairs from the call before.
    EXPECT_EQ(all.GetCount(), 0);
    EXPECT_EQ(mMesh->GetTextureUVIndex(0, 2), -1);
    EXPECT_EQ(mMesh->GetTextureUVIndex(1, 0), 0);
    EXPECT_EQ(mMesh->GetUVLayerCount(), 1);
}

TEST_F(ZozMeshCornersTest, InitTextureUVIndicesTable)
{
    const struct
    {
        E::EMappingMode requested;
        E::EMappingMode mapping;
        E::EReferenceMode reference;
    } cases[] = {
        {E::eByControlPoint, E::eByControlPoint, E::eDirect},
        {E::eByPolygonVertex, E::eByPolygonVertex, E::eIndexToDirect},
        {E::eByPolygon, E::eNone, E::eDirect},
        {E::eByEdge, E::eNone, E::eDirect},
        {E::eAllSame, E::eAllSame, E::eDirect},
        {E::eNone, E::eNone, E::eDirect},
    };
    // The rows run on one mesh, so each call also has to replace the modes left by the row before.
    // By polygon and by edge are not supported for UVs and end up as eNone with eDirect.
    for (const auto& c : cases) {
        mMesh->InitTextureUVIndices(c.requested, E::eTextureDiffuse);
        const ZozLayerElementUV* uvs = mMesh->GetLayer(0)->GetUVs(E::eTextureDiffuse);
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), c.mapping) << c.requested;
        EXPECT_EQ(uvs->GetReferenceMode(), c.reference) << c.requested;
    }
    // The last row left the element unmapped, so it is set up again before indices are stored.
    mMesh->InitTextureUVIndices(E::eByPolygonVertex, E::eTextureDiffuse);
    EXPECT_EQ(mMesh->GetTextureUVIndex(1, 2), -1);
    mMesh->SetTextureUVIndex(1, 2, 9);
    EXPECT_EQ(mMesh->GetTextureUVIndex(1, 2), 9);
    // Corner 2 of polygon 1 is corner 5 of the mesh, so the index array has to span all six
    // corners.
    EXPECT_EQ(mMesh->GetLayer(0)->GetUVs(E::eTextureDiffuse)->GetIndexArray().GetCount(), 6);
    EXPECT_EQ(mMesh->GetTextureUVIndex(1, 3), -1);
    mMesh->InitTextureUV(3);
    mMesh->AddTextureUV(ZozVector2(1, 2));
    // Three entries from InitTextureUV and one appended, which puts the new pair at entry 3.
    EXPECT_EQ(mMesh->GetTextureUVCount(), 4);
    ZozLayerElementArrayTemplate<ZozVector2>* direct = nullptr;
    EXPECT_TRUE(mMesh->GetTextureUV(&direct));
    EXPECT_EQ(direct->GetAt(3)[1], 2.0);
    EXPECT_FALSE(mMesh->GetTextureUV(nullptr));
}

TEST_F(ZozMeshCornersTest, MaterialAndTextureIndices)
{
    ZozMesh* bare = ZozMesh::Create(mManager, "bare");
    // Without control points there is nothing to map by, so the element is created but stays at
    // eNone with no indices.
    bare->InitMaterialIndices(E::eByControlPoint);
    const ZozLayerElementMaterial* materials = bare->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(materials->GetMappingMode(), E::eNone);
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 0);

    const struct
    {
        E::EMappingMode requested;
        E::EMappingMode mapping;
        int count;
    } cases[] = {
        {E::eByPolygon, E::eByPolygon, 2}, {E::eByControlPoint, E::eByControlPoint, 4}, {E::eByEdge, E::eAllSame, 1}};
    // Materials get one index per polygon (2) or per control point (4), and by edge falls back to
    // a single one for the whole mesh. Textures get 2 by polygon, but only 1 in the other two
    // rows, by control point included.
    for (const auto& c : cases) {
        mMesh->InitMaterialIndices(c.requested);
        ZozLayerElementArrayTemplate<int>* indices = nullptr;
        ASSERT_TRUE(mMesh->GetMaterialIndices(&indices));
        EXPECT_EQ(indices->GetCount(), c.count) << c.requested;
        EXPECT_EQ(mMesh->GetLayer(0)->GetMaterials()->GetMappingMode(), c.mapping);
        mMesh->InitTextureIndices(c.requested, E::eTextureBump);
        ASSERT_TRUE(mMesh->GetTextureIndices(&indices, E::eTextureBump));
        EXPECT_EQ(indices->GetCount(), c.requested == E::eByPolygon ? 2 : 1);
    }
    EXPECT_FALSE(mMesh->GetTextureIndices(nullptr, E::eTextureBump));
}

TEST_F(ZozMeshCornersTest, CreasesAndHoles)
{
    mMesh->BuildMeshEdgeArray();
    // Without a crease element, reading gives 0.0 and writing is refused; the setter does not
    // create the element.
    EXPECT_EQ(mMesh->GetEdgeCreaseInfo(0), 0.0);
    EXPECT_FALSE(mMesh->SetEdgeCreaseInfo(0, 1.0));
    ZozLayerElementCrease* creases = mMesh->CreateElementEdgeCrease();
    creases->SetMappingMode(E::eByEdge);
    // The values must be sized by the caller, one for each of the five edges of the two triangles,
    // since the setters only write to present entries.
    creases->GetDirectArray().SetCount(5);
    EXPECT_FALSE(mMesh->SetEdgeCreaseInfo(-1, 2.0));
    EXPECT_TRUE(mMesh->SetEdgeCreaseInfo(4, 2.0));
    EXPECT_EQ(mMesh->GetEdgeCreaseInfo(4), 2.0);
    ZozArray<double> values;
    values.Add(0.5);
    EXPECT_TRUE(mMesh->SetEdgeCreaseInfoArray(&values));
    EXPECT_EQ(mMesh->GetEdgeCreaseInfo(0), 0.5);
    // The array passed in holds one value, so only entry 0 is replaced and entry 4 keeps 2.0.
    EXPECT_EQ(mMesh->GetEdgeCreaseInfo(4), 2.0);
    creases->SetMappingMode(E::eByPolygon);
    // The value is still stored, but it counts as an edge crease only while the mapping mode is
    // eByEdge.
    EXPECT_EQ(mMesh->GetEdgeCreaseInfo(4), 0.0);

    ZozLayerElementCrease* vertexCreases = mMesh->CreateElementVertexCrease();
    vertexCreases->SetMappingMode(E::eByControlPoint);
    vertexCreases->GetDirectArray().SetCount(4);
    EXPECT_TRUE(mMesh->SetVertexCreaseInfo(3, 1.5));
    EXPECT_EQ(mMesh->GetVertexCreaseInfo(3), 1.5);
    EXPECT_FALSE(mMesh->SetVertexCreaseInfo(4, 1.5));

    ZozLayerElementHole* holes = mMesh->CreateElementHole();
    holes->SetMappingMode(E::eByPolygon);
    holes->GetDirectArray().SetCount(1);
    EXPECT_TRUE(mMesh->SetPolyHoleInfo(0, true));
    // Polygon 1 exists, but the hole array has only one entry, and that is the limit here.
    EXPECT_FALSE(mMesh->SetPolyHoleInfo(1, true));
    EXPECT_TRUE(mMesh->GetPolyHoleInfo(0));
    ZozLayerElementArrayTemplate<bool>* array = nullptr;
    EXPECT_TRUE(mMesh->GetPolyHoleInfoArray(&array));
    EXPECT_EQ(array->GetCount(), 1);
}

} // namespace
