#include <benchmark/benchmark.h>

#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

// Sizing a cleared cluster's index and weight arrays to N control points, as a skin copy or a reader does.
void BM_ClusterSetControlPointIWCount(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    ZozCluster* cluster = ZozCluster::Create(manager, "cluster");
    const int count = int(state.range(0));
    for (auto _ : state) {
        cluster->SetControlPointIWCount(0);
        cluster->SetControlPointIWCount(count);
        benchmark::DoNotOptimize(cluster->GetControlPointWeights());
    }
    state.SetItemsProcessed(state.iterations() * count);
    manager->Destroy();
}
BENCHMARK(BM_ClusterSetControlPointIWCount)->Arg(1 << 20);

// Yardstick: the same two arrays sized by the shared exact resize, which zero-fills and then writes T() again.
void BM_ClusterYardstickResizeExactly(benchmark::State& state)
{
    ZozArray<int> indices;
    ZozArray<double> weights;
    const int count = int(state.range(0));
    for (auto _ : state) {
        indices.Clear();
        weights.Clear();
        ZozResizeExactly(indices, count);
        ZozResizeExactly(weights, count);
        benchmark::DoNotOptimize(weights.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ClusterYardstickResizeExactly)->Arg(1 << 20);

} // namespace
