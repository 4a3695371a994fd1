/*
 * Times the deep clone of a whole scene beside the building of the same scene, at 1,000 and 4,000
 * nodes. Both benchmarks get their input from BuildScene: the clone benchmark builds one scene up
 * front and copies it again and again, the other builds a fresh one per iteration. One manager
 * serves a whole run, and each scene made inside the loop is killed while the timer is paused.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// N nodes under the root, each showing a quad mesh, a material per ten nodes.
ZozScene* BuildScene(ZozManager& manager, int nodes)
{
    ZozScene* scene = ZozScene::Create(&manager, "Scene");
    ZozSurfacePhong* material = nullptr;
    for (int i = 0; i < nodes; ++i) {
        const std::string name = std::to_string(i);
        ZozNode* node = ZozNode::Create(scene, ("Node" + name).c_str());
        scene->GetRootNode()->AddChild(node);
        ZozMesh* mesh = ZozMesh::Create(scene, ("Mesh" + name).c_str());
        mesh->InitControlPoints(4);
        mesh->BeginPolygon();
        for (int corner = 0; corner < 4; ++corner)
            mesh->AddPolygon(corner);
        mesh->EndPolygon();
        node->SetNodeAttribute(mesh);
        // Index 0 passes this test, so material is set before the first AddMaterial; nodes 0 to 9
        // share Material0, 10 to 19 Material10, and 1,000 nodes have 100 materials.
        if (i % 10 == 0)
            material = ZozSurfacePhong::Create(scene, ("Material" + name).c_str());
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

// 4,000 nodes at most 5 times 1,000: nothing in the clone scans per member or per connection.
void BM_SceneClone(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = BuildScene(*manager, int(state.range(0)));
    for (auto _ : state) {
        ZozObject* clone = scene->Clone(ZozObject::eDeepClone);
        state.PauseTiming();
        // The class is checked before the cast, and a null or different result is reported as an
        // error rather than passed off as a quick clone.
        if (ZozScene* made =
                clone && clone->GetClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(clone) : nullptr)
            made->ForceKill();
        else
            state.SkipWithError("the scene was not cloned");
        state.ResumeTiming();
    }
    scene->ForceKill();
    manager->Destroy();
}

} // namespace

BENCHMARK(BM_BuildScene)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_SceneClone)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
