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

void AnimatorKeyCurve(ZozAnimCurve* curve, ZozTime time, float value)
{
    if (!curve)
        return;
    ZozAnimCurveKey key;
    key.Set(time, value);
    curve->KeyAdd(time, key);
}

ZozAnimCurve* AnimatorCurve(ZozProperty& property, ZozAnimLayer* layer, const char* channel)
{
    return property.GetCurve(layer, property.GetNameAsCStr(), channel, true);
}

} // namespace

void CreateDefaultAnimStackAndLayer(ZozScene* scene, ZozAnimStack*& stack)
{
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
    ZozSetGlobalTimeMode(ZozTime::eRate100, 100.0);
    if (!scene)
        return;
    scene->CreateCharacterPose("cpose");
    if (ZozGlobalSettings* settings = scene->GetGlobalSettings()) {
        settings->SetTimeMode(ZozTime::eRate100);
        settings->SetCustomFrameRate(100.0);
    }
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
    KeySample(clip, sample, true);
}

int Animator::ApplyAnimations(int clip, sensorData** samples, int count)
{
    if (!samples || count <= 0)
        return 0;
    for (int i = 0; i < count; ++i)
        KeySample(clip, samples[i], false);
    return count;
}

void Animator::KeySample(int clip, const sensorData* sample, bool print)
{
    if (!sample || !mHumanoid || clip < 0 || size_t(clip) >= mLayers.size())
        return;
    ZozAnimLayer* layer = mLayers[size_t(clip)];
    ZozNode* bone = mHumanoid->GetBone(sample->nodeType);
    if (!layer || !bone)
        return;
    if (print)
        std::printf("branchID: %d positionID: %d nodeType:%d Time: %d rotationX:%f rotationY:%f rotationZ:%f "
                    "rotationW:%f |->boneName:%s\n",
                    int(sample->branchID), int(sample->positionID), int(sample->nodeType), int(sample->Time),
                    double(sample->rotationX), double(sample->rotationY), double(sample->rotationZ),
                    double(sample->rotationW), bone->GetName());

    ZozAnimCurve* rotation[4];
    for (int c = 0; c < 4; ++c)
        rotation[c] = AnimatorCurve(bone->LclRotation, layer, kAnimatorRotationChannels[c]);
    ZozTime::SetGlobalTimeMode(ZozTime::eRate100, 100.0);
    ZozTime time;
    time.SetSecondDouble(sample->Time / 1000.0);
    // The components go on as they come: the curves hold the quaternion's parts, not Euler angles.
    const float rotationValues[4] = {sample->rotationX, sample->rotationY, sample->rotationZ, sample->rotationW};
    for (int c = 0; c < 4; ++c)
        AnimatorKeyCurve(rotation[c], time, rotationValues[c]);

    if (print)
        std::printf("Creating hip position curve");
    const float positionValues[3] = {sample->positionX, sample->positionY, sample->positionZ};
    for (int c = 0; c < 3; ++c)
        AnimatorKeyCurve(AnimatorCurve(bone->LclTranslation, layer, kAnimatorTranslationChannels[c]), time,
                         positionValues[c]);
}
