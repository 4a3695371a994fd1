/*
 * Implements a display layer's four properties and their defaults: light grey, shown, not frozen,
 * no LOD box.
 */
#include "zudavi/scenegraph/zozdisplaylayer.h"

namespace zudavi {

const ZozDouble3 ZozDisplayLayer::sColorDefault(0.8, 0.8, 0.8);

ZOZOBJECT_IMPLEMENT(ZozDisplayLayer)

ZozDisplayLayer::ZozDisplayLayer(ZozManager& manager, const char* name) : ZozCollectionExclusive(manager, name) {}

ZozDisplayLayer::~ZozDisplayLayer() = default;

void ZozDisplayLayer::ConstructProperties(bool forceSet)
{
    // The parent's properties are set up before the layer adds its own, and both get the same
    // forceSet.
    ParentClass::ConstructProperties(forceSet);
    Color.StaticInit(this, "Color", ZozColor3DT, sColorDefault, forceSet);
    Show.StaticInit(this, "Show", ZozBoolDT, true, forceSet);
    Freeze.StaticInit(this, "Freeze", ZozBoolDT, false, forceSet);
    LODBox.StaticInit(this, "LODBox", ZozBoolDT, false, forceSet);
}

} // namespace zudavi
