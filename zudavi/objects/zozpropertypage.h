#pragma once
// The per-object property store. A page maps property ids to entries that hold
// a description, a value, flags and a connection record. A page made as an
// instance of another page starts empty and answers every question from the
// first page of its inheritance chain that holds the item asked for; values and
// flags are overridden per page, descriptions are shared by the whole family.
// Every page of a family draws ids from one shared counter, so ids never repeat
// and id order is creation order.

#include <cstdint>
#include <cstring>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozlinkhops.h"
#include "zudavi/objects/zozpropertyflags.h"
#include "zudavi/objects/zozpropertyinfo.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozPropertyPage;

// The connection record of one property: its connection point, whose data pointer is the record itself, so a
// peer point leads back to the page and id of the property that owns it.
class ZozPropertyConnect
{
public:
    ZozPropertyConnect(ZozPropertyPage* page, int id);
    ZozPropertyConnect(const ZozPropertyConnect&) = delete;
    ZozPropertyConnect& operator=(const ZozPropertyConnect&) = delete;

    static ZozPropertyConnect* Create(ZozPropertyPage* page, int id);
    // The property a connection point belongs to; false for a point that is not a property's.
    static bool FromConnectionPoint(const ZozConnectionPoint* point, ZozPropertyPage** page, int* id);

    void IncRef() { ++mRefCount; }
    // At zero the point is torn down (wiped first under the wipe mode) and the record freed.
    void DecRef();

    int32_t mRefCount;
    // Made in one block with the entry that holds it: at zero it is torn down in place and the block goes with the
    // entry. Such a record is held by that entry alone.
    bool mInEntryBlock = false;
    // Before the point, whose list room makes it long: a peer reaching the property through the point's data
    // pointer reads these from the same line.
    ZozPropertyPage* mPage;
    int32_t mId;
    ZozConnectionPoint mConnectionPoint;
};

// Records and entries are made by the thousand in a load and all freed in its teardown.
template <> struct ZozFromSlabs<ZozPropertyConnect> : std::true_type
{
};

// One id's items in one page. Taking an item takes a reference; letting it go releases it.
class ZozPropertyEntry
{
public:
    // Inline: every add, override and first connection record makes one, mostly with one item alone, which a
    // call would take its tests for.
    ZozPropertyEntry(ZozPropertyInfo* info, ZozPropertyValue* value, ZozPropertyConnect* connect, int parentId,
                     ZozPropertyFlags flags)
        : mInfo(info), mValue(value), mConnect(connect), mParentId(parentId), mPropertyFlags(flags)
    {
        if (mInfo)
            ++mInfo->mRefCount;
        if (mValue)
            mValue->IncRef();
        if (mConnect)
            mConnect->IncRef();
    }
    ~ZozPropertyEntry();
    ZozPropertyEntry(const ZozPropertyEntry&) = delete;
    ZozPropertyEntry& operator=(const ZozPropertyEntry&) = delete;

    ZozPropertyInfo* Get(const ZozPropertyInfo*) const { return mInfo; }
    ZozPropertyValue* Get(const ZozPropertyValue*) const { return mValue; }
    ZozPropertyConnect* Get(const ZozPropertyConnect*) const { return mConnect; }
    ZozPropertyFlags* Get(const ZozPropertyFlags*) { return &mPropertyFlags; }

    // Each takes the new item first, then releases the old one.
    void Set(ZozPropertyInfo* info);
    void Set(ZozPropertyValue* value);
    void Set(ZozPropertyConnect* connect);

    // No description, value or record.
    bool HoldsNoItem() const { return !mInfo && !mValue && !mConnect; }

    // Destroys the entry and frees its block, or its part of a block it shares with a value.
    static void Delete(ZozPropertyEntry* entry);

    ZozPropertyInfo* mInfo;
    ZozPropertyValue* mValue;
    ZozPropertyConnect* mConnect;
    int32_t mParentId;
    ZozPropertyFlags mPropertyFlags;
    // Made in one block with the value it was made with (zozsharedblock.h).
    bool mInSharedBlock = false;

private:
    static void Release(ZozPropertyInfo* info);
};

