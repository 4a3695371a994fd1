#pragma once
// Making the objects a read's records name, as the readers of every generation do: the class a type word and
// subtype name (registered at run time when the manager knows none), a reference's clone or a new object of it
// merged with its class template, and the names of nested documents' objects.

#include "zudavi/fileio/classtemplatemap.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozDocument;
class ZozManager;
class ZozObject;

// Clone or create: a reference object of the class that can be loaded or cloned gives the object, else a new
// object of the class named name; either way merged with its class template. Null for an invalid class or a
// new object that is not a ZozObject of it.
ZozObject* CreateOrCloneReference(ZozManager& manager, const char* name, ZozObject* reference,
                                  const ZozClassId& classId, ClassTemplateMap& templates);

// Whether a file can hold objects of the class: the class or an ancestor below the root class has a file type
// word. Importers, settings trees, processors and the like have none.
bool IsZozFileClass(const ZozClassId& classId);

// The class that the type word and subtype name without registering one: the definition classes of three
// words, the file class of the pair, else a file class of the base's family named by the subtype or the type
// word. Invalid when none is found.
ZozClassId FindRuntimeClass(const ZozClassId& base, const char* type, const char* subtype, ZozManager& manager);

// The class to create for a record that no reader of its own takes; a new runtime class, derived from base,
// when the manager knows none.
ZozClassId CheckRuntimeClass(const ZozClassId& base, const char* type, const char* subtype, ZozManager& manager);

template <typename T>
ZozClassId CheckRuntimeClass(T* /*typed*/, const char* type, const char* subtype, ZozManager& manager)
{
    return CheckRuntimeClass(T::ClassId, type, subtype, manager);
}

// The names of the objects of a nested document lose that document's name and "::" as a prefix; nested
// documents first.
void FixDocumentNames(ZozDocument* document);

template <typename T>
T* CreateOrCloneReference(ZozManager& manager, const char* name, ZozObject* reference, ClassTemplateMap& templates)
{
    return static_cast<T*>(CreateOrCloneReference(manager, name, reference, T::ClassId, templates));
}

} // namespace zudavi
