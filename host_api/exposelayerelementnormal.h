#pragma once
// The host's handle on a normal element of a layer. A handle may hold no element; each call then prints its
// line and answers its neutral result. Host buffers: the direct array as 4 doubles a normal (X, Y, Z, W), the
// index array one int an entry; one normal read as 3 doubles, added from 3 floats with W 1.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozLayerElementNormal;
}

class ExposeLayerElementNormal : public ExposeBase
{
public:
    // owner: the mesh or shape whose layer holds the element.
    ExposeLayerElementNormal(ExposeContext* scene, zudavi::ZozLayerElementNormal* element, const void* owner);

    zudavi::ZozLayerElementNormal* GetZozElement() const { return _layerElement; }

    int GetMappingMode() const;
    int GetReferenceMode() const;
    void SetMappingMode(int mode);
    void SetReferenceMode(int mode);
    int GetDirectArrayLength() const;
    int GetIndexArrayLength() const;
    void GetDirectArrayAt(int index, double* out) const;
    // 0 outside the array.
    int GetIndexArrayAt(int index) const;
    // Both arrays whole, the index array whatever the modes.
    void CopyToBuffer(double* direct, int* indices) const;
    // Each array whose count is positive becomes that many items from the host; the modes stay.
    void CopyFromBuffer(int directCount, const double* direct, int indexCount, const int* indices);
    void DirectArrayAdd(const float* in);
    // A negative count counts as 0.
    void IndexArraySetCount(int count);
    void IndexArraySetAt(int index, int value);

private:
    ExposeHeld<zudavi::ZozLayerElementNormal> _layerElement;
};
