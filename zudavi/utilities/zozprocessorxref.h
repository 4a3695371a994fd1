#pragma once
// A processor that copies the files objects refer to and points the objects at the copies.

#include "zudavi/utilities/zozprocessor.h"

namespace zudavi {

class ZozProcessorXRefCopy : public ZozProcessor
{
    ZOZOBJECT_DECLARE(ZozProcessorXRefCopy, ZozProcessor)

protected:
    ZozProcessorXRefCopy(ZozManager& manager, const char* name);
    ~ZozProcessorXRefCopy() override;
};

} // namespace zudavi
