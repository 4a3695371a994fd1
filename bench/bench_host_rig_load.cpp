// A rig of N bones through the C interface: a skeleton chain under the root, a skin with one cluster per bone, a
// bind pose of every bone and two keys on each of the three rotation channels of every bone, written as binary
// 7500 with raw arrays. Load
// from bytes and destroy are timed apart, at N and 4N bones, beside the yardstick of reading the same file and
// walking its records, copying out every array. The costs must grow linearly: load(4N)/load(N) and
// destroy(4N)/destroy(N) within 4.6, and load plus destroy at 4N within 15x of the yardstick. Load and destroy
// report processor time; read the yardstick's CPU column beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_host_fixture.h"
#include "bench/bench_host_rig.h"
#include "bench/bench_scene_fixture.h"
#include "host_api/tolvane.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozpose.h"

using namespace zudavi;
using namespace bench_scene;

namespace {

// 1,250 bones is N; the grid keeps about four points per bone, so the file is mostly objects, not arrays.
const int kRigBones = 1250;

const std::string& Rig(int bones)
{
    static std::map<int, std::string> files;
    std::string& file = files[bones];
    if (file.empty())
        file = bench_host::WriteRig(bones);
    return file;
}

// The process's processor time: load and destroy are timed apart within one iteration, and on a busy machine the
// wall clock would mostly measure the other processes.
double RigCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Load and destroy timed apart, by hand: each iteration's load is followed by its destroy.
void RigLoadDestroy(benchmark::State& state, bool timeLoad)
{
    std::string bytes = Rig(int(state.range(0)));
    bench_host::QuietStdout quiet;
    for (auto _ : state) {
        const double begin = RigCpuSeconds();
        ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
        const double loaded = RigCpuSeconds();
        if (!ExposeScene_IsSceneValid(scene))
            state.SkipWithError("load failed");
        const double checked = RigCpuSeconds();
        ExposeScene_Destroy(scene);
        const double end = RigCpuSeconds();
        state.SetIterationTime(timeLoad ? loaded - begin : end - checked);
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

void RigLoad(benchmark::State& state)
{
    RigLoadDestroy(state, true);
}

void RigDestroy(benchmark::State& state)
{
    RigLoadDestroy(state, false);
}

// Yardstick: the file read from memory and its records walked, every array copied out into a ready buffer.
void RigRecordWalk(benchmark::State& state)
{
    const std::string& bytes = Rig(int(state.range(0)));
    const std::vector<FileArray> arrays = FileArrays(bytes);
    std::vector<std::string> out;
    for (const FileArray& array : arrays)
        out.emplace_back(array.mBytes, '\0');
    std::string read(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(read.data(), bytes.data(), bytes.size());
        const std::vector<FileArray> stored = FileArrays(read);
        for (size_t i = 0; i < stored.size(); ++i)
            std::memcpy(out[i].data(), stored[i].mStored, std::min(stored[i].mBytes, stored[i].mStoredBytes));
        benchmark::ClobberMemory();
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

} // namespace

BENCHMARK(RigRecordWalk)->Arg(kRigBones)->Arg(4 * kRigBones)->Unit(benchmark::kMillisecond);
BENCHMARK(RigLoad)->Arg(kRigBones)->Arg(4 * kRigBones)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RigDestroy)->Arg(kRigBones)->Arg(4 * kRigBones)->UseManualTime()->Unit(benchmark::kMillisecond);
