// The scene check's polygon-vertex and layer-element passes over a mesh of 1,000,000 corners, against a plain
// loop that bounds the same three index arrays, in one run.
#include <benchmark/benchmark.h>

#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozscenecheckutility.h"

using namespace zudavi;

namespace {

constexpr int kQuads = 250000;
constexpr int kCorners = 4 * kQuads;
constexpr int kControlPoints = kQuads + 3;
constexpr int kDirectValues = 1024;

// One scene for every benchmark of the run: a quad strip whose normals and UVs are mapped by polygon vertex
// through index arrays of one entry per corner, every index valid so that each pass walks to the end.
struct SceneCheckBenchScene
{
    SceneCheckBenchScene()
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
        mMesh = ZozMesh::Create(mScene, "mesh");
        mMesh->InitControlPoints(kControlPoints);
        mMesh->ReservePolygonCount(kQuads);
        mMesh->ReservePolygonVertexCount(kCorners);
        for (int q = 0; q < kQuads; ++q) {
            mMesh->BeginPolygon();
            for (int corner = 0; corner < 4; ++corner)
                mMesh->AddPolygon(q + corner);
            mMesh->EndPolygon();
        }
        ZozNode* node = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mMesh);

        mNormals = mMesh->CreateElementNormal();
        Fill(*mNormals);
        mUVs = mMesh->CreateElementUV("uv");
        Fill(*mUVs);
    }
    ~SceneCheckBenchScene() { mManager->Destroy(); }

    template <typename T> static void Fill(ZozLayerElementTemplate<T>& element)
    {
        element.SetMappingMode(ZozLayerElement::eByPolygonVertex);
        element.SetReferenceMode(ZozLayerElement::eIndexToDirect);
        element.GetDirectArray().Resize(kDirectValues);
        ZozLayerElementArrayTemplate<int>& indices = element.GetIndexArray();
        indices.Resize(kCorners);
        int* values = indices.GetLocked(static_cast<int*>(nullptr), ZozLayerElementArray::eWriteLock);
        for (int i = 0; i < kCorners; ++i)
            values[i] = (i * 7) % kDirectValues;
        indices.Release(&values);
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozMesh* mMesh = nullptr;
    ZozLayerElementNormal* mNormals = nullptr;
    ZozLayerElementUV* mUVs = nullptr;
};

SceneCheckBenchScene& BenchScene()
{
    static SceneCheckBenchScene scene;
    return scene;
}

void SceneCheckValidate(benchmark::State& state)
{
    SceneCheckBenchScene& bench = BenchScene();
    ZozSceneCheckUtility check(bench.mScene);
    const auto mode = ZozSceneCheckUtility::eCheckPolygonVertices | ZozSceneCheckUtility::eCheckLayerElements;
    for (auto _ : state) {
        bool valid = check.Validate(mode, false);
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(3) * kCorners);
}
BENCHMARK(SceneCheckValidate)->Unit(benchmark::kMicrosecond);

// Yardstick: each value tested against its bounds one by one, stopping at the first bad one.
bool NaiveOutside(const int* values, int count, int lowest, int bound)
{
    for (int i = 0; i < count; ++i)
        if (values[i] < lowest || values[i] >= bound)
            return true;
    return false;
}

void NaiveBoundsLoop(benchmark::State& state)
{
    SceneCheckBenchScene& bench = BenchScene();
    for (auto _ : state) {
        bool bad = NaiveOutside(bench.mMesh->GetPolygonVertices(), bench.mMesh->GetPolygonVertexCount(), 0,
                                bench.mMesh->GetControlPointsCount());
        for (ZozLayerElementArrayTemplate<int>* indices :
             {&bench.mNormals->GetIndexArray(), &bench.mUVs->GetIndexArray()}) {
            int* values = indices->GetLocked(static_cast<int*>(nullptr), ZozLayerElementArray::eReadLock);
            bad = NaiveOutside(values, indices->GetCount(), -1, kDirectValues) || bad;
            indices->Release(&values);
        }
        benchmark::DoNotOptimize(bad);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(3) * kCorners);
}
BENCHMARK(NaiveBoundsLoop)->Unit(benchmark::kMicrosecond);

} // namespace
