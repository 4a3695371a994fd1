#pragma once
// The keyed-curve engine: keys of 64-bit time and float value in recycled 1024-byte blocks, each key pointing at a
// shared, reference-counted key attribute (interpolation, tangent mode and tangent data); change events with
// batched dispatch; tangent accessors and conversions; evaluation with extrapolation.
//
// One thread at a time: every curve of the process shares one attribute pool and one block queue, made by the
// first manager and released by the last, and evaluation writes the curve's search hint.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zoztime.h"

#include <cassert>
#include <cstdint>

namespace zudavi {

class KFCurve;
class KFCurveKeyListReader;
class KFCurveKeyListWriter;
class KFCurveRecordStream;
class ZozIO;

// Bits of a key attribute's flags.
enum : int {
    KFCURVE_INTERPOLATION_CONSTANT = 0x00000002,
    KFCURVE_INTERPOLATION_LINEAR = 0x00000004,
    KFCURVE_INTERPOLATION_CUBIC = 0x00000008,
    KFCURVE_INTERPOLATION_ALL = 0x0000000E,
    // On a constant key: take the next key's value inside the segment.
    KFCURVE_CONSTANT_NEXT = 0x00000100,
    KFCURVE_TANGEANT_AUTO = 0x00000100,
    KFCURVE_TANGEANT_TCB = 0x00000200,
    KFCURVE_TANGEANT_USER = 0x00000400,
    KFCURVE_GENERIC_BREAK = 0x00000800,
    KFCURVE_GENERIC_CLAMP = 0x00001000,
    KFCURVE_GENERIC_TIME_INDEPENDENT = 0x00002000,
    KFCURVE_GENERIC_CLAMP_PROGRESSIVE = 0x00006000,
    KFCURVE_TANGEANT_ALL = 0x00007F00,
    KFCURVE_SELECT_POINT = 0x00010000,
    KFCURVE_SELECT_LEFT = 0x00020000,
    KFCURVE_SELECT_RIGHT = 0x00040000,
    KFCURVE_MARKED_FOR_MANIP = 0x00080000,
    KFCURVE_TANGEANT_SHOW_LEFT = 0x00100000,
    KFCURVE_TANGEANT_SHOW_RIGHT = 0x00200000,
    KFCURVE_TANGEANT_SHOW_BOTH = 0x00300000,
    KFCURVE_WEIGHTED_RIGHT = 0x01000000,
    KFCURVE_WEIGHTED_NEXT_LEFT = 0x02000000,
    KFCURVE_WEIGHTED_ALL = 0x03000000,
    KFCURVE_VELOCITY_RIGHT = 0x10000000,
    KFCURVE_VELOCITY_NEXT_LEFT = 0x20000000,
    KFCURVE_VELOCITY_ALL = 0x30000000,
};

// Bits of a curve event.
enum : int {
    KFCURVEEVENT_VALUE = 0x0001,
    KFCURVEEVENT_KEY = 0x0010,
    // Display only: counted in the upper half of the update id.
    KFCURVEEVENT_DISPLAY = 0x0100,
    KFCURVEEVENT_DESTROY = 0x0200,
    KFCURVEEVENT_KEYADD = 0x0800,
    KFCURVEEVENT_KEYREMOVE = 0x1000,
    KFCURVEEVENT_KEYVALUE = 0x2000,
    KFCURVEEVENT_KEYTIME = 0x4000,
    KFCURVEEVENT_KEYATTR = 0x8000,
};

// A tangent datum of a key: slopes, TCB parameters, weights and velocities share these slots.
enum EKFCurveDataIndex : int {
    eRightSlope = 0,
    eNextLeftSlope = 1,
    eRightWeight = 2,
    eNextLeftWeight = 3,
    eRightVelocity = 4,
    eNextLeftVelocity = 5,
    eTCBTension = 0,
    eTCBContinuity = 1,
    eTCBBias = 2,
};

// Weights and velocities are stored as value x 9999 in 16 bits; a weight stays within 1 .. 9899.
constexpr int kKFCurveWeightDivisor = 9999;
constexpr short kKFCurveDefaultWeight = 3333;
constexpr short kKFCurveMinWeight = 1;
constexpr short kKFCurveMaxWeight = 9899;
// A Bezier control point sits a third of the segment away from its key; float, as the tangents are stored.
constexpr float kKFCurveOneThird = 1.0f / 3.0f;

// The segment description shared by keys: the tangent data of key #i's right side and of key #i+1's left side.
// mData holds data 0, data 1, the bias-or-weights word and the velocities word, in that order.
struct KPriFCurveKeyAttr
{
    int mFlags;
    // Data 0 and 1 as floats; word 2 a float TCB bias or two 16-bit weights (right, next left) by the tangent
    // mode; word 3 two 16-bit velocities (right, next left).
    float mData[4];
    int mRefCount;

    short GetWeight(int side) const;
    void SetWeight(int side, short weight);
    short GetVelocity(int side) const;
    void SetVelocity(int side, short velocity);
    float GetBias() const { return mData[2]; }
    void SetBias(float bias) { mData[2] = bias; }
    // Each data word compared as a float (a NaN never equal, +0 equal to -0); the count takes no part.
    bool IsEqual(const KPriFCurveKeyAttr& other) const;
    // Sets the interpolation bits; becoming cubic from another interpolation resets the weights to one third and
    // the velocities to 0 and clears the weighted and velocity bits.
    void SetInterpolation(int interpolation);
};

// Packs two 16-bit halves (right, next left) into one data word.
float KFCurvePackHalves(short right, short nextLeft);

// A key by value.
struct KFCurveKey
{
    ZozTime mTime;
    float mValue = 0.0f;
    int mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT;
    // As in the attribute: data 0, data 1, bias-or-weights, velocities.
    float mData[4] = {0.0f, 0.0f, KFCurvePackHalves(kKFCurveDefaultWeight, kKFCurveDefaultWeight), 0.0f};

