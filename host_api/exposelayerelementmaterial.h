#pragma once
// The host's handle on a material element it makes on a mesh: owned by the mesh, in no layer until
// ExposeLayer_SetMaterials places it, mapping none and reference direct until the host sets them. Without a mesh
// the handle holds no element; each call then prints its line, without a line end.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozLayerElementMaterial;
class ZozMesh;
} // namespace zudavi

class ExposeLayerElementMaterial : public ExposeBase
{
public:
    ExposeLayerElementMaterial(ExposeContext* scene, zudavi::ZozMesh* mesh, const char* name);

    zudavi::ZozLayerElementMaterial* GetLayerElementMaterialPtr() const { return _elementMaterial; }
    // The constructor's line for a missing mesh.
    static void PrintNoMesh();

    void SetMappingMode(int mode);
    void SetReferenceMode(int mode);
    void AddToIndexArray(int materialIndex);

private:
    ExposeHeld<zudavi::ZozLayerElementMaterial> _elementMaterial;
};
