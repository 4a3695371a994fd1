#pragma once
// A light node attribute.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozLight : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLight, ZozNodeAttribute)

protected:
    ZozLight(ZozManager& manager, const char* name);
    ~ZozLight() override;
};

} // namespace zudavi
