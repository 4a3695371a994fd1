#pragma once
// The host's handle on one keyed animation curve: its key count, one key as a handle of its own, or all keys
// into three host arrays (time in whole milliseconds as a signed 64-bit integer, value as a float,
// interpolation as a signed byte: 2 constant, 4 linear, 8 cubic).

#include "host_api/exposebase.h"

namespace zudavi {
class ZozAnimCurve;
}

class ExposeAnimationCurveKey;

class ExposeAnimationCurve : public ExposeBase
{
public:
    ExposeAnimationCurve(ExposeContext* scene, zudavi::ZozAnimCurve* curve);

    zudavi::ZozAnimCurve* GetAnimCurve() const { return _animCurve; }

    int GetNumberOfKeys() const;
    ExposeAnimationCurveKey* GetAnimationCurveKeyAtIndex(int index);
    // Each array takes GetNumberOfKeys entries; a null one is skipped, after a line, and the others written.
    void CopyKeyDataToBuffer(long long* timesMs, float* values, signed char* interpolations) const;

private:
    zudavi::ZozAnimCurve* _animCurve;
};
