#include "zudavi/objects/zozpropertypage.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <strings.h>
#include <type_traits>

#include "zudavi/base/zozhash.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozsharedblock.h"
#include "zudavi/objects/zozsharedstate.h"
#include "zudavi/objects/zozsymbol.h"
#include "zudavi/objects/zoztypecopy.h"

namespace zudavi {

namespace {

// The clock of the pages' shape stamps; 0 is never handed out. Pages are made in every thread that runs a
// manager, and a chain's stamp is its newest page's, so the clock is one for all threads.
std::atomic<uint64_t> sShapeClock{0};

uint64_t NextShapeStamp()
{
    return sShapeClock.fetch_add(1, std::memory_order_relaxed) + 1;
}

// An entry holding nothing yet, under the given parent.
ZozOwned<ZozPropertyEntry> EmptyEntry(int parentId)
{
    return ZozMakeOwned<ZozPropertyEntry>(nullptr, nullptr, nullptr, parentId, ZozPropertyFlags());
}

// An entry holding nothing but a new connection record, both in one block: most entries of an object's page are made
// for a record alone. The entry is first, so freeing it frees the block; its destructor has torn the record down
// by then, as the record has no other holder. The block is a slab block, as every entry's is.
ZozOwned<ZozPropertyEntry> EntryWithRecord(ZozPropertyPage* page, int id, int parentId)
{
    constexpr size_t kAlign = alignof(ZozPropertyConnect);
    constexpr size_t kRecordAt = (sizeof(ZozPropertyEntry) + kAlign - 1) / kAlign * kAlign;
    static_assert(alignof(ZozPropertyEntry) <= alignof(std::max_align_t) && kAlign <= alignof(std::max_align_t),
                  "both live in one block from the hooks");
    ZozSlabGuard block(kRecordAt + sizeof(ZozPropertyConnect));
    char* start = static_cast<char*>(block.Get());
    ZozPropertyConnect* record = new (start + kRecordAt) ZozPropertyConnect(page, id);
    record->mInEntryBlock = true;
    ZozPropertyEntry* entry = new (start) ZozPropertyEntry(nullptr, nullptr, record, parentId, ZozPropertyFlags());
    block.Release();
    return ZozOwned<ZozPropertyEntry>(entry);
}

// Where an entry lies in a block it shares with a value.
constexpr size_t kSharedEntryAt = ZozSharedBlock::EntryAt(alignof(ZozPropertyEntry));
static_assert(alignof(ZozPropertyEntry) <= alignof(std::max_align_t) &&
                  alignof(ZozPropertyValue) <= alignof(std::max_align_t),
              "both parts live in one block from the hooks");

// Where a description lies in a block it shares with an entry and a value.
constexpr size_t kSharedInfoAt = (kSharedEntryAt + sizeof(ZozPropertyEntry) + alignof(ZozPropertyInfo) - 1) /
                                 alignof(ZozPropertyInfo) * alignof(ZozPropertyInfo);
static_assert(alignof(ZozPropertyInfo) <= alignof(std::max_align_t), "the description lives in the block too");

// A description nobody holds any more: freed, or its part of a shared block given back.
void DeleteInfo(ZozPropertyInfo* info)
{
    if (!info->mInSharedBlock) {
        ZozDelete(info);
        return;
    }
    ZozSharedBlock* block = reinterpret_cast<ZozSharedBlock*>(reinterpret_cast<unsigned char*>(info) - kSharedInfoAt);
    info->~ZozPropertyInfo();
    block->Release(ZozSharedBlock::eInfoLive);
}

// Where the bytes of a value of the type lie after the part at partEnd, and the size of a block holding them.
constexpr size_t kSharedBytesAlign = alignof(std::max_align_t);
constexpr size_t SharedBytesAt(size_t partEnd)
{
    return (partEnd + kSharedBytesAlign - 1) / kSharedBytesAlign * kSharedBytesAlign;
}
constexpr size_t SharedBlockSize(size_t partEnd, EZozType type)
{
    const size_t room = ZozPropertyValue::BytesRoomFor(type);
    return room ? SharedBytesAt(partEnd) + room : partEnd;
}
// The room for the bytes of a value of the type in a block whose last part ends at partEnd, or null for none.
void* SharedBytesRoom(void* block, size_t partEnd, EZozType type)
{
    return ZozPropertyValue::BytesRoomFor(type) ? static_cast<unsigned char*>(block) + SharedBytesAt(partEnd) : nullptr;
}

// An entry holding a new value of the type, both in one block, and the value's bytes too when they are all it is.
// makeValue constructs the value into the block's value part (CreateIn or CloneIn, given the room for the bytes);
// should it throw, the block goes and nothing was made.
template <typename MAKE>
ZozOwned<ZozPropertyEntry> EntryWithValue(ZozPropertyInfo* info, int parentId, ZozPropertyFlags flags, EZozType type,
                                          MAKE&& makeValue)
{
    constexpr size_t kEnd = kSharedEntryAt + sizeof(ZozPropertyEntry);
    ZozSlabGuard guard(SharedBlockSize(kEnd, type));
    ZozSharedBlock* block = new (guard.Get()) ZozSharedBlock;
    block->mInSlab = true;
    ZozPropertyValue* value = makeValue(block, SharedBytesRoom(block, kEnd, type));
    ZozPropertyEntry* entry = new (reinterpret_cast<unsigned char*>(block) + kSharedEntryAt)
        ZozPropertyEntry(info, value, nullptr, parentId, flags);
    entry->mInSharedBlock = true;
    block->mLive |= ZozSharedBlock::eEntryLive;
    guard.Release();
    return ZozOwned<ZozPropertyEntry>(entry);
}

// A description, a value and an entry holding both, in one block, as a property added by name is made.
// makeInfo constructs the description at the place given; fill completes it and constructs the value in the
// block. Should either throw, what was made goes and the block with it.
// The value is of the type given, its bytes in the block too when they are all it is.
template <typename MAKE_INFO, typename FILL>
[[gnu::always_inline]] inline ZozOwned<ZozPropertyEntry> EntryWithInfoAndValue(int parentId, EZozType type,
                                                                               MAKE_INFO&& makeInfo, FILL&& fill)
{
    constexpr size_t kEnd = kSharedInfoAt + sizeof(ZozPropertyInfo);
    ZozSlabGuard guard(SharedBlockSize(kEnd, type));
    unsigned char* bytes = static_cast<unsigned char*>(guard.Get());
    ZozSharedBlock* block = new (bytes) ZozSharedBlock;
    block->mInSlab = true;
    ZozPropertyInfo* info = makeInfo(bytes + kSharedInfoAt);
    info->mInSharedBlock = true;
    ZozRollback dropInfo([info] { info->~ZozPropertyInfo(); });
    ZozPropertyValue* value = fill(info, block, SharedBytesRoom(bytes, kEnd, type));
    dropInfo.Dismiss();
    ZozPropertyEntry* entry =
        new (bytes + kSharedEntryAt) ZozPropertyEntry(info, value, nullptr, parentId, ZozPropertyFlags());
    // The mask is set on the entry itself: flags made on the stack and masked there by the out-of-line call reach
    // the constructor in one load over two narrower stores, which waits for both to land, once per property added.
    entry->mPropertyFlags.SetMask(ZozPropertyFlags::eAllFlags);
    entry->mInSharedBlock = true;
    block->mLive |= ZozSharedBlock::eEntryLive | ZozSharedBlock::eInfoLive;
    guard.Release();
    return ZozOwned<ZozPropertyEntry>(entry);
}

// A copy of the model's description (as CloneWhole makes it), of its value and of an entry holding both, in one
// block: a settings tree copies a few hundred of them per manager, and apart they were three blocks, each freed
// on its own at teardown.
ZozOwned<ZozPropertyEntry> WholeCopyInOneBlock(const ZozPropertyEntry& model, int parentId)
{
    return EntryWithInfoAndValue(
        parentId, model.mValue->GetType(),
        [&](void* place) { return new (place) ZozPropertyInfo(ZozPropertyInfo::NamesOf{*model.mInfo}); },
        [&](ZozPropertyInfo* info, ZozSharedBlock* block, void* bytesRoom) {
            info->CopyLimitsAndEnumsFrom(*model.mInfo);
            return model.mValue->CloneIn(block, bytesRoom);
        });
}

// The empty label that properties added by name are mostly given, interned once per generation of the shared
// state: the string map's entries last as long as it does (it moves on whenever the map is emptied or changed).
const ZozStringSymbol& EmptyLabelSymbol()
{
    thread_local struct
    {
        uint64_t mGeneration = 0;
        ZozStringSymbol mSymbol;
    } cached;
    const uint64_t generation = ZozSharedStateGeneration();
    if (generation != cached.mGeneration || !cached.mSymbol.GetText()) {
        cached.mSymbol = "";
        cached.mGeneration = generation;
    }
    return cached.mSymbol;
}

// The wipe mode belongs to the objects.
bool IsWipeMode()
{
    return ZozObject::GetWipeMode();
}

// The entry of the first page from page down whose entry for the id holds the item. Inline: every write of a
// value starts with it, and most walks end at the first or second page.
template <typename ITEM>
[[gnu::always_inline]] inline ZozPropertyEntry* FindHoldingEntry(const ZozPropertyPage* page, int id,
                                                                 ZozPropertyPage** foundIn)
{
    for (; page; page = page->GetInstanceOf()) {
        ZozPropertyEntry* entry = page->GetOwnEntry(id);
        if (entry && entry->Get(static_cast<const ITEM*>(nullptr))) {
            if (foundIn)
                *foundIn = const_cast<ZozPropertyPage*>(page);
            return entry;
        }
    }
    if (foundIn)
        *foundIn = nullptr;
    return nullptr;
}

// The first entry for the id from page down, as GetPropertyEntry gives it: inline for the look-ups of this file
// that every connect, flag change and parent query makes.
[[gnu::always_inline]] inline ZozPropertyEntry* FirstEntry(const ZozPropertyPage* page, int id,
                                                           ZozPropertyPage** foundIn)
{
    for (; page; page = page->GetInstanceOf()) {
        if (ZozPropertyEntry* entry = page->GetOwnEntry(id)) {
            if (foundIn)
                *foundIn = const_cast<ZozPropertyPage*>(page);
            return entry;
        }
    }
    if (foundIn)
        *foundIn = nullptr;
    return nullptr;
}

// The item of that entry.
template <typename ITEM> ITEM* FindItem(const ZozPropertyPage* page, int id, ZozPropertyPage** foundIn)
{
    ZozPropertyEntry* entry = FindHoldingEntry<ITEM>(page, id, foundIn);
    return entry ? entry->Get(static_cast<const ITEM*>(nullptr)) : nullptr;
}

// The hash of a parent id and a name for the chain index's name table.
uint32_t NameHash(int parentId, const char* name)
{
    return ZozHashText(name, std::strlen(name), uint32_t(parentId));
}

// Children have ids above the root's: a type page holding no id above 0 (every plain type) has none. A page of its
// own whose one entry is its root holds none, without a walk to its largest id.
bool TypeHoldsRootAlone(const ZozPropertyPage& type)
{
    return !type.GetInstanceOf() && type.GetOwnEntryCount() == 1 && type.GetOwnEntry(0);
}

bool AllInState(ZozPropertyFlags::EFlags word, ZozPropertyFlags::EFlags flags, bool value)
{
    return value ? (word & flags) == flags : (word & flags) == 0;
}

} // namespace

// ---- Connection records

ZozPropertyConnect::ZozPropertyConnect(ZozPropertyPage* page, int id)
    : mRefCount(0), mPage(page), mId(id), mConnectionPoint(this)
{
    mConnectionPoint.MarkPlain();
    mConnectionPoint.UseListRoom();
}

ZozPropertyConnect* ZozPropertyConnect::Create(ZozPropertyPage* page, int id)
{
    return ZozNew<ZozPropertyConnect>(page, id);
}

bool ZozPropertyConnect::FromConnectionPoint(const ZozConnectionPoint* point, ZozPropertyPage** page, int* id)
{
    const ZozPropertyConnect* record = point ? static_cast<const ZozPropertyConnect*>(point->GetData()) : nullptr;
    if (!record)
        return false;
    if (page)
        *page = record->mPage;
    if (id)
        *id = record->mId;
    return true;
}

void ZozPropertyConnect::DecRef()
{
    if (--mRefCount > 0)
        return;
    // In bulk destruction the peers die too: nobody is told.
    if (IsWipeMode())
        mConnectionPoint.WipeConnectionList();
    if (mInEntryBlock) {
        this->~ZozPropertyConnect();
        return;
    }
    ZozDelete(this);
}

// ---- Entries

// Inline: every add ends here, and a call would pass the owning pointer through memory and free it after.
[[gnu::always_inline]] inline ZozPropertyEntry* ZozPropertyPage::InsertOwnEntry(int id,
                                                                                ZozOwned<ZozPropertyEntry> entry)
{
    // Callers stamp the page first.
    ZozBumpChangeStamp();
    if (!mPoolToppedUp && mEntryMap.GetSize() >= kFirstRecords) {
        mEntryMap.Reserve(kPoolRecords - kFirstRecords);
        mPoolToppedUp = true;
    }
    // An empty map's first record is its maximum too: an object's page mostly starts with its root's record.
    if (mTopRecord ? mTopRecord->GetKey() < id : mEntryMap.Empty()) {
        mTopRecord = mEntryMap.InsertAboveMaximum(mTopRecord, id, entry.get());
        mLastInserted = entry.get();
    } else {
        // An id the map holds already keeps its entry, as the map does.
        mLastInserted = mEntryMap.Insert(id, entry.get()).mFirst->GetValue();
        if (!mTopRecord)
            mTopRecord = mEntryMap.Maximum();
    }
    mLastInsertedId = id;
    mOwnIdBits |= OwnIdBit(id);
    if (id == 0)
        mRootEntry = entry.get();
    if (entry->mConnect)
        mConnectIdCeiling = ZozMax(mConnectIdCeiling, id);
    return entry.release();
}

void ZozPropertyPage::EraseOwnEntry(int id)
{
    // Removing another record leaves the largest one where it is.
    if (mTopRecord && mTopRecord->GetKey() == id)
        mTopRecord = nullptr;
    mEntryMap.Remove(id);
    if (id == mLastInsertedId)
        mLastInsertedId = -1;
    if (id == 0)
        mRootEntry = nullptr;
}

// Takes the new item first, then releases the old one, so setting the item already held keeps it alive.
template <typename ITEM> static void ReplaceCounted(ITEM*& slot, ITEM* item)
{
    if (item)
        item->IncRef();
    ITEM* old = slot;
    slot = item;
    if (old)
        old->DecRef();
}

ZozPropertyEntry::~ZozPropertyEntry()
{
    // One stamp for the three releases: none of the first two tells anyone, so no reader can look between them,
    // and a page's teardown frees its entries one after another.
    ZozBumpChangeStamp();
    ZozPropertyInfo* info = mInfo;
    mInfo = nullptr;
    Release(info);
    ReplaceCounted(mValue, static_cast<ZozPropertyValue*>(nullptr));
    ReplaceCounted(mConnect, static_cast<ZozPropertyConnect*>(nullptr));
}

void ZozPropertyEntry::Delete(ZozPropertyEntry* entry)
{
    if (!entry || !entry->mInSharedBlock) {
        ZozDelete(entry);
        return;
    }
    // The value part may still live on in other entries: the block goes with the last part.
    ZozSharedBlock* block = reinterpret_cast<ZozSharedBlock*>(reinterpret_cast<unsigned char*>(entry) - kSharedEntryAt);
    entry->~ZozPropertyEntry();
    block->Release(ZozSharedBlock::eEntryLive);
}

void ZozPropertyEntry::Release(ZozPropertyInfo* info)
{
    if (info && --info->mRefCount <= 0)
        DeleteInfo(info);
}

void ZozPropertyEntry::Set(ZozPropertyInfo* info)
{
    ZozBumpChangeStamp();
    if (info)
        ++info->mRefCount;
    ZozPropertyInfo* old = mInfo;
    mInfo = info;
    Release(old);
}

void ZozPropertyEntry::Set(ZozPropertyValue* value)
{
    ZozBumpChangeStamp();
    ReplaceCounted(mValue, value);
}

void ZozPropertyEntry::Set(ZozPropertyConnect* connect)
{
    ZozBumpChangeStamp();
    ReplaceCounted(mConnect, connect);
}

// ---- Construction and destruction

ZozPropertyPage::ZozPropertyPage(ZozPropertyPage* instanceOf)
    : mDataPtr(nullptr), mInstanceOf(instanceOf), mNameCache(), mIdCounter(nullptr), mShapeStamp(NextShapeStamp())
{
    mEntryMap.ReserveIn(mFirstRecords, kFirstRecords);
    if (!instanceOf) {
        InitRoot("", eZozUndefined, nullptr);
        return;
    }
    mInstanceSlot = instanceOf->mInstances.Add(this);
    mIdCounter = instanceOf->mIdCounter;
    ++mIdCounter->mPageCount;
}

ZozPropertyPage::ZozPropertyPage(const char* name, EZozType type)
    : mDataPtr(nullptr), mInstanceOf(nullptr), mNameCache(), mIdCounter(nullptr), mShapeStamp(NextShapeStamp())
{
    mEntryMap.ReserveIn(mFirstRecords, kFirstRecords);
    InitRoot(name, type, nullptr);
}

ZozPropertyPage::ZozPropertyPage(const char* name, ZozPropertyPage* typeInfo)
    : mDataPtr(nullptr), mInstanceOf(nullptr), mNameCache(), mIdCounter(nullptr), mShapeStamp(NextShapeStamp())
{
    mEntryMap.ReserveIn(mFirstRecords, kFirstRecords);
    InitRoot(name, eZozUndefined, typeInfo);
}

void ZozPropertyPage::InitRoot(const char* name, EZozType type, ZozPropertyPage* typeInfo)
{
    mIdCounter = ZozNew<IdCounter>(IdCounter{1, 0});
    // A constructor that throws runs no destructor: the entries made so far and the counter go here.
    ZozRollback unmake([this] {
        DestroyEntries();
        ZozDelete(mIdCounter);
        mIdCounter = nullptr;
    });
    if (typeInfo)
        Add(-1, name, typeInfo);
    else
        AddWithNewValue(-1, ZozNew<ZozPropertyInfo>(name, type), type, false);
    unmake.Dismiss();
}

ZozPropertyPage::~ZozPropertyPage()
{
    if (mForeignData)
        ZozForeignPageOwnerAdd(-1);
    for (int i = 0; i < mInstances.GetCount(); ++i)
        DetachInstance(mInstances[i]);
    DestroyEntries();
    if (mInstanceOf) {
        ZozArray<ZozPropertyPage*>& siblings = mInstanceOf->mInstances;
        // A page is listed once, at the slot it keeps; the last instance takes its place, so that instances
        // go in any order at the same cost.
        int slot = mInstanceSlot;
        if (slot >= 0 && slot < siblings.GetCount() && siblings[slot] == this) {
            ZozPropertyPage* last = siblings.GetLast();
            siblings[slot] = last;
            last->mInstanceSlot = slot;
            siblings.RemoveLast();
        }
        mInstanceOf = nullptr;
    }
    if (--mIdCounter->mPageCount <= 0)
        ZozDelete(mIdCounter);
    mIdCounter = nullptr;
}

void ZozPropertyPage::DetachInstance(ZozPropertyPage* instance)
{
    int count = GetPropertyEntryCount();
    for (int id = 0; id < count; ++id) {
        if (!instance->GetPropertyEntry(id))
            continue;
        // Taken before anything changes: the instance keeps its own flag overrides as well as the inherited bits.
        ZozPropertyFlags::EFlags flags = instance->GetFlags(id);
        ZozPropertyEntry* entry = instance->ChangePropertyEntryState(id, ZozPropertyFlags::eOverridden);
        ZozPropertyPage* holder = nullptr;
        ZozPropertyInfo* info = instance->GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), id, &holder);
        if (info && holder != instance) {
            entry->Set(info->Clone(instance));
            instance->Touch();
        }
        ZozPropertyValue* value = instance->GetPropertyItem(static_cast<const ZozPropertyValue*>(nullptr), id, &holder);
        if (value && holder != instance)
            entry->Set(value->Clone(instance));
        entry->mPropertyFlags.SetFlags(ZozPropertyFlags::eAllFlags, flags);
    }
    instance->mInstanceOf = nullptr;
    instance->Touch();
    ZozBumpChangeStamp();
}

