// Mesh fields of the fifth generation's writer: a grid of N and 4N quads with normals by polygon vertex and one
// UV set, written into a "Model" block of a binary stream. Yardstick in the same run: the same value lists
// (points, polygon corners, normals, UVs and UV indices) as one run each through the record stream, straight
// from the mesh's buffers, the least any writer of these fields can do.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_scene_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Sets up a scene with one grid outside the timed loop and keeps a pointer to its mesh. The
// benchmarks use mMesh without a null test, so BuildGrid has to leave a mesh connected to the
// scene.
struct Zoz5GeometryBenchScene
{
    explicit Zoz5GeometryBenchScene(int side)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        bench_scene::BuildGrid(mScene, side);
        mExporter = ZozExporter::Create(mManager, "");
        mExporter->SetOrCreateIOSettings(nullptr, false);
        // The class test comes before the cast because other kinds of object may be connected to
        // the scene as well. The loop does not stop at a match, so with several meshes the last
        // one would be kept.
        for (int i = 0; i < mScene->mRootProperty.GetSrcObjectCount(); ++i)
            if (ZozObject* object = mScene->mRootProperty.GetSrcObject(i); object->GetClassId().Is(ZozMesh::ClassId))
                mMesh = static_cast<ZozMesh*>(object);
    }
    ~Zoz5GeometryBenchScene()
    {
        mExporter->Destroy();
        mManager->Destroy();
    }
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    ZozMesh* mMesh = nullptr;
};

// Runs body with the "Model" block open and returns the size of the whole file, headers included.
// Both benchmarks go through it, so they pay the same cost for everything around the mesh fields.
// body must close each field it opens, since the block is ended right after it.
template <typename Body> size_t Zoz5GeometryBenchWrite(const Body& body)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        // io lives in an inner scope, so it is closed and gone before the bytes are looked at.
        ZozIO io(ZozIO::eBinary32, status);
        io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800);
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        io.SetIsBeforeVersion6(true);
        io.FieldWriteBegin("Model");
        io.FieldWriteS("Model::Grid");
        io.FieldWriteBlockBegin();
        body(io);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.ProjectClose();
    }
    benchmark::DoNotOptimize(stream.mBytes.data());
    return stream.mBytes.size();
}

void Zoz5MeshWrite(benchmark::State& state)
{
    // The argument here is the side of the grid, not the quad count, so going from 500 to 1000
    // makes four times as many polygons.
    Zoz5GeometryBenchScene bench(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = Zoz5GeometryBenchWrite([&](ZozIO& io) {
            // The writer is new in each iteration, because the stream it writes to exists only
            // during this call. Its pointer to io is set before WriteMesh and cleared before the
            // writer goes away.
            ZozWriterZoz5 writer(*bench.mManager, *bench.mExporter, 0, bench.mExporter->GetStatus());
            writer.mIO = &io;
            writer.WriteMesh(*bench.mMesh);
            writer.mIO = nullptr;
        });
    }
    state.counters["polygons"] = double(bench.mMesh->GetPolygonCount());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(Zoz5MeshWrite)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Yardstick: the same lists, one run each.
void Zoz5MeshPlainRuns(benchmark::State& state)
{
    Zoz5GeometryBenchScene bench(int(state.range(0)));
    ZozMesh& mesh = *bench.mMesh;
    // The layer and its elements are looked up once, outside the timed loop. They are used
    // unchecked, so the grid must carry normals and a diffuse UV set on layer 0.
    ZozLayer* layer = mesh.GetLayer(0);
    ZozLayerElementNormal* normals = layer->GetNormals();
    ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
    std::vector<int> corners;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = Zoz5GeometryBenchWrite([&](ZozIO& io) {
            io.FieldWriteBegin("Vertices");
            // The run starts at the first coordinate and takes three doubles per point, with the
            // size of a ZozVector4 as the stride, so the fourth component is passed over without
            // copying the points.
            io.FieldWriteRunD(mesh.GetControlPointsCount(), mesh.GetControlPoints()[0].mData, 3,
                              int(sizeof(ZozVector4)));
            io.FieldWriteEnd();
            io.FieldWriteBegin("Normals");
            // The lock is held while the run reads from the array and released right after it. The
            // UV and index arrays below follow the same pattern.
            ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
            io.FieldWriteRunD(normals->GetDirectArray().GetCount(), n[0].mData, 3, int(sizeof(ZozVector4)));
            normals->GetDirectArray().Release(&n);
            io.FieldWriteEnd();
            // The corners are copied because the end marks are written in place and the mesh must
            // stay unchanged. Copying afresh each time matters too: a second pass over the same
            // buffer would flip the marks back. After the first iteration assign reuses the
            // memory.
            corners.assign(mesh.GetPolygonVertices(), mesh.GetPolygonVertices() + mesh.GetPolygonVertexCount());
            // Corners 3, 7, 11 and so on are the last of their quads, which holds only because the
            // grid has nothing but quads. ~7 is -8, the same as -7 - 1.
            for (size_t i = 3; i < corners.size(); i += 4)
                corners[i] = ~corners[i];
            io.FieldWriteBegin("PolygonVertexIndex");
            io.FieldWriteRunI(int(corners.size()), corners.data());
            io.FieldWriteEnd();
            io.FieldWriteBegin("TextureUV");
            ZozVector2* uv = uvs->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
            // Two doubles per UV, with the size of a ZozVector2 as the stride.
            io.FieldWriteRunD(uvs->GetDirectArray().GetCount(), uv[0].mData, 2, int(sizeof(ZozVector2)));
            uvs->GetDirectArray().Release(&uv);
            io.FieldWriteEnd();
            io.FieldWriteBegin("TextureUVVerticeIndex");
            int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadLock);
            io.FieldWriteRunI(uvs->GetIndexArray().GetCount(), index);
            uvs->GetIndexArray().Release(&index);
            io.FieldWriteEnd();
        });
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(Zoz5MeshPlainRuns)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
