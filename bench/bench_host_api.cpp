// The C interface's copy layer into host buffers, each beside a yardstick in the same run: one million
// vectors, UV pairs, animation keys and transform triples copied into their host layouts against memcpy of the
// same output bytes (32, 16, 13 and 24 bytes an item). The layer is within reach when each ratio stays under 2.
// The node handle's untimed local matrix over a thousand nodes stands beside the engine's own evaluation with
// a 128-byte memcpy: what the handle, the barrier and the copy add.
//
// The scene builder beside the same kind of yardstick: its binary export of a converted 100-bone, 1000-frame
// skeleton against the ZOZ 7 writer alone on that same scene (within 1.5x), and its key pushing through the C
// functions against the same keys set straight on the engine's curves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "host_api/cloneanimator.h"
#include "host_api/exposenode.h"
#include "host_api/exposescene.h"
#include "host_api/hostbuffers.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

const bool gsHostBenchWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);

constexpr int kItems = 1 << 20;

std::vector<zudavi::ZozVector4> Vectors()
{
    std::vector<zudavi::ZozVector4> items(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        items[size_t(i)] = zudavi::ZozVector4(i * 0.5, i * 0.25, -i * 1.0, 1.0);
    return items;
}

std::vector<zudavi::ZozVector2> UVs()
{
    std::vector<zudavi::ZozVector2> items(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        items[size_t(i)] = zudavi::ZozVector2((i % 1024) / 1024.0, (i / 1024) / 1024.0);
    return items;
}

std::vector<HostKey> Keys()
{
    std::vector<HostKey> keys(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        keys[size_t(i)] = HostKey{int64_t(i) * 141120 * 33 - 7, float(i % 360), (i % 3 == 0) ? 2 : 8};
    return keys;
}

void SetItems(benchmark::State& state, size_t bytesPerItem)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    state.SetBytesProcessed(int64_t(state.iterations()) * kItems * int64_t(bytesPerItem));
}

void BM_CopyVectors(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 4);
    for (auto _ : state) {
        HostCopyVectors(out.data(), items.data(), kItems);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 32);
}

void BM_MemcpyVectors(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 4);
    for (auto _ : state) {
        std::memcpy(out.data(), items.data(), size_t(kItems) * 32);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 32);
}

void BM_CopyUVs(benchmark::State& state)
{
    std::vector<zudavi::ZozVector2> items = UVs();
    std::vector<double> out(size_t(kItems) * 2);
    for (auto _ : state) {
        HostCopyUVs(out.data(), items.data(), kItems);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 16);
}

void BM_MemcpyUVs(benchmark::State& state)
{
    std::vector<zudavi::ZozVector2> items = UVs();
    std::vector<double> out(size_t(kItems) * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), items.data(), size_t(kItems) * 16);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 16);
}

