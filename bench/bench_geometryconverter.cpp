// The geometry converter on a grid of quads (Arg: rows of 1000 quads; 250 and 1000 give 250,000 and 1,000,000)
// with normals by polygon vertex (hard along every 16th row), a UV set by polygon vertex through indices and
// materials by polygon, each against an std::vector yardstick in the same run: the legacy triangulation against a
// fan split carrying corners, UV indices and normals; edge smoothing from normals against a hashed point-pair pass
// over the same normals; edge to polygon smoothing against a breadth-first walk on prebuilt adjacency; polygon to
// edge smoothing against the AND loop over prebuilt edge polygons; the mesh's component maps, which both smoothing
// conversions build first, run alone. Both sizes run so the growth can be read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/utilities/zozgeometryconverter.h"

using namespace zudavi;

namespace {

// Quads per row, so the benchmark argument alone sets the size: 250 rows give 250,000 quads.
constexpr int kColumns = 1000;
using E = ZozLayerElement;

// The grids are created under this one manager, and so are the converters, which is why it lives
// in a function static.
ZozManager* Manager()
{
    static ZozManager* manager = ZozManager::Create();
    return manager;
}

// The smooth normal of a point, tilted on the hard rows so the two sides of such a row's edges differ.
ZozVector4 CornerNormal(int row, int polygonRow)
{
    // On row 16 the polygons of row 15 get a tilt of 0.5 and those of row 16 get -0.5, so edges
    // along that row are hard. Row 0 is left out because it has polygons on one side only. The
    // grid thus falls into bands of 16 polygon rows: 250 rows give 16 bands, the last one 10 rows
    // high.
    const bool hard = row % 16 == 0 && row > 0;
    const double tilt = hard ? (polygonRow < row ? 0.5 : -0.5) : 0.0;
    return ZozVector4(0.0, tilt, 1.0, 0.0);
}

// The smoothing conversions overwrite the mesh's smoothing element, so both sets of values are
// copied here and can be put back before a pass.
struct Fixture
{
    ZozMesh* mMesh = nullptr;
    std::vector<int> mEdgeSmoothing;    // the edge flags of the normals
    std::vector<int> mPolygonSmoothing; // the groups those flags give
};

// One grid per row count, kept for the whole run.
Fixture& Grid(int rows)
{
    // References into a std::map survive later insertions, so a fixture handed out for 250 rows
    // stays valid once the 1000-row grid is added.
    static std::map<int, Fixture> grids;
    Fixture& fixture = grids[rows];
    // mMesh is assigned as the last step of the build, so a non-null pointer means the smoothing
    // copies are filled as well.
    if (fixture.mMesh)
        return fixture;
    ZozMesh* mesh = ZozMesh::Create(Manager(), "grid");
    // A row of 1,000 quads needs 1,001 points; with 250 rows that makes 251 * 1,001 = 251,251
    // points.
    const int width = kColumns + 1;
    mesh->InitControlPoints((rows + 1) * width);
    ZozVector4* points = mesh->GetControlPoints();
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x < width; ++x)
            points[y * width + x] = ZozVector4(x, y, 0, 1);
    const int quads = rows * kColumns;
    mesh->ReservePolygonCount(quads);
    mesh->ReservePolygonVertexCount(4 * quads);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            // For x = 2, y = 1 this is point 1003, and the quad runs 1003, 1004, 2005, 2004. The
            // first two corners lie on point row y and the last two on row y + 1, which the
            // normals below rely on.
            const int a = y * width + x;
            mesh->BeginPolygon();
            mesh->AddPolygon(a);
            mesh->AddPolygon(a + 1);
            mesh->AddPolygon(a + width + 1);
            mesh->AddPolygon(a + width);
        }
    if (mesh->GetLayerCount() == 0)
        mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    ZozLayerElementNormal* normals = ZozLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(E::eByPolygonVertex);
    normals->SetReferenceMode(E::eDirect);
    normals->GetDirectArray().Resize(4 * quads);
    // The array is resized before it is locked, so the pointer covers all 4 * quads entries.
    // Corner c of quad q is entry 4 * q + c.
    ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int q = 0; q < quads; ++q) {
        const int y = q / kColumns;
        // Point row of each corner, in the order the corners were added to the polygon.
        const int rowsOf[4] = {y, y, y + 1, y + 1};
        for (int c = 0; c < 4; ++c)
            n[4 * q + c] = CornerNormal(rowsOf[c], y);
    }
    normals->GetDirectArray().Release(&n);
    layer->SetNormals(normals);
    ZozLayerElementUV* uvs = ZozLayerElementUV::Create(mesh, "uv");
    uvs->SetMappingMode(E::eByPolygonVertex);
    uvs->SetReferenceMode(E::eIndexToDirect);
    // One UV slot per control point, which lets a control point index serve directly as a UV
    // index.
    uvs->GetDirectArray().Resize((rows + 1) * width);
    uvs->GetIndexArray().Resize(4 * quads);
    int* uvIndex = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    // The polygon vertex array holds one control point index per corner in polygon order, the same
    // layout a by-polygon-vertex index array has. The copy needs the index array resized to 4 *
    // quads first.
    std::memcpy(uvIndex, mesh->GetPolygonVertices(), sizeof(int) * size_t(4 * quads));
    uvs->GetIndexArray().Release(&uvIndex);
    layer->SetUVs(uvs, E::eTextureDiffuse);
    ZozLayerElementMaterial* materials = ZozLayerElementMaterial::Create(mesh, "");
    materials->SetMappingMode(E::eByPolygon);
    materials->SetReferenceMode(E::eIndexToDirect);
    materials->GetIndexArray().Resize(quads);
    int* material = materials->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int q = 0; q < quads; ++q)
        material[q] = q % 3;
    materials->GetIndexArray().Release(&material);
    layer->SetMaterials(materials);
    // The edge flags taken below are indexed by mesh edge, so the edge array is built before the
    // conversions run.
    mesh->BuildMeshEdgeArray();

    ZozGeometryConverter converter(Manager());
    converter.ComputeEdgeSmoothingFromNormals(mesh);
    // This reference is used on both sides of the second conversion: the first loop reads edge
    // flags through it, the second reads polygon groups. That holds as long as the conversion
    // rewrites this same element instead of replacing it.
    ZozLayerElementArrayTemplate<int>& edges = mesh->GetLayer(0)->GetSmoothing()->GetDirectArray();
    for (int i = 0; i < edges.GetCount(); ++i)
        fixture.mEdgeSmoothing.push_back(edges.GetAt(i));
    // Must follow the copy of the edge flags, since it replaces them with one group mask per
    // polygon.
    converter.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0);
    for (int i = 0; i < edges.GetCount(); ++i)
        fixture.mPolygonSmoothing.push_back(edges.GetAt(i));
    fixture.mMesh = mesh;
    return fixture;
}

