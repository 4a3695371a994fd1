#pragma once
// The value item of a property entry: a reference-counted value of one
// storage type. Values of up to 8 bytes (numbers, enumerations, times, the
// one-pointer string, references) live in the object itself; larger ones in a
// block of their own, or, for a value that is nothing but its bytes, in room
// made for them in the block the value itself lies in.

#include <cstddef>
#include <cstring>

#include "zudavi/objects/zoztypecopy.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozPropertyPage;
struct ZozSharedBlock;

class ZozPropertyValue
{
public:
    // Type undefined, nothing stored.
    ZozPropertyValue();
    // The type's zero, then a copy of data when data is given; a reference starts cleared whatever data says.
    ZozPropertyValue(const void* data, EZozType type);
    ~ZozPropertyValue();
    ZozPropertyValue(const ZozPropertyValue&) = delete;
    ZozPropertyValue& operator=(const ZozPropertyValue&) = delete;

    // The room a value of the type takes for its bytes beside the object: its size when the bytes alone are the
    // value and they do not fit in the object, else 0.
    static constexpr size_t BytesRoomFor(EZozType type)
    {
        const size_t size = ZozTypePlainCopySize(type);
        return size > sInlineRoom ? size : 0;
    }

    static ZozPropertyValue* Create(const void* data, EZozType type);
    // Create into the value part of a shared block (see zozsharedblock.h): the value frees only its own part.
    // bytesRoom, when given, is BytesRoomFor(type) bytes of the same block, kept as long as the value part: the
    // value's bytes lie there instead of in a block of their own.
    static ZozPropertyValue* CreateIn(ZozSharedBlock* block, const void* data, EZozType type,
                                      void* bytesRoom = nullptr);
    // Destroys the stored value and frees the object whatever its count.
    void Destroy();
    // A new value of the same type holding a copy, count 0.
    ZozPropertyValue* Clone(ZozPropertyPage* page) const;
    // Clone into the value part of a shared block, with the room for the bytes as CreateIn takes it.
    ZozPropertyValue* CloneIn(ZozSharedBlock* block, void* bytesRoom = nullptr) const;

    // Converted into or out of the stored type; false when the pair does not convert.
    bool Get(void* dst, EZozType dstType) const
    {
        // Read in its own type, the common values that are nothing but their bytes are copied here.
        if (dstType == mType) {
            switch (ZozTypePlainCopySize(mType)) {
            case 4:
                std::memcpy(dst, &mValue, 4);
                return true;
            case 8:
                std::memcpy(dst, &mValue, 8);
                return true;
            case 24:
                // The three doubles of a vector property live in their own block.
                if (!mValue)
                    break;
                std::memcpy(dst, mValue, 24);
                return true;
            default:
                // A bool reads any byte but 0 as true.
                if (mType != eZozBool)
                    break;
                *static_cast<bool*>(dst) = *reinterpret_cast<const unsigned char*>(&mValue) != 0;
                return true;
            }
        }
        return GetConverted(dst, dstType);
    }
    // Get with the type fixed where it is called: the same answer, with the type's own case picked when compiled.
    template <EZozType kType> bool Get(void* dst) const
    {
        constexpr size_t kSize = ZozTypePlainCopySize(kType);
        if (mType == kType) {
            if constexpr (kSize == 4 || kSize == 8) {
                std::memcpy(dst, &mValue, kSize);
                return true;
            } else if constexpr (kSize == 24) {
                if (mValue) {
                    std::memcpy(dst, mValue, 24);
                    return true;
                }
            } else if constexpr (kType == eZozBool) {
                *static_cast<bool*>(dst) = *reinterpret_cast<const unsigned char*>(&mValue) != 0;
                return true;
            }
        }
        return GetConverted(dst, kType);
    }
    bool Set(const void* src, EZozType srcType);
    // For a value no property holds (an evaluation result): the write is no change to any property, so the
    // change stamp stays.
    bool SetDetached(const void* src, EZozType srcType);
    // Whether the stored value, converted into type, equals data of that type; false where Get would fail.
    // Allocation-free for the stored type and for every type whose value fits in the inline room.
    bool Equals(const void* data, EZozType type) const;

    EZozType GetType() const { return mType; }
    // False for an out-of-line type whose block could not be had: reads and writes of it fail.
    bool HoldsStorage() const { return ValuePointer() != nullptr; }
    size_t GetSizeOf() const { return ZozTypeSizeOf(mType); }
    int GetComponentCount() const { return ZozTypeComponentCount(mType); }

    int IncRef() { return ++mRefCount; }
    // At zero the object destroys its value and frees itself; answers the count left.
    int DecRef();
    int GetRef() const { return mRefCount; }

private:
    static constexpr size_t sInlineRoom = 8;

    // A value that is nothing but its bytes, which lie in bytesRoom (BytesRoomFor(type) bytes).
    ZozPropertyValue(const void* data, EZozType type, void* bytesRoom);

    bool GetConverted(void* dst, EZozType dstType) const;

    bool IsInline() const { return ZozTypeSizeOf(mType) <= sInlineRoom; }
    // Null for an out-of-line type without a block.
    void* ValuePointer();
    const void* ValuePointer() const;

    int mRefCount;
    EZozType mType;
    // The value itself, or the pointer to its block.
    void* mValue;
    // Made in a block shared with the entry first holding it: freed with the last of the two.
    bool mInSharedBlock = false;
    // The bytes lie in room of the value's own block (mValue points there): nothing of them to free.
    bool mBytesInRoom = false;
};

} // namespace zudavi
