// The ZOZ 6 reader loading a grid mesh of N and 4N quads with normals and UVs (binary and ASCII), beside the
// yardstick of opening the same file and decoding its value lists into ready buffers with the same run read:
// reading stays linear, and its cost over the yardstick is what building the mesh and its elements adds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// A side x side grid of quads, normals by point, UVs by corner through an index.
std::string WriteGrid(int side, bool binary)
{
    // The grid gets a manager of its own, destroyed before the function returns; the file's bytes
    // are all that is kept.
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    ZozMesh* mesh = ZozMesh::Create(scene, "GridShape");
    // A row of side quads needs side + 1 points: side 500 gives 501 x 501 = 251,001 points for
    // 250,000 quads.
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    ZozVector4* points = mesh->GetControlPoints();
    for (int i = 0; i < row * row; ++i)
        points[i] = ZozVector4(i % row, i / row, 0.0, 1.0);
    mesh->ReservePolygonCount(side * side);
    mesh->ReservePolygonVertexCount(side * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The quad's first corner; the others are its right neighbour and the two points one
            // row on. With side 2 (row 3), the quad at x 1, y 1 has a = 4 and corners 4, 5, 8, 7,
            // which run around the quad without crossing.
            const int a = y * row + x;
            mesh->BeginPolygon();
            for (int corner : {a, a + 1, a + row + 1, a + row})
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
    mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    auto* normals = ZozLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    normals->GetDirectArray().SetCount(row * row);
    // The values are written through the locked pointer, and each lock is paired with a Release
    // before the element goes to the layer.
    ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int i = 0; i < row * row; ++i)
        n[i] = ZozVector4(0.0, 0.0, 1.0, 0.0);
    normals->GetDirectArray().Release(&n);
    layer->SetNormals(normals);
    auto* uvs = ZozLayerElementUV::Create(mesh, "DiffuseUV");
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    uvs->GetDirectArray().SetCount(row * row);
    ZozVector2* uv = uvs->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    // Columns and rows run from 0 to side, so the coordinates cover 0 to 1 inclusive: column 250
    // of side 500 gives 0.5. The cast keeps the division from being done in integers.
    for (int i = 0; i < row * row; ++i)
        uv[i] = ZozVector2(double(i % row) / side, double(i / row) / side);
    uvs->GetDirectArray().Release(&uv);
    // One index per polygon corner, four for each quad: 1,000,000 entries at side 500.
    uvs->GetIndexArray().SetCount(side * side * 4);
    int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    // The UVs were stored in control point order, so a corner's point index is also its UV index
    // and can be copied as it is.
    const int* corners = mesh->GetPolygonVertices();
    for (int i = 0; i < side * side * 4; ++i)
        index[i] = corners[i];
    uvs->GetIndexArray().Release(&index);
    layer->SetUVs(uvs, ZozLayerElement::eTextureDiffuse);
    ZozNode* node = ZozNode::Create(scene, "Grid");
    scene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(mesh);

    zudavi_test::MemoryStream stream;
    // The writer is looked up by its description text, so both strings must match the registered
    // ones exactly.
    const int id = manager->GetIOPluginRegistry()->FindWriterIDByDescription(binary ? "ZOZ 6.0 binary (*.zoz)"
                                                                                    : "ZOZ 6.0 ascii (*.zoz)");
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    exporter->Initialize(&stream, nullptr, id);
    exporter->Export(scene);
    exporter->Destroy();
    manager->Destroy();
    return stream.mBytes;
}

// Keeps up to four files, by size and format, so the read and decode benchmarks share one file and
// it is written once. The size slot is just side > 500: 500 uses the first and 1000 the second.
// Another size would share a slot with one of these, so it needs a wider array and a different
// index.
const std::string& Grid(int side, bool binary)
{
    static std::string files[2][2];
    std::string& file = files[side > 500][binary];
    if (file.empty())
        file = WriteGrid(side, binary);
    return file;
}

