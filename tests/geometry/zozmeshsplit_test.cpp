// Splitting control points per corner and merging coincident points back.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

// Splits shared control points so that each corner owns one, then merges coincident points back.
// The tests trace how corners, edges, normals, UVs, skin clusters and blend shape targets follow
// the new numbering. Deformers, elements and edges are set up before SplitPoints, because the
// split is what carries them over. BuildMergeList and MergePointsForPolygonVerteNormals then have
// to restore the corner list and the normal of each corner.
typedef ZozLayerElement E;
typedef MeshTest ZozMeshSplitTest;

std::vector<int> Corners(const ZozMesh* mesh)
{
    const int* corners = mesh->GetPolygonVertices();
    return std::vector<int>(corners, corners + mesh->GetPolygonVertexCount());
}

TEST_F(ZozMeshSplitTest, EveryCornerGetsItsOwnPoint)
{
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    // Both triangles use point 1, so its copy has to join the cluster with the same weight, or the
    // two would deform differently.
    cluster->AddControlPointIndex(1, 0.5);
    ASSERT_TRUE(skin->AddCluster(cluster));
    ASSERT_GE(mMesh->AddDeformer(skin), 0);
    mMesh->BuildMeshEdgeArray();
    mMesh->GenerateNormals(true);
    ZozLayerElementUV* uvs = mMesh->CreateElementUV("map");
    uvs->SetMappingMode(E::eByPolygonVertex);
    uvs->SetReferenceMode(E::eIndexToDirect);
    uvs->GetDirectArray().Add(ZozVector2(0.25, 0.75));
    // An unmapped corner and one past the values read (0, 0); the rest read the one value.
    for (int index : {0, -1, 0, 0, 7, 0})
        uvs->GetIndexArray().Add(index);
    // Taken per corner before the split; afterwards the normals are stored by point and are looked
    // up through the new corner list.
    ZozArray<ZozVector4> before;
    ASSERT_TRUE(mMesh->GetPolygonVertexNormals(before));

    // Corners 0, 1, 2, 2, 1, 3 become 0, 1, 2, 4, 5, 3. The first use of a point keeps it, corner
    // 3 gets copy 4 of point 2, and corner 4 gets copy 5 of point 1.
    ASSERT_TRUE(mMesh->SplitPoints(E::eTextureDiffuse));
    EXPECT_EQ(mMesh->GetControlPointsCount(), 6);
    EXPECT_EQ(Corners(mMesh), (std::vector<int>{0, 1, 2, 4, 5, 3}));
    EXPECT_EQ(mMesh->GetControlPointAt(4), mMesh->GetControlPointAt(2));
    EXPECT_EQ(mMesh->GetControlPointAt(5), mMesh->GetControlPointAt(1));
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 5);
    EXPECT_EQ(cluster->GetControlPointWeights()[1], 0.5);

    const ZozLayerElementNormal* normals = mMesh->GetLayer(0)->GetNormals();
    EXPECT_EQ(normals->GetMappingMode(), E::eByControlPoint);
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(normals->GetDirectArray().GetAt(Corners(mMesh)[v]), before[v]) << v;
    EXPECT_EQ(uvs->GetMappingMode(), E::eByControlPoint);
    EXPECT_EQ(uvs->GetReferenceMode(), E::eDirect);
    const double expectedU[6] = {0.25, 0.0, 0.25, 0.25, 0.0, 0.25};
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(uvs->GetDirectArray().GetAt(Corners(mMesh)[v])[0], expectedU[v]) << v;
    // Every corner starts one edge.
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 6);
}

TEST_F(ZozMeshSplitTest, RefusesWithoutChanges)
{
    ZozMesh* noLayer = ZozMesh::Create(mManager, "none");
    EXPECT_FALSE(noLayer->SplitPoints());
    // -1 names no point and 4 is one past the last of four. Either one refuses the split, with
    // points and corners left as they were.
    for (int bad : {-1, 4}) {
        ZozMesh* mesh = MakeMesh("bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, bad, 3}});
        EXPECT_FALSE(mesh->SplitPoints());
        EXPECT_EQ(mesh->GetControlPointsCount(), 4);
        EXPECT_EQ(Corners(mesh), (std::vector<int>{0, 1, 2, 2, bad, 3}));
    }
}

TEST_F(ZozMeshSplitTest, TargetShapesFollowTheSplit)
{
    ZozBlendShape* blendShape = ZozBlendShape::Create(mManager, "blend");
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mManager, "channel");
    ZozShape* shape = ZozShape::Create(mManager, "shape");
    shape->InitControlPoints(4);
    // Coordinates equal to the index show where an entry was copied from: after the split, entry 4
    // reads 2 and entry 5 reads 1.
    for (int i = 0; i < 4; ++i)
        shape->SetControlPointAt(ZozVector4(i, i, i, 1), i);
    ASSERT_TRUE(channel->AddTargetShape(shape, 100));
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    ASSERT_GE(mMesh->AddDeformer(blendShape), 0);
    ASSERT_TRUE(mMesh->SplitPoints());
    ASSERT_EQ(shape->GetControlPointsCount(), 6);
    EXPECT_EQ(shape->GetControlPointAt(4)[0], 2.0);
    EXPECT_EQ(shape->GetControlPointAt(5)[0], 1.0);
    EXPECT_EQ(shape->GetControlPointAt(3)[0], 3.0);
}

TEST_F(ZozMeshSplitTest, MergeListsAndMergingBack)
{
    ZozMesh* close = MakeMesh("close", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0.00005}}, {{0, 1, 2}});
    ZozArray<int> list;
    // Entry i names the point that i merges into, or i itself. Point 2 lies 0.00005 from point 0,
    // close enough to merge, so the list is 0, 1, 0.
    EXPECT_TRUE(close->BuildMergeList(list));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 0);
    ZozMesh* far = MakeMesh("far", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
    // False means that nothing merges, yet the list is still rewritten, with point 2 now naming
    // itself.
    EXPECT_FALSE(far->BuildMergeList(list));
    EXPECT_EQ(list[2], 2);

    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    cluster->AddControlPointIndex(1, 0.5);
    cluster->AddControlPointIndex(3, 0.25);
    skin->AddCluster(cluster);
    mMesh->AddDeformer(skin);
    mMesh->GenerateNormals(true);
    ZozArray<ZozVector4> before;
    mMesh->GetPolygonVertexNormals(before);
    mMesh->BuildMeshEdgeArray();
    ASSERT_TRUE(mMesh->SplitPoints());
    // Points 4 and 5 coincide with 2 and 1, so the list reads 0, 1, 2, 3, 2, 1, and merging by it
    // takes six points back to four.
    ASSERT_TRUE(mMesh->BuildMergeList(list));
    mMesh->MergePointsForPolygonVerteNormals(list);
    EXPECT_EQ(mMesh->GetControlPointsCount(), 4);
    EXPECT_EQ(Corners(mMesh), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    // Corners that share a point again may have different normals, so one value per point would no
    // longer hold them.
    EXPECT_EQ(mMesh->GetLayer(0)->GetNormals()->GetMappingMode(), E::eByPolygonVertex);
    ZozArray<ZozVector4> after;
    ASSERT_TRUE(mMesh->GetPolygonVertexNormals(after));
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(after[v], before[v]) << v;
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 5);
    // The copy 5 of point 1 is dropped; 3 stays 3.
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 1);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 3);
}

} // namespace
