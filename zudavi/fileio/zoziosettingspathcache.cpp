#include "zudavi/fileio/zoziosettingspathcache.h"

#include <cstring>

#include "zudavi/base/zozhash.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

uint32_t ZozIOSettingsPathCache::Hash(int parentId, const char* path, size_t length)
{
    return ZozHashText(path, length, uint32_t(parentId));
}

bool ZozIOSettingsPathCache::Current(const ZozPropertyPage& page)
{
    // A search made while a creation batch is open may answer from the batch's names, which outlive a change of
    // shape: such answers are neither given nor kept.
    if (page.GetCreateOrFindCount() != 0)
        return false;
    const uint64_t stamp = page.GetChainStamp();
    if (mPage == &page && mStamp == stamp)
        return true;
    for (Slot& slot : mSlots)
        slot.mUsed = false;
    mPage = &page;
    mStamp = stamp;
    return true;
}

int ZozIOSettingsPathCache::Find(const ZozPropertyPage& page, int parentId, const char* path)
{
    if (!path || !Current(page))
        return -2;
    const size_t length = std::strlen(path);
    const uint32_t hash = Hash(parentId, path, length);
    const Slot& slot = mSlots[hash % kSlots];
    if (!slot.mUsed || slot.mHash != hash || slot.mParentId != parentId || size_t(slot.mPath.GetLen()) != length ||
        std::memcmp(slot.mPath.Buffer(), path, length) != 0)
        return -2;
    return slot.mId;
}

void ZozIOSettingsPathCache::Keep(const ZozPropertyPage& page, int parentId, const char* path, int id)
{
    if (!path || !Current(page))
        return;
    const size_t length = std::strlen(path);
    const uint32_t hash = Hash(parentId, path, length);
    Slot& slot = mSlots[hash % kSlots];
    slot.mUsed = false;
    slot.mPath = path;
    slot.mHash = hash;
    slot.mParentId = parentId;
    slot.mId = id;
    slot.mUsed = true;
}

} // namespace zudavi
