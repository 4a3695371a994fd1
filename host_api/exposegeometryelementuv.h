#pragma once
// The host's handle on a UV set of a mesh, found by its name or created on the mesh. A handle may hold no
// element (a name already taken gives one); each call then prints its line, without a line end, and answers
// its neutral result. Host buffers: the direct array as 2 doubles a UV, the index array one int an entry; one
// UV read as 2 floats, added from 2 floats.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozLayerElementUV;
}

class ExposeGeometryElementUV : public ExposeBase
{
public:
    // owner: the mesh the element belongs to.
    ExposeGeometryElementUV(ExposeContext* scene, zudavi::ZozLayerElementUV* element, const void* owner);

    zudavi::ZozLayerElementUV* GetZozElement() const { return _element; }

    int GetMappingMode() const;
    int GetReferenceMode() const;
    void SetMappingMode(int mode);
    void SetReferenceMode(int mode);
    int GetDirectArrayLength() const;
    int GetIndexArrayLength() const;
    void GetDirectArrayAt(int index, float* out) const;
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
    ExposeHeld<zudavi::ZozLayerElementUV> _element;
};
