// Finding, adding, replacing and removing keys; inserting the keys of another curve.

#include "zudavi/animation/kfcurve.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace zudavi {

namespace {

// Edits the key list of a curve, held in fixed-size blocks: adding opens a gap, removing closes
// one, so keys stay packed and in time order. Attributes are shared by reference count, so a
// record that moves takes its reference along, while a key that starts to share a record must add
// one. The adding methods make room first, then find the slot, shift, write the record and report
// the change. Insert builds on them to merge a whole curve, and has to mend tangents because a
// key's left tangent is stored with the key before it.
constexpr size_t kRecord = 24;

} // namespace

// Works from the last block down, since each block must hand its last record to the block above
// before its own records move over it. With blocks of 4, 6 keys and index 1, block 1 moves keys 4
// and 5 up and takes in key 3, then block 0 moves keys 1 and 2. The caller raises mKeyCount.
void KFCurve::ShiftUp(int index)
{
    // Opens a gap at index; room for one more key exists.
    int last = mKeyCount;
    int lastBlock = last / sKeysPerBlock;
    int firstBlock = index / sKeysPerBlock;
    assert(lastBlock <= mLastBlockIndex);
    for (int b = lastBlock; b > firstBlock; --b) {
        KPriFCurveKey* block = mBlocks[b];
        int top = b == lastBlock ? last % sKeysPerBlock : sKeysPerBlock - 1;
        // The length counts kRecord bytes while the pointers step by whole KPriFCurveKey records,
        // so the two sizes must agree.
        std::memmove(static_cast<void*>(block + 1), block, size_t(top) * kRecord);
        block[0] = mBlocks[b - 1][sKeysPerBlock - 1];
    }
    KPriFCurveKey* block = mBlocks[firstBlock];
    int slot = index % sKeysPerBlock;
    int top = firstBlock == lastBlock ? last % sKeysPerBlock : sKeysPerBlock - 1;
    std::memmove(static_cast<void*>(block + slot + 1), block + slot, size_t(top - slot) * kRecord);
}

// Runs upwards, each block taking the first record of the next one before that block moves. With
// blocks of 4, 6 keys and index 1, keys 2 and 3 move down, key 4 crosses into slot 3 and key 5
// goes to slot 4. No reference is dropped here, so the caller must save the attribute pointer of
// the overwritten record first.
void KFCurve::ShiftDown(int index)
{
    // Closes the record at index; the former last record stays as it was.
    int last = mKeyCount - 1;
    int lastBlock = last / sKeysPerBlock;
    int b = index / sKeysPerBlock;
    int slot = index % sKeysPerBlock;
    for (; b <= lastBlock; ++b, slot = 0) {
        KPriFCurveKey* block = mBlocks[b];
        int top = b == lastBlock ? last % sKeysPerBlock : sKeysPerBlock - 1;
        std::memmove(static_cast<void*>(block + slot), block + slot + 1, size_t(top - slot) * kRecord);
        if (b < lastBlock)
            block[sKeysPerBlock - 1] = mBlocks[b + 1][0];
    }
}

bool KFCurve::HasRoomFor(int index) const
{
    // Capacity alone is not enough: the index must also fall in a block that the table reaches.
    return index >= 0 && index < mKeyCapacity && index / sKeysPerBlock <= mLastBlockIndex;
}

// Changes one key's attributes without touching the keys that share them. A record with a single
// user is overwritten in place; a shared or absent one is first replaced by a new record. If three
// keys share a record and one changes, the old record drops to 2 and the new one has a count of 1.
void KFCurve::SetAttrContent(int index, const KPriFCurveKeyAttr& attr)
{
    KPriFCurveKey& key = Key(index);
    if (key.mAttr == &attr || (key.mAttr && key.mAttr->IsEqual(attr)))
        return;
    if (!key.mAttr || key.mAttr->mRefCount >= 2) {
        KPriFCurveKeyAttr* fresh = NewAttr();
        if (key.mAttr)
            --key.mAttr->mRefCount;
        key.mAttr = fresh;
    }
    key.mAttr->mFlags = attr.mFlags;
    std::memcpy(key.mAttr->mData, attr.mData, sizeof(attr.mData));
    key.mAttr->mRefCount = 1;
}

