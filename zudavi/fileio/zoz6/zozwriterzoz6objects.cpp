// The "Objects" section of a ZOZ 6 write: the object kinds in their fixed order, each row's objects behind the
// row's body writer, then the generic records of the classes no row handles.

#include <cstring>

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreferencedepth.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsubdeformer.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcollection.h"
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
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

// One kind of the section: the class whose objects (and descendants') it writes and the body inside each
// object's block. A null body writes the property block alone, as the generic records do.
struct ZozWriterZoz6::ObjectRow
{
    // Matched through Is(), so an object can fit several rows; the first row that reaches it
    // writes it, because mWritten turns away the later ones. Put a row for a narrower class before
    // the row of its base if the two need different bodies.
    const ZozClassId* mClassId;
    // Also serves as a mark: WriteObjectRow compares it with WriteNodeAttributeBody to decide
    // which storage test the row's objects must pass.
    ObjectBody mBody;
    // How the row picks and orders its objects (the EZoz6RowOption values).
    unsigned mOptions = 0;
    // When set, an object the row would write is written only when this answers true.
    bool (*mKeep)(const ZozObject& object) = nullptr;
};

namespace {

// These are bits, tested with & and combined in ObjectRow::mOptions, so a further option must take
// the next free power of two, 4.
enum EZoz6RowOption : unsigned {
    // In increasing reference depth, so that an instance follows the object it refers to; equal depths keep
    // the connection order.
    eZoz6RowByDepth = 1,
    // Without the savable test.
    eZoz6RowAnySavable = 2,
};

// Compares the runtime class for equality because the row's own Is() test would also let classes
// derived from ZozCollection in. A derived collection turned down here is not entered in mWritten
// and may still go out as a generic record.
bool Zoz6ExactCollection(const ZozObject& object)
{
    return object.GetRuntimeClassId() == ZozCollection::ClassId;
}

// A texture of another kind fails here before it is entered in mWritten, so the generic pass can
// still take it if the definitions allow its type word.
bool Zoz6WrittenTexture(const ZozObject& object)
{
    return object.GetClassId().Is(ZozFileTexture::ClassId) || object.GetClassId().Is(ZozLayeredTexture::ClassId);
}

// The cast relies on the thumbnail row's class test, which runs before mKeep is asked. Do not use
// this filter on a row of another class.
bool Zoz6SizedThumbnail(const ZozObject& object)
{
    return static_cast<const ZozThumbnail&>(object).GetSize() != ZozThumbnail::eNotSet;
}

// The document's objects in connection order. Asking the document for each object again is the dearest part of
// a row, and there are about twenty rows: the list is read once and read again only when a row's writing changed
// the number of the document's objects.
void Zoz6ReadSources(ZozDocument& document, ZozArray<ZozObject*>& sources)
{
    const int count = document.mRootProperty.GetSrcObjectCount();
    if (sources.GetCount() == count)
        return;
    // Null sources are added too, so that the list is as long as the document's count and the
    // comparison above can hold on the next call. Callers therefore have to skip nulls themselves.
    sources.Clear();
    for (int i = 0; i < count; ++i)
        sources.Add(document.mRootProperty.GetSrcObject(i));
}

} // namespace

