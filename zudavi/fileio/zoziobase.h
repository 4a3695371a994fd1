#pragma once
// The common base of the importer and the exporter.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozIOBase : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozIOBase, ZozObject)

protected:
    ZozIOBase(ZozManager& manager, const char* name);
    ~ZozIOBase() override;
};

} // namespace zudavi
