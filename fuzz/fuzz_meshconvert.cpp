// Bytes shape a mesh and a blend-shape target for a deep axis conversion that changes handedness: a point
// count, a polygon count with each polygon's size and corners, then per layer element its kind, mapping mode,
// reference mode and the lengths of its direct and index arrays, any of which may disagree with the polygons.
// The conversion reorders every fitting span and must stay inside every array. The ray query (with and without
// culling) and the node box then run on the converted mesh, whose corners may name points outside it, and must
// stay inside their arrays as well. Last, texture and material elements shaped by the bytes go through the material
// converter both ways, which must keep every read inside its array; then smoothing conversions, a triangulation
// and the projection of its triangles back onto the mesh. Then the split per material and the merge run over the
// mesh, with a skin, materials and indices from the bytes.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"
#include "zudavi/utilities/zozmaterialconverter.h"

namespace {

struct MeshConvertBytes
{
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
    // Zero once the bytes run out.
    int Next() { return mAt < mSize ? mData[mAt++] : 0; }
};

template <typename Element, typename Value>
void MeshConvertFill(Element* element, MeshConvertBytes& bytes, const Value& value)
{
    if (!element)
        return;
    const int mapping = bytes.Next() % 6;
    element->SetMappingMode(zudavi::ZozLayerElement::EMappingMode(mapping));
    element->SetReferenceMode(zudavi::ZozLayerElement::EReferenceMode(bytes.Next() % 3));
    const int direct = bytes.Next() % 48;
    const int index = bytes.Next() % 48;
    for (int i = 0; i < direct; ++i)
        element->GetDirectArray().Add(value);
    for (int i = 0; i < index; ++i)
        element->GetIndexArray().Add(bytes.Next() % 50 - 2);
}

void MeshConvertElements(zudavi::ZozGeometryBase& geometry, MeshConvertBytes& bytes)
{
    const int elements = bytes.Next() % 8;
    for (int e = 0; e < elements; ++e) {
        switch (bytes.Next() % 7) {
        case 0:
            MeshConvertFill(geometry.CreateElementNormal(), bytes, zudavi::ZozVector4(1, 2, 3, 0));
            break;
        case 1:
            MeshConvertFill(geometry.CreateElementTangent(), bytes, zudavi::ZozVector4(0, 1, 0, 0));
            break;
        case 2:
            MeshConvertFill(
                geometry.CreateElementUV(e % 2 ? "uv" : "emissive", e % 2 ? zudavi::ZozLayerElement::eTextureDiffuse
                                                                          : zudavi::ZozLayerElement::eTextureEmissive),
                bytes, zudavi::ZozVector2(0.5, 0.25));
            break;
        case 3:
            MeshConvertFill(geometry.CreateElementVertexColor(), bytes, zudavi::ZozColor(1, 0, 0, 1));
            break;
        case 4:
            MeshConvertFill(geometry.CreateElementSmoothing(), bytes, 1);
            break;
        case 5:
            MeshConvertFill(geometry.CreateElementEdgeCrease(), bytes, 0.5);
            break;
        default:
            MeshConvertFill(geometry.CreateElementVisibility(), bytes, true);
            break;
        }
    }
}

// Textures, materials, a material element and texture and UV elements on the mesh, then both conversions. Everything
// made here or by the converter goes again at the end, so the shared scene does not grow from input to input.
void MeshConvertTextures(zudavi::ZozManager& manager, zudavi::ZozScene& scene, zudavi::ZozNode& node,
                         zudavi::ZozMesh& mesh, MeshConvertBytes& bytes)
{
    using E = zudavi::ZozLayerElement;
    const int before = manager.GetObjectCount();
    zudavi::ZozTexture* pool[4] = {nullptr, zudavi::ZozFileTexture::Create(&scene, "a"),
                                   zudavi::ZozFileTexture::Create(&scene, "b"), nullptr};
    zudavi::ZozLayeredTexture* layered = zudavi::ZozLayeredTexture::Create(&scene, "stack");
    layered->mRootProperty.ConnectSrcObject(pool[1]);
    layered->mRootProperty.ConnectSrcObject(pool[2]);
    layered->SetTextureBlendMode(1, zudavi::ZozLayeredTexture::EBlendMode(bytes.Next() % 31));
    pool[3] = layered;
    for (int m = bytes.Next() % 3; m > 0; --m)
        node.AddMaterial(zudavi::ZozSurfacePhong::Create(&scene, "paint"));
    if (mesh.GetLayerCount() == 0)
        mesh.CreateLayer();
    if (bytes.Next() & 1) {
        zudavi::ZozLayerElementMaterial* materials = zudavi::ZozLayerElementMaterial::Create(&mesh, "");
        materials->SetMappingMode(E::EMappingMode(bytes.Next() % 6));
        materials->SetReferenceMode(E::EReferenceMode(bytes.Next() % 3));
        for (int i = bytes.Next() % 20; i > 0; --i)
            materials->GetIndexArray().Add(bytes.Next() % 5 - 2);
        mesh.GetLayer(bytes.Next() % mesh.GetLayerCount())->SetMaterials(materials);
    }
    for (int e = bytes.Next() % 5; e > 0; --e) {
        const int layerIndex = bytes.Next() % (mesh.GetLayerCount() + 1);
        zudavi::ZozLayer* layer =
            layerIndex < mesh.GetLayerCount() ? mesh.GetLayer(layerIndex) : mesh.GetLayer(mesh.CreateLayer());
        const E::EType channel = E::EType(E::sTypeTextureStartIndex + bytes.Next() % 17);
        if (!layer || layer->GetTextures(channel))
            continue;
        zudavi::ZozLayerElementTexture* textures = zudavi::ZozLayerElementTexture::Create(&mesh, "");
        textures->SetMappingMode(E::EMappingMode(bytes.Next() % 6));
        textures->SetReferenceMode(E::EReferenceMode(bytes.Next() % 3));
        textures->SetBlendMode(zudavi::ZozLayerElementTexture::EBlendMode(bytes.Next() % 32));
        for (int i = bytes.Next() % 5; i > 0; --i)
            textures->GetDirectArray().Add(pool[bytes.Next() % 4]);
        for (int i = bytes.Next() % 20; i > 0; --i)
            textures->GetIndexArray().Add(bytes.Next() % 7 - 2);
        layer->SetTextures(channel, textures);
        if (bytes.Next() & 1 && !layer->GetUVs(channel))
            layer->SetUVs(zudavi::ZozLayerElementUV::Create(&mesh, bytes.Next() & 1 ? "" : "uv"), channel);
    }
    try {
        zudavi::ZozMaterialConverter converter(manager, nullptr);
        if (bytes.Next() & 1)
            converter.ConnectTexturesToMaterials(scene);
        else
            converter.ConnectTexturesToMaterials(&node);
        converter.AssignTexturesToLayerElements(&node);
    } catch (const std::runtime_error&) {
        // A missing direct array is reported this way; the elements made here always have theirs.
    }
    for (int l = 0; l < mesh.GetLayerCount(); ++l)
        for (int t = E::sTypeTextureStartIndex; t <= E::sTypeTextureEndIndex; ++t)
            if (zudavi::ZozLayerElementTexture* textures = mesh.GetLayer(l)->GetTextures(E::EType(t))) {
                mesh.GetLayer(l)->SetTextures(E::EType(t), nullptr);
                textures->Destroy();
            }
    while (manager.GetObjectCount() > before)
        manager.GetObject(manager.GetObjectCount() - 1)->Destroy(false);
}

// The smoothing conversions, the material reference conversion and a triangulation beside the mesh, all over
// arrays that may disagree with the polygons. What the triangulation makes goes again.
void MeshConvertTriangulate(zudavi::ZozManager& manager, zudavi::ZozMesh& mesh, MeshConvertBytes& bytes)
{
    const int before = manager.GetObjectCount();
    zudavi::ZozGeometryConverter converter(&manager);
    try {
        const int steps = bytes.Next();
        if (steps & 1)
            converter.ComputeEdgeSmoothingFromNormals(&mesh);
        if (steps & 2)
            converter.ComputePolygonSmoothingFromEdgeSmoothing(&mesh, 0);
        if (steps & 4)
            converter.ComputeEdgeSmoothingFromPolygonSmoothing(&mesh, 0);
        if (steps & 8)
            converter.ConvertMaterialReferenceMode(&mesh);
        zudavi::ZozNodeAttribute* result = converter.Triangulate(&mesh, false, true);
        // The triangles projected back onto the mesh along its normals, and its shapes carried through that.
        if (result && result != &mesh && result->GetAttributeType() == zudavi::ZozNodeAttribute::eMesh) {
            auto* triangles = static_cast<zudavi::ZozMesh*>(result);
            zudavi::ZozWeightedMapping mapping(triangles->GetControlPointsCount(), mesh.GetControlPointsCount());
            if (zudavi::ComputeMeshToMeshControlPointsWeightedMapping(triangles, &mesh, &mapping))
                converter.ConvertShapes(triangles, &mesh, &mapping);
        }
    } catch (const std::runtime_error&) {
        // A missing direct array is reported this way.
    }
    while (manager.GetObjectCount() > before)
        manager.GetObject(manager.GetObjectCount() - 1)->Destroy(false);
}

// The split per material (materials, a material element and a skin cluster shaped by the bytes) and the merge of
// the node, once or twice, with what the merge leaves checked for bad polygons. What they make goes again.
void MeshConvertSplitMerge(zudavi::ZozManager& manager, zudavi::ZozScene& scene, zudavi::ZozNode& node,
                           zudavi::ZozMesh& mesh, MeshConvertBytes& bytes)
{
    using E = zudavi::ZozLayerElement;
    const int before = manager.GetObjectCount();
    for (int m = bytes.Next() % 4; m > 0; --m)
        node.AddMaterial(zudavi::ZozSurfacePhong::Create(&scene, "paint"));
    if (mesh.GetLayerCount() == 0)
        mesh.CreateLayer();
    zudavi::ZozLayer* layer = mesh.GetLayer(0);
    if (!layer->GetMaterials()) {
        zudavi::ZozLayerElementMaterial* materials = zudavi::ZozLayerElementMaterial::Create(&mesh, "");
        materials->SetMappingMode(bytes.Next() & 1 ? E::eByPolygon : E::EMappingMode(bytes.Next() % 6));
        materials->SetReferenceMode(E::eIndexToDirect);
        for (int i = bytes.Next() % 20; i > 0; --i)
            materials->GetIndexArray().Add(bytes.Next() % 6 - 2);
        layer->SetMaterials(materials);
    }
    zudavi::ZozSkin* skin = zudavi::ZozSkin::Create(&manager, "skin");
    mesh.AddDeformer(skin);
    zudavi::ZozCluster* cluster = zudavi::ZozCluster::Create(&manager, "cluster");
    cluster->SetLink(&node);
    skin->AddCluster(cluster);
    for (int i = bytes.Next() % 12; i > 0; --i)
        cluster->AddControlPointIndex(bytes.Next() % 40 - 4, 0.5);
    zudavi::ZozGeometryConverter converter(&manager);
    try {
        converter.SplitMeshPerMaterial(&mesh, false);
        zudavi::ZozArray<zudavi::ZozNode*> nodes;
        nodes.Add(&node);
        if (bytes.Next() & 1)
            nodes.Add(&node);
        if (zudavi::ZozNode* merged = converter.MergeMeshes(nodes, "merged", &scene))
            zudavi::RemoveBadPolygonsFromMeshesRecursive(merged, nullptr);
    } catch (const std::runtime_error&) {
        // A missing direct array is reported this way.
    }
    while (node.GetNodeAttributeCount() > 1)
        node.RemoveNodeAttributeByIndex(node.GetNodeAttributeCount() - 1);
    node.SetDefaultNodeAttributeIndex(0);
    mesh.RemoveDeformer(mesh.GetDeformerCount() - 1);
    node.RemoveAllMaterials();
    while (manager.GetObjectCount() > before)
        manager.GetObject(manager.GetObjectCount() - 1)->Destroy(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    // One scene for every input: making a scene is far dearer than the conversion under test.
    static zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "fuzz");
    MeshConvertBytes bytes{data, size};
    scene->GetGlobalSettings()->SetAxisSystem(zudavi::ZozAxisSystem::OpenGL);
    zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, "node");
    scene->GetRootNode()->AddChild(node);
    zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(manager, "mesh");
    node->SetNodeAttribute(mesh);

