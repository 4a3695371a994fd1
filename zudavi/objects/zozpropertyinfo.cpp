#include "zudavi/objects/zozpropertyinfo.h"

#include <cstring>

#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zoztypecopy.h"

namespace zudavi {

ZozPropertyInfo::ZozPropertyInfo(const char* name, EZozType type)
    : mRefCount(0), mType(type), mName(name), mTypeInfo(nullptr), mUserTag(0), mLimits{}, mUserData(nullptr)
{
}

ZozPropertyInfo::ZozPropertyInfo(const char* name, ZozPropertyPage* typeInfo)
    : mRefCount(0), mType(eZozUndefined), mName(name), mTypeInfo(typeInfo), mUserTag(0), mLimits{}, mUserData(nullptr)
{
}

ZozPropertyInfo::ZozPropertyInfo(const ZozStringSymbol& name, ZozPropertyPage* typeInfo)
    : mRefCount(0), mType(eZozUndefined), mName(name), mTypeInfo(typeInfo), mUserTag(0), mLimits{}, mUserData(nullptr)
{
}

ZozPropertyInfo::ZozPropertyInfo(NamesOf names)
    : mRefCount(0), mType(names.mModel.mType), mName(names.mModel.mName), mLabel(names.mModel.mLabel),
      mTypeInfo(names.mModel.mTypeInfo), mUserTag(names.mModel.mUserTag), mLimits{}, mUserData(nullptr)
{
}

ZozPropertyInfo::~ZozPropertyInfo()
{
    for (int i = 0; i < eValueCount; ++i)
        FreeLimit(EValueIndex(i));
}

void* ZozPropertyInfo::NewLimit(EValueIndex index, EZozType type)
{
    const size_t size = ZozTypeSizeOf(type);
    if (size > sizeof mInlineLimits[index])
        return ZozTypeAllocate(type);
    // A number's zero is its zero bytes, which is all the general making below leaves in the pointer.
    if (ZozTypePlainCopySize(type) != 0) {
        std::memset(mInlineLimits[index], 0, sizeof mInlineLimits[index]);
        return mInlineLimits[index];
    }
    // The type's zero, made where a small value is kept (in the pointer itself), then moved inline.
    void* zero = nullptr;
    static_assert(sizeof zero == sizeof mInlineLimits[index], "a small value fits a pointer's room");
    if (!ZozTypeAllocate(type, zero, sizeof zero))
        return nullptr;
    std::memcpy(mInlineLimits[index], &zero, sizeof zero);
    return mInlineLimits[index];
}

void ZozPropertyInfo::FreeLimit(EValueIndex index)
{
    // Limit blocks hold no type that owns memory, so freeing them is enough.
    if (mLimits[index] != mInlineLimits[index])
        ZozFree(mLimits[index]);
    mLimits[index] = nullptr;
}

EZozType ZozPropertyInfo::GetType() const
{
    if (!mTypeInfo)
        return mType;
    // A type page's root entry holds its description, which names its storage type itself: the lookup along the
    // chain would stop at that entry.
    if (const ZozPropertyEntry* entry = mTypeInfo->GetOwnEntry(0); entry && entry->mInfo && !entry->mInfo->mTypeInfo)
        return entry->mInfo->mType;
    const ZozPropertyInfo* root = mTypeInfo->GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), 0);
    return root ? root->GetType() : eZozUndefined;
}

ZozPropertyInfo* ZozPropertyInfo::Clone(ZozPropertyPage*) const
{
    if (mTypeInfo)
        return ZozNew<ZozPropertyInfo>(mName.GetText(), mTypeInfo);
    return ZozNew<ZozPropertyInfo>(mName.GetText(), mType);
}

ZozPropertyInfo* ZozPropertyInfo::CloneWhole() const
{
    // Settings trees copy a few hundred of these per manager: a null name would intern the empty text first.
    ZozOwned<ZozPropertyInfo> copy(ZozNew<ZozPropertyInfo>(NamesOf{*this}));
    copy->CopyLimitsAndEnumsFrom(*this);
    return copy.release();
}

void ZozPropertyInfo::CopyLimitsAndEnumsFrom(const ZozPropertyInfo& model)
{
    const EZozType own = model.GetType();
    for (int i = 0; i < eValueCount; ++i) {
        if (!model.mLimits[i])
            continue;
        void* block = NewLimit(EValueIndex(i), own);
        if (!block)
            continue;
        std::memcpy(block, model.mLimits[i], ZozTypeSizeOf(own));
        mLimits[i] = block;
    }
    if (model.mEnumList)
        mEnumList = ZozMakeOwned<ZozStringList>(*model.mEnumList);
}

bool ZozPropertyInfo::HasEnumItems() const
{
    EZozType type = GetType();
    return type == eZozEnum || type == eZozEnumStringList;
}

ZozStringList& ZozPropertyInfo::EnumList()
{
    if (!mEnumList)
        mEnumList = ZozMakeOwned<ZozStringList>();
    return *mEnumList;
}

bool ZozPropertyInfo::IsDuplicate(const char* text) const
{
    return GetType() == eZozEnum && mEnumList && mEnumList->FindIndex(text ? text : "") >= 0;
}

int ZozPropertyInfo::AddEnumValue(const char* text)
{
    mEdited = true;
    if (!HasEnumItems())
        return -1;
    ZozStringList& list = EnumList();
    if (IsDuplicate(text))
        return -1;
    return list.Add(text);
}

