#pragma once
// A property page and a property id naming one property: the only way into a
// page. Handles are two-word values that own nothing; validity is decided by the
// handle alone. A handle without a page answers every query with a neutral
// result and changes nothing.

#include <cstdint>

#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozpropertyflags.h"
#include "zudavi/objects/zozpropertyinfo.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozPropertyPage;

class ZozPropertyHandle
{
public:
    // The makers of pages: a free page (root "", storage type 0), an instance of another handle's page, a data
    // type's page, and a derived data type's page. Each answers the new page's root.
    static ZozPropertyHandle Create();
    static ZozPropertyHandle Create(const ZozPropertyHandle& instanceOf);
    static ZozPropertyHandle Create(const char* name, EZozType type);
    static ZozPropertyHandle Create(const char* name, ZozPropertyHandle typeInfo);

    ZozPropertyHandle() : mPage(nullptr), mId(-1) {}
    ZozPropertyHandle(ZozPropertyPage* page, int id) : mPage(page), mId(id) {}
    ZozPropertyHandle(const ZozPropertyHandle& other) = default;
    ZozPropertyHandle& operator=(const ZozPropertyHandle& other) = default;
    ~ZozPropertyHandle() = default;

    bool operator==(const ZozPropertyHandle& other) const { return mPage == other.mPage && mId == other.mId; }
    bool operator!=(const ZozPropertyHandle& other) const { return !(*this == other); }
    bool Is(const ZozPropertyHandle& other) const { return *this == other; }
    // By page address, then by id.
    bool operator<(const ZozPropertyHandle& other) const;
    bool operator>(const ZozPropertyHandle& other) const { return other < *this; }

    bool Valid() const { return mPage && mId != -1; }
    // A root handle destroys its whole page; any other id removes the first entry for it along the chain.
    // True when something was destroyed; the handle then becomes invalid.
    bool Destroy();

    ZozPropertyPage* GetPage() const { return mPage; }
    int GetId() const { return mId; }

    // Navigation in id order.
    ZozPropertyHandle GetParent() const;
    ZozPropertyHandle GetChild() const;
    ZozPropertyHandle GetSibling() const;
    ZozPropertyHandle GetFirstDescendent() const;
    ZozPropertyHandle GetNextDescendent(const ZozPropertyHandle& previous) const;
    bool IsChildOf(const ZozPropertyHandle& other) const;
    bool IsDescendentOf(const ZozPropertyHandle& other) const;
    // Properties do not move between parents.
    bool SetParent(const ZozPropertyHandle& other);

    // Names, finding and adding.
    const char* GetName() const;
    const char* GetLabel() const;
    bool SetLabel(const char* label);
    ZozPropertyHandle Find(const char* name, bool caseSensitive) const;
    ZozPropertyHandle Find(const char* name, const ZozPropertyHandle& typeInfo, bool caseSensitive) const;
    ZozPropertyHandle Find(const char* name, const char* separators, bool caseSensitive) const;
    ZozPropertyHandle Find(const char* name, const char* separators, const ZozPropertyHandle& typeInfo,
                           bool caseSensitive) const;
    // With a label, the new property carries it as SetLabel would set it right after.
    ZozPropertyHandle Add(const char* name, const ZozPropertyHandle& typeInfo, const char* label = nullptr);
    void BeginCreateOrFindProperty();
    void EndCreateOrFindProperty();

    // Type and flags.
    EZozType GetType() const;
    ZozPropertyHandle GetTypeInfo() const;
    ZozPropertyFlags::EFlags GetFlags() const;
    bool ModifyFlags(ZozPropertyFlags::EFlags flags, bool value);
    ZozPropertyFlags::EInheritType GetFlagsInheritType(ZozPropertyFlags::EFlags flags, bool checkReferences) const;
    // The bits whose inheritance with checkReferences is eOverridden, all at once.
    ZozPropertyFlags::EFlags GetOverriddenFlags() const;
    bool SetFlagsInheritType(ZozPropertyFlags::EFlags flags, ZozPropertyFlags::EInheritType type);

