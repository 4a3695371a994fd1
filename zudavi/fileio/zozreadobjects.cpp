// The class of a record, the object made for it and the names of nested documents' objects, for every reader.

#include "zudavi/fileio/zozreadobjects.h"

#include <cstring>

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznodelinks.h"

namespace zudavi {

ZozObject* CreateOrCloneReference(ZozManager& manager, const char* name, ZozObject* reference,
                                  const ZozClassId& classId, ClassTemplateMap& templates)
{
    if (!classId.IsValid())
        return nullptr;
    ZozObject* result = nullptr;
    if (reference && reference->GetRuntimeClassId().Is(classId)) {
        if (!reference->ContentIsLoaded() && reference->ContentLoad() == 0) {
            result = reference;
        } else {
            // An object's own clone is of its compiled class: one of a runtime class is made from that class,
            // so that the clone keeps it.
            const ZozClassId runtime = reference->GetRuntimeClassId();
            ZozObject* clone = nullptr;
            if (runtime == reference->GetClassId()) {
                clone = reference->Clone(ZozObject::eReferenceClone);
            } else {
                clone = manager.CreateNewObjectFromClassId(runtime, reference->GetName(), nullptr, reference);
                if (clone)
                    clone->Copy(*reference);
            }
            if (clone && clone->GetRuntimeClassId().Is(classId)) {
                clone->SetInitialName(name);
                clone->SetName(name);
                result = clone;
            } else if (clone) {
                clone->Destroy();
            }
        }
    }
    if (!result) {
        result = manager.CreateNewObjectFromClassId(classId, name);
        if (result && !result->GetRuntimeClassId().Is(classId)) {
            result->Destroy();
            result = nullptr;
        }
    }
    if (result)
        templates.MergeWithTemplate(result);
    return result;
}

bool IsZozFileClass(const ZozClassId& classId)
{
    if (!classId.IsValid())
        return false;
    if (*classId.GetZozFileTypeName(false))
        return true;
    // Every class inherits the root's word, so the root's does not count for its descendants.
    for (ZozClassId at = classId.GetParent(); at.IsValid() && at.GetParent().IsValid(); at = at.GetParent())
        if (*at.GetZozFileTypeName(false))
            return true;
    return false;
}

ZozClassId FindRuntimeClass(const ZozClassId& base, const char* type, const char* subtype, ZozManager& manager)
{
    type = type ? type : "";
    subtype = subtype ? subtype : "";
    static const char* const kDefinitionClasses[][2] = {
        {"KZozProceduralGeometry", "DOROProceduralGeometryDefinition"},
        {"KZozEnvironment", "DOROEnvironmentDefinition"},
        {"KZozSwatchScene", "DOROSwatchSceneDefinition"},
    };
    for (const auto& row : kDefinitionClasses) {
        if (std::strcmp(type, row[0]) == 0) {
            ZozClassId found = manager.FindClass(row[1]);
            if (found.IsValid())
                return found;
        }
    }
    ZozClassId found = manager.FindZozFileClass(type, subtype);
    if (found.IsValid())
        return found;
    // A class found by a bare name from the file must be one the file could have written: of the base's
    // family and with a file type word, so that no file makes an importer, a settings tree or a processor.
    for (const char* name : {subtype, type}) {
        ZozClassId named = manager.FindClass(name);
        if (named.Is(base) && IsZozFileClass(named))
            return named;
    }
    return ZozClassId();
}

ZozClassId CheckRuntimeClass(const ZozClassId& base, const char* type, const char* subtype, ZozManager& manager)
{
    ZozClassId found = FindRuntimeClass(base, type, subtype, manager);
    if (found.IsValid())
        return found;
    type = type ? type : "";
    subtype = subtype ? subtype : "";
    ZozString className(type);
    className += "_";
    className += subtype;
    ZozClassId registered = manager.FindClass(className.Buffer());
    if (registered.IsValid() && registered.Is(base))
        return registered;
    ZozObjectCreateProc allocator = base.GetClassIdInfo() ? base.GetClassIdInfo()->mAllocator : nullptr;
    return manager.Internal_RegisterZozClass(className.Buffer(), base, allocator, type, subtype);
}

void FixDocumentNames(ZozDocument* document)
{
    // Nested documents are walked without recursion, each once: a document may name one of its ancestors.
    if (!document)
        return;
    ZozArray<ZozDocument*> order;
    ZozArray<ZozDocument*> pending;
    pending.Add(document);
    while (pending.GetCount() > 0) {
        ZozDocument* current = pending.RemoveAt(pending.GetCount() - 1);
        if (order.Find(current) >= 0)
            continue;
        order.Add(current);
        // Read off the connections: a scene's many members would fill a view only to find no document.
        ZozAppendSourceObjects(current->mRootProperty, pending);
    }
    // Children before their parents, as a depth-first walk would rename them.
    for (int k = order.GetCount() - 1; k >= 0; --k) {
        ZozDocument* current = order[k];
        // Whether it lies in a document, as GetDocument tells, without the view that asks for.
        ZozArray<ZozObject*> containers;
        ZozAppendDestinationObjects(current->mRootProperty, ZozDocument::ClassId, containers);
        if (containers.GetCount() == 0)
            continue;
        ZozString prefix = current->GetNameOnly() + "::";
        size_t length = std::strlen(prefix.Buffer());
        for (int i = 0, count = current->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
            ZozObject* member = current->mRootProperty.GetSrcObject(i);
            if (!member)
                continue;
            ZozString name = member->GetNameOnly();
            if (std::strncmp(name.Buffer(), prefix.Buffer(), length) == 0) {
                ZozString rest(name.Buffer() + length);
                member->SetInitialName(rest.Buffer());
                member->SetName(rest.Buffer());
            }
        }
    }
}

} // namespace zudavi