    KFCurveKey() = default;
    KFCurveKey(ZozTime time, float value) : mTime(time), mValue(value) {}
    KFCurveKey(ZozTime time, float value, int flags, float data0 = 0.0f, float data1 = 0.0f)
        : mTime(time), mValue(value), mFlags(flags)
    {
        mData[0] = data0;
        mData[1] = data1;
    }

    short GetWeight(int side) const { return GetAttr().GetWeight(side); }
    short GetVelocity(int side) const { return GetAttr().GetVelocity(side); }
    // The attribute part of the key.
    KPriFCurveKeyAttr GetAttr() const;
    void SetAttr(const KPriFCurveKeyAttr& attr);
};

// One side of a tangent.
struct KFCurveTangeantInfo
{
    float mDerivative = 0.0f;
    float mWeight = 1.0f / 3.0f;
    float mVelocity = 0.0f;
    float mAuto = 0.0f;
    bool mWeighted = false;
    bool mHasVelocity = false;
};

// The changes accumulated since the last dispatch.
struct KFCurveEvent
{
    int mEventType = 0;
    int mKeyIndexStart = -1;
    int mKeyIndexStop = -1;
    int mEventCount = 0;

    void Clear() { *this = KFCurveEvent(); }
};

typedef void (*KFCurveCallback)(KFCurve* curve, KFCurveEvent* event, void* object);

// The process-wide attribute pool with its permanent default attribute (flags 0x2108, weights one third).
class KFCurveKeyAttrManager
{
public:
    KFCurveKeyAttrManager();
    ~KFCurveKeyAttrManager();
    KFCurveKeyAttrManager(const KFCurveKeyAttrManager&) = delete;
    KFCurveKeyAttrManager& operator=(const KFCurveKeyAttrManager&) = delete;

    // A zero-filled attribute, reference count 0. Every attribute block is a slab block (zozslabpool.h), given
    // back with ZozSlabGive, whichever manager, if any, made it.
    KPriFCurveKeyAttr* Allocate();
    void Free(KPriFCurveKeyAttr* attr);

    KPriFCurveKeyAttr* GetDefaultKeyAttr() const { return mDefaultKeyAttr; }
    // Attributes out, the default one not counted.
    int GetAllocationCount() const { return mAllocationCount; }

private:
    KPriFCurveKeyAttr* mDefaultKeyAttr = nullptr;
    int mAllocationCount = 0;
};

// A recycling queue of zero-filled blocks of one size. A free block links to the next through its own first
// bytes, which are cleared again when it is handed out, so a block costs one allocation and recycling none; the
// blocks that are out are only counted.
class KMemoryBlockQueue
{
public:
    KMemoryBlockQueue(int blockSize, int listThreshold);
    ~KMemoryBlockQueue();
    KMemoryBlockQueue(const KMemoryBlockQueue&) = delete;
    KMemoryBlockQueue& operator=(const KMemoryBlockQueue&) = delete;

    void* GetRecycleMemoryBlock();
    void RecycleMemoryBlock(void* block);
    // Counts a small block the caller holds as one of the queue's blocks that is out; false (nothing counted) when
    // a free block waits, which the caller takes instead, as GetRecycleMemoryBlock would.
    bool TakeSmallBlock();
    // Counts back a small block from TakeSmallBlock as RecycleMemoryBlock takes back the block it stands for:
    // below the threshold a zero-filled block of the queue's size joins the free list in its place.
    void ReturnSmallBlock();
    void ValidateListThreshold();
    void SetListThreshold(int threshold);
    void FreeAllMemoryList();

    int GetBlockSize() const { return mBlockSize; }
    int GetListThreshold() const { return mListThreshold; }
    int GetFreeCount() const { return mFreeCount; }
    bool IsInUseEmpty() const { return mInUseCount == 0; }

private:
    // The link a free block keeps in its first bytes.
    struct FreeLink
    {
        FreeLink* mNext;
    };
    // The oldest free block, unlinked and wholly zero again, or null.
    void* TakeFree();
    // Appends a zero-filled block to the free list.
    void PutFree(void* block);
    void FreeBlock(void* block);

    FreeLink* mFreeHead = nullptr;
    FreeLink* mFreeTail = nullptr;
    int64_t mInUseCount = 0;
    int mListThreshold = 0;
    int mBlockSize = 0;
    int mFreeCount = 0;
};

// Zero-filled key memory; blocks of the queue's size are recycled, other sizes are counted and allocated.
void* WatchMalloc(unsigned size);
void WatchFree(void* block, unsigned size);
// Counts a small block the caller holds as a block of the queue's size, or false when the queue has a free block
// to hand out; WatchReturnSmall counts it back.
bool WatchTakeSmall();
void WatchReturnSmall();
int GetRecordingMemory();
int KFCURVE_GetFCurveMemoryBlockSize();
void KFCURVE_SetFCurveRecordMemoryBlockCount(int count);
void KFCURVE_ClearMemoryBlockQueue();

// The tolerance of key moves, set by every new curve to 10^-5 second.
extern ZozTime gsTimeEpsilon;

class KFCurve
{
public:
    // Curve flags.
    enum : int {
        eCallbacksLive = 0x1,
        eOptimizeEnabled = 0x2,
        eLockedByLayer = 0x4,
        eLockedByProperty = 0x8,
    };
    // Extrapolation types.
    enum : int {
        eExtrapolationConstant = 1,
        eExtrapolationRepetition = 2,
        eExtrapolationMirrorRepetition = 3,
        eExtrapolationKeepSlope = 4,
        eExtrapolationRelativeRepetition = 5,
    };
    static constexpr int sKeysPerBlock = 42;
    static constexpr int sBlockTableStep = 32;
    static constexpr int sKeysPerTableStep = sKeysPerBlock * sBlockTableStep;

    KFCurve();
    virtual ~KFCurve();
    // A member-wise copy would free the blocks, the table and the shared attributes twice.
    KFCurve(const KFCurve&) = delete;
    KFCurve& operator=(const KFCurve&) = delete;

