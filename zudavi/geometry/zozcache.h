#pragma once
// A point cache: the files and the format behind a vertex cache deformer or a cached effect.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCache : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCache, ZozObject)

protected:
    ZozCache(ZozManager& manager, const char* name);
    ~ZozCache() override;
};

} // namespace zudavi
