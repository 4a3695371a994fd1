// Property blocks of a ZOZ 6 write ("Properties60", or "Properties70" with a label field for the v7 variant),
// one "Property" record per savable property, and the class templates of the "Definitions" section.

#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozpropertyflagletters.h"
#include "zudavi/fileio/zozpropertytemplatewriter.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

namespace {

// Whether a property of the reference target has the same own name and an equal value.
bool Zoz6MatchesReference(const ZozObject& target, ZozProperty& property)
{
    // The own name is compared, not the path, and the walk stops at the first descendant that
    // agrees in both name and value. A same-named property with another value does not end the
    // search.
    const ZozPropertyHandle root = target.mRootProperty.GetPropertyHandle();
    const ZozString name = property.GetName();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid(); handle = root.GetNextDescendent(handle))
        if (std::strcmp(handle.GetName(), name.Buffer()) == 0 && property.CompareValue(ZozProperty(handle)))
            return true;
    return false;
}

} // namespace

// Writes one record with its fields in a fixed order: name, type word, label in 70 mode, flag
// letters, value, then limits or the enum list for the user properties that have them. Fields
// carry no tags of their own, so their order is the format.
void ZozWriterZoz6::WriteProperty(ZozProperty& property, bool nodeAttribute)
{
    if (!property.IsValid())
        return;
    // One look-up of the flags serves every test below.
    const uint32_t flags = uint32_t(property.GetFlags());
    // Both early returns come before FieldWriteBegin, so a skipped property leaves no open record
    // behind.
    if (flags & ZozPropertyFlags::eNotSavable)
        return;
    const ZozDataType dataType = property.GetPropertyDataType();
    const bool animatable = (flags & ZozPropertyFlags::eAnimatable) != 0;
    const bool user = (flags & ZozPropertyFlags::eUserDefined) != 0;

    mStream->FieldWriteBegin("Property");
    // A property at the top of its object is named by its own name: no string is built for it.
    const ZozPropertyHandle parent = property.GetPropertyHandle().GetParent();
    // Id 0 is the object's root property. A direct child of the root takes the short path, and a
    // property nested deeper is written with its hierarchical name.
    if (!parent.Valid() || parent.GetId() == 0) {
        const char* name = property.GetNameAsCStr();
        mStream->FieldWriteS(name ? name : "");
    } else {
        mStream->FieldWriteS(property.GetHierarchicalName());
    }
    const char* typeWord = animatable ? dataType.GetName() : ZozGetDataTypeNameForIO(dataType);
    mStream->FieldWriteS(typeWord);
    if (mProperties70Mode) {
        const char* label = dataType.GetName();
        // The label is written only when it adds something to the type word, ignoring case. For an
        // animatable property both strings come from dataType.GetName(), so its label is always
        // empty, but the field is still written to keep the later ones in place.
        mStream->FieldWriteS(strcasecmp(label, typeWord) == 0 ? "" : label);
    }
    // The zero fill ends the string even after N is appended behind the helper's letters. Six
    // bytes leave room for four letters from the helper, the N and the final zero.
    char letters[6] = {};
    int n = ZozPutPropertyFlagLetters(flags, letters);
    if (nodeAttribute)
        letters[n++] = 'N';
    mStream->FieldWriteS(letters);

    const EZozType type = dataType.GetType();
    ZozIOWritePropertyValue(*mStream, property, type);
    if (animatable && user && ZozIOHasUserLimits(type)) {
        double value = 0.0;
        property.Get(&value, eZozDouble);
        // A limit that is set but infinite or NaN counts as missing, so it never reaches the file
        // through this test.
        const bool finiteMin = property.HasMinLimit() && std::isfinite(property.GetMinLimit());
        const bool finiteMax = property.HasMaxLimit() && std::isfinite(property.GetMaxLimit());
        // Without any limit the value becomes both, and the property keeps them.
        if (!finiteMin && !finiteMax)
            property.SetLimits(value, value);
        // With one limit only the value stands for the missing one, so the pair always brackets the value.
        const double min = finiteMin || !finiteMax ? property.GetMinLimit() : value;
        // With value 5 and only a finite minimum of 0, min is 0 and max is 5. With no finite
        // limit, SetLimits has just stored 5 and 5 in the property, and both are read back from
        // there.
        const double max = finiteMax || !finiteMin ? property.GetMaxLimit() : value;
        ZozIOWritePropertyLimits(*mStream, type, min, max);
    }
    if (user && (type == eZozEnum || type == eZozEnumStringList)) {
        // Built whole before it is stored: the string type keeps no spare room.
        std::string joined;
        for (int i = 0, count = property.GetEnumCount(); i < count; ++i) {
            if (i > 0)
                joined += '~';
            // A null item adds no text but keeps its separator, so later items keep their index:
            // Red, null, Blue gives Red~~Blue.
            if (const char* item = property.GetEnumValue(i))
                joined += item;
        }
        mStream->FieldWriteS(joined.c_str());
    }
    mStream->FieldWriteEnd();
}

