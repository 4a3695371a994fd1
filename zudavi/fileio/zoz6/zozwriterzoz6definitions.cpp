// Document flattening, the "References" and "Definitions" sections of a ZOZ 6 write, and the object tests the
// record writers share. ZOZ 6 has one object section, so the objects of nested documents are moved into the
// written one for the write, under their documents' path names, and moved back afterwards.

#include <cstring>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozcollectionexclusive.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// The classes with record writers of their own: their entries stay out of the generic pass.
ZozClassId* const kZoz6OwnWriterClasses[] = {
    &ZozSurfaceMaterial::ClassId,
    &ZozVideo::ClassId,
    &ZozTexture::ClassId,
    &ZozImplementation::ClassId,
    &ZozBindingTable::ClassId,
    &ZozLayeredTexture::ClassId,
    &ZozCollection::ClassId,
    &ZozThumbnail::ClassId,
    &ZozCache::ClassId,
    &ZozDocument::ClassId,
    &ZozGeometry::ClassId,
    &ZozMesh::ClassId,
    &ZozNurbs::ClassId,
    &ZozPatch::ClassId,
    &ZozNurbsCurve::ClassId,
    &ZozBoundary::ClassId,
    &ZozNurbsSurface::ClassId,
    &ZozGeometryWeightedMap::ClassId,
    &ZozSkin::ClassId,
    &ZozCluster::ClassId,
    &ZozVertexCacheDeformer::ClassId,
    &ZozConstraint::ClassId,
    &ZozNode::ClassId,
    &ZozCharacter::ClassId,
    &ZozCharacterPose::ClassId,
    &ZozControlSetPlug::ClassId,
    &ZozPose::ClassId,
    &ZozNodeAttribute::ClassId,
    &ZozLayerContainer::ClassId,
    &ZozGenericNode::ClassId,
    &ZozGlobalSettings::ClassId,
    &ZozContainer::ClassId,
    &ZozSelectionNode::ClassId,
};

// Drops the root document's own part of a path, everything through the first "::". With
// "Scene::Props::Lamp" the separator is at 5, so the text from 7 on, "Props::Lamp", is returned. A
// path without a separator gives an empty string.
ZozString Zoz6PathBelowRoot(const ZozDocument& document)
{
    const ZozString path = document.GetPathToRootDocument();
    const int cut = path.Find("::");
    return cut < 0 ? ZozString() : path.Mid(size_t(cut + 2));
}

// The documents from the root down to a document, each a "Document" record inside the previous one's block.
void Zoz6WriteDocumentChain(ZozIO& io, const ZozDocument& document)
{
    // All blocks are opened before any is closed, which is what nests each document inside the one
    // before it.
    ZozArray<ZozDocument*> chain;
    document.GetDocumentPathToRootDocument(chain);
    for (int i = 0; i < chain.GetCount(); ++i) {
        io.FieldWriteBegin("Document");
        // A null entry still opens a record, with an empty name, so the closing loop below can run
        // over the same count.
        io.FieldWriteS(chain[i] ? chain[i]->GetNameOnly().Buffer() : "");
        io.FieldWriteBlockBegin();
    }
    for (int i = 0; i < chain.GetCount(); ++i) {
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
}

} // namespace

// ---- Object tests

bool ZozWriterZoz6::IsNodeAttribute(const ZozObject* object)
{
    // Null is no attribute, so callers may pass it.
    return object && object->GetClassId().Is(ZozNodeAttribute::ClassId);
}

// True for geometry attributes other than meshes, patches and NURBS. The class test also matches
// base classes, since one object has to pass for both ZozNodeAttribute and ZozGeometry here.
bool ZozWriterZoz6::IsStorableNodeAttribute(const ZozObject* object)
{
    if (!IsNodeAttribute(object) || !object->GetClassId().Is(ZozGeometry::ClassId))
        return false;
    const ZozClassId classId = object->GetClassId();
    return !classId.Is(ZozMesh::ClassId) && !classId.Is(ZozPatch::ClassId) && !classId.Is(ZozNurbs::ClassId);
}

