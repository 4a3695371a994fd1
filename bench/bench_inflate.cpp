// Inflating compressed arrays, 8M doubles (64 MiB) deflated at level 1, each beside its yardstick in the same run:
// - zlib's inflate of the whole stream into a ready buffer, the array path through zlib's 64 KB window as it ran
//   before, against the array decoder's libdeflate path into the same buffer;
// - a compressed array decoded through the record stream (scratch and caller's storage) against
//   libdeflate_zlib_decompress of the same stream into a ready buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <libdeflate.h>
#include <malloc.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldzlib.h"

using namespace zudavi;

namespace {

// Large blocks stay in the heap, so that both sides of a comparison reuse warm memory instead of paying for
// fresh pages.
[[maybe_unused]] const bool gsInflateWarmHeap =
    mallopt(M_MMAP_THRESHOLD, 1 << 30) && mallopt(M_TRIM_THRESHOLD, 1 << 30);

constexpr int kDoubles = 8 << 20;
constexpr size_t kBytes = size_t(kDoubles) * sizeof(double);
constexpr int kLevel = 1;

// Grid points over a gentle wave, as a mesh stores them: exponents that repeat, mantissas that mostly do not.
const std::vector<double>& Values()
{
    static const std::vector<double> sValues = [] {
        std::vector<double> values(kDoubles);
        const int side = 1672;
        for (int i = 0; i < kDoubles / 3; ++i) {
            const double x = i % side, y = i / side;
            values[size_t(3 * i)] = x * 0.1;
            values[size_t(3 * i + 1)] = y * 0.1;
            values[size_t(3 * i + 2)] = 0.25 * std::sin(0.1 * x) * std::cos(0.07 * y);
        }
        return values;
    }();
    return sValues;
}

const std::string& Stream()
{
    static const std::string sStream = [] {
        uLongf size = compressBound(uLong(kBytes));
        std::string stream(size, '\0');
        compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(Values().data()),
                  uLong(kBytes), kLevel);
        stream.resize(size);
        return stream;
    }();
    return sStream;
}

// A file holding the values as one compressed array, written by the record stream at the same level.
const std::string& ArrayFile()
{
    static const std::string sFile = [] {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.CompressArrays(true);
        io.CompressLevel(kLevel);
        io.ProjectCreate(ZozMalloc(1), 0, nullptr, true, false, nullptr);
        io.FieldWriteBegin("A");
        io.FieldWriteArrayD(kDoubles, Values().data());
        io.FieldWriteEnd();
        void* data = nullptr;
        size_t size = 0;
        io.ProjectClose(&data, &size);
        std::string file(static_cast<char*>(data), size);
        ZozFree(data);
        return file;
    }();
    return sFile;
}

void Report(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.counters["ratio"] = double(kBytes) / double(Stream().size());
}

// The consumer rules of the array reader without being its buffer consumer: the zlib window path.
class WindowConsumer : public ZozIOFieldZlibConsumer
{
public:
    explicit WindowConsumer(unsigned char* buffer) : mBuffer(buffer) {}
    int Write(const void* data, int size) override
    {
        const int count = size < int(kBytes) - mWritten ? size : int(kBytes) - mWritten;
        std::memcpy(mBuffer + mWritten, data, size_t(count));
        mWritten += count;
        return count;
    }
    unsigned char* mBuffer;
    int mWritten = 0;
};

void Check(benchmark::State& state, bool ok, const unsigned char* out)
{
    if (!ok ||
        std::memcmp(out + kBytes - 64, reinterpret_cast<const unsigned char*>(Values().data()) + kBytes - 64, 64) != 0)
        state.SkipWithError("the stream did not inflate");
}

