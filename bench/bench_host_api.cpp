// The C interface's copy layer into host buffers, each beside a yardstick in the same run: one million
// vectors, UV pairs, animation keys and transform triples copied into their host layouts against memcpy of the
// same output bytes (32, 16, 13 and 24 bytes an item). The layer is within reach when each ratio stays under 2.
// The node handle's untimed local matrix over a thousand nodes stands beside the engine's own evaluation with
// a 128-byte memcpy: what the handle, the barrier and the copy add.
#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <vector>

#include "host_api/exposenode.h"
#include "host_api/exposescene.h"
#include "host_api/hostbuffers.h"
#include "host_api/tolvane.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

const bool gsHostBenchWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);

constexpr int kItems = 1 << 20;

std::vector<zudavi::ZozVector4> Vectors()
{
    std::vector<zudavi::ZozVector4> items(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        items[size_t(i)] = zudavi::ZozVector4(i * 0.5, i * 0.25, -i * 1.0, 1.0);
    return items;
}

std::vector<zudavi::ZozVector2> UVs()
{
    std::vector<zudavi::ZozVector2> items(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        items[size_t(i)] = zudavi::ZozVector2((i % 1024) / 1024.0, (i / 1024) / 1024.0);
    return items;
}

std::vector<HostKey> Keys()
{
    std::vector<HostKey> keys(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        keys[size_t(i)] = HostKey{int64_t(i) * 141120 * 33 - 7, float(i % 360), (i % 3 == 0) ? 2 : 8};
    return keys;
}

void SetItems(benchmark::State& state, size_t bytesPerItem)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    state.SetBytesProcessed(int64_t(state.iterations()) * kItems * int64_t(bytesPerItem));
}

void BM_CopyVectors(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 4);
    for (auto _ : state) {
        HostCopyVectors(out.data(), items.data(), kItems);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 32);
}

void BM_MemcpyVectors(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 4);
    for (auto _ : state) {
        std::memcpy(out.data(), items.data(), size_t(kItems) * 32);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 32);
}

void BM_CopyUVs(benchmark::State& state)
{
    std::vector<zudavi::ZozVector2> items = UVs();
    std::vector<double> out(size_t(kItems) * 2);
    for (auto _ : state) {
        HostCopyUVs(out.data(), items.data(), kItems);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 16);
}

void BM_MemcpyUVs(benchmark::State& state)
{
    std::vector<zudavi::ZozVector2> items = UVs();
    std::vector<double> out(size_t(kItems) * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), items.data(), size_t(kItems) * 16);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 16);
}

void BM_CopyKeys(benchmark::State& state)
{
    std::vector<HostKey> keys = Keys();
    std::vector<long long> times(static_cast<size_t>(kItems));
    std::vector<float> values(static_cast<size_t>(kItems));
    std::vector<signed char> interpolations(static_cast<size_t>(kItems));
    for (auto _ : state) {
        HostCopyKeys(times.data(), values.data(), interpolations.data(), keys.data(), kItems);
        benchmark::DoNotOptimize(times.data());
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(interpolations.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 13);
}

// The same 13 output bytes a key, moved by memcpy into the same three arrays.
void BM_MemcpyKeys(benchmark::State& state)
{
    std::vector<long long> timeSource(static_cast<size_t>(kItems), 5);
    std::vector<float> valueSource(static_cast<size_t>(kItems), 1.0f);
    std::vector<signed char> interpolationSource(static_cast<size_t>(kItems), 8);
    std::vector<long long> times(static_cast<size_t>(kItems));
    std::vector<float> values(static_cast<size_t>(kItems));
    std::vector<signed char> interpolations(static_cast<size_t>(kItems));
    for (auto _ : state) {
        std::memcpy(times.data(), timeSource.data(), size_t(kItems) * sizeof(long long));
        std::memcpy(values.data(), valueSource.data(), size_t(kItems) * sizeof(float));
        std::memcpy(interpolations.data(), interpolationSource.data(), size_t(kItems));
        benchmark::DoNotOptimize(times.data());
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(interpolations.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 13);
}

BENCHMARK(BM_CopyVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyUVs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyUVs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyKeys)->Unit(benchmark::kMicrosecond);

void BM_CopyXYZ(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 3);
    for (auto _ : state) {
        HostCopyXYZ(out.data(), items.data(), kItems);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 24);
}

void BM_MemcpyXYZ(benchmark::State& state)
{
    std::vector<double> source(size_t(kItems) * 3, 0.5);
    std::vector<double> out(size_t(kItems) * 3);
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), size_t(kItems) * 24);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 24);
}

constexpr int kHostBenchNodes = 1000;

// A scene of kHostBenchNodes nodes under the root, each with its own translation and rotation, held by a scene
// handle with one node handle per node.
struct HostBenchNodeScene
{
    HostBenchNodeScene()
    {
        zudavi::ZozManager* manager = zudavi::ZozManager::Create();
        zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Bench");
        mHandle = new ExposeScene(scene, false, manager);
        for (int i = 0; i < kHostBenchNodes; ++i) {
            zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, "Bone");
            node->LclTranslation.Set(zudavi::ZozDouble3(i, 2.0 * i, 1.0));
            node->LclRotation.Set(zudavi::ZozDouble3(i % 90, 10.0, 0.0));
            scene->GetRootNode()->AddChild(node);
            mNodes.push_back(node);
            mHandles.push_back(new ExposeNode(mHandle, node));
        }
    }
    ~HostBenchNodeScene() { ExposeScene_Destroy(mHandle); }

    ExposeScene* mHandle = nullptr;
    std::vector<zudavi::ZozNode*> mNodes;
    std::vector<ExposeNode*> mHandles;
};

void BM_NodeHandleLocalMatrices(benchmark::State& state)
{
    HostBenchNodeScene bench;
    std::vector<double> out(size_t(kHostBenchNodes) * 16);
    for (auto _ : state) {
        for (int i = 0; i < kHostBenchNodes; ++i)
            ExposeNode_EvaluateLocalTransform(bench.mHandles[size_t(i)], out.data() + 16 * i);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHostBenchNodes);
}

void BM_EngineLocalMatrices(benchmark::State& state)
{
    HostBenchNodeScene bench;
    std::vector<double> out(size_t(kHostBenchNodes) * 16);
    const zudavi::ZozTime untimed(zudavi::ZozTime::sInfinite);
    for (auto _ : state) {
        for (int i = 0; i < kHostBenchNodes; ++i) {
            const zudavi::ZozAMatrix& local = bench.mNodes[size_t(i)]->EvaluateLocalTransform(untimed);
            std::memcpy(out.data() + 16 * i, static_cast<const double*>(local), 128);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHostBenchNodes);
}

BENCHMARK(BM_CopyXYZ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyXYZ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeHandleLocalMatrices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineLocalMatrices)->Unit(benchmark::kMicrosecond);

} // namespace
