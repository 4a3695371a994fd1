// ZOZ 7 blend-shape targets: a grid mesh of N and 4N points (the larger about a million) with normals and UVs
// per point and 16 extended shapes, each moving a tenth of the points and changing their normals and UVs,
// written and read as a compressed binary file. Yardstick in the same run: the same arrays (the mesh's and
// every shape's full points, normals and UVs) written as plain array records with the same compression, and
// read back into ready buffers.
#include <benchmark/benchmark.h>
#include <malloc.h>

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
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Shared by the scene builder, the check in ShapesRead and the buffer count in
// ShapesReadPlainArrays, so all three follow a change here.
constexpr int kShapesBenchTargets = 16;

// Freed blocks stay in the process, so that every run meets memory in the same state.
[[maybe_unused]] const bool kShapesBenchKeepsMemory = [] {
    // The lambda runs during static initialisation, ahead of the benchmarks, and mallopt acts on
    // the whole process. The constant exists only to give these calls a place to run, hence
    // maybe_unused.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// Gives a raw pointer into the array, with T taken from the array's type. Each caller hands the
// address of that pointer back to Release when done, and must not resize the array in between.
template <typename T> T* Lock(ZozLayerElementArrayTemplate<T>& array)
{
    return array.GetLocked(ZozLayerElementArray::eReadWriteLock);
}

// A side x side grid of quads over a wave; normals and UVs per point.
struct ShapesScene
{
    // Member initialisers run in declaration order, so the manager has to stay ahead of the scene
    // and exporter that are created from it.
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Bench");
    ZozExporter* mExporter = ZozExporter::Create(mManager, "");
    zudavi_test::MemoryStream mInit;
    ZozMesh* mMesh = nullptr;
    // Filled in target order and walked by WritePlain. The pointers are borrowed: nothing here
    // destroys a shape on its own.
    std::vector<ZozShape*> mShapes;

    explicit ShapesScene(int side)
    {
        mExporter->Initialize(&mInit, nullptr, 0);
        mMesh = ZozMesh::Create(mScene, "Grid");
        ZozNode* node = ZozNode::Create(mScene, "GridNode");
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mMesh);
        const int row = side + 1;
        const int points = row * row;
        mMesh->InitControlPoints(points);
        ZozVector4* p = mMesh->GetControlPoints();
        for (int i = 0; i < points; ++i)
            p[i] = ZozVector4(i % row, i / row, 0.25 * std::sin(0.1 * (i % row)) * std::cos(0.07 * (i / row)), 1.0);
        mMesh->ReservePolygonCount(side * side);
        mMesh->ReservePolygonVertexCount(4 * side * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // a is the quad's lowest corner, and the four calls walk round its edge,
                // counter-clockwise seen from +z. For x = 0, y = 0 and side 500 the corners are 0,
                // 1, 502, 501. Another order would cross the quad or turn it over.
                const int a = y * row + x;
                mMesh->BeginPolygon();
                mMesh->AddPolygon(a);
                mMesh->AddPolygon(a + 1);
                mMesh->AddPolygon(a + row + 1);
                mMesh->AddPolygon(a + row);
                mMesh->EndPolygon();
            }
        ZozLayer* layer = mMesh->GetLayer(0);
        auto* normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(ZozLayerElement::eNormal));
        normals->SetMappingMode(ZozLayerElement::eByControlPoint);
        normals->SetReferenceMode(ZozLayerElement::eDirect);
        // Sized before locking, because the fill below writes through the raw pointer and cannot
        // grow the array.
        normals->GetDirectArray().Resize(points);
        ZozVector4* n = Lock(normals->GetDirectArray());
        // 0.025 is 0.25 * 0.1 and 0.0175 is 0.25 * 0.07: the height of the wave times its
        // frequency along x and along y.
        for (int i = 0; i < points; ++i)
            n[i] = ZozVector4(-0.025 * std::cos(0.1 * p[i][0]), 0.0175 * std::sin(0.07 * p[i][1]), 1.0, 0.0);
        normals->GetDirectArray().Release(&n);
        // Filed under eTextureDiffuse, the same key WriteArrays uses to find these UVs again, on
        // the mesh and on each shape.
        auto* uvs =
            static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
        uvs->SetMappingMode(ZozLayerElement::eByControlPoint);
        uvs->SetReferenceMode(ZozLayerElement::eDirect);
        uvs->GetDirectArray().Resize(points);
        ZozVector2* uv = Lock(uvs->GetDirectArray());
        // The casts matter: in integers, column / side would be 0 everywhere but in the last
        // column. As doubles the values run from 0 to exactly 1, since the last column equals
        // side.
        for (int i = 0; i < points; ++i)
            uv[i] = ZozVector2(double(i % row) / side, double(i / row) / side);
        uvs->GetDirectArray().Release(&uv);

        ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "Shapes");
        mMesh->AddDeformer(blendShape);
        for (int s = 0; s < kShapesBenchTargets; ++s) {
            const std::string name = "Target" + std::to_string(s);
            ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, name.c_str());
            blendShape->AddBlendShapeChannel(channel);
            ZozShape* shape = ZozShape::Create(mScene, name.c_str());
            shape->SetLegacyStyle(false);
            channel->AddTargetShape(shape, 100.0);
            shape->InitControlPoints(points);
            // A shape holds full positions, not offsets, so it starts as a copy of the mesh's
            // points and the loop below moves some of them. The cast to void* tells the compiler
            // that a raw copy over a class type is intended.
            std::memcpy(static_cast<void*>(shape->GetControlPoints()), p, size_t(points) * sizeof(ZozVector4));
            shape->CreateLayer();
            // Assigned from the mesh's element after that one was released, and before the copy is
            // locked, so the raw pointers taken below look into the final arrays.
            auto* shapeNormals = ZozLayerElementNormal::Create(shape, "");
            *shapeNormals = *normals;
            shape->GetLayer(0)->SetNormals(shapeNormals);
            auto* shapeUVs = ZozLayerElementUV::Create(shape, "");
            *shapeUVs = *uvs;
            shape->GetLayer(0)->SetUVs(shapeUVs, ZozLayerElement::eTextureDiffuse);
            // A tenth of the points, a different tenth per shape.
            ZozVector4* sp = shape->GetControlPoints();
            ZozVector4* sn = Lock(shapeNormals->GetDirectArray());
            ZozVector2* su = Lock(shapeUVs->GetDirectArray());
            // Shape 3 changes points 3, 13, 23 and so on, 25100 of the 251001 at side 500. From
            // shape 10 on the starting points repeat: shape 12 moves the same points as shape 2,
            // but by 0.62 in z instead of 0.52.
            for (int i = s % 10; i < points; i += 10) {
                sp[i].mData[2] += 0.5 + 0.01 * s;
                sn[i].mData[0] += 0.125;
                su[i].mData[1] += 0.0625;
            }
            shapeNormals->GetDirectArray().Release(&sn);
            shapeUVs->GetDirectArray().Release(&su);
            mShapes.push_back(shape);
        }
    }
    ~ShapesScene()
    {
        // Exporter first, manager last; mInit is still alive here, as members are destroyed after
        // the body.
        mExporter->Destroy();
        mManager->Destroy();
    }
    // The destructor destroys through raw pointers, so a copy would destroy the same manager a
    // second time.
    ShapesScene(const ShapesScene&) = delete;
    ShapesScene& operator=(const ShapesScene&) = delete;

    // Returns an empty string when creating or writing fails, which ShapesWrite takes as its error
    // sign. The return copies mBytes, as it does in WritePlain, so both timings carry one copy of
    // the file.
    std::string Write()
    {
        zudavi_test::MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString("ZOZ202000"));
        if (!writer.FileCreate(&stream, nullptr) || !writer.Write(mScene))
            return std::string();
        writer.FileClose();
        return stream.mBytes;
    }

    // The yardstick's file: every array of the mesh and of each shape, whole, as plain array records.
    std::string WritePlain()
    {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        ZozIOFileHeaderInfo info;
        info.mFileVersion = 7700;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectCreate(&stream, nullptr, nullptr, true, false, &info);
        // Set before the first array record, so that every array of the file is written under the
        // same settings.
        io.CompressArrays(true);
        io.CompressMinimumSize(1024);
        io.CompressLevel(1);
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        // The mesh goes first and becomes Geometry 0; the shapes follow as 1 to 16.
        // ShapesReadPlainArrays picks its buffers by that index.
        WriteArrays(io, *mMesh, true);
        for (ZozShape* shape : mShapes)
            WriteArrays(io, *shape, false);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.ProjectClose();
        return stream.mBytes;
    }

    // Writes one Geometry record whose child names must match the list in ShapesReadPlainArrays.
    // The polygon indices come from mMesh whatever geometry is passed, so polygons is true only in
    // the call for the mesh.
    void WriteArrays(ZozIO& io, ZozGeometryBase& geometry, bool polygons)
    {
        const int points = geometry.GetControlPointsCount();
        io.FieldWriteBegin("Geometry");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Vertices");
        // The count is in points: three doubles are taken from each and the stride steps over the
        // fourth, so 251001 points give 753003 values. The UVs below are packed pairs and go out
        // flat, with the count in doubles.
        io.FieldWriteArrayD(points, geometry.GetControlPoints()[0].mData, 3, int(sizeof(ZozVector4)));
        io.FieldWriteEnd();
        if (polygons) {
            io.FieldWriteBegin("PolygonVertexIndex");
            io.FieldWriteArrayI(mMesh->GetPolygonVertexCount(), mMesh->GetPolygonVertices());
            io.FieldWriteEnd();
        }
        ZozLayer* layer = geometry.GetLayer(0);
        ZozVector4* n = Lock(layer->GetNormals()->GetDirectArray());
        io.FieldWriteBegin("Normals");
        io.FieldWriteArrayD(points, n[0].mData, 3, int(sizeof(ZozVector4)));
        io.FieldWriteEnd();
        // Released only after the record is written, since the write reads through the locked
        // pointer.
        layer->GetNormals()->GetDirectArray().Release(&n);
        auto& uvArray = layer->GetUVs(ZozLayerElement::eTextureDiffuse)->GetDirectArray();
        ZozVector2* uv = Lock(uvArray);
        io.FieldWriteBegin("UV");
        io.FieldWriteArrayD(points * 2, uv[0].mData);
        io.FieldWriteEnd();
        uvArray.Release(&uv);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
};

