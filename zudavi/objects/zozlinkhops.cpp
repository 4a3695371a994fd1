#include "zudavi/objects/zozlinkhops.h"

#include <atomic>
#include <cassert>

#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

namespace {

// Managers may live in several threads: a change in one only makes the others read their far ends again.
std::atomic<uint64_t> gsLinkEndStamp{1};

} // namespace

void ZozLinkEndsChanged()
{
    gsLinkEndStamp.fetch_add(1, std::memory_order_relaxed);
}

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

bool ZozReadLinkClasses(const ZozConnectionArray& links, int first, int count, ZozClassIdInfo** classes,
                        ZozLinkEnd* ends, ZozObject** owners)
{
    assert(count <= kZozLinkRun);
    // A class record is aligned to more than 4 bytes: the end's kind rides in its low bits.
    static_assert(alignof(ZozClassIdInfo) >= 4, "two low bits free");
    // A list of one run is read once or twice: keeping its ends would not pay.
    const bool keeps = links.GetCount() > kZozLinkRun;
    const uint64_t stamp = gsLinkEndStamp.load(std::memory_order_relaxed);
    uintptr_t words[kZozLinkRun];
    const bool fresh = !keeps || !links.KnownEnds(first, count, stamp, words);
    if (fresh) {
        ZozObject* reached[kZozLinkRun];
        ZozObject** found = owners ? owners : reached;
        ZozLinkEnd kinds[kZozLinkRun];
        ZozReadLinkOwners(links, first, count, found, kinds);
        for (int j = 0; j < count; ++j) {
            ZozClassIdInfo* info = found[j] ? found[j]->GetRuntimeClassId().GetClassIdInfo() : nullptr;
            words[j] = reinterpret_cast<uintptr_t>(info) | uintptr_t(uint8_t(kinds[j]));
        }
        if (keeps)
            links.KeepEnds(first, count, stamp, words);
    }
    for (int j = 0; j < count; ++j) {
        classes[j] = reinterpret_cast<ZozClassIdInfo*>(words[j] & ~uintptr_t(3));
        ends[j] = ZozLinkEnd(int8_t(words[j] & 3));
    }
    return fresh;
}

} // namespace zudavi
