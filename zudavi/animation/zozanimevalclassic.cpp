#include "zudavi/animation/zozanimevalclassic.h"

#include "zudavi/objects/zozpropertyvalue.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimEvalClassic)

ZozAnimEvalClassic::ZozAnimEvalClassic(ZozManager& manager, const char* name) : ZozAnimEvaluator(manager, name) {}

ZozAnimEvalClassic::~ZozAnimEvalClassic() = default;

void ZozAnimEvalClassic::EvaluateNodeTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime&,
                                               ZozNode::EPivotSet, bool)
{
    if (!state)
        return;
    if (node) {
        state->mLT = ZozVector4(node->LclTranslation.Get());
        state->mLR = ZozVector4(node->LclRotation.Get());
        state->mLS = ZozVector4(node->LclScaling.Get());
    }
    state->mLX.SetIdentity();
    state->mGX.SetIdentity();
    state->mEvaluated = true;
}

void ZozAnimEvalClassic::EvaluatePropertyValue(ZozPropertyEvalState* state, ZozProperty& property, const ZozTime&)
{
    if (!state)
        return;
    if (state->mValue && property.IsValid()) {
        EZozType type = property.GetPropertyDataType().GetType();
        void* buffer = ZozTypeAllocate(type);
        if (buffer) {
            if (property.Get(buffer, type))
                state->mValue->Set(buffer, type);
            ZozTypeDeallocate(type, buffer);
        }
    }
    state->mEvaluated = true;
}

} // namespace zudavi
