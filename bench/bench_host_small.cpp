// A small scene through the C interface, the way a host opening many short clips meets it: a binary ZOZ 7 file
// of about 46 KB (an 8 x 8 grid of quads, 4 bones with keyed rotations, a skin of one cluster per bone) loaded
// from bytes, checked and destroyed 200 times in one process, beside a walk of every record and value of the
// same bytes through the record stream, 200 times, in the same run. What the load costs over the walk is the
// engine itself: its manager, its scene and the objects the file describes. Beside them, a manager made and
// destroyed with no scene, the share of each load that no file asks for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_host_fixture.h"
#include "bench/bench_record_walk.h"
#include "bench/bench_scene_fixture.h"
#include "host_api/tolvane.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;
using namespace bench_scene;

namespace {

const int kSmallSide = 8;
const int kSmallBones = 4;
const int kSmallFrames = 2;
const int kSmallLoads = 200;

std::string WriteSmallScene()
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Small");
    BuildGrid(scene, kSmallSide);
    ZozMesh* mesh = static_cast<ZozMesh*>(scene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
    BuildSkinAndBones(scene, mesh, kSmallSide, kSmallBones, kSmallFrames);
    std::string bytes = bench_host::WriteBinaryZoz7(manager, scene);
    manager->Destroy();
    return bytes;
}

const std::string& SmallScene()
{
    static const std::string bytes = WriteSmallScene();
    return bytes;
}

void SmallFileLoads(benchmark::State& state)
{
    std::string bytes = SmallScene();
    {
        bench_host::QuietStdout quiet;
        for (auto _ : state) {
            for (int i = 0; i < kSmallLoads; ++i) {
                ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
                if (!ExposeScene_IsSceneValid(scene))
                    state.SkipWithError("load failed");
                ExposeScene_Destroy(scene);
            }
        }
    }
    state.counters["file_KB"] = double(bytes.size()) / 1e3;
}

void SmallFileWalks(benchmark::State& state)
{
    const std::string& bytes = SmallScene();
    for (auto _ : state) {
        for (int i = 0; i < kSmallLoads; ++i) {
            ZozStatus status;
            ZozIO io(ZozIO::eBinary64, status);
            io.Zoz7Support(true);
            if (!io.ProjectOpen(const_cast<char*>(bytes.data()), unsigned(bytes.size()), nullptr)) {
                state.SkipWithError("open failed");
                return;
            }
            benchmark::DoNotOptimize(bench_walk::WalkLevel(io, 0));
            io.ProjectClose();
        }
    }
    state.counters["file_KB"] = double(bytes.size()) / 1e3;
}

void ManagerAlone(benchmark::State& state)
{
    for (auto _ : state) {
        ZozManager* manager = ZozManager::Create();
        benchmark::DoNotOptimize(manager);
        manager->Destroy();
    }
}

} // namespace

BENCHMARK(SmallFileLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallFileWalks)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerAlone)->Unit(benchmark::kMicrosecond);