void ZozPropertyPage::DestroyEntries()
{
    Touch();
    ZozBumpChangeStamp();
    // The entries freed below are looked up only through the map, which forgets each one as it goes.
    mLastInsertedId = -1;
    // A scene's teardown waits on memory it has not read since the load: the records kept in the page are asked
    // for at once, and each entry while the one before it goes.
    const size_t keptRecords = size_t(ZozMin(mEntryMap.GetSize(), kFirstRecords)) * sizeof(EntryMap::RecordType);
    for (size_t at = 0; at < keptRecords; at += 64)
        __builtin_prefetch(mFirstRecords + at);
    if (keptRecords > 0)
        __builtin_prefetch(mFirstRecords + keptRecords - 1);
    // Ids in increasing order; the map's records stay until it is cleared.
    for (EntryMap::Iterator it = mEntryMap.Begin(); it != mEntryMap.End(); ++it) {
        EntryMap::Iterator next = it;
        if (++next != mEntryMap.End())
            __builtin_prefetch(next->mSecond);
        ZozPropertyEntry* entry = it->mSecond;
        it->mSecond = nullptr;
        ZozPropertyEntry::Delete(entry);
    }
    mEntryMap.Clear();
    mTopRecord = nullptr;
    mOwnIdBits = 0;
    mRootEntry = nullptr;
    mConnectIdCeiling = -1;
}

