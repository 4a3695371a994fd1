#pragma once
// Keys motion-sensor samples onto the bones of a humanoid rig, one animation stack per clip.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zudavi {
class ZozScene;
class ZozAnimStack;
class ZozAnimLayer;
class ZozAnimCurve;
class ZozNode;
} // namespace zudavi

class Humanoid;

// One sensor sample as the host lays it out: time in milliseconds, the bone's slot in nodeType.
struct sensorData
{
    uint8_t branchID;
    uint8_t positionID;
    uint8_t nodeType;
    uint32_t Time;
    float rotationX;
    float rotationY;
    float rotationZ;
    float rotationW;
    float positionX;
    float positionY;
    float positionZ;
};
static_assert(offsetof(sensorData, Time) == 4 && offsetof(sensorData, rotationX) == 8 &&
                  offsetof(sensorData, positionZ) == 32 && sizeof(sensorData) == 36,
              "hosts hand the samples over in this layout");

// A stack "Base_Stack" with a layer "Base_Layer" as its member; stack is null for a null scene.
void CreateDefaultAnimStackAndLayer(zudavi::ZozScene* scene, zudavi::ZozAnimStack*& stack);

class Animator
{
public:
    // Sets the scene and the process-wide time mode to 100 frames per second (the latter stays set) and makes
    // the stacks "Clip_0" upward, each with its layer "Base_Layer". The humanoid stays the caller's.
    Animator(zudavi::ZozScene* scene, Humanoid* humanoid, int clipCount);

    Humanoid* GetHumanoid();
    // Prints the sample and keys it; a null sample, a clip out of range or a bone the rig lacks keys nothing
    // and prints nothing.
    void ApplyAnimationKey(int clip, sensorData* sample);
    // The same keys without a line; count (0 for none or a null array), refused samples included.
    int ApplyAnimations(int clip, sensorData** samples, int count);

private:
    // A bone's curves in one layer; rotation W stays null, there being no such channel.
    struct AnimatorCurves
    {
        zudavi::ZozAnimCurve* mRotation[4] = {};
        zudavi::ZozAnimCurve* mTranslation[3] = {};
    };

    // The bone a sample keys, with the clip's layer; null when the sample is refused.
    zudavi::ZozNode* Target(int clip, const sensorData* sample, zudavi::ZozAnimLayer*& layer);
    void KeySample(int clip, const sensorData* sample);
    static void FindRotationCurves(zudavi::ZozNode* bone, zudavi::ZozAnimLayer* layer, AnimatorCurves& curves);
    static void FindTranslationCurves(zudavi::ZozNode* bone, zudavi::ZozAnimLayer* layer, AnimatorCurves& curves);
    static void KeyRotation(const AnimatorCurves& curves, const sensorData& sample);
    static void KeyTranslation(const AnimatorCurves& curves, const sensorData& sample);

    std::vector<zudavi::ZozAnimStack*> mStacks;
    std::vector<zudavi::ZozAnimLayer*> mLayers;
    Humanoid* mHumanoid = nullptr;
};