int SideOf(const benchmark::State& state)
{
    return int(state.range(0));
}

void ShapesWrite(benchmark::State& state)
{
    ShapesScene scene(SideOf(state));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string file = scene.Write();
        if (file.empty())
            state.SkipWithError("write failed");
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = double(bytes);
    // side * side is the number of quads. Points number (side + 1) squared, so they grow by 3.99
    // rather than 4 between the two sizes, close enough for the linear fit.
    state.SetComplexityN(state.range(0) * state.range(0));
}

void ShapesWritePlainArrays(benchmark::State& state)
{
    ShapesScene scene(SideOf(state));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string file = scene.WritePlain();
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetComplexityN(state.range(0) * state.range(0));
}

void ShapesRead(benchmark::State& state)
{
    std::string file;
    {
        // The block destroys the source scene and its manager once the file is made, so the timed
        // reads run without it in memory.
        ShapesScene source(SideOf(state));
        file = source.Write();
    }
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Back");
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the scene outside the timing. Without it the shapes of earlier rounds would add
        // up and the count check below would find 32 instead of 16.
        scene->Clear();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozImporter* importer = ZozImporter::Create(manager, "");
        const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        importer->Destroy();
        // A successful Import is not enough: a file that came back with a shape too few or too
        // many also counts as failed.
        if (!read ||
            scene->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(ZozShape::ClassId)) != kShapesBenchTargets)
            state.SkipWithError("read failed");
    }
    state.SetComplexityN(state.range(0) * state.range(0));
    manager->Destroy();
}

