// The material converter's scene call on N nodes sharing 4 materials, each with a per-face mesh of 1,000 polygons
// and two textured layers (diffuse on layer 0, diffuse factor on layer 1), against the same configurations put
// through a std::unordered_map per mesh, in one run. Both read every polygon's material and two texture indices
// and write one material index back; the converter also copies, connects and cleans up. Layer 1 drives another
// channel than layer 0 so that no polygon makes a layered texture: what is measured is the table work, not object
// creation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozmaterialconverter.h"

using namespace zudavi;

namespace {

constexpr int kPolygons = 1000;
constexpr int kMaterials = 4;
using E = ZozLayerElement;
using Config = ZozMaterialConverter::LayerConfig;

// Builds the whole scene in its constructor. The vectors hold plain pointers that own nothing; the
// objects are released by destroying the manager, so none of these pointers may be used after
// that.
struct ConverterBenchScene
{
    explicit ConverterBenchScene(int nodeCount)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
        for (int m = 0; m < kMaterials; ++m)
            mMaterials.push_back(ZozSurfacePhong::Create(mScene, "paint"));
        // Textures 0 to 3 serve layer 0 and textures 4 and 5 serve layer 1. Materials and textures
        // must exist before the first AddNode, which reads both lists.
        for (int t = 0; t < 6; ++t)
            mTextures.push_back(ZozFileTexture::Create(mScene, "texture"));
        for (int n = 0; n < nodeCount; ++n)
            AddNode();
    }
    ~ConverterBenchScene() { mManager->Destroy(); }

