// Whole-file loads through the importer, by path and from bytes, of files the bench writes itself: a grid of
// N and 4N quads (4N about 300,000) with normals by polygon vertex, one UV set, a skin of 16 clusters and 16
// bones animated on three channels with 60 keys, as ZOZ 7 text, binary with raw arrays and binary with arrays
// deflated at level 1. Each load stands beside its yardstick in the same run:
//   - text: a std::from_chars scan over every number of the same bytes in memory;
//   - the bytes road: the same load by path;
//   - compressed binary: reading the file plus libdeflate inflate of its arrays into ready buffers (and, beside
//     it, the same with zlib's inflate);
//   - a file of about 20 KB through the C interface: creating and destroying a manager alone;
//   - the compressed binary by path with 0, 1, 2 and 4 inflate workers (and the pool's own choice), beside the
//     same yardsticks, at 4N and for a grid of 1M quads;
//   - peak memory of the engine's allocations during one load, from bytes and by path.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_scene_fixture.h"
#include "host_api/tolvane.h"
#include "host_api/zozmemorystream.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziofieldinflatepool.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;
using namespace bench_scene;

namespace {

const int kLoadBenchLevel = 1;
// 548 x 548 quads: about 300,000; N is a quarter of that.
const int kLoadBenchSide = 548;
// 1000 x 1000 quads: 1M polygons.
const int kLoadBenchMillion = 1000;

enum ELoadBenchForm { eLoadText = 0, eLoadRaw = 1, eLoadCompressed = 2 };

// A private folder for the written files, removed with everything in it at exit.
struct LoadBenchFolder
{
    std::string mPath;
    std::vector<std::string> mFiles;
    LoadBenchFolder()
    {
        std::string pattern = "/tmp/zozloadbenchXXXXXX";
        if (mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~LoadBenchFolder()
    {
        for (const std::string& file : mFiles)
            unlink(file.c_str());
        if (!mPath.empty())
            rmdir(mPath.c_str());
    }
};

LoadBenchFolder& Folder()
{
    static LoadBenchFolder folder;
    return folder;
}

std::string WriteScene(int side, ELoadBenchForm form, bool skinned)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    BuildGrid(scene, side);
    if (skinned) {
        ZozMesh* mesh =
            static_cast<ZozMesh*>(scene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
        BuildSkinAndBones(scene, mesh, side, 16, 60);
    }
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    zudavi_test::MemoryStream init;
    ZozIOSettings* settings = ZozIOSettings::Create(manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", form == eLoadCompressed);
    settings->SetIntProp("Export|AdvOptGrp|Zoz|Compress_Level", kLoadBenchLevel);
    exporter->Initialize(&init, nullptr, 0, settings);
    zudavi_test::MemoryStream stream;
    {
        ZozWriterZoz7 writer(*manager, *exporter, form == eLoadText ? ZozWriterZoz7::eASCII : ZozWriterZoz7::eBINARY, 0,
                             exporter->GetStatus());
        writer.SetIOSettings(settings);
        writer.FileCreate(&stream, nullptr);
        writer.Write(scene);
        writer.FileClose();
    }
    exporter->Destroy();
    manager->Destroy();
    return std::move(stream.mBytes);
}

struct LoadBenchFile
{
    std::string mPath;
    std::string mBytes;
};

// Each file once per run, written on first use.
const LoadBenchFile& File(int side, ELoadBenchForm form, bool skinned = true)
{
    static std::map<std::vector<int>, std::unique_ptr<LoadBenchFile>> files;
    std::unique_ptr<LoadBenchFile>& file = files[{side, int(form), int(skinned)}];
    if (!file) {
        file = std::make_unique<LoadBenchFile>();
        file->mBytes = WriteScene(side, form, skinned);
        file->mPath = Folder().mPath + "/grid" + std::to_string(side) + "_" + std::to_string(int(form)) +
                      (skinned ? "s" : "") + (form == eLoadText ? ".txt.zoz" : ".zoz");
        std::ofstream(file->mPath, std::ios::binary).write(file->mBytes.data(), std::streamsize(file->mBytes.size()));
        Folder().mFiles.push_back(file->mPath);
    }
    return *file;
}

// One load through the importer into a fresh scene of a manager made for it; the manager's start-up and
// teardown stay out of the timing.
struct LoadBenchManager
{
    ZozManager* mManager = ZozManager::Create();
    ZozIOSettings* mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    ~LoadBenchManager() { mManager->Destroy(); }
};

bool LoadByPath(LoadBenchManager& m, const std::string& path)
{
    ZozScene* scene = ZozScene::Create(m.mManager, "Load");
    ZozImporter* importer = ZozImporter::Create(m.mManager, "");
    const bool loaded = importer->Initialize(path.c_str(), -1, m.mSettings) && importer->Import(scene, false);
    importer->Destroy();
    scene->Destroy();
    return loaded;
}

bool LoadFromBytes(LoadBenchManager& m, const std::string& bytes)
{
    ZozScene* scene = ZozScene::Create(m.mManager, "Load");
    bool loaded;
    {
        // As the C interface's load from bytes: the stream makes its private copy, then the importer reads it.
        ZozMemoryStream stream(m.mManager, bytes.data(), int(bytes.size()));
        ZozImporter* importer = ZozImporter::Create(m.mManager, "");
        loaded = importer->Initialize(&stream, nullptr, -1, m.mSettings) && importer->Import(scene, false);
        importer->Destroy();
    }
    scene->Destroy();
    return loaded;
}

void Loads(benchmark::State& state, bool byPath)
{
    const LoadBenchFile& file = File(int(state.range(1)), ELoadBenchForm(state.range(0)));
    LoadBenchManager m;
    for (auto _ : state) {
        const bool loaded = byPath ? LoadByPath(m, file.mPath) : LoadFromBytes(m, file.mBytes);
        if (!loaded)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.mBytes.size()));
    state.counters["file_MB"] = double(file.mBytes.size()) / 1e6;
}

void LoadByPathBench(benchmark::State& state)
{
    Loads(state, true);
}

void LoadFromBytesBench(benchmark::State& state)
{
    Loads(state, false);
}

// Yardstick of the text: every number of the file's bytes through std::from_chars.
void FromCharsScan(benchmark::State& state)
{
    const LoadBenchFile& file = File(int(state.range(1)), eLoadText);
    const char* begin = file.mBytes.data();
    const char* end = begin + file.mBytes.size();
    for (auto _ : state) {
        double sum = 0.0;
        long long numbers = 0;
        for (const char* p = begin; p < end;) {
            const char c = *p;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                double value;
                std::from_chars_result r = std::from_chars(p, end, value);
                if (r.ec == std::errc() && r.ptr > p) {
                    sum += value;
                    ++numbers;
                    p = r.ptr;
                    continue;
                }
            }
            ++p;
        }
        benchmark::DoNotOptimize(sum);
        state.counters["numbers"] = double(numbers);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.mBytes.size()));
}

// Yardsticks of the compressed binary: the file read into memory, then each array inflated into a buffer made
// before the timing, by libdeflate (the array decoder's own road, its decompressor made once) or by zlib.
void ReadAndInflate(benchmark::State& state, bool withLibdeflate)
{
    const LoadBenchFile& file = File(int(state.range(1)), eLoadCompressed);
    const std::vector<FileArray> arrays = FileArrays(file.mBytes);
    std::vector<std::string> out;
    for (const FileArray& array : arrays)
        out.emplace_back(array.mBytes, '\0');
    std::string read(file.mBytes.size(), '\0');
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        FILE* f = std::fopen(file.mPath.c_str(), "rb");
        const size_t got = f ? std::fread(read.data(), 1, read.size(), f) : 0;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(got);
        const std::vector<FileArray> stored = FileArrays(read);
        for (size_t i = 0; i < stored.size(); ++i)
            if (!stored[i].mCompressed)
                std::memcpy(out[i].data(), stored[i].mStored, std::min(stored[i].mBytes, stored[i].mStoredBytes));
            else if (!withLibdeflate)
                Inflate(stored[i].mStored, stored[i].mStoredBytes, out[i]);
            else if (libdeflate_zlib_decompress(decompressor, stored[i].mStored, stored[i].mStoredBytes, out[i].data(),
                                                out[i].size(), nullptr) != LIBDEFLATE_SUCCESS)
                state.SkipWithError("inflate failed");
        benchmark::ClobberMemory();
    }
    libdeflate_free_decompressor(decompressor);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.mBytes.size()));
}