    // Destroys a curve made by KFCurveCreate or CreateIn; the argument is ignored. The room of one made by
    // CreateIn stays its owner's.
    void Destroy(int local = 0);
    // Makes a curve in room of sizeof(KFCurve), aligned as a KFCurve, that its owner keeps: an object that always
    // holds a curve then takes one block for both.
    static KFCurve* CreateIn(void* room);
    bool IsInPlace() const { return mInPlace; }

    // Process-wide pools, made by the first manager and released by the last.
    static void AllocateGlobals();
    static void FreeGlobals();
    static KFCurveKeyAttrManager* smGlobalKeyAttrMemoryPool;
    static KMemoryBlockQueue* smGlobalKeyBufferQueue;
    static int smGlobalRecordingMemory;

    // Small accessors.
    float* GetColor() { return mColor; }
    void SetColor(const float* color);
    float GetValue() const { return mValue; }
    void SetValue(float value);
    void KeySetOptimizeEnable(bool enable);
    void KeySetOptimizeThreshold(int threshold);
    int KeyGetOptimizeThreshold() const { return mOptimizationThreshold; }
    int KeyGetCount() const { return mKeyCount; }
    int KeyGetCapacity() const { return mKeyCapacity; }
    int GetLastBlockIndex() const { return mLastBlockIndex; }
    int GetCurveFlags() const { return mFlags; }
    bool IsLocked() const { return (mFlags & (eLockedByLayer | eLockedByProperty)) != 0; }
    KFCurveKey KeyGet(int index) const;
    ZozTime KeyGetTime(int index) const { return Key(index).mTime; }
    float KeyGetValue(int index) const { return Key(index).mValue; }
    int KeyGetFlags(int index) const { return Key(index).mAttr ? Key(index).mAttr->mFlags : 0; }
    // The key's shared attribute, or null for a key that has none.
    const KPriFCurveKeyAttr* KeyGetAttr(int index) const { return Key(index).mAttr; }
    // Calls visit(index, ticks, value, flags) for keys start .. start + count - 1 (kept within the curve), in one
    // pass over the key blocks, with no index arithmetic per key. For bulk copies out of the curve.
    template <typename VISIT> void KeyVisit(int start, int count, VISIT&& visit) const;
    unsigned GetUpdateId() const { return mUpdateId; }
    unsigned GetValuesUpdateId() const { return mUpdateId & 0xFFFF; }
    void IncrementUpdateId(int n) { mUpdateId += unsigned(n); }
    void CandidateClear();
    ZozTime CandidateGetTime() const { return mCandidateTime; }
    float CandidateGetValue() const { return mCandidateValue; }
    static void SetFlag(int& flags, int mask, bool on);
    // Seconds from one time to another, also for times whose tick difference overflows.
    static double SecondsBetween(ZozTime from, ZozTime to)
    {
        int64_t difference;
        if (__builtin_sub_overflow(to.Get(), from.Get(), &difference))
            return WideSecondsBetween(from, to);
        return double(difference) / double(ZozTime::sTicksPerSecond);
    }
    // (to - x) / (to - from) style ratios: the tick differences divided directly, also when they overflow.
    static double TickRatio(ZozTime from, ZozTime at, ZozTime to)
    {
        int64_t part, whole;
        if (__builtin_sub_overflow(at.Get(), from.Get(), &part) || __builtin_sub_overflow(to.Get(), from.Get(), &whole))
            return WideTickRatio(from, at, to);
        return double(part) / double(whole);
    }
    static bool GetFlag(int flags, int mask) { return (flags & mask) == mask; }

    // Extrapolation fields; their owner raises the events.
    int GetPreExtrapolation() const { return mPreExtrapolation; }
    void SetPreExtrapolation(int type) { mPreExtrapolation = type; }
    int GetPreExtrapolationCount() const { return mPreExtrapolationCount; }
    void SetPreExtrapolationCount(int count) { mPreExtrapolationCount = count; }
    int GetPostExtrapolation() const { return mPostExtrapolation; }
    void SetPostExtrapolation(int type) { mPostExtrapolation = type; }
    int GetPostExtrapolationCount() const { return mPostExtrapolationCount; }
    void SetPostExtrapolationCount(int count) { mPostExtrapolationCount = count; }
    // The four fields written in this order, each write followed by a curve-wide key-attribute event (0x8010, key
    // index -1): the sync of the curve's owner.
    void SetExtrapolationsWithEvents(int preType, int preCount, int postType, int postCount);
    // True when an event raised now would be dispatched at once to nobody: callbacks live, none registered.
    bool EventsUnheard() const { return (mFlags & eCallbacksLive) && mCallbackFunctions.GetCount() == 0; }
    // What syncs calls of SetExtrapolationsWithEvents leave when EventsUnheard holds, the last of them with these
    // values: the four fields, a clear event record and the update id moved by four per call.
    void SetExtrapolationsUnheard(int preType, int preCount, int postType, int postCount, int syncs);

    // Storage.
    void ResizeKeyBuffer(int count, bool reset);
    void InitBuffers(int count, bool reset);
    void KeyShrink();

    // Attributes.
    void KeyAttrSet(int index, const KPriFCurveKeyAttr& attr);
    void KeyAttrSeparate(int index);
    void KeyAttrShrink(int start, int stop);
    // For keys 0 .. count - 1 (count at most the key count): the value set in place, and KeyAttrSet with the
    // attribute attributeFor gives for the key's flags where the key's own differs. attributeFor is asked again
    // only when the flags change from one key to the next.
    // The times (ticks) of keys 0 .. count - 1; count at most the key count.
    void KeyGetTimes(int64_t* times, int count) const;
    // The values of keys 0 .. count - 1; count at most the key count.
    void KeyGetValues(float* values, int count) const;
    // The times (ticks) and values of keys start .. start + count - 1, and the values of those keys set in place
    // (as KeySetValueInPlace); the keys must exist.
    void KeyGetTimes(int64_t* times, int start, int count) const;
    void KeyGetValues(float* values, int start, int count) const;
    void KeySetValuesInPlace(const float* values, int start, int count);
    // True when the curve has exactly count keys, at these times (ticks) in this order.
    bool KeyTimesAre(const int64_t* times, int count) const;
    typedef KPriFCurveKeyAttr (*AttributeFor)(int flags, const void* context);
    void KeySetValuesAndAttributes(const float* values, int count, AttributeFor attributeFor, const void* context);

