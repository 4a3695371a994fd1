/*
 * Keeps a live-object count on each class record and decides whether those counts can be believed.
 * Creation and destruction add along the parent chain, so a query reads one number. Distrust from
 * a changed chain is permanent, while distrust from foreign pages ends when their count returns to
 * 0.
 */
#include "zudavi/objects/zozclasslivecount.h"

#include <atomic>

#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozclassidinfo.h"

namespace zudavi {

namespace {

std::atomic<bool> gsLiveCountsTrusted{true};
std::atomic<int64_t> gsForeignPageOwners{0};

bool Trusted()
{
    return gsLiveCountsTrusted.load(std::memory_order_relaxed) &&
           gsForeignPageOwners.load(std::memory_order_relaxed) == 0;
}

} // namespace

void ZozClassLiveAdd(ZozClassIdInfo* info, int delta)
{
    // With C under B, +1 raises both; were C moved under D before the -1, D would reach -1 and B
    // stay at 1.
    for (; info; info = info->mParent)
        info->mLiveInTree.fetch_add(delta, std::memory_order_relaxed);
}

int ZozClassLiveCount(const ZozClassId& classId)
{
    const ZozClassIdInfo* info = classId.GetClassIdInfo();
    if (!info)
        return 0;
    if (!Trusted())
        return -1;
    return info->mLiveInTree.load(std::memory_order_relaxed);
}

bool ZozClassHasNoLiveObject(const ZozClassIdInfo* info)
{
    return info && info->mLiveInTree.load(std::memory_order_relaxed) == 0 && Trusted();
}

void ZozForeignPageOwnerAdd(int delta)
{
    gsForeignPageOwners.fetch_add(delta, std::memory_order_relaxed);
}

void ZozClassLiveChainChanging(const ZozClassIdInfo* info)
{
    if (info && info->mLiveInTree.load(std::memory_order_relaxed) != 0)
        gsLiveCountsTrusted.store(false, std::memory_order_relaxed);
}

} // namespace zudavi
