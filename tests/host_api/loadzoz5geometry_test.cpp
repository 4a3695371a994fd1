// A host loads a fifth-generation file holding a skinned mesh through the C interface and gets its points,
// polygons, normals and the skin linked to its bone; and one holding UVs, a material with a file texture, a blend
// shape, a NURBS surface and a patch gets each of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// A negative entry in PolygonVertexIndex closes a polygon and stands for -n - 1. So 0,1,-3 is the
// triangle 0,1,2 and 0,2,-4 is 0,2,3, which gives two polygons and six corners. The link ties
// points 0 and 2 to Bone with weights 0.25 and 1, and Bone is defined only after the mesh that
// refers to it.
const char kZoz5Mesh[] = "; ZOZ 5.0.0 project file\n; ----------------------------------------\n\n"
                         "Model: \"Model::Box\" {\n\tVersion: 232\n"
                         "\tLink: \"Model::Bone\" {\n\t\tMode: \"Total1\"\n\t\tIndexes: 0,2\n\t\tWeights: 0.25,1\n\t}\n"
                         "\tGeometryVersion: 123\n\tVertices: 0,0,0, 1,0,0, 1,1,0, 0,1,0\n"
                         "\tNormals: 0,0,1, 0,0,1, 0,0,1, 0,0,1\n\tPolygonVertexIndex: 0,1,-3,0,2,-4\n}\n"
                         "Model: \"Model::Bone\" {\n\tVersion: 232\n\tType: \"Limb\"\n}\n";

// One byte is added for the terminator, which the reported length leaves out.
std::string NameOf(ExposeNode* node)
{
    std::vector<char> name(size_t(ExposeNode_GetLengthOfName(node)) + 1);
    ExposeNode_CopyNameToBuffer(node, name.data(), int(name.size()));
    return name.data();
}

// The top-level node of that name; null when there is none.
ExposeNode* Child(ExposeScene* scene, const char* name)
{
    // Looks at direct children only. With duplicate names the first one wins.
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    for (int i = 0; i < ExposeNode_GetChildCount(root); ++i)
        if (NameOf(ExposeNode_GetChildAtIndex(root, i)) == name)
            return ExposeNode_GetChildAtIndex(root, i);
    return nullptr;
}

// Three models cover one kind of geometry each. The texture refers to its image indirectly: Wood
// names the media entry Video::wood, and that entry holds the file name. The @IMAGE@ marker is
// replaced by a real path before the text is written.
const char kZoz5Surfaces[] =
    "; ZOZ 5.0.0 project file\n; ----------------------------------------\n\n"
    "Model: \"Model::Quad\" {\n\tVersion: 232\n"
    "\tMaterial: \"Material::Red\" {\n\t\tShadingModel: \"Phong\"\n\t\tDiffuse: 1,0,0\n\t}\n"
    "\tTexture: \"Texture::Wood\" {\n\t\tMedia: \"Video::wood\"\n\t}\n"
    "\tShape: \"Shape::Smile\" {\n\t\tIndexes: 2\n\t\tVertices: 0,1,0\n\t}\n"
    "\tGeometryVersion: 123\n\tVertices: 0,0,0, 1,0,0, 1,1,0, 0,1,0\n\tPolygonVertexIndex: 0,1,2,-4\n"
    "\tMaterialAssignation: \"AllSame\"\n\tMaterials: 0\n"
    "\tGeometryUVInfo: {\n\t\tVersion: 240\n\t\tMappingInformationType: \"ByPolygon\"\n"
    "\t\tTextureUV: 0,0,1,0,1,1,0,1\n\t\tTextureUVVerticeIndex: 0,1,2,3\n\t}\n}\n"
    "Model: \"Model::Sheet\" {\n\tVersion: 232\n\tType: \"Nurb\"\n\tNurbOrder: 2,2\n\tDimensions: 2,2\n"
    "\tPoints: 0,0,0,1, 1,0,0,1, 0,1,0,1, 1,1,0,2\n}\n"
    "Model: \"Model::Lid\" {\n\tVersion: 232\n\tType: \"Patch\"\n\tPatchType: \"Bezier\",\"Linear\"\n"
    "\tDimensions: 2,2\n\tPoints: 0,0,0, 1,0,0, 0,1,0, 1,1,3\n}\n"
    "Media: {\n\tVideo: {\n\t\tVideo: \"Video::wood\" {\n\t\t\tType: \"Clip\"\n"
    "\t\t\tFilename: \"@IMAGE@\"\n\t\t}\n\t}\n}\n";