// Writes one block for the object and, for a node, appends the properties of its first attribute
// when IsStorableNodeAttribute rejects that attribute. A null object writes nothing and still
// counts as success.
bool ZozWriterZoz6::WriteObjectProperties(ZozObject* object)
{
    if (!object)
        return true;
    const ZozObject* reference = object->GetReferenceTo();
    ZozObject* attribute = nullptr;
    if (object->GetClassId().Is(ZozNode::ClassId))
        attribute = object->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozNodeAttribute::ClassId), 0);
    if (attribute == object || IsStorableNodeAttribute(attribute))
        attribute = nullptr;

    mStream->FieldWriteBegin(mProperties70Mode ? "Properties70" : "Properties60");
    mStream->FieldWriteBlockBegin();
    // The index has a meaning: slot 1 is the attribute, and o == 1 below makes WriteProperty add
    // the N letter that tells its properties from the node's own.
    ZozObject* owners[2] = {object, attribute};
    for (int o = 0; o < 2; ++o) {
        if (!owners[o])
            continue;
        const ZozPropertyHandle root = owners[o]->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
             handle = root.GetNextDescendent(handle)) {
            ZozProperty property(handle);
            if (property.GetFlag(ZozPropertyFlags::eNotSavable))
                continue;
            // An object with a reference target writes only the properties that differ from it.
            if (reference && Zoz6MatchesReference(*reference, property))
                continue;
            if (mTemplateMode && ZozProperty::HasDefaultValue(property))
                continue;
            WriteProperty(property, o == 1);
        }
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return true;
}

// Writes the template record of one class. For a node class it then goes on to the attribute
// classes used in the document, whose properties are marked with N through the callback's flag.
void ZozWriterZoz6::WritePropertyTemplate(ZozClassId classId, ZozDocument* document, bool& attributesWritten)
{
    const bool attributeClass = classId.Is(ZozNodeAttribute::ClassId);
    if (!ZozWritePropertyTemplateRecord(
            *mStream, classId, mProperties70Mode ? "Properties70" : "Properties60",
            [this, attributeClass](ZozProperty& property) { WriteProperty(property, attributeClass); }))
        return;

    if (!classId.Is(ZozNode::ClassId) || attributesWritten || !document)
        return;
    // The caller holds this flag, so a later node class does not repeat the attribute templates.
    // It is set before the loop because the recursive calls below receive it too and must stop
    // after their own record.
    attributesWritten = true;
    ZozArray<ZozClassId> done;
    const ZozCriteria attributes = ZozCriteria::ObjectType(ZozNodeAttribute::ClassId);
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount(attributes); i < count; ++i) {
        auto* attribute = static_cast<ZozNodeAttribute*>(document->mRootProperty.GetSrcObject(attributes, i));
        if (!attribute || !attribute->GetNode(0) || IsStorableNodeAttribute(attribute))
            continue;
        // The runtime class decides, and each is written once: attributes of classes A, B, A give
        // templates for A and B.
        const ZozClassId attributeClassId = attribute->GetRuntimeClassId();
        bool seen = false;
        for (int d = 0; d < done.GetCount() && !seen; ++d)
            seen = done[d] == attributeClassId;
        if (seen)
            continue;
        done.Add(attributeClassId);
        WritePropertyTemplate(attributeClassId, document, attributesWritten);
    }
}

// Returns the index of the first entry with exactly the same text, case included, or -1. Null
// entries are passed over.
int ZozWriterZoz6::FindString(const ZozString& text, const ZozArray<ZozString*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] && std::strcmp(list[i]->Buffer(), text.Buffer()) == 0)
            return i;
    return -1;
}

} // namespace zudavi
