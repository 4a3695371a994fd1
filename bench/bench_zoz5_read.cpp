// The fifth-generation reader loading a binary flat-layout file of N and 4N nodes (twelve top nodes, twelve
// children each, four levels for N = 20,000), every node with its children's names, limits, pivots, a null
// attribute, a user property and default channels; beside two yardsticks: one record-stream pass that reads every
// field's values of the same bytes into buffers made ready before the run, and the same objects built in memory. The
// probe that the importer's factory runs on every file (this reader's open of the header) is timed on a file of the
// next generation.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozlimitsutilities.h"

using namespace zudavi;

namespace {

constexpr int kZoz5BenchFanOut = 12;

std::string NodeName(int i)
{
    return "Model::Node" + std::to_string(i);
}

void WriteChannel(ZozIO& io, const char* name, double value)
{
    io.FieldWriteBegin("Channel");
    io.FieldWriteS(name);
    io.FieldWriteBlockBegin();
    io.FieldWriteD("Default", value);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

std::string WriteNodes(int count)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary32, status);
        // 5.8.0 without a "Definitions" field: the flat layout.
        io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800);
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        for (int i = 1; i <= count; ++i) {
            io.FieldWriteBegin("Model");
            io.FieldWriteS(NodeName(i).c_str());
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 232);
            io.FieldWriteC("Culling", "CullingOff");
            io.FieldWriteBegin("Limits");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("TAuto", 0);
            io.FieldWriteI("RAuto", 1);
            io.FieldWriteI("SAuto", 1);
            io.FieldWriteI("TEnable", 1);
            io.FieldWriteD("TYDefault", 2.0);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBegin("Pivots");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 1);
            io.FieldWriteBegin("Package");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("PivotEnabled", 1);
            const double pivot[3] = {1.0, double(i), 3.0};
            io.FieldWrite3D("RotationPivot", pivot);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteC("Type", "Null");
            io.FieldWriteBegin("Properties");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 100);
            io.FieldWriteD("Size", 100.0);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBegin("UserProperty");
            io.FieldWriteBlockBegin();
            io.FieldWriteC("Name", "Weight");
            io.FieldWriteC("Type", "Number");
            io.FieldWriteD("Value", i * 0.25);
            io.FieldWriteD("Min", 0.0);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBegin("Channel");
            io.FieldWriteS("Transform");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Channel");
            io.FieldWriteS("T");
            io.FieldWriteBlockBegin();
            WriteChannel(io, "X", double(i));
            WriteChannel(io, "Y", 1.0);
            WriteChannel(io, "Z", 2.0);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            const int first = i * kZoz5BenchFanOut + 1;
            if (first <= count) {
                io.FieldWriteBegin("Children");
                for (int c = first; c < first + kZoz5BenchFanOut && c <= count; ++c)
                    io.FieldWriteS(NodeName(c).c_str());
                io.FieldWriteEnd();
            }
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.ProjectClose();
    }
    return stream.mBytes;
}

// Freed memory stays with the process, so every size reads into a heap as warm as the one before.
const bool gsZoz5BenchWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);

bool ImportInto(ZozManager* manager, ZozScene* scene, const std::string& file)
{
    zudavi_test::MemoryStream stream(file);
    ZozImporter* importer = ZozImporter::Create(manager, "");
    const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
    importer->Destroy();
    return read;
}

// Reads the file into a cleared scene each iteration, timing the import alone; a read that fails or leaves the
// root with other than rootChildren children ends the benchmark with the reader's message. warmUp reads once
// untimed first: a size that runs only a few times would otherwise pay the heap's growth in its first run.
void TimeReads(benchmark::State& state, const std::string& file, int rootChildren, bool warmUp)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    if (warmUp)
        ImportInto(manager, scene, file);
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozImporter* importer = ZozImporter::Create(manager, "");
        const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        // The benchmark library keeps the text it is given.
        static std::string message;
        message = std::string("read failed: ") + importer->GetStatus().GetErrorString();
        importer->Destroy();
        if (!read || scene->GetRootNode()->GetChildCount() != rootChildren) {
            state.SkipWithError(message.c_str());
            break;
        }
    }
    manager->Destroy();
}

void ReadNodes(benchmark::State& state)
{
    const int count = int(state.range(0));
    TimeReads(state, WriteNodes(count), kZoz5BenchFanOut, false);
    state.SetComplexityN(count);
}
BENCHMARK(ReadNodes)->Arg(20000)->Arg(80000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Bare nodes named "N<i>" in ASCII: a chain or a flat list.
std::string WriteHierarchy(int count, bool chain)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary32, status);
        io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800, true);
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        for (int i = 0; i < count; ++i) {
            io.FieldWriteBegin("Model");
            io.FieldWriteS(("Model::N" + std::to_string(i)).c_str());
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 232);
            io.FieldWriteC("Type", "Null");
            if (chain && i + 1 < count) {
                io.FieldWriteBegin("Children");
                io.FieldWriteS(("Model::N" + std::to_string(i + 1)).c_str());
                io.FieldWriteEnd();
            }
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.ProjectClose();
    }
    return stream.mBytes;
}

void ReadHierarchy(benchmark::State& state, bool chain)
{
    const int count = int(state.range(0));
    TimeReads(state, WriteHierarchy(count, chain), chain ? 1 : count, true);
    state.SetComplexityN(count);
}