// The function returns void because ASSERT needs that. A failed open leaves only this helper, so
// the calling test carries on.
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Declared ahead because MeshFromBytes calls it before its definition.
void ExpectSkinnedBox(ExposeMesh* mesh);

TEST(LoadZoz5Geometry, SurfacesMaterialsTexturesAndShapesFromFile)
{
    const std::string path = ::testing::TempDir() + "loadzoz5surfaces.zoz";
    const std::string image = ::testing::TempDir() + "loadzoz5wood.png";
    std::string bytes = kZoz5Surfaces;
    // The 7 is the length of the marker; the path put in its place may have any length.
    bytes.replace(bytes.find("@IMAGE@"), 7, image);
    WriteFile(path, bytes);
    // The content is deliberately no image: the checks below depend only on the file name reaching
    // the texture.
    WriteFile(image, "not really a picture");
    ExposeScene* exposed = ExposeScene_LoadZozFromFile(path.c_str(), false);
    // Both files go before the first assertion, so an early return cannot leave them behind. It
    // also means that the checks below work on what the load already brought into memory.
    std::remove(path.c_str());
    std::remove(image.c_str());
    ASSERT_NE(exposed, nullptr);
    zudavi::ZozNode* root = exposed->GetScene()->GetRootNode();

    zudavi::ZozNode* quad = root->FindChild("Quad", true, false);
    ASSERT_TRUE(quad && quad->GetMesh());
    zudavi::ZozMesh* mesh = quad->GetMesh();
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(mesh->GetPolygonCount(), 1);
    zudavi::ZozLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(zudavi::ZozLayerElement::eTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetDirectArray().GetCount(), 4);
    // The UV values are pairs: 0,0 then 1,0 then 1,1 then 0,1. Entry 2 is therefore 1,1, and its
    // second part is 1.
    EXPECT_DOUBLE_EQ(uvs->GetDirectArray().GetAt(2).mData[1], 1.0);
    ASSERT_EQ(quad->GetMaterialCount(), 1);
    // The class is checked first because the static_cast below does no check of its own.
    ASSERT_TRUE(quad->GetMaterial(0)->GetClassId().Is(zudavi::ZozSurfacePhong::ClassId));
    auto* red = static_cast<zudavi::ZozSurfacePhong*>(quad->GetMaterial(0));
    EXPECT_STREQ(red->GetName(), "Red");
    EXPECT_DOUBLE_EQ(red->Diffuse.Get()[0], 1.0);
    // The texture hangs on the Diffuse property as a source object, so it is reached through the
    // material and not through the node.
    auto* wood = red->Diffuse.GetSrcObject<zudavi::ZozFileTexture>(0);
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetFileName(), image);
    ASSERT_EQ(mesh->GetShapeCount(), 1);
    EXPECT_STREQ(mesh->GetShape(0, 0, 0)->GetName(), "Smile");
    // The shape stores an offset for point 2, not a position. The base point 1,1,0 plus 0,1,0
    // gives 1,2,0, so y is 2.
    EXPECT_DOUBLE_EQ(mesh->GetShape(0, 0, 0)->GetControlPointAt(2).mData[1], 2.0);

    zudavi::ZozNode* sheet = root->FindChild("Sheet", true, false);
    ASSERT_TRUE(sheet && sheet->GetNurbs());
    EXPECT_EQ(sheet->GetNurbs()->GetControlPointsCount(), 4);
    // NURBS points have four values each. Point 3 is 1,1,0,2, so its weight is 2.
    EXPECT_DOUBLE_EQ(sheet->GetNurbs()->GetControlPointAt(3).mData[3], 2.0);
    zudavi::ZozNode* lid = root->FindChild("Lid", true, false);
    ASSERT_TRUE(lid && lid->GetPatch());
    EXPECT_EQ(lid->GetPatch()->GetUType(), zudavi::ZozPatch::eBezier);
    // Patch points have only three values each. Point 3 is 1,1,3, which gives a z of 3.
    EXPECT_DOUBLE_EQ(lid->GetPatch()->GetControlPointAt(3).mData[2], 3.0);
    ExposeScene_Destroy(exposed);
}

