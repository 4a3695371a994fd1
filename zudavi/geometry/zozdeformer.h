#pragma once
// The base of the deformers connected to geometry: skins, blend shapes and vertex caches.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozDeformer : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozDeformer, ZozObject)

protected:
    ZozDeformer(ZozManager& manager, const char* name);
    ~ZozDeformer() override;
};

} // namespace zudavi
