// The curve-node tree's general evaluation beside its yardstick in the same run: a T, R, S tree of nine cubic
// curves of 1,000 keys evaluated at 100,000 rising times with one shared hint, against the nine curves
// evaluated with KFCurve::Evaluate in a loop; then with one add layer on the translation; and the rotation
// node's quaternion modes (reported, no yardstick).

#include <benchmark/benchmark.h>

#include <cmath>

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"

using namespace zudavi;

namespace {

constexpr int kKeys = 1000;
constexpr int kSamples = 100000;
constexpr int64_t kKeyStep = ZozTime::sTicksPerSecond / 30;

void EnsureGlobals()
{
    if (!KFCurve::smGlobalKeyAttrMemoryPool)
        KFCurve::AllocateGlobals();
}

// Cubic auto keys at 30 per second with a wavy value, different per channel.
void FillCurve(KFCurve* curve, int channel)
{
    curve->KeyModifyBegin();
    for (int i = 0; i < kKeys; ++i) {
        KFCurveKey key(ZozTime(i * kKeyStep), float(std::sin(i * 0.37 + channel) * 10.0 + i * 0.01));
        curve->KeyAdd(key.mTime, key);
    }
    curve->KeyModifyEnd();
}

KFCurveNode* MakeTree()
{
    EnsureGlobals();
    KFCurveNode* root = KFCurveNodeCreate("Transform", nullptr, nullptr);
    KDataType* types[3] = {KDataTypeLclTranslation::DataType, KDataTypeLclRotation::DataType,
                           KDataTypeLclScaling::DataType};
    const char* names[3] = {"T", "R", "S"};
    for (int n = 0; n < 3; ++n) {
        KFCurveNode* node = FCurveNodeCreateFromDataType(types[n], names[n]);
        node->CreateFCurve();
        for (int c = 0; c < 3; ++c)
            FillCurve(node->Get(c)->FCurveGet(), 3 * n + c);
        root->Add(node);
    }
    return root;
}

int64_t SampleStep()
{
    return (int64_t(kKeys - 1) * kKeyStep) / kSamples;
}

void NineCurvesYardstick(benchmark::State& state)
{
    KFCurveNode* root = MakeTree();
    KFCurve* curves[9];
    for (int n = 0; n < 3; ++n)
        for (int c = 0; c < 3; ++c)
            curves[3 * n + c] = root->Get(n)->Get(c)->FCurveGet();
    int64_t step = SampleStep();
    for (auto _ : state) {
        int hint = 0;
        double sum = 0.0;
        for (int j = 0; j < kSamples; ++j) {
            ZozTime time(j * step);
            for (KFCurve* curve : curves)
                sum += curve->Evaluate(time, &hint);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    root->Destroy();
}
BENCHMARK(NineCurvesYardstick);

void TreeGeneralEvaluate(benchmark::State& state)
{
    KFCurveNode* root = MakeTree();
    if (state.range(0) > 0) {
        KFCurveNode* translation = root->Get(0);
        KFCurveNode* layer = translation->LayerCreate(1, true);
        for (int c = 0; c < 3; ++c)
            FillCurve(layer->Get(c)->FCurveGet(), 20 + c);
    }
    int64_t step = SampleStep();
    double values[9];
    for (auto _ : state) {
        int hint = 0;
        double sum = 0.0;
        for (int j = 0; j < kSamples; ++j) {
            root->GeneralEvaluate(values, ZozTime(j * step), &hint, false);
            sum += values[0] + values[4] + values[8];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    root->Destroy();
}
// 0: no layers; 1: one add layer on the translation.
BENCHMARK(TreeGeneralEvaluate)->Arg(0)->Arg(1);

void RotationQuaternionModes(benchmark::State& state)
{
    KFCurveNode* root = MakeTree();
    KFCurveNode* rotation = root->Get(1);
    rotation->SetUseQuaternion((unsigned short)state.range(0));
    int64_t step = SampleStep();
    double values[3];
    for (auto _ : state) {
        int hint = 0;
        double sum = 0.0;
        for (int j = 0; j < kSamples; ++j) {
            rotation->GeneralEvaluate(values, ZozTime(j * step), &hint, false);
            sum += values[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    root->Destroy();
}
// 1 classic, 2 slerp, 3 cubic, 4 tangent dependent.
BENCHMARK(RotationQuaternionModes)->DenseRange(1, 4);

} // namespace