TEST(LoadZoz5Geometry, MeshFromBytes)
{
    std::string bytes = kZoz5Mesh;
    ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    ASSERT_NE(scene, nullptr);
    ExposeMesh* mesh = ExposeNode_GetMesh(Child(scene, "Box"));
    // A failed ASSERT inside the helper returns only from the helper, and the null check below is
    // an EXPECT, so the scene is destroyed in either case.
    if (mesh)
        ExpectSkinnedBox(mesh);
    EXPECT_NE(mesh, nullptr);
    ExposeScene_Destroy(scene);
}

void ExpectSkinnedBox(ExposeMesh* mesh)
{
    ASSERT_EQ(ExposeMesh_GetNumberOfControlPoints(mesh), 4);
    ASSERT_EQ(ExposeMesh_GetNumberOfPolygons(mesh), 2);
    ASSERT_EQ(ExposeMesh_GetNumberOfPolygonsVertices(mesh), 6);
    // Each point takes four doubles, so four points need 16. The y of point 2 is at 2 * 4 + 1 = 9.
    std::vector<double> points(16);
    std::vector<int> sizes(2), corners(6);
    ExposeMesh_CopyMeshInformationToBuffers(mesh, points.data(), sizes.data(), corners.data());
    EXPECT_DOUBLE_EQ(points[9], 1.0); // y of point 2
    // The last corner is stored as -4 in the file and must come back decoded as 3.
    EXPECT_EQ(corners[5], 3);
    EXPECT_EQ(sizes[1], 3);
    // Four normals match the four points, not the six polygon corners.
    ASSERT_EQ(ExposeMesh_GetNumberOfNormals(mesh), 4);
    EXPECT_EQ(ExposeMesh_GetNormalMappingMode(mesh), 1);

    ASSERT_EQ(ExposeMesh_GetNumberOfSkinDerformers(mesh), 1);
    ASSERT_EQ(ExposeMesh_GetNumberOfClusters(mesh, 0), 1);
    // The mode written as Total1 in the file is reported as 2 here.
    EXPECT_EQ(ExposeMesh_GetClusterLinkMode(mesh, 0, 0), 2);
    ExposeNode* bone = ExposeMesh_GetClusterLink(mesh, 0, 0);
    EXPECT_EQ(bone ? NameOf(bone) : "", "Bone");
    // This has to be an ASSERT: the two arrays below hold exactly two entries, and the copy is
    // given no size.
    ASSERT_EQ(ExposeMesh_GetNumberOfWeights(mesh, 0, 0), 2);
    int indices[2] = {0, 0};
    double weights[2] = {0, 0};
    ExposeMesh_CopyClusterWeights(mesh, 0, 0, indices, weights);
    // The entries keep the file's order, so position 1 belongs to point 2 and position 0 carries
    // the weight 0.25.
    EXPECT_EQ(indices[1], 2);
    EXPECT_DOUBLE_EQ(weights[0], 0.25);
}

} // namespace
