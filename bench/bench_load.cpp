// Whole-file loads through the importer, by path and from bytes, of files the bench writes itself: a grid of
// N and 4N quads (4N about 300,000) with normals by polygon vertex, one UV set, a skin of 16 clusters and 16
// bones animated on three channels with 60 keys, as ZOZ 7 text, binary with raw arrays and binary with arrays
// deflated at level 1. Each load stands beside its yardstick in the same run:
//   - text: a std::from_chars scan over every number of the same bytes in memory;
//   - the bytes road: the same load by path;
//   - compressed binary: reading the file plus libdeflate inflate of its arrays into ready buffers (and, beside
//     it, the same with zlib's inflate);
//   - a file of about 20 KB through the C interface: creating and destroying a manager alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_api/tolvane.h"
#include "host_api/zozmemorystream.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

const int kLoadBenchLevel = 1;
// 548 x 548 quads: about 300,000; N is a quarter of that.
const int kLoadBenchSide = 548;

// Freed blocks stay in the process, so that every load meets memory in the same state instead of paying
// first-touch page faults on fresh pages that the yardsticks, working in ready buffers, do not pay.
[[maybe_unused]] const bool kLoadBenchKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// A side x side grid of quads over a gentle wave, so that the arrays do not compress to nothing.
void BuildGrid(ZozScene* scene, int side)
{
    ZozMesh* mesh = ZozMesh::Create(scene, "Grid");
    ZozNode* node = ZozNode::Create(scene, "GridNode");
    scene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(mesh);
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    ZozVector4* points = mesh->GetControlPoints();
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x)
            points[y * row + x] = ZozVector4(x, y, 0.25 * std::sin(0.1 * x) * std::cos(0.07 * y), 1.0);
    mesh->ReservePolygonCount(side * side);
    mesh->ReservePolygonVertexCount(4 * side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int p = y * row + x;
            mesh->BeginPolygon();
            mesh->AddPolygon(p);
            mesh->AddPolygon(p + 1);
            mesh->AddPolygon(p + row + 1);
            mesh->AddPolygon(p + row);
            mesh->EndPolygon();
        }
    ZozLayer* layer = mesh->GetLayer(0);
    auto* normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(ZozLayerElement::eNormal));
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    const int corners = mesh->GetPolygonVertexCount();
    const int* vertices = mesh->GetPolygonVertices();
    normals->GetDirectArray().Resize(corners);
    ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int i = 0; i < corners; ++i) {
        const ZozVector4& point = points[vertices[i]];
        n[i] = ZozVector4(-0.025 * std::cos(0.1 * point[0]), 0.0175 * std::sin(0.07 * point[1]), 1.0, 1.0);
    }
    normals->GetDirectArray().Release(&n);
    auto* uvs =
        static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    uvs->GetDirectArray().Resize(row * row);
    ZozVector2* uv = uvs->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int i = 0; i < row * row; ++i)
        uv[i] = ZozVector2(double(i % row) / side, double(i / row) / side);
    uvs->GetDirectArray().Release(&uv);
    uvs->GetIndexArray().Resize(corners);
    int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    std::memcpy(index, vertices, size_t(corners) * sizeof(int));
    uvs->GetIndexArray().Release(&index);
}

// 16 bones in a chain under the root, each rotating on three channels with a key per frame, and a skin of one
// cluster per bone: cluster b holds the rows of band b of the grid and, fading in, those of band b + 1.
constexpr int kLoadBenchBones = 16;
constexpr int kLoadBenchFrames = 60;
const char* const kLoadBenchChannels[3] = {"X", "Y", "Z"};

