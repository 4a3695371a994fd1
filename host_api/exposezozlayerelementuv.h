#pragma once
// The host's handle on a UV element reached from a layer. A handle may hold no element; each call then prints
// its line and answers its neutral result. Outside the arrays reads answer 0 and writes are ignored; the mode
// setters store the host's value as given.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozLayerElementUV;
}

class ExposeZozLayerElementUV : public ExposeBase
{
public:
    // owner: the mesh or shape whose layer holds the element.
    ExposeZozLayerElementUV(ExposeContext* scene, zudavi::ZozLayerElementUV* uvSet, const void* owner);

    zudavi::ZozLayerElementUV* GetZozElement() const { return _uvSet; }

    int GetMappingMode() const;
    int GetReferenceMode() const;
    void SetMappingMode(int mode);
    void SetReferenceMode(int mode);
    int GetDirectArrayLength() const;
    // U and V as two floats.
    void GetDirectArrayAt(int index, float* out) const;
    void AddToDirectArray(float u, float v);
    int GetIndexArrayAt(int index) const;
    // A negative count counts as 0.
    void SetIndexArrayCount(int count);
    void SetIndexArrayAt(int index, int value);

private:
    ExposeHeld<zudavi::ZozLayerElementUV> _uvSet;
};
