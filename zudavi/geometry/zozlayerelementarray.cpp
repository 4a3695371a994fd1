/*
 * Implements a growable array of fixed-size raw elements whose type is known at run time, guarded
 * by a lock protocol. The storage class keeps one heap block, a header with the count and the
 * capacity followed by the elements. The array class puts a read counter, a write flag, a lock
 * mode and a status in front of it, and its editing methods take a short hold, change the storage
 * and give the hold back. GetLocked lends out either the storage itself or a converted copy, and
 * the same pointer must come back through Release, which ends the hold and writes a changed copy
 * back.
 */
#include "zudavi/geometry/zozlayerelementarray.h"

#include <cassert>
#include <cstring>
#include <typeinfo>

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zoztypecopy.h"

namespace zudavi {

namespace {

// Capacity is counted in blocks of this many elements, so allocation sizes and zeroing ranges
// multiply by it.
constexpr int kElementsPerBlock = 4;
// The largest element of any storage type (a 4x4 matrix of doubles).
constexpr size_t kMaxElementSize = 128;

// Rounds up to whole blocks: 5 elements give (5 + 3) / 4 = 2. The result is at least 1, so a count
// of 0 still asks for a block. The sum is formed in 64 bits because adding 3 to a count near the
// int maximum would overflow.
int BlocksFor(int count)
{
    int64_t blocks = (int64_t(count) + kElementsPerBlock - 1) / kElementsPerBlock;
    return blocks < 1 ? 1 : int(blocks);
}

// Values whose zero bytes are a valid value and which own nothing: only these may live in a raw buffer that a
// conversion writes into.
bool IsPlainType(EZozType type)
{
    return (type >= eZozChar && type <= eZozEnum) || type == eZozTime || type == eZozReference;
}

} // namespace

// ---- Storage ----------------------------------------------------------------------------------------------

LayerElementArrayImp::~LayerElementArrayImp()
{
    Clear();
}

// Keeps the old elements and the count but leaves new space unzeroed, so callers that expose it
// must clear it themselves. A null mBlock makes this the first allocation.
void LayerElementArrayImp::Reallocate(int blocks)
{
    uint64_t elementBytes = ZozAllocSize(ZozAllocSize(uint64_t(blocks), kElementsPerBlock), uint64_t(mElementSize));
    if (elementBytes > SIZE_MAX - sizeof(Header))
        throw std::bad_alloc();
    Header* block = static_cast<Header*>(ZozRealloc(mBlock, size_t(elementBytes + sizeof(Header))));
    // A first allocation has no old header to carry over, so its count must be set here. The test
    // needs the old pointer, which is why mBlock is replaced last.
    if (!mBlock)
        block->mCount = 0;
    block->mCapacity = blocks;
    mBlock = block;
}

// Clears the half-open range from begin up to, but not including, end. An empty or reversed range
// does nothing, which lets callers pass computed bounds unchecked.
void LayerElementArrayImp::ZeroElements(int begin, int end)
{
    if (begin < end)
        std::memset(ElementAt(begin), 0, size_t(end - begin) * size_t(mElementSize));
}

// Keeps the elements that remain and does not shrink the block. With 3 elements in one block, a
// count of 6 reallocates to two blocks and zeroes elements 3 to 7.
void LayerElementArrayImp::SetCount(int n)
{
    if (n < 0)
        n = 0;
    int oldCount = GetCount();
    int blocks = BlocksFor(n);
    if (blocks > GetCapacity()) {
        Reallocate(blocks);
        ZeroElements(oldCount, blocks * kElementsPerBlock);
    } else if (n > oldCount) {
        // Shrinking leaves old bytes behind the count, so growing within the block has to clear
        // them. Going from 4 to 2 and back to 4 zeroes elements 2 and 3 here.
        ZeroElements(oldCount, n);
    }
    mBlock->mCount = n;
}

// Unlike SetCount, this fits the block to the count in both directions. Going from 10 elements to
// 3 cuts the storage to one block and zeroes element 3.
void LayerElementArrayImp::Resize(int n)
{
    if (n < 0)
        n = 0;
    int oldCount = GetCount();
    int blocks = BlocksFor(n);
    if (!mBlock || blocks != GetCapacity())
        Reallocate(blocks);
    // Everything from the lower of the two counts to the end of the storage is zero afterwards.
    ZeroElements(oldCount < n ? oldCount : n, blocks * kElementsPerBlock);
    mBlock->mCount = n;
}

void LayerElementArrayImp::Clear()
{
    ZozFree(mBlock);
    mBlock = nullptr;
}

// Sets the count without keeping content. A count of 0 or less frees the block altogether, whereas
// SetCount and Resize keep at least one. With zero false, the first n elements hold unspecified
// bytes that the caller must overwrite.
void LayerElementArrayImp::Discard(int n, bool zero)
{
    if (n <= 0) {
        Clear();
        return;
    }
    int blocks = BlocksFor(n);
    // A block of the right size is zeroed in place: its pages are already there.
    if (mBlock && blocks == GetCapacity()) {
        // The slack behind the count is cleared in either case. For n = 6 and zero false, elements
        // 0 to 5 are left alone while 6 and 7 become zero.
        ZeroElements(zero ? 0 : n, blocks * kElementsPerBlock);
        mBlock->mCount = n;
        return;
    }
    // Freeing first means the old and new blocks do not exist side by side. If the allocation then
    // throws, the array is left empty but consistent.
    Clear();
    uint64_t elementBytes = ZozAllocSize(ZozAllocSize(uint64_t(blocks), kElementsPerBlock), uint64_t(mElementSize));
    if (elementBytes > SIZE_MAX - sizeof(Header))
        throw std::bad_alloc();
    const size_t bytes = size_t(elementBytes + sizeof(Header));
    mBlock = static_cast<Header*>(zero ? ZozCalloc(1, bytes) : ZozMalloc(bytes));
    mBlock->mCount = n;
    mBlock->mCapacity = blocks;
    if (!zero)
        ZeroElements(n, blocks * kElementsPerBlock);
}

// Doubles the capacity without changing the count or clearing the new space, and returns false
// with nothing changed at the limit.
bool LayerElementArrayImp::Grow()
{
    int capacity = GetCapacity();
    // The element count must stay a signed 32-bit number.
    if (capacity > INT32_MAX / (2 * kElementsPerBlock))
        return false;
    Reallocate(capacity == 0 ? 1 : capacity * 2);
    return true;
}

// ---- Holds ------------------------------------------------------------------------------------------------

// The short write hold of a writing operation. GiveBack runs the unlock step; should the operation throw, the
// destructor only clears the flag, since the unlock step may itself fail.
class ZozLayerElementArray::WriteHold
{
public:
    explicit WriteHold(const ZozLayerElementArray& array) : mArray(array)
    {
        // This status is what the caller sees if readers cause the refusal below. An array that is
        // already write locked is accepted, so holds can nest, as RemoveIt needs.
        mArray.mStatus = eWriteLocking;
        if (mArray.mReadLockCount > 0)
            return;
        if (mArray.mLockMode & eReadLock) {
            mArray.mStatus = eLockedByGetLocked;
            return;
        }
        // The flag and mTaken are set after the hook, so a throwing hook leaves no hold behind.
        mArray.LockHook();
        mArray.mIsWriteLocked = true;
        mArray.mStatus = eSuccess;
        mTaken = true;
    }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    ~WriteHold()
    {
        if (mTaken && mArray.mLockMode == 0)
            mArray.mIsWriteLocked = false;
    }

