// Building 500,000 triangles through BeginPolygon and AddPolygon after reserving room, against appending the same
// ints to two reserved std::vectors (the polygon records and the corners), in one run.
#include <benchmark/benchmark.h>

#include <vector>

#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

constexpr int kTriangles = 500000;

ZozManager* Manager()
{
    static ZozManager* manager = ZozManager::Create();
    return manager;
}

void MeshBuild(benchmark::State& state)
{
    for (auto _ : state) {
        ZozMesh* mesh = ZozMesh::Create(Manager(), "bench");
        mesh->ReservePolygonCount(kTriangles);
        mesh->ReservePolygonVertexCount(3 * kTriangles);
        for (int p = 0; p < kTriangles; ++p) {
            mesh->BeginPolygon(-1, -1, -1, true);
            mesh->AddPolygon(p, -1);
            mesh->AddPolygon(p + 1, -1);
            mesh->AddPolygon(p + 2, -1);
            mesh->EndPolygon();
        }
        benchmark::DoNotOptimize(mesh->GetPolygonVertices());
        state.PauseTiming();
        mesh->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(MeshBuild)->Unit(benchmark::kMillisecond);

// Yardstick: the same three-int records and corners appended to reserved vectors.
void VectorBuild(benchmark::State& state)
{
    struct Record
    {
        int mIndex;
        int mSize;
        int mGroup;
    };
    for (auto _ : state) {
        std::vector<Record> polygons;
        std::vector<int> corners;
        polygons.reserve(kTriangles);
        corners.reserve(3 * kTriangles);
        for (int p = 0; p < kTriangles; ++p) {
            polygons.push_back(Record{int(corners.size()), 0, -1});
            for (int c = 0; c < 3; ++c) {
                corners.push_back(p + c);
                ++polygons.back().mSize;
            }
        }
        benchmark::DoNotOptimize(corners.data());
        benchmark::DoNotOptimize(polygons.data());
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(VectorBuild)->Unit(benchmark::kMillisecond);

} // namespace
