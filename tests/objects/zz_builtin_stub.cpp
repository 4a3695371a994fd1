// TEMPORARY: stands in for the built-in registration until it lands.
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

void ZozManager::ClassInit()
{
    // ZozObject is the root of the classes, hence the empty parent id.
    ZozObject::ClassId = Internal_RegisterZozClass("ZozObject", ZozClassId(), ZozObject::Allocate, "Object", "");
}

void ZozManager::ClassRelease()
{
    ZozClassRegistry::ReleaseAllClasses();
}

void ZozManager::DataTypeInit()
{
    // These shared handles must be filled before a property is created with them, as the tests do
    // with ZozUrlDT.
    ZozBoolDT = CreateDataType("Bool", eZozBool);
    ZozIntDT = CreateDataType("Integer", eZozInt);
    ZozDoubleDT = CreateDataType("Number", eZozDouble);
    ZozDouble4x4DT = CreateDataType("Matrix", eZozDouble4x4);
    ZozTimeDT = CreateDataType("Time", eZozTime);
    ZozStringDT = CreateDataType("KString", eZozString);
    ZozReferenceObjectDT = CreateDataType("object", eZozReference);
    // Urls are stored as strings; only the handle and its name set them apart from ZozStringDT.
    ZozUrlDT = CreateDataType("Url", eZozString);
}

} // namespace zudavi
