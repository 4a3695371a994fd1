#pragma once
// A bind pose or a rest pose: a list of nodes, each with a matrix.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozPose : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozPose, ZozObject)

protected:
    ZozPose(ZozManager& manager, const char* name);
    ~ZozPose() override;
};

} // namespace zudavi