    // Values.
    bool Get(void* dst, EZozType type) const;
    bool Set(const void* data, EZozType type, bool checkValueEquality);
    // The value of the deepest page holding one: the class default.
    bool GetDefaultValue(void* dst, EZozType type) const;
    ZozPropertyFlags::EInheritType GetValueInheritType(bool checkReferences) const;
    bool SetValueInheritType(ZozPropertyFlags::EInheritType type);

    // Limits, held by the description.
    bool HasMin() const { return HasLimit(ZozPropertyInfo::eValueMin); }
    bool HasSoftMin() const { return HasLimit(ZozPropertyInfo::eValueSoftMin); }
    bool HasMax() const { return HasLimit(ZozPropertyInfo::eValueMax); }
    bool HasSoftMax() const { return HasLimit(ZozPropertyInfo::eValueSoftMax); }
    bool GetMin(void* dst, EZozType type) const { return GetLimit(ZozPropertyInfo::eValueMin, dst, type); }
    bool GetSoftMin(void* dst, EZozType type) const { return GetLimit(ZozPropertyInfo::eValueSoftMin, dst, type); }
    bool GetMax(void* dst, EZozType type) const { return GetLimit(ZozPropertyInfo::eValueMax, dst, type); }
    bool GetSoftMax(void* dst, EZozType type) const { return GetLimit(ZozPropertyInfo::eValueSoftMax, dst, type); }
    bool SetMin(const void* data, EZozType type) { return SetLimit(ZozPropertyInfo::eValueMin, data, type); }
    bool SetSoftMin(const void* data, EZozType type) { return SetLimit(ZozPropertyInfo::eValueSoftMin, data, type); }
    bool SetMax(const void* data, EZozType type) { return SetLimit(ZozPropertyInfo::eValueMax, data, type); }
    bool SetSoftMax(const void* data, EZozType type) { return SetLimit(ZozPropertyInfo::eValueSoftMax, data, type); }

    // Enum items and user items, held by the description (for a class property, the class template's).
    int AddEnumValue(const char* text);
    void InsertEnumValue(int index, const char* text);
    void SetEnumValue(int index, const char* text);
    void RemoveEnumValue(int index);
    int GetEnumCount() const;
    // "" without a description; null for a non-enum type or an index outside the list.
    const char* GetEnumValue(int index) const;
    int GetUserTag() const;
    bool SetUserTag(int tag);
    void* GetUserData() const;
    bool SetUserData(const void* data);

    // Connections.
    bool ConnectSrc(const ZozPropertyHandle& src, ZozConnection::EType type);
    bool DisconnectSrc(const ZozPropertyHandle& src);
    bool IsConnectedSrc(const ZozPropertyHandle& src) const;
    bool ConnectDst(const ZozPropertyHandle& dst, ZozConnection::EType type);
    bool DisconnectDst(const ZozPropertyHandle& dst);
    bool IsConnectedDst(const ZozPropertyHandle& dst) const;
    int GetSrcCount(ZozConnectionPointFilter* filter) const;
    int GetDstCount(ZozConnectionPointFilter* filter) const;
    ZozPropertyHandle GetSrc(ZozConnectionPointFilter* filter, int index) const;
    ZozPropertyHandle GetDst(ZozConnectionPointFilter* filter, int index) const;
    void ClearConnectCache();
    void WipeAllConnections();

    // Page data and references.
    void SetPageDataPtr(void* dataPtr);
    void* GetPageDataPtr() const;
    bool PushPropertiesToParentInstance();
    bool IsAReferenceTo() const;
    void* GetReferenceTo() const;
    bool IsReferencedBy() const;
    int GetReferencedByCount() const;
    void* GetReferencedBy(int index) const;

private:
    ZozPropertyInfo* Info() const;
    bool HasLimit(ZozPropertyInfo::EValueIndex index) const;
    bool GetLimit(ZozPropertyInfo::EValueIndex index, void* dst, EZozType type) const;
    bool SetLimit(ZozPropertyInfo::EValueIndex index, const void* data, EZozType type);
    // The connection point of the first record along the chain when it is this page's, or null.
    ZozConnectionPoint* OwnPoint(ZozConnectionPointFilter* filter) const;
    bool IsDescendant(int id, int ancestorId) const;
    ZozPropertyHandle NextDescendantAbove(int after) const;

    ZozPropertyPage* mPage;
    int32_t mId;
};

} // namespace zudavi