// ---- Adding

int ZozPropertyPage::Add(int parentId, ZozPropertyInfo* info, ZozPropertyValue* value, ZozPropertyConnect* connect,
                         bool recursive)
{
    int id = mIdCounter->mNextId++;
    ZozPropertyFlags flags;
    flags.SetMask(ZozPropertyFlags::eAllFlags);
    // Items nobody holds yet were made for this entry; they go with it.
    ZozRollback dropUnheld([info, value] {
        if (info && info->mRefCount == 0)
            ZozDelete(info);
        if (value && value->GetRef() == 0)
            value->Destroy();
    });
    ZozOwned<ZozPropertyEntry> entry = ZozMakeOwned<ZozPropertyEntry>(info, value, connect, parentId, flags);
    dropUnheld.Dismiss();
    return AddEntry(id, parentId, info, std::move(entry), recursive);
}

[[gnu::always_inline]] inline int ZozPropertyPage::AddEntry(int id, int parentId, ZozPropertyInfo* info,
                                                            ZozOwned<ZozPropertyEntry> entry, bool recursive)
{
    Touch();
    InsertOwnEntry(id, std::move(entry));
    // Most adds meet no open cache and a type without children: neither is called for them.
    if (mNameCacheFilled)
        CacheName(parentId, info, id);
    if (recursive && info && info->mTypeInfo && !TypeHoldsRootAlone(*info->mTypeInfo))
        CopyTypeChildren(id, info->mTypeInfo);
    return id;
}

int ZozPropertyPage::Add(int parentId, const char* name, ZozPropertyPage* typeInfo, const char* label)
{
    return AddByName(parentId, name, nullptr, typeInfo, label);
}

[[gnu::always_inline]] inline int ZozPropertyPage::AddByName(int parentId, const char* name,
                                                             const ZozStringSymbol* symbol, ZozPropertyPage* typeInfo,
                                                             const char* label, const void* data, EZozType dataType,
                                                             bool* madeWith)
{
    // A type page's own root entry holds its description, where the walk down the chain would stop; a description
    // without a type page names its type itself.
    const ZozPropertyEntry* typeEntry = typeInfo ? typeInfo->mRootEntry : nullptr;
    const ZozPropertyInfo* typeRoot = typeEntry && typeEntry->mInfo ? typeEntry->mInfo
                                      : typeInfo
                                          ? typeInfo->GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), 0)
                                          : nullptr;
    EZozType type = !typeRoot ? eZozUndefined : typeRoot->mTypeInfo ? typeRoot->GetType() : typeRoot->mType;
    // A write of such bytes into the new value would copy them and nothing else.
    const void* first = data && dataType == type && ZozTypePlainCopySize(type) != 0 ? data : nullptr;
    if (madeWith)
        *madeWith = first != nullptr;
    // The description, the value and the entry in one block. Should any part not be had, what was made goes and
    // no id is used, as when the description or the value alone could not be had.
    ZozOwned<ZozPropertyEntry> owned = EntryWithInfoAndValue(
        parentId, type,
        [&](void* place) {
            return symbol ? new (place) ZozPropertyInfo(*symbol, typeInfo)
                          : new (place) ZozPropertyInfo(name, typeInfo);
        },
        [&](ZozPropertyInfo* info, ZozSharedBlock* block, void* bytesRoom) {
            if (label) {
                // As SetLabel on the fresh description, which holds no label: a label that interns is an edit.
                if (*label)
                    info->mLabel = label;
                else
                    info->mLabel = EmptyLabelSymbol();
                if (info->mLabel.GetText())
                    info->mEdited = true;
            }
            return ZozPropertyValue::CreateIn(block, first, type, bytesRoom);
        });
    ZozPropertyInfo* info = owned->mInfo;
    const int id = mIdCounter->mNextId++;
    return AddEntry(id, parentId, info, std::move(owned), true);
}

ZozPropertyEntry* ZozPropertyPage::AddFlagged(int parentId, const char* name, ZozPropertyPage* typeInfo,
                                              const char* label, ZozPropertyFlags::EFlags flags, int* id,
                                              const ZozStringSymbol* symbol, const void* value, EZozType valueType,
                                              bool parentHeld)
{
    // As the handle's add: a child needs an existing parent.
    *id = -1;
    assert(!parentHeld || GetPropertyEntry(parentId));
    // The root's own entry, kept beside the map, is the first the walk down the chain would meet.
    if (!parentHeld && !(parentId == 0 && mRootEntry) && !GetPropertyEntry(parentId))
        return nullptr;
    bool madeWithValue = false;
    *id = AddByName(parentId, name, symbol, typeInfo, label, value, valueType, &madeWithValue);
    // A type's children, copied after it, may have moved the last insert on.
    ZozPropertyEntry* entry = mLastInsertedId == *id ? mLastInserted : GetOwnEntry(*id);
    // ModifyFlags on an entry of the page's own: one write, and the bits set on it.
    ++mOtherWrites;
    entry->mPropertyFlags.ModifyFlags(flags, true);
    if (madeWithValue) {
        // What the write into a value of the page's own counts and stamps.
        ++mValueWrites;
        ZozBumpChangeStamp();
    } else if (value) {
        Set(*id, value, valueType, false);
    }
    return entry;
}

int ZozPropertyPage::AddWithNewValue(int parentId, ZozPropertyInfo* info, EZozType type, bool recursive)
{
    ZozOwned<ZozPropertyInfo> ownedInfo(info);
    ZozPropertyFlags flags;
    flags.SetMask(ZozPropertyFlags::eAllFlags);
    // The entry and its new value in one block. Should it not be had, the description goes and no id is used, as
    // when the value alone could not be had.
    ZozOwned<ZozPropertyEntry> entry =
        EntryWithValue(info, parentId, flags, type, [type](ZozSharedBlock* block, void* bytesRoom) {
            return ZozPropertyValue::CreateIn(block, nullptr, type, bytesRoom);
        });
    // The entry holds the description now.
    ownedInfo.release();
    const int id = mIdCounter->mNextId++;
    return AddEntry(id, parentId, info, std::move(entry), recursive);
}

void ZozPropertyPage::CacheName(int parentId, const ZozPropertyInfo* info, int id)
{
    if (!mNameCacheFilled || mNameCache.mSecond.Empty() || !info || !info->mName.GetText())
        return;
    mNameCache.mSecond.Insert(ZozPair<int, const char*>(parentId, info->mName.GetText()), id);
}

