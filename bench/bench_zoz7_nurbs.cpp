// ZOZ 7 NURBS records: a scene holding one side x side NURBS surface (order 4, open, weighted), written as a
// compressed binary file and read back into a fresh scene. Yardstick in the same run: the same doubles (points
// and both knot vectors) written as one plain array through the record stream with the writer's compression
// settings, and read back into a ready buffer. Sides 500 and 1000 give N and 4N points.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Builds the surface and the exporter once, ahead of the timed loops. Write turns the scene into
// file bytes, and Doubles flattens the same surface for the yardstick. The pointers are raw and
// end with the destructor, so nothing reached through them may be used after the fixture is gone.
struct NurbsFixture
{
    explicit NurbsFixture(int side)
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        mNurbs = ZozNurbs::Create(mManager, "Surface");
        ZozNode* node = ZozNode::Create(mScene, "SurfaceNode");
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mNurbs);
        mNurbs->SetOrder(4, 4);
        mNurbs->InitControlPoints(side, ZozNurbs::eOpen, side, ZozNurbs::eOpen);
        // Fetched after InitControlPoints has sized the grid. u runs fastest: with side 500, u = 2
        // and v = 1 land at index 502, with weight 1.0 + 2 * 0.25 = 1.5.
        ZozVector4* points = mNurbs->GetControlPoints();
        for (int v = 0; v < side; ++v)
            for (int u = 0; u < side; ++u)
                points[v * side + u] = ZozVector4(u * 0.5, v * 0.5, ((u * 7 + v * 3) % 11) * 0.1, 1.0 + (u % 3) * 0.25);
        // Clamped uniform knots. With side 500, entries 0 to 3 are 0, entries 4 to 499 climb from
        // 1 to 496, and those from 500 on are 497. The 4 and the 3 follow from order 4, so a
        // change of order must change them here and in the V loop.
        for (int i = 0; i < mNurbs->GetUKnotCount(); ++i)
            mNurbs->GetUKnotVector()[i] = i < 4 ? 0 : (i >= side ? side - 3 : i - 3);
        for (int i = 0; i < mNurbs->GetVKnotCount(); ++i)
            mNurbs->GetVKnotVector()[i] = i < 4 ? 0 : (i >= side ? side - 3 : i - 3);
        mExporter = ZozExporter::Create(mManager, "");
        mExporter->Initialize(&mInit, nullptr, 0);
    }
    ~NurbsFixture()
    {
        // The exporter goes before the manager it was created from. mInit is a member, so it is
        // destroyed only after this body and outlasts the exporter initialised with it.
        mExporter->Destroy();
        mManager->Destroy();
    }
    std::string Write()
    {
        zudavi_test::MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
        writer.FileCreate(&stream, nullptr);
        writer.Write(mScene);
        writer.FileClose();
        // mBytes is a member of a local, which a plain return would copy. The move keeps a copy of
        // the whole file out of the timing.
        return std::move(stream.mBytes);
    }
    // The points and knots as one run of doubles.
    std::vector<double> Doubles() const
    {
        const int points = mNurbs->GetControlPointsCount();
        std::vector<double> values(size_t(points) * 4);
        // Relies on ZozVector4 being four packed doubles: side 500 gives 250000 points, hence
        // 1000000 doubles, before the knots are appended.
        std::memcpy(values.data(), mNurbs->GetControlPoints(), values.size() * sizeof(double));
        values.insert(values.end(), mNurbs->GetUKnotVector(), mNurbs->GetUKnotVector() + mNurbs->GetUKnotCount());
        values.insert(values.end(), mNurbs->GetVKnotVector(), mNurbs->GetVKnotVector() + mNurbs->GetVKnotCount());
        return values;
    }

    zudavi_test::MemoryStream mInit;
    ZozManager* mManager;
    ZozScene* mScene;
    ZozNurbs* mNurbs;
    ZozExporter* mExporter;
};

void WriteReadNurbs(benchmark::State& state)
{
    NurbsFixture fixture(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = fixture.Write();
        bytes = file.size();
        ZozScene* back = ZozScene::Create(fixture.mManager, "Back");
        zudavi_test::MemoryStream stream(file);
        ZozImporter* importer = ZozImporter::Create(fixture.mManager, "");
        importer->Initialize(&stream, nullptr, 0);
        if (!importer->Import(back))
            state.SkipWithError("the file did not read");
        // Destroyed while its stream is still in scope. The scene goes too, so that loaded scenes
        // do not pile up in the fixture's manager from round to round.
        importer->Destroy();
        back->Destroy();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    // Counted in points, 250000 and 1000000, so the linear fit is per point and not per side.
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(WriteReadNurbs)->Arg(500)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Yardstick: the same doubles as one array, compressed as the writer compresses, then read into a buffer.
void WriteReadPlainArray(benchmark::State& state)
{
    // The temporary fixture is destroyed at the end of this statement; the vector holds its own
    // copy of the numbers.
    const std::vector<double> values = NurbsFixture(int(state.range(0))).Doubles();
    std::vector<double> out(values.size());
    for (auto _ : state) {
        zudavi_test::MemoryStream stream;
        {
            // The inner block ends the writing ZozIO and its status before a second one opens on
            // the finished bytes.
            ZozStatus status;
            ZozIO io(ZozIO::eBinary64, status);
            io.Zoz7Support(true);
            io.CompressArrays(true);
            io.CompressMinimumSize(1024);
            io.CompressLevel(1);
            io.ProjectCreate(&stream, nullptr, nullptr, true, false, nullptr);
            io.FieldWriteBegin("Points");
            io.FieldWriteArrayD(int(values.size()), values.data());
            io.FieldWriteEnd();
            io.ProjectClose();
        }
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr);
        io.FieldReadBegin("Points");
        int count = 0;
        const double* read = io.FieldReadArrayD(count);
        if (count != int(values.size()))
            state.SkipWithError("the array did not read");
        std::memcpy(out.data(), read, size_t(count) * sizeof(double));
        benchmark::DoNotOptimize(out.data());
        io.ProjectClose();
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(WriteReadPlainArray)->Arg(500)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
