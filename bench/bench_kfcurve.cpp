// The keyed curve on its hot paths, each beside a yardstick in the same run: evaluation at rising times against a
// flat-array Bezier loop over precomputed control points, and appending keys against std::vector push_back.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "zudavi/animation/kfcurve.h"

using namespace zudavi;

namespace {

constexpr int kSamples = 1000000;
constexpr int64_t kKeyStep = ZozTime::sTicksPerSecond / 30;

// Tests the shared attribute pool pointer, so calling it before each benchmark allocates the
// globals once at most. Nothing here frees them.
void EnsureGlobals()
{
    if (!KFCurve::smGlobalKeyAttrMemoryPool)
        KFCurve::AllocateGlobals();
}

// Cubic auto keys (the default key) at 30 per second with a wavy value.
KFCurve* MakeCurve(int keys)
{
    // The caller owns the returned curve and must call Destroy on it.
    EnsureGlobals();
    KFCurve* curve = KFCurveCreate();
    curve->KeyModifyBegin();
    for (int i = 0; i < keys; ++i) {
        KFCurveKey key(ZozTime(i * kKeyStep), float(std::sin(i * 0.37) * 10.0 + i * 0.01));
        curve->KeyAdd(key.mTime, key);
    }
    curve->KeyModifyEnd();
    return curve;
}

int64_t SampleStep(int keys)
{
    // Spreads the samples over the whole key range. The division truncates, so the last sample, at
    // (kSamples - 1) * step, stays before the last key. With 1,000 keys about 1,001 samples fall
    // in each segment, with 100,000 keys about ten.
    return (int64_t(keys - 1) * kKeyStep) / kSamples;
}

void CurveEvaluate(benchmark::State& state)
{
    int keys = int(state.range(0));
    KFCurve* curve = MakeCurve(keys);
    int64_t step = SampleStep(keys);
    for (auto _ : state) {
        // Times restart at zero in each iteration, so the hint does too.
        int hint = 0;
        float sum = 0.0f;
        for (int j = 0; j < kSamples; ++j)
            sum += curve->Evaluate(ZozTime(j * step), &hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.SetComplexityN(keys);
    curve->Destroy();
}
BENCHMARK(CurveEvaluate)->Arg(10000);
// The same sample count at every size: a cost per evaluation that ignores the key count shows as
// constant time.
BENCHMARK(CurveEvaluate)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::o1);

float Lerp(float a, float b, double u)
{
    return float(double(a) + (double(b) - double(a)) * u);
}

// Yardstick: the same segments as flat arrays of times and control points, searched forwards from the last one.
void FlatBezierEvaluate(benchmark::State& state)
{
    int keys = int(state.range(0));
    KFCurve* curve = MakeCurve(keys);
    std::vector<int64_t> times(keys);
    std::vector<float> points(size_t(keys) * 4);
    for (int i = 0; i < keys; ++i)
        times[i] = curve->KeyGetTime(i).Get();
    for (int i = 0; i + 1 < keys; ++i) {
        // In seconds, because the derivatives are multiplied by it as value per second.
        float span = float(double(times[i + 1] - times[i]) / ZozTime::sTicksPerSecond);
        float v0 = curve->KeyGetValue(i), v1 = curve->KeyGetValue(i + 1);
        points[4 * i] = v0;
        // The inner control points lie a third of the span along each tangent: value 2, slope 6
        // and a span of 0.5 s give 2 + 6 * 0.5 / 3 = 3. With handles at thirds, time is linear in
        // u and no root has to be solved.
        points[4 * i + 1] = v0 + curve->KeyGetRightDerivative(i) * span / 3.0f;
        points[4 * i + 2] = v1 - curve->KeyGetLeftDerivative(i + 1) * span / 3.0f;
        points[4 * i + 3] = v1;
    }
    curve->Destroy();
    int64_t step = SampleStep(keys);
    for (auto _ : state) {
        int segment = 0;
        float sum = 0.0f;
        for (int j = 0; j < kSamples; ++j) {
            int64_t t = j * step;
            // Stops at segment keys - 2, the last with an end key, so at least two keys are
            // needed. A time exactly on an inner key moves on and gives u = 0.
            while (segment + 2 < keys && times[segment + 1] <= t)
                ++segment;
            double u = double(t - times[segment]) / double(times[segment + 1] - times[segment]);
            const float* p = &points[4 * size_t(segment)];
            float a = Lerp(p[0], p[1], u), b = Lerp(p[1], p[2], u), c = Lerp(p[2], p[3], u);
            // De Casteljau: three blends, then two, then one.
            sum += Lerp(Lerp(a, b, u), Lerp(b, c, u), u);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(FlatBezierEvaluate)->Arg(10000);

void CurveAppendFast(benchmark::State& state)
{
    EnsureGlobals();
    for (auto _ : state) {
        // Creation and release are timed too, as the vector's are in the yardstick.
        KFCurve* curve = KFCurveCreate();
        for (int j = 0; j < kSamples; ++j)
            curve->KeyAppendFast(ZozTime(j * kKeyStep), float(j));
        benchmark::DoNotOptimize(curve->KeyGetCount());
        curve->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(CurveAppendFast);

// Yardstick: the same 24-byte records pushed onto a vector.
struct Record
{
    int64_t mTime;
    void* mAttr;
    float mValue;
};

void VectorPushBack(benchmark::State& state)
{
    // The pool must exist before its default attribute is fetched.
    EnsureGlobals();
    void* attr = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    for (auto _ : state) {
        // Nothing is reserved, so the vector's regrowth counts.
        std::vector<Record> records;
        for (int j = 0; j < kSamples; ++j)
            records.push_back(Record{j * kKeyStep, attr, float(j)});
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(VectorPushBack);

} // namespace
