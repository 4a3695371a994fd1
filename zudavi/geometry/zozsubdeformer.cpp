/*
 * Puts the state shared by the parts of a deformer at its start value, with the multi-layer flag
 * off.
 */
#include "zudavi/geometry/zozsubdeformer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSubDeformer)

ZozSubDeformer::ZozSubDeformer(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSubDeformer::~ZozSubDeformer() = default;

void ZozSubDeformer::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mMultiLayer = false;
}

} // namespace zudavi