    explicit operator bool() const { return mTaken; }

    void GiveBack()
    {
        if (!mTaken)
            return;
        mTaken = false;
        // The caller's own GetLocked hold continues.
        if (mArray.mLockMode != 0) {
            // The write flag stays set for that longer hold, and the unlock step is left to
            // Release.
            mArray.mStatus = eLockedByGetLocked;
            return;
        }
        mArray.UnlockHook();
        mArray.mIsWriteLocked = false;
    }

private:
    const ZozLayerElementArray& mArray;
    bool mTaken = false;
};

// The short read hold of a reading operation. It is refused while the array is write locked or
// lent out for writing by GetLocked, and it ends in the destructor without an unlock step.
class ZozLayerElementArray::ReadHold
{
public:
    explicit ReadHold(const ZozLayerElementArray& array) : mArray(array)
    {
        mArray.mStatus = eReadLocking;
        if (mArray.mIsWriteLocked)
            return;
        if (mArray.mLockMode & eWriteLock) {
            mArray.mStatus = eLockedByGetLocked;
            return;
        }
        mArray.LockHook();
        // The count from before the hold is remembered, and the destructor restores that value
        // instead of subtracting one.
        mBefore = mArray.mReadLockCount++;
        mTaken = true;
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;
    ~ReadHold()
    {
        if (mTaken)
            mArray.mReadLockCount = mBefore;
    }

    explicit operator bool() const { return mTaken; }

private:
    const ZozLayerElementArray& mArray;
    int mBefore = 0;
    bool mTaken = false;
};

// ---- Array --------------------------------------------------------------------------------------------------

ZozLayerElementArray::ZozLayerElementArray(EZozType type)
    : mDataType(type), mImplementation(ZozNew<LayerElementArrayImp>(int(ZozTypeSizeOf(type)))),
      mStride(ZozTypeSizeOf(type))
{
    // InsertAt saves one element in a local buffer of this size, so a larger type would not fit
    // there.
    assert(ZozTypeSizeOf(type) <= kMaxElementSize);
}

ZozLayerElementArray::~ZozLayerElementArray()
{
    // Converted copies that were not handed back through Release are still owned by the list as
    // raw pointers, so they are freed here and any pointer to them ends with the array.
    for (int i = 0; i < mConvertedData.GetCount(); ++i)
        ZozFree(mConvertedData[i].mData);
}

// Takes ownership and drops the previous storage. The pointer must have been a
// LayerElementArrayImp pointer when it became void, since the cast back adjusts nothing.
void ZozLayerElementArray::SetImplementation(void* implementation)
{
    mImplementation.reset(static_cast<LayerElementArrayImp*>(implementation));
    // A storage of a derived class may act on individual holds, so it is marked here and
    // AssignInOneCopy leaves it alone.
    mHookedStorage = mImplementation && typeid(*mImplementation) != typeid(LayerElementArrayImp);
}

// Returns the number of read locks now held, so 0 means refused.
int ZozLayerElementArray::ReadLock() const
{
    if (mIsWriteLocked)
        return 0;
    if (mLockMode & eWriteLock) {
        mStatus = eLockedByGetLocked;
        return 0;
    }
    LockHook();
    return ++mReadLockCount;
}

// Returns the number of read locks left, so 0 is a success that released the last one. The failure
// value is -1, given when no read lock is held or a writer is active.
int ZozLayerElementArray::ReadUnlock() const
{
    if (mIsWriteLocked)
        return -1;
    if (mLockMode & eWriteLock) {
        mStatus = eLockedByGetLocked;
        return -1;
    }
    if (mReadLockCount > 0)
        return --mReadLockCount;
    return -1;
}

// Takes the exclusive lock and keeps the content. Readers cause a refusal, but an existing write
// lock does not. The write flag is not counted, so one unlock ends it however often it was taken.
bool ZozLayerElementArray::ReadWriteLock() const
{
    if (mReadLockCount > 0)
        return false;
    if (mLockMode & eReadLock) {
        mStatus = eLockedByGetLocked;
        return false;
    }
    LockHook();
    mIsWriteLocked = true;
    return true;
}

bool ZozLayerElementArray::WriteLock() const
{
    if (!ReadWriteLock())
        return false;
    // The old content is discarded; the count stays, every element reads zero.
    mImplementation->Discard(mImplementation->GetCount());
    return true;
}

void ZozLayerElementArray::ReadWriteUnlock() const
{
    WriteUnlock();
}

void ZozLayerElementArray::WriteUnlock() const
{
    // A hold taken by GetLocked can't be ended here; Release has to do that, because it also deals
    // with the converted copy.
    if (mLockMode != 0) {
        mStatus = eLockedByGetLocked;
        return;
    }
    UnlockHook();
    mIsWriteLocked = false;
}

// Copies the other array's elements in a single memcpy. The caller must already hold the write
// lock on this array. False means that nothing was changed and the caller has to copy element by
// element.
bool ZozLayerElementArray::AssignInOneCopy(const ZozLayerElementArray& other, EZozType type)
{
    // Hooked storages see every element hold, and a held array answers the element path otherwise: both stay on
    // it. So do type mismatches, which copy nothing.
    if (!mImplementation || !other.mImplementation || mHookedStorage || other.mHookedStorage || mLockMode != 0 ||
        mDataType != type || other.mDataType != type || other.mIsWriteLocked || (other.mLockMode & eWriteLock) ||
        mImplementation->GetElementSize() != other.mImplementation->GetElementSize())
        return false;
    const int count = other.mImplementation->GetCount();
    // The write lock left every element zero: a block that must grow anyway is taken unzeroed, as the values
    // overwrite it whole (the storage then has the size growing the count would give it).
    if (count > 0 && BlocksFor(count) > mImplementation->GetCapacity())
        mImplementation->Discard(count, false);
    else
        mImplementation->SetCount(count);
    if (count > 0)
        std::memcpy(mImplementation->GetData(), other.mImplementation->GetData(),
                    size_t(count) * size_t(mImplementation->GetElementSize()));
    // The element path's reads of the other array leave it a success.
    other.mStatus = eSuccess;
    return true;
}

bool ZozLayerElementArray::IsInUse() const
{
    // GetDataPtr takes no lock, so its flag is the sign that a raw pointer may still be in
    // someone's hands.
    return mDataPointerHandedOut || mIsWriteLocked || mReadLockCount > 0 || mLockMode != 0;
}

// Read mode counts as one more reader, write mode discards the old content through WriteLock, and
// both together give exclusive access with the content kept. A null result means that no hold
// remains from this call.
void* ZozLayerElementArray::GetLocked(ELockMode mode, EZozType type)
{
    bool read = (mode & eReadLock) != 0;
    bool write = (mode & eWriteLock) != 0;
    if (read && !write) {
        if (mIsWriteLocked) {
            mStatus = eLockMismatch;
            return nullptr;
        }
        if (mLockMode & eWriteLock) {
            mStatus = eLockedByGetLocked;
            return nullptr;
        }
        LockHook();
        ++mReadLockCount;
    } else if (write && !read) {
        if (mReadLockCount > 0) {
            mStatus = eLockMismatch;
            return nullptr;
        }
        if (!WriteLock())
            return nullptr;
    } else if (read && write) {
        if (!ReadWriteLock())
            return nullptr;
    }
    // Set only after the lock was taken, because ReadWriteLock refuses when it finds a read mode
    // here.
    mLockMode = mode;

    // Should a conversion throw, the hold is undone as for a null result (without the unlock step).
    struct Undo
    {
        ZozLayerElementArray* mArray;
        ELockMode mMode;
        bool mArmed = true;
        ~Undo()
        {
            if (mArmed)
                mArray->UndoGetLocked(mMode, false);
        }
    } undo{this, mode};

    void* result = nullptr;
    // A matching type gets the storage itself and edits it directly. Any other type gets a
    // converted copy, and mStride changes to the element size of that copy.
    if (type == mDataType || (mDataType == eZozReference && type == eZozUndefined))
        result = mImplementation->GetData();
    else
        ConvertDataType(type, &result, &mStride);
    // Disarmed before the explicit undo below, otherwise the destructor would drop the hold a
    // second time.
    undo.mArmed = false;
    if (!result) {
        UndoGetLocked(mode, true);
        return nullptr;
    }
    mStatus = eSuccess;
    return result;
}

void ZozLayerElementArray::UndoGetLocked(ELockMode mode, bool postProcess)
{
    mLockMode = 0;
    // A failed conversion may already have changed the stride to the requested type.
    mStride = ZozTypeSizeOf(mDataType);
    if (mode & eWriteLock) {
        if (postProcess)
            UnlockHook();
        mIsWriteLocked = false;
    } else if (mode & eReadLock) {
        if (!mIsWriteLocked && mReadLockCount > 0)
            --mReadLockCount;
    }
}

// Converts every element or hands out nothing: one failure returns with a null result, and the
// owner frees the partial copy. For 6 elements and a 4-byte target type the copy has 24 bytes, and
// element 5 starts at offset 20.
void ZozLayerElementArray::ConvertDataType(EZozType type, void** out, size_t* stride)
{
    *out = nullptr;
    size_t size = ZozTypeSizeOf(type);
    *stride = size;
    int count = RawCount();
    if (count <= 0 || size == 0 || !IsPlainType(type) || !IsPlainType(mDataType))
        return;

    ZozOwnedBlock<char> copy(static_cast<char*>(ZozMalloc(size_t(ZozAllocSize(uint64_t(count), size)))));
    std::memset(copy.get(), 0, size_t(count) * size);
    const char* source = mImplementation->GetData();
    size_t sourceSize = size_t(mImplementation->GetElementSize());
    for (int i = 0; i < count; ++i)
        if (!ZozTypeCopy(copy.get() + size_t(i) * size, type, source + size_t(i) * sourceSize, mDataType))
            return;
    // The copy is recorded before the owner lets go of it, so a failing Add does not leak the
    // memory. From then on the list owns it until Release or the destructor.
    mConvertedData.Add(ConvertedCopy{copy.get(), count, type});
    *out = copy.release();
}

// Ends the hold first and handles the pointer second. WriteBack takes its own write lock, which
// would be refused while this hold's read mode was still set.
void ZozLayerElementArray::Release(void** pointer, EZozType /*type*/)
{
    mStatus = eSuccess;
    // Kept because the lock mode is cleared below, while the decision to write back still depends
    // on it.
    int mode = mLockMode;
    if (mode & eWriteLock) {
        mLockMode = 0;
        UnlockHook();
        mIsWriteLocked = false;
    }
    if (mode & eReadLock) {
        if (!mIsWriteLocked) {
            if (mLockMode & eWriteLock)
                mStatus = eLockedByGetLocked;
            else if (mReadLockCount > 0)
                --mReadLockCount;
        }
        // Several read holds can be open at once, so the mode stays until the last reader has
        // gone.
        if (mReadLockCount == 0)
            mLockMode &= ~eReadLock;
    }
    if (!pointer || !*pointer)
        return;

    int found = -1;
    for (int i = 0; i < mConvertedData.GetCount(); ++i)
        if (mConvertedData[i].mData == *pointer) {
            found = i;
            break;
        }
    if (found >= 0) {
        ConvertedCopy copy = mConvertedData.RemoveAt(found);
        // Frees the copy on every way out, including an exception from WriteBack. A copy lent for
        // reading only is dropped without being written back.
        ZozOwnedBlock<> owner(copy.mData);
        if (mode & eWriteLock)
            WriteBack(copy);
    } else if (*pointer != mImplementation->GetData()) {
        // The hold has already ended at this point, but the caller's pointer is left as it was.
        mStatus = eUnknownPointer;
        return;
    }
    *pointer = nullptr;
    mStride = ZozTypeSizeOf(mDataType);
}

void ZozLayerElementArray::WriteBack(const ConvertedCopy& copy)
{
    // Read before locking, because GetCount returns -1 once the write flag is set.
    int count = GetCount();
    if (count < 0)
        count = 0;
    if (!WriteLock())
        return;
    // Should the resize throw, the flag still goes (the unlock step may fail as well, so it is skipped).
    struct Guard
    {
        const ZozLayerElementArray* mArray;
        bool mDone = false;
        ~Guard()
        {
            if (!mDone && mArray->mLockMode == 0)
                mArray->mIsWriteLocked = false;
        }
    } guard{this};
    // WriteLock has discarded the old values, so elements that the copy does not cover stay zero.
    // If the copy has 6 elements and the count is now 8, elements 6 and 7 read zero.
    mImplementation->Resize(count);
    // The copy holds its own length: a count changed under the hold must not read past it.
    int convert = count < copy.mCount ? count : copy.mCount;
    size_t size = ZozTypeSizeOf(copy.mType);
    const char* source = static_cast<const char*>(copy.mData);
    for (int i = 0; i < convert; ++i)
        if (!ZozTypeCopy(mImplementation->ElementAt(i), mDataType, source + size_t(i) * size, copy.mType)) {
            // Elements converted before the failure are kept, and those from the failing one on
            // are not written back.
            mStatus = eCannotConvertBack;
            break;
        }
    guard.mDone = true;
    WriteUnlock();
}

// Takes no lock. The pointer is good only until the storage is reallocated or freed.
void* ZozLayerElementArray::GetDataPtr()
{
    mDataPointerHandedOut = true;
    return mImplementation ? mImplementation->GetData() : nullptr;
}

// Returns 0 without a storage but -1 when the read hold is refused, so callers must tell an empty
// array from a locked one. Methods that hold the write lock ask the storage directly instead.
int ZozLayerElementArray::GetCount() const
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return 0;
    }
    ReadHold hold(*this);
    if (!hold)
        return -1;
    mStatus = eSuccess;
    return mImplementation->GetCount();
}

