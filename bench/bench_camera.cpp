// The camera's evaluation at 10,000 frames of an animated camera node aimed at an animated target, against the
// yardstick: the two nodes' global transforms at those frames, in the same run. And the box test over 1,000,000
// boxes against a plain loop of its 16 MultNormalize calls.

#include <benchmark/benchmark.h>

#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevalclassic.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

constexpr int kCameraFrames = 10000;
constexpr int64_t kCameraFrameTicks = ZozTime::sTicksPerSecond / 30;
constexpr int kCameraBoxes = 1000000;

// Puts a two-key curve on one channel of the property, running from the first value at frame 0 to
// the second at frame 10,000. The benchmarks sample frames 0 to 9,999, so they stay between the
// keys.
void CameraBenchCurve(ZozAnimLayer* layer, ZozProperty& property, unsigned channel, float from, float to)
{
    // A second call for the same property finds the node made by the first, so the camera's X and
    // Y curves share one curve node.
    ZozAnimCurveNode* node = property.GetCurveNode(layer, false);
    if (!node)
        node = layer->CreateCurveNode(property);
    ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
    curve->KeyModifyBegin();
    // KeyAdd returns the index of the new key, which KeySetValue then fills.
    curve->KeySetValue(curve->KeyAdd(ZozTime(0)), from);
    curve->KeySetValue(curve->KeyAdd(ZozTime(kCameraFrames * kCameraFrameTicks)), to);
    curve->KeyModifyEnd();
}

struct CameraBenchScene
{
    ZozCamera* mCamera = nullptr;
    ZozNode* mNode = nullptr;
    ZozNode* mTarget = nullptr;
};

// Builds the scene on the first call and returns the same one afterwards, so the evaluation
// benchmark and its yardstick measure the same nodes and curves. The manager is declared first
// because the lambda creates the scene in it.
CameraBenchScene& SharedCameraScene()
{
    static ZozManager* sManager = ZozManager::Create();
    static CameraBenchScene sScene = [] {
        CameraBenchScene s;
        ZozScene* scene = ZozScene::Create(sManager, "bench");
        ZozAnimStack* stack = ZozAnimStack::Create(scene, "take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "base");
        // The curves are put on a layer of this stack, so it is made current before anything is
        // evaluated.
        scene->SetCurrentAnimationStack(stack);
        scene->SetAnimationEvaluator(ZozAnimEvalClassic::Create(scene, "classic"));
        s.mNode = ZozNode::Create(scene, "camera");
        s.mTarget = ZozNode::Create(scene, "target");
        scene->GetRootNode()->AddChild(s.mNode);
        scene->GetRootNode()->AddChild(s.mTarget);
        s.mCamera = ZozCamera::Create(scene, "cameraAttr");
        s.mNode->SetNodeAttribute(s.mCamera);
        // This ties the look-at point to the second node, so evaluating the camera involves both
        // animated nodes, the same two the yardstick evaluates.
        s.mNode->SetTarget(s.mTarget);
        CameraBenchCurve(layer, s.mNode->LclTranslation, 0, -100.0f, 100.0f);
        CameraBenchCurve(layer, s.mNode->LclTranslation, 1, 20.0f, 40.0f);
        CameraBenchCurve(layer, s.mTarget->LclTranslation, 2, -50.0f, 50.0f);
        return s;
    }();
    return sScene;
}

void CameraEvaluation(benchmark::State& state)
{
    CameraBenchScene& s = SharedCameraScene();
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kCameraFrames; ++f) {
            const ZozTime time(f * kCameraFrameTicks);
            const ZozVector4 position = s.mCamera->EvaluatePosition(time);
            const ZozVector4 lookAt = s.mCamera->EvaluateLookAtPosition(time);
            // The up direction takes the position and look-at point just computed for the same
            // time, so the three calls form a chain. Adding components to the sum keeps the
            // results in use.
            sum += s.mCamera->EvaluateUpDirection(position, lookAt, time)[1] + lookAt[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCameraFrames);
}
BENCHMARK(CameraEvaluation)->Unit(benchmark::kMillisecond);

void CameraYardstickTwoGlobals(benchmark::State& state)
{
    CameraBenchScene& s = SharedCameraScene();
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kCameraFrames; ++f) {
            const ZozTime time(f * kCameraFrameTicks);
            // Takes one moving translation value from each node: the camera's Y and the target's
            // Z, both driven by curves.
            sum += s.mNode->EvaluateGlobalTransform(time).Get(3, 1);
            sum += s.mTarget->EvaluateGlobalTransform(time).Get(3, 2);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCameraFrames);
}
BENCHMARK(CameraYardstickTwoGlobals)->Unit(benchmark::kMillisecond);

