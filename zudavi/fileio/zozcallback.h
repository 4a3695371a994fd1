#pragma once
// The base of application callbacks held by a record stream.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCallback : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozCallback, ZozObject)

protected:
    ZozCallback(ZozManager& manager, const char* name);
    ~ZozCallback() override;
};

} // namespace zudavi