void ZozPropertyInfo::InsertEnumValue(int index, const char* text)
{
    mEdited = true;
    if (!HasEnumItems())
        return;
    ZozStringList& list = EnumList();
    if (!IsDuplicate(text))
        list.InsertAt(index, text, 0);
}

void ZozPropertyInfo::SetEnumValue(int index, const char* text)
{
    mEdited = true;
    if (!HasEnumItems())
        return;
    ZozStringList& list = EnumList();
    if (!IsDuplicate(text))
        list.SetStringAt(index, text ? text : "");
}

void ZozPropertyInfo::RemoveEnumValue(int index)
{
    mEdited = true;
    if (!HasEnumItems())
        return;
    ZozStringList& list = EnumList();
    if (index >= 0 && index < list.GetCount())
        list.RemoveAt(index);
}

int ZozPropertyInfo::GetEnumCount() const
{
    return mEnumList ? mEnumList->GetCount() : 0;
}

const char* ZozPropertyInfo::GetEnumValue(int index) const
{
    return mEnumList ? mEnumList->GetStringAt(index) : nullptr;
}

bool ZozPropertyInfo::SetLimit(EValueIndex index, const void* data, EZozType type)
{
    if (index < eValueMin || index >= eValueCount)
        return false;
    const EZozType own = GetType();
    return SetLimitOf(index, own, ZozTypeSizeOf(own), data, type);
}

void ZozPropertyInfo::SetMinMaxLimits(double min, double max)
{
    // Neither limit changes the type.
    const EZozType own = GetType();
    // The first limits of a double or an int, which user values mostly are: the branch below, with the sizes of
    // the two known.
    if (!mLimits[eValueMin] && !mLimits[eValueMax] && (own == eZozDouble || own == eZozInt)) {
        mEdited = true;
        std::memset(mInlineLimits[eValueMin], 0, sizeof mInlineLimits[eValueMin]);
        std::memset(mInlineLimits[eValueMax], 0, sizeof mInlineLimits[eValueMax]);
        mLimits[eValueMin] = mInlineLimits[eValueMin];
        mLimits[eValueMax] = mInlineLimits[eValueMax];
        if (own == eZozDouble) {
            std::memcpy(mInlineLimits[eValueMin], &min, sizeof min);
            std::memcpy(mInlineLimits[eValueMax], &max, sizeof max);
            return;
        }
        if (min != 0.0 && !ZozTypeCopy(mInlineLimits[eValueMin], own, min))
            FreeLimit(eValueMin);
        if (max != 0.0 && !ZozTypeCopy(mInlineLimits[eValueMax], own, max))
            FreeLimit(eValueMax);
        return;
    }
    const size_t size = ZozTypeSizeOf(own);
    if (mLimits[eValueMin] || mLimits[eValueMax] || size > sizeof mInlineLimits[0] || ZozTypePlainCopySize(own) == 0) {
        SetLimitOf(eValueMin, own, size, &min, eZozDouble);
        SetLimitOf(eValueMax, own, size, &max, eZozDouble);
        return;
    }
    // The first limits of a number, as SetLimitOf makes them: an edit, each in its zeroed inline room, the double
    // copied there as it is or converted as the copy from a double converts it, and dropped when that fails.
    mEdited = true;
    const double values[2] = {min, max};
    const EValueIndex indexes[2] = {eValueMin, eValueMax};
    for (int i = 0; i < 2; ++i) {
        void* block = mInlineLimits[indexes[i]];
        std::memset(block, 0, sizeof mInlineLimits[indexes[i]]);
        mLimits[indexes[i]] = block;
        // A zero of either sign converts to the integer zero, which the zeroed room holds already: user values are
        // mostly written without limits, which read as zero.
        const bool intZero = own == eZozInt && values[i] == 0.0;
        if (own == eZozDouble)
            std::memcpy(block, &values[i], sizeof values[i]);
        else if (!intZero && !ZozTypeCopy(block, own, values[i]))
            FreeLimit(indexes[i]);
    }
}

bool ZozPropertyInfo::SetLimitOf(EValueIndex index, EZozType own, size_t size, const void* data, EZozType type)
{
    if (size == 0 || own == eZozString || own == eZozBlob)
        return false;
    if (mLimits[index]) {
        // The same limit again (every instance of a class declares its limits) changes nothing.
        unsigned char before[256];
        const bool compared = size <= sizeof before;
        if (compared)
            std::memcpy(before, mLimits[index], size);
        const bool copied = ZozTypeCopy(mLimits[index], own, data, type);
        if (!compared || std::memcmp(before, mLimits[index], size) != 0)
            mEdited = true;
        return copied;
    }
    mEdited = true;
    // A number's zero is its zero bytes, and its room is inline: what NewLimit makes for it, without asking again.
    void* block = nullptr;
    if (size <= sizeof mInlineLimits[index] && ZozTypePlainCopySize(own) != 0) {
        std::memset(mInlineLimits[index], 0, sizeof mInlineLimits[index]);
        block = mInlineLimits[index];
    } else {
        block = NewLimit(index, own);
    }
    // A new block is kept only when the value converted, so a refused limit does not appear set.
    if (!block)
        return false;
    mLimits[index] = block;
    if (!ZozTypeCopy(block, own, data, type)) {
        FreeLimit(index);
        return false;
    }
    return true;
}

} // namespace zudavi
