/*
 * Gives each event name a process-wide id by looking it up in a static map and adding it when
 * absent, so the first two distinct names get 2 and 3.
 */
#include "zudavi/objects/zozevent.h"

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

int ZozEventBase::GetStaticTypeId(const char* name)
{
    // Built on first use, destroyed at exit.
    static ZozMap<ZozString, int, ZozStringCompare> smTypeMap;
    static int smNextSymbolID = 2;

    ZozString key(name);
    if (const auto* record = smTypeMap.Find(key))
        return record->GetValue();
    smTypeMap.Insert(key, smNextSymbolID);
    return smNextSymbolID++;
}

} // namespace zudavi
