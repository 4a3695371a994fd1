#include "zudavi/objects/zozsymbol.h"

#include <cstring>

#include "zudavi/base/zozhash.h"
#include "zudavi/objects/zozsharedstate.h"

namespace zudavi {

ZozStringSymbolMap* gStringSymbolMap = nullptr;
ZozSymbolTable gSymbolTable;

namespace {

// The entries of texts interned lately, by a hash of the text. The same few texts are interned again and again
// (the names of every object's properties, empty labels), and the map's own search copies the text and
// compares it at every level. A slot answers only when its entry holds the very text; entries stay for the
// map's whole life, and the slots are emptied with it.
// The slots are per thread, so a hit touches nothing shared; the map itself is searched and grown under the
// shared-state lock. Emptying the slots moves the shared generation on, which empties every other thread's at
// its next look.
constexpr uint32_t kInternSlots = 512;
struct InternSlots
{
    const ZozStringSymbolMap::RecordType* mSlots[kInternSlots];
    uint64_t mGeneration;
};
thread_local InternSlots gInternSlots;

const ZozStringSymbolMap::RecordType*& InternSlot(const char* text)
{
    if (const uint64_t generation = ZozSharedStateGeneration(); generation != gInternSlots.mGeneration) {
        for (const ZozStringSymbolMap::RecordType*& slot : gInternSlots.mSlots)
            slot = nullptr;
        gInternSlots.mGeneration = generation;
    }
    return gInternSlots.mSlots[ZozHashText(text, std::strlen(text)) % kInternSlots];
}

void EmptyInternSlots()
{
    ZozBumpSharedStateGeneration();
}

} // namespace

ZozStringSymbol::ZozStringSymbol(const char* text)
{
    if (gStringSymbolMap)
        Intern(text);
}

ZozStringSymbol& ZozStringSymbol::operator=(const char* text)
{
    if (!text || !gStringSymbolMap) {
        mEntry = nullptr;
        return *this;
    }
    Intern(text);
    return *this;
}

void ZozStringSymbol::Intern(const char* text)
{
    if (!text) {
        // Interned as the empty text.
        ZozSharedStateLock shared(ZozSharedStateMutex());
        mEntry = gStringSymbolMap->Insert(ZozString(text), 1).mFirst;
        return;
    }
    const ZozStringSymbolMap::RecordType*& slot = InternSlot(text);
    if (slot && std::strcmp(slot->GetKey().Buffer(), text) == 0) {
        mEntry = slot;
        return;
    }
    // An existing equal key keeps its entry.
    ZozSharedStateLock shared(ZozSharedStateMutex());
    mEntry = gStringSymbolMap->Insert(ZozString(text), 1).mFirst;
    slot = mEntry;
}

void ZozStringSymbol::AllocateGlobalStringSymbolMap()
{
    if (!gStringSymbolMap) {
        EmptyInternSlots();
        gStringSymbolMap = ZozNew<ZozStringSymbolMap>();
    }
}

void ZozStringSymbol::FreeGlobalStringSymbolMap()
{
    EmptyInternSlots();
    ZozDelete(gStringSymbolMap);
    gStringSymbolMap = nullptr;
}

namespace {

// Never destroyed with the statics: what it holds is reachable until the process is gone.
ZozStringSymbolMap* gShelvedStringSymbolMap = nullptr;

} // namespace

void ZozStringSymbol::ShelveGlobalStringSymbolMap()
{
    if (!gStringSymbolMap)
        return;
    FreeShelvedStringSymbolMap();
    EmptyInternSlots();
    gShelvedStringSymbolMap = gStringSymbolMap;
    gStringSymbolMap = nullptr;
}

bool ZozStringSymbol::ReviveGlobalStringSymbolMap()
{
    if (gStringSymbolMap || !gShelvedStringSymbolMap)
        return false;
    EmptyInternSlots();
    gStringSymbolMap = gShelvedStringSymbolMap;
    gShelvedStringSymbolMap = nullptr;
    return true;
}

void ZozStringSymbol::FreeShelvedStringSymbolMap()
{
    ZozDelete(gShelvedStringSymbolMap);
    gShelvedStringSymbolMap = nullptr;
}

bool ZozStringSymbol::HasShelvedStringSymbolMap()
{
    return gShelvedStringSymbolMap != nullptr;
}

int ZozStringSymbol::GetGlobalStringSymbolCount()
{
    return gStringSymbolMap ? gStringSymbolMap->GetSize() : 0;
}

uint32_t ZozSymbolTable::AddSymbol(const char* text, const char* category)
{
    auto inserted = mMap.Insert(ZozPair<ZozString, ZozString>(ZozString(text), ZozString(category)), mNextId);
    if (inserted.mSecond)
        ++mNextId;
    return inserted.mFirst->GetValue();
}

} // namespace zudavi
