#pragma once
// The host's handle on one keyed animation curve.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozAnimCurve;
}

class ExposeAnimationCurve : public ExposeBase
{
public:
    ExposeAnimationCurve(ExposeScene* scene, zudavi::ZozAnimCurve* curve);

    zudavi::ZozAnimCurve* GetAnimCurve() const { return _animCurve; }

private:
    zudavi::ZozAnimCurve* _animCurve;
};
