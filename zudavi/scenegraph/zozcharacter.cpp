#include "zudavi/scenegraph/zozcharacter.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCharacter)

ZozCharacter::ZozCharacter(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozCharacter::~ZozCharacter() = default;

} // namespace zudavi
