// The classic evaluator over a 1,000-node hierarchy with translation, rotation and scaling animated on every
// node, 100 frames, against the yardstick: a plain loop over the same curves composing SetTRS with the parent's
// matrix (no layers, limits, pivots or cache).

#include <benchmark/benchmark.h>

#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevalclassic.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// With four children per node, 1,000 nodes fill six levels: 1, 4, 16, 64 and 256 nodes, then the
// remaining 659.
constexpr int kEvalNodes = 1000;
constexpr int kEvalFrames = 100;
// Integer ticks per frame at 30 frames a second. The last key of each curve sits at frame 100 and
// the loops stop at frame 99, so all sampled times lie between the two keys.
constexpr int64_t kEvalFrameTicks = ZozTime::sTicksPerSecond / 30;

// The vectors run in parallel: node i has its parent's index in mParents[i], with -1 for a child
// of the scene root, and its curves at 3 * i to 3 * i + 2 in mCurves.
struct EvalBenchScene
{
    ZozScene* mScene = nullptr;
    ZozAnimEvalClassic* mEvaluator = nullptr;
    std::vector<ZozNode*> mNodes;
    std::vector<int> mParents;
    // Per node: translation x, rotation z, scaling x.
    std::vector<ZozAnimCurve*> mCurves;
};

ZozAnimCurve* EvalBenchCurve(ZozAnimLayer* layer, ZozProperty& property, unsigned channel, float from, float to)
{
    // A curve node already on this layer is reused. A null result means the property has none
    // there yet, so one is created.
    ZozAnimCurveNode* node = property.GetCurveNode(layer, false);
    if (!node)
        node = layer->CreateCurveNode(property);
    ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
    curve->KeyModifyBegin();
    // KeyAdd returns the index of the new key, which the following KeySetValue needs.
    int first = curve->KeyAdd(ZozTime(0));
    curve->KeySetValue(first, from);
    int last = curve->KeyAdd(ZozTime(kEvalFrames * kEvalFrameTicks));
    curve->KeySetValue(last, to);
    curve->KeyModifyEnd();
    return curve;
}

EvalBenchScene& SharedEvalScene()
{
    // Initialised before sScene, whose lambda creates the scene under this manager. Both
    // benchmarks call this function ahead of their timed loops, so the build is not measured.
    static ZozManager* sManager = ZozManager::Create();
    static EvalBenchScene sScene = [] {
        EvalBenchScene s;
        s.mScene = ZozScene::Create(sManager, "bench");
        ZozAnimStack* stack = ZozAnimStack::Create(s.mScene, "take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "base");
        s.mScene->SetCurrentAnimationStack(stack);
        s.mEvaluator = ZozAnimEvalClassic::Create(s.mScene, "classic");
        s.mScene->SetAnimationEvaluator(s.mEvaluator);
        for (int i = 0; i < kEvalNodes; ++i) {
            ZozNode* node = ZozNode::Create(s.mScene, "n");
            // Four children per node: a wide tree a few levels deep.
            int parent = i == 0 ? -1 : (i - 1) / 4;
            (parent < 0 ? s.mScene->GetRootNode() : s.mNodes[parent])->AddChild(node);
            // Appended in index order, and (i - 1) / 4 is below i for each i > 0, so a parent is
            // already stored when its child looks it up: node 5 finds node 1.
            s.mNodes.push_back(node);
            s.mParents.push_back(parent);
            // The three pushes must keep this order, because the naive loop finds curves by
            // offset. The end value varies with the index: node 8 moves from 0 to 1, while node 7
            // stays at 0.
            s.mCurves.push_back(EvalBenchCurve(layer, node->LclTranslation, 0, 0.0f, float(i % 7)));
            s.mCurves.push_back(EvalBenchCurve(layer, node->LclRotation, 2, 0.0f, 45.0f));
            s.mCurves.push_back(EvalBenchCurve(layer, node->LclScaling, 0, 1.0f, 1.5f));
        }
        return s;
    }();
    return sScene;
}

void ClassicEvaluatorHierarchy(benchmark::State& state)
{
    EvalBenchScene& s = SharedEvalScene();
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kEvalFrames; ++f) {
            ZozTime time(f * kEvalFrameTicks);
            for (ZozNode* node : s.mNodes)
                sum += s.mEvaluator->GetNodeGlobalTransform(node, time).GetT()[0];
        }
        // Keeps the summed translations observable, so the compiler cannot drop the evaluations.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvalNodes * kEvalFrames);
}
BENCHMARK(ClassicEvaluatorHierarchy)->Unit(benchmark::kMillisecond);

void NaiveCurveLoopHierarchy(benchmark::State& state)
{
    EvalBenchScene& s = SharedEvalScene();
    std::vector<ZozAMatrix> globals(kEvalNodes);
    // One hint per curve, handed to Evaluate by address and kept across frames and iterations.
    std::vector<int> hints(s.mCurves.size(), 0);
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kEvalFrames; ++f) {
            ZozTime time(f * kEvalFrameTicks);
            for (int i = 0; i < kEvalNodes; ++i) {
                // Node 2 reads curves 6, 7 and 8.
                double t = s.mCurves[3 * i]->Evaluate(time, &hints[3 * i]);
                double r = s.mCurves[3 * i + 1]->Evaluate(time, &hints[3 * i + 1]);
                double sc = s.mCurves[3 * i + 2]->Evaluate(time, &hints[3 * i + 2]);
                ZozAMatrix local;
                local.SetTRS(ZozVector4(t, 0, 0), ZozVector4(0, 0, r), ZozVector4(sc, 1, 1));
                // Parents have smaller indices than their children, so globals[parent] already
                // holds this frame's matrix when it is multiplied.
                globals[i] = s.mParents[i] < 0 ? local : globals[s.mParents[i]] * local;
                sum += globals[i].GetT()[0];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvalNodes * kEvalFrames);
}
BENCHMARK(NaiveCurveLoopHierarchy)->Unit(benchmark::kMillisecond);

} // namespace
