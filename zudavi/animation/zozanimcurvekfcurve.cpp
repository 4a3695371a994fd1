/*
 * Puts the ZozAnimCurve interface on top of a KFCurve engine, which holds the keys. Reads by key
 * index pass through EngineAt, so a missing engine or an index out of range ends in a default
 * answer. Setters that edit a key's flags here compare first and raise a key event after a real
 * change. The key class holds a single detached key record, whose flag word and four data words
 * the helpers at the top pack and unpack. Extrapolation is kept in the object as well, and is
 * pushed to the engine before the engine is handed out or stored.
 */
#include "zudavi/animation/zozanimcurvekfcurve.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zoztypes.h"

#include <cmath>
#include <new>

namespace zudavi {

namespace {

constexpr int kAnimKeyInterpolationMask = 0xE;
constexpr int kAnimKeyTangentMask = 0x7F00;
constexpr int kAnimKeyBasicTangentMask = 0x0F00;
constexpr int kAnimKeyWeightedMask = 0x3000000;
constexpr int kAnimKeyVelocityMask = 0x30000000;
constexpr int kAnimKeyVisibilityMask = 0x300000;
constexpr int kAnimKeyAttrEvent = KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY;

bool AnimKeyIsCubic(int flags)
{
    return (flags & kAnimKeyInterpolationMask) == ZozAnimCurveDef::eInterpolationCubic;
}

// Weights are kept within 1 .. 9899 as value x 9999.
short AnimKeyStoredWeight(float weight)
{
    // 0.5 is stored as 4999, since 4999.5 is cut and not rounded. The two tests come first so that
    // the product stays inside the range.
    if (weight > 0.99f)
        return kKFCurveMaxWeight;
    if (weight < 1.0001e-4f)
        return kKFCurveMinWeight;
    return short(std::trunc(double(weight) * kKFCurveWeightDivisor));
}

// Velocities are not clamped; the float conversion saturates instead of overflowing the 16 bits.
short AnimKeyStoredVelocity(float velocity)
{
    double scaled = std::trunc(double(velocity) * kKFCurveWeightDivisor);
    // Written as a negated comparison so that NaN lands here too and becomes 0. At the other end,
    // a velocity of 4 would be 39996 and is held at 32767.
    if (!(scaled > -32768.0))
        return scaled != scaled ? 0 : -32768;
    return scaled > 32767.0 ? 32767 : short(scaled);
}

// Weights one third on both sides, velocities 0, and the weighted and velocity bits cleared.
void AnimKeyResetWeights(int& flags, float* data)
{
    // A word packs two 16-bit halves, one for each side of the key: word 2 the weights, word 3 the
    // velocities.
    data[2] = KFCurvePackHalves(kKFCurveDefaultWeight, kKFCurveDefaultWeight);
    data[3] = KFCurvePackHalves(0, 0);
    flags &= ~(kAnimKeyWeightedMask | kAnimKeyVelocityMask);
}

short AnimKeyHalf(const float* data, int word, int side)
{
    // GetWeight works on word 2 of an attribute, so the wanted word is placed there in a scratch
    // attribute. Velocities in word 3 can thus be read by the same accessor.
    KPriFCurveKeyAttr attr{};
    attr.mData[2] = data[word];
    return attr.GetWeight(side);
}

void AnimKeySetHalf(float* data, int word, int side, short value)
{
    KPriFCurveKeyAttr attr{};
    // The whole word is loaded first because SetWeight replaces one half; the other half must come
    // back unchanged.
    attr.mData[2] = data[word];
    attr.SetWeight(side, value);
    data[word] = attr.mData[2];
}

ZozAnimCurveTangentInfo AnimTangentInfoFrom(const KFCurveTangeantInfo& info)
{
    // The two info structs are distinct types, so a field added to them must be added here and in
    // AnimTangentInfoTo, or it is lost between object and engine.
    ZozAnimCurveTangentInfo result;
    result.mDerivative = info.mDerivative;
    result.mWeight = info.mWeight;
    result.mVelocity = info.mVelocity;
    result.mAuto = info.mAuto;
    result.mWeighted = info.mWeighted;
    result.mHasVelocity = info.mHasVelocity;
    return result;
}

KFCurveTangeantInfo AnimTangentInfoTo(const ZozAnimCurveTangentInfo& info)
{
    KFCurveTangeantInfo result;
    result.mDerivative = info.mDerivative;
    result.mWeight = info.mWeight;
    result.mVelocity = info.mVelocity;
    result.mAuto = info.mAuto;
    result.mWeighted = info.mWeighted;
    result.mHasVelocity = info.mHasVelocity;
    return result;
}

// The legacy key record behind a caller's key; null when the key has no implementation of this kind.
ZozAnimCurveKFCurveKey* AnimKeyRecordOf(ZozAnimCurveKeyBase& key)
{
    // Two casts are needed: the caller's base key must be a ZozAnimCurveKey, and the
    // implementation inside it must be the legacy kind. Either one failing gives null, which the
    // callers treat as a refused key.
    auto* curveKey = dynamic_cast<ZozAnimCurveKey*>(&key);
    if (!curveKey)
        return nullptr;
    return dynamic_cast<ZozAnimCurveKFCurveKey*>(curveKey->GetImpl());
}

} // namespace

// ---- key implementation

ZozAnimCurveKey_Impl* ZozAnimCurveKFCurveKey::AllocatorFct()
{
    // The guard owns the raw block until the constructor has finished; Release comes after that,
    // so a throwing constructor does not leak the block.
    ZozBlockGuard block(sizeof(ZozAnimCurveKFCurveKey));
    auto* key = new (block.Get()) ZozAnimCurveKFCurveKey();
    block.Release();
    return key;
}

ZozAnimCurveKey_Impl* ZozAnimCurveKFCurveKey::CopyAllocatorFct(ZozAnimCurveKey_Impl* source)
{
    ZozBlockGuard block(sizeof(ZozAnimCurveKFCurveKey));
    auto* key = new (block.Get()) ZozAnimCurveKFCurveKey();
    block.Release();
    if (source)
        *key = *source;
    return key;
}

void ZozAnimCurveKFCurveKey::DeallocatorFct(ZozAnimCurveKey_Impl* impl)
{
    if (!impl)
        return;
    // The object was built by placement new in a raw block, so it is destroyed by hand and the
    // block freed through ZozFree; delete would not pair with that.
    impl->~ZozAnimCurveKey_Impl();
    ZozFree(impl);
}

ZozAnimCurveKey_Impl& ZozAnimCurveKFCurveKey::operator=(const ZozAnimCurveKey_Impl& other)
{
    if (this == &other)
        return *this;
    // The time comes through the common interface, so it is copied from an implementation of
    // another kind as well. For the same kind the record assignment below then brings over the
    // time, value, flags and data together.
    SetTime(other.GetTime());
    if (auto* record = dynamic_cast<const ZozAnimCurveKFCurveKey*>(&other))
        mKey = record->mKey;
    return *this;
}

void ZozAnimCurveKFCurveKey::Set(ZozTime time, float value)
{
    mKey.mTime = time;
    mKey.mValue = value;
    // The old flags are tested before they are rewritten further down: a key that was not cubic
    // loses its weighted and velocity bits, while one that was cubic keeps its velocity bits.
    if (!AnimKeyIsCubic(mKey.mFlags))
        AnimKeyResetWeights(mKey.mFlags, mKey.mData);
    // Velocity bits stay although the velocities become 0.
    mKey.mFlags = int((unsigned(mKey.mFlags) & 0xFCCF80F1u) | 0x2108u);
    mKey.mData[0] = 0.0f;
    mKey.mData[1] = 0.0f;
    mKey.mData[2] = KFCurvePackHalves(kKFCurveDefaultWeight, kKFCurveDefaultWeight);
    mKey.mData[3] = KFCurvePackHalves(0, 0);
}

void ZozAnimCurveKFCurveKey::SetTCB(ZozTime time, float value, float tension, float continuity, float bias)
{
    mKey.mTime = time;
    mKey.mValue = value;
    if (!AnimKeyIsCubic(mKey.mFlags))
        AnimKeyResetWeights(mKey.mFlags, mKey.mData);
    mKey.mData[0] = tension;
    mKey.mData[1] = continuity;
    // For a TCB key word 2 is a plain float, the bias; for other keys the same word packs the two
    // weights. Code that reads it must test the tangent mode first.
    mKey.mData[2] = bias;
    // The mask clears the interpolation, tangent and visibility fields; unlike the one in Set, it
    // leaves the weighted bits of a key that was already cubic standing.
    mKey.mFlags = int((unsigned(mKey.mFlags) & 0xFFCF80F1u) | 0x208u);
}

ZozAnimCurveDef::EInterpolationType ZozAnimCurveKFCurveKey::GetInterpolation() const
{
    return ZozAnimCurveDef::EInterpolationType(mKey.mFlags & kAnimKeyInterpolationMask);
}

void ZozAnimCurveKFCurveKey::SetInterpolation(ZozAnimCurveDef::EInterpolationType interpolation)
{
    // The test needs the old flags, so it runs before they change. Setting cubic on a key that is
    // already cubic keeps its weights.
    if (AnimKeyIsCubic(interpolation) && !AnimKeyIsCubic(mKey.mFlags))
        AnimKeyResetWeights(mKey.mFlags, mKey.mData);
    mKey.mFlags = (mKey.mFlags & ~kAnimKeyInterpolationMask) | (interpolation & kAnimKeyInterpolationMask);
}

ZozAnimCurveDef::ETangentMode ZozAnimCurveKFCurveKey::GetTangentMode(bool includeOverrides) const
{
    // Without overrides the narrower mask 0x0F00 drops the bits of 0x7000, leaving the basic mode
    // for comparisons such as the TCB test in GetDataFloat.
    return ZozAnimCurveDef::ETangentMode(mKey.mFlags &
                                         (includeOverrides ? kAnimKeyTangentMask : kAnimKeyBasicTangentMask));
}

void ZozAnimCurveKFCurveKey::SetTangentMode(ZozAnimCurveDef::ETangentMode mode)
{
    mKey.mFlags = (mKey.mFlags & ~kAnimKeyTangentMask) | (mode & kAnimKeyTangentMask);
}

ZozAnimCurveDef::EWeightedMode ZozAnimCurveKFCurveKey::GetTangentWeightMode() const
{
    return ZozAnimCurveDef::EWeightedMode(mKey.mFlags & kAnimKeyWeightedMask);
}

void ZozAnimCurveKFCurveKey::SetTangentWeightMode(ZozAnimCurveDef::EWeightedMode mode,
                                                  ZozAnimCurveDef::EWeightedMode mask)
{
    // Only bits that are named by the mask and belong to the weighted field can change, so a
    // caller can set one bit of the pair without disturbing the other.
    int bits = mask & kAnimKeyWeightedMask;
    mKey.mFlags = (mKey.mFlags & ~bits) | (mode & bits);
}

void ZozAnimCurveKFCurveKey::SetTangentWeightAndAdjustTangent(ZozAnimCurveDef::EDataIndex index, double weight)
{
    TangentWeightAndAdjustTangent(EKFCurveDataIndex(index), float(weight), mKey.mData);
}

ZozAnimCurveDef::EVelocityMode ZozAnimCurveKFCurveKey::GetTangentVelocityMode() const
{
    return ZozAnimCurveDef::EVelocityMode(mKey.mFlags & kAnimKeyVelocityMask);
}

void ZozAnimCurveKFCurveKey::SetTangentVelocityMode(ZozAnimCurveDef::EVelocityMode mode,
                                                    ZozAnimCurveDef::EVelocityMode mask)
{
    int bits = mask & kAnimKeyVelocityMask;
    mKey.mFlags = (mKey.mFlags & ~bits) | (mode & bits);
}

ZozAnimCurveDef::EConstantMode ZozAnimCurveKFCurveKey::GetConstantMode() const
{
    return ZozAnimCurveDef::EConstantMode(mKey.mFlags & ZozAnimCurveDef::eConstantNext);
}

void ZozAnimCurveKFCurveKey::SetConstantMode(ZozAnimCurveDef::EConstantMode mode)
{
    mKey.mFlags = (mKey.mFlags & ~ZozAnimCurveDef::eConstantNext) | (mode & ZozAnimCurveDef::eConstantNext);
}

float ZozAnimCurveKFCurveKey::GetDataFloat(ZozAnimCurveDef::EDataIndex index) const
{
    if (index < 0 || index > 5)
        return 0.0f;
    // A key that is not TCB lays out its six values as two float words (0 and 1), two weights in
    // word 2 and two velocities in word 3. Index 5 therefore reads half 1 of word 3, and a stored
    // 3333 comes back as about 0.3333. A TCB key uses the index as the word number.
    bool tcb = GetTangentMode(false) == ZozAnimCurveDef::eTangentTCB;
    if (index < 2 || tcb)
        // A TCB key has float words only up to slot 3.
        return index < 4 ? mKey.mData[index] : 0.0f;
    int word = index < 4 ? 2 : 3;
    return float(AnimKeyHalf(mKey.mData, word, index % 2) / 9999.0);
}

void ZozAnimCurveKFCurveKey::SetDataFloat(ZozAnimCurveDef::EDataIndex index, float value)
{
    if (index < 0 || index > 5)
        return;
    // Must decide the layout just as GetDataFloat does, or a value would be written to one place
    // and read from another. For a TCB key, indices 4 and 5 are dropped without any report.
    bool tcb = GetTangentMode(false) == ZozAnimCurveDef::eTangentTCB;
    if (index < 2 || tcb) {
        if (index < 4)
            mKey.mData[index] = value;
        return;
    }
    if (index < 4)
        AnimKeySetHalf(mKey.mData, 2, index % 2, AnimKeyStoredWeight(value));
    else
        AnimKeySetHalf(mKey.mData, 3, index % 2, AnimKeyStoredVelocity(value));
}

void ZozAnimCurveKFCurveKey::SetTangentVisibility(ZozAnimCurveDef::ETangentVisibility visibility)
{
    mKey.mFlags = (mKey.mFlags & ~kAnimKeyVisibilityMask) | (visibility & kAnimKeyVisibilityMask);
}

ZozAnimCurveDef::ETangentVisibility ZozAnimCurveKFCurveKey::GetTangentVisibility() const
{
    return ZozAnimCurveDef::ETangentVisibility(mKey.mFlags & kAnimKeyVisibilityMask);
}

void ZozAnimCurveKFCurveKey::SetBreak(bool value)
{
    KFCurve::SetFlag(mKey.mFlags, KFCURVE_GENERIC_BREAK, value);
}

bool ZozAnimCurveKFCurveKey::GetBreak() const
{
    return (mKey.mFlags & KFCURVE_GENERIC_BREAK) != 0;
}

// ---- curve: life

ZOZOBJECT_IMPLEMENT(ZozAnimCurveKFCurve)

ZozAnimCurveKFCurve::ZozAnimCurveKFCurve(ZozManager& manager, const char* name) : ZozAnimCurve(manager, name) {}

ZozAnimCurveKFCurve::~ZozAnimCurveKFCurve() = default;

void ZozAnimCurveKFCurve::Construct(const ZozObject* from)
{
    ZozAnimCurve::Construct(from);
    mFCurve = KFCurve::CreateIn(mFCurveRoom);
}

void ZozAnimCurveKFCurve::Destruct(bool recursive)
{
    // Releasing the engine goes through SetKFCurve, which leaves mFCurve null; the methods test
    // for that, so a late call finds no engine instead of a destroyed one.
    SetKFCurve(nullptr);
    ZozAnimCurve::Destruct(recursive);
}

// Takes over the curve it is given: the previous engine is destroyed here, and so will this one be
// at the next replacement or at Destruct. Passing the current engine changes nothing, and null
// leaves the object without one.
void ZozAnimCurveKFCurve::SetKFCurve(KFCurve* curve)
{
    if (mFCurve && mFCurve != curve)
        mFCurve->Destroy();
    mFCurve = curve;
}

KFCurve* ZozAnimCurveKFCurve::GetKFCurve()
{
    // The object's extrapolation fields are pushed first, so that whoever receives the engine sees
    // the same settings as the object holds.
    ExtrapolationSyncCallback();
    return mFCurve;
}

// Null check and bounds check in one: a non-null result means that index names an existing key of
// the engine. An index equal to the count is refused, so KeySet and KeySetTCB handle that case
// themselves.
KFCurve* ZozAnimCurveKFCurve::EngineAt(int index) const
{
    return mFCurve && index >= 0 && index < mFCurve->KeyGetCount() ? mFCurve : nullptr;
}

KPriFCurveKeyAttr* ZozAnimCurveKFCurve::AttrToEdit(int index)
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetAttrToEdit(index) : nullptr;
}

