#pragma once
// Live objects per class, descendants included, counted by each object's runtime class from the start of its
// construction to the end of its destruction. A class query over a class that has no live object admits no peer
// anywhere, so a filtered count or fetch answers at once instead of reading a member list or building a view of
// it. Two managers may make objects in two threads at once, and the class records are shared: the counts are
// atomic.

#include <cstdint>

namespace zudavi {

class ZozClassId;
class ZozClassIdInfo;

// Adds delta to the record and to each ancestor of it; nothing for a null record.
void ZozClassLiveAdd(ZozClassIdInfo* info, int delta);
// Live objects whose runtime class is the class or derives from it; -1 once the counts no longer follow the
// class chains (see ZozClassLiveChainChanging), and 0 for an invalid id.
int ZozClassLiveCount(const ZozClassId& classId);
// True only while the counts are trusted and the class has no live object. Counts are trusted while no page of a
// foreign owner lives and no class chain changed under live objects.
bool ZozClassHasNoLiveObject(const ZozClassIdInfo* info);
// A page of an owner other than an object's own construction was named (1) or let go (-1); no count is trusted
// while one lives.
void ZozForeignPageOwnerAdd(int delta);
// The parent link of info is about to change. Objects counted under it would later be taken off ancestors
// they were never added to, so from then on no count is trusted; a record without live objects changes
// nothing.
void ZozClassLiveChainChanging(const ZozClassIdInfo* info);

} // namespace zudavi
