#include "zudavi/scenegraph/zozmediaclip.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozMediaClip)

ZozMediaClip::ZozMediaClip(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozMediaClip::~ZozMediaClip() = default;

} // namespace zudavi
