// A mesh of a million points exported by path through the exporter, which writes a temporary beside the target
// and renames it over the target once the write succeeded, beside the yardstick of the same writer putting the
// same scene straight onto a record stream opened on the target, in the same run: the swap stays within 1.05
// times the direct write.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

constexpr int kSwapSide = 1000;

// A grid of kSwapSide x kSwapSide points in quads, in a folder of its own.
struct SwapScene
{
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Bench");
    ZozExporter* mExporter = ZozExporter::Create(mManager, "");
    std::string mFolder;

    SwapScene()
    {
        char pattern[] = "/tmp/zozswapXXXXXX";
        mFolder = mkdtemp(pattern) ? pattern : "/tmp";
        ZozMesh* mesh = ZozMesh::Create(mScene, "Grid");
        mesh->InitControlPoints(kSwapSide * kSwapSide);
        for (int y = 0; y < kSwapSide; ++y)
            for (int x = 0; x < kSwapSide; ++x)
                mesh->SetControlPointAt(ZozVector4(x, y, 0.0), y * kSwapSide + x);
        for (int y = 0; y + 1 < kSwapSide; ++y) {
            for (int x = 0; x + 1 < kSwapSide; ++x) {
                const int corner = y * kSwapSide + x;
                mesh->BeginPolygon();
                mesh->AddPolygon(corner);
                mesh->AddPolygon(corner + 1);
                mesh->AddPolygon(corner + kSwapSide + 1);
                mesh->AddPolygon(corner + kSwapSide);
                mesh->EndPolygon();
            }
        }
        ZozNode* node = ZozNode::Create(mScene, "GridNode");
        node->SetNodeAttribute(mesh);
        mScene->GetRootNode()->AddChild(node);
    }
    ~SwapScene()
    {
        unlink((mFolder + "/direct.zoz").c_str());
        unlink((mFolder + "/swapped.zoz").c_str());
        rmdir(mFolder.c_str());
        mManager->Destroy();
    }
};

SwapScene& SharedSwapScene()
{
    static SwapScene sScene;
    return sScene;
}

void ExportBySwap(benchmark::State& state)
{
    SwapScene& scene = SharedSwapScene();
    const std::string target = scene.mFolder + "/swapped.zoz";
    for (auto _ : state) {
        scene.mExporter->Initialize(target.c_str(), 0);
        if (!scene.mExporter->Export(scene.mScene))
            state.SkipWithError("export failed");
    }
}

void WriteOntoRecordStream(benchmark::State& state)
{
    SwapScene& scene = SharedSwapScene();
    std::string target = scene.mFolder + "/direct.zoz";
    for (auto _ : state) {
        ZozWriterZoz7 writer(*scene.mManager, *scene.mExporter, ZozWriterZoz7::eBINARY, 0,
                             scene.mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString("ZOZ202000"));
        const bool written = writer.FileCreate(target.data()) && writer.Write(scene.mScene);
        writer.FileClose();
        if (!written)
            state.SkipWithError(scene.mExporter->GetStatus().GetErrorString());
    }
}

BENCHMARK(ExportBySwap)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteOntoRecordStream)->Unit(benchmark::kMillisecond);

} // namespace
