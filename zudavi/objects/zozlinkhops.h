#pragma once
// The far ends of a run of connections, read one hop at a time.
//
// Each far end is a chain of dependent misses (the peer's point, its property record, the record's page, the
// object). A long list is read in runs: every link's point first, then every record, then every page, so the
// misses of one hop overlap instead of following each other.

#include <cstdint>

namespace zudavi {

class ZozConnectionArray;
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

} // namespace zudavi
