#pragma once
// An object without properties of its own that carries a file's dynamic properties as metadata.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozObjectMetaData : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozObjectMetaData, ZozObject)

protected:
    ZozObjectMetaData(ZozManager& manager, const char* name);
    ~ZozObjectMetaData() override;
};

} // namespace zudavi