// A whole number from KeyFind counts as a hit on that key and rewrites it; a fraction is a place
// between keys and is rounded up. So 2.4 inserts at 3 and moves the old key 3 to 4.
int KFCurve::KeyAdd(ZozTime time, KFCurveKey& key, int* hint)
{
    InitBuffers(mKeyCount + 1, false);
    int k = 0;
    if (mKeyCount > 0) {
        double f = KeyFind(time, hint);
        k = int(std::ceil(f));
        if (f == std::floor(f)) {
            // A time that reaches either neighbour's would break the time order, so nothing is
            // written.
            if ((k > 0 && time <= Key(k - 1).mTime) || (k < mKeyCount - 1 && time >= Key(k + 1).mTime))
                return k;
            Key(k).mTime = time;
            Key(k).mValue = key.mValue;
            KeyAttrSet(k, key.GetAttr());
            return k;
        }
        if (k < mKeyCount)
            ShiftUp(k);
    }
    ++mKeyCount;
    KPriFCurveKey& record = Key(k);
    record.mTime = time;
    record.mValue = key.mValue;
    // After ShiftUp the gap still holds the moved key's attribute pointer. It is cleared without a
    // release, because that reference went with the moved record; left in place, SetAttrContent
    // could overwrite the moved key's attributes.
    record.mAttr = nullptr;
    SetAttrContent(k, key.GetAttr());
    if (hint)
        *hint = k;
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, k);
    return k;
}

int KFCurve::KeyAdd(ZozTime time, KFCurve* source, int sourceIndex, int* hint)
{
    // Read the source first: it may be this curve, whose records are about to move.
    float value = source->Key(sourceIndex).mValue;
    KPriFCurveKeyAttr* attr = source->Key(sourceIndex).mAttr;
    InitBuffers(mKeyCount + 1, false);
    int k = 0;
    if (mKeyCount > 0) {
        double f = KeyFind(time, hint);
        k = int(std::ceil(f));
        if (f == std::floor(f)) {
            KPriFCurveKey& record = Key(k);
            record.mTime = time;
            record.mValue = value;
            // Counted up before the release: if the key already holds this very record, releasing
            // first could free it.
            if (attr)
                ++attr->mRefCount;
            ReleaseAttr(record.mAttr);
            record.mAttr = attr;
            return k;
        }
        if (k < mKeyCount)
            ShiftUp(k);
    }
    ++mKeyCount;
    KPriFCurveKey& record = Key(k);
    record.mTime = time;
    record.mValue = value;
    record.mAttr = attr;
    if (attr)
        ++attr->mRefCount;
    if (hint)
        *hint = k;
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, k);
    return k;
}

int KFCurve::KeyAdd(ZozTime time, int* hint)
{
    // Cleared before Evaluate, whose result becomes the new key's value, so that no candidate can
    // end up stored in a key.
    CandidateClear();
    KFCurveKey key(time, Evaluate(time, hint));
    return KeyAdd(time, key, hint);
}

int KFCurve::KeyAppend(ZozTime time, KFCurve* source, int sourceIndex)
{
    // Only an earlier time is refused, with nothing changed: after a key at 10, a time of 10 is
    // accepted and 9 gives -1.
    if (mKeyCount > 0 && time < Key(mKeyCount - 1).mTime)
        return -1;
    float value = source->Key(sourceIndex).mValue;
    KPriFCurveKeyAttr* attr = source->Key(sourceIndex).mAttr;
    InitBuffers(mKeyCount + 1, false);
    int index = mKeyCount;
    KPriFCurveKey& record = Key(index);
    record.mTime = time;
    record.mValue = value;
    record.mAttr = attr;
    if (attr)
        ++attr->mRefCount;
    ++mKeyCount;
    CandidateClear();
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, index);
    return index;
}

int KFCurve::KeyAppendFast(ZozTime time, float value)
{
    int index = mKeyCount;
    if (index > 0 && time < Key(index - 1).mTime)
        return -1;
    // Buffers are set up only when the slot lies beyond the capacity or the block table, which
    // keeps long runs of appends cheap.
    if (index >= mKeyCapacity || index / sKeysPerBlock > mLastBlockIndex)
        InitBuffers(index + 1, false);
    RoomAt(index);
    KPriFCurveKeyAttr* attr = DefaultAttr();
    KPriFCurveKey& record = Key(index);
    record.mTime = time;
    record.mValue = value;
    record.mAttr = attr;
    ++attr->mRefCount;
    ++mKeyCount;
    CandidateClear();
    // No event is raised on this path; the update id alone shows that the curve changed.
    ++mUpdateId;
    return index;
}

