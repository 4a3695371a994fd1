#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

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

// Destroying every other one of count objects, oldest first, while the rest live on, as a reader's duplicate
// removal does: each destruction removes the object's registry entry and, for members of a scene, its entry among
// the scene's sources. The yardstick makes as many objects as the others destroy; it grows linearly, so at count
// and 4 * count the destroying cases should grow by about its ratio.
enum EScatter { eMakeHalf, eDestroyHalf, eDestroyHalfOfScene };

void Scatter(benchmark::State& state, EScatter how)
{
    ZozManager* manager = ZozManager::Create();
    const int count = int(state.range(0));
    std::vector<ZozNode*> nodes(size_t(count), nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        ZozScene* scene = how == eDestroyHalfOfScene ? ZozScene::Create(manager, "scene") : nullptr;
        if (how != eMakeHalf) {
            for (int i = 0; i < count; ++i)
                nodes[size_t(i)] = scene ? ZozNode::Create(scene, "n") : ZozNode::Create(manager, "n");
        }
        state.ResumeTiming();
        if (how == eMakeHalf) {
            for (int i = 0; i < count / 2; ++i)
                nodes[size_t(i)] = ZozNode::Create(manager, "n");
        } else {
            for (int i = 0; i < count; i += 2)
                nodes[size_t(i)]->Destroy();
        }
        state.PauseTiming();
        if (how == eMakeHalf) {
            for (int i = count / 2 - 1; i >= 0; --i)
                nodes[size_t(i)]->Destroy();
        } else {
            for (int i = count % 2 == 0 ? count - 1 : count - 2; i > 0; i -= 2)
                nodes[size_t(i)]->Destroy();
        }
        if (scene)
            scene->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (count / 2));
    manager->Destroy();
}

void BM_ScatterMakeHalf(benchmark::State& state)
{
    Scatter(state, eMakeHalf);
}
void BM_ScatterDestroyHalf(benchmark::State& state)
{
    Scatter(state, eDestroyHalf);
}
void BM_ScatterDestroyHalfOfScene(benchmark::State& state)
{
    Scatter(state, eDestroyHalfOfScene);
}
BENCHMARK(BM_ScatterMakeHalf)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterDestroyHalf)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterDestroyHalfOfScene)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
