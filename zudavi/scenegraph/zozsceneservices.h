#pragma once
// Calls the scene graph makes into higher layers (animation above all), in the one shape of
// zudavi/base/zozservices.h: reached by ZozServices<ZozSceneServices>::Get(), installed by the built-in
// registration unit. A null entry skips its step. Resetting an evaluator goes through the manager's own
// entry (ZozManagerServices::mResetEvaluator), which serves the scene's evaluator as well as the default one.

namespace zudavi {

class ZozAnimStack;
class ZozTakeInfo;

struct ZozSceneServices
{
    // ZozAnimStack::Reset: the stack's description and its local and reference spans from the take record.
    void (*mResetAnimStack)(ZozAnimStack& stack, const ZozTakeInfo& takeInfo) = nullptr;
};

} // namespace zudavi
