// Array values through the record stream, each beside a yardstick in the same run: reading a compressed 8 MB
// array against zlib's uncompress of the same stream, writing it compressed into a memory file against
// compress2 at the same level, and raw arrays against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

using namespace zudavi;

namespace {

// Large blocks come from the heap and stay there, so that every side of a comparison reuses warm memory and the
// figures compare the work done, not which side's block size the C library happened to map afresh.
const bool gsWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);

constexpr int kDoubles = 1 << 20; // 8 MB
constexpr int kInts = 1 << 21;    // 8 MB

// Values with some structure, so that the stream is neither trivial nor incompressible.
template <typename T> std::vector<T> Samples(int count)
{
    std::vector<T> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = T((i % 1000) * 0.25 + (i / 1000));
    return values;
}

struct MemoryProject
{
    ZozStatus mStatus;
    ZozIO mIO{ZozIO::eBinary64, mStatus};
    MemoryProject(bool compress, int level)
    {
        mIO.Zoz7Support(true);
        mIO.CompressArrays(compress);
        mIO.CompressLevel(level);
        mIO.ProjectCreate(ZozMalloc(1), 0, nullptr, true, false, nullptr);
    }
    // The finished file's block, which the caller frees.
    void* Close(size_t& size)
    {
        void* data = nullptr;
        mIO.ProjectClose(&data, &size);
        return data;
    }
};

template <typename T> void* WriteArray(const std::vector<T>& values, bool compress, int level, size_t& size)
{
    MemoryProject project(compress, level);
    project.mIO.FieldWriteBegin("A");
    if constexpr (sizeof(T) == 8)
        project.mIO.FieldWriteArrayD(int(values.size()), values.data());
    else
        project.mIO.FieldWriteArrayI(int(values.size()), values.data());
    project.mIO.FieldWriteEnd();
    return project.Close(size);
}

template <typename T> std::string ArrayFile(const std::vector<T>& values, bool compress, int level)
{
    size_t size = 0;
    void* data = WriteArray(values, compress, level, size);
    std::string bytes(static_cast<char*>(data), size);
    ZozFree(data);
    return bytes;
}

template <typename T> void ReadCompressed(benchmark::State& state)
{
    std::string file = ArrayFile(Samples<T>(sizeof(T) == 8 ? kDoubles : kInts), true, 3);
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(file.data(), unsigned(file.size()), nullptr);
        io.FieldReadBegin("A");
        int count = 0;
        const T* values = io.FieldReadArray(count, static_cast<const T*>(nullptr));
        if (count != (sizeof(T) == 8 ? kDoubles : kInts))
            state.SkipWithError("the array did not read");
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK_TEMPLATE(ReadCompressed, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(ReadCompressed, int)->Unit(benchmark::kMillisecond);

// Yardstick: inflating the same stream into a fresh block.
template <typename T> void UncompressSameStream(benchmark::State& state)
{
    std::vector<T> values = Samples<T>(sizeof(T) == 8 ? kDoubles : kInts);
    uLongf size = compressBound(uLong(values.size() * sizeof(T)));
    std::vector<Bytef> stream(size);
    compress2(stream.data(), &size, reinterpret_cast<const Bytef*>(values.data()), uLong(values.size() * sizeof(T)), 3);
    for (auto _ : state) {
        uLongf out = uLongf(values.size() * sizeof(T));
        Bytef* block = static_cast<Bytef*>(ZozMalloc(out));
        uncompress(block, &out, stream.data(), size);
        benchmark::DoNotOptimize(block);
        ZozFree(block);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK_TEMPLATE(UncompressSameStream, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(UncompressSameStream, int)->Unit(benchmark::kMillisecond);

void WriteCompressed(benchmark::State& state)
{
    std::vector<double> values = Samples<double>(kDoubles);
    for (auto _ : state) {
        size_t size = 0;
        void* file = WriteArray(values, true, int(state.range(0)), size);
        benchmark::DoNotOptimize(file);
        ZozFree(file);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK(WriteCompressed)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Yardstick: compress2 of the same bytes at the same level into a block of the bound's size.
void Compress2SameBytes(benchmark::State& state)
{
    std::vector<double> values = Samples<double>(kDoubles);
    uLong raw = uLong(values.size() * sizeof(double));
    for (auto _ : state) {
        uLongf size = compressBound(raw);
        Bytef* block = static_cast<Bytef*>(ZozMalloc(size));
        compress2(block, &size, reinterpret_cast<const Bytef*>(values.data()), raw, int(state.range(0)));
        benchmark::DoNotOptimize(block);
        ZozFree(block);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK(Compress2SameBytes)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Raw arrays: written into a memory project and read back.
void WriteRaw(benchmark::State& state)
{
    std::vector<double> values = Samples<double>(kDoubles);
    for (auto _ : state) {
        size_t size = 0;
        void* file = WriteArray(values, false, 3, size);
        benchmark::DoNotOptimize(file);
        ZozFree(file);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK(WriteRaw)->Unit(benchmark::kMillisecond);

void ReadRaw(benchmark::State& state)
{
    std::string file = ArrayFile(Samples<double>(kDoubles), false, 3);
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(file.data(), unsigned(file.size()), nullptr);
        io.FieldReadBegin("A");
        int count = 0;
        const double* values = io.FieldReadArrayD(count);
        if (count != kDoubles)
            state.SkipWithError("the array did not read");
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK(ReadRaw)->Unit(benchmark::kMillisecond);

// Yardstick: one copy of the same bytes into a fresh block, as a written file or a read array is.
void MemcpySameBytes(benchmark::State& state)
{
    std::vector<double> values = Samples<double>(kDoubles);
    for (auto _ : state) {
        void* block = ZozMalloc(values.size() * sizeof(double));
        std::memcpy(block, values.data(), values.size() * sizeof(double));
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        ZozFree(block);
    }
    state.SetBytesProcessed(state.iterations() * 8 * (1 << 20));
}
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace
