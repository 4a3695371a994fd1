// ZOZ 5 mesh records: a binary file holding a grid of N and 4N quads with normals by control point and
// by-corner UVs, read by the mesh reader. Yardstick in the same run: a record-stream pass over the same file
// reading the same value lists into plain buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

// The bytes of a version 5 binary file whose one "Model" holds a side x side grid of quads.
std::string Zoz5GridFile(int side)
{
    // A side x side grid of quads has side + 1 points along each edge.
    const int row = side + 1;
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        // The inner scope ends the life of io before the bytes are taken from the stream. status
        // is declared outside it because io is constructed with it.
        ZozIO io(ZozIO::eBinary32, status);
        io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800);
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        io.FieldWriteBegin("Model");
        io.FieldWriteS("Model::Grid");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Texture");
        io.FieldWriteS("Texture::T");
        io.FieldWriteBlockBegin();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteI("GeometryVersion", 124);
        io.FieldWriteBegin("Vertices");
        // x runs fastest, so point (x, y) has index y * row + x. The index lists below count on
        // this order.
        for (int y = 0; y < row; ++y)
            for (int x = 0; x < row; ++x) {
                io.FieldWriteD(x);
                io.FieldWriteD(y);
                io.FieldWriteD(std::sin(x * 0.1) * std::cos(y * 0.1));
            }
        io.FieldWriteEnd();
        io.FieldWriteBegin("Normals");
        // One normal per control point, in the order of the points. The x part runs from 0 to 0.6
        // in seven steps, so neighbouring normals differ; they are not unit length.
        for (int i = 0; i < row * row; ++i) {
            io.FieldWriteD(0.1 * (i % 7));
            io.FieldWriteD(0.0);
            io.FieldWriteD(1.0);
        }
        io.FieldWriteEnd();
        io.FieldWriteBegin("PolygonVertexIndex");
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int a = y * row + x;
                io.FieldWriteI(a);
                io.FieldWriteI(a + 1);
                io.FieldWriteI(a + row + 1);
                // The last corner of a polygon is stored as -index - 1, which marks the end and
                // keeps index 0 distinguishable. With side = 2 the first quad is 0, 1, 4, -4,
                // where -4 stands for point 3.
                io.FieldWriteI(-(a + row) - 1);
            }
        io.FieldWriteEnd();
        io.FieldWriteBegin("GeometryUVInfo");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Version", 240);
        io.FieldWriteC("MappingInformationType", "ByPolygon");
        io.FieldWriteBegin("TextureUV");
        // One UV per grid point, spread from 0 to 1 across each direction. Dividing by side rather
        // than row puts the last column and row exactly at 1.
        for (int i = 0; i < row * row; ++i) {
            io.FieldWriteD((i % row) / double(side));
            io.FieldWriteD((i / row) / double(side));
        }
        io.FieldWriteEnd();
        io.FieldWriteBegin("TextureUVVerticeIndex");
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int a = y * row + x;
                io.FieldWriteI(a);
                io.FieldWriteI(a + 1);
                io.FieldWriteI(a + row + 1);
                // The UV index list names the same corners in the same order as the polygons, but
                // the last one is written as it is, without the negative end mark.
                io.FieldWriteI(a + row);
            }
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.ProjectClose();
    }
    return stream.mBytes;
}

// Holds what both benchmarks share: the file bytes, built once outside the timed loop, and the
// manager and importer that the reader is constructed with.
struct Zoz5GridBench
{
    explicit Zoz5GridBench(int side) : mBytes(Zoz5GridFile(side))
    {
        mManager = ZozManager::Create();
        mImporter = ZozImporter::Create(mManager, "");
        mImporter->SetOrCreateIOSettings(nullptr, false);
    }
    ~Zoz5GridBench()
    {
        // The importer was created from the manager, so it goes first.
        mImporter->Destroy();
        mManager->Destroy();
    }
    // The record stream open inside the "Model" block.
    bool Enter(ZozIO& io)
    {
        // The chain stops at the first step that fails and returns false. On success the "Model"
        // field and its block are left open, and neither benchmark closes them, since each io is
        // used for one iteration only.
        return io.ProjectOpen(mBytes.data(), unsigned(mBytes.size()), nullptr, false, true) &&
               io.FieldReadBegin("Model") && io.FieldReadBlockBegin();
    }
    std::string mBytes;
    ZozManager* mManager = nullptr;
    ZozImporter* mImporter = nullptr;
};

