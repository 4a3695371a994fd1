/*
 * Implements keys as thin handles that forward to an implementation object, and the shared
 * extrapolation state of curves. Keys get that object from installable allocator functions, which
 * must be set before keys are made; a key without one keeps just its time and answers the rest
 * with defaults. The curve part stores the extrapolation settings, and its setters notify derived
 * classes through ExtrapolationSyncCallback.
 */
#include "zudavi/animation/zozanimcurvebase.h"

namespace zudavi {

// With both handles at a third of a segment, time along a cubic Bezier runs linearly with its
// parameter.
const float ZozAnimCurveDef::sDEFAULT_WEIGHT = 1.0f / 3.0f;
const float ZozAnimCurveDef::sMIN_WEIGHT = 0.0001f;
const float ZozAnimCurveDef::sMAX_WEIGHT = 0.99f;
const float ZozAnimCurveDef::sDEFAULT_VELOCITY = 0.0f;

// ---- keys

ZozAnimCurveKey::AllocatorFct ZozAnimCurveKey::smAllocator = nullptr;
// The function pointers are static, so one set serves every key.
ZozAnimCurveKey::CopyAllocatorFct ZozAnimCurveKey::smCopyAllocator = nullptr;
ZozAnimCurveKey::DeallocatorFct ZozAnimCurveKey::smDeallocator = nullptr;

// Affects keys made from now on; existing keys keep the implementation they have.
void ZozAnimCurveKey::SetAllocatorFct(AllocatorFct function)
{
    smAllocator = function;
}

void ZozAnimCurveKey::SetCopyAllocatorFct(CopyAllocatorFct function)
{
    smCopyAllocator = function;
}

// The pointer is read when a key is destroyed, not when it is made, so the function must suit
// implementations created earlier.
void ZozAnimCurveKey::SetDeallocatorFct(DeallocatorFct function)
{
    smDeallocator = function;
}

ZozAnimCurveKey::ZozAnimCurveKey() : mImpl(smAllocator ? smAllocator() : nullptr) {}

// Delegates first, so mImpl is already set when SetTime forwards to it.
ZozAnimCurveKey::ZozAnimCurveKey(ZozTime time) : ZozAnimCurveKey()
{
    SetTime(time);
}

ZozAnimCurveKey::ZozAnimCurveKey(ZozTime time, float value) : ZozAnimCurveKey()
{
    Set(time, value);
}

// The pointer itself is not taken over: the new key gets an implementation from the copy
// allocator, or none.
ZozAnimCurveKey::ZozAnimCurveKey(const ZozAnimCurveKey& other)
    : ZozAnimCurveKeyBase(other), mImpl(other.mImpl && smCopyAllocator ? smCopyAllocator(other.mImpl) : nullptr)
{
}

// Each key keeps its own implementation and only the contents are copied, so ownership does not
// move. When one side has none, just the time is carried over.
ZozAnimCurveKey& ZozAnimCurveKey::operator=(const ZozAnimCurveKey& other)
{
    if (this == &other)
        return *this;
    if (mImpl && other.mImpl)
        *mImpl = *other.mImpl;
    SetTime(other.GetTime());
    return *this;
}

ZozAnimCurveKey::~ZozAnimCurveKey()
{
    // The pointer is passed on even when it is null, so the deallocator must accept null.
    if (smDeallocator)
        smDeallocator(mImpl);
}

ZozTime ZozAnimCurveKey::GetTime() const
{
    // The implementation's time wins; mTime answers only for a key without one.
    return mImpl ? mImpl->GetTime() : mTime;
}

// The time is held in two places, and both are written to keep them in step.
void ZozAnimCurveKey::SetTime(const ZozTime& time)
{
    mTime = time;
    if (mImpl)
        mImpl->SetTime(time);
}

// Without an implementation the value is dropped and GetValue goes on returning 0.
void ZozAnimCurveKey::Set(ZozTime time, float value)
{
    mTime = time;
    if (mImpl)
        mImpl->Set(time, value);
}

void ZozAnimCurveKey::SetTCB(ZozTime time, float value, float tension, float continuity, float bias)
{
    mTime = time;
    if (mImpl)
        mImpl->SetTCB(time, value, tension, continuity, bias);
}

float ZozAnimCurveKey::GetValue() const
{
    return mImpl ? mImpl->GetValue() : 0.0f;
}

void ZozAnimCurveKey::SetValue(float value)
{
    if (mImpl)
        mImpl->SetValue(value);
}

ZozAnimCurveDef::EInterpolationType ZozAnimCurveKey::GetInterpolation() const
{
    // Together with the fallbacks of the other getters, a key without an implementation reads as
    // cubic, auto and unweighted.
    return mImpl ? mImpl->GetInterpolation() : ZozAnimCurveDef::eInterpolationCubic;
}

void ZozAnimCurveKey::SetInterpolation(ZozAnimCurveDef::EInterpolationType interpolation)
{
    if (mImpl)
        mImpl->SetInterpolation(interpolation);
}

ZozAnimCurveDef::ETangentMode ZozAnimCurveKey::GetTangentMode(bool includeOverrides) const
{
    return mImpl ? mImpl->GetTangentMode(includeOverrides) : ZozAnimCurveDef::eTangentAuto;
}

void ZozAnimCurveKey::SetTangentMode(ZozAnimCurveDef::ETangentMode mode)
{
    if (mImpl)
        mImpl->SetTangentMode(mode);
}

ZozAnimCurveDef::EWeightedMode ZozAnimCurveKey::GetTangentWeightMode() const
{
    return mImpl ? mImpl->GetTangentWeightMode() : ZozAnimCurveDef::eWeightedNone;
}

void ZozAnimCurveKey::SetTangentWeightMode(ZozAnimCurveDef::EWeightedMode mode, ZozAnimCurveDef::EWeightedMode mask)
{
    if (mImpl)
        mImpl->SetTangentWeightMode(mode, mask);
}

void ZozAnimCurveKey::SetTangentWeightAndAdjustTangent(ZozAnimCurveDef::EDataIndex index, double weight)
{
    if (mImpl)
        mImpl->SetTangentWeightAndAdjustTangent(index, weight);
}

ZozAnimCurveDef::EVelocityMode ZozAnimCurveKey::GetTangentVelocityMode() const
{
    return mImpl ? mImpl->GetTangentVelocityMode() : ZozAnimCurveDef::eVelocityNone;
}

void ZozAnimCurveKey::SetTangentVelocityMode(ZozAnimCurveDef::EVelocityMode mode, ZozAnimCurveDef::EVelocityMode mask)
{
    if (mImpl)
        mImpl->SetTangentVelocityMode(mode, mask);
}

ZozAnimCurveDef::EConstantMode ZozAnimCurveKey::GetConstantMode() const
{
    return mImpl ? mImpl->GetConstantMode() : ZozAnimCurveDef::eConstantStandard;
}

void ZozAnimCurveKey::SetConstantMode(ZozAnimCurveDef::EConstantMode mode)
{
    if (mImpl)
        mImpl->SetConstantMode(mode);
}

float ZozAnimCurveKey::GetDataFloat(ZozAnimCurveDef::EDataIndex index) const
{
    return mImpl ? mImpl->GetDataFloat(index) : 0.0f;
}

void ZozAnimCurveKey::SetDataFloat(ZozAnimCurveDef::EDataIndex index, float value)
{
    if (mImpl)
        mImpl->SetDataFloat(index, value);
}

void ZozAnimCurveKey::SetTangentVisibility(ZozAnimCurveDef::ETangentVisibility visibility)
{
    if (mImpl)
        mImpl->SetTangentVisibility(visibility);
}

ZozAnimCurveDef::ETangentVisibility ZozAnimCurveKey::GetTangentVisibility() const
{
    return mImpl ? mImpl->GetTangentVisibility() : ZozAnimCurveDef::eTangentShowNone;
}

void ZozAnimCurveKey::SetBreak(bool value)
{
    if (mImpl)
        mImpl->SetBreak(value);
}

bool ZozAnimCurveKey::GetBreak() const
{
    // The null test comes first, so a key without an implementation reports no break.
    return mImpl && mImpl->GetBreak();
}

// ---- curves

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozAnimCurveBase)

