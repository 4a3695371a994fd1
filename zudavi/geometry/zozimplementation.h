#pragma once
// How a shading object is realised in a shading language for a rendering interface.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozImplementation : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozImplementation, ZozObject)

protected:
    ZozImplementation(ZozManager& manager, const char* name);
    ~ZozImplementation() override;
};

} // namespace zudavi