void ZozPropertyPage::CopyTypeChildren(int newId, ZozPropertyPage* typeInfo)
{
    if (TypeHoldsRootAlone(*typeInfo))
        return;
    if (typeInfo->GetPropertyEntryCount() <= 1)
        return;
    for (int child = typeInfo->NextChild(0, 0); child != -1; child = typeInfo->NextChild(0, child)) {
        const ZozPropertyInfo* info = typeInfo->GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), child);
        const ZozPropertyValue* value = typeInfo->GetPropertyItem(static_cast<const ZozPropertyValue*>(nullptr), child);
        const ZozPropertyConnect* record =
            typeInfo->GetPropertyItem(static_cast<const ZozPropertyConnect*>(nullptr), child);
        // The copy's id is the next one the family hands out; no connection of the type's child is copied.
        ZozPropertyConnect* newRecord = record ? ZozPropertyConnect::Create(this, mIdCounter->mNextId) : nullptr;
        Add(newId, info ? info->Clone(this) : nullptr, value ? value->Clone(this) : nullptr, newRecord, true);
    }
}

// ---- Finding

void ZozPropertyPage::FillNameCache() const
{
    mNameCacheFilled = true;
    ZozPropertyEntry* entry = GetDeepestEntry(0);
    if (entry && entry->mInfo && entry->mInfo->mName.GetText())
        mNameCache.mSecond.Insert(ZozPair<int, const char*>(entry->mParentId, entry->mInfo->mName.GetText()), 0);
    for (ChainCursor cursor(*this, 0); cursor.GetId() != -1; cursor.Next()) {
        entry = cursor.GetDeepestEntry();
        if (entry->mInfo && entry->mInfo->mName.GetText())
            mNameCache.mSecond.Insert(ZozPair<int, const char*>(entry->mParentId, entry->mInfo->mName.GetText()),
                                      cursor.GetId());
    }
}

void ZozPropertyPage::ClearNameCache()
{
    mNameCache.mSecond.Clear();
    mNameCacheFilled = false;
}

int ZozPropertyPage::FastFind(int parentId, const char* name, ZozPropertyPage* typeInfo, bool caseSensitive) const
{
    if (!name)
        return -1;
    if (mNameCache.mFirst > 0 && !mNameCacheFilled) {
        // A page whose chain is indexed answers an exact name from the index, as the cache would: filling the
        // cache walks the whole chain, which for a fresh instance of a large template (every producer camera
        // of every scene) cost more than all its searches. A search the index cannot answer fills it as before.
        if (caseSensitive && parentId != -1) {
            const int found = IndexedFind(parentId, name, typeInfo);
            if (found != -2)
                return found;
        }
        FillNameCache();
    }
    if (!mNameCache.mSecond.Empty()) {
        // The cache compares exactly, whatever caseSensitive says.
        const NameMap::RecordType* record = mNameCache.mSecond.Find(ZozPair<int, const char*>(parentId, name));
        if (!record)
            return -1;
        int id = record->GetValue();
        if (!typeInfo)
            return id;
        const ZozPropertyInfo* info = GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), id);
        if (info && info->mTypeInfo == typeInfo)
            return id;
    }
    if (parentId == -1)
        return -1;
    if (caseSensitive) {
        int found = IndexedFind(parentId, name, typeInfo);
        if (found != -2)
            return found;
        // A parent none of whose children the pages below hold above it (a compound its class declares, and the
        // channels a reader adds under it on an object) has them only among the ids this page alone holds: an id
        // held below too has the parent of its deepest entry, which is another. Only a few entries of the pages
        // below are looked at; a longer run is left to the walk.
        constexpr int kDeeperEntriesLooked = 8;
        int looked = 0;
        for (const ZozPropertyPage* page = mInstanceOf; page && looked <= kDeeperEntriesLooked;
             page = page->mInstanceOf) {
            for (const EntryMap::RecordType* record = page->mEntryMap.UpperBound(parentId); record;
                 record = record->Successor()) {
                if (++looked > kDeeperEntriesLooked || record->GetValue()->mParentId == parentId) {
                    looked = kDeeperEntriesLooked + 1;
                    break;
                }
            }
        }
        if (looked <= kDeeperEntriesLooked) {
            for (const EntryMap::RecordType* record = mEntryMap.UpperBound(parentId); record;
                 record = record->Successor()) {
                const ZozPropertyEntry* entry = record->GetValue();
                // With no entry at all above the parent below, no id of this page's is held there.
                if (entry->mParentId != parentId || (looked > 0 && mInstanceOf->GetPropertyEntry(record->GetKey())))
                    continue;
                // Held here alone, the id's description is this entry's.
                const ZozPropertyInfo* info = entry->mInfo;
                if (!info || (typeInfo && info->mTypeInfo != typeInfo))
                    continue;
                const char* text = info->mName.GetText();
                if (text && std::strcmp(text, name) == 0)
                    return record->GetKey();
            }
            return -1;
        }
    }
    // The texts are compared as the index and the cache compare them: interning the name first cost more than
    // the walk of a small page, and took the shared lock.
    for (ChainCursor cursor(*this, parentId); cursor.GetId() != -1; cursor.Next()) {
        if (cursor.GetDeepestEntry()->mParentId != parentId)
            continue;
        const int child = cursor.GetId();
        const ZozPropertyInfo* info = cursor.GetInfo();
        if (!info || (typeInfo && info->mTypeInfo != typeInfo))
            continue;
        const char* text = info->mName.GetText();
        // A description without a text matches no exact name, as its null symbol matched none.
        const bool match =
            caseSensitive ? text && std::strcmp(text, name) == 0 : strcasecmp(text ? text : "", name) == 0;
        if (match)
            return child;
    }
    return -1;
}

void ZozPropertyPage::Touch()
{
    mShapeStamp = NextShapeStamp();
}

uint64_t ZozPropertyPage::GetChainStamp() const
{
    uint64_t newest = 0;
    for (const ZozPropertyPage* page = this; page; page = page->mInstanceOf) {
        if (page->mShapeStamp > newest)
            newest = page->mShapeStamp;
    }
    return newest;
}

ZozPropertyPage::Indexes* ZozPropertyPage::GetIndexes(bool alone) const
{
    if (mIndexes || (mInstances.GetCount() == 0 && !alone))
        return mIndexes.get();
    mIndexes.reset(ZozNewOrNull<Indexes>());
    return mIndexes.get();
}

bool ZozPropertyPage::UpdateChainIndex(bool alone) const
{
    Indexes* indexes = GetIndexes(alone);
    if (!indexes)
        return false;
    const uint64_t stamp = GetChainStamp();
    if (stamp == indexes->mChainStamp)
        return true;
    if (stamp != indexes->mChainSeenStamp) {
        indexes->mChainSeenStamp = stamp;
        return false;
    }
    indexes->mNames.Clear();
    indexes->mChildren.Clear();
    try {
        // The names in id order, beside the (parent, id) pairs they belong to.
        ZozArray<const char*> texts;
        int named = 0;
        for (ChainCursor cursor(*this, 0); cursor.GetId() != -1; cursor.Next()) {
            const int parentId = cursor.GetDeepestEntry()->mParentId;
            const ZozPropertyInfo* info = cursor.GetInfo();
            const char* text = info ? info->mName.GetText() : nullptr;
            if (indexes->mChildren.Add(ZozPair<int, int>(parentId, cursor.GetId())) < 0 || texts.Add(text) < 0)
                throw std::bad_alloc();
            if (text)
                ++named;
        }
        int size = 0;
        if (named > 0) {
            size = 2;
            while (size < 2 * named)
                size *= 2;
        }
        if (!indexes->mNames.Resize(size))
            throw std::bad_alloc();
        Indexes::NameSlot* slots = indexes->mNames.GetArray();
        for (int i = 0; i < size; ++i)
            slots[i].mName = nullptr;
        const uint32_t mask = uint32_t(size) - 1;
        for (int i = 0; i < indexes->mChildren.GetCount(); ++i) {
            const char* text = texts[i];
            if (!text)
                continue;
            const int parentId = indexes->mChildren[i].mFirst;
            const uint32_t hash = NameHash(parentId, text);
            uint32_t at = hash & mask;
            // The first id of a parent and name is the one a walk in id order meets: a later one is not kept.
            while (slots[at].mName && !(slots[at].mHash == hash && slots[at].mParentId == parentId &&
                                        std::strcmp(slots[at].mName, text) == 0))
                at = (at + 1) & mask;
            if (!slots[at].mName)
                slots[at] = Indexes::NameSlot{text, parentId, indexes->mChildren[i].mSecond, hash};
        }
    } catch (const std::bad_alloc&) {
        // Without the whole index the page walks until it changes again.
        indexes->mNames.Clear();
        indexes->mChildren.Clear();
        indexes->mChainSeenStamp = 0;
        return false;
    }
    // Ids come in increasing order, so a stable order by parent keeps each parent's children in id order.
    ZozPair<int, int>* pairs = indexes->mChildren.GetArray();
    std::stable_sort(pairs, pairs + indexes->mChildren.GetCount(),
                     [](const ZozPair<int, int>& a, const ZozPair<int, int>& b) { return a.mFirst < b.mFirst; });
    indexes->mChainStamp = stamp;
    return true;
}

int ZozPropertyPage::ChainIndexFind(int parentId, const char* name) const
{
    const int size = mIndexes->mNames.GetCount();
    if (size == 0)
        return -1;
    const Indexes::NameSlot* slots = mIndexes->mNames.GetArray();
    const uint32_t mask = uint32_t(size) - 1;
    const uint32_t hash = NameHash(parentId, name);
    for (uint32_t at = hash & mask; slots[at].mName; at = (at + 1) & mask) {
        if (slots[at].mHash == hash && slots[at].mParentId == parentId && std::strcmp(slots[at].mName, name) == 0)
            return slots[at].mId;
    }
    return -1;
}

