// The C interface's copy layer into host buffers, each beside a yardstick in the same run: one million
// vectors, UV pairs, animation keys and transform triples copied into their host layouts against memcpy of the
// same output bytes (32, 16, 13 and 24 bytes an item). The layer is within reach when each ratio stays under 2.
// The node handle's untimed local matrix over a thousand nodes stands beside the engine's own evaluation with
// a 128-byte memcpy: what the handle, the barrier and the copy add.
//
// The scene builder beside the same kind of yardstick: its binary export of a converted 100-bone, 1000-frame
// skeleton against the ZOZ 7 writer alone on that same scene (within 1.5x), and its key pushing through the C
// functions against the same keys set straight on the engine's curves.
//
// The mesh and layer wrappers on a mesh of a million points and a million quads (normals by polygon vertex, a
// UV set, colours by point, a 64-cluster skin): each whole copy against memcpy of the same output bytes (within
// 2x); and the host's whole-scene walk through the C functions over N = 100 and 4N loaded meshes of 10,000
// quads (nodes, names, transforms; each mesh's counts, geometry, normals, UV sets, colours, smoothing,
// materials, skins and clusters) against the same walk straight on the engine into the same buffers (within
// 1.5x, and linear in the mesh count). Standard output is discarded while the wrappers print.
//
// The animation, material and blend-shape wrappers: a million keys copied out of a curve, and a million-point
// target shape's points and normals, each against memcpy of the same output bytes (within 2x); and the host's
// walk of every stack and layer, every node's nine curves of 100 keys over 1000 nodes, 100 Phong materials with
// their 17 channels, textures and names, and 20 blend-shape channels of 10,000-point targets, through the C
// functions against the same walk on the engine into the same buffers (within 1.5x), at scale 1 and 4.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_host_fixture.h"
#include "host_api/cloneanimator.h"
#include "host_api/exposeanimationcurve.h"
#include "host_api/exposegeometryelementuv.h"
#include "host_api/exposelayer.h"
#include "host_api/exposemesh.h"
#include "host_api/exposenode.h"
#include "host_api/exposescene.h"
#include "host_api/exposeshape.h"
#include "host_api/hostbuffers.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// This initialiser runs during static initialisation, before main and so before the benchmarks
// allocate. Blocks under the mmap threshold come from the heap, and the trim threshold decides how
// much free heap is handed back, so the two settings together let repeated large buffers reuse
// pages already touched instead of paying page faults inside a timed loop. mallopt returns zero on
// failure, so the second setting is requested only if the first was accepted, and the flag is true
// only if both were.
const bool gsHostBenchWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);

// This is 1,048,576 rather than a round million. One output buffer is then exactly 32 MiB for
// vectors, 16 MiB for UVs, 13 MiB for keys and 24 MiB for triples, and UVs() fills a complete 1024
// by 1024 grid.
constexpr int kItems = 1 << 20;

// Values are built from the index, so a copy that shifts or swaps components gives visibly
// different numbers: item 4 is (2, 1, -4, 1). The factors are exact in binary, so no rounding
// enters.
std::vector<zudavi::ZozVector4> Vectors()
{
    // The static_cast is needed. Written as size_t(kItems), the whole line would parse as the
    // declaration of a function taking a size_t parameter named kItems. Declarations such as
    // out(size_t(kItems) * 4) contain an operator, so they cannot be misread and can use the short
    // form.
    std::vector<zudavi::ZozVector4> items(static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        items[size_t(i)] = zudavi::ZozVector4(i * 0.5, i * 0.25, -i * 1.0, 1.0);
    return items;
}

// The index is split into a column, i % 1024, and a row, i / 1024. Item 1025 is therefore (1/1024,
// 1/1024), and the last item is (1023/1024, 1023/1024), so both coordinates stay below 1.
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

// Call this after the timing loop, because state.iterations() counts finished iterations.
// bytesPerItem is the size of the output and not of the source, so both halves of a pair report
// their rate on the same base even where the wrapper reads a wider source item.
void SetItems(benchmark::State& state, size_t bytesPerItem)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    state.SetBytesProcessed(int64_t(state.iterations()) * kItems * int64_t(bytesPerItem));
}

