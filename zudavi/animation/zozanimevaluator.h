#pragma once
// The base of the evaluators that compute node transforms and property values at a time.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozAnimEvaluator : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozAnimEvaluator, ZozObject)

protected:
    ZozAnimEvaluator(ZozManager& manager, const char* name);
    ~ZozAnimEvaluator() override;
};

} // namespace zudavi
