// The fifth-generation writer saving a flat scene of nodes, each with its limits set and two user properties,
// binary, beside a yardstick in the same run that writes the same records (names, settings, limits, channel
// lists, user property blocks, null attribute, default channels, children) straight onto the record stream.
// N and 4N nodes show the write grows linearly.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozlimitsutilities.h"

using namespace zudavi;

namespace {

// Times two ways of saving one scene to a memory stream: the real writer driven in full, and a
// hand-written sequence of record calls fed from the same nodes. LimitScene holds the manager,
// scene and exporter that both use, and SharedScene hands out one instance per node count, so
// neither benchmark builds a scene inside its timed loop. Each iteration empties the stream,
// writes, closes, and then takes the size. The values set in the constructor and the constants in
// WriteYardstick describe the same nodes, so a change to one needs the same change in the other.
struct LimitScene
{
    // Must stay the first member: members initialise in declaration order, and the initialisers of
    // the scene and the exporter both read it.
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Bench");
    ZozExporter* mExporter = ZozExporter::Create(mManager, "");

    explicit LimitScene(int nodes)
    {
        // The exporter gets no stream of its own here. The benchmark builds a writer around it by
        // hand, so its settings are requested directly.
        mExporter->SetOrCreateIOSettings(nullptr, false);
        for (int n = 0; n < nodes; ++n) {
            ZozNode* node = ZozNode::Create(mScene, ("Node" + std::to_string(n)).c_str());
            mScene->GetRootNode()->AddChild(node);
            node->LclTranslation.Set(ZozDouble3(n, 1.0, 2.0));
            ZozLimitsUtilities limits(node);
            // Translation and rotation leave automatic mode while scaling is not touched, which is
            // why the yardstick writes TAuto 0, RAuto 0 and SAuto 1.
            limits.SetAuto(ZozLimitsUtilities::eTranslation, false);
            // The default differs per node: node 3 gets (0, 3, 0, 0), and the yardstick reads
            // component 1 back for TYDefault.
            limits.SetDefault(ZozLimitsUtilities::eTranslation, ZozVector4(0.0, double(n), 0.0, 0.0));
            limits.SetAuto(ZozLimitsUtilities::eRotation, false);
            limits.SetDefault(ZozLimitsUtilities::eRotation, ZozVector4(10.0, 0.0, 0.0, 0.0));
            // The type stands in brackets after the name here, while the yardstick writes "Speed"
            // and "Number" as separate fields.
            for (const char* name : {"Speed (Number)", "Weight (Number)"}) {
                ZozProperty property = ZozProperty::Create(node, ZozDoubleDT, name, "");
                property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
                property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
                // The same range as the Min and Max fields of the yardstick's user property
                // blocks.
                property.SetLimits(0.0, 100.0);
            }
        }
    }
    ~LimitScene() { mManager->Destroy(); }
};

// Builds the scene at the first request for a node count and returns that same object afterwards,
// also when the library calls a benchmark function again to settle its iteration count. Entries
// are not erased, so the returned reference stays valid.
LimitScene& SharedScene(int nodes)
{
    // Kept to the end of the process: class registrations may be gone before a static map would let go.
    static auto* sScenes = new std::map<int, std::unique_ptr<LimitScene>>();
    // operator[] adds an empty pointer for a new count; holding it by reference lets the scene be
    // stored in the map's own slot.
    std::unique_ptr<LimitScene>& scene = (*sScenes)[nodes];
    if (!scene)
        scene = std::make_unique<LimitScene>(nodes);
    return *scene;
}

void WriteZoz5(benchmark::State& state)
{
    LimitScene& scene = SharedScene(int(state.range(0)));
    zudavi_test::MemoryStream stream;
    size_t bytes = 0;
    for (auto _ : state) {
        // The stream is reused between iterations, so its contents and its position are reset
        // together; a position left at the old end would not match the emptied bytes.
        stream.mBytes.clear();
        stream.mPosition = 0;
        // The status belongs to the exporter and outlives the iteration, so an error from an
        // earlier pass would otherwise still be set.
        scene.mExporter->GetStatus().Clear();
        ZozWriterZoz5 writer(*scene.mManager, *scene.mExporter, 0, scene.mExporter->GetStatus());
        // Write is tried only once FileCreate has succeeded; FileClose follows in both cases.
        const bool written = writer.FileCreate(&stream, nullptr) && writer.Write(scene.mScene);
        writer.FileClose();
        if (!written)
            state.SkipWithError("write failed");
        // Taken after FileClose, so bytes put out while closing are counted as well.
        bytes = stream.mBytes.size();
    }
    // Both benchmarks report this counter under one name, so the two sizes can be compared line by
    // line.
    state.counters["file_bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}
// The counts differ by a factor of four, so a linear write takes about four times as long for the
// second.
BENCHMARK(WriteZoz5)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One default channel: its value and the colour the legacy storage writes with it.
void YardstickChannel(ZozIO& io, const char* name, double value)
{
    // The shape used throughout the yardstick: begin the field, write its plain values, open the
    // block, then close block and field in reverse order.
    io.FieldWriteBegin("Channel");
    io.FieldWriteS(name);
    io.FieldWriteBlockBegin();
    io.FieldWriteD("Default", value);
    const double colour[3] = {1.0, 1.0, 1.0};
    io.FieldWrite3D("Color", colour);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// A channel whose block holds three further channels. For node 3's translation these are X 3, Y 1
// and Z 2, followed by LayerType 1.
void YardstickVector(ZozIO& io, const char* name, const ZozDouble3& value, int layerType)
{
    io.FieldWriteBegin("Channel");
    io.FieldWriteS(name);
    io.FieldWriteBlockBegin();
    YardstickChannel(io, "X", value[0]);
    YardstickChannel(io, "Y", value[1]);
    YardstickChannel(io, "Z", value[2]);
    io.FieldWriteI("LayerType", layerType);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// The yardstick: the same records written by hand from the same scene's values.
void WriteYardstick(benchmark::State& state)
{
    // The same object the writer benchmark gets for this count, so both save identical values.
    LimitScene& scene = SharedScene(int(state.range(0)));
    zudavi_test::MemoryStream stream;
    size_t bytes = 0;
    for (auto _ : state) {
        stream.mBytes.clear();
        stream.mPosition = 0;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        ZozIOFileHeaderInfo info;
        info.mFileVersion = 5800;
        io.ProjectCreate(&stream, nullptr, nullptr, true, false, &info);
        ZozNode* root = scene.mScene->GetRootNode();
        for (int i = 0, count = root->GetChildCount(); i < count; ++i) {
            ZozNode* node = root->GetChild(i);
            io.FieldWriteBegin("Model");
            io.FieldWriteS(node->GetNameWithNameSpacePrefix());
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 194);
            io.FieldWriteB("MultiLayer", false);
            io.FieldWriteI("MultiTake", 0);
            io.FieldWriteCH("Shading", 'Y');
            io.FieldWriteS("Culling", "CullingOff");
            ZozLimitsUtilities limits(node);
            io.FieldWriteBegin("Limits");
            io.FieldWriteBlockBegin();
            // Written as constants, not read from the node; they have to follow the SetAuto calls
            // in LimitScene.
            io.FieldWriteI("TAuto", 0);
            io.FieldWriteI("RAuto", 0);
            io.FieldWriteI("SAuto", 1);
            io.FieldWriteI("TEnable", 0);
            io.FieldWriteI("REnable", 0);
            io.FieldWriteD("TYDefault", limits.GetDefault(ZozLimitsUtilities::eTranslation)[1]);
            io.FieldWriteD("RXDefault", limits.GetDefault(ZozLimitsUtilities::eRotation)[0]);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBegin("AnimatedProperty");
            // This list and the Animated list below run in parallel: entry k here belongs to entry
            // k there, so a new channel goes into both at the same place.
            for (const char* name :
                 {"mTranslationProperty", "mRotationProperty", "mScalingProperty", "Speed", "Weight"})
                io.FieldWriteS(name);
            io.FieldWriteEnd();
            io.FieldWriteBegin("Animated");
            for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Speed", "Weight"})
                io.FieldWriteS(name);
            io.FieldWriteEnd();
            for (const char* name : {"Speed", "Weight"}) {
                io.FieldWriteBegin("UserProperty");
                io.FieldWriteBlockBegin();
                io.FieldWriteS("Name", name);
                io.FieldWriteS("Type", "Number");
                io.FieldWriteS("Label", name);
                io.FieldWriteD("Min", 0.0);
                io.FieldWriteD("Max", 100.0);
                io.FieldWriteBlockEnd();
                io.FieldWriteEnd();
            }
            io.FieldWriteS("Type", "Null");
            io.FieldWriteS("TypeFlags", "Null");
            io.FieldWriteBegin("Properties");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 100);
            io.FieldWriteD("Size", 100.0);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBegin("Channel");
            io.FieldWriteS("Transform");
            io.FieldWriteBlockBegin();
            YardstickVector(io, "T", node->LclTranslation.Get(), 1);
            YardstickVector(io, "R", node->LclRotation.Get(), 2);
            YardstickVector(io, "S", node->LclScaling.Get(), 3);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            // Visibility is a channel of the Model block itself, written after the Transform block
            // has been closed.
            YardstickChannel(io, "Visibility", node->Visibility.Get());
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        // Closed before the size is read, as in the writer benchmark.
        io.ProjectClose();
        bytes = stream.mBytes.size();
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}
// The same counts as the writer's registration, so the scenes already built are found again.
BENCHMARK(WriteYardstick)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