template <> struct ZozFromSlabs<ZozPropertyEntry> : std::true_type
{
};

// An owned entry goes as Delete takes it.
template <> struct ZozDeleter<ZozPropertyEntry>
{
    void operator()(ZozPropertyEntry* entry) const noexcept { ZozPropertyEntry::Delete(entry); }
};

// (parent id, name) ordered by parent id, then by strcmp of the names.
struct ZozNameMapCompare
{
    int operator()(const ZozPair<int, const char*>& a, const ZozPair<int, const char*>& b) const
    {
        if (a.mFirst != b.mFirst)
            return a.mFirst < b.mFirst ? -1 : 1;
        return std::strcmp(a.mSecond, b.mSecond);
    }
};

class ZozPropertyPage
{
public:
    typedef ZozMap<int, ZozPropertyEntry*, ZozLessCompare<int>, ZozHungryAllocator> EntryMap;
    typedef ZozMap<ZozPair<int, const char*>, int, ZozNameMapCompare> NameMap;

    // The id counter of a page family.
    struct IdCounter
    {
        int32_t mPageCount;
        int32_t mNextId;
    };

    // With instanceOf: an empty page inheriting from it. Without: a free page whose root is named "" with
    // storage type 0.
    explicit ZozPropertyPage(ZozPropertyPage* instanceOf = nullptr);
    // A data type's page: the root carries the name and storage type.
    ZozPropertyPage(const char* name, EZozType type);
    // A derived data type's page: the root is typed by typeInfo.
    ZozPropertyPage(const char* name, ZozPropertyPage* typeInfo);
    // Makes every instance independent first: they keep values, flag words, names and types.
    ~ZozPropertyPage();
    ZozPropertyPage(const ZozPropertyPage&) = delete;
    ZozPropertyPage& operator=(const ZozPropertyPage&) = delete;

    // Adding and finding; -1 means none.
    int Add(int parentId, ZozPropertyInfo* info, ZozPropertyValue* value, ZozPropertyConnect* connect, bool recursive);
    // A label, when given, is on the new description as SetLabel right after the add would put it.
    int Add(int parentId, const char* name, ZozPropertyPage* typeInfo, const char* label = nullptr);
    // Add by name, then the flags set on the new id as ModifyFlags(id, flags, true, false) sets them, without
    // finding the entry again: a reader makes a property per row with its first flags. The new entry, or null
    // with id -1 when the parent is not held.
    // A name given as its symbol (interned from name) is not looked up again. A value given is then set as
    // Set(id, value, valueType, false) sets it: a value of the new property's own storage type that is nothing
    // but its bytes is made with them at once, instead of made empty and written.
    // parentHeld: the caller has found the parent in this page's chain, which has not changed since, so the
    // parent is not looked up again.
    ZozPropertyEntry* AddFlagged(int parentId, const char* name, ZozPropertyPage* typeInfo, const char* label,
                                 ZozPropertyFlags::EFlags flags, int* id, const ZozStringSymbol* symbol = nullptr,
                                 const void* value = nullptr, EZozType valueType = eZozUndefined,
                                 bool parentHeld = false);
    // Inline: every object's construction opens a batch and closes it, mostly without filling the name cache.
    void BeginCreateOrFindProperty() { ++mNameCache.mFirst; }
    void EndCreateOrFindProperty()
    {
        if (mNameCache.mFirst > 0 && --mNameCache.mFirst == 0 && mNameCacheFilled)
            ClearNameCache();
    }
    int FastFind(int parentId, const char* name, ZozPropertyPage* typeInfo, bool caseSensitive) const;
    // Cuts name at the first character of separators and finds the parts level by level; the type filter
    // applies to the last part only.
    int Find(int parentId, const char* name, ZozPropertyPage* typeInfo, bool caseSensitive,
             const char* separators) const;
    const char* GetName(int id) const;
    int GetPropertyEntryCount() const;
    // The smallest id above id (-1 counts as 0) held by any page of the chain; -1 and null when none. On equal
    // ids the deeper page's entry is given.
    int GetMinimumPropertyIdAndEntry(int id, ZozPropertyEntry** entry) const;