    // Notification.
    void CallbackRegister(KFCurveCallback callback, void* object);
    void CallbackUnregister(KFCurveCallback callback, void* object);
    void CallbackEnable(bool enable);
    void CallbackClear();
    void CallbackAddEvent(int bits, int keyIndex);
    void KeyModifyBegin();
    void KeyModifyEnd();
    const KFCurveEvent& GetEvent() const { return mEvent; }

    // In-place writes for the animation curve object, which checks the index and raises the events itself.
    bool KeyHasRoomFor(int index) const { return HasRoomFor(index); }
    void KeySetTimeInPlace(int index, ZozTime time)
    {
        RoomAt(index);
        Key(index).mTime = time;
    }
    void KeySetValueInPlace(int index, float value)
    {
        RoomAt(index);
        Key(index).mValue = value;
    }
    // The key's own attribute, a shared one separated first; null for a key without attribute.
    KPriFCurveKeyAttr* KeyGetAttrToEdit(int index)
    {
        if (!static_cast<const KFCurve*>(this)->Key(index).mAttr)
            return nullptr;
        KeyAttrSeparate(index);
        return Key(index).mAttr;
    }

    // Finding, adding, replacing and removing keys.
    double KeyFind(ZozTime time, int* hint = nullptr);
    int KeyAdd(ZozTime time, int* hint = nullptr);
    int KeyAdd(ZozTime time, KFCurveKey& key, int* hint = nullptr);
    int KeyAdd(ZozTime time, KFCurve* source, int sourceIndex, int* hint = nullptr);
    int KeyAppend(ZozTime time, KFCurve* source, int sourceIndex);
    int KeyAppendFast(ZozTime time, float value);
    void Insert(KFCurve* source, ZozTime time, KFCurveTangeantInfo firstLeft);
    void Insert(KFCurve* source, ZozTime time, float leftDerivative, bool leftWeighted, float leftWeight);
    bool KeySet(int index, KFCurveKey& key);
    bool KeySet(int index, KFCurve* source, int sourceIndex);
    bool KeyRemove(int index);
    void KeyClear();

    // Derivatives.
    float KeyGetRightDerivative(int index);
    float KeyGetLeftDerivative(int index);
    void KeySetRightDerivative(int index, float derivative);
    void KeySetLeftDerivative(int index, float derivative);
    void KeyIncRightDerivative(int index, float increment);
    void KeyIncLeftDerivative(int index, float increment);
    void KeyMultDerivative(int index, float factor);
    KFCurveTangeantInfo KeyGetRightDerivativeInfo(int index);
    KFCurveTangeantInfo KeyGetLeftDerivativeInfo(int index);
    void KeySetRightDerivativeInfo(int index, KFCurveTangeantInfo info, bool forceDerivative = false);
    void KeySetLeftDerivativeInfo(int index, KFCurveTangeantInfo info, bool forceDerivative = false);

    // Auto values.
    float KeyGetRightAuto(int index, bool applyClamp = false);
    float KeyGetLeftAuto(int index, bool applyClamp = false);
    void KeySetRightAuto(int index, float value);
    void KeySetLeftAuto(int index, float value);
    void IsClamped(int index, bool& leftClamped, bool& rightClamped) const;

    // Bezier handles.
    float KeyGetRightBezierTangeant(int index);
    float KeyGetLeftBezierTangeant(int index);
    void KeySetRightBezierTangeant(int index, float value);
    void KeySetLeftBezierTangeant(int index, float value);

    // Weights and velocities.
    float KeyGetRightTangeantWeight(int index) const;
    float KeyGetLeftTangeantWeight(int index) const;
    bool KeyIsRightTangeantWeighted(int index) const;
    bool KeyIsLeftTangeantWeighted(int index) const;
    float KeyGetRightTangeantVelocity(int index) const;
    float KeyGetLeftTangeantVelocity(int index) const;
    bool KeyIsRightTangeantVelocity(int index) const;
    bool KeyIsLeftTangeantVelocity(int index) const;
    void KeySetRightTangeantWeight(int index, float weight, bool adjustTangent = false);
    void KeySetLeftTangeantWeight(int index, float weight, bool adjustTangent = false);
    void KeySetRightTangeantWeightedMode(int index, bool weighted);
    void KeySetLeftTangeantWeightedMode(int index, bool weighted);
    void KeySetRightTangeantVelocity(int index, float velocity);
    void KeySetLeftTangeantVelocity(int index, float velocity);
    void KeySetRightTangeantVelocityMode(int index, bool velocity);
    void KeySetLeftTangeantVelocityMode(int index, bool velocity);
    void KeySetTangeantWeightMode(int index, unsigned mode, unsigned mask = KFCURVE_WEIGHTED_ALL);
    void KeySetTangeantVelocityMode(int index, unsigned mode, unsigned mask = KFCURVE_VELOCITY_ALL);

    // Raw data and modes.
    void KeySetDataDouble(int index, EKFCurveDataIndex dataIndex, float value);
    void KeySetDataFloat(int index, EKFCurveDataIndex dataIndex, float value);
    void KeySetTangeantMode(int index, unsigned mode, bool noTimeIndependent = false);
    void KeySetTangeantVisibility(int index, unsigned visibility);

