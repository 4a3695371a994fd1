#include "zudavi/objects/zozlinkhops.h"

#include <cassert>

#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

void ZozReadLinkOwners(const ZozConnectionArray& links, int first, int count, ZozObject** owners, ZozLinkEnd* ends)
{
    assert(count <= kZozLinkRun);
    const ZozPropertyConnect* records[kZozLinkRun];
    for (int j = 0; j < count; ++j) {
        const ZozConnectionPoint* end = links[first + j].mPoint;
        records[j] = end ? static_cast<const ZozPropertyConnect*>(end->GetData()) : nullptr;
    }
    const ZozPropertyPage* pages[kZozLinkRun];
    for (int j = 0; j < count; ++j) {
        const ZozPropertyConnect* record = records[j];
        pages[j] = record && record->mId == 0 ? record->mPage : nullptr;
    }
    if (ends)
        for (int j = 0; j < count; ++j)
            ends[j] =
                pages[j] ? ZozLinkEnd::eObjectRoot : (records[j] ? ZozLinkEnd::eProperty : ZozLinkEnd::eNoProperty);
    // A page's owner pointer is always an object's.
    for (int j = 0; j < count; ++j)
        owners[j] = pages[j] ? static_cast<ZozObject*>(pages[j]->GetDataPtr()) : nullptr;
}

} // namespace zudavi
