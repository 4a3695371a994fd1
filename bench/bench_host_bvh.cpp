// The builder's BVH export of a 60-joint chain, every joint keyed in translation and in rotation about all three
// axes (100 cubic keys a channel), at 750 and 3,000 frames, beside a yardstick in the same run: the same curves
// evaluated at the same times and their values formatted with 3 decimals in a plain loop into a buffer written
// to the same file. The writer is within reach when the ratio stays under 1.5 and its time grows linearly in the
// frame count. Standard output is discarded while the writer prints its lines.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "host_api/bvhwriter.h"
#include "host_api/cloneanimator.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zoznode.h"

namespace {

using namespace zudavi;

constexpr int kBvhJoints = 60;
constexpr int kBvhKeys = 100;
constexpr double kBvhFrameTime = 1.0 / 30.0;

// Standard output to /dev/null for the lifetime of the guard.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        mSaved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(mSaved, 1);
        close(mSaved);
    }

private:
    int mSaved = -1;
};

struct BvhBenchScene
{
    CloneAnimator* mBuilder = nullptr;
    std::vector<ZozNode*> mJoints;
    std::string mPath = "/tmp/bench_host_bvh_" + std::to_string(getpid()) + ".bvh";

    BvhBenchScene()
    {
        QuietStdout quiet;
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        std::string skeleton = "Skeleton";
        unsigned long long parent = CloneAnimator_SetNode(mBuilder, 0, skeleton.data(), nullptr, 0, -1);
        // The span of the keys covers the longest run: 3,000 frames are 100 s.
        const double spanMs = 100000.0;
        for (int j = 0; j < kBvhJoints; ++j) {
            std::string name = "Joint" + std::to_string(j);
            parent = CloneAnimator_SetNode(mBuilder, parent, name.data(), nullptr, j + 1, 2);
            mJoints.push_back(mBuilder->FindNode(parent));
            CloneAnimator_AddKeyBegin(mBuilder, parent, kBvhKeys, kBvhKeys, 0);
            for (int k = 0; k < kBvhKeys; ++k) {
                double a = 0.37 * k + 0.11 * j;
                double t[3] = {std::sin(a), 10.0 + std::cos(a), 0.5 * std::sin(2.0 * a)};
                double axis[3] = {std::sin(a + 1.0), std::cos(0.7 * a), 0.6};
                double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
                double half = 0.5 * std::sin(1.3 * a) + 0.1;
                double q[4] = {axis[0] / length * std::sin(half), axis[1] / length * std::sin(half),
                               axis[2] / length * std::sin(half), std::cos(half)};
                CloneAnimator_AddKey(mBuilder, parent, spanMs * k / (kBvhKeys - 1), t, q, nullptr, 0, true, true, false,
                                     false);
            }
            CloneAnimator_AddKeyEnd(mBuilder, parent);
        }
        // The first export converts the scene; the timed ones find it converted.
        ExportBVH(mBuilder, "Skeleton", kBvhFrameTime, 0.0, 1.0, mPath.c_str(), -1, 1.0);
    }
    ~BvhBenchScene()
    {
        QuietStdout quiet;
        CloneAnimator_Destroy(mBuilder);
        std::remove(mPath.c_str());
    }
};

BvhBenchScene& BenchScene()
{
    static BvhBenchScene scene;
    return scene;
}

void BM_HostBvhExport(benchmark::State& state)
{
    BvhBenchScene& scene = BenchScene();
    const int frames = int(state.range(0));
    for (auto _ : state) {
        QuietStdout quiet;
        int result =
            ExportBVHFrames(scene.mBuilder, "Skeleton", kBvhFrameTime, 0.0, frames, scene.mPath.c_str(), -1, 1.0);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_HostBvhExport)->Arg(750)->Arg(3000)->Unit(benchmark::kMillisecond);

// The yardstick: the six curves of every joint evaluated at each frame time and formatted, one line a frame.
void BM_HostBvhYardstick(benchmark::State& state)
{
    BvhBenchScene& scene = BenchScene();
    const int frames = int(state.range(0));
    for (auto _ : state) {
        std::vector<ZozAnimCurve*> curves;
        for (ZozNode* node : scene.mJoints) {
            for (int c = 0; c < 3; ++c)
                curves.push_back(node->LclTranslation.GetCurve(
                    scene.mBuilder->GetLayer(), node->LclTranslation.GetNameAsCStr(), CloneAnimator::CHANNEL_NAMES[c]));
            for (int c = 0; c < 3; ++c)
                curves.push_back(node->LclRotation.GetCurve(
                    scene.mBuilder->GetLayer(), node->LclRotation.GetNameAsCStr(), CloneAnimator::CHANNEL_NAMES[c]));
        }
        std::string buffer;
        std::FILE* file = std::fopen(scene.mPath.c_str(), "wb");
        ZozTime step;
        step.SetSecondDouble(kBvhFrameTime);
        ZozTime time;
        char text[64];
        for (int f = 0; f < frames; ++f) {
            for (ZozAnimCurve* curve : curves) {
                double value = curve ? double(curve->Evaluate(time)) : 0.0;
                auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 3).ptr;
                buffer.append(text, size_t(end - text));
                buffer += '\t';
            }
            buffer += '\n';
            if (buffer.size() >= (1u << 16)) {
                std::fwrite(buffer.data(), 1, buffer.size(), file);
                buffer.clear();
            }
            time += step;
        }
        std::fwrite(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_HostBvhYardstick)->Arg(750)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
