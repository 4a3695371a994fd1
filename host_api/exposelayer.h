#pragma once
// The host's handle on one layer of a mesh or shape: its vertex colours, its UV and normal elements, and the
// material element a host places in it. A handle may hold no layer; each call then prints its line and answers
// its neutral result. A layer without a vertex-colour element answers the colour queries' neutral results.
//
// Host buffers: the vertex colours as 4 doubles each (red, green, blue, alpha; colour i at 4i to 4i + 3), as
// stored whatever the element's modes; one colour as 4 floats.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozLayer;
}

class ExposeLayerElementMaterial;
class ExposeLayerElementNormal;
class ExposeZozLayerElementUV;

class ExposeLayer : public ExposeBase
{
public:
    // owner: the mesh or shape the layer belongs to.
    ExposeLayer(ExposeContext* scene, zudavi::ZozLayer* layer, const void* owner);

    zudavi::ZozLayer* GetZozLayer() const { return _layer; }

    int GetNumberOfVertexColors() const;
    int GetNumberOfVertexColorChannels() const;
    void GetVertexColorChannels(double* out) const;
    void GetVertexColor(int index, float* out) const;
    // A negative index reads as 0.
    int GetLayerIndexAt(int index) const;
    int GetColorMappingMode() const;
    int GetColorRefferenceMode() const;
    ExposeZozLayerElementUV* GetUVs();
    // Texture channels 14 to 30 only.
    ExposeZozLayerElementUV* GetUVs(int type);
    ExposeLayerElementNormal* GetNormalsElement();
    void SetMaterials(ExposeLayerElementMaterial* material);

private:
    ExposeHeld<zudavi::ZozLayer> _layer;
    const void* _owner;
};