void ReadAndInflateLibdeflate(benchmark::State& state)
{
    ReadAndInflate(state, true);
}

void ReadAndInflateZlib(benchmark::State& state)
{
    ReadAndInflate(state, false);
}

// By path with the inflate workers forced to range(2) (-1: the pool's own rule).
void LoadByPathWorkers(benchmark::State& state)
{
    ZozIOInflatePool::sForcedWorkers = int(state.range(2));
    Loads(state, true);
    ZozIOInflatePool::sForcedWorkers = -1;
}

// The engine's allocations through counting hooks: what one load holds at its peak above what it started with.
struct LoadBenchPeak
{
    static inline long long sNow = 0;
    static inline long long sPeak = 0;
    static void Count(void* block, long long sign)
    {
        if (!block)
            return;
        sNow += sign * (long long)malloc_usable_size(block);
        sPeak = std::max(sPeak, sNow);
    }
    static void* Malloc(size_t size)
    {
        void* block = std::malloc(size);
        Count(block, 1);
        return block;
    }
    static void* Calloc(size_t count, size_t size)
    {
        void* block = std::calloc(count, size);
        Count(block, 1);
        return block;
    }
    static void* Realloc(void* block, size_t size)
    {
        const long long before = block ? (long long)malloc_usable_size(block) : 0;
        void* grown = std::realloc(block, size);
        if (grown || size == 0) {
            sNow -= before;
            Count(grown, 1);
        }
        return grown;
    }
    static void Free(void* block)
    {
        Count(block, -1);
        std::free(block);
    }
};

