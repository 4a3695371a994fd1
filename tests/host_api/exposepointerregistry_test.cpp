// The scene handle's record of the engine pointers it gave out, driven directly: what a call that destroys
// engine objects (a triangulation replacing a mesh) asks of it before the objects go.
#include "host_api/exposepointerregistry.h"

#include <string>

#include "host_api/exposegeometryelementuv.h"
#include "host_api/exposelayer.h"
#include "host_api/exposelayerelementnormal.h"
#include "host_api/exposemesh.h"
#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// Five calls to Hand leave three records, since the null pointer and the repeated element add
// nothing. A record is matched on pointer and kind together, and its owner can be read back
// through the optional third argument of Knows.
TEST(ExposePointerRegistry, HandedPointersAreKnownByKindUntilForgotten)
{
    ExposePointerRegistry registry;
    int element = 0, array = 0, owner = 0, other = 0;
    registry.Hand(&element, ExposePointerRegistry::eMaterialElement, &owner);
    registry.Hand(&array, ExposePointerRegistry::eIndexArray, &owner);
    // This pointer is recorded as its own owner, so forgetting &owner must leave it and only
    // Forget({&other}) removes it.
    registry.Hand(&other, ExposePointerRegistry::eIndexArray, &other);
    registry.Hand(nullptr, ExposePointerRegistry::eIndexArray, &owner);
    registry.Hand(&element, ExposePointerRegistry::eMaterialElement, &owner); // again: one record
    EXPECT_EQ(registry.GetHandedCount(), 3);
    const void* recorded = nullptr;
    EXPECT_TRUE(registry.Knows(&element, ExposePointerRegistry::eMaterialElement, &recorded));
    EXPECT_EQ(recorded, &owner);
    // The pointer is known, but under another kind, so a mismatched kind counts as unknown.
    EXPECT_FALSE(registry.Knows(&element, ExposePointerRegistry::eIndexArray));
    // Being named as an owner does not make a pointer a handed one.
    EXPECT_FALSE(registry.Knows(&owner, ExposePointerRegistry::eMaterialElement));
    EXPECT_FALSE(registry.Knows(nullptr, ExposePointerRegistry::eIndexArray));
    // The owner going takes both of its pointers along; the unrelated one stays.
    registry.Forget({&owner});
    EXPECT_FALSE(registry.Knows(&element, ExposePointerRegistry::eMaterialElement));
    EXPECT_FALSE(registry.Knows(&array, ExposePointerRegistry::eIndexArray));
    EXPECT_TRUE(registry.Knows(&other, ExposePointerRegistry::eIndexArray));
    registry.Forget({&other});
    EXPECT_EQ(registry.GetHandedCount(), 0);
}

