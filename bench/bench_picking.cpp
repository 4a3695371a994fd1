// Picking and bounds of one node: the ray query over a 1,000,000-triangle mesh against a naive loop (copy the
// points, place them with MultT, the same triangle test over plain arrays), and the node box over 1,000,000
// points against a plain min/max loop, in one run.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

constexpr int kCells = 708; // 708 x 708 cells, two triangles each: 1,002,528 triangles
constexpr int kPoints = 1000000;
const ZozTime kNow(0);
// The grid node is moved by (1, 2, 3), so this ray enters the mesh at local (299.25, 198.5), a
// quarter and a half into cell (299, 198). That is inside the cell's second triangle, away from
// its edges. The corner heights 0.03, 0.02 and 0.06 blend to 0.035 there, so the hit lies at z =
// 3.035.
const ZozVector4 kOrigin(300.25, 200.5, 50.0);
const ZozVector4 kDirection(0.0, 0.0, -1.0);

// Two separate subjects: a triangle grid for the ray benchmarks and a mesh of bare control points,
// without polygons, for the box benchmarks.
struct Fixture
{
    Fixture()
    {
        manager = ZozManager::Create();
        scene = ZozScene::Create(manager, "bench");
        gridNode = ZozNode::Create(scene, "grid");
        scene->GetRootNode()->AddChild(gridNode);
        gridNode->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
        grid = ZozMesh::Create(scene, "grid");
        // A row of cells needs one more point than it has cells. Points are stored row by row, so
        // adding side to an index moves one step in y.
        const int side = kCells + 1;
        grid->InitControlPoints(side * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                grid->SetControlPointAt(ZozVector4(x, y, 0.01 * ((x * 7 + y * 3) % 11), 1.0), y * side + x);
        grid->ReservePolygonCount(2 * kCells * kCells);
        grid->ReservePolygonVertexCount(6 * kCells * kCells);
        for (int y = 0; y < kCells; ++y)
            for (int x = 0; x < kCells; ++x) {
                const int a = y * side + x;
                // Both triangles share the diagonal from a to a + side + 1 and wind
                // counter-clockwise seen from +Z, the side the ray comes from.
                const int corners[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
                for (const auto& triangle : corners) {
                    grid->BeginPolygon();
                    for (int corner : triangle)
                        grid->AddPolygon(corner);
                }
            }
        gridNode->SetNodeAttribute(grid);

        cloudNode = ZozNode::Create(scene, "cloud");
        scene->GetRootNode()->AddChild(cloudNode);
        // The turn means the node's global box differs from the box of the stored points, so the
        // node has placement to account for, while the plain loop reads the points as stored.
        cloudNode->LclRotation.Set(ZozDouble3(0.0, 0.0, 30.0));
        cloud = ZozMesh::Create(scene, "cloud");
        cloud->InitControlPoints(kPoints);
        // Fills a 1000 by 1000 layout in x and y with z from 0 to 16. Point 123456 becomes (456,
        // 123, 9).
        for (int i = 0; i < kPoints; ++i)
            cloud->SetControlPointAt(ZozVector4(i % 1000, (i / 1000) % 1000, (i * 13) % 17, 1.0), i);
        cloudNode->SetNodeAttribute(cloud);
    }
    ZozManager* manager;
    ZozScene* scene;
    ZozNode* gridNode;
    ZozMesh* grid;
    ZozNode* cloudNode;
    ZozMesh* cloud;
};

// Built on first use and shared by the benchmarks, which call it before their loops so that the
// setup is not timed. They must leave the meshes unchanged for one another.
Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

void RayQuery(benchmark::State& state)
{
    Fixture& f = Get();
    ZozVector4 point;
    for (auto _ : state) {
        bool hit = f.gridNode->EvaluateRayIntersectionPoint(point, kOrigin, kDirection, false, kNow);
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(point);
    }
    state.SetItemsProcessed(state.iterations() * f.grid->GetPolygonCount());
}
BENCHMARK(RayQuery)->Unit(benchmark::kMillisecond);

// Yardstick: the same work written plainly.
void RayNaiveLoop(benchmark::State& state)
{
    Fixture& f = Get();
    // Evaluated once outside the loop; placing the points with it is timed.
    const ZozAMatrix placement = f.gridNode->EvaluateGlobalTransform(kNow);
    const int* corners = f.grid->GetPolygonVertices();
    const int triangles = f.grid->GetPolygonCount();
    for (auto _ : state) {
        const int count = f.grid->GetControlPointsCount();
        const ZozVector4* source = f.grid->GetControlPoints();
        // A fresh copy each pass, because the points are placed in place: working on the mesh's
        // own array would shift it by (1, 2, 3) again every time.
        std::vector<ZozVector4> points(source, source + count);
        for (ZozVector4& p : points)
            p = placement.MultT(p);
        double best = DBL_MAX;
        for (int t = 0; t < triangles; ++t) {
            // The indexing by 3 * t relies on the grid holding nothing but triangles. hit is
            // compared only after the test succeeds, and the nearest one is kept; with no hit,
            // best stays DBL_MAX.
            double hit = 0.0;
            if (ZozTriangleIntersect(hit, kOrigin, kDirection, points[corners[3 * t]], points[corners[3 * t + 1]],
                                     points[corners[3 * t + 2]], false) &&
                hit < best)
                best = hit;
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(RayNaiveLoop)->Unit(benchmark::kMillisecond);

void NodeBox(benchmark::State& state)
{
    Fixture& f = Get();
    ZozVector4 minimum, maximum, centre;
    for (auto _ : state) {
        bool ok = f.cloudNode->EvaluateGlobalBoundingBoxMinMaxCenter(minimum, maximum, centre, kNow);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(centre);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(NodeBox)->Unit(benchmark::kMillisecond);

// Yardstick: a plain min/max loop over the control points.
void BoxPlainLoop(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state) {
        const ZozVector4* points = f.cloud->GetControlPoints();
        const int count = f.cloud->GetControlPointsCount();
        // Starting with the limits reversed lets the first point set both. The upper one needs
        // -DBL_MAX, as DBL_MIN is a small positive number.
        double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) {
                low[c] = points[i][c] < low[c] ? points[i][c] : low[c];
                high[c] = points[i][c] > high[c] ? points[i][c] : high[c];
            }
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BoxPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
