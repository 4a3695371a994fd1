#pragma once
// The resample filter: replaces the keys of a curve inside its span by keys at a fixed period, the first one
// optionally moved onto a whole period, with a last key exactly at the span's end.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterResample : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterResample();

    const char* GetName() const override;

    using ZozAnimCurveFilter::Apply;
    // The keys before and after the span stay; "Bad period" below one tick or for more samples than a resampling
    // may make, "Bad interval" for an open or empty span.
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    void Reset() override;

    bool GetKeysOnFrame() const { return mKeysOnFrame; }
    void SetKeysOnFrame(bool keysOnFrame) { mKeysOnFrame = keysOnFrame; }
    ZozTime GetPeriodTime() const { return mPeriod; }
    void SetPeriodTime(ZozTime& period) { mPeriod = period; }
    bool GetIntelligentMode() const { return mIntelligentMode; }
    void SetIntelligentMode(bool intelligent) { mIntelligentMode = intelligent; }

private:
    bool mKeysOnFrame;
    ZozTime mPeriod;
    bool mIntelligentMode;
};

// The most samples one resampling makes; a longer grid is refused as a bad period.
constexpr int64_t kZozAnimMaxResampleCount = 10000000;
// The number of grid samples start, start + period, ... up to stop, plus the stop sample; -1 when the period is
// not positive, the span is empty or the count exceeds kZozAnimMaxResampleCount. Computed without overflow for
// any two times.
int64_t ZozAnimResampleCount(ZozTime start, ZozTime stop, ZozTime period);

} // namespace zudavi