// Two meshes in one scene handle, wrappers on both; the first is forgotten and then really destroyed: its
// wrappers print their null lines (under the sanitizers: no read of the freed mesh), the second's still work.
TEST(ExposePointerRegistry, ForgettingAMeshEmptiesEveryHandleOnItAndNoOther)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Forget");
    ExposeScene* handle = new ExposeScene(scene, false, manager);
    ZozMesh* doomed = ZozMesh::Create(scene, "Doomed");
    ZozMesh* kept = ZozMesh::Create(scene, "Kept");
    // Both meshes get the same setup, so what differs after Forget comes from ownership alone. The
    // three control points are the value read back from the kept mesh at the end.
    for (ZozMesh* mesh : {doomed, kept}) {
        mesh->InitControlPoints(3);
        mesh->CreateLayer();
        mesh->GetLayer(0)->CreateLayerElementOfType(ZozLayerElement::eNormal);
        mesh->GetLayer(0)->CreateLayerElementOfType(ZozLayerElement::eMaterial);
    }
    ExposeMesh* doomedMesh = new ExposeMesh(handle, doomed);
    ExposeMesh* keptMesh = new ExposeMesh(handle, kept);
    ExposeLayer* doomedLayer = ExposeMesh_GetLayerAt(doomedMesh, 0);
    ExposeLayerElementNormal* doomedNormals = ExposeLayer_GetNormalsElement(doomedLayer);
    char name[] = "UV";
    ExposeGeometryElementUV* doomedUVs = ExposeMesh_CreateElement(doomedMesh, name);
    void* doomedElement = ExposeMesh_GetElementMaterial(doomedMesh, 0);
    void* doomedIndices = ExposeMesh_GetElementMaterialIndexArray(doomedMesh, doomedElement);
    void* keptElement = ExposeMesh_GetElementMaterial(keptMesh, 0);
    ExposeLayer* keptLayer = ExposeMesh_GetLayerAt(keptMesh, 0);
    ASSERT_TRUE(doomedLayer && doomedNormals && doomedUVs && doomedElement && doomedIndices && keptElement);
    ExposePointerRegistry& registry = handle->GetPointerRegistry();
    // Six wrappers are held: two meshes, two layers, the normals and the UV element. The material
    // elements and the index array are not wrappers but bare pointers, counted as handed: two
    // elements and one array make three.
    EXPECT_EQ(registry.GetHeldCount(), 6);
    EXPECT_EQ(registry.GetHandedCount(), 3);

    // Forget has to come before Destroy, because the wrappers would otherwise keep pointing into
    // freed memory. Naming the mesh alone is enough: its layer, normals and UV wrappers and both
    // of its handed pointers go with it.
    registry.Forget({doomed});
    doomed->Destroy();
    // What remains is the kept mesh's wrapper and its layer's wrapper, plus keptElement as the one
    // handed pointer.
    EXPECT_EQ(registry.GetHeldCount(), 2);
    EXPECT_EQ(registry.GetHandedCount(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExposeMesh_GetNumberOfControlPoints(doomedMesh), 0);
    EXPECT_EQ(ExposeLayer_GetLayerIndexAt(doomedLayer, 0), -1);
    EXPECT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(doomedNormals), 0);
    EXPECT_EQ(ExposeGeometryElementUV_GetDirectArrayLength(doomedUVs), -1);
    // The mesh wrapper here is a live one, so only the stale pointer argument can cause the
    // neutral answer.
    EXPECT_EQ(ExposeMesh_GetElementMaterialIndicesCount(keptMesh, doomedIndices), 0);
    // This call is silent: the six calls give five messages in the expected text below.
    EXPECT_EQ(ExposeMesh_GetElementMaterialMappingMode(keptMesh, doomedElement), 0);
    // The UV message ends without a line break, so the next message follows it on the same line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: ExposeMesh::GetNumberOfControlPoints _mesh is null\n"
              "ERROR: ExposeLayer::GetLayerIndexAt Layer is null\n"
              "Error: ExposeLayerElementNormal::GetDirectArrayLength _layerElement is null\n"
              "ERROR: ExposeGeometryElementUV::GetDirectArrayLength _element is null"
              "ERROR: ExposeMesh::GetElementMaterialIndicesCount currentMaterial pointer is null\n");
    EXPECT_EQ(ExposeMesh_GetNumberOfControlPoints(keptMesh), 3);
    EXPECT_EQ(ExposeMesh_GetElementMaterialMappingMode(keptMesh, keptElement), 0);
    EXPECT_NE(keptLayer->GetZozLayer(), nullptr);
    // The index array of the kept mesh is fetched here for the first time, after the other mesh is
    // gone. It holds no indices, so its count is 0, the same number as for a forgotten pointer but
    // reached through a known one.
    EXPECT_EQ(ExposeMesh_GetElementMaterialIndicesCount(keptMesh,
                                                        ExposeMesh_GetElementMaterialIndexArray(keptMesh, keptElement)),
              0);

    // Wrappers leave the registry as the scene handle frees them.
    testing::internal::CaptureStdout();
    // The test deletes no wrapper itself, not even those it made with new; they go with the
    // handle, the emptied ones included.
    ExposeScene_Destroy(handle);
    testing::internal::GetCapturedStdout();
}

} // namespace