ZozAnimCurveBase::ZozAnimCurveBase(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozAnimCurveBase::~ZozAnimCurveBase() = default;

// Runs the base construction first, then starts with constant extrapolation and zero counts on
// both sides.
void ZozAnimCurveBase::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mPreExtrapolation = eConstant;
    mPreExtrapolationCount = 0;
    mPostExtrapolation = eConstant;
    mPostExtrapolationCount = 0;
}

// This level holds no keys, so the index is ignored and the time is infinite.
ZozTime ZozAnimCurveBase::KeyGetTime(int) const
{
    return ZozTime(ZozTime::sInfinite);
}

// Without keys there is no interval: the span is set to zero length and false tells the caller not
// to use it.
bool ZozAnimCurveBase::GetTimeInterval(ZozTimeSpan& span)
{
    span.Set(ZozTime(0), ZozTime(0));
    return false;
}

void ZozAnimCurveBase::SetPreExtrapolation(EExtrapolationType type)
{
    mPreExtrapolation = type;
    // Called after the field is written, so an override reads the new setting; the other three
    // setters keep the same order.
    ExtrapolationSyncCallback();
}

void ZozAnimCurveBase::SetPreExtrapolationCount(unsigned long count)
{
    mPreExtrapolationCount = count;
    ExtrapolationSyncCallback();
}

void ZozAnimCurveBase::SetPostExtrapolation(EExtrapolationType type)
{
    mPostExtrapolation = type;
    ExtrapolationSyncCallback();
}

void ZozAnimCurveBase::SetPostExtrapolationCount(unsigned long count)
{
    mPostExtrapolationCount = count;
    ExtrapolationSyncCallback();
}

ZozObject& ZozAnimCurveBase::Copy(const ZozObject& other)
{
    // An object that cannot be copied leaves this one unchanged. The static_cast below relies on
    // this check.
    if (!Copyable(other))
        return *this;
    ZozObject::Copy(other);
    const auto& source = static_cast<const ZozAnimCurveBase&>(other);
    // Written directly instead of through the setters, so these assignments do not call
    // ExtrapolationSyncCallback.
    mPreExtrapolation = source.mPreExtrapolation;
    mPreExtrapolationCount = source.mPreExtrapolationCount;
    mPostExtrapolation = source.mPostExtrapolation;
    mPostExtrapolationCount = source.mPostExtrapolationCount;
    return *this;
}

} // namespace zudavi