    // Evaluation.
    float Evaluate(ZozTime time, int* hint = nullptr);
    // Evaluate at count times (ticks), the values stored in order; keys met at their own times on ascending
    // times are read directly.
    void EvaluateTimes(const int64_t* times, float* values, int count);
    float EvaluateIndex(double index);
    double KeyFindAll(ZozTime time, int* hint = nullptr);
    float EvaluateLeftDerivative(ZozTime time, int* hint = nullptr);
    float EvaluateRightDerivative(ZozTime time, int* hint = nullptr);
    int KeyGetCountAll() const;
    int MapIndexAll(int index, int& region) const;

private:
    // 24 bytes: 42 of them fill a 1024-byte block.
    struct KPriFCurveKey
    {
        ZozTime mTime;
        KPriFCurveKeyAttr* mAttr;
        float mValue;
    };
    static_assert(sizeof(KPriFCurveKey) * sKeysPerBlock <= 1024, "42 key records fill one 1024-byte block");
    // Where a one-block curve's table sits in that block: its two slots right after the 42 records.
    static constexpr size_t sTableInBlockOffset = sizeof(KPriFCurveKey) * sKeysPerBlock;
    // A curve of at most 8 keys starts on a small block 0 of 8 records and its table (208 bytes, not 1024),
    // standing for a full block in the key memory and the block queue's counts, and grows to a full one. The
    // small block is the curve's own (mSmallKeys), so that a curve of a few keys costs no key allocation.
    static constexpr int sSmallBlockRecords = 8;
    static constexpr size_t sSmallTableOffset = sizeof(KPriFCurveKey) * sSmallBlockRecords;
    static constexpr size_t sSmallBlockBytes = sSmallTableOffset + 2 * sizeof(KPriFCurveKey*);
    static_assert(sTableInBlockOffset + 2 * sizeof(KPriFCurveKey*) <= 1024 &&
                      sTableInBlockOffset % alignof(KPriFCurveKey*) == 0,
                  "a block's free bytes hold two aligned slots");

    // Any key of the allocated blocks; the callers keep the index within the curve.
    KPriFCurveKey& Key(int index)
    {
        assert(index >= 0 && index / sKeysPerBlock <= mLastBlockIndex && (!mSmallBlock || index < sSmallBlockRecords));
        return mBlocks[index / sKeysPerBlock][index % sKeysPerBlock];
    }
    const KPriFCurveKey& Key(int index) const
    {
        assert(index >= 0 && index / sKeysPerBlock <= mLastBlockIndex);
        // Past a small block's records a full block would hold records never written: zero ones.
        if (mSmallBlock && index >= sSmallBlockRecords) [[unlikely]]
            return smNoKey;
        return mBlocks[index / sKeysPerBlock][index % sKeysPerBlock];
    }
    static const KPriFCurveKey smNoKey;
    // Room at index, which HasRoomFor granted: a small block 0 grows to a full one first when index is past it.
    void RoomAt(int index)
    {
        if (mSmallBlock && index >= sSmallBlockRecords) [[unlikely]]
            GrowSmallBlock();
    }
    KPriFCurveKeyAttr* Attr(int index) const { return Key(index).mAttr; }
    int Flags(int index) const
    {
        const KPriFCurveKeyAttr* attr = Key(index).mAttr;
        return attr ? attr->mFlags : 0;
    }
    static double WideSecondsBetween(ZozTime from, ZozTime to);
    static double WideTickRatio(ZozTime from, ZozTime at, ZozTime to);
    float EvaluateWeighted(int b, double u, float span, float right, float left);
    // Evaluate before and after the keys, and for curves of fewer than two keys.
    __attribute__((noinline)) float EvaluateOutside(ZozTime time, int* hint);
    static void ReleaseAttr(KPriFCurveKeyAttr* attr);
    static KPriFCurveKeyAttr* NewAttr();
    static KPriFCurveKeyAttr* DefaultAttr();
    void Dispatch();
    bool HasRoomFor(int index) const;
    // Steps of KeyAttrSet without events.
    void SetAttrContent(int index, const KPriFCurveKeyAttr& attr);
    void GrowTo(int index);
    void ShiftUp(int index);
    void ShiftDown(int index);
    void FreeStorage();
    int SlotCount() const { return mKeyCapacity / sKeysPerBlock; }
    // The first table step of a curve with one block is held in that block (see mTableInBlock).
    bool TableIsInline() const { return mTableInBlock; }
    // Gives back the table of slots entries; one held in block 0 leaves that block as it found it.
    void ReleaseTable(int64_t slots);
    // Moves a table held in block 0 out to a heap table of one step before a second block is made.
    void MoveTableOut();
    // Replaces a small block 0 by a full one, which takes over its counts.
    void GrowSmallBlock();
    // Gives back block 0, small or full.
    void FreeFirstBlock(KPriFCurveKey* block);
    static void CountTableBytes(int64_t delta);
    // Seconds from key a to key b as float, and the slope between them.
    float Dt(int a, int b) const { return float(SecondsBetween(Key(a).mTime, Key(b).mTime)); }
    // The slope from key a to key b: value difference in float over the time difference.
    float Chord(int a, int b) const
    {
        float dv = Key(b).mValue - Key(a).mValue;
        int64_t ticks;
        if (__builtin_sub_overflow(Key(b).mTime.Get(), Key(a).mTime.Get(), &ticks))
            return float(double(dv) / WideSecondsBetween(Key(a).mTime, Key(b).mTime));
        // One division: a float times the tick rate is exact in double.
        return float(double(dv) * double(ZozTime::sTicksPerSecond) / double(ticks));
    }
    void SegmentSlopes(int b, float& right, float& left);
    // Also gives the records of keys b - 1, b, b + 1 and b + 2 (clamped to the curve).
    void SegmentSlopes(int b, float& right, float& left, const KPriFCurveKey* keys[4]);
    static float ChordOf(const KPriFCurveKey& from, const KPriFCurveKey& to);
    // KeyFind, also giving the key at or before the time (-1 before the keys, the count after them).
    double KeyFindSegment(ZozTime time, int* where, int& segment);
    bool IsCubicAuto(int index) const;
    float AutoRuleLeft(int index, float autoValue, int flags);
    float TCBIncoming(int index, int tcbKey);
    void SetWeightAdjust(int index, int dataIndex, float weight);
    // Flags = (flags without mask) | (mode within mask), separating a shared attribute; the event when changed.
    void SetFlagsMasked(int index, unsigned mode, unsigned mask, int event);

