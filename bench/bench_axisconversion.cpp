// The deep axis conversion of a 1,000,000-point mesh (a 1000 x 1000 grid of quads) with by-polygon-vertex normals
// and index-mode UVs across a handedness change, against a plain loop doing the same signed move and span
// reversal on std::vectors of the same sizes; and the resampling of three 10,000-key rotation curves keyed at the
// same times, against evaluating the three curves at those times. One run holds both pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

constexpr int kSide = 1000;
constexpr int kPoints = kSide * kSide;
constexpr int kQuads = (kSide - 1) * (kSide - 1);
constexpr int kCorners = 4 * kQuads;
constexpr int kKeys = 10000;

ZozManager* Manager()
{
    static ZozManager* manager = ZozManager::Create();
    return manager;
}

// One scene with the grid mesh on a node, made once and converted back and forth.
struct GridScene
{
    GridScene()
    {
        mScene = ZozScene::Create(Manager(), "grid");
        mScene->GetGlobalSettings()->SetAxisSystem(ZozAxisSystem::OpenGL);
        ZozNode* node = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(node);
        ZozMesh* mesh = ZozMesh::Create(Manager(), "mesh");
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(kPoints);
        ZozVector4* points = mesh->GetControlPoints();
        for (int i = 0; i < kPoints; ++i)
            points[i] = ZozVector4(i % kSide, i / kSide, 0.5, 1.0);
        mesh->ReservePolygonCount(kQuads);
        mesh->ReservePolygonVertexCount(kCorners);
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const int p = y * kSide + x;
                mesh->BeginPolygon();
                mesh->AddPolygon(p);
                mesh->AddPolygon(p + 1);
                mesh->AddPolygon(p + 1 + kSide);
                mesh->AddPolygon(p + kSide);
                mesh->EndPolygon();
            }
        ZozLayerElementNormal* normals = mesh->CreateElementNormal();
        normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        normals->SetReferenceMode(ZozLayerElement::eDirect);
        normals->GetDirectArray().Resize(kCorners);
        ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        uvs->GetDirectArray().Resize(kPoints);
        uvs->GetIndexArray().Resize(kCorners);
        int* indices = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
        const int* corners = mesh->GetPolygonVertices();
        std::copy(corners, corners + kCorners, indices);
        uvs->GetIndexArray().Release(&indices);
    }
    ~GridScene() { mScene->Destroy(); }
    ZozScene* mScene = nullptr;
};

void DeepConvertMesh(benchmark::State& state)
{
    static GridScene grid;
    bool toDirectX = true;
    for (auto _ : state) {
        (toDirectX ? ZozAxisSystem::DirectX : ZozAxisSystem::OpenGL).DeepConvertScene(grid.mScene);
        toDirectX = !toDirectX;
    }
    state.SetItemsProcessed(state.iterations() * kCorners);
}
BENCHMARK(DeepConvertMesh)->Unit(benchmark::kMillisecond);

// Yardstick: the signed move of the points and normals, and the reversal behind the first corner of every
// quad's span of the corners, normals and UV indices, on vectors of the same sizes.
void PlainConvertLoop(benchmark::State& state)
{
    struct V4
    {
        double v[4];
    };
    std::vector<V4> points(kPoints, V4{{1, 2, 3, 1}});
    std::vector<V4> normals(kCorners, V4{{0, 0, 1, 0}});
    std::vector<int> corners(kCorners, 1);
    std::vector<int> uvIndices(kCorners, 2);
    std::vector<int> starts(kQuads), sizes(kQuads, 4);
    for (int p = 0; p < kQuads; ++p)
        starts[p] = 4 * p;
    const int target[3] = {0, 1, 2};
    const double sign[3] = {-1, 1, 1};
    auto move = [&](std::vector<V4>& items) {
        for (V4& item : items) {
            V4 out{{0, 0, 0, 1}};
            for (int j = 0; j < 3; ++j)
                out.v[target[j]] = sign[j] * item.v[j];
            item = out;
        }
    };
    for (auto _ : state) {
        move(points);
        move(normals);
        for (int p = 0; p < kQuads; ++p) {
            const int start = starts[p], n = sizes[p];
            if (n <= 2 || start < 0 || start + n > kCorners)
                continue;
            std::reverse(corners.begin() + start + 1, corners.begin() + start + n);
            std::reverse(normals.begin() + start + 1, normals.begin() + start + n);
            std::reverse(uvIndices.begin() + start + 1, uvIndices.begin() + start + n);
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(corners.data());
        benchmark::DoNotOptimize(uvIndices.data());
    }
    state.SetItemsProcessed(state.iterations() * kCorners);
}
BENCHMARK(PlainConvertLoop)->Unit(benchmark::kMillisecond);

// Three rotation curves on a node's "Lcl Rotation", keyed at the same 10,000 times.
struct RotationCurves
{
    RotationCurves()
    {
        mScene = ZozScene::Create(Manager(), "curves");
        ZozNode* node = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(node);
        ZozAnimStack* stack = ZozAnimStack::Create(mScene, "take");
        ZozAnimLayer* base = ZozAnimLayer::Create(stack, "base");
        mCurveNode = node->LclRotation.GetCurveNode(base, true);
        for (unsigned c = 0; c < 3; ++c) {
            ZozAnimCurve* curve = mCurveNode->CreateCurve(mCurveNode->GetName(), c);
            curve->KeyModifyBegin();
            for (int k = 0; k < kKeys; ++k) {
                const ZozTime time(int64_t(k) * 1539538600);
                const int index = curve->KeyAdd(time);
                curve->KeySet(index, time, float((k * (c + 3)) % 170), ZozAnimCurveDef::eInterpolationLinear,
                              ZozAnimCurveDef::eTangentAuto);
            }
            curve->KeyModifyEnd();
            mCurves[c] = curve;
        }
    }
    ~RotationCurves() { mScene->Destroy(); }
    ZozScene* mScene = nullptr;
    ZozAnimCurveNode* mCurveNode = nullptr;
    ZozAnimCurve* mCurves[3] = {nullptr, nullptr, nullptr};
};

RotationCurves& Curves()
{
    static RotationCurves curves;
    return curves;
}

void ResampleRotationCurves(benchmark::State& state)
{
    // Y up to Z up moves axes, so XYZ rotations are resampled; back again keeps the values bounded.
    const ZozConversionMatrix there(ZozAxisSystem::VomadiYUp, ZozAxisSystem::VomadiZUp);
    const ZozConversionMatrix back(ZozAxisSystem::VomadiZUp, ZozAxisSystem::VomadiYUp);
    bool forth = true;
    for (auto _ : state) {
        (forth ? there : back).ConvertXYZRotationAnimCurveNode(*Curves().mCurveNode);
        forth = !forth;
    }
    state.SetItemsProcessed(state.iterations() * 3 * kKeys);
}
BENCHMARK(ResampleRotationCurves)->Unit(benchmark::kMillisecond);

// Yardstick: the three curves evaluated at their key times.
void EvaluateRotationCurves(benchmark::State& state)
{
    RotationCurves& curves = Curves();
    std::vector<ZozTime> times;
    for (int k = 0; k < curves.mCurves[0]->KeyGetCount(); ++k)
        times.push_back(curves.mCurves[0]->KeyGetTime(k));
    for (auto _ : state) {
        float sum = 0.0f;
        for (const ZozTime& time : times)
            for (ZozAnimCurve* curve : curves.mCurves)
                sum += curve->Evaluate(time);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 3 * kKeys);
}
BENCHMARK(EvaluateRotationCurves)->Unit(benchmark::kMillisecond);

} // namespace
