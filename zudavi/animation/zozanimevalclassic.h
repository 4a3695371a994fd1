#pragma once
// The classic evaluator with layer blending.

#include "zudavi/animation/zozanimevaluator.h"

namespace zudavi {

class ZozAnimEvalClassic : public ZozAnimEvaluator
{
    ZOZOBJECT_DECLARE(ZozAnimEvalClassic, ZozAnimEvaluator)

protected:
    ZozAnimEvalClassic(ZozManager& manager, const char* name);
    ~ZozAnimEvalClassic() override;
};

} // namespace zudavi
