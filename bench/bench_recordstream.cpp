// The record stream's writer and level parser over memory files, each beside a yardstick in the same run:
// writing and parsing grow linearly with the bytes, and parsing large property lists stays near a plain copy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"

using namespace zudavi;

namespace {

// 13 + 1 + 15 bytes per record with 32-bit words.
constexpr const char* kName = "SmallRecordName";
constexpr long long kSmallRecord = 13 + 1 + 15;

std::string WriteSmallRecords(long long bytes)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    ZozIOFileHeaderInfo info;
    info.mFileVersion = 7400;
    io.ProjectCreate(ZozMalloc(1), 0, nullptr, true, false, &info);
    for (long long written = 0; written < bytes; written += kSmallRecord) {
        io.FieldWriteBegin(kName);
        io.FieldWriteEnd();
    }
    void* data = nullptr;
    size_t size = 0;
    io.ProjectClose(&data, &size);
    std::string file(static_cast<char*>(data), size);
    ZozFree(data);
    return file;
}

void WriteSmall(benchmark::State& state)
{
    long long bytes = state.range(0) << 20;
    for (auto _ : state) {
        std::string file = WriteSmallRecords(bytes);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(bytes);
}
BENCHMARK(WriteSmall)->Arg(1)->Arg(4)->Arg(16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void ParseSmall(benchmark::State& state)
{
    long long bytes = state.range(0) << 20;
    std::string file = WriteSmallRecords(bytes);
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(file.data(), unsigned(file.size()), nullptr) || io.FieldGetInstanceCount(kName) == 0)
            state.SkipWithError("the file did not parse");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(bytes);
}
BENCHMARK(ParseSmall)->Arg(1)->Arg(4)->Arg(16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// 1024 records, each of one raw value filling a 16 KB property list: 16 MB.
std::string LargePropertyFile()
{
    constexpr uint32_t kList = 16384;
    std::string file = std::string("Vizezir ZOZ Binary  \0\x1A\0", 23);
    uint32_t version = 7400;
    file.append(reinterpret_cast<const char*>(&version), 4);
    std::string value(kList, 'v');
    value[0] = 'R';
    uint32_t rawLength = kList - 5;
    std::memcpy(&value[1], &rawLength, 4);
    for (int i = 0; i < 1024; ++i) {
        uint32_t words[3] = {uint32_t(file.size() + 12 + 1 + 4 + kList), 1, kList};
        file.append(reinterpret_cast<const char*>(words), sizeof words);
        file += '\x04';
        file += "Data";
        file += value;
    }
    file.append(13, '\0');
    return file;
}

void ParseLargeLists(benchmark::State& state)
{
    std::string file = LargePropertyFile();
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(file.data(), unsigned(file.size()), nullptr) || io.FieldGetInstanceCount("Data") != 1024)
            state.SkipWithError("the file did not parse");
    }
    state.SetBytesProcessed(state.iterations() * (long long)file.size());
}
BENCHMARK(ParseLargeLists)->Unit(benchmark::kMillisecond);

// Yardstick: one plain copy of the same bytes into a fresh block, as the level buffer is one.
void MemcpyLargeLists(benchmark::State& state)
{
    std::string file = LargePropertyFile();
    for (auto _ : state) {
        char* copy = static_cast<char*>(ZozMalloc(file.size()));
        std::memcpy(copy, file.data(), file.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        ZozFree(copy);
    }
    state.SetBytesProcessed(state.iterations() * (long long)file.size());
}
BENCHMARK(MemcpyLargeLists)->Unit(benchmark::kMillisecond);

} // namespace
