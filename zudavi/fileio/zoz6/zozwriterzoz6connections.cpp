// "Connect" records of a ZOZ 6 write: objects and properties named by their prefixed and hierarchical names.
// A node attribute written inside its node's record is named by its node.

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

namespace {

// Turns the links of a scene into "Connect" records, each a two-letter kind followed by the names
// of the source and then of the destination. WriteObjectConnections walks what is connected into
// one object and its properties, and hands each link to the WriteFieldConnection overload that
// fits its two ends. Those overloads choose the kind, and some replace a node attribute by its
// first node or drop a link that the node's own record already implies. They return false for
// unusable ends, and true both for a written record and for a link that needs none.
ZozNode* Zoz6NodeOf(ZozObject* attribute)
{
    return static_cast<ZozNodeAttribute*>(attribute)->GetNode(0);
}

// A property without an owner gives an empty name, so the record keeps its number of fields.
ZozString Zoz6OwnerName(ZozProperty& property)
{
    ZozObject* owner = property.GetZozObject();
    return owner ? owner->GetNameWithNameSpacePrefix() : ZozString();
}

// Null counts as not savable, which lets callers pass the result of a lookup unchecked.
bool Zoz6Savable(const ZozObject* object)
{
    return object && object->GetObjectFlags(ZozObject::eSavable);
}

} // namespace

// Maps an attribute that has no record of its own to the first node it is connected to, or to null
// if there is none. Null, other objects and storable attributes come back unchanged.
ZozObject* ZozWriterZoz6::GetObjectIndirection(ZozObject* object)
{
    if (!object || !IsNodeAttribute(object) || IsStorableNodeAttribute(object))
        return object;
    return object->mRootProperty.GetDstObject<ZozNode>(0);
}

bool ZozWriterZoz6::WriteFieldConnection(ZozDocument*, ZozObject* source, ZozObject* destination)
{
    if (!source || !destination || source == destination)
        return false;
    // An attribute written inside its node's record needs no link to it. That holds for a node
    // without subdivision data when the "Model" setting is off or the attribute is not storable.
    // With the setting on, a storable attribute gets its "OO" record.
    if (IsNodeAttribute(source) && destination->GetClassId().Is(ZozNode::ClassId)) {
        ZozNode* node = Zoz6NodeOf(source);
        if (node && !node->GetSubdiv() &&
            (!Setting("Export|AdvOptGrp|Zoz|Model", true) || !IsStorableNodeAttribute(source)))
            return true;
    }
    // Only the destination is renamed here; the source keeps its own name.
    if (IsNodeAttribute(destination) && Zoz6NodeOf(destination) && !IsStorableNodeAttribute(destination))
        destination = Zoz6NodeOf(destination);
    mStream->FieldWriteBegin("Connect");
    mStream->FieldWriteS("OO");
    mStream->FieldWriteS(source->GetNameWithNameSpacePrefix());
    mStream->FieldWriteS(destination->GetNameWithNameSpacePrefix());
    mStream->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz6::WriteFieldConnection(ZozDocument* document, ZozObject* source, ZozProperty& destination)
{
    if (!source || !destination.IsValid())
        return false;
    mStream->FieldWriteBegin("Connect");
    // "EP" marks a link that starts at the document being written, "OP" one from any other object.
    // The fields after it are the same for both.
    mStream->FieldWriteS(source == document ? "EP" : "OP");
    mStream->FieldWriteS(source->GetNameWithNameSpacePrefix());
    mStream->FieldWriteS(Zoz6OwnerName(destination));
    mStream->FieldWriteS(destination.GetHierarchicalName());
    mStream->FieldWriteEnd();
    return true;
}

// The kind is "PO", and the source takes two fields, its owner's name and its path within that
// owner, before the single destination name.
bool ZozWriterZoz6::WriteFieldConnection(ZozDocument*, ZozProperty& source, ZozObject* destination)
{
    if (!destination || !source.IsValid())
        return false;
    if (IsNodeAttribute(destination)) {
        // The attribute's record is its node's; an attribute without a node has no record to name.
        destination = Zoz6NodeOf(destination);
        if (!destination)
            return true;
    }
    mStream->FieldWriteBegin("Connect");
    mStream->FieldWriteS("PO");
    mStream->FieldWriteS(Zoz6OwnerName(source));
    mStream->FieldWriteS(source.GetHierarchicalName());
    mStream->FieldWriteS(destination->GetNameWithNameSpacePrefix());
    mStream->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz6::WriteFieldConnection(ZozDocument*, ZozProperty& source, ZozProperty& destination)
{
    if (!source.IsValid() || !destination.IsValid())
        return false;
    mStream->FieldWriteBegin("Connect");
    mStream->FieldWriteS("PP");
    mStream->FieldWriteS(Zoz6OwnerName(source));
    mStream->FieldWriteS(source.GetHierarchicalName());
    mStream->FieldWriteS(Zoz6OwnerName(destination));
    mStream->FieldWriteS(destination.GetHierarchicalName());
    mStream->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz6::WriteFieldConnection(ZozDocument* document, ZozObject* object, ZozDocument* objectDocument)
{
    if (!document || !object || !objectDocument)
        return false;
    // An object belonging to the document being written needs no record, and this counts as
    // success.
    if (document == objectDocument)
        return true;
    mStream->FieldWriteBegin("Connect");
    mStream->FieldWriteS("OD");
    mStream->FieldWriteS(object->GetNameWithNameSpacePrefix());
    mStream->FieldWriteS(objectDocument->GetNameWithNameSpacePrefix());
    mStream->FieldWriteEnd();
    return true;
}

// Looks at sources only, so a link is written when its destination object is visited. Object
// sources of the root come first, then the sources of each property, then property sources of the
// root.
void ZozWriterZoz6::WriteObjectConnections(ZozDocument* document, ZozObject* object, bool)
{
    if (!Zoz6Savable(object))
        return;
    for (int i = 0, count = object->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* source = object->mRootProperty.GetSrcObject(i);
        // Sources from another document are passed over here; the property loops below make no
        // such test.
        if (Zoz6Savable(source) && source->GetDocument() == document)
            WriteFieldConnection(document, source, object);
    }
    const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    // The walk covers the descendants of the root and not the root itself, which is why the root's
    // own sources have separate loops before and after it.
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        // Most properties have no source at all: the plain count says so before the filtered views are built.
        if (property.GetSrcCount() == 0 || property.GetFlag(ZozPropertyFlags::eNotSavable))
            continue;
        for (int i = 0, count = property.GetSrcPropertyCount(); i < count; ++i) {
            ZozProperty source = property.GetSrcProperty(i);
            if (source.IsValid() && !source.GetFlag(ZozPropertyFlags::eNotSavable) &&
                Zoz6Savable(source.GetZozObject()))
                WriteFieldConnection(document, source, property);
        }
        for (int i = 0, count = property.GetSrcObjectCount(); i < count; ++i) {
            ZozObject* source = property.GetSrcObject(i);
            if (Zoz6Savable(source))
                WriteFieldConnection(document, source, property);
        }
    }
    // The destination passed on is the object, not its root property, so these links become "PO"
    // records.
    for (int i = 0, count = object->mRootProperty.GetSrcPropertyCount(); i < count; ++i) {
        ZozProperty source = object->mRootProperty.GetSrcProperty(i);
        if (source.IsValid() && !source.GetFlag(ZozPropertyFlags::eNotSavable))
            WriteFieldConnection(document, source, object);
    }
}

} // namespace zudavi
