// The ZOZ 6 reader loading N and 4N nodes of 20 property rows each (binary and ASCII), beside two yardsticks in
// the same run: a walk that reads every record and every value of the same file through the record stream, and
// building the same nodes, properties and links in memory. Reading stays linear; its cost over the walk is what
// making the objects adds, which the build shows on its own. The same walk stands beside the load of files the
// writer made of materials with textures, of one skin, and of a keyed take.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_record_walk.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Makes ZOZ 6 files in memory, then times importing them, walking their records and, for the plain
// nodes, building the same objects directly. WriteNodes puts out its file record by record through
// ZozIO, while WriteShading builds a scene and exports it. Each read benchmark and its walk call
// the same function with the same arguments before their timed loops, so both work on equal
// content. WriteNodes and BuildNodes repeat the same values, types and parent rule, so they must
// be changed together.
std::string WriteNodes(int count, bool binary)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    ZozIOFileHeaderInfo info;
    info.mFileVersion = 6100;
    ZozIO io(ZozIO::eBinary32, status);
    // The binary argument selects the form of the file here; the ZozIO object is constructed the
    // same way for both.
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
    // Has to equal the number of Model records the loop below writes under Objects.
    io.FieldWriteI("Count", count);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Objects");
    io.FieldWriteBlockBegin();
    for (int i = 0; i < count; ++i) {
        io.FieldWriteBegin("Model");
        // The full string with its "Model::" prefix is what the Connections section refers to, so
        // both places must build it alike.
        io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
        io.FieldWriteS("Null");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Version", 232);
        io.FieldWriteBegin("Properties60");
        io.FieldWriteBlockBegin();
        // The rows a node of this generation carries most: transforms, a few switches, user values.
        for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
            // A row holds the name, the type, the flags and then the values. For the transforms
            // the name serves as the type too.
            io.FieldWriteBegin("Property");
            io.FieldWriteS(name);
            io.FieldWriteS(name);
            io.FieldWriteS("A");
            io.FieldWriteD(i);
            io.FieldWriteD(1.0);
            io.FieldWriteD(2.0);
            io.FieldWriteEnd();
        }
        // The fourth row; with the three transforms before it and the sixteen user rows after it,
        // each node has 20.
        io.FieldWriteBegin("Property");
        io.FieldWriteS("Visibility");
        io.FieldWriteS("Visibility");
        io.FieldWriteS("A");
        io.FieldWriteD(1.0);
        io.FieldWriteEnd();
        // Even rows are integers and odd rows doubles, and the value written must agree with the
        // type named in the row. For node 3, User0 is the integer 3 and User1 the double 2.5.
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
    // Links come after all the objects and name the child first, then the parent.
    for (int i = 0; i < count; ++i) {
        io.FieldWriteBegin("Connect");
        io.FieldWriteS("OO");
        io.FieldWriteS(("Model::Node" + std::to_string(i)).c_str());
        // Node 0 hangs from the scene and node i from node (i - 1) / 4, so nodes 1 to 4 are under
        // node 0 and 5 to 8 under node 1. The temporary string lives until the call is over, so
        // its c_str() is valid for the write.
        io.FieldWriteS(i == 0 ? "Model::Scene" : ("Model::Node" + std::to_string((i - 1) / 4)).c_str());
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    // The project is closed before the bytes are returned, so they hold the finished file.
    io.ProjectClose();
    return stream.mBytes;
}

// Range 0 is the number of nodes and range 1 the format, non-zero for binary.
void ReadNodes(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string file = WriteNodes(count, state.range(1) != 0);
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    for (auto _ : state) {
        // Removing the nodes of the previous pass and copying the file are kept out of the time.
        state.PauseTiming();
        scene->Clear();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozImporter* importer = ZozImporter::Create(manager, "");
        // Import runs only after a successful Initialize; the importer is destroyed whichever of
        // them fails.
        bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        importer->Destroy();
        // Node 0 is linked to the scene, so a root without children means the objects or their
        // links did not arrive.
        if (!read || scene->GetRootNode()->GetChildCount() == 0)
            state.SkipWithError("read failed");
    }
    state.SetComplexityN(count);
    manager->Destroy();
}

