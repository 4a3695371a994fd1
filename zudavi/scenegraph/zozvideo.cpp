#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozVideo)

ZozVideo::ZozVideo(ZozManager& manager, const char* name) : ZozMediaClip(manager, name) {}

ZozVideo::~ZozVideo() = default;

} // namespace zudavi
