/*
 * Fixes the bit values and data slots that describe a key, wraps a key so that callers can hold it
 * by value, and states what a keyed curve has to offer. The property calls of ZozAnimCurveKey are
 * served by an object behind a pointer, which comes from static hooks, so the hooks have to be in
 * place before keys are made. Curves receive keys through ZozAnimCurveKeyBase, which exposes a
 * time and nothing else. Extrapolation is the one part of a curve's state that the base class
 * stores itself; keys and evaluation are left to the derived curve.
 */
#pragma once
// The common base of animation curves: the key flag word, keys as values handed between callers and curves, and
// the abstract keyed curve with its extrapolation settings.

#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozIO;

// The fields of a key's 32-bit flag word and the limits of its weights.
class ZozAnimCurveDef
{
public:
    // Three separate bits of the flag word, so an interpolation is found by masking with
    // 0x0000000E, not by comparing the whole word, which also carries tangent, weight and velocity
    // bits.
    enum EInterpolationType : int {
        eInterpolationConstant = 0x00000002,
        eInterpolationLinear = 0x00000004,
        eInterpolationCubic = 0x00000008
    };
    // Shares bit 0x100 with the auto tangent: next on a constant key, auto on a cubic one.
    enum EConstantMode : int { eConstantStandard = 0x00000000, eConstantNext = 0x00000100 };
    // Some values are combinations: eTangentBreak is 0x00000C00 and eTangentAutoBreak is
    // 0x00000900. A test of the eTangentGenericBreak bit matches both, while comparing for
    // equality with eTangentUser misses a broken user tangent. eTangentGenericClampProgressive is
    // 0x00006000 and so also answers a test for eTangentGenericTimeIndependent.
    enum ETangentMode : int {
        eTangentAuto = 0x00000100,
        eTangentTCB = 0x00000200,
        eTangentUser = 0x00000400,
        eTangentGenericBreak = 0x00000800,
        eTangentBreak = eTangentGenericBreak | eTangentUser,
        eTangentAutoBreak = eTangentGenericBreak | eTangentAuto,
        eTangentGenericClamp = 0x00001000,
        eTangentGenericTimeIndependent = 0x00002000,
        eTangentGenericClampProgressive = 0x00004000 | eTangentGenericTimeIndependent
    };
    // eTangentShowNone is zero and has no bit to test; it has to be recognised by both bits of
    // eTangentShowBoth (0x00300000) being clear.
    enum ETangentVisibility : int {
        eTangentShowNone = 0x00000000,
        eTangentShowLeft = 0x00100000,
        eTangentShowRight = 0x00200000,
        eTangentShowBoth = eTangentShowLeft | eTangentShowRight
    };
    // The two bits are independent, so eWeightedAll (0x03000000) serves both as a mode and as the
    // mask that covers both sides, which is how SetTangentWeightMode uses it by default.
    enum EWeightedMode : int {
        eWeightedNone = 0x00000000,
        eWeightedRight = 0x01000000,
        eWeightedNextLeft = 0x02000000,
        eWeightedAll = eWeightedRight | eWeightedNextLeft
    };
    // Built like the weight bits but four bits higher: eVelocityAll is 0x30000000, which still
    // fits a signed 32-bit int without touching its sign bit.
    enum EVelocityMode : int {
        eVelocityNone = 0x00000000,
        eVelocityRight = 0x10000000,
        eVelocityNextLeft = 0x20000000,
        eVelocityAll = eVelocityRight | eVelocityNextLeft
    };
    // Several names share a number. eWeights and eVelocity are the starts of the pairs 2, 3 and 4,
    // 5, and the TCB names reuse 0 to 2. Index 0 is thus the right slope or the tension, and index
    // 2 the right weight or the bias, so the tangent mode has to be known before a slot is read or
    // written.
    enum EDataIndex : int {
        eRightSlope = 0,
        eNextLeftSlope = 1,
        eWeights = 2,
        eRightWeight = 2,
        eNextLeftWeight = 3,
        eVelocity = 4,
        eRightVelocity = 4,
        eNextLeftVelocity = 5,
        eTCBTension = 0,
        eTCBContinuity = 1,
        eTCBBias = 2
    };

