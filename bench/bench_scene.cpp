#include <benchmark/benchmark.h>

#include <string>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// A scene whose members are its fixed objects and count further nodes, interleaved with plain objects so that
// the node list is a filtered view of the members rather than the member list itself.
struct SceneWithNodes
{
    explicit SceneWithNodes(int count)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        for (int i = 0; i < count; ++i) {
            std::string name = "Node" + std::to_string(i);
            ZozNode::Create(mScene, name.c_str());
            ZozObject::Create(mScene, name.c_str());
        }
    }
    ~SceneWithNodes() { mManager->Destroy(); }

    ZozManager* mManager;
    ZozScene* mScene;
};

// Every node of the scene by index: each GetNode must cost the same whatever the index and the list length, so
// the time per node of 10,000 members stays within a small factor of that of 100 (the yardstick of this run).
void BM_WalkNodesByIndex(benchmark::State& state)
{
    SceneWithNodes scene(int(state.range(0)));
    const int count = scene.mScene->GetNodeCount();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(scene.mScene->GetNode(i));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["seconds_per_node"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkNodesByIndex)->Arg(100)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
