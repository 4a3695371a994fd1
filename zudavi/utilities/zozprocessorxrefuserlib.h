#pragma once
// The file-copying processor for user libraries.

#include "zudavi/utilities/zozprocessorxref.h"

namespace zudavi {

class ZozProcessorXRefCopyUserLibrary : public ZozProcessorXRefCopy
{
    ZOZOBJECT_DECLARE(ZozProcessorXRefCopyUserLibrary, ZozProcessorXRefCopy)

protected:
    ZozProcessorXRefCopyUserLibrary(ZozManager& manager, const char* name);
    ~ZozProcessorXRefCopyUserLibrary() override;
};

} // namespace zudavi