// Puts values back in the mesh's smoothing element with the mapping the next conversion reads.
void RestoreSmoothing(ZozMesh* mesh, const std::vector<int>& values, E::EMappingMode mapping)
{
    // The element must already exist on layer 0; Grid creates it through its first conversion.
    ZozLayerElementSmoothing* smoothing = mesh->GetLayer(0)->GetSmoothing();
    smoothing->SetMappingMode(mapping);
    smoothing->SetReferenceMode(E::eDirect);
    ZozLayerElementArrayTemplate<int>& direct = smoothing->GetDirectArray();
    // The two forms differ in length: a 250-row grid has 501,250 edges but 250,000 polygons.
    // Resizing comes before the lock so that the pointer matches the new storage.
    direct.Resize(int(values.size()));
    int* data = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
    std::memcpy(data, values.data(), sizeof(int) * values.size());
    direct.Release(&data);
}

// Edge to polygon adjacency as flat arrays, built once outside the yardsticks' timing.
struct Adjacency
{
    // The polygons of edge e are mEdgePolygons from mEdgeOffsets[e] up to, but not including,
    // mEdgeOffsets[e + 1]; the polygon side works the same way. Offsets 0, 1, 3 mean that edge 0
    // has one polygon and edge 1 has the two at positions 1 and 2. The offsets hold one entry more
    // than there are edges.
    std::vector<int> mEdgeOffsets, mEdgePolygons, mPolygonOffsets, mPolygonEdges;
};

