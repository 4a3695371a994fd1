#pragma once
// The body of a "GeometryWeightedMap" record as the generations that keep one record per object store it: the
// two element counts and one "IndexMapping" record per related source element.

namespace zudavi {

class ZozIO;
class ZozGeometryWeightedMap;

// Into the map's own copy of a mapping. False without "DestinationCount", for counts of 0 or less and for counts
// the file cannot hold.
bool ZozReadWeightedMapRecords(ZozIO& io, ZozGeometryWeightedMap& map);

} // namespace zudavi