void ZozAnimCurveKFCurve::ExtrapolationSyncCallback()
{
    if (!mFCurve)
        return;
    // Counts pass through uint32_t to int, keeping the low 32 bits. Retrieve goes the opposite
    // way: an engine count of -1 becomes 4294967295 and not a sign-extended 64-bit number.
    mFCurve->SetExtrapolationsWithEvents(GetPreExtrapolation(), int(uint32_t(GetPreExtrapolationCount())),
                                         GetPostExtrapolation(), int(uint32_t(GetPostExtrapolationCount())));
}

// ---- curve: keys

void ZozAnimCurveKFCurve::KeyClear()
{
    if (mFCurve)
        mFCurve->KeyClear();
}

int ZozAnimCurveKFCurve::KeyGetCount() const
{
    return mFCurve ? mFCurve->KeyGetCount() : 0;
}

void ZozAnimCurveKFCurve::ResizeKeyBuffer(int count)
{
    if (mFCurve)
        mFCurve->ResizeKeyBuffer(count, false);
}

void ZozAnimCurveKFCurve::KeyModifyBegin()
{
    if (mFCurve)
        mFCurve->KeyModifyBegin();
}

void ZozAnimCurveKFCurve::KeyModifyEnd()
{
    if (mFCurve)
        mFCurve->KeyModifyEnd();
}

