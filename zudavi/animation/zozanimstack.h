#pragma once
// An animation stack (a take): a collection of animation layers.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozAnimStack : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozAnimStack, ZozCollection)

protected:
    ZozAnimStack(ZozManager& manager, const char* name);
    ~ZozAnimStack() override;
};

} // namespace zudavi
