#pragma once
// The host's handle on one surface material of a node (a Lambert or a Phong material, as a rule).

#include "host_api/exposebase.h"

namespace zudavi {
class ZozSurfaceMaterial;
}

class ExposeSurfaceMaterial : public ExposeBase
{
public:
    ExposeSurfaceMaterial(ExposeScene* scene, zudavi::ZozSurfaceMaterial* material);

    zudavi::ZozSurfaceMaterial* GetZozSurfaceMaterial() const { return _material; }

private:
    zudavi::ZozSurfaceMaterial* _material;
};