// The argument is the number of quads, and its root is the side: 250000 gives 500, 1000000 gives
// 1000. Rounding avoids losing one to truncation should the root come out slightly low.
int SideFor(const benchmark::State& state)
{
    return int(std::lround(std::sqrt(double(state.range(0)))));
}

void ReadInts(ZozIO& io, const char* name, std::vector<int>& out)
{
    // A missing field leaves out as it was and consumes nothing further. Otherwise the stored
    // count sizes the buffer, and the values are read in file order before the field is closed.
    if (!io.FieldReadBegin(name))
        return;
    out.resize(size_t(io.FieldReadGetCount()));
    for (int& v : out)
        v = io.FieldReadI();
    io.FieldReadEnd();
}

void ReadDoubles(ZozIO& io, const char* name, std::vector<double>& out)
{
    if (!io.FieldReadBegin(name))
        return;
    out.resize(size_t(io.FieldReadGetCount()));
    for (double& v : out)
        v = io.FieldReadD();
    io.FieldReadEnd();
}

void BM_Zoz5MeshRead(benchmark::State& state)
{
    Zoz5GridBench bench(SideFor(state));
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        // Opening the file and entering the block are inside the timed loop here and in the
        // yardstick, so both carry the same cost.
        if (!bench.Enter(io)) {
            state.SkipWithError("file does not open");
            return;
        }
        io.SetIsBeforeVersion6(true);
        ZozReaderZoz5 reader(*bench.mManager, *bench.mImporter, 0, status);
        // The reader works on a stream opened by the caller. io is declared before the reader and
        // so outlives it, and the pointer is cleared again once the mesh is read.
        reader.mIO = &io;
        ZozMesh* mesh = ZozMesh::Create(bench.mManager, "");
        const bool read = reader.ReadMesh(*mesh);
        reader.mIO = nullptr;
        benchmark::DoNotOptimize(read);
        // Guards the timing against a reader that stops early: at the smaller size the mesh must
        // have 500 * 500 = 250000 polygons.
        if (mesh->GetPolygonCount() != SideFor(state) * SideFor(state))
            state.SkipWithError("wrong polygon count");
        // Destroying the mesh in each iteration keeps meshes from piling up in the manager, which
        // lives for the whole benchmark.
        mesh->Destroy();
    }
    // One item is one polygon. This holds because both registered arguments are perfect squares.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same stream, the same value lists, into plain buffers.
void BM_Zoz5ValueListsYardstick(benchmark::State& state)
{
    Zoz5GridBench bench(SideFor(state));
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        if (!bench.Enter(io)) {
            state.SkipWithError("file does not open");
            return;
        }
        // Fresh vectors in each iteration, so the cost of allocating the buffers is timed, just as
        // the mesh read starts from a new mesh.
        std::vector<double> points, normals, uvs;
        std::vector<int> corners, uvIndices;
        ReadDoubles(io, "Vertices", points);
        ReadDoubles(io, "Normals", normals);
        ReadInts(io, "PolygonVertexIndex", corners);
        // The two UV lists sit one block deeper, so that block has to be entered first and then
        // closed, block before field.
        if (io.FieldReadBegin("GeometryUVInfo") && io.FieldReadBlockBegin()) {
            ReadDoubles(io, "TextureUV", uvs);
            ReadInts(io, "TextureUVVerticeIndex", uvIndices);
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(uvIndices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Zoz5ValueListsYardstick)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoz5MeshRead)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
