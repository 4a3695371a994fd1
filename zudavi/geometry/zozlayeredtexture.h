#pragma once
// A texture that blends the textures connected to it, each with a blend mode and an alpha.

#include "zudavi/geometry/zoztexture.h"

namespace zudavi {

class ZozLayeredTexture : public ZozTexture
{
    ZOZOBJECT_DECLARE(ZozLayeredTexture, ZozTexture)

protected:
    ZozLayeredTexture(ZozManager& manager, const char* name);
    ~ZozLayeredTexture() override;
};

} // namespace zudavi
