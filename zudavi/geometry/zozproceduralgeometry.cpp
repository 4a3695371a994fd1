/*
 * Passes manager and name straight to ZozGeometry; the class holds no state of its own.
 */
#include "zudavi/geometry/zozproceduralgeometry.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProceduralGeometry)

ZozProceduralGeometry::ZozProceduralGeometry(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozProceduralGeometry::~ZozProceduralGeometry() = default;

} // namespace zudavi
