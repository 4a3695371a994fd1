/*
 * Fills two tables of function entries so that property and manager code can reach evaluators,
 * stacks, layers, curve nodes and curves without including their headers. Each entry forwards to
 * one call on the object it is given, and none of the lambdas captures state. The fill functions
 * must run before an entry is called through the table.
 */
#include "zudavi/animation/zozanimservicesfill.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

void ZozFillPropertyAnimationServices(ZozPropertyServices& table)
{
    table.mGetPropertyValue = [](ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                 bool reevaluate) -> ZozPropertyValue& {
        return evaluator.GetPropertyValue(property, time, reevaluate);
    };
    table.mGetPropertyEvalStateValue = [](ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                          bool reevaluate) -> const ZozPropertyValue* {
        // An evaluation may yield no state; that becomes a null value here, while the entry above
        // returns a reference and so has no way to report a missing value.
        ZozPropertyEvalState* state = evaluator.GetPropertyEvalState(property, time, reevaluate);
        return state ? state->mValue : nullptr;
    };
    table.mGetPropertyCurveNode = [](ZozAnimEvaluator& evaluator, ZozProperty& property, ZozAnimLayer& layer) {
        return evaluator.GetPropertyCurveNode(property, &layer);
    };
    table.mCreateCurveNode = [](ZozAnimLayer& layer, ZozProperty& property) { return layer.CreateCurveNode(property); };
    table.mAsAnimLayer = [](ZozObject& owner) -> ZozAnimLayer* {
        // The runtime class is tested first because static_cast does no check of its own; an owner
        // of another class gives null.
        return owner.GetRuntimeClassId().Is(ZozAnimLayer::ClassId) ? static_cast<ZozAnimLayer*>(&owner) : nullptr;
    };
    table.mGetFirstAnimationStack = [](const ZozObject& owner) -> ZozAnimStack* {
        // Takes the first stack connected to the scene's root property, which need not be the
        // scene's current one. An owner outside a scene gives null.
        ZozScene* scene = owner.GetScene();
        return scene ? scene->mRootProperty.GetSrcObject<ZozAnimStack>(0) : nullptr;
    };
    // The base layer is by definition member 0 of the stack.
    table.mGetBaseLayer = [](ZozAnimStack& stack) { return stack.GetMember<ZozAnimLayer>(0); };
    table.mGetChannelIndex = [](ZozAnimCurveNode& node, const char* channel) { return node.GetChannelIndex(channel); };
    table.mGetCurve = [](ZozAnimCurveNode& node, unsigned int channel, unsigned int index, const char* nodeName) {
        return node.GetCurve(channel, index, nodeName);
    };
    table.mCreateCurve = [](ZozAnimCurveNode& node, const char* nodeName, const char* channel) {
        return node.CreateCurve(nodeName, channel);
    };
    table.mIsAnimated = [](ZozAnimCurveNode& node, bool recursive) { return node.IsAnimated(recursive); };
}

void ZozFillManagerAnimationServices(ZozManagerServices& table)
{
    // The curve-engine pools ride on the first and last manager.
    table.mAllocateCurveGlobals = &KFCurve::AllocateGlobals;
    table.mFreeCurveGlobals = &KFCurve::FreeGlobals;
    // The evaluator is dereferenced directly, so callers must pass a live one.
    table.mResetEvaluator = [](ZozAnimEvaluator* evaluator) { evaluator->Reset(); };
}

} // namespace zudavi
