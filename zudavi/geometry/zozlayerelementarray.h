#pragma once
// The typed, growable buffer behind every direct and index array of a layer element. Elements of one storage
// type are kept as raw bytes in blocks of four. A small hold bookkeeping (a reader count, a write flag and the
// mode of the one GetLocked hold) makes the array refuse what would disturb a buffer a caller is holding; it is
// not a thread lock. Every operation leaves a status code behind (see EStatus).

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozsmallcopy.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozVector2;
class ZozVector4;

// The storage type of a layer-element value type: the object layer's for plain values and pointers, and the
// double tuples for the vector and colour classes.
template <typename T> struct ZozLayerElementStorageTypeOf
{
    static constexpr EZozType value = ZozStorageTypeOf<T>::value;
};
template <> struct ZozLayerElementStorageTypeOf<ZozVector2>
{
    static constexpr EZozType value = eZozDouble2;
};
template <> struct ZozLayerElementStorageTypeOf<ZozVector4>
{
    static constexpr EZozType value = eZozDouble4;
};
template <> struct ZozLayerElementStorageTypeOf<ZozColor>
{
    static constexpr EZozType value = eZozDouble4;
};

// The storage: one block {count, capacity in blocks of four, elements}. Derived storages hook the lock steps.
class LayerElementArrayImp
{
public:
    explicit LayerElementArrayImp(int elementSize) : mElementSize(elementSize) {}
    LayerElementArrayImp(const LayerElementArrayImp&) = delete;
    LayerElementArrayImp& operator=(const LayerElementArrayImp&) = delete;
    virtual ~LayerElementArrayImp();

    // Run when a write hold is given back, and after every lock is taken.
    virtual void UnlockPostProcess() {}
    virtual void LockPostProcess() {}

    int GetCount() const { return mBlock ? mBlock->mCount : 0; }
    // In blocks of four elements.
    int GetCapacity() const { return mBlock ? mBlock->mCapacity : 0; }
    int GetElementSize() const { return mElementSize; }
    bool HasBlock() const { return mBlock != nullptr; }
    // Null without a block.
    char* GetData() { return mBlock ? reinterpret_cast<char*>(mBlock + 1) : nullptr; }
    const char* GetData() const { return mBlock ? reinterpret_cast<const char*>(mBlock + 1) : nullptr; }
    char* ElementAt(int index) { return GetData() + size_t(index) * size_t(mElementSize); }

    // The count grows or drops to n; the storage only grows, to max(1, ceil(n / 4)) blocks; new elements are zero.
    void SetCount(int n);
    // The storage becomes exactly max(1, ceil(n / 4)) blocks holding n elements; every slot past n is zero.
    void Resize(int n);
    // Frees the block.
    void Clear();
    // Replaces the block by a fresh zeroed one for n elements (none for 0): a large block then comes zeroed from
    // the system instead of being written twice. Without zero the n elements are left as the allocator gives
    // them (the slots past n are still zero), for a caller that writes every byte of them.
    void Discard(int n, bool zero = true);
    // Room for one more element: the blocks double (1 from 0). False when the count would leave int32.
    bool GrowForOne() { return (mBlock && mBlock->mCount < mBlock->mCapacity * 4) || Grow(); }
    // Inserts one element at index (at most the count); the caller has made room. The value must not lie in
    // the block.
    void InsertElement(int index, const void* value)
    {
        int count = mBlock->mCount;
        size_t size = size_t(mElementSize);
        char* at = ElementAt(index);
        if (index < count)
            std::memmove(at + size, at, size_t(count - index) * size);
        // Fixed sizes for the common elements, so the copy needs no call.
        ZozCopySmall(at, value, size);
        mBlock->mCount = count + 1;
    }
    // The slot of a new last element when there is room for it, the count already raised; null otherwise.
    char* AppendRaw()
    {
        if (!mBlock || mBlock->mCount >= mBlock->mCapacity * 4)
            return nullptr;
        return ElementAt(mBlock->mCount++);
    }
    bool Contains(const void* address) const
    {
        const char* data = GetData();
        const char* at = static_cast<const char*>(address);
        return data && at >= data && at < data + size_t(GetCapacity()) * 4 * size_t(mElementSize);
    }

private:
    struct Header
    {
        int32_t mCount;
        int32_t mCapacity;
    };