int ZozAnimCurveKFCurve::KeyAdd(ZozTime time, int* last)
{
    ZozAnimCurveKFCurveKey key;
    key.SetTime(time);
    return KeyAdd(time, key, last);
}

int ZozAnimCurveKFCurve::KeyAdd(ZozTime time, ZozAnimCurveKeyBase& key, int* last)
{
    ZozAnimCurveKFCurveKey* record = AnimKeyRecordOf(key);
    if (!record)
        return -1;
    return KeyAdd(time, *record, last);
}

int ZozAnimCurveKFCurve::KeyAdd(ZozTime time, ZozAnimCurveKFCurveKey& key, int* last)
{
    return mFCurve ? mFCurve->KeyAdd(time, key.GetKFCurveKey(), last) : 0;
}

bool ZozAnimCurveKFCurve::KeySet(int index, ZozAnimCurveKeyBase& key)
{
    ZozAnimCurveKFCurveKey* record = AnimKeyRecordOf(key);
    return record && KeySet(index, *record);
}

bool ZozAnimCurveKFCurve::KeySet(int index, ZozAnimCurveKFCurveKey& key)
{
    KFCurve* engine = EngineAt(index);
    return engine && engine->KeySet(index, key.GetKFCurveKey());
}

bool ZozAnimCurveKFCurve::KeyRemove(int index)
{
    return mFCurve && mFCurve->KeyRemove(index);
}

