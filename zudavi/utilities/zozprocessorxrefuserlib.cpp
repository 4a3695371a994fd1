#include "zudavi/utilities/zozprocessorxrefuserlib.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProcessorXRefCopyUserLibrary)

ZozProcessorXRefCopyUserLibrary::ZozProcessorXRefCopyUserLibrary(ZozManager& manager, const char* name)
    : ZozProcessorXRefCopy(manager, name)
{
}

ZozProcessorXRefCopyUserLibrary::~ZozProcessorXRefCopyUserLibrary() = default;

} // namespace zudavi
