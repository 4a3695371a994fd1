// Compressed arrays inflated by the record stream's workers give what the reading thread alone gives: the same
// arrays byte for byte, the same verdict, code and message, also for damaged and cancelled reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_scene_fixture.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scene_arrays.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziofieldinflatepool.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// A skinned grid with normals, UVs and materials, as binary ZOZ 7 of the version with arrays deflated at level;
// with badUV, that UV index names a UV past the last; edit changes the mesh before it is written.
std::string WriteGrid(const char* version, int level, int side = 24, int badUV = -1,
                      const std::function<void(ZozMesh&)>& edit = {})
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Grid");
    bench_scene::BuildGrid(scene, side);
    ZozMesh* mesh = static_cast<ZozMesh*>(scene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
    if (badUV >= 0) {
        ZozLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse);
        int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
        index[badUV] = uvs->GetDirectArray().GetCount();
        uvs->GetIndexArray().Release(&index);
    }
    if (edit)
        edit(*mesh);
    bench_scene::BuildSkinAndBones(scene, mesh, side, 4, 10);
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    zudavi_test::MemoryStream init;
    ZozIOSettings* settings = ZozIOSettings::Create(manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", true);
    settings->SetIntProp("Export|AdvOptGrp|Zoz|Compress_Level", level);
    exporter->Initialize(&init, nullptr, 0, settings);
    zudavi_test::MemoryStream stream;
    {
        ZozWriterZoz7 writer(*manager, *exporter, ZozWriterZoz7::eBINARY, 0, exporter->GetStatus());
        writer.SetIOSettings(settings);
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(scene)) << version;
        writer.FileClose();
    }
    exporter->Destroy();
    manager->Destroy();
    return std::move(stream.mBytes);
}

struct ReadOutcome
{
    bool mRead = false;
    int mCode = 0;
    std::string mMessage;
    std::string mArrays;
    long long mQueued = 0;
    std::string mProgress;
};

struct ProgressSeen
{
    bool mCancel = false;
    std::string mSteps;
};

// Keeps every step; with mCancel, cancels as the mesh "Grid" begins: its arrays go to the workers after the
// request, and the read stops once the mesh ends.
bool SeeProgress(void* seen, float percentage, const char* status)
{
    ProgressSeen& progress = *static_cast<ProgressSeen*>(seen);
    progress.mSteps += std::to_string(percentage) + " " + (status ? status : "") + "\n";
    return !(progress.mCancel && status && std::strcmp(status, "Grid") == 0);
}

// One read of the bytes into a fresh manager, with that many workers forced (-1: none, the reading thread's).
ReadOutcome ReadWith(const std::string& bytes, int workers, bool cancel = false)
{
    struct Knob
    {
        explicit Knob(int workers) { ZozIOInflatePool::sForcedWorkers = workers < 0 ? 0 : workers; }
        ~Knob() { ZozIOInflatePool::sForcedWorkers = -1; }
    } knob(workers);
    const long long queued = ZozIOInflatePool::sQueuedJobs;
    ReadOutcome outcome;
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Back");
    {
        zudavi_test::MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(manager, "");
        ProgressSeen progress;
        progress.mCancel = cancel;
        importer->SetProgressCallback(&SeeProgress, &progress);
        outcome.mRead = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        outcome.mCode = importer->GetStatus().GetCode();
        outcome.mMessage = importer->GetStatus().GetErrorString();
        outcome.mProgress = progress.mSteps;
        importer->Destroy();
    }
    outcome.mArrays = zudavi_test::SceneArrays(*manager);
    manager->Destroy();
    outcome.mQueued = ZozIOInflatePool::sQueuedJobs - queued;
    return outcome;
}

void ExpectSame(const ReadOutcome& serial, const ReadOutcome& parallel, const std::string& where)
{
    EXPECT_EQ(serial.mRead, parallel.mRead) << where;
    EXPECT_EQ(serial.mCode, parallel.mCode) << where;
    EXPECT_EQ(serial.mMessage, parallel.mMessage) << where;
    EXPECT_TRUE(serial.mArrays == parallel.mArrays) << where;
    EXPECT_EQ(serial.mProgress, parallel.mProgress) << where;
}

// The compressed arrays of a file in file order.
std::vector<bench_scene::FileArray> CompressedArrays(const std::string& bytes)
{
    std::vector<bench_scene::FileArray> compressed;
    for (const bench_scene::FileArray& array : bench_scene::FileArrays(bytes))
        if (array.mCompressed)
            compressed.push_back(array);
    return compressed;
}

} // namespace

