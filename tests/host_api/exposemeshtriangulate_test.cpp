// Triangulating a loaded mesh through its handle, and the two smoothing steps; handles on what the triangulation
// destroys must answer as empty, never read the freed objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/exposemesh.h"
#include "tests/host_api/hostmesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace {

using namespace hostmesh_test;
using E = zudavi::ZozLayerElement;

class HostTriangulateTest : public HostMeshTest
{
};

TEST_F(HostTriangulateTest, QuadsBecomeTrianglesAndStaleHandlesGoEmpty)
{
    ExposeLayer* layer = ExposeMesh_GetLayerAt(mMesh, 0);
    ASSERT_NE(layer, nullptr);
    char name[] = "CubeNode";
    ExposeMesh* other = ExposeNode_GetMesh(ExposeScene_FindNodeWithName(mHandle, name));
    ASSERT_NE(other, nullptr);
    Printed([&] { ExposeMesh_Triangulate(mMesh, mHandle); });
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(mMesh), 12);
    EXPECT_EQ(ExposeMesh_GetPolygonVertexCount(mMesh), 36);
    EXPECT_EQ(ExposeMesh_GetControlPoints(mMesh), 8);
    // The new mesh is the node's.
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(ExposeNode_GetMesh(ExposeScene_FindNodeWithName(mHandle, name))), 12);
    // The other handle on the old mesh and the layer handle hold nothing now.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(other), 0); }),
              "ERROR: ExposeMesh::GetNumberOfPolygons _mesh is null\n");
    EXPECT_NE(Printed([&] { ExposeLayer_GetNumberOfVertexColors(layer); }), "");
}

TEST_F(HostTriangulateTest, BlendShapeHandlesGoEmptyWithTheirMesh)
{
    char mouth[] = "Mouth";
    char face[] = "Face";
    char smile[] = "Smile";
    ExposeShape* shape = ExposeScene_CreateShape(mHandle, smile);
    ExposeBlendshapeChannel* channel = ExposeScene_CreateBlendshapeChannel(mHandle, mouth);
    ExposeBlendshape* blendShape = ExposeScene_CreateBlendShape(mHandle, face);
    ASSERT_TRUE(shape && channel && blendShape);
    Printed([&] {
        ExposeShape_InitControlPoints(shape, 8);
        EXPECT_TRUE(ExposeBlendshapeChannel_AddTargetShape(channel, shape, 100.0, true));
        EXPECT_TRUE(ExposeBlendshape_AddBlendshapeChannel(blendShape, channel));
        EXPECT_GE(ExposeMesh_AddDeformer(mMesh, blendShape), 0);
        ExposeMesh_Triangulate(mMesh, mHandle);
    });
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(mMesh), 12);
    // The old blend shape and channel were destroyed with the mesh: their handles answer as empty.
    EXPECT_NE(Printed([&] { EXPECT_EQ(ExposeBlendshape_GetShapeChannelCount(blendShape), 0); }), "");
    EXPECT_NE(Printed([&] { ExposeBlendshapeChannel_GetTargetShapeCount(channel); }), "");
}

TEST_F(HostTriangulateTest, TrianglesComeBackUnchanged)
{
    zudavi::ZozMesh* before = mMesh->GetZozMesh();
    Printed([&] { ExposeMesh_Triangulate(mMesh, mHandle); });
    zudavi::ZozMesh* triangles = mMesh->GetZozMesh();
    ASSERT_NE(triangles, before);
    Printed([&] { ExposeMesh_Triangulate(mMesh, mHandle); });
    EXPECT_EQ(mMesh->GetZozMesh(), triangles);
}

TEST_F(HostTriangulateTest, RepeatedPointEmptiesOnlyThisHandle)
{
    zudavi::ZozMesh* mesh = mMesh->GetZozMesh();
    // A fourth corner repeating the first.
    mesh->BeginPolygon();
    for (int c : {0, 1, 2, 0})
        mesh->AddPolygon(c);
    mesh->EndPolygon();
    const int polygons = mesh->GetPolygonCount();
    Printed([&] { ExposeMesh_Triangulate(mMesh, mHandle); });
    EXPECT_EQ(mMesh->GetZozMesh(), nullptr);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(mMesh), 0); }),
              "ERROR: ExposeMesh::GetNumberOfPolygons _mesh is null\n");
    char name[] = "CubeNode";
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(ExposeNode_GetMesh(ExposeScene_FindNodeWithName(mHandle, name))),
              polygons);
}

TEST_F(HostTriangulateTest, NullSceneChangesNothing)
{
    EXPECT_EQ(Printed([&] { ExposeMesh_Triangulate(mMesh, nullptr); }),
              "ERROR: ExposeMesh::Triangulate given scene is null\n");
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(mMesh), 6);
}

TEST_F(HostTriangulateTest, SmoothingEdgesThenGroups)
{
    zudavi::ZozMesh* mesh = mMesh->GetZozMesh();
    // Without smoothing, the first call makes edge smoothing from the normals, the second polygon groups.
    mesh->GetLayer(0)->SetSmoothing(nullptr);
    ASSERT_FALSE(ExposeMesh_HasSmoothingGroups(mMesh));
    Printed([&] { ExposeMesh_GenerateSmoothingGroups(mMesh, mHandle); });
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupMapping(mMesh), 4);
    Printed([&] { ExposeMesh_GenerateSmoothingGroups(mMesh, mHandle); });
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupMapping(mMesh), 3);
    // Groups by polygon stay as they are.
    Printed([&] { ExposeMesh_GenerateSmoothingGroups(mMesh, mHandle); });
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupMapping(mMesh), 3);
    // One normal a face: every edge hard, every polygon in no group.
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(mMesh, p), 0) << p;
}

} // namespace
