// The keyed curve: key storage in blocks, shared attributes, events and callbacks.

#include "zudavi/animation/kfcurve.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <new>

namespace zudavi {

static_assert(sizeof(KPriFCurveKeyAttr) == 24, "six 32-bit words");

ZozTime gsTimeEpsilon = ZozTime(1411);

namespace {

constexpr unsigned kBlockBytes = 1024;

// Slots of a block table with room for count keys, in steps of 32; std::bad_alloc when the capacity that goes
// with it would not fit the 32-bit key count.
int64_t TableSteps(int count)
{
    int64_t steps = (int64_t(count) + KFCurve::sKeysPerTableStep - 1) / KFCurve::sKeysPerTableStep;
    if (steps * KFCurve::sKeysPerTableStep > INT_MAX)
        throw std::bad_alloc();
    return steps;
}

} // namespace

void KFCurve::CountTableBytes(int64_t delta)
{
    // As the key memory counter does: it wraps, being a statistic.
    smGlobalRecordingMemory = int(uint32_t(smGlobalRecordingMemory) + uint32_t(delta));
}

// ---- attribute words

namespace {

void SplitWord(float word, short halves[2])
{
    std::memcpy(halves, &word, sizeof(word));
}

float JoinWord(const short halves[2])
{
    float word;
    std::memcpy(&word, halves, sizeof(word));
    return word;
}

} // namespace

float KFCurvePackHalves(short right, short nextLeft)
{
    const short halves[2] = {right, nextLeft};
    return JoinWord(halves);
}

short KPriFCurveKeyAttr::GetWeight(int side) const
{
    short halves[2];
    SplitWord(mData[2], halves);
    return halves[side];
}

void KPriFCurveKeyAttr::SetWeight(int side, short weight)
{
    short halves[2];
    SplitWord(mData[2], halves);
    halves[side] = weight;
    mData[2] = JoinWord(halves);
}

short KPriFCurveKeyAttr::GetVelocity(int side) const
{
    short halves[2];
    SplitWord(mData[3], halves);
    return halves[side];
}

void KPriFCurveKeyAttr::SetVelocity(int side, short velocity)
{
    short halves[2];
    SplitWord(mData[3], halves);
    halves[side] = velocity;
    mData[3] = JoinWord(halves);
}

bool KPriFCurveKeyAttr::IsEqual(const KPriFCurveKeyAttr& other) const
{
    return mFlags == other.mFlags && mData[0] == other.mData[0] && mData[1] == other.mData[1] &&
           mData[2] == other.mData[2] && mData[3] == other.mData[3];
}

void KPriFCurveKeyAttr::SetInterpolation(int interpolation)
{
    interpolation &= KFCURVE_INTERPOLATION_ALL;
    bool becomesCubic = interpolation == KFCURVE_INTERPOLATION_CUBIC &&
                        (mFlags & KFCURVE_INTERPOLATION_ALL) != KFCURVE_INTERPOLATION_CUBIC;
    mFlags = (mFlags & ~KFCURVE_INTERPOLATION_ALL) | interpolation;
    if (!becomesCubic)
        return;
    SetWeight(0, kKFCurveDefaultWeight);
    SetWeight(1, kKFCurveDefaultWeight);
    mData[3] = KFCurvePackHalves(0, 0);
    mFlags &= ~(KFCURVE_WEIGHTED_ALL | KFCURVE_VELOCITY_ALL);
}

KPriFCurveKeyAttr KFCurveKey::GetAttr() const
{
    KPriFCurveKeyAttr attr{};
    attr.mFlags = mFlags;
    std::memcpy(attr.mData, mData, sizeof(mData));
    return attr;
}

void KFCurveKey::SetAttr(const KPriFCurveKeyAttr& attr)
{
    mFlags = attr.mFlags;
    std::memcpy(mData, attr.mData, sizeof(mData));
}

// ---- creation

KFCurve* KFCurveCreate()
{
    ZozBlockGuard block(sizeof(KFCurve));
    KFCurve* curve = new (block.Get()) KFCurve();
    block.Release();
    return curve;
}

KFCurve* KFCurve::CreateIn(void* room)
{
    KFCurve* curve = new (room) KFCurve();
    curve->mInPlace = true;
    return curve;
}

KFCurve::KFCurve()
{
    gsTimeEpsilon = ZozTime(1411);
}

KFCurve::~KFCurve()
{
    KeyClear();
    mFlags |= eCallbacksLive;
    // With nobody to tell, the announcement would only move the update id and clear the record.
    if (mCallbackFunctions.GetCount() == 0)
        ++mUpdateId;
    else
        CallbackAddEvent(KFCURVEEVENT_DESTROY, -1);
    mEvent.Clear();
    mCallbackFunctions.Clear();
    mCallbackObjects.Clear();
}

void KFCurve::Destroy(int)
{
    const bool inPlace = mInPlace;
    this->~KFCurve();
    if (!inPlace)
        ZozFree(this);
}

// ---- small accessors

void KFCurve::SetColor(const float* color)
{
    if (!color)
        return;
    mColor[0] = color[0];
    mColor[1] = color[1];
    mColor[2] = color[2];
}

void KFCurve::SetValue(float value)
{
    mValue = value;
    CallbackAddEvent(KFCURVEEVENT_VALUE, -1);
}

void KFCurve::KeySetOptimizeEnable(bool enable)
{
    SetFlag(mFlags, eOptimizeEnabled, enable);
}

void KFCurve::KeySetOptimizeThreshold(int threshold)
{
    mOptimizationThreshold = threshold < 2 ? 2 : threshold;
}

KFCurveKey KFCurve::KeyGet(int index) const
{
    assert(index >= 0 && index < mKeyCapacity);
    const KPriFCurveKey& record = Key(index);
    KFCurveKey key(record.mTime, record.mValue);
    if (record.mAttr)
        key.SetAttr(*record.mAttr);
    else
        key.SetAttr(KPriFCurveKeyAttr{});
    return key;
}

void KFCurve::CandidateClear()
{
    mCandidateTime = ZozTime(ZozTime::sInfinite);
    mCandidateValue = 0.0f;
}

void KFCurve::SetFlag(int& flags, int mask, bool on)
{
    if (on)
        flags |= mask;
    else
        flags &= ~mask;
}

double KFCurve::WideSecondsBetween(ZozTime from, ZozTime to)
{
    // Far-apart extreme times: the difference in double, never a wrapped one.
    return (double(to.Get()) - double(from.Get())) / double(ZozTime::sTicksPerSecond);
}

double KFCurve::WideTickRatio(ZozTime from, ZozTime at, ZozTime to)
{
    return (double(at.Get()) - double(from.Get())) / (double(to.Get()) - double(from.Get()));
}

// ---- attributes

KPriFCurveKeyAttr* KFCurve::DefaultAttr()
{
    assert(smGlobalKeyAttrMemoryPool && "no curve works before the first manager");
    return smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
}

KPriFCurveKeyAttr* KFCurve::NewAttr()
{
    if (smGlobalKeyAttrMemoryPool)
        return smGlobalKeyAttrMemoryPool->Allocate();
    auto* attr = static_cast<KPriFCurveKeyAttr*>(ZozSlabTake(sizeof(KPriFCurveKeyAttr)));
    std::memset(attr, 0, sizeof(KPriFCurveKeyAttr));
    return attr;
}

void KFCurve::ReleaseAttr(KPriFCurveKeyAttr* attr)
{
    if (!attr || --attr->mRefCount > 0)
        return;
    if (smGlobalKeyAttrMemoryPool)
        smGlobalKeyAttrMemoryPool->Free(attr);
    else
        ZozSlabGive(attr);
}

void KFCurve::KeyAttrSeparate(int index)
{
    RoomAt(index);
    KPriFCurveKey& key = Key(index);
    if (!key.mAttr) {
        key.mAttr = NewAttr();
        key.mAttr->mRefCount = 1;
        return;
    }
    if (key.mAttr->mRefCount < 2)
        return;
    KPriFCurveKeyAttr* copy = NewAttr();
    copy->mFlags = key.mAttr->mFlags;
    std::memcpy(copy->mData, key.mAttr->mData, sizeof(copy->mData));
    copy->mRefCount = 1;
    --key.mAttr->mRefCount;
    key.mAttr = copy;
}

void KFCurve::KeyAttrSet(int index, const KPriFCurveKeyAttr& attr)
{
    if (!HasRoomFor(index))
        return;
    RoomAt(index);
    const KPriFCurveKeyAttr* current = Key(index).mAttr;
    if (current == &attr || (current && current->IsEqual(attr)))
        return;
    SetAttrContent(index, attr);
    if (index < mKeyCount)
        CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY, index);
    else
        GrowTo(index);
}

