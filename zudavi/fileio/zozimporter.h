#pragma once
// Loads a document from a file or a stream through the registered readers.

#include "zudavi/fileio/zoziobase.h"

namespace zudavi {

class ZozImporter : public ZozIOBase
{
    ZOZOBJECT_DECLARE(ZozImporter, ZozIOBase)

protected:
    ZozImporter(ZozManager& manager, const char* name);
    ~ZozImporter() override;
};

} // namespace zudavi
