/*
 * Fills the tables of callbacks through which properties, pages and queries reach their owning
 * objects; each function assigns only its own entries and leaves the others as they were.
 */
#include "zudavi/objects/zozobjectservicesfill.h"

#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

void ZozFillPropertyOwnerServices(ZozPropertyServices& table)
{
    table.mIsConstructed = [](const ZozObject& owner) { return owner.GetObjectFlags(ZozObject::eInitialized); };
    // The cast keeps the number, so both enums must agree: 0 set request, 1 set, 2 get.
    table.mPropertyNotify = [](ZozObject& owner, ZozPropertyServices::ENotifyType type, ZozProperty& property) {
        return owner.PropertyNotify(ZozObject::EPropertyNotifyType(type), property);
    };
    table.mPassesGets = [](const ZozObject& owner) { return owner.PassesPropertyGets(); };
    table.mConnectNotify = [](ZozObject& owner, const ZozConnectEvent& event) { return owner.ConnectNotify(event); };
    table.mGetName = [](const ZozObject& owner) { return owner.GetName(); };
    table.mGetRootProperty = [](const ZozObject& owner) { return owner.mRootProperty; };
    // Reads the id at each call, so one assigned after the filling is still seen.
    table.mGetObjectClassId = [] { return ZozObject::ClassId; };
}

void ZozFillPropertyPageServices(ZozPropertyPageServices& table)
{
    // The flag is per thread, so the answer is the calling thread's.
    table.mIsWipeMode = &ZozObject::GetWipeMode;
}

void ZozFillQueryServices(ZozQueryServices& table)
{
    // The cast from void checks and adjusts nothing: owner must hold the address of a ZozObject.
    table.mGetOwnerClass = [](void* owner) { return static_cast<ZozObject*>(owner)->GetRuntimeClassId(); };
}

} // namespace zudavi
