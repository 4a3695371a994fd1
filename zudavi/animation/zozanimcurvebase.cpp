#include "zudavi/animation/zozanimcurvebase.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozAnimCurveBase)

ZozAnimCurveBase::ZozAnimCurveBase(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozAnimCurveBase::~ZozAnimCurveBase() = default;

} // namespace zudavi
