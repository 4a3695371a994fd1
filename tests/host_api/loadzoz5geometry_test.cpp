// A host loads a fifth-generation file holding a skinned mesh through the C interface and gets its points,
// polygons, normals and the skin linked to its bone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/tolvane.h"

namespace {

const char kZoz5Mesh[] = "; ZOZ 5.0.0 project file\n; ----------------------------------------\n\n"
                         "Model: \"Model::Box\" {\n\tVersion: 232\n"
                         "\tLink: \"Model::Bone\" {\n\t\tMode: \"Total1\"\n\t\tIndexes: 0,2\n\t\tWeights: 0.25,1\n\t}\n"
                         "\tGeometryVersion: 123\n\tVertices: 0,0,0, 1,0,0, 1,1,0, 0,1,0\n"
                         "\tNormals: 0,0,1, 0,0,1, 0,0,1, 0,0,1\n\tPolygonVertexIndex: 0,1,-3,0,2,-4\n}\n"
                         "Model: \"Model::Bone\" {\n\tVersion: 232\n\tType: \"Limb\"\n}\n";

std::string NameOf(ExposeNode* node)
{
    std::vector<char> name(size_t(ExposeNode_GetLengthOfName(node)) + 1);
    ExposeNode_CopyNameToBuffer(node, name.data(), int(name.size()));
    return name.data();
}

// The top-level node of that name; null when there is none.
ExposeNode* Child(ExposeScene* scene, const char* name)
{
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    for (int i = 0; i < ExposeNode_GetChildCount(root); ++i)
        if (NameOf(ExposeNode_GetChildAtIndex(root, i)) == name)
            return ExposeNode_GetChildAtIndex(root, i);
    return nullptr;
}

void ExpectSkinnedBox(ExposeMesh* mesh);

TEST(LoadZoz5Geometry, MeshFromBytes)
{
    std::string bytes = kZoz5Mesh;
    ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    ASSERT_NE(scene, nullptr);
    ExposeMesh* mesh = ExposeNode_GetMesh(Child(scene, "Box"));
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
    std::vector<double> points(16);
    std::vector<int> sizes(2), corners(6);
    ExposeMesh_CopyMeshInformationToBuffers(mesh, points.data(), sizes.data(), corners.data());
    EXPECT_DOUBLE_EQ(points[9], 1.0); // y of point 2
    EXPECT_EQ(corners[5], 3);
    EXPECT_EQ(sizes[1], 3);
    ASSERT_EQ(ExposeMesh_GetNumberOfNormals(mesh), 4);
    EXPECT_EQ(ExposeMesh_GetNormalMappingMode(mesh), 1);

    ASSERT_EQ(ExposeMesh_GetNumberOfSkinDerformers(mesh), 1);
    ASSERT_EQ(ExposeMesh_GetNumberOfClusters(mesh, 0), 1);
    EXPECT_EQ(ExposeMesh_GetClusterLinkMode(mesh, 0, 0), 2);
    ExposeNode* bone = ExposeMesh_GetClusterLink(mesh, 0, 0);
    EXPECT_EQ(bone ? NameOf(bone) : "", "Bone");
    ASSERT_EQ(ExposeMesh_GetNumberOfWeights(mesh, 0, 0), 2);
    int indices[2] = {0, 0};
    double weights[2] = {0, 0};
    ExposeMesh_CopyClusterWeights(mesh, 0, 0, indices, weights);
    EXPECT_EQ(indices[1], 2);
    EXPECT_DOUBLE_EQ(weights[0], 0.25);
}

} // namespace
