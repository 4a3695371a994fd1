#include "zudavi/scenegraph/zozaudiolayer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAudioLayer)

ZozAudioLayer::ZozAudioLayer(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozAudioLayer::~ZozAudioLayer() = default;

} // namespace zudavi