TEST(ZozIOParallelInflate, EveryVersionAndLevelReadsAsOnOneThread)
{
    const char* const kVersions[] = {"ZOZ201100", "ZOZ201200", "ZOZ201300", "ZOZ201400",
                                     "ZOZ201600", "ZOZ201800", "ZOZ202000"};
    for (const char* version : kVersions) {
        for (int level : {1, 9}) {
            const std::string where = std::string(version) + " level " + std::to_string(level);
            const std::string bytes = WriteGrid(version, level);
            const ReadOutcome serial = ReadWith(bytes, -1);
            ASSERT_TRUE(serial.mRead) << where << serial.mMessage;
            EXPECT_EQ(serial.mQueued, 0) << where;
            for (int workers : {1, 3}) {
                const ReadOutcome parallel = ReadWith(bytes, workers);
                ExpectSame(serial, parallel, where + " workers " + std::to_string(workers));
                EXPECT_GT(parallel.mQueued, 0) << where << " workers " << workers;
            }
        }
    }
}

// The stored checksum of the compressed arrays at the given places in file order damaged: each still inflates to
// its end, and fails there.
std::string DamageArrays(const std::string& bytes, std::initializer_list<size_t> which)
{
    const std::vector<bench_scene::FileArray> arrays = CompressedArrays(bytes);
    std::string damaged = bytes;
    for (size_t index : which) {
        EXPECT_LT(index, arrays.size());
        if (index >= arrays.size())
            continue;
        const size_t at = size_t(arrays[index].mStored - reinterpret_cast<const unsigned char*>(bytes.data())) +
                          arrays[index].mStoredBytes - 1;
        damaged[at] = char(damaged[at] ^ 0x5A);
    }
    return damaged;
}

TEST(ZozIOParallelInflate, TheFirstDamagedArrayInFileOrderIsTheOneReported)
{
    // The grid's compressed arrays: 0 points, 1 corners, 2 normals, 3 their w, 4 UVs, 5 UV indices, then the
    // clusters' indices and weights. All of them go to workers; the UV indices stay on the reading thread once
    // an earlier array of the mesh failed there.
    struct Case
    {
        size_t mFirst;
        size_t mSecond;
        bool mWorkerFails;
    };
    const Case kCases[] = {
        {1, 4, true}, // the second and fifth: corners and UVs on workers
        {2, 4, true}, // both on workers, the later and smaller one mostly done first
        {0, 7, true}, // points and a cluster's weights
        {1, 5, true}, // both on workers
    };
    const std::string bytes = WriteGrid("ZOZ202000", 6, 48);
    const ReadOutcome whole = ReadWith(bytes, -1);
    for (const Case& c : kCases) {
        const std::string where = std::to_string(c.mFirst) + "+" + std::to_string(c.mSecond);
        const std::string damaged = DamageArrays(bytes, {c.mFirst, c.mSecond});
        const ReadOutcome serial = ReadWith(damaged, -1);
        EXPECT_NE(serial.mArrays, whole.mArrays) << where;
        EXPECT_NE(serial.mMessage, whole.mMessage) << where;
        // Workers finish in any order; repeated reads meet several of them.
        const long long failed = ZozIOInflatePool::sFailedJobs;
        for (int run = 0; run < 8; ++run) {
            const int workers = 1 + run % 4;
            ExpectSame(serial, ReadWith(damaged, workers), where + " run " + std::to_string(run));
        }
        EXPECT_EQ(ZozIOInflatePool::sFailedJobs > failed, c.mWorkerFails) << where;
    }
}

TEST(ZozIOParallelInflate, AnIndexOutOfRangeFoundByAWorkerIsReportedAsOnOneThread)
{
    // The UV indices' range is checked by the worker that inflates them; one outside fails the mesh's batch, which
    // is then read again on the reading thread: the first, a middle and the last index.
    const std::string whole = WriteGrid("ZOZ202000", 6, 48);
    const ReadOutcome good = ReadWith(whole, -1);
    for (int at : {0, 4600, 48 * 48 * 4 - 1}) {
        const std::string where = "index " + std::to_string(at);
        const std::string bytes = WriteGrid("ZOZ202000", 6, 48, at);
        const ReadOutcome serial = ReadWith(bytes, -1);
        EXPECT_EQ(serial.mCode, ZozStatus::eIndexOutOfRange) << where;
        EXPECT_NE(serial.mMessage.find("UVIndex"), std::string::npos) << where << serial.mMessage;
        EXPECT_NE(serial.mArrays, good.mArrays) << where;
        const long long failed = ZozIOInflatePool::sFailedJobs;
        for (int workers : {1, 2, 4})
            ExpectSame(serial, ReadWith(bytes, workers), where + " workers " + std::to_string(workers));
        EXPECT_GE(ZozIOInflatePool::sFailedJobs - failed, 3) << where;
    }
}

