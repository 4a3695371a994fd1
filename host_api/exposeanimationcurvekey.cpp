/*
 * Lets the host read the time, value and interpolation of a single animation key. The key is
 * stored by value in the wrapper, so the getters need no curve, and the C functions answer zero
 * for a handle they cannot use.
 */
#include "host_api/exposeanimationcurvekey.h"
#include "host_api/exposehandles.h"

#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"

ExposeAnimationCurveKey::ExposeAnimationCurveKey(ExposeContext* scene, const zudavi::ZozAnimCurveKey& key)
    : ExposeBase(scene, eExposeCurveKey), _key(key)
{
}

int64_t ExposeAnimationCurveKey::GetTimeInMilliseconds() const
{
    // The same conversion serves the curve's bulk copy, so both ways of reading a key give equal
    // times.
    return HostKeyMilliseconds(_key.GetTime().Get());
}

float ExposeAnimationCurveKey::GetValue() const
{
    return _key.GetValue();
}

int ExposeAnimationCurveKey::GetInterpolationMethod() const
{
    // The engine's own enum value goes out, not the codes 1 and 3 that the key builder takes.
    return int(_key.GetInterpolation());
}

// A key handle always holds a key: a null one is the host's mistake and says so.

long long ExposeAnimationCurveKey_GetTimeInMilliseconds(ExposeAnimationCurveKey* key)
{
    return TolvaneHandled("ExposeAnimationCurveKey_GetTimeInMilliseconds", key, 0LL,
                          [&] { return static_cast<long long>(key->GetTimeInMilliseconds()); });
}

float ExposeAnimationCurveKey_GetValue(ExposeAnimationCurveKey* key)
{
    return TolvaneHandled("ExposeAnimationCurveKey_GetValue", key, 0.0f, [&] { return key->GetValue(); });
}

int ExposeAnimationCurveKey_GetInterpolationMethod(ExposeAnimationCurveKey* key)
{
    return TolvaneHandled("ExposeAnimationCurveKey_GetInterpolationMethod", key, 0,
                          [&] { return key->GetInterpolationMethod(); });
}
