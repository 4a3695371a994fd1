/*
 * Divides one scaling curve by another, key by key. The two-curve form takes the period from the
 * sampling rate setting, finds the time range that the keys of both curves cover, resamples the
 * first curve over it, then rewrites the resulting keys from an untouched copy of the original.
 * The second curve is read but not changed.
 */
#include "zudavi/animation/zozanimcurvefilterscalecompensate.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurveutils.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterresample.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"

#include <cmath>

namespace zudavi {

namespace {

constexpr double kScaleCompensateDefaultRate = 30.0;
constexpr double kScaleCompensateMaxRate = 1000.0;
constexpr float kScaleCompensateEpsilon = 1e-6f;

} // namespace

ZozAnimCurveFilterScaleCompensate::ZozAnimCurveFilterScaleCompensate()
{
    Reset();
}

const char* ZozAnimCurveFilterScaleCompensate::GetName() const
{
    return "ScaleCompensate";
}

bool ZozAnimCurveFilterScaleCompensate::Apply(ZozAnimCurve&, ZozStatus* status)
{
    if (status)
        status->SetCode(ZozStatus::eFailure, "%s", "This filter only works on 2 curves");
    return false;
}

double ZozAnimCurveFilterScaleCompensate::GetSamplingRate(ZozIOSettings& settings)
{
    const auto read = ZozServices<ZozAnimCurveFilterServices>::Get().mGetDoubleProp;
    const double rate = read ? read(settings, "Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate",
                                    kScaleCompensateDefaultRate)
                             : kScaleCompensateDefaultRate;
    if (!std::isfinite(rate) || rate <= 0.0 || rate > kScaleCompensateMaxRate)
        return kScaleCompensateDefaultRate;
    return rate;
}

bool ZozAnimCurveFilterScaleCompensate::Apply(ZozAnimCurve** curves, int count, ZozIOSettings& settings,
                                              ZozStatus* status)
{
    if (status)
        status->Clear();
    if (count != 2) {
        ZozAnimCurveFilterFail(status, "This filter only works on 2 curves");
        return false;
    }
    if (!curves || !curves[0] || !curves[1])
        return false;
    ZozAnimCurve& target = *curves[0];
    ZozAnimCurve& divisor = *curves[1];
    KFCurve* engine = ZozAnimCurveFilterEngineOf(&target);
    if (!engine)
        return false;

    bool any = false;
    ZozTime s, e;
    for (ZozAnimCurve* curve : {&target, &divisor}) {
        const int n = curve->KeyGetCount();
        if (n == 0)
            continue;
        const ZozTime first = curve->KeyGetTime(0);
        const ZozTime last = curve->KeyGetTime(n - 1);
        // Until a curve with keys has been seen, any is false and the unset s and e are replaced
        // outright; a later curve can only widen the range.
        s = any && s < first ? s : first;
        e = any && last < e ? e : last;
        any = true;
    }

    ZozTime period;
    period.SetSecondDouble(1.0 / GetSamplingRate(settings));
    if (period.Get() <= 0)
        return false;
    // Both ends are cut to whole periods by integer division: with a period of 100, 250 becomes
    // 200 and 990 becomes 900. Division goes toward zero, so -250 becomes -200.
    s = ZozTime(s.Get() / period.Get() * period.Get());
    e = ZozTime(e.Get() / period.Get() * period.Get());
    if (any && s < e && ZozAnimResampleCount(s, e, period) < 0) {
        ZozAnimCurveFilterFail(status, "Bad period");
        return false;
    }

    // The copy is taken before resampling, because the loop below needs the original shape at the
    // new key times.
    ZozOwnedDestroyable<KFCurve> copy(KFCurveCreate());
    copy->CopyFrom(*engine, true);
    if (any)
        KFCurveUtils::Resample(*copy, *engine, s, e, period, false);

    int copyHint = -1;
    int divisorHint = -1;
    // Counted after the resampling, which can change the number of keys.
    const int n = target.KeyGetCount();
    for (int i = 0; i < n; ++i) {
        const ZozTime t = target.KeyGetTime(i);
        const float v = copy->Evaluate(t, &copyHint);
        float p = divisor.Evaluate(t, &divisorHint);
        // Near zero the divisor is pushed out to the epsilon with its sign kept, which bounds the
        // quotient: 0 becomes 1e-6, so v is multiplied by about a million at most.
        if (std::fabs(p) <= kScaleCompensateEpsilon)
            p = p < 0.0f ? -kScaleCompensateEpsilon : kScaleCompensateEpsilon;
        if (std::fabs(p - 1.0f) > kScaleCompensateEpsilon)
            target.KeySetValue(i, v * (1.0f / p));
    }
    return true;
}

} // namespace zudavi