    // Lookup along the chain: the first page whose entry holds the item (for flags: the first page with any
    // entry). foundIn, when given, receives that page, or null.
    ZozPropertyInfo* GetPropertyItem(const ZozPropertyInfo*, int id, ZozPropertyPage** foundIn = nullptr) const;
    ZozPropertyValue* GetPropertyItem(const ZozPropertyValue*, int id, ZozPropertyPage** foundIn = nullptr) const;
    ZozPropertyConnect* GetPropertyItem(const ZozPropertyConnect*, int id, ZozPropertyPage** foundIn = nullptr) const;
    ZozPropertyFlags* GetPropertyItem(const ZozPropertyFlags*, int id, ZozPropertyPage** foundIn = nullptr) const;
    // GetPropertyItem for the value, without the holder: the read of every property value goes this way.
    ZozPropertyValue* FindValue(int id) const
    {
        for (const ZozPropertyPage* page = this; page; page = page->mInstanceOf) {
            const ZozPropertyEntry* entry = page->GetOwnEntry(id);
            if (entry && entry->mValue)
                return entry->mValue;
        }
        return nullptr;
    }
    // The page's shape stamp: a new one from one clock at every change to its entries, their parents or
    // descriptions, and at its making, so no two pages, nor one page before and after a change, share one.
    uint64_t GetShapeStamp() const { return mShapeStamp; }
    // The newest shape stamp of this page and the pages below it: while it stays, every search by name through
    // the page answers as before.
    uint64_t GetChainStamp() const;
    // Counts the writes into values the page holds that leave its shape as it is. With the shape stamp, it tells
    // that every value the page holds is the one seen before.
    uint64_t GetValueWriteCount() const { return mValueWrites; }

    // FindValue for many ids of one page in a row, as a run of reads makes them: which ids the page holds, and
    // whether the page below keeps its entries in an array, are looked at once and trusted for as long as neither
    // page changes shape. Every answer is FindValue's.
    class ValueFinder
    {
    public:
        // Not to be asked until one over a page is assigned.
        ValueFinder() = default;
        explicit ValueFinder(const ZozPropertyPage& page);
        // The bits a finder tests for a set of ids, made once for a set asked of many finders.
        struct IdBits
        {
            // Ids below kExactIds (128) by their own bit; the others by OwnIdBit.
            uint64_t mLow[2] = {};
            uint64_t mHigh = 0;
        };
        static IdBits BitsOf(const int* ids, int count)
        {
            IdBits bits;
            for (int i = 0; i < count; ++i) {
                if (ids[i] < kExactIds)
                    bits.mLow[ids[i] >> 6] |= uint64_t(1) << (ids[i] & 63);
                else
                    bits.mHigh |= OwnIdBit(ids[i]);
            }
            return bits;
        }
        // The page below, when the page holds none of the ids (no negative one among them) and the page below is
        // an instance of none: every value of those ids is then the page below's (or none). Null otherwise, or
        // when the page has changed shape since the finder was made.
        const ZozPropertyPage* SoleSourceOf(const IdBits& bits) const
        {
            if (!mBelow || mBelow->mInstanceOf || mTop->mShapeStamp != mTopStamp)
                return nullptr;
            uint64_t held = mTopBits & bits.mHigh;
            static_assert(sizeof(bits.mLow) == sizeof(mTopIds), "one word of bits for 64 ids each");
            for (int i = 0; i < 2; ++i)
                held |= mTopIds[i] & bits.mLow[i];
            return held ? nullptr : mBelow;
        }
        // Inlined: it is the step of every read of a run.
        __attribute__((always_inline)) ZozPropertyValue* Find(int id) const
        {
            // An id the page holds nothing for is looked up in the array below, unless the chain has changed since.
            if (unsigned(id) < mBelowCount && mTop->mShapeStamp == mTopStamp && !MaybeOnTop(id) &&
                mBelow->mShapeStamp == mBelowStamp) {
                const ZozPropertyEntry* entry = mBelowEntries[id];
                if (entry && entry->mValue)
                    return entry->mValue;
                if (!mBelow->mInstanceOf)
                    return nullptr;
            }
            return Walk(id);
        }

