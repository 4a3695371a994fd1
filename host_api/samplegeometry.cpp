// The sample meshes and materials: fixed tables, written straight through the engine's mesh and layer elements.

#include "host_api/samplegeometry.h"

#include <string>

#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// 1/sqrt(3) in single precision, the cube's diagonal normals.
constexpr double kDiagonal = 0.577350258827209;

// Points 0 to 3 go round the face at z = 5; point i + 4 is the same corner at z = -5.
constexpr double kCubePoints[8][3] = {{-5, 0, 5},  {5, 0, 5},  {5, 10, 5},  {-5, 10, 5},
                                      {-5, 0, -5}, {5, 0, -5}, {5, 10, -5}, {-5, 10, -5}};
// The corners run counter-clockwise seen from outside, so the faces point outward. Reordering a
// row can flip its face.
constexpr int kCubeQuads[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}, {0, 4, 5, 1}, {3, 2, 6, 7}};
constexpr double kCubeUVs[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
// Positions in kCubeUVs for the four vertices of a quad; CreateCube repeats them for all six
// quads.
constexpr int kCubeUVIndices[4] = {0, 1, 3, 2};

// Zero counts as positive, so the result is 1 or -1 and a normal component built from it cannot
// vanish.
double Sign(double value)
{
    return value < 0.0 ? -1.0 : 1.0;
}

// The sample mesh's corners A, B, C, D, all at height 0, and per polygon its four corners and its normal.
constexpr double kCorners[4][3] = {{-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}};
// The first four rows name two corners twice and so enclose no area: {0, 1, 1, 0} runs from A to B
// and back. The last two rows are the full square in opposite windings, facing up and down to
// match their normals.
constexpr int kSampleQuads[6][4] = {{0, 1, 1, 0}, {1, 2, 2, 1}, {2, 3, 3, 2}, {3, 0, 0, 3}, {0, 1, 2, 3}, {1, 0, 3, 2}};
constexpr double kSampleNormals[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};

struct SampleUVSet
{
    const char* mName;
    // Indexed by the vertex's position within its quad, not by control point.
    double mUV[4][2];
};
constexpr SampleUVSet kSampleUVSets[3] = {
    {"DiffuseUV", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {"AmbientUV", {{0, 0}, {1, 0}, {0, 0.418586879968643}, {1, 0.418586879968643}}},
    {"EmissiveUV", {{0.2343, 0}, {1, 0.555}, {0.333, 0.999}, {0.555, 0.666}}},
};

} // namespace

// Builds five points, point 0 the apex and 1 to 4 the base corners in order round the square, then
// one base quad and four triangles. A null scene gives null; a null name becomes empty and is used
// for both mesh and node.
ZozNode* CreatePyramid(ZozScene* scene, const char* name, double baseWidth, double height)
{
    if (!scene)
        return nullptr;
    name = name ? name : "";
    ZozMesh* mesh = ZozMesh::Create(scene, name);
    // The base reaches half the width to either side of the origin: a baseWidth of 10 puts its
    // corners at x and z of 5 and -5.
    const double h = baseWidth / 2.0;
    const ZozVector4 points[5] = {ZozVector4(0, height, 0, 1), ZozVector4(h, 0, h, 1), ZozVector4(h, 0, -h, 1),
                                  ZozVector4(-h, 0, -h, 1), ZozVector4(-h, 0, h, 1)};
    mesh->InitControlPoints(5);
    for (int i = 0; i < 5; ++i)
        mesh->SetControlPointAt(points[i], i);
    // The base runs against the numbering of the corners so that it faces down, away from the
    // apex.
    const int base[4] = {1, 4, 3, 2};
    mesh->BeginPolygon(-1, -1, -1, true);
    for (int corner : base)
        mesh->AddPolygon(corner);
    mesh->EndPolygon();
    for (int side = 0; side < 4; ++side) {
        mesh->BeginPolygon(-1, -1, -1, true);
        mesh->AddPolygon(0);
        mesh->AddPolygon(1 + side);
        // The remainder closes the ring: side 3 joins the apex to corners 4 and 1, where a plain 2
        // + side would ask for point 5, which does not exist.
        mesh->AddPolygon(1 + (side + 1) % 4);
        mesh->EndPolygon();
    }
    ZozNode* node = ZozNode::Create(scene, name);
    node->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    return node;
}

// Fills a mesh from the cube tables, then hangs it on a node that carries the name and the
// translation; the mesh itself stays unnamed and its points untranslated.
ZozNode* CreateCube(ZozScene* scene, const char* name, const ZozDouble3& translation)
{
    if (!scene)
        return nullptr;
    ZozMesh* mesh = ZozMesh::Create(scene, "");
    mesh->InitControlPoints(8);
    // The points are written straight into the mesh's own array, so InitControlPoints must have
    // sized it first.
    ZozVector4* points = mesh->GetControlPoints();
    for (int i = 0; i < 8; ++i)
        points[i] = ZozVector4(kCubePoints[i][0], kCubePoints[i][1], kCubePoints[i][2], 1.0);

    // One index, 0, stands for the whole mesh. No material is added here, so it refers to whatever
    // material the caller puts first on the node.
    ZozLayerElementMaterial* materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(ZozLayerElement::eAllSame);
    materials->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    materials->GetIndexArray().Add(0);

    for (const auto& quad : kCubeQuads) {
        mesh->BeginPolygon(-1, -1, -1, true);
        for (int corner : quad)
            mesh->AddPolygon(corner);
        mesh->EndPolygon();
    }

    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    // Normals are added in point order, because the mapping pairs normal i with point i. Heights
    // run from 0 to 10, so 5 is taken off to measure from the cube's centre; otherwise the bottom
    // corners would also point up. Point 0 at (-5, 0, 5) gets the signs -, -, +.
    for (const auto& p : kCubePoints)
        normals->GetDirectArray().Add(
            ZozVector4(kDiagonal * Sign(p[0]), kDiagonal * Sign(p[1] - 5.0), kDiagonal * Sign(p[2]), 1.0));

    ZozNode* node = ZozNode::Create(scene, name ? name : "");
    node->LclTranslation.Set(translation);
    node->SetNodeAttribute(mesh);
    node->SetShadingMode(ZozNode::eTextureShading);

    // Without a UV element the cube is still returned, just without texture coordinates.
    if (ZozLayerElementUV* uvs = mesh->CreateElementUV("UVSet1", ZozLayerElement::eTextureDiffuse)) {
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        for (const auto& uv : kCubeUVs)
            uvs->GetDirectArray().Add(ZozVector2(uv[0], uv[1]));
        // By-polygon-vertex mapping needs an index for every vertex of every quad: 6 times 4 makes
        // 24 entries over 4 shared UVs.
        for (int quad = 0; quad < 6; ++quad) {
            for (int index : kCubeUVIndices)
                uvs->GetIndexArray().Add(index);
        }
    }
    return node;
}

// Finds the node through the mesh, so the mesh must already be set as a node's attribute;
// otherwise nothing is created. The five materials differ only in name, and every call creates
// five new ones.
void CreateMaterials(ZozScene* scene, ZozMesh* mesh)
{
    ZozNode* node = scene && mesh ? mesh->GetNode(0) : nullptr;
    if (!node)
        return;
    for (int i = 0; i < 5; ++i) {
        std::string name = "material" + std::to_string(i);
        ZozSurfacePhong* material = ZozSurfacePhong::Create(scene, name.c_str());
        material->Emissive.Set(ZozDouble3(0.0, 1.0, 0.0));
        material->Ambient.Set(ZozDouble3(0.0, 1.0, 0.0));
        material->Diffuse.Set(ZozDouble3(0.3, 0.8, 0.3));
        material->TransparencyFactor.Set(0.0);
        material->ShadingModel.Set(ZozString("Phong"));
        material->Shininess.Set(0.5);
        node->AddMaterial(material);
    }
}

// Gives every quad four points of its own instead of sharing corners. Normals are mapped by
// control point, so a shared corner could hold only one normal, while here it needs a different
// one for each polygon it belongs to.
ZozNode* CreatePyramidWithMaterials(ZozScene* scene, const char* name)
{
    if (!scene)
        return nullptr;
    name = name ? name : "";
    ZozMesh* mesh = ZozMesh::Create(scene, name);
    mesh->InitControlPoints(24);
    ZozVector4* points = mesh->GetControlPoints();
    for (int polygon = 0; polygon < 6; ++polygon) {
        for (int j = 0; j < 4; ++j) {
            const double* corner = kCorners[kSampleQuads[polygon][j]];
            // Vertex j of a polygon lives at 4 * polygon + j, the numbering that the normals and
            // the polygons below rely on. Polygon 4, vertex 2 is point 18 and takes corner C, (5,
            // 0, -5).
            points[4 * polygon + j] = ZozVector4(corner[0], corner[1], corner[2], 1.0);
        }
    }

    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    // Each normal is added four times, once per point of its quad, so entries 16 to 19 hold the
    // upward normal of polygon 4.
    for (const auto& n : kSampleNormals) {
        for (int j = 0; j < 4; ++j)
            normals->GetDirectArray().Add(ZozVector4(n[0], n[1], n[2], 1.0));
    }

    for (const SampleUVSet& set : kSampleUVSets) {
        ZozLayerElementUV* uvs = mesh->CreateElementUV(set.mName, ZozLayerElement::eTextureDiffuse);
        // A set that cannot be created is skipped and the remaining ones are still tried.
        if (!uvs)
            continue;
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        for (const auto& uv : set.mUV)
            uvs->GetDirectArray().Add(ZozVector2(uv[0], uv[1]));
        // Vertex j of every quad uses UV j, in each set.
        for (int polygon = 0; polygon < 6; ++polygon) {
            for (int j = 0; j < 4; ++j)
                uvs->GetIndexArray().Add(j);
        }
    }

    for (int polygon = 0; polygon < 6; ++polygon) {
        mesh->BeginPolygon(-1, -1, 0, true);
        for (int j = 0; j < 4; ++j)
            mesh->AddPolygon(4 * polygon + j);
        mesh->EndPolygon();
    }

    ZozNode* node = ZozNode::Create(scene, name);
    node->SetNodeAttribute(mesh);
    node->SetShadingMode(ZozNode::eTextureShading);
    // Has to follow SetNodeAttribute: CreateMaterials reaches the node through the mesh and would
    // otherwise find none and add nothing.
    CreateMaterials(scene, mesh);
    return node;
}
