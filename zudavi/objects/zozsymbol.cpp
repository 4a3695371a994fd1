#include "zudavi/objects/zozsymbol.h"

namespace zudavi {

ZozStringSymbolMap* gStringSymbolMap = nullptr;
ZozSymbolTable gSymbolTable;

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
    // An existing equal key keeps its entry.
    mEntry = gStringSymbolMap->Insert(ZozString(text), 1).mFirst;
}

void ZozStringSymbol::AllocateGlobalStringSymbolMap()
{
    if (!gStringSymbolMap)
        gStringSymbolMap = ZozNew<ZozStringSymbolMap>();
}

void ZozStringSymbol::FreeGlobalStringSymbolMap()
{
    ZozDelete(gStringSymbolMap);
    gStringSymbolMap = nullptr;
}

uint32_t ZozSymbolTable::AddSymbol(const char* text, const char* category)
{
    auto inserted = mMap.Insert(ZozPair<ZozString, ZozString>(ZozString(text), ZozString(category)), mNextId);
    if (inserted.mSecond)
        ++mNextId;
    return inserted.mFirst->GetValue();
}

} // namespace zudavi
