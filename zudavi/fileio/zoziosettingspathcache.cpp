#include "zudavi/fileio/zoziosettingspathcache.h"

#include <cstring>

#include "zudavi/base/zozhash.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozsharedstate.h"

namespace zudavi {

namespace {

// The answers found in the copies of one kept catalogue, for every manager of the process: read and written
// under the process-wide lock, once per path and manager (a search it saves walks the tree name by name, and a
// manager's first one builds the page's name index).
struct SharedAnswers
{
    static constexpr int kSlots = 256;
    // A path is kept in the first free slot of the few from its hash on, so paths of one hash slot do not push
    // each other out at every manager.
    static constexpr int kProbes = 4;
    using Slot = ZozIOSettingsPathCache::Slot;
    uint64_t mGeneration = 0;
    Slot mSlots[kSlots];

    Slot& At(uint32_t hash, int probe) { return mSlots[(hash + uint32_t(probe)) % kSlots]; }
};

// Never destroyed with the statics, like the catalogue whose answers it keeps.
SharedAnswers& Shared()
{
    static SharedAnswers* sShared = new SharedAnswers;
    return *sShared;
}

} // namespace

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
    for (Again& again : mAgain)
        again.mUsed = false;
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
    return slot.Holds(hash, parentId, path, length) ? slot.mId : -2;
}

void ZozIOSettingsPathCache::Keep(const ZozPropertyPage& page, int parentId, const char* path, int id)
{
    if (!path || !Current(page))
        return;
    const size_t length = std::strlen(path);
    const uint32_t hash = Hash(parentId, path, length);
    mSlots[hash % kSlots].Fill(hash, parentId, path, id);
}

int ZozIOSettingsPathCache::FindAgain(const ZozPropertyPage& page, int parentId, const char* path) const
{
    // Current's test, without forgetting: a miss goes on to Find, which does.
    if (!path || mPage != &page || page.GetCreateOrFindCount() != 0 || page.GetChainStamp() != mStamp)
        return -2;
    for (const Again& again : mAgain) {
        if (again.mUsed && again.mCaller == path && again.mParentId == parentId &&
            std::strcmp(path, again.mPath.Buffer()) == 0)
            return again.mId;
    }
    return -2;
}

void ZozIOSettingsPathCache::KeepAgain(const ZozPropertyPage& page, int parentId, const char* path, int id)
{
    if (!path || !Current(page))
        return;
    bool seen = false;
    for (const char*& caller : mSeen) {
        if (caller == path) {
            caller = nullptr;
            seen = true;
            break;
        }
    }
    if (!seen) {
        mSeen[mNextSeen] = path;
        mNextSeen = (mNextSeen + 1) % kAgain;
        return;
    }
    Again& again = mAgain[mNextAgain];
    mNextAgain = (mNextAgain + 1) % kAgain;
    again.mUsed = false;
    again.mPath = path;
    // A copy that could not be made does not stand for the text.
    if (std::strcmp(again.mPath.Buffer(), path) != 0)
        return;
    again.mCaller = path;
    again.mParentId = parentId;
    again.mId = id;
    again.mUsed = true;
}

bool ZozIOSettingsPathCache::SharesWith(const ZozPropertyPage& page) const
{
    return mSharedGeneration != 0 && mSharedPage == &page && page.GetCreateOrFindCount() == 0 &&
           page.GetChainStamp() == mSharedStamp;
}

void ZozIOSettingsPathCache::AdoptShared(const ZozPropertyPage& page, uint64_t generation)
{
    const ZozPropertyPage* below = page.GetInstanceOf();
    const bool alone = below && !below->GetInstanceOf() && below->GetPropertyEntryCount() == 1;
    mSharedGeneration = alone ? generation : 0;
    mSharedPage = &page;
    mSharedStamp = page.GetChainStamp();
}

int ZozIOSettingsPathCache::FindShared(const ZozPropertyPage& page, int parentId, const char* path) const
{
    if (!path || !SharesWith(page))
        return -2;
    const size_t length = std::strlen(path);
    const uint32_t hash = Hash(parentId, path, length);
    ZozSharedStateLock shared(ZozSharedStateMutex());
    SharedAnswers& answers = Shared();
    if (answers.mGeneration != mSharedGeneration)
        return -2;
    for (int probe = 0; probe < SharedAnswers::kProbes; ++probe) {
        const SharedAnswers::Slot& slot = answers.At(hash, probe);
        if (slot.Holds(hash, parentId, path, length))
            return slot.mId;
    }
    return -2;
}

void ZozIOSettingsPathCache::KeepShared(const ZozPropertyPage& page, int parentId, const char* path, int id) const
{
    if (!path || !SharesWith(page))
        return;
    const size_t length = std::strlen(path);
    const uint32_t hash = Hash(parentId, path, length);
    ZozSharedStateLock shared(ZozSharedStateMutex());
    SharedAnswers& answers = Shared();
    if (answers.mGeneration != mSharedGeneration) {
        // Answers of an older catalogue: none of them holds for this one.
        for (SharedAnswers::Slot& slot : answers.mSlots)
            slot.mUsed = false;
        answers.mGeneration = mSharedGeneration;
    }
    SharedAnswers::Slot* target = &answers.At(hash, 0);
    for (int probe = 0; probe < SharedAnswers::kProbes; ++probe) {
        SharedAnswers::Slot& slot = answers.At(hash, probe);
        if (!slot.mUsed || slot.Holds(hash, parentId, path, length)) {
            target = &slot;
            break;
        }
    }
    target->Fill(hash, parentId, path, id);
}

} // namespace zudavi