int ZozPropertyPage::ChainIndexNextChild(int parentId, int after) const
{
    const ZozPair<int, int>* pairs = mIndexes->mChildren.GetArray();
    const ZozPair<int, int>* end = pairs + mIndexes->mChildren.GetCount();
    const ZozPair<int, int>* next =
        std::upper_bound(pairs, end, ZozPair<int, int>(parentId, after), [](const auto& a, const auto& b) {
            return a.mFirst != b.mFirst ? a.mFirst < b.mFirst : a.mSecond < b.mSecond;
        });
    return next != end && next->mFirst == parentId ? next->mSecond : -1;
}

namespace {

// Below this many entries in the page asked (or, for an instance, in its template) a walk costs less than
// keeping and searching an index.
constexpr int kIndexedPageSize = 24;
// A search through an instance also pays for the walk of its own page; a class template rarely changes once its
// instances exist, so its index is kept from a smaller size for them.
constexpr int kIndexedTemplateSize = 12;

} // namespace

int ZozPropertyPage::IndexedNextChild(int parentId, int after) const
{
    // A walk starts above after, and above the root when after is below 0.
    if (after < 0)
        after = 0;
    if (mInstances.GetCount() > 0)
        return mEntryMap.GetSize() >= kIndexedPageSize && ChainIndexReady() ? ChainIndexNextChild(parentId, after) : -2;
    if (!mInstanceOf || mInstanceOf->mEntryMap.GetSize() < kIndexedTemplateSize || !mInstanceOf->ChainIndexReady())
        return -2;
    // Every entry of an id in a family has the parent the id was added under, so this page's own entries
    // tell their parent without looking deeper.
    int own = -1;
    for (const EntryMap::RecordType* record = mEntryMap.UpperBound(after); record; record = record->Successor()) {
        if (record->GetValue()->mParentId == parentId) {
            own = record->GetKey();
            break;
        }
    }
    const int deeper = mInstanceOf->ChainIndexNextChild(parentId, after);
    if (own == -1)
        return deeper;
    return deeper != -1 && deeper < own ? deeper : own;
}

int ZozPropertyPage::IndexedFind(int parentId, const char* name, ZozPropertyPage* typeInfo) const
{
    int found = -1;
    if (mInstances.GetCount() > 0) {
        if (mEntryMap.GetSize() < kIndexedPageSize || !ChainIndexReady())
            return -2;
        found = ChainIndexFind(parentId, name);
    } else if (mInstanceOf && mInstanceOf->mEntryMap.GetSize() >= kIndexedTemplateSize) {
        if (!mInstanceOf->ChainIndexReady())
            return -2;
        // This page's own descriptions come first: a walk takes them over the ones they hide.
        int own = -1;
        for (const EntryMap::RecordType* record = mEntryMap.UpperBound(parentId); record;
             record = record->Successor()) {
            const ZozPropertyInfo* info = record->GetValue()->mInfo;
            const char* text = info ? info->mName.GetText() : nullptr;
            if (text && std::strcmp(text, name) == 0 && record->GetValue()->mParentId == parentId) {
                own = record->GetKey();
                break;
            }
        }
        int deeper = mInstanceOf->ChainIndexFind(parentId, name);
        if (deeper != -1 && (own == -1 || deeper < own)) {
            // Hidden by a description of this page under another name: only a walk finds the next one.
            const ZozPropertyEntry* mine = GetOwnEntry(deeper);
            const char* text = mine && mine->mInfo ? mine->mInfo->mName.GetText() : nullptr;
            if (mine && mine->mInfo && (!text || std::strcmp(text, name) != 0))
                return -2;
            found = deeper;
        } else {
            found = own;
        }
    } else {
        // A large page over a small template or none (a settings tree) is searched by path again and again
        // once built: it keeps the index of its own chain, made as a template's is.
        if (mEntryMap.GetSize() < kIndexedPageSize || !ChainIndexReady(true))
            return -2;
        found = ChainIndexFind(parentId, name);
    }
    if (found == -1)
        return -1;
    // A walk looks only above the parent's id and skips children of another type.
    if (found <= parentId)
        return -2;
    if (typeInfo) {
        const ZozPropertyInfo* info = GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), found);
        if (!info || info->mTypeInfo != typeInfo)
            return -2;
    }
    return found;
}

int ZozPropertyPage::Find(int parentId, const char* name, ZozPropertyPage* typeInfo, bool caseSensitive,
                          const char* separators) const
{
    // One separator, the usual case, is looked for on its own.
    const char* cut = nullptr;
    if (name && separators && separators[0] && !separators[1])
        cut = std::strchr(name, separators[0]);
    else if (name && separators)
        cut = std::strpbrk(name, separators);
    if (!cut)
        return FastFind(parentId, name, typeInfo, caseSensitive);
    // A part of the usual length is cut into a buffer here: a path is searched for every record that names one.
    const size_t length = size_t(cut - name);
    char local[64];
    ZozString part;
    const char* text = local;
    if (length < sizeof local) {
        std::memcpy(local, name, length);
        local[length] = '\0';
    } else {
        part = ZozString(name, length);
        text = part.Buffer();
    }
    int found = FastFind(parentId, text, nullptr, caseSensitive);
    if (found == -1)
        return -1;
    return Find(found, cut + 1, typeInfo, caseSensitive, separators);
}

const char* ZozPropertyPage::GetName(int id) const
{
    const ZozPropertyInfo* info = GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), id);
    const char* text = info ? info->mName.GetText() : nullptr;
    return text ? text : "";
}

int ZozPropertyPage::GetPropertyEntryCount() const
{
    const EntryMap::RecordType* last = mEntryMap.Maximum();
    int count = last ? last->GetKey() + 1 : 0;
    if (mInstanceOf) {
        int inherited = mInstanceOf->GetPropertyEntryCount();
        if (inherited > count)
            count = inherited;
    }
    return count;
}

int ZozPropertyPage::GetMinimumPropertyIdAndEntry(int id, ZozPropertyEntry** entry) const
{
    if (id < 0)
        id = 0;
    const EntryMap::RecordType* own = mEntryMap.UpperBound(id);
    ZozPropertyEntry* deeperEntry = nullptr;
    int deeper = mInstanceOf ? mInstanceOf->GetMinimumPropertyIdAndEntry(id, &deeperEntry) : -1;
    int found = -1;
    ZozPropertyEntry* foundEntry = nullptr;
    if (own && (deeper == -1 || own->GetKey() < deeper)) {
        found = own->GetKey();
        foundEntry = own->GetValue();
    } else if (deeper != -1) {
        // On equal ids the deeper page's entry counts.
        found = deeper;
        foundEntry = deeperEntry;
    }
    if (entry)
        *entry = foundEntry;
    return found;
}

int ZozPropertyPage::NextChild(int parentId, int after) const
{
    const int indexed = IndexedNextChild(parentId, after);
    if (indexed != -2)
        return indexed;
    for (ChainCursor cursor(*this, after); cursor.GetId() != -1; cursor.Next()) {
        if (cursor.GetDeepestEntry()->mParentId == parentId)
            return cursor.GetId();
    }
    return -1;
}

ZozPropertyPage::ChainCursor::ChainCursor(const ZozPropertyPage& page, int after) : mPage(page)
{
    if (after < 0)
        after = 0;
    for (const ZozPropertyPage* level = &page; level; level = level->mInstanceOf) {
        if (mCount == kMaxPages) {
            mSearch = true;
            break;
        }
        mAt[mCount++] = level->mEntryMap.UpperBound(after);
    }
    if (mSearch)
        mId = page.GetMinimumPropertyIdAndEntry(after, &mDeepest);
    Settle();
}

void ZozPropertyPage::ChainCursor::Settle()
{
    if (mSearch) {
        mTop = mId == -1 ? nullptr : mPage.GetPropertyEntry(mId);
        return;
    }
    mId = -1;
    mDeepest = nullptr;
    mTop = nullptr;
    for (int i = 0; i < mCount; ++i) {
        if (mAt[i] && (mId == -1 || mAt[i]->GetKey() < mId))
            mId = mAt[i]->GetKey();
    }
    if (mId == -1)
        return;
    for (int i = 0; i < mCount; ++i) {
        if (mAt[i] && mAt[i]->GetKey() == mId) {
            if (!mTop)
                mTop = mAt[i]->GetValue();
            mDeepest = mAt[i]->GetValue();
        }
    }
}

ZozPropertyInfo* ZozPropertyPage::ChainCursor::GetInfo() const
{
    if (mId == -1)
        return nullptr;
    if (mSearch)
        return mPage.GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), mId);
    for (int i = 0; i < mCount; ++i) {
        if (mAt[i] && mAt[i]->GetKey() == mId && mAt[i]->GetValue()->mInfo)
            return mAt[i]->GetValue()->mInfo;
    }
    return nullptr;
}

void ZozPropertyPage::ChainCursor::Next()
{
    if (mId == -1)
        return;
    if (mSearch) {
        mId = mPage.GetMinimumPropertyIdAndEntry(mId, &mDeepest);
        Settle();
        return;
    }
    for (int i = 0; i < mCount; ++i) {
        if (mAt[i] && mAt[i]->GetKey() == mId)
            mAt[i] = mAt[i]->Successor();
    }
    Settle();
}

// ---- Item lookup

ZozPropertyInfo* ZozPropertyPage::GetPropertyItem(const ZozPropertyInfo*, int id, ZozPropertyPage** foundIn) const
{
    return FindItem<ZozPropertyInfo>(this, id, foundIn);
}

ZozPropertyValue* ZozPropertyPage::GetPropertyItem(const ZozPropertyValue*, int id, ZozPropertyPage** foundIn) const
{
    return FindItem<ZozPropertyValue>(this, id, foundIn);
}

ZozPropertyConnect* ZozPropertyPage::GetPropertyItem(const ZozPropertyConnect*, int id, ZozPropertyPage** foundIn) const
{
    return FindItem<ZozPropertyConnect>(this, id, foundIn);
}

