#include "zudavi/geometry/zozblendshapechannel.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBlendShapeChannel)

ZozBlendShapeChannel::ZozBlendShapeChannel(ZozManager& manager, const char* name) : ZozSubDeformer(manager, name) {}

ZozBlendShapeChannel::~ZozBlendShapeChannel() = default;

} // namespace zudavi
