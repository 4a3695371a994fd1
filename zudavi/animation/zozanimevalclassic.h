#pragma once
// The classic evaluator with layer blending. For now it gives each property its own value and each node its
// "Lcl" values with identity matrices; the blending over the current stack's layers comes with the layer
// evaluation.

#include "zudavi/animation/zozanimevaluator.h"

namespace zudavi {

class ZozAnimEvalClassic : public ZozAnimEvaluator
{
    ZOZOBJECT_DECLARE(ZozAnimEvalClassic, ZozAnimEvaluator)

protected:
    ZozAnimEvalClassic(ZozManager& manager, const char* name);
    ~ZozAnimEvalClassic() override;

    void EvaluateNodeTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                               bool applyTarget) override;
    void EvaluatePropertyValue(ZozPropertyEvalState* state, ZozProperty& property, const ZozTime& time) override;
};

} // namespace zudavi
