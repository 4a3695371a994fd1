#include "zudavi/animation/zozanimcurvekfcurve.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimCurveKFCurve)

ZozAnimCurveKFCurve::ZozAnimCurveKFCurve(ZozManager& manager, const char* name) : ZozAnimCurve(manager, name) {}

ZozAnimCurveKFCurve::~ZozAnimCurveKFCurve() = default;

} // namespace zudavi