void ZozLayerElementArray::SetCount(int n)
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    mImplementation->SetCount(n);
    hold.GiveBack();
}

void ZozLayerElementArray::SetCountDiscarded(int n)
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    // Every element reads zero afterwards, and a count of 0 frees the block.
    mImplementation->Discard(n);
    hold.GiveBack();
}

void ZozLayerElementArray::SetCountForOverwrite(int n)
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    // The first n elements are not cleared, so the caller must write all of them before anything
    // reads them.
    mImplementation->Discard(n, false);
    hold.GiveBack();
}

void ZozLayerElementArray::Resize(int n)
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    mImplementation->Resize(n);
    hold.GiveBack();
}

void ZozLayerElementArray::AddMultiple(int n)
{
    if (n <= 0)
        return;
    // The sum is checked in 64 bits: 2147483640 elements plus 8 gives 2147483648, one too many for
    // an int, and is refused.
    if (!mImplementation || int64_t(mImplementation->GetCount()) + n > INT32_MAX) {
        mStatus = eBadValue;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    mImplementation->SetCount(mImplementation->GetCount() + n);
    hold.GiveBack();
}

void ZozLayerElementArray::Clear()
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    // Frees the block itself, so pointers into the storage end here.
    mImplementation->Clear();
    hold.GiveBack();
}