    private:
        static constexpr int kExactIds = 128;
        // Ids from 0 up that the top page holds are known exactly when it holds no more entries than this.
        static constexpr int kExactScan = 32;

        bool MaybeOnTop(int id) const
        {
            return id < kExactIds ? ((mTopIds[id >> 6] >> (id & 63)) & 1) != 0 : (mTopBits & OwnIdBit(id)) != 0;
        }
        // FindValue, kept out of the callers of Find.
        ZozPropertyValue* Walk(int id) const;

        const ZozPropertyPage* mTop = nullptr;
        uint64_t mTopStamp = 0;
        uint64_t mTopBits = 0;
        // Bit id & 63 of word id >> 6: the page may hold the id (it does, when it was scanned).
        uint64_t mTopIds[kExactIds / 64] = {};
        const ZozPropertyPage* mBelow = nullptr;
        uint64_t mBelowStamp = 0;
        // Empty when the page below has no current array.
        ZozPropertyEntry* const* mBelowEntries = nullptr;
        unsigned mBelowCount = 0;
    };
    // The first entry for the id from this page down.
    ZozPropertyEntry* GetPropertyEntry(int id, ZozPropertyPage** foundIn = nullptr) const;
    // This page's own entry, or null.
    ZozPropertyEntry* GetOwnEntry(int id) const
    {
        // Every connection of an object starts at its root, and the page of an object met again later is seldom
        // still in the cache: the root's entry is kept beside the map, where no search is needed.
        if (id == 0)
            return mRootEntry;
        // Most lookups on an object's own page are for ids it holds nothing for: one bit answers them.
        if ((mOwnIdBits & OwnIdBit(id)) == 0)
            return nullptr;
        if (mIndexes && mIndexes->mDenseStamp == mShapeStamp)
            return id >= 0 && id < mIndexes->mDense.GetCount() ? mIndexes->mDense[id] : nullptr;
        return GetOwnEntryFromMap(id);
    }
    // For a walk that reads ahead of its objects: asks for the memory GetOwnEntry(0) reads, with the owner and
    // the write count that a connect at the root reads and moves on. Nothing changes.
    void AskForRootEntry() const
    {
        __builtin_prefetch(&mRootEntry);
        __builtin_prefetch(&mOtherWrites);
    }
    // The entry of the deepest page of the chain that holds the id.
    ZozPropertyEntry* GetDeepestEntry(int id) const;
    // -1 for an id no page of the chain holds.
    int GetParentId(int id) const;
    // The first child of parentId with an id above after; -1 when none.
    int NextChild(int parentId, int after) const;

    // Walks the ids held by a page and the pages below it in increasing order, each id once, as repeated
    // GetMinimumPropertyIdAndEntry calls would, but a step costs one successor per page instead of a search in
    // every page. The chain must not change while a cursor walks it.
    class ChainCursor
    {
    public:
        // At the first id above after (-1 counts as 0).
        ChainCursor(const ZozPropertyPage& page, int after);
        // -1 at the end.
        int GetId() const { return mId; }
        // The deepest page's entry for the id.
        ZozPropertyEntry* GetDeepestEntry() const { return mDeepest; }
        // The first entry from the top page down for the id.
        ZozPropertyEntry* GetTopEntry() const { return mTop; }
        // The description of the first page from the top down whose entry holds one.
        ZozPropertyInfo* GetInfo() const;
        void Next();

    private:
        void Settle();

        static constexpr int kMaxPages = 16;
        const ZozPropertyPage& mPage;
        const EntryMap::RecordType* mAt[kMaxPages];
        int mCount = 0;
        // Chains deeper than kMaxPages step through GetMinimumPropertyIdAndEntry.
        bool mSearch = false;
        int mId = -1;
        ZozPropertyEntry* mDeepest = nullptr;
        ZozPropertyEntry* mTop = nullptr;
    };
    // Removes the first entry for the id along the chain; false when no page holds it.
    bool RemovePropertyEntry(int id);

