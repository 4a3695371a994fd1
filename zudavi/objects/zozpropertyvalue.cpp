#include "zudavi/objects/zozpropertyvalue.h"

#include <cstring>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozsmallcopy.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozsharedblock.h"
#include "zudavi/objects/zoztypecopy.h"

namespace zudavi {

ZozPropertyValue::ZozPropertyValue() : mRefCount(0), mType(eZozUndefined), mValue(nullptr) {}

ZozPropertyValue::ZozPropertyValue(const void* data, EZozType type) : mRefCount(0), mType(type), mValue(nullptr)
{
    // A value that is nothing but its bytes is their zero or data's bytes, in the word or in a block of that size,
    // as the general allocation and copy below make it (its size is the type's size).
    if (const size_t size = ZozTypePlainCopySize(type)) {
        void* value = &mValue;
        if (size > sInlineRoom)
            value = mValue = ZozMalloc(size);
        if (value && data)
            ZozCopySmall(value, data, size);
        else if (value)
            std::memset(value, 0, size);
        return;
    }
    ZozTypeAllocate(mType, mValue, sInlineRoom);
    if (data && mType != eZozReference) {
        void* value = ValuePointer();
        if (value)
            ZozTypeCopy(value, mType, data, mType);
    }
}

ZozPropertyValue::ZozPropertyValue(const void* data, EZozType type, void* bytesRoom)
    : mRefCount(0), mType(type), mValue(bytesRoom), mBytesInRoom(true)
{
    // The bytes as the constructor above makes them in a block of their own.
    if (data)
        ZozCopySmall(bytesRoom, data, BytesRoomFor(type));
    else
        std::memset(bytesRoom, 0, BytesRoomFor(type));
}

ZozPropertyValue::~ZozPropertyValue()
{
    // Bytes in the value's own block are nothing but bytes: nothing to tear down.
    if (!mBytesInRoom)
        ZozTypeDeallocate(mType, mValue, sInlineRoom);
}

ZozPropertyValue* ZozPropertyValue::Create(const void* data, EZozType type)
{
    return ZozNew<ZozPropertyValue>(data, type);
}

ZozPropertyValue* ZozPropertyValue::CreateIn(ZozSharedBlock* block, const void* data, EZozType type, void* bytesRoom)
{
    // Should the value's own storage not be had, the block holds nothing live and its owner frees it.
    ZozPropertyValue* value = bytesRoom && BytesRoomFor(type) ? new (block->ValuePart())
                                                                    ZozPropertyValue(data, type, bytesRoom)
                                                              : new (block->ValuePart()) ZozPropertyValue(data, type);
    value->mInSharedBlock = true;
    block->mLive |= ZozSharedBlock::eValueLive;
    return value;
}

void ZozPropertyValue::Destroy()
{
    if (mInSharedBlock) {
        ZozSharedBlock* block = ZozSharedBlock::OfValue(this);
        this->~ZozPropertyValue();
        block->Release(ZozSharedBlock::eValueLive);
        return;
    }
    ZozDelete(this);
}

ZozPropertyValue* ZozPropertyValue::Clone(ZozPropertyPage*) const
{
    return Create(ValuePointer(), mType);
}

ZozPropertyValue* ZozPropertyValue::CloneIn(ZozSharedBlock* block, void* bytesRoom) const
{
    return CreateIn(block, ValuePointer(), mType, bytesRoom);
}

bool ZozPropertyValue::GetConverted(void* dst, EZozType dstType) const
{
    const void* value = ValuePointer();
    return value && ZozTypeCopy(dst, dstType, value, mType);
}

bool ZozPropertyValue::Set(const void* src, EZozType srcType)
{
    ZozBumpChangeStamp();
    return SetDetached(src, srcType);
}

bool ZozPropertyValue::SetDetached(const void* src, EZozType srcType)
{
    void* value = ValuePointer();
    return value && ZozTypeCopy(value, mType, src, srcType);
}

bool ZozPropertyValue::Equals(const void* data, EZozType type) const
{
    const void* value = ValuePointer();
    if (!value)
        return false;
    // A copy into the same type reproduces the stored value, so it is compared where it lies.
    if (type == mType)
        return ZozTypeCompare(value, data, type);
    // Another type goes through a converted copy, kept in a word here when it fits, as the store keeps values.
    void* storage = nullptr;
    if (!ZozTypeAllocate(type, storage, sInlineRoom))
        return false;
    void* scratch = ZozTypeSizeOf(type) <= sInlineRoom ? static_cast<void*>(&storage) : storage;
    bool equal = scratch && ZozTypeCopy(scratch, type, value, mType) && ZozTypeCompare(scratch, data, type);
    ZozTypeDeallocate(type, storage, sInlineRoom);
    return equal;
}

int ZozPropertyValue::DecRef()
{
    int left = --mRefCount;
    if (left == 0)
        Destroy();
    return left;
}

void* ZozPropertyValue::ValuePointer()
{
    return IsInline() ? static_cast<void*>(&mValue) : mValue;
}

const void* ZozPropertyValue::ValuePointer() const
{
    return IsInline() ? static_cast<const void*>(&mValue) : mValue;
}

} // namespace zudavi
