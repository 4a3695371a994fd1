#include "zudavi/geometry/zozlayeredtexture.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLayeredTexture)

ZozLayeredTexture::ZozLayeredTexture(ZozManager& manager, const char* name) : ZozTexture(manager, name) {}

ZozLayeredTexture::~ZozLayeredTexture() = default;

} // namespace zudavi
