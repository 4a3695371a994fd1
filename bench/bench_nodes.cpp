// Nodes against their yardsticks in the same run: creating nodes against creating plain objects (at most 3x), and
// loading the pivot sets and limits from the properties against reading the same properties by their typed members
// (at most 2x).
#include <benchmark/benchmark.h>

#include <vector>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

constexpr int kCount = 10000;

// T needs a static Create taking a manager and a name, with a result that converts to ZozObject
// pointer. Only the creation loop is timed, and the vector has its full size beforehand, so its
// growth never enters the measurement.
template <class T> void CreateBatch(benchmark::State& state)
{
    ZozManager* manager = ZozManager::Create();
    // One object first, so the class template exists before the timing starts.
    ZozObject* first = T::Create(manager, "first");
    std::vector<ZozObject*> objects(kCount, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            objects[size_t(i)] = T::Create(manager, "object");
        // The batch is destroyed untimed, newest first, before the next iteration overwrites the
        // pointers. Each iteration thus starts with just the first object alive.
        state.PauseTiming();
        for (int i = kCount - 1; i >= 0; --i)
            objects[size_t(i)]->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    first->Destroy();
    manager->Destroy();
}

void BM_CreatePlainObjects(benchmark::State& state)
{
    CreateBatch<ZozObject>(state);
}
BENCHMARK(BM_CreatePlainObjects)->Unit(benchmark::kMillisecond);

void BM_CreateNodes(benchmark::State& state)
{
    CreateBatch<ZozNode>(state);
}
BENCHMARK(BM_CreateNodes)->Unit(benchmark::kMillisecond);

// Nodes whose transform properties were set as a reader sets them.
struct NodeSet
{
    // Five properties per node get explicit values; the others keep what Create gave them. The
    // pivot's first component is the node's index, so the nodes do not all hold identical data.
    NodeSet()
    {
        mManager = ZozManager::Create();
        for (int i = 0; i < kCount; ++i) {
            ZozNode* node = ZozNode::Create(mManager, "node");
            node->RotationPivot.Set(ZozDouble3(i, 1.0, 2.0));
            node->PreRotation.Set(ZozDouble3(0.0, 90.0, 0.0));
            node->RotationOrder.Set(ZozEuler::eOrderZYX);
            node->TranslationActive.Set(true);
            node->TranslationMax.Set(ZozDouble3(5.0, 5.0, 5.0));
            mNodes.push_back(node);
        }
    }
    ~NodeSet()
    {
        // Nodes go in reverse order of creation, and the manager last, since it must outlive the
        // objects created in it.
        for (auto node = mNodes.rbegin(); node != mNodes.rend(); ++node)
            (*node)->Destroy();
        mManager->Destroy();
    }
    ZozManager* mManager;
    std::vector<ZozNode*> mNodes;
};

void BM_UpdatePivotsAndLimitsFromProperties(benchmark::State& state)
{
    // Built before the loop, so creating the 10000 nodes and setting their properties is not
    // timed.
    NodeSet set;
    for (auto _ : state) {
        for (ZozNode* node : set.mNodes)
            node->UpdatePivotsAndLimitsFromProperties();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UpdatePivotsAndLimitsFromProperties)->Unit(benchmark::kMillisecond);

// Reads all three components, so that no part of a fetched value goes unused.
double Sum(const ZozDouble3& value)
{
    return value[0] + value[1] + value[2];
}

// The same 39 properties, read and nothing else.
void BM_ReadPivotPropertiesTyped(benchmark::State& state)
{
    NodeSet set;
    for (auto _ : state) {
        double sum = 0.0;
        for (ZozNode* node : set.mNodes) {
            // The count of 39 is one rotation order, nine vectors, two flags, and nine properties
            // each for translation, rotation and scaling limits: one active flag, six per-axis
            // flags and two vectors. Flags add 0 or 1. A property added to the update needs a read
            // here too, or the ratio stops comparing like with like.
            sum += int(node->RotationOrder.Get());
            sum += Sum(node->RotationOffset.Get()) + Sum(node->RotationPivot.Get()) + Sum(node->PreRotation.Get()) +
                   Sum(node->PostRotation.Get()) + Sum(node->ScalingOffset.Get()) + Sum(node->ScalingPivot.Get()) +
                   Sum(node->GeometricTranslation.Get()) + Sum(node->GeometricRotation.Get()) +
                   Sum(node->GeometricScaling.Get());
            sum += node->RotationSpaceForLimitOnly.Get() + node->QuaternionInterpolate.Get();
            sum += node->TranslationActive.Get() + node->TranslationMinX.Get() + node->TranslationMinY.Get() +
                   node->TranslationMinZ.Get() + node->TranslationMaxX.Get() + node->TranslationMaxY.Get() +
                   node->TranslationMaxZ.Get() + Sum(node->TranslationMin.Get()) + Sum(node->TranslationMax.Get());
            sum += node->RotationActive.Get() + node->RotationMinX.Get() + node->RotationMinY.Get() +
                   node->RotationMinZ.Get() + node->RotationMaxX.Get() + node->RotationMaxY.Get() +
                   node->RotationMaxZ.Get() + Sum(node->RotationMin.Get()) + Sum(node->RotationMax.Get());
            sum += node->ScalingActive.Get() + node->ScalingMinX.Get() + node->ScalingMinY.Get() +
                   node->ScalingMinZ.Get() + node->ScalingMaxX.Get() + node->ScalingMaxY.Get() +
                   node->ScalingMaxZ.Get() + Sum(node->ScalingMin.Get()) + Sum(node->ScalingMax.Get());
        }
        // The sum depends on each read above, so handing it over keeps the compiler from dropping
        // them.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ReadPivotPropertiesTyped)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main for this program. The BENCHMARK lines register their functions during static
// initialisation, before main runs them.
BENCHMARK_MAIN();