// The source and destination are built before the loop, so only the copy is timed. The vector
// constructor has already written to the output pages, which keeps first-touch page faults out of
// the first iteration.
void BM_CopyVectors(benchmark::State& state)
{
    std::vector<zudavi::ZozVector4> items = Vectors();
    std::vector<double> out(size_t(kItems) * 4);
    for (auto _ : state) {
        HostCopyVectors(out.data(), items.data(), kItems);
        // DoNotOptimize lets the buffer's address escape, and ClobberMemory makes the compiler
        // assume that memory is read at that point. Without the pair it could drop a copy whose
        // result is never used, or merge the copies of several iterations. The other loops use the
        // same barrier.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetItems(state, 32);
}

// The byte count relies on ZozVector4 being four doubles with no padding. If that type changed
// size, this copy would no longer move the same data as HostCopyVectors, and the ratio between the
// two would lose its meaning.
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

// Two doubles are written for an item, so the output buffer holds 2 * kItems doubles and the rate
// is reported on 16 bytes an item.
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

// As with the vectors, a flat copy matches the wrapper's output only because ZozVector2 is two
// packed doubles, 16 bytes.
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

// The source is an array of HostKey records and the output is three separate arrays, so this copy
// has to split records as well as move bytes. A key writes 8 bytes of time, 4 of value and 1 of
// interpolation, which gives the 13 used for the rate.
void BM_CopyKeys(benchmark::State& state)
{
    std::vector<HostKey> keys = Keys();
    std::vector<long long> times(static_cast<size_t>(kItems));
    std::vector<float> values(static_cast<size_t>(kItems));
    std::vector<signed char> interpolations(static_cast<size_t>(kItems));
    for (auto _ : state) {
        HostCopyKeys(times.data(), values.data(), interpolations.data(), keys.data(), kItems);
        // The three destinations are separate allocations, so each address has to escape on its
        // own. Leaving one out could let the compiler treat the writes to that array as dead.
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
    // The sources are already split into three arrays and hold one constant each. The cost of
    // memcpy does not depend on the values, so nothing is gained by filling them from Keys().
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

// Both skeleton paths, through the builder and straight on the curves, take their sizes from these
// two constants, as does SkeletonKeyCount. Changing them keeps the pair comparable but changes the
// absolute times.
constexpr int kSkeletonBones = 100;
constexpr int kSkeletonFrames = 1000;
constexpr double kBenchPi = 3.14159265358979323846;

// This writes a unit quaternion in the order x, y, z, w. The rotation axis depends on the bone
// alone and the angle grows linearly with the frame, so a bone spins steadily about a fixed axis
// and frame 0 is the identity for every bone.
void SkeletonQuaternion(int bone, int frame, double* q)
{
    // This is half the rotation angle, as a quaternion needs. The full angle is (bone + 1) * frame
    // / 2 degrees: bone 0 at frame 90 gives a half angle of pi / 8 and so a turn of 45 degrees.
    // Later bones pass many full turns over the thousand frames.
    double half = (bone + 1) * frame * kBenchPi / 720.0;
    // The constant third component keeps the length at 0.5 or more for any bone, so the division
    // below cannot be by zero.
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
    // The id returned for one bone becomes the parent passed for the next, which is what makes a
    // chain. The ids are collected in bone order, so ids[b] belongs to bone b, and
    // SkeletonPushKeys and BM_CurvesPushKeys both index them that way.
    for (int b = 0; b < kSkeletonBones; ++b) {
        std::string name = "Bone" + std::to_string(b);
        parent = CloneAnimator_SetNode(builder, parent, name.data(), nullptr, b, b == 0 ? 0 : 2);
        // Bone 0 rests at the origin and the others are given an offset of 10 along the second
        // axis, with the identity rotation and unit scale. No two neighbouring bones of the chain
        // therefore have the same rest position.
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
        // The counts announced here have to agree with what the inner loop adds: a thousand
        // translation keys for the first bone and none for the others, a thousand rotation keys
        // for every bone, and no scale keys. Begin, the keys and End form one bracket per bone.
        CloneAnimator_AddKeyBegin(builder, ids[size_t(b)], b == 0 ? kSkeletonFrames : 0, kSkeletonFrames, 0);
        for (int f = 0; f < kSkeletonFrames; ++f) {
            double q[4];
            SkeletonQuaternion(b, f, q);
            // The translation is computed and passed for every bone, but the b == 0 flag in the
            // call below decides whether it is keyed. For frame 4 it is (2, 90, -1). Times go in
            // as milliseconds at 30 frames a second, so frame 30 falls at 1000.
            double t[3] = {f * 0.5, 90.0, -f * 0.25};
            CloneAnimator_AddKey(builder, ids[size_t(b)], f * 1000.0 / 30.0, t, q, nullptr, 2, b == 0, true, false,
                                 false);
        }
        CloneAnimator_AddKeyEnd(builder, ids[size_t(b)]);
    }
}

// This counts single curve keys, not calls. The 100 rotation tracks and the first bone's
// translation track make 101, each with 1000 frames on three curves, or 303,000 keys. The export
// and push benchmarks share this number, so their item rates can be compared.
int64_t SkeletonKeyCount()
{
    return int64_t(kSkeletonBones + 1) * kSkeletonFrames * 3;
}

// The process id keeps two runs on one machine from writing over each other's files. Within a
// process the same name gives the same path, so benchmarks pass different names and remove the
// file when they finish.
std::string BenchPath(const char* name)
{
    return std::string("/tmp/tolvane_bench_") + std::to_string(getpid()) + "_" + name;
}

// One builder for both export benchmarks, converted by a first export so that every timed export writes the
// same right-handed scene.
CloneAnimator* ConvertedSkeleton()
{
    // The lambda runs once, on the first call, and the builder is then kept for the rest of the
    // process. Callers fetch it before their timing loop, so neither the building nor the first
    // export is charged to a measurement. Its file exists only for its side effect on the scene
    // and is removed at once.
    static CloneAnimator* sBuilder = [] {
        bench_host::QuietStdout quiet;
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

// This times the builder's whole export call, writing over the same file in each iteration. It has
// to use ConvertedSkeleton, as BM_Zoz7WriterAlone does, because the ratio between them means
// something only if both write the same scene.
void BM_BuilderExport(benchmark::State& state)
{
    CloneAnimator* builder = ConvertedSkeleton();
    std::string path = BenchPath("builder.zoz");
    char version[] = "ZOZ202000";
    // The flag is combined with &= so that one failed export anywhere in the run marks the
    // benchmark as failed, even if later ones succeed. It is tested after the loop to keep the
    // error handling out of the timing.
    bool written = true;
    {
        // The redirection covers the loop from outside, so opening and restoring standard output
        // is not timed. The block ends it before the result is handled.
        bench_host::QuietStdout quiet;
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
    // The scene comes from the shared builder, but from here on the builder serves only to reach
    // the manager and the scene. Fetching it first also guarantees that the converting export has
    // happened, whichever of the two export benchmarks runs first or alone.
    CloneAnimator* builder = ConvertedSkeleton();
    zudavi::ZozManager* manager = builder->GetManager();
    std::string path = BenchPath("writer.zoz");
    bool written = true;
    for (auto _ : state) {
        // An exporter is created and destroyed in each iteration, so its setup counts as part of
        // the yardstick. The order is fixed: initialise with the path and the manager's settings,
        // choose the version, export, then destroy.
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

// A new builder is made for each iteration, because pushing keys into curves that already hold
// them would be different work. Only SkeletonPushKeys runs with the clock on. That includes
// computing the quaternions, which the curve yardstick does beforehand.
void BM_BuilderPushKeys(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CloneAnimator* builder = nullptr;
        std::vector<unsigned long long> ids;
        {
            // The block limits the redirection to the setup, so that it has ended before the timer
            // starts again.
            bench_host::QuietStdout quiet;
            builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
            ids = SkeletonBones(builder);
        }
        state.ResumeTiming();
        SkeletonPushKeys(builder, ids);
        state.PauseTiming();
        {
            bench_host::QuietStdout quiet;
            CloneAnimator_Destroy(builder);
        }
        // The timer has to be running when the loop asks for its next iteration, since the library
        // stops it itself at the end. Leaving the clock paused here would break that pairing.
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
            bench_host::QuietStdout quiet;
            builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
            ids = SkeletonBones(builder);
        }
        // One flat table holds the Euler angles, with the angle of bone b at frame f in entry b *
        // 1000 + f, so bone 2 at frame 5 is entry 2005. It is filled while the timer is paused,
        // which leaves only curve work in the timed part.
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
            // Rotation is placed first so that the loop bound below can pick the tracks: bones
            // after the first stop at one property, rotation, while bone 0 goes on to translation.
            // This gives the same 101 tracks as SkeletonPushKeys.
            zudavi::ZozProperty* properties[2] = {&node->LclRotation, &node->LclTranslation};
            for (int p = 0; p < (b == 0 ? 2 : 1); ++p) {
                for (int c = 0; c < 3; ++c) {
                    // The last argument asks for the curve to be created if the property has none
                    // on this layer. The scene is new in every iteration, so this creation is part
                    // of what is timed.
                    zudavi::ZozAnimCurve* curve = properties[p]->GetCurve(
                        builder->GetLayer(), properties[p]->GetNameAsCStr(), CloneAnimator::CHANNEL_NAMES[c], true);
                    // The number of keys is known, so the buffer is sized once instead of growing
                    // during the loop. The modify calls bracket the whole batch of additions and
                    // have to stay paired.
                    curve->ResizeKeyBuffer(kSkeletonFrames);
                    curve->KeyModifyBegin();
                    for (int f = 0; f < kSkeletonFrames; ++f) {
                        zudavi::ZozTime time;
                        time.SetSecondDouble(f / 30.0);
                        // Rotation reads the component from the table. Translation uses f * 0.5 on
                        // all three channels, so the values differ from the builder's second and
                        // third components, but the number of keys and their times are the same.
                        double value = p == 0 ? angles[size_t(b) * kSkeletonFrames + size_t(f)][c] : f * 0.5;
                        // KeyAdd returns the index of the key at that time, and KeySet then fills
                        // that entry, so the nested call depends on the addition happening first.
                        // The value is narrowed to float, the type the curve takes.
                        curve->KeySet(curve->KeyAdd(time), time, float(value));
                    }
                    curve->KeyModifyEnd();
                }
            }
        }
        state.PauseTiming();
        {
            bench_host::QuietStdout quiet;
            CloneAnimator_Destroy(builder);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SkeletonKeyCount());
}

// Registration order is also the default running order, so a wrapper and its yardstick stand next
// to each other and run under similar machine conditions. The plain copies report in microseconds
// and the skeleton benchmarks in milliseconds.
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

// The source items are 32 bytes apart and the output triples 24, so the wrapper has to skip the
// fourth component and one flat copy could not do the job. Item 4 puts 2, 1 and -4 into out[12] to
// out[14].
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

// The source is already packed as triples, so this is the least that moving 24 bytes an item can
// cost. The extra 8 bytes an item that the wrapper steps over are left out.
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

// A node writes sixteen doubles, so the output is 128,000 bytes. It is small compared with the
// copy benchmarks, and evaluation, not memory traffic, is what shows in the times.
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
            // Positions and the first rotation angle vary with the index, so the nodes do not all
            // share one matrix. Node 100 has translation (100, 200, 1) and rotation (10, 10, 0).
            node->LclTranslation.Set(zudavi::ZozDouble3(i, 2.0 * i, 1.0));
            node->LclRotation.Set(zudavi::ZozDouble3(i % 90, 10.0, 0.0));
            scene->GetRootNode()->AddChild(node);
            // The two vectors are filled together, so entry i of each refers to the same node. The
            // engine benchmark reads mNodes and the handle benchmark mHandles, and both therefore
            // visit the same nodes in the same order.
            mNodes.push_back(node);
            mHandles.push_back(new ExposeNode(mHandle, node));
        }
    }
    // The struct destroys only the scene handle and deletes nothing else itself. The pointers in
    // mNodes and mHandles must not be used after this.
    ~HostBenchNodeScene() { ExposeScene_Destroy(mHandle); }

    ExposeScene* mHandle = nullptr;
    std::vector<zudavi::ZozNode*> mNodes;
    std::vector<ExposeNode*> mHandles;
};

// The matrices go straight into one contiguous array, sixteen doubles a node, with node i starting
// at 16 * i. The scene is local to the function, so the engine benchmark builds its own equal one.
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
    // The infinite time is passed to mean no particular time, which gives the engine the same
    // untimed question as the handle function. It is made once, outside the loop.
    const zudavi::ZozTime untimed(zudavi::ZozTime::sInfinite);
    for (auto _ : state) {
        for (int i = 0; i < kHostBenchNodes; ++i) {
            // The result is held by reference and copied out before the next node is evaluated, so
            // the code does not depend on how long the engine keeps that matrix. The cast reads it
            // as its sixteen doubles, hence 128 bytes.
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

// ---- Mesh and layer wrappers ---------------------------------------------------------------------------------

namespace mesh_bench {

using namespace zudavi;
typedef ZozLayerElement E;

// A grid of side x side quads over (side + 1)^2 points, built in bulk; layer 0 gets normals (by polygon vertex,
// direct, when perCorner, else by point), a UV set by point (index to direct when perCorner), colours by point,
// smoothing and materials by polygon; the skin has clusters clusters, point i in cluster i % clusters.
ZozMesh* GridMesh(ZozScene* scene, ZozNode* node, int side, bool perCorner, int clusters)
{
    ZozMesh* mesh = ZozMesh::Create(scene, "Grid");
    node->SetNodeAttribute(mesh);
    // A row of n quads has n + 1 points, and every index calculation below uses this as its
    // stride. Side 1000 gives 1,002,001 points and 1,000,000 quads, while side 100 gives 10,201
    // points and 10,000 quads.
    const int row = side + 1;
    const int points = row * row;
    const int quads = side * side;
    mesh->InitControlPoints(points);
    // The pointer is taken after the points are allocated and is written directly, without a call
    // per point. Column and row give the first two coordinates, and the third cycles through seven
    // small heights so that the grid is not completely flat.
    ZozVector4* positions = mesh->GetControlPoints();
    for (int i = 0; i < points; ++i)
        positions[i] = ZozVector4(i % row, i / row, 0.001 * (i % 7), 1.0);
    // Both append calls reserve their entries in one step and return a pointer to the new ones.
    // The mesh is new, so the corners start at offset 0, which the polygon records below take for
    // granted. The corners pointer is read again for the UV indices, so no more polygon vertices
    // may be appended in between.
    int* corners = mesh->AppendPolygonVertices(4 * quads);
    ZozMesh::PolygonDef* polygons = mesh->AppendPolygons(quads);
    for (int q = 0; q < quads; ++q) {
        // The corners go around the quad and not across it. With side 100 the stride is 101, so
        // quad 205 has x = 5, y = 2 and first = 207, and its corners are 207, 208, 309 and 308.
        const int x = q % side, y = q / side, first = y * row + x;
        corners[4 * q] = first;
        corners[4 * q + 1] = first + 1;
        corners[4 * q + 2] = first + row + 1;
        corners[4 * q + 3] = first + row;
        // The record names the polygon's first entry in the corner array and its size. Since all
        // polygons are quads, the offset is just 4 * q.
        polygons[q] = ZozMesh::PolygonDef{4 * q, 4, -1};
    }
    // The elements below are stored on layer 0, so it has to exist before GetLayer(0) is used.
    if (mesh->GetLayerCount() == 0)
        mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    auto* normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(E::eNormal));
    normals->SetMappingMode(perCorner ? E::eByPolygonVertex : E::eByControlPoint);
    // The array length has to follow the mapping mode: four normals a quad when mapped by corner,
    // or one per point. For the big mesh that is 4,000,000 entries against 1,002,001.
    const int normalCount = perCorner ? 4 * quads : points;
    normals->GetDirectArray().Resize(normalCount);
    for (int i = 0; i < normalCount; ++i)
        normals->GetDirectArray().SetAt(i, ZozVector4(0.0, 0.001 * (i % 5), 1.0, 1.0));
    auto* uvs = static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(E::eTextureDiffuse, true));
    uvs->SetName("map1");
    uvs->SetMappingMode(perCorner ? E::eByPolygonVertex : E::eByControlPoint);
    uvs->SetReferenceMode(perCorner ? E::eIndexToDirect : E::eDirect);
    uvs->GetDirectArray().Resize(points);
    // Column and row are divided by side and not by the stride, so the last point of a row reaches
    // exactly 1. With side 100, point 207 is in column 5 of row 2 and gets (0.05, 0.02).
    for (int i = 0; i < points; ++i)
        uvs->GetDirectArray().SetAt(i, ZozVector2(double(i % row) / side, double(i / row) / side));
    if (perCorner) {
        // UV i belongs to point i, so the corner array can serve unchanged as the index array.
        // Seams are absent, because corners that share a point also share its UV.
        uvs->GetIndexArray().Resize(4 * quads);
        for (int i = 0; i < 4 * quads; ++i)
            uvs->GetIndexArray().SetAt(i, corners[i]);
    }
    auto* colors = static_cast<ZozLayerElementVertexColor*>(layer->CreateLayerElementOfType(E::eVertexColor));
    colors->SetMappingMode(E::eByControlPoint);
    colors->GetDirectArray().Resize(points);
    for (int i = 0; i < points; ++i)
        colors->GetDirectArray().SetAt(i, ZozColor((i % 3) / 2.0, 0.5, 1.0, 1.0));
    auto* smoothing = static_cast<ZozLayerElementSmoothing*>(layer->CreateLayerElementOfType(E::eSmoothing));
    smoothing->SetMappingMode(E::eByPolygon);
    smoothing->GetDirectArray().Resize(quads);
    for (int q = 0; q < quads; ++q)
        smoothing->GetDirectArray().SetAt(q, 1 + q % 3);
    // The order of these two calls matters, because the per-polygon indices below refer to
    // positions in the node's material list: even quads take 0, Red, and odd quads 1, Blue.
    node->AddMaterial(ZozSurfaceLambert::Create(scene, "Red"));
    node->AddMaterial(ZozSurfaceLambert::Create(scene, "Blue"));
    auto* materials = static_cast<ZozLayerElementMaterial*>(layer->CreateLayerElementOfType(E::eMaterial));
    materials->SetMappingMode(E::eByPolygon);
    materials->SetReferenceMode(E::eIndexToDirect);
    materials->GetIndexArray().Resize(quads);
    for (int q = 0; q < quads; ++q)
        materials->GetIndexArray().SetAt(q, q % 2);
    ZozSkin* skin = ZozSkin::Create(scene, "Skin");
    mesh->AddDeformer(skin);
    // Stepping by the number of clusters splits the points so that every point falls in exactly
    // one cluster with weight 1. Four clusters over 10,201 points gives 2,551 points to cluster 0
    // and 2,550 to the other three.
    for (int c = 0; c < clusters; ++c) {
        ZozNode* bone = ZozNode::Create(scene, "Bone");
        // The bones hang directly under the root, so a walk over the root's children meets them
        // beside the mesh nodes. A scene of 100 meshes with four clusters each has 500 such
        // children, of which 400 carry no mesh.
        scene->GetRootNode()->AddChild(bone);
        ZozCluster* cluster = ZozCluster::Create(scene, "Cluster");
        cluster->SetLinkMode(ZozCluster::eNormalize);
        for (int i = c; i < points; i += clusters)
            cluster->AddControlPointIndex(i, 1.0);
        cluster->SetLink(bone);
        skin->AddCluster(cluster);
    }
    return mesh;
}

// The million-quad mesh with its handles, made once.
struct BigMesh
{
    BigMesh()
    {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Bench");
        handle = new ExposeScene(scene, false, manager);
        ZozNode* node = ZozNode::Create(scene, "Big");
        scene->GetRootNode()->AddChild(node);
        engine = GridMesh(scene, node, 1000, true, 64);
        mesh = new ExposeMesh(handle, engine);
        // The redirection starts only here, because the two handle requests below go through the
        // printing wrappers. It lasts until the constructor returns.
        bench_host::QuietStdout quiet;
        uvs = ExposeMesh_GetGeometryElementUV(mesh, 0);
        layer = ExposeMesh_GetLayerAt(mesh, 0);
    }
    // The mesh is built at the first call and shared by the benchmarks that follow. They call this
    // before their loops, so building it is never timed. They must not change the mesh, or later
    // measurements would run on different data.
    static BigMesh& Get()
    {
        static BigMesh sMesh;
        return sMesh;
    }
    ExposeScene* handle = nullptr;
    ZozMesh* engine = nullptr;
    ExposeMesh* mesh = nullptr;
    ExposeGeometryElementUV* uvs = nullptr;
    ExposeLayer* layer = nullptr;
};

// This is the byte-only form of SetItems, for copies whose output is made up of several arrays of
// different lengths. The caller adds up the bytes of one iteration.
void SetBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// One iteration writes 1,002,001 points of 32 bytes, a million polygon sizes and four million
// corner indices of 4 bytes, or 52,064,032 bytes. The counts come from the same C functions a host
// would use to size its buffers, and they are read outside the loop.
void BM_MeshCopyInformation(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    const int points = ExposeMesh_GetNumberOfControlPoints(big.mesh);
    const int polygons = ExposeMesh_GetNumberOfPolygons(big.mesh);
    const int vertices = ExposeMesh_GetNumberOfPolygonsVertices(big.mesh);
    std::vector<double> p(size_t(points) * 4);
    std::vector<int> sizes(static_cast<size_t>(polygons)), v(static_cast<size_t>(vertices));
    for (auto _ : state) {
        ExposeMesh_CopyMeshInformationToBuffers(big.mesh, p.data(), sizes.data(), v.data());
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, size_t(points) * 32 + size_t(polygons + vertices) * 4);
}

void BM_MeshMemcpyInformation(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    const int points = big.engine->GetControlPointsCount();
    const int polygons = big.engine->GetPolygonCount();
    const int vertices = big.engine->GetPolygonVertexCount();
    std::vector<double> p(size_t(points) * 4);
    std::vector<int> sizes(static_cast<size_t>(polygons)), v(static_cast<size_t>(vertices));
    // The engine keeps polygon sizes inside its polygon records, so there is no plain array of
    // sizes to copy from. A separate array of fours stands for it, which is right because GridMesh
    // makes only quads.
    std::vector<int> sizeSource(static_cast<size_t>(polygons), 4);
    for (auto _ : state) {
        std::memcpy(p.data(), big.engine->GetControlPoints(), size_t(points) * 32);
        std::memcpy(sizes.data(), sizeSource.data(), size_t(polygons) * 4);
        std::memcpy(v.data(), big.engine->GetPolygonVertices(), size_t(vertices) * 4);
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, size_t(points) * 32 + size_t(polygons + vertices) * 4);
}

// The count is in normals and the buffer in doubles, hence the factor of 4: four million normals
// take 128,000,000 bytes. No index buffer is passed, as the mesh stores a normal for each corner
// directly.
void BM_MeshCopyNormals(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    std::vector<double> normals(size_t(ExposeMesh_GetNumberOfNormals(big.mesh)) * 4);
    for (auto _ : state) {
        ExposeMesh_CopyNormalsToBuffer(big.mesh, normals.data(), nullptr);
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, normals.size() * 8);
}

void BM_MeshMemcpyNormals(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    ZozLayerElementArrayTemplate<ZozVector4>& direct = big.engine->GetElementNormal(0)->GetDirectArray();
    std::vector<double> normals(size_t(direct.GetCount()) * 4);
    // The address is taken once and reused, which holds as long as nothing resizes the array
    // during the loop. The yardstick then times memory movement and nothing else.
    const void* source = direct.GetDataPtr();
    for (auto _ : state) {
        std::memcpy(normals.data(), source, normals.size() * 8);
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, normals.size() * 8);
}

// Both output arrays are sized from the element's own lengths. That is 1,002,001 UVs of 16 bytes
// and four million indices of 4 bytes, together 32,032,016 bytes an iteration.
void BM_UVSetCopyToBuffer(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    std::vector<double> direct(size_t(ExposeGeometryElementUV_GetDirectArrayLength(big.uvs)) * 2);
    std::vector<int> indices(static_cast<size_t>(ExposeGeometryElementUV_GetIndexArrayLength(big.uvs)));
    for (auto _ : state) {
        ExposeGeometryElementUV_CopyToBuffer(big.uvs, direct.data(), indices.data());
        benchmark::DoNotOptimize(direct.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, direct.size() * 8 + indices.size() * 4);
}

void BM_UVSetMemcpy(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    // The element is reached through the handle and not looked up again on the mesh, so both
    // benchmarks are certain to copy the same UV set.
    ZozLayerElementUV* element = big.uvs->GetZozElement();
    std::vector<double> direct(size_t(element->GetDirectArray().GetCount()) * 2);
    std::vector<int> indices(static_cast<size_t>(element->GetIndexArray().GetCount()));
    const void* directSource = element->GetDirectArray().GetDataPtr();
    const void* indexSource = element->GetIndexArray().GetDataPtr();
    for (auto _ : state) {
        std::memcpy(direct.data(), directSource, direct.size() * 8);
        std::memcpy(indices.data(), indexSource, indices.size() * 4);
        benchmark::DoNotOptimize(direct.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, direct.size() * 8 + indices.size() * 4);
}

void BM_LayerVertexColorChannels(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    // The channel count is already a number of doubles and not of colours, so it sizes the buffer
    // without a factor. The yardstick below starts from the number of colours and has to multiply
    // by 4.
    std::vector<double> colors(static_cast<size_t>(ExposeLayer_GetNumberOfVertexColorChannels(big.layer)));
    for (auto _ : state) {
        ExposeLayer_GetVertexColorChannels(big.layer, colors.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, colors.size() * 8);
}

void BM_LayerColorsMemcpy(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    ZozLayerElementArrayTemplate<ZozColor>& direct = big.engine->GetLayer(0)->GetVertexColors()->GetDirectArray();
    std::vector<double> colors(size_t(direct.GetCount()) * 4);
    const void* source = direct.GetDataPtr();
    for (auto _ : state) {
        std::memcpy(colors.data(), source, colors.size() * 8);
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, colors.size() * 8);
}

void BM_SkinCopyClusterWeights(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    const int clusters = ExposeMesh_GetNumberOfClusters(big.mesh, 0);
    std::vector<std::vector<int>> indices(static_cast<size_t>(clusters));
    std::vector<std::vector<double>> weights(static_cast<size_t>(clusters));
    size_t bytes = 0;
    // The buffers for each cluster are sized before the timing, since clusters can differ in
    // length: 1,002,001 points over 64 clusters leave 17 clusters with one extra weight. A weight
    // costs 12 bytes, an int index and a double.
    for (int c = 0; c < clusters; ++c) {
        const size_t count = size_t(ExposeMesh_GetNumberOfWeights(big.mesh, 0, c));
        indices[size_t(c)].resize(count);
        weights[size_t(c)].resize(count);
        bytes += count * 12;
    }
    for (auto _ : state) {
        for (int c = 0; c < clusters; ++c)
            ExposeMesh_CopyClusterWeights(big.mesh, 0, c, indices[size_t(c)].data(), weights[size_t(c)].data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

void BM_SkinWeightsMemcpy(benchmark::State& state)
{
    BigMesh& big = BigMesh::Get();
    // Asking for the deformer by type is what makes the static_cast valid. It would not be checked
    // otherwise.
    ZozSkin* skin = static_cast<ZozSkin*>(big.engine->GetDeformer(0, ZozDeformer::eSkin));
    const int clusters = skin->GetClusterCount();
    std::vector<std::vector<int>> indices(static_cast<size_t>(clusters));
    std::vector<std::vector<double>> weights(static_cast<size_t>(clusters));
    size_t bytes = 0;
    for (int c = 0; c < clusters; ++c) {
        const size_t count = size_t(skin->GetCluster(c)->GetControlPointIndicesCount());
        indices[size_t(c)].resize(count);
        weights[size_t(c)].resize(count);
        bytes += count * 12;
    }
    for (auto _ : state) {
        // The cluster lookup stays inside the timed loop, so the yardstick also makes 64 small
        // pairs of copies and not one large one.
        for (int c = 0; c < clusters; ++c) {
            ZozCluster* cluster = skin->GetCluster(c);
            std::memcpy(indices[size_t(c)].data(), cluster->GetControlPointIndices(), indices[size_t(c)].size() * 4);
            std::memcpy(weights[size_t(c)].data(), cluster->GetControlPointWeights(), weights[size_t(c)].size() * 8);
        }
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

BENCHMARK(BM_MeshCopyInformation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshMemcpyInformation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshCopyNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshMemcpyNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UVSetCopyToBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UVSetMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerVertexColorChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerColorsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinCopyClusterWeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinWeightsMemcpy)->Unit(benchmark::kMillisecond);

// ---- The whole-scene walk --------------------------------------------------------------------------------------

constexpr int kWalkSide = 100; // 10,000 quads a mesh
// Each cluster adds a bone node under the root, so this also sets how many children without a mesh
// the walk has to visit.
constexpr int kWalkClusters = 4;

// The host's buffers, grown to the largest size asked and reused from mesh to mesh, as a host does.
struct WalkBuffers
{
    std::vector<char> name;
    // Sixteen doubles are enough for a full matrix and also for the three triples of a local
    // transform, so the same buffer takes both kinds of output and the later one overwrites the
    // earlier.
    std::vector<double> transform = std::vector<double>(16);
    std::vector<double> points, normals, uvs, colors, matrix = std::vector<double>(16), weights;
    std::vector<int> sizes, vertices, normalIndices, uvIndices, smoothing, materials, clusterIndices;
    // The extra element does two jobs: a name of length n has room for its terminator, and a count
    // of 0 still gives a pointer to real storage. Buffers never shrink, so entries past count can
    // be left from an earlier mesh. Growing may move the storage, so a returned pointer holds only
    // until the next call for the same buffer.
    template <typename T> static T* Sized(std::vector<T>& buffer, int count)
    {
        if (buffer.size() < size_t(count) + 1)
            buffer.resize(size_t(count) + 1);
        return buffer.data();
    }
};

// N nodes under the root, each with its own grid mesh, written by the ZOZ 7 writer and loaded by path.
ExposeScene* LoadedScene(int meshes)
{
    bench_host::QuietStdout quiet;
    const std::string path = BenchPath(("walk" + std::to_string(meshes) + ".zoz").c_str());
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    // Both pointers are set by this call. They belong to the scene that is written out, not to the
    // handle returned at the end.
    InitializeSdkObjects(manager, scene);
    for (int i = 0; i < meshes; ++i) {
        ZozNode* node = ZozNode::Create(scene, ("Mesh" + std::to_string(i)).c_str());
        node->LclTranslation.Set(ZozDouble3(i, 0.0, 0.0));
        scene->GetRootNode()->AddChild(node);
        // With perCorner false, normals and UVs are mapped by point and the UVs are direct, so the
        // index arrays stay unfilled. This differs from the big mesh, where both are mapped by
        // corner.
        GridMesh(scene, node, kWalkSide, false, kWalkClusters);
    }
    SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
    // The scene that was built is destroyed before the file is loaded, so the walk runs only on
    // what the reader produced. The file has to stay until the load returns and is then removed.
    DestroySdkObjects(manager, false);
    ExposeScene* handle = ExposeScene_LoadZozFromFile(path.c_str(), false);
    std::remove(path.c_str());
    return handle;
}

// A scene is loaded once for each mesh count and shared by the two walks, so they read the same
// data. A new map entry starts as null, which is what triggers the load, and writing through the
// reference stores the result in the map.
ExposeScene* WalkScene(int meshes)
{
    static std::map<int, ExposeScene*> sScenes;
    ExposeScene*& scene = sScenes[meshes];
    if (!scene)
        scene = LoadedScene(meshes);
    return scene;
}

// Both walks add results here that go into no buffer, such as name lengths and link modes, so that
// the calls producing them have a use. The value is not compared or reported.
int64_t gsWalkChecksum = 0;

// The pattern throughout is to ask for a count, grow the reused buffer to fit, then copy. No sizes
// are carried over from one mesh to the next, so meshes of different sizes can share the buffers.
void WalkMeshThroughC(ExposeMesh* mesh, WalkBuffers& b)
{
    const int points = ExposeMesh_GetNumberOfControlPoints(mesh);
    const int polygons = ExposeMesh_GetNumberOfPolygons(mesh);
    const int vertices = ExposeMesh_GetNumberOfPolygonsVertices(mesh);
    ExposeMesh_CopyMeshInformationToBuffers(mesh, WalkBuffers::Sized(b.points, 4 * points),
                                            WalkBuffers::Sized(b.sizes, polygons),
                                            WalkBuffers::Sized(b.vertices, vertices));
    const int normals = ExposeMesh_GetNumberOfNormals(mesh);
    const int references = ExposeMesh_GetNumberOfNormalReferences(mesh);
    // Normals and normal references are counted separately, because an indexed element can have
    // more references than normals. Without references the index buffer is still a valid pointer,
    // through the spare element in Sized.
    ExposeMesh_CopyNormalsToBuffer(mesh, WalkBuffers::Sized(b.normals, 4 * normals),
                                   WalkBuffers::Sized(b.normalIndices, references));
    const int uvSets = ExposeMesh_GetUvSetCount(mesh);
    for (int i = 0; i < uvSets; ++i) {
        ExposeGeometryElementUV* uvs = ExposeMesh_GetGeometryElementUV(mesh, i);
        const int direct = ExposeGeometryElementUV_GetDirectArrayLength(uvs);
        const int indices = ExposeGeometryElementUV_GetIndexArrayLength(uvs);
        ExposeGeometryElementUV_CopyToBuffer(uvs, WalkBuffers::Sized(b.uvs, 2 * direct),
                                             WalkBuffers::Sized(b.uvIndices, indices));
    }
    const int layers = ExposeMesh_GetLayerCount(mesh);
    for (int i = 0; i < layers; ++i) {
        ExposeLayer* layer = ExposeMesh_GetLayerAt(mesh, i);
        const int channels = ExposeLayer_GetNumberOfVertexColorChannels(layer);
        // A layer without colours reports no channels and is passed over.
        if (channels > 0)
            ExposeLayer_GetVertexColorChannels(layer, WalkBuffers::Sized(b.colors, channels));
    }
    if (ExposeMesh_HasSmoothingGroups(mesh)) {
        int* smoothing = WalkBuffers::Sized(b.smoothing, polygons);
        // Smoothing is read with one call per polygon, so 10,000 calls a mesh cross the C
        // interface here. The bulk copies above need only one call each.
        for (int p = 0; p < polygons; ++p)
            smoothing[p] = ExposeMesh_GetSmoothingGroupByPolygon(mesh, p);
    }
    const int materialElements = ExposeMesh_GetElementMaterialCount(mesh);
    for (int i = 0; i < materialElements; ++i) {
        // The index array is an opaque pointer to the host: it is only handed back to the same
        // mesh's count and lookup functions. The indices then come out one call at a time, like
        // the smoothing groups.
        void* indexArray = ExposeMesh_GetElementMaterialIndexArray(mesh, ExposeMesh_GetElementMaterial(mesh, i));
        const int count = ExposeMesh_GetElementMaterialIndicesCount(mesh, indexArray);
        int* materials = WalkBuffers::Sized(b.materials, count);
        for (int k = 0; k < count; ++k)
            materials[k] = ExposeMesh_GetElementMaterialIndexAt(mesh, indexArray, k);
    }
    const int skins = ExposeMesh_GetNumberOfSkinDerformers(mesh);
    for (int s = 0; s < skins; ++s) {
        const int clusters = ExposeMesh_GetNumberOfClusters(mesh, s);
        for (int c = 0; c < clusters; ++c) {
            ExposeNode* link = ExposeMesh_GetClusterLink(mesh, s, c);
            gsWalkChecksum += ExposeNode_GetLengthOfName(link) + ExposeMesh_GetClusterLinkMode(mesh, s, c);
            // Both matrices go to the same buffer and the second overwrites the first. Only the
            // cost of fetching them counts, and the engine walk does the same.
            ExposeMesh_GetClusterTransformMatrix(mesh, s, c, b.matrix.data());
            ExposeMesh_GetClusterTransformLinkMatrix(mesh, s, c, b.matrix.data());
            const int weights = ExposeMesh_GetNumberOfWeights(mesh, s, c);
            ExposeMesh_CopyClusterWeights(mesh, s, c, WalkBuffers::Sized(b.clusterIndices, weights),
                                          WalkBuffers::Sized(b.weights, weights));
        }
    }
}

// Only the root's direct children are visited, with no recursion, which suits scenes where meshes
// and bones all hang from the root. Nodes without a mesh still cost their name and two transforms.
void WalkThroughC(ExposeScene* scene, WalkBuffers& b)
{
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    const int children = ExposeNode_GetChildCount(root);
    for (int i = 0; i < children; ++i) {
        ExposeNode* node = ExposeNode_GetChildAtIndex(root, i);
        const int length = ExposeNode_GetLengthOfName(node);
        // The reported length leaves out the terminator, so the capacity passed is one more. Sized
        // provides exactly that extra element.
        ExposeNode_CopyNameToBuffer(node, WalkBuffers::Sized(b.name, length), length + 1);
        ExposeNode_CopyLocalTransformToBuffer(node, b.transform.data());
        ExposeNode_EvaluateGlobalTransform(node, b.transform.data());
        if (ExposeMesh* mesh = ExposeNode_GetMesh(node))
            WalkMeshThroughC(mesh, b);
    }
}

void CopyArrayOut(const ZozLayerElementArray& array, void* out, size_t itemBytes)
{
    // The const is cast away only to call the count and data accessors, and the array is not
    // changed. A maintainer should keep it that way, since callers pass arrays that belong to a
    // shared scene.
    ZozLayerElementArray& reading = const_cast<ZozLayerElementArray&>(array);
    const int count = reading.GetCount();
    // An empty array may have no data pointer, and passing null to memcpy is undefined even for
    // zero bytes, so nothing is copied then. The caller must supply room for count * itemBytes.
    if (count > 0)
        std::memcpy(out, reading.GetDataPtr(), size_t(count) * itemBytes);
}

void WalkMeshOnEngine(ZozMesh* mesh, WalkBuffers& b)
{
    const int points = mesh->GetControlPointsCount();
    const int polygons = mesh->GetPolygonCount();
    const int vertices = mesh->GetPolygonVertexCount();
    std::memcpy(WalkBuffers::Sized(b.points, 4 * points), mesh->GetControlPoints(), size_t(points) * 32);
    int* sizes = WalkBuffers::Sized(b.sizes, polygons);
    // The sizes sit inside the polygon records and are gathered one at a time. Points and corners
    // are contiguous and can be copied whole.
    for (int p = 0; p < polygons; ++p)
        sizes[p] = mesh->GetPolygonSize(p);
    std::memcpy(WalkBuffers::Sized(b.vertices, vertices), mesh->GetPolygonVertices(), size_t(vertices) * 4);
    if (ZozLayerElementNormal* normals = mesh->GetElementNormal(0)) {
        CopyArrayOut(normals->GetDirectArray(), WalkBuffers::Sized(b.normals, 4 * normals->GetDirectArray().GetCount()),
                     32);
        // The index array has meaning only when the reference mode is not direct, so it is skipped
        // otherwise.
        if (normals->GetReferenceMode() != E::eDirect)
            CopyArrayOut(normals->GetIndexArray(),
                         WalkBuffers::Sized(b.normalIndices, normals->GetIndexArray().GetCount()), 4);
    }
    for (int i = 0; i < mesh->GetLayerCount(); ++i) {
        ZozLayer* layer = mesh->GetLayer(i);
        // The engine stores UV sets by texture channel, so finding them means trying the whole
        // channel range on each layer and skipping the empty ones. The C walk gets the same sets
        // by a running number.
        for (int channel = E::sTypeTextureStartIndex; channel <= E::sTypeTextureEndIndex; ++channel) {
            ZozLayerElementUV* uvs = layer->GetUVs(E::EType(channel));
            if (!uvs)
                continue;
            CopyArrayOut(uvs->GetDirectArray(), WalkBuffers::Sized(b.uvs, 2 * uvs->GetDirectArray().GetCount()), 16);
            // This needs no test of the reference mode: a direct UV set has an empty index array,
            // and CopyArrayOut then does nothing.
            CopyArrayOut(uvs->GetIndexArray(), WalkBuffers::Sized(b.uvIndices, uvs->GetIndexArray().GetCount()), 4);
        }
        if (ZozLayerElementVertexColor* colors = layer->GetVertexColors())
            CopyArrayOut(colors->GetDirectArray(),
                         WalkBuffers::Sized(b.colors, 4 * colors->GetDirectArray().GetCount()), 32);
    }
    if (ZozLayerElementSmoothing* smoothing = mesh->GetElementSmoothing(0)) {
        int* out = WalkBuffers::Sized(b.smoothing, polygons);
        const ZozLayerElementArrayTemplate<int>& groups = smoothing->GetDirectArray();
        // Polygons beyond the end of the group array read as 0. If there were 8 stored groups for
        // 10 polygons, the last two entries would be 0 instead of an out-of-range read.
        for (int p = 0; p < polygons; ++p)
            out[p] = p < groups.GetCount() ? groups.GetAt(p) : 0;
    }
    for (int i = 0; i < mesh->GetElementMaterialCount(); ++i) {
        const ZozLayerElementArrayTemplate<int>& indices = mesh->GetElementMaterial(i)->GetIndexArray();
        const int count = indices.GetCount();
        int* out = WalkBuffers::Sized(b.materials, count);
        for (int k = 0; k < count; ++k)
            out[k] = indices.GetAt(k);
    }
    for (int s = 0; s < mesh->GetDeformerCount(ZozDeformer::eSkin); ++s) {
        ZozSkin* skin = static_cast<ZozSkin*>(mesh->GetDeformer(s, ZozDeformer::eSkin));
        for (int c = 0; c < skin->GetClusterCount(); ++c) {
            ZozCluster* cluster = skin->GetCluster(c);
            gsWalkChecksum += int64_t(std::strlen(cluster->GetLink()->GetName())) + int(cluster->GetLinkMode());
            // The matrix is scratch storage that both getters fill in turn. Each result is copied
            // out before the next call reuses it.
            ZozAMatrix matrix;
            HostCopyMatrix(b.matrix.data(), cluster->GetTransformMatrix(matrix));
            HostCopyMatrix(b.matrix.data(), cluster->GetTransformLinkMatrix(matrix));
            const int weights = cluster->GetControlPointIndicesCount();
            std::memcpy(WalkBuffers::Sized(b.clusterIndices, weights), cluster->GetControlPointIndices(),
                        size_t(weights) * 4);
            // Indices and weights are parallel arrays of the same length, so one count sizes both
            // copies.
            std::memcpy(WalkBuffers::Sized(b.weights, weights), cluster->GetControlPointWeights(), size_t(weights) * 8);
        }
    }
}

void WalkOnEngine(ZozScene* scene, WalkBuffers& b)
{
    ZozNode* root = scene->GetRootNode();
    const ZozTime untimed(ZozTime::sInfinite);
    for (int i = 0; i < root->GetChildCount(false); ++i) {
        ZozNode* node = root->GetChild(i);
        const size_t length = std::strlen(node->GetName());
        // The copy takes length + 1 bytes so that the terminator comes along, matching what the C
        // function writes.
        std::memcpy(WalkBuffers::Sized(b.name, int(length)), node->GetName(), length + 1);
        // Translation, rotation and scaling are gathered into three vectors so that one
        // HostCopyXYZ call writes them as nine doubles. The global matrix on the next line then
        // reuses the same buffer.
        const ZozVector4 parts[3] = {node->LclTranslation.Get(), node->LclRotation.Get(), node->LclScaling.Get()};
        HostCopyXYZ(b.transform.data(), parts, 3);
        HostCopyMatrix(b.transform.data(), node->EvaluateGlobalTransform(untimed));
        if (ZozMesh* mesh = node->GetMesh())
            WalkMeshOnEngine(mesh, b);
    }
}

void BM_SceneWalkThroughC(benchmark::State& state)
{
    const int meshes = int(state.range(0));
    ExposeScene* scene = WalkScene(meshes);
    // The buffers live outside the loop, so they grow during the first iteration and are reused
    // afterwards, which leaves allocation almost absent from the average.
    WalkBuffers buffers;
    {
        bench_host::QuietStdout quiet;
        for (auto _ : state) {
            WalkThroughC(scene, buffers);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * meshes);
    // The count is read after the loop, so it covers all the repeated walks. Comparing it with the
    // number of nodes shows whether walking again adds handles.
    state.counters["handles"] = double(scene->GetAllocatedNodeCount());
}

void BM_SceneWalkOnEngine(benchmark::State& state)
{
    const int meshes = int(state.range(0));
    ExposeScene* scene = WalkScene(meshes);
    WalkBuffers buffers;
    for (auto _ : state) {
        // The scene is taken out of the handle, so this walk reads the very objects that the C
        // walk reaches through its wrappers.
        WalkOnEngine(scene->GetScene(), buffers);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * meshes);
}

// The second size is four times the first. Since a mesh counts as one item, linear cost shows as
// an equal item rate at 100 and 400, and a falling rate means the cost per mesh grows with the
// scene.
BENCHMARK(BM_SceneWalkThroughC)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneWalkOnEngine)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace mesh_bench

// ---- Builder meshes, normals, UVs and skins --------------------------------------------------------------------

namespace builder_geometry_bench {

using namespace zudavi;

// A million quads over a million points (corners i, i + 1, i + 2, i + 3, wrapped), given as the host gives them.
constexpr int kBuilderQuads = 1 << 20;
constexpr int kBuilderPoints = 1 << 20;
// Normals and UVs are given per corner, so they are the largest inputs: 4,194,304 corners take 128
// MiB of normals and 64 MiB of UVs.
constexpr int kBuilderCorners = 4 * kBuilderQuads;
constexpr int kBuilderBones = 64;
// This has to divide evenly by the number of bones, because the counts handed to the builder are
// kBuilderWeights / kBuilderBones each and must add up to the length of the flat index and weight
// arrays. Here that is 64 times 16,384.
constexpr int kBuilderWeights = 1 << 20;

void BuilderSetBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

struct BuilderInput
{
    // Parentheses are essential in this list: sizes(n, 4) makes n entries of 4, while braces would
    // make a list of two numbers. The arrays start at zero, so the third coordinate of each point,
    // which the loop does not write, stays 0.
    BuilderInput()
        : points(size_t(kBuilderPoints) * 4), sizes(size_t(kBuilderQuads), 4), vertices(size_t(kBuilderCorners)),
          normals(size_t(kBuilderCorners) * 4), uvs(size_t(kBuilderCorners) * 2),
          weightCounts(size_t(kBuilderBones), kBuilderWeights / kBuilderBones), indices(size_t(kBuilderWeights)),
          weights(size_t(kBuilderWeights))
    {
        for (int i = 0; i < kBuilderPoints; ++i) {
            points[size_t(i) * 4] = i * 0.5;
            points[size_t(i) * 4 + 1] = i * 0.25;
            points[size_t(i) * 4 + 3] = 1.0;
        }
        for (int c = 0; c < kBuilderCorners; ++c)
            vertices[size_t(c)] = (c / 4 + c % 4) % kBuilderPoints;
        // Components run through -1, 0 and 1 without being normalised. These benchmarks only move
        // the numbers, so unit length is not needed.
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = double(i % 3) - 1.0;
        for (size_t i = 0; i < uvs.size(); ++i)
            uvs[i] = double(i % 7) / 7.0;
        for (int w = 0; w < kBuilderWeights; ++w) {
            // The step of 13 spreads neighbouring weights over distant points. Since 13 is odd and
            // the number of points is a power of two, no index occurs twice. The largest product
            // is about 13.6 million, well inside an int.
            indices[size_t(w)] = (w * 13) % kBuilderPoints;
            weights[size_t(w)] = 1.0 / kBuilderBones;
        }
    }
    // The arrays are built at the first call and shared, read-only in practice, by the builder
    // benchmarks and their yardsticks, so both halves of a pair read the same memory.
    static BuilderInput& Get()
    {
        static BuilderInput sInput;
        return sInput;
    }
    std::vector<double> points;
    std::vector<int> sizes, vertices;
    std::vector<double> normals, uvs;
    std::vector<int> weightCounts, indices;
    std::vector<double> weights;
};

// A builder with a mesh node Body (its million-quad mesh made once) and 64 bones under the root.
struct BuilderScene
{
    BuilderScene()
    {
        bench_host::QuietStdout quiet;
        builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        char body[] = "Body";
        bodyId = CloneAnimator_SetNode(builder, 0, body, nullptr, 0, -1);
        for (int b = 0; b < kBuilderBones; ++b) {
            std::string name = "Bone" + std::to_string(b);
            // The bones are numbered from 1 because the Body node took 0. The returned ids are
            // kept in order, since the skin call takes them as one array beside the weight counts.
            bones.push_back(CloneAnimator_SetNode(builder, 0, name.data(), nullptr, 1 + b, 2));
        }
        BuilderInput& in = BuilderInput::Get();
        // The first mesh is made here so that the benchmarks for normals, UVs and skins have one
        // to work on in whatever order they are run or selected, and so that
        // BM_BuilderCreatePolygonMesh always finds a mesh to replace.
        CloneAnimator_CreatePolygonMeshAtNode(builder, kBuilderPoints, in.points.data(), kBuilderQuads, in.sizes.data(),
                                              in.vertices.data(), bodyId);
    }
    static BuilderScene& Get()
    {
        static BuilderScene sScene;
        return sScene;
    }
    // The mesh is looked up through the node on each call and should not be cached, because
    // BM_BuilderCreatePolygonMesh gives the node a new mesh and destroys the old one in every
    // iteration.
    ZozMesh* Mesh() const { return builder->FindNode(bodyId)->GetMesh(); }
    CloneAnimator* builder = nullptr;
    unsigned long long bodyId = 0;
    std::vector<unsigned long long> bones;
};

void BM_BuilderCreatePolygonMesh(benchmark::State& state)
{
    BuilderScene& scene = BuilderScene::Get();
    BuilderInput& in = BuilderInput::Get();
    for (auto _ : state) {
        // The current mesh has to be fetched before the call, since afterwards Mesh() returns the
        // new one and the old pointer would be lost. Its destruction below is not timed.
        ZozMesh* before = scene.Mesh();
        CloneAnimator_CreatePolygonMeshAtNode(scene.builder, kBuilderPoints, in.points.data(), kBuilderQuads,
                                              in.sizes.data(), in.vertices.data(), scene.bodyId);
        state.PauseTiming();
        // The mesh before this one goes, so that the scene holds one.
        before->Destroy();
        state.ResumeTiming();
    }
    BuilderSetBytes(state, size_t(kBuilderPoints) * 32 + size_t(kBuilderQuads + kBuilderCorners) * 4);
}

// The yardstick: a plain loop writing the same points, polygon records and vertices into arrays of their own.
void BM_PlainLoopWritesMesh(benchmark::State& state)
{
    BuilderInput& in = BuilderInput::Get();
    std::vector<ZozVector4> points(static_cast<size_t>(kBuilderPoints));
    std::vector<ZozMesh::PolygonDef> polygons(static_cast<size_t>(kBuilderQuads));
    std::vector<int> vertices(static_cast<size_t>(kBuilderCorners));
    for (auto _ : state) {
        for (int i = 0; i < kBuilderPoints; ++i) {
            const double* p = in.points.data() + size_t(i) * 4;
            points[size_t(i)] = ZozVector4(p[0], p[1], p[2], p[3]);
        }
        // The running start turns the list of sizes into offsets, so with quads polygon 3 starts
        // at 12. This dependency is why the yardstick is a loop: the polygon records are derived
        // from the input and could not be made by memcpy.
        int start = 0;
        for (int q = 0; q < kBuilderQuads; ++q) {
            polygons[size_t(q)] = ZozMesh::PolygonDef{start, in.sizes[size_t(q)], -1};
            start += in.sizes[size_t(q)];
        }
        for (int c = 0; c < kBuilderCorners; ++c)
            vertices[size_t(c)] = in.vertices[size_t(c)];
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(polygons.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    BuilderSetBytes(state, size_t(kBuilderPoints) * 32 + size_t(kBuilderQuads + kBuilderCorners) * 4);
}

// The call repeats on the one mesh that BuilderScene holds, with a normal for each of the
// 4,194,304 corners and no index array. The input is only read, so the iterations get the same
// data.
void BM_BuilderNormalsByPolygonVertex(benchmark::State& state)
{
    BuilderScene& scene = BuilderScene::Get();
    BuilderInput& in = BuilderInput::Get();
    for (auto _ : state) {
        CloneAnimator_AppendNormalsToMeshAtNode(scene.builder, scene.bodyId, 2, 0, kBuilderCorners, in.normals.data(),
                                                nullptr);
        benchmark::ClobberMemory();
    }
    BuilderSetBytes(state, in.normals.size() * 8);
}

// One flat copy of the same input array into a buffer already allocated, so neither allocation nor
// element setup is part of this yardstick.
void BM_BuilderNormalsMemcpy(benchmark::State& state)
{
    BuilderInput& in = BuilderInput::Get();
    std::vector<double> out(in.normals.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.normals.data(), in.normals.size() * 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    BuilderSetBytes(state, in.normals.size() * 8);
}

// This has the same shape as the normals benchmark with two doubles a corner, half the bytes.
// Comparing the two shows how much of the cost depends on size.
void BM_BuilderUVsByPolygonVertex(benchmark::State& state)
{
    BuilderScene& scene = BuilderScene::Get();
    BuilderInput& in = BuilderInput::Get();
    for (auto _ : state) {
        CloneAnimator_AppendUVToMeshAtNode(scene.builder, scene.bodyId, 2, 0, kBuilderCorners, in.uvs.data(), nullptr);
        benchmark::ClobberMemory();
    }
    BuilderSetBytes(state, in.uvs.size() * 8);
}

void BM_BuilderUVsMemcpy(benchmark::State& state)
{
    BuilderInput& in = BuilderInput::Get();
    std::vector<double> out(in.uvs.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.uvs.data(), in.uvs.size() * 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    BuilderSetBytes(state, in.uvs.size() * 8);
}

// 64 bones of 16,384 weights each; each skin goes with its clusters before the next, so the mesh holds one.
void BM_BuilderSkin(benchmark::State& state)
{
    BuilderScene& scene = BuilderScene::Get();
    BuilderInput& in = BuilderInput::Get();
    bench_host::QuietStdout quiet;
    for (auto _ : state) {
        CloneAnimator_AppendSkinningToMeshAtNode(scene.builder, scene.bodyId, kBuilderBones, scene.bones.data(),
                                                 nullptr, in.weightCounts.data(), in.indices.data(), in.weights.data());
        state.PauseTiming();
        ZozMesh* mesh = scene.Mesh();
        // The cast is unchecked and assumes that deformer 0 is the skin just appended. That holds
        // because the cleanup below leaves the mesh without a skin before the next iteration, and
        // nothing else here adds a deformer to it.
        ZozSkin* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0));
        // Index 0 is taken repeatedly because removal shortens the list; counting upwards would
        // skip clusters. A cluster is detached before it is destroyed, and the skin likewise
        // leaves the mesh before its own destruction, so no list keeps a dead pointer.
        while (skin->GetClusterCount() > 0) {
            ZozCluster* cluster = skin->GetCluster(0);
            skin->RemoveCluster(cluster);
            cluster->Destroy();
        }
        mesh->RemoveDeformer(0);
        skin->Destroy();
        state.ResumeTiming();
    }
    BuilderSetBytes(state, size_t(kBuilderWeights) * 12);
}

// Indices and weights are copied as two flat arrays, 12 bytes a weight. The builder also has to
// split them among 64 clusters.
void BM_BuilderSkinMemcpy(benchmark::State& state)
{
    BuilderInput& in = BuilderInput::Get();
    std::vector<int> indices(in.indices.size());
    std::vector<double> weights(in.weights.size());
    for (auto _ : state) {
        std::memcpy(indices.data(), in.indices.data(), indices.size() * 4);
        std::memcpy(weights.data(), in.weights.data(), weights.size() * 8);
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(weights.data());
        benchmark::ClobberMemory();
    }
    BuilderSetBytes(state, size_t(kBuilderWeights) * 12);
}

BENCHMARK(BM_BuilderCreatePolygonMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopWritesMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderNormalsByPolygonVertex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderNormalsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderUVsByPolygonVertex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderUVsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderSkinMemcpy)->Unit(benchmark::kMillisecond);

} // namespace builder_geometry_bench

// ---- Animation, materials and blend shapes -----------------------------------------------------------------

namespace anim_bench {

using namespace zudavi;
typedef ZozLayerElement E;

// Twenty bits as in kItems: the key yardstick moves 13 MiB, and the shape benchmarks move 32 MiB
// of points or normals.
constexpr int kBigKeys = 1 << 20;
constexpr int kBigShapePoints = 1 << 20;

// A handle around a scene of its own, kept for the whole run.
struct OwnScene
{
    // The three members depend on one another and are initialised in the order they are declared,
    // so manager, scene and handle must keep this order. The struct has no destructor on purpose
    // of use: AnimatedScene lets its copy go out of scope and keeps only the handle, which a
    // cleanup here would leave dangling.
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    ExposeScene* handle = new ExposeScene(scene, false, manager);
};

// Interpolation constant, linear and cubic in turn (every key its own attribute), or cubic throughout (one
// attribute shared by the run).
void KeyCurve(ZozAnimCurve* curve, int keys, bool mixed = true)
{
    curve->ResizeKeyBuffer(keys);
    curve->KeyModifyBegin();
    for (int k = 0; k < keys; ++k) {
        // The index is widened before multiplying, because a million keys reach times near 4.9
        // million million. The first key lies at -7 and the next at 4,703,993. Times only rise, so
        // keys are added at the end and key k keeps index k.
        const ZozTime time(int64_t(k) * 4704000 - 7);
        // With mixed set, keys 0, 1 and 2 are constant, linear and cubic, and the pattern repeats.
        // Without it the first condition is already true for every key, so all are cubic.
        const ZozAnimCurveDef::EInterpolationType interpolation =
            !mixed || k % 3 == 2
                ? ZozAnimCurveDef::eInterpolationCubic
                : (k % 3 == 0 ? ZozAnimCurveDef::eInterpolationConstant : ZozAnimCurveDef::eInterpolationLinear);
        curve->KeySet(curve->KeyAdd(time), time, float(k % 360), interpolation);
    }
    curve->KeyModifyEnd();
}

// One curve of a million keys, of mixed or of one interpolation.
struct BigCurve
{
    OwnScene own;
    ExposeAnimationCurve* curve = nullptr;
    static BigCurve& Get(bool mixed)
    {
        // The first call builds both curves, whichever was asked for, and the array order makes
        // the flag usable as an index: 0 for one interpolation, 1 for mixed. They are never
        // deleted, so the references stay valid for the run.
        static BigCurve* sCurves[2] = {Make(false), Make(true)};
        return *sCurves[mixed ? 1 : 0];
    }
    static BigCurve* Make(bool mixed)
    {
        auto* big = new BigCurve;
        ZozAnimCurve* engine = ZozAnimCurve::Create(big->own.scene, "Big");
        KeyCurve(engine, kBigKeys, mixed);
        big->curve = new ExposeAnimationCurve(big->own.handle, engine);
        return big;
    }
};

// The argument chooses the curve, which separates the cost of copying from the cost of reading
// per-key attributes. The same yardstick serves both variants, as the output is 13 bytes a key in
// either case.
void BM_CurveCopyKeyData(benchmark::State& state)
{
    const bool mixed = state.range(0) != 0;
    BigCurve& big = BigCurve::Get(mixed);
    const int keys = ExposeAnimationCurve_GetNumberOfKeys(big.curve);
    std::vector<long long> times(static_cast<size_t>(keys));
    std::vector<float> values(static_cast<size_t>(keys));
    std::vector<signed char> interpolations(static_cast<size_t>(keys));
    for (auto _ : state) {
        ExposeAnimationCurve_CopyKeyDataToBuffer(big.curve, times.data(), values.data(), interpolations.data());
        benchmark::ClobberMemory();
    }
    // This check runs after the timing and catches a copy that is fast but wrong. Key 1 has the
    // raw time 4,703,993 and has to come out as 33 ms. Key 2 is cubic in both curves and reads 8,
    // while key 0 reads 2 when mixed, because it is constant there, and 8 otherwise.
    if (times[1] != 33 || interpolations[2] != 8 || interpolations[0] != (mixed ? 2 : 8))
        state.SkipWithError("keys copied wrong");
    state.SetItemsProcessed(int64_t(state.iterations()) * keys);
    state.SetBytesProcessed(int64_t(state.iterations()) * keys * 13);
}

// The yardstick: the same 13 output bytes a key moved by memcpy.
void BM_CurveKeysMemcpy(benchmark::State& state)
{
    std::vector<long long> timeSource(static_cast<size_t>(kBigKeys), 5), times(static_cast<size_t>(kBigKeys));
    std::vector<float> valueSource(static_cast<size_t>(kBigKeys), 1.0f), values(static_cast<size_t>(kBigKeys));
    std::vector<signed char> interpolationSource(static_cast<size_t>(kBigKeys), 8),
        interpolations(static_cast<size_t>(kBigKeys));
    for (auto _ : state) {
        std::memcpy(times.data(), timeSource.data(), times.size() * sizeof(long long));
        std::memcpy(values.data(), valueSource.data(), values.size() * sizeof(float));
        std::memcpy(interpolations.data(), interpolationSource.data(), interpolations.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBigKeys);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBigKeys * 13);
}

// A target shape of a million points with a normal a point.
struct BigShape
{
    OwnScene own;
    ZozShape* engine = nullptr;
    ExposeShape* shape = nullptr;
    static BigShape& Get()
    {
        static BigShape* sShape = [] {
            auto* big = new BigShape;
            big->engine = ZozShape::Create(big->own.scene, "Big");
            big->shape = new ExposeShape(big->own.handle, big->engine);
            std::vector<double> values(size_t(kBigShapePoints) * 4);
            // Every fourth number is 1, the fourth component of a point, and the others rise by
            // quarters: point 2 is (2, 2.25, 2.5, 1). The same array is then used for the normals,
            // so both copies move equal amounts.
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = i % 4 == 3 ? 1.0 : double(i) * 0.25;
            // The points have to be allocated before the buffer is set. The shape is filled
            // through the C functions, while the yardsticks read the same data from the engine
            // pointer.
            ExposeShape_InitControlPoints(big->shape, kBigShapePoints);
            ExposeShape_SetControlPointBuffer(big->shape, values.data(), 0, nullptr);
            ExposeShape_SetNormalsBuffer(big->shape, kBigShapePoints, values.data());
            return big;
        }();
        return *sShape;
    }
};

void BM_ShapeGetControlPointBuffer(benchmark::State& state)
{
    BigShape& big = BigShape::Get();
    std::vector<double> out(size_t(ExposeShape_GetControlPointsCount(big.shape)) * 4);
    for (auto _ : state) {
        ExposeShape_GetControlPointBuffer(big.shape, out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 8));
}

void BM_ShapePointsMemcpy(benchmark::State& state)
{
    BigShape& big = BigShape::Get();
    std::vector<double> out(size_t(big.engine->GetControlPointsCount()) * 4);
    for (auto _ : state) {
        // The engine's pointer is requested in every iteration, a small cost beside copying 32
        // MiB.
        std::memcpy(out.data(), big.engine->GetControlPoints(), out.size() * 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 8));
}

void BM_ShapeGetNormalsBuffer(benchmark::State& state)
{
    BigShape& big = BigShape::Get();
    std::vector<double> out(size_t(kBigShapePoints) * 4);
    // The shape was given normals without indices, so a single element is enough; it only supplies
    // a valid pointer for the index argument.
    std::vector<int> indices(1);
    int count = 0;
    for (auto _ : state) {
        count = ExposeShape_GetNormalsBuffer(big.shape, out.data(), indices.data());
        benchmark::ClobberMemory();
    }
    // The returned number of normals is checked once, after the loop, so a call that copied
    // nothing cannot pass as a very fast one.
    if (count != kBigShapePoints)
        state.SkipWithError("normals copied wrong");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 8));
}

void BM_ShapeNormalsMemcpy(benchmark::State& state)
{
    BigShape& big = BigShape::Get();
    std::vector<double> out(size_t(kBigShapePoints) * 4);
    // This follows the path by which the engine stores them: layer 0, its normal element, then the
    // direct array.
    ZozLayerElementArrayTemplate<ZozVector4>& direct = big.engine->GetLayer(0)->GetNormals()->GetDirectArray();
    for (auto _ : state) {
        std::memcpy(out.data(), direct.GetDataPtr(), out.size() * 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 8));
}

// The argument is the mixed flag of BM_CurveCopyKeyData: 0 for the all-cubic curve and 1 for the
// mixed one.
BENCHMARK(BM_CurveCopyKeyData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveKeysMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetControlPointBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapePointsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGetNormalsBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeNormalsMemcpy)->Unit(benchmark::kMillisecond);

// The host's whole walk at scale s: a stack of two layers; 1000 s nodes with their nine curves of 100 keys in
// the first layer; 100 s Phong materials on the first nodes, each with a file texture on two channels; one mesh
// whose blend shape has 20 s channels of a 10,000-point target with a normal a point.
constexpr int kAnimNodes = 1000;
// At scale 1 the nine curves on 1000 nodes hold 900,000 keys, and at scale 4 they hold 3,600,000.
// The 20 blend-shape channels add 200,000 points and as many normals, or 12.8 million bytes, for
// each unit of scale.
constexpr int kAnimKeys = 100;
constexpr int kAnimMaterials = 100;
constexpr int kAnimChannels = 20;
constexpr int kAnimShapePoints = 10000;
// These names select the curve of one component. The builder of the scene and the engine walk
// share them, so a curve is looked up under the name it was created with.
const char* const kAnimChannelNames[3] = {"X", "Y", "Z"};

ExposeScene* AnimatedScene(int scale)
{
    static std::map<int, ExposeScene*> sScenes;
    // This is a reference into the map, so the assignment at the end of the function is what
    // stores the scene for later calls. A scale not yet seen starts as null and is built.
    ExposeScene*& handle = sScenes[scale];
    if (handle)
        return handle;
    OwnScene own;
    ZozScene* scene = own.scene;
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
    ZozAnimLayer* base = ZozAnimLayer::Create(scene, "Base");
    ZozAnimLayer* over = ZozAnimLayer::Create(scene, "Over");
    // Both layers belong to the stack, but only the base layer gets curves. Lookups on the second
    // layer find nothing, so both walks also pay for queries that fail, nine of the eighteen on
    // every node.
    stack->AddMember(base);
    stack->AddMember(over);
    for (int n = 0; n < kAnimNodes * scale; ++n) {
        ZozNode* node = ZozNode::Create(scene, ("Node" + std::to_string(n)).c_str());
        scene->GetRootNode()->AddChild(node);
        // The list needs one common element type, so the three properties are cast to pointers to
        // their base class.
        for (ZozProperty* property :
             {static_cast<ZozProperty*>(&node->LclTranslation), static_cast<ZozProperty*>(&node->LclRotation),
              static_cast<ZozProperty*>(&node->LclScaling)}) {
            for (const char* channel : kAnimChannelNames)
                KeyCurve(property->GetCurve(base, property->GetNameAsCStr(), channel, true), kAnimKeys);
        }
        // Only the first tenth of the nodes get a material: 100 of 1000 at scale 1 and 400 of 4000
        // at scale 4. The walks thus also meet nodes with no material.
        if (n < kAnimMaterials * scale) {
            ZozSurfacePhong* phong = ZozSurfacePhong::Create(scene, ("Phong" + std::to_string(n)).c_str());
            ZozFileTexture* texture = ZozFileTexture::Create(scene, ("Map" + std::to_string(n)).c_str());
            texture->SetRelativeFileName(("maps/map" + std::to_string(n) + ".png").c_str());
            // One texture is connected to two channels, so a walk over the channels reaches it
            // twice and adds its file name twice to the checksum.
            phong->Diffuse.ConnectSrcObject(texture);
            phong->Bump.ConnectSrcObject(texture);
            node->AddMaterial(phong);
        }
    }
    ZozNode* holder = ZozNode::Create(scene, "Faces");
    scene->GetRootNode()->AddChild(holder);
    ZozMesh* mesh = ZozMesh::Create(scene, "Face");
    holder->SetNodeAttribute(mesh);
    // The mesh has points but no polygons, because the walks use it only to reach the blend shape.
    mesh->InitControlPoints(kAnimShapePoints);
    ZozBlendShape* blendShape = ZozBlendShape::Create(scene, "Expressions");
    mesh->AddDeformer(blendShape);
    for (int c = 0; c < kAnimChannels * scale; ++c) {
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(scene, ("Channel" + std::to_string(c)).c_str());
        ZozShape* shape = ZozShape::Create(scene, ("Target" + std::to_string(c)).c_str());
        shape->InitControlPoints(kAnimShapePoints);
        // The channel number is the second coordinate, so targets differ from one another: point 7
        // of channel 3 is (7, 3, 0.5, 1).
        for (int p = 0; p < kAnimShapePoints; ++p)
            shape->SetControlPointAt(ZozVector4(p, c, 0.5, 1.0), p);
        // The normals are allocated without being given values here. The walks copy them but do
        // not interpret them, and both rely on each target having this element on layer 0.
        shape->InitNormals(kAnimShapePoints);
        channel->AddTargetShape(shape, 100.0);
        blendShape->AddBlendShapeChannel(channel);
    }
    handle = own.handle;
    return handle;
}

// The host's buffers, grown to the largest size asked and reused.
struct AnimBuffers
{
    std::vector<char> name;
    std::vector<long long> times;
    std::vector<float> values, colour = std::vector<float>(3);
    std::vector<signed char> interpolations;
    std::vector<double> points, normals;
    std::vector<int> indices;
    // This follows the rule of WalkBuffers::Sized: one spare element for a terminator or an empty
    // count, growth only, and a pointer that holds until the same buffer is next resized.
    template <typename T> static T* Sized(std::vector<T>& buffer, int count)
    {
        if (buffer.size() < size_t(count) + 1)
            buffer.resize(size_t(count) + 1);
        return buffer.data();
    }
};

// Numbers read one at a time, such as shininess, weights and name lengths, are added here in both
// walks. The sum runs on through all iterations and is not compared.
int64_t gsAnimChecksum = 0;

void AnimWalkThroughC(ExposeScene* scene, AnimBuffers& b)
{
    // The layers of all stacks are collected first, because the node loop below asks each node
    // about each of them. A stack of two layers means 18 curve queries a node.
    std::vector<ExposeAnimationLayer*> layers;
    const int stacks = ExposeScene_GetNumberOfAnimationStacks(scene);
    for (int s = 0; s < stacks; ++s) {
        ExposeAnimationStack* stack = ExposeScene_GetAnimationStackAtIndex(scene, s);
        const int length = ExposeAnimationStack_GetLengthOfName(stack);
        ExposeAnimationStack_CopyNameToBuffer(stack, AnimBuffers::Sized(b.name, length), length + 1);
        const int count = ExposeAnimationStack_GetNumberOfAnimationLayers(stack);
        for (int l = 0; l < count; ++l) {
            ExposeAnimationLayer* layer = ExposeAnimationStack_GetAnimationLayerAtIndex(stack, l);
            const int layerLength = ExposeAnimationLayer_GetLengthOfName(layer);
            ExposeAnimationLayer_CopyNameToBuffer(layer, AnimBuffers::Sized(b.name, layerLength), layerLength + 1);
            layers.push_back(layer);
        }
    }
    // The three C functions have the same signature, so a table of pointers lets one loop cover
    // translation, rotation and scale, and the channel number then picks the component.
    typedef ExposeAnimationCurve* (*CurveQuery)(ExposeNode*, ExposeAnimationLayer*, int);
    const CurveQuery queries[3] = {ExposeNode_GetLclTranslationCurve, ExposeNode_GetLclRotationCurve,
                                   ExposeNode_GetLclScaleCurve};
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    const int children = ExposeNode_GetChildCount(root);
    for (int i = 0; i < children; ++i) {
        ExposeNode* node = ExposeNode_GetChildAtIndex(root, i);
        for (ExposeAnimationLayer* layer : layers) {
            for (CurveQuery query : queries) {
                for (int channel = 0; channel < 3; ++channel) {
                    ExposeAnimationCurve* curve = query(node, layer, channel);
                    // A property without a curve on this layer gives null, which is the normal
                    // case for the second layer.
                    if (!curve)
                        continue;
                    const int keys = ExposeAnimationCurve_GetNumberOfKeys(curve);
                    ExposeAnimationCurve_CopyKeyDataToBuffer(curve, AnimBuffers::Sized(b.times, keys),
                                                             AnimBuffers::Sized(b.values, keys),
                                                             AnimBuffers::Sized(b.interpolations, keys));
                }
            }
        }
        const int materials = ExposeNode_GetMaterialCount(node);
        for (int m = 0; m < materials; ++m) {
            ExposeSurfaceMaterial* material = ExposeNode_GetMaterialAt(node, m);
            const int length = ExposeSurfMat_GetMaterialNameLength(material);
            ExposeSurfMat_GetMaterialName(material, AnimBuffers::Sized(b.name, length), length + 1);
            ExposeSurfMat_GetDiffuseColor(material, b.colour.data());
            // The specular colour overwrites the diffuse one in the same three floats. The engine
            // walk does the same, so the work stays equal.
            ExposeSurfMat_GetSpecular(material, b.colour.data());
            gsAnimChecksum += int64_t(ExposeSurfMat_GetShininess(material));
            // Despite its name, this count is used as the number of channels to look up, not of
            // textures. A channel's property may be invalid and is then skipped, and the textures
            // connected to a valid one are counted separately.
            const int channels = ExposeSurfMat_GetTextureCount(material);
            for (int c = 0; c < channels; ++c) {
                ExposeZozProperty* property = ExposeSurfMat_GetPropertyAt(material, c);
                if (!ExposeZozProperty_IsValid(property))
                    continue;
                gsAnimChecksum += int64_t(std::strlen(ExposeZozProperty_GetTextureType(property)));
                const int textures = ExposeZozProperty_GetTextureSrcObjectCount(property);
                for (int t = 0; t < textures; ++t) {
                    // The texture is an opaque pointer to the host. It has to be tested as a file
                    // texture before it is converted and its file name read, since other kinds of
                    // texture have no such name.
                    void* texture = ExposeZozProperty_GetTextureGetSrcObject(property, t);
                    if (ExposeZozProperty_IsFileTexture(property, texture))
                        gsAnimChecksum += int64_t(std::strlen(ExposeZozProperty_GetFileTextureFileName(
                            property, ExposeZozProperty_GetTextureAsTextureFile(property, texture))));
                }
            }
        }
        // In this scene only the last child carries a mesh, so the blend-shape part below runs
        // once in a walk.
        ExposeMesh* mesh = ExposeNode_GetMesh(node);
        if (!mesh)
            continue;
        ExposeZozGeometry* geometry = ExposeZozGeometry_New(mesh);
        const int blendShapes = ExposeZozGeometry_GetDeformerTypeCount(geometry, 2);
        for (int d = 0; d < blendShapes; ++d) {
            ExposeBlendshape* blendShape = ExposeZozGeometry_GetBlendshapeDeformer(geometry, d);
            const int channelCount = ExposeBlendshape_GetShapeChannelCount(blendShape);
            for (int c = 0; c < channelCount; ++c) {
                ExposeBlendshapeChannel* channel = ExposeBlendshape_GetShapeChannel(blendShape, c);
                const int length = ExposeBlendshapeChannel_GetBlendshapeNameLength(channel);
                ExposeBlendshapeChannel_GetBlendshapeName(channel, AnimBuffers::Sized(b.name, length), length + 1);
                gsAnimChecksum += int64_t(ExposeBlendshapeChannel_GetDeformValue(channel));
                const int targets = ExposeBlendshapeChannel_GetTargetShapeCount(channel);
                for (int t = 0; t < targets; ++t) {
                    gsAnimChecksum += int64_t(ExposeBlendshapeChannel_GetWeights(channel, t));
                    ExposeShape* shape = ExposeBlendshapeChannel_GetTargetShape(channel, t);
                    const int points = ExposeShape_GetControlPointsCount(shape);
                    ExposeShape_GetControlPointBuffer(shape, AnimBuffers::Sized(b.points, 4 * points));
                    // The normal element is fetched without a test, which relies on the target
                    // having a layer 0 with normals. AnimatedScene gives every target that. The
                    // element is needed only for its two lengths, which size the buffers for the
                    // copy that follows.
                    ExposeLayerElementNormal* normals = ExposeLayer_GetNormalsElement(ExposeShape_GetLayerAt(shape, 0));
                    const int direct = ExposeLayerElementNormal_GetDirectArrayLength(normals);
                    const int indices = ExposeLayerElementNormal_GetIndexArrayLength(normals);
                    ExposeShape_GetNormalsBuffer(shape, AnimBuffers::Sized(b.normals, 4 * direct),
                                                 AnimBuffers::Sized(b.indices, indices));
                }
            }
        }
    }
}

// This does by hand what the C copy produces: milliseconds from the raw time, the float value, and
// one byte for the interpolation. Time conversion is therefore included in both walks, and the
// difference between them comes from the wrappers.
void AnimCurveOnEngine(KFCurve* curve, AnimBuffers& b)
{
    const int keys = curve->KeyGetCount();
    long long* times = AnimBuffers::Sized(b.times, keys);
    float* values = AnimBuffers::Sized(b.values, keys);
    signed char* interpolations = AnimBuffers::Sized(b.interpolations, keys);
    for (int k = 0; k < keys; ++k) {
        times[k] = HostKeyMilliseconds(curve->KeyGetTime(k).Get());
        values[k] = curve->KeyGetValue(k);
        // The flags hold more than the interpolation, so the mask keeps only those bits. The
        // copies checked in BM_CurveCopyKeyData yield 2 and 8, which fit in a signed char.
        interpolations[k] = static_cast<signed char>(curve->KeyGetFlags(k) & KFCURVE_INTERPOLATION_ALL);
    }
}

// This visits the same data in the same order as AnimWalkThroughC and writes to buffers of the
// same kind. If a step is added to one walk it has to be added to the other, or the ratio no
// longer measures the interface alone.
void AnimWalkOnEngine(ZozScene* scene, AnimBuffers& b)
{
    std::vector<ZozAnimLayer*> layers;
    const int stacks = scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>();
    for (int s = 0; s < stacks; ++s) {
        ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(s);
        const size_t length = std::strlen(stack->GetName());
        std::memcpy(AnimBuffers::Sized(b.name, int(length)), stack->GetName(), length + 1);
        for (int l = 0; l < stack->GetMemberCount<ZozAnimLayer>(); ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            const size_t layerLength = std::strlen(layer->GetName());
            std::memcpy(AnimBuffers::Sized(b.name, int(layerLength)), layer->GetName(), layerLength + 1);
            layers.push_back(layer);
        }
    }
    ZozNode* root = scene->GetRootNode();
    for (int i = 0; i < root->GetChildCount(false); ++i) {
        ZozNode* node = root->GetChild(i);
        for (ZozAnimLayer* layer : layers) {
            for (ZozProperty* property :
                 {static_cast<ZozProperty*>(&node->LclTranslation), static_cast<ZozProperty*>(&node->LclRotation),
                  static_cast<ZozProperty*>(&node->LclScaling)}) {
                for (const char* channel : kAnimChannelNames) {
                    // The last argument is false so that the lookup does not create a missing
                    // curve. Creating one would add empty curves to the second layer and change
                    // the scene that the C walk also reads.
                    ZozAnimCurve* curve = property->GetCurve(layer, property->GetNameAsCStr(), channel, false);
                    if (curve)
                        AnimCurveOnEngine(static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve(), b);
                }
            }
        }
        for (int m = 0; m < node->GetMaterialCount(); ++m) {
            ZozSurfaceMaterial* material = node->GetMaterial(m);
            const ZozString name = material->GetNameOnly();
            std::memcpy(AnimBuffers::Sized(b.name, int(name.GetLen())), name.Buffer(), size_t(name.GetLen()) + 1);
            // AnimatedScene attaches only Phong materials, and the unchecked cast depends on that.
            auto* phong = static_cast<ZozSurfacePhong*>(material);
            const ZozDouble3 diffuse = phong->Diffuse.Get();
            const ZozDouble3 specular = phong->Specular.Get();
            for (int c = 0; c < 3; ++c) {
                // The doubles are narrowed to floats, as the host's colour buffer requires, and
                // the specular component replaces the diffuse one straight away.
                b.colour[size_t(c)] = float(diffuse[c]);
                b.colour[size_t(c)] = float(specular[c]);
            }
            gsAnimChecksum += int64_t(phong->Shininess.Get());
            for (int c = 0; c < E::sTypeTextureCount; ++c) {
                // A channel is looked up by its name among the material's properties. One that the
                // material lacks gives an invalid property, which is skipped before anything is
                // read from it.
                ZozProperty property(
                    material->mRootProperty.GetPropertyHandle().Find(*E::sTextureChannelNames[c], true));
                if (!property.IsValid())
                    continue;
                gsAnimChecksum += int64_t(std::strlen(property.GetNameAsCStr()));
                const int textures = property.GetSrcObjectCount<ZozTexture>();
                for (int t = 0; t < textures; ++t) {
                    ZozTexture* texture = property.GetSrcObject<ZozTexture>(t);
                    // The class is tested before the cast, because the query returns any kind of
                    // texture and only file textures have a relative file name.
                    if (texture->GetClassId().Is(ZozFileTexture::ClassId))
                        gsAnimChecksum +=
                            int64_t(std::strlen(static_cast<ZozFileTexture*>(texture)->GetRelativeFileName()));
                }
            }
        }
        ZozMesh* mesh = node->GetMesh();
        if (!mesh)
            continue;
        for (int d = 0; d < mesh->GetDeformerCount(ZozDeformer::eBlendShape); ++d) {
            auto* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(d, ZozDeformer::eBlendShape));
            for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
                ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                const ZozString name = channel->GetNameOnly();
                std::memcpy(AnimBuffers::Sized(b.name, int(name.GetLen())), name.Buffer(), size_t(name.GetLen()) + 1);
                gsAnimChecksum += int64_t(channel->DeformPercent.Get());
                for (int t = 0; t < channel->GetTargetShapeCount(); ++t) {
                    gsAnimChecksum += int64_t(channel->GetTargetShapeFullWeights()[t]);
                    ZozShape* shape = channel->GetTargetShape(t);
                    const int points = shape->GetControlPointsCount();
                    std::memcpy(AnimBuffers::Sized(b.points, 4 * points), shape->GetControlPoints(),
                                size_t(points) * 32);
                    // This takes the array by reference, so its count and data come from the shape
                    // itself without an intermediate copy. Layer 0 and its normals are assumed to
                    // exist, as in the C walk.
                    ZozLayerElementArrayTemplate<ZozVector4>& direct =
                        shape->GetLayer(0)->GetNormals()->GetDirectArray();
                    std::memcpy(AnimBuffers::Sized(b.normals, 4 * direct.GetCount()), direct.GetDataPtr(),
                                size_t(direct.GetCount()) * 32);
                }
            }
        }
    }
}

// The scene is built or fetched before the loop, and the redirection is opened around it, so
// neither is timed. One unit of scale counts as one item, so equal item rates at scale 1 and 4
// mean that the cost grows linearly.
void BM_AnimationWalkThroughC(benchmark::State& state)
{
    const int scale = int(state.range(0));
    ExposeScene* scene = AnimatedScene(scale);
    AnimBuffers buffers;
    {
        bench_host::QuietStdout quiet;
        for (auto _ : state) {
            AnimWalkThroughC(scene, buffers);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * scale);
}

// The handle is used only to reach the scene, which was cached by whichever of the two walks first
// asked for this scale.
void BM_AnimationWalkOnEngine(benchmark::State& state)
{
    const int scale = int(state.range(0));
    ExposeScene* scene = AnimatedScene(scale);
    AnimBuffers buffers;
    for (auto _ : state) {
        AnimWalkOnEngine(scene->GetScene(), buffers);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * scale);
}

// Each scale keeps its own scene in memory once built, so a full run holds both the small and the
// fourfold scene until the process ends.
BENCHMARK(BM_AnimationWalkThroughC)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationWalkOnEngine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace anim_bench

} // namespace