    // Flags.
    ZozPropertyFlags::EFlags GetFlags(int id) const;
    bool ModifyFlags(int id, ZozPropertyFlags::EFlags flags, bool value, bool checkReferences);
    ZozPropertyFlags::EInheritType GetFlagsInheritType(ZozPropertyFlags::EFlags flags, bool checkReferences,
                                                       int id) const;
    bool SetFlagsInheritType(ZozPropertyFlags::EInheritType type, ZozPropertyFlags::EFlags flags, int id);
    // The bits for which GetFlagsInheritType with checkReferences answers eOverridden.
    ZozPropertyFlags::EFlags GetOverriddenFlags(int id) const;

    // Values and limits.
    bool Set(int id, const void* data, EZozType type, bool checkValueEquality);
    bool SetMinMax(int id, ZozPropertyInfo::EValueIndex index, const void* data, EZozType type);

    // Override (eOverridden) or revert (eInherited, eRemoved); the page's own entry or item, or null.
    ZozPropertyEntry* ChangePropertyEntryState(int id, ZozPropertyFlags::EInheritType type);
    ZozPropertyInfo* ChangePropertyItemState(const ZozPropertyInfo*, int id, ZozPropertyFlags::EInheritType type);
    ZozPropertyValue* ChangePropertyItemState(const ZozPropertyValue*, int id, ZozPropertyFlags::EInheritType type);
    ZozPropertyFlags* ChangePropertyItemState(const ZozPropertyFlags*, int id, ZozPropertyFlags::EInheritType type);
    // The deepest page of the chain holding a value for the id (the class default's page), or null.
    ZozPropertyPage* GetFirstPropertyItem(int id, const ZozPropertyValue*) const;

    // Moves this page's descriptions, values and flags into the instance-of page; records stay.
    void PushPropertiesToParentInstance();

    // Connections live in the pages they were asked on.
    bool ConnectSrc(int dstId, ZozPropertyPage* srcPage, int srcId, ZozConnection::EType type);
    bool DisconnectSrc(int dstId, ZozPropertyPage* srcPage, int srcId);
    // Read here, without a call: a file's connects ask it of nearly every link before making it.
    bool IsConnectedSrc(int dstId, ZozPropertyPage* srcPage, int srcId) const
    {
        const ZozConnectionPoint* dst = GetOwnPoint(dstId, nullptr);
        const ZozConnectionPoint* src = srcPage ? srcPage->GetOwnPoint(srcId, nullptr) : nullptr;
        return dst && src && dst->IsConnectedSrc(src);
    }
    bool GetSrc(int id, int index, ZozConnectionPointFilter* filter, ZozPropertyPage** outPage, int* outId) const;
    bool GetDst(int id, int index, ZozConnectionPointFilter* filter, ZozPropertyPage** outPage, int* outId) const;
    // This page's own point of the first record along the chain, or its filtered view; null when the first
    // record belongs to another page. Read here, without a call: every connect, look-up and teardown of a
    // connection asks it of both ends, and most ask for the point itself.
    ZozConnectionPoint* GetOwnPoint(int id, ZozConnectionPointFilter* filter) const
    {
        // Only this page's own record counts, so the pages below it are not searched.
        const ZozPropertyEntry* entry = GetOwnEntry(id);
        ZozPropertyConnect* record = entry ? entry->mConnect : nullptr;
        if (!record)
            return nullptr;
        if (!filter)
            return &record->mConnectionPoint;
        return FilteredOwnPoint(record, filter);
    }
    // The smallest id above after whose entry on this page holds a connection record, with a parent; -1 when
    // none. Only such ids can have connections of this page, so a walk over an object's connections need not
    // visit the properties it inherits.
    int NextOwnConnectId(int after) const;

