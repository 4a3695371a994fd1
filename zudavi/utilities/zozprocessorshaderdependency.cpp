#include "zudavi/utilities/zozprocessorshaderdependency.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProcessorShaderDependency)

ZozProcessorShaderDependency::ZozProcessorShaderDependency(ZozManager& manager, const char* name)
    : ZozProcessor(manager, name)
{
}

ZozProcessorShaderDependency::~ZozProcessorShaderDependency() = default;

} // namespace zudavi
