#include "zudavi/scenegraph/zozreference.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSceneReference)

ZozSceneReference::ZozSceneReference(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSceneReference::~ZozSceneReference() = default;

} // namespace zudavi
