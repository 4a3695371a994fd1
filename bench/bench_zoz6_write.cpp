// The ZOZ 6 writer saving a flat scene of nodes, each with 20 user properties and every tenth with an animated
// rotation, binary, beside the ZOZ 7 writer saving the same scene in the same run as the yardstick. The ZOZ 6
// targets write every property of every object (about three times the ZOZ 7 file's bytes); the v7 variant
// leaves defaults out as ZOZ 7 does and is the like-for-like figure. N and 4N nodes show the write grows
// linearly.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

constexpr int kWriteProperties = 20;
constexpr int kWriteAnimatedEvery = 10;
constexpr int kWriteKeys = 30;

struct NodeScene
{
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Bench");
    ZozExporter* mExporter = ZozExporter::Create(mManager, "");
    zudavi_test::MemoryStream mInit;

    explicit NodeScene(int nodes)
    {
        mExporter->Initialize(&mInit, nullptr, 0);
        ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
        const long long step = ZozTime::sTicksPerSecond / 30;
        for (int n = 0; n < nodes; ++n) {
            ZozNode* node = ZozNode::Create(mScene, ("Node" + std::to_string(n)).c_str());
            mScene->GetRootNode()->AddChild(node);
            for (int p = 0; p < kWriteProperties; ++p) {
                ZozProperty property = ZozProperty::Create(node, ZozDoubleDT, ("P" + std::to_string(p)).c_str());
                property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
                property.Set(double(n + p));
            }
            if (n % kWriteAnimatedEvery != 0)
                continue;
            ZozAnimCurve* curve = node->LclRotation.GetCurve(layer, "Lcl Rotation", "Y", true);
            curve->KeyModifyBegin();
            for (int k = 0; k < kWriteKeys; ++k)
                curve->KeySetValue(curve->KeyAdd(ZozTime(k * step)), float(k));
            curve->KeyModifyEnd();
        }
    }
    ~NodeScene() { mManager->Destroy(); }
};

NodeScene& SharedScene(int nodes)
{
    static std::map<int, std::unique_ptr<NodeScene>> sScenes;
    std::unique_ptr<NodeScene>& scene = sScenes[nodes];
    if (!scene)
        scene = std::make_unique<NodeScene>(nodes);
    return *scene;
}

template <class Writer> void WriteScene(benchmark::State& state, const char* version)
{
    NodeScene& scene = SharedScene(int(state.range(0)));
    zudavi_test::MemoryStream stream;
    size_t bytes = 0;
    for (auto _ : state) {
        stream.mBytes.clear();
        stream.mPosition = 0;
        scene.mExporter->GetStatus().Clear();
        Writer writer(*scene.mManager, *scene.mExporter, 0, scene.mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        const bool written = writer.FileCreate(&stream, nullptr) && writer.Write(scene.mScene);
        writer.FileClose();
        if (!written)
            state.SkipWithError("write failed");
        bytes = stream.mBytes.size();
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}

void WriteZoz6(benchmark::State& state)
{
    WriteScene<ZozWriterZoz6>(state, "ZOZ201000");
}
BENCHMARK(WriteZoz6)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The variant with class templates leaves default values out of the object blocks, as the ZOZ 7 writer does.
void WriteZoz6Templates(benchmark::State& state)
{
    WriteScene<ZozWriterZoz6>(state, "ZOZ200900v7");
}
BENCHMARK(WriteZoz6Templates)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The yardstick: the ZOZ 7 writer on the same scene.
void WriteZoz7(benchmark::State& state)
{
    WriteScene<ZozWriterZoz7>(state, "ZOZ202000");
}
BENCHMARK(WriteZoz7)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Shading and skinning: 2,000 Phong materials and 2,000 file textures, and one skin of 64 clusters over 10,000
// points (each point in two clusters), written by both writers in the same run.
constexpr int kShadingObjects = 2000;
constexpr int kSkinPoints = 10000;
constexpr int kSkinClusters = 64;

struct ShadingScene
{
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Shading");
    ZozExporter* mExporter = ZozExporter::Create(mManager, "");
    zudavi_test::MemoryStream mInit;

    ShadingScene()
    {
        mExporter->Initialize(&mInit, nullptr, 0);
        for (int i = 0; i < kShadingObjects; ++i) {
            ZozSurfacePhong* material = ZozSurfacePhong::Create(mScene, ("Mat" + std::to_string(i)).c_str());
            material->Diffuse.Set(ZozDouble3(i % 7 / 7.0, 0.5, 0.25));
            ZozFileTexture* texture = ZozFileTexture::Create(mScene, ("Tex" + std::to_string(i)).c_str());
            texture->SetFileName(("tex" + std::to_string(i) + ".png").c_str());
        }
        ZozSkin* skin = ZozSkin::Create(mScene, "Skin");
        for (int c = 0; c < kSkinClusters; ++c) {
            ZozCluster* cluster = ZozCluster::Create(mScene, ("Cluster" + std::to_string(c)).c_str());
            for (int p = c; p < kSkinPoints; p += kSkinClusters / 2)
                cluster->AddControlPointIndex(p, 0.5);
            skin->AddCluster(cluster);
        }
    }
    ~ShadingScene() { mManager->Destroy(); }
};

template <class Writer> void WriteShadingScene(benchmark::State& state, const char* version)
{
    static ShadingScene scene;
    zudavi_test::MemoryStream stream;
    size_t bytes = 0;
    for (auto _ : state) {
        stream.mBytes.clear();
        stream.mPosition = 0;
        scene.mExporter->GetStatus().Clear();
        Writer writer(*scene.mManager, *scene.mExporter, 0, scene.mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        const bool written = writer.FileCreate(&stream, nullptr) && writer.Write(scene.mScene);
        writer.FileClose();
        if (!written)
            state.SkipWithError("write failed");
        bytes = stream.mBytes.size();
    }
    state.counters["file_bytes"] = double(bytes);
}

void WriteShadingZoz6(benchmark::State& state)
{
    WriteShadingScene<ZozWriterZoz6>(state, "ZOZ201000");
}
BENCHMARK(WriteShadingZoz6)->Unit(benchmark::kMillisecond);

// Default values left out, as the ZOZ 7 writer does: the like-for-like figure.
void WriteShadingZoz6Templates(benchmark::State& state)
{
    WriteShadingScene<ZozWriterZoz6>(state, "ZOZ200900v7");
}
BENCHMARK(WriteShadingZoz6Templates)->Unit(benchmark::kMillisecond);

void WriteShadingZoz7(benchmark::State& state)
{
    WriteShadingScene<ZozWriterZoz7>(state, "ZOZ202000");
}
BENCHMARK(WriteShadingZoz7)->Unit(benchmark::kMillisecond);

} // namespace