// Inserts before the given index and returns it, or -1 on failure. An index equal to the count is
// valid and appends.
int ZozLayerElementArray::InsertAt(int index, const void* value, EZozType type)
{
    // Set in advance so that the early returns report a bad value. Taking the hold replaces it
    // with success or with the reason for the refusal.
    mStatus = eBadValue;
    if (index < 0 || !value || !mImplementation || index > mImplementation->GetCount())
        return -1;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return -1;
    }
    WriteHold hold(*this);
    if (!hold)
        return -1;
    // The value may lie in the block that is about to move.
    unsigned char local[kMaxElementSize];
    if (mImplementation->Contains(value)) {
        std::memcpy(local, value, size_t(mImplementation->GetElementSize()));
        value = local;
    }
    int result = -1;
    if (mImplementation->GrowForOne()) {
        mImplementation->InsertElement(index, value);
        result = index;
    } else {
        // The hold has set the status to success by now, so a storage that can't grow must be
        // reported again.
        mStatus = eBadValue;
    }
    hold.GiveBack();
    return result;
}

void ZozLayerElementArray::SetAt(int index, const void* value, EZozType type)
{
    mStatus = eBadValue;
    // Here an index equal to the count is refused, since only an existing element can be
    // overwritten.
    if (index < 0 || !value || !mImplementation || index >= mImplementation->GetCount())
        return;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    // memmove: the value may be the very element it is stored into.
    std::memmove(mImplementation->ElementAt(index), value, size_t(mImplementation->GetElementSize()));
    hold.GiveBack();
}

