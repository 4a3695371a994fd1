// The body of a "GeometryWeightedMap" record of a ZOZ 7 read.

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozweightedmaprecords.h"

namespace zudavi {

bool ZozReaderZoz7_Impl::ReadGeometryWeightedMap(ZozGeometryWeightedMap& map)
{
    return ZozReadWeightedMapRecords(*mIO, map);
}

} // namespace zudavi
