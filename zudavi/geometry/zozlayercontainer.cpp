#include "zudavi/geometry/zozlayercontainer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLayerContainer)

ZozLayerContainer::ZozLayerContainer(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLayerContainer::~ZozLayerContainer() = default;

} // namespace zudavi
