// The "Objects" section of a ZOZ 7 write: the classes in their fixed order, each class's objects in reference
// depth order, then every other savable object through the generic writer (header and properties only).

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozreference.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// The three rules for what a depth-ordered collection keeps: everything, everything but one
// object, or just what the generic writer has to write.
enum class Zoz7Collect { eAll, eExcept, eGeneric };

// The rule handed through the collector as an untyped pointer. mExcept is read for eExcept and
// mWriter for eGeneric, so a filter of another kind may leave them null.
struct Zoz7CollectFilter
{
    Zoz7Collect mKind;
    const ZozObject* mExcept;
    const ZozWriterZoz7_Impl* mWriter;

    bool Keeps(const ZozObject& object) const
    {
        switch (mKind) {
        case Zoz7Collect::eAll:
            return true;
        case Zoz7Collect::eExcept:
            // Compared by address, so a null mExcept leaves nothing out.
            return &object != mExcept;
        case Zoz7Collect::eGeneric: {
            // The savable flag is tested here because WriteGenericObjects does not test it again;
            // WriteZozObjects and WriteNodes check it themselves while they walk their lists.
            if (!object.GetObjectFlags(ZozObject::eSavable))
                return false;
            // The lookup uses the definition word, not the plain class name, so a character
            // constraint is judged by the "Character" definition while its export setting is on.
            const KTypeDefinitionInfo* info =
                mWriter->mTypeDefinition.GetDefinitionFromName(mWriter->DefinitionWordOf(object));
            // An object without a definition is left out just like one whose class has its own
            // record writer.
            return info && info->mGenericWrite;
        }
        }
        return false;
    }
};

// The plain function the collector calls back for each candidate. The cast is unchecked, so the
// pointer passed with it must be a Zoz7CollectFilter.
bool Zoz7Keeps(const ZozObject& object, const void* filter)
{
    return static_cast<const Zoz7CollectFilter*>(filter)->Keeps(object);
}

void Zoz7CollectObjectsByDepth(ZozDocument* document, ZozArray<KReferenceDepth>& list, const ZozClassId& classId,
                               const Zoz7CollectFilter& filter)
{
    // The collector gets the address of the caller's filter. Callers build it as a temporary in
    // the call itself, which lives until the call returns and no longer.
    ZozCollectObjectsByDepth(document, list, classId, &Zoz7Keeps, &filter);
}

// Null for a null document and for one that is not a scene. WriteObjectProperties chooses between
// its two class orders by this answer.
ZozScene* Zoz7ObjectsSceneOf(ZozDocument* document)
{
    return document && document->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
}

} // namespace

void CollectObjectsByDepth(ZozDocument* document, ZozArray<KReferenceDepth>& list, const ZozClassId& classId)
{
    // The null writer is fine here because eAll answers before the filter reads mWriter.
    Zoz7CollectObjectsByDepth(document, list, classId, Zoz7CollectFilter{Zoz7Collect::eAll, nullptr, nullptr});
}

const char* ZozWriterZoz7_Impl::DefinitionWordOf(const ZozObject& object) const
{
    // The class test must come first, since the cast to ZozConstraint is valid only after it. With
    // the Character setting off, a character constraint gets its class's file type name like any
    // other object.
    if (object.GetRuntimeClassId().Is(ZozConstraint::ClassId) &&
        static_cast<const ZozConstraint&>(object).GetConstraintType() == ZozConstraint::eCharacter &&
        Setting("Export|AdvOptGrp|Zoz|Character", true))
        return "Character";
    return object.GetRuntimeClassId().GetZozFileTypeName(true);
}

// Opens the record and writes its leading values in a fixed order: id, name with prefix, sub type,
// then the optional "ReferenceTo" and "Doc" pairs. True leaves the record open for the caller to
// fill and end. False has two states: nothing opened when a word is null, or a record still open
// when the reference has no name. BeginObjectRecord tells them apart.
bool ZozWriterZoz7_Impl::WriteObjectHeaderAndReferenceIfAny(const ZozObject& object, const char* typeName,
                                                            const char* subTypeName) const
{
    if (!typeName || !subTypeName)
        return false;
    mIO->FieldWriteBegin(typeName);
    mIO->FieldWriteLL(RecordObject(&object));
    mIO->FieldWriteS(object.GetNameWithNameSpacePrefix());
    mIO->FieldWriteS(subTypeName);
    if (const ZozObject* target = object.GetReferenceTo()) {
        // Without a reference table the name is null as well, so any object with a reference
        // target then fails its header.
        const char* name = mReferences ? mReferences->GetReferenceName(target) : nullptr;
        if (!name)
            return false;
        mIO->FieldWriteS("ReferenceTo");
        mIO->FieldWriteS(name);
    }
    const ZozDocument* document = object.GetDocument();
    // Called for every object that gets this far, also when its document is null or the one being
    // written; the "Doc" pair below is narrower.
    NoteDocument(object, document);
    // Only an object of another document than the one being written carries its document's id, so
    // the usual record ends after the sub type.
    if (document && document != mDocument) {
        mIO->FieldWriteS("Doc");
        mIO->FieldWriteLL(GetObjectId(document));
    }
    return true;
}

