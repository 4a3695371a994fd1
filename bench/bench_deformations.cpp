// The deformations evaluator on 100,000 points skinned by 64 clusters (two per point) with one animated blend
// channel, over 100 frames, linear and dual-quaternion, against plain loops over the same weights and cluster
// matrices (the yardstick: the same accumulation without the evaluator). The 25,000-point run shows the scaling.

#include <benchmark/benchmark.h>

#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozdeformationsevaluator.h"

using namespace zudavi;

namespace {

constexpr int kClusters = 64;
constexpr int kFrames = 100;

// Holds the scene the evaluator works on, plus plain copies of the bone matrices and weights for
// the yardstick. There is no destructor: whoever calls MakeRig destroys the manager and then
// deletes the struct.
struct Rig
{
    ZozManager* mManager = nullptr;
    ZozNode* mBody = nullptr;
    ZozMesh* mMesh = nullptr;
    ZozSkin* mSkin = nullptr;
    std::vector<ZozAMatrix> mBones;         // the cluster matrices the yardstick uses
    std::vector<std::vector<int>> mIndices; // per cluster, as the clusters hold them
    std::vector<std::vector<double>> mWeights;
};

// Builds a mesh whose points are first moved by a blend shape and then by a skin, and records the
// skin's data in plain vectors along the way. Evaluator and Plain both start from it, so they work
// on the same points and weights.
Rig* MakeRig(int points, ZozSkin::EType type)
{
    Rig* rig = new Rig;
    rig->mManager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(rig->mManager, "scene");
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    scene->SetCurrentAnimationStack(stack);
    rig->mMesh = ZozMesh::Create(scene, "mesh");
    rig->mMesh->InitControlPoints(points);
    // Lays the points out as a grid, 100 by 100 per layer: point 12,345 lands at (45, 23, 1).
    for (int i = 0; i < points; ++i)
        rig->mMesh->SetControlPointAt(ZozVector4(i % 100, (i / 100) % 100, i / 10000, 1), i);
    rig->mBody = ZozNode::Create(scene, "body");
    scene->GetRootNode()->AddChild(rig->mBody);
    rig->mBody->SetNodeAttribute(rig->mMesh);

    ZozBlendShape* blendShape = ZozBlendShape::Create(scene, "blend");
    rig->mMesh->AddDeformer(blendShape);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(scene, "channel");
    blendShape->AddBlendShapeChannel(channel);
    ZozShape* shape = ZozShape::Create(scene, "shape");
    shape->InitControlPoints(points);
    for (int i = 0; i < points; ++i) {
        ZozVector4 p = rig->mMesh->GetControlPointAt(i);
        // The target shape holds full positions, not offsets: the rest point raised by 1 in Y. The
        // plain loop copies this by adding its blend amount to Y alone.
        p[1] += 1.0;
        shape->SetControlPointAt(p, i);
    }
    channel->AddTargetShape(shape, 100.0);
    // The zeros select the first blend shape and its first channel, so both must already be
    // attached to the mesh. The last argument asks for the curve to be created.
    ZozAnimCurve* curve = rig->mMesh->GetShapeChannel(0, 0, layer, true);
    curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), 0.0f);
    // This is the time of Frame(100), one step past the last sampled frame, 99. The channel
    // therefore goes from 0 towards 100 over the whole run.
    const ZozTime last(ZozTime::sTicksPerSecond * kFrames / 30);
    curve->KeySet(curve->KeyAdd(last), last, 100.0f);

    rig->mSkin = ZozSkin::Create(scene, "skin");
    rig->mSkin->SetSkinningType(type);
    rig->mMesh->AddDeformer(rig->mSkin);
    std::vector<ZozCluster*> clusters;
    for (int c = 0; c < kClusters; ++c) {
        ZozNode* bone = ZozNode::Create(scene, "bone");
        scene->GetRootNode()->AddChild(bone);
        bone->LclTranslation.Set(ZozDouble3(c * 0.1, 1.0, -c * 0.05));
        bone->LclRotation.Set(ZozDouble3(c * 1.5, 0, c * 0.5));
        ZozCluster* cluster = ZozCluster::Create(scene, "cluster");
        cluster->SetLink(bone);
        // With normalised weights the result is divided by the weight sum, which the plain loop
        // does in its last step.
        cluster->SetLinkMode(ZozCluster::eNormalize);
        rig->mSkin->AddCluster(cluster);
        clusters.push_back(cluster);
        // Taken after the translation and rotation are set. The bones have no curves, so the
        // matrix for time 0 serves for all the frames.
        rig->mBones.push_back(bone->EvaluateGlobalTransform(ZozTime(0)));
    }
    rig->mIndices.resize(kClusters);
    rig->mWeights.resize(kClusters);
    for (int i = 0; i < points; ++i) {
        // Spreads each point over two different clusters: point 10 goes to cluster 10 and, since
        // 10 * 7 + 3 = 73, to cluster 9.
        const int a = i % kClusters, b0 = (i * 7 + 3) % kClusters;
        const int b = b0 == a ? (b0 + 1) % kClusters : b0;
        // The first weight runs from 0.25 to 0.75 in steps of 0.05, and the second is the rest up
        // to 1. For i % 11 = 4 they are 0.45 and 0.55.
        const double w = 0.25 + 0.5 * double(i % 11) / 10.0;
        clusters[a]->AddControlPointIndex(i, w);
        clusters[b]->AddControlPointIndex(i, 1.0 - w);
        // The vectors repeat exactly what the clusters were given. A change to one side without
        // the other would make the yardstick measure different work.
        rig->mIndices[a].push_back(i);
        rig->mWeights[a].push_back(w);
        rig->mIndices[b].push_back(i);
        rig->mWeights[b].push_back(1.0 - w);
    }
    return rig;
}

