// The humanoid rig animator beside a yardstick in the same run: ApplyAnimations of N samples spread over the 21
// bones (six keys each: rotation and translation X, Y, Z) against KeyAdd of the same keys at the same times on
// the same curves, fetched beforehand, in a plain loop. Within 1.5x, and O(N): N and 4N samples.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "host_api/animator.h"
#include "host_api/humanoid.h"
#include "tests/host_api/rig_template.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// 10 ms apart per bone, the bones in turn: the order a sensor suit delivers them in.
std::vector<sensorData> RigSamples(int count)
{
    std::vector<sensorData> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float f = float(i);
        samples[size_t(i)] = {0,
                              0,
                              uint8_t(i % Humanoid::kBoneCount),
                              uint32_t(i / Humanoid::kBoneCount * 10),
                              f * 0.001f,
                              -f * 0.002f,
                              f * 0.003f,
                              1.0f,
                              f * 0.5f,
                              1.0f,
                              -f};
    }
    return samples;
}

// A scene holding the rig, its humanoid and a one-clip animator, made untimed for each iteration.
struct RigBench
{
    RigBench()
    {
        manager = ZozManager::Create();
        scene = ZozScene::Create(manager, "Bench");
        humanoid.SetRootNode(rig_test::BuildRig(scene, rig_test::RigShape::eFull)[0]);
        // The animator's line would land between the benchmark's rows.
        std::fflush(stdout);
        int saved = dup(STDOUT_FILENO);
        int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
        animator = std::make_unique<Animator>(scene, &humanoid, 1);
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        layer = scene->mRootProperty.GetSrcObject<ZozAnimStack>(0)->GetMember<ZozAnimLayer>(0);
    }
    ~RigBench() { manager->Destroy(); }

    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    Humanoid humanoid;
    std::unique_ptr<Animator> animator;
    ZozAnimLayer* layer = nullptr;
};

void BM_RigApplyAnimations(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<sensorData> samples = RigSamples(count);
    std::vector<sensorData*> pointers;
    for (sensorData& sample : samples)
        pointers.push_back(&sample);
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<RigBench>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench->animator->ApplyAnimations(0, pointers.data(), count));
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetComplexityN(count);
}

void BM_RigKeyAddYardstick(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<sensorData> samples = RigSamples(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<RigBench>();
        // The curves ApplyAnimations would find, six per bone, fetched before the clock runs.
        static const char* const axes[3] = {"X", "Y", "Z"};
        std::vector<ZozAnimCurve*> curves(static_cast<size_t>(Humanoid::kBoneCount) * 6);
        for (int b = 0; b < Humanoid::kBoneCount; ++b) {
            ZozNode* bone = bench->humanoid.GetBone(b);
            for (int c = 0; c < 3; ++c) {
                curves[size_t(b) * 6 + size_t(c)] =
                    bone->LclRotation.GetCurve(bench->layer, bone->LclRotation.GetNameAsCStr(), axes[c], true);
                curves[size_t(b) * 6 + 3 + size_t(c)] =
                    bone->LclTranslation.GetCurve(bench->layer, bone->LclTranslation.GetNameAsCStr(), axes[c], true);
            }
        }
        state.ResumeTiming();
        for (const sensorData& sample : samples) {
            ZozTime time;
            time.SetSecondDouble(sample.Time / 1000.0);
            const float values[6] = {sample.rotationX, sample.rotationY, sample.rotationZ,
                                     sample.positionX, sample.positionY, sample.positionZ};
            ZozAnimCurve* const* bone = &curves[size_t(sample.nodeType) * 6];
            for (int c = 0; c < 6; ++c) {
                ZozAnimCurveKey key;
                key.Set(time, values[c]);
                bone[c]->KeyAdd(time, key);
            }
        }
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetComplexityN(count);
}

} // namespace

BENCHMARK(BM_RigApplyAnimations)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RigKeyAddYardstick)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();
