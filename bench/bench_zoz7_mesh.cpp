// ZOZ 7 mesh records: a grid of N and 4N quads with normals by polygon vertex and one UV set, skinned by 64
// clusters to 64 animated bones, written and read as a compressed binary file. Yardsticks in the same run: zlib
// deflate of the file's arrays at the writer's level (write), and a copy of the file plus zlib inflate of those
// arrays into ready buffers (load). The load also reports its peak heap, counted through the allocation hooks,
// against the bytes of the file's arrays once decoded.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scene_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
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

// The writer's default array compression level.
const int kMeshBenchLevel = 1;
// 64 bones with 250 keys on each of their three channels.
constexpr int kMeshBenchBones = 64;
constexpr int kMeshBenchFrames = 250;

size_t Deflate(const std::string& raw, std::vector<unsigned char>& out)
{
    z_stream stream{};
    deflateInit(&stream, kMeshBenchLevel);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    const size_t written = stream.total_out;
    deflateEnd(&stream);
    return written;
}

// Heap bytes in use and their peak, counted through the engine's allocation hooks.
size_t gsMeshBenchLive = 0;
size_t gsMeshBenchPeak = 0;

void CountIn(void* block)
{
    if (!block)
        return;
    gsMeshBenchLive += malloc_usable_size(block);
    gsMeshBenchPeak = std::max(gsMeshBenchPeak, gsMeshBenchLive);
}
void CountOut(void* block)
{
    // Blocks made before the count began may go during it: the count then stays at 0 rather than wrap.
    const size_t bytes = block ? malloc_usable_size(block) : 0;
    gsMeshBenchLive -= std::min(bytes, gsMeshBenchLive);
}
void* CountingMalloc(size_t size)
{
    void* block = std::malloc(size);
    CountIn(block);
    return block;
}
void* CountingCalloc(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    CountIn(block);
    return block;
}
void* CountingRealloc(void* block, size_t size)
{
    const size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = std::realloc(block, size);
    if (moved || size == 0) {
        gsMeshBenchLive -= std::min(before, gsMeshBenchLive);
        CountIn(moved);
    }
    return moved;
}
void CountingFree(void* block)
{
    CountOut(block);
    std::free(block);
}

// The hooks counting from zero while the object lives.
struct HeapCount
{
    HeapCount()
    {
        gsMeshBenchLive = gsMeshBenchPeak = 0;
        ZozSetMallocHandler(&CountingMalloc);
        ZozSetCallocHandler(&CountingCalloc);
        ZozSetReallocHandler(&CountingRealloc);
        ZozSetFreeHandler(&CountingFree);
    }
    ~HeapCount()
    {
        ZozSetMallocHandler(nullptr);
        ZozSetCallocHandler(nullptr);
        ZozSetReallocHandler(nullptr);
        ZozSetFreeHandler(nullptr);
    }
    size_t Peak() const { return gsMeshBenchPeak; }
};

struct GridFixture
{
    explicit GridFixture(int side)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        BuildGrid(mScene, side);
        BuildSkinAndBones(mScene, &Mesh(), side, kMeshBenchBones, kMeshBenchFrames);
        mExporter = ZozExporter::Create(mManager, "");
        mExporter->Initialize(&mInit, nullptr, 0);
    }
    ~GridFixture()
    {
        mExporter->Destroy();
        mManager->Destroy();
    }
    ZozMesh& Mesh()
    {
        return *static_cast<ZozMesh*>(mScene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
    }
    std::string Write(size_t reserve = 0)
    {
        zudavi_test::MemoryStream stream;
        // The output's room is made before the write, as the yardstick's is.
        stream.mBytes.reserve(reserve);
        ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
        writer.FileCreate(&stream, nullptr);
        writer.Write(mScene);
        writer.FileClose();
        return std::move(stream.mBytes);
    }

    zudavi_test::MemoryStream mInit;
    ZozManager* mManager;
    ZozScene* mScene;
    ZozExporter* mExporter;
};

