#pragma once
// A processor that copies a binding table's shader files and their includes into one folder.

#include "zudavi/utilities/zozprocessor.h"

namespace zudavi {

class ZozProcessorShaderDependency : public ZozProcessor
{
    ZOZOBJECT_DECLARE(ZozProcessorShaderDependency, ZozProcessor)

protected:
    ZozProcessorShaderDependency(ZozManager& manager, const char* name);
    ~ZozProcessorShaderDependency() override;
};

} // namespace zudavi
