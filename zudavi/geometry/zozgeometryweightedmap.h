#pragma once
// A weighted mapping that links a source geometry to a destination geometry.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozGeometryWeightedMap : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozGeometryWeightedMap, ZozObject)

protected:
    ZozGeometryWeightedMap(ZozManager& manager, const char* name);
    ~ZozGeometryWeightedMap() override;
};

} // namespace zudavi
