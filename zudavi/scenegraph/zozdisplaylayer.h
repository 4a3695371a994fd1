#pragma once
// An exclusive collection of scene objects with a display colour and show, freeze and LOD-box switches: an
// object belongs to one display layer at most.

#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/scenegraph/zozcollectionexclusive.h"

namespace zudavi {

class ZozDisplayLayer : public ZozCollectionExclusive
{
    ZOZOBJECT_DECLARE(ZozDisplayLayer, ZozCollectionExclusive)

public:
    // (0.8, 0.8, 0.8).
    static const ZozDouble3 sColorDefault;

    ZozPropertyT<ZozDouble3> Color;
    ZozPropertyT<bool> Show;
    ZozPropertyT<bool> Freeze;
    ZozPropertyT<bool> LODBox;

    void ConstructProperties(bool forceSet) override;

protected:
    ZozDisplayLayer(ZozManager& manager, const char* name);
    ~ZozDisplayLayer() override;
};

} // namespace zudavi
