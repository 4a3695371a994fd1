#include "zudavi/geometry/zozsubdeformer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSubDeformer)

ZozSubDeformer::ZozSubDeformer(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSubDeformer::~ZozSubDeformer() = default;

} // namespace zudavi