// Every array of the plain file into buffers made for it, as a reader that knows the file's layout would.
void ShapesReadPlainArrays(benchmark::State& state)
{
    std::string file;
    {
        ShapesScene source(SideOf(state));
        file = source.WritePlain();
    }
    const char* const names[] = {"Vertices", "PolygonVertexIndex", "Normals", "UV"};
    // Three buffers for each of 17 geometries, 51 in all. They live outside the loop, so after the
    // first round resize finds the room already there.
    std::vector<std::vector<double>> doubles(size_t(kShapesBenchTargets + 1) * 3);
    std::vector<int> corners;
    for (auto _ : state) {
        state.PauseTiming();
        zudavi_test::MemoryStream stream(file);
        state.ResumeTiming();
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(&stream, nullptr, nullptr)) {
            state.SkipWithError("open failed");
            // SkipWithError only marks the run as failed; leaving the loop is up to the code.
            break;
        }
        io.FieldReadBegin("Objects");
        io.FieldReadBlockBegin();
        const int geometries = io.FieldGetInstanceCount("Geometry");
        for (int g = 0; g < geometries; ++g) {
            io.FieldReadBegin("Geometry", g);
            io.FieldReadBlockBegin();
            // Counts only the arrays of doubles, so Vertices, Normals and UV get slots 0, 1 and 2
            // whether or not a polygon record lies between them. The UVs of geometry 2 go to
            // buffer 2 * 3 + 2 = 8.
            int slot = 0;
            for (const char* name : names) {
                // Shapes have no PolygonVertexIndex, so a missing record is normal here. No record
                // was entered, so the FieldReadEnd below is skipped as well.
                if (!io.FieldReadBegin(name))
                    continue;
                int n = 0;
                if (std::strcmp(name, "PolygonVertexIndex") == 0) {
                    // The null pointer carries no data; its type selects the int overload, as the
                    // double one is selected below. The values are copied out while the record is
                    // still open.
                    const int* values = io.FieldReadArray(n, static_cast<const int*>(nullptr));
                    corners.assign(values, values + n);
                } else {
                    const double* values = io.FieldReadArray(n, static_cast<const double*>(nullptr));
                    std::vector<double>& into = doubles[size_t(g) * 3 + size_t(slot++)];
                    into.resize(size_t(n));
                    std::memcpy(into.data(), values, size_t(n) * sizeof(double));
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        io.ProjectClose();
        benchmark::DoNotOptimize(doubles.data());
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}

// 501 x 501 and 1001 x 1001 points: N and 4N, the larger just over a million.
BENCHMARK(ShapesWrite)->Arg(500)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapesWritePlainArrays)->Arg(500)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapesRead)->Arg(500)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapesReadPlainArrays)->Arg(500)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