void ZozLayerElementArray::SetLast(const void* value, EZozType type)
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return;
    }
    // On an empty array the index becomes -1, which SetAt refuses.
    SetAt(mImplementation->GetCount() - 1, value, type);
}

bool ZozLayerElementArray::GetAt(int index, void** out, EZozType type) const
{
    mStatus = eBadValue;
    if (!out || !*out || !mImplementation)
        return false;
    // The caller's buffer holds one value of the type asked for; another type could be larger than it.
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return false;
    }
    size_t size = size_t(mImplementation->GetElementSize());
    if (index < 0 || index >= mImplementation->GetCount()) {
        // A bad index still clears the caller's buffer, so it does not keep a stale value. The
        // other refusals leave the buffer untouched.
        std::memset(*out, 0, size);
        return false;
    }
    ReadHold hold(*this);
    if (!hold)
        return false;
    std::memcpy(*out, mImplementation->ElementAt(index), size);
    mStatus = eSuccess;
    return true;
}

bool ZozLayerElementArray::GetLast(void** out, EZozType type) const
{
    if (!mImplementation) {
        mStatus = eBadValue;
        return false;
    }
    return GetAt(mImplementation->GetCount() - 1, out, type);
}

void ZozLayerElementArray::RemoveAt(int index, void** out, EZozType type)
{
    mStatus = eBadValue;
    if (!out || !*out || !mImplementation || index < 0 || index >= mImplementation->GetCount())
        return;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return;
    }
    WriteHold hold(*this);
    if (!hold)
        return;
    size_t size = size_t(mImplementation->GetElementSize());
    int count = mImplementation->GetCount();
    // The removed value is saved before the shift overwrites it. With 5 elements and index 1,
    // elements 2 to 4 then move down by one and the count becomes 4.
    std::memcpy(*out, mImplementation->ElementAt(index), size);
    if (index + 1 < count)
        std::memmove(mImplementation->ElementAt(index), mImplementation->ElementAt(index + 1),
                     size_t(count - index - 1) * size);
    mImplementation->SetCount(count - 1);
    hold.GiveBack();
}