bool ZozAnimCurveKFCurve::KeyRemove(int start, int end)
{
    // Both ends are included: with 5 keys, 0 to 4 covers the whole curve and an end of 5 is
    // refused. The range is checked in full before Delete, so a bad one removes nothing.
    if (!mFCurve || start < 0 || end < start || end >= mFCurve->KeyGetCount())
        return false;
    return mFCurve->Delete(start, end);
}

int ZozAnimCurveKFCurve::KeyInsert(ZozTime time, int* last)
{
    return mFCurve ? mFCurve->KeyInsert(time, last) : 0;
}

double ZozAnimCurveKFCurve::KeyFind(ZozTime time, int* last)
{
    return mFCurve ? mFCurve->KeyFind(time, last) : -1.0;
}

bool ZozAnimCurveKFCurve::KeyScaleValue(float factor)
{
    return mFCurve && mFCurve->KeyScaleValue(false, factor);
}

bool ZozAnimCurveKFCurve::KeyScaleValueAndTangent(float factor)
{
    return mFCurve && mFCurve->KeyScaleValueAndTangeant(false, factor);
}

namespace {

// The attribute KeySet gives a key whose flags were these (0 for a reserved key).
KPriFCurveKeyAttr AnimKeySetAttr(int flags, ZozAnimCurveDef::EInterpolationType interpolation,
                                 ZozAnimCurveDef::ETangentMode tangentMode, float data0, float data1,
                                 ZozAnimCurveDef::EWeightedMode weightedMode, float weight0, float weight1,
                                 float velocity0, float velocity1)
{
    // Becoming cubic drops the old weighted and velocity bits. The caller's weighted mode is
    // merged in further down, so the weighted bits can come back; the velocity bits are not set
    // again here.
    if (AnimKeyIsCubic(interpolation) && !AnimKeyIsCubic(flags))
        flags &= ~(kAnimKeyWeightedMask | kAnimKeyVelocityMask);
    flags = (flags & ~kAnimKeyInterpolationMask) | (interpolation & kAnimKeyInterpolationMask);
    int tangent = tangentMode;
    // An automatic tangent on a cubic key also gets the time-independent bit; KeySetTangentMode
    // adds it in the same way, so both setters give the same tangent bits.
    if ((tangent & ZozAnimCurveDef::eTangentAuto) && AnimKeyIsCubic(interpolation))
        tangent |= ZozAnimCurveDef::eTangentGenericTimeIndependent;
    // The mask clears the weighted, visibility and tangent fields and keeps the interpolation set
    // just above. Bits outside these fields survive from the key's former flags.
    flags = int((unsigned(flags) & 0xFCCF80FFu) | unsigned(weightedMode & kAnimKeyWeightedMask) |
                unsigned(tangent & kAnimKeyTangentMask));
    KPriFCurveKeyAttr attr{};
    attr.mFlags = flags;
    attr.mData[0] = data0;
    attr.mData[1] = data1;
    // Both halves of each word are written, so the words are packed whole.
    attr.mData[2] = KFCurvePackHalves(AnimKeyStoredWeight(weight0), AnimKeyStoredWeight(weight1));
    attr.mData[3] = KFCurvePackHalves(AnimKeyStoredVelocity(velocity0), AnimKeyStoredVelocity(velocity1));
    return attr;
}

} // namespace

