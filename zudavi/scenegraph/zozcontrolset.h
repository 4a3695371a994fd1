#pragma once
// The object that carries a character's control set through ZOZ 6 and 7 files.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozControlSetPlug : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozControlSetPlug, ZozObject)

protected:
    ZozControlSetPlug(ZozManager& manager, const char* name);
    ~ZozControlSetPlug() override;
};

} // namespace zudavi
