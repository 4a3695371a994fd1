#pragma once
// The animation curve backed by the keyed-curve engine.

#include "zudavi/animation/zozanimcurve.h"

namespace zudavi {

class ZozAnimCurveKFCurve : public ZozAnimCurve
{
    ZOZOBJECT_DECLARE(ZozAnimCurveKFCurve, ZozAnimCurve)

protected:
    ZozAnimCurveKFCurve(ZozManager& manager, const char* name);
    ~ZozAnimCurveKFCurve() override;
};

} // namespace zudavi
