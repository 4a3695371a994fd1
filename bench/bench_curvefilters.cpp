// The key synchronizer and the constant key reducer over up to 100,000 keys, each against a yardstick over the
// same keys in the same run: a plain copy of the curves and a walk reading every key (the least any filter that
// copies and reads the keys can do).
//
// Key sync: two curves of one rotation with keys at the same times (the usual case before the rotation
// filters), so the walk visits every key of both and writes every value back. Constant reduction: a copy of a
// sampled curve that holds still for 200 keys after every 800 keys of motion, reduced in place.

#include <benchmark/benchmark.h>

#include <cmath>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"
#include "zudavi/animation/zozanimcurvefilterkeysync.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

constexpr int64_t kFilterBenchStep = ZozTime::sTicksPerSecond / 30;

ZozScene* FilterBenchScene()
{
    static ZozManager* sManager = ZozManager::Create();
    static ZozScene* sScene = ZozScene::Create(sManager, "bench");
    return sScene;
}

// A curve of count linear keys, one per frame, valued by f(i).
template <typename F> ZozAnimCurve* FilterBenchCurve(int count, F f)
{
    ZozAnimCurve* curve = ZozAnimCurve::Create(FilterBenchScene(), "bench");
    KFCurve* engine = static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve();
    engine->ResizeKeyBuffer(count, false);
    for (int i = 0; i < count; ++i) {
        KFCurveKey key(ZozTime(i * kFilterBenchStep), float(f(i)), KFCURVE_INTERPOLATION_LINEAR);
        engine->KeyAdd(key.mTime, key);
    }
    return curve;
}

float FilterBenchMotion(int i)
{
    // 800 keys of motion, then 200 keys held at the last value.
    const int phase = i % 1000;
    const int moving = phase < 800 ? phase : 799;
    return float(std::sin((i - phase + moving) * 0.01) * 45.0);
}

struct FilterBenchPair
{
    ZozAnimCurve* mCurves[2];
    explicit FilterBenchPair(int count)
    {
        mCurves[0] = FilterBenchCurve(count, [](int i) { return std::sin(i * 0.01) * 90.0; });
        mCurves[1] = FilterBenchCurve(count, [](int i) { return std::cos(i * 0.013) * 45.0; });
    }
    ~FilterBenchPair()
    {
        mCurves[0]->Destroy();
        mCurves[1]->Destroy();
    }
};

void CurveFilterKeySync(benchmark::State& state)
{
    FilterBenchPair pair(int(state.range(0)));
    ZozAnimCurveFilterKeySync sync;
    for (auto _ : state)
        benchmark::DoNotOptimize(sync.Apply(pair.mCurves, 2));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(CurveFilterKeySync)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN);

// The yardstick of key sync: the same two curves copied, and every key of both read.
void CurveFilterKeySyncYardstick(benchmark::State& state)
{
    FilterBenchPair pair(int(state.range(0)));
    for (auto _ : state) {
        float sum = 0.0f;
        for (ZozAnimCurve* curve : pair.mCurves) {
            KFCurve* copy = KFCurveCreate();
            copy->CopyFrom(*static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve(), true);
            for (int i = 0; i < curve->KeyGetCount(); ++i)
                sum += curve->KeyGetValue(i) + float(curve->KeyGetTime(i).Get() & 1);
            copy->Destroy();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(CurveFilterKeySyncYardstick)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN);

void CurveFilterConstantKeyReducer(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZozAnimCurve* source = FilterBenchCurve(count, FilterBenchMotion);
    ZozAnimCurve* work = FilterBenchCurve(0, FilterBenchMotion);
    ZozAnimCurveFilterConstantKeyReducer reducer;
    int left = 0;
    for (auto _ : state) {
        work->CopyFrom(*source, true);
        reducer.Apply(*work);
        left = work->KeyGetCount();
    }
    state.counters["keys_left"] = left;
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    work->Destroy();
    source->Destroy();
}
BENCHMARK(CurveFilterConstantKeyReducer)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN);

// The yardstick of the reduction: the same copy, and every key's value compared with its neighbours'.
void CurveFilterConstantKeyReducerYardstick(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZozAnimCurve* source = FilterBenchCurve(count, FilterBenchMotion);
    ZozAnimCurve* work = FilterBenchCurve(0, FilterBenchMotion);
    for (auto _ : state) {
        work->CopyFrom(*source, true);
        int flat = 0;
        for (int i = 1; i + 1 < work->KeyGetCount(); ++i)
            flat +=
                work->KeyGetValue(i - 1) == work->KeyGetValue(i) && work->KeyGetValue(i) == work->KeyGetValue(i + 1);
        benchmark::DoNotOptimize(flat);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    work->Destroy();
    source->Destroy();
}
BENCHMARK(CurveFilterConstantKeyReducerYardstick)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN);

} // namespace