Adjacency& AdjacencyOf(int rows)
{
    static std::map<int, Adjacency> all;
    Adjacency& adjacency = all[rows];
    // Non-empty offsets mark an entry that was filled by an earlier call.
    if (!adjacency.mEdgeOffsets.empty())
        return adjacency;
    ZozMesh::ComponentMap edgeMap, polygonMap;
    Grid(rows).mMesh->ComputeComponentMaps(edgeMap, polygonMap);
    // The component maps are locals of this call, so their contents are copied into vectors that
    // last for the whole run.
    adjacency.mEdgeOffsets.assign(edgeMap.mOffsets.GetArray(),
                                  edgeMap.mOffsets.GetArray() + edgeMap.mOffsets.GetCount());
    adjacency.mEdgePolygons.assign(edgeMap.mData.GetArray(), edgeMap.mData.GetArray() + edgeMap.mData.GetCount());
    adjacency.mPolygonOffsets.assign(polygonMap.mOffsets.GetArray(),
                                     polygonMap.mOffsets.GetArray() + polygonMap.mOffsets.GetCount());
    adjacency.mPolygonEdges.assign(polygonMap.mData.GetArray(),
                                   polygonMap.mData.GetArray() + polygonMap.mData.GetCount());
    return adjacency;
}

void LegacyTriangulation(benchmark::State& state)
{
    // Fetched ahead of the loop, so the first call's grid build stays out of the timing.
    ZozMesh* mesh = Grid(int(state.range(0))).mMesh;
    ZozGeometryConverter converter(Manager());
    for (auto _ : state) {
        ZozMesh* triangles = converter.TriangulateMeshInternalLegacy(mesh);
        benchmark::DoNotOptimize(triangles->GetPolygonCount());
        // Each pass yields a new mesh. It is destroyed with the clock stopped, so meshes do not
        // pile up and their teardown is not counted.
        state.PauseTiming();
        triangles->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(LegacyTriangulation)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: each quad as two triangles, its corners, UV indices and normals copied to fresh vectors.
void FanSplitYardstick(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0))).mMesh;
    const ZozLayer* layer = mesh->GetLayer(0);
    const int* corners = mesh->GetPolygonVertices();
    const int cornerCount = mesh->GetPolygonVertexCount();
    // The layer is const here, and the cast gives the non-const array that is locked and released
    // in the loop. The data itself is only read.
    auto& uvIndices =
        const_cast<ZozLayerElementArrayTemplate<int>&>(layer->GetUVs(E::eTextureDiffuse)->GetIndexArray());
    auto& normals = const_cast<ZozLayerElementArrayTemplate<ZozVector4>&>(layer->GetNormals()->GetDirectArray());
    for (auto _ : state) {
        const int* uv = uvIndices.GetLocked(ZozLayerElementArray::eReadLock);
        const ZozVector4* normal = normals.GetLocked(ZozLayerElementArray::eReadLock);
        // Relies on the grid being all quads: 1,000,000 corners give 500,000 triangles and
        // 1,500,000 output entries. The vectors are allocated inside the timed loop, so their cost
        // counts.
        const size_t triangles = size_t(cornerCount / 4) * 2;
        std::vector<int> outCorners(triangles * 3), outUV(triangles * 3);
        std::vector<ZozVector4> outNormals(triangles * 3);
        size_t at = 0;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            const int start = mesh->GetPolygonVertexIndex(p);
            const int size = mesh->GetPolygonSize(p);
            // A quad gives t = 0 and t = 1, the triangles (0, 1, 2) and (0, 2, 3). A polygon of n
            // corners would give n - 2.
            for (int t = 0; t + 2 < size; ++t) {
                const int fan[3] = {start, start + t + 1, start + t + 2};
                // Corners, UV indices and normals are all stored per polygon vertex, so one
                // position k addresses the three arrays.
                for (int k : fan) {
                    outCorners[at] = corners[k];
                    outUV[at] = uv[k];
                    outNormals[at] = normal[k];
                    ++at;
                }
            }
        }
        benchmark::DoNotOptimize(outCorners.data());
        benchmark::DoNotOptimize(outUV.data());
        benchmark::DoNotOptimize(outNormals.data());
        // Release takes the address of a non-const pointer, hence the cast on the read-only one.
        uvIndices.Release(const_cast<int**>(&uv));
        normals.Release(const_cast<ZozVector4**>(&normal));
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(FanSplitYardstick)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void EdgeSmoothingFromNormals(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0))).mMesh;
    ZozGeometryConverter converter(Manager());
    // Nothing is restored between passes, because the input is the normals and not the smoothing
    // element that the conversion writes.
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.ComputeEdgeSmoothingFromNormals(mesh));
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(EdgeSmoothingFromNormals)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: every corner's (start, end) pair hashed to its corner; the reverse pair's normals are compared.
void HashedPairYardstick(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0))).mMesh;
    const int* corners = mesh->GetPolygonVertices();
    auto& normals =
        const_cast<ZozLayerElementArrayTemplate<ZozVector4>&>(mesh->GetLayer(0)->GetNormals()->GetDirectArray());
    const int cornerCount = mesh->GetPolygonVertexCount();
    for (auto _ : state) {
        const ZozVector4* normal = normals.GetLocked(ZozLayerElementArray::eReadLock);
        std::unordered_map<uint64_t, int> cornerOf;
        // Room for one entry per corner up front, so no rehash falls inside the fill loop.
        cornerOf.reserve(size_t(cornerCount));
        // The static_cast matters: with size_t(cornerCount) this line would declare a function
        // instead of a vector.
        std::vector<int> next(static_cast<size_t>(cornerCount));
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            const int start = mesh->GetPolygonVertexIndex(p);
            const int size = mesh->GetPolygonSize(p);
            for (int c = 0; c < size; ++c) {
                // The modulo closes the polygon: in the quad starting at corner 4, corner 7 is
                // followed by corner 4.
                const int k = start + c, after = start + (c + 1) % size;
                next[size_t(k)] = after;
                // The start point takes the high 32 bits and the end point the low 32.
                // Neighbouring quads run along a shared edge in opposite directions, so each
                // directed pair occurs once in this grid; emplace would keep the first of any
                // duplicates.
                cornerOf.emplace((uint64_t(uint32_t(corners[k])) << 32) | uint32_t(corners[after]), k);
            }
        }
        int smooth = 0;
        for (int k = 0; k < cornerCount; ++k) {
            const int after = next[size_t(k)];
            // Corner 1 runs from point 1 to point 1002. The reversed pair belongs to corner 7 of
            // the next quad, whose successor is corner 4.
            auto found = cornerOf.find((uint64_t(uint32_t(corners[after])) << 32) | uint32_t(corners[k]));
            // An edge on the border of the grid has no polygon on its other side and is not
            // counted.
            if (found == cornerOf.end())
                continue;
            const int other = found->second, otherAfter = next[size_t(other)];
            bool same = true;
            // The neighbour runs the other way, so its start matches this edge's end. In the
            // example above, normals 1 and 4 are compared at point 1, and normals 2 and 7 at point
            // 1002. On a hard row the tilts differ by 1.0, far above the tolerance.
            for (int axis = 0; axis < 3; ++axis)
                same = same && std::abs(normal[k][axis] - normal[otherAfter][axis]) <= 1.0e-6 &&
                       std::abs(normal[after][axis] - normal[other][axis]) <= 1.0e-6;
            // An inner edge is reached from both of its polygons, so each smooth one adds two.
            smooth += same;
        }
        benchmark::DoNotOptimize(smooth);
        normals.Release(const_cast<ZozVector4**>(&normal));
    }
    state.SetItemsProcessed(state.iterations() * cornerCount);
}
BENCHMARK(HashedPairYardstick)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void EdgeToPolygonSmoothing(benchmark::State& state)
{
    Fixture& fixture = Grid(int(state.range(0)));
    ZozGeometryConverter converter(Manager());
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion replaces the edge flags with polygon groups, so its input is put back
        // before each pass, outside the timing.
        RestoreSmoothing(fixture.mMesh, fixture.mEdgeSmoothing, E::eByEdge);
        state.ResumeTiming();
        benchmark::DoNotOptimize(converter.ComputePolygonSmoothingFromEdgeSmoothing(fixture.mMesh, 0));
    }
    state.SetItemsProcessed(state.iterations() * fixture.mMesh->GetPolygonCount());
}
BENCHMARK(EdgeToPolygonSmoothing)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: regions of polygons joined by smooth edges, found breadth first on the prebuilt adjacency.
void BreadthFirstYardstick(benchmark::State& state)
{
    Fixture& fixture = Grid(int(state.range(0)));
    // Both the grid and its adjacency are ready before the loop, so the walk is timed without the
    // cost of the component maps, which the converter does pay.
    const Adjacency& adjacency = AdjacencyOf(int(state.range(0)));
    const int polygons = fixture.mMesh->GetPolygonCount();
    for (auto _ : state) {
        // -1 marks a polygon that no region has reached yet.
        std::vector<int> region(size_t(polygons), -1);
        std::deque<int> queue;
        int regions = 0;
        for (int seed = 0; seed < polygons; ++seed) {
            if (region[size_t(seed)] >= 0)
                continue;
            // A polygon is marked when it is queued, not when it is taken out, so it enters the
            // queue once even if several neighbours reach it.
            region[size_t(seed)] = regions;
            queue.push_back(seed);
            while (!queue.empty()) {
                const int p = queue.front();
                queue.pop_front();
                for (int k = adjacency.mPolygonOffsets[size_t(p)]; k < adjacency.mPolygonOffsets[size_t(p) + 1]; ++k) {
                    const int e = adjacency.mPolygonEdges[size_t(k)];
                    // Hard edges are not crossed, which is what separates the regions.
                    if (!fixture.mEdgeSmoothing[size_t(e)])
                        continue;
                    // The list also contains p itself, which is passed over because its region is
                    // already set.
                    for (int q = adjacency.mEdgeOffsets[size_t(e)]; q < adjacency.mEdgeOffsets[size_t(e) + 1]; ++q) {
                        const int other = adjacency.mEdgePolygons[size_t(q)];
                        if (region[size_t(other)] < 0) {
                            region[size_t(other)] = regions;
                            queue.push_back(other);
                        }
                    }
                }
            }
            // The queue ran empty, so the region is complete and the next unmarked seed starts a
            // new one.
            ++regions;
        }
        benchmark::DoNotOptimize(regions);
    }
    state.SetItemsProcessed(state.iterations() * polygons);
}
BENCHMARK(BreadthFirstYardstick)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void PolygonToEdgeSmoothing(benchmark::State& state)
{
    Fixture& fixture = Grid(int(state.range(0)));
    ZozGeometryConverter converter(Manager());
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion writes edge flags over the polygon groups it reads, so without this step
        // the second pass would start from the wrong mapping.
        RestoreSmoothing(fixture.mMesh, fixture.mPolygonSmoothing, E::eByPolygon);
        state.ResumeTiming();
        benchmark::DoNotOptimize(converter.ComputeEdgeSmoothingFromPolygonSmoothing(fixture.mMesh, 0));
    }
    state.SetItemsProcessed(state.iterations() * fixture.mMesh->GetPolygonCount());
}
BENCHMARK(PolygonToEdgeSmoothing)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: each edge's flag as the AND of its polygons' group masks, over the prebuilt adjacency.
void AndLoopYardstick(benchmark::State& state)
{
    Fixture& fixture = Grid(int(state.range(0)));
    const Adjacency& adjacency = AdjacencyOf(int(state.range(0)));
    // The closing offset is not an edge, hence the minus one.
    const int edges = int(adjacency.mEdgeOffsets.size()) - 1;
    for (auto _ : state) {
        // Edges with no polygons skip the loop below and keep this value of 1, meaning smooth.
        std::vector<int> values(size_t(edges), 1);
        for (int e = 0; e < edges; ++e) {
            if (adjacency.mEdgeOffsets[size_t(e)] == adjacency.mEdgeOffsets[size_t(e) + 1])
                continue;
            // All bits set is the neutral start for AND. Masks 1 and 3 share bit 1 and give a
            // smooth edge, masks 1 and 2 share nothing and give a hard one. A border edge keeps
            // its single polygon's mask, so it is smooth unless that mask is 0.
            int shared = ~0;
            for (int q = adjacency.mEdgeOffsets[size_t(e)]; q < adjacency.mEdgeOffsets[size_t(e) + 1]; ++q)
                shared &= fixture.mPolygonSmoothing[size_t(adjacency.mEdgePolygons[size_t(q)])];
            values[size_t(e)] = shared != 0;
        }
        benchmark::DoNotOptimize(values.data());
    }
    // Counts edges, whereas the converter's benchmark counts polygons, so compare the two by time
    // and not by items per second.
    state.SetItemsProcessed(state.iterations() * edges);
}
BENCHMARK(AndLoopYardstick)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// What both smoothing conversions pay before their own loops: the mesh's edge and polygon maps.
void MeshComponentMaps(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0))).mMesh;
    for (auto _ : state) {
        // Fresh maps for each pass, so their allocation and release are part of the measured time.
        ZozMesh::ComponentMap edgeMap, polygonMap;
        mesh->ComputeComponentMaps(edgeMap, polygonMap);
        benchmark::DoNotOptimize(edgeMap.mData.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(MeshComponentMaps)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
