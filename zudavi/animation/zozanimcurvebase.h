#pragma once
// The common base of animation curves.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozAnimCurveBase : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozAnimCurveBase, ZozObject)

protected:
    ZozAnimCurveBase(ZozManager& manager, const char* name);
    ~ZozAnimCurveBase() override;
};

} // namespace zudavi
