#pragma once
// An animation curve; every curve made by class is a keyed curve.

#include "zudavi/animation/zozanimcurvebase.h"

namespace zudavi {

class ZozAnimCurve : public ZozAnimCurveBase
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozAnimCurve, ZozAnimCurveBase)

protected:
    ZozAnimCurve(ZozManager& manager, const char* name);
    ~ZozAnimCurve() override;
};

} // namespace zudavi