void KFCurve::KeyAttrShrink(int start, int stop)
{
    if (start < 0)
        start = 0;
    if (stop > mKeyCount - 2)
        stop = mKeyCount - 2;
    if (start > stop)
        return;
    KPriFCurveKeyAttr* fallback = smGlobalKeyAttrMemoryPool ? DefaultAttr() : nullptr;
    // Key i and key i + 1 walked through the blocks together.
    KPriFCurveKey* key = &Key(start);
    int slot = start % sKeysPerBlock;
    int block = start / sKeysPerBlock;
    for (int i = start; i <= stop; ++i) {
        KPriFCurveKey* next = slot + 1 < sKeysPerBlock ? key + 1 : mBlocks[block + 1];
        KPriFCurveKeyAttr* a = key->mAttr;
        KPriFCurveKeyAttr* b = next->mAttr;
        if (!(a == b || !a || !b || b == fallback)) {
            if (a->IsEqual(*b)) {
                ReleaseAttr(b);
                next->mAttr = a;
                ++a->mRefCount;
            } else if (fallback && b->IsEqual(*fallback)) {
                ReleaseAttr(b);
                next->mAttr = fallback;
                ++fallback->mRefCount;
            }
        }
        key = next;
        if (++slot == sKeysPerBlock) {
            slot = 0;
            ++block;
        }
    }
}

