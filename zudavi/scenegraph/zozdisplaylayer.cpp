#include "zudavi/scenegraph/zozdisplaylayer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozDisplayLayer)

ZozDisplayLayer::ZozDisplayLayer(ZozManager& manager, const char* name) : ZozCollectionExclusive(manager, name) {}

ZozDisplayLayer::~ZozDisplayLayer() = default;

} // namespace zudavi