void ZozLayerElementArray::RemoveLast(void** out, EZozType type)
{
    if (!out || !mImplementation) {
        mStatus = eBadValue;
        return;
    }
    RemoveAt(mImplementation->GetCount() - 1, out, type);
}

// Removes the first element with the same bytes. The buffer serves both as the value to look for
// and as the place RemoveAt copies the removed element to.
bool ZozLayerElementArray::RemoveIt(void** value, EZozType type)
{
    mStatus = eBadValue;
    if (!value || !*value || !mImplementation)
        return false;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return false;
    }
    // The search must come before the write hold, because its own read hold is refused while the
    // array is write locked.
    int index = FindAfter(-1, *value, type);
    if (index < 0)
        return false;
    WriteHold hold(*this);
    if (!hold)
        return false;
    // RemoveAt takes and gives back its own hold; the outer one follows the same rule.
    RemoveAt(index, value, type);
    hold.GiveBack();
    return mStatus == eSuccess;
}

// Starts at after + 1, so -1 searches the whole array. Elements are compared byte by byte, so
// floating-point 0.0 and -0.0 count as different.
int ZozLayerElementArray::FindAfter(int after, const void* value, EZozType type) const
{
    mStatus = eBadValue;
    if (!value || !mImplementation)
        return -1;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return -1;
    }
    if (after < -1 || after >= mImplementation->GetCount())
        return -1;
    ReadHold hold(*this);
    if (!hold)
        return -1;
    // Taking the hold is what fills an empty mirroring array, so the count is read again under it.
    const int count = mImplementation->GetCount();
    size_t size = size_t(mImplementation->GetElementSize());
    const char* data = mImplementation->GetData();
    for (int i = after + 1; i < count; ++i)
        if (std::memcmp(data + size_t(i) * size, value, size) == 0) {
            mStatus = eSuccess;
            return i;
        }
    return -1;
}