namespace {

// Visits keys start .. start + count - 1 as runs of records within one block: visit(records, first, n) for the
// run of n records beginning with key start + first. One pass over each block's records instead of an index per
// key.
template <typename KEY, typename VISIT>
void KFCurveRuns(KEY* const* blocks, int keysPerBlock, int start, int count, VISIT visit)
{
    for (int done = 0; done < count;) {
        const int key = start + done;
        const int record = key % keysPerBlock;
        const int n = keysPerBlock - record < count - done ? keysPerBlock - record : count - done;
        visit(blocks[key / keysPerBlock] + record, done, n);
        done += n;
    }
}

// The field of keys start .. start + count - 1, into out.
template <typename T, typename KEY, typename FIELD>
void KFCurveGather(T* out, KEY* const* blocks, int keysPerBlock, int start, int count, FIELD field)
{
    KFCurveRuns(blocks, keysPerBlock, start, count, [out, field](const KEY* keys, int first, int n) {
        for (int r = 0; r < n; ++r)
            out[first + r] = field(keys[r]);
    });
}

// A key's time (ticks) and value, for the gathers.
constexpr auto kKFCurveKeyTime = [](const auto& key) { return key.mTime.Get(); };
constexpr auto kKFCurveKeyValue = [](const auto& key) { return key.mValue; };

} // namespace

void KFCurve::KeyGetTimes(int64_t* times, int count) const
{
    if (times)
        KeyGetTimes(times, 0, count < mKeyCount ? count : mKeyCount);
}

void KFCurve::KeyGetValues(float* values, int count) const
{
    if (values)
        KeyGetValues(values, 0, count < mKeyCount ? count : mKeyCount);
}

void KFCurve::KeyGetTimes(int64_t* times, int start, int count) const
{
    KFCurveGather(times, mBlocks, sKeysPerBlock, start, count, kKFCurveKeyTime);
}

void KFCurve::KeyGetValues(float* values, int start, int count) const
{
    KFCurveGather(values, mBlocks, sKeysPerBlock, start, count, kKFCurveKeyValue);
}

void KFCurve::KeySetValuesInPlace(const float* values, int start, int count)
{
    KFCurveRuns(mBlocks, sKeysPerBlock, start, count, [values](KPriFCurveKey* keys, int first, int n) {
        for (int r = 0; r < n; ++r)
            keys[r].mValue = values[first + r];
    });
}

bool KFCurve::KeyTimesAre(const int64_t* times, int count) const
{
    if (!times || count != mKeyCount)
        return false;
    for (int b = 0; b * sKeysPerBlock < count; ++b) {
        const KPriFCurveKey* block = mBlocks[b];
        const int records = count - b * sKeysPerBlock < sKeysPerBlock ? count - b * sKeysPerBlock : sKeysPerBlock;
        const int64_t* expected = times + b * sKeysPerBlock;
        for (int r = 0; r < records; ++r)
            if (block[r].mTime.Get() != expected[r])
                return false;
    }
    return true;
}

