#pragma once
// The body of a geometry weighted map's record, alike in the ZOZ 6 and ZOZ 7 writers.

namespace zudavi {

class ZozGeometryWeightedMap;
class ZozIO;

// "Version", the source and destination counts, then one "IndexMapping" per source with relations, in
// ascending source order: the source, the relation count, and each destination index with its weight.
void ZozWriteWeightedMapFields(ZozIO& io, ZozGeometryWeightedMap& map);

} // namespace zudavi
