#pragma once
// A deformer that takes one channel of a point cache.

#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

class ZozVertexCacheDeformer : public ZozDeformer
{
    ZOZOBJECT_DECLARE(ZozVertexCacheDeformer, ZozDeformer)

protected:
    ZozVertexCacheDeformer(ZozManager& manager, const char* name);
    ~ZozVertexCacheDeformer() override;
};

} // namespace zudavi
