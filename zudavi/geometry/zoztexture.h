#pragma once
// The base of textures: use, mapping, wrap, blend and UV transform.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozTexture : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozTexture, ZozObject)

protected:
    ZozTexture(ZozManager& manager, const char* name);
    ~ZozTexture() override;
};

} // namespace zudavi
