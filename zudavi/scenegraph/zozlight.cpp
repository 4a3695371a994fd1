#include "zudavi/scenegraph/zozlight.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLight)

ZozLight::ZozLight(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLight::~ZozLight() = default;

} // namespace zudavi
