#pragma once
// The host's handle on one animation layer; the node handle's curve queries take it to name the layer.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozAnimLayer;
}

class ExposeAnimationLayer : public ExposeBase
{
public:
    ExposeAnimationLayer(ExposeContext* scene, zudavi::ZozAnimLayer* layer);

    // Null for a handle without layer: a curve query then finds no curve.
    zudavi::ZozAnimLayer* GetLayer() const { return _animLayer; }

    int GetLengthOfName() const;
    bool CopyNameToBuffer(char* buffer, int size) const;

private:
    zudavi::ZozAnimLayer* _animLayer;
};
