// The fifth-generation reader's animation pass over a binary flat-layout file of N and 4N nodes, each with a
// take record of a translation whose three channels hold 100 linear keys, beside the yardstick: one record-stream
// pass that reads the same take records' key values into buffers made ready before the run. The nodes are read
// before the timing starts; only the animation pass is timed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;

namespace {

// With three channels per node this makes 300 keys a node: 600,000 keys for 2000 nodes and
// 2,400,000 for 8000.
constexpr int kZoz5TakesKeys = 100;

// Writes one channel with its name, default and keys. The key count comes as a field of its own,
// so a reader knows how many keys to take from "Key".
void WriteKeyedChannel(ZozIO& io, const char* name, int node)
{
    io.FieldWriteBegin("Channel");
    io.FieldWriteS(name);
    io.FieldWriteBlockBegin();
    io.FieldWriteD("Default", 0.0);
    io.FieldWriteI("KeyVer", 4005);
    io.FieldWriteI("KeyCount", kZoz5TakesKeys);
    io.FieldWriteBegin("Key");
    // The "Key" field is one flat run of values, three per key: time, value, kind. 100 keys
    // therefore give 300 values, and ReadChannels has to read them in this same order.
    for (int k = 0; k < kZoz5TakesKeys; ++k) {
        // Keys lie a thirtieth of a second apart, so key 30 falls at one second and key 99 at 3.3
        // seconds.
        io.FieldWriteT(ZozTime(ZozTime::sTicksPerSecond / 30 * k));
        io.FieldWriteD(double(node + k));
        io.FieldWriteCH('L');
    }
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// Writes the nodes first and then a "Takes" section with a single take, which holds one record per
// node. ReadTakes relies on there being exactly one take.
std::string WriteTakes(int count)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary32, status);
        io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800);
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        for (int i = 0; i < count; ++i) {
            io.FieldWriteBegin("Model");
            io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 232);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBegin("Takes");
        io.FieldWriteBlockBegin();
        io.FieldWriteS("Current", "Take 001");
        io.FieldWriteBegin("Take");
        io.FieldWriteS("Take 001");
        io.FieldWriteBlockBegin();
        for (int i = 0; i < count; ++i) {
            // The take's record uses the same field name and the same object name as the node
            // itself, "Model::Node7" for example, which is what ties the two together.
            io.FieldWriteBegin("Model");
            io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
            io.FieldWriteBlockBegin();
            io.FieldWriteD("Version", 1.1);
            // Channels nest three deep: "Transform", then "T", then X, Y and Z with the keys.
            io.FieldWriteBegin("Channel");
            io.FieldWriteS("Transform");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Channel");
            io.FieldWriteS("T");
            io.FieldWriteBlockBegin();
            WriteKeyedChannel(io, "X", i);
            WriteKeyedChannel(io, "Y", i);
            WriteKeyedChannel(io, "Z", i);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.ProjectClose();
    }
    return stream.mBytes;
}

// The nodes of the file are read once; each run reads the takes again into fresh stacks.
void ReadTakes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string file = WriteTakes(count);
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    ZozImporter* importer = ZozImporter::Create(manager, "");
    importer->SetOrCreateIOSettings(nullptr, false);
    zudavi_test::MemoryStream stream(file);
    ZozReaderZoz5 reader(*manager, *importer, 0, importer->GetStatus());
    // The options pass lists the take; the read of the nodes runs without it, then the pass alone.
    const char* failure = nullptr;
    if (!reader.FileOpen(&stream, nullptr) || !reader.GetReadOptions(true) || reader.mTakeInfos.GetCount() != 1) {
        failure = "open failed";
    } else {
        // Setting the take aside leaves the list empty while Read loads the nodes, so the
        // animation is not read there. It is put back afterwards, even if the read failed, for the
        // timed ReadAnimation.
        ZozTakeInfo* take = reader.mTakeInfos[0];
        reader.mTakeInfos.Clear();
        if (!reader.Read(scene))
            failure = "read failed";
        else if (reader.mIO->ProjectGetCurrentSection() == -1 && !reader.mIO->ProjectOpenMainSection())
            failure = "main section failed";
        reader.mTakeInfos.Add(take);
    }
    for (auto _ : state) {
        // A failure during setup is carried into the loop, where it is reported and ends the run
        // before any animation is read.
        if (failure) {
            state.SkipWithError(failure);
            break;
        }
        state.PauseTiming();
        // Removes the stacks of the previous iteration. It counts down because each destroyed
        // stack shortens the list being indexed.
        for (int s = scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>() - 1; s >= 0; --s)
            scene->mRootProperty.GetSrcObject<ZozAnimStack>(s)->Destroy(true);
        state.ResumeTiming();
        // The previous pass has moved through the section's fields, so the position is reset to
        // let ReadAnimation find the takes from the start.
        reader.mIO->FieldReadResetPosition();
        if (!reader.ReadAnimation(*scene)) {
            state.SkipWithError("animation failed");
            break;
        }
    }
    state.SetComplexityN(count);
    if (reader.IsFileOpen())
        reader.FileClose();
    importer->Destroy();
    manager->Destroy();
}
BENCHMARK(ReadTakes)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// mTimes and mKinds hold one entry per key. mValues also takes each channel's default, so an index
// into it does not match the other two.
struct KeyBuffers
{
    std::vector<long long> mTimes;
    std::vector<double> mValues;
    std::vector<char> mKinds;
};

