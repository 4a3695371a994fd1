// ZOZ 6 mesh records: a grid of N and 4N quads with normals by polygon vertex and one UV set, written as a binary
// file. Yardsticks in the same run: a plain loop writing the same values (points, polygon corners, normals, UVs
// and UV indices) as value lists through the record stream, one scalar call per value, and the same lists as
// one run each, the least any writer of these records can do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_scene_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Saves one grid mesh in three ways: the whole scene through the ZOZ 6 writer, then just its five
// value lists through ZozIO, as scalars and as runs. Zoz6MeshBenchScene builds the scene and keeps
// a pointer to its mesh, and each benchmark makes its own instance before the timed loop. Every
// iteration starts with an empty stream, so the stream's growth is part of each time. The two
// yardsticks read normals and diffuse UVs from layer 0 and treat each run of four corners as a
// polygon, so they depend on BuildGrid making such a mesh.
struct Zoz6MeshBenchScene
{
    explicit Zoz6MeshBenchScene(int side)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        bench_scene::BuildGrid(mScene, side);
        mExporter = ZozExporter::Create(mManager, "");
        // The exporter is initialised on a stream that is a member, not a local, so it still
        // exists when the destructor body destroys the exporter. The benchmarks write to streams
        // of their own.
        mExporter->Initialize(&mInit, nullptr, 0);
        // Looks for the mesh among the objects connected to the scene's root property. The
        // benchmarks dereference mMesh directly, so the scene has to contain one.
        for (int i = 0; i < mScene->mRootProperty.GetSrcObjectCount(); ++i)
            if (ZozObject* object = mScene->mRootProperty.GetSrcObject(i); object->GetClassId().Is(ZozMesh::ClassId))
                mMesh = static_cast<ZozMesh*>(object);
    }
    ~Zoz6MeshBenchScene()
    {
        // The exporter was created from the manager, so it goes first.
        mExporter->Destroy();
        mManager->Destroy();
    }
    zudavi_test::MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    ZozMesh* mMesh = nullptr;
};