// Nothing here begins the record's field: the header call leaves it open, and the final
// FieldWriteEnd closes it after the block. The body's result is not looked at, so a body that
// returns false still gets its block and field closed.
void ZozWriterZoz6::WriteObjectRecord(ZozObject& object, const char* kind, ObjectBody body)
{
    WriteObjectHeaderAndReferenceIfAny(object, kind);
    mStream->FieldWriteBlockBegin();
    if (body)
        (this->*body)(object);
    else
        WriteObjectPropertiesAndFlags(&object);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

// Works in two passes: it first picks the row's objects into a list, then writes them. Bodies run
// only in the second pass, so an object that a body adds to the document cannot disturb the
// picking. Such an addition changes the document's object count, which makes the next
// Zoz6ReadSources call read the list again.
void ZozWriterZoz6::WriteObjectRow(ZozDocument* document, const ObjectRow& row, ZozArray<ZozObject*>& sources)
{
    const ZozScene* scene = mScene;
    const ZozObject* root = scene ? static_cast<const ZozObject*>(scene->GetRootNode()) : nullptr;
    const bool character = Setting("Export|AdvOptGrp|Zoz|Character", true);
    ZozArray<KReferenceDepth> list;
    Zoz6ReadSources(*document, sources);
    for (int i = 0, count = sources.GetCount(); i < count; ++i) {
        ZozObject* object = sources[i];
        // The document and the scene's root node get no record from a row, although both match a
        // class the rows name. The ZozDocument row therefore writes just the other documents found
        // among the sources, and the ZozNode row writes the nodes except the root.
        if (!object || object == document || object == root || !object->GetClassId().Is(*row.mClassId))
            continue;
        // The row is recognised by its body, not its class, so a new row using the same body would
        // get HasAttributeRecord in place of IsStorableObject as well.
        const bool attributeRow = row.mBody == &ZozWriterZoz6::WriteNodeAttributeBody;
        // An object refused by one of these tests does not enter mWritten. It stays open to a
        // later row with other tests and to the generic pass at the end of the section.
        if ((!(row.mOptions & eZoz6RowAnySavable) && !object->GetObjectFlags(ZozObject::eSavable)) ||
            !(attributeRow ? HasAttributeRecord(*object) : IsStorableObject(object)) ||
            (row.mKeep && !row.mKeep(*object)))
            continue;
        // For example, objects A, B and C with depths 1, 0 and 1 come out as B, A, C. Rows without
        // the option append in connection order, and the 0 stored with them is not used for
        // sorting.
        if (row.mOptions & eZoz6RowByDepth)
            ZozInsertByDepth(list, object);
        else
            list.Add(KReferenceDepth{object, 0});
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        ZozObject* object = list[i].mObject;
        // The object is marked before its type word is looked at. One whose word turns out null or
        // empty gets no record here, and no later row or generic pass tries it again.
        if (!mWritten.Insert(object).mSecond)
            continue;
        const char* kind = object->GetRuntimeClassId().GetZozFileTypeName(true);
        if (object->GetClassId().Is(ZozConstraint::ClassId) &&
            static_cast<ZozConstraint*>(object)->GetConstraintType() == ZozConstraint::eCharacter && character)
            kind = "Constraint";
        if (!kind || !*kind)
            continue;
        WriteObjectRecord(*object, kind, row.mBody);
    }
}

// The order of the calls below is the order of the records in the file. Rows claim objects first,
// through mWritten, and the generic loop takes what is left, so moving that loop up would replace
// the special bodies with plain property blocks. The progress flag is lowered for the length of
// the section and raised again at its end. The result is true on every path.
bool ZozWriterZoz6::WriteObjectProperties(ZozDocument* document, Zoz6TypeDefinition& definition)
{
    mProgressPaused = false;
    // Marks from an earlier write with the same writer would make objects look written already,
    // and they would be left out of this file.
    mWritten.Clear();
    ZozWriteSectionComments(*mStream, " Object properties");
    mStream->FieldWriteBegin("Objects");
    mStream->FieldWriteBlockBegin();

    ZozArray<ZozObject*> sources;
    // The rows of one call, and of all calls in this section, share the one source list. Each row
    // is filled in the order class, body, options, filter; what is left out means no options and
    // no filter.
    auto rows = [&](std::initializer_list<ObjectRow> list) {
        for (const ObjectRow& row : list)
            WriteObjectRow(document, row, sources);
    };
    // The scene branch is taken only when the document being written is the writer's own scene.
    // With no scene, or for another document, scene is null and the shorter branch below runs,
    // which asks for none of the export settings itself.
    ZozScene* scene = mScene && static_cast<ZozDocument*>(mScene) == document ? mScene : nullptr;
    if (scene) {
        rows({{&ZozDocument::ClassId, &ZozWriterZoz6::WriteDocumentBody}});
        PluginsWrite(*mStream, false);
        if (scene->GetRootNode())
            rows({{&ZozNode::ClassId, &ZozWriterZoz6::WriteModelBody}});
        // With the Model setting off, the attributes and weighted maps are not claimed by any row
        // here. They then reach the generic loop, where the definition's mGenericWrite decides
        // about them.
        if (Setting("Export|AdvOptGrp|Zoz|Model", true))
            rows({{&ZozNodeAttribute::ClassId, &ZozWriterZoz6::WriteNodeAttributeBody},
                  {&ZozGeometryWeightedMap::ClassId, &ZozWriterZoz6::WriteGeometryWeightedMapBody}});
        rows({{&ZozGenericNode::ClassId, &ZozWriterZoz6::WriteGenericNodeBody},
              {&ZozContainer::ClassId, &ZozWriterZoz6::WriteContainerBody}});
        WriteSceneInfo(scene->GetDocumentInfo());
        // Skins, clusters and vertex cache deformers are taken even with the savable flag off, but
        // they must still pass IsStorableObject. Materials, videos, textures and implementations
        // are sorted by depth, because one of them may refer to another.
        rows({{&ZozPose::ClassId, &ZozWriterZoz6::WritePoseBody},
              {&ZozSelectionNode::ClassId, &ZozWriterZoz6::WriteSelectionNodeBody},
              {&ZozSelectionSet::ClassId, &ZozWriterZoz6::WriteSelectionSetBody},
              {&ZozSurfaceMaterial::ClassId, &ZozWriterZoz6::WriteMaterialBody, eZoz6RowByDepth},
              {&ZozSkin::ClassId, &ZozWriterZoz6::WriteDeformerBody, eZoz6RowAnySavable},
              {&ZozCluster::ClassId, &ZozWriterZoz6::WriteDeformerBody, eZoz6RowAnySavable},
              {&ZozVertexCacheDeformer::ClassId, &ZozWriterZoz6::WriteDeformerBody, eZoz6RowAnySavable},
              {&ZozVideo::ClassId, &ZozWriterZoz6::WriteVideoBody, eZoz6RowByDepth},
              {&ZozTexture::ClassId, &ZozWriterZoz6::WriteTextureBody, eZoz6RowByDepth, &Zoz6WrittenTexture},
              {&ZozCache::ClassId, &ZozWriterZoz6::WriteCacheBody},
              {&ZozImplementation::ClassId, &ZozWriterZoz6::WriteImplementationBody, eZoz6RowByDepth},
              {&ZozBindingTable::ClassId, &ZozWriterZoz6::WriteBindingTableBody},
              {&ZozBindingOperator::ClassId, &ZozWriterZoz6::WriteBindingOperatorBody}});
        const bool character = Setting("Export|AdvOptGrp|Zoz|Character", true);
        if (character)
            rows({{&ZozCharacterPose::ClassId, &ZozWriterZoz6::WriteCharacterPoseBody},
                  {&ZozControlSetPlug::ClassId, &ZozWriterZoz6::WriteControlSetPlugBody}});
        // Constraints have a loop of their own because two settings share one class. With
        // Character on and Constraint off, only the constraints of type eCharacter are written;
        // with the settings the other way round, only the others are.
        if (character || Setting("Export|AdvOptGrp|Zoz|Constraint", true)) {
            const bool constraint = Setting("Export|AdvOptGrp|Zoz|Constraint", true);
            for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount<ZozConstraint>(); i < count; ++i) {
                ZozConstraint* object = scene->mRootProperty.GetSrcObject<ZozConstraint>(i);
                if (!object || !object->GetObjectFlags(ZozObject::eSavable))
                    continue;
                const bool isCharacter = object->GetConstraintType() == ZozConstraint::eCharacter;
                // The setting is tested first, so a constraint that is switched off is not marked
                // in mWritten.
                if (!(isCharacter ? character : constraint) || !mWritten.Insert(object).mSecond)
                    continue;
                // Characters are listed as "Character" among the definitions, but their records are "Constraint"
                // records of subtype "Character": a reader finds them under that word.
                const char* kind = isCharacter ? "Constraint" : object->GetRuntimeClassId().GetZozFileTypeName(true);
                if (kind && *kind)
                    WriteObjectRecord(*object, kind, &ZozWriterZoz6::WriteConstraintBody);
            }
        }
        // Marked as written first, so that the generic loop cannot give the settings a second
        // record. Their savable flag is not asked for here.
        if (ZozGlobalSettings* settings = scene->GetGlobalSettings()) {
            mWritten.Insert(settings);
            WriteGlobalSettings(*settings);
        }
    } else {
        rows({{&ZozDocument::ClassId, &ZozWriterZoz6::WriteDocumentBody}});
        WriteSceneInfo(document->GetDocumentInfo());
        // Here the nodes and node attributes come after the materials, videos, textures and
        // bindings, unlike in the scene branch. Collections and thumbnails have rows only in this
        // branch.
        rows({{&ZozSurfaceMaterial::ClassId, &ZozWriterZoz6::WriteMaterialBody, eZoz6RowByDepth},
              {&ZozVideo::ClassId, &ZozWriterZoz6::WriteVideoBody, eZoz6RowByDepth},
              {&ZozTexture::ClassId, &ZozWriterZoz6::WriteTextureBody, eZoz6RowByDepth, &Zoz6WrittenTexture},
              {&ZozImplementation::ClassId, &ZozWriterZoz6::WriteImplementationBody, eZoz6RowByDepth},
              {&ZozBindingTable::ClassId, &ZozWriterZoz6::WriteBindingTableBody},
              {&ZozBindingOperator::ClassId, &ZozWriterZoz6::WriteBindingOperatorBody},
              {&ZozLayeredTexture::ClassId, &ZozWriterZoz6::WriteLayeredTextureBody},
              {&ZozCollection::ClassId, &ZozWriterZoz6::WriteCollectionBody, 0, &Zoz6ExactCollection},
              {&ZozThumbnail::ClassId, &ZozWriterZoz6::WriteThumbnailBody, eZoz6RowByDepth, &Zoz6SizedThumbnail},
              {&ZozNode::ClassId, &ZozWriterZoz6::WriteModelBody},
              {&ZozNodeAttribute::ClassId, &ZozWriterZoz6::WriteNodeAttributeBody}});
    }

    // The generic records: savable objects whose type word the definitions let through.
    Zoz6ReadSources(*document, sources);
    for (int i = 0, count = sources.GetCount(); i < count; ++i) {
        ZozObject* object = sources[i];
        // Unlike the rows, this loop neither leaves out the root node by itself nor asks
        // IsStorableObject. What gets through depends on the savable flag, the definition and
        // mWritten.
        if (!object || object == document || !object->GetObjectFlags(ZozObject::eSavable))
            continue;
        const char* kind = object->GetRuntimeClassId().GetZozFileTypeName(true);
        const Zoz6TypeDefinitionInfo* info = kind ? definition.GetDefinitionFromName(kind) : nullptr;
        // Insert stands last so that only an object that passed the other tests is marked, and one
        // that a row has already claimed stops here.
        if (!info || !info->mGenericWrite || !mWritten.Insert(object).mSecond)
            continue;
        WriteObjectRecord(*object, kind, nullptr);
    }

    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    mProgressPaused = true;
    return true;
}

} // namespace zudavi