// Decides whether an object counts as an object of its own. An attribute attached to a node does
// not, unless it is one of the geometries accepted above; a mesh on a node is refused, while the
// same mesh without a node passes. Null also returns true, so callers must test for it first.
bool ZozWriterZoz6::IsStorableObject(ZozObject* object)
{
    if (!IsNodeAttribute(object))
        return true;
    return !static_cast<ZozNodeAttribute*>(object)->GetNode(0) || IsStorableNodeAttribute(object);
}

// Compares the name, case included, with the objects of the same class connected to the scene's
// root property. The object itself is skipped, an equal name in an unrelated class does not count,
// and null is reported as unique.
bool ZozWriterZoz6::IsNameUnique(ZozScene& scene, ZozObject* object)
{
    if (!object)
        return true;
    const ZozCriteria criteria = ZozCriteria::ObjectType(object->GetClassId());
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
        const ZozObject* other = scene.mRootProperty.GetSrcObject(criteria, i);
        if (other && other != object && std::strcmp(other->GetName(), object->GetName()) == 0)
            return false;
    }
    return true;
}

// ---- Flattening

void ZozWriterZoz6::FlattenDocument(ZozDocument* document, Zoz6TypeObjectHierarchy& list, bool isRoot)
{
    // The recursion moves members out of nested documents from the innermost outwards, and the
    // root call then renames and adopts everything gathered. UnFlattenDocument needs the resulting
    // list unchanged to undo this.
    if (!document)
        return;
    // Only the root call resets the caller's list; nested calls get a fresh one each.
    if (isRoot)
        list.Clear();
    // Children are collected first, so that the walk by index is over before any members start to
    // move.
    ZozArray<ZozDocument*> nested;
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount<ZozDocument>(); i < count; ++i)
        if (ZozDocument* child = document->mRootProperty.GetSrcObject<ZozDocument>(i))
            if (child != document)
                nested.Add(child);
    // Nested documents are emptied before this document's own members are taken out below. A child
    // is therefore still a member here while its call works out its path, and its contents precede
    // it in the list.
    for (int i = 0; i < nested.GetCount(); ++i) {
        Zoz6TypeObjectHierarchy inner;
        FlattenDocument(nested[i], inner, false);
        list.AppendHierarchy(inner);
    }
    // The root's own members keep their names and place; only objects gathered from nested
    // documents are renamed to their path and added to the root.
    if (isRoot) {
        for (int i = 0; i < list.GetCount(); ++i) {
            ZozObject* object = list.GetObject(i);
            object->SetInitialName(list.GetObjectRootPathName(i));
            object->SetName(list.GetObjectRootPathName(i));
            document->AddMember(object);
        }
        return;
    }
    // Taken before anything is removed; the parent document lets go of this one only after the
    // call returns.
    const ZozString path = Zoz6PathBelowRoot(*document);
    // Runs backwards because RemoveMember shortens the list being indexed. Going forwards,
    // removing entry 0 would move entry 1 into its place and the next step would skip it.
    for (int i = document->mRootProperty.GetSrcObjectCount() - 1; i >= 0; --i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(i);
        if (!object || object == document)
            continue;
        // The short name is kept as the original name and also extends the path: "Cube" in a
        // document with path "Props" becomes "Props::Cube".
        const ZozString name = object->GetNameOnly();
        document->RemoveMember(object);
        // The entry holds what the way back needs: the object, its home document and its original
        // name, next to the name it bears during the write.
        list.AddObject(object, document, name.Buffer(), (path + "::" + name).Buffer());
    }
}

// Reverses FlattenDocument from the list alone: names first, then membership. In list order, the
// contents of an inner document return to it before that document goes back to its own parent.
void ZozWriterZoz6::UnFlattenDocument(ZozDocument* document, Zoz6TypeObjectHierarchy& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        ZozObject* object = list.GetObject(i);
        if (!object)
            continue;
        object->SetInitialName(list.GetObjectOriginalName(i));
        object->SetName(list.GetObjectOriginalName(i));
        // With a null document the names and home documents are still restored.
        if (document)
            document->RemoveMember(object);
        if (ZozDocument* home = list.GetObjectDocument(i))
            home->AddMember(object);
    }
    // The emptied list makes a second call do nothing.
    list.Clear();
}

