#pragma once
// The far ends of a run of connections, read one hop at a time.
//
// Each far end is a chain of dependent misses (the peer's point, its property record, the record's page, the
// object). A long list is read in runs: every link's point first, then every record, then every page, so the
// misses of one hop overlap instead of following each other.

#include <cstdint>

namespace zudavi {

class ZozConnectionArray;
class ZozClassIdInfo;
class ZozObject;

// Links taken together by the run readers.
constexpr int kZozLinkRun = 32;

// What a link's far end is.
enum class ZozLinkEnd : int8_t {
    // A point that belongs to no property.
    eNoProperty,
    // A property that is not an object's root property.
    eProperty,
    // An object's root property (its object may still be unknown).
    eObjectRoot
};

// For the count (at most kZozLinkRun) links from first: owners[j] is the object whose root property the far end
// is, null for any other end, as ZozPropertyConnect::FromConnectionPoint and the page's owner pointer give it;
// ends[j], when ends is given, what the far end is.
void ZozReadLinkOwners(const ZozConnectionArray& links, int first, int count, ZozObject** owners,
                       ZozLinkEnd* ends = nullptr);

// For the same links: classes[j] is the runtime class of owners[j] (null without an owner) and ends[j] what the
// far end is. A long list keeps these from one whole scan to the next, so the scans of a loaded scene's members
// after the first read the list alone, while neither the list nor any far end has changed. True when the far ends
// were reached this time, and then owners, when given, holds them as ZozReadLinkOwners gives them; untouched
// otherwise.
bool ZozReadLinkClasses(const ZozConnectionArray& links, int first, int count, ZozClassIdInfo** classes,
                        ZozLinkEnd* ends, ZozObject** owners = nullptr);

// Told whenever a link's far end may come to answer otherwise: a page's owner or an object's class is set. What
// the lists kept of their far ends is then read afresh.
void ZozLinkEndsChanged();

} // namespace zudavi
