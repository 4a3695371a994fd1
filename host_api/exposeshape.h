#pragma once
// The host's handle on one blend-shape target shape.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozShape;
}

class ExposeShape : public ExposeBase
{
public:
    // A null shape prints its line and leaves a handle without shape.
    ExposeShape(ExposeScene* scene, zudavi::ZozShape* shape);

    zudavi::ZozShape* GetZozShape() const { return _shape; }

private:
    zudavi::ZozShape* _shape;
};