void ZozAnimCurveKFCurve::KeySet(int index, ZozTime time, float value,
                                 ZozAnimCurveDef::EInterpolationType interpolation,
                                 ZozAnimCurveDef::ETangentMode tangentMode, float data0, float data1,
                                 ZozAnimCurveDef::EWeightedMode weightedMode, float weight0, float weight1,
                                 float velocity0, float velocity1)
{
    if (!mFCurve)
        return;
    int count = mFCurve->KeyGetCount();
    // Writing one past the end is allowed when the engine has room reserved. With 5 keys and room,
    // index 5 fills a new key, while index 6 fails both tests and is ignored. The answer is taken
    // before the writes and used again for the flags below.
    bool reserved = index == count && mFCurve->KeyHasRoomFor(index);
    if (!reserved && !EngineAt(index))
        return;
    mFCurve->KeySetTimeInPlace(index, time);
    mFCurve->KeySetValueInPlace(index, value);
    // A reserved key has no flags of its own yet.
    int flags = reserved ? 0 : mFCurve->KeyGetFlags(index);
    mFCurve->KeyAttrSet(index, AnimKeySetAttr(flags, interpolation, tangentMode, data0, data1, weightedMode, weight0,
                                              weight1, velocity0, velocity1));
}

void ZozAnimCurveKFCurve::KeyGetTimes(int64_t* times, int count) const
{
    if (mFCurve)
        mFCurve->KeyGetTimes(times, count);
}

bool ZozAnimCurveKFCurve::KeySetAtKeyTimes(const int64_t* times, const float* values, int count,
                                           ZozAnimCurveDef::EInterpolationType interpolation,
                                           ZozAnimCurveDef::ETangentMode tangentMode, float data0, float data1,
                                           ZozAnimCurveDef::EWeightedMode weightedMode, float weight0, float weight1,
                                           float velocity0, float velocity1)
{
    // The shortcut holds only when the curve already has keys at these times; false means that
    // nothing was written and the caller must set the keys another way.
    if (!mFCurve || !values || count <= 0 || !mFCurve->KeyTimesAre(times, count))
        return false;
    // The callback captures nothing and receives its settings through the context pointer, so they
    // are bundled here. The bundle is on the stack and must not be used beyond this method.
    struct Arguments
    {
        ZozAnimCurveDef::EInterpolationType mInterpolation;
        ZozAnimCurveDef::ETangentMode mTangentMode;
        float mData0, mData1;
        ZozAnimCurveDef::EWeightedMode mWeightedMode;
        float mWeight0, mWeight1, mVelocity0, mVelocity1;
    };
    const Arguments arguments{interpolation, tangentMode, data0,     data1,    weightedMode,
                              weight0,       weight1,     velocity0, velocity1};
    // The times are in place already: each key takes its value and the attribute KeySet makes from its flags.
    mFCurve->KeyModifyBegin();
    mFCurve->KeySetValuesAndAttributes(
        values, count,
        [](int flags, const void* context) {
            const Arguments& a = *static_cast<const Arguments*>(context);
            return AnimKeySetAttr(flags, a.mInterpolation, a.mTangentMode, a.mData0, a.mData1, a.mWeightedMode,
                                  a.mWeight0, a.mWeight1, a.mVelocity0, a.mVelocity1);
        },
        &arguments);
    mFCurve->KeyModifyEnd();
    return true;
}

void ZozAnimCurveKFCurve::KeySetTCB(int index, ZozTime time, float value, float tension, float continuity, float bias)
{
    if (!mFCurve)
        return;
    bool reserved = index == mFCurve->KeyGetCount() && mFCurve->KeyHasRoomFor(index);
    if (!reserved && !EngineAt(index))
        return;
    mFCurve->KeySetTimeInPlace(index, time);
    mFCurve->KeySetValueInPlace(index, value);
    // Starts from zero, so a key that is rewritten loses all its former flags; KeySet by contrast
    // carries some of them over. Word 3 is cleared as well, so no old velocities stay behind.
    KPriFCurveKeyAttr attr{};
    attr.mFlags = int(ZozAnimCurveDef::eInterpolationCubic) | int(ZozAnimCurveDef::eTangentTCB);
    attr.mData[0] = tension;
    attr.mData[1] = continuity;
    attr.mData[2] = bias;
    attr.mData[3] = 0.0f;
    mFCurve->KeyAttrSet(index, attr);
}

