#pragma once
// The host's handle on one polygon mesh. It holds no mesh when triangulation could not be done; each query then
// prints its "is null" line.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozMesh;
}

class ExposeMesh : public ExposeBase
{
public:
    ExposeMesh(ExposeScene* scene, zudavi::ZozMesh* mesh);

    zudavi::ZozMesh* GetZozMesh() const { return _mesh; }

private:
    zudavi::ZozMesh* _mesh;
};
