#pragma once
// A node attribute for markers and effectors of motion-capture and rigging scenes.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozMarker : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozMarker, ZozNodeAttribute)

protected:
    ZozMarker(ZozManager& manager, const char* name);
    ~ZozMarker() override;
};

} // namespace zudavi