// Takes the sub type from the object itself. The record stays open on success here too, and this
// form does not close it after a failed reference.
bool ZozWriterZoz7_Impl::WriteObjectHeaderAndReferenceIfAny(const ZozObject& object, const char* typeName) const
{
    return WriteObjectHeaderAndReferenceIfAny(object, typeName, object.GetTypeName());
}

// On true the caller owes one FieldWriteEnd; on false nothing is left open, so a loop can simply
// go on to its next object.
bool ZozWriterZoz7_Impl::BeginObjectRecord(const ZozObject& object, const char* typeName, const char* subTypeName)
{
    if (WriteObjectHeaderAndReferenceIfAny(object, typeName, subTypeName))
        return true;
    // The header answered false with its record open (an unlisted reference): close it here, or every later
    // record would nest inside it.
    if (typeName && subTypeName)
        mIO->FieldWriteEnd();
    return false;
}

bool ZozWriterZoz7_Impl::WriteObjectPropertiesAndFlags(ZozObject& object)
{
    ProgressStep(object.GetName());
    WriteObjectProperties(object);
    return true;
}

// The pointer parameter is never read: callers pass a typed null so that T is deduced from it.
// False means a null document or a write already cancelled on entry; a cancel during the loop ends
// it but still answers true.
template <class T> bool ZozWriterZoz7_Impl::WriteZozObjects(ZozDocument* document, T*)
{
    if (!document || mCancelled)
        return false;
    ZozArray<KReferenceDepth> list;
    Zoz7CollectObjectsByDepth(document, list, T::ClassId, Zoz7CollectFilter{Zoz7Collect::eAll, nullptr, this});
    for (int i = 0; i < list.GetCount() && !mCancelled; ++i) {
        ZozObject* object = list[i].mObject;
        // T picks the WriteZozObject overload at compile time. Its answer is dropped, so one
        // object that cannot be written does not stop the rest of its class.
        if (object->GetRuntimeClassId().Is(T::ClassId) && object->GetObjectFlags(ZozObject::eSavable))
            WriteZozObject(*static_cast<T*>(object));
    }
    return true;
}

