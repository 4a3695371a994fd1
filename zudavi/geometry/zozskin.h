#pragma once
// A skin deformer: clusters that bind control points to nodes.

#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

class ZozSkin : public ZozDeformer
{
    ZOZOBJECT_DECLARE(ZozSkin, ZozDeformer)

protected:
    ZozSkin(ZozManager& manager, const char* name);
    ~ZozSkin() override;
};

} // namespace zudavi
