#pragma once
// The time shift and scale filter: moves every key of a curve by a shift, then scales the key times (in seconds)
// by a factor. The readers shift imported takes by their time offset with it.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterTSS : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterTSS();

    const char* GetName() const override;

    // The upper levels report no per-curve error: they run the base behaviour without a status.
    bool Apply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    // Every key, whatever the span: shifted, then scaled when the scale is above 0 and not 1.
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    // Shift and scale back to their defaults; the span is kept.
    void Reset() override;

    ZozTime GetShift() const { return mShift; }
    void SetShift(ZozTime& shift) { mShift = shift; }
    double GetScale() const { return mScale; }
    void SetScale(double scale) { mScale = scale; }

private:
    ZozTime mShift;
    double mScale;
};

} // namespace zudavi