    bool Grow();
    void Reallocate(int blocks);
    void ZeroElements(int begin, int end);

    Header* mBlock = nullptr;
    int mElementSize;
};

class ZozLayerElementArray
{
public:
    enum ELockMode { eReadLock = 1, eWriteLock = 2, eReadWriteLock = 3 };

    // The status codes the operations leave behind.
    enum EStatus {
        eSuccess = 0,
        eUnsupportedDataType = 1,
        eCannotConvertBack = 2,
        eBadValue = 3,
        eLockMismatch = 4,
        eWriteLocking = 5,
        eReadLocking = 6,
        eUnknownPointer = 7,
        eLockedByGetLocked = 8
    };

    explicit ZozLayerElementArray(EZozType type);
    ZozLayerElementArray(const ZozLayerElementArray&) = delete;
    ZozLayerElementArray& operator=(const ZozLayerElementArray&) = delete;
    virtual ~ZozLayerElementArray();

    // Takes ownership of a storage made with ZozNew; the current one is destroyed.
    void SetImplementation(void* implementation);

    EZozType GetDataType() const { return mDataType; }
    int GetStatus() const { return mStatus; }

    // Lock primitives.
    int ReadLock() const;
    int ReadUnlock() const;
    bool ReadWriteLock() const;
    // Discards the content: the count stays, every element becomes zero.
    bool WriteLock() const;
    void ReadWriteUnlock() const;
    void WriteUnlock() const;
    bool IsInUse() const;

    // The buffer in the stored type, or a converted copy in another; null when refused or when there is nothing.
    virtual void* GetLocked(ELockMode mode, EZozType type);
    // Ends the hold; a converted copy taken for writing is written back first. *pointer becomes null.
    virtual void Release(void** pointer, EZozType type);
    virtual size_t GetStride() const { return mStride; }
    virtual void ConvertDataType(EZozType type, void** out, size_t* stride);
    // No hold is taken; null without a block.
    void* GetDataPtr();

    template <typename T> T* GetLocked(T* /*selector*/, ELockMode mode = eReadWriteLock)
    {
        return static_cast<T*>(GetLocked(mode, ZozLayerElementStorageTypeOf<T>::value));
    }
    template <typename T> void Release(T** pointer, T* /*selector*/ = nullptr)
    {
        Release(reinterpret_cast<void**>(pointer), ZozLayerElementStorageTypeOf<T>::value);
    }

    // Count and storage.
    int GetCount() const;
    void SetCount(int n);
    void Resize(int n);
    void AddMultiple(int n);
    // n zero elements in fresh storage, for a caller that writes them all: a large block comes zeroed from the
    // system instead of being zeroed here first.
    void SetCountDiscarded(int n);
    // n elements in fresh storage holding whatever the allocator gave, for a caller that writes every byte of
    // every one of them before they are read (a decoder filling them from a file): nothing is written twice.
    void SetCountForOverwrite(int n);
    void Clear();

    // Element access; a type of 0 stands for the stored type.
    int InsertAt(int index, const void* value, EZozType type);
    int Add(const void* value, EZozType type) { return InsertAt(RawCount(), value, type); }
    void SetAt(int index, const void* value, EZozType type);
    void SetLast(const void* value, EZozType type);
    bool GetAt(int index, void** out, EZozType type) const;
    bool GetFirst(void** out, EZozType type) const { return GetAt(0, out, type); }
    bool GetLast(void** out, EZozType type) const;
    void RemoveAt(int index, void** out, EZozType type);
    void RemoveLast(void** out, EZozType type);
    bool RemoveIt(void** value, EZozType type);
    int FindAfter(int after, const void* value, EZozType type) const;
    int Find(const void* value, EZozType type) const { return FindAfter(-1, value, type); }
    int FindBefore(int before, const void* value, EZozType type) const;
    void* GetReference(int index, EZozType type);
    void GetReferenceTo(int index, void** out, EZozType type);
    // Counts and the bytes of the counted elements; neither types nor holds are looked at.
    bool IsEqual(const ZozLayerElementArray& other) const;