// Searches backwards from before - 1 and returns the nearest match, or -1. With 5 elements and
// before = 4, elements 3, 2, 1 and 0 are compared in that order.
int ZozLayerElementArray::FindBefore(int before, const void* value, EZozType type) const
{
    mStatus = eBadValue;
    if (!value || !mImplementation)
        return -1;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return -1;
    }
    // An empty array may be a mirror that fills under the hold: its bound is checked after taking it.
    const int countBefore = mImplementation->GetCount();
    if (before < 0 || (countBefore > 0 && before >= countBefore))
        return -1;
    ReadHold hold(*this);
    if (!hold)
        return -1;
    if (before >= mImplementation->GetCount())
        return -1;
    size_t size = size_t(mImplementation->GetElementSize());
    const char* data = mImplementation->GetData();
    for (int i = before - 1; i >= 0; --i)
        if (std::memcmp(data + size_t(i) * size, value, size) == 0) {
            mStatus = eSuccess;
            return i;
        }
    return -1;
}

// The hold is over when the pointer is returned, so the pointer lasts only until the storage
// moves. An index out of range gives null.
void* ZozLayerElementArray::GetReference(int index, EZozType type)
{
    if (!mImplementation)
        return nullptr;
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return nullptr;
    }
    if (mReadLockCount > 0)
        return nullptr;
    WriteHold hold(*this);
    if (!hold)
        return nullptr;
    // Looked up inside the hold: taking it may fill a storage that was empty.
    void* result = nullptr;
    if (index >= 0 && index < mImplementation->GetCount())
        result = mImplementation->ElementAt(index);
    hold.GiveBack();
    return result;
}