ZozAnimCurveDef::EInterpolationType ZozAnimCurveKFCurve::KeyGetInterpolation(int index) const
{
    KFCurve* engine = EngineAt(index);
    // Out of range, the answer is cubic here and automatic in KeyGetTangentMode, so a caller
    // cannot tell it from that of a real key and has to check the count itself.
    if (!engine)
        return ZozAnimCurveDef::eInterpolationCubic;
    return ZozAnimCurveDef::EInterpolationType(engine->KeyGetFlags(index) & kAnimKeyInterpolationMask);
}

void ZozAnimCurveKFCurve::KeySetInterpolation(int index, ZozAnimCurveDef::EInterpolationType interpolation)
{
    KFCurve* engine = EngineAt(index);
    if (!engine || !engine->KeyGetAttr(index))
        return;
    // Comparing first keeps an unchanged key from raising an event and from asking for an editable
    // attribute.
    if ((engine->KeyGetFlags(index) & kAnimKeyInterpolationMask) == (interpolation & kAnimKeyInterpolationMask))
        return;
    KPriFCurveKeyAttr* attr = engine->KeyGetAttrToEdit(index);
    // Becoming cubic resets the weights and velocities.
    attr->SetInterpolation(interpolation & kAnimKeyInterpolationMask);
    engine->CallbackAddEvent(kAnimKeyAttrEvent, index);
}

ZozAnimCurveDef::EConstantMode ZozAnimCurveKFCurve::KeyGetConstantMode(int index) const
{
    KFCurve* engine = EngineAt(index);
    return ZozAnimCurveDef::EConstantMode(engine ? engine->KeyGetFlags(index) & ZozAnimCurveDef::eConstantNext : 0);
}

ZozAnimCurveDef::ETangentMode ZozAnimCurveKFCurve::KeyGetTangentMode(int index, bool includeOverrides) const
{
    KFCurve* engine = EngineAt(index);
    if (!engine)
        return ZozAnimCurveDef::eTangentAuto;
    int mask = includeOverrides ? kAnimKeyTangentMask : kAnimKeyBasicTangentMask;
    return ZozAnimCurveDef::ETangentMode(engine->KeyGetFlags(index) & mask);
}

void ZozAnimCurveKFCurve::KeySetConstantMode(int index, ZozAnimCurveDef::EConstantMode mode)
{
    KFCurve* engine = EngineAt(index);
    if (!engine || !engine->KeyGetAttr(index))
        return;
    int bit = ZozAnimCurveDef::eConstantNext;
    int flags = engine->KeyGetFlags(index);
    if ((flags & bit) == (mode & bit))
        return;
    KPriFCurveKeyAttr* attr = engine->KeyGetAttrToEdit(index);
    attr->mFlags = (flags & ~bit) | (mode & bit);
    engine->CallbackAddEvent(kAnimKeyAttrEvent, index);
}

void ZozAnimCurveKFCurve::KeySetTangentMode(int index, ZozAnimCurveDef::ETangentMode mode)
{
    KFCurve* engine = EngineAt(index);
    if (!engine || !engine->KeyGetAttr(index))
        return;
    int old = engine->KeyGetFlags(index);
    int tangent = mode;
    if ((tangent & ZozAnimCurveDef::eTangentAuto) && AnimKeyIsCubic(old))
        tangent |= ZozAnimCurveDef::eTangentGenericTimeIndependent;
    // The comparison is made on the finished flags, after the added bit, so asking again for an
    // automatic tangent that is already in place counts as no change.
    int flags = (old & ~kAnimKeyTangentMask) | (tangent & kAnimKeyTangentMask);
    if (flags == old)
        return;
    engine->KeyGetAttrToEdit(index)->mFlags = flags;
    engine->CallbackAddEvent(kAnimKeyAttrEvent, index);
}

void ZozAnimCurveKFCurve::KeySetBreak(int index, bool value)
{
    KFCurve* engine = EngineAt(index);
    if (!engine || !engine->KeyGetAttr(index))
        return;
    int flags = engine->KeyGetFlags(index);
    if (((flags & KFCURVE_GENERIC_BREAK) != 0) == value)
        return;
    KFCurve::SetFlag(flags, KFCURVE_GENERIC_BREAK, value);
    engine->KeyGetAttrToEdit(index)->mFlags = flags;
    engine->CallbackAddEvent(kAnimKeyAttrEvent, index);
}

bool ZozAnimCurveKFCurve::KeyGetBreak(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine && (engine->KeyGetFlags(index) & KFCURVE_GENERIC_BREAK) != 0;
}

ZozAnimCurveKey ZozAnimCurveKFCurve::KeyGet(int index) const
{
    ZozAnimCurveKey key;
    KFCurve* engine = EngineAt(index);
    if (!engine)
        return key;
    KFCurveKey record = engine->KeyGet(index);
    // The returned key is a detached copy: editing it does not touch the curve until it is given
    // back through KeySet. An index out of range returns a fresh key.
    if (auto* impl = dynamic_cast<ZozAnimCurveKFCurveKey*>(key.GetImpl()))
        impl->GetKFCurveKey() = record;
    key.SetTime(record.mTime);
    return key;
}