ZozPropertyFlags* ZozPropertyPage::GetPropertyItem(const ZozPropertyFlags*, int id, ZozPropertyPage** foundIn) const
{
    ZozPropertyEntry* entry = GetPropertyEntry(id, foundIn);
    return entry ? &entry->mPropertyFlags : nullptr;
}

ZozPropertyEntry* ZozPropertyPage::GetPropertyEntry(int id, ZozPropertyPage** foundIn) const
{
    return FirstEntry(this, id, foundIn);
}

ZozPropertyEntry* ZozPropertyPage::GetOwnEntryFromMap(int id) const
{
    Indexes* indexes = mInstances.GetCount() > 0 ? GetIndexes() : nullptr;
    if (indexes && indexes->mDenseRefusedStamp != mShapeStamp) {
        if (indexes->mDenseSeenStamp != mShapeStamp) {
            indexes->mDenseSeenStamp = mShapeStamp;
            indexes->mDenseLooks = 0;
        } else if (++indexes->mDenseLooks >= mEntryMap.GetSize() / 8 + 8) {
            // Enough searches of the unchanged page to pay for an array: index it, unless its ids are too
            // sparse for one, in which case it is not looked at again until it changes.
            const EntryMap::RecordType* last = mEntryMap.Maximum();
            const int size = last ? last->GetKey() + 1 : 0;
            ZozArray<ZozPropertyEntry*>& dense = indexes->mDense;
            bool fits = size <= 4 * mEntryMap.GetSize() + 64;
            try {
                fits = fits && dense.Resize(size);
            } catch (const std::bad_alloc&) {
                fits = false;
            }
            if (!fits) {
                dense.Clear();
                indexes->mDenseRefusedStamp = mShapeStamp;
            } else {
                for (int i = 0; i < size; ++i)
                    dense[i] = nullptr;
                for (const EntryMap::RecordType* record = mEntryMap.Minimum(); record; record = record->Successor())
                    dense[record->GetKey()] = record->GetValue();
                indexes->mDenseStamp = mShapeStamp;
                return id >= 0 && id < size ? dense[id] : nullptr;
            }
        }
    }
    // After the counting above, so the dense index is made at the same look as without this answer.
    if (id == mLastInsertedId)
        return mLastInserted;
    const EntryMap::RecordType* record = mEntryMap.Find(id);
    return record ? record->GetValue() : nullptr;
}

ZozPropertyPage::ValueFinder::ValueFinder(const ZozPropertyPage& page)
    : mTop(&page), mTopStamp(page.mShapeStamp), mTopBits(page.mOwnIdBits), mBelow(page.mInstanceOf)
{
    // An object's own page holds few entries: scanned, it tells the ids it holds from those whose bit it shares.
    if (page.mEntryMap.GetSize() <= kExactScan) {
        for (const EntryMap::RecordType* record = page.mEntryMap.Minimum(); record && record->GetKey() < kExactIds;
             record = record->Successor()) {
            const int id = record->GetKey();
            if (id >= 0)
                mTopIds[id >> 6] |= uint64_t(1) << (id & 63);
        }
    } else {
        for (uint64_t& word : mTopIds)
            word = mTopBits;
    }
    const Indexes* indexes = mBelow ? mBelow->mIndexes.get() : nullptr;
    if (!indexes || indexes->mDenseStamp != mBelow->mShapeStamp)
        return;
    mBelowStamp = mBelow->mShapeStamp;
    mBelowEntries = indexes->mDense.GetArray();
    mBelowCount = mBelowEntries ? unsigned(indexes->mDense.GetCount()) : 0;
}

ZozPropertyValue* ZozPropertyPage::ValueFinder::Walk(int id) const
{
    return mTop->FindValue(id);
}

ZozPropertyEntry* ZozPropertyPage::GetDeepestEntry(int id) const
{
    ZozPropertyEntry* deepest = nullptr;
    for (const ZozPropertyPage* page = this; page; page = page->mInstanceOf) {
        if (ZozPropertyEntry* entry = page->GetOwnEntry(id))
            deepest = entry;
    }
    return deepest;
}

int ZozPropertyPage::GetParentId(int id) const
{
    const ZozPropertyEntry* entry = FirstEntry(this, id, nullptr);
    return entry ? entry->mParentId : -1;
}

bool ZozPropertyPage::RemovePropertyEntry(int id)
{
    ZozPropertyPage* holder = nullptr;
    ZozPropertyEntry* entry = GetPropertyEntry(id, &holder);
    if (!entry)
        return false;
    ZozBumpChangeStamp();
    holder->Touch();
    holder->EraseOwnEntry(id);
    ZozPropertyEntry::Delete(entry);
    return true;
}

ZozPropertyPage* ZozPropertyPage::GetInstance(int index) const
{
    return index >= 0 && index < mInstances.GetCount() ? mInstances[index] : nullptr;
}

// ---- Override and revert

ZozPropertyEntry* ZozPropertyPage::ChangePropertyEntryState(int id, ZozPropertyFlags::EInheritType type)
{
    ZozPropertyEntry* own = GetOwnEntry(id);
    if (type != ZozPropertyFlags::eOverridden) {
        if (own) {
            ZozBumpChangeStamp();
            Touch();
            EraseOwnEntry(id);
            ZozPropertyEntry::Delete(own);
        }
        return nullptr;
    }
    if (own)
        return own;
    const ZozPropertyEntry* deeper = mInstanceOf ? mInstanceOf->GetPropertyEntry(id) : nullptr;
    if (!deeper)
        return nullptr;
    Touch();
    return InsertOwnEntry(id, EmptyEntry(deeper->mParentId));
}

template <typename ITEM> ITEM* ZozPropertyPage::OverrideItem(int id)
{
    ZozPropertyPage* holder = nullptr;
    ITEM* item = FindItem<ITEM>(this, id, &holder);
    return OverrideFound(id, item, holder);
}

template <typename ITEM> ITEM* ZozPropertyPage::OverrideFound(int id, ITEM* item, ZozPropertyPage* holder)
{
    if (holder == this || !item)
        return item;
    if constexpr (std::is_same_v<ITEM, ZozPropertyValue>) {
        // A new override entry is made in one block with the clone.
        if (!GetOwnEntry(id)) {
            Touch();
            const int parentId = holder->GetOwnEntry(id)->mParentId;
            return InsertOwnEntry(id, EntryWithValue(nullptr, parentId, ZozPropertyFlags(), item->GetType(),
                                                     [item](ZozSharedBlock* block, void* bytesRoom) {
                                                         return item->CloneIn(block, bytesRoom);
                                                     }))
                ->mValue;
        }
    }
    // The entry first: a clone made before it would be lost if making the entry threw.
    ZozPropertyEntry* entry = OverridingEntry(id, holder);
    ITEM* clone = item->Clone(this);
    entry->Set(clone);
    return clone;
}

ZozPropertyEntry* ZozPropertyPage::OverridingEntry(int id, ZozPropertyPage* holder)
{
    // The holder's entry gives the parent without a second walk: all entries of an id in a family have the one
    // parent it was added under.
    ZozPropertyEntry* entry = GetOwnEntry(id);
    Touch();
    if (!entry)
        entry = InsertOwnEntry(id, EmptyEntry(holder->GetOwnEntry(id)->mParentId));
    return entry;
}

template <typename ITEM> ITEM* ZozPropertyPage::RevertItem(int id, ZozPropertyFlags::EInheritType type)
{
    ZozPropertyPage* holder = nullptr;
    FindItem<ITEM>(this, id, &holder);
    if (holder != this)
        return nullptr;
    if (type == ZozPropertyFlags::eInherited && !FindItem<ITEM>(mInstanceOf, id, nullptr))
        return nullptr;
    ZozPropertyEntry* entry = GetOwnEntry(id);
    entry->Set(static_cast<ITEM*>(nullptr));
    Touch();
    if (entry->HoldsNoItem() && entry->mPropertyFlags.GetMask() == 0) {
        ZozBumpChangeStamp();
        EraseOwnEntry(id);
        ZozPropertyEntry::Delete(entry);
    }
    return nullptr;
}

ZozPropertyInfo* ZozPropertyPage::ChangePropertyItemState(const ZozPropertyInfo*, int id,
                                                          ZozPropertyFlags::EInheritType type)
{
    if (type == ZozPropertyFlags::eOverridden)
        return OverrideItem<ZozPropertyInfo>(id);
    return RevertItem<ZozPropertyInfo>(id, type);
}

ZozPropertyValue* ZozPropertyPage::ChangePropertyItemState(const ZozPropertyValue*, int id,
                                                           ZozPropertyFlags::EInheritType type)
{
    if (type == ZozPropertyFlags::eOverridden)
        return OverrideItem<ZozPropertyValue>(id);
    return RevertItem<ZozPropertyValue>(id, type);
}

ZozPropertyFlags* ZozPropertyPage::ChangePropertyItemState(const ZozPropertyFlags*, int id,
                                                           ZozPropertyFlags::EInheritType type)
{
    ZozPropertyPage* holder = nullptr;
    ZozPropertyEntry* entry = GetPropertyEntry(id, &holder);
    if (type == ZozPropertyFlags::eOverridden) {
        if (!entry)
            return nullptr;
        if (holder != this)
            entry = ChangePropertyEntryState(id, ZozPropertyFlags::eOverridden);
        return &entry->mPropertyFlags;
    }
    if (holder != this)
        return nullptr;
    if (type == ZozPropertyFlags::eInherited && !(mInstanceOf && mInstanceOf->GetPropertyEntry(id)))
        return nullptr;
    entry->mPropertyFlags = ZozPropertyFlags();
    if (entry->HoldsNoItem()) {
        ZozBumpChangeStamp();
        Touch();
        EraseOwnEntry(id);
        ZozPropertyEntry::Delete(entry);
    }
    return nullptr;
}

