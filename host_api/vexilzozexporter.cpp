/*
 * Builds a manager and its scene, then a rig in that scene, then an animator over both. Samples
 * pass straight to the animator, and the keyed scene is saved on request. After Destroy the
 * pointers are null, so added samples are dropped and an export is refused.
 */
#include "host_api/vexilzozexporter.h"

#include "host_api/animator.h"
#include "host_api/humanoid.h"
#include "host_api/loadsave.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

VexilZozExporter::VexilZozExporter(int clipCount)
{
    InitializeSdkObjects(mManager, mScene);
    mHumanoid.reset(Humanoid::Create(mScene));
    mAnimator = std::make_unique<Animator>(mScene, mHumanoid.get(), clipCount);
}

VexilZozExporter::~VexilZozExporter()
{
    Destroy();
}

int VexilZozExporter::AddData(int clip, sensorData** samples, int count)
{
    return mAnimator ? mAnimator->ApplyAnimations(clip, samples, count) : 0;
}

void VexilZozExporter::AddKey(int clip, sensorData* sample)
{
    if (mAnimator)
        mAnimator->ApplyAnimationKey(clip, sample);
}

ZozScene* VexilZozExporter::GetScene()
{
    return mScene;
}

Humanoid* VexilZozExporter::GetHumanoid()
{
    return mHumanoid.get();
}

Animator* VexilZozExporter::GetAnimator()
{
    return mAnimator.get();
}

bool VexilZozExporter::Export(int /*clip*/, char* path, char* fileVersion)
{
    if (!mManager || !mScene || !path)
        return false;
    return SaveScene(mManager, mScene, path, fileVersion, -1, false);
}

void VexilZozExporter::Destroy()
{
    // The manager takes the scene and the rig's nodes with it; the animator and the humanoid only point into them.
    if (mManager)
        mManager->Destroy();
    mManager = nullptr;
    mScene = nullptr;
    // The animator goes before the humanoid because it was given a raw pointer to it and must not
    // outlive it.
    mAnimator.reset();
    mHumanoid.reset();
}
