#pragma once
// The description item of a property entry: name, label, storage type or
// data-type page, user tag, limits, user data and enum items. Descriptions
// are shared by reference count between the entries of a class's pages.

#include <cstdint>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/objects/zozsymbol.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozPropertyPage;

class ZozPropertyInfo
{
public:
    enum EValueIndex : int { eValueMin = 0, eValueSoftMin = 1, eValueMax = 2, eValueSoftMax = 3, eValueCount = 4 };

    ZozPropertyInfo(const char* name, EZozType type);
    ZozPropertyInfo(const char* name, ZozPropertyPage* typeInfo);
    // The name already interned: what the text's constructor makes, without looking the text up.
    ZozPropertyInfo(const ZozStringSymbol& name, ZozPropertyPage* typeInfo);
    // Name, label, type, type page and user tag of the model, its symbols taken as they are (nothing is
    // interned); limits, user data and enum items empty.
    struct NamesOf
    {
        const ZozPropertyInfo& mModel;
    };
    explicit ZozPropertyInfo(NamesOf names);
    ~ZozPropertyInfo();
    ZozPropertyInfo(const ZozPropertyInfo&) = delete;
    ZozPropertyInfo& operator=(const ZozPropertyInfo&) = delete;

    // With a data-type page, the storage type of that page's root description (undefined when it has none).
    EZozType GetType() const;
    // Same name and type page (or type); label, user tag, limits, user data and enum items stay behind.
    ZozPropertyInfo* Clone(ZozPropertyPage* page) const;
    // Everything but the user data, names shared as interned (nothing is interned again); nobody holds it yet.
    ZozPropertyInfo* CloneWhole() const;
    // Gives this description, made from the model with NamesOf, the model's limits and enum items: what
    // CloneWhole adds to the names. For a description made in place rather than as a block of its own.
    void CopyLimitsAndEnumsFrom(const ZozPropertyInfo& model);

    // Enum items exist for eZozEnum and eZozEnumStringList only; eZozEnum items are unique (case-sensitive).
    // The index of the new item, or -1.
    int AddEnumValue(const char* text);
    // An index beyond the end appends.
    void InsertEnumValue(int index, const char* text);
    // An index outside the list changes nothing.
    void SetEnumValue(int index, const char* text);
    void RemoveEnumValue(int index);
    int GetEnumCount() const;
    // Null outside the list.
    const char* GetEnumValue(int index) const;

    // Stores the value converted to GetType() in the limit's block, made on first use. False when the
    // types do not convert, for types of size 0, and for strings and blobs, which keep no limits.
    bool SetLimit(EValueIndex index, const void* data, EZozType type);
    // SetLimit of the minimum with min, then of the maximum with max, both as doubles, the type looked up once:
    // a reader sets both limits of every user value it makes.
    void SetMinMaxLimits(double min, double max);

    // The small fields are paired so the description packs without holes: a property added by name shares
    // one heap block with its entry and value, and every byte of it is touched when the block is made.
    int32_t mRefCount;
    EZozType mType;
    ZozStringSymbol mName;
    ZozStringSymbol mLabel;
    ZozPropertyPage* mTypeInfo;
    int32_t mUserTag;
    // Set by every change of label, user tag, user data, limits or enum items: a class template whose
    // descriptions were changed is not kept for later instances.
    bool mEdited = false;
    // Made in one block with the entry and the value of the property it was added as (zozsharedblock.h).
    bool mInSharedBlock = false;
    // Each limit's block, or null. A limit of a type of at most 8 bytes (every number, a time) lives in
    // mInlineLimits instead of a block of its own: most properties with limits are numbers.
    void* mLimits[eValueCount];
    alignas(8) unsigned char mInlineLimits[eValueCount][8];
    void* mUserData;
    // Owned; made by the first enum operation.
    ZozOwned<ZozStringList> mEnumList;

private:
    // A zero block of the type for the limit: the inline one when it fits, else a new one (null when the
    // memory runs out); FreeLimit undoes either.
    void* NewLimit(EValueIndex index, EZozType type);
    void FreeLimit(EValueIndex index);
    // SetLimit once the index is checked and the description's type and its size are known.
    bool SetLimitOf(EValueIndex index, EZozType own, size_t size, const void* data, EZozType type);
    bool HasEnumItems() const;
    ZozStringList& EnumList();
    bool IsDuplicate(const char* text) const;
};

} // namespace zudavi
