// Keyed-curve storage through the record stream, beside a yardstick in the same run: storing and retrieving a
// curve against writing and reading the same five arrays with the record stream's array operations, raw and
// compressed, at 1,000, 10,000 and 100,000 keys (linear in the key count).
#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

const bool gsWarmHeap = mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1024 << 20);
// The engine's shared state lives while a manager does. Made on first use, not at static initialisation: the
// engine's own globals in other files may not be constructed yet, and a manager made before them is lost.
void EngineUp()
{
    static ZozManager* const manager = ZozManager::Create();
    benchmark::DoNotOptimize(manager);
}

// Auto keys every frame with a user key every tenth: about one run of shared attributes per five keys.
KFCurve* SampleCurve(int keys)
{
    KFCurve* curve = KFCurveCreate();
    for (int i = 0; i < keys; ++i) {
        ZozTime t(int64_t(i) * 4704000);
        float v = float((i % 100) * 0.25 + i / 100);
        if (i % 10 == 5) {
            KFCurveKey key(t, v, KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_USER, float(i % 7), float(i % 7));
            curve->KeyAdd(t, key);
        } else {
            curve->KeyAppendFast(t, v);
        }
    }
    curve->KeyShrink();
    return curve;
}

// The five arrays as the curve writes them.
struct Arrays
{
    std::vector<long long> mTimes;
    std::vector<float> mValues;
    std::vector<unsigned> mFlags;
    std::vector<float> mData;
    std::vector<unsigned> mCounts;
    explicit Arrays(const KFCurve& curve)
    {
        int n = curve.KeyGetCount();
        int runs = curve.KeyAttrRunCount();
        // Times as the file holds them: a memory project stores the legacy unit.
        for (int i = 0; i < n; ++i) {
            mTimes.push_back(ZozTCToLegacy(curve.KeyGetTime(i).Get()));
            mValues.push_back(curve.KeyGetValue(i));
        }
        mFlags.resize(size_t(runs));
        std::vector<uint32_t> words(size_t(runs) * 4);
        mCounts.resize(size_t(runs));
        curve.KeyAttrRunsGet(mFlags.data(), words.data(), mCounts.data());
        mData.resize(words.size());
        std::memcpy(mData.data(), words.data(), words.size() * sizeof(float));
    }
};

struct MemoryProject
{
    ZozStatus mStatus;
    ZozIO mIO{ZozIO::eBinary64, mStatus};
    explicit MemoryProject(bool compress)
    {
        mIO.Zoz7Support(true);
        mIO.CompressArrays(compress);
        mIO.ProjectCreate(ZozMalloc(1), 0, nullptr, true, false, nullptr);
    }
    std::string Close()
    {
        void* data = nullptr;
        size_t size = 0;
        mIO.ProjectClose(&data, &size);
        std::string bytes(static_cast<char*>(data), size);
        ZozFree(data);
        return bytes;
    }
};

