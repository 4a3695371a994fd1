#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozMesh)

ZozMesh::ZozMesh(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozMesh::~ZozMesh() = default;

} // namespace zudavi