    // What a curve's teardown reads comes first, with the small block's first records right after it: two cache
    // lines for a curve of a few keys, which is rarely in any cache by then. The rest follows the small block.
    unsigned mUpdateId = 0;
    int mFlags = eCallbacksLive | eOptimizeEnabled;
    int mModificationDepth = 0;
    int mKeyCount = 0;
    KPriFCurveKey** mBlocks = nullptr;
    int mKeyCapacity = 0;
    int mLastBlockIndex = -1;
    ZozTime mCandidateTime = ZozTime(ZozTime::sInfinite);
    float mCandidateValue = 0.0f;
    KFCurveEvent mEvent;
    // Most curves hold at most 42 keys. Their table of one step (32 slots, all but the first empty) is then held
    // in the 16 bytes that block 0's 42 records leave free, counted in the key memory as the heap table it
    // stands for; its second slot stays empty, as a heap table's would, for the readers that look one block
    // ahead.
    bool mTableInBlock = false;
    // Block 0 is a small one of sSmallBlockRecords records (its table then in it too): mSmallKeys.
    bool mSmallBlock = false;
    // Made by CreateIn: the room is not a block of the allocation hooks.
    bool mInPlace = false;
    ZozArray<uint64_t> mCallbackFunctions;
    ZozArray<uint64_t> mCallbackObjects;
    // The small block 0, records and table slots laid out as in a full block; zero-filled when it is taken.
    alignas(KPriFCurveKey) unsigned char mSmallKeys[sSmallBlockBytes];
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mValue = 0.0f;
    int mOptimizationThreshold = 16;
    int mPreExtrapolation = eExtrapolationConstant;
    int mPreExtrapolationCount = 0;
    int mPostExtrapolation = eExtrapolationConstant;
    int mPostExtrapolationCount = 0;
    int mWasData = 0;
    int mLastKeyIndex = 0;

    // ==== Editing: moves and selection, candidates, range editing, analysis and record storage ====
public:
    // Continuity of a keyed candidate.
    enum : unsigned {
        eContinuityContinuous = 0,
        eContinuityFlat = 0x100000,
        eContinuityBreak = 0x200000,
        eContinuityInsert = 0x400000,
    };

    // Moves, scaling, selection and bulk tangent changes.
    int KeyMove(int index, ZozTime time);
    bool KeyMoveOf(bool selectedOnly, ZozTime timeDelta, float valueDelta);
    bool KeyMoveValueTo(bool selectedOnly, float value);
    bool KeyScaleValue(bool selectedOnly, float factor);
    bool KeyScaleValueAndTangeant(bool selectedOnly, float factor);
    bool KeyScaleTangeant(bool selectedOnly, float factor);
    void KeyMultTangeant(int index, float factor);
    int KeyGetSelectionCount() const;
    void KeySelectAll();
    void KeyUnselectAll();
    void KeySetSelected(int index, bool selected);
    void KeyTangeantHide();
    void KeyTangeantSetInterpolation(bool selectedOnly, unsigned interpolation);
    void KeyTangeantSetMode(bool selectedOnly, unsigned tangentMode);

    // Candidates.
    bool CandidateSet(ZozTime time, double value);
    bool IsCandidate() const { return mCandidateTime != ZozTime(ZozTime::sInfinite); }
    double CandidateGet() const { return mCandidateValue; }
    double CandidateEvaluate(ZozTime time, int* hint = nullptr);
    bool CandidateKey(int* hint, unsigned interpolation, unsigned tangentMode, unsigned continuity, bool override,
                      ZozTime time, double tolerance);
    int KeyInsert(ZozTime time, int* hint = nullptr);

    // Range editing.
    void CopyFrom(KFCurve& source, bool withKeys = true);
    KFCurve* Copy(ZozTime start = ZozTime(ZozTime::sMinusInfinite), ZozTime stop = ZozTime(ZozTime::sInfinite));
    void CopyExternalPriKeyAndAttr(void** blocks, int count);
    bool Delete(int first, int last);
    bool Delete(ZozTime start, ZozTime stop, bool inclusive = false);
    void Replace(KFCurve* source, ZozTime start, ZozTime stop, bool exactSpan, bool holdWhenEmpty, ZozTime offset);
    void ReplaceForEulerXYZ(KFCurve* source, ZozTime start, ZozTime stop, float rangeOffset, float afterOffset,
                            bool mirrorRange, bool mirrorAfter, bool exactSpan, bool holdWhenEmpty, ZozTime offset);
    void ReplaceForQuaternion(KFCurve* source, ZozTime start, ZozTime stop, float startScale, float stopScale,
                              bool exactSpan, bool holdWhenEmpty, ZozTime offset);
    // What replacing the whole time line (no offset) with a copy of this curve leaves, once the copy's key
    // values were written into this curve's keys in place (KeySetValueInPlace): times, values and attribute
    // objects stay, the default value becomes formerFirstValue (the first key's value before the writes), the
    // storage is fitted to the keys and equal neighbouring attributes are shared as the replacement's closing
    // batch does; the events go out in one batch.
    void ReplaceKeyValuesInPlace(float formerFirstValue);