// ---- References

bool ZozWriterZoz6::WriteReferenceSection(ZozDocument* document, Zoz6TypeWriteReferences& references)
{
    // Two passes over the referenced documents: first the files they come from, then one numbered
    // record for each referenced object.
    ZozWriteSectionComments(*mStream, " Document References");
    mStream->FieldWriteBegin("References");
    mStream->FieldWriteBlockBegin();
    ZozArray<ZozDocument*> referenced;
    document->GetReferencedDocuments(referenced);
    for (int d = 0; d < referenced.GetCount(); ++d) {
        ZozDocument* source = referenced[d];
        ZozDocumentInfo* info = source ? source->GetDocumentInfo() : nullptr;
        // A null document has no info and so ends up with an empty URL. The skip below therefore
        // also protects the later uses of source.
        const ZozString url = info ? info->SrcDocumentUrl.Get() : ZozString();
        if (url.IsEmpty())
            continue;
        const ZozString resolved = ZozPathUtils::Resolve(url.Buffer());
        // The resolved path is written when the stream gives no relative one.
        const char* relative = mStream->GetRelativeFilePath(resolved.Buffer());
        mStream->FieldWriteBegin("FilePathUrl");
        mStream->FieldWriteS(relative ? relative : resolved.Buffer());
        mStream->FieldWriteBlockBegin();
        mStream->FieldWriteBegin("ObjectType");
        const ZozClassId classId = source->GetRuntimeClassId();
        // A document whose runtime class is exactly Tolvane is labelled "Library"; others get
        // their class's file type name.
        mStream->FieldWriteS(classId == Tolvane::ClassId ? "Library" : classId.GetZozFileTypeName(true));
        mStream->FieldWriteEnd();
        Zoz6WriteDocumentChain(*mStream, *source);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    // The counter runs on across all documents, so names stay unique in the section: if the first
    // document yields Reference_1 and Reference_2, the next one starts at Reference_3. Documents
    // left out above for want of a URL still take part here.
    int counter = 1;
    for (int d = 0; d < referenced.GetCount(); ++d) {
        ZozDocument* source = referenced[d];
        if (!source)
            continue;
        ZozArray<ZozDocument*> chain;
        source->GetDocumentPathToRootDocument(chain);
        // A source is internal when the written document lies on its path to the root, that is,
        // when it is nested in the document being written.
        const bool internal = chain.Find(document) >= 0;
        ZozArray<ZozObject*> objects;
        document->GetReferencedObjects(source, objects);
        for (int o = 0; o < objects.GetCount(); ++o) {
            ZozObject* object = objects[o];
            if (!object)
                continue;
            ZozString name("Reference_");
            name += counter++;
            // The list gets the same name as the file, so that code holding it can refer to the
            // object by its record.
            references.AddReference(object, name.Buffer());
            mStream->FieldWriteBegin("Reference");
            mStream->FieldWriteS(name);
            mStream->FieldWriteS(internal ? "Internal" : "External");
            mStream->FieldWriteBlockBegin();
            mStream->FieldWriteBegin("Object");
            mStream->FieldWriteS(object->GetNameWithNameSpacePrefix());
            mStream->FieldWriteBlockBegin();
            mStream->FieldWriteBlockEnd();
            mStream->FieldWriteEnd();
            Zoz6WriteDocumentChain(*mStream, *source);
            mStream->FieldWriteBlockEnd();
            mStream->FieldWriteEnd();
        }
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    // The single writes are not checked one by one; a failure among them is reported here.
    return !SectionFailed();
}

// ---- Definitions

void ZozWriterZoz6::BuildObjectDefinition(ZozDocument* document, Zoz6TypeDefinition& definition)
{
    // The document info is counted up front, without the savable and storable tests applied in the
    // loop.
    if (ZozDocumentInfo* info = document->GetDocumentInfo())
        definition.AddObject(*info);
    // The root node is left out only when the written document is the writer's own scene. For
    // another document root stays null and excludes nothing, as null objects are rejected before
    // the comparison.
    const ZozScene* scene = mScene && static_cast<ZozDocument*>(mScene) == document ? mScene : nullptr;
    const ZozObject* root = scene ? static_cast<const ZozObject*>(scene->GetRootNode()) : nullptr;
    const bool character = Setting("Export|AdvOptGrp|Zoz|Character", true);
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(i);
        if (!object || object == document || object == root || !object->GetObjectFlags(ZozObject::eSavable))
            continue;
        // Attributes attached to nodes mostly drop out here, so they do not add to the counts.
        if (!IsStorableObject(object))
            continue;
        // While the setting is on, which is its default, character constraints are counted under
        // "Character" instead of their class's own entry.
        const ZozClassId classId = object->GetRuntimeClassId();
        if (character && classId.Is(ZozConstraint::ClassId) &&
            static_cast<ZozConstraint*>(object)->GetConstraintType() == ZozConstraint::eCharacter)
            definition.AddObject("Character", classId, object->IsRuntimePlug());
        else
            definition.AddObject(*object);
    }
    // Ascending positions, so that each move leaves the types already placed in front of it alone.
    definition.MoveDefinition("Model", 0);
    definition.MoveDefinition("Material", 1);
    definition.MoveDefinition("Texture", 2);
    definition.MoveDefinition("Video", 3);
    // Each type goes behind the current last one, so the order of this list is also the order at
    // the end, with "Folder" last.
    for (const char* last : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"})
        definition.MoveDefinition(last, definition.GetDefinitionCount());
}

// Needs the finished definition, since types added later would not be visited. The definition is
// const, but its entries are changed through the pointers it hands out.
void ZozWriterZoz6::SetObjectWriteSupport(const Zoz6TypeDefinition& definition)
{
    for (int i = 0; i < definition.GetDefinitionCount(); ++i) {
        Zoz6TypeDefinitionInfo& info = *definition.GetDefinition(i);
        const ZozClassId& classId = info.mClassId;
        // Decided before the table is searched, so that no match there can clear the flag again.
        if (classId.Is(ZozCollectionExclusive::ClassId)) {
            info.mGenericWrite = true;
            continue;
        }
        // A class matching no entry keeps the flag its info already had.
        for (const ZozClassId* own : kZoz6OwnWriterClasses)
            if (classId.Is(*own))
                info.mGenericWrite = false;
    }
}

// Writes the counts as they stand, so the definition must be complete and in its final order by
// now.
void ZozWriterZoz6::WriteObjectDefinition(ZozDocument* document, Zoz6TypeDefinition& definition)
{
    ZozWriteSectionComments(*mStream, " Object definitions");
    const int plugins = mManager.GetPluginCount();
    mStream->FieldWriteBegin("Definitions");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 100);
    // Plugin parameters add one to the total however many plugins there are: 12 objects and 3
    // plugins give 13 here, while the "PluginParameters" entry below says 3.
    mStream->FieldWriteI("Count", definition.GetObjectCount() + (plugins > 0 ? 1 : 0));
    // Lives outside the loop so that its value carries over from one type's template to the next.
    bool attributesWritten = false;
    for (int i = 0; i < definition.GetDefinitionCount(); ++i) {
        const Zoz6TypeDefinitionInfo& info = *definition.GetDefinition(i);
        mStream->FieldWriteBegin("ObjectType");
        mStream->FieldWriteS(info.mName);
        mStream->FieldWriteBlockBegin();
        mStream->FieldWriteI("Count", info.mCount);
        if (mTemplateMode)
            WritePropertyTemplate(info.mClassId, document, attributesWritten);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    if (plugins > 0) {
        mStream->FieldWriteBegin("ObjectType");
        mStream->FieldWriteS("PluginParameters");
        mStream->FieldWriteBlockBegin();
        mStream->FieldWriteI("Count", plugins);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

} // namespace zudavi
