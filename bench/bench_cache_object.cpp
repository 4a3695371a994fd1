// Point caches through the cache object: 100k points x ZUDAVI_BENCH_CACHE_FRAMES frames (1000 by default) written
// and read as PC2 and as a one-file cache of float vectors, against fwrite/fread of the same bytes in the same
// folder and run; and a frame-per-file cache of irregular times, opened and read whole at N and 4N frames, whose
// time should grow with N and no faster.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "zudavi/geometry/zozcache.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

constexpr unsigned kPoints = 100000;

// atoi gives 0 for text that is not a number, so an unset, malformed, zero or negative setting
// falls back to 1000. The loops below call this again for their bounds, so the variable has to
// stay the same for the whole run.
int Frames()
{
    const char* text = std::getenv("ZUDAVI_BENCH_CACHE_FRAMES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000;
}

// The cast comes before the multiplication because the product outgrows 32 bits: frame 999 passes
// t = 249750, which makes 5,874,120,000 ticks.
ZozTime CacheTicks(int t)
{
    return ZozTime(int64_t(t) * 23520);
}

// The fixture shared by the benchmarks: one manager, one scratch folder, and the same point values
// as floats and as doubles. The write and read loops change the arrays in place, so a benchmark
// must not rely on finding the initial values there.
struct ObjectBench
{
    std::string root;
    ZozManager* manager = ZozManager::Create();
    std::vector<float> points = std::vector<float>(std::size_t(kPoints) * 3);
    std::vector<double> doubles = std::vector<double>(std::size_t(kPoints) * 3);
    ObjectBench()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_cache_objectXXXXXX";
        // mkdtemp replaces the X's inside pattern itself, so the real folder name can be taken
        // from it afterwards. If it fails, root stays empty.
        if (mkdtemp(pattern.data()))
            root = pattern + "/";
        // Steps of 0.25 up to 74999.75 are exact in float, so both arrays hold equal values.
        for (std::size_t i = 0; i < points.size(); ++i)
            doubles[i] = points[i] = float(i) * 0.25f;
    }
    ~ObjectBench()
    {
        manager->Destroy();
        // FTW_DEPTH visits a folder's contents before the folder, which std::remove needs because
        // it can delete only an empty one. FTW_PHYS keeps the walk from following symbolic links.
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }
    // The caller destroys the returned object; its files stay on disk until they are unlinked or
    // the fixture's destructor clears the folder.
    ZozCache* Cache(ZozCache::EFileFormat type, const std::string& name)
    {
        ZozCache* cache = ZozCache::Create(manager, "bench");
        cache->SetCacheFileFormat(type);
        cache->SetCacheFileName("", (root + name).c_str());
        return cache;
    }
};

// Built on the first call and destroyed at program exit, so the folder outlives the single
// benchmarks.
ObjectBench& Bench()
{
    static ObjectBench b;
    return b;
}

void WriteRaw(const std::string& path)
{
    ObjectBench& b = Bench();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    for (int i = 0; i < Frames(); ++i) {
        // Changing the first float makes successive frames differ. A frame is 100,000 points of 12
        // bytes, so 1.2 MB, or 1.2 GB for 1000 frames.
        b.points[0] = float(i);
        std::fwrite(b.points.data(), 12, kPoints, f);
    }
    std::fclose(f);
}

void BM_RawWrite(benchmark::State& state)
{
    for (auto _ : state)
        WriteRaw(Bench().root + "a.raw");
}

void BM_RawRead(benchmark::State& state)
{
    ObjectBench& b = Bench();
    // The file is written here, outside the timed loop, so this benchmark also works when it is
    // run alone.
    WriteRaw(b.root + "a.raw");
    for (auto _ : state) {
        FILE* f = std::fopen((b.root + "a.raw").c_str(), "rb");
        for (int i = 0; f && i < Frames(); ++i)
            benchmark::DoNotOptimize(std::fread(b.points.data(), 12, kPoints, f));
        if (f)
            std::fclose(f);
    }
    unlink((b.root + "a.raw").c_str());
}

void WritePc2(ZozCache& cache)
{
    ObjectBench& b = Bench();
    if (!cache.OpenFileForWrite(0.0, 24.0, unsigned(Frames()), kPoints))
        return;
    for (int i = 0; i < Frames(); ++i) {
        // PC2 frames are handed over as doubles, whereas BM_Pc2Read asks for them as floats.
        b.doubles[0] = i;
        cache.Write(unsigned(i), b.doubles.data());
    }
    cache.CloseFile();
}

