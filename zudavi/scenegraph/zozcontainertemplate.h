#pragma once
// The template file a container follows: name, path, package, version and the templates it extends.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozContainerTemplate : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozContainerTemplate, ZozObject)

protected:
    ZozContainerTemplate(ZozManager& manager, const char* name);
    ~ZozContainerTemplate() override;
};

} // namespace zudavi