    // Declared here without values, so code that includes this header can't use them as
    // compile-time constants, for instance as array sizes or template arguments.
    static const float sDEFAULT_WEIGHT;
    static const float sMIN_WEIGHT;
    static const float sMAX_WEIGHT;
    static const float sDEFAULT_VELOCITY;
};

// A key as a time; its other properties belong to the implementation of the key class.
class ZozAnimCurveKeyBase
{
public:
    ZozAnimCurveKeyBase() = default;
    // Copying a derived key into a plain ZozAnimCurveKeyBase slices it: mTime is carried over and
    // the implementation object is not. Pass keys by reference where their other properties
    // matter.
    ZozAnimCurveKeyBase(const ZozAnimCurveKeyBase&) = default;
    ZozAnimCurveKeyBase& operator=(const ZozAnimCurveKeyBase&) = default;
    // Virtual so that a derived key deleted through a base pointer also runs its own destructor.
    virtual ~ZozAnimCurveKeyBase() = default;
    virtual ZozTime GetTime() const { return mTime; }
    virtual void SetTime(const ZozTime& time) { mTime = time; }

protected:
    // ZozAnimCurveKey overrides both accessors, so code handed a base reference should ask
    // GetTime() and not assume that this field holds the key's time.
    ZozTime mTime;
};

// The implementation object behind a key, made by the process-wide key hooks.
class ZozAnimCurveKey_Impl
{
public:
    virtual ~ZozAnimCurveKey_Impl() = default;
    // The argument is typed as the base, so an implementation that copies its own members has to
    // convert other to its own class first.
    virtual ZozAnimCurveKey_Impl& operator=(const ZozAnimCurveKey_Impl& other) = 0;
    virtual void Set(ZozTime time, float value) = 0;
    virtual void SetTCB(ZozTime time, float value, float tension, float continuity, float bias) = 0;
    virtual float GetValue() const = 0;
    virtual void SetValue(float value) = 0;
    virtual ZozAnimCurveDef::EInterpolationType GetInterpolation() const = 0;
    virtual void SetInterpolation(ZozAnimCurveDef::EInterpolationType interpolation) = 0;
    // Default arguments are taken from the static type of the call. The default here and the one
    // in ZozAnimCurveKey have to stay equal, or the same call would mean different things through
    // the key and through its implementation object.
    virtual ZozAnimCurveDef::ETangentMode GetTangentMode(bool includeOverrides = false) const = 0;
    virtual void SetTangentMode(ZozAnimCurveDef::ETangentMode mode) = 0;
    virtual ZozAnimCurveDef::EWeightedMode GetTangentWeightMode() const = 0;
    virtual void SetTangentWeightMode(ZozAnimCurveDef::EWeightedMode mode,
                                      ZozAnimCurveDef::EWeightedMode mask = ZozAnimCurveDef::eWeightedAll) = 0;
    // The weight comes in as a double, while GetDataFloat hands slots out as float, so a value
    // read back that way has float precision at best.
    virtual void SetTangentWeightAndAdjustTangent(ZozAnimCurveDef::EDataIndex index, double weight) = 0;
    virtual ZozAnimCurveDef::EVelocityMode GetTangentVelocityMode() const = 0;
    virtual void SetTangentVelocityMode(ZozAnimCurveDef::EVelocityMode mode,
                                        ZozAnimCurveDef::EVelocityMode mask = ZozAnimCurveDef::eVelocityAll) = 0;
    virtual ZozAnimCurveDef::EConstantMode GetConstantMode() const = 0;
    virtual void SetConstantMode(ZozAnimCurveDef::EConstantMode mode) = 0;
    virtual float GetDataFloat(ZozAnimCurveDef::EDataIndex index) const = 0;
    virtual void SetDataFloat(ZozAnimCurveDef::EDataIndex index, float value) = 0;
    virtual void SetTangentVisibility(ZozAnimCurveDef::ETangentVisibility visibility) = 0;
    virtual ZozAnimCurveDef::ETangentVisibility GetTangentVisibility() const = 0;
    virtual void SetBreak(bool value) = 0;
    virtual bool GetBreak() const = 0;
    virtual ZozTime GetTime() const = 0;
    virtual void SetTime(const ZozTime& time) = 0;
};

