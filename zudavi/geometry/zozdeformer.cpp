/*
 * Registers the deformer class and puts the multi-layer flag back to false whenever a deformer is
 * constructed.
 */
#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozDeformer)

ZozDeformer::ZozDeformer(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozDeformer::~ZozDeformer() = default;

void ZozDeformer::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mMultiLayer = false;
}

} // namespace zudavi
