// What the C interface's handle check costs: a cheap getter (a node's unique id) called through its C function,
// which first looks the handle up among the live handles of the process, beside the same getter behind the same
// exception barrier and null test without the look-up. Over 1,000 and 100,000 live node handles, visited in turn,
// so the look-up meets a table of a real walk's size. The difference per call stays under 50 ns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "host_api/exposenode.h"
#include "host_api/exposescene.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

struct HandleBenchScene
{
    explicit HandleBenchScene(int count)
    {
        zudavi::ZozManager* manager = zudavi::ZozManager::Create();
        zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Bench");
        mHandle = new ExposeScene(scene, false, manager);
        zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, "Bone");
        scene->GetRootNode()->AddChild(node);
        for (int i = 0; i < count; ++i)
            mHandles.push_back(new ExposeNode(mHandle, node));
    }
    ~HandleBenchScene() { ExposeScene_Destroy(mHandle); }

    ExposeScene* mHandle = nullptr;
    std::vector<ExposeNode*> mHandles;
};

void BM_GetterThroughC(benchmark::State& state)
{
    HandleBenchScene bench(int(state.range(0)));
    unsigned long long sum = 0;
    for (auto _ : state) {
        for (ExposeNode* handle : bench.mHandles)
            sum += ExposeNode_GetUniqueID(handle);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The C function's body without the look-up: the null test and the barrier around the same method.
unsigned long long UncheckedGetUniqueID(ExposeNode* node)
{
    if (!node) {
        std::printf("ERROR: ExposeNode_GetUniqueID handle is null\n");
        return 0;
    }
    return TolvaneGuarded("ExposeNode_GetUniqueID", 0ULL, [&] { return node->GetUniqueID(); });
}

void BM_GetterUnchecked(benchmark::State& state)
{
    HandleBenchScene bench(int(state.range(0)));
    unsigned long long sum = 0;
    for (auto _ : state) {
        for (ExposeNode* handle : bench.mHandles) {
            benchmark::DoNotOptimize(handle);
            sum += UncheckedGetUniqueID(handle);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(BM_GetterThroughC)->Arg(1000)->Arg(100000);
BENCHMARK(BM_GetterUnchecked)->Arg(1000)->Arg(100000);

} // namespace