// Reads each channel of the current block and then its nested channels, through recursion. A
// channel without "Default" still adds 0.0 to the values, and one without "KeyCount" is taken to
// have no keys.
void ReadChannels(ZozIO& io, KeyBuffers& buffers, int depth)
{
    for (int c = 0, channels = io.FieldGetInstanceCount("Channel"); c < channels; ++c) {
        if (!io.FieldReadBegin("Channel"))
            break;
        io.FieldReadS();
        if (io.FieldReadBlockBegin()) {
            buffers.mValues.push_back(io.FieldReadD("Default", 0.0));
            io.FieldReadI("KeyVer", 0);
            const int keys = io.FieldReadI("KeyCount", 0);
            if (keys > 0 && io.FieldReadBegin("Key")) {
                // The loop also stops when the field runs out of values, so a count larger than
                // the data can't carry it past the end.
                for (int k = 0; k < keys && io.FieldReadGetRemain() > 0; ++k) {
                    buffers.mTimes.push_back(io.FieldReadT().Get());
                    buffers.mValues.push_back(io.FieldReadD());
                    buffers.mKinds.push_back(io.FieldReadCH());
                }
                io.FieldReadEnd();
            }
            // Limits the recursion to depths 0 to 4. The file written here needs 0 for
            // "Transform", 1 for "T" and 2 for X, Y and Z.
            if (depth < 4)
                ReadChannels(io, buffers, depth + 1);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

void ReadTakesYardstick(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::string file = WriteTakes(count);
    KeyBuffers buffers;
    const size_t keys = size_t(count) * 3 * kZoz5TakesKeys;
    buffers.mTimes.reserve(keys);
    // The five extra values per node are the defaults of "Transform", "T", X, Y and Z. For 2000
    // nodes that is 600,000 + 10,000, so the vector does not grow while timed.
    buffers.mValues.reserve(keys + size_t(count) * 5);
    buffers.mKinds.reserve(keys);
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    // Opened once, outside the timing, on the bytes held in file; each iteration only resets the
    // position and walks the takes again.
    const bool opened = io.ProjectOpen(file.data(), unsigned(file.size()), nullptr, false, true);
    for (auto _ : state) {
        if (!opened) {
            state.SkipWithError("open failed");
            break;
        }
        buffers.mTimes.clear();
        buffers.mValues.clear();
        buffers.mKinds.clear();
        io.FieldReadResetPosition();
        if (io.FieldReadBegin("Takes") && io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("Take") && io.FieldReadBlockBegin()) {
                for (int i = 0, models = io.FieldGetInstanceCount("Model"); i < models; ++i) {
                    if (!io.FieldReadBegin("Model"))
                        break;
                    io.FieldReadS();
                    if (io.FieldReadBlockBegin()) {
                        io.FieldReadD("Version", 0.0);
                        ReadChannels(io, buffers, 0);
                        io.FieldReadBlockEnd();
                    }
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        benchmark::DoNotOptimize(buffers.mValues.data());
    }
    state.SetComplexityN(count);
}
// The sizes match those of ReadTakes, so the two can be compared row by row.
BENCHMARK(ReadTakesYardstick)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
