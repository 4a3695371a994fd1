/*
 * Builds a mesh polygon by polygon and follows how the indices passed along reach the elements of
 * layer 0. BeginPolygon can create the material element and AddPolygon the UV element, but both
 * start unmapped and store nothing until a mapping mode is set. The test therefore adds one
 * polygon before setting the modes and one after.
 */
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef ZozLayerElement E;
typedef GeometryTest ZozMeshTest;

TEST_F(ZozMeshTest, PolygonsFillLayerZerosIndexedElements)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
    // A corner needs an open polygon; before BeginPolygon it is ignored.
    mesh->AddPolygon(0);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);

    mesh->BeginPolygon(2, -1, 7, true);
    ZozLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    ZozLayerElementMaterial* materials = layer->GetMaterials();
    ASSERT_NE(materials, nullptr);
    // A new element maps nothing yet, so it receives no value.
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(layer->GetTextures(E::eTextureDiffuse), nullptr);
    mesh->AddPolygon(4, 3);
    mesh->AddPolygon(5, 1);
    ZozLayerElementUV* uvs = layer->GetUVs(E::eTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(layer->GetLayerElementOfType(E::eUV), uvs);
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 0);

    materials->SetMappingMode(E::eByPolygon);
    materials->SetReferenceMode(E::eIndexToDirect);
    uvs->SetMappingMode(E::eByPolygonVertex);
    uvs->SetReferenceMode(E::eIndexToDirect);
    mesh->BeginPolygon(1, -1, -1, true);
    mesh->AddPolygon(6, 9);
    mesh->EndPolygon();
    // The material index goes to entry 1, the number of the new polygon, and the array grows over
    // polygon 0, which stored none.
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 2);
    EXPECT_EQ(materials->GetIndexArray().GetAt(1), 1);
    // UV indices are placed by corner across the whole mesh: the new corner is the third, so 9
    // goes to entry 2.
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 3);
    EXPECT_EQ(uvs->GetIndexArray().GetAt(2), 9);

    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(0), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 1);
    EXPECT_EQ(mesh->GetPolygonSize(2), -1);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 1), 5);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 0), 6);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), -1);
}

} // namespace
