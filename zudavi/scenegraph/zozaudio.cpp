#include "zudavi/scenegraph/zozaudio.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAudio)

ZozAudio::ZozAudio(ZozManager& manager, const char* name) : ZozMediaClip(manager, name) {}

ZozAudio::~ZozAudio() = default;

} // namespace zudavi