// Visits the same file content as ReadNodes but makes no scene objects, so the gap between the two
// times is the cost of making them.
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
        // A failed open ends the benchmark, as there are no records to walk.
        if (!io.ProjectOpen(&stream, nullptr, nullptr, false, true, nullptr)) {
            state.SkipWithError("open failed");
            break;
        }
        // The walk starts at depth 0, and its result is handed on so that the compiler cannot
        // remove the work.
        benchmark::DoNotOptimize(bench_walk::WalkLevel(io, 0));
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
    // Sized once, outside the timing. Each pass overwrites every slot before the linking loop
    // reads it, since the pointers of the pass before are stale after Clear.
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
                // The type alternates as in WriteNodes, and the Set calls below pass a double or
                // an int to match it.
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
        // Linking is a second pass, like the file's Connections after its Objects. The parent's
        // index is always lower than the child's: node 6 goes under node 1.
        for (int i = 0; i < count; ++i)
            (i == 0 ? scene->GetRootNode() : nodes[size_t((i - 1) / 4)])->AddChild(nodes[size_t(i)]);
    }
    state.SetComplexityN(count);
    manager->Destroy();
}

// Scenes of one kind for the shading benchmarks: 0 n materials each with a texture on its diffuse colour, 1 a
// mesh of n points skinned by 64 clusters (each point in one), 2 n nodes with two keys on their translation.
void BuildShadingScene(ZozScene& scene, int kind, int n)
{
    if (kind == 0) {
        for (int i = 0; i < n; ++i) {
            ZozNode* node = ZozNode::Create(&scene, ("Holder" + std::to_string(i)).c_str());
            scene.GetRootNode()->AddChild(node);
            ZozSurfacePhong* material = ZozSurfacePhong::Create(&scene, ("Material" + std::to_string(i)).c_str());
            // % and * bind equally from left to right, so this is (i % 7) * 0.1: material 9 gets a
            // red of 0.2.
            material->Diffuse.Set(ZozDouble3(i % 7 * 0.1, 0.5, 0.25));
            node->AddMaterial(material);
            ZozFileTexture* texture = ZozFileTexture::Create(&scene, ("Texture" + std::to_string(i)).c_str());
            // Just a path is stored; no image is created here.
            texture->SetFileName(("/textures/t" + std::to_string(i) + ".png").c_str());
            // The texture is connected to the Diffuse property itself, not to the material object,
            // which is what places it on that colour.
            material->Diffuse.ConnectSrcObject(texture);
        }
    } else if (kind == 1) {
        ZozNode* body = ZozNode::Create(&scene, "Body");
        scene.GetRootNode()->AddChild(body);
        ZozMesh* mesh = ZozMesh::Create(&scene, "BodyShape");
        mesh->InitControlPoints(n);
        for (int i = 0; i < n; ++i)
            mesh->SetControlPointAt(ZozVector4(i, i % 13, i % 7), i);
        // Each triangle takes three consecutive points and shares none. The bound drops an
        // incomplete last group: 2,500 points give 833 triangles, and point 2499 belongs to none.
        for (int i = 0; i + 2 < n; i += 3) {
            mesh->BeginPolygon();
            for (int c = 0; c < 3; ++c)
                mesh->AddPolygon(i + c);
            mesh->EndPolygon();
        }
        body->SetNodeAttribute(mesh);
        ZozSkin* skin = ZozSkin::Create(&scene, "Skin");
        // Each cluster gets a bone node of its own, placed directly under the root.
        for (int c = 0; c < 64; ++c) {
            ZozNode* bone = ZozNode::Create(&scene, ("Bone" + std::to_string(c)).c_str());
            scene.GetRootNode()->AddChild(bone);
            ZozCluster* cluster = ZozCluster::Create(&scene, ("Cluster" + std::to_string(c)).c_str());
            cluster->SetLink(bone);
            // Cluster c takes points c, c + 64, c + 128 and so on, which puts each point in
            // exactly one cluster. With 2,500 points, clusters 0 to 3 hold 40 points and the
            // others 39. Weights go from 0.5 to 0.9 by index; point 7 gets 0.7.
            for (int i = c; i < n; i += 64)
                cluster->AddControlPointIndex(i, 0.5 + (i % 5) * 0.1);
            skin->AddCluster(cluster);
        }
        // The skin hangs on the mesh, not on the node that carries it.
        mesh->AddDeformer(skin);
    } else {
        // Reached for any kind other than 0 and 1. The layer is created inside the stack, and the
        // curves below are asked for on that layer.
        ZozAnimStack* stack = ZozAnimStack::Create(&scene, "Take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
        ZozTime second;
        second.SetSecondDouble(1.0);
        for (int i = 0; i < n; ++i) {
            ZozNode* node = ZozNode::Create(&scene, ("Moving" + std::to_string(i)).c_str());
            scene.GetRootNode()->AddChild(node);
            // The node is new and has no curve yet, so the last argument asks for one to be made.
            ZozAnimCurve* curve = node->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
            curve->KeyModifyBegin();
            // KeyAdd returns the index that KeySet then fills. X moves from i at time zero to i +
            // 1 at one second, and both keys are set between KeyModifyBegin and KeyModifyEnd.
            curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), float(i));
            curve->KeySet(curve->KeyAdd(second), second, float(i + 1));
            curve->KeyModifyEnd();
        }
        // Must repeat the name given to the stack above.
        scene.ActiveAnimStackName.Set("Take");
    }
}

