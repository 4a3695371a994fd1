/*
 * Times name lookup, inherited reads, descendant walks and overriding writes on property handles.
 * Each benchmark builds a Family before its loop: properties are added to a first instance, pushed
 * up to the template, and then measured through a second instance that never had any added itself.
 * The write benchmarks first give that instance its own values, then install an allocation
 * counter, so the reported allocations come from repeated writes and not from setup.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozsymbol.h"

using namespace zudavi;

namespace {

// A class template with count flat properties, pushed from a first instance, and a second instance.
struct Family
{
    // The order matters: the symbol map comes before any handle is created, and the push comes
    // before the second instance, which is created from a template that already has the
    // properties.
    explicit Family(int count)
    {
        ZozStringSymbol::AllocateGlobalStringSymbolMap();
        mType = ZozPropertyHandle::Create("Number", eZozDouble);
        mTemplate = ZozPropertyHandle::Create("Class", eZozUndefined);
        mFirst = ZozPropertyHandle::Create(mTemplate);
        for (int i = 0; i < count; ++i) {
            mNames.push_back("Property" + std::to_string(i));
            mFirst.Add(mNames.back().c_str(), mType);
        }
        mFirst.PushPropertiesToParentInstance();
        mSecond = ZozPropertyHandle::Create(mTemplate);
    }
    // Undoes the constructor backwards: instances before their template, the type after its users,
    // and the symbol map last.
    ~Family()
    {
        mSecond.Destroy();
        mFirst.Destroy();
        mTemplate.Destroy();
        mType.Destroy();
        ZozStringSymbol::FreeGlobalStringSymbolMap();
    }

    std::vector<std::string> mNames;
    ZozPropertyHandle mType, mTemplate, mFirst, mSecond;
};

// Outside a creation batch every lookup scans the parent's children.
void FindWithoutNameCache(benchmark::State& state)
{
    // Searches for each name once per pass. As each lookup is itself a scan, going from 64 to 512
    // names makes a pass cost about 64 times as much for 8 times the items.
    Family family(int(state.range(0)));
    for (auto _ : state)
        for (const std::string& name : family.mNames)
            benchmark::DoNotOptimize(family.mSecond.Find(name.c_str(), true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FindWithoutNameCache)->Arg(64)->Arg(512);

void FindWithNameCache(benchmark::State& state)
{
    Family family(int(state.range(0)));
    // Begin and End enclose the whole loop, so opening and closing the batch is not part of the
    // timing.
    family.mSecond.BeginCreateOrFindProperty();
    for (auto _ : state)
        for (const std::string& name : family.mNames)
            benchmark::DoNotOptimize(family.mSecond.Find(name.c_str(), true));
    family.mSecond.EndCreateOrFindProperty();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FindWithNameCache)->Arg(64)->Arg(512);

// Values read through an instance fall through to the template.
void GetInheritedValue(benchmark::State& state)
{
    Family family(int(state.range(0)));
    double value = 0.0;
    // Ids 1 to count address the added properties directly by page and id, so no name lookup is
    // mixed into the read.
    for (auto _ : state)
        for (int id = 1; id <= state.range(0); ++id)
            benchmark::DoNotOptimize(ZozPropertyHandle(family.mSecond.GetPage(), id).Get(&value, eZozDouble));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GetInheritedValue)->Arg(512);

void WalkDescendants(benchmark::State& state)
{
    Family family(int(state.range(0)));
    for (auto _ : state) {
        int visited = 0;
        // The properties are flat, so the walk is a single level; it stops at the first handle
        // that is not valid.
        for (ZozPropertyHandle d = family.mSecond.GetFirstDescendent(); d.Valid();
             d = family.mSecond.GetNextDescendent(d))
            ++visited;
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WalkDescendants)->Arg(512);

// Counts the engine's allocations while it lives, passing them on to the handlers it found.
class AllocationCounter
{
public:
    AllocationCounter()
        : mMalloc(ZozGetMallocHandler()), mCalloc(ZozGetCallocHandler()), mRealloc(ZozGetReallocHandler())
    {
        // The count is static because the handlers are plain functions without an object. Each new
        // counter resets it, so two must not be alive at once.
        sCount = 0;
        ZozSetMallocHandler(&CountMalloc);
        ZozSetCallocHandler(&CountCalloc);
        ZozSetReallocHandler(&CountRealloc);
    }
    ~AllocationCounter()
    {
        ZozSetMallocHandler(mMalloc);
        ZozSetCallocHandler(mCalloc);
        ZozSetReallocHandler(mRealloc);
    }
    static long long Count() { return sCount; }

private:
    static void* CountMalloc(size_t size)
    {
        ++sCount;
        return ZozGetDefaultMallocHandler()(size);
    }
    static void* CountCalloc(size_t count, size_t size)
    {
        ++sCount;
        return ZozGetDefaultCallocHandler()(count, size);
    }
    static void* CountRealloc(void* block, size_t size)
    {
        ++sCount;
        return ZozGetDefaultReallocHandler()(block, size);
    }

    ZozMallocProc mMalloc;
    ZozCallocProc mCalloc;
    ZozReallocProc mRealloc;
    static inline long long sCount = 0;
};

// Writes to values the instance already overrides, alternating two values that differ from the template's,
// so every write stores: the checked write pays only for its equality test against the template's value.
void SetOverriddenValues(benchmark::State& state, bool checked)
{
    Family family(int(state.range(0)));
    const int count = int(state.range(0));
    const double values[2] = {1.0, 2.0};
    // These first writes create the overrides, so the timed ones find them in place.
    for (int id = 1; id <= count; ++id)
        ZozPropertyHandle(family.mSecond.GetPage(), id).Set(&values[0], eZozDouble, false);
    long long writes = 0;
    // Declared after the Family, so it is destroyed first and the earlier handlers are back before
    // the Family is torn down.
    AllocationCounter counter;
    for (auto _ : state) {
        const double* value = &values[writes & 1];
        for (int id = 1; id <= count; ++id)
            benchmark::DoNotOptimize(ZozPropertyHandle(family.mSecond.GetPage(), id).Set(value, eZozDouble, checked));
        ++writes;
    }
    state.SetItemsProcessed(state.iterations() * count);
    // writes counts passes, so it is multiplied by count: 1000 passes over 512 properties are
    // 512000 writes.
    state.counters["allocs_per_write"] = double(AllocationCounter::Count()) / double(writes * count);
}

void SetUnchecked(benchmark::State& state)
{
    SetOverriddenValues(state, false);
}
void SetChecked(benchmark::State& state)
{
    SetOverriddenValues(state, true);
}
BENCHMARK(SetUnchecked)->Arg(512);
BENCHMARK(SetChecked)->Arg(512);

} // namespace
