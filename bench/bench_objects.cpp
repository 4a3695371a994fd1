#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

// Making and destroying objects of one class: registration, template page sharing and unique ids.
void BM_CreateAndDestroyObjects(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    const int count = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Node" + std::to_string(i));
    std::vector<ZozNode*> nodes(size_t(count), nullptr);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            nodes[size_t(i)] = ZozNode::Create(manager, names[size_t(i)].c_str());
        for (int i = count - 1; i >= 0; --i)
            nodes[size_t(i)]->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * count);
    manager->Destroy();
}
BENCHMARK(BM_CreateAndDestroyObjects)->Arg(100)->Arg(10000);

// Creating and tearing down a whole manager with its built-in classes and data types.
void BM_ManagerLifetime(benchmark::State& state)
{
    for (auto _ : state) {
        ZozManager* manager = ZozManager::Create();
        benchmark::DoNotOptimize(manager);
        manager->Destroy();
    }
}
BENCHMARK(BM_ManagerLifetime);

} // namespace

BENCHMARK_MAIN();