void WriteCurve(ZozIO& io, KFCurve& curve)
{
    io.FieldWriteBegin("Curve");
    io.FieldWriteBlockBegin();
    curve.ZozStore(&io, false, false, 4009);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

void WriteArrays(ZozIO& io, const Arrays& a)
{
    io.FieldWriteBegin("Curve");
    io.FieldWriteBlockBegin();
    io.FieldWriteBegin("KeyTime");
    io.FieldWriteArrayLL(int(a.mTimes.size()), a.mTimes.data());
    io.FieldWriteEnd();
    io.FieldWriteBegin("KeyValueFloat");
    io.FieldWriteArrayF(int(a.mValues.size()), a.mValues.data());
    io.FieldWriteEnd();
    io.FieldWriteBegin("KeyAttrFlags");
    io.FieldWriteArrayUI(int(a.mFlags.size()), a.mFlags.data());
    io.FieldWriteEnd();
    io.FieldWriteBegin("KeyAttrDataFloat");
    io.FieldWriteArrayF(int(a.mData.size()), a.mData.data());
    io.FieldWriteEnd();
    io.FieldWriteBegin("KeyAttrRefCount");
    io.FieldWriteArrayUI(int(a.mCounts.size()), a.mCounts.data());
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

void StoreCurve(benchmark::State& state)
{
    EngineUp();
    KFCurve* curve = SampleCurve(int(state.range(0)));
    for (auto _ : state) {
        MemoryProject project(state.range(1) != 0);
        WriteCurve(project.mIO, *curve);
        benchmark::DoNotOptimize(project.Close());
    }
    state.SetComplexityN(state.range(0));
    curve->Destroy();
}

// Yardstick: the same five arrays written directly.
void WriteFiveArrays(benchmark::State& state)
{
    EngineUp();
    KFCurve* curve = SampleCurve(int(state.range(0)));
    Arrays arrays(*curve);
    for (auto _ : state) {
        MemoryProject project(state.range(1) != 0);
        WriteArrays(project.mIO, arrays);
        benchmark::DoNotOptimize(project.Close());
    }
    state.SetComplexityN(state.range(0));
    curve->Destroy();
}

void RetrieveCurve(benchmark::State& state)
{
    EngineUp();
    KFCurve* curve = SampleCurve(int(state.range(0)));
    MemoryProject project(state.range(1) != 0);
    WriteCurve(project.mIO, *curve);
    std::string file = project.Close();
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(file.data(), unsigned(file.size()), nullptr);
        io.FieldReadBegin("Curve");
        io.FieldReadBlockBegin();
        // A new curve, as a reader makes one; its release is not reading.
        KFCurve* target = KFCurveCreate(&io, false, false);
        if (!target || target->KeyGetCount() != curve->KeyGetCount())
            state.SkipWithError("the curve did not read");
        state.PauseTiming();
        if (target)
            target->Destroy();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    curve->Destroy();
}

// Yardstick: the same five arrays read and copied out, as a reader keeps them.
void ReadFiveArrays(benchmark::State& state)
{
    EngineUp();
    KFCurve* curve = SampleCurve(int(state.range(0)));
    Arrays arrays(*curve);
    MemoryProject project(state.range(1) != 0);
    WriteArrays(project.mIO, arrays);
    std::string file = project.Close();
    Arrays out(*curve);
    for (auto _ : state) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        io.ProjectOpen(file.data(), unsigned(file.size()), nullptr);
        io.FieldReadBegin("Curve");
        io.FieldReadBlockBegin();
        int count = 0;
        auto copy = [&](const char* name, auto* target, auto read) {
            io.FieldReadBegin(name);
            const auto* values = read(count);
            std::memcpy(target, values, size_t(count) * sizeof(*values));
            io.FieldReadEnd();
        };
        copy("KeyTime", out.mTimes.data(), [&](int& c) { return io.FieldReadArrayLL(c); });
        copy("KeyValueFloat", out.mValues.data(), [&](int& c) { return io.FieldReadArrayF(c); });
        copy("KeyAttrFlags", out.mFlags.data(), [&](int& c) { return io.FieldReadArrayUI(c); });
        copy("KeyAttrDataFloat", out.mData.data(), [&](int& c) { return io.FieldReadArrayF(c); });
        copy("KeyAttrRefCount", out.mCounts.data(), [&](int& c) { return io.FieldReadArrayUI(c); });
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    curve->Destroy();
}

// One family per form, so that each fits its own line through the key counts.
void Raw(benchmark::internal::Benchmark* b)
{
    for (int keys : {1000, 10000, 100000})
        b->Args({keys, 0});
    b->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

void Compressed(benchmark::internal::Benchmark* b)
{
    for (int keys : {1000, 10000, 100000})
        b->Args({keys, 1});
    b->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

BENCHMARK(StoreCurve)->Apply(Raw);
BENCHMARK(WriteFiveArrays)->Apply(Raw);
BENCHMARK(StoreCurve)->Apply(Compressed);
BENCHMARK(WriteFiveArrays)->Apply(Compressed);
BENCHMARK(RetrieveCurve)->Apply(Raw);
BENCHMARK(ReadFiveArrays)->Apply(Raw);
BENCHMARK(RetrieveCurve)->Apply(Compressed);
BENCHMARK(ReadFiveArrays)->Apply(Compressed);

} // namespace
