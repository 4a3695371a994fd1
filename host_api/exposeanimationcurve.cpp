#include "host_api/exposeanimationcurve.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeanimationcurvekey.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"

using namespace zudavi;

namespace {

bool CurvePresent(const char* method, const ZozAnimCurve* curve)
{
    if (curve)
        return true;
    std::printf("ERROR: ExposeAnimationCurve::%s _animCurve is null\n", method);
    return false;
}

// Keys go to the host in runs of this many: a run read from the curve stays in cache while the copy layer
// writes it out.
constexpr int kKeyRun = 256;

} // namespace

ExposeAnimationCurve::ExposeAnimationCurve(ExposeContext* scene, ZozAnimCurve* curve)
    : ExposeBase(scene, eExposeAnimCurve), _animCurve(curve)
{
}

int ExposeAnimationCurve::GetNumberOfKeys() const
{
    if (!CurvePresent("GetNumberOfKeys", _animCurve))
        return 0;
    return _animCurve->KeyGetCount();
}

ExposeAnimationCurveKey* ExposeAnimationCurve::GetAnimationCurveKeyAtIndex(int index)
{
    if (!CurvePresent("GetAnimationCurveKeyAtIndex", _animCurve))
        return nullptr;
    const int count = _animCurve->KeyGetCount();
    if (index < 0 || index >= count) {
        std::printf("ERROR: ExposeAnimationCurve::GetAnimationCurveKeyAtIndex index out of bounds: %d not-in [0, %d]\n",
                    index, count);
        return nullptr;
    }
    // A handle that belongs to no scene handle could never be freed.
    if (!GetScene())
        return nullptr;
    // The copy is taken before the handle registers: a throw then leaves nothing registered.
    const ZozAnimCurveKey key = _animCurve->KeyGet(index);
    return new ExposeAnimationCurveKey(GetScene(), key);
}

void ExposeAnimationCurve::CopyKeyDataToBuffer(long long* timesMs, float* values, signed char* interpolations) const
{
    if (!CurvePresent("CopyKeyDataToBuffer", _animCurve))
        return;
    const int count = _animCurve->KeyGetCount();
    if (count <= 0)
        return;
    if (!timesMs || !values || !interpolations)
        std::printf("ERROR: ExposeAnimationCurve::CopyKeyDataToBuffer buffer is null\n");
    if (!timesMs && !values && !interpolations)
        return;
    // The engine's own keyed curve is read without a virtual call or a key object per key.
    KFCurve* engine = nullptr;
    if (_animCurve->GetClassId().Is(ZozAnimCurveKFCurve::ClassId))
        engine = static_cast<ZozAnimCurveKFCurve*>(_animCurve)->GetKFCurve();
    if (engine && engine->KeyGetCount() >= count) {
        // Straight from the key blocks into the three outputs, in one pass.
        if (timesMs && values && interpolations) {
            engine->KeyVisit(0, count, [&](int i, int64_t ticks, float value, int flags) {
                timesMs[i] = HostKeyMilliseconds(ticks);
                values[i] = value;
                interpolations[i] = static_cast<signed char>(flags & KFCURVE_INTERPOLATION_ALL);
            });
        } else {
            engine->KeyVisit(0, count, [&](int i, int64_t ticks, float value, int flags) {
                if (timesMs)
                    timesMs[i] = HostKeyMilliseconds(ticks);
                if (values)
                    values[i] = value;
                if (interpolations)
                    interpolations[i] = static_cast<signed char>(flags & KFCURVE_INTERPOLATION_ALL);
            });
        }
        return;
    }
    HostKey run[kKeyRun];
    for (int first = 0; first < count; first += kKeyRun) {
        const int n = count - first < kKeyRun ? count - first : kKeyRun;
        for (int i = 0; i < n; ++i) {
            if (engine && engine->KeyGetCount() > first + i) {
                run[i] = HostKey{engine->KeyGetTime(first + i).Get(), engine->KeyGetValue(first + i),
                                 engine->KeyGetFlags(first + i) & KFCURVE_INTERPOLATION_ALL};
            } else {
                const ZozAnimCurveKey key = _animCurve->KeyGet(first + i);
                run[i] = HostKey{key.GetTime().Get(), key.GetValue(), int(key.GetInterpolation())};
            }
        }
        HostCopyKeys(timesMs ? timesMs + first : nullptr, values ? values + first : nullptr,
                     interpolations ? interpolations + first : nullptr, run, n);
    }
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without curve.

namespace {

ExposeAnimationCurve& CurveHandle(ExposeAnimationCurve* curve)
{
    return ExposeLive(curve) ? *curve : ExposeStandIn<ExposeAnimationCurve>(nullptr, nullptr);
}

} // namespace

int ExposeAnimationCurve_GetNumberOfKeys(ExposeAnimationCurve* curve)
{
    return TolvaneGuarded("ExposeAnimationCurve_GetNumberOfKeys", 0,
                          [&] { return CurveHandle(curve).GetNumberOfKeys(); });
}

ExposeAnimationCurveKey* ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(ExposeAnimationCurve* curve, int index)
{
    return TolvaneGuarded("ExposeAnimationCurve_GetAnimationCurveKeyAtIndex",
                          static_cast<ExposeAnimationCurveKey*>(nullptr),
                          [&] { return CurveHandle(curve).GetAnimationCurveKeyAtIndex(index); });
}

void ExposeAnimationCurve_CopyKeyDataToBuffer(ExposeAnimationCurve* curve, long long* timesMs, float* values,
                                              signed char* interpolations)
{
    TolvaneGuardedVoid("ExposeAnimationCurve_CopyKeyDataToBuffer",
                       [&] { CurveHandle(curve).CopyKeyDataToBuffer(timesMs, values, interpolations); });
}
