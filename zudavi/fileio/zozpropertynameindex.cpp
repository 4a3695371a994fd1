#include "zudavi/fileio/zozpropertynameindex.h"

#include <cassert>
#include <cstring>

#include "zudavi/base/zozhash.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozsharedstate.h"

namespace zudavi {

namespace {

// What tells one symbol from another, in a form an array of plain items holds: a symbol is one pointer to its
// entry of the string map, and two are equal exactly when they point to the same one. Reads none of the text.
const void* SymbolKey(const ZozStringSymbol& symbol)
{
    static_assert(sizeof(const void*) == sizeof(ZozStringSymbol), "a symbol is one pointer");
    const void* key = nullptr;
    std::memcpy(&key, static_cast<const void*>(&symbol), sizeof key);
    return key;
}

// The text of the symbol a key was taken from, as the symbol gives it: null for a null symbol.
const char* SymbolText(const void* key)
{
    return key ? static_cast<const ZozStringSymbolMap::RecordType*>(key)->GetKey().Buffer() : nullptr;
}

} // namespace

// The first id of each name right under the root in the pages below an object's own one, with the chain it was
// read from: the pages and the shape stamps they had. A stamp comes from one clock, so a page at the same address
// with the same stamp is the same page, unchanged.
struct ZozPropertyNameIndex::ClassPart
{
    static constexpr int kMaxChain = 8;
    struct Slot
    {
        uint32_t mHash;
        // Offset of the name in mText; -1 for a free slot.
        int32_t mText;
        int32_t mId;
    };

    const ZozPropertyPage* mPages[kMaxChain] = {};
    uint64_t mStamps[kMaxChain] = {};
    // 0 while nothing usable is held.
    int mDepth = 0;
    // Counts the builds, so an object's list made over an earlier one is known to be stale.
    uint64_t mBuilds = 0;
    ZozArray<char> mText;
    // A power of two in size, at most half full.
    ZozArray<Slot> mSlots;

    bool Holds(const ZozPropertyPage* below) const
    {
        int depth = 0;
        for (const ZozPropertyPage* page = below; page; page = page->GetInstanceOf(), ++depth) {
            if (depth >= mDepth || mPages[depth] != page || mStamps[depth] != page->GetShapeStamp())
                return false;
        }
        return depth == mDepth;
    }

    int First(const char* name, size_t length, uint32_t hash) const
    {
        const Slot* slots = mSlots.GetArray();
        const uint32_t mask = uint32_t(mSlots.GetCount()) - 1;
        const char* text = mText.GetArray();
        for (uint32_t at = hash & mask; slots[at].mText >= 0; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (slot.mHash == hash && std::memcmp(text + slot.mText, name, length + 1) == 0)
                return slot.mId;
        }
        return -1;
    }

