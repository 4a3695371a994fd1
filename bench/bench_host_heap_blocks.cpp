// Heap blocks per object on the load path: the engine's allocation hooks count what a rig of N bones (the rig of
// the rig load benchmark) takes and gives back while it is loaded from bytes and while it is destroyed, and the
// bytes the loaded scene holds. A memory benchmark: the counters are its result, per bone; its time only says
// how long the counting run took.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/bench_host_fixture.h"
#include "bench/bench_host_rig.h"
#include "bench/bench_scene_fixture.h"
#include "host_api/tolvane.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozpose.h"

using namespace zudavi;
using namespace bench_scene;

namespace {

struct HeapCounts
{
    long long mMallocs = 0;
    long long mCallocs = 0;
    // A reallocation without a block makes one; with one it grows or shrinks it.
    long long mReallocsNew = 0;
    long long mReallocsGrow = 0;
    long long mFrees = 0;
    long long mLiveBytes = 0;
    long long mPeakBytes = 0;
};

HeapCounts gsCounts;

void Note(long long bytes)
{
    gsCounts.mLiveBytes += bytes;
    if (gsCounts.mLiveBytes > gsCounts.mPeakBytes)
        gsCounts.mPeakBytes = gsCounts.mLiveBytes;
}

void* CountMalloc(size_t size)
{
    void* block = std::malloc(size);
    ++gsCounts.mMallocs;
    Note(block ? (long long)malloc_usable_size(block) : 0);
    return block;
}

void* CountCalloc(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    ++gsCounts.mCallocs;
    Note(block ? (long long)malloc_usable_size(block) : 0);
    return block;
}

void* CountRealloc(void* block, size_t size)
{
    const long long before = block ? (long long)malloc_usable_size(block) : 0;
    ++(block ? gsCounts.mReallocsGrow : gsCounts.mReallocsNew);
    void* moved = std::realloc(block, size);
    if (moved)
        Note((long long)malloc_usable_size(moved) - before);
    return moved;
}

void CountFree(void* block)
{
    if (block) {
        ++gsCounts.mFrees;
        gsCounts.mLiveBytes -= (long long)malloc_usable_size(block);
    }
    std::free(block);
}

// The counting hooks for one scope; the ones before come back after it.
class CountingHooks
{
public:
    CountingHooks()
        : mMalloc(ZozGetMallocHandler()), mCalloc(ZozGetCallocHandler()), mRealloc(ZozGetReallocHandler()),
          mFree(ZozGetFreeHandler())
    {
        gsCounts = HeapCounts();
        ZozSetMallocHandler(&CountMalloc);
        ZozSetCallocHandler(&CountCalloc);
        ZozSetReallocHandler(&CountRealloc);
        ZozSetFreeHandler(&CountFree);
    }
    ~CountingHooks()
    {
        ZozSetMallocHandler(mMalloc);
        ZozSetCallocHandler(mCalloc);
        ZozSetReallocHandler(mRealloc);
        ZozSetFreeHandler(mFree);
    }
    CountingHooks(const CountingHooks&) = delete;
    CountingHooks& operator=(const CountingHooks&) = delete;

private:
    ZozMallocProc mMalloc;
    ZozCallocProc mCalloc;
    ZozReallocProc mRealloc;
    ZozFreeProc mFree;
};

void Report(benchmark::State& state, const char* prefix, const HeapCounts& counts, double bones)
{
    const std::string p(prefix);
    state.counters[p + "malloc"] = double(counts.mMallocs) / bones;
    state.counters[p + "calloc"] = double(counts.mCallocs) / bones;
    state.counters[p + "realloc_new"] = double(counts.mReallocsNew) / bones;
    state.counters[p + "realloc_grow"] = double(counts.mReallocsGrow) / bones;
    state.counters[p + "free"] = double(counts.mFrees) / bones;
}

// Every iteration loads and destroys the same bytes; the counts are those of the last one, after the heap and the
// process-wide tables have settled in the first.
void RigHeapBlocks(benchmark::State& state)
{
    const int bones = int(state.range(0));
    std::string bytes = bench_host::WriteRig(bones);
    bench_host::QuietStdout quiet;
    HeapCounts load;
    HeapCounts destroy;
    for (auto _ : state) {
        ExposeScene* scene = nullptr;
        {
            CountingHooks hooks;
            scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
            load = gsCounts;
        }
        if (!ExposeScene_IsSceneValid(scene))
            state.SkipWithError("load failed");
        {
            CountingHooks hooks;
            ExposeScene_Destroy(scene);
            destroy = gsCounts;
        }
    }
    Report(state, "load_", load, bones);
    Report(state, "destroy_", destroy, bones);
    state.counters["loaded_bytes"] = double(load.mLiveBytes) / bones;
    state.counters["load_peak_bytes"] = double(load.mPeakBytes) / bones;
}

} // namespace

BENCHMARK(RigHeapBlocks)->Arg(1250)->Arg(5000)->Iterations(2)->Unit(benchmark::kMillisecond);
