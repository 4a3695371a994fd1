#pragma once
// The base of the parts of a deformer: clusters and blend shape channels.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSubDeformer : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSubDeformer, ZozObject)

protected:
    ZozSubDeformer(ZozManager& manager, const char* name);
    ~ZozSubDeformer() override;
};

} // namespace zudavi