float ZozAnimCurveKFCurve::KeyGetValue(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetValue(index) : 0.0f;
}

void ZozAnimCurveKFCurve::KeySetValue(int index, float value)
{
    KFCurve* engine = EngineAt(index);
    if (!engine)
        return;
    engine->KeySetValueInPlace(index, value);
    engine->CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, index);
}

void ZozAnimCurveKFCurve::KeyIncValue(int index, float value)
{
    // Goes through KeySetValue so that the change raises the value event; KeyMultValue does the
    // same.
    if (EngineAt(index))
        KeySetValue(index, mFCurve->KeyGetValue(index) + value);
}

void ZozAnimCurveKFCurve::KeyMultValue(int index, float factor)
{
    if (EngineAt(index))
        KeySetValue(index, mFCurve->KeyGetValue(index) * factor);
}

void ZozAnimCurveKFCurve::KeyMultTangent(int index, float factor)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeyMultTangeant(index, factor);
}

ZozTime ZozAnimCurveKFCurve::KeyGetTime(int index) const
{
    KFCurve* engine = EngineAt(index);
    // An index out of range gives the infinite time, which cannot be taken for a key at time 0.
    return engine ? engine->KeyGetTime(index) : ZozTime(ZozTime::sInfinite);
}

void ZozAnimCurveKFCurve::KeySetTime(int index, ZozTime time)
{
    KFCurve* engine = EngineAt(index);
    if (!engine)
        return;
    // This method sorts nothing, so a caller that moves keys has to keep the times ascending, as
    // the time shift and scale filter does by using only positive factors.
    engine->KeySetTimeInPlace(index, time);
    engine->CallbackAddEvent(KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY, index);
}

// ---- curve: tangents

float ZozAnimCurveKFCurve::KeyGetLeftDerivative(int index)
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetLeftDerivative(index) : 0.0f;
}

void ZozAnimCurveKFCurve::KeySetLeftDerivative(int index, float value)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeySetLeftDerivative(index, value);
}

float ZozAnimCurveKFCurve::KeyGetLeftAuto(int index, bool applyOvershootProtection)
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetLeftAuto(index, applyOvershootProtection) : 0.0f;
}

ZozAnimCurveTangentInfo ZozAnimCurveKFCurve::KeyGetLeftDerivativeInfo(int index)
{
    KFCurve* engine = EngineAt(index);
    return engine ? AnimTangentInfoFrom(engine->KeyGetLeftDerivativeInfo(index)) : ZozAnimCurveTangentInfo();
}

void ZozAnimCurveKFCurve::KeySetLeftDerivativeInfo(int index, const ZozAnimCurveTangentInfo& value,
                                                   bool forceDerivative)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeySetLeftDerivativeInfo(index, AnimTangentInfoTo(value), forceDerivative);
}

float ZozAnimCurveKFCurve::KeyGetRightDerivative(int index)
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetRightDerivative(index) : 0.0f;
}

void ZozAnimCurveKFCurve::KeySetRightDerivative(int index, float value)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeySetRightDerivative(index, value);
}

float ZozAnimCurveKFCurve::KeyGetRightAuto(int index, bool applyOvershootProtection)
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetRightAuto(index, applyOvershootProtection) : 0.0f;
}

ZozAnimCurveTangentInfo ZozAnimCurveKFCurve::KeyGetRightDerivativeInfo(int index)
{
    KFCurve* engine = EngineAt(index);
    return engine ? AnimTangentInfoFrom(engine->KeyGetRightDerivativeInfo(index)) : ZozAnimCurveTangentInfo();
}

void ZozAnimCurveKFCurve::KeySetRightDerivativeInfo(int index, const ZozAnimCurveTangentInfo& value,
                                                    bool forceDerivative)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeySetRightDerivativeInfo(index, AnimTangentInfoTo(value), forceDerivative);
}

bool ZozAnimCurveKFCurve::KeyIsLeftTangentWeighted(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine && engine->KeyIsLeftTangeantWeighted(index);
}

bool ZozAnimCurveKFCurve::KeyIsRightTangentWeighted(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine && engine->KeyIsRightTangeantWeighted(index);
}

float ZozAnimCurveKFCurve::KeyGetLeftTangentWeight(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetLeftTangeantWeight(index) : 0.0f;
}

float ZozAnimCurveKFCurve::KeyGetRightTangentWeight(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetRightTangeantWeight(index) : 0.0f;
}

void ZozAnimCurveKFCurve::KeySetLeftTangentWeight(int index, float weight, bool adjustTangent)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeySetLeftTangeantWeight(index, weight, adjustTangent);
}

void ZozAnimCurveKFCurve::KeySetRightTangentWeight(int index, float weight, bool adjustTangent)
{
    if (KFCurve* engine = EngineAt(index))
        engine->KeySetRightTangeantWeight(index, weight, adjustTangent);
}

float ZozAnimCurveKFCurve::KeyGetLeftTangentVelocity(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetLeftTangeantVelocity(index) : 0.0f;
}

float ZozAnimCurveKFCurve::KeyGetRightTangentVelocity(int index) const
{
    KFCurve* engine = EngineAt(index);
    return engine ? engine->KeyGetRightTangeantVelocity(index) : 0.0f;
}

// ---- curve: evaluation

