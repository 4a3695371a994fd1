// The "Connections" section of a ZOZ 7 write: for every savable object of the document and its nested
// documents, the connections of which the object or one of its properties is the destination. Only objects the
// file holds a record for are named: a curve without keys, an attribute left out by the Model setting and the
// like have no id a reader could resolve, and a strict reader takes an undeclared id for a broken file.

#include <string>

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Writes the links between objects and properties as "C" records, seen from the destination. The
// document tree is first flattened into a list, then each listed document's members are walked,
// and for each savable member its object sources, the sources of its properties and the properties
// feeding the object itself are passed to the matching WriteFieldConnection overload. The overload
// checks that both ends have a record and writes a two-letter kind followed by the source and then
// the destination. Ids must therefore be settled before this section is written.
bool Zoz7IsCharacter(const ZozObject& object)
{
    // The class test must come first, since the cast to ZozConstraint is valid only once it has
    // passed.
    return object.GetRuntimeClassId().Is(ZozConstraint::ClassId) &&
           static_cast<const ZozConstraint&>(object).GetConstraintType() == ZozConstraint::eCharacter;
}

// Validity is checked before the flag is read, so an invalid property counts as not savable.
bool Zoz7PropertySavable(const ZozProperty& property)
{
    return property.IsValid() && !property.GetFlag(ZozPropertyFlags::eNotSavable);
}

} // namespace

// Lists a document ahead of its nested ones, without duplicates. If A holds B and C, and B also
// holds C, the result is A, B, C.
void ZozWriterZoz7_Impl::CollectDocumentHiearchy(ZozArray<ZozDocument*>& documents, ZozDocument* document)
{
    if (!document || documents.Find(document) >= 0)
        return;
    // Added before the recursion, so that a document reached again through its own descendants is
    // found in the list and the descent ends.
    documents.Add(document);
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozDocument::ClassId);
    const int count = document->mRootProperty.GetSrcObjectCount(criteria);
    for (int i = 0; i < count; ++i)
        CollectDocumentHiearchy(documents,
                                static_cast<ZozDocument*>(document->mRootProperty.GetSrcObject(criteria, i)));
}

// Puts a blank comment and then "source, destination" above the record in non-binary files. A null
// name is written as empty text.
void ZozWriterZoz7_Impl::WriteCommentsForConnections(const char* source, const char* destination)
{
    if (mIO->IsBinary())
        return;
    std::string line = source ? source : "";
    line += ", ";
    line += destination ? destination : "";
    mIO->WriteComments("");
    mIO->WriteComments(line.c_str());
}