    const int points = bytes.Next() % 32;
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->SetControlPointAt(zudavi::ZozVector4(i, i % 3, i % 5, 1), i);
    const int polygons = bytes.Next() % 16;
    for (int p = 0; p < polygons; ++p) {
        const int corners = bytes.Next() % 9;
        mesh->BeginPolygon();
        for (int c = 0; c < corners; ++c)
            mesh->AddPolygon(bytes.Next() % 40 - 4);
        mesh->EndPolygon();
    }
    MeshConvertElements(*mesh, bytes);

    zudavi::ZozBlendShape* blend = zudavi::ZozBlendShape::Create(manager, "blend");
    zudavi::ZozBlendShapeChannel* channel = zudavi::ZozBlendShapeChannel::Create(manager, "channel");
    zudavi::ZozShape* shape = zudavi::ZozShape::Create(manager, "shape");
    mesh->AddDeformer(blend);
    blend->AddBlendShapeChannel(channel);
    channel->AddTargetShape(shape);
    shape->InitControlPoints(bytes.Next() % 8);
    MeshConvertElements(*shape, bytes);

    try {
        zudavi::ZozAxisSystem::DirectX.DeepConvertScene(scene);
    } catch (const std::runtime_error&) {
        // A missing direct array is reported this way; the elements made here always have theirs.
    }

