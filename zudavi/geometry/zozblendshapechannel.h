#pragma once
// A channel of a blend shape with its target shapes and their full weights.

#include "zudavi/geometry/zozsubdeformer.h"

namespace zudavi {

class ZozBlendShapeChannel : public ZozSubDeformer
{
    ZOZOBJECT_DECLARE(ZozBlendShapeChannel, ZozSubDeformer)

protected:
    ZozBlendShapeChannel(ZozManager& manager, const char* name);
    ~ZozBlendShapeChannel() override;
};

} // namespace zudavi