void LoadPeakMemory(benchmark::State& state)
{
    const LoadBenchFile& file = File(int(state.range(1)), ELoadBenchForm(state.range(0)));
    const bool byPath = state.range(2) != 0;
    LoadBenchManager m;
    ZozSetMallocHandler(&LoadBenchPeak::Malloc);
    ZozSetCallocHandler(&LoadBenchPeak::Calloc);
    ZozSetReallocHandler(&LoadBenchPeak::Realloc);
    ZozSetFreeHandler(&LoadBenchPeak::Free);
    long long peak = 0;
    for (auto _ : state) {
        LoadBenchPeak::sNow = 0;
        LoadBenchPeak::sPeak = 0;
        if (!(byPath ? LoadByPath(m, file.mPath) : LoadFromBytes(m, file.mBytes)))
            state.SkipWithError("load failed");
        peak = std::max(peak, LoadBenchPeak::sPeak);
    }
    // Blocks made before the hooks are freed through them afterwards: the default handlers take them back.
    ZozSetMallocHandler(nullptr);
    ZozSetCallocHandler(nullptr);
    ZozSetReallocHandler(nullptr);
    ZozSetFreeHandler(nullptr);
    // The stream's private copy of the bytes is made with new[], past the hooks: it is added here.
    state.counters["peak_MB"] = double(peak + (byPath ? 0 : (long long)file.mBytes.size())) / 1e6;
    state.counters["file_MB"] = double(file.mBytes.size()) / 1e6;
}

// The C interface prints its load lines; they go to /dev/null while the loop runs.
class LoadBenchQuiet
{
public:
    LoadBenchQuiet()
    {
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~LoadBenchQuiet()
    {
        std::fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }

private:
    int mSaved;
};

// A binary file of about 20 KB: a small grid without skin.
const LoadBenchFile& SmallFile()
{
    return File(15, eLoadCompressed, false);
}

void SmallFileThroughCInterface(benchmark::State& state)
{
    const LoadBenchFile& file = SmallFile();
    {
        LoadBenchQuiet quiet;
        for (auto _ : state) {
            ExposeScene* scene = ExposeScene_LoadZozFromFile(file.mPath.c_str(), false);
            if (!ExposeScene_IsSceneValid(scene))
                state.SkipWithError("load failed");
            ExposeScene_Destroy(scene);
        }
    }
    state.counters["file_KB"] = double(file.mBytes.size()) / 1e3;
}

void ManagerStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        ZozManager* manager = ZozManager::Create();
        benchmark::DoNotOptimize(manager);
        manager->Destroy();
    }
}

} // namespace

// Arguments: the form (0 text, 1 raw binary, 2 compressed binary) and the grid's side (N, then 4N quads).
BENCHMARK(FromCharsScan)->Args({0, kLoadBenchSide / 2})->Args({0, kLoadBenchSide})->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndInflateLibdeflate)
    ->Args({2, kLoadBenchSide / 2})
    ->Args({2, kLoadBenchSide})
    ->Args({2, kLoadBenchMillion})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndInflateZlib)
    ->Args({2, kLoadBenchSide / 2})
    ->Args({2, kLoadBenchSide})
    ->Args({2, kLoadBenchMillion})
    ->Unit(benchmark::kMillisecond);
// Arguments: the form, the side, the workers forced (-1: the pool's rule).
BENCHMARK(LoadByPathWorkers)
    ->ArgsProduct({{eLoadCompressed}, {kLoadBenchSide / 2, kLoadBenchSide, kLoadBenchMillion}, {0, 1, 2, 4, 8, -1}})
    ->Unit(benchmark::kMillisecond);
// Arguments: the form, the side, 1 by path or 0 from bytes.
BENCHMARK(LoadPeakMemory)
    ->ArgsProduct({{eLoadText, eLoadRaw, eLoadCompressed}, {kLoadBenchSide}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadByPathBench)
    ->ArgsProduct({{eLoadText, eLoadRaw, eLoadCompressed}, {kLoadBenchSide / 2, kLoadBenchSide}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromBytesBench)
    ->ArgsProduct({{eLoadText, eLoadRaw, eLoadCompressed}, {kLoadBenchSide / 2, kLoadBenchSide}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmallFileThroughCInterface)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagerStartUp)->Unit(benchmark::kMicrosecond);
