// Splitting and merging meshes against std::vector yardsticks in the same run. Split: a grid of quads (Arg: rows of
// 1000 quads) with four materials by polygon, UVs and normals by polygon vertex and a 16-cluster skin, split per
// material; the yardstick buckets the same arrays per material with a dense renumbering and filters the clusters.
// Merge: four such grids (materials, UVs and normals, no skin) joined into one; the yardstick concatenates the
// arrays, shifting corners and baking points and normals. Both sizes run so the growth can be read.
#include <benchmark/benchmark.h>

#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

using namespace zudavi;

namespace {

// With 250 rows this makes 250,000 quads, 1,000,000 corners and 251 * 1001 = 251,251 points.
constexpr int kColumns = 1000;
constexpr int kMaterials = 4;
constexpr int kClusters = 16;
using E = ZozLayerElement;

ZozManager* Manager()
{
    static ZozManager* manager = ZozManager::Create();
    return manager;
}

// Made on the first call and shared by the whole process, so source nodes and meshes that one
// benchmark leaves here are still present when the next one runs.
ZozScene* Scene()
{
    static ZozScene* scene = ZozScene::Create(Manager(), "bench");
    return scene;
}

// The plain arrays of a grid, shared by the engine mesh and the yardsticks.
struct Grid
{
    int mPoints = 0;
    std::vector<ZozVector4> mPositions;
    // Four entries per quad: corner c of polygon p sits at 4 * p + c, and mUVs and mNormals run
    // parallel to it, while mMaterials has one entry per polygon.
    std::vector<int> mCorners;
    std::vector<int> mMaterials;
    std::vector<ZozVector2> mUVs;
    std::vector<ZozVector4> mNormals;
    // One list of point indices per cluster, with the weight of each entry at the same place in
    // mClusterWeights; both stay empty for a grid without a skin.
    std::vector<std::vector<int>> mClusterIndices;
    std::vector<std::vector<double>> mClusterWeights;
};

Grid MakeGrid(int rows, bool skin)
{
    Grid grid;
    const int width = kColumns + 1;
    grid.mPoints = (rows + 1) * width;
    grid.mPositions.reserve(size_t(grid.mPoints));
    // Row by row, so that the point of row r and column c has index r * width + c, which the
    // corner and cluster code below relies on.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < width; ++c)
            grid.mPositions.emplace_back(c, r, 0.0, 1.0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // The corners go round the quad: row 1, column 2 gives a = 1003 and the corners 1003,
            // 1004, 2005, 2004. Its material comes from bands 64 columns wide, so columns 64 to
            // 127 have material 1 and column 256 is back at 0.
            const int a = r * width + c;
            for (int corner : {a, a + 1, a + 1 + width, a + width}) {
                grid.mCorners.push_back(corner);
                grid.mUVs.emplace_back(double(c) / kColumns, double(r) / rows);
                grid.mNormals.emplace_back(0.0, 0.0, 1.0, 0.0);
            }
            // Bands of materials, so each material's polygons share their border points with the next.
            grid.mMaterials.push_back((c / 64) % kMaterials);
        }
    }
    if (skin) {
        grid.mClusterIndices.resize(kClusters);
        grid.mClusterWeights.resize(kClusters);
        for (int p = 0; p < grid.mPoints; ++p) {
            // Clusters are vertical bands of points: column 62 gives 992 / 1001 = 0, column 63
            // gives 1, and the last column, 1000, gives 15, so k stays below kClusters. Each point
            // is in exactly one cluster, at full weight.
            const int k = (p % width) * kClusters / width;
            grid.mClusterIndices[size_t(k)].push_back(p);
            grid.mClusterWeights[size_t(k)].push_back(1.0);
        }
    }
    return grid;
}

