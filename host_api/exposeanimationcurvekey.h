#pragma once
// The host's handle on a copy of one animation key, taken when the handle was made: later edits of the curve do
// not reach it.

#include <cstdint>

#include "host_api/exposebase.h"
#include "zudavi/animation/zozanimcurvebase.h"

class ExposeAnimationCurveKey : public ExposeBase
{
public:
    ExposeAnimationCurveKey(ExposeContext* scene, const zudavi::ZozAnimCurveKey& key);

    int64_t GetTimeInMilliseconds() const;
    float GetValue() const;
    int GetInterpolationMethod() const;

private:
    zudavi::ZozAnimCurveKey _key;
};