void BM_CopyKeys(benchmark::State& state)
{
    std::vector<HostKey> keys = Keys();
    std::vector<long long> times(static_cast<size_t>(kItems));
    std::vector<float> values(static_cast<size_t>(kItems));
    std::vector<signed char> interpolations(static_cast<size_t>(kItems));
    for (auto _ : state) {
        HostCopyKeys(times.data(), values.data(), interpolations.data(), keys.data(), kItems);
        benchmark::DoNotOptimize(times.data());
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(interpolations.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 13);
}

// The same 13 output bytes a key, moved by memcpy into the same three arrays.
void BM_MemcpyKeys(benchmark::State& state)
{
    std::vector<long long> timeSource(static_cast<size_t>(kItems), 5);
    std::vector<float> valueSource(static_cast<size_t>(kItems), 1.0f);
    std::vector<signed char> interpolationSource(static_cast<size_t>(kItems), 8);
    std::vector<long long> times(static_cast<size_t>(kItems));
    std::vector<float> values(static_cast<size_t>(kItems));
    std::vector<signed char> interpolations(static_cast<size_t>(kItems));
    for (auto _ : state) {
        std::memcpy(times.data(), timeSource.data(), size_t(kItems) * sizeof(long long));
        std::memcpy(values.data(), valueSource.data(), size_t(kItems) * sizeof(float));
        std::memcpy(interpolations.data(), interpolationSource.data(), size_t(kItems));
        benchmark::DoNotOptimize(times.data());
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(interpolations.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 13);
}

constexpr int kSkeletonBones = 100;
constexpr int kSkeletonFrames = 1000;
constexpr double kBenchPi = 3.14159265358979323846;

// Standard output goes to /dev/null while a builder prints its progress lines.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int mSaved = -1;
};

void SkeletonQuaternion(int bone, int frame, double* q)
{
    double half = (bone + 1) * frame * kBenchPi / 720.0;
    double axis[3] = {std::sin(bone * 0.7), std::cos(bone * 0.3), 0.5};
    double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (int c = 0; c < 3; ++c)
        q[c] = axis[c] / length * std::sin(half);
    q[3] = std::cos(half);
}

// The bones of a chain, declared with their rest transforms.
std::vector<unsigned long long> SkeletonBones(CloneAnimator* builder)
{
    std::vector<unsigned long long> ids;
    unsigned long long parent = 0;
    for (int b = 0; b < kSkeletonBones; ++b) {
        std::string name = "Bone" + std::to_string(b);
        parent = CloneAnimator_SetNode(builder, parent, name.data(), nullptr, b, b == 0 ? 0 : 2);
        double t[3] = {0.0, b == 0 ? 0.0 : 10.0, 0.0};
        double q[4] = {0.0, 0.0, 0.0, 1.0};
        double s[3] = {1.0, 1.0, 1.0};
        CloneAnimator_SetNodeTransform(builder, parent, t, q, s);
        ids.push_back(parent);
    }
    return ids;
}

// A rotation key a frame on every bone and a translation key a frame on the first, through the C functions.
void SkeletonPushKeys(CloneAnimator* builder, const std::vector<unsigned long long>& ids)
{
    for (int b = 0; b < kSkeletonBones; ++b) {
        CloneAnimator_AddKeyBegin(builder, ids[size_t(b)], b == 0 ? kSkeletonFrames : 0, kSkeletonFrames, 0);
        for (int f = 0; f < kSkeletonFrames; ++f) {
            double q[4];
            SkeletonQuaternion(b, f, q);
            double t[3] = {f * 0.5, 90.0, -f * 0.25};
            CloneAnimator_AddKey(builder, ids[size_t(b)], f * 1000.0 / 30.0, t, q, nullptr, 2, b == 0, true, false,
                                 false);
        }
        CloneAnimator_AddKeyEnd(builder, ids[size_t(b)]);
    }
}

int64_t SkeletonKeyCount()
{
    return int64_t(kSkeletonBones + 1) * kSkeletonFrames * 3;
}

std::string BenchPath(const char* name)
{
    return std::string("/tmp/tolvane_bench_") + std::to_string(getpid()) + "_" + name;
}

// One builder for both export benchmarks, converted by a first export so that every timed export writes the
// same right-handed scene.
CloneAnimator* ConvertedSkeleton()
{
    static CloneAnimator* sBuilder = [] {
        QuietStdout quiet;
        CloneAnimator* builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        SkeletonPushKeys(builder, SkeletonBones(builder));
        std::string path = BenchPath("warm.zoz");
        char version[] = "ZOZ202000";
        CloneAnimator_Export(builder, 0, path.data(), version, false, false, false, 0, false);
        std::remove(path.c_str());
        return builder;
    }();
    return sBuilder;
}

void BM_BuilderExport(benchmark::State& state)
{
    CloneAnimator* builder = ConvertedSkeleton();
    std::string path = BenchPath("builder.zoz");
    char version[] = "ZOZ202000";
    bool written = true;
    {
        QuietStdout quiet;
        for (auto _ : state)
            written &= CloneAnimator_Export(builder, 0, path.data(), version, false, false, false, 0, false);
    }
    std::remove(path.c_str());
    if (!written)
        state.SkipWithError("export failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * SkeletonKeyCount());
}

// The yardstick: the exporter and the ZOZ 7 binary writer on the same scene, with no builder around them.
void BM_Zoz7WriterAlone(benchmark::State& state)
{
    CloneAnimator* builder = ConvertedSkeleton();
    zudavi::ZozManager* manager = builder->GetManager();
    std::string path = BenchPath("writer.zoz");
    bool written = true;
    for (auto _ : state) {
        zudavi::ZozExporter* exporter = zudavi::ZozExporter::Create(manager, "");
        written &= exporter->Initialize(path.c_str(), 0, manager->GetIOSettings());
        exporter->SetFileExportVersion(zudavi::ZozString("ZOZ202000"));
        written &= exporter->Export(builder->GetScene(), false);
        exporter->Destroy();
    }
    std::remove(path.c_str());
    if (!written)
        state.SkipWithError("export failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * SkeletonKeyCount());
}

void BM_BuilderPushKeys(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CloneAnimator* builder = nullptr;
        std::vector<unsigned long long> ids;
        {
            QuietStdout quiet;
            builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
            ids = SkeletonBones(builder);
        }
        state.ResumeTiming();
        SkeletonPushKeys(builder, ids);
        state.PauseTiming();
        {
            QuietStdout quiet;
            CloneAnimator_Destroy(builder);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SkeletonKeyCount());
}

// The same keys, Euler angles computed beforehand, set straight on the curves of the same kind of scene.
void BM_CurvesPushKeys(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CloneAnimator* builder = nullptr;
        std::vector<unsigned long long> ids;
        {
            QuietStdout quiet;
            builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
            ids = SkeletonBones(builder);
        }
        std::vector<zudavi::ZozVector4> angles(size_t(kSkeletonBones) * kSkeletonFrames);
        for (int b = 0; b < kSkeletonBones; ++b) {
            for (int f = 0; f < kSkeletonFrames; ++f) {
                double q[4];
                SkeletonQuaternion(b, f, q);
                CloneAnimator::QuaternionToEuler(angles[size_t(b) * kSkeletonFrames + size_t(f)], q);
            }
        }
        state.ResumeTiming();
        for (int b = 0; b < kSkeletonBones; ++b) {
            zudavi::ZozNode* node = builder->FindNode(ids[size_t(b)]);
            zudavi::ZozProperty* properties[2] = {&node->LclRotation, &node->LclTranslation};
            for (int p = 0; p < (b == 0 ? 2 : 1); ++p) {
                for (int c = 0; c < 3; ++c) {
                    zudavi::ZozAnimCurve* curve = properties[p]->GetCurve(
                        builder->GetLayer(), properties[p]->GetNameAsCStr(), CloneAnimator::CHANNEL_NAMES[c], true);
                    curve->ResizeKeyBuffer(kSkeletonFrames);
                    curve->KeyModifyBegin();
                    for (int f = 0; f < kSkeletonFrames; ++f) {
                        zudavi::ZozTime time;
                        time.SetSecondDouble(f / 30.0);
                        double value = p == 0 ? angles[size_t(b) * kSkeletonFrames + size_t(f)][c] : f * 0.5;
                        curve->KeySet(curve->KeyAdd(time), time, float(value));
                    }
                    curve->KeyModifyEnd();
                }
            }
        }
        state.PauseTiming();
        {
            QuietStdout quiet;
            CloneAnimator_Destroy(builder);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SkeletonKeyCount());
}

BENCHMARK(BM_CopyVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyUVs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyUVs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuilderExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoz7WriterAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderPushKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvesPushKeys)->Unit(benchmark::kMillisecond);

void BM_CopyXYZ(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 3);
    for (auto _ : state) {
        HostCopyXYZ(out.data(), items.data(), kItems);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 24);
}

void BM_MemcpyXYZ(benchmark::State& state)
{
    std::vector<double> source(size_t(kItems) * 3, 0.5);
    std::vector<double> out(size_t(kItems) * 3);
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), size_t(kItems) * 24);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 24);
}

