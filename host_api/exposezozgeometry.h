#pragma once
// The host's handle on a mesh seen as geometry: its deformers by type and its blend-shape deformers. It holds
// nothing once the mesh is forgotten (a mesh replaced under it).

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozGeometry;
}

class ExposeBlendshape;

class ExposeZozGeometry : public ExposeBase
{
public:
    // A null geometry prints the constructor's line and leaves a handle without geometry.
    ExposeZozGeometry(ExposeContext* scene, zudavi::ZozGeometry* geometry);

    zudavi::ZozGeometry* GetZozGeometry() const { return _geometry; }

    // Deformer type 1 skin, 2 blend shape, 3 vertex cache; 0 counts every deformer.
    int GetDeformerTypeCount(int type) const;
    ExposeBlendshape* GetBlendshapeDeformer(int index);
    // 4 for a mesh; 1 without geometry.
    int GetAttributeType() const;

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeZozGeometry();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);

    ExposeHeld<zudavi::ZozGeometry> _geometry;
};
