/*
 * Times appending, front insertion and lookup in the array and map containers at sizes set by the
 * benchmark arguments. The array and map-insert loops build a fresh container in each iteration,
 * so allocation and growth are part of their time, while the lookup benchmark fills its map once
 * beforehand. The map benchmarks share one key scrambler, so they see the same key order.
 */
#include <benchmark/benchmark.h>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"

using namespace zudavi;

namespace {

void ArrayAdd(benchmark::State& state)
{
    for (auto _ : state) {
        ZozArray<int> array;
        for (int i = 0; i < state.range(0); ++i)
            array.Add(i);
        benchmark::DoNotOptimize(array.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayAdd)->Arg(1 << 10)->Arg(1 << 16);

// Growth by one slot reallocates on every append.
void ArrayAddCompact(benchmark::State& state)
{
    for (auto _ : state) {
        ZozArray<int> array;
        for (int i = 0; i < state.range(0); ++i)
            array.AddCompact(i);
        benchmark::DoNotOptimize(array.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayAddCompact)->Arg(1 << 10);

void ArrayInsertFront(benchmark::State& state)
{
    for (auto _ : state) {
        ZozArray<int> array;
        // Inserting at the front shifts the elements already there, so the work grows with the
        // square of the count: 16,384 inserts move about 134 million elements.
        for (int i = 0; i < state.range(0); ++i)
            array.InsertAt(0, i);
        benchmark::DoNotOptimize(array.GetArray());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayInsertFront)->Arg(1 << 10)->Arg(1 << 14);

// Keys in a scrambled but fixed order.
int Scrambled(int i)
{
    // Unsigned multiplication wraps without undefined behaviour, and the shift leaves 24 bits, so
    // the key fits a non-negative int.
    return int((uint32_t(i) * 2654435761u) >> 8);
}

template <typename ALLOCATOR> void MapInsert(benchmark::State& state)
{
    for (auto _ : state) {
        ZozMap<int, int, ZozLessCompare<int>, ALLOCATOR> map;
        for (int i = 0; i < state.range(0); ++i)
            map.Insert(Scrambled(i), i);
        benchmark::DoNotOptimize(map.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(MapInsert, ZozBaseAllocator)->Arg(1 << 10)->Arg(1 << 16);
// The same inserts as the line above, so the difference between the two comes from the allocator.
BENCHMARK_TEMPLATE(MapInsert, ZozHungryAllocator)->Arg(1 << 10)->Arg(1 << 16);

void MapFind(benchmark::State& state)
{
    ZozMap<int, int> map;
    for (int i = 0; i < state.range(0); ++i)
        map.Insert(Scrambled(i), i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(Scrambled(i)));
        // Cycles through the inserted indices, so each lookup finds its key.
        i = (i + 1) % int(state.range(0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MapFind)->Arg(1 << 10)->Arg(1 << 16);

} // namespace
