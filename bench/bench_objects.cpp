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

// Tearing down count nodes: destroyed newest first by hand (the yardstick), or left to the manager, which
// destroys them oldest first on Destroy or Clear. Each round starts from a fresh manager; only the teardown is
// timed. A second manager lives through the whole run so that no round tears down the process-wide state.
enum ETeardown { eNewestFirst, eManagerRelease, eManagerClear };

void Teardown(benchmark::State& state, ETeardown how)
{
    ZozManager* anchor = ZozManager::Create();
    const int count = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Node" + std::to_string(i));
    std::vector<ZozNode*> nodes(size_t(count), nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        ZozManager* manager = ZozManager::Create();
        for (int i = 0; i < count; ++i)
            nodes[size_t(i)] = ZozNode::Create(manager, names[size_t(i)].c_str());
        state.ResumeTiming();
        switch (how) {
        case eNewestFirst:
            for (int i = count - 1; i >= 0; --i)
                nodes[size_t(i)]->Destroy();
            manager->Destroy();
            break;
        case eManagerRelease:
            manager->Destroy();
            break;
        case eManagerClear:
            manager->Clear();
            state.PauseTiming();
            manager->Destroy();
            state.ResumeTiming();
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    anchor->Destroy();
}

void BM_TeardownNewestFirst(benchmark::State& state)
{
    Teardown(state, eNewestFirst);
}
void BM_TeardownByRelease(benchmark::State& state)
{
    Teardown(state, eManagerRelease);
}
void BM_TeardownByClear(benchmark::State& state)
{
    Teardown(state, eManagerClear);
}
BENCHMARK(BM_TeardownNewestFirst)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeardownByRelease)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeardownByClear)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
