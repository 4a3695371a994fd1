/*
 * Exercises the conversion of parametric surfaces into triangle meshes, first on a bare index grid
 * and then on patches, NURBS and NURBS surfaces. The grid test fixes the cell layout, corner order
 * and UV numbering that the surface tests then rely on through their counts. Flat linear patches
 * serve as input, so expected sample positions can be worked out by hand. The later tests add what
 * must travel with a surface (skin, blend shape targets, source map) and what happens to the node
 * that holds it. Refused input is expected to yield null or false and, where a node is involved,
 * to leave its attribute alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfaceevaluator.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace {

using namespace zudavi;

// Objects are created under the manager or the scene and are not deleted one by one; Destroy in
// TearDown ends them together. Surface evaluators are the exception: the tests that create one
// pass it back to ZozSurfaceEvaluator::Destroy themselves.
class SurfaceTriangulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // A flat linear patch, point (u, v) at (u, v, 0).
    ZozPatch* MakePatch(int nU, int nV, int step)
    {
        ZozPatch* patch = ZozPatch::Create(mScene, "patch");
        patch->InitControlPoints(nU, ZozPatch::eLinear, nV, ZozPatch::eLinear);
        patch->SetStep(step, step);
        // U runs fastest, so point (u, v) sits at index v * nU + u. In a 3 by 3 patch index 5 is u
        // = 2, v = 1, which is the position (2, 1, 0) checked after triangulation.
        for (int v = 0; v < nV; ++v)
            for (int u = 0; u < nU; ++u)
                patch->GetControlPoints()[v * nU + u] = ZozVector4(u, v, 0, 1);
        return patch;
    }

    // Returns the UVs in stored order, not per polygon corner, so a position in the result is the
    // same number that GetTextureUVIndex gives. A mesh without UVs yields an empty vector.
    static std::vector<ZozVector2> UVs(ZozMesh* mesh)
    {
        ZozLayerElementArrayTemplate<ZozVector2>* uvs = nullptr;
        std::vector<ZozVector2> result;
        if (mesh->GetTextureUV(&uvs) && uvs)
            for (int i = 0; i < uvs->GetCount(); ++i)
                result.push_back(uvs->GetAt(i));
        return result;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST_F(SurfaceTriangulationTest, GridCellsBecomeTrianglePairsWithTheirOwnUVs)
{
    struct Case
    {
        bool closedU;
        unsigned int x, y;
        int triangles;
        std::vector<int> firstCell; // corners of the first two triangles
        std::vector<int> lastCell;
        double lastU;
    };
    // A cell with lower left point p becomes (p, p + x, p + 1) and (p + 1, p + x, p + x + 1). Open
    // 3 by 3 has 2 * 2 cells, so 8 triangles, the last cell starting at point 4. Closed 3 by 2 has
    // 3 * 1 cells, so 6 triangles, and in its last cell the points after 2 and 5 are 0 and 3.
    const Case cases[] = {
        {false, 3, 3, 8, {0, 3, 1, 1, 3, 4}, {4, 7, 5, 5, 7, 8}, 1.0},
        // Closed in U: a wrap cell per row from the last column back to column 0, u = 1.
        {true, 3, 2, 6, {0, 3, 1, 1, 3, 4}, {2, 5, 0, 0, 5, 3}, 1.0},
    };
    ZozGeometryConverter converter(mManager);
    for (const Case& c : cases) {
        ZozMesh* mesh = ZozMesh::Create(mScene, "grid");
        // The points are only allocated here, x * y of them; their positions do not matter because
        // the checks read indices and UVs.
        mesh->InitControlPoints(int(c.x * c.y));
        ZozSurfaceEvaluator* evaluator = ZozSurfaceEvaluatorCreate();
        evaluator->SetEvaluationModeU(c.closedU ? 1 : 0);
        converter.TriangulateContinuousSurface(mesh, evaluator, c.x, c.y, false);
        ZozSurfaceEvaluator::Destroy(evaluator);
        ASSERT_EQ(mesh->GetPolygonCount(), c.triangles);
        const int* corners = mesh->GetPolygonVertices();
        EXPECT_EQ(std::vector<int>(corners, corners + 6), c.firstCell);
        // Two triangles make a cell of six corners, so the last cell starts six before the end: at
        // 18 of 24 for the open grid and at 12 of 18 for the closed one.
        EXPECT_EQ(std::vector<int>(corners + 6 * (c.triangles / 2 - 1), corners + 3 * c.triangles), c.lastCell);
        const std::vector<ZozVector2> uvs = UVs(mesh);
        // Each cell stores four UVs of its own instead of sharing them with its neighbours: 4
        // cells give 16, which is twice the 8 triangles.
        ASSERT_EQ(int(uvs.size()), 2 * c.triangles);
        // UV 1 is the second column of the first cell. Two open cells across put it at 1 / 2,
        // while the wrap cell makes three across and puts it at 1 / 3.
        EXPECT_EQ(uvs[1][0], c.closedU ? 1.0 / 3 : 0.5);
        EXPECT_EQ(uvs.back()[0], c.lastU);
        EXPECT_EQ(uvs.back()[1], 1.0);
        // Every corner takes the UV of its own point in its cell.
        EXPECT_EQ(mesh->GetTextureUVIndex(0, 1), 2);
        EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 3);
    }
    ZozMesh* row = ZozMesh::Create(mScene, "row");
    ZozSurfaceEvaluator* evaluator = ZozSurfaceEvaluatorCreate();
    // Four samples in one row enclose no cell, so the mesh must stay without polygons.
    converter.TriangulateContinuousSurface(row, evaluator, 4, 1, false);
    ZozSurfaceEvaluator::Destroy(evaluator);
    EXPECT_EQ(row->GetPolygonCount(), 0);
}

TEST_F(SurfaceTriangulationTest, PatchSamplesCarryShapesAndClusters)
{
    ZozPatch* patch = MakePatch(3, 3, 1);
    ZozSkin* skin = ZozSkin::Create(mScene, "skin");
    ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
    cluster->SetLinkMode(ZozCluster::eAdditive);
    // Index 4 is the middle of the 3 by 3 grid. With one step per linear span the samples fall on
    // the control points, so the influence must come back at index 4 with its weight of 1.
    cluster->AddControlPointIndex(4, 1.0);
    skin->AddCluster(cluster);
    patch->AddDeformer(skin);
    ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "blend");
    blendShape->AddBlendShapeChannel(ZozBlendShapeChannel::Create(mScene, "channel"));
    patch->AddDeformer(blendShape);
    ZozShape* target = ZozShape::Create(mScene, "target");
    target->InitControlPoints(9);
    // The offset has w = 0, which lifts the point by 2 in z and keeps its w at 1.
    for (int i = 0; i < 9; ++i)
        target->GetControlPoints()[i] = patch->GetControlPointAt(i) + ZozVector4(0, 0, 2, 0);
    patch->AddShape(0, 0, target, 60.0);
    ZozShape* odd = ZozShape::Create(mScene, "odd");
    // Four points cannot match the patch's nine, so this target is the one that must be missing
    // from the mesh.
    odd->InitControlPoints(4);
    patch->AddShape(0, 0, odd, 80.0);

    ZozGeometryConverter converter(mManager);
    ZozMesh* mesh = converter.TriangulatePatchInternal(patch);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 9);
    EXPECT_TRUE(mesh->IsTriangleMesh());
    EXPECT_EQ(mesh->GetPolygonCount(), 8);
    EXPECT_EQ(int(UVs(mesh).size()), 16);
    EXPECT_NEAR(mesh->GetControlPointAt(5)[0], 2.0, 1e-9);
    EXPECT_NEAR(mesh->GetControlPointAt(5)[1], 1.0, 1e-9);
    EXPECT_EQ(mesh->GetControlPointAt(5)[3], 1.0);
    // The target of the grid's size arrives evaluated with its full weight; the other is left out.
    ASSERT_EQ(mesh->GetShapeCount(0, 0), 1);
    EXPECT_NEAR(mesh->GetShape(0, 0, 0)->GetControlPointAt(5)[2], 2.0, 1e-9);
    auto* channel =
        static_cast<ZozBlendShape*>(mesh->GetDeformer(0, ZozDeformer::eBlendShape))->GetBlendShapeChannel(0);
    EXPECT_EQ(channel->GetTargetShapeFullWeights()[0], 60.0);
    auto* carried = static_cast<ZozSkin*>(mesh->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_NE(carried, nullptr);
    ASSERT_EQ(carried->GetClusterCount(), 1);
    ZozCluster* made = carried->GetCluster(0);
    // Only the first entry is read below; this guards that access and allows further entries.
    ASSERT_GE(made->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(made->GetControlPointIndices()[0], 4);
    EXPECT_NEAR(made->GetControlPointWeights()[0], 1.0, 1e-9);

    // A point count other than the grid's is refused.
    patch->SetControlPointCount(8);
    EXPECT_EQ(converter.TriangulatePatchInternal(patch), nullptr);
    EXPECT_EQ(converter.TriangulatePatchInternal(nullptr), nullptr);
}

TEST_F(SurfaceTriangulationTest, TriangulateReplacesSurfacesOnTheirNodes)
{
    ZozGeometryConverter converter(mManager);
    ZozNode* node = ZozNode::Create(mScene, "node");
    ZozPatch* patch = MakePatch(3, 3, 1);
    node->SetNodeAttribute(patch);
    // The in-place conversion supplies a valid NURBS on the node, so the test need not build knots
    // by hand.
    ASSERT_TRUE(converter.ConvertPatchToNurbsInPlace(node));
    ZozNurbs* nurbs = node->GetNurbs();
    ASSERT_NE(nurbs, nullptr);
    // The internal call only returns a mesh and leaves the NURBS usable, which is why the same
    // surface can be triangulated again below, this time with replacement on the node.
    ZozMesh* direct = converter.TriangulateNurbsInternal(nurbs);
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->IsTriangleMesh());
    EXPECT_GT(direct->GetPolygonCount(), 0);

    ZozNodeAttribute* result = converter.Triangulate(nurbs, true, false);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(node->GetMesh(), result);
    EXPECT_EQ(node->GetNodeAttributeCount(), 1);

    // Knots that disagree with the orders: refused, nothing changed.
    ZozNode* other = ZozNode::Create(mScene, "other");
    ZozNurbs* bad = ZozNurbs::Create(mScene, "bad");
    bad->SetOrder(2, 2);
    bad->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::eOpen);
    // The order has to change after InitControlPoints: the points and knots were set up for order
    // 2, and raising U to 30 afterwards is what creates the mismatch.
    bad->SetOrder(30, 2);
    other->SetNodeAttribute(bad);
    EXPECT_EQ(converter.Triangulate(bad, true, false), nullptr);
    EXPECT_EQ(other->GetNurbs(), bad);

    // A NURBS surface goes through a NURBS of its own, which no node holds and which goes with the call.
    ZozNode* third = ZozNode::Create(mScene, "third");
    third->SetNodeAttribute(MakePatch(3, 3, 1));
    ASSERT_TRUE(converter.ConvertPatchToNurbsSurfaceInPlace(third));
    ZozNurbsSurface* surface = third->GetNurbsSurface();
    ASSERT_NE(surface, nullptr);
    auto nurbsCount = [&] {
        int count = 0;
        for (int i = 0; i < mManager->GetObjectCount(); ++i)
            count += mManager->GetObject(i)->GetClassId().Is(ZozNurbs::ClassId) ? 1 : 0;
        return count;
    };
    // Counted after the patch conversion and compared as a difference, because the manager still
    // holds NURBS from the earlier parts of this test.
    const int before = nurbsCount();
    ZozNodeAttribute* mesh = converter.Triangulate(surface, true, false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(third->GetMesh(), mesh);
    EXPECT_EQ(third->GetNodeAttributeCount(), 1);
    EXPECT_EQ(nurbsCount(), before);
}

TEST_F(SurfaceTriangulationTest, NurbsKnotVectorsBoundTheEvaluation)
{
    // A closed direction is evaluated over one knot more than an open one: a periodic order-1 vector lacks it,
    // and a type outside the three is stored and evaluated as open.
    struct Case
    {
        unsigned int order;
        int type;
        bool made;
    };
    const Case cases[] = {{1, ZozNurbs::ePeriodic, false}, {2, 3, true}, {2, ZozNurbs::eClosed, true}};
    ZozGeometryConverter converter(mManager);
    for (const Case& c : cases) {
        ZozNurbs* nurbs = ZozNurbs::Create(mScene, "nurbs");
        nurbs->SetOrder(c.order, c.order);
        nurbs->SetStep(1, 1);
        nurbs->InitControlPoints(3, ZozNurbs::EType(c.type), 3, ZozNurbs::EType(c.type));
        // One loop fills both knot vectors, which works because U and V have the same order, type
        // and point count. The knots are the uniform values 0, 1, 2 and so on.
        for (int i = 0; i < nurbs->GetUKnotCount(); ++i)
            nurbs->GetUKnotVector()[i] = nurbs->GetVKnotVector()[i] = i;
        for (int i = 0; i < 9; ++i)
            nurbs->GetControlPoints()[i] = ZozVector4(i % 3, i / 3, 0, 1);
        ZozMesh* mesh = converter.TriangulateNurbsInternal(nurbs);
        EXPECT_EQ(mesh != nullptr, c.made) << c.order << " " << c.type;
        if (mesh) {
            EXPECT_TRUE(mesh->IsTriangleMesh());
        }
    }
}

TEST_F(SurfaceTriangulationTest, AlternateMeshSamplesByTheFactor)
{
    ZozGeometryConverter converter(mManager);
    ZozNode* node = ZozNode::Create(mScene, "node");
    ZozPatch* patch = MakePatch(3, 3, 1);
    node->SetNodeAttribute(patch);
    // A factor of zero and a null node are both refused. The attribute count of 2 further down
    // also shows that the refused call added nothing to the node.
    EXPECT_FALSE(converter.AddTriangulatedMeshGeometry(node, 0));
    EXPECT_FALSE(converter.AddTriangulatedMeshGeometry(nullptr, 1));
    ASSERT_TRUE(converter.AddTriangulatedMeshGeometry(node, 2));
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);
    // The mesh is appended after the patch, which stays on the node as attribute 0.
    auto* mesh = static_cast<ZozMesh*>(node->GetNodeAttributeByIndex(1));
    ASSERT_EQ(mesh->GetAttributeType(), ZozNodeAttribute::eMesh);
    // A factor of 2 on two linear spans gives 2 * 2 + 1 = 5 samples per direction, so 25 points.
    EXPECT_EQ(mesh->GetControlPointsCount(), 25);
    ASSERT_NE(mesh->GetSourceGeometryWeightedMap(), nullptr);
    EXPECT_EQ(mesh->GetSourceGeometryWeightedMap()->GetSourceGeometry(), patch);
}

} // namespace