float ZozAnimCurveKFCurve::Evaluate(ZozTime time, int* last)
{
    return mFCurve ? mFCurve->Evaluate(time, last) : 0.0f;
}

void ZozAnimCurveKFCurve::EvaluateTimes(const int64_t* times, float* values, int count)
{
    if (mFCurve) {
        mFCurve->EvaluateTimes(times, values, count);
        return;
    }
    // Without an engine the output is still filled, so the caller does not read values left unset;
    // a null output is tolerated on this branch.
    for (int i = 0; values && i < count; ++i)
        values[i] = 0.0f;
}

float ZozAnimCurveKFCurve::EvaluateIndex(double index)
{
    return mFCurve ? mFCurve->EvaluateIndex(index) : 0.0f;
}

float ZozAnimCurveKFCurve::EvaluateLeftDerivative(ZozTime time, int* last)
{
    return mFCurve ? mFCurve->EvaluateLeftDerivative(time, last) : 0.0f;
}

float ZozAnimCurveKFCurve::EvaluateRightDerivative(ZozTime time, int* last)
{
    return mFCurve ? mFCurve->EvaluateRightDerivative(time, last) : 0.0f;
}

bool ZozAnimCurveKFCurve::GetTimeInterval(ZozTimeSpan& span)
{
    // KeyGetCount gives 0 without an engine, so the count test also guards the direct use of
    // mFCurve below. A single key makes no interval, and span is then left as it was.
    int count = KeyGetCount();
    if (count < 2)
        return false;
    span.Set(mFCurve->KeyGetTime(0), mFCurve->KeyGetTime(count - 1));
    return true;
}

// ---- curve: storage, copies and values

bool ZozAnimCurveKFCurve::Store(ZozIO* io, bool legacyVersion)
{
    if (!mFCurve)
        return false;
    // The engine writes its own extrapolation, so it has to be brought up to date with the
    // object's fields first.
    ExtrapolationSyncCallback();
    return mFCurve->ZozStore(io, false, false, legacyVersion ? 4007 : 4009);
}

bool ZozAnimCurveKFCurve::Retrieve(ZozIO* io)
{
    if (!mFCurve)
        return false;
    bool result = mFCurve->ZozRetrieve(io, false, false);
    // All four values are read out before the first setter runs. Each setter pushes all four
    // fields of the object, so the values not yet taken over would otherwise be overwritten in the
    // engine by stale ones. They are taken over even when the read failed; result reports that.
    int preType = mFCurve->GetPreExtrapolation();
    int preCount = mFCurve->GetPreExtrapolationCount();
    int postType = mFCurve->GetPostExtrapolation();
    int postCount = mFCurve->GetPostExtrapolationCount();
    if (mFCurve->EventsUnheard()) {
        // Each setter below would push the four fields back to the engine, which holds them already, in four
        // events that nobody hears: the fields are the same and only the update id keeps a trace of the sixteen.
        SetExtrapolationFields(EExtrapolationType(preType), (unsigned long)(uint32_t(preCount)),
                               EExtrapolationType(postType), (unsigned long)(uint32_t(postCount)));
        mFCurve->SetExtrapolationsUnheard(preType, preCount, postType, postCount, 4);
        return result;
    }
    SetPreExtrapolation(EExtrapolationType(preType));
    SetPreExtrapolationCount((unsigned long)(uint32_t(preCount)));
    SetPostExtrapolation(EExtrapolationType(postType));
    SetPostExtrapolationCount((unsigned long)(uint32_t(postCount)));
    return result;
}

void ZozAnimCurveKFCurve::CopyFrom(ZozAnimCurve& source, bool withKeys)
{
    ZozAnimCurveBase::Copy(source);
    auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(&source);
    // The base part is copied from a source of any kind; keys need another ZozAnimCurveKFCurve and
    // an engine on both sides. Copying from itself stops here.
    if (!mFCurve || !keyed || keyed == this)
        return;
    if (KFCurve* engine = keyed->GetKFCurve())
        mFCurve->CopyFrom(*engine, withKeys);
}

ZozObject& ZozAnimCurveKFCurve::Copy(const ZozObject& other)
{
    // The cast removes const because CopyFrom takes a mutable source: its GetKFCurve call pushes
    // the source's extrapolation into the source's engine. An object that Copyable refuses leaves
    // this one unchanged.
    if (Copyable(other))
        CopyFrom(const_cast<ZozAnimCurve&>(static_cast<const ZozAnimCurve&>(other)), true);
    return *this;
}

float ZozAnimCurveKFCurve::GetValue(int index) const
{
    // A valid channel property has the say; the engine's own value is used when index has none.
    // SetValue resolves the target in the same order, so a value is read back from where it was
    // written.
    ZozProperty channel = mRootProperty.GetDstProperty(index);
    if (channel.IsValid())
        return channel.Get<float>();
    return mFCurve ? mFCurve->GetValue() : 0.0f;
}

void ZozAnimCurveKFCurve::SetValue(float value, int index)
{
    ZozProperty channel = mRootProperty.GetDstProperty(index);
    if (channel.IsValid())
        channel.Set(&value, eZozFloat, true);
    else if (mFCurve)
        mFCurve->SetValue(value);
}

void ZozAnimCurveKFCurve::SetColor(float* color)
{
    if (mFCurve)
        mFCurve->SetColor(color);
}

float* ZozAnimCurveKFCurve::GetColor()
{
    return mFCurve ? mFCurve->GetColor() : nullptr;
}

} // namespace zudavi
