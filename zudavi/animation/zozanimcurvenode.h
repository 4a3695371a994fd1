#pragma once
// The channels of an animated property, each connected to its animation curves.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozAnimCurveNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozAnimCurveNode, ZozObject)

protected:
    ZozAnimCurveNode(ZozManager& manager, const char* name);
    ~ZozAnimCurveNode() override;
};

} // namespace zudavi