ZozMesh* MakeMesh(ZozNode* node, const Grid& grid, bool skin)
{
    ZozMesh* mesh = ZozMesh::Create(Scene(), "grid");
    node->SetNodeAttribute(mesh);
    mesh->InitControlPoints(grid.mPoints);
    ZozVector4* points = mesh->GetControlPoints();
    for (int i = 0; i < grid.mPoints; ++i)
        points[i] = grid.mPositions[size_t(i)];
    const int polygons = int(grid.mMaterials.size());
    mesh->ReservePolygonCount(polygons);
    mesh->ReservePolygonVertexCount(int(grid.mCorners.size()));
    // Corners are added in the order of mCorners, which the UVs and normals added below must
    // share, as they are mapped by polygon vertex.
    for (int p = 0; p < polygons; ++p) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int c = 0; c < 4; ++c)
            mesh->AddPolygon(grid.mCorners[size_t(4 * p + c)]);
        mesh->EndPolygon();
    }
    // One index per polygon, from 0 to 3, matching the four materials MakeNode adds to the node.
    ZozLayerElementMaterial* materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(E::eByPolygon);
    materials->SetReferenceMode(E::eIndexToDirect);
    for (int m : grid.mMaterials)
        materials->GetIndexArray().Add(m);
    ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    uvs->SetMappingMode(E::eByPolygonVertex);
    for (const ZozVector2& uv : grid.mUVs)
        uvs->GetDirectArray().Add(uv);
    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(E::eByPolygonVertex);
    for (const ZozVector4& n : grid.mNormals)
        normals->GetDirectArray().Add(n);
    if (skin) {
        ZozSkin* deformer = ZozSkin::Create(Scene(), "skin");
        mesh->AddDeformer(deformer);
        for (int k = 0; k < kClusters; ++k) {
            ZozCluster* cluster = ZozCluster::Create(Scene(), "cluster");
            deformer->AddCluster(cluster);
            const std::vector<int>& indices = grid.mClusterIndices[size_t(k)];
            // The count is set first because the loop writes through the index and weight pointers
            // by position.
            cluster->SetControlPointIWCount(int(indices.size()));
            for (size_t i = 0; i < indices.size(); ++i) {
                cluster->GetControlPointIndices()[i] = indices[i];
                cluster->GetControlPointWeights()[i] = grid.mClusterWeights[size_t(k)][i];
            }
        }
    }
    return mesh;
}

ZozNode* MakeNode(const char* name)
{
    ZozNode* node = ZozNode::Create(Scene(), name);
    Scene()->GetRootNode()->AddChild(node);
    for (int m = 0; m < kMaterials; ++m)
        node->AddMaterial(ZozSurfacePhong::Create(Scene(), "paint"));
    return node;
}