    bool Build(const ZozPropertyPage* below);
};

bool ZozPropertyNameIndex::ClassPart::Build(const ZozPropertyPage* below)
{
    ++mBuilds;
    mDepth = 0;
    mText.Clear();
    mSlots.Clear();
    int depth = 0;
    for (const ZozPropertyPage* page = below; page; page = page->GetInstanceOf(), ++depth) {
        if (depth == kMaxChain)
            return false;
        mPages[depth] = page;
        mStamps[depth] = page->GetShapeStamp();
    }
    // The names as the page's walk sees them: the topmost description of each id, under the deepest entry's
    // parent; ids without a named description match only an empty name, which is never asked here.
    struct Named
    {
        const char* mText;
        int mId;
    };
    ZozArray<Named> named;
    size_t chars = 0;
    for (ZozPropertyPage::ChainCursor cursor(*below, 0); cursor.GetId() != -1; cursor.Next()) {
        if (cursor.GetDeepestEntry()->mParentId != 0)
            continue;
        const ZozPropertyInfo* info = cursor.GetInfo();
        const char* text = info ? info->mName.GetText() : nullptr;
        if (!text)
            continue;
        if (named.Add(Named{text, cursor.GetId()}) < 0)
            return false;
        chars += std::strlen(text) + 1;
    }
    int size = 16;
    while (size < 2 * named.GetCount())
        size *= 2;
    if (chars > size_t(INT32_MAX) || !mSlots.Resize(size) || !mText.Resize(int(chars))) {
        mSlots.Clear();
        mText.Clear();
        return false;
    }
    Slot* slots = mSlots.GetArray();
    for (int i = 0; i < size; ++i)
        slots[i].mText = -1;
    char* text = mText.GetArray();
    int used = 0;
    const uint32_t mask = uint32_t(size) - 1;
    for (int i = 0; i < named.GetCount(); ++i) {
        const size_t length = std::strlen(named[i].mText);
        const uint32_t hash = ZozHashText(named[i].mText, length);
        uint32_t at = hash & mask;
        // Ids come in increasing order: the first of a name stays.
        while (slots[at].mText >= 0 &&
               !(slots[at].mHash == hash && std::memcmp(text + slots[at].mText, named[i].mText, length + 1) == 0))
            at = (at + 1) & mask;
        if (slots[at].mText >= 0)
            continue;
        std::memcpy(text + used, named[i].mText, length + 1);
        slots[at] = Slot{hash, int32_t(used), int32_t(named[i].mId)};
        used += int(length) + 1;
    }
    mDepth = depth;
    return true;
}

// The descriptions an object's own page holds, as they stood at one shape stamp of the page, over one build of
// the class part below it.
struct ZozPropertyNameIndex::OwnPart
{
    struct Own
    {
        // The description's name as held (SymbolKey), null for a description without a name: the same symbol is
        // the same text. The text is read through it only when a search meets the name's hash.
        const void* mName;
        uint32_t mHash;
        int32_t mId;
        // Right under the root.
        bool mTop;
        // A page below holds the id too: this description hides the one the class part read there.
        bool mHides;
    };

    const ZozPropertyPage* mPage = nullptr;
    uint64_t mStamp = 0;
    const ClassPart* mClass = nullptr;
    uint64_t mClassBuilds = 0;
    bool mUsable = false;
    int mHiding = 0;
    // One bit per hash of a name held (its low six bits): a name whose bit is clear is not in the list, and a
    // read of user values asks for names the object does not hold yet on almost every row.
    uint64_t mHashBits = 0;
    ZozArray<Own> mOwn;

    static uint64_t HashBit(uint32_t hash) { return uint64_t(1) << (hash & 63u); }

    bool Holds(const ZozPropertyPage* page, const ClassPart* below) const
    {
        return mUsable && mPage == page && mStamp == page->GetShapeStamp() && mClass == below &&
               (!below || mClassBuilds == below->mBuilds);
    }

    [[gnu::always_inline]] bool Add(int id, const ZozPropertyEntry& entry, bool hides, const Name* name = nullptr)
    {
        const void* key = SymbolKey(entry.mInfo->mName);
        // A name made for the search that preceded the creation is the description's text, and has its hash: the
        // text is not read then, which would fetch the string map's entry, long out of the cache on a read of
        // user values, whose names the reader's own symbol slots give.
        const bool known = name && name->mPlain && key;
        assert(!known || std::strcmp(SymbolText(key), name->mText) == 0);
        const char* text = known ? nullptr : SymbolText(key);
        const uint32_t hash = known ? name->mHash : text ? ZozHashText(text, std::strlen(text)) : 0;
        // Written in place, field by field: an item made whole on the stack and copied in would be read back in
        // wider loads than its fields were stored with, and such a load waits for the stores to land, once for
        // every property a read of user values makes.
        const int at = mOwn.Add(Own{});
        if (at < 0)
            return false;
        Own& own = mOwn[at];
        own.mName = key;
        own.mHash = hash;
        own.mId = int32_t(id);
        own.mTop = entry.mParentId == 0 && id != 0;
        own.mHides = hides;
        if (key)
            mHashBits |= HashBit(hash);
        mHiding += hides ? 1 : 0;
        return true;
    }

