#include "zudavi/animation/zozanimlayer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimLayer)

ZozAnimLayer::ZozAnimLayer(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozAnimLayer::~ZozAnimLayer() = default;

} // namespace zudavi