// A key by value. Its implementation object comes from the three hooks, which the class registration installs.
class ZozAnimCurveKey : public ZozAnimCurveKeyBase
{
public:
    // Plain function pointers carry no state, so a hook can't be a capturing lambda or a bound
    // member function.
    typedef ZozAnimCurveKey_Impl* (*AllocatorFct)();
    typedef ZozAnimCurveKey_Impl* (*CopyAllocatorFct)(ZozAnimCurveKey_Impl* source);
    typedef void (*DeallocatorFct)(ZozAnimCurveKey_Impl* impl);

    // The hooks are static and shared by all keys of the process. Install the three as a matching
    // set before the first key is made, because an object from one allocator has to go back to the
    // deallocator that belongs to it.
    static void SetAllocatorFct(AllocatorFct function);
    static void SetCopyAllocatorFct(CopyAllocatorFct function);
    static void SetDeallocatorFct(DeallocatorFct function);

    // Time 0 and a default implementation object (none while no hook is installed).
    ZozAnimCurveKey();
    // Explicit, so that a bare ZozTime isn't silently turned into a key where a key is expected.
    explicit ZozAnimCurveKey(ZozTime time);
    ZozAnimCurveKey(ZozTime time, float value);
    // Declared because mImpl is a raw pointer: the memberwise copy would leave two keys pointing
    // at one implementation object. Copy constructor, assignment and destructor have to be changed
    // together.
    ZozAnimCurveKey(const ZozAnimCurveKey& other);
    ZozAnimCurveKey& operator=(const ZozAnimCurveKey& other);
    ~ZozAnimCurveKey() override;

    ZozTime GetTime() const override;
    void SetTime(const ZozTime& time) override;
    // Lends the pointer without giving it away; it may be null, and it must not be kept beyond the
    // life of the key.
    ZozAnimCurveKey_Impl* GetImpl() const { return mImpl; }

    // The key's properties through its implementation object; neutral answers without one.
    void Set(ZozTime time, float value);
    void SetTCB(ZozTime time, float value, float tension = 0.0f, float continuity = 0.0f, float bias = 0.0f);
    float GetValue() const;
    void SetValue(float value);
    ZozAnimCurveDef::EInterpolationType GetInterpolation() const;
    void SetInterpolation(ZozAnimCurveDef::EInterpolationType interpolation);
    ZozAnimCurveDef::ETangentMode GetTangentMode(bool includeOverrides = false) const;
    void SetTangentMode(ZozAnimCurveDef::ETangentMode mode);
    ZozAnimCurveDef::EWeightedMode GetTangentWeightMode() const;
    void SetTangentWeightMode(ZozAnimCurveDef::EWeightedMode mode,
                              ZozAnimCurveDef::EWeightedMode mask = ZozAnimCurveDef::eWeightedAll);
    void SetTangentWeightAndAdjustTangent(ZozAnimCurveDef::EDataIndex index, double weight);
    ZozAnimCurveDef::EVelocityMode GetTangentVelocityMode() const;
    void SetTangentVelocityMode(ZozAnimCurveDef::EVelocityMode mode,
                                ZozAnimCurveDef::EVelocityMode mask = ZozAnimCurveDef::eVelocityAll);
    ZozAnimCurveDef::EConstantMode GetConstantMode() const;
    void SetConstantMode(ZozAnimCurveDef::EConstantMode mode);
    float GetDataFloat(ZozAnimCurveDef::EDataIndex index) const;
    void SetDataFloat(ZozAnimCurveDef::EDataIndex index, float value);
    void SetTangentVisibility(ZozAnimCurveDef::ETangentVisibility visibility);
    ZozAnimCurveDef::ETangentVisibility GetTangentVisibility() const;
    void SetBreak(bool value);
    bool GetBreak() const;

private:
    ZozAnimCurveKey_Impl* mImpl = nullptr;