    template <typename T> int Add(const T& value) { return Add(&value, ZozLayerElementStorageTypeOf<T>::value); }
    template <typename T> void SetAt(int index, const T& value)
    {
        SetAt(index, &value, ZozLayerElementStorageTypeOf<T>::value);
    }
    template <typename T> bool GetAt(int index, T* out) const
    {
        void* buffer = out;
        return GetAt(index, &buffer, ZozLayerElementStorageTypeOf<T>::value);
    }

    template <typename T> void CopyTo(ZozArray<T>& dst)
    {
        static_assert(ZozLayerElementStorageTypeOf<T>::value != eZozUndefined, "no storage type holds T");
        dst.Clear();
        if (mDataType != ZozLayerElementStorageTypeOf<T>::value) {
            mStatus = eUnsupportedDataType;
            return;
        }
        int count = GetCount();
        if (count > 0)
            dst.Resize(count);
        for (int i = 0; i < GetCount() && i < dst.GetCount(); ++i) {
            T value{};
            if (GetAt(i, &value))
                dst[i] = value;
        }
        mStatus = eSuccess;
    }

protected:
    class WriteHold;
    class ReadHold;

    LayerElementArrayImp* GetImplementation() const { return mImplementation.get(); }
    // An append that needs no growth, no storage hooks and meets no hold: the slot of the new last element, the
    // append already counted as done (status 0, the write flag given back as the write hold would). Null: the
    // append takes the full path.
    void* AppendInPlace(EZozType type)
    {
        if (!mImplementation || mHookedStorage || type != mDataType || mReadLockCount > 0 || mLockMode != 0)
            return nullptr;
        void* slot = mImplementation->AppendRaw();
        if (!slot)
            return nullptr;
        mIsWriteLocked = false;
        mStatus = eSuccess;
        return slot;
    }
    // The typed assignment in one copy, once the caller holds this array's write lock: when both arrays keep
    // `type` in plain storage, nothing else holds this one and nothing writes the other, the result is the one the
    // element-by-element path gives (count, storage, every value and status). False: nothing was done and the
    // element path must run.
    bool AssignInOneCopy(const ZozLayerElementArray& other, EZozType type);
    // The element count without a hold.
    int RawCount() const { return mImplementation ? mImplementation->GetCount() : 0; }
    bool TypeAccepted(EZozType type) const { return type == eZozUndefined || type == mDataType; }

    EZozType mDataType;
    mutable int mStatus = eSuccess;

private:
    // A buffer handed out in another storage type, with its own length and type.
    struct ConvertedCopy
    {
        void* mData;
        int mCount;
        EZozType mType;
    };

    // The storage's hooks; the plain storage has none, so its holds skip the calls.
    void LockHook() const
    {
        if (mHookedStorage)
            mImplementation->LockPostProcess();
    }
    void UnlockHook() const
    {
        if (mHookedStorage)
            mImplementation->UnlockPostProcess();
    }

    // Gives back what a failed GetLocked took; the unlock step runs only when postProcess is set.
    void UndoGetLocked(ELockMode mode, bool postProcess);
    void WriteBack(const ConvertedCopy& copy);

    mutable int mReadLockCount = 0;
    mutable bool mIsWriteLocked = false;
    ZozOwned<LayerElementArrayImp> mImplementation;
    bool mHookedStorage = false;
    size_t mStride;
    int mLockMode = 0;
    bool mDataPointerHandedOut = false;
    ZozArray<ConvertedCopy> mConvertedData;
};