void KFCurve::KeySetValuesAndAttributes(const float* values, int count, AttributeFor attributeFor, const void* context)
{
    if (!values || !attributeFor || count > mKeyCount)
        return;
    int lastFlags = 0;
    KPriFCurveKeyAttr attr{};
    bool haveAttr = false;
    // An attribute object found equal stays so for every key sharing it: none of them is changed.
    const KPriFCurveKeyAttr* lastEqual = nullptr;
    for (int b = 0; b * sKeysPerBlock < count; ++b) {
        KPriFCurveKey* block = mBlocks[b];
        const int records = count - b * sKeysPerBlock < sKeysPerBlock ? count - b * sKeysPerBlock : sKeysPerBlock;
        for (int r = 0; r < records; ++r) {
            KPriFCurveKey& key = block[r];
            const int index = b * sKeysPerBlock + r;
            key.mValue = values[index];
            const KPriFCurveKeyAttr* current = key.mAttr;
            if (current && current == lastEqual)
                continue;
            const int flags = current ? current->mFlags : 0;
            if (!haveAttr || flags != lastFlags) {
                attr = attributeFor(flags, context);
                lastFlags = flags;
                haveAttr = true;
                lastEqual = nullptr;
            }
            if (current && current->IsEqual(attr)) {
                lastEqual = current;
                continue;
            }
            KeyAttrSet(index, attr);
        }
    }
}

// ---- storage

void KFCurve::ResizeKeyBuffer(int count, bool reset)
{
    if (IsLocked())
        return;
    InitBuffers(count, reset);
}

void KFCurve::ReleaseTable(int64_t slots)
{
    const unsigned bytes = unsigned(size_t(slots) * sizeof(KPriFCurveKey*));
    if (mTableInBlock) {
        // Block 0 gets its free bytes back zeroed, as fresh storage has them.
        CountTableBytes(-int64_t(bytes));
        mBlocks[0] = nullptr;
        mBlocks[1] = nullptr;
        mTableInBlock = false;
        return;
    }
    WatchFree(mBlocks, bytes);
}

void KFCurve::MoveTableOut()
{
    // Counted when block 0 took the table, so the heap table is not counted again.
    auto** table = static_cast<KPriFCurveKey**>(ZozCalloc(size_t(sBlockTableStep), sizeof(KPriFCurveKey*)));
    table[0] = mBlocks[0];
    mBlocks[0] = nullptr;
    mBlocks[1] = nullptr;
    mBlocks = table;
    mTableInBlock = false;
}

const KFCurve::KPriFCurveKey KFCurve::smNoKey{};

void KFCurve::GrowSmallBlock()
{
    // The small block was counted as a full one, out of the queue: the full one takes that over uncounted.
    KPriFCurveKey* small = mBlocks[0];
    auto* full = static_cast<KPriFCurveKey*>(ZozCalloc(1, kBlockBytes));
    std::memcpy(static_cast<void*>(full), small, sizeof(KPriFCurveKey) * sSmallBlockRecords);
    if (mTableInBlock) {
        mBlocks = reinterpret_cast<KPriFCurveKey**>(reinterpret_cast<char*>(full) + sTableInBlockOffset);
        mBlocks[1] = nullptr;
    }
    mBlocks[0] = full;
    mSmallBlock = false;
}

void KFCurve::FreeFirstBlock(KPriFCurveKey* block)
{
    if (mSmallBlock) {
        // The curve's own small block: only the counts give it back.
        mSmallBlock = false;
        WatchReturnSmall();
        return;
    }
    WatchFree(block, kBlockBytes);
}

