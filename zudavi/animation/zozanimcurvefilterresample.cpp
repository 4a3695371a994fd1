/*
 * Rebuilds one animation curve from samples taken at a regular period. Apply takes the filter's
 * span, replaces open ends with the curve's first and last key times, then samples a copy and
 * merges the result into the engine curve. Every check comes before the copying, so a refused call
 * leaves the keys untouched.
 */
#include "zudavi/animation/zozanimcurvefilterresample.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurveutils.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"

namespace zudavi {

// Upper bound on the samples, or -1 if refused: span 10 with period 4 gives 10 / 4 + 2 = 4, for 0,
// 4, 8 and the end at 10.
int64_t ZozAnimResampleCount(ZozTime start, ZozTime stop, ZozTime period)
{
    if (period.Get() <= 0 || !(start < stop))
        return -1;
    // The difference of two 64-bit times can overflow 64 bits, hence the wider type.
    const __int128 span = __int128(stop.Get()) - __int128(start.Get());
    const __int128 count = span / period.Get() + 2;
    if (count > kZozAnimMaxResampleCount)
        return -1;
    return int64_t(count);
}

ZozAnimCurveFilterResample::ZozAnimCurveFilterResample()
{
    Reset();
}

const char* ZozAnimCurveFilterResample::GetName() const
{
    return "FCurve Resample";
}

void ZozAnimCurveFilterResample::Reset()
{
    ZozAnimCurveFilter::Reset();
    mKeysOnFrame = false;
    mPeriod.SetTime(0, 0, 0, 1, 0, ZozTime::eDefaultMode);
    mIntelligentMode = false;
}

bool ZozAnimCurveFilterResample::Apply(ZozAnimCurve& curve, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (mPeriod.Get() < 1) {
        ZozAnimCurveFilterFail(status, "Bad period");
        return false;
    }
    KFCurve* engine = ZozAnimCurveFilterEngineOf(&curve);
    const int count = curve.KeyGetCount();
    ZozTime s = mStart;
    ZozTime e = mStop;
    if (s.Get() == sMinusInfinity && count > 0)
        s = curve.KeyGetTime(0);
    if (e.Get() == sPlusInfinity && count > 0)
        e = curve.KeyGetTime(count - 1);
    // An open end survives only when the curve has no keys to supply it.
    if (s.Get() == sMinusInfinity || e.Get() == sPlusInfinity) {
        ZozAnimCurveFilterFail(status, "Bad interval");
        return false;
    }
    if (mKeysOnFrame) {
        const int64_t r = s.Get() % mPeriod.Get();
        if (r != 0 && s.Get() - r > 0)
            s = ZozTime(s.Get() - r + mPeriod.Get());
    }
    // A single key gives equal ends and fails here, as does a start moved past the stop: 10 to 12
    // with period 4 and stop 11.
    if (!(s < e)) {
        ZozAnimCurveFilterFail(status, "Bad interval");
        return false;
    }
    // A grid longer than a resampling may make is refused before anything is copied.
    if (ZozAnimResampleCount(s, e, mPeriod) < 0) {
        ZozAnimCurveFilterFail(status, "Bad period");
        return false;
    }
    if (!engine)
        return true;
    ZozOwnedDestroyable<KFCurve> source(KFCurveCreate());
    ZozOwnedDestroyable<KFCurve> samples(KFCurveCreate());
    source->CopyFrom(*engine, true);
    samples->CopyFrom(*engine, false);
    ZozTime period = mPeriod;
    if (mIntelligentMode)
        KFCurveUtils::Resample(*source, *samples, s, e, period, true);
    else
        KFCurveUtils::Resample(*source, *samples, s, e, period, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_AUTO,
                               true);
    KFCurveUtils::Merge(*source, *samples, *engine);
    return true;
}

} // namespace zudavi