void ZozLayerElementArray::GetReferenceTo(int index, void** out, EZozType type)
{
    if (!out || !mImplementation) {
        mStatus = eBadValue;
        return;
    }
    if (!TypeAccepted(type)) {
        mStatus = eUnsupportedDataType;
        return;
    }
    *out = nullptr;
    // Takes no hold of its own: the caller must already have the array write locked, and keeps
    // that lock while using the pointer.
    if (!mIsWriteLocked) {
        mStatus = eWriteLocking;
        return;
    }
    if (index < 0 || index >= mImplementation->GetCount())
        return;
    *out = mImplementation->ElementAt(index);
    mStatus = eSuccess;
}

bool ZozLayerElementArray::IsEqual(const ZozLayerElementArray& other) const
{
    int count = RawCount();
    if (count != other.RawCount())
        return false;
    const char* mine = mImplementation ? mImplementation->GetData() : nullptr;
    const char* theirs = other.mImplementation ? other.mImplementation->GetData() : nullptr;
    // Without data on at least one side there is nothing to compare, and the arrays are equal only
    // if both have none.
    if (!mine || !theirs)
        return !mine && !theirs;
    return std::memcmp(mine, theirs, size_t(count) * size_t(mImplementation->GetElementSize())) == 0;
}

} // namespace zudavi