// The child is the source and the containing document the destination, so the child's id comes
// first.
bool ZozWriterZoz7_Impl::WriteFieldConnection(ZozDocument* document, ZozDocument* childDocument)
{
    if (!document || !childDocument || !HasRecord(document) || !HasRecord(childDocument))
        return false;
    WriteCommentsForConnections(childDocument->GetNameWithNameSpacePrefix().Buffer(),
                                document->GetNameWithNameSpacePrefix().Buffer());
    mIO->FieldWriteBegin("C");
    mIO->FieldWriteS("OO");
    mIO->FieldWriteLL(GetObjectId(childDocument));
    mIO->FieldWriteLL(GetObjectId(document));
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteFieldConnection(ZozDocument*, ZozObject* source, ZozObject* destination)
{
    if (!HasRecord(source) || !HasRecord(destination))
        return false;
    WriteCommentsForConnections(source->GetNameWithNameSpacePrefix().Buffer(),
                                destination->GetNameWithNameSpacePrefix().Buffer());
    mIO->FieldWriteBegin("C");
    mIO->FieldWriteS("OO");
    mIO->FieldWriteLL(GetObjectId(source));
    mIO->FieldWriteLL(GetObjectId(destination));
    mIO->FieldWriteEnd();
    return true;
}

// Two layouts are possible. An ordinary source gives "OP", source id, owner id, property name;
// when the source is the document being walked, the result is "EP", owner id, property name, with
// no source id.
bool ZozWriterZoz7_Impl::WriteFieldConnection(ZozDocument* document, ZozObject* source, ZozProperty& destination)
{
    ZozObject* owner = destination.IsValid() ? destination.GetZozObject() : nullptr;
    // An invalid destination leaves owner null, and the record test on it comes before owner is
    // used below.
    if (!HasRecord(source) || !HasRecord(owner))
        return false;
    const bool fromDocument = source == document;
    WriteCommentsForConnections(fromDocument ? "" : source->GetNameWithNameSpacePrefix().Buffer(),
                                owner->GetNameWithNameSpacePrefix().Buffer());
    mIO->FieldWriteBegin("C");
    if (fromDocument) {
        mIO->FieldWriteS("EP");
    } else {
        mIO->FieldWriteS("OP");
        mIO->FieldWriteLL(GetObjectId(source));
    }
    mIO->FieldWriteLL(GetObjectId(owner));
    mIO->FieldWriteS(destination.GetHierarchicalName());
    mIO->FieldWriteEnd();
    return true;
}

// A property as source takes two fields, its owner's id and its hierarchical name, and the
// destination id follows: "PO", owner id, name, destination id.
bool ZozWriterZoz7_Impl::WriteFieldConnection(ZozDocument*, ZozProperty& source, ZozObject* destination)
{
    ZozObject* owner = source.IsValid() ? source.GetZozObject() : nullptr;
    if (!HasRecord(owner) || !HasRecord(destination))
        return false;
    WriteCommentsForConnections(owner->GetNameWithNameSpacePrefix().Buffer(),
                                destination->GetNameWithNameSpacePrefix().Buffer());
    mIO->FieldWriteBegin("C");
    mIO->FieldWriteS("PO");
    mIO->FieldWriteLL(GetObjectId(owner));
    mIO->FieldWriteS(source.GetHierarchicalName());
    mIO->FieldWriteLL(GetObjectId(destination));
    mIO->FieldWriteEnd();
    return true;
}

// Both ends are given as owner id and property name, source pair first, which makes four fields
// after "PP".
bool ZozWriterZoz7_Impl::WriteFieldConnection(ZozDocument*, ZozProperty& source, ZozProperty& destination)
{
    ZozObject* sourceOwner = source.IsValid() ? source.GetZozObject() : nullptr;
    ZozObject* destinationOwner = destination.IsValid() ? destination.GetZozObject() : nullptr;
    if (!HasRecord(sourceOwner) || !HasRecord(destinationOwner))
        return false;
    WriteCommentsForConnections(sourceOwner->GetNameWithNameSpacePrefix().Buffer(),
                                destinationOwner->GetNameWithNameSpacePrefix().Buffer());
    mIO->FieldWriteBegin("C");
    mIO->FieldWriteS("PP");
    mIO->FieldWriteLL(GetObjectId(sourceOwner));
    mIO->FieldWriteS(source.GetHierarchicalName());
    mIO->FieldWriteLL(GetObjectId(destinationOwner));
    mIO->FieldWriteS(destination.GetHierarchicalName());
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteFieldConnectionToDocument(ZozDocument* document, ZozObject* object,
                                                        ZozDocument* destination)
{
    if (!object || !destination)
        return false;
    // A destination equal to the document itself counts as success without a record being written.
    if (destination == document)
        return true;
    if (!HasRecord(object) || !HasRecord(destination))
        return false;
    WriteCommentsForConnections(object->GetNameWithNameSpacePrefix().Buffer(),
                                destination->GetNameWithNameSpacePrefix().Buffer());
    mIO->FieldWriteBegin("C");
    mIO->FieldWriteS("OD");
    mIO->FieldWriteLL(GetObjectId(object));
    mIO->FieldWriteLL(GetObjectId(destination));
    mIO->FieldWriteEnd();
    return true;
}

// Null objects and objects that are not savable are ignored here, so callers can pass what an
// indexed look-up returns without testing it.
void ZozWriterZoz7_Impl::WriteObjectConnections(ZozDocument* document, ZozObject* object, bool withAttributes)
{
    if (!object || !object->GetObjectFlags(ZozObject::eSavable))
        return;
    ZozProperty& root = object->mRootProperty;
    if (object->GetRuntimeClassId().Is(ZozDocument::ClassId)) {
        // A nested document gets the one link to its parent here. The links among its own members
        // are written when that document's turn comes in the list, so they are not repeated at
        // this point.
        WriteFieldConnection(document, static_cast<ZozDocument*>(object));
    } else {
        const bool isNode = object->GetRuntimeClassId().Is(ZozNode::ClassId);
        for (int i = 0, count = root.GetSrcObjectCount(); i < count; ++i) {
            ZozObject* source = root.GetSrcObject(i);
            // Sources belonging to another document are left out of the object links; the property
            // links below have no such test.
            if (!source || !source->GetObjectFlags(ZozObject::eSavable) || DocumentOf(*source) != document)
                continue;
            // With the Model setting off, node attributes are dropped as sources of nodes, but
            // they can still be sources of other objects.
            if (!withAttributes && isNode && source->GetRuntimeClassId().Is(ZozNodeAttribute::ClassId))
                continue;
            WriteFieldConnection(document, source, object);
        }
    }
    const ZozPropertyHandle rootHandle = root.GetPropertyHandle();
    // Visits nested properties too, but not the root itself, whose property sources are handled by
    // the last loop.
    for (ZozPropertyHandle handle = rootHandle.GetFirstDescendent(); handle.Valid();
         handle = rootHandle.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        // Most properties have no source at all: the unfiltered count says so, before the flags are looked up
        // and without building the filtered views (property sources, object sources) the counts below make.
        if (!property.IsValid() || property.GetSrcCount() == 0 || !Zoz7PropertySavable(property))
            continue;
        for (int i = 0, count = property.GetSrcPropertyCount(); i < count; ++i) {
            ZozProperty source = property.GetSrcProperty(i);
            ZozObject* owner = source.IsValid() ? source.GetZozObject() : nullptr;
            if (Zoz7PropertySavable(source) && owner && owner->GetObjectFlags(ZozObject::eSavable))
                WriteFieldConnection(document, source, property);
        }
        // The source may be the walked document itself, in which case the overload writes the "EP"
        // form.
        for (int i = 0, count = property.GetSrcObjectCount(); i < count; ++i) {
            ZozObject* source = property.GetSrcObject(i);
            if (source && source->GetObjectFlags(ZozObject::eSavable))
                WriteFieldConnection(document, source, property);
        }
    }
    // Properties connected straight to the object arrive at its root property, so they are written
    // with the object as destination, the "PO" form.
    for (int i = 0, count = root.GetSrcPropertyCount(); i < count; ++i) {
        ZozProperty source = root.GetSrcProperty(i);
        if (Zoz7PropertySavable(source))
            WriteFieldConnection(document, source, object);
    }
}

// Writes one "Connections" section for the whole document tree. The section is opened and closed
// even when no link is found, while a null document writes nothing.
void ZozWriterZoz7_Impl::WriteObjectConnections(ZozDocument* document)
{
    if (!document)
        return;
    WriteSectionComments(" Object connections");
    mIO->FieldWriteBegin("Connections");
    mIO->FieldWriteBlockBegin();
    ZozArray<ZozDocument*> documents;
    CollectDocumentHiearchy(documents, document);
    const bool characters = Setting("Export|AdvOptGrp|Zoz|Character", true);
    // Read once for the section: a settings look-up walks the settings tree by path, and every object asks.
    const bool withAttributes = Setting("Export|AdvOptGrp|Zoz|Model", true);
    for (int d = 0; d < documents.GetCount(); ++d) {
        ZozDocument* walked = documents[d];
        ZozProperty& root = walked->mRootProperty;
        // Stays null for a document that is not a scene, which then takes the plain walk in index
        // order.
        ZozScene* scene = walked->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(walked) : nullptr;
        if (scene && characters) {
            // Plugs and characters lead, so that a reader has them before the objects that refer to them.
            ZozArray<ZozObject*> leading;
            for (int i = 0; i < scene->GetControlSetPlugCount(); ++i)
                if (ZozObject* plug = scene->GetControlSetPlug(i))
                    leading.Add(plug);
            for (int i = 0; i < leading.GetCount(); ++i)
                WriteObjectConnections(walked, leading[i], withAttributes);
            // The document's members once for both passes: each indexed look-up searches the connection
            // point's filtered views again.
            ZozArray<ZozObject*> members;
            for (int i = 0, count = root.GetSrcObjectCount(); i < count; ++i)
                if (ZozObject* object = root.GetSrcObject(i))
                    members.Add(object);
            // Pass 0 takes the characters and pass 1 the other members, so a member is handled in
            // one pass and not both. Plugs were written above and are kept out by the look-up in
            // leading; without it their links would appear twice.
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < members.GetCount(); ++i) {
                    ZozObject* object = members[i];
                    if (Zoz7IsCharacter(*object) == (pass == 0) && leading.Find(object) < 0)
                        WriteObjectConnections(walked, object, withAttributes);
                }
            }
        } else {
            // With the Character setting off no special order is kept, and scenes are walked like
            // other documents.
            for (int i = 0, count = root.GetSrcObjectCount(); i < count; ++i)
                WriteObjectConnections(walked, root.GetSrcObject(i), withAttributes);
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

} // namespace zudavi
