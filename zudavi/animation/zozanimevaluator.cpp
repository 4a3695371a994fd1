#include "zudavi/animation/zozanimevaluator.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozAnimEvaluator)

ZozAnimEvaluator::ZozAnimEvaluator(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozAnimEvaluator::~ZozAnimEvaluator() = default;

} // namespace zudavi