    // Analysis, locks and the storage check.
    bool IsLockedByLayer() const { return (mFlags & eLockedByLayer) != 0; }
    bool IsLockedByProperty() const { return (mFlags & eLockedByProperty) != 0; }
    void SetLockedByLayer(bool locked) { SetFlag(mFlags, eLockedByLayer, locked); }
    void SetLockedByProperty(bool locked) { SetFlag(mFlags, eLockedByProperty, locked); }
    void SetWasData(int wasData) { mWasData = wasData; }
    int GetWasData() const { return mWasData; }
    void KeyGetPeriods(ZozTime& average, ZozTime& minimum, ZozTime& maximum) const;
    bool NormalsSeemsToComeFromAPlot() const;
    int GuessWasData(ZozTime* start = nullptr, ZozTime* period = nullptr) const;
    int FindPeaks(int key, ZozTime& first, ZozTime& second);
    int FindPeaks(int key, float& firstValue, float& secondValue);
    int FindPeaks(int key, ZozTime& first, float& firstValue, ZozTime& second, float& secondValue);
    void ExtractKeysIndex(ZozArray<int>& indices, int first, int last, double minimum, double maximum) const;
    bool IsKeyInterpolationPureCubicAuto(int key);
    bool CheckCurve() const;

private:
    // The pool's default attribute is shared by every default key of the process: never changed in place.
    bool IsPoolDefault(const KPriFCurveKeyAttr* attr) const;
    int RelocateKey(int index, ZozTime time, float valueDelta);
    // Flags = (flags & keep) | set on the key's attribute in place, the pool's default attribute separated first.
    bool ChangeFlagsInPlace(int index, int keep, int set);
    // Room for count keys whether or not the curve is locked: the copy that follows writes them all.
    void EnsureStorage(int count);
    // The three range replacements differ only in what they do to the copied values.
    struct ReplaceValues;
    void ReplaceRange(KFCurve* source, ZozTime start, ZozTime stop, bool exactSpan, bool holdWhenEmpty, ZozTime offset,
                      const ReplaceValues& values);
    int FindPeakTimes(int key, ZozTime& first, ZozTime& second);

public:
    // Key format versions: below 4007 one key list record, from 4007 on parallel arrays.
    typedef int ZozStoreVersionID;
    // The key list of the older formats through any value stream; see kfcurvekeylist.h.
    void KeyListWrite(KFCurveKeyListWriter& writer, int version);
    // Reads up to count keys, growing with the keys actually read; the indices of unreadable keys go to bad.
    void KeyListRead(KFCurveKeyListReader& reader, int count, int version, ZozArray<int>& bad);
    // The tangent conventions of versions below 4000, converted after the keys are read.
    void ConvertPre4000();
    // Removes the given keys, the last first.
    void RemoveBadKeys(const ZozArray<int>& bad);

    // The array form: one entry per run of consecutive keys that share an attribute object, and its parts.
    int KeyAttrRunCount() const;
    // flags and counts get one element per run, words four (data 0, data 1, weights or bias, velocities).
    void KeyAttrRunsGet(uint32_t* flags, uint32_t* words, uint32_t* counts) const;
    // Builds the keys from the arrays of a file; a count below 0 or arrays that disagree are corrupted data,
    // reported by a false result, and whatever agrees is kept. values or doubleValues null when absent.
    bool KeyArraysSet(const int64_t* times, int timeCount, bool fromLegacy, const float* values,
                      const double* doubleValues, int valueCount, const uint32_t* flags, int flagCount,
                      const uint32_t* words, int wordCount, const uint32_t* counts, int countCount);
    // Keys left without an attribute by the array form.
    void KeyGetUnassigned(ZozArray<int>& bad) const;
    // The text comments of the array form, handed out whenever they reach 2049 characters and at the end.
    typedef void (*CommentSink)(void* context, const char* text);
    static void KeyAttrFlagsComment(const uint32_t* flags, int runs, CommentSink sink, void* context);
    static void KeyAttrDataComment(const uint32_t* flags, const uint32_t* words, int runs, CommentSink sink,
                                   void* context);
    // Storage in records, inside the record or block the caller opened: "Default", the keys as one key list
    // (versions below 4007) or as arrays, the extrapolation blocks and "Color". The ZozIO forms reach the record
    // stream through ZozCurveServices (kfcurvestream.h) and do nothing without it.
    bool ZozStore(ZozIO* io, bool onlyDefaults, bool writeColor, ZozStoreVersionID version);
    void ZozStorePriKeyAndAttrArrays(ZozIO* io, ZozStoreVersionID version);
    bool ZozRetrieve(ZozIO* io, bool onlyDefaults, bool readColor);
    bool ZozInternalRetrieve(ZozIO* io, bool onlyDefaults, bool readColor);
    void ZozRetrievePriKeyAndAttrArrays(ZozIO* io, int version);
    void ZozRetrievePrePostExtrapolation(ZozIO* io);
    bool ZozStore(KFCurveRecordStream& stream, bool onlyDefaults, bool writeColor, ZozStoreVersionID version);
    void ZozStorePriKeyAndAttrArrays(KFCurveRecordStream& stream, ZozStoreVersionID version);
    bool ZozRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool readColor);
    // Reads from the opened "Default" record on.
    bool ZozInternalRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool readColor);
    void ZozRetrievePriKeyAndAttrArrays(KFCurveRecordStream& stream, int version);
    void ZozRetrievePrePostExtrapolation(KFCurveRecordStream& stream);

    // Extrapolation letters: 'C' 'R' 'M' 'K' 'A' for 1 to 5 ('C' for 5 before version 4009), '0' otherwise.
    static char ExtrapolationLetter(int type, int version);
    static int ExtrapolationFromLetter(char letter);

private:
    // One walk over the keys for the array form: times (converted to the legacy unit when asked) and values of
    // count elements, and the runs; flags and counts need room for count elements, words for 4 x count.
    int KeyArraysGet(int64_t* times, float* values, bool toLegacy, uint32_t* flags, uint32_t* words,
                     uint32_t* counts) const;
    void KeyListReadOne(KFCurveKeyListReader& reader, int version, char firstType, char& previousLetter,
                        ZozArray<int>& bad);
    // The previous key's next-left data is about to change: it gets an attribute of its own first.
    KPriFCurveKeyAttr* OwnAttr(int index);
    // ==== end of the editing block ====
};

// Linear from the hint, so stepping through time costs a constant number of comparisons; inline since every
// evaluation starts here.
inline double KFCurve::KeyFind(ZozTime time, int* hint)
{
    int segment;
    return KeyFindSegment(time, hint ? hint : &mLastKeyIndex, segment);
}

