#pragma once
// The host's handle on one scene: the manager and scene it owns (or, for the builder, shares), every wrapper
// it handed out, the builder's lookup from unique id to node, and the optional capture of standard output and
// standard error into two files in the current folder.

#include <cstdio>
#include <map>

#include "host_api/exposecontext.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {
class ZozManager;
class ZozScene;
class ZozNode;
class ZozMatrix;
class ZozPose;
} // namespace zudavi

class ExposeNode;
class ExposeAnimationStack;
class ExposeShape;
class ExposeBlendshape;
class ExposeBlendshapeChannel;
class ExposeStatus;

class ExposeScene : public ExposeContext
{
public:
    // Both loads leave an invalid handle (no manager, no scene) when the load fails.
    ExposeScene(zudavi::ZozString path, bool redirectStdHandles);
    ExposeScene(char* bytes, int length, bool redirectStdHandles);
    // Around a scene made elsewhere (the builder's); nothing is loaded.
    ExposeScene(zudavi::ZozScene* scene, bool redirectStdHandles, zudavi::ZozManager* manager);
    // Frees the wrappers, then the manager with its scene, then ends capture.
    ~ExposeScene() override;
    ExposeScene(const ExposeScene&) = delete;
    ExposeScene& operator=(const ExposeScene&) = delete;

    zudavi::ZozScene* GetScene() const { return _scene; }
    bool GetIsValid() const { return _sdkManager != nullptr; }

    void AddNodeLookUp(zudavi::ZozNode* node);
    zudavi::ZozNode* LocateNode(unsigned long long id) const;
    // Depth-first from start, start itself first, children in index order; the first match wins.
    zudavi::ZozNode* LocateNode(zudavi::ZozNode* start, const char* name) const;
    zudavi::ZozNode* LocateNode(zudavi::ZozNode* start, unsigned long long id) const;
    void FixForDeepConvertScene();

    ExposeNode* GetRootNode();
    int GetNumberOfAnimationStacks() const;
    ExposeAnimationStack* GetAnimationStackAtIndex(int index);
    int GetUpVector() const;
    int GetFrontVector() const;
    int GetCoordSystem() const;
    void SetUnitScaleToCm();
    float GetUnitScalingFactor() const;
    void SetLeftHandAxisSystem();
    void SetAxisSystem(int upVector, int frontVector, int coordSystem, bool deep);
    int GetOriginalUpAxis() const;
    ExposeNode* FindNodeWithName(const char* name);
    ExposeNode* FindNodeWithId(unsigned long long id);
    ExposeShape* CreateShape(const char* name);
    ExposeBlendshape* CreateBlendShape(const char* name);
    ExposeBlendshapeChannel* CreateBlendshapeChannel(const char* name);
    // Only nodes in the builder's lookup are found; the node is disconnected from the scene, nothing more.
    bool RemoveNode(unsigned long long id);

    // Poses by their index among the scene's poses, nodes of a pose by their index in it; pose nodes are found
    // by unique id from the root, so loaded nodes count too. Each failure prints its line.
    int GetNumberOfPoses() const;
    bool IsPoseBindPose(int poseIndex) const;
    bool IsPoseValidBindPose(int poseIndex, unsigned long long rootId) const;
    // A new status wrapper carrying the check's outcome; success for a pose that is no bind pose.
    ExposeStatus* GetIsPoseValidBindPoseStatus(int poseIndex, unsigned long long rootId);
    int GetNumberOfNodesInPose(int poseIndex) const;
    // The scene index of the first bind pose holding the node, or -1; the integer plays no part.
    int FindBindPoseForMesh(unsigned long long meshId, int) const;
    // Translation, rotation (Euler degrees) and scaling of the node's pose matrix into 9 values.
    ExposeNode* CopyTransformOfPoseNode(int poseIndex, int nodeIndex, double* transform);
    // The pose matrix, element row * 4 + column; the node's unique id, 0 on failure.
    unsigned long long CopyMatrixOfPoseNode(int poseIndex, int nodeIndex, double* matrix) const;
    // The pose's matrix of the node, or one identity of the process when the pose or the node is missing.
    const zudavi::ZozMatrix& GetPoseNodeMatrix(int poseIndex, zudavi::ZozNode* node) const;
    // The scene's first bind pose, or null.
    zudavi::ZozPose* GetBindPose() const;

    // Capture. Handles share one capture per stream: descriptors 1 and 2 come back when the last handle ends
    // it, in whatever order the handles go.
    bool OpenStdOutRedirection();
    bool OpenStdErrRedirection();
    void CloseStdOutRedirection();
    void CloseStdErrRedirection();
    void ClearStdOutFile();
    void ClearStdErrFile();
    void SetRedirectStdHandles(bool redirect) { _redirectStdHandles = redirect; }
    bool GetRedirectStdHandles() const { return _redirectStdHandles; }
    // Flushes the stream first; -1 for no capture running.
    int GetOutputFileBufferSize();
    int GetErrorOutputFileBufferSize();
    // Copies at most size bytes from the start, no terminator, then empties the file.
    void CopyOutputFileToBuffer(char* buffer, int size);
    void CopyErrorOutputFileToBuffer(char* buffer, int size);
    static int GetFileSize(FILE* file);
    static void CopyFileToBuffer(FILE* file, char* buffer, int size);

private:
    explicit ExposeScene(bool redirectStdHandles);
    void StartCapture();
    void Unload();
    // The index test of the pose queries: scene present, index in range; the method names the lines.
    bool PoseIndexIsValid(const char* method, int poseIndex) const;
    // The test above, then the pose and the node index in it; null with its line on failure.
    zudavi::ZozPose* PoseWithNode(const char* method, int poseIndex, int nodeIndex) const;

    bool _redirectStdHandles = false;
    int _savedStdOut = -1;
    FILE* _stdOutFile = nullptr;
    const char* _stdOutPath = "tolvane_stdout_redirection.txt";
    int _savedStdErr = -1;
    FILE* _stdErrFile = nullptr;
    const char* _stdErrPath = "tolvane_stderr_redirection.txt";
    zudavi::ZozScene* _scene = nullptr;
    std::map<unsigned long long, zudavi::ZozNode*> _nodeLookUp;
    // The private folder that holds the media of a load from bytes, removed with the handle; empty for none.
    zudavi::ZozString _mediaFolder;
};
