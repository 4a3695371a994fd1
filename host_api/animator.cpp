/*
 * Turns timed sensor samples into curve keys on the local rotation and translation of a rig's
 * bones. The constructor makes one stack and one layer per clip, and a clip number later indexes
 * mLayers. Both entry points send a sample through Target, which yields the bone and the layer or
 * refuses it, then find the curves and key them through the same static helpers. The single-sample
 * path looks its curves up each time and prints, while the batch path keeps them per bone for the
 * length of one call.
 */
#include "host_api/animator.h"

#include <cstdio>

#include "host_api/humanoid.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// The rotation property has no "W" channel: that request finds no curve, so rotationW goes nowhere.
const char* const kAnimatorRotationChannels[4] = {"X", "Y", "Z", "W"};
const char* const kAnimatorTranslationChannels[3] = {"X", "Y", "Z"};

// A null curve is passed over, which is how the rotation's W value drops out without a test in the
// callers.
void AnimatorKeyCurve(ZozAnimCurve* curve, ZozTime time, float value)
{
    if (!curve)
        return;
    ZozAnimCurveKey key;
    key.Set(time, value);
    curve->KeyAdd(time, key);
}

// Milliseconds to seconds, the fraction kept.
ZozTime AnimatorKeyTime(const sensorData& sample)
{
    ZozTime time;
    // Dividing by 1000.0 keeps this in floating point: a Time of 1250 gives 1.25 s, where an
    // integer division would give 1.
    time.SetSecondDouble(sample.Time / 1000.0);
    return time;
}

ZozAnimCurve* AnimatorCurve(ZozProperty& property, ZozAnimLayer* layer, const char* channel)
{
    return property.GetCurve(layer, property.GetNameAsCStr(), channel, true);
}

} // namespace

void CreateDefaultAnimStackAndLayer(ZozScene* scene, ZozAnimStack*& stack)
{
    // Cleared before the scene test, so a null scene cannot leave the caller's old pointer in
    // place.
    stack = nullptr;
    if (!scene)
        return;
    stack = ZozAnimStack::Create(scene, "Base_Stack");
    ZozAnimLayer* layer = ZozAnimLayer::Create(scene, "Base_Layer");
    if (stack && layer)
        stack->AddMember(layer);
}

Animator::Animator(ZozScene* scene, Humanoid* humanoid, int clipCount) : mHumanoid(humanoid)
{
    std::printf("Animator was used...\n");
    // Comes before the scene test, so the process-wide mode changes even when the scene is null.
    ZozSetGlobalTimeMode(ZozTime::eRate100, 100.0);
    if (!scene)
        return;
    scene->CreateCharacterPose("cpose");
    if (ZozGlobalSettings* settings = scene->GetGlobalSettings()) {
        settings->SetTimeMode(ZozTime::eRate100);
        settings->SetCustomFrameRate(100.0);
    }
    // A negative count must not reach reserve, where the cast to size_t would turn -1 into the
    // largest size and make it throw.
    if (clipCount <= 0)
        return;
    mStacks.reserve(size_t(clipCount));
    mLayers.reserve(size_t(clipCount));
    for (int i = 0; i < clipCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "Clip_%d", i);
        ZozAnimStack* stack = ZozAnimStack::Create(scene, name);
        ZozAnimLayer* layer = ZozAnimLayer::Create(scene, "Base_Layer");
        if (stack && layer)
            stack->AddMember(layer);
        // Pushed even when null, so that position i stays clip i; Target tests the layer for null.
        mStacks.push_back(stack);
        mLayers.push_back(layer);
    }
}

Humanoid* Animator::GetHumanoid()
{
    return mHumanoid;
}

void Animator::ApplyAnimationKey(int clip, sensorData* sample)
{
    KeySample(clip, sample);
}