bool KFCurve::KeySet(int index, KFCurveKey& key)
{
    if (!HasRoomFor(index))
        return false;
    RoomAt(index);
    ZozTime time = key.mTime;
    // A neighbour is compared only if it is a real key, and its time must differ. With 3 keys,
    // index 3 is checked against key 2 alone and index 5 against none.
    if (!((index <= 0 || index > mKeyCount || Key(index - 1).mTime < time) &&
          (index >= mKeyCount - 1 || time < Key(index + 1).mTime)))
        return false;
    Key(index).mTime = time;
    Key(index).mValue = key.mValue;
    KeyAttrSet(index, key.GetAttr());
    return true;
}

bool KFCurve::KeySet(int index, KFCurve* source, int sourceIndex)
{
    if (!HasRoomFor(index))
        return false;
    RoomAt(index);
    // Copied by value, since source may be this curve and the record written below may be the one
    // read here.
    const KPriFCurveKey from = source->Key(sourceIndex);
    if (!((index <= 0 || index > mKeyCount || Key(index - 1).mTime < from.mTime) &&
          (index >= mKeyCount - 1 || from.mTime < Key(index + 1).mTime)))
        return false;
    KPriFCurveKey& record = Key(index);
    record.mTime = from.mTime;
    record.mValue = from.mValue;
    if (from.mAttr)
        ++from.mAttr->mRefCount;
    ReleaseAttr(record.mAttr);
    record.mAttr = from.mAttr;
    if (index < mKeyCount) {
        CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY, index);
        return true;
    }
    GrowTo(index);
    return true;
}

// Expects the record at index to be written already. With 3 keys and index 5, slots 3 and 4 take
// the default attribute, the count becomes 6 and events name 3 and 5. Without a gap both events
// name the same key.
void KFCurve::GrowTo(int index)
{
    // The curve grows to the key; the gap keys share the default attribute.
    int former = mKeyCount;
    mKeyCount = index + 1;
    if (former < index) {
        KPriFCurveKeyAttr* fallback = DefaultAttr();
        for (int i = former; i < index; ++i) {
            ReleaseAttr(Key(i).mAttr);
            Key(i).mAttr = fallback;
            ++fallback->mRefCount;
        }
    }
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, former);
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, index);
}

bool KFCurve::KeyRemove(int index)
{
    if (index < 0 || index >= mKeyCount)
        return false;
    KeyModifyBegin();
    if (mKeyCount == 1)
        SetValue(Key(0).mValue);
    // The shift overwrites this record, so its pointer is kept here and released once the list is
    // whole again.
    KPriFCurveKeyAttr* removed = Key(index).mAttr;
    // The next key's left tangent depends on the key being removed, so it is read at index + 1
    // before the shift and written back at index, where that key lands. The last key has no
    // follower to protect.
    bool captured = removed && index < mKeyCount - 1;
    KFCurveTangeantInfo info;
    if (captured)
        info = KeyGetLeftDerivativeInfo(index + 1);
    ShiftDown(index);
    // The stale copy at the end goes before the tangent is restored, so no derivative sees a key twice.
    int last = mKeyCount - 1;
    // This also clears the attribute pointer. KeySet and GrowTo release whatever a slot past the
    // end holds, so a leftover pointer would be released once too often.
    std::memset(static_cast<void*>(&Key(last)), 0, kRecord);
    --mKeyCount;
    if (captured)
        KeySetLeftDerivativeInfo(index, info, false);
    ReleaseAttr(removed);
    CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, index);
    KeyModifyEnd();
    return true;
}

void KFCurve::KeyClear()
{
    int former = mKeyCount;
    if (mSmallBlock) {
        // The small block is the curve's own: its records are read in place, not through the table slot at its
        // end, which a teardown would fetch for nothing else.
        assert(mBlocks && mBlocks[0] == reinterpret_cast<KPriFCurveKey*>(mSmallKeys));
        auto* keys = reinterpret_cast<KPriFCurveKey*>(mSmallKeys);
        for (int i = 0; i < mKeyCount; ++i) {
            ReleaseAttr(keys[i].mAttr);
            keys[i].mAttr = nullptr;
        }
    } else {
        for (int i = 0; i < mKeyCount; ++i) {
            ReleaseAttr(Key(i).mAttr);
            Key(i).mAttr = nullptr;
        }
    }
    // Comes after the attribute loops, which read the records kept in this storage.
    FreeStorage();
    mKeyCount = 0;
    CandidateClear();
    if (mModificationDepth == 0 && mCallbackFunctions.GetCount() == 0) {
        // The batch below would end at once and dispatch its two events, and whatever was pending, to nobody,
        // leaving callbacks live: only the update id keeps the two.
        mUpdateId += 2u;
        mEvent.Clear();
        mFlags |= eCallbacksLive;
        return;
    }
    KeyModifyBegin();
    CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, 0);
    CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, former);
    KeyModifyEnd();
}

