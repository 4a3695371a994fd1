#include "zudavi/geometry/zozproceduraltexture.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProceduralTexture)

ZozProceduralTexture::ZozProceduralTexture(ZozManager& manager, const char* name) : ZozTexture(manager, name) {}

ZozProceduralTexture::~ZozProceduralTexture() = default;

} // namespace zudavi
