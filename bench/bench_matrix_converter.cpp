// The matrix converter over nine curves keyed on every frame with a rotation pivot, against a yardstick in the
// same run: a plain loop that evaluates the nine curves, builds the same matrices, extracts the transforms and
// sets the keys on nine presized curves (the least a conversion by sampling can do). Both at N and 4N frames to
// show linear growth; the resample filter likewise.

#include <benchmark/benchmark.h>

#include <cmath>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefiltermatrixconverter.h"
#include "zudavi/animation/zozanimcurvefilterresample.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Whole ticks, so key i and sample i, both computed as i times this step, land on exactly the same
// time.
constexpr int64_t kConverterBenchStep = ZozTime::sTicksPerSecond / 30;

// Both statics are made on the first call and never destroyed, so the curves made in this scene
// stay there until their creator calls Destroy.
ZozScene* ConverterBenchScene()
{
    static ZozManager* sManager = ZozManager::Create();
    static ZozScene* sScene = ZozScene::Create(sManager, "bench");
    return sScene;
}

// count cubic keys, one per frame.
ZozAnimCurve* ConverterBenchCurve(int count, int channel)
{
    ZozAnimCurve* curve = ZozAnimCurve::Create(ConverterBenchScene(), "bench");
    KFCurve* engine = static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve();
    engine->ResizeKeyBuffer(count, false);
    for (int i = 0; i < count; ++i) {
        const double x = double(i) * 0.01;
        // Channels 0 to 2 stay within 5 of zero for translation, 3 to 5 within 40 degrees for
        // rotation, and 6 to 8 between 0.8 and 1.2 for scaling. Scale therefore never reaches
        // zero, which keeps the matrices invertible, and the middle angle stays clear of 90
        // degrees, where Euler angles become ambiguous. At i = 0, channel 0 gives 5.0.
        const float value = channel >= 6   ? float(1.0 + 0.2 * std::sin(x + channel))
                            : channel >= 3 ? float(40.0 * std::sin(x * 0.7 + channel))
                                           : float(5.0 * std::cos(x + channel));
        engine->KeyAppendFast(ZozTime(int64_t(i) * kConverterBenchStep), value);
    }
    return curve;
}

struct ConverterBenchCurves
{
    explicit ConverterBenchCurves(int frames)
    {
        for (int i = 0; i < 9; ++i)
            mCurves[i] = ConverterBenchCurve(frames, i);
    }
    ~ConverterBenchCurves()
    {
        for (ZozAnimCurve* curve : mCurves)
            curve->Destroy();
    }
    ZozAnimCurve* mCurves[9];
};

void BM_MatrixConverter(benchmark::State& state)
{
    const int frames = int(state.range(0));
    ConverterBenchCurves curves(frames);
    ZozAnimCurveFilterMatrixConverter converter;
    ZozTime period(kConverterBenchStep);
    converter.SetResamplingPeriod(period);
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(1.0, 2.0, 3.0, 1.0));
    converter.SetSourceMatrix(ZozAnimCurveFilterMatrixConverter::eRotationPivot, pivot);
    for (auto _ : state) {
        // The curves are built once, before timing starts, so whatever Apply leaves in them is the
        // input of the next iteration.
        const bool done = converter.Apply(curves.mCurves, 9);
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_MatrixConverterYardstick(benchmark::State& state)
{
    const int frames = int(state.range(0));
    ConverterBenchCurves curves(frames);
    ZozAnimCurve* out[9];
    for (ZozAnimCurve*& curve : out)
        curve = ZozAnimCurve::Create(ConverterBenchScene(), "out");
    ZozRotationOrder order(ZozEuler::eOrderXYZ);
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(1.0, 2.0, 3.0, 1.0));
    const ZozAMatrix pivotInverse = pivot.Inverse();
    for (auto _ : state) {
        for (ZozAnimCurve* curve : out) {
            curve->KeyClear();
            curve->ResizeKeyBuffer(frames + 1);
            curve->KeyModifyBegin();
        }
        // One slot per curve, handed to Evaluate by address and kept from frame to frame. They go
        // back to -1 on each pass because time starts again at zero.
        int hints[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        for (int k = 0; k < frames; ++k) {
            const ZozTime t(int64_t(k) * kConverterBenchStep);
            double v[9];
            for (int i = 0; i < 9; ++i)
                v[i] = curves.mCurves[i]->Evaluate(t, &hints[i]);
            ZozAMatrix tm, rm, sm;
            tm.SetT(ZozVector4(v[0], v[1], v[2], 1.0));
            order.V2M(rm, ZozVector4(v[3], v[4], v[5], 1.0));
            sm.SetS(ZozVector4(v[6], v[7], v[8], 1.0));
            // Read from the right: scale, move the pivot to the origin, rotate, move it back,
            // translate. Rotation about a pivot therefore also shifts the translation: a turn of
            // 90 degrees about Z with pivot (1, 2, 3) adds (3, 1, 0).
            const ZozAMatrix m = tm * pivot * rm * pivotInverse * sm;
            const ZozVector4 s = m.GetS();
            ZozAMatrix sInverse;
            sInverse.SetS(s);
            // sInverse holds the scale itself; the inverse is taken here. Scale was the rightmost
            // factor, so multiplying by its inverse on the right leaves rotation and translation
            // alone for GetR and GetT.
            const ZozAMatrix a = m * sInverse.Inverse();
            const ZozVector4 r = a.GetR();
            const ZozVector4 tr = a.GetT();
            const double values[9] = {tr[0], tr[1], tr[2], r[0], r[1], r[2], s[0], s[1], s[2]};
            for (int i = 0; i < 9; ++i)
                out[i]->KeySet(k, t, float(values[i]));
        }
        for (ZozAnimCurve* curve : out)
            curve->KeyModifyEnd();
        benchmark::DoNotOptimize(out[0]->KeyGetCount());
    }
    for (ZozAnimCurve* curve : out)
        curve->Destroy();
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_ResampleFilter(benchmark::State& state)
{
    const int frames = int(state.range(0));
    ZozAnimCurve* curve = ConverterBenchCurve(frames, 4);
    ZozAnimCurveFilterResample filter;
    // Half the key spacing, so about every second sample falls between two keys and has to be
    // interpolated; 25000 keys give roughly 50000 sample times.
    ZozTime period(kConverterBenchStep / 2);
    filter.SetPeriodTime(period);
    filter.SetStartTime(ZozTime(0));
    filter.SetStopTime(ZozTime(int64_t(frames - 1) * kConverterBenchStep));
    for (auto _ : state) {
        // Each iteration filters a fresh copy, since a second Apply on the same curve would start
        // from the first one's result. Copying and destroying stay outside the timing, and the
        // timer must be running again when the loop body ends.
        state.PauseTiming();
        ZozAnimCurve* work = ZozAnimCurve::Create(ConverterBenchScene(), "work");
        work->CopyFrom(*curve, true);
        state.ResumeTiming();
        filter.Apply(*work);
        benchmark::DoNotOptimize(work->KeyGetCount());
        state.PauseTiming();
        work->Destroy();
        state.ResumeTiming();
    }
    curve->Destroy();
    state.SetItemsProcessed(state.iterations() * frames);
}

} // namespace

BENCHMARK(BM_MatrixConverter)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixConverterYardstick)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleFilter)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
