// Mesh topology on a grid of quads split into triangles, 512 x 512 quads and its half (512 x 256), each against
// a yardstick in the same run: the edge array against an std::unordered_set of sorted point pairs over the same
// corners, faceted normal generation against a plain loop of corner cross products, and the corner-to-edge
// lookup inside its begin and end, which must grow linearly with the corner count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <unordered_set>

#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

ZozManager* Manager()
{
    static ZozManager* manager = ZozManager::Create();
    return manager;
}

// One grid per row count, kept for the whole run.
ZozMesh* Grid(int rows)
{
    static std::map<int, ZozMesh*> grids;
    ZozMesh*& mesh = grids[rows];
    if (mesh)
        return mesh;
    const int columns = 512;
    mesh = ZozMesh::Create(Manager(), "grid");
    mesh->InitControlPoints((rows + 1) * (columns + 1));
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            mesh->SetControlPointAt(ZozVector4(x, y, (x * y) % 7 * 0.01, 1), y * (columns + 1) + x);
    mesh->ReservePolygonCount(2 * rows * columns);
    mesh->ReservePolygonVertexCount(6 * rows * columns);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            int a = y * (columns + 1) + x;
            int b = a + 1;
            int c = a + columns + 1;
            int d = c + 1;
            const int triangles[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& triangle : triangles) {
                mesh->BeginPolygon();
                for (int corner : triangle)
                    mesh->AddPolygon(corner);
            }
        }
    }
    return mesh;
}

void BuildMeshEdgeArray(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0)));
    for (auto _ : state) {
        mesh->BuildMeshEdgeArray();
        benchmark::DoNotOptimize(mesh->GetMeshEdgeCount());
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(BuildMeshEdgeArray)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// Yardstick: each corner's point pair, sorted, into an unordered set.
void UnorderedSetEdges(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0)));
    const int* corners = mesh->GetPolygonVertices();
    for (auto _ : state) {
        std::unordered_set<uint64_t> pairs;
        pairs.reserve(size_t(mesh->GetPolygonVertexCount()));
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            int start = mesh->GetPolygonVertexIndex(p);
            int size = mesh->GetPolygonSize(p);
            for (int i = 0; i < size; ++i) {
                uint32_t a = uint32_t(corners[start + i]);
                uint32_t b = uint32_t(corners[start + (i + 1) % size]);
                pairs.insert(a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a);
            }
        }
        benchmark::DoNotOptimize(pairs.size());
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(UnorderedSetEdges)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

void GenerateNormals(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0)));
    for (auto _ : state) {
        mesh->GenerateNormals(true, false, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(GenerateNormals)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// Yardstick: the normalised corner cross products written to a plain buffer.
void PlainCornerCrossProducts(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0)));
    const int* corners = mesh->GetPolygonVertices();
    const ZozVector4* points = mesh->GetControlPoints();
    ZozArray<ZozVector4> out;
    out.Resize(mesh->GetPolygonVertexCount());
    for (auto _ : state) {
        int running = 0;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            int start = mesh->GetPolygonVertexIndex(p);
            int size = mesh->GetPolygonSize(p);
            for (int i = 0; i < size; ++i, ++running) {
                const ZozVector4& current = points[corners[start + i]];
                const ZozVector4& previous = points[corners[start + (i + size - 1) % size]];
                const ZozVector4& next = points[corners[start + (i + 1) % size]];
                ZozVector4 normal = (next - current).CrossProduct(previous - current);
                normal.Normalize();
                out[running] = normal;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(PlainCornerCrossProducts)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// Every corner's edge inside one begin and end; the complexity fit must come out linear.
void EdgeIndexForPolygon(benchmark::State& state)
{
    ZozMesh* mesh = Grid(int(state.range(0)));
    mesh->BuildMeshEdgeArray();
    for (auto _ : state) {
        mesh->BeginGetMeshEdgeIndexForPolygon();
        int sum = 0;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            for (int c = 0; c < 3; ++c)
                sum += mesh->GetMeshEdgeIndexForPolygon(p, c);
        mesh->EndGetMeshEdgeIndexForPolygon();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(mesh->GetPolygonVertexCount());
}
BENCHMARK(EdgeIndexForPolygon)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
