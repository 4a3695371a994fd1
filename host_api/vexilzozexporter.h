#pragma once
// The bundle behind a sensor recording: a manager with its scene, the humanoid rig copied into it and the
// animator that keys the samples; the scene leaves as one ASCII ZOZ file with every clip.

#include <memory>

namespace zudavi {
class ZozManager;
class ZozScene;
} // namespace zudavi

class Animator;
class Humanoid;
struct sensorData;

class VexilZozExporter
{
public:
    // Without a template the scene and the animator are still made; nothing is keyed then.
    explicit VexilZozExporter(int clipCount);
    ~VexilZozExporter();
    VexilZozExporter(const VexilZozExporter&) = delete;
    VexilZozExporter& operator=(const VexilZozExporter&) = delete;

    int AddData(int clip, sensorData** samples, int count);
    void AddKey(int clip, sensorData* sample);
    zudavi::ZozScene* GetScene();
    Humanoid* GetHumanoid();
    Animator* GetAnimator();
    // Every clip goes into the file whatever clip is given; false after Destroy or for a null path.
    bool Export(int clip, char* path, char* fileVersion);
    // The manager with everything in it, then the animator and the humanoid; a second call does nothing.
    void Destroy();

private:
    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    std::unique_ptr<Humanoid> mHumanoid;
    std::unique_ptr<Animator> mAnimator;
};
