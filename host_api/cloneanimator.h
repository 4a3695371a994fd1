#pragma once
// The scene builder of the C interface: the host declares a skeleton, sets transforms and degrees of freedom,
// pushes keys and writes the scene as ZOZ. A builder either owns a new scene (frame rate, unit and stack given)
// or edits the scene of a loaded scene handle, which stays the host's. Nodes are found by the host's own index
// while they are declared and by their unique id afterwards; only declared nodes are found by id.

#include <map>

#include "zudavi/base/zozvector4.h"

namespace zudavi {
class ZozAnimCurve;
class ZozAnimLayer;
class ZozAnimStack;
class ZozManager;
class ZozMesh;
class ZozNode;
class ZozProperty;
class ZozScene;
class ZozTime;
} // namespace zudavi

class ExposeScene;

class CloneAnimator
{
public:
    // The curve channels of a transform property, in order.
    static const char* const CHANNEL_NAMES[3];

    CloneAnimator(double frameRate, double unitScaleFactor, double unitMultiplier, const char* animStackName);
    // Borrows the handle's scene. A handle without scene, stack or layer gives a builder whose key calls change
    // nothing and whose export answers false.
    explicit CloneAnimator(ExposeScene* handle);
    ~CloneAnimator();
    CloneAnimator(const CloneAnimator&) = delete;
    CloneAnimator& operator=(const CloneAnimator&) = delete;

    // Frees an owned scene handle (and with it the manager and scene); a borrowed one stays. Twice is harmless.
    void Dispose();

    zudavi::ZozScene* GetScene() const;
    zudavi::ZozManager* GetManager() const;
    zudavi::ZozAnimLayer* GetLayer() const { return _animLayer; }
    zudavi::ZozAnimStack* GetStack() const { return _animStack; }
    ExposeScene* GetExposeScene() const { return _exposeScene; }
    // Lets go of a borrowed scene handle that is no longer alive: the builder is inert from then on.
    void ForgetDeadScene() noexcept;
    bool IsBorrowedScene() const { return _isBorrowedScene; }

    zudavi::ZozNode* FindNode(unsigned long long id) const;
    // Depth-first from the root by name, loaded nodes included.
    zudavi::ZozNode* FindNode(const char* name) const;

    // Null name and prefix count as empty. Returns the node's unique id, 0 without a scene.
    unsigned long long SetNode(unsigned long long parentId, const char* name, const char* namePrefix, int hostIndex,
                               int skeletonType);
    // Null arrays leave their property alone.
    void SetNodeTransform(unsigned long long nodeId, const double* t, const double* q, const double* s);
    void SetNodeDOF(unsigned long long nodeId, int rotationOrder, const double* preRotation);
    // X, Y, Z in degrees (XYZ order) of the quaternion X, Y, Z, W.
    static void QuaternionToEuler(zudavi::ZozVector4& out, const double* q);

    // Meshes, skins and poses. Host arrays are read within the given counts only; a call whose arrays do not
    // hold what the counts promise is refused with one line before anything changes.
    // fixedSize above 2 gives every polygon that size; else polygonSizes holds one size per polygon.
    void CreatePolygonMeshAtNode(int controlPointCount, const double* controlPoints, int polygonCount,
                                 const int* polygonSizes, const int* polygonVertices, unsigned long long nodeId,
                                 int fixedSize);
    zudavi::ZozMesh* CreateNewMeshAtNodeWithName(unsigned long long nodeId, const char* name);
    void AppendNormalsToMeshAtNode(unsigned long long nodeId, int mapping, int reference, int count,
                                   const double* normals, const int* indices);
    void AppendUVsToMeshAtNode(unsigned long long nodeId, int mapping, int reference, int count, const double* uvs,
                               const int* indices);
    void SetSkeletonAtNode(unsigned long long nodeId, int type, double value);
    void AppendSkinningToMeshAtNode(unsigned long long meshNodeId, int boneCount, const unsigned long long* boneIds,
                                    const int* linkModes, const int* weightCounts, const int* indices,
                                    const double* weights);
    bool CreateBindPoseForMesh(unsigned long long meshNodeId, int boneCount, const unsigned long long* boneIds);
    int CreatePose(const char* name, bool isBindPose);
    void AddPoseTransform(int poseIndex, unsigned long long nodeId, const double* matrix);