    ZozPropertyPage* GetInstanceOf() const { return mInstanceOf; }
    int GetInstanceCount() const { return mInstances.GetCount(); }
    // The entries this page holds itself, its root's included.
    int GetOwnEntryCount() const { return mEntryMap.GetSize(); }
    // Null for an index outside the instances.
    ZozPropertyPage* GetInstance(int index) const;
    void* GetDataPtr() const { return mDataPtr; }
    // Where the page's storage came from: a heap block of its own, or the object page pool.
    bool IsInPagePool() const { return mInPagePool; }
    void SetInPagePool() { mInPagePool = true; }
    // Any owner but an object's own construction is foreign: class-count answers are not trusted while a page
    // names one (zozclasslivecount.h), since only construction counts an object.
    void SetDataPtr(void* dataPtr)
    {
        // The page's root property may be a far end that a long list keeps its owner's class for.
        if (mDataPtr != dataPtr)
            ZozLinkEndsChanged();
        if ((dataPtr != nullptr) != mForeignData) {
            mForeignData = dataPtr != nullptr;
            ZozForeignPageOwnerAdd(mForeignData ? 1 : -1);
        }
        mDataPtr = dataPtr;
    }
    // An object's construction names the object as its page's owner; the object is counted by then.
    void SetObjectDataPtr(void* object)
    {
        if (mDataPtr != object)
            ZozLinkEndsChanged();
        if (mForeignData) {
            mForeignData = false;
            ZozForeignPageOwnerAdd(-1);
        }
        mDataPtr = object;
    }
    // The open creation batches; the name cache exists while this is above 0, filled by the batch's first search.
    unsigned int GetCreateOrFindCount() const { return mNameCache.mFirst; }
    int GetNameCacheCount() const { return mNameCache.mSecond.GetSize(); }
    // The ids drawn by the family so far.
    int GetNextId() const { return mIdCounter->mNextId; }
    // A class template kept for a later instance after its last one went: a mark that moves with every change
    // to the page's own entries, values, flags and connections (descriptions mark themselves, see
    // ZozPropertyInfo::mEdited), the edits of the descriptions it holds, and the family's next id put back to
    // what it was when the template was made (only while the page is its family's sole page).
    struct EditMark
    {
        // The page's shape stamp comes from one clock for all pages, so no other page, even at the same
        // address, ever shows the same mark.
        uint64_t mShape = 0;
        uint64_t mValues = 0;
        uint64_t mOther = 0;
        bool operator==(const EditMark& other) const = default;
    };
    EditMark GetEditMark() const { return {mShapeStamp, mValueWrites, mOtherWrites}; }
    bool HasEditedInfo() const;
    // Calls visit with every description held by this page's own entries, in id order.
    void VisitOwnInfos(void (*visit)(ZozPropertyInfo& info, void* context), void* context) const;
    // Calls visit with the id and entry of every entry of this page's own that holds a description, in id order.
    void VisitOwnDescribedEntries(void (*visit)(int id, const ZozPropertyEntry& entry, void* context),
                                  void* context) const;
    // Adds below this page's root a copy of every property that source holds below its root, in id order, each
    // under the copy of its parent: descriptions whole (as CloneWhole, then onCopy with the copy and its model),
    // values cloned, flags word and mask as they are. Source must hold, besides its root, only entries of its
    // own with a description and a value and no connection record, parents before children; false, with
    // nothing added, otherwise. The new ids are drawn as Add draws them.
    bool CopyTreeFrom(const ZozPropertyPage& source,
                      void (*onCopy)(ZozPropertyInfo& copy, const ZozPropertyInfo& model, void* context),
                      void* context);
    void ClearInfoEdits();
    bool SetNextId(int nextId);

private:
    // The root entry, of typeInfo's type when it is given; a throw leaves the page without entries or counter.
    void InitRoot(const char* name, EZozType type, ZozPropertyPage* typeInfo);
    // Adds info, which nobody holds yet, with a new value of the storage type; info is freed when that fails.
    int AddWithNewValue(int parentId, ZozPropertyInfo* info, EZozType type, bool recursive);
    // Add by name, the description named by the symbol when one is given. The new value is made with data's
    // bytes when data is given, of dataType, and that is the storage type, nothing but its bytes; *madeWith tells.
    int AddByName(int parentId, const char* name, const ZozStringSymbol* symbol, ZozPropertyPage* typeInfo,
                  const char* label, const void* data = nullptr, EZozType dataType = eZozUndefined,
                  bool* madeWith = nullptr);
    // The rest of an add once its entry is made: the entry goes in under the id, its name into an open cache, and
    // a typed description's children are copied.
    int AddEntry(int id, int parentId, ZozPropertyInfo* info, ZozOwned<ZozPropertyEntry> entry, bool recursive);
    void CacheName(int parentId, const ZozPropertyInfo* info, int id);
    // Empties the name cache when the last batch closes.
    void ClearNameCache();
    // A batch that never searches by name (a class whose members bind by id) never pays for the cache.
    void FillNameCache() const;
    void CopyTypeChildren(int newId, ZozPropertyPage* typeInfo);
    // Marks this page's entries, parents or descriptions as changed.
    void Touch();
    // The bit of an id in mOwnIdBits.
    static uint64_t OwnIdBit(int id) { return uint64_t(1) << (unsigned(id) & 63u); }
    // The map holds the entry from here on; should the insertion throw, the entry is freed.
    ZozPropertyEntry* InsertOwnEntry(int id, ZozOwned<ZozPropertyEntry> entry);
    // GetOwnEntry without the array; makes the array when its time has come.
    ZozPropertyEntry* GetOwnEntryFromMap(int id) const;
    // The first id above parentId whose child of parentId is named name, found without walking the chain:
    // -1 when there is none, -2 when the indexes cannot tell (the caller walks).
    int IndexedFind(int parentId, const char* name, ZozPropertyPage* typeInfo) const;
    // The first child of parentId above after without walking the chain; -2 when the indexes cannot tell.
    int IndexedNextChild(int parentId, int after) const;
    // Brings this page's index of its chain up to date; false while the chain is still changing (a chain
    // changed since the last look is indexed only when a second look finds it unchanged, so a page that
    // changes between every search keeps walking instead of indexing each time).
    // alone: made for a page without instances too.
    bool UpdateChainIndex(bool alone = false) const;
    // UpdateChainIndex without its call for the index of a page of its own that is up to date already: a class
    // template asked for each of its instances' searches.
    bool ChainIndexReady(bool alone = false) const
    {
        if (mIndexes && !mInstanceOf && mIndexes->mChainStamp == mShapeStamp)
            return true;
        return UpdateChainIndex(alone);
    }
    // From the index: the first id of the chain whose child of parentId is named name, or -1.
    int ChainIndexFind(int parentId, const char* name) const;
    // From the index: the first child of parentId above after, or -1.
    int ChainIndexNextChild(int parentId, int after) const;
    // The flags the pages below decide for the id.
    ZozPropertyFlags::EFlags GetInheritedFlags(int id) const;
    template <typename ITEM> ITEM* RevertItem(int id, ZozPropertyFlags::EInheritType type);
    template <typename ITEM> ITEM* OverrideItem(int id);
    // OverrideItem for an item already found, with the page that holds it.
    template <typename ITEM> ITEM* OverrideFound(int id, ITEM* item, ZozPropertyPage* holder);
    // This page's entry for an id that holder, a page below, holds: made (empty, under the same parent) if missing.
    ZozPropertyEntry* OverridingEntry(int id, ZozPropertyPage* holder);
    bool RevertFlagsIfUnmasked(int id);
    // Where a connection record for an id goes: this page's own entry, or else the parent of the entry it would
    // override. Found once and used for both the check and the record.
    struct RecordSite
    {
        ZozPropertyEntry* mOwn = nullptr;
        int mDeeperParentId = 0;
        bool mExists = false;
    };
    RecordSite FindRecordSite(int id) const;
    // GetOwnPoint's filtered view of a record's point, made on first use.
    static ZozConnectionPoint* FilteredOwnPoint(ZozPropertyConnect* record, ZozConnectionPointFilter* filter);
    ZozPropertyConnect* OwnRecord(int id, const RecordSite& site);
    void DetachInstance(ZozPropertyPage* instance);
    void DestroyEntries();
    // Takes id's entry out of the map; the caller frees it.
    void EraseOwnEntry(int id);