void KFCurve::InitBuffers(int count, bool reset)
{
    if (mKeyCapacity < count) {
        int64_t steps = TableSteps(count);
        int64_t slots = steps * sBlockTableStep;
        const unsigned bytes = unsigned(slots * sizeof(KPriFCurveKey*));
        if (!mBlocks && count <= sKeysPerBlock) {
            // One step, one block: the table goes into the block's free bytes, counted as the heap table would
            // be. A few keys take a small block unless the queue has a free one to give.
            assert(steps == 1 && mLastBlockIndex == -1);
            KPriFCurveKey* block = nullptr;
            size_t offset = sTableInBlockOffset;
            if (count <= sSmallBlockRecords && WatchTakeSmall()) {
                std::memset(mSmallKeys, 0, sizeof(mSmallKeys));
                block = reinterpret_cast<KPriFCurveKey*>(mSmallKeys);
                offset = sSmallTableOffset;
            } else {
                block = static_cast<KPriFCurveKey*>(WatchMalloc(kBlockBytes));
            }
            CountTableBytes(int64_t(bytes));
            mSmallBlock = offset == sSmallTableOffset;
            mBlocks = reinterpret_cast<KPriFCurveKey**>(reinterpret_cast<char*>(block) + offset);
            mBlocks[0] = block;
            mBlocks[1] = nullptr;
            mTableInBlock = true;
            mLastBlockIndex = 0;
        } else {
            auto** table = static_cast<KPriFCurveKey**>(WatchMalloc(bytes));
            int oldSlots = SlotCount();
            if (mBlocks) {
                // A table held in block 0 has one slot; the rest of its step is empty.
                const int copied = mTableInBlock ? 1 : oldSlots;
                std::memcpy(table, mBlocks, size_t(copied) * sizeof(KPriFCurveKey*));
                ReleaseTable(oldSlots);
            }
            mBlocks = table;
        }
        mKeyCapacity = int(steps * sKeysPerTableStep);
    }
    if (mBlocks && count > 0) {
        int lastNeeded = (count - 1) / sKeysPerBlock;
        if (mSmallBlock && count > sSmallBlockRecords)
            GrowSmallBlock();
        if (lastNeeded > 0 && mLastBlockIndex < lastNeeded && mTableInBlock)
            MoveTableOut();
        while (mLastBlockIndex < lastNeeded) {
            mBlocks[mLastBlockIndex + 1] = static_cast<KPriFCurveKey*>(WatchMalloc(kBlockBytes));
            ++mLastBlockIndex;
        }
    }
    if (reset) {
        for (int i = 0; i < mKeyCount; ++i) {
            ReleaseAttr(Key(i).mAttr);
            Key(i).mAttr = nullptr;
        }
        mKeyCount = 0;
    }
    CandidateClear();
}

void KFCurve::FreeStorage()
{
    if (!mBlocks)
        return;
    // Blocks are held from slot 0 up to the last block index and every slot past it is empty, so the rest of the
    // table (most of it on a curve of a few keys) is not read: at teardown it is no longer in any cache.
    int slots = SlotCount();
    const int held = mLastBlockIndex < slots ? mLastBlockIndex + 1 : slots;
    if (mTableInBlock) {
        // The table goes with its block. A small block is the curve's own, and its table slot is not read.
        KPriFCurveKey* block = mSmallBlock ? nullptr : mBlocks[0];
        CountTableBytes(-int64_t(size_t(slots) * sizeof(KPriFCurveKey*)));
        mTableInBlock = false;
        FreeFirstBlock(block);
    } else {
        for (int b = 0; b < held; ++b) {
            if (!mBlocks[b])
                continue;
            if (b == 0)
                FreeFirstBlock(mBlocks[b]);
            else
                WatchFree(mBlocks[b], kBlockBytes);
        }
        WatchFree(mBlocks, unsigned(size_t(slots) * sizeof(KPriFCurveKey*)));
    }
    mBlocks = nullptr;
    mKeyCapacity = 0;
    mLastBlockIndex = -1;
}

void KFCurve::KeyShrink()
{
    if (mKeyCount > 0) {
        int lastNeeded = (mKeyCount - 1) / sKeysPerBlock;
        int b = lastNeeded + 1;
        while (b <= mLastBlockIndex && mBlocks[b]) {
            WatchFree(mBlocks[b], kBlockBytes);
            mBlocks[b] = nullptr;
            ++b;
        }
        mLastBlockIndex = lastNeeded;
        if (mKeyCount / sKeysPerTableStep + 1 < mKeyCapacity / sKeysPerTableStep) {
            int64_t steps = TableSteps(mKeyCount);
            int64_t slots = steps * sBlockTableStep;
            auto** table = static_cast<KPriFCurveKey**>(WatchMalloc(unsigned(slots * sizeof(KPriFCurveKey*))));
            std::memcpy(table, mBlocks, size_t(mLastBlockIndex + 1) * sizeof(KPriFCurveKey*));
            ReleaseTable(SlotCount());
            mBlocks = table;
            mKeyCapacity = int(steps * sKeysPerTableStep);
        }
    } else if (mKeyCapacity > 0) {
        FreeStorage();
    }
    if (mKeyCount > 1)
        KeyAttrShrink(0, mKeyCount - 2);
}

// ---- notification

void KFCurve::Dispatch()
{
    // A callback may register or unregister: the arrays are read afresh each step.
    for (int i = 0; i < mCallbackFunctions.GetCount(); ++i) {
        auto callback = reinterpret_cast<KFCurveCallback>(mCallbackFunctions[i]);
        void* object = reinterpret_cast<void*>(mCallbackObjects[i]);
        callback(this, &mEvent, object);
    }
    mEvent.Clear();
}