// Range 0 is the grid's side and range 1 the format, non-zero for binary.
void ReadGrid(benchmark::State& state)
{
    const int side = int(state.range(0));
    const std::string& file = Grid(side, state.range(1) != 0);
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Bench");
    for (auto _ : state) {
        // Clearing the previous scene and copying the file into a new stream are not timed;
        // creating the importer, the import and the check on the result are.
        state.PauseTiming();
        scene->Clear();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozImporter* importer = ZozImporter::Create(manager, "");
        bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        importer->Destroy();
        // A read that returns true is not enough: the node has to be there with a mesh of side x
        // side polygons, so a partial load cannot pass for a fast one.
        ZozNode* node = scene->FindNodeByName("Grid");
        ZozMesh* mesh = node ? node->GetMesh() : nullptr;
        if (!read || !mesh || mesh->GetPolygonCount() != side * side)
            state.SkipWithError("read failed");
    }
    // N is the number of quads, not the side, since the work grows with the area. The cast widens
    // before the multiplication.
    state.SetComplexityN(int64_t(side) * side);
    manager->Destroy();
}

// Storage the decoded values go to, kept from one list to the next as a reader's buffers would be.
template <typename T> class BenchBuffer : public ZozIOArrayTarget
{
public:
    // Sizes the vector to the list and returns where its values go. A longer list may move the
    // storage, so a pointer from an earlier call must not be kept; a shorter one reuses the memory
    // already held.
    void* Reserve(int count) override
    {
        mValues.resize(size_t(count));
        return mValues.data();
    }
    std::vector<T> mValues;
};

// Every list of the mesh's block (and its elements' blocks) decoded with the run read.
long long DecodeLists(ZozIO& io, BenchBuffer<double>& doubles, BenchBuffer<int>& ints, int depth)
{
    long long values = 0;
    for (int field = 0, fields = io.FieldGetCount(); field < fields; ++field) {
        // A field name can occur several times at one level, so each occurrence is opened by its
        // own instance number.
        for (int k = 0, instances = io.FieldGetInstanceCount(field); k < instances; ++k) {
            if (!io.FieldReadBegin(field, k))
                break;
            // The lists: index lists as ints, the others as doubles, as the reader takes them.
            if (io.FieldReadGetRemain() > 16) {
                // The name picks the buffer's element type. An integer list under a name not given
                // here would be decoded as doubles.
                const std::string name = io.FieldGetName(field);
                if (name == "PolygonVertexIndex" || name == "UVIndex" || name == "Edges")
                    values += io.FieldReadRunInto(ints, static_cast<const int*>(nullptr));
                else
                    values += io.FieldReadRunInto(doubles, static_cast<const double*>(nullptr));
            }
            // The first call has depth 0, so blocks are followed until depth 4, where the walk
            // stops opening them. A block is ended only if its begin succeeded, while the field
            // opened above is ended in either case.
            if (depth < 4 && io.FieldReadBlockBegin()) {
                values += DecodeLists(io, doubles, ints, depth + 1);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
    return values;
}

void DecodeGrid(benchmark::State& state)
{
    const int side = int(state.range(0));
    const std::string& file = Grid(side, state.range(1) != 0);
    // Declared outside the loop, so from the second iteration on the lists land in memory that is
    // already allocated.
    BenchBuffer<double> doubles;
    BenchBuffer<int> ints;
    for (auto _ : state) {
        state.PauseTiming();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        // Without an open file there is nothing to decode, so the loop is left at once.
        if (!io.ProjectOpen(&stream, nullptr, nullptr, false, true, nullptr)) {
            state.SkipWithError("open failed");
            break;
        }
        long long values = 0;
        // Decoding starts at the Objects section, where the mesh is; other top-level sections are
        // opened as part of the file but not decoded.
        if (io.FieldReadBegin("Objects")) {
            if (io.FieldReadBlockBegin()) {
                values = DecodeLists(io, doubles, ints, 0);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        // Keeps the compiler from dropping the sum as unused.
        benchmark::DoNotOptimize(values);
        io.ProjectClose();
    }
    state.SetComplexityN(int64_t(side) * side);
}

} // namespace

// 500 x 500 and 1000 x 1000 quads: N and 4N polygons, the larger one the million-polygon grid.
BENCHMARK(ReadGrid)->Args({500, 1})->Args({1000, 1})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeGrid)->Args({500, 1})->Args({1000, 1})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// The ASCII runs are registered apart from the binary ones, so each linear fit is made over a
// single format.
BENCHMARK(ReadGrid)->Args({500, 0})->Args({1000, 0})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeGrid)->Args({500, 0})->Args({1000, 0})->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
