// ZOZ 7 mesh records: a grid of N and 4N quads with normals by polygon vertex and one UV set, skinned by 64
// clusters to 64 animated bones, written and read as a compressed binary file. Yardsticks in the same run: zlib
// deflate of the file's arrays at the writer's level (write), and a copy of the file plus zlib inflate of those
// arrays into ready buffers (load). The load also reports its peak heap, counted through the allocation hooks,
// against the bytes of the file's arrays once decoded.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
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

// The writer's default array compression level.
const int kMeshBenchLevel = 1;

// The yardsticks work in ready buffers. So that the load and the write meet memory in the same state, freed
// blocks stay in the process instead of going back to the system: otherwise every run pays first-touch page
// faults on some hundred megabytes of fresh pages, which on a virtual machine cost more than the inflate.
[[maybe_unused]] const bool kMeshBenchKeepsMemory = [] {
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

// 64 bones in a chain under the root, each rotating on three channels with a key per frame, and a skin of one
// cluster per bone: cluster b holds the rows of band b of the grid and, fading in, those of band b + 1.
constexpr int kMeshBenchBones = 64;
constexpr int kMeshBenchFrames = 250;
const char* const kMeshBenchChannels[3] = {"X", "Y", "Z"};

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
    for (int b = 0; b < kMeshBenchBones; ++b) {
        ZozNode* bone = ZozNode::Create(scene, ("Bone" + std::to_string(b)).c_str());
        ZozSkeleton* skeleton = ZozSkeleton::Create(scene, ("BoneAttr" + std::to_string(b)).c_str());
        skeleton->SetSkeletonType(ZozSkeleton::eLimbNode);
        bone->SetNodeAttribute(skeleton);
        parent->AddChild(bone);
        parent = bone;
        bone->LclRotation.GetCurveNode(animLayer, true);
        for (int c = 0; c < 3; ++c) {
            ZozAnimCurve* curve = bone->LclRotation.GetCurve(animLayer, "R", kMeshBenchChannels[c], true);
            curve->KeyModifyBegin();
            for (int f = 0; f < kMeshBenchFrames; ++f) {
                const int index = curve->KeyAdd(ZozTime(f * step));
                curve->KeySetValue(index, float(20.0 * std::sin(f * 0.05 + b * 0.1 + c)));
            }
            curve->KeyModifyEnd();
        }

        // Rows [first, last) belong to this bone; the next band's rows fade in towards its end.
        const int first = b * row / kMeshBenchBones;
        const int last = (b + 1) * row / kMeshBenchBones;
        const int next = std::min(row, (b + 2) * row / kMeshBenchBones);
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

size_t Deflate(const std::string& raw, std::vector<unsigned char>& out)
{
    z_stream stream{};
    deflateInit(&stream, kMeshBenchLevel);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    const size_t written = stream.total_out;
    deflateEnd(&stream);
    return written;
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

// Heap bytes in use and their peak, counted through the engine's allocation hooks.
size_t gsMeshBenchLive = 0;
size_t gsMeshBenchPeak = 0;

void CountIn(void* block)
{
    if (!block)
        return;
    gsMeshBenchLive += malloc_usable_size(block);
    gsMeshBenchPeak = std::max(gsMeshBenchPeak, gsMeshBenchLive);
}
void CountOut(void* block)
{
    // Blocks made before the count began may go during it: the count then stays at 0 rather than wrap.
    const size_t bytes = block ? malloc_usable_size(block) : 0;
    gsMeshBenchLive -= std::min(bytes, gsMeshBenchLive);
}
void* CountingMalloc(size_t size)
{
    void* block = std::malloc(size);
    CountIn(block);
    return block;
}
void* CountingCalloc(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    CountIn(block);
    return block;
}
void* CountingRealloc(void* block, size_t size)
{
    const size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = std::realloc(block, size);
    if (moved || size == 0) {
        gsMeshBenchLive -= std::min(before, gsMeshBenchLive);
        CountIn(moved);
    }
    return moved;
}
void CountingFree(void* block)
{
    CountOut(block);
    std::free(block);
}

// The hooks counting from zero while the object lives.
struct HeapCount
{
    HeapCount()
    {
        gsMeshBenchLive = gsMeshBenchPeak = 0;
        ZozSetMallocHandler(&CountingMalloc);
        ZozSetCallocHandler(&CountingCalloc);
        ZozSetReallocHandler(&CountingRealloc);
        ZozSetFreeHandler(&CountingFree);
    }
    ~HeapCount()
    {
        ZozSetMallocHandler(nullptr);
        ZozSetCallocHandler(nullptr);
        ZozSetReallocHandler(nullptr);
        ZozSetFreeHandler(nullptr);
    }
    size_t Peak() const { return gsMeshBenchPeak; }
};

struct GridFixture
{
    explicit GridFixture(int side)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        BuildGrid(mScene, side);
        BuildSkinAndBones(mScene, &Mesh(), side);
        mExporter = ZozExporter::Create(mManager, "");
        mExporter->Initialize(&mInit, nullptr, 0);
    }
    ~GridFixture()
    {
        mExporter->Destroy();
        mManager->Destroy();
    }
    ZozMesh& Mesh()
    {
        return *static_cast<ZozMesh*>(mScene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
    }
    std::string Write(size_t reserve = 0)
    {
        zudavi_test::MemoryStream stream;
        // The output's room is made before the write, as the yardstick's is.
        stream.mBytes.reserve(reserve);
        ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
        writer.FileCreate(&stream, nullptr);
        writer.Write(mScene);
        writer.FileClose();
        return std::move(stream.mBytes);
    }

    zudavi_test::MemoryStream mInit;
    ZozManager* mManager;
    ZozScene* mScene;
    ZozExporter* mExporter;
};

void WriteGridMesh(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    size_t bytes = grid.Write().size();
    for (auto _ : state) {
        std::string file = grid.Write(bytes + 4096);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(WriteGridMesh)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Yardstick of the write: the file's arrays deflated at the same level into ready buffers (those the writer
// stores as they are copied).
void DeflateGridArrays(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    const std::vector<FileArray> arrays = FileArrays(file);
    const std::vector<std::string> raw = RawArrays(arrays);
    std::vector<std::vector<unsigned char>> out;
    for (const std::string& bytes : raw)
        out.emplace_back(compressBound(uLong(bytes.size())));
    for (auto _ : state)
        for (size_t i = 0; i < raw.size(); ++i) {
            if (arrays[i].mCompressed)
                benchmark::DoNotOptimize(Deflate(raw[i], out[i]));
            else
                std::memcpy(out[i].data(), raw[i].data(), raw[i].size());
            benchmark::DoNotOptimize(out[i].data());
        }
    state.counters["arrays"] = double(arrays.size());
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(DeflateGridArrays)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

bool LoadGrid(ZozManager* manager, const std::string& file, ZozScene* target)
{
    zudavi_test::MemoryStream stream(file);
    ZozImporter* importer = ZozImporter::Create(manager, "");
    const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(target);
    importer->Destroy();
    return read;
}

bool LoadedWhole(ZozScene* target)
{
    const ZozCriteria meshes = ZozCriteria::ObjectType(ZozMesh::ClassId);
    const ZozCriteria skins = ZozCriteria::ObjectType(ZozSkin::ClassId);
    const ZozCriteria curves = ZozCriteria::ObjectType(ZozAnimCurve::ClassId);
    if (target->mRootProperty.GetSrcObjectCount(meshes) != 1 || target->mRootProperty.GetSrcObjectCount(skins) != 1)
        return false;
    const ZozSkin* skin = static_cast<ZozSkin*>(target->mRootProperty.GetSrcObject(skins));
    return skin->GetClusterCount() == kMeshBenchBones &&
           target->mRootProperty.GetSrcObjectCount(curves) == 3 * kMeshBenchBones;
}

// Besides its time, the load's peak heap (one more load, counted through the hooks) over the decoded bytes of
// the file's arrays.
void ReadGridMesh(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    ZozScene* target = ZozScene::Create(grid.mManager, "Target");
    // One load first, untimed, so that the heap has grown to what the loads use before they are timed.
    LoadGrid(grid.mManager, file, target);
    target->Clear();
    for (auto _ : state) {
        const bool read = LoadGrid(grid.mManager, file, target);
        state.PauseTiming();
        if (!read || !LoadedWhole(target))
            state.SkipWithError("read failed");
        target->Clear();
        state.ResumeTiming();
    }
    size_t peak = 0;
    {
        HeapCount count;
        LoadGrid(grid.mManager, file, target);
        peak = count.Peak();
    }
    target->Clear();
    const size_t decoded = DecodedBytes(FileArrays(file));
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["decoded_MB"] = double(decoded) / 1e6;
    state.counters["peak_ratio"] = double(peak) / double(decoded);
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(ReadGridMesh)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Yardstick of the load: the file's bytes copied (its read from memory), then each of its arrays inflated (or,
// stored as it is, copied) into a ready buffer.
void InflateGridArrays(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    const std::vector<FileArray> arrays = FileArrays(file);
    std::string copy(file.size(), '\0');
    std::vector<std::string> ready;
    for (const FileArray& array : arrays)
        ready.emplace_back(array.mBytes, '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        for (size_t i = 0; i < arrays.size(); ++i) {
            const FileArray& array = arrays[i];
            // The stored bytes as the copy holds them.
            const unsigned char* stored = reinterpret_cast<const unsigned char*>(copy.data()) +
                                          (array.mStored - reinterpret_cast<const unsigned char*>(file.data()));
            if (array.mCompressed)
                Inflate(stored, array.mStoredBytes, ready[i]);
            else
                std::memcpy(ready[i].data(), stored, std::min(array.mBytes, array.mStoredBytes));
        }
        benchmark::DoNotOptimize(ready.data());
    }
    state.counters["decoded_MB"] = double(DecodedBytes(arrays)) / 1e6;
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(InflateGridArrays)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