void BuildSkinAndBones(ZozScene* scene, ZozMesh* mesh, int side)
{
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
    ZozAnimLayer* animLayer = ZozAnimLayer::Create(scene, "Base");
    stack->AddMember(animLayer);
    ZozSkin* skin = ZozSkin::Create(scene, "Skin");
    mesh->AddDeformer(skin);
    const int row = side + 1;
    const long long step = ZozTime::sTicksPerSecond / 30;
    ZozNode* parent = scene->GetRootNode();
    for (int b = 0; b < kLoadBenchBones; ++b) {
        ZozNode* bone = ZozNode::Create(scene, ("Bone" + std::to_string(b)).c_str());
        ZozSkeleton* skeleton = ZozSkeleton::Create(scene, ("BoneAttr" + std::to_string(b)).c_str());
        skeleton->SetSkeletonType(ZozSkeleton::eLimbNode);
        bone->SetNodeAttribute(skeleton);
        parent->AddChild(bone);
        parent = bone;
        bone->LclRotation.GetCurveNode(animLayer, true);
        for (int c = 0; c < 3; ++c) {
            ZozAnimCurve* curve = bone->LclRotation.GetCurve(animLayer, "R", kLoadBenchChannels[c], true);
            curve->KeyModifyBegin();
            for (int f = 0; f < kLoadBenchFrames; ++f) {
                const int index = curve->KeyAdd(ZozTime(f * step));
                curve->KeySetValue(index, float(20.0 * std::sin(f * 0.05 + b * 0.1 + c)));
            }
            curve->KeyModifyEnd();
        }

        // Rows [first, last) belong to this bone; the next band's rows fade in towards its end.
        const int first = b * row / kLoadBenchBones;
        const int last = (b + 1) * row / kLoadBenchBones;
        const int next = std::min(row, (b + 2) * row / kLoadBenchBones);
        ZozCluster* cluster = ZozCluster::Create(scene, ("Cluster" + std::to_string(b)).c_str());
        cluster->SetLinkMode(ZozCluster::eNormalize);
        cluster->SetControlPointIWCount((next - first) * row);
        int* indices = cluster->GetControlPointIndices();
        double* weights = cluster->GetControlPointWeights();
        int k = 0;
        for (int y = first; y < next; ++y)
            for (int x = 0; x < row; ++x, ++k) {
                indices[k] = y * row + x;
                weights[k] = y < last ? 1.0 - 0.5 * double(x) / row : 0.5 * double(x) / row;
            }
        cluster->SetTransformMatrix(
            ZozAMatrix(ZozVector4(0.0, 0.0, 0.0), ZozVector4(0.0, 0.0, 0.0), ZozVector4(1.0, 1.0, 1.0)));
        cluster->SetTransformLinkMatrix(
            ZozAMatrix(ZozVector4(0.0, double(first), 0.0), ZozVector4(0.0, 0.0, 0.0), ZozVector4(1.0, 1.0, 1.0)));
        cluster->SetLink(bone);
        skin->AddCluster(cluster);
    }
}

// An array value of the written file: its type, decoded bytes, and where its stored bytes are.
struct FileArray
{
    char mType;
    bool mCompressed;
    size_t mBytes;
    const unsigned char* mStored;
    size_t mStoredBytes;
};

