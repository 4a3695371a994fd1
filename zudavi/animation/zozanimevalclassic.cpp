#include "zudavi/animation/zozanimevalclassic.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimEvalClassic)

ZozAnimEvalClassic::ZozAnimEvalClassic(ZozManager& manager, const char* name) : ZozAnimEvaluator(manager, name) {}

ZozAnimEvalClassic::~ZozAnimEvalClassic() = default;

} // namespace zudavi