void Zoz6MeshWrite(benchmark::State& state)
{
    Zoz6MeshBenchScene bench(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // Declared before the writer, so it is destroyed after it and the writer's target outlives
        // the writer.
        zudavi_test::MemoryStream stream;
        ZozOwned<ZozWriter> writer(ZozCreateWriterZoz6(*bench.mManager, *bench.mExporter, ZozWriterZoz6::eBINARY, 3,
                                                       bench.mExporter->GetStatus()));
        writer->FileCreate(&stream, nullptr);
        writer->Write(bench.mScene);
        writer->FileClose();
        // Read after FileClose, when the file is complete.
        bytes = stream.mBytes.size();
        benchmark::DoNotOptimize(stream.mBytes.data());
    }
    state.counters["polygons"] = double(bench.mMesh->GetPolygonCount());
    state.counters["bytes"] = double(bytes);
}
// Doubling the side from 500 to 1000 gives four times the polygons.
BENCHMARK(Zoz6MeshWrite)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: the same values, one scalar write each.
void Zoz6MeshPlainValueLists(benchmark::State& state)
{
    Zoz6MeshBenchScene bench(int(state.range(0)));
    ZozMesh& mesh = *bench.mMesh;
    // The layer and its elements are looked up once, outside the timed loop, so the yardstick
    // measures value writes and not lookups.
    ZozLayer* layer = mesh.GetLayer(0);
    ZozLayerElementNormal* normals = layer->GetNormals();
    ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
    for (auto _ : state) {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.ProjectCreate(&stream, nullptr, nullptr);
        // A value list is one field holding many values: begin, one write per value, end.
        io.FieldWriteBegin("Vertices");
        const ZozVector4* points = mesh.GetControlPoints();
        // Points have four components in memory, but the file's list takes x, y and z.
        for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
            for (int c = 0; c < 3; ++c)
                io.FieldWriteD(points[i].mData[c]);
        io.FieldWriteEnd();
        io.FieldWriteBegin("PolygonVertexIndex");
        const int* corners = mesh.GetPolygonVertices();
        // A polygon's last corner is stored as its bitwise complement, which is negative for every
        // valid index, 0 included. Corners 0, 1, 4, 3 go out as 0, 1, 4, -4. Testing i & 3 finds
        // the last corner only because each polygon is a quad.
        for (int i = 0; i < mesh.GetPolygonVertexCount(); ++i)
            io.FieldWriteI((i & 3) == 3 ? ~corners[i] : corners[i]);
        io.FieldWriteEnd();
        io.FieldWriteBegin("Normals");
        // Locked for reading and released as soon as the list is written; the UV and index arrays
        // below follow the same pattern.
        ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
        for (int i = 0; i < normals->GetDirectArray().GetCount(); ++i)
            for (int c = 0; c < 3; ++c)
                io.FieldWriteD(n[i].mData[c]);
        normals->GetDirectArray().Release(&n);
        io.FieldWriteEnd();
        io.FieldWriteBegin("UV");
        ZozVector2* uv = uvs->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
        for (int i = 0; i < uvs->GetDirectArray().GetCount(); ++i)
            for (int c = 0; c < 2; ++c)
                io.FieldWriteD(uv[i].mData[c]);
        uvs->GetDirectArray().Release(&uv);
        io.FieldWriteEnd();
        io.FieldWriteBegin("UVIndex");
        // UV indices are written unchanged; the polygon ends are marked in PolygonVertexIndex
        // alone.
        int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadLock);
        for (int i = 0; i < uvs->GetIndexArray().GetCount(); ++i)
            io.FieldWriteI(index[i]);
        uvs->GetIndexArray().Release(&index);
        io.FieldWriteEnd();
        io.ProjectClose();
        benchmark::DoNotOptimize(stream.mBytes.data());
    }
}
BENCHMARK(Zoz6MeshPlainValueLists)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: the same lists, one run each, straight from the mesh's buffers.
void Zoz6MeshPlainRuns(benchmark::State& state)
{
    Zoz6MeshBenchScene bench(int(state.range(0)));
    ZozMesh& mesh = *bench.mMesh;
    ZozLayer* layer = mesh.GetLayer(0);
    ZozLayerElementNormal* normals = layer->GetNormals();
    ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
    // Kept across iterations, so its memory is allocated in the first one and reused afterwards.
    std::vector<int> corners;
    for (auto _ : state) {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.ProjectCreate(&stream, nullptr, nullptr);
        io.FieldWriteBegin("Vertices");
        // The run takes the number of points, the address of the first component, three values per
        // point and the distance in bytes between points. That distance is a whole ZozVector4, so
        // the fourth component is stepped over. Taking element 0 requires at least one point.
        io.FieldWriteRunD(mesh.GetControlPointsCount(), mesh.GetControlPoints()[0].mData, 3, int(sizeof(ZozVector4)));
        io.FieldWriteEnd();
        // The end marks go into a copy, leaving the mesh's own corners as they are. The copy is
        // made anew each time, since complementing the same values twice would restore them, and
        // its cost counts as part of the timed work.
        corners.assign(mesh.GetPolygonVertices(), mesh.GetPolygonVertices() + mesh.GetPolygonVertexCount());
        // Visits corners 3, 7, 11 and so on, the same ones the scalar yardstick marks.
        for (size_t i = 3; i < corners.size(); i += 4)
            corners[i] = ~corners[i];
        io.FieldWriteBegin("PolygonVertexIndex");
        io.FieldWriteRunI(int(corners.size()), corners.data());
        io.FieldWriteEnd();
        io.FieldWriteBegin("Normals");
        ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
        io.FieldWriteRunD(normals->GetDirectArray().GetCount(), n[0].mData, 3, int(sizeof(ZozVector4)));
        normals->GetDirectArray().Release(&n);
        io.FieldWriteEnd();
        io.FieldWriteBegin("UV");
        ZozVector2* uv = uvs->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
        // Two values per UV with a distance of one ZozVector2.
        io.FieldWriteRunD(uvs->GetDirectArray().GetCount(), uv[0].mData, 2, int(sizeof(ZozVector2)));
        uvs->GetDirectArray().Release(&uv);
        io.FieldWriteEnd();
        io.FieldWriteBegin("UVIndex");
        int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadLock);
        // Plain integers side by side, so no group size or distance is needed.
        io.FieldWriteRunI(uvs->GetIndexArray().GetCount(), index);
        uvs->GetIndexArray().Release(&index);
        io.FieldWriteEnd();
        io.ProjectClose();
        benchmark::DoNotOptimize(stream.mBytes.data());
    }
}
// The sizes match the other two registrations, so the three times can be set side by side.
BENCHMARK(Zoz6MeshPlainRuns)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