// Multiplying before dividing by 30 rounds once, so the error does not grow with the frame number.
ZozTime Frame(int f)
{
    return ZozTime(ZozTime::sTicksPerSecond * f / 30);
}

// Times the evaluator over 100 frames per iteration; building the rig and calling Init stay
// outside the loop.
void Evaluator(benchmark::State& state, ZozSkin::EType type)
{
    const int points = int(state.range(0));
    Rig* rig = MakeRig(points, type);
    std::vector<ZozVector4> work(points);
    ZozDeformationsEvaluator evaluator;
    evaluator.Init(rig->mBody, rig->mMesh);
    const ZozVector4* rest = rig->mMesh->GetControlPoints();
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            // The deformations overwrite the work array, so each frame must start again from the
            // rest points or the movements would pile up.
            std::copy(rest, rest + points, work.begin());
            evaluator.ComputeShapeDeformation(work.data(), Frame(f));
            // The skin runs second because it must move the points the blend shape has already
            // displaced.
            evaluator.ComputeSkinDeformation(work.data(), Frame(f), nullptr, nullptr);
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * points);
    rig->mManager->Destroy();
    delete rig;
}

// The same arithmetic as plain loops over the same per-cluster weights: the blend offset, then the weighted
// cluster matrices (or dual quaternions) summed per point and applied, divided by the weight sum.
void Plain(benchmark::State& state, bool dualQuaternion)
{
    const int points = int(state.range(0));
    // The skinning type makes no difference here: the loops below use the rig's vectors, and the
    // dualQuaternion flag picks the method.
    Rig* rig = MakeRig(points, ZozSkin::eLinear);
    std::vector<ZozVector4> work(points);
    const ZozVector4* rest = rig->mMesh->GetControlPoints();
    std::vector<ZozDualQuaternion> quaternions;
    // Converted once before timing, from rotation and translation. The bones are given no scaling,
    // so nothing is lost by leaving it out.
    for (const ZozAMatrix& m : rig->mBones)
        quaternions.push_back(ZozDualQuaternion(m.GetQ(), m.GetT()));
    std::vector<double> sums(points);
    std::vector<ZozAMatrix> matrices(points);
    std::vector<ZozDualQuaternion> blends(points);
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            // The blend amount rises by 0.01 per frame, so frame 50 lifts the points by 0.5 in Y.
            const double d = double(f) / kFrames;
            for (int i = 0; i < points; ++i) {
                work[i] = rest[i];
                work[i][1] += d;
                sums[i] = 0.0;
                // The matrix converts to a pointer to its 16 doubles, which lets the loops clear
                // and add it as a flat array.
                double* m = matrices[i];
                for (int e = 0; e < 16; ++e)
                    m[e] = 0.0;
                // The sums start from explicit zeros, because the clusters below add to them with
                // +=.
                blends[i] = ZozDualQuaternion(0, 0, 0, 0, 0, 0, 0, 0);
            }
            // Goes cluster by cluster, so the accumulators must live in arrays with one entry per
            // point: a point's two contributions arrive in different passes.
            for (int c = 0; c < kClusters; ++c) {
                const std::vector<int>& indices = rig->mIndices[c];
                const std::vector<double>& weights = rig->mWeights[c];
                const double* bone = rig->mBones[c];
                for (size_t k = 0; k < indices.size(); ++k) {
                    const int p = indices[k];
                    const double w = weights[k];
                    if (dualQuaternion) {
                        blends[p] += quaternions[c] * w;
                    } else {
                        double* m = matrices[p];
                        for (int e = 0; e < 16; ++e)
                            m[e] += bone[e] * w;
                    }
                    sums[p] += w;
                }
            }
            for (int i = 0; i < points; ++i) {
                ZozVector4 moved;
                if (dualQuaternion) {
                    // A weighted sum of unit dual quaternions is in general not a unit one, so it
                    // is normalised before it can act as a rigid motion.
                    blends[i].Normalize();
                    moved = blends[i].Deform(work[i]);
                } else {
                    // The summed matrix is applied as it stands, still scaled by the weight sum;
                    // the division below takes that factor out. Each point has two positive
                    // weights, so the divisor is not zero.
                    moved = matrices[i].MultT(work[i]);
                }
                for (int e = 0; e < 4; ++e)
                    work[i][e] = moved[e] / sums[i];
            }
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * points);
    rig->mManager->Destroy();
    delete rig;
}

// The registration macro takes a function whose sole parameter is the state, so these four
// wrappers fix the skinning method.
void EvaluatorLinear(benchmark::State& state)
{
    Evaluator(state, ZozSkin::eLinear);
}
void EvaluatorDualQuaternion(benchmark::State& state)
{
    Evaluator(state, ZozSkin::eDualQuaternion);
}
void PlainLinear(benchmark::State& state)
{
    Plain(state, false);
}
void PlainDualQuaternion(benchmark::State& state)
{
    Plain(state, true);
}

BENCHMARK(EvaluatorLinear)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The plain loop at both sizes: how much of the size ratio the machine's caches make.
BENCHMARK(PlainLinear)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The dual-quaternion pair runs at the large size alone; the linear pair covers the scaling with
// its fourfold step from 25,000 to 100,000 points.
BENCHMARK(EvaluatorDualQuaternion)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDualQuaternion)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
