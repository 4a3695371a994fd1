/*
 * Builds a cube scene in memory, saves it, destroys the manager that made it and loads the file
 * again through the C interface, so tests see what survived the round trip. SetUp leaves the
 * loaded scene in mHandle and its mesh in mMesh, and TearDown destroys the scene before the
 * temporary folder goes. The guard helpers let a test show that a copy into its buffer stopped
 * where it should.
 */
#pragma once
// The cube the mesh and layer wrappers are tested on, written by the ZOZ 7 writer and loaded by path through
// the C interface: 8 points, 6 quads, and in layer 0 normals by polygon vertex (index to direct, one normal a
// face), the UV sets "DiffuseUV" (channel 14, index to direct) and "EmissiveUV" (channel 16, direct), three
// vertex colours by polygon vertex (index to direct), smoothing and materials by polygon, two materials on the
// node, and a skin of two clusters (normalize on "BoneA", additive on "BoneB") with distinct matrices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace hostmesh_test {

// A multiple of a quarter is exact in binary, so comparing guards with != is reliable.
constexpr double kGuard = -7777.25;
constexpr int kIntGuard = -424242;

// A buffer of count items followed by four guards, all guards at first.
template <typename T> std::vector<T> Guarded(size_t count, T guard)
{
    return std::vector<T>(count + 4, guard);
}

// first is an item index. Passing 0 checks that the whole buffer is untouched, and an index at or
// past the end gives true.
template <typename T> bool GuardsFrom(const std::vector<T>& buffer, size_t first, T guard)
{
    for (size_t i = first; i < buffer.size(); ++i) {
        if (buffer[i] != guard)
            return false;
    }
    return true;
}

// Corner numbers carry the position in their bits: bit 0 is x, bit 1 is y, bit 2 is z. Face 0 uses
// 0, 1, 3, 2, all with z = 0. The order of the faces must match kFaceNormals in BuildCube.
inline const int kCubeFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};

// The fixed parts differ from axis to axis, so swapped components or a transposed matrix would
// show in a comparison.
inline zudavi::ZozAMatrix CubeMatrix(double tx, double ry, double s)
{
    return zudavi::ZozAMatrix(zudavi::ZozVector4(tx, 2.0, -1.0), zudavi::ZozVector4(10.0, ry, 5.0),
                              zudavi::ZozVector4(s, s, s));
}

// The cast is unchecked: Kind has to be the class that the layer creates for this type and uv
// flag. The UV calls pass a texture channel as the type and set uv to true. The caller fills the
// arrays afterwards.
template <typename Kind>
Kind* CubeElement(zudavi::ZozLayer* layer, zudavi::ZozLayerElement::EType type,
                  zudavi::ZozLayerElement::EMappingMode mapping, zudavi::ZozLayerElement::EReferenceMode reference,
                  const char* name, bool uv = false)
{
    auto* element = static_cast<Kind*>(layer->CreateLayerElementOfType(type, uv));
    element->SetMappingMode(mapping);
    element->SetReferenceMode(reference);
    element->SetName(name);
    return element;
}