inline double KFCurve::KeyFindSegment(ZozTime time, int* where, int& segment)
{
    int n = mKeyCount;
    if (n == 0) {
        segment = -1;
        return -1.0;
    }
    int i = *where;
    if (i < 0)
        i = 0;
    else if (i > n - 1)
        i = n - 1;
    ZozTime ti = Key(i).mTime;
    if (time < ti) {
        // Every key passed on the way down is later than time, so the interval found is never empty.
        ZozTime upper = ti;
        for (int d = i - 1; d >= 0; --d) {
            ZozTime td = Key(d).mTime;
            if (time >= td) {
                *where = d;
                segment = d;
                return d + TickRatio(td, time, upper);
            }
            upper = td;
        }
        *where = 0;
        segment = -1;
        return -0.5;
    }
    if (time == ti) {
        *where = i;
        segment = i;
        return i;
    }
    // Every key passed on the way up is earlier than time.
    ZozTime lower = ti;
    for (int next = i + 1; next < n; ++next) {
        ZozTime tn = Key(next).mTime;
        if (tn >= time) {
            *where = next;
            segment = next - 1;
            return (next - 1) + TickRatio(lower, time, tn);
        }
        lower = tn;
    }
    *where = n;
    segment = n;
    return n - 0.5;
}

// A new curve in memory from the allocation hooks; release with Destroy.
KFCurve* KFCurveCreate();

// The weighted-tangent time warp written for the reversed parameter: the Bezier 1, 1 - wL, wR, 0 at s, minus u.
float CubicWarp(float s, float u, float rightWeight, float leftWeight);
// Secant root of f between x1 and x2: at most 15 steps, stopping below a step of 1e-6.
float rtsec(float (*f)(float, float, float, float), float x1, float x2, float a, float b, float c);
// The forward parameter of a weighted segment at the time fraction u: the secant root of the warp
// Bezier 0, wR, 1 - wL, 1 minus u. Evaluation and the candidate split both solve through it.
float KFCurveSolveWeightedWarp(float u, float rightWeight, float leftWeight);

// Weight storage with the tangent kept: for index 2 (right) or 3 (next left) on data starting at data 0.
void TangentWeightAndAdjustTangent(EKFCurveDataIndex index, float weight, float* data);

// Tangent conversions between Bezier slopes, auto values and TCB parameters.
void KFCURVE_ComputeToLeftAndToRight(double& toLeft, double& toRight, KFCurve* curve, int key);
void KFCURVE_ComputeProgressiveClampedTangents(double& left, double& right, KFCurve* curve, int key);
void KFCURVE_ComputeLeftBezierFromAuto(double& bezier, double& autoValue, double& toLeft, double& toRight);
void KFCURVE_ComputeRightBezierFromAuto(double& bezier, double& autoValue, double& toLeft, double& toRight);
void KFCURVE_ComputeBezierFromAuto(double& leftBezier, double& rightBezier, double& leftAuto, double& rightAuto,
                                   double& toLeft, double& toRight);
void KFCURVE_ComputeLeftAutoFromBezier(double& autoValue, double& bezier, double& toLeft, double& toRight);
void KFCURVE_ComputeRightAutoFromBezier(double& autoValue, double& bezier, double& toLeft, double& toRight);
void KFCURVE_ComputeAutoFromBezier(double& leftAuto, double& rightAuto, double& leftBezier, double& rightBezier,
                                   double& toLeft, double& toRight);
void KFCURVE_ComputeBezierFromAutoForKey(double& leftBezier, double& rightBezier, double& leftAuto, double& rightAuto,
                                         KFCurve* curve, int key);
void KFCURVE_ComputeAutoFromBezierForKey(double& leftAuto, double& rightAuto, double& leftBezier, double& rightBezier,
                                         KFCurve* curve, int key);
void KFCURVE_ComputeLeftBezierFromAutoForKey(double& bezier, double& autoValue, KFCurve* curve, int key);
void KFCURVE_ComputeRightBezierFromAutoForKey(double& bezier, double& autoValue, KFCurve* curve, int key);
void KFCURVE_ComputeLeftAutoFromBezierForKey(double& autoValue, double& bezier, KFCurve* curve, int key);
void KFCURVE_ComputeRightAutoFromBezierForKey(double& autoValue, double& bezier, KFCurve* curve, int key);
void KFCURVE_ComputeTCBFromBezierForKey(double& tension, double& continuity, double& bias, double leftDerivative,
                                        double rightDerivative, KFCurve* curve, int key);

template <typename VISIT> void KFCurve::KeyVisit(int start, int count, VISIT&& visit) const
{
    if (start < 0)
        start = 0;
    if (count > mKeyCount - start)
        count = mKeyCount - start;
    const int lastBlock = count > 0 ? (start + count - 1) / sKeysPerBlock : -1;
    for (int done = 0; done < count;) {
        const int key = start + done;
        const int block = key / sKeysPerBlock;
        const int record = key % sKeysPerBlock;
        const int n = sKeysPerBlock - record < count - done ? sKeysPerBlock - record : count - done;
        const KPriFCurveKey* keys = mBlocks[block] + record;
        // Each block is a heap block of its own, and the stream of records stalls at block starts: while keys
        // share their attribute, the records of the block two ahead are asked for now. Keys of differing
        // interpolations read an attribute stream besides, which such requests only slow down.
        if (block + 2 <= lastBlock && keys[0].mAttr == keys[n - 1].mAttr) {
            const char* ahead = reinterpret_cast<const char*>(mBlocks[block + 2]);
            for (size_t offset = 0; offset < sizeof(KPriFCurveKey) * sKeysPerBlock; offset += 64)
                __builtin_prefetch(ahead + offset);
            __builtin_prefetch(ahead + sizeof(KPriFCurveKey) * sKeysPerBlock - 1);
        }
        for (int r = 0; r < n; ++r) {
            // Attributes are few and shared, so their flags stay in cache; a read beats a mispredicted test.
            const KPriFCurveKeyAttr* attr = keys[r].mAttr;
            visit(key + r, keys[r].mTime.Get(), keys[r].mValue, attr ? attr->mFlags : 0);
        }
        done += n;
    }
}

} // namespace zudavi