// Boxes around the camera's view, a third of them outside it.
const std::vector<ZozVector4>& SharedBoxes()
{
    static const std::vector<ZozVector4> sCorners = [] {
        std::vector<ZozVector4> corners;
        // Reserving all 8,000,000 corners up front avoids reallocating and copying while the list
        // grows.
        corners.reserve(size_t(kCameraBoxes) * 8);
        // A fixed seed gives the same boxes in each run, so timings can be compared.
        unsigned seed = 12345;
        auto next = [&seed] {
            // The unsigned arithmetic wraps modulo 2^32 by definition. Dropping the low 8 bits
            // leaves 24, and dividing by 2^24 gives a value from 0 up to but not including 1.
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        for (int b = 0; b < kCameraBoxes; ++b) {
            // Separate declarators are evaluated in order, so x, y and z take successive random
            // values. Passing the three next() calls as function arguments would leave their order
            // open. x runs from 20 to 3020, y and z from -1500 to 1500.
            const double x = 20.0 + next() * 3000.0, y = (next() - 0.5) * 3000.0, z = (next() - 0.5) * 3000.0;
            // The bits of i choose the corner: i = 5 is binary 101, which adds 10 to x and z and
            // leaves y alone. The eight corners of a box lie next to each other, which the
            // &corners[b * 8] lookups depend on.
            for (int i = 0; i < 8; ++i)
                corners.emplace_back(x + (i & 1 ? 10 : 0), y + (i & 2 ? 10 : 0), z + (i & 4 ? 10 : 0), 1.0);
        }
        return corners;
    }();
    return sCorners;
}

struct BoxMatrices
{
    ZozMatrix mToScreen;
    ZozMatrix mToCamera;
};

// Both box benchmarks get their matrices here, so they project with identical numbers. They call
// it before their timed loops, which keeps the matrix setup out of the measurement.
BoxMatrices SharedMatrices()
{
    CameraBenchScene& s = SharedCameraScene();
    ZozAMatrix view;
    view.SetT(ZozVector4(0, 0, 0));
    return {s.mCamera->ComputeWorldToScreen(640, 480, view), ZozMatrix(view)};
}

void CameraBoxInView(benchmark::State& state)
{
    CameraBenchScene& s = SharedCameraScene();
    const std::vector<ZozVector4>& corners = SharedBoxes();
    const BoxMatrices m = SharedMatrices();
    for (auto _ : state) {
        int seen = 0;
        for (int b = 0; b < kCameraBoxes; ++b)
            seen += s.mCamera->IsBoundingBoxInView(m.mToScreen, m.mToCamera, &corners[size_t(b) * 8]);
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * kCameraBoxes);
}
BENCHMARK(CameraBoxInView)->Unit(benchmark::kMillisecond);

void CameraYardstickSixteenProjections(benchmark::State& state)
{
    const std::vector<ZozVector4>& corners = SharedBoxes();
    const BoxMatrices m = SharedMatrices();
    for (auto _ : state) {
        double sum = 0.0;
        for (int b = 0; b < kCameraBoxes; ++b) {
            const ZozVector4* box = &corners[size_t(b) * 8];
            // Eight corners through the camera matrix and eight through the screen matrix make the
            // 16 projections. There is no comparison and no early exit, so the cost per box is
            // constant.
            for (int i = 0; i < 8; ++i)
                sum += m.mToCamera.MultNormalize(box[i])[0];
            for (int i = 0; i < 8; ++i)
                sum += m.mToScreen.MultNormalize(box[i])[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCameraBoxes);
}
BENCHMARK(CameraYardstickSixteenProjections)->Unit(benchmark::kMillisecond);

} // namespace
