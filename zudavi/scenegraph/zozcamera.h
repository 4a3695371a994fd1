#pragma once
// A camera node attribute.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozCamera : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozCamera, ZozNodeAttribute)

protected:
    ZozCamera(ZozManager& manager, const char* name);
    ~ZozCamera() override;
};

} // namespace zudavi
