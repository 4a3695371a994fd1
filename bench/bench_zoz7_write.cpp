// The ZOZ 7 writer saving 100 bones with 1000 keyed frames on each rotation channel, binary with compressed
// arrays, beside the yardstick of zlib deflating the raw bytes of the same key arrays at the same level in the
// same run: the write stays within 1.3 times the deflate.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

constexpr int kWriteBones = 100;
constexpr int kWriteFrames = 1000;
// The writer's default compression level.
constexpr int kWriteLevel = 1;
const char* const kWriteChannels[3] = {"X", "Y", "Z"};

// A chain of bones, each rotating on three channels with one key per frame at 30 frames a second.
struct BoneScene
{
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Bench");
    ZozExporter* mExporter = ZozExporter::Create(mManager, "");
    zudavi_test::MemoryStream mInit;
    std::vector<ZozAnimCurve*> mCurves;

    BoneScene()
    {
        mExporter->Initialize(&mInit, nullptr, 0);
        ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(mScene, "Base");
        stack->AddMember(layer);
        ZozNode* parent = mScene->GetRootNode();
        const long long step = ZozTime::sTicksPerSecond / 30;
        for (int b = 0; b < kWriteBones; ++b) {
            ZozNode* bone = ZozNode::Create(mScene, ("Bone" + std::to_string(b)).c_str());
            ZozSkeleton* skeleton = ZozSkeleton::Create(mScene, ("BoneAttr" + std::to_string(b)).c_str());
            skeleton->SetSkeletonType(ZozSkeleton::eLimbNode);
            bone->SetNodeAttribute(skeleton);
            parent->AddChild(bone);
            parent = bone;
            bone->LclRotation.GetCurveNode(layer, true);
            for (int c = 0; c < 3; ++c) {
                ZozAnimCurve* curve = bone->LclRotation.GetCurve(layer, "R", kWriteChannels[c], true);
                curve->KeyModifyBegin();
                for (int f = 0; f < kWriteFrames; ++f) {
                    const int index = curve->KeyAdd(ZozTime(f * step));
                    curve->KeySetValue(index, float(30.0 * std::sin(f * 0.05 + b * 0.1 + c)));
                }
                curve->KeyModifyEnd();
                mCurves.push_back(curve);
            }
        }
    }
    ~BoneScene() { mManager->Destroy(); }
};

BoneScene& SharedBoneScene()
{
    static BoneScene sScene;
    return sScene;
}

void WriteBones(benchmark::State& state)
{
    BoneScene& scene = SharedBoneScene();
    size_t bytes = 0;
    // One stream for the run, emptied but keeping its room: like the yardstick's output buffer, the file's
    // memory is made once.
    zudavi_test::MemoryStream stream;
    for (auto _ : state) {
        stream.mBytes.clear();
        stream.mPosition = 0;
        ZozWriterZoz7 writer(*scene.mManager, *scene.mExporter, ZozWriterZoz7::eBINARY, 0,
                             scene.mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString("ZOZ202000"));
        bool written = writer.FileCreate(&stream, nullptr) && writer.Write(scene.mScene);
        writer.FileClose();
        if (!written)
            state.SkipWithError("write failed");
        bytes = stream.mBytes.size();
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(WriteBones)->Unit(benchmark::kMillisecond);

// The yardstick: the key times and values of every curve as the records hold them (int64 ticks of the file's
// time unit, float values), each array deflated on its own at the writer's level.
void DeflateKeyArrays(benchmark::State& state)
{
    BoneScene& scene = SharedBoneScene();
    std::vector<std::vector<long long>> times;
    std::vector<std::vector<float>> values;
    for (ZozAnimCurve* curve : scene.mCurves) {
        std::vector<long long> t(size_t(curve->KeyGetCount()));
        std::vector<float> v(t.size());
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            t[size_t(i)] = ZozTCToLegacy(curve->KeyGetTime(i).Get());
            v[size_t(i)] = curve->KeyGetValue(i);
        }
        times.push_back(std::move(t));
        values.push_back(std::move(v));
    }
    std::vector<Bytef> out(compressBound(uLong(kWriteFrames * sizeof(long long))));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (size_t c = 0; c < times.size(); ++c) {
            const std::pair<const void*, size_t> arrays[2] = {{times[c].data(), times[c].size() * sizeof(long long)},
                                                              {values[c].data(), values[c].size() * sizeof(float)}};
            for (const auto& array : arrays) {
                uLongf size = uLongf(out.size());
                if (compress2(out.data(), &size, static_cast<const Bytef*>(array.first), uLong(array.second),
                              kWriteLevel) != Z_OK)
                    state.SkipWithError("deflate failed");
                bytes += size;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["deflated_bytes"] = double(bytes);
}
BENCHMARK(DeflateKeyArrays)->Unit(benchmark::kMillisecond);

} // namespace
