#include <benchmark/benchmark.h>

#include <string>

#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// N nodes under the root, a mesh each, a material per ten nodes, a hundred textures shared by the materials.
ZozScene* BuildScene(ZozManager& manager, int nodes)
{
    ZozScene* scene = ZozScene::Create(&manager, "Scene");
    ZozFileTexture* textures[100];
    for (int i = 0; i < 100; ++i)
        textures[i] = ZozFileTexture::Create(scene, ("Texture" + std::to_string(i)).c_str());
    ZozSurfacePhong* material = nullptr;
    for (int i = 0; i < nodes; ++i) {
        const std::string name = std::to_string(i);
        ZozNode* node = ZozNode::Create(scene, ("Node" + name).c_str());
        scene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(ZozMesh::Create(scene, ("Mesh" + name).c_str()));
        if (i % 10 == 0) {
            material = ZozSurfacePhong::Create(scene, ("Material" + name).c_str());
            material->mRootProperty.ConnectSrcObject(ZozObjectOf(textures[(i / 10) % 100]));
        }
        node->AddMaterial(material);
    }
    return scene;
}

// The yardstick of this run: building the same scene.
void BM_BuildScene(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    for (auto _ : state) {
        ZozScene* scene = BuildScene(*manager, int(state.range(0)));
        state.PauseTiming();
        scene->ForceKill();
        state.ResumeTiming();
    }
    manager->Destroy();
}

// At most 1.5 times the build, and 4N at most 4.6 times N.
void BM_ForceKill(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    for (auto _ : state) {
        state.PauseTiming();
        ZozScene* scene = BuildScene(*manager, int(state.range(0)));
        state.ResumeTiming();
        scene->ForceKill();
    }
    manager->Destroy();
}

// For the record: the object-by-object destruction of the same scene.
void BM_DestroyRecursive(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    for (auto _ : state) {
        state.PauseTiming();
        ZozScene* scene = BuildScene(*manager, int(state.range(0)));
        state.ResumeTiming();
        scene->Destroy(true);
    }
    manager->Destroy();
}

} // namespace

BENCHMARK(BM_BuildScene)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ForceKill)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_DestroyRecursive)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
