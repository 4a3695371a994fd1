#pragma once
// The animation curve backed by the keyed-curve engine, and the key implementation that holds one legacy key
// record, so a caller's key reaches the engine without conversion.

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"

namespace zudavi {

class ZozAnimCurveKFCurveKey : public ZozAnimCurveKey_Impl
{
public:
    // The three key hooks: a default key (cubic, auto, time-independent, weights one third), a copy, and the
    // release (a null pointer is ignored). Memory from the allocation hooks.
    static ZozAnimCurveKey_Impl* AllocatorFct();
    static ZozAnimCurveKey_Impl* CopyAllocatorFct(ZozAnimCurveKey_Impl* source);
    static void DeallocatorFct(ZozAnimCurveKey_Impl* impl);

    ZozAnimCurveKFCurveKey() = default;
    explicit ZozAnimCurveKFCurveKey(const KFCurveKey& key) : mKey(key) {}
    ZozAnimCurveKFCurveKey(const ZozAnimCurveKFCurveKey& other) = default;
    ZozAnimCurveKFCurveKey& operator=(const ZozAnimCurveKFCurveKey& other) = default;
    ZozAnimCurveKey_Impl& operator=(const ZozAnimCurveKey_Impl& other) override;

    void Set(ZozTime time, float value) override;
    void SetTCB(ZozTime time, float value, float tension, float continuity, float bias) override;
    float GetValue() const override { return mKey.mValue; }
    void SetValue(float value) override { mKey.mValue = value; }
    ZozAnimCurveDef::EInterpolationType GetInterpolation() const override;
    void SetInterpolation(ZozAnimCurveDef::EInterpolationType interpolation) override;
    ZozAnimCurveDef::ETangentMode GetTangentMode(bool includeOverrides = false) const override;
    void SetTangentMode(ZozAnimCurveDef::ETangentMode mode) override;
    ZozAnimCurveDef::EWeightedMode GetTangentWeightMode() const override;
    void SetTangentWeightMode(ZozAnimCurveDef::EWeightedMode mode,
                              ZozAnimCurveDef::EWeightedMode mask = ZozAnimCurveDef::eWeightedAll) override;
    void SetTangentWeightAndAdjustTangent(ZozAnimCurveDef::EDataIndex index, double weight) override;
    ZozAnimCurveDef::EVelocityMode GetTangentVelocityMode() const override;
    void SetTangentVelocityMode(ZozAnimCurveDef::EVelocityMode mode,
                                ZozAnimCurveDef::EVelocityMode mask = ZozAnimCurveDef::eVelocityAll) override;
    ZozAnimCurveDef::EConstantMode GetConstantMode() const override;
    void SetConstantMode(ZozAnimCurveDef::EConstantMode mode) override;
    float GetDataFloat(ZozAnimCurveDef::EDataIndex index) const override;
    void SetDataFloat(ZozAnimCurveDef::EDataIndex index, float value) override;
    void SetTangentVisibility(ZozAnimCurveDef::ETangentVisibility visibility) override;
    ZozAnimCurveDef::ETangentVisibility GetTangentVisibility() const override;
    void SetBreak(bool value) override;
    bool GetBreak() const override;
    ZozTime GetTime() const override { return mKey.mTime; }
    void SetTime(const ZozTime& time) override { mKey.mTime = time; }

    KFCurveKey& GetKFCurveKey() { return mKey; }
    const KFCurveKey& GetKFCurveKey() const { return mKey; }

private:
    KFCurveKey mKey;
};

class ZozAnimCurveKFCurve : public ZozAnimCurve
{
    ZOZOBJECT_DECLARE(ZozAnimCurveKFCurve, ZozAnimCurve)

public:
    using ZozAnimCurve::KeyAdd;
    using ZozAnimCurve::KeySet;

    // Base curve.
    void KeyClear() override;
    int KeyGetCount() const override;
    int KeyAdd(ZozTime time, ZozAnimCurveKeyBase& key, int* last = nullptr) override;
    bool KeySet(int index, ZozAnimCurveKeyBase& key) override;
    bool KeyRemove(int index) override;
    bool KeyRemove(int start, int end) override;
    ZozTime KeyGetTime(int index) const override;
    void KeySetTime(int index, ZozTime time) override;
    float Evaluate(ZozTime time, int* last = nullptr) override;
    float EvaluateIndex(double index) override;
    // Evaluate at count times (ticks), the values stored in order; fastest on ascending times.
    void EvaluateTimes(const int64_t* times, float* values, int count);
    // True with two keys or more: the span from the first key to the last.
    bool GetTimeInterval(ZozTimeSpan& span) override;
    // Key format 4007 when legacyVersion, else 4009.
    bool Store(ZozIO* io, bool legacyVersion = false) override;
    bool Retrieve(ZozIO* io) override;
    // Final: Retrieve stands in for the syncs of its four setters.
    void ExtrapolationSyncCallback() final;

