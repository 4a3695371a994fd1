#pragma once
// A texture that carries an opaque blob of bytes.

#include "zudavi/geometry/zoztexture.h"

namespace zudavi {

class ZozProceduralTexture : public ZozTexture
{
    ZOZOBJECT_DECLARE(ZozProceduralTexture, ZozTexture)

protected:
    ZozProceduralTexture(ZozManager& manager, const char* name);
    ~ZozProceduralTexture() override;
};

} // namespace zudavi
