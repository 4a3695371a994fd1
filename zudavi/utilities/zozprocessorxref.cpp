#include "zudavi/utilities/zozprocessorxref.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProcessorXRefCopy)

ZozProcessorXRefCopy::ZozProcessorXRefCopy(ZozManager& manager, const char* name) : ZozProcessor(manager, name) {}

ZozProcessorXRefCopy::~ZozProcessorXRefCopy() = default;

} // namespace zudavi