// The source mesh stays the node's first attribute and the parts come after it, so every iteration
// splits the same input once the parts of the last one are gone.
void BM_SplitPerMaterial(benchmark::State& state)
{
    const Grid grid = MakeGrid(int(state.range(0)), true);
    ZozNode* node = MakeNode("Body");
    ZozMesh* mesh = MakeMesh(node, grid, true);
    ZozGeometryConverter converter(Manager());
    for (auto _ : state) {
        converter.SplitMeshPerMaterial(mesh, false);
        state.PauseTiming();
        // Removing index 1 moves the next part into its place, so the loop ends with the source
        // alone at index 0.
        while (node->GetNodeAttributeCount() > 1) {
            ZozNodeAttribute* part = node->GetNodeAttributeByIndex(1);
            node->RemoveNodeAttribute(part);
            auto* geometry = static_cast<ZozGeometry*>(part);
            // The part's deformers are destroyed before the part itself, so that split skins do
            // not pile up in the scene and weigh on later iterations.
            while (geometry->GetDeformerCount() > 0)
                geometry->RemoveDeformer(0)->Destroy(true);
            part->Destroy();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(grid.mMaterials.size()));
}

// Buckets per material: points renumbered by first use through a dense map, corners, UVs and normals copied, then
// every cluster filtered to the bucket's points.
void BM_SplitYardstick(benchmark::State& state)
{
    const Grid grid = MakeGrid(int(state.range(0)), true);
    struct Bucket
    {
        // Maps a source point to its place in mPositions, or -1 while no polygon of this material
        // has used it.
        std::vector<int> mForward;
        std::vector<ZozVector4> mPositions;
        std::vector<int> mCorners;
        std::vector<ZozVector2> mUVs;
        std::vector<ZozVector4> mNormals;
        std::vector<std::vector<int>> mIndices;
        std::vector<std::vector<double>> mWeights;
    };
    for (auto _ : state) {
        std::vector<Bucket> buckets(kMaterials);
        for (Bucket& b : buckets)
            b.mForward.assign(size_t(grid.mPoints), -1);
        const int polygons = int(grid.mMaterials.size());
        for (int p = 0; p < polygons; ++p) {
            Bucket& b = buckets[size_t(grid.mMaterials[size_t(p)])];
            for (int c = 0; c < 4; ++c) {
                const size_t v = size_t(4 * p + c);
                const int s = grid.mCorners[v];
                // A reference, so that the first use of a point also records its new number. For
                // material 0 the first quad's corners 0, 1, 1002, 1001 become 0, 1, 2, 3, and the
                // next quad's 1, 2, 1003, 1002 become 1, 4, 5, 2. A point on the border of two
                // bands is copied into both buckets.
                int& forward = b.mForward[size_t(s)];
                if (forward < 0) {
                    forward = int(b.mPositions.size());
                    b.mPositions.push_back(grid.mPositions[size_t(s)]);
                }
                b.mCorners.push_back(forward);
                b.mUVs.push_back(grid.mUVs[v]);
                b.mNormals.push_back(grid.mNormals[v]);
            }
        }
        // Needs the finished maps, so it runs only after all polygons are placed.
        for (Bucket& b : buckets) {
            b.mIndices.resize(kClusters);
            b.mWeights.resize(kClusters);
            for (int k = 0; k < kClusters; ++k) {
                const std::vector<int>& indices = grid.mClusterIndices[size_t(k)];
                for (size_t i = 0; i < indices.size(); ++i) {
                    // A point this material does not use is dropped from the cluster; the others
                    // keep their weight under the new number.
                    const int n = b.mForward[size_t(indices[i])];
                    if (n < 0)
                        continue;
                    b.mIndices[size_t(k)].push_back(n);
                    b.mWeights[size_t(k)].push_back(grid.mClusterWeights[size_t(k)][i]);
                }
            }
        }
        benchmark::DoNotOptimize(buckets.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(grid.mMaterials.size()));
}

// Four grids of range(0) / 4 rows each.
void BM_MergeMeshes(benchmark::State& state)
{
    // The division rounds down: 250 gives four grids of 62 rows, 248,000 quads in all, and 1000
    // gives four of 250, 1,000,000 quads, so the work grows by about 4.03 rather than 4.
    const Grid grid = MakeGrid(int(state.range(0)) / 4, false);
    ZozArray<ZozNode*> nodes;
    for (int i = 0; i < 4; ++i) {
        ZozNode* node = MakeNode("part");
        // Each part stands at its own height, 0, 10, 20 or 30, so the sources differ in their
        // transforms.
        node->LclTranslation.Set(ZozDouble3(0.0, 0.0, 10.0 * i));
        MakeMesh(node, grid, false);
        nodes.Add(node);
    }
    ZozGeometryConverter converter(Manager());
    for (auto _ : state) {
        ZozNode* merged = converter.MergeMeshes(nodes, "merged", Scene());
        state.PauseTiming();
        // The mesh is taken off the node and destroyed separately, then the node; the four source
        // nodes are kept as input for the next iteration.
        if (merged) {
            ZozNodeAttribute* mesh = merged->GetNodeAttribute();
            merged->RemoveNodeAttribute(mesh);
            if (mesh)
                mesh->Destroy();
            merged->Destroy();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 4 * int64_t(grid.mMaterials.size()));
}

// The same four grids concatenated into arrays sized up front: points and normals baked by a matrix, corners
// shifted, UVs and materials appended.
void BM_MergeYardstick(benchmark::State& state)
{
    const Grid grid = MakeGrid(int(state.range(0)) / 4, false);
    for (auto _ : state) {
        std::vector<ZozVector4> positions, normals;
        std::vector<int> corners, materials;
        std::vector<ZozVector2> uvs;
        positions.reserve(4 * grid.mPositions.size());
        normals.reserve(4 * grid.mNormals.size());
        corners.reserve(4 * grid.mCorners.size());
        materials.reserve(4 * grid.mMaterials.size());
        uvs.reserve(4 * grid.mUVs.size());
        for (int i = 0; i < 4; ++i) {
            ZozAMatrix total;
            // The same offsets that BM_MergeMeshes gives its nodes.
            total.SetT(ZozVector4(0.0, 0.0, 10.0 * i));
            // Normals are transformed by the inverse transpose, which keeps them perpendicular to
            // the surface under uneven scaling; the yardstick pays for it although this matrix
            // only translates.
            const ZozAMatrix normal = total.Inverse().Transpose();
            // Must be read before this grid's points are appended: with 62 rows a grid has 63 *
            // 1001 = 63,063 points, so corner 0 of the second grid becomes 63,063.
            const int offset = int(positions.size());
            for (const ZozVector4& p : grid.mPositions)
                positions.push_back(total.MultT(p));
            for (int c : grid.mCorners)
                corners.push_back(offset + c);
            for (const ZozVector4& n : grid.mNormals)
                normals.push_back(normal.MultT(n));
            uvs.insert(uvs.end(), grid.mUVs.begin(), grid.mUVs.end());
            // Materials of different grids are kept apart: material 2 of the second grid becomes
            // 6, and the result uses indices 0 to 15.
            for (int m : grid.mMaterials)
                materials.push_back(m + kMaterials * i);
        }
        // The arrays are not read again, so these calls keep the compiler from dropping the work
        // that filled them.
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(corners.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(uvs.data());
        benchmark::DoNotOptimize(materials.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4 * int64_t(grid.mMaterials.size()));
}

} // namespace

// Each benchmark and its yardstick take the same arguments and a fixed three iterations, so their
// items per second can be compared directly.
BENCHMARK(BM_SplitPerMaterial)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SplitYardstick)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeMeshes)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeYardstick)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
