#pragma once
// A skeleton node attribute: root, limb, limb node or effector.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozSkeleton : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozSkeleton, ZozNodeAttribute)

protected:
    ZozSkeleton(ZozManager& manager, const char* name);
    ~ZozSkeleton() override;
};

} // namespace zudavi
