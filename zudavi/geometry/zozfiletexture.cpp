#include "zudavi/geometry/zozfiletexture.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozFileTexture)

ZozFileTexture::ZozFileTexture(ZozManager& manager, const char* name) : ZozTexture(manager, name) {}

ZozFileTexture::~ZozFileTexture() = default;

} // namespace zudavi
