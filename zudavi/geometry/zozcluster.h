#pragma once
// A cluster of a skin: a link node, control-point indices and weights, and the bind matrices.

#include "zudavi/geometry/zozsubdeformer.h"

namespace zudavi {

class ZozCluster : public ZozSubDeformer
{
    ZOZOBJECT_DECLARE(ZozCluster, ZozSubDeformer)

protected:
    ZozCluster(ZozManager& manager, const char* name);
    ~ZozCluster() override;
};

} // namespace zudavi