    // Writes (p / divisor) % modulo for each polygon p: runs of divisor equal values, cycling
    // through 0 to modulo - 1. With modulo 2 and divisor 4, polygons 0-3 get 0, 4-7 get 1 and 8
    // starts again at 0. Both arguments must be above zero.
    static void FillIndices(ZozLayerElementArrayTemplate<int>& indices, int modulo, int divisor)
    {
        // The size has to be settled before locking, because the loop writes kPolygons values
        // straight through the pointer.
        indices.Resize(kPolygons);
        int* values = indices.GetLocked(static_cast<int*>(nullptr), ZozLayerElementArray::eWriteLock);
        for (int p = 0; p < kPolygons; ++p)
            values[p] = (p / divisor) % modulo;
        indices.Release(&values);
    }
    // Puts count textures, starting at mTextures[first], into the element's direct array. The
    // indices count from the start of that array, not of mTextures: with first 4 and count 2,
    // index 1 means mTextures[5]. Passing count as the modulo keeps each index in range.
    ZozLayerElementTexture* AddTextures(ZozMesh* mesh, int layer, E::EType channel, int first, int count, int divisor)
    {
        ZozLayerElementTexture* element = ZozLayerElementTexture::Create(mesh, "");
        element->SetMappingMode(E::eByPolygon);
        element->SetReferenceMode(E::eIndexToDirect);
        element->SetBlendMode(ZozLayerElementTexture::eNormal);
        for (int t = 0; t < count; ++t)
            element->GetDirectArray().Add(mTextures[size_t(first + t)]);
        FillIndices(element->GetIndexArray(), count, divisor);
        mesh->GetLayer(layer)->SetTextures(channel, element);
        return element;
    }
    void AddNode()
    {
        ZozNode* node = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(node);
        ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
        mesh->InitControlPoints(3);
        mesh->ReservePolygonCount(kPolygons);
        mesh->ReservePolygonVertexCount(3 * kPolygons);
        // Every triangle uses the same three control points; the material and texture tables
        // depend on the polygon count, not on the shape.
        for (int p = 0; p < kPolygons; ++p) {
            mesh->BeginPolygon();
            for (int c = 0; c < 3; ++c)
                mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
        // Both layers must exist before elements are attached, since GetLayer(0) and GetLayer(1)
        // are dereferenced below. The loop works however many layers the new mesh starts with.
        while (mesh->GetLayerCount() < 2)
            mesh->CreateLayer();
        node->SetNodeAttribute(mesh);
        // The order of adding matters: the material indices written below are slots on the node,
        // so index 2 has to mean mMaterials[2].
        for (ZozSurfaceMaterial* material : mMaterials)
            node->AddMaterial(material);
        ZozLayerElementMaterial* materials = ZozLayerElementMaterial::Create(mesh, "");
        materials->SetMappingMode(E::eByPolygon);
        materials->SetReferenceMode(E::eIndexToDirect);
        FillIndices(materials->GetIndexArray(), kMaterials, 1);
        mesh->GetLayer(0)->SetMaterials(materials);
        AddTextures(mesh, 0, E::eTextureDiffuse, 0, 4, 1);
        // Texture 0 follows p % 4, as the material does, while this one follows (p / 4) % 2.
        // Polygon 5 thus has material 1 with textures 1 and 5. The pattern repeats every 8
        // polygons, giving 8 distinct configurations per mesh, each shared by 125 polygons.
        AddTextures(mesh, 1, E::eTextureDiffuseFactor, 4, 2, 4);
        mNodes.push_back(node);
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    std::vector<ZozSurfaceMaterial*> mMaterials;
    std::vector<ZozTexture*> mTextures;
    std::vector<ZozNode*> mNodes;
};

void BM_ConnectTexturesToMaterials(benchmark::State& state)
{
    const int nodeCount = int(state.range(0));
    for (auto _ : state) {
        // The converter changes the scene, so each pass needs a fresh one; building it stays
        // outside the timing.
        state.PauseTiming();
        auto scene = std::make_unique<ConverterBenchScene>(nodeCount);
        state.ResumeTiming();
        ZozMaterialConverter converter(*scene->mManager, nullptr);
        benchmark::DoNotOptimize(converter.ConnectTexturesToMaterials(*scene->mScene));
        state.PauseTiming();
        scene.reset();
        // The timer must be running again when the loop makes its next check, as the library stops
        // it itself after the last pass.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nodeCount) * kPolygons);
}

// Forwards to the converter's own hash, so a difference in time does not come from hashing the
// configurations differently.
struct StdConfigHash
{
    size_t operator()(const Config& config) const { return ZozMaterialConverter::LayerConfigHash()(config); }
};

// The same configurations, one map per mesh as the converter's node table, read through the locked arrays.
void BM_UnorderedMapYardstick(benchmark::State& state)
{
    const int nodeCount = int(state.range(0));
    // One scene serves all passes, because the loop only reads it and puts its results in written.
    ConverterBenchScene scene(nodeCount);
    std::vector<int> written(kPolygons);
    for (auto _ : state) {
        for (ZozNode* node : scene.mNodes) {
            ZozMesh* mesh = node->GetMesh();
            ZozLayer* layers[2] = {mesh->GetLayer(0), mesh->GetLayer(1)};
            ZozLayerElementArrayTemplate<int>& materialIndices = layers[0]->GetMaterials()->GetIndexArray();
            ZozLayerElementTexture* textures[2] = {layers[0]->GetTextures(E::eTextureDiffuse),
                                                   layers[1]->GetTextures(E::eTextureDiffuseFactor)};
            // Asks for as many buckets as there could be distinct configurations, so inserting
            // never rehashes. The table is made and destroyed per mesh, within the timing.
            std::unordered_map<Config, int, StdConfigHash> table(kPolygons);
            ZozSurfaceMaterial* materials[kMaterials];
            for (int m = 0; m < kMaterials; ++m)
                materials[m] = node->GetMaterial(m);
            for (int p = 0; p < kPolygons; ++p) {
                Config config;
                const int m = materialIndices.GetAt(p);
                config.mMaterial = materials[m];
                config.mMaterialIndex = m;
                for (int k = 0; k < 2; ++k) {
                    const int t = textures[k]->GetIndexArray().GetAt(p);
                    config.mTextures[k] = textures[k]->GetDirectArray().GetAt(t);
                    config.mBlendModes[k] = textures[k]->GetBlendMode();
                }
                // try_emplace keeps an existing entry, so the first polygon with a configuration
                // decides the index. Polygon 0 inserts material 0, and polygon 8 finds that entry
                // and reads 0 back.
                written[size_t(p)] = table.try_emplace(config, m).first->second;
            }
            benchmark::DoNotOptimize(written.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nodeCount) * kPolygons);
}

} // namespace

// One pass per repetition means each reported time is a single converter call on a newly built
// scene; the three repetitions show the spread.
BENCHMARK(BM_ConnectTexturesToMaterials)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_UnorderedMapYardstick)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Repetitions(3);
