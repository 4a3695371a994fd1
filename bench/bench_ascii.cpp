// The text reader: reading "d" and "i" arrays of 1,000,000 numbers from an open file beside std::from_chars
// over the same text in the same run (the reader must keep at least half its throughput), and parsing text
// levels of 1, 4 and 16 MB, which grows linearly with the text.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

using namespace zudavi;

namespace {

constexpr int kCount = 1000000;

std::string WriteText(bool doubles, int count)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    io.ProjectCreate(ZozMalloc(1), 0, nullptr, false);
    io.FieldWriteBegin("Values");
    if (doubles) {
        std::vector<double> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = i * 0.001 - 317.25;
        io.FieldWriteArrayD(count, values.data());
    } else {
        std::vector<int> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = i * 7 - 1000000;
        io.FieldWriteArrayI(count, values.data());
    }
    io.FieldWriteEnd();
    void* data = nullptr;
    size_t size = 0;
    io.ProjectClose(&data, &size);
    std::string file(static_cast<char*>(data), size);
    ZozFree(data);
    return file;
}

template <bool Doubles> void ReadArray(benchmark::State& state)
{
    std::string file = WriteText(Doubles, kCount);
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    io.ProjectOpen(file.data(), unsigned(file.size()), nullptr);
    for (auto _ : state) {
        io.FieldReadBegin("Values");
        int count = 0;
        if (Doubles)
            benchmark::DoNotOptimize(io.FieldReadArrayD(count));
        else
            benchmark::DoNotOptimize(io.FieldReadArrayI(count));
        if (count != kCount)
            state.SkipWithError("array not read");
    }
    io.ProjectClose();
    state.SetBytesProcessed(state.iterations() * (long long)file.size());
}

// The yardstick: from_chars over the same comma-separated text into a buffer made once.
template <bool Doubles> void FromChars(benchmark::State& state)
{
    std::string file = WriteText(Doubles, kCount);
    size_t begin = file.find("a: ") + 3;
    size_t end = file.rfind("} ");
    std::vector<double> doubles(kCount);
    std::vector<int> ints(kCount);
    for (auto _ : state) {
        const char* p = file.data() + begin;
        const char* last = file.data() + end;
        for (int i = 0; i < kCount && p < last; ++i) {
            std::from_chars_result r =
                Doubles ? std::from_chars(p, last, doubles[size_t(i)]) : std::from_chars(p, last, ints[size_t(i)]);
            p = r.ptr + 1;
        }
        benchmark::DoNotOptimize(doubles.data());
        benchmark::DoNotOptimize(ints.data());
    }
    state.SetBytesProcessed(state.iterations() * (long long)file.size());
}

// A level of small records with a few values each, of the given number of MB.
void ParseLevel(benchmark::State& state)
{
    long long bytes = state.range(0) << 20;
    std::string file = "; ZOZ 7.7.0 project file\n\n";
    while ((long long)file.size() < bytes)
        file += "\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1.5,-2,3\n";
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(file.data(), unsigned(file.size()), nullptr);
        benchmark::DoNotOptimize(io.FieldGetCount());
        io.ProjectClose();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(bytes);
}

} // namespace

BENCHMARK(ReadArray<true>)->Name("ReadArrayD")->Unit(benchmark::kMillisecond);
BENCHMARK(FromChars<true>)->Name("FromCharsD")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadArray<false>)->Name("ReadArrayI")->Unit(benchmark::kMillisecond);
BENCHMARK(FromChars<false>)->Name("FromCharsI")->Unit(benchmark::kMillisecond);
// Long enough that the largest level runs several times: a single run mostly measures first-touch page faults.
BENCHMARK(ParseLevel)->Arg(1)->Arg(4)->Arg(16)->MinTime(3.0)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
