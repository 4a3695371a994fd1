// A point cache of 100k points x 1000 frames written and read as PC2 and as a one-file FOR4 data file (one
// "FVCA" per frame), against fwrite/fread of the same bytes in the same folder and run. The cache files add
// only their headers and the byte swap, which goes straight between the caller's array and the file buffer.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/aw/awCache/awcachefileiffio.h"
#include "components/aw/awCache/awpointcache2io.h"

namespace {

// Three 4-byte floats a point make 1,200,000 bytes a frame and 1.2 GB a file over 1000 frames. The
// three files can exist together, so the temporary folder needs about 3.6 GB free.
constexpr int kPoints = 100000;
constexpr int kFrames = 1000;

// Owns the temporary folder, its three files and the sample buffer that the writers share.
struct BenchFolder
{
    std::string root;
    std::vector<float> points = std::vector<float>(std::size_t(kPoints) * 3);
    BenchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp overwrites the six trailing X characters in place, so the pattern must be a
        // writable string that ends in them. An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_cache_filesXXXXXX";
        if (mkdtemp(pattern.data()))
            root = pattern;
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = float(i) * 0.25f;
    }
    ~BenchFolder()
    {
        // rmdir removes only an empty folder, so the files go first, and a benchmark that adds a
        // file must add its name here. Unlinking a file that was never written merely fails.
        for (const char* name : {"/a.pc2", "/a.mc", "/a.raw"})
            unlink((root + name).c_str());
        rmdir(root.c_str());
    }
};

BenchFolder& folder()
{
    // Built on the first call and destroyed at program exit, so files left by the write benchmarks
    // are still there for the read benchmarks.
    static BenchFolder f;
    return f;
}

// Every write starts from the same state: no old file to truncate and no dirty pages left by the write before,
// which would otherwise throttle whichever program happens to run next.
void startClean(benchmark::State& state, const std::string& path)
{
    // The unlink and the sync stay outside the measured time.
    state.PauseTiming();
    unlink(path.c_str());
    sync();
    state.ResumeTiming();
}

void writePc2(const std::string& path)
{
    BenchFolder& b = folder();
    awPointCache2IO io;
    if (!io.initialize(path.c_str(), awPointCache2IO::kWrite) || !io.beginWriteData(kPoints, kFrames, 1.0f, 1.0f))
        return;
    for (int i = 0; i < kFrames; ++i) {
        // Changing the first float makes each frame differ from the one before. The change is made
        // in the shared buffer, so no copy of the frame is timed.
        b.points[0] = float(i);
        io.writeSample(i, b.points.data());
    }
    io.endWriteData();
}

void writeIff(const std::string& path)
{
    BenchFolder& b = folder();
    awCacheFileIffIO io(awCacheFileIO::kWrite, awString::IString(L"mcc"));
    if (!io.open(awString::IString(path.c_str())))
        return;
    // The range matches the times written below: frame 0 gets 250 and frame 999 gets 250 * 1000 =
    // 250,000.
    io.writeHeader(awString::IString(L"0.1"), 250, 250 * kFrames);
    const awString::IString name(L"points");
    for (int i = 0; i < kFrames; ++i) {
        b.points[0] = float(i);
        // Time, name and array go into each chunk in the order in which ReadIffFor4 takes them
        // out.
        io.beginWriteChunk();
        io.writeTime(250 * (i + 1));
        io.writeChannelName(name);
        // The count is in vectors, not floats: 100,000 for a buffer of 300,000 floats.
        io.writeFloatVectorArray(b.points.data(), kPoints);
        io.endWriteChunk();
    }
    io.close();
}

void writeRaw(const std::string& path)
{
    BenchFolder& b = folder();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    // A zeroed block stands ahead of the frames; ReadFreadYardstick must consume the same 32 bytes
    // to land on the first frame.
    char header[32] = {};
    std::fwrite(header, 1, 32, f);
    for (int i = 0; i < kFrames; ++i) {
        b.points[0] = float(i);
        std::fwrite(b.points.data(), 4, b.points.size(), f);
    }
    std::fclose(f);
}

void WritePc2(benchmark::State& state)
{
    const std::string path = folder().root + "/a.pc2";
    for (auto _ : state) {
        startClean(state, path);
        writePc2(path);
    }
    // Counts the point data alone, 12 bytes a point, so headers do not enter the throughput and
    // the formats compare directly.
    state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * kPoints * 12);
}

void WriteIffFor4(benchmark::State& state)
{
    const std::string path = folder().root + "/a.mc";
    for (auto _ : state) {
        startClean(state, path);
        writeIff(path);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * kPoints * 12);
}

void WriteFwriteYardstick(benchmark::State& state)
{
    const std::string path = folder().root + "/a.raw";
    for (auto _ : state) {
        startClean(state, path);
        writeRaw(path);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * kPoints * 12);
}

void ReadPc2(benchmark::State& state)
{
    std::string path = folder().root + "/a.pc2";
    // Writes the file only when no write benchmark has left one, as in a filtered run, and does so
    // before timing starts.
    if (access(path.c_str(), F_OK) != 0)
        writePc2(path);
    // Zero-filling the buffer here touches its pages before the loop, which keeps first-touch
    // faults out of the timing.
    std::vector<float> out(std::size_t(kPoints) * 3);
    for (auto _ : state) {
        awPointCache2IO io;
        if (!io.initialize(path.c_str(), awPointCache2IO::kRead)) {
            state.SkipWithError("open failed");
            // SkipWithError does not leave a range-for loop by itself, so the break is needed.
            break;
        }
        unsigned n = kPoints;
        for (int i = 0; i < kFrames; ++i)
            io.readSample(unsigned(i), out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * kPoints * 12);
}

void ReadIffFor4(benchmark::State& state)
{
    std::string path = folder().root + "/a.mc";
    if (access(path.c_str(), F_OK) != 0)
        writeIff(path);
    std::vector<float> out(std::size_t(kPoints) * 3);
    for (auto _ : state) {
        awCacheFileIffIO io(awCacheFileIO::kRead, awString::IString(L"mcc"));
        if (!io.open(awString::IString(path.c_str()))) {
            state.SkipWithError("open failed");
            break;
        }
        awString::IString name;
        for (int i = 0; i < kFrames && io.beginReadChunk(); ++i) {
            int t = 0;
            io.readTime(t);
            io.readChannelName(name);
            unsigned n = io.readArraySize();
            // The size is checked before the read because the buffer holds exactly kPoints vectors
            // and a larger array would overrun it.
            if (n != unsigned(kPoints) || !io.readFloatVectorArray(out.data(), n)) {
                state.SkipWithError("read failed");
                break;
            }
            io.endReadChunk();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * kPoints * 12);
}

void ReadFreadYardstick(benchmark::State& state)
{
    std::string path = folder().root + "/a.raw";
    if (access(path.c_str(), F_OK) != 0)
        writeRaw(path);
    std::vector<float> out(std::size_t(kPoints) * 3);
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        char header[32];
        std::fread(header, 1, 32, f);
        for (int i = 0; i < kFrames; ++i)
            std::fread(out.data(), 4, out.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * kPoints * 12);
}

} // namespace

// Writers are registered ahead of readers so that the files exist by then. One iteration already
// moves 1.2 GB, so the spread comes from five repetitions instead.
BENCHMARK(WriteFwriteYardstick)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(WritePc2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(WriteIffFor4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ReadFreadYardstick)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ReadPc2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(ReadIffFor4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