uint64_t LoadWord(const unsigned char* p, bool wide)
{
    if (wide) {
        uint64_t value;
        std::memcpy(&value, p, 8);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

size_t ArrayElementBytes(char type)
{
    switch (type) {
    case 'b':
    case 'c':
        return 1;
    case 'h':
        return 2;
    case 'i':
    case 'f':
        return 4;
    default:
        return 8;
    }
}

// The records from begin to end (a null record also ends them), their array values into arrays.
void CollectArrays(const unsigned char* file, size_t begin, size_t end, bool wide, std::vector<FileArray>& arrays)
{
    const size_t word = wide ? 8 : 4;
    const size_t head = 3 * word + 1;
    for (size_t at = begin; at + head <= end;) {
        const size_t recordEnd = size_t(LoadWord(file + at, wide));
        if (recordEnd == 0)
            return;
        const size_t valueCount = size_t(LoadWord(file + at + word, wide));
        const size_t valueBytes = size_t(LoadWord(file + at + 2 * word, wide));
        const size_t values = at + head + file[at + 3 * word];
        size_t p = values;
        for (size_t v = 0; v < valueCount; ++v) {
            const char type = char(file[p]);
            uint32_t count, encoding, stored;
            switch (type) {
            case 'C':
            case 'Z':
                p += 2;
                break;
            case 'Y':
                p += 3;
                break;
            case 'I':
            case 'F':
                p += 5;
                break;
            case 'D':
            case 'L':
                p += 9;
                break;
            case 'S':
            case 'R':
                std::memcpy(&stored, file + p + 1, 4);
                p += 5 + stored;
                break;
            default:
                std::memcpy(&count, file + p + 1, 4);
                std::memcpy(&encoding, file + p + 5, 4);
                std::memcpy(&stored, file + p + 9, 4);
                arrays.push_back({type, encoding == 1, count * ArrayElementBytes(type), file + p + 13, stored});
                p += 13 + stored;
                break;
            }
        }
        CollectArrays(file, values + valueBytes, recordEnd, wide, arrays);
        at = recordEnd;
    }
}

// Every array of a binary file, from after its 27-byte header (the version in its last four bytes).
std::vector<FileArray> FileArrays(const std::string& file)
{
    uint32_t version;
    std::memcpy(&version, file.data() + 23, 4);
    std::vector<FileArray> arrays;
    CollectArrays(reinterpret_cast<const unsigned char*>(file.data()), 27, file.size(), version >= 7500, arrays);
    return arrays;
}

size_t DecodedBytes(const std::vector<FileArray>& arrays)
{
    size_t bytes = 0;
    for (const FileArray& array : arrays)
        bytes += array.mBytes;
    return bytes;
}

void Inflate(const unsigned char* packed, size_t size, std::string& out)
{
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = const_cast<Bytef*>(packed);
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
}

// The file's arrays decoded, as the writer had them before it deflated them.
std::vector<std::string> RawArrays(const std::vector<FileArray>& arrays)
{
    std::vector<std::string> raw;
    for (const FileArray& array : arrays) {
        raw.emplace_back(array.mBytes, '\0');
        if (array.mCompressed)
            Inflate(array.mStored, array.mStoredBytes, raw.back());
        else
            std::memcpy(raw.back().data(), array.mStored, std::min(array.mBytes, array.mStoredBytes));
    }
    return raw;
}

enum ELoadBenchForm { eLoadText = 0, eLoadRaw = 1, eLoadCompressed = 2 };

// A private folder for the written files, removed with everything in it at exit.
struct LoadBenchFolder
{
    std::string mPath;
    std::vector<std::string> mFiles;
    LoadBenchFolder()
    {
        std::string pattern = "/tmp/zozloadbenchXXXXXX";
        if (mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~LoadBenchFolder()
    {
        for (const std::string& file : mFiles)
            unlink(file.c_str());
        if (!mPath.empty())
            rmdir(mPath.c_str());
    }
};

LoadBenchFolder& Folder()
{
    static LoadBenchFolder folder;
    return folder;
}

std::string WriteScene(int side, ELoadBenchForm form, bool skinned)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    BuildGrid(scene, side);
    if (skinned) {
        ZozMesh* mesh =
            static_cast<ZozMesh*>(scene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
        BuildSkinAndBones(scene, mesh, side);
    }
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    zudavi_test::MemoryStream init;
    ZozIOSettings* settings = ZozIOSettings::Create(manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", form == eLoadCompressed);
    settings->SetIntProp("Export|AdvOptGrp|Zoz|Compress_Level", kLoadBenchLevel);
    exporter->Initialize(&init, nullptr, 0, settings);
    zudavi_test::MemoryStream stream;
    {
        ZozWriterZoz7 writer(*manager, *exporter, form == eLoadText ? ZozWriterZoz7::eASCII : ZozWriterZoz7::eBINARY, 0,
                             exporter->GetStatus());
        writer.SetIOSettings(settings);
        writer.FileCreate(&stream, nullptr);
        writer.Write(scene);
        writer.FileClose();
    }
    exporter->Destroy();
    manager->Destroy();
    return std::move(stream.mBytes);
}

struct LoadBenchFile
{
    std::string mPath;
    std::string mBytes;
};

// Each file once per run, written on first use.
const LoadBenchFile& File(int side, ELoadBenchForm form, bool skinned = true)
{
    static std::map<std::vector<int>, std::unique_ptr<LoadBenchFile>> files;
    std::unique_ptr<LoadBenchFile>& file = files[{side, int(form), int(skinned)}];
    if (!file) {
        file = std::make_unique<LoadBenchFile>();
        file->mBytes = WriteScene(side, form, skinned);
        file->mPath = Folder().mPath + "/grid" + std::to_string(side) + "_" + std::to_string(int(form)) +
                      (skinned ? "s" : "") + (form == eLoadText ? ".txt.zoz" : ".zoz");
        std::ofstream(file->mPath, std::ios::binary).write(file->mBytes.data(), std::streamsize(file->mBytes.size()));
        Folder().mFiles.push_back(file->mPath);
    }
    return *file;
}

// One load through the importer into a fresh scene of a manager made for it; the manager's start-up and
// teardown stay out of the timing.
struct LoadBenchManager
{
    ZozManager* mManager = ZozManager::Create();
    ZozIOSettings* mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    ~LoadBenchManager() { mManager->Destroy(); }
};

bool LoadByPath(LoadBenchManager& m, const std::string& path)
{
    ZozScene* scene = ZozScene::Create(m.mManager, "Load");
    ZozImporter* importer = ZozImporter::Create(m.mManager, "");
    const bool loaded = importer->Initialize(path.c_str(), -1, m.mSettings) && importer->Import(scene, false);
    importer->Destroy();
    scene->Destroy();
    return loaded;
}

bool LoadFromBytes(LoadBenchManager& m, const std::string& bytes)
{
    ZozScene* scene = ZozScene::Create(m.mManager, "Load");
    bool loaded;
    {
        // As the C interface's load from bytes: the stream makes its private copy, then the importer reads it.
        ZozMemoryStream stream(m.mManager, bytes.data(), int(bytes.size()));
        ZozImporter* importer = ZozImporter::Create(m.mManager, "");
        loaded = importer->Initialize(&stream, nullptr, -1, m.mSettings) && importer->Import(scene, false);
        importer->Destroy();
    }
    scene->Destroy();
    return loaded;
}

void Loads(benchmark::State& state, bool byPath)
{
    const LoadBenchFile& file = File(int(state.range(1)), ELoadBenchForm(state.range(0)));
    LoadBenchManager m;
    for (auto _ : state) {
        const bool loaded = byPath ? LoadByPath(m, file.mPath) : LoadFromBytes(m, file.mBytes);
        if (!loaded)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.mBytes.size()));
    state.counters["file_MB"] = double(file.mBytes.size()) / 1e6;
}

void LoadByPathBench(benchmark::State& state)
{
    Loads(state, true);
}

void LoadFromBytesBench(benchmark::State& state)
{
    Loads(state, false);
}

// Yardstick of the text: every number of the file's bytes through std::from_chars.
void FromCharsScan(benchmark::State& state)
{
    const LoadBenchFile& file = File(int(state.range(1)), eLoadText);
    const char* begin = file.mBytes.data();
    const char* end = begin + file.mBytes.size();
    for (auto _ : state) {
        double sum = 0.0;
        long long numbers = 0;
        for (const char* p = begin; p < end;) {
            const char c = *p;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                double value;
                std::from_chars_result r = std::from_chars(p, end, value);
                if (r.ec == std::errc() && r.ptr > p) {
                    sum += value;
                    ++numbers;
                    p = r.ptr;
                    continue;
                }
            }
            ++p;
        }
        benchmark::DoNotOptimize(sum);
        state.counters["numbers"] = double(numbers);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.mBytes.size()));
}

// Yardsticks of the compressed binary: the file read into memory, then each array inflated into a buffer made
// before the timing, by libdeflate (the array decoder's own road, its decompressor made once) or by zlib.
void ReadAndInflate(benchmark::State& state, bool withLibdeflate)
{
    const LoadBenchFile& file = File(int(state.range(1)), eLoadCompressed);
    const std::vector<FileArray> arrays = FileArrays(file.mBytes);
    std::vector<std::string> out;
    for (const FileArray& array : arrays)
        out.emplace_back(array.mBytes, '\0');
    std::string read(file.mBytes.size(), '\0');
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        FILE* f = std::fopen(file.mPath.c_str(), "rb");
        const size_t got = f ? std::fread(read.data(), 1, read.size(), f) : 0;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(got);
        const std::vector<FileArray> stored = FileArrays(read);
        for (size_t i = 0; i < stored.size(); ++i)
            if (!stored[i].mCompressed)
                std::memcpy(out[i].data(), stored[i].mStored, std::min(stored[i].mBytes, stored[i].mStoredBytes));
            else if (!withLibdeflate)
                Inflate(stored[i].mStored, stored[i].mStoredBytes, out[i]);
            else if (libdeflate_zlib_decompress(decompressor, stored[i].mStored, stored[i].mStoredBytes, out[i].data(),
                                                out[i].size(), nullptr) != LIBDEFLATE_SUCCESS)
                state.SkipWithError("inflate failed");
        benchmark::ClobberMemory();
    }
    libdeflate_free_decompressor(decompressor);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.mBytes.size()));
}

