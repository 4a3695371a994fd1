// The animation curve's evaluation with its hint over 100,000 rising times on a 10,000-key curve, against the
// engine's own evaluation of the same engine at the same times (the yardstick: the object adds one call).

#include <benchmark/benchmark.h>

#include <cmath>

#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

constexpr int kAnimKeys = 10000;
constexpr int kAnimSamples = 100000;
constexpr int64_t kAnimKeyStep = ZozTime::sTicksPerSecond / 30;

// One manager and one curve for the whole program: the curve class and the engine pools live with it.
ZozAnimCurveKFCurve* SharedCurve()
{
    static ZozManager* sManager = ZozManager::Create();
    static ZozAnimCurveKFCurve* sCurve = [] {
        auto* curve = static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(sManager, "bench"));
        curve->ResizeKeyBuffer(kAnimKeys);
        curve->KeyModifyBegin();
        for (int i = 0; i < kAnimKeys; ++i) {
            ZozTime time(i * kAnimKeyStep);
            int index = curve->KeyAdd(time);
            curve->KeySetValue(index, float(std::sin(i * 0.37) * 10.0 + i * 0.01));
        }
        curve->KeyModifyEnd();
        return curve;
    }();
    return sCurve;
}

int64_t AnimSampleStep()
{
    return (int64_t(kAnimKeys - 1) * kAnimKeyStep) / kAnimSamples;
}

void AnimCurveEvaluate(benchmark::State& state)
{
    ZozAnimCurveKFCurve* curve = SharedCurve();
    int64_t step = AnimSampleStep();
    for (auto _ : state) {
        int hint = 0;
        float sum = 0.0f;
        for (int j = 0; j < kAnimSamples; ++j)
            sum += curve->Evaluate(ZozTime(j * step), &hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAnimSamples);
}
BENCHMARK(AnimCurveEvaluate);

void EngineEvaluate(benchmark::State& state)
{
    KFCurve* engine = SharedCurve()->GetKFCurve();
    int64_t step = AnimSampleStep();
    for (auto _ : state) {
        int hint = 0;
        float sum = 0.0f;
        for (int j = 0; j < kAnimSamples; ++j)
            sum += engine->Evaluate(ZozTime(j * step), &hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAnimSamples);
}
BENCHMARK(EngineEvaluate);

} // namespace
