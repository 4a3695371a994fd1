#include "zudavi/geometry/zozsurfacelambert.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSurfaceLambert)

ZozSurfaceLambert::ZozSurfaceLambert(ZozManager& manager, const char* name) : ZozSurfaceMaterial(manager, name) {}

ZozSurfaceLambert::~ZozSurfaceLambert() = default;

} // namespace zudavi
