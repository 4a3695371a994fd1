/*
 * Gives a reference object its ten properties and their defaults. The base class sets up its own
 * properties first; then each one here is bound to the object under its name and type, with
 * forceSet passed on unchanged. The depth defaults to 0 and the four state flags to false, so a
 * new reference reads as neither loaded nor locked.
 */
#include "zudavi/scenegraph/zozreference.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSceneReference)

ZozSceneReference::ZozSceneReference(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSceneReference::~ZozSceneReference() = default;

void ZozSceneReference::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const ZozString empty;
    ReferenceFilePath.StaticInit(this, "ReferenceFilePath", ZozStringDT, empty, forceSet);
    ReferenceNameSpace.StaticInit(this, "ReferenceNameSpace", ZozStringDT, empty, forceSet);
    ReferenceNodeName.StaticInit(this, "ReferenceNodeName", ZozStringDT, empty, forceSet);
    ReferenceDepth.StaticInit(this, "ReferenceDepth", ZozIntDT, 0, forceSet);
    IsLoaded.StaticInit(this, "IsLoaded", ZozBoolDT, false, forceSet);
    IsLocked.StaticInit(this, "IsLocked", ZozBoolDT, false, forceSet);
    IsOriginalProxy.StaticInit(this, "IsOriginalProxy", ZozBoolDT, false, forceSet);
    IsActiveProxy.StaticInit(this, "IsActiveProxy", ZozBoolDT, false, forceSet);
    ProxyManagerName.StaticInit(this, "ProxyManagerName", ZozStringDT, empty, forceSet);
    ProxyTag.StaticInit(this, "ProxyTag", ZozStringDT, empty, forceSet);
}

} // namespace zudavi