// Yardstick: zlib's inflate in one call into a ready buffer.
void BM_Inflate_ZlibWhole(benchmark::State& state)
{
    const std::string& stream = Stream();
    std::vector<unsigned char> out(kBytes);
    for (auto _ : state) {
        uLongf size = uLongf(kBytes);
        const bool ok =
            uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())) == Z_OK;
        Check(state, ok && size == kBytes, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
}
BENCHMARK(BM_Inflate_ZlibWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The array decoder's path before: zlib through the 64 KB window, copied into the buffer.
void BM_Inflate_ZlibWindow(benchmark::State& state)
{
    const std::string& stream = Stream();
    std::vector<unsigned char> out(kBytes);
    for (auto _ : state) {
        WindowConsumer consumer(out.data());
        ZozIOFieldZlib zlib;
        const int consumed = zlib.DecompressBuffer(consumer, stream.data(), int(stream.size()));
        Check(state, consumed == int(stream.size()) && consumer.mWritten == int(kBytes), out.data());
    }
    Report(state);
}
BENCHMARK(BM_Inflate_ZlibWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The array decoder now: DecompressBuffer into the buffer consumer, through libdeflate.
void BM_Inflate_Decoder(benchmark::State& state)
{
    const std::string& stream = Stream();
    std::vector<unsigned char> out(kBytes);
    for (auto _ : state) {
        ZozFieldZlibBufferConsumer consumer(out.data(), int(kBytes));
        ZozIOFieldZlib zlib;
        const int consumed = zlib.DecompressBuffer(consumer, stream.data(), int(stream.size()));
        Check(state, consumed == int(stream.size()) && consumer.GetWritten() == int(kBytes), out.data());
    }
    Report(state);
}
BENCHMARK(BM_Inflate_Decoder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick: libdeflate straight into a ready buffer, its decompressor made once.
void BM_Inflate_LibdeflateWhole(benchmark::State& state)
{
    const std::string& stream = Stream();
    std::vector<unsigned char> out(kBytes);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        const bool ok = libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(), out.data(), kBytes,
                                                   nullptr) == LIBDEFLATE_SUCCESS;
        Check(state, ok, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(decompressor);
    Report(state);
}
BENCHMARK(BM_Inflate_LibdeflateWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// A project over the array file, opened outside the timing: the timed part is the array's decode alone.
template <typename Read> void ThroughRecordStream(benchmark::State& state, Read read)
{
    const std::string& file = ArrayFile();
    for (auto _ : state) {
        state.PauseTiming();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        const bool opened =
            io.ProjectOpen(const_cast<char*>(file.data()), unsigned(file.size()), nullptr) && io.FieldReadBegin("A");
        state.ResumeTiming();
        if (!opened || !read(io))
            state.SkipWithError("the array did not read");
        state.PauseTiming();
        io.ProjectClose();
        state.ResumeTiming();
    }
    Report(state);
}

void BM_RecordStream_ArrayToScratch(benchmark::State& state)
{
    ThroughRecordStream(state, [](ZozIO& io) {
        int count = 0;
        const double* values = io.FieldReadArrayD(count);
        benchmark::DoNotOptimize(values);
        return count == kDoubles && values[kDoubles - 1] == Values()[kDoubles - 1];
    });
}
BENCHMARK(BM_RecordStream_ArrayToScratch)->Unit(benchmark::kMillisecond)->UseRealTime();

class ReadyStorage : public ZozIOArrayTarget
{
public:
    ReadyStorage() : mStorage(kDoubles) {}
    void* Reserve(int count) override { return count == kDoubles ? mStorage.data() : nullptr; }
    std::vector<double> mStorage;
};

void BM_RecordStream_ArrayIntoStorage(benchmark::State& state)
{
    ReadyStorage storage;
    ThroughRecordStream(state, [&storage](ZozIO& io) {
        return io.FieldReadArrayInto(storage, static_cast<const double*>(nullptr)) == kDoubles &&
               storage.mStorage[kDoubles - 1] == Values()[kDoubles - 1];
    });
}
BENCHMARK(BM_RecordStream_ArrayIntoStorage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three doubles per item into 32-byte items, as control points and normals read: still zlib, through its
// staging buffer, since the gaps between items must be left alone and libdeflate would need the whole packed
// output beside the storage.
class StridedStorage : public ZozIOArrayTarget
{
public:
    StridedStorage() : mStorage(size_t(kDoubles / 3) * 4)
    {
        mWidth = 3;
        mStride = 32;
    }
    void* Reserve(int count) override { return count == kDoubles ? mStorage.data() : nullptr; }
    std::vector<double> mStorage;
};

void BM_RecordStream_ArrayIntoStridedStorage(benchmark::State& state)
{
    StridedStorage storage;
    ThroughRecordStream(state, [&storage](ZozIO& io) {
        return io.FieldReadArrayInto(storage, static_cast<const double*>(nullptr)) == kDoubles &&
               storage.mStorage[size_t(kDoubles / 3 - 1) * 4 + 2] == Values()[size_t(kDoubles / 3) * 3 - 1];
    });
}
BENCHMARK(BM_RecordStream_ArrayIntoStridedStorage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
