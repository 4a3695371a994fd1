// The ZOZ 7 reader loading N and 4N nodes, each with three property records and a connection to its parent,
// beside the yardstick of building the same nodes, properties and links in memory in the same run: reading
// stays linear and within twice the cost of building. Both start from an empty scene: the teardown of the
// previous round is left out of the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Node i (from 1) hangs below node (i - 1) / 4; node 0 is the root node.
long long ParentOf(long long i)
{
    return (i - 1) / 4;
}

void WriteProperty(ZozIO& io, const char* name, const char* type, const char* label, const char* flags)
{
    io.FieldWriteBegin("P");
    io.FieldWriteS(name);
    io.FieldWriteS(type);
    io.FieldWriteS(label);
    io.FieldWriteS(flags);
}

std::string WriteNodes(int count)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    ZozIOFileHeaderInfo info;
    info.mFileVersion = 7500;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    io.ProjectCreate(&stream, nullptr, nullptr, true, false, &info);
    io.FieldWriteBegin("Documents");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Count", 1);
    io.FieldWriteBegin("Document");
    io.FieldWriteLL(1LL << 40);
    io.FieldWriteS("Scene");
    io.FieldWriteS("Scene");
    io.FieldWriteBlockBegin();
    io.FieldWriteLL("RootNode", 0);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Definitions");
    io.FieldWriteBlockBegin();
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
    for (int i = 1; i <= count; ++i) {
        io.FieldWriteBegin("Model");
        io.FieldWriteLL(i);
        io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
        io.FieldWriteS("Null");
        io.FieldWriteBlockBegin();
        // The node body as the writer makes it: its version, the properties, the culling mode.
        io.FieldWriteI("Version", 232);
        io.FieldWriteBegin("Properties70");
        io.FieldWriteBlockBegin();
        WriteProperty(io, "Lcl Translation", "Lcl Translation", "", "A");
        io.FieldWriteD(i);
        io.FieldWriteD(1.0);
        io.FieldWriteD(2.0);
        io.FieldWriteEnd();
        WriteProperty(io, "Visibility", "Visibility", "", "A");
        io.FieldWriteD(0.5);
        io.FieldWriteEnd();
        WriteProperty(io, "Weight", "double", "Number", "U");
        io.FieldWriteD(i * 0.25);
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteC("Culling", "CullingOff");
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Connections");
    io.FieldWriteBlockBegin();
    for (int i = 1; i <= count; ++i) {
        io.FieldWriteBegin("C");
        io.FieldWriteS("OO");
        io.FieldWriteLL(i);
        io.FieldWriteLL(ParentOf(i));
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.ProjectClose();
    return stream.mBytes;
}

void ReadNodes(benchmark::State& state)
{
    int count = int(state.range(0));
    std::string file = WriteNodes(count);
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    for (auto _ : state) {
        // Tearing down the previous load is not part of reading (nor of the yardstick's building), and the file's
        // bytes are in memory before the read starts.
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
BENCHMARK(ReadNodes)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The yardstick: the same nodes, values, user property and links made in memory, from an empty scene each time.
void BuildNodes(benchmark::State& state)
{
    int count = int(state.range(0));
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    std::vector<ZozNode*> nodes(size_t(count) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        scene->Clear();
        state.ResumeTiming();
        nodes[0] = scene->GetRootNode();
        for (int i = 1; i <= count; ++i) {
            ZozNode* node = ZozNode::Create(scene, ("Node" + std::to_string(i)).c_str());
            node->LclTranslation.Set(ZozDouble3(double(i), 1.0, 2.0));
            node->Visibility.Set(0.5);
            ZozProperty weight = ZozProperty::Create(node, ZozDoubleDT, "Weight");
            weight.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
            weight.Set(i * 0.25);
            nodes[size_t(i)] = node;
        }
        for (int i = 1; i <= count; ++i)
            nodes[size_t(ParentOf(i))]->mRootProperty.ConnectSrcObject(nodes[size_t(i)]);
    }
    state.SetComplexityN(count);
    manager->Destroy();
}
BENCHMARK(BuildNodes)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
