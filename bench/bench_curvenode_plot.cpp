// Plotting layered curve nodes and storing curve-node trees, each beside a yardstick in the same run:
// plotting a three-channel additive node with two layers against a plain loop that evaluates the same layers
// and appends the keys, at 25,000 and 100,000 frames (linear in the frame count); and storing and reading back
// a node of 3 x N keys against storing and reading its three curves alone.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurveplot.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

const bool gsWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);
// The engine's shared state lives while a manager does. Made on first use, not at static initialisation: the
// engine's own globals in other files may not be constructed yet, and a manager made before them is lost.
void EngineUp()
{
    static ZozManager* const manager = ZozManager::Create();
    benchmark::DoNotOptimize(manager);
}
const ZozTime kFrame(4704000);

void FillCurve(KFCurve* curve, int keys, int step, float scale)
{
    for (int i = 0; i < keys; ++i)
        curve->KeyAppendFast(ZozTime(int64_t(i) * step * kFrame.Get()), scale * float((i * 7) % 13));
}

// Base and two layers, keyed every tenth frame over the range.
KFCurveNode* LayeredNode(int frames)
{
    KFCurveNode* node = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "T");
    node->CreateFCurve();
    node->CreateLayerAt(1);
    node->CreateLayerAt(2);
    int layer = 0;
    for (KFCurveNode* l = node; l; l = l->LayerGet(), ++layer)
        for (int c = 0; c < 3; ++c)
            FillCurve(l->Get(c)->FCurveGet(), frames / 10 + 1, 10, float(layer + 1));
    return node;
}

void PlotLayers(benchmark::State& state)
{
    EngineUp();
    const int frames = int(state.range(0));
    KFCurveNode* node = LayeredNode(frames);
    const ZozTime stop(int64_t(frames - 1) * kFrame.Get());
    for (auto _ : state) {
        KFCurveNode* target = node->CloneTemplate(false, false, true, -1);
        KFCurve_PlotInLayers(node, nullptr, 0, 0, ZozTime(0), stop, kFrame, target, nullptr, false, nullptr);
        benchmark::DoNotOptimize(target->Get(0)->FCurveGet()->KeyGetCount());
        target->Destroy();
    }
    state.SetComplexityN(frames);
    node->Destroy();
}

// The yardstick: the same layers evaluated and added per frame, the sums appended as keys.
void PlotLoop(benchmark::State& state)
{
    EngineUp();
    const int frames = int(state.range(0));
    KFCurveNode* node = LayeredNode(frames);
    const ZozTime stop(int64_t(frames - 1) * kFrame.Get());
    for (auto _ : state) {
        KFCurveNode* target = node->CloneTemplate(false, false, true, -1);
        int hint = -1;
        for (ZozTime t(0);; t = t + kFrame) {
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (KFCurveNode* layer = node; layer; layer = layer->LayerGet()) {
                double values[4] = {0.0, 0.0, 0.0, 0.0};
                layer->EvaluateSpecificLayer(values, t, layer->GetLayerID(), &hint);
                for (int c = 0; c < 3; ++c)
                    sum[c] += values[c];
            }
            for (int c = 0; c < 3; ++c)
                target->Get(c)->FCurveGet()->KeyAppendFast(t, float(sum[c]));
            if (t > stop)
                break;
        }
        benchmark::DoNotOptimize(target->Get(0)->FCurveGet()->KeyGetCount());
        target->Destroy();
    }
    state.SetComplexityN(frames);
    node->Destroy();
}

struct MemoryProject
{
    ZozStatus mStatus;
    ZozIO mIO{ZozIO::eBinary64, mStatus};
    MemoryProject()
    {
        mIO.Zoz7Support(true);
        mIO.ProjectCreate(ZozMalloc(1), 0, nullptr, true, false, nullptr);
    }
    std::string Close()
    {
        void* data = nullptr;
        size_t size = 0;
        mIO.ProjectClose(&data, &size);
        std::string bytes(static_cast<char*>(data), size);
        ZozFree(data);
        return bytes;
    }
};

KFCurveNode* KeyedNode(int keys)
{
    KFCurveNode* node = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "Lcl Translation");
    node->CreateFCurve();
    for (int c = 0; c < 3; ++c)
        FillCurve(node->Get(c)->FCurveGet(), keys, 1, float(c + 1));
    return node;
}

void StoreNode(benchmark::State& state)
{
    EngineUp();
    KFCurveNode* node = KeyedNode(int(state.range(0)));
    for (auto _ : state) {
        MemoryProject project;
        node->ZozStore(&project.mIO, false, true, true, "Channel", true, 4005);
        const std::string bytes = project.Close();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(const_cast<char*>(bytes.data()), unsigned(bytes.size()), nullptr);
        KFCurveNode* read = KFCurveNodeCreate(&io, false, true);
        benchmark::DoNotOptimize(read);
        read->Destroy();
    }
    state.SetComplexityN(state.range(0));
    node->Destroy();
}

// The yardstick: the same three curves stored and read alone, one record each.
void StoreCurves(benchmark::State& state)
{
    EngineUp();
    KFCurveNode* node = KeyedNode(int(state.range(0)));
    for (auto _ : state) {
        MemoryProject project;
        for (int c = 0; c < 3; ++c) {
            project.mIO.FieldWriteBegin("Curve");
            project.mIO.FieldWriteBlockBegin();
            node->Get(c)->FCurveGet()->ZozStore(&project.mIO, false, true, 4005);
            project.mIO.FieldWriteBlockEnd();
            project.mIO.FieldWriteEnd();
        }
        const std::string bytes = project.Close();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(const_cast<char*>(bytes.data()), unsigned(bytes.size()), nullptr);
        for (int c = 0; c < 3; ++c) {
            io.FieldReadBegin("Curve");
            io.FieldReadBlockBegin();
            KFCurve* curve = KFCurveCreate(&io, false, true);
            benchmark::DoNotOptimize(curve);
            curve->Destroy();
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
    }
    state.SetComplexityN(state.range(0));
    node->Destroy();
}

} // namespace

BENCHMARK(PlotLayers)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(PlotLoop)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(StoreNode)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(StoreCurves)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
