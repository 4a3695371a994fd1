// The ZOZ 6 reader loading N and 4N nodes of 20 property rows each (binary and ASCII), beside two yardsticks in
// the same run: a walk that reads every record and every value of the same file through the record stream, and
// building the same nodes, properties and links in memory. Reading stays linear; its cost over the walk is what
// making the objects adds, which the build shows on its own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

std::string WriteNodes(int count, bool binary)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    ZozIOFileHeaderInfo info;
    info.mFileVersion = 6100;
    ZozIO io(ZozIO::eBinary32, status);
    io.ProjectCreate(&stream, nullptr, nullptr, binary, false, &info);
    io.FieldWriteBegin("Document");
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Name", "Bench");
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Definitions");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    io.FieldWriteBegin("ObjectType");
    io.FieldWriteS("Model");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Count", count);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Objects");
    io.FieldWriteBlockBegin();
    for (int i = 0; i < count; ++i) {
        io.FieldWriteBegin("Model");
        io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
        io.FieldWriteS("Null");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Version", 232);
        io.FieldWriteBegin("Properties60");
        io.FieldWriteBlockBegin();
        // The rows a node of this generation carries most: transforms, a few switches, user values.
        for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
            io.FieldWriteBegin("Property");
            io.FieldWriteS(name);
            io.FieldWriteS(name);
            io.FieldWriteS("A");
            io.FieldWriteD(i);
            io.FieldWriteD(1.0);
            io.FieldWriteD(2.0);
            io.FieldWriteEnd();
        }
        io.FieldWriteBegin("Property");
        io.FieldWriteS("Visibility");
        io.FieldWriteS("Visibility");
        io.FieldWriteS("A");
        io.FieldWriteD(1.0);
        io.FieldWriteEnd();
        for (int k = 0; k < 16; ++k) {
            io.FieldWriteBegin("Property");
            io.FieldWriteS(("User" + std::to_string(k)).c_str());
            io.FieldWriteS(k % 2 ? "double" : "int");
            io.FieldWriteS("U");
            if (k % 2)
                io.FieldWriteD(i * 0.5 + k);
            else
                io.FieldWriteI(i + k);
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteS("Culling", "CullingOff");
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Connections");
    io.FieldWriteBlockBegin();
    for (int i = 0; i < count; ++i) {
        io.FieldWriteBegin("Connect");
        io.FieldWriteS("OO");
        io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
        io.FieldWriteS(i == 0 ? "Model::Scene" : ("Model::Node" + std::to_string((i - 1) / 4)).c_str());
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.ProjectClose();
    return stream.mBytes;
}

void ReadNodes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string file = WriteNodes(count, state.range(1) != 0);
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozImporter* importer = ZozImporter::Create(manager, "");
        bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        importer->Destroy();
        if (!read || scene->GetRootNode()->GetChildCount() == 0)
            state.SkipWithError("read failed");
    }
    state.SetComplexityN(count);
    manager->Destroy();
}

// Every value of every record of the level, and the levels below.
long long WalkLevel(ZozIO& io, int depth)
{
    long long values = 0;
    for (int field = 0, fields = io.FieldGetCount(); field < fields; ++field) {
        for (int k = 0, instances = io.FieldGetInstanceCount(field); k < instances; ++k) {
            if (!io.FieldReadBegin(field, k))
                break;
            while (io.FieldReadGetRemain() > 0) {
                switch (io.FieldReadGetType()) {
                case 'S':
                case 'C':
                    values += io.FieldReadS()[0] != 0;
                    break;
                case 'D':
                case 'F':
                    values += io.FieldReadD() > 0.0;
                    break;
                default:
                    values += io.FieldReadLL() != 0;
                    break;
                }
            }
            if (depth < 8 && io.FieldReadBlockBegin()) {
                values += WalkLevel(io, depth + 1);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
    return values;
}

void WalkNodes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string file = WriteNodes(count, state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        if (!io.ProjectOpen(&stream, nullptr, nullptr, false, true, nullptr)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(WalkLevel(io, 0));
        io.ProjectClose();
    }
    state.SetComplexityN(count);
}

// The nodes of the file made in memory: a null attribute, the transforms and visibility set, sixteen user
// properties, the same fan-out of four.
void BuildNodes(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    std::vector<ZozNode*> nodes(static_cast<size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            ZozNode* node = ZozNode::Create(scene, ("Node" + std::to_string(i)).c_str());
            node->SetNodeAttribute(ZozNull::Create(manager, ""));
            node->LclTranslation.Set(ZozDouble3(double(i), 1.0, 2.0));
            node->LclRotation.Set(ZozDouble3(double(i), 1.0, 2.0));
            node->LclScaling.Set(ZozDouble3(double(i), 1.0, 2.0));
            node->Visibility.Set(1.0);
            for (int k = 0; k < 16; ++k) {
                ZozProperty user =
                    ZozProperty::Create(node, k % 2 ? ZozDoubleDT : ZozIntDT, ("User" + std::to_string(k)).c_str());
                user.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
                if (k % 2)
                    user.Set(i * 0.5 + k);
                else
                    user.Set(i + k);
            }
            nodes[size_t(i)] = node;
        }
        for (int i = 0; i < count; ++i)
            (i == 0 ? scene->GetRootNode() : nodes[size_t((i - 1) / 4)])->AddChild(nodes[size_t(i)]);
    }
    state.SetComplexityN(count);
    manager->Destroy();
}

} // namespace

BENCHMARK(ReadNodes)->Args({10000, 1})->Args({40000, 1})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkNodes)->Args({10000, 1})->Args({40000, 1})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadNodes)->Args({10000, 0})->Args({40000, 0})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkNodes)->Args({10000, 0})->Args({40000, 0})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildNodes)->Arg(10000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
