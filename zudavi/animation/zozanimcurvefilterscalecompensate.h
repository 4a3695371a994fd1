#pragma once
// The scale compensation filter: resamples a scaling curve at the import sampling rate and divides it, key by
// key, by a second scaling curve (the parent's), so that a child that stops ignoring its parent's scale keeps
// its global size.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterScaleCompensate : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterScaleCompensate();

    const char* GetName() const override;

    using ZozAnimCurveFilter::Apply;
    // Always refused: the filter needs the curve and its divisor.
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    // curves[0] is compensated by curves[1] over the span of both curves' keys; the span of the filter is not
    // used. False, changing nothing, for a count other than 2, a missing curve or a grid too long to sample.
    virtual bool Apply(ZozAnimCurve** curves, int count, ZozIOSettings& settings, ZozStatus* status = nullptr);

    // The sampling rate setting in frames per second; anything not finite, not positive or above 1000 counts as
    // the default 30.
    static double GetSamplingRate(ZozIOSettings& settings);
};

} // namespace zudavi
