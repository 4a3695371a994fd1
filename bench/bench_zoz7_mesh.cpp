// ZOZ 7 mesh records: a grid of N and 4N quads with normals by polygon vertex and one UV set, written and read
// as a compressed binary file. Yardsticks in the same run: zlib deflate of the same arrays at the writer's level
// (write), and a copy of the file plus zlib inflate of those arrays into ready buffers (load).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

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

// The arrays as the file holds them: points, corners (ends complemented), normals, their w, UVs and UV indices.
std::vector<std::string> RawArrays(ZozMesh& mesh)
{
    std::vector<std::string> arrays;
    auto add = [&](const void* data, size_t bytes) { arrays.emplace_back(static_cast<const char*>(data), bytes); };
    const int points = mesh.GetControlPointsCount();
    std::vector<double> xyz;
    for (int i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c)
            xyz.push_back(mesh.GetControlPoints()[i][c]);
    add(xyz.data(), xyz.size() * sizeof(double));
    std::vector<int> corners(mesh.GetPolygonVertices(), mesh.GetPolygonVertices() + mesh.GetPolygonVertexCount());
    for (size_t i = 3; i < corners.size(); i += 4)
        corners[i] = ~corners[i];
    add(corners.data(), corners.size() * sizeof(int));
    ZozLayer* layer = mesh.GetLayer(0);
    const auto& normals = layer->GetNormals()->GetDirectArray();
    std::vector<double> n, w;
    for (int i = 0; i < normals.GetCount(); ++i) {
        ZozVector4 v = normals.GetAt(i);
        n.insert(n.end(), {v[0], v[1], v[2]});
        w.push_back(v[3]);
    }
    add(n.data(), n.size() * sizeof(double));
    add(w.data(), w.size() * sizeof(double));
    const ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
    std::vector<double> uv;
    for (int i = 0; i < uvs->GetDirectArray().GetCount(); ++i) {
        ZozVector2 v = uvs->GetDirectArray().GetAt(i);
        uv.insert(uv.end(), {v[0], v[1]});
    }
    add(uv.data(), uv.size() * sizeof(double));
    std::vector<int> index;
    for (int i = 0; i < uvs->GetIndexArray().GetCount(); ++i)
        index.push_back(uvs->GetIndexArray().GetAt(i));
    add(index.data(), index.size() * sizeof(int));
    return arrays;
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

struct GridFixture
{
    explicit GridFixture(int side)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        BuildGrid(mScene, side);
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

// Yardstick of the write: the same arrays deflated at the same level into a ready buffer.
void DeflateGridArrays(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::vector<std::string> arrays = RawArrays(grid.Mesh());
    std::vector<std::vector<unsigned char>> out;
    for (const std::string& raw : arrays)
        out.emplace_back(compressBound(uLong(raw.size())));
    for (auto _ : state)
        for (size_t i = 0; i < arrays.size(); ++i)
            benchmark::DoNotOptimize(Deflate(arrays[i], out[i]));
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(DeflateGridArrays)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void ReadGridMesh(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    ZozScene* target = ZozScene::Create(grid.mManager, "Target");
    for (auto _ : state) {
        zudavi_test::MemoryStream stream(file);
        ZozImporter* importer = ZozImporter::Create(grid.mManager, "");
        const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(target);
        importer->Destroy();
        state.PauseTiming();
        const ZozCriteria meshes = ZozCriteria::ObjectType(ZozMesh::ClassId);
        if (!read || target->mRootProperty.GetSrcObjectCount(meshes) != 1)
            state.SkipWithError("read failed");
        target->Clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(ReadGridMesh)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Yardstick of the load: the file's bytes copied (its read from memory), then the arrays inflated into ready
// buffers.
void InflateGridArrays(benchmark::State& state)
{
    GridFixture grid(int(state.range(0)));
    const std::string file = grid.Write();
    const std::vector<std::string> arrays = RawArrays(grid.Mesh());
    std::vector<std::vector<unsigned char>> packed;
    std::vector<size_t> sizes;
    std::vector<std::string> ready;
    for (const std::string& raw : arrays) {
        packed.emplace_back(compressBound(uLong(raw.size())));
        sizes.push_back(Deflate(raw, packed.back()));
        ready.emplace_back(raw.size(), '\0');
    }
    std::string copy(file.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        for (size_t i = 0; i < packed.size(); ++i)
            Inflate(packed[i].data(), sizes[i], ready[i]);
        benchmark::DoNotOptimize(ready.data());
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(InflateGridArrays)->Arg(512)->Arg(1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
