// Speed of the hot math paths: products, inverses, slerp and TRS composition.

#include <benchmark/benchmark.h>

#include "zudavi/base/zozmath.h"

using namespace zudavi;

namespace {

// Used as translation, rotation and scale in that order. The second operand of the products takes
// the same vectors in other roles, so the two matrices differ.
const ZozVector4 kT(1.5, -2.0, 3.25), kR(10.0, -35.0, 70.0), kS(2.0, 0.5, 1.5);

void BM_AMatrixMultiply(benchmark::State& state)
{
    ZozAMatrix a(kT, kR, kS), b(kS, kT, kR);
    for (auto _ : state) {
        // Makes the compiler assume the operands may have changed; otherwise it could compute the
        // product once and move it out of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        ZozAMatrix c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_AMatrixMultiply);

void BM_MatrixMultiply(benchmark::State& state)
{
    // Same inputs as the ZozAMatrix product, so the two timings compare the types.
    ZozMatrix a(kT, kR, kS), b(kS, kT, kR);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        ZozMatrix c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_AMatrixInverse(benchmark::State& state)
{
    ZozAMatrix a(kT, kR, kS);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        ZozAMatrix inverse = a.Inverse();
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_AMatrixInverse);

void BM_MatrixInverse(benchmark::State& state)
{
    ZozMatrix a(kT, kR, kS);
    // Overwrites one element, so the inverse is timed on a matrix that is no longer a plain
    // composition of the three vectors.
    a.Set(2, 3, 1.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        ZozMatrix inverse = a.Inverse();
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_QuaternionSlerp(benchmark::State& state)
{
    ZozQuaternion a(ZozVector4(1, 2, 3), 40), b(ZozVector4(-1, 0, 2), 130);
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        ZozQuaternion q = a.Slerp(b, t);
        benchmark::DoNotOptimize(q);
        // Sweeps t from 0 to about 1 and starts over, so the timing averages over the whole range.
        // The sum of 0.01 steps is inexact, so the last value before the reset can lie slightly
        // past 1.
        t = t < 1.0 ? t + 0.01 : 0.0;
    }
}
BENCHMARK(BM_QuaternionSlerp);

void BM_TRSCompose(benchmark::State& state)
{
    ZozAMatrix m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        m.SetTRS(kT, kR, kS);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_TRSCompose);

void BM_TRSDecompose(benchmark::State& state)
{
    const ZozAMatrix m(kT, kR, kS);
    for (auto _ : state) {
        ZozVector4 t = m.GetT(), r = m.GetR(), s = m.GetS();
        // Each part is kept separately, since the compiler could drop an unused result along with
        // its computation.
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_TRSDecompose);

} // namespace
