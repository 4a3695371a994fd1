/*
 * Implements the test objects that log the notifications they get. Each notification override
 * first stores a record, then either refuses by returning false or passes the call on to the
 * parent class. RegisterTestClasses fills in the class IDs and has to run before objects are
 * created; ManagerTest does this in SetUp.
 */
#include "tests/objects/manager_fixture.h"

#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace zudavi_test {

ZOZOBJECT_IMPLEMENT(RecordingObject)
ZOZOBJECT_IMPLEMENT(RecordingChild)

RecordingObject::RecordingObject(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

RecordingChild::RecordingChild(ZozManager& manager, const char* name) : RecordingObject(manager, name) {}

void RecordingObject::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    Weight.StaticInit(this, "Weight", ZozDoubleDT, 1.0, forceSet);
    Caption.StaticInit(this, "Caption", ZozStringDT, ZozString("none"), forceSet);
    Target.StaticInit(this, "Target", ZozReferenceObjectDT, nullptr, forceSet);
}

bool RecordingObject::ConnectNotify(const ZozConnectEvent& event)
{
    // Recorded before the refusal checks, so refused requests show up in mConnects too.
    mConnects.push_back({event.GetType(), event.GetDirection(), event.GetSrc(), event.GetDst()});
    if (event.GetType() == ZozConnectEvent::eConnectRequest && mRefuseConnectRequest)
        return false;
    if (event.GetType() == ZozConnectEvent::eDisconnectRequest && mRefuseDisconnectRequest)
        return false;
    return ParentClass::ConnectNotify(event);
}

bool RecordingObject::PropertyNotify(EPropertyNotifyType type, ZozProperty& property)
{
    mProperties.push_back({type, property});
    // Only eSetRequest and eGet can be refused here; other types go on to the parent, whose answer
    // is returned.
    if ((type == eSetRequest && mRefuseSet) || (type == eGet && mRefuseGet))
        return false;
    return ParentClass::PropertyNotify(type, property);
}

std::vector<int> RecordingObject::ConnectTypes() const
{
    std::vector<int> types;
    for (const ConnectRecord& record : mConnects)
        types.push_back(record.mType);
    return types;
}

void RegisterTestClasses(ZozManager& manager)
{
    // Finding RecordingObject stands for both classes, since they are registered together; a
    // second call changes nothing.
    if (manager.FindClass("RecordingObject").IsValid())
        return;
    // The base goes first because the registration of RecordingChild passes
    // RecordingObject::ClassId as its parent.
    RecordingObject::ClassId = manager.Internal_RegisterZozClass("RecordingObject", ZozObject::ClassId,
                                                                 RecordingObject::Allocate, "Recording", "");
    RecordingObject::ClassId.SetObjectTypePrefix("Rec::");
    RecordingChild::ClassId = manager.Internal_RegisterZozClass("RecordingChild", RecordingObject::ClassId,
                                                                RecordingChild::Allocate, "Recording", "Child");
}

} // namespace zudavi_test