    const zudavi::ZozVector4 origin(0.1 * (bytes.Next() % 7), 0.1 * (bytes.Next() % 5), 5.0);
    const zudavi::ZozVector4 direction(0.01 * (bytes.Next() % 11) - 0.05, 0.0, -1.0);
    if (bytes.Next() & 1) {
        node->LclRotation.Set(zudavi::ZozDouble3(bytes.Next(), 30.0, 0.0));
        node->LclTranslation.Set(zudavi::ZozDouble3(1.0, -2.0, 0.5));
    }
    zudavi::ZozVector4 point, minimum, maximum, centre;
    for (const zudavi::ZozTime& time : {zudavi::ZozTime(0), zudavi::ZozTime(zudavi::ZozTime::sInfinite)}) {
        node->EvaluateRayIntersectionPoint(point, origin, direction, false, time);
        node->EvaluateRayIntersectionPoint(point, origin, direction, true, time);
        node->EvaluateGlobalBoundingBoxMinMaxCenter(minimum, maximum, centre, time);
    }

    MeshConvertTextures(*manager, *scene, *node, *mesh, bytes);
    MeshConvertTriangulate(*manager, *mesh, bytes);
    MeshConvertSplitMerge(*manager, *scene, *node, *mesh, bytes);

    shape->Destroy();
    channel->Destroy();
    blend->Destroy();
    mesh->Destroy();
    node->Destroy();
    return 0;
}