ZozPropertyPage* ZozPropertyPage::GetFirstPropertyItem(int id, const ZozPropertyValue*) const
{
    ZozPropertyPage* deepest = nullptr;
    for (const ZozPropertyPage* page = this; page; page = page->mInstanceOf) {
        const ZozPropertyEntry* entry = page->GetOwnEntry(id);
        if (entry && entry->mValue)
            deepest = const_cast<ZozPropertyPage*>(page);
    }
    return deepest;
}

// ---- Flags

ZozPropertyFlags::EFlags ZozPropertyPage::GetFlags(int id) const
{
    // Each entry's word merged over the flags of the pages below it, in one walk down: an entry adds its set
    // bits where no entry above decided them, and decides the bits of its mask for the entries below.
    uint32_t flags = 0;
    uint32_t open = ~0u;
    for (const ZozPropertyPage* page = this; page; page = page->mInstanceOf) {
        if (const ZozPropertyEntry* entry = page->GetOwnEntry(id)) {
            flags |= uint32_t(entry->mPropertyFlags.GetFlags()) & open;
            open &= ~uint32_t(entry->mPropertyFlags.GetMask());
        }
    }
    return ZozPropertyFlags::EFlags(flags);
}

ZozPropertyFlags::EFlags ZozPropertyPage::GetInheritedFlags(int id) const
{
    return mInstanceOf ? mInstanceOf->GetFlags(id) : ZozPropertyFlags::eNone;
}

bool ZozPropertyPage::RevertFlagsIfUnmasked(int id)
{
    ZozPropertyEntry* own = GetOwnEntry(id);
    if (own && own->mPropertyFlags.GetMask() == 0)
        ChangePropertyItemState(static_cast<const ZozPropertyFlags*>(nullptr), id, ZozPropertyFlags::eInherited);
    return true;
}

bool ZozPropertyPage::ModifyFlags(int id, ZozPropertyFlags::EFlags flags, bool value, bool checkReferences)
{
    ++mOtherWrites;
    ZozPropertyPage* holder = nullptr;
    ZozPropertyEntry* entry = FirstEntry(this, id, &holder);
    if (!entry)
        return false;
    if (checkReferences) {
        if (holder == this) {
            // What the pages below decide, so a setting equal to it is no override. The first entry below alone
            // can leave bits to the pages under it, so the merged flags are compared, not its word.
            const bool hasBelow = mInstanceOf && mInstanceOf->GetPropertyEntry(id);
            entry->mPropertyFlags.ModifyFlags(flags, value);
            if (hasBelow && AllInState(GetInheritedFlags(id), flags, value)) {
                entry->mPropertyFlags.UnsetMask(flags);
                return RevertFlagsIfUnmasked(id);
            }
            return true;
        }
        // No page above the holder has an entry for the id, so the merged flags start at the holder.
        if (AllInState(holder->GetFlags(id), flags, value))
            return true;
    }
    if (holder != this) {
        // The override entry, made as ChangePropertyEntryState makes it: this page holds none, and the entry found
        // is the first one below.
        Touch();
        entry = InsertOwnEntry(id, EmptyEntry(entry->mParentId));
    }
    return entry->mPropertyFlags.ModifyFlags(flags, value);
}

ZozPropertyFlags::EInheritType ZozPropertyPage::GetFlagsInheritType(ZozPropertyFlags::EFlags flags,
                                                                    bool checkReferences, int id) const
{
    ZozPropertyPage* holder = nullptr;
    const ZozPropertyEntry* entry = GetPropertyEntry(id, &holder);
    if (!checkReferences)
        return holder == this ? entry->mPropertyFlags.GetFlagsInheritType(flags) : ZozPropertyFlags::eInherited;
    bool seenOne = false;
    while (entry) {
        if ((entry->mPropertyFlags.GetMask() & flags) != 0) {
            if (holder == this || seenOne)
                return ZozPropertyFlags::eOverridden;
            seenOne = true;
        }
        entry = holder->mInstanceOf ? holder->mInstanceOf->GetPropertyEntry(id, &holder) : nullptr;
    }
    return ZozPropertyFlags::eInherited;
}

ZozPropertyFlags::EFlags ZozPropertyPage::GetOverriddenFlags(int id) const
{
    // GetFlagsInheritType for every bit at once: a bit is overridden when this page's own entry masks it, or
    // when two entries further down do.
    ZozPropertyPage* holder = nullptr;
    const ZozPropertyEntry* entry = GetPropertyEntry(id, &holder);
    unsigned overridden = 0;
    unsigned seen = 0;
    while (entry) {
        const unsigned mask = unsigned(entry->mPropertyFlags.GetMask());
        if (holder == this) {
            overridden |= mask;
        } else {
            overridden |= seen & mask;
            seen |= mask;
        }
        entry = holder->mInstanceOf ? holder->mInstanceOf->GetPropertyEntry(id, &holder) : nullptr;
    }
    return ZozPropertyFlags::EFlags(overridden);
}

bool ZozPropertyPage::SetFlagsInheritType(ZozPropertyFlags::EInheritType type, ZozPropertyFlags::EFlags flags, int id)
{
    ++mOtherWrites;
    ZozPropertyPage* holder = nullptr;
    ZozPropertyEntry* entry = GetPropertyEntry(id, &holder);
    if (!entry || type == ZozPropertyFlags::eRemoved)
        return false;
    if (type == ZozPropertyFlags::eInherited) {
        if (holder != this)
            return true;
        entry->mPropertyFlags.UnsetMask(flags);
        return RevertFlagsIfUnmasked(id);
    }
    if (!(mInstanceOf && mInstanceOf->GetPropertyEntry(id)))
        return false;
    if (holder != this)
        entry = ChangePropertyEntryState(id, ZozPropertyFlags::eOverridden);
    // The pages below as they stand, so bits that the first entry below leaves open are taken from under it.
    return entry->mPropertyFlags.SetFlags(flags, GetInheritedFlags(id) & flags);
}

// ---- Values and limits

bool ZozPropertyPage::Set(int id, const void* data, EZozType type, bool checkValueEquality)
{
    ZozPropertyPage* holder = nullptr;
    // The holder's entry gives the parent of an override made below without a second look-up.
    const ZozPropertyEntry* held = FindHoldingEntry<ZozPropertyValue>(this, id, &holder);
    ZozPropertyValue* value = held ? held->mValue : nullptr;
    if (checkValueEquality) {
        if (holder && holder != this) {
            if (value->Equals(data, type))
                return false;
        } else {
            // The walk goes on below this page, to the value that this one overrides.
            const ZozPropertyValue* below = FindItem<ZozPropertyValue>(mInstanceOf, id, nullptr);
            if (below && below->Equals(data, type)) {
                ChangePropertyItemState(static_cast<const ZozPropertyValue*>(nullptr), id,
                                        ZozPropertyFlags::eInherited);
                return true;
            }
        }
    }
    if (!value)
        return false;
    // The holder found above is passed on: the chain is walked once per write.
    if (holder != this) {
        // Data of the held type that is nothing but its bytes makes the override's value at once, as a copy of the
        // value below overwritten by the same write would: one copy, and the stamp bumped as Set bumps it.
        if (type == value->GetType() && ZozTypePlainCopySize(type) != 0) {
            ZozPropertyValue* own = nullptr;
            if (ZozPropertyEntry* entry = GetOwnEntry(id)) {
                Touch();
                own = ZozPropertyValue::Create(data, type);
                entry->Set(own);
            } else {
                // A new override entry and its value in one block.
                Touch();
                own = InsertOwnEntry(id, EntryWithValue(nullptr, held->mParentId, ZozPropertyFlags(), type,
                                                        [data, type](ZozSharedBlock* block, void* bytesRoom) {
                                                            return ZozPropertyValue::CreateIn(block, data, type,
                                                                                              bytesRoom);
                                                        }))
                          ->mValue;
            }
            ZozBumpChangeStamp();
            return own->HoldsStorage();
        }
        value = OverrideFound(id, value, holder);
    } else {
        // A value of the page's own written in place: its shape stays.
        ++mValueWrites;
    }
    return value->Set(data, type);
}

bool ZozPropertyPage::SetMinMax(int id, ZozPropertyInfo::EValueIndex index, const void* data, EZozType type)
{
    ZozPropertyInfo* info = FindItem<ZozPropertyInfo>(this, id, nullptr);
    if (!info || index < ZozPropertyInfo::eValueMin || index >= ZozPropertyInfo::eValueCount)
        return false;
    return info->SetLimit(index, data, type);
}

// ---- Kept class templates

bool ZozPropertyPage::HasEditedInfo() const
{
    for (const EntryMap::RecordType* record = mEntryMap.Minimum(); record; record = record->Successor()) {
        const ZozPropertyInfo* info = record->GetValue()->mInfo;
        if (info && info->mEdited)
            return true;
    }
    return false;
}

void ZozPropertyPage::VisitOwnInfos(void (*visit)(ZozPropertyInfo& info, void* context), void* context) const
{
    for (const EntryMap::RecordType* record = mEntryMap.Minimum(); record; record = record->Successor())
        if (ZozPropertyInfo* info = record->GetValue()->mInfo)
            visit(*info, context);
}

void ZozPropertyPage::VisitOwnDescribedEntries(void (*visit)(int id, const ZozPropertyEntry& entry, void* context),
                                               void* context) const
{
    for (const EntryMap::RecordType* record = mEntryMap.Minimum(); record; record = record->Successor())
        if (record->GetValue()->mInfo)
            visit(record->GetKey(), *record->GetValue(), context);
}

