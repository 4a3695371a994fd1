#pragma once
// A blend shape deformer: channels of target shapes.

#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

class ZozBlendShape : public ZozDeformer
{
    ZOZOBJECT_DECLARE(ZozBlendShape, ZozDeformer)

protected:
    ZozBlendShape(ZozManager& manager, const char* name);
    ~ZozBlendShape() override;
};

} // namespace zudavi