constexpr int kHostBenchNodes = 1000;

// A scene of kHostBenchNodes nodes under the root, each with its own translation and rotation, held by a scene
// handle with one node handle per node.
struct HostBenchNodeScene
{
    HostBenchNodeScene()
    {
        zudavi::ZozManager* manager = zudavi::ZozManager::Create();
        zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Bench");
        mHandle = new ExposeScene(scene, false, manager);
        for (int i = 0; i < kHostBenchNodes; ++i) {
            zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, "Bone");
            node->LclTranslation.Set(zudavi::ZozDouble3(i, 2.0 * i, 1.0));
            node->LclRotation.Set(zudavi::ZozDouble3(i % 90, 10.0, 0.0));
            scene->GetRootNode()->AddChild(node);
            mNodes.push_back(node);
            mHandles.push_back(new ExposeNode(mHandle, node));
        }
    }
    ~HostBenchNodeScene() { ExposeScene_Destroy(mHandle); }

    ExposeScene* mHandle = nullptr;
    std::vector<zudavi::ZozNode*> mNodes;
    std::vector<ExposeNode*> mHandles;
};

void BM_NodeHandleLocalMatrices(benchmark::State& state)
{
    HostBenchNodeScene bench;
    std::vector<double> out(size_t(kHostBenchNodes) * 16);
    for (auto _ : state) {
        for (int i = 0; i < kHostBenchNodes; ++i)
            ExposeNode_EvaluateLocalTransform(bench.mHandles[size_t(i)], out.data() + 16 * i);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHostBenchNodes);
}

void BM_EngineLocalMatrices(benchmark::State& state)
{
    HostBenchNodeScene bench;
    std::vector<double> out(size_t(kHostBenchNodes) * 16);
    const zudavi::ZozTime untimed(zudavi::ZozTime::sInfinite);
    for (auto _ : state) {
        for (int i = 0; i < kHostBenchNodes; ++i) {
            const zudavi::ZozAMatrix& local = bench.mNodes[size_t(i)]->EvaluateLocalTransform(untimed);
            std::memcpy(out.data() + 16 * i, static_cast<const double*>(local), 128);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHostBenchNodes);
}

BENCHMARK(BM_CopyXYZ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyXYZ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeHandleLocalMatrices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineLocalMatrices)->Unit(benchmark::kMicrosecond);

} // namespace
