#include "host_api/exposemesh.h"

ExposeMesh::ExposeMesh(ExposeScene* scene, zudavi::ZozMesh* mesh) : ExposeBase(scene), _mesh(mesh) {}