void WriteGridMesh(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    size_t bytes = grid.Write().size();
    for (auto _ : state) {
        std::string file = grid.Write(bytes + 4096);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(WriteGridMesh)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Yardstick of the write: the file's arrays deflated at the same level into ready buffers (those the writer
// stores as they are copied).
void DeflateGridArrays(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    const std::vector<FileArray> arrays = FileArrays(file);
    const std::vector<std::string> raw = RawArrays(arrays);
    std::vector<std::vector<unsigned char>> out;
    for (const std::string& bytes : raw)
        out.emplace_back(compressBound(uLong(bytes.size())));
    for (auto _ : state)
        for (size_t i = 0; i < raw.size(); ++i) {
            if (arrays[i].mCompressed)
                benchmark::DoNotOptimize(Deflate(raw[i], out[i]));
            else
                std::memcpy(out[i].data(), raw[i].data(), raw[i].size());
            benchmark::DoNotOptimize(out[i].data());
        }
    state.counters["arrays"] = double(arrays.size());
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(DeflateGridArrays)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

bool LoadGrid(ZozManager* manager, const std::string& file, ZozScene* target)
{
    zudavi_test::MemoryStream stream(file);
    ZozImporter* importer = ZozImporter::Create(manager, "");
    const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(target);
    importer->Destroy();
    return read;
}

bool LoadedWhole(ZozScene* target)
{
    const ZozCriteria meshes = ZozCriteria::ObjectType(ZozMesh::ClassId);
    const ZozCriteria skins = ZozCriteria::ObjectType(ZozSkin::ClassId);
    const ZozCriteria curves = ZozCriteria::ObjectType(ZozAnimCurve::ClassId);
    if (target->mRootProperty.GetSrcObjectCount(meshes) != 1 || target->mRootProperty.GetSrcObjectCount(skins) != 1)
        return false;
    const ZozSkin* skin = static_cast<ZozSkin*>(target->mRootProperty.GetSrcObject(skins));
    return skin->GetClusterCount() == kMeshBenchBones &&
           target->mRootProperty.GetSrcObjectCount(curves) == 3 * kMeshBenchBones;
}

// Besides its time, the load's peak heap (one more load, counted through the hooks) over the decoded bytes of
// the file's arrays.
void ReadGridMesh(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    ZozScene* target = ZozScene::Create(grid.mManager, "Target");
    // One load first, untimed, so that the heap has grown to what the loads use before they are timed.
    LoadGrid(grid.mManager, file, target);
    target->Clear();
    for (auto _ : state) {
        const bool read = LoadGrid(grid.mManager, file, target);
        state.PauseTiming();
        if (!read || !LoadedWhole(target))
            state.SkipWithError("read failed");
        target->Clear();
        state.ResumeTiming();
    }
    size_t peak = 0;
    {
        HeapCount count;
        LoadGrid(grid.mManager, file, target);
        peak = count.Peak();
    }
    target->Clear();
    const size_t decoded = DecodedBytes(FileArrays(file));
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["decoded_MB"] = double(decoded) / 1e6;
    state.counters["peak_ratio"] = double(peak) / double(decoded);
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(ReadGridMesh)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Yardstick of the load: the file's bytes copied (its read from memory), then each of its arrays inflated (or,
// stored as it is, copied) into a ready buffer.
void InflateGridArrays(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    const std::vector<FileArray> arrays = FileArrays(file);
    std::string copy(file.size(), '\0');
    std::vector<std::string> ready;
    for (const FileArray& array : arrays)
        ready.emplace_back(array.mBytes, '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        for (size_t i = 0; i < arrays.size(); ++i) {
            const FileArray& array = arrays[i];
            // The stored bytes as the copy holds them.
            const unsigned char* stored = reinterpret_cast<const unsigned char*>(copy.data()) +
                                          (array.mStored - reinterpret_cast<const unsigned char*>(file.data()));
            if (array.mCompressed)
                Inflate(stored, array.mStoredBytes, ready[i]);
            else
                std::memcpy(ready[i].data(), stored, std::min(array.mBytes, array.mStoredBytes));
        }
        benchmark::DoNotOptimize(ready.data());
    }
    state.counters["decoded_MB"] = double(DecodedBytes(arrays)) / 1e6;
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(InflateGridArrays)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