int Animator::ApplyAnimations(int clip, sensorData** samples, int count)
{
    if (!samples || count <= 0)
        return 0;
    // One clip, one layer: each bone's curves are looked up once per call, the lookup being most of the cost of
    // a key. Nothing else runs during the call, so a curve found stays the one that a new lookup would find.
    AnimatorCurves curves[Humanoid::kBoneCount];
    // Marks the bones already looked up, so 300 samples on 3 bones cost 3 lookups; a null curve
    // could not serve as the mark, W being null anyway.
    bool found[Humanoid::kBoneCount] = {};
    for (int i = 0; i < count; ++i) {
        const sensorData* sample = samples[i];
        ZozAnimLayer* layer = nullptr;
        // Runs before nodeType is used as an index: a null sample is skipped, and only a type the
        // humanoid has a bone for goes further.
        ZozNode* bone = Target(clip, sample, layer);
        if (!bone)
            continue;
        AnimatorCurves& boneCurves = curves[sample->nodeType];
        if (!found[sample->nodeType]) {
            FindRotationCurves(bone, layer, boneCurves);
            FindTranslationCurves(bone, layer, boneCurves);
            found[sample->nodeType] = true;
        }
        KeyRotation(boneCurves, *sample);
        KeyTranslation(boneCurves, *sample);
    }
    return count;
}

ZozNode* Animator::Target(int clip, const sensorData* sample, ZozAnimLayer*& layer)
{
    layer = nullptr;
    if (!sample || !mHumanoid || clip < 0 || size_t(clip) >= mLayers.size())
        return nullptr;
    layer = mLayers[size_t(clip)];
    return layer ? mHumanoid->GetBone(sample->nodeType) : nullptr;
}

void Animator::KeySample(int clip, const sensorData* sample)
{
    ZozAnimLayer* layer = nullptr;
    ZozNode* bone = Target(clip, sample, layer);
    if (!bone)
        return;
    std::printf("branchID: %d positionID: %d nodeType:%d Time: %d rotationX:%f rotationY:%f rotationZ:%f "
                "rotationW:%f |->boneName:%s\n",
                int(sample->branchID), int(sample->positionID), int(sample->nodeType), int(sample->Time),
                double(sample->rotationX), double(sample->rotationY), double(sample->rotationZ),
                double(sample->rotationW), bone->GetName());
    AnimatorCurves curves;
    FindRotationCurves(bone, layer, curves);
    KeyRotation(curves, *sample);
    std::printf("Creating hip position curve");
    FindTranslationCurves(bone, layer, curves);
    KeyTranslation(curves, *sample);
}

void Animator::FindRotationCurves(ZozNode* bone, ZozAnimLayer* layer, AnimatorCurves& curves)
{
    for (int c = 0; c < 4; ++c)
        curves.mRotation[c] = AnimatorCurve(bone->LclRotation, layer, kAnimatorRotationChannels[c]);
}

void Animator::FindTranslationCurves(ZozNode* bone, ZozAnimLayer* layer, AnimatorCurves& curves)
{
    for (int c = 0; c < 3; ++c)
        curves.mTranslation[c] = AnimatorCurve(bone->LclTranslation, layer, kAnimatorTranslationChannels[c]);
}

void Animator::KeyRotation(const AnimatorCurves& curves, const sensorData& sample)
{
    // The mode is process-wide, so other code may have changed it since the constructor set it.
    ZozTime::SetGlobalTimeMode(ZozTime::eRate100, 100.0);
    // The components go on as they come: the curves hold the quaternion's parts, not Euler angles.
    const float values[4] = {sample.rotationX, sample.rotationY, sample.rotationZ, sample.rotationW};
    ZozTime time = AnimatorKeyTime(sample);
    for (int c = 0; c < 4; ++c)
        AnimatorKeyCurve(curves.mRotation[c], time, values[c]);
}

// Positions are keyed as they come, without a unit conversion. Unlike KeyRotation this sets no
// time mode; both callers key the rotation first.
void Animator::KeyTranslation(const AnimatorCurves& curves, const sensorData& sample)
{
    const float values[3] = {sample.positionX, sample.positionY, sample.positionZ};
    ZozTime time = AnimatorKeyTime(sample);
    for (int c = 0; c < 3; ++c)
        AnimatorKeyCurve(curves.mTranslation[c], time, values[c]);
}
