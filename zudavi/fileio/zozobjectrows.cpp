// The object makers the row dispatch of every generation's object section shares.

#include "zudavi/fileio/zozobjectrows.h"

#include "zudavi/fileio/zozreadobjects.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

bool ZozObjectIsA(const ZozObject* object, const ZozClassId& classId)
{
    // The null test comes first, so callers can pass the result of a failed creation straight in.
    return object && object->GetClassId().Is(classId);
}

void ZozDestroyRowObject(ZozObject& object)
{
    object.Destroy();
}

const ZozClassId& ZozRootObjectClass()
{
    return ZozObject::ClassId;
}

ZozObject* ZozMakeRowObject(ZozManager& manager, ZozObjectMake make, const ZozClassId& classId, const char* name,
                            ZozObject* reference, ClassTemplateMap& templates, ZozDocument* document)
{
    switch (make) {
    case ZozObjectMake::eTyped:
        return CreateOrCloneReference(manager, name, reference, classId, templates);
    case ZozObjectMake::eNew:
        return manager.CreateNewObjectFromClassId(classId, name);
    case ZozObjectMake::eByCreation:
        return manager.CreateNewObjectFromClassId(classId, name, document);
    // These two makes share the null answer with a failed creation, so a caller that must tell
    // them apart has to look at the make itself.
    case ZozObjectMake::eNothing:
    case ZozObjectMake::eRuntime:
        break;
    }
    return nullptr;
}

ZozObject* ZozMakeRuntimeObject(ZozManager& manager, const ZozClassId& classId, const char* name, ZozObject* reference,
                                ClassTemplateMap& templates)
{
    // A reference decides before the class is looked at, so an invalid classId matters only when a
    // new object has to be made.
    if (reference)
        return CreateOrCloneReference(manager, name, reference, classId, templates);
    if (!classId.IsValid())
        return nullptr;
    ZozObject* object = manager.CreateNewObjectFromClassId(classId, name);
    // Creating directly from the class id does not go through CreateOrCloneReference, so the
    // template is merged here.
    if (object)
        templates.MergeWithTemplate(object);
    return object;
}

ZozObject* ZozMakeThroughNamedClass(ZozManager& manager, const char* name, ZozObject* reference,
                                    const ZozClassId& classId, const char* className, ClassTemplateMap& templates)
{
    ZozClassId named = manager.FindClass(className);
    if (!named.IsValid())
        return CreateOrCloneReference(manager, name, reference, classId, templates);
    ZozObject* made = CreateOrCloneReference(manager, name, reference, named, templates);
    // The class found by name may be unrelated to classId, and callers may cast the result to
    // classId's type, so the made object is tested before it is handed out.
    if (ZozObjectIsA(made, classId))
        return made;
    // The result can be the reference itself, which existed before this call and must survive;
    // only an object made here is destroyed.
    if (made && made != reference)
        made->Destroy();
    return nullptr;
}

} // namespace zudavi