// Builds a scene of the given kind under a manager of its own, exports it and returns the bytes,
// or an empty string if the export failed.
std::string WriteShading(int kind, int n, bool binary)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    BuildShadingScene(*scene, kind, n);
    zudavi_test::MemoryStream stream;
    const char* format = binary ? "ZOZ 6.0 binary (*.zoz)" : "ZOZ 6.0 ascii (*.zoz)";
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    // Export is tried only if Initialize accepted the stream and the format; the exporter and
    // manager are destroyed after either outcome.
    const bool written =
        exporter->Initialize(&stream, nullptr, manager->GetIOPluginRegistry()->FindWriterIDByDescription(format)) &&
        exporter->Export(scene);
    exporter->Destroy();
    manager->Destroy();
    return written ? stream.mBytes : std::string();
}

// Args: kind, binary, n.
void ReadShading(benchmark::State& state)
{
    // WriteShading takes n before the format while the benchmark's arguments have it last, hence
    // ranges 0, 2, 1.
    const std::string file = WriteShading(int(state.range(0)), int(state.range(2)), state.range(1) != 0);
    // An empty string is how WriteShading reports a failed export, so the benchmark stops before
    // its loop.
    if (file.empty()) {
        state.SkipWithError("write failed");
        return;
    }
    // A new manager, separate from the one that wrote the file and has already been destroyed.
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
        // Each kind puts at least one node under the root, so this check suits all three.
        if (!read || scene->GetRootNode()->GetChildCount() == 0)
            state.SkipWithError("read failed");
    }
    state.SetComplexityN(state.range(2));
    manager->Destroy();
}

// The counterpart of ReadShading: the same arguments and file, with the records visited and no
// scene made.
void WalkShading(benchmark::State& state)
{
    const std::string file = WriteShading(int(state.range(0)), int(state.range(2)), state.range(1) != 0);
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
        benchmark::DoNotOptimize(bench_walk::WalkLevel(io, 0));
        io.ProjectClose();
    }
    state.SetComplexityN(state.range(2));
}

void ShadingArgs(benchmark::internal::Benchmark* bench)
{
    // Materials 500 and 2,000; skins of 2,500 and 10,000 points; takes of 250 and 1,000 nodes.
    const int sizes[3][2] = {{500, 2000}, {2500, 10000}, {250, 1000}};
    // Three kinds, two formats and two sizes make 12 runs for each benchmark. The kind selects its
    // row of sizes, and the order in Args is the one the state.range calls rely on.
    for (int kind = 0; kind < 3; ++kind)
        for (int binary : {1, 0})
            for (int n : sizes[kind])
                bench->Args({kind, binary, n});
}
} // namespace

// Each format has its own registration, so the linear fit does not mix binary and ASCII times.
BENCHMARK(ReadNodes)->Args({10000, 1})->Args({40000, 1})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkNodes)->Args({10000, 1})->Args({40000, 1})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadNodes)->Args({10000, 0})->Args({40000, 0})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkNodes)->Args({10000, 0})->Args({40000, 0})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// Nothing is read from a file here, so the node count is the sole argument.
BENCHMARK(BuildNodes)->Arg(10000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// Both shading benchmarks take their arguments from ShadingArgs, so each read has a walk with the
// same kind, format and size.
BENCHMARK(ReadShading)->Apply(ShadingArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkShading)->Apply(ShadingArgs)->Unit(benchmark::kMillisecond);