void KFCurve::Insert(KFCurve* source, ZozTime time, float leftDerivative, bool leftWeighted, float leftWeight)
{
    KFCurveTangeantInfo info;
    info.mDerivative = leftDerivative;
    info.mWeighted = leftWeighted;
    info.mWeight = leftWeight;
    Insert(source, time, info);
}

// The first source key lands at time and the others keep their distance from it: keys at 10 and 15
// inserted at 100 get an offset of 90 and land at 100 and 105.
void KFCurve::Insert(KFCurve* source, ZozTime time, KFCurveTangeantInfo firstLeft)
{
    int sourceCount = source->KeyGetCount();
    if (sourceCount == 0 || source == this)
        return;
    ZozTime offset = time - source->KeyGetTime(0);
    if (!IsLocked())
        InitBuffers(mKeyCount + sourceCount, false);
    KeyModifyBegin();
    // When the shifted source starts strictly after the last key, or there are no keys, plain
    // appending will do and only the first new key needs its left tangent set.
    if (mKeyCount == 0 || source->KeyGetTime(0) + offset > Key(mKeyCount - 1).mTime) {
        int first = -1;
        for (int j = 0; j < sourceCount; ++j) {
            int index = KeyAppend(source->KeyGetTime(j) + offset, source, j);
            if (first < 0)
                first = index;
        }
        if (first >= 0)
            KeySetLeftDerivativeInfo(first, firstLeft, false);
    } else {
        int hint = 0;
        for (int j = 0; j < sourceCount; ++j) {
            int k = KeyAdd(source->KeyGetTime(j) + offset, source, j, &hint);
            if (k > 0) {
                // The key after the newcomer keeps its left tangent.
                int before = Flags(k - 1);
                const KPriFCurveKeyAttr* prior = Attr(k - 1);
                if (prior) {
                    // The newcomer now stands between key k - 1 and that later key, so it takes
                    // over the next-left slope and weight kept in k - 1. The stored weight is
                    // scaled by kKFCurveWeightDivisor, hence the division.
                    KeySetDataDouble(k, eNextLeftSlope, prior->mData[1]);
                    KeySetDataDouble(k, eNextLeftWeight, prior->GetWeight(1) / float(kKFCurveWeightDivisor));
                }
                KeySetTangeantWeightMode(k, unsigned(before & KFCURVE_WEIGHTED_NEXT_LEFT), KFCURVE_WEIGHTED_NEXT_LEFT);
            }
            if (j > 0 && k > 0) {
                int sourceFlags = source->Flags(j - 1);
                const KPriFCurveKeyAttr* sourceAttr = source->Attr(j - 1);
                int flags = Flags(k - 1);
                if ((flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC &&
                    (flags & KFCURVE_TANGEANT_TCB) == 0 && sourceAttr) {
                    // The weighted bit is on while the weight is written; the call after this
                    // block then gives it the source's setting, so an unweighted source leaves it
                    // off.
                    KeySetTangeantWeightMode(k - 1, KFCURVE_WEIGHTED_NEXT_LEFT, KFCURVE_WEIGHTED_NEXT_LEFT);
                    KeySetDataDouble(k - 1, eNextLeftWeight, sourceAttr->GetWeight(1) / float(kKFCurveWeightDivisor));
                }
                KeySetTangeantWeightMode(k - 1, unsigned(sourceFlags & KFCURVE_WEIGHTED_NEXT_LEFT),
                                         KFCURVE_WEIGHTED_NEXT_LEFT);
                KeySetLeftDerivativeInfo(k, source->KeyGetLeftDerivativeInfo(j), false);
            } else if (j == 0) {
                KeySetLeftDerivativeInfo(k, firstLeft, false);
            }
        }
    }
    KeyModifyEnd();
    CandidateClear();
}

} // namespace zudavi
