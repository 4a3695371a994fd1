#include "zudavi/geometry/zoztexture.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozTexture)

ZozTexture::ZozTexture(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozTexture::~ZozTexture() = default;

} // namespace zudavi
