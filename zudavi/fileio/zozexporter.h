#pragma once
// Saves a document to a file or a stream through the registered writers.

#include "zudavi/fileio/zoziobase.h"

namespace zudavi {

class ZozExporter : public ZozIOBase
{
    ZOZOBJECT_DECLARE(ZozExporter, ZozIOBase)

protected:
    ZozExporter(ZozManager& manager, const char* name);
    ~ZozExporter() override;
};

} // namespace zudavi
