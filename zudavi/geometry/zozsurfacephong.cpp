#include "zudavi/geometry/zozsurfacephong.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSurfacePhong)

ZozSurfacePhong::ZozSurfacePhong(ZozManager& manager, const char* name) : ZozSurfaceLambert(manager, name) {}

ZozSurfacePhong::~ZozSurfacePhong() = default;

} // namespace zudavi