// The cube under "CubeNode" in the scene; its mesh.
inline zudavi::ZozMesh* BuildCube(zudavi::ZozScene* scene)
{
    using namespace zudavi;
    using E = ZozLayerElement;
    ZozMesh* mesh = ZozMesh::Create(scene, "Cube");
    ZozNode* node = ZozNode::Create(scene, "CubeNode");
    scene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(mesh);
    mesh->InitControlPoints(8);
    // Point 5 is binary 101, which gives (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        mesh->SetControlPointAt(ZozVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0), i);
    for (const auto& face : kCubeFaces) {
        mesh->BeginPolygon();
        for (int corner : face)
            mesh->AddPolygon(corner);
        mesh->EndPolygon();
    }
    // Edges are derived from the polygons, so this comes after the last EndPolygon.
    mesh->BuildMeshEdgeArray();
    if (mesh->GetLayerCount() == 0)
        mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    auto* normals = CubeElement<ZozLayerElementNormal>(layer, E::eNormal, E::eByPolygonVertex, E::eIndexToDirect, "");
    const double kFaceNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (const auto& n : kFaceNormals)
        normals->GetDirectArray().Add(ZozVector4(n[0], n[1], n[2], 1.0));
    // There are 24 polygon vertices, four for each of six faces. Vertex 9 gives 9 / 4 = 2, the
    // normal (0, -1, 0) of face 2. This holds because each face is a quad and they were added in
    // order.
    for (int i = 0; i < 24; ++i)
        normals->GetIndexArray().Add(i / 4);
    auto* diffuse = CubeElement<ZozLayerElementUV>(layer, E::eTextureDiffuse, E::eByPolygonVertex, E::eIndexToDirect,
                                                   "DiffuseUV", true);
    // Entry 2 gives (0, 1); the four entries are the corners of the unit square, and each face
    // reuses them through i % 4.
    for (int i = 0; i < 4; ++i)
        diffuse->GetDirectArray().Add(ZozVector2(i & 1, i >> 1));
    for (int i = 0; i < 24; ++i)
        diffuse->GetIndexArray().Add(i % 4);
    auto* emissive =
        CubeElement<ZozLayerElementUV>(layer, E::eTextureEmissive, E::eByPolygonVertex, E::eDirect, "EmissiveUV", true);
    // Each vertex gets its own pair, so a shifted read is noticed. The steps are exact in binary:
    // vertex 16 gives (2.0, 0.0).
    for (int i = 0; i < 24; ++i)
        emissive->GetDirectArray().Add(ZozVector2(0.125 * i, 1.0 - 0.0625 * i));
    auto* colors = CubeElement<ZozLayerElementVertexColor>(layer, E::eVertexColor, E::eByPolygonVertex,
                                                           E::eIndexToDirect, "Colors");
    colors->GetDirectArray().Add(ZozColor(1.0, 0.0, 0.0, 1.0));
    colors->GetDirectArray().Add(ZozColor(0.0, 0.5, 0.0, 0.75));
    colors->GetDirectArray().Add(ZozColor(0.0, 0.0, 0.25, 0.5));
    // Three colours over four-cornered faces shift the pattern: face 0 gets 0, 1, 2, 0 and face 1
    // starts with 1.
    for (int i = 0; i < 24; ++i)
        colors->GetIndexArray().Add(i % 3);
    auto* smoothing = CubeElement<ZozLayerElementSmoothing>(layer, E::eSmoothing, E::eByPolygon, E::eDirect, "");
    for (int i = 0; i < 6; ++i)
        smoothing->GetDirectArray().Add(1 + i % 2);
    node->AddMaterial(ZozSurfaceLambert::Create(scene, "Red"));
    node->AddMaterial(ZozSurfaceLambert::Create(scene, "Blue"));
    auto* materials = CubeElement<ZozLayerElementMaterial>(layer, E::eMaterial, E::eByPolygon, E::eIndexToDirect, "");
    // The indices refer to the node's materials in the order added above: even faces take "Red",
    // odd faces "Blue". The element's direct array is left empty.
    for (int i = 0; i < 6; ++i)
        materials->GetIndexArray().Add(i % 2);

    ZozSkin* skin = ZozSkin::Create(scene, "Skin");
    mesh->AddDeformer(skin);
    const char* bones[2] = {"BoneA", "BoneB"};
    for (int c = 0; c < 2; ++c) {
        ZozNode* bone = ZozNode::Create(scene, bones[c]);
        scene->GetRootNode()->AddChild(bone);
        ZozCluster* cluster = ZozCluster::Create(scene, c == 0 ? "ClusterA" : "ClusterB");
        cluster->SetLinkMode(c == 0 ? ZozCluster::eNormalize : ZozCluster::eAdditive);
        // The clusters share no points. The first holds points 0 to 3 with weights 1, 1/2, 1/3,
        // 1/4, the second points 4 to 7 with 1/2, 1/3, 1/4, 1/5.
        for (int k = 0; k < 4; ++k)
            cluster->AddControlPointIndex(4 * c + k, 1.0 / (1 + k + c));
        cluster->SetTransformMatrix(CubeMatrix(1.0 + c, 30.0, 1.0));
        cluster->SetTransformLinkMatrix(CubeMatrix(-3.0, 45.0 + c, 2.0));
        cluster->SetLink(bone);
        skin->AddCluster(cluster);
    }
    return mesh;
}

// A fresh folder per test, the cube written into it and loaded by path.
class HostMeshTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        const std::string path = At("cube.zoz");
        testing::internal::CaptureStdout();
        zudavi::ZozManager* manager = nullptr;
        zudavi::ZozScene* scene = nullptr;
        InitializeSdkObjects(manager, scene);
        const zudavi::ZozIOPluginRegistryServices& services =
            zudavi::ZozServices<zudavi::ZozIOPluginRegistryServices>::Get();
        // The manager and the output capture must both be closed before the skip, because
        // GTEST_SKIP returns from SetUp at once.
        if (!services.mCreateReaderZoz7 || !services.mCreateWriterZoz7) {
            DestroySdkObjects(manager, true);
            testing::internal::GetCapturedStdout();
            GTEST_SKIP() << "no ZOZ 7 reader and writer";
        }
        BuildCube(scene);
        const bool saved = SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
        // The writing manager goes before the load, so nothing in the loaded scene can lean on the
        // objects built here. The result of the save is asserted only after the capture ends, when
        // the printed text can be shown with it.
        DestroySdkObjects(manager, true);
        mHandle = ExposeScene_LoadZozFromFile(path.c_str(), false);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved) << printed;
        ASSERT_TRUE(ExposeScene_IsSceneValid(mHandle)) << printed;
        char name[] = "CubeNode";
        ExposeNode* node = ExposeScene_FindNodeWithName(mHandle, name);
        ASSERT_NE(node, nullptr);
        mMesh = ExposeNode_GetMesh(node);
        ASSERT_NE(mMesh, nullptr);
    }
    void TearDown() override
    {
        // This also runs after a skipped or failed SetUp, when mHandle may still be null.
        testing::internal::CaptureStdout();
        ExposeScene_Destroy(mHandle);
        testing::internal::GetCapturedStdout();
        zudavi_test::TempFolderTest::TearDown();
    }

    ExposeScene* mHandle = nullptr;
    ExposeMesh* mMesh = nullptr;
};

// What a call printed.
template <typename Call> std::string Printed(Call&& call)
{
    // GoogleTest allows one stdout capture at a time, so the call must not start one itself.
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

} // namespace hostmesh_test