    // Usable only once the whole list is made: a throw on the way leaves it unusable.
    void Build(const ZozPropertyPage* page, const ClassPart* below)
    {
        mUsable = false;
        mPage = page;
        mStamp = page->GetShapeStamp();
        mClass = below;
        mClassBuilds = below ? below->mBuilds : 0;
        // The list keeps its room from one object to the next.
        mOwn.RemoveRange(0, mOwn.GetCount());
        mOwn.Reserve(32);
        mHiding = 0;
        mHashBits = 0;
        struct Visit
        {
            OwnPart* mPart;
            const ZozPropertyPage* mBelow;
            bool mFailed;
        } visit{this, page->GetInstanceOf(), false};
        page->VisitOwnDescribedEntries(
            [](int id, const ZozPropertyEntry& entry, void* context) {
                Visit& v = *static_cast<Visit*>(context);
                if (id == 0 || v.mFailed)
                    return;
                const bool hides = v.mBelow && v.mBelow->GetPropertyEntry(id) != nullptr;
                if (!v.mPart->Add(id, entry, hides))
                    v.mFailed = true;
            },
            &visit);
        mUsable = !visit.mFailed;
    }

    // The list made at an earlier stamp of the same page, over the same build of the class part, still holds
    // when the page's described entries are the ones listed, in the same order, with the same names and places:
    // most changes of an object's page while it is read are values and flags written over its class's, which add
    // entries without descriptions. The pages below are the class part's, unchanged, so what hides stays. The
    // same symbol is the same text, so the same hash, and its comparison reads none of the text.
    bool StillHolds(const ZozPropertyPage* page, const ClassPart* below)
    {
        if (!mUsable || mPage != page || mClass != below || (below && mClassBuilds != below->mBuilds))
            return false;
        struct Check
        {
            const OwnPart* mPart;
            int mAt;
            bool mSame;
        } check{this, 0, true};
        page->VisitOwnDescribedEntries(
            [](int id, const ZozPropertyEntry& entry, void* context) {
                Check& c = *static_cast<Check*>(context);
                if (id == 0 || !c.mSame)
                    return;
                const ZozArray<Own>& list = c.mPart->mOwn;
                const Own* own = c.mAt < list.GetCount() ? &list[c.mAt] : nullptr;
                ++c.mAt;
                if (!own || own->mId != id || own->mName != SymbolKey(entry.mInfo->mName) ||
                    own->mTop != (entry.mParentId == 0))
                    c.mSame = false;
            },
            &check);
        if (!check.mSame || check.mAt != mOwn.GetCount())
            return false;
        mStamp = page->GetShapeStamp();
        return true;
    }

