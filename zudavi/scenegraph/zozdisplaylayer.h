#pragma once
// An exclusive collection of scene objects with a display colour and show, freeze and LOD-box switches.

#include "zudavi/scenegraph/zozcollectionexclusive.h"

namespace zudavi {

class ZozDisplayLayer : public ZozCollectionExclusive
{
    ZOZOBJECT_DECLARE(ZozDisplayLayer, ZozCollectionExclusive)

protected:
    ZozDisplayLayer(ZozManager& manager, const char* name);
    ~ZozDisplayLayer() override;
};

} // namespace zudavi
