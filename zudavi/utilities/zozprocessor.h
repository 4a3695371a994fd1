#pragma once
// The base of processors that visit objects one by one, or every member of a collection.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozProcessor : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozProcessor, ZozObject)

protected:
    ZozProcessor(ZozManager& manager, const char* name);
    ~ZozProcessor() override;
};

} // namespace zudavi