    bool Hidden(int id) const
    {
        if (mHiding == 0)
            return false;
        for (int i = 0; i < mOwn.GetCount(); ++i)
            if (mOwn[i].mHides && mOwn[i].mId == id)
                return true;
        return false;
    }
};

ZozPropertyNameIndex::ZozPropertyNameIndex() = default;
ZozPropertyNameIndex::~ZozPropertyNameIndex() = default;

ZozPropertyNameIndex::ClassPart* ZozPropertyNameIndex::ClassPartOf(const ZozPropertyPage* below)
{
    for (ZozOwned<ClassPart>& part : mClassParts)
        if (part && part->mDepth > 0 && part->mPages[0] == below && part->Holds(below))
            return part.get();
    // A stale part of the same page is built again in place.
    ZozOwned<ClassPart>* slot = nullptr;
    for (ZozOwned<ClassPart>& part : mClassParts)
        if (part && part->mPages[0] == below)
            slot = &part;
    if (!slot) {
        slot = &mClassParts[mNextClassPart];
        mNextClassPart = (mNextClassPart + 1) % kClassParts;
    }
    if (!*slot)
        slot->reset(ZozNewOrNull<ClassPart>());
    if (!*slot || !(*slot)->Build(below))
        return nullptr;
    return slot->get();
}

ZozPropertyNameIndex::OwnPart* ZozPropertyNameIndex::OwnPartOf(const ZozPropertyPage* page, ClassPart* below)
{
    ZozOwned<OwnPart>* slot = nullptr;
    for (ZozOwned<OwnPart>& part : mOwnParts) {
        if (part && part->mPage == page) {
            if (part->Holds(page, below) || part->StillHolds(page, below))
                return part.get();
            slot = &part;
            break;
        }
    }
    if (!slot) {
        slot = &mOwnParts[mNextOwnPart];
        mNextOwnPart = (mNextOwnPart + 1) % kOwnParts;
    }
    if (!*slot)
        slot->reset(ZozNewOrNull<OwnPart>());
    if (!*slot)
        return nullptr;
    (*slot)->Build(page, below);
    return (*slot)->mUsable ? slot->get() : nullptr;
}

inline int ZozPropertyNameIndex::FindId(const ZozPropertyPage* page, const char* name, size_t length, uint32_t hash)
{
    const ZozPropertyPage* below = page->GetInstanceOf();
    // Parts are never freed and each page has at most one of each kind, so parts that still hold the page are
    // the ones the searches below would find.
    ClassPart* classPart = nullptr;
    const OwnPart* own = nullptr;
    for (const Recent& recent : mRecent) {
        if (recent.mPage != page)
            continue;
        const bool classHolds =
            below ? recent.mClass && recent.mClass->mPages[0] == below && recent.mClass->Holds(below) : !recent.mClass;
        if (classHolds && recent.mOwn->Holds(page, recent.mClass)) {
            classPart = recent.mClass;
            own = recent.mOwn;
        }
        break;
    }
    if (!own) {
        classPart = below ? ClassPartOf(below) : nullptr;
        if (below && !classPart)
            return -2;
        OwnPart* found = OwnPartOf(page, classPart);
        if (!found)
            return -2;
        own = found;
        Recent* slot = nullptr;
        for (Recent& recent : mRecent)
            if (recent.mPage == page)
                slot = &recent;
        if (!slot) {
            slot = &mRecent[mNextRecent];
            mNextRecent = (mNextRecent + 1) % kRecent;
        }
        *slot = Recent{page, classPart, found};
    }
    int ownId = -1;
    const int ownCount = (own->mHashBits & OwnPart::HashBit(hash)) != 0 ? own->mOwn.GetCount() : 0;
    for (int i = 0; i < ownCount; ++i) {
        const OwnPart::Own& entry = own->mOwn[i];
        if (entry.mHash != hash || !entry.mName || std::memcmp(SymbolText(entry.mName), name, length + 1) != 0)
            continue;
        // A description over one below: which of the two names the walk meets first is left to the walk.
        if (entry.mHides)
            return -2;
        if (entry.mTop && ownId == -1)
            ownId = entry.mId;
    }
    const int belowId = classPart ? classPart->First(name, length, hash) : -1;
    if (belowId != -1 && own->Hidden(belowId))
        return -2;
    if (ownId == -1)
        return belowId;
    return belowId != -1 && belowId < ownId ? belowId : ownId;
}

ZozPropertyNameIndex::Name ZozPropertyNameIndex::MakeName(const char* name)
{
    if (!name || !*name || std::strchr(name, '|'))
        return Name{name, 0, 0, false};
    const size_t length = std::strlen(name);
    return Name{name, length, ZozHashText(name, length), true};
}

ZozStringSymbol ZozPropertyNameIndex::SymbolOf(const Name& name)
{
    // The string map's entries live as long as the map; a new generation may mean another map.
    if (const uint64_t generation = ZozSharedStateGeneration(); generation != mSymbolGeneration) {
        for (Symbol& slot : mSymbols)
            slot = Symbol();
        mSymbolGeneration = generation;
    }
    // A longer name than a slot holds is interned each time.
    if (name.mLength >= sizeof mSymbols[0].mText)
        return ZozStringSymbol(name.mText);
    Symbol& slot = mSymbols[name.mHash % kSymbols];
    if (slot.mSymbol != ZozStringSymbol() && slot.mHash == name.mHash && slot.mLength == name.mLength &&
        std::memcmp(slot.mText, name.mText, name.mLength) == 0)
        return slot.mSymbol;
    slot.mSymbol = name.mText;
    slot.mHash = name.mHash;
    slot.mLength = uint32_t(name.mLength);
    std::memcpy(slot.mText, name.mText, name.mLength + 1);
    return slot.mSymbol;
}

ZozPropertyHandle ZozPropertyNameIndex::Find(const ZozPropertyHandle& root, const char* name)
{
    return Find(root, MakeName(name));
}

ZozPropertyHandle ZozPropertyNameIndex::Find(const ZozPropertyHandle& root, const Name& name)
{
    ZozPropertyPage* page = root.GetPage();
    // A path, an empty name, a page in a creation batch (whose name cache answers) and any property but a root
    // are searched as the page searches.
    if (page && root.GetId() == 0 && name.mPlain && page->GetCreateOrFindCount() == 0) {
        const int id = FindId(page, name.mText, name.mLength, name.mHash);
        if (id != -2)
            return ZozPropertyHandle(page, id);
    }
    return root.Find(name.mText, "|", true);
}

uint64_t ZozPropertyNameIndex::StampOf(const ZozPropertyHandle& root)
{
    return root.GetPage() ? root.GetPage()->GetShapeStamp() : 0;
}

void ZozPropertyNameIndex::NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp)
{
    NoteCreated(root, property, stamp, static_cast<const Name*>(nullptr));
}