// Writes what the class writers leave over, as header and properties. The eGeneric filter has
// already dropped unsavable objects and classes without the generic-write flag, so the loop needs
// no test of its own.
bool ZozWriterZoz7_Impl::WriteGenericObjects(ZozDocument* document)
{
    if (!document)
        return false;
    ZozArray<KReferenceDepth> list;
    Zoz7CollectObjectsByDepth(document, list, ZozObject::ClassId,
                              Zoz7CollectFilter{Zoz7Collect::eGeneric, nullptr, this});
    for (int i = 0; i < list.GetCount() && !mCancelled; ++i) {
        ZozObject& object = *list[i].mObject;
        // A failed header has been closed by BeginObjectRecord, so skipping the object keeps the
        // blocks balanced.
        if (!BeginObjectRecord(object, object.GetRuntimeClassId().GetZozFileTypeName(true), object.GetTypeName()))
            continue;
        mIO->FieldWriteBlockBegin();
        ProgressStep(object.GetName());
        WriteObjectProperties(object);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

// With all set, the root node is written like the others; otherwise it is filtered out by address
// before the list is built.
bool ZozWriterZoz7_Impl::WriteNodes(ZozScene* scene, bool all)
{
    if (!scene)
        return false;
    if (all)
        return WriteZozObjects(scene, static_cast<ZozNode*>(nullptr));
    ZozArray<KReferenceDepth> list;
    Zoz7CollectObjectsByDepth(scene, list, ZozNode::ClassId,
                              Zoz7CollectFilter{Zoz7Collect::eExcept, scene->GetRootNode(), this});
    for (int i = 0; i < list.GetCount() && !mCancelled; ++i) {
        ZozObject* object = list[i].mObject;
        if (object->GetRuntimeClassId().Is(ZozNode::ClassId) && object->GetObjectFlags(ZozObject::eSavable))
            WriteZozObject(*static_cast<ZozNode*>(object));
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteAnimObjects(ZozDocument* document)
{
    // The chain breaks at the first false, which WriteZozObjects gives for a null document or a
    // cancelled write. After a cancel the remaining classes are therefore not even collected.
    return WriteZozObjects(document, static_cast<ZozAnimStack*>(nullptr)) &&
           WriteZozObjects(document, static_cast<ZozAnimCurve*>(nullptr)) &&
           WriteZozObjects(document, static_cast<ZozAnimCurveNode*>(nullptr)) &&
           WriteZozObjects(document, static_cast<ZozAnimLayer*>(nullptr)) &&
           WriteZozObjects(document, static_cast<ZozAudioLayer*>(nullptr)) &&
           WriteZozObjects(document, static_cast<ZozAudio*>(nullptr));
}

// The answers are ignored, unlike in WriteAnimObjects; after a cancel each remaining call returns
// at its own entry check.
bool ZozWriterZoz7_Impl::WriteBindingObjects(ZozDocument* document)
{
    WriteZozObjects(document, static_cast<ZozImplementation*>(nullptr));
    WriteZozObjects(document, static_cast<ZozBindingTable*>(nullptr));
    WriteZozObjects(document, static_cast<ZozBindingOperator*>(nullptr));
    return true;
}

bool ZozWriterZoz7_Impl::WriteDeformers(ZozDocument* document)
{
    WriteZozObjects(document, static_cast<ZozSkin*>(nullptr));
    WriteZozObjects(document, static_cast<ZozCluster*>(nullptr));
    WriteZozObjects(document, static_cast<ZozVertexCacheDeformer*>(nullptr));
    WriteZozObjects(document, static_cast<ZozBlendShape*>(nullptr));
    WriteZozObjects(document, static_cast<ZozBlendShapeChannel*>(nullptr));
    return true;
}

// Writes the whole "Objects" block in one of two class orders, one for scenes and one for other
// documents. Every step checks mCancelled by itself, so a cancel skips the remaining steps but
// still reaches the lines that close the block.
void ZozWriterZoz7_Impl::WriteObjectProperties(ZozDocument* document)
{
    if (!document)
        return;
    WriteSectionComments(" Object properties");
    mIO->FieldWriteBegin("Objects");
    mIO->FieldWriteBlockBegin();
    // The classes whose record writers have not landed keep the generic-write flag (see SetObjectWriteSupport),
    // so their objects go out through the generic writer below, as header and properties.
    if (ZozScene* scene = Zoz7ObjectsSceneOf(document)) {
        // Plugins write first, inside the "Objects" block that is already open.
        if (!mCancelled)
            mWriter->PluginsWrite(*mIO, true);
        if (!mCancelled && Setting("Export|AdvOptGrp|Zoz|Model", true))
            WriteZozObjects(document, static_cast<ZozNodeAttribute*>(nullptr));
        // Follows the node attributes and shares their Model setting, so switching models off
        // drops both.
        if (!mCancelled && Setting("Export|AdvOptGrp|Zoz|Model", true))
            WriteAllGeometryWeightedMaps(document);
        // False leaves the root node without a record of its own.
        if (!mCancelled && scene->GetRootNode())
            WriteNodes(scene, false);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozGenericNode*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozPose*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozSurfaceMaterial*>(nullptr));
        if (!mCancelled)
            WriteDeformers(document);
        if (!mCancelled)
            WriteVideos(document);
        if (!mCancelled && Setting("Export|AdvOptGrp|Zoz|Character", true))
            WriteCharacterPose(*scene);
        if (!mCancelled && Setting("Export|AdvOptGrp|Zoz|Character", true))
            WriteControlSetPlug(*scene);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozContainer*>(nullptr));
        if (!mCancelled)
            WriteSelectionNode(*scene);
        if (!mCancelled)
            WriteSelectionSet(*scene);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozSceneReference*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozFileTexture*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozCache*>(nullptr));
        if (!mCancelled)
            WriteBindingObjects(document);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozLayeredTexture*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozProceduralTexture*>(nullptr));
        // One of the two settings is enough to enter WriteConstraints; the step is skipped only
        // when both are off.
        if (!mCancelled &&
            (Setting("Export|AdvOptGrp|Zoz|Constraint", true) || Setting("Export|AdvOptGrp|Zoz|Character", true)))
            WriteConstraints(*scene);
        if (!mCancelled)
            WriteAnimObjects(document);
    } else {
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozSurfaceMaterial*>(nullptr));
        if (!mCancelled)
            WriteVideos(document);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozFileTexture*>(nullptr));
        if (!mCancelled)
            WriteBindingObjects(document);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozLayeredTexture*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozProceduralTexture*>(nullptr));
        if (!mCancelled)
            WriteCollections(document);
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozThumbnail*>(nullptr));
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozNodeAttribute*>(nullptr));
        // A document that is not a scene has no root node to leave out, so its nodes go through
        // the plain class writer.
        if (!mCancelled)
            WriteZozObjects(document, static_cast<ZozNode*>(nullptr));
        if (!mCancelled)
            WriteAnimObjects(document);
    }
    int major = 0, minor = 0, revision = 0;
    ZozIO::ProjectConvertVersionNumber(mIO->ProjectGetSectionVersion(0), major, minor, revision);
    ZozScene* scene = Zoz7ObjectsSceneOf(document);
    // Global settings go into this block only when the minor part of the section version is 0, and
    // only for a scene that has them.
    if (!mCancelled && minor == 0 && scene && scene->GetGlobalSettings())
        WriteGlobalSettings(*scene->GetGlobalSettings());
    // Comes last, so the generic records follow those of the classes with their own writers.
    if (!mCancelled)
        WriteGenericObjects(document);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

} // namespace zudavi
