// Bulk copies through a write hold against a plain memory copy of the same bytes, and appends against
// std::vector, each pair in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "zudavi/base/zozvector4.h"
#include "zudavi/geometry/zozlayerelementarray.h"

using namespace zudavi;

namespace {

// Multiplying kCount by sizeof turns the byte counts below into size_t, so the product is not
// computed in int.
constexpr int kCount = 1000000;

// Element i becomes (i, i + 1, i + 2, 1), so element 5 is (5, 6, 7, 1). Filling happens before the
// timed loops, so they read memory that has already been written.
std::vector<ZozVector4> Source()
{
    std::vector<ZozVector4> source(kCount);
    for (int i = 0; i < kCount; ++i)
        source[size_t(i)].Set(i, i + 1, i + 2, 1);
    return source;
}

void WriteLockCopy(benchmark::State& state)
{
    std::vector<ZozVector4> source = Source();
    ZozLayerElementArrayTemplate<ZozVector4> array(eZozDouble4);
    // The count must be set before the loop: memcpy writes kCount elements through the raw pointer
    // without any bounds check.
    array.SetCount(kCount);
    for (auto _ : state) {
        ZozVector4* buffer = array.GetLocked(ZozLayerElementArray::eWriteLock);
        std::memcpy(static_cast<void*>(buffer), source.data(), kCount * sizeof(ZozVector4));
        benchmark::DoNotOptimize(buffer);
        // The pointer is valid only between GetLocked and Release, so each pass fetches it anew
        // and pays for the lock as well as the copy.
        array.Release(&buffer);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kCount * sizeof(ZozVector4)));
}
BENCHMARK(WriteLockCopy)->Unit(benchmark::kMicrosecond);

// Yardstick: the same bytes into a buffer that stays.
void PlainCopy(benchmark::State& state)
{
    std::vector<ZozVector4> source = Source();
    std::vector<ZozVector4> destination(kCount);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(destination.data()), source.data(), kCount * sizeof(ZozVector4));
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as read; otherwise it could drop copies that
        // repeat the same result.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kCount * sizeof(ZozVector4)));
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);

// Yardstick: the same bytes into a fresh buffer each time, as a discarded content is.
void FreshBufferCopy(benchmark::State& state)
{
    std::vector<ZozVector4> source = Source();
    for (auto _ : state) {
        // A calloc this large is usually served with untouched zero pages, so the page faults land
        // in the timed copy.
        void* destination = std::calloc(kCount, sizeof(ZozVector4));
        std::memcpy(destination, source.data(), kCount * sizeof(ZozVector4));
        benchmark::DoNotOptimize(destination);
        std::free(destination);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kCount * sizeof(ZozVector4)));
}
BENCHMARK(FreshBufferCopy)->Unit(benchmark::kMicrosecond);

void AddInts(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, so every pass grows from empty and the array's destruction is
        // timed too.
        ZozLayerElementArrayTemplate<int> array(eZozInt);
        for (int i = 0; i < kCount; ++i)
            array.Add(i);
        benchmark::DoNotOptimize(array.GetDataPtr());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(AddInts)->Unit(benchmark::kMicrosecond);

// Yardstick.
void PushBackInts(benchmark::State& state)
{
    for (auto _ : state) {
        // No reserve, so the vector's reallocations while growing are part of the measurement.
        std::vector<int> vector;
        for (int i = 0; i < kCount; ++i)
            vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PushBackInts)->Unit(benchmark::kMicrosecond);

} // namespace
