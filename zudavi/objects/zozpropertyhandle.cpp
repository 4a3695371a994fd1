/*
 * Gives access to one property through a page pointer and an id on that page, where id 0 is the
 * page's root and -1 means no property. Nearly all work is passed to the page, which finds value,
 * info and connection items by id and may find them further along its instance chain. Navigation
 * and name searches wrap the resulting id in a new handle on the same page, while type infos and
 * connection ends can lead to other pages. Without a page, calls give a fixed answer such as
 * false, zero or an empty handle. Several handles can share a page, and Destroy on id 0 ends it
 * for them all.
 */
#include "zudavi/objects/zozpropertyhandle.h"

#include <functional>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozrollback.h"
#include "zudavi/objects/zozpagepool.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zoztypecopy.h"

namespace zudavi {

namespace {

// These null pointers are passed only for their static type, which tells the page's lookup calls
// whether to work on the value, the info or the connection record.
const ZozPropertyValue* const kValueItem = nullptr;
const ZozPropertyInfo* const kInfoItem = nullptr;
const ZozPropertyConnect* const kConnectItem = nullptr;

} // namespace

// ---- Creation, identity and destruction

ZozPropertyHandle ZozPropertyHandle::Create()
{
    return ZozPropertyHandle(ZozNew<ZozPropertyPage>(nullptr), 0);
}

ZozPropertyHandle ZozPropertyHandle::Create(const ZozPropertyHandle& instanceOf)
{
    // An instance's page is an object's: made by the thousand in a load, it comes from the pool's blocks.
    void* storage = ZozPagePoolTake();
    // With no block from the pool, the page comes from the ordinary allocator and stays unmarked,
    // so Destroy later frees it the matching way.
    if (!storage)
        return ZozPropertyHandle(ZozNew<ZozPropertyPage>(instanceOf.mPage), 0);
    // If the constructor throws, this guard returns the block to the pool. Once the page is built
    // the guard must be dismissed, or it would hand back a block that holds a live page.
    ZozRollback giveBack([storage] { ZozPagePoolGive(storage); });
    ZozPropertyPage* page = new (storage) ZozPropertyPage(instanceOf.mPage);
    giveBack.Dismiss();
    // Destroy reads this mark to choose between the pool and ZozDelete; without it a pool block
    // would go to the wrong allocator.
    page->SetInPagePool();
    return ZozPropertyHandle(page, 0);
}

ZozPropertyHandle ZozPropertyHandle::Create(const char* name, EZozType type)
{
    return ZozPropertyHandle(ZozNew<ZozPropertyPage>(name, type), 0);
}

ZozPropertyHandle ZozPropertyHandle::Create(const char* name, ZozPropertyHandle typeInfo)
{
    // Only the page of typeInfo is used and its id is ignored, since a type is described by a
    // whole page.
    return ZozPropertyHandle(ZozNew<ZozPropertyPage>(name, typeInfo.mPage), 0);
}

bool ZozPropertyHandle::operator<(const ZozPropertyHandle& other) const
{
    // Orders by page first, then by id. std::less gives a total order even for pointers to
    // unrelated objects, which a plain < does not promise.
    if (mPage != other.mPage)
        return std::less<const ZozPropertyPage*>()(mPage, other.mPage);
    return mId < other.mId;
}

// Id 0 takes down the whole page, any other id removes just that entry. Success empties this
// handle only: other handles to a destroyed page still hold the old pointer and must not be used.
// On failure the handle stays as it was.
bool ZozPropertyHandle::Destroy()
{
    if (!mPage)
        return false;
    if (mId == 0 && mPage->IsInPagePool()) {
        // The page was built by placement new, so its destructor is called by hand, and before the
        // block goes back to the pool, where it can be handed out again.
        mPage->~ZozPropertyPage();
        ZozPagePoolGive(mPage);
    } else if (mId == 0) {
        ZozDelete(mPage);
    } else if (!mPage->RemovePropertyEntry(mId))
        return false;
    *this = ZozPropertyHandle();
    return true;
}

// ---- Navigation

ZozPropertyHandle ZozPropertyHandle::GetParent() const
{
    if (!mPage)
        return ZozPropertyHandle();
    return ZozPropertyHandle(mPage, mPage->GetParentId(mId));
}

ZozPropertyHandle ZozPropertyHandle::GetChild() const
{
    if (!mPage)
        return ZozPropertyHandle();
    // The first argument is the parent and the second the id to carry on from. Starting from the
    // parent itself gives the first child; GetSibling makes the same call starting from its own
    // id.
    return ZozPropertyHandle(mPage, mId == -1 ? -1 : mPage->NextChild(mId, mId));
}

ZozPropertyHandle ZozPropertyHandle::GetSibling() const
{
    if (!mPage)
        return ZozPropertyHandle();
    // The root has no siblings, so id 0 skips the lookup and ends as -1, just like an id without
    // an entry.
    const ZozPropertyEntry* entry = mId > 0 ? mPage->GetPropertyEntry(mId) : nullptr;
    return ZozPropertyHandle(mPage, entry ? mPage->NextChild(entry->mParentId, mId) : -1);
}

// Climbs from the parent of id upwards, so a property is not its own descendant. The caller must
// have checked mPage. If 5 lies under 3 and 3 under the root, asking for 5 below 3 matches at the
// first step, while 5 below 4 passes 3 and 0 and ends at -1.
bool ZozPropertyHandle::IsDescendant(int id, int ancestorId) const
{
    // The root holds every property that has a parent.
    const ZozPropertyEntry* entry = mPage->GetPropertyEntry(id);
    if (!entry)
        return false;
    if (ancestorId == 0)
        return entry->mParentId != -1;
    for (int parent = entry->mParentId; parent != -1;) {
        if (parent == ancestorId)
            return true;
        entry = mPage->GetPropertyEntry(parent);
        if (!entry)
            return false;
        parent = entry->mParentId;
    }
    return false;
}

// Returns the first id the cursor reaches from the given one that lies below this property at any
// depth. Descendants therefore come in cursor order, not branch by branch. The caller must have
// checked mPage.
ZozPropertyHandle ZozPropertyHandle::NextDescendantAbove(int after) const
{
    if (mId == -1 || after == -1)
        return ZozPropertyHandle(mPage, -1);
    for (ZozPropertyPage::ChainCursor cursor(*mPage, after); cursor.GetId() != -1; cursor.Next()) {
        // Below the root is every property with a parent.
        if (mId == 0 ? cursor.GetTopEntry()->mParentId != -1 : IsDescendant(cursor.GetId(), mId))
            return ZozPropertyHandle(mPage, cursor.GetId());
    }
    return ZozPropertyHandle(mPage, -1);
}

ZozPropertyHandle ZozPropertyHandle::GetFirstDescendent() const
{
    if (!mPage)
        return ZozPropertyHandle();
    // Starting from the property's own id finds every descendant only as long as the cursor
    // reaches descendants after their ancestor.
    return NextDescendantAbove(mId);
}

// To walk all descendants, keep calling this on the same ancestor and pass the last result as
// previous. Only the id of previous is read, so it must come from this page; an id of -1 ends the
// walk.
ZozPropertyHandle ZozPropertyHandle::GetNextDescendent(const ZozPropertyHandle& previous) const
{
    if (!mPage)
        return ZozPropertyHandle();
    return NextDescendantAbove(previous.mId);
}

bool ZozPropertyHandle::IsChildOf(const ZozPropertyHandle& other) const
{
    // Ids mean something only within their page, so the pages must match before the ids are
    // compared.
    return mPage && mPage == other.mPage && mPage->GetParentId(mId) == other.mId;
}

bool ZozPropertyHandle::IsDescendentOf(const ZozPropertyHandle& other) const
{
    if (!mPage || mPage != other.mPage)
        return false;
    if (other.mId < 1)
        return true;
    return IsDescendant(mId, other.mId);
}

bool ZozPropertyHandle::SetParent(const ZozPropertyHandle&)
{
    return false;
}

// ---- Names, finding and adding

ZozPropertyInfo* ZozPropertyHandle::Info() const
{
    return mPage ? mPage->GetPropertyItem(kInfoItem, mId) : nullptr;
}

const char* ZozPropertyHandle::GetName() const
{
    return mPage ? mPage->GetName(mId) : "";
}

const char* ZozPropertyHandle::GetLabel() const
{
    const ZozPropertyInfo* info = Info();
    // A missing info and a null label text both end as an empty string, so callers never get null.
    const char* label = info ? info->mLabel.GetText() : nullptr;
    return label ? label : "";
}

bool ZozPropertyHandle::SetLabel(const char* label)
{
    ZozPropertyInfo* info = Info();
    if (!info)
        return false;
    // Taken before the assignment because the test below compares addresses, not characters.
    const char* before = info->mLabel.GetText();
    info->mLabel = label;
    // The same label again changes nothing (the interned entry is the same one).
    if (info->mLabel.GetText() != before)
        info->mEdited = true;
    return true;
}

// The overloads without separators use the page's FastFind, those with separators its Find. The id
// that comes back is wrapped unchecked, so the result keeps this page even when the id names no
// property.
ZozPropertyHandle ZozPropertyHandle::Find(const char* name, bool caseSensitive) const
{
    if (!mPage)
        return ZozPropertyHandle();
    return ZozPropertyHandle(mPage, mPage->FastFind(mId, name, nullptr, caseSensitive));
}

ZozPropertyHandle ZozPropertyHandle::Find(const char* name, const ZozPropertyHandle& typeInfo, bool caseSensitive) const
{
    if (!mPage)
        return ZozPropertyHandle();
    return ZozPropertyHandle(mPage, mPage->FastFind(mId, name, typeInfo.mPage, caseSensitive));
}

ZozPropertyHandle ZozPropertyHandle::Find(const char* name, const char* separators, bool caseSensitive) const
{
    if (!mPage)
        return ZozPropertyHandle();
    return ZozPropertyHandle(mPage, mPage->Find(mId, name, nullptr, caseSensitive, separators));
}

ZozPropertyHandle ZozPropertyHandle::Find(const char* name, const char* separators, const ZozPropertyHandle& typeInfo,
                                          bool caseSensitive) const
{
    if (!mPage)
        return ZozPropertyHandle();
    return ZozPropertyHandle(mPage, mPage->Find(mId, name, typeInfo.mPage, caseSensitive, separators));
}

ZozPropertyHandle ZozPropertyHandle::Add(const char* name, const ZozPropertyHandle& typeInfo, const char* label)
{
    if (!mPage)
        return ZozPropertyHandle();
    // A child needs an existing parent.
    if (!mPage->GetPropertyEntry(mId))
        return ZozPropertyHandle(mPage, -1);
    return ZozPropertyHandle(mPage, mPage->Add(mId, name, typeInfo.mPage, label));
}

void ZozPropertyHandle::BeginCreateOrFindProperty()
{
    if (mPage)
        mPage->BeginCreateOrFindProperty();
}

void ZozPropertyHandle::EndCreateOrFindProperty()
{
    if (mPage)
        mPage->EndCreateOrFindProperty();
}

// ---- Type and flags

EZozType ZozPropertyHandle::GetType() const
{
    const ZozPropertyInfo* info = Info();
    return info ? info->GetType() : eZozUndefined;
}

ZozPropertyHandle ZozPropertyHandle::GetTypeInfo() const
{
    if (!mPage)
        return ZozPropertyHandle();
    const ZozPropertyInfo* info = Info();
    // The type has a page of its own, so the handle points at that page's root. Without an info
    // the page is null.
    return ZozPropertyHandle(info ? info->mTypeInfo : nullptr, 0);
}

ZozPropertyFlags::EFlags ZozPropertyHandle::GetFlags() const
{
    return mPage ? mPage->GetFlags(mId) : ZozPropertyFlags::eNone;
}

bool ZozPropertyHandle::ModifyFlags(ZozPropertyFlags::EFlags flags, bool value)
{
    return mPage && mPage->ModifyFlags(mId, flags, value, true);
}

ZozPropertyFlags::EInheritType ZozPropertyHandle::GetFlagsInheritType(ZozPropertyFlags::EFlags flags,
                                                                      bool checkReferences) const
{
    return mPage ? mPage->GetFlagsInheritType(flags, checkReferences, mId) : ZozPropertyFlags::eInherited;
}

ZozPropertyFlags::EFlags ZozPropertyHandle::GetOverriddenFlags() const
{
    return mPage ? mPage->GetOverriddenFlags(mId) : ZozPropertyFlags::EFlags(0);
}

bool ZozPropertyHandle::SetFlagsInheritType(ZozPropertyFlags::EFlags flags, ZozPropertyFlags::EInheritType type)
{
    return mPage && mPage->SetFlagsInheritType(type, flags, mId);
}

// ---- Values

bool ZozPropertyHandle::Get(void* dst, EZozType type) const
{
    const ZozPropertyValue* value = mPage ? mPage->FindValue(mId) : nullptr;
    // False means either that no value was found or that it could not be read as the requested
    // type.
    return value && value->Get(dst, type);
}

bool ZozPropertyHandle::Set(const void* data, EZozType type, bool checkValueEquality)
{
    return mPage && mPage->Set(mId, data, type, checkValueEquality);
}

bool ZozPropertyHandle::GetDefaultValue(void* dst, EZozType type) const
{
    const ZozPropertyPage* holder = mPage ? mPage->GetFirstPropertyItem(mId, kValueItem) : nullptr;
    // The lookup names a page that holds the value itself, which is why its own entry is used
    // without a further test.
    return holder && holder->GetOwnEntry(mId)->mValue->Get(dst, type);
}

// Tells whether the value is this page's own or comes from the chain. With checkReferences, an
// inherited value still counts as overridden if the page that holds it covers a deeper one. Say A
// is an instance of B and B of C: a value held by B and C gives eOverridden on A, one held by C
// alone gives eInherited. Without a page the answer is eOverridden, whereas GetFlagsInheritType
// gives eInherited.
ZozPropertyFlags::EInheritType ZozPropertyHandle::GetValueInheritType(bool checkReferences) const
{
    if (!mPage)
        return ZozPropertyFlags::eOverridden;
    ZozPropertyPage* holder = nullptr;
    mPage->GetPropertyItem(kValueItem, mId, &holder);
    if (holder == mPage)
        return ZozPropertyFlags::eOverridden;
    if (!checkReferences || !holder)
        return ZozPropertyFlags::eInherited;
    // A value that overrides a deeper one: a referenced object's own value, or a template's over the default.
    const ZozPropertyPage* below = holder->GetInstanceOf();
    return below && below->GetPropertyItem(kValueItem, mId) ? ZozPropertyFlags::eOverridden
                                                            : ZozPropertyFlags::eInherited;
}

bool ZozPropertyHandle::SetValueInheritType(ZozPropertyFlags::EInheritType type)
{
    if (!mPage || type == ZozPropertyFlags::eRemoved)
        return false;
    mPage->ChangePropertyItemState(kValueItem, mId, type);
    // The page is asked again who holds the value, so the result reports the state reached and not
    // merely that a change was requested.
    ZozPropertyPage* holder = nullptr;
    mPage->GetPropertyItem(kValueItem, mId, &holder);
    bool inherited = type == ZozPropertyFlags::eInherited;
    // With no value left anywhere in the chain, a request to inherit has been met and a request to
    // override has not.
    if (!holder)
        return inherited;
    // If eInherited was asked for but this page still holds the value, false is compared with true
    // and the call fails.
    return (holder != mPage) == inherited;
}

// ---- Limits

bool ZozPropertyHandle::HasLimit(ZozPropertyInfo::EValueIndex index) const
{
    const ZozPropertyInfo* info = Info();
    return info && info->mLimits[index];
}

bool ZozPropertyHandle::GetLimit(ZozPropertyInfo::EValueIndex index, void* dst, EZozType type) const
{
    const ZozPropertyInfo* info = Info();
    if (!info || !info->mLimits[index])
        return false;
    // Limits are stored in the property's own type, so the copy converts from that type to the
    // caller's.
    return ZozTypeCopy(dst, type, info->mLimits[index], info->GetType());
}

bool ZozPropertyHandle::SetLimit(ZozPropertyInfo::EValueIndex index, const void* data, EZozType type)
{
    return mPage && mPage->SetMinMax(mId, index, data, type);
}

// ---- Enum items and user items

int ZozPropertyHandle::AddEnumValue(const char* text)
{
    ZozPropertyInfo* info = Info();
    return info ? info->AddEnumValue(text) : -1;
}

void ZozPropertyHandle::InsertEnumValue(int index, const char* text)
{
    if (ZozPropertyInfo* info = Info())
        info->InsertEnumValue(index, text);
}

void ZozPropertyHandle::SetEnumValue(int index, const char* text)
{
    if (ZozPropertyInfo* info = Info())
        info->SetEnumValue(index, text);
}

void ZozPropertyHandle::RemoveEnumValue(int index)
{
    if (ZozPropertyInfo* info = Info())
        info->RemoveEnumValue(index);
}

int ZozPropertyHandle::GetEnumCount() const
{
    const ZozPropertyInfo* info = Info();
    return info ? info->GetEnumCount() : 0;
}

// Gives an empty string when there is no info, but null for a type that is not an enum or an index
// out of range, so callers must be ready for null. With three items, 0 to 2 are valid and 3 gives
// null.
const char* ZozPropertyHandle::GetEnumValue(int index) const
{
    const ZozPropertyInfo* info = Info();
    if (!info)
        return "";
    EZozType type = info->GetType();
    if (type != eZozEnum && type != eZozEnumStringList)
        return nullptr;
    if (index < 0 || index >= info->GetEnumCount())
        return nullptr;
    return info->GetEnumValue(index);
}

int ZozPropertyHandle::GetUserTag() const
{
    const ZozPropertyInfo* info = Info();
    return info ? info->mUserTag : 0;
}

bool ZozPropertyHandle::SetUserTag(int tag)
{
    ZozPropertyInfo* info = Info();
    if (!info)
        return false;
    // Compared before the assignment, so that setting the same tag again does not mark the info as
    // edited.
    if (info->mUserTag != tag)
        info->mEdited = true;
    info->mUserTag = tag;
    return true;
}

void* ZozPropertyHandle::GetUserData() const
{
    const ZozPropertyInfo* info = Info();
    return info ? info->mUserData : nullptr;
}

bool ZozPropertyHandle::SetUserData(const void* data)
{
    ZozPropertyInfo* info = Info();
    if (!info)
        return false;
    // Only the address is compared, so changing the data behind the same pointer does not count as
    // an edit.
    if (info->mUserData != data)
        info->mEdited = true;
    info->mUserData = const_cast<void*>(data);
    return true;
}

// ---- Connections

bool ZozPropertyHandle::ConnectSrc(const ZozPropertyHandle& src, ZozConnection::EType type)
{
    return mPage && src.mPage && mPage->ConnectSrc(mId, src.mPage, src.mId, type);
}

bool ZozPropertyHandle::DisconnectSrc(const ZozPropertyHandle& src)
{
    return mPage && src.mPage && mPage->DisconnectSrc(mId, src.mPage, src.mId);
}

bool ZozPropertyHandle::IsConnectedSrc(const ZozPropertyHandle& src) const
{
    return mPage && src.mPage && mPage->IsConnectedSrc(mId, src.mPage, src.mId);
}

bool ZozPropertyHandle::ConnectDst(const ZozPropertyHandle& dst, ZozConnection::EType type)
{
    // The same link seen from the other end: the destination's page makes the connection with this
    // property as its source. The Disconnect and IsConnected forms swap the roles in the same way,
    // so either end can be used.
    return mPage && dst.mPage && dst.mPage->ConnectSrc(dst.mId, mPage, mId, type);
}

bool ZozPropertyHandle::DisconnectDst(const ZozPropertyHandle& dst)
{
    return mPage && dst.mPage && dst.mPage->DisconnectSrc(dst.mId, mPage, mId);
}

bool ZozPropertyHandle::IsConnectedDst(const ZozPropertyHandle& dst) const
{
    return mPage && dst.mPage && dst.mPage->IsConnectedSrc(dst.mId, mPage, mId);
}

ZozConnectionPoint* ZozPropertyHandle::OwnPoint(ZozConnectionPointFilter* filter) const
{
    return mPage ? mPage->GetOwnPoint(mId, filter) : nullptr;
}

int ZozPropertyHandle::GetSrcCount(ZozConnectionPointFilter* filter) const
{
    // The point is fetched unfiltered and the filter is applied in the count. No point means no
    // connections.
    ZozConnectionPoint* point = OwnPoint(nullptr);
    return point ? point->GetFilteredSrcCount(filter) : 0;
}

int ZozPropertyHandle::GetDstCount(ZozConnectionPointFilter* filter) const
{
    ZozConnectionPoint* point = OwnPoint(nullptr);
    return point ? point->GetFilteredDstCount(filter) : 0;
}

ZozPropertyHandle ZozPropertyHandle::GetSrc(ZozConnectionPointFilter* filter, int index) const
{
    ZozPropertyPage* page = nullptr;
    int id = -1;
    // The page fills in both page and id, since the connected property may live on another page
    // than this one.
    if (!mPage || !mPage->GetSrc(mId, index, filter, &page, &id))
        return ZozPropertyHandle();
    return ZozPropertyHandle(page, id);
}

ZozPropertyHandle ZozPropertyHandle::GetDst(ZozConnectionPointFilter* filter, int index) const
{
    ZozPropertyPage* page = nullptr;
    int id = -1;
    if (!mPage || !mPage->GetDst(mId, index, filter, &page, &id))
        return ZozPropertyHandle();
    return ZozPropertyHandle(page, id);
}

void ZozPropertyHandle::ClearConnectCache()
{
    if (ZozPropertyConnect* record = mPage ? mPage->GetPropertyItem(kConnectItem, mId) : nullptr)
        record->mConnectionPoint.SubConnectRemoveAll();
}

void ZozPropertyHandle::WipeAllConnections()
{
    if (ZozPropertyConnect* record = mPage ? mPage->GetPropertyItem(kConnectItem, mId) : nullptr)
        record->mConnectionPoint.WipeConnectionList();
}

// ---- Page data and references

void ZozPropertyHandle::SetPageDataPtr(void* dataPtr)
{
    // The pointer belongs to the page, so every handle on that page sees it whatever its id.
    if (mPage)
        mPage->SetDataPtr(dataPtr);
}

void* ZozPropertyHandle::GetPageDataPtr() const
{
    return mPage ? mPage->GetDataPtr() : nullptr;
}

bool ZozPropertyHandle::PushPropertiesToParentInstance()
{
    // The push works on the whole page, so it is accepted from the root handle only.
    if (!mPage || mId != 0)
        return false;
    mPage->PushPropertiesToParentInstance();
    return true;
}

bool ZozPropertyHandle::IsAReferenceTo() const
{
    return GetReferenceTo() != nullptr;
}

// Gives the data pointer of the page this one is an instance of. Null can mean that there is no
// such page or that its data pointer is null, and IsAReferenceTo answers false in both cases.
void* ZozPropertyHandle::GetReferenceTo() const
{
    const ZozPropertyPage* instanceOf = mPage ? mPage->GetInstanceOf() : nullptr;
    return instanceOf ? instanceOf->GetDataPtr() : nullptr;
}

bool ZozPropertyHandle::IsReferencedBy() const
{
    return GetReferencedByCount() > 0;
}

int ZozPropertyHandle::GetReferencedByCount() const
{
    // Counts instance pages, whether or not they have a data pointer, so GetReferencedBy can give
    // null for an index within this count.
    return mPage ? mPage->GetInstanceCount() : 0;
}

void* ZozPropertyHandle::GetReferencedBy(int index) const
{
    const ZozPropertyPage* instance = mPage ? mPage->GetInstance(index) : nullptr;
    return instance ? instance->GetDataPtr() : nullptr;
}

} // namespace zudavi
