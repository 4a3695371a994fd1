#include "zudavi/utilities/zozprocessor.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProcessor)

ZozProcessor::ZozProcessor(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozProcessor::~ZozProcessor() = default;

} // namespace zudavi