void KFCurve::CallbackAddEvent(int bits, int keyIndex)
{
    mEvent.mEventType |= bits;
    ++mEvent.mEventCount;
    if (keyIndex < mEvent.mKeyIndexStart || mEvent.mKeyIndexStart == -1)
        mEvent.mKeyIndexStart = keyIndex;
    if (keyIndex > mEvent.mKeyIndexStop)
        mEvent.mKeyIndexStop = keyIndex;
    mUpdateId += (bits & KFCURVEEVENT_DISPLAY) ? 0x10000u : 1u;
    if (mFlags & eCallbacksLive)
        Dispatch();
}

void KFCurve::SetExtrapolationsWithEvents(int preType, int preCount, int postType, int postCount)
{
    constexpr int event = KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY;
    if ((mFlags & eCallbacksLive) && mCallbackFunctions.GetCount() == 0) {
        // Each event would be dispatched at once to nobody, which leaves the record clear: only the update id
        // keeps a trace of the four.
        mPreExtrapolation = preType;
        mPreExtrapolationCount = preCount;
        mPostExtrapolation = postType;
        mPostExtrapolationCount = postCount;
        mEvent.Clear();
        mUpdateId += 4u;
        return;
    }
    // A listener may read the fields: it sees each one written before its event.
    mPreExtrapolation = preType;
    CallbackAddEvent(event, -1);
    mPreExtrapolationCount = preCount;
    CallbackAddEvent(event, -1);
    mPostExtrapolation = postType;
    CallbackAddEvent(event, -1);
    mPostExtrapolationCount = postCount;
    CallbackAddEvent(event, -1);
}

void KFCurve::SetExtrapolationsUnheard(int preType, int preCount, int postType, int postCount, int syncs)
{
    assert(EventsUnheard());
    mPreExtrapolation = preType;
    mPreExtrapolationCount = preCount;
    mPostExtrapolation = postType;
    mPostExtrapolationCount = postCount;
    mEvent.Clear();
    mUpdateId += 4u * unsigned(syncs);
}

void KFCurve::KeyModifyBegin()
{
    ++mModificationDepth;
    mFlags &= ~eCallbacksLive;
}

void KFCurve::KeyModifyEnd()
{
    // An unbalanced end closes the batch rather than leaving the depth below zero for good.
    if (mModificationDepth > 0)
        --mModificationDepth;
    if (mModificationDepth != 0)
        return;
    if ((mFlags & 0xE) == eOptimizeEnabled && mEvent.mEventCount != 0 && mKeyCount > mOptimizationThreshold &&
        (mEvent.mEventType & (KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEYATTR)))
        KeyAttrShrink(mEvent.mKeyIndexStart - 1, mEvent.mKeyIndexStop);
    mCandidateTime = ZozTime(ZozTime::sInfinite);
    if (mFlags & eCallbacksLive)
        return;
    if (mEvent.mEventCount > 0)
        Dispatch();
    mFlags |= eCallbacksLive;
}

void KFCurve::CallbackEnable(bool enable)
{
    bool live = (mFlags & eCallbacksLive) != 0;
    if (live == enable)
        return;
    if (!enable) {
        mFlags &= ~eCallbacksLive;
        return;
    }
    if (mEvent.mEventCount > 0)
        Dispatch();
    mFlags |= eCallbacksLive;
}

void KFCurve::CallbackClear()
{
    mEvent.Clear();
}

void KFCurve::CallbackRegister(KFCurveCallback callback, void* object)
{
    // Room in both arrays first, so a failure cannot leave them out of step.
    if (!mCallbackFunctions.MakeRoomForOne() || !mCallbackObjects.MakeRoomForOne())
        throw std::bad_alloc();
    mCallbackFunctions.Add(reinterpret_cast<uint64_t>(callback));
    mCallbackObjects.Add(reinterpret_cast<uint64_t>(object));
}

void KFCurve::CallbackUnregister(KFCurveCallback callback, void* object)
{
    auto function = reinterpret_cast<uint64_t>(callback);
    auto data = reinterpret_cast<uint64_t>(object);
    for (int i = mCallbackFunctions.GetCount() - 1; i >= 0; --i) {
        if (mCallbackFunctions[i] == function && mCallbackObjects[i] == data) {
            mCallbackFunctions.RemoveAt(i);
            mCallbackObjects.RemoveAt(i);
            return;
        }
    }
}

} // namespace zudavi
