#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozsymbol.h"

using namespace zudavi;

namespace {

// A class template with count flat properties, pushed from a first instance, and a second instance.
struct Family
{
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
        for (ZozPropertyHandle d = family.mSecond.GetFirstDescendent(); d.Valid();
             d = family.mSecond.GetNextDescendent(d))
            ++visited;
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WalkDescendants)->Arg(512);

} // namespace
