#pragma once
// The value scale filter: multiplies key values, and on a curve node the channels' default values, by a factor.
// A negative factor mirrors cubic curves by negating their tangents too.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterScale : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterScale();

    const char* GetName() const override;

    using ZozAnimCurveFilter::Apply;
    // Every channel's value times the factor, and every channel's first curve; the node need not be animated.
    bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    // The keys of the span; a factor of exactly 0 or 1 is refused.
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    void Reset() override;

    double GetScale() const { return mScale; }
    void SetScale(double scale) { mScale = scale; }

private:
    double mScale;
};

} // namespace zudavi
