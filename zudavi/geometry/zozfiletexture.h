#pragma once
// A texture read from an image file.

#include "zudavi/geometry/zoztexture.h"

namespace zudavi {

class ZozFileTexture : public ZozTexture
{
    ZOZOBJECT_DECLARE(ZozFileTexture, ZozTexture)

protected:
    ZozFileTexture(ZozManager& manager, const char* name);
    ~ZozFileTexture() override;
};

} // namespace zudavi