    static AllocatorFct smAllocator;
    static CopyAllocatorFct smCopyAllocator;
    static DeallocatorFct smDeallocator;
};

// The abstract keyed curve. The extrapolation fields are authoritative; implementations push them to their
// storage in ExtrapolationSyncCallback.
class ZozAnimCurveBase : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozAnimCurveBase, ZozObject)

public:
    // The values run from 1 to 5 and 0 is not among them, so zeroed memory or a missing stored
    // value is not a valid type and has to be mapped to eConstant.
    enum EExtrapolationType : int {
        eConstant = 1,
        eRepetition = 2,
        eMirrorRepetition = 3,
        eKeepSlope = 4,
        eRelativeRepetition = 5
    };

    virtual void KeyClear() = 0;
    virtual int KeyGetCount() const = 0;
    // The key arrives as the base type, which offers just a time; a curve that wants the value or
    // tangents has to find the derived key behind the reference.
    virtual int KeyAdd(ZozTime time, ZozAnimCurveKeyBase& key, int* last = nullptr) = 0;
    virtual bool KeySet(int index, ZozAnimCurveKeyBase& key) = 0;
    virtual bool KeyRemove(int index) = 0;
    // Both ends are included: the constant key reducer passes j and j + n - 1 to remove n keys, so
    // equal arguments remove one key.
    virtual bool KeyRemove(int start, int end) = 0;
    // Plus infinity here.
    virtual ZozTime KeyGetTime(int index) const;
    virtual void KeySetTime(int index, ZozTime time) = 0;
    // Not const, so a curve reached through a const reference can't be sampled.
    virtual float Evaluate(ZozTime time, int* last = nullptr) = 0;
    virtual float EvaluateIndex(double index) = 0;
    // (0, 0) and false here.
    virtual bool GetTimeInterval(ZozTimeSpan& span);
    virtual bool Store(ZozIO* io, bool legacyVersion = false) = 0;
    virtual bool Retrieve(ZozIO* io) = 0;
    virtual void ExtrapolationSyncCallback() = 0;

    void SetPreExtrapolation(EExtrapolationType type);
    EExtrapolationType GetPreExtrapolation() const { return mPreExtrapolation; }
    void SetPreExtrapolationCount(unsigned long count);
    unsigned long GetPreExtrapolationCount() const { return mPreExtrapolationCount; }
    void SetPostExtrapolation(EExtrapolationType type);
    EExtrapolationType GetPostExtrapolation() const { return mPostExtrapolation; }
    void SetPostExtrapolationCount(unsigned long count);
    unsigned long GetPostExtrapolationCount() const { return mPostExtrapolationCount; }

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;

protected:
    // Constructor and destructor are protected, so outside code can neither create a curve
    // directly nor delete one through this type.
    ZozAnimCurveBase(ZozManager& manager, const char* name);
    ~ZozAnimCurveBase() override;
    // The four fields written without a sync: for an implementation whose storage holds these values already.
    void SetExtrapolationFields(EExtrapolationType preType, unsigned long preCount, EExtrapolationType postType,
                                unsigned long postCount)
    {
        // All four values are set in one go. Calling ExtrapolationSyncCallback here would write
        // them back to the storage they were just read from.
        mPreExtrapolation = preType;
        mPreExtrapolationCount = preCount;
        mPostExtrapolation = postType;
        mPostExtrapolationCount = postCount;
    }

private:
    // A new curve starts as eConstant with a count of 0 on both sides.
    EExtrapolationType mPreExtrapolation = eConstant;
    unsigned long mPreExtrapolationCount = 0;
    EExtrapolationType mPostExtrapolation = eConstant;
    unsigned long mPostExtrapolationCount = 0;
};

} // namespace zudavi