namespace {

// The place in file order of the first compressed array of the type that decodes to bytes.
size_t CompressedArrayOf(const std::string& file, char type, size_t bytes)
{
    const std::vector<bench_scene::FileArray> arrays = CompressedArrays(file);
    for (size_t i = 0; i < arrays.size(); ++i)
        if (arrays[i].mType == type && arrays[i].mBytes == bytes)
            return i;
    ADD_FAILURE() << "no such array";
    return arrays.size();
}

// A smoothing element by polygon with one value for each of count polygons.
void AddSmoothing(ZozMesh& mesh, int count)
{
    auto* smoothing =
        static_cast<ZozLayerElementSmoothing*>(mesh.GetLayer(0)->CreateLayerElementOfType(ZozLayerElement::eSmoothing));
    smoothing->SetMappingMode(ZozLayerElement::eByPolygon);
    smoothing->SetReferenceMode(ZozLayerElement::eDirect);
    for (int i = 0; i < count; ++i)
        smoothing->GetDirectArray().Add(i % 3 == 0);
}

// The corner at makes its polygon name the point past the last.
void BreakCorner(ZozMesh& mesh, int at)
{
    int* corners = mesh.GetPolygonVertices();
    corners[at] = corners[at] < 0 ? ~mesh.GetControlPointsCount() : mesh.GetControlPointsCount();
}

} // namespace

TEST(ZozIOParallelInflate, CornerAndPolygonCountFaultsAreReportedAsOnOneThread)
{
    // The corners inflate on a worker; their check and the polygons wait for the join, and so do the counts of
    // elements by polygon. A fault found there fails the batch, which is read again on the reading thread: the
    // serial order decides, also when a later array is damaged too.
    const int kSide = 48;
    const int kPolygons = kSide * kSide;
    const size_t kUVBytes = size_t(kSide + 1) * (kSide + 1) * 2 * sizeof(double);
    struct Case
    {
        const char* mName;
        std::function<void(ZozMesh&)> mEdit;
        bool mDamageUVs;
        int mCode;
    };
    const Case kCases[] = {
        {"smoothing by polygon", [](ZozMesh& mesh) { AddSmoothing(mesh, kPolygons); }, false, 0},
        {"first corner", [](ZozMesh& mesh) { BreakCorner(mesh, 0); }, false, ZozStatus::eIndexOutOfRange},
        {"middle corner", [](ZozMesh& mesh) { BreakCorner(mesh, 4601); }, false, ZozStatus::eIndexOutOfRange},
        {"last corner", [](ZozMesh& mesh) { BreakCorner(mesh, 4 * kPolygons - 1); }, false,
         ZozStatus::eIndexOutOfRange},
        {"corner before damaged UVs", [](ZozMesh& mesh) { BreakCorner(mesh, 4600); }, true,
         ZozStatus::eIndexOutOfRange},
        {"smoothing short", [](ZozMesh& mesh) { AddSmoothing(mesh, kPolygons - 1); }, false,
         ZozStatus::eInvalidParameter},
        {"smoothing long, then damaged UVs", [](ZozMesh& mesh) { AddSmoothing(mesh, kPolygons + 1); }, true, -1},
        {"smoothing by polygon, then damaged UVs", [](ZozMesh& mesh) { AddSmoothing(mesh, kPolygons); }, true, -1},
    };
    for (const Case& c : kCases) {
        std::string bytes = WriteGrid("ZOZ202000", 6, kSide, -1, c.mEdit);
        if (c.mDamageUVs)
            bytes = DamageArrays(bytes, {CompressedArrayOf(bytes, 'd', kUVBytes)});
        const ReadOutcome serial = ReadWith(bytes, -1);
        if (c.mCode >= 0)
            EXPECT_EQ(serial.mCode, c.mCode) << c.mName << " " << serial.mMessage;
        else
            EXPECT_NE(serial.mCode, 0) << c.mName;
        for (int run = 0; run < 6; ++run) {
            const int workers = 1 + run % 4;
            const ReadOutcome parallel = ReadWith(bytes, workers);
            ExpectSame(serial, parallel, std::string(c.mName) + " workers " + std::to_string(workers));
            EXPECT_GT(parallel.mQueued, 0) << c.mName;
        }
    }
}

TEST(ZozIOParallelInflate, ACancelledReadWithArraysInFlightEndsAsOnOneThread)
{
    const std::string bytes = WriteGrid("ZOZ202000", 1, 48);
    const ReadOutcome serial = ReadWith(bytes, -1, true);
    EXPECT_FALSE(serial.mRead);
    EXPECT_NE(serial.mProgress.find("Grid"), std::string::npos);
    for (int workers : {1, 2, 4}) {
        const ReadOutcome parallel = ReadWith(bytes, workers, true);
        ExpectSame(serial, parallel, "workers " + std::to_string(workers));
        EXPECT_GT(parallel.mQueued, 0) << workers;
    }
}

TEST(ZozIOParallelInflate, WorkersFollowTheMachineAndTheFile)
{
    EXPECT_EQ(ZozIOInflatePool::WorkersFor(ZozIOInflatePool::kMinCompressed - 1), 0);
    const int big = ZozIOInflatePool::WorkersFor(1LL << 30);
    EXPECT_LE(big, ZozIOInflatePool::kMaxWorkers);
    EXPECT_EQ(big, std::min(ZozGetProcessorCount() - 1, ZozIOInflatePool::kMaxWorkers));
}
