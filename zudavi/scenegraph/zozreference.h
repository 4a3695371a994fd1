#pragma once
// A reference from a scene to an external file.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSceneReference : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSceneReference, ZozObject)

protected:
    ZozSceneReference(ZozManager& manager, const char* name);
    ~ZozSceneReference() override;
};

} // namespace zudavi
