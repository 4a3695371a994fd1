#pragma once
// An animation layer: a collection of curve nodes blended with the other layers of a stack.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozAnimLayer : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozAnimLayer, ZozCollection)

protected:
    ZozAnimLayer(ZozManager& manager, const char* name);
    ~ZozAnimLayer() override;
};

} // namespace zudavi
