/*
 * Checks how weights travel from one geometry's control points to another's: the ray and triangle
 * arithmetic, the mapping of one mesh onto another, the mapping of a NURBS surface onto a mesh,
 * and the carrying of skin clusters through a finished mapping. The fixture gives its tests a
 * fresh manager and scene. Mappings are read back from the destination side, where each relation
 * names a source point and its weight. The cluster test fills its mapping by hand, so it does not
 * depend on the projection code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace {

using namespace zudavi;
using M = ZozWeightedMapping;

class MappingConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    // Destroying the manager is the only cleanup: no test releases the scene or the objects it
    // creates.
    void TearDown() override { mManager->Destroy(); }

    // Polygon entries are indices into points. An empty polygon list gives a mesh of loose points,
    // which is enough for a test that brings its own mapping.
    ZozMesh* MakeMesh(const std::vector<ZozVector4>& points, const std::vector<std::vector<int>>& polygons)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            mesh->SetControlPointAt(points[i], int(i));
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int c : polygon)
                mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
        return mesh;
    }

    // Reads one element's relations in stored order as (index on the opposite side, weight) pairs.
    // Comparing the result with == checks count, order and exact doubles, so it suits weights that
    // come out exactly, such as 1.0 or 0.5; thirds are compared with a tolerance instead.
    static std::vector<std::pair<int, double>> Relations(M& mapping, M::ESet set, int element)
    {
        std::vector<std::pair<int, double>> result;
        for (int r = 0; r < mapping.GetRelationCount(set, element); ++r)
            result.emplace_back(mapping.GetRelation(set, element, r).mIndex,
                                mapping.GetRelation(set, element, r).mWeight);
        return result;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST(MappingTriangle, MollerTrumboreBothFacesAndNegativeT)
{
    double v0[3] = {0, 0, 0}, v1[3] = {1, 0, 0}, v2[3] = {0, 1, 0};
    struct Case
    {
        double origin[3];
        double direction[3];
        int hit;
        // t counts in lengths of the direction vector; u and v are the weights of v1 and v2, which
        // leaves 1 - u - v for v0. They are compared only when a hit is expected.
        double t, u, v;
    };
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, -1}, 1, 2, 0, 0},                         // corner 0
        {{1.0 / 3, 1.0 / 3, 1}, {0, 0, 1}, 1, -1, 1.0 / 3, 1.0 / 3}, // behind the origin, back face
        {{2, 2, 1}, {0, 0, 1}, 0, 0, 0, 0},                          // outside
        {{0.2, 0.2, 1}, {1, 0, 0}, 0, 0, 0, 0},                      // parallel
    };
    for (const Case& c : cases) {
        double origin[3] = {c.origin[0], c.origin[1], c.origin[2]};
        double direction[3] = {c.direction[0], c.direction[1], c.direction[2]};
        double t = 0, u = 0, v = 0;
        ASSERT_EQ(intersect_triangle(origin, direction, v0, v1, v2, &t, &u, &v), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-12);
            EXPECT_NEAR(u, c.u, 1e-12);
            EXPECT_NEAR(v, c.v, 1e-12);
        }
    }
    // The ray drops from z = 1 onto (0.5, 0.25): b takes x = 0.5, c takes y = 0.25, and a takes
    // the rest, 1 - 0.5 - 0.25 = 0.25.
    ZozVector4 o(0.5, 0.25, 1), d(0, 0, -1), a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    double w0 = 0, w1 = 0, w2 = 0;
    ASSERT_TRUE(ComputeBarycentricWeight(&o, &d, &a, &b, &c, &w0, &w1, &w2));
    EXPECT_NEAR(w0, 0.25, 1e-12);
    EXPECT_NEAR(w1, 0.5, 1e-12);
    EXPECT_NEAR(w2, 0.25, 1e-12);
}

TEST_F(MappingConverterTest, MeshToMeshProjectsAlongNormalsAndFillsMisses)
{
    // With all normals along +Z, the destination points are projected straight onto the source's
    // plane z = 0. Point 0 lands on corner 0 and point 1 on (1, 1), the triangle's centroid. The
    // other two fall outside, since their x + y exceeds 3.
    ZozMesh* source = MakeMesh({{0, 0, 0, 1}, {3, 0, 0, 1}, {0, 3, 0, 1}}, {{0, 1, 2}});
    ZozMesh* destination = MakeMesh({{0, 0, 1, 1}, {1, 1, -4, 1}, {9, 9, 0, 1}, {5, 5, 5, 1}}, {{0, 1, 2}});
    destination->InitNormals(0);
    ZozLayerElementArrayTemplate<ZozVector4>* normals = nullptr;
    ASSERT_TRUE(destination->GetNormals(&normals));
    for (int i = 0; i < 4; ++i)
        normals->SetAt(i, ZozVector4(0, 0, 1, 0));
    M mapping(3, 4);
    ASSERT_TRUE(ComputeMeshToMeshControlPointsWeightedMapping(source, destination, &mapping));
    // A corner hit yields a single relation; the two zero weights are not stored. Point 0 lies
    // above the plane and point 1 below it, so hits count both ways along the normal.
    EXPECT_EQ(Relations(mapping, M::eDestination, 0), (std::vector<std::pair<int, double>>{{0, 1.0}}));
    ASSERT_EQ(mapping.GetRelationCount(M::eDestination, 1), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(mapping.GetRelation(M::eDestination, 1, r).mWeight, 1.0 / 3, 1e-12);
    // Point 2 misses: its neighbours 0 and 1 lend their relations scaled by their distance share.
    const double d0 = ZozVector4(9, 9, 0).Distance(ZozVector4(0, 0, 1));
    const double d1 = ZozVector4(9, 9, 0).Distance(ZozVector4(1, 1, -4));
    // One relation from point 0 and three from point 1 make four, with source point 0 listed twice
    // rather than merged. The distances are about 12.77 and 12, giving shares of about 0.516 and
    // 0.484. The second share is split in thirds, so the four weights sum to one.
    ASSERT_EQ(mapping.GetRelationCount(M::eDestination, 2), 4);
    EXPECT_NEAR(mapping.GetRelation(M::eDestination, 2, 0).mWeight, d0 / (d0 + d1), 1e-12);
    EXPECT_NEAR(mapping.GetRelation(M::eDestination, 2, 1).mWeight, d1 / (d0 + d1) / 3, 1e-12);
    // Point 3 misses and shares no polygon: nothing.
    EXPECT_EQ(mapping.GetRelationCount(M::eDestination, 3), 0);

    ZozMesh* quad = MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}});
    M other(4, 4);
    // The destination has normals and the mapping has the right size, so it is the four-cornered
    // source polygon that gets refused.
    EXPECT_FALSE(ComputeMeshToMeshControlPointsWeightedMapping(quad, destination, &other));
    EXPECT_FALSE(ComputeMeshToMeshControlPointsWeightedMapping(source, quad, &other)); // no normals
}

TEST_F(MappingConverterTest, ClustersCarryThroughTheMappingByLinkMode)
{
    struct Case
    {
        ZozCluster::ELinkMode mode;
        // In the normalize case the lone cluster's weights 0.5 and 1.0 both become 1 before
        // mapping, giving 1 x 0.5 + 1 x 0.5 = 1.0. The carried cluster then has mode eTotalOne, as
        // its weights are already normalized.
        ZozCluster::ELinkMode arrives;
        double weight;
    };
    // Additive: 0.5 x 0.5 + 1.0 x 0.5. Normalize: each point's cluster weights sum to one first.
    const Case cases[] = {
        {ZozCluster::eAdditive, ZozCluster::eAdditive, 0.75},
        {ZozCluster::eNormalize, ZozCluster::eTotalOne, 1.0},
    };
    for (const Case& c : cases) {
        ZozMesh* source = MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
        ZozMesh* destination = MakeMesh({{0, 0, 0, 1}, {1, 1, 1, 1}}, {});
        ZozSkin* skin = ZozSkin::Create(mScene, "skin");
        ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
        cluster->SetLinkMode(c.mode);
        cluster->AddControlPointIndex(0, 0.5);
        cluster->AddControlPointIndex(1, 1.0);
        cluster->AddControlPointIndex(7, 1.0); // outside the source
        skin->AddCluster(cluster);
        source->AddDeformer(skin);
        // A skin already on the destination must give way: afterwards one skin remains, and it
        // bears the source skin's name.
        destination->AddDeformer(ZozSkin::Create(mScene, "old"));
        M mapping(3, 2);
        // Destination point 0 draws half from each of source points 0 and 1. Destination point 1
        // has no relation and must get no cluster entry, so a single index is expected below.
        mapping.Add(0, 0, 0.5);
        mapping.Add(1, 0, 0.5);
        ZozGeometryConverter converter(mManager);
        converter.ConvertClusters(source, destination, &mapping);
        ASSERT_EQ(destination->GetDeformerCount(ZozDeformer::eSkin), 1);
        auto* made = static_cast<ZozSkin*>(destination->GetDeformer(0, ZozDeformer::eSkin));
        EXPECT_STREQ(made->GetName(), "skin");
        ASSERT_EQ(made->GetClusterCount(), 1);
        ZozCluster* carried = made->GetCluster(0);
        EXPECT_EQ(carried->GetLinkMode(), c.arrives);
        ASSERT_EQ(carried->GetControlPointIndicesCount(), 1);
        EXPECT_EQ(carried->GetControlPointIndices()[0], 0);
        EXPECT_NEAR(carried->GetControlPointWeights()[0], c.weight, 1e-12);
    }
}

TEST_F(MappingConverterTest, NurbsBasisAtTheDomainEnds)
{
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mScene, "surface");
    surface->SetOrder(2, 2);
    surface->InitControlPoints(3, ZozNurbsSurface::eOpen, 2, ZozNurbsSurface::eOpen);
    // The five U knots come out as 0 0 1 2 2 and the four V knots as 0 0 1 1. UVs from 0 to 1 are
    // stretched over that domain, so a U of 0.25 becomes 0.5, the middle of the first span.
    ComputeKnots(surface->GetUKnotVector(), 5, ZozPatch::eLinear, surface->GetVKnotVector(), 4, ZozPatch::eLinear);
    struct Case
    {
        ZozVector2 uv;
        bool swap;
        std::vector<std::pair<int, double>> relations;
    };
    // Surface points are numbered row by row as v * 3 + u: index 2 ends the first row, and 3 and 4
    // begin the second.
    const Case cases[] = {
        {{1.0, 0.0}, false, {{2, 1.0}}},            // u at the last knot: the last column
        {{0.0, 1.0}, true, {{2, 1.0}}},             // with swap V drives U
        {{0.25, 1.0}, false, {{3, 0.5}, {4, 0.5}}}, // halfway along the first span, last row
        {{7.0, -3.0}, false, {{2, 1.0}}},           // outside the domain: clamped
    };
    ZozGeometryConverter converter(mManager);
    for (const Case& c : cases) {
        ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
        mesh->InitControlPoints(3);
        ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        uvs->GetDirectArray().Add(c.uv);
        uvs->GetDirectArray().Add(ZozVector2(0, 0));
        // The second AddPolygon argument picks the UV entry. Corners 0 and 1 share entry 0 and
        // only the first is mapped, so point 1 ends with no relations. Point 2 uses the (0, 0)
        // entry and lands on surface point 0, with or without the swap.
        mesh->BeginPolygon();
        mesh->AddPolygon(0, 0);
        mesh->AddPolygon(1, 0); // the same UV again: skipped
        mesh->AddPolygon(2, 1);
        mesh->EndPolygon();
        M mapping(6, 3);
        EXPECT_TRUE(converter.ComputeNurbsToMeshControlPointsWeightedMapping(surface, mesh, &mapping, true, c.swap));
        EXPECT_EQ(Relations(mapping, M::eDestination, 0), c.relations) << c.uv[0] << " " << c.uv[1];
        EXPECT_EQ(mapping.GetRelationCount(M::eDestination, 1), 0);
        EXPECT_EQ(Relations(mapping, M::eDestination, 2), (std::vector<std::pair<int, double>>{{0, 1.0}}));
    }
}

} // namespace