void ReadAndInflateLibdeflate(benchmark::State& state)
{
    ReadAndInflate(state, true);
}

void ReadAndInflateZlib(benchmark::State& state)
{
    ReadAndInflate(state, false);
}

// The C interface prints its load lines; they go to /dev/null while the loop runs.
class LoadBenchQuiet
{
public:
    LoadBenchQuiet()
    {
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~LoadBenchQuiet()
    {
        std::fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }

private:
    int mSaved;
};

// A binary file of about 20 KB: a small grid without skin.
const LoadBenchFile& SmallFile()
{
    return File(15, eLoadCompressed, false);
}

void SmallFileThroughCInterface(benchmark::State& state)
{
    const LoadBenchFile& file = SmallFile();
    {
        LoadBenchQuiet quiet;
        for (auto _ : state) {
            ExposeScene* scene = ExposeScene_LoadZozFromFile(file.mPath.c_str(), false);
            if (!ExposeScene_IsSceneValid(scene))
                state.SkipWithError("load failed");
            ExposeScene_Destroy(scene);
        }
    }
    state.counters["file_KB"] = double(file.mBytes.size()) / 1e3;
}

void ManagerStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        ZozManager* manager = ZozManager::Create();
        benchmark::DoNotOptimize(manager);
        manager->Destroy();
    }
}

} // namespace

// Arguments: the form (0 text, 1 raw binary, 2 compressed binary) and the grid's side (N, then 4N quads).
BENCHMARK(FromCharsScan)->Args({0, kLoadBenchSide / 2})->Args({0, kLoadBenchSide})->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndInflateLibdeflate)
    ->Args({2, kLoadBenchSide / 2})
    ->Args({2, kLoadBenchSide})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndInflateZlib)->Args({2, kLoadBenchSide / 2})->Args({2, kLoadBenchSide})->Unit(benchmark::kMillisecond);
BENCHMARK(LoadByPathBench)
    ->ArgsProduct({{eLoadText, eLoadRaw, eLoadCompressed}, {kLoadBenchSide / 2, kLoadBenchSide}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromBytesBench)
    ->ArgsProduct({{eLoadText, eLoadRaw, eLoadCompressed}, {kLoadBenchSide / 2, kLoadBenchSide}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmallFileThroughCInterface)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagerStartUp)->Unit(benchmark::kMicrosecond);
