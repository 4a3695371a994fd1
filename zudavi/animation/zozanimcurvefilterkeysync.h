#pragma once
// The key synchronizer: wherever one curve of a set has a key inside the span, every other curve receives a key
// at that time holding its own value there, so no curve changes shape. The channels of one transform are
// synchronised so before the filters that work key by key across channels.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterKeySync : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterKeySync() = default;

    const char* GetName() const override;

    using ZozAnimCurveFilter::Apply;
    using ZozAnimCurveFilter::NeedApply;
    bool NeedApply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    // True when the curves' key counts or key times differ (the span is not consulted); the status says which.
    bool NeedApply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    // One curve has nothing to be synchronised with.
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
};

} // namespace zudavi