    void AddKeyBegin(unsigned long long nodeId, int translationCount, int rotationCount, int scalingCount);
    // Null arrays skip their channels whatever the flags say.
    void AddKey(unsigned long long nodeId, double timeMs, const double* t, const double* q, const double* s,
                int interpolation, bool keyTranslation, bool keyRotation, bool keyScaling, bool reduce);
    // A curve that has no key at keyIndex is left alone.
    void SetKey(unsigned long long nodeId, int keyIndex, double timeMs, const double* t, const double* q,
                const double* s, int interpolation);
    void AddKeyEnd(unsigned long long nodeId);
    void AddAnimCurveKey(zudavi::ZozAnimCurve* curve, zudavi::ZozTime time, double value, int interpolation,
                         bool reduce);
    void SetAnimCurveKey(zudavi::ZozAnimCurve* curve, int keyIndex, zudavi::ZozTime time, double value,
                         int interpolation);
    // Filters the rotation curves of the node and its descendants; the integer plays no part.
    void ApplyCurveFilters(zudavi::ZozNode* node, bool gimbal, bool unroll, bool reduce, bool resample, int);

    void ConvertToRightHandSpace();
    bool Export(int writerIndex, const char* path, const char* fileVersion, bool, bool, bool, int, bool embedMedia);
    void ConvertPivotAnimation();
    void FinalizeNodeConvertPivotNodeFromHierarchy(zudavi::ZozNode* node);
    void Debug();
    // Ten frames of the scene's time mode from time 0, from the scene's root node, positions at every depth,
    // unscaled, through the BVH writer; the flags and the number play no part. False without manager or scene.
    bool ExportBVH(const char* path, bool, bool, bool, int, bool);

    // Keys the curve of the named channel of the node's mesh's blend shape blendShapeIndex; milliseconds.
    void AddBlendAnimation(unsigned long long nodeId, const char* channelName, int blendShapeIndex, float timeMs,
                           float value);
    // Copies the first child of the file's root (a mesh with its blend shapes) under the named parent, or under
    // the first child of the root when parentName is null. Refuses with one line what it cannot read.
    void CreateHead(const char* path, const char* parentName, const char* name);
    // The sample blend shape: a "Pyramid" under the node "root" with one channel keyed 0, 100, 0.
    void SetCurve();
    // The first deformer of the root node's mesh, handed to the scene handle as a blend-shape deformer.
    void* SetCurveValue();

private:
    void SetupSceneInfo();
    void SetupGlobalSettings(double frameRate, double unitScaleFactor, double unitMultiplier);
    void SetupAnimationStack(double frameRate, const char* animStackName);
    // The channel's curve of the property in the builder's layer, created when missing; null without a layer.
    zudavi::ZozAnimCurve* ChannelCurve(zudavi::ZozProperty& property, int channel);

    bool _isBorrowedScene = false;
    zudavi::ZozAnimLayer* _animLayer = nullptr;
    zudavi::ZozAnimStack* _animStack = nullptr;
    ExposeScene* _exposeScene = nullptr;
    std::map<int, zudavi::ZozNode*> _hostNodes;
};

// Inserts the destination pre-rotation of the node and of every descendant under its unique id; an id already
// present keeps its value.
void StorePreRotations(zudavi::ZozNode* node, std::map<unsigned long long, zudavi::ZozVector4>& preRotations);
// Down the first children to the first node without one.
zudavi::ZozNode* FindLastNode(zudavi::ZozNode* node);
