// The surface evaluators against plain loops computing the same samples in the same run: a bicubic NURBS of
// 64 x 64 knot intervals at step 8 (513 x 513 samples, positions and normals) against a de Boor loop that
// computes each sample's basis functions, first derivatives and rational quotients directly; a uniform
// B-spline patch grid of the same size against a loop evaluating the cubic basis polynomials per sample.
// Steady runs re-evaluate with the tables built (as for blend-shape targets); the "Build" runs make a fresh
// evaluator each time, tables included. Step 4 and step 8 give N and 4N samples for the scaling check, and the
// steady runs count heap allocations per evaluation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "zudavi/geometry/kzoznurbsurfaceevaluator.h"
#include "zudavi/geometry/zozsurfaceevaluator.h"

namespace {
// Every call of the replaced operator new below adds one, from whichever thread makes it, hence
// the atomic. The steady benchmarks read it before and after their timed loop and report the
// difference per iteration.
std::atomic<long long> gAllocations{0};
} // namespace

// Replaces the global operator new for the whole program. The standard array and nothrow forms
// forward to this one by default, so allocations made inside std::vector or the evaluators through
// new are counted too, while direct malloc calls are not.
void* operator new(size_t size)
{
    ++gAllocations;
    // malloc(0) may return null, which would look like a failed allocation here and throw, so a
    // request for zero bytes asks for one byte.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
// The sized form has to be replaced along with the plain one, because blocks from the operator new
// above come from malloc and must go back through free.
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

using namespace zudavi;

namespace {

constexpr int kIntervals = 64;
// A cubic with n knot intervals needs n + 3 control points, so 64 intervals take 67 points in each
// direction.
constexpr int kCount = kIntervals + 3;

struct Grid
{
    // Points take four doubles each, weights one and the scratch buffer three, all stored row by
    // row with u running fastest: point (u, v) is at v * kCount + u.
    Grid()
        : mPoints(size_t(kCount) * kCount * 4), mWeights(size_t(kCount) * kCount), mScratch(size_t(kCount) * kCount * 3)
    {
        for (int v = 0; v < kCount; ++v)
            for (int u = 0; u < kCount; ++u) {
                double* p = &mPoints[(size_t(v) * kCount + u) * 4];
                p[0] = u;
                p[1] = v;
                // The height repeats through five levels from 0 to 1, so the surface is not flat.
                // For u = 2, v = 1 it is 0.25 * (17 % 5) = 0.5.
                p[2] = 0.25 * ((u * 7 + v * 3) % 5);
                p[3] = 1.0;
                // Weights cycle through 1.0, 1.1 and 1.2. Because they differ between neighbours,
                // the denominator varies over the surface and the quotient terms in the
                // derivatives do not vanish.
                mWeights[size_t(v) * kCount + u] = 1.0 + 0.1 * ((u + v) % 3);
            }
        // Builds a clamped knot vector of kCount + 4 = 71 values: four zeros, then 1 to 63, then
        // four times 64. Between the ends knot i equals i - 3, and DeBoorLoop relies on that to
        // find a span without searching.
        for (int i = 0; i < kCount + 4; ++i)
            mKnots.push_back(i < 4 ? 0.0 : (i >= kCount ? double(kIntervals) : double(i - 3)));
    }
    std::vector<double> mPoints;
    std::vector<double> mWeights;
    std::vector<double> mScratch;
    std::vector<double> mKnots;
};

Grid& TheGrid()
{
    // Built on the first call and then shared by the benchmarks, so the evaluators and the loops
    // work on the same control points.
    static Grid grid;
    return grid;
}

// Returns an evaluator with steps and sources set but no destination. The caller must set the
// destination arrays before evaluating and call Destroy when done. The arrays it is given belong
// to the grid.
KZOZNURBSurfaceEvaluator* MakeNurbs(Grid& grid, unsigned int step)
{
    KZOZNURBSurfaceEvaluator* e = ZozNurbsSurfaceEvaluatorCreate(4, 4);
    e->SetEvaluationStepU(step);
    e->SetEvaluationStepV(step);
    e->SetSourceArray(grid.mPoints.data(), kCount, kCount);
    // Slots 1 and 2 get the same knot vector, since the grid has the same size and spacing in both
    // directions.
    e->SetAuxSourceArray(1, grid.mKnots.data());
    e->SetAuxSourceArray(2, grid.mKnots.data());
    e->SetAuxSourceArray(0, grid.mWeights.data());
    e->SetAuxSourceArray(5, grid.mScratch.data());
    return e;
}

void NurbsEvaluator(benchmark::State& state)
{
    Grid& grid = TheGrid();
    const unsigned int step = unsigned(state.range(0));
    KZOZNURBSurfaceEvaluator* e = MakeNurbs(grid, step);
    // The counts are asked for after MakeNurbs has set the steps, as the size of the output
    // depends on them. Both output buffers hold four doubles per sample.
    const size_t samples = size_t(e->GetCurvePointCountX()) * e->GetCurvePointCountY();
    std::vector<double> positions(samples * 4), normals(samples * 4);
    e->SetDestinationArray(positions.data());
    e->SetDestinationNormalArray(normals.data());
    // One evaluation before the counter is read keeps the work and allocations of the first call
    // out of the timed loop and out of allocs/eval.
    e->EvaluateSurface(nullptr);
    const long long before = gAllocations;
    for (auto _ : state) {
        e->EvaluateSurface(nullptr);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["allocs/eval"] = double(gAllocations - before) / double(state.iterations());
    // The two flags multiply the sample count by the iterations, divide by the elapsed time and
    // invert the result, which gives seconds per sample. At 10 ms for 263169 samples that is about
    // 3.8e-8, or 38 ns.
    state.counters["ns/sample"] = benchmark::Counter(double(samples), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * int64_t(samples));
    e->Destroy();
}
BENCHMARK(NurbsEvaluator)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void NurbsEvaluatorBuild(benchmark::State& state)
{
    Grid& grid = TheGrid();
    // The buffers live outside the loop, so resize allocates in the first iteration only and later
    // ones time the evaluator's own construction, evaluation and destruction.
    std::vector<double> positions, normals;
    for (auto _ : state) {
        KZOZNURBSurfaceEvaluator* e = MakeNurbs(grid, 8);
        const size_t samples = size_t(e->GetCurvePointCountX()) * e->GetCurvePointCountY();
        positions.resize(samples * 4);
        normals.resize(samples * 4);
        e->SetDestinationArray(positions.data());
        e->SetDestinationNormalArray(normals.data());
        e->EvaluateSurface(nullptr);
        benchmark::DoNotOptimize(positions.data());
        e->Destroy();
    }
    // 513 is 64 intervals * 8 steps + 1 and must follow the step passed to MakeNurbs above.
    state.SetItemsProcessed(state.iterations() * 513 * 513);
}
BENCHMARK(NurbsEvaluatorBuild)->Unit(benchmark::kMillisecond);

// Basis values and first derivatives of the cubic at u in span (the NURBS book's scheme).
void CubicBasis(const double* knots, int span, double u, double* n, double* d)
{
    // One table serves two purposes: ndu[r][j] with r <= j holds the basis values of degree j, and
    // ndu[j][r] below the diagonal holds the knot differences that the derivatives divide by
    // later. Index 0 of left and right is not used.
    double left[4], right[4], ndu[4][4];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= 3; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // u cancels in this sum, leaving the distance between two knots on either side of the
            // span. It is positive as long as the span is not empty, so the division on the next
            // line is defined even where end knots repeat.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            // Each value of the lower degree feeds two neighbours of the next degree. The
            // right-hand share was added just above, and the left-hand share is carried to the
            // next r, or to the diagonal after the last one.
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= 3; ++j)
        n[j] = ndu[j][3];
    // First derivatives: degree x (N_{i,2} / (u_{i+3} - u_i) - N_{i+1,2} / (u_{i+4} - u_{i+1})).
    for (int r = 0; r <= 3; ++r) {
        // The outer functions have only one quadratic neighbour inside the span, so r = 0 skips
        // the first term and r = 3 the second. The tests also keep the indices within the table.
        double value = 0.0;
        if (r >= 1)
            value += ndu[r - 1][2] / ndu[3][r - 1];
        if (r <= 2)
            value -= ndu[r][2] / ndu[3][r];
        d[r] = 3.0 * value;
    }
}

void DeBoorLoop(benchmark::State& state)
{
    Grid& grid = TheGrid();
    const int step = int(state.range(0));
    // Both ends of the range are sampled: 257 samples per direction at step 4 and 513 at step 8.
    const int x = kIntervals * step + 1;
    const double* knots = grid.mKnots.data();
    std::vector<double> positions(size_t(x) * x * 4), normals(size_t(x) * x * 4);
    std::vector<double> nu(size_t(x) * 4), du(size_t(x) * 4);
    std::vector<int> spans(static_cast<size_t>(x));
    for (auto _ : state) {
        // Per-parameter basis values, shared by both directions (the same knots).
        for (int i = 0; i < x; ++i) {
            // The last sample is moved 1e-9 inside the range. int(t) is then 63 and the span 66,
            // the last non-empty one, whereas t = 64 would give 67.
            const double t = i == x - 1 ? kIntervals - 1e-9 : double(i) / step;
            // As interior knot i is i - 3, the span holding t is 3 + int(t): t = 10.125 lies in
            // span 13, between knots 10 and 11.
            int span = 3 + int(t);
            span = span > kCount - 1 ? kCount - 1 : span;
            spans[size_t(i)] = span;
            CubicBasis(knots, span, t, &nu[size_t(i) * 4], &du[size_t(i) * 4]);
        }
        for (int j = 0; j < x; ++j)
            for (int i = 0; i < x; ++i) {
                const double* bu = &nu[size_t(i) * 4];
                const double* dbu = &du[size_t(i) * 4];
                const double* bv = &nu[size_t(j) * 4];
                const double* dbv = &du[size_t(j) * 4];
                // Span s is influenced by control points s - 3 to s. The largest span, 66,
                // therefore reads points 63 to 66 and stays inside the grid.
                const int cu = spans[size_t(i)] - 3;
                const int cv = spans[size_t(j)] - 3;
                // a, au and av gather the weighted numerators of the position and its two
                // derivatives, while w, wu and wv gather the matching denominators.
                double a[3] = {}, au[3] = {}, av[3] = {}, w = 0.0, wu = 0.0, wv = 0.0;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) {
                        const size_t index = size_t(cv + r) * kCount + size_t(cu + c);
                        const double weight = grid.mWeights[index];
                        const double* p = &grid.mPoints[index * 4];
                        // The weight is folded into the three products here because the stored
                        // points are not multiplied by it. The fourth coordinate is not read.
                        const double b = bv[r] * bu[c] * weight;
                        const double bdu = bv[r] * dbu[c] * weight;
                        const double bdv = dbv[r] * bu[c] * weight;
                        w += b;
                        wu += bdu;
                        wv += bdv;
                        for (int m = 0; m < 3; ++m) {
                            a[m] += b * p[m];
                            au[m] += bdu * p[m];
                            av[m] += bdv * p[m];
                        }
                    }
                double* out = &positions[(size_t(j) * x + i) * 4];
                double dU[3], dV[3];
                for (int m = 0; m < 3; ++m) {
                    out[m] = a[m] / w;
                    // Quotient rule for S = A / w, written as (A' - S * w') / w. It uses out[m],
                    // so the position has to be divided first.
                    dU[m] = (au[m] - out[m] * wu) / w;
                    dV[m] = (av[m] - out[m] * wv) / w;
                }
                double* n = &normals[(size_t(j) * x + i) * 4];
                // The normal is dV x dU and is left unnormalised. With u along x and v along y on
                // a flat grid it points to -z. The fourth component of each output stays at the
                // zero the vector was created with.
                n[0] = dV[1] * dU[2] - dV[2] * dU[1];
                n[1] = dV[2] * dU[0] - dV[0] * dU[2];
                n[2] = dV[0] * dU[1] - dV[1] * dU[0];
            }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(x) * x);
}
BENCHMARK(DeBoorLoop)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void PatchEvaluator(benchmark::State& state)
{
    Grid& grid = TheGrid();
    ZozSurfaceEvaluator* e = ZozGeneralUniformSurfaceCreate(ZozPatch::eBSpline, ZozPatch::eBSpline);
    e->SetEvaluationStepU(unsigned(state.range(0)));
    e->SetEvaluationStepV(unsigned(state.range(0)));
    // The same control points as for the NURBS, with neither knots nor weights.
    e->SetSourceArray(grid.mPoints.data(), kCount, kCount);
    const size_t samples = size_t(e->GetCurvePointCountX()) * e->GetCurvePointCountY();
    std::vector<double> positions(samples * 4), normals(samples * 4);
    e->SetDestinationArray(positions.data());
    e->SetDestinationNormalArray(normals.data());
    e->EvaluateSurface(nullptr);
    const long long before = gAllocations;
    for (auto _ : state) {
        e->EvaluateSurface(nullptr);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["allocs/eval"] = double(gAllocations - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(samples));
    e->Destroy();
}
BENCHMARK(PatchEvaluator)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// Yardstick: the uniform cubic B-spline basis polynomials and their derivatives per sample, the same window
// sums, positions, derivatives (scaled as the evaluator scales them) and normals.
void PatchLoop(benchmark::State& state)
{
    Grid& grid = TheGrid();
    const int step = int(state.range(0));
    const int segments = kCount - 3;
    const int x = segments * step + 1;
    std::vector<double> positions(size_t(x) * x * 4), normals(size_t(x) * x * 4);
    // Applied to each first derivative below, in both directions, so the normal carries its
    // square. At step 8 it is 0.0625.
    const double scale = 0.5 / step;
    for (auto _ : state) {
        for (int j = 0; j < x; ++j) {
            // The last sample belongs to the end of the last segment, not to the start of a new
            // one: at step 8, j = 512 gives sv = 63 and t = (512 - 504) / 8 = 1. Segment 64 would
            // read control row 67, one past the last.
            const int sv = j == x - 1 ? segments - 1 : j / step;
            const double t = double(j - sv * step) / step;
            // The four values sum to 1. At t = 0 they are 1/6, 4/6, 1/6 and 0.
            const double bv[4] = {(1 - t) * (1 - t) * (1 - t) / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                                  (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
            // Derivatives of the line above with respect to t, which sum to 0. At t = 0 they are
            // -1/2, 0, 1/2 and 0.
            const double dv[4] = {-(1 - t) * (1 - t) / 2, (3 * t * t - 4 * t) / 2, (-3 * t * t + 2 * t + 1) / 2,
                                  t * t / 2};
            for (int i = 0; i < x; ++i) {
                const int su = i == x - 1 ? segments - 1 : i / step;
                const double s = double(i - su * step) / step;
                // The v basis is computed once per row, but the u basis again for every sample,
                // unlike DeBoorLoop, which tabulates both beforehand.
                const double bu[4] = {(1 - s) * (1 - s) * (1 - s) / 6, (3 * s * s * s - 6 * s * s + 4) / 6,
                                      (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6, s * s * s / 6};
                const double du[4] = {-(1 - s) * (1 - s) / 2, (3 * s * s - 4 * s) / 2, (-3 * s * s + 2 * s + 1) / 2,
                                      s * s / 2};
                double p[3] = {}, pu[3] = {}, pv[3] = {};
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) {
                        const double* cp = &grid.mPoints[(size_t(sv + r) * kCount + size_t(su + c)) * 4];
                        for (int m = 0; m < 3; ++m) {
                            p[m] += bv[r] * bu[c] * cp[m];
                            pu[m] += bv[r] * du[c] * scale * cp[m];
                            pv[m] += dv[r] * bu[c] * scale * cp[m];
                        }
                    }
                double* out = &positions[(size_t(j) * x + i) * 4];
                double* n = &normals[(size_t(j) * x + i) * 4];
                for (int m = 0; m < 3; ++m)
                    out[m] = p[m];
                // The same dV x dU order as in DeBoorLoop, again without normalising.
                n[0] = pv[1] * pu[2] - pv[2] * pu[1];
                n[1] = pv[2] * pu[0] - pv[0] * pu[2];
                n[2] = pv[0] * pu[1] - pv[1] * pu[0];
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(x) * x);
}
BENCHMARK(PatchLoop)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