void ZozPropertyPage::ClearInfoEdits()
{
    for (const EntryMap::RecordType* record = mEntryMap.Minimum(); record; record = record->Successor())
        if (ZozPropertyInfo* info = record->GetValue()->mInfo)
            info->mEdited = false;
}

bool ZozPropertyPage::CopyTreeFrom(const ZozPropertyPage& source,
                                   void (*onCopy)(ZozPropertyInfo& copy, const ZozPropertyInfo& model, void* context),
                                   void* context)
{
    // Source ids to the ids of their copies, in increasing source order. The source ids are taken first, so the
    // whole tree is checked before anything is added; a parent comes before its children, so it is found among
    // the ids taken so far without searching the page.
    auto findCopy = [](const ZozArray<ZozPair<int, int>>& pairs, int id) -> const ZozPair<int, int>* {
        const ZozPair<int, int>* begin = pairs.GetArray();
        const ZozPair<int, int>* end = begin + pairs.GetCount();
        const ZozPair<int, int>* at =
            std::lower_bound(begin, end, id, [](const ZozPair<int, int>& pair, int key) { return pair.mFirst < key; });
        return at != end && at->mFirst == id ? at : nullptr;
    };
    ZozArray<ZozPair<int, int>> copies;
    copies.Reserve(source.mEntryMap.GetSize());
    for (const EntryMap::RecordType* record = source.mEntryMap.Minimum(); record; record = record->Successor()) {
        const int id = record->GetKey();
        if (id == 0)
            continue;
        const ZozPropertyEntry* entry = record->GetValue();
        const int parent = entry->mParentId;
        if (!entry->mInfo || !entry->mValue || entry->mConnect || parent < 0 || parent >= id ||
            (parent != 0 && !findCopy(copies, parent)))
            return false;
        copies.Add(ZozPair<int, int>(id, 0));
    }
    int next = 0;
    for (const EntryMap::RecordType* record = source.mEntryMap.Minimum(); record; record = record->Successor()) {
        const int id = record->GetKey();
        if (id == 0)
            continue;
        const ZozPropertyEntry* entry = record->GetValue();
        const int parent = entry->mParentId != 0 ? findCopy(copies, entry->mParentId)->mSecond : 0;
        ZozOwned<ZozPropertyEntry> whole = WholeCopyInOneBlock(*entry, parent);
        ZozPropertyInfo* info = whole->mInfo;
        const int copy = mIdCounter->mNextId++;
        AddEntry(copy, parent, info, std::move(whole), false);
        ZozPropertyEntry* added = GetOwnEntry(copy);
        added->mPropertyFlags = entry->mPropertyFlags;
        copies[next++].mSecond = copy;
        if (onCopy)
            onCopy(*added->mInfo, *entry->mInfo, context);
    }
    return true;
}

bool ZozPropertyPage::SetNextId(int nextId)
{
    if (mInstanceOf || mIdCounter->mPageCount != 1 || nextId < GetPropertyEntryCount())
        return false;
    mIdCounter->mNextId = nextId;
    return true;
}

// ---- Pushing into the instance-of page

void ZozPropertyPage::PushPropertiesToParentInstance()
{
    ZozPropertyPage* target = mInstanceOf;
    if (!target)
        return;
    int count = GetPropertyEntryCount();
    for (int id = 0; id < count; ++id) {
        const ZozPropertyEntry* source = GetPropertyEntry(id);
        if (!source)
            continue;
        int parentId = source->mParentId;
        ZozPropertyEntry* targetEntry = target->ChangePropertyEntryState(id, ZozPropertyFlags::eOverridden);
        target->Touch();
        if (!targetEntry)
            targetEntry = target->InsertOwnEntry(id, EmptyEntry(parentId));
        // Taken again: the target's entry may be the first one found when this page has none.
        source = GetPropertyEntry(id);
        if (source == targetEntry)
            continue;
        targetEntry->Set(source->mInfo);
        targetEntry->Set(source->mValue);
        targetEntry->mPropertyFlags = source->mPropertyFlags;
        ChangePropertyItemState(static_cast<const ZozPropertyInfo*>(nullptr), id, ZozPropertyFlags::eInherited);
        ChangePropertyItemState(static_cast<const ZozPropertyValue*>(nullptr), id, ZozPropertyFlags::eInherited);
        ChangePropertyItemState(static_cast<const ZozPropertyFlags*>(nullptr), id, ZozPropertyFlags::eInherited);
    }
}

// ---- Connections

ZozPropertyPage::RecordSite ZozPropertyPage::FindRecordSite(int id) const
{
    RecordSite site;
    site.mOwn = GetOwnEntry(id);
    if (site.mOwn) {
        site.mExists = true;
        return site;
    }
    if (const ZozPropertyEntry* deeper = FirstEntry(mInstanceOf, id, nullptr)) {
        site.mDeeperParentId = deeper->mParentId;
        site.mExists = true;
    }
    return site;
}

ZozPropertyConnect* ZozPropertyPage::OwnRecord(int id, const RecordSite& site)
{
    ZozPropertyEntry* entry = site.mOwn;
    if (!entry) {
        // The override entry and its record, made as ChangePropertyEntryState and a Set of the record would.
        Touch();
        ZozBumpChangeStamp();
        return InsertOwnEntry(id, EntryWithRecord(this, id, site.mDeeperParentId))->mConnect;
    }
    // The page's own entry is the override already.
    if (!entry->mConnect) {
        entry->Set(ZozPropertyConnect::Create(this, id));
        mConnectIdCeiling = ZozMax(mConnectIdCeiling, id);
    }
    return entry->mConnect;
}

ZozConnectionPoint* ZozPropertyPage::FilteredOwnPoint(ZozPropertyConnect* record, ZozConnectionPointFilter* filter)
{
    // Filtered views are a cache of the point, made on first use.
    return record->mConnectionPoint.SubConnectGetOrCreate(filter);
}

int ZozPropertyPage::NextOwnConnectId(int after) const
{
    if (after >= mConnectIdCeiling)
        return -1;
    for (const EntryMap::RecordType* record = mEntryMap.UpperBound(after); record; record = record->Successor()) {
        const ZozPropertyEntry* entry = record->GetValue();
        if (entry->mConnect && entry->mParentId != -1)
            return record->GetKey();
    }
    return -1;
}

bool ZozPropertyPage::ConnectSrc(int dstId, ZozPropertyPage* srcPage, int srcId, ZozConnection::EType type)
{
    // Nothing is created unless both properties exist.
    if (!srcPage)
        return false;
    // Both ends hold their records already when they were connected before, as the objects of a file are to
    // their document: then the steps below find the two entries, make nothing and take these records.
    const ZozPropertyEntry* dstOwn = GetOwnEntry(dstId);
    const ZozPropertyEntry* srcOwn = srcPage->GetOwnEntry(srcId);
    if (dstOwn && dstOwn->mConnect && srcOwn && srcOwn->mConnect) {
        ++mOtherWrites;
        ++srcPage->mOtherWrites;
        return ZozConnectionPoint::UserConnectBefore(&srcOwn->mConnect->mConnectionPoint, nullptr,
                                                     &dstOwn->mConnect->mConnectionPoint, nullptr, type);
    }
    // An end that holds its record already takes it as it is: its site is its own entry, and asking that for its
    // record makes nothing. Most connects of a file join a fresh object to one that was connected before.
    ZozPropertyConnect* dst = dstOwn ? dstOwn->mConnect : nullptr;
    ZozPropertyConnect* src = srcOwn ? srcOwn->mConnect : nullptr;
    const RecordSite dstSite = dst ? RecordSite() : FindRecordSite(dstId);
    if (!dst && !dstSite.mExists)
        return false;
    const RecordSite srcSite = src ? RecordSite() : srcPage->FindRecordSite(srcId);
    if (!src && !srcSite.mExists)
        return false;
    ++mOtherWrites;
    ++srcPage->mOtherWrites;
    if (!dst)
        dst = OwnRecord(dstId, dstSite);
    // A property asked to be its own source found no entry of its own before the one just made.
    if (srcPage == this && srcId == dstId)
        src = dst;
    else if (!src)
        src = srcPage->OwnRecord(srcId, srcSite);
    return ZozConnectionPoint::UserConnectBefore(&src->mConnectionPoint, nullptr, &dst->mConnectionPoint, nullptr,
                                                 type);
}

bool ZozPropertyPage::DisconnectSrc(int dstId, ZozPropertyPage* srcPage, int srcId)
{
    ZozConnectionPoint* dst = GetOwnPoint(dstId, nullptr);
    ZozConnectionPoint* src = srcPage ? srcPage->GetOwnPoint(srcId, nullptr) : nullptr;
    return dst && src && dst->DisconnectSrc(src);
}

bool ZozPropertyPage::GetSrc(int id, int index, ZozConnectionPointFilter* filter, ZozPropertyPage** outPage,
                             int* outId) const
{
    ZozConnectionPoint* point = GetOwnPoint(id, nullptr);
    return point && ZozPropertyConnect::FromConnectionPoint(point->GetFilteredSrc(filter, index), outPage, outId);
}

bool ZozPropertyPage::GetDst(int id, int index, ZozConnectionPointFilter* filter, ZozPropertyPage** outPage,
                             int* outId) const
{
    ZozConnectionPoint* point = GetOwnPoint(id, nullptr);
    return point && ZozPropertyConnect::FromConnectionPoint(point->GetFilteredDst(filter, index), outPage, outId);
}

} // namespace zudavi
