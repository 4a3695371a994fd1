#pragma once
// A templated group of scene objects published by a modelling application.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozContainer : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozContainer, ZozObject)

protected:
    ZozContainer(ZozManager& manager, const char* name);
    ~ZozContainer() override;
};

} // namespace zudavi