void BM_Pc2Write(benchmark::State& state)
{
    ZozCache* cache = Bench().Cache(ZozCache::ePC2Format, "a.pc2");
    for (auto _ : state)
        WritePc2(*cache);
    cache->Destroy();
}

void BM_Pc2Read(benchmark::State& state)
{
    ZozCache* cache = Bench().Cache(ZozCache::ePC2Format, "a.pc2");
    WritePc2(*cache);
    for (auto _ : state) {
        // Opening and closing are timed too, as fopen and fclose are in the raw yardstick.
        cache->OpenFileForRead();
        for (int i = 0; i < Frames(); ++i) {
            ZozTime t;
            t.SetFrame(i);
            // The cache hands back a pointer and a length here, whereas BM_McRead has the values
            // put into the caller's array.
            float* view = nullptr;
            unsigned length = 0;
            benchmark::DoNotOptimize(cache->Read(&view, length, t, 0));
        }
        cache->CloseFile();
    }
    cache->Destroy();
    unlink((Bench().root + "a.pc2").c_str());
}

void WriteMc(ZozCache& cache)
{
    ObjectBench& b = Bench();
    if (!cache.OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "p", ZozCache::eMCC, ZozCache::eFloatVectorArray))
        return;
    for (int i = 0; i < Frames(); ++i) {
        b.points[0] = float(i);
        // Samples are 250 * 23520 = 5,880,000 ticks apart. BM_McRead must build its times by the
        // same formula to ask for the stored ones.
        ZozTime t = CacheTicks(250 * i);
        cache.Write(0, t, b.points.data(), kPoints);
    }
    cache.CloseFile();
}

void BM_McWrite(benchmark::State& state)
{
    ZozCache* cache = Bench().Cache(ZozCache::eMCFormat, "m.xml");
    for (auto _ : state)
        WriteMc(*cache);
    cache->Destroy();
}

void BM_McRead(benchmark::State& state)
{
    ObjectBench& b = Bench();
    ZozCache* cache = b.Cache(ZozCache::eMCFormat, "m.xml");
    WriteMc(*cache);
    for (auto _ : state) {
        cache->OpenFileForRead();
        for (int i = 0; i < Frames(); ++i) {
            ZozTime t = CacheTicks(250 * i);
            benchmark::DoNotOptimize(cache->Read(0, t, b.points.data(), kPoints));
        }
        cache->CloseFile();
    }
    cache->Destroy();
    // The one-file cache consists of a data file and its XML description, so both are removed.
    unlink((b.root + "m.mc").c_str());
    unlink((b.root + "m.xml").c_str());
}

// N frame files of 16 points at uneven times, then open and read every stored time.
void BM_FramesOpenAndReadAll(benchmark::State& state)
{
    ObjectBench& b = Bench();
    const int n = int(state.range(0));
    // The frame count is part of the name, so the runs at 250 and 1000 frames do not mix their
    // files in the shared folder.
    const std::string name = "f" + std::to_string(n) + ".xml";
    ZozCache* writer = b.Cache(ZozCache::eMCFormat, name);
    writer->OpenFileForWrite(ZozCache::eMCOneFilePerFrame, 24.0, "p", ZozCache::eMCC, ZozCache::eFloatVectorArray);
    for (int i = 0; i < n; ++i) {
        // The added 0, 7 or 14 makes the spacing uneven while the times still rise: 0, 257, 514,
        // 750 for the first four frames.
        ZozTime t = CacheTicks(250 * i + (i % 3) * 7);
        writer->Write(0, t, b.points.data(), 16);
    }
    writer->CloseFile();
    writer->Destroy();
    // A new cache object does the reading, so it starts from the files and not from the writer's
    // state.
    ZozCache* cache = b.Cache(ZozCache::eMCFormat, name);
    for (auto _ : state) {
        cache->OpenFileForRead();
        unsigned count = cache->GetDataCount(0);
        for (unsigned k = 0; k < count; ++k) {
            ZozTime t;
            // The times are uneven, so they are asked for by index and not computed from k.
            cache->GetDataTime(0, k, t);
            float* view = nullptr;
            unsigned length = 0;
            benchmark::DoNotOptimize(cache->Read(&view, length, t, 0));
        }
        cache->CloseFile();
    }
    cache->Destroy();
}

} // namespace

// Three fixed iterations bound the run, since one pass moves about 1.2 GB by default. Real time is
// used because CPU time leaves out waiting for the disk.
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pc2Write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_McWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pc2Read)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_McRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FramesOpenAndReadAll)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
