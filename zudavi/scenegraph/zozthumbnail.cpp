#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozThumbnail)

ZozThumbnail::ZozThumbnail(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozThumbnail::~ZozThumbnail() = default;

} // namespace zudavi
