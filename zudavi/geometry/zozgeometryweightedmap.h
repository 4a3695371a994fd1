#pragma once
// A weighted mapping that links a source geometry (its first ZozGeometry source) to a destination geometry (its
// first ZozGeometry destination). The map owns its mapping and always keeps a copy of what it is given.

#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozGeometry;

class ZozGeometryWeightedMap : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozGeometryWeightedMap, ZozObject)

public:
    // Null leaves the map without mapping.
    void SetValues(const ZozWeightedMapping* mapping);
    ZozWeightedMapping* GetValues() const { return mValues.get(); }
    ZozGeometry* GetSourceGeometry() const;
    ZozGeometry* GetDestinationGeometry() const;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozGeometryWeightedMap(ZozManager& manager, const char* name);
    ~ZozGeometryWeightedMap() override;

private:
    ZozOwned<ZozWeightedMapping> mValues;
};

} // namespace zudavi