    EntryMap mEntryMap;
    // Then two pairs of 16 bytes at offsets that are multiples of 16 (the map takes 80), which in a page aligned
    // to at least 16 never straddle a cache line: what a connect at an object's root reads on both pages (the
    // root's entry, the owner), and what it moves on (the write count) beside what a look-up of any other id
    // reads first. A page met again in a large scene is mostly out of the caches by then: these were three lines.
    // The map's entry for id 0, the root, or null.
    ZozPropertyEntry* mRootEntry = nullptr;
    void* mDataPtr;
    // The bit of every id the map has held since it was last emptied (ids 64 apart share one): a clear bit
    // means no entry, so a page need not search its map for the many ids it inherits.
    uint64_t mOwnIdBits = 0;
    // Flag and connection changes asked on this page.
    uint64_t mOtherWrites = 0;
    // The fields of four bytes or fewer go in pairs and fours, so that no word is left half empty: a scene holds a
    // page per object, and the page pool's slots are the page's size.
    // The entry inserted last and its id (-1 for none): a property just made is asked for several times over
    // (its value set, its flags, its limits), and each would search the map.
    int mLastInsertedId = -1;
    // No entry of this page above this id has held a connection record since the map was last emptied: a walk
    // for the ids with records stops there (most pages hold one only for their root).
    int mConnectIdCeiling = -1;
    ZozPropertyEntry* mLastInserted = nullptr;
    // The map's record of its largest id, or null when not known: ids are handed out in increasing order, so
    // most inserts go above it and take its place without a search of the map.
    EntryMap::RecordType* mTopRecord = nullptr;
    ZozPropertyPage* mInstanceOf;
    ZozArray<ZozPropertyPage*> mInstances;
    // Where this page stands in mInstanceOf->mInstances.
    int mInstanceSlot = -1;
    mutable bool mNameCacheFilled = false;
    bool mForeignData = false;
    // The block that tops the pool up to kPoolRecords is taken.
    bool mPoolToppedUp = false;
    // The page lives in the object page pool's storage, not in a heap block of its own.
    bool mInPagePool = false;
    mutable ZozPair<unsigned int, NameMap> mNameCache;
    IdCounter* mIdCounter;
    // Every change to the page's entries, their parents or descriptions takes a new stamp from one clock, so a
    // chain is unchanged while its newest stamp is.
    uint64_t mShapeStamp;
    uint64_t mValueWrites = 0;
    // What a page with instances keeps to answer them without walking, made on first need (other pages pay for
    // it only when large and searched by name while unchanged).
    struct Indexes
    {
        // The first id of the chain by parent and name, in a table of open addressing (a power of two in size,
        // at most half full; a null name marks a free slot): finding a property by name in an instance then
        // costs a hash and a compare or two instead of a walk over everything it inherits.
        struct NameSlot
        {
            const char* mName;
            int32_t mParentId;
            int32_t mId;
            uint32_t mHash;
        };
        ZozArray<NameSlot> mNames;
        // (parent, child) ids of the chain, ordered by parent, then child.
        ZozArray<ZozPair<int, int>> mChildren;
        uint64_t mChainStamp = 0;
        uint64_t mChainSeenStamp = 0;
        // Every instance asks for the page's entries: they are kept in an array by id as well (mDenseStamp 0:
        // none), made once an unchanged page has been searched often enough to pay for it (a template made
        // again and again never is), and only while the ids are dense enough for the array to stay small.
        ZozArray<ZozPropertyEntry*> mDense;
        uint64_t mDenseStamp = 0;
        uint64_t mDenseSeenStamp = 0;
        int mDenseLooks = 0;
        uint64_t mDenseRefusedStamp = 0;
    };
    // Null when the page has no instances (unless alone asks for them anyway), or when there was no memory for
    // them (the page then walks).
    Indexes* GetIndexes(bool alone = false) const;
    mutable ZozOwned<Indexes> mIndexes;
    // The entry map's first block of records lives in the page: most pages never need another, and a page then
    // costs one allocation, with its records beside its fields. An object's page holds only what it overrides and
    // its connection records: a loaded object's page peaks at five records or fewer, so eight cover it, and every
    // page made holds no more bytes than that (a scene holds one per object); a page that outgrows them takes the
    // rest of a pool of kPoolRecords in one block, and grows from there as the pool always has. That block of
    // sixteen records is small enough for the C library's small-block caches, as the page's own block was: the
    // nodes of some files outgrow eight records, and each takes it.
    static constexpr int kFirstRecords = 8;
    static constexpr int kPoolRecords = 24;
    alignas(EntryMap::RecordType) unsigned char mFirstRecords[kFirstRecords * sizeof(EntryMap::RecordType)];
};

} // namespace zudavi