// The typed view of the buffer. A reference to an element that cannot be reached is a reference to the fallback
// value, which holds T's default.
template <typename T> class ZozLayerElementArrayTemplate : public ZozLayerElementArray
{
    static_assert(ZozLayerElementStorageTypeOf<T>::value != eZozUndefined, "no storage type holds T");

public:
    static constexpr EZozType kStorageType = ZozLayerElementStorageTypeOf<T>::value;

    explicit ZozLayerElementArrayTemplate(EZozType type) : ZozLayerElementArray(type) {}
    ZozLayerElementArrayTemplate(const ZozLayerElementArrayTemplate&) = delete;
    ~ZozLayerElementArrayTemplate() override = default;

    // Element by element through the type-comparing setter.
    ZozLayerElementArrayTemplate& operator=(const ZozLayerElementArrayTemplate& other);

    int Add(const T& value)
    {
        // Appends are the common way to fill an array: the usual case stays inline.
        if (void* slot = AppendInPlace(kStorageType)) {
            assert(GetImplementation()->GetElementSize() == int(sizeof(T)));
            std::memcpy(slot, &value, sizeof(T));
            return RawCount() - 1;
        }
        return ZozLayerElementArray::Add(&value, kStorageType);
    }
    int InsertAt(int index, const T& value) { return ZozLayerElementArray::InsertAt(index, &value, kStorageType); }
    void SetAt(int index, const T& value) { ZozLayerElementArray::SetAt(index, &value, kStorageType); }
    void SetLast(const T& value) { ZozLayerElementArray::SetLast(&value, kStorageType); }
    // Zero bytes outside the array; T's default when the read is refused.
    T GetAt(int index) const
    {
        T value{};
        void* buffer = &value;
        ZozLayerElementArray::GetAt(index, &buffer, kStorageType);
        return value;
    }
    T GetFirst() const { return GetAt(0); }
    T GetLast() const { return GetAt(RawCount() - 1); }
    T RemoveAt(int index)
    {
        T value{};
        void* buffer = &value;
        ZozLayerElementArray::RemoveAt(index, &buffer, kStorageType);
        return value;
    }
    T RemoveLast() { return RemoveAt(RawCount() - 1); }
    bool RemoveIt(const T& value)
    {
        T copy = value;
        void* buffer = &copy;
        return ZozLayerElementArray::RemoveIt(&buffer, kStorageType);
    }
    int Find(const T& value) const { return ZozLayerElementArray::Find(&value, kStorageType); }
    int FindAfter(int after, const T& value) const
    {
        return ZozLayerElementArray::FindAfter(after, &value, kStorageType);
    }
    int FindBefore(int before, const T& value) const
    {
        return ZozLayerElementArray::FindBefore(before, &value, kStorageType);
    }

    T& operator[](int index)
    {
        void* reference = GetReference(index, kStorageType);
        return reference ? *static_cast<T*>(reference) : mFallback;
    }
    const T& operator[](int index) const { return (*const_cast<ZozLayerElementArrayTemplate*>(this))[index]; }

    T* GetLocked(ELockMode mode = eReadWriteLock)
    {
        return static_cast<T*>(ZozLayerElementArray::GetLocked(mode, kStorageType));
    }
    void Release(T** pointer) { ZozLayerElementArray::Release(reinterpret_cast<void**>(pointer), kStorageType); }
    using ZozLayerElementArray::GetLocked;
    using ZozLayerElementArray::Release;

private:
    T mFallback{};
};

template <typename T>
ZozLayerElementArrayTemplate<T>& ZozLayerElementArrayTemplate<T>::operator=(const ZozLayerElementArrayTemplate& other)
{
    if (this == &other)
        return *this;
    mStatus = eWriteLocking;
    if (!WriteLock())
        return *this;
    // Copying a mesh copies every layer array: large contiguous arrays take one copy instead of a call pair per
    // element.
    if (AssignInOneCopy(other, kStorageType)) {
        WriteUnlock();
        mStatus = eSuccess;
        return *this;
    }
    SetCount(other.GetCount());
    bool mismatch = false;
    for (int i = 0; i < other.GetCount(); ++i) {
        T value = other.GetAt(i);
        if (mDataType != kStorageType) {
            mismatch = true;
            continue;
        }
        if (i < RawCount())
            ZozLayerElementArray::SetAt(i, &value, kStorageType);
    }
    WriteUnlock();
    // A type mismatch copied nothing and says so.
    mStatus = mismatch ? eUnsupportedDataType : eSuccess;
    return *this;
}

} // namespace zudavi