void ReadChain(benchmark::State& state)
{
    ReadHierarchy(state, true);
}
BENCHMARK(ReadChain)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void ReadFlat(benchmark::State& state)
{
    ReadHierarchy(state, false);
}
BENCHMARK(ReadFlat)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The buffers of the yardstick, sized once.
struct FieldBuffers
{
    std::vector<std::string> mNames;
    std::vector<std::string> mChildren;
    std::vector<int> mInts;
    std::vector<double> mDoubles;

    void Clear()
    {
        mNames.clear();
        mChildren.clear();
        mInts.clear();
        mDoubles.clear();
    }
};

void ReadBlockValues(ZozIO& io, FieldBuffers& buffers, int depth);

// Every field of the current block, by type code, into the buffers; blocks recursively.
void ReadBlockValues(ZozIO& io, FieldBuffers& buffers, int depth)
{
    for (int f = 0, fields = io.FieldGetCount(); f < fields; ++f) {
        for (int k = 0, instances = io.FieldGetInstanceCount(f); k < instances; ++k) {
            if (!io.FieldReadBegin(f, k))
                continue;
            for (int v = 0, values = io.FieldReadGetCount(); v < values; ++v) {
                switch (io.FieldReadGetType()) {
                case 'I':
                    buffers.mInts.push_back(io.FieldReadI());
                    break;
                case 'D':
                    buffers.mDoubles.push_back(io.FieldReadD());
                    break;
                default:
                    buffers.mChildren.emplace_back(io.FieldReadS());
                    break;
                }
            }
            if (depth < 8 && io.FieldReadBlockBegin()) {
                ReadBlockValues(io, buffers, depth + 1);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
}

void ReadFieldsYardstick(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::string file = WriteNodes(count);
    FieldBuffers buffers;
    buffers.mNames.reserve(size_t(count));
    buffers.mChildren.reserve(size_t(count) * 8);
    buffers.mInts.reserve(size_t(count) * 12);
    buffers.mDoubles.reserve(size_t(count) * 12);
    for (auto _ : state) {
        buffers.Clear();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        if (!io.ProjectOpen(file.data(), unsigned(file.size()), nullptr, false, true))
            state.SkipWithError("open failed");
        for (int i = 0, models = io.FieldGetInstanceCount("Model"); i < models; ++i) {
            if (!io.FieldReadBegin("Model"))
                break;
            buffers.mNames.emplace_back(io.FieldReadS());
            if (io.FieldReadBlockBegin()) {
                ReadBlockValues(io, buffers, 0);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        benchmark::DoNotOptimize(buffers.mDoubles.data());
    }
    state.SetComplexityN(count);
}
BENCHMARK(ReadFieldsYardstick)->Arg(20000)->Arg(80000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The second yardstick: the same nodes, null attributes, user properties, limits, pivots and links made in memory,
// from an empty scene each time.
void BuildNodes(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    std::vector<ZozNode*> nodes(size_t(count) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        state.ResumeTiming();
        for (int i = 1; i <= count; ++i) {
            ZozNode* node = ZozNode::Create(scene, ("Node" + std::to_string(i)).c_str());
            ZozNull* null = ZozNull::Create(manager, "");
            null->Size.Set(100.0);
            node->SetNodeAttribute(null);
            ZozProperty weight = ZozProperty::Create(node, ZozDoubleDT, "Weight (Number)");
            weight.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
            weight.Set(i * 0.25);
            ZozLimitsUtilities limits(node);
            limits.SetAuto(ZozLimitsUtilities::eTranslation, false);
            limits.SetEnable(ZozLimitsUtilities::eTranslation, true);
            limits.SetDefault(ZozLimitsUtilities::eTranslation, ZozVector4(0.0, 2.0, 0.0, 0.0));
            node->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
            node->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(1.0, double(i), 3.0, 0.0));
            node->LclTranslation.Set(ZozDouble3(double(i), 1.0, 2.0));
            nodes[size_t(i)] = node;
        }
        for (int i = 1; i <= count; ++i) {
            ZozNode* parent = i <= kZoz5BenchFanOut ? scene->GetRootNode() : nodes[size_t((i - 1) / kZoz5BenchFanOut)];
            parent->AddChild(nodes[size_t(i)]);
        }
    }
    state.SetComplexityN(count);
    manager->Destroy();
}
BENCHMARK(BuildNodes)->Arg(20000)->Arg(80000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The probe the factory runs first on every file: this reader opening a next-generation file's header.
void ProbeNextGeneration(benchmark::State& state)
{
    zudavi_test::MemoryStream source;
    {
        ZozStatus status;
        ZozIOFileHeaderInfo info;
        info.mFileVersion = 7500;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectCreate(&source, nullptr, nullptr, true, false, &info);
        io.FieldWriteI("Filler", 1);
        io.ProjectClose();
    }
    ZozManager* manager = ZozManager::Create();
    ZozImporter* importer = ZozImporter::Create(manager, "");
    for (auto _ : state) {
        zudavi_test::MemoryStream stream(source.mBytes);
        ZozReaderZoz5 probe(*manager, *importer, 0, importer->GetStatus());
        probe.SetVersionProbe(true);
        int major = 0, minor = 0, revision = 0;
        if (probe.FileOpen(&stream, nullptr)) {
            probe.GetVersion(major, minor, revision);
            probe.FileClose();
        }
        benchmark::DoNotOptimize(major);
    }
    importer->Destroy();
    manager->Destroy();
}
BENCHMARK(ProbeNextGeneration)->Unit(benchmark::kMicrosecond);

} // namespace