    // Float curve.
    void ResizeKeyBuffer(int count) override;
    void KeyModifyBegin() override;
    void KeyModifyEnd() override;
    int KeyAdd(ZozTime time, int* last = nullptr) override;
    int KeyInsert(ZozTime time, int* last = nullptr) override;
    double KeyFind(ZozTime time, int* last = nullptr) override;
    bool KeyScaleValue(float factor) override;
    bool KeyScaleValueAndTangent(float factor) override;
    // Also at index == count while the key buffer has room: readers fill reserved keys so.
    void KeySet(int index, ZozTime time, float value,
                ZozAnimCurveDef::EInterpolationType interpolation = ZozAnimCurveDef::eInterpolationCubic,
                ZozAnimCurveDef::ETangentMode tangentMode = ZozAnimCurveDef::eTangentAuto, float data0 = 0.0f,
                float data1 = 0.0f, ZozAnimCurveDef::EWeightedMode weightedMode = ZozAnimCurveDef::eWeightedNone,
                float weight0 = ZozAnimCurveDef::sDEFAULT_WEIGHT, float weight1 = ZozAnimCurveDef::sDEFAULT_WEIGHT,
                float velocity0 = ZozAnimCurveDef::sDEFAULT_VELOCITY,
                float velocity1 = ZozAnimCurveDef::sDEFAULT_VELOCITY) override;
    // KeySet on every key at its own time with its value, when the curve is keyed at exactly the count given
    // times (ticks): the keys as the calls one by one leave them, in one modify bracket. False, changing nothing,
    // when the keys are at other times.
    // The times (ticks) of keys 0 .. count - 1; count at most the key count.
    void KeyGetTimes(int64_t* times, int count) const;
    bool KeySetAtKeyTimes(const int64_t* times, const float* values, int count,
                          ZozAnimCurveDef::EInterpolationType interpolation, ZozAnimCurveDef::ETangentMode tangentMode,
                          float data0, float data1, ZozAnimCurveDef::EWeightedMode weightedMode, float weight0,
                          float weight1, float velocity0, float velocity1);
    void KeySetTCB(int index, ZozTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                   float bias = 0.0f) override;
    ZozAnimCurveDef::EInterpolationType KeyGetInterpolation(int index) const override;
    void KeySetInterpolation(int index, ZozAnimCurveDef::EInterpolationType interpolation) override;
    ZozAnimCurveDef::EConstantMode KeyGetConstantMode(int index) const override;
    ZozAnimCurveDef::ETangentMode KeyGetTangentMode(int index, bool includeOverrides = false) const override;
    void KeySetConstantMode(int index, ZozAnimCurveDef::EConstantMode mode) override;
    void KeySetTangentMode(int index, ZozAnimCurveDef::ETangentMode mode) override;
    ZozAnimCurveKey KeyGet(int index) const override;
    float KeyGetValue(int index) const override;
    void KeySetValue(int index, float value) override;
    void KeyIncValue(int index, float value) override;
    void KeyMultValue(int index, float factor) override;
    void KeyMultTangent(int index, float factor) override;
    void KeySetBreak(int index, bool value) override;
    bool KeyGetBreak(int index) const override;
    float KeyGetLeftDerivative(int index) override;
    void KeySetLeftDerivative(int index, float value) override;
    float KeyGetLeftAuto(int index, bool applyOvershootProtection = false) override;
    ZozAnimCurveTangentInfo KeyGetLeftDerivativeInfo(int index) override;
    void KeySetLeftDerivativeInfo(int index, const ZozAnimCurveTangentInfo& value,
                                  bool forceDerivative = false) override;
    float KeyGetRightDerivative(int index) override;
    void KeySetRightDerivative(int index, float value) override;
    float KeyGetRightAuto(int index, bool applyOvershootProtection = false) override;
    ZozAnimCurveTangentInfo KeyGetRightDerivativeInfo(int index) override;
    void KeySetRightDerivativeInfo(int index, const ZozAnimCurveTangentInfo& value,
                                   bool forceDerivative = false) override;
    bool KeyIsLeftTangentWeighted(int index) const override;
    bool KeyIsRightTangentWeighted(int index) const override;
    float KeyGetLeftTangentWeight(int index) const override;
    float KeyGetRightTangentWeight(int index) const override;
    void KeySetLeftTangentWeight(int index, float weight, bool adjustTangent = false) override;
    void KeySetRightTangentWeight(int index, float weight, bool adjustTangent = false) override;
    float KeyGetLeftTangentVelocity(int index) const override;
    float KeyGetRightTangentVelocity(int index) const override;
    float EvaluateLeftDerivative(ZozTime time, int* last = nullptr) override;
    float EvaluateRightDerivative(ZozTime time, int* last = nullptr) override;
    void CopyFrom(ZozAnimCurve& source, bool withKeys = true) override;
    float GetValue(int index = 0) const override;
    void SetValue(float value, int index = 0) override;

    // Keyed curve. GetKFCurve pushes the extrapolation to the engine first.
    virtual KFCurve* GetKFCurve();
    virtual int KeyAdd(ZozTime time, ZozAnimCurveKFCurveKey& key, int* last = nullptr);
    virtual bool KeySet(int index, ZozAnimCurveKFCurveKey& key);

    // Adopts the engine (null leaves the curve without one), destroying a different one it held.
    void SetKFCurve(KFCurve* curve);
    void SetColor(float* color);
    float* GetColor();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozAnimCurveKFCurve(ZozManager& manager, const char* name);
    ~ZozAnimCurveKFCurve() override;

private:
    // The engine when index names a key of it, else null: indices come from hosts and files.
    KFCurve* EngineAt(int index) const;
    // The key's own attribute for an edit, separated first when shared; null without engine, key or attribute.
    KPriFCurveKeyAttr* AttrToEdit(int index);

    KFCurve* mFCurve = nullptr;
    // The engine the object is made with lives here, in the object's own block: one allocation less for every
    // curve. An engine adopted later comes from the allocation hooks as before.
    alignas(KFCurve) unsigned char mFCurveRoom[sizeof(KFCurve)];
};

} // namespace zudavi
