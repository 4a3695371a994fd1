#include "zudavi/animation/zozanimcurve.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozAnimCurve)

ZozAnimCurve::ZozAnimCurve(ZozManager& manager, const char* name) : ZozAnimCurveBase(manager, name) {}

ZozAnimCurve::~ZozAnimCurve() = default;

} // namespace zudavi
