#pragma once
// Where one mesh's control points are at a time once its blend shapes and skins have acted on them, computed in
// place on a caller's array. Work arrays are sized once at Init and reused by every compute call.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozdualquaternion.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozAnimLayer;
class ZozCluster;
class ZozMesh;
class ZozNode;
class ZozPose;
class ZozTime;
struct ZozSceneServices;

class ZozDeformationsEvaluator
{
public:
    ZozDeformationsEvaluator() = default;
    ZozDeformationsEvaluator(const ZozDeformationsEvaluator&) = delete;
    ZozDeformationsEvaluator& operator=(const ZozDeformationsEvaluator&) = delete;
    virtual ~ZozDeformationsEvaluator();

    // Binds the node, its mesh and the first layer of the scene's current stack; false (nothing kept) when the
    // mesh is not the node's, the node has no scene, or the scene no current stack with a layer. Any earlier
    // binding is released first.
    bool Init(const ZozNode* node, const ZozMesh* mesh);
    void Cleanup();
    bool IsInitialized() const { return mInitialized; }
    // The control-point count taken at Init: every array handed in holds at least this many points.
    int GetPointCount() const { return mPointCount; }

    bool ComputeShapeDeformation(ZozVector4* points, const ZozTime& time);
    // global: the mesh node's global position, null for identity; the pose may be null.
    bool ComputeSkinDeformation(ZozVector4* points, const ZozTime& time, ZozAMatrix* global, const ZozPose* pose);
    void ComputeLinearDeformation(ZozVector4* points, const ZozTime& time, const ZozAMatrix& global,
                                  const ZozPose* pose);
    void ComputeDualQuaternionDeformation(ZozVector4* points, const ZozTime& time, const ZozAMatrix& global,
                                          const ZozPose* pose);
    // Writes the cluster's vertex transform into vertexTransform; points is not read.
    void ComputeClusterDeformation(ZozVector4* points, const ZozTime& time, const ZozAMatrix& global,
                                   ZozCluster* cluster, ZozAMatrix& vertexTransform, const ZozPose* pose);

private:
    int LinkMode() const;

    bool mInitialized = false;
    const ZozNode* mNode = nullptr;
    const ZozMesh* mMesh = nullptr;
    ZozAnimLayer* mLayer = nullptr;
    int mPointCount = 0;
    ZozArray<ZozVector4> mShapePoints;
    ZozArray<ZozVector4> mLinearPoints;
    ZozArray<ZozVector4> mDualQuaternionPoints;
    ZozArray<ZozAMatrix> mClusterMatrices;
    ZozArray<double> mWeightSums;
    ZozArray<ZozDualQuaternion> mPointDualQuaternions;
};

// The node's global matrix: from the pose when it holds the node (a local entry of a pose that is not a bind
// pose is put on its parent's position, walked up without recursion), else evaluated at the time. The last
// argument is not read.
ZozAMatrix GetGlobalPosition(ZozNode* node, const ZozTime& time, const ZozPose* pose = nullptr,
                             ZozAMatrix* parentGlobalPosition = nullptr);
// Entry index of the pose as a matrix, its sixteen values unchanged.
ZozAMatrix GetPoseMatrix(const ZozPose* pose, int index);

// Fills the scene graph's deformation seam with this evaluator.
void ZozFillDeformationsEvaluatorServices(ZozSceneServices& table);

} // namespace zudavi
