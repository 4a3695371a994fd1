/*
 * Defines the abstract interface for editing and evaluating float curves. Keys are addressed by
 * index, and each has a time, a value, an interpolation, a tangent mode and separate data for its
 * left and right side. The key operations are pure virtual, so storage and evaluation belong to a
 * derived class, while this level adds creation through a scene. KeyModifyBegin and KeyModifyEnd
 * form a pair around key edits.
 */
#pragma once
// An animation curve of float values with the full key API; every curve made by class is a keyed curve.

#include "zudavi/animation/zozanimcurvebase.h"

namespace zudavi {

class ZozScene;

// One side of a key's tangent.
struct ZozAnimCurveTangentInfo
{
    // The defaults describe a flat, unweighted tangent without velocity, with the weight at one
    // third.
    float mDerivative = 0.0f;
    float mWeight = ZozAnimCurveDef::sDEFAULT_WEIGHT;
    float mVelocity = 0.0f;
    float mAuto = 0.0f;
    bool mWeighted = false;
    bool mHasVelocity = false;
};

// The constructor and destructor are protected, so outside code cannot place a curve on the stack
// or delete it directly.
class ZozAnimCurve : public ZozAnimCurveBase
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozAnimCurve, ZozAnimCurveBase)

public:
    // A curve made through the scene's manager and held by the scene as a member.
    static ZozAnimCurve* Create(ZozScene* scene, const char* name);

    using ZozAnimCurveBase::KeyAdd;
    using ZozAnimCurveBase::KeySet;

    virtual void ResizeKeyBuffer(int count) = 0;
    virtual void KeyModifyBegin() = 0;
    virtual void KeyModifyEnd() = 0;
    // Without the using declaration above, this overload would hide the KeyAdd of the base class;
    // the same holds for KeySet.
    virtual int KeyAdd(ZozTime time, int* last = nullptr) = 0;
    virtual int KeyInsert(ZozTime time, int* last = nullptr) = 0;
    virtual double KeyFind(ZozTime time, int* last = nullptr) = 0;
    virtual bool KeyScaleValue(float factor) = 0;
    virtual bool KeyScaleValueAndTangent(float factor) = 0;
    // With just an index, time and value this asks for a cubic auto key, unweighted, with weights
    // of one third and zero velocities. Default arguments of a virtual function come from the
    // static type of the call, so an override should repeat the same ones.
    virtual void KeySet(int index, ZozTime time, float value,
                        ZozAnimCurveDef::EInterpolationType interpolation = ZozAnimCurveDef::eInterpolationCubic,
                        ZozAnimCurveDef::ETangentMode tangentMode = ZozAnimCurveDef::eTangentAuto, float data0 = 0.0f,
                        float data1 = 0.0f,
                        ZozAnimCurveDef::EWeightedMode weightedMode = ZozAnimCurveDef::eWeightedNone,
                        float weight0 = ZozAnimCurveDef::sDEFAULT_WEIGHT,
                        float weight1 = ZozAnimCurveDef::sDEFAULT_WEIGHT,
                        float velocity0 = ZozAnimCurveDef::sDEFAULT_VELOCITY,
                        float velocity1 = ZozAnimCurveDef::sDEFAULT_VELOCITY) = 0;
    // Leaving out the last three arguments gives zero tension, continuity and bias.
    virtual void KeySetTCB(int index, ZozTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                           float bias = 0.0f) = 0;
    virtual ZozAnimCurveDef::EInterpolationType KeyGetInterpolation(int index) const = 0;
    virtual void KeySetInterpolation(int index, ZozAnimCurveDef::EInterpolationType interpolation) = 0;
    virtual ZozAnimCurveDef::EConstantMode KeyGetConstantMode(int index) const = 0;
    virtual ZozAnimCurveDef::ETangentMode KeyGetTangentMode(int index, bool includeOverrides = false) const = 0;
    virtual void KeySetConstantMode(int index, ZozAnimCurveDef::EConstantMode mode) = 0;
    virtual void KeySetTangentMode(int index, ZozAnimCurveDef::ETangentMode mode) = 0;
    // Returns a key object by value, so the caller's object runs the key's copy and destruction
    // rules.
    virtual ZozAnimCurveKey KeyGet(int index) const = 0;
    virtual float KeyGetValue(int index) const = 0;
    virtual void KeySetValue(int index, float value) = 0;
    virtual void KeyIncValue(int index, float value) = 0;
    virtual void KeyMultValue(int index, float factor) = 0;
    virtual void KeyMultTangent(int index, float factor) = 0;
    virtual void KeySetBreak(int index, bool value) = 0;
    virtual bool KeyGetBreak(int index) const = 0;
    // Not const, unlike KeyGetValue, so slopes cannot be read through a const curve.
    virtual float KeyGetLeftDerivative(int index) = 0;
    virtual void KeySetLeftDerivative(int index, float value) = 0;
    virtual float KeyGetLeftAuto(int index, bool applyOvershootProtection = false) = 0;
    virtual ZozAnimCurveTangentInfo KeyGetLeftDerivativeInfo(int index) = 0;
    virtual void KeySetLeftDerivativeInfo(int index, const ZozAnimCurveTangentInfo& value,
                                          bool forceDerivative = false) = 0;
    virtual float KeyGetRightDerivative(int index) = 0;
    virtual void KeySetRightDerivative(int index, float value) = 0;
    virtual float KeyGetRightAuto(int index, bool applyOvershootProtection = false) = 0;
    virtual ZozAnimCurveTangentInfo KeyGetRightDerivativeInfo(int index) = 0;
    virtual void KeySetRightDerivativeInfo(int index, const ZozAnimCurveTangentInfo& value,
                                           bool forceDerivative = false) = 0;
    virtual bool KeyIsLeftTangentWeighted(int index) const = 0;
    virtual bool KeyIsRightTangentWeighted(int index) const = 0;
    virtual float KeyGetLeftTangentWeight(int index) const = 0;
    virtual float KeyGetRightTangentWeight(int index) const = 0;
    virtual void KeySetLeftTangentWeight(int index, float weight, bool adjustTangent = false) = 0;
    virtual void KeySetRightTangentWeight(int index, float weight, bool adjustTangent = false) = 0;
    virtual float KeyGetLeftTangentVelocity(int index) const = 0;
    virtual float KeyGetRightTangentVelocity(int index) const = 0;
    // Takes a time instead of a key index, so a slope can be asked for between keys. The last
    // pointer is optional.
    virtual float EvaluateLeftDerivative(ZozTime time, int* last = nullptr) = 0;
    virtual float EvaluateRightDerivative(ZozTime time, int* last = nullptr) = 0;
    // The source is a non-const reference, so a const curve cannot be passed.
    virtual void CopyFrom(ZozAnimCurve& source, bool withKeys = true) = 0;
    // The default value as seen by the channel the curve animates (its destination property #index).
    virtual float GetValue(int index = 0) const = 0;
    // The value comes before the index, the reverse of what GetValue might suggest: SetValue(2)
    // applies 2 to index 0.
    virtual void SetValue(float value, int index = 0) = 0;

protected:
    // Reachable from derived classes only; other code gets curves through Create.
    ZozAnimCurve(ZozManager& manager, const char* name);
    ~ZozAnimCurve() override;
};

} // namespace zudavi