void ZozPropertyNameIndex::NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp,
                                       const Name& name)
{
    NoteCreated(root, property, stamp, &name);
}

void ZozPropertyNameIndex::NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp,
                                       const Name& name, const ZozPropertyEntry* entry)
{
    NoteCreated(root, property, stamp, &name, entry);
}

void ZozPropertyNameIndex::NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp,
                                       const Name* name, const ZozPropertyEntry* made)
{
    ZozPropertyPage* page = root.GetPage();
    if (!page || property.GetPage() != page)
        return;
    for (ZozOwned<OwnPart>& part : mOwnParts) {
        if (!part || part->mPage != page || !part->mUsable || part->mStamp != stamp)
            continue;
        const ZozPropertyEntry* entry = made ? made : page->GetOwnEntry(property.GetId());
        const int last = part->mOwn.GetCount() - 1;
        // A new id is above every id the family has given out, so no page below holds it.
        if (!entry || !entry->mInfo || (last >= 0 && part->mOwn[last].mId >= property.GetId()) ||
            !part->Add(property.GetId(), *entry, false, name)) {
            part->mUsable = false;
            return;
        }
        part->mStamp = page->GetShapeStamp();
        return;
    }
}

void ZozPropertyNameIndex::NoteWritten(const ZozPropertyHandle& root, int id, uint64_t stamp)
{
    ZozPropertyPage* page = root.GetPage();
    if (!page || root.GetId() != 0 || page->GetShapeStamp() == stamp)
        return;
    for (ZozOwned<OwnPart>& part : mOwnParts) {
        if (!part || part->mPage != page || !part->mUsable || part->mStamp != stamp)
            continue;
        const ZozPropertyEntry* entry = page->GetOwnEntry(id);
        if (entry && entry->mInfo)
            return;
        for (int i = 0; i < part->mOwn.GetCount(); ++i)
            if (part->mOwn[i].mId == id)
                return;
        part->mStamp = page->GetShapeStamp();
        return;
    }
}

} // namespace zudavi
