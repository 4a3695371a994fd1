#pragma once
// Interned values. A ZozStringSymbol is one pointer to an entry of the process-wide string map, so equal
// texts share one copy and compare by entry. A ZozSymbol is the small integer id of a (text, category) pair
// in the process-wide symbol table.

#include <cstdint>

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

typedef ZozMap<ZozString, int, ZozStringCompare> ZozStringSymbolMap;

// Null until the first manager allocates it. Each entry's value is 1 for good: entries carry no reference
// count and are never removed one by one.
extern ZozStringSymbolMap* gStringSymbolMap;

class ZozStringSymbol
{
public:
    ZozStringSymbol() = default;
    // Null while the global map does not exist. Explicit, so symbol == "text" cannot mean two things.
    explicit ZozStringSymbol(const char* text);
    ZozStringSymbol(const ZozStringSymbol& other) = default;
    ~ZozStringSymbol() { mEntry = nullptr; }

    ZozStringSymbol& operator=(const ZozStringSymbol& other) = default;
    // A null text, or a missing map, makes the symbol null.
    ZozStringSymbol& operator=(const char* text);

    // The interned text; null for a null symbol.
    const char* GetText() const { return mEntry ? mEntry->GetKey().Buffer() : nullptr; }
    operator const char*() const { return GetText(); }

    // Same entry, so same text, without touching the characters.
    bool operator==(const ZozStringSymbol& other) const { return mEntry == other.mEntry; }
    bool operator!=(const ZozStringSymbol& other) const { return mEntry != other.mEntry; }

    static void AllocateGlobalStringSymbolMap();
    static void FreeGlobalStringSymbolMap();
    // The process keeps what its managers built between them (class templates and data types hold symbols):
    // the last manager shelves the map instead of freeing it, which leaves no live map, as freeing would; the
    // next first manager takes it back, but only while no other map has been made meanwhile (false then, and
    // the shelf stays). Entries of a shelved map stay where they are.
    static void ShelveGlobalStringSymbolMap();
    static bool ReviveGlobalStringSymbolMap();
    static void FreeShelvedStringSymbolMap();
    static bool HasShelvedStringSymbolMap();
    // Entries of the live map, or 0.
    static int GetGlobalStringSymbolCount();

private:
    void Intern(const char* text);

    const ZozStringSymbolMap::RecordType* mEntry = nullptr;
};

// Category first, then text.
struct ZozStringPairCompare
{
    int operator()(const ZozPair<ZozString, ZozString>& a, const ZozPair<ZozString, ZozString>& b) const
    {
        int order = a.mSecond.Compare(b.mSecond);
        return order != 0 ? order : a.mFirst.Compare(b.mFirst);
    }
};

class ZozSymbolTable
{
public:
    ZozSymbolTable() = default;
    ZozSymbolTable(const ZozSymbolTable&) = delete;
    ZozSymbolTable& operator=(const ZozSymbolTable&) = delete;

    // The id of the pair; a new pair takes the next id, counting from 1.
    uint32_t AddSymbol(const char* text, const char* category);

private:
    ZozMap<ZozPair<ZozString, ZozString>, uint32_t, ZozStringPairCompare> mMap;
    uint32_t mNextId = 1;
};

// Lives for the whole process.
extern ZozSymbolTable gSymbolTable;

class ZozSymbol
{
public:
    ZozSymbol(const char* text, const char* category) : mId(gSymbolTable.AddSymbol(text, category)) {}

    uint32_t GetID() const { return mId; }
    bool operator==(const ZozSymbol& other) const { return mId == other.mId; }
    bool operator!=(const ZozSymbol& other) const { return mId != other.mId; }

private:
    uint32_t mId;
};

} // namespace zudavi
