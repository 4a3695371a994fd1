// The "Objects" section: one record per object, visited type word by type word in the order "Definitions"
// gives (reordered so that what others point at comes first), each made through the class its type word and
// subtype name, merged with its class template and registered under its file id.

#include <cstring>
#include <optional>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7bindings.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7characters.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7materials.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7nodes.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7nurbs.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7poses.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7shapes.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozobjectmetadata.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozreference.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

void ObjectsMoveTo(ZozStringList& types, const char* word, bool front)
{
    for (int i = 0; i < types.GetCount(); ++i) {
        if (std::strcmp(types.GetStringAt(i), word) != 0)
            continue;
        ZozStringListItem* item = types.GetItemAt(i);
        ZozString text = item->mString;
        uint64_t reference = item->mReference;
        types.RemoveAt(i);
        types.InsertAt(front ? 0 : types.GetCount(), text.Buffer(), reference);
        return;
    }
}

// "BoundaryVersion" is read and not interpreted.
bool ObjectsReadBoundary(ZozReaderZoz7_Impl& reader, ZozBoundary& boundary)
{
    reader.mIO->FieldReadI("BoundaryVersion", 0);
    return reader.ReadPropertiesAndFlags(boundary);
}

using Impl = ZozReaderZoz7_Impl;
using Row = Impl::ObjectRow;
using Make = ZozObjectMake;
using Gate = ZozObjectGate;
constexpr Make kTyped = Make::eTyped;
constexpr Make kRuntime = Make::eRuntime;
constexpr Make kNothing = Make::eNothing;
constexpr Gate kAlways = Gate::eAlways;
constexpr Gate kShape = Gate::eShape;
constexpr Gate kAnim = Gate::eAnimation;
constexpr Gate kAudio = Gate::eAudio;
constexpr bool kDestroy = true;
constexpr bool kKeep = false;
constexpr bool kScene = true;
constexpr bool kAny = false;

// The records the object section makes, by type word and subtype (null: any), first match wins. A row whose
// option is off, or that wants a scene when the document is none, does not match: the rows after it decide,
// and a record no row takes becomes a runtime object of the base class. A null body reads the property block
// only. The records this table cannot express (their objects are made differently) are ReadSpecialObject's.
const Row kObjectRows[] = {
    // type, subtype, make, class, body, option, on failure, document
    {"SceneInfo", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Model", nullptr, kTyped, &ZozNode::ClassId, &ZozRowBody<Impl, ZozNode, &ReadModel>, kAlways, kKeep, kAny},
    {"Geometry", "Mesh", kTyped, &ZozMesh::ClassId, &ZozRowMemberBody<Impl, ZozMesh, &Impl::ReadMesh>, kAlways,
     kDestroy, kAny},
    {"Geometry", "Nurb", kTyped, &ZozNurbs::ClassId, &ZozRowBody<Impl, ZozNurbs, &ReadNurb>, kAlways, kDestroy, kAny},
    {"Geometry", "NurbsSurface", kTyped, &ZozNurbsSurface::ClassId,
     &ZozRowBody<Impl, ZozNurbsSurface, &ReadNurbsSurface>, kAlways, kDestroy, kAny},
    {"Geometry", "Patch", kTyped, &ZozPatch::ClassId, &ZozRowBody<Impl, ZozPatch, &ReadPatch>, kAlways, kDestroy, kAny},
    {"Geometry", "NurbsCurve", kTyped, &ZozNurbsCurve::ClassId, &ZozRowBody<Impl, ZozNurbsCurve, &ReadNurbsCurve>,
     kAlways, kDestroy, kAny},
    {"Geometry", "TrimNurbsSurface", kTyped, &ZozTrimNurbsSurface::ClassId,
     &ZozRowBody<Impl, ZozTrimNurbsSurface, &ReadTrimNurbsSurface>, kAlways, kDestroy, kAny},
    {"Geometry", "Boundary", kTyped, &ZozBoundary::ClassId, &ZozRowBody<Impl, ZozBoundary, &ObjectsReadBoundary>,
     kAlways, kKeep, kAny},
    {"Geometry", "Line", kTyped, &ZozLine::ClassId, &ZozRowBody<Impl, ZozLine, &ReadLine>, kAlways, kDestroy, kAny},
    {"Geometry", "Shape", kTyped, &ZozShape::ClassId, &ZozRowBody<Impl, ZozShape, &ReadShape>, kShape, kDestroy, kAny},
    {"Geometry", nullptr, kRuntime, &ZozGeometry::ClassId, nullptr, kAlways, kKeep, kAny},
    {"GeometryWeightedMap", nullptr, kTyped, &ZozGeometryWeightedMap::ClassId,
     &ZozRowMemberBody<Impl, ZozGeometryWeightedMap, &Impl::ReadGeometryWeightedMap>, kAlways, kKeep, kAny},
    {"Thumbnail", nullptr, kTyped, &ZozThumbnail::ClassId, &ZozRowMemberBody<Impl, ZozThumbnail, &Impl::ReadThumbnail>,
     kAlways, kKeep, kAny},
    {"Video", nullptr, kTyped, &ZozVideo::ClassId, &ZozRowMemberBody<Impl, ZozVideo, &Impl::ReadVideo>, kAlways, kKeep,
     kAny},
    {"Container", nullptr, kTyped, &ZozContainer::ClassId, &ZozRowMemberBody<Impl, ZozContainer, &Impl::ReadContainer>,
     kAlways, kKeep, kScene},
    {"Deformer", "Skin", kTyped, &ZozSkin::ClassId, &ZozRowBody<Impl, ZozSkin, &ReadSkin>, kAlways, kKeep, kScene},
    {"Deformer", "Cluster", kTyped, &ZozCluster::ClassId, &ZozRowBody<Impl, ZozCluster, &ReadCluster>, kAlways, kKeep,
     kScene},
    {"Deformer", "VertexCacheDeformer", kTyped, &ZozVertexCacheDeformer::ClassId, nullptr, kAlways, kKeep, kScene},
    {"Deformer", "BlendShape", kTyped, &ZozBlendShape::ClassId, nullptr, kShape, kKeep, kScene},
    {"Deformer", "BlendShape", kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Deformer", "BlendShapeChannel", kTyped, &ZozBlendShapeChannel::ClassId,
     &ZozRowBody<Impl, ZozBlendShapeChannel, &ReadBlendShapeChannel>, kShape, kKeep, kScene},
    {"Deformer", "BlendShapeChannel", kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Deformer", nullptr, kRuntime, &ZozDeformer::ClassId, nullptr, kAlways, kKeep, kScene},
    // Deformers belong to scenes: elsewhere they make nothing.
    {"Deformer", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Cache", nullptr, kTyped, &ZozCache::ClassId, &ZozRowBody<Impl, ZozCache, &ReadCache>, kAlways, kKeep, kScene},
    {"Implementation", nullptr, kTyped, &ZozImplementation::ClassId, nullptr, kAlways, kKeep, kAny},
    {"BindingTable", nullptr, kTyped, &ZozBindingTable::ClassId, &ZozRowBody<Impl, ZozBindingTable, &ReadBindingTable>,
     kAlways, kKeep, kAny},
    {"BindingOperator", nullptr, kTyped, &ZozBindingOperator::ClassId,
     &ZozRowBody<Impl, ZozBindingOperator, &ReadBindingOperator>, kAlways, kKeep, kAny},
    {"SelectionNode", nullptr, kTyped, &ZozSelectionNode::ClassId,
     &ZozRowBody<Impl, ZozSelectionNode, &ReadSelectionNode>, kAlways, kKeep, kAny},
    {"Collection", "SelectionSet", kTyped, &ZozSelectionSet::ClassId, nullptr, kAlways, kKeep, kAny},
    {"Collection", nullptr, kTyped, &ZozCollection::ClassId, nullptr, kAlways, kKeep, kAny},
    {"Document", nullptr, kTyped, &ZozDocument::ClassId, nullptr, kAlways, kKeep, kAny},
    {"LayeredTexture", nullptr, kTyped, &ZozLayeredTexture::ClassId,
     &ZozRowBody<Impl, ZozLayeredTexture, &ReadLayeredTexture>, kAlways, kKeep, kAny},
    {"ProceduralTexture", nullptr, kTyped, &ZozProceduralTexture::ClassId,
     &ZozRowBody<Impl, ZozProceduralTexture, &ReadProceduralTexture>, kAlways, kKeep, kAny},
    {"ObjectMetaData", nullptr, kTyped, &ZozObjectMetaData::ClassId, nullptr, kAlways, kKeep, kAny},
    // A stack holds audio layers as well as animation layers.
    {"AnimationStack", nullptr, kTyped, &ZozAnimStack::ClassId, nullptr, Gate::eAnimationOrAudio, kKeep, kAny},
    {"AnimationStack", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"AnimationLayer", nullptr, kTyped, &ZozAnimLayer::ClassId, nullptr, kAnim, kKeep, kAny},
    {"AnimationLayer", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"AnimationCurveNode", nullptr, kTyped, &ZozAnimCurveNode::ClassId, nullptr, kAnim, kKeep, kAny},
    {"AnimationCurveNode", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"AnimationCurve", nullptr, kTyped, &ZozAnimCurve::ClassId, &ZozRowMemberBody<Impl, ZozAnimCurve, &Impl::ReadCurve>,
     kAnim, kKeep, kAny},
    {"AnimationCurve", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"AudioLayer", nullptr, kTyped, &ZozAudioLayer::ClassId, nullptr, kAudio, kKeep, kAny},
    {"AudioLayer", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Audio", nullptr, kTyped, &ZozAudio::ClassId, &ZozRowMemberBody<Impl, ZozAudio, &Impl::ReadAudio>, kAudio, kKeep,
     kAny},
    {"Audio", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
};

} // namespace

void ZozReaderZoz7_Impl::OrderTypeInfoSection(ZozStringList& types)
{
    for (const char* word : {"Video", "Texture", "ProceduralTexture", "Material", "Model", "NodeAttribute"})
        ObjectsMoveTo(types, word, true);
    for (const char* word : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"})
        ObjectsMoveTo(types, word, false);
}

bool ZozReaderZoz7_Impl::ReadObjectSection(ZozDocument* document, ZozStringList& types, KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    if (!ZozEnterRecordBlock(io, "Objects"))
        return true;
    OrderTypeInfoSection(types);
    // Each record read makes at most one object, whose id the maps keep.
    long long records = 0;
    for (int t = 0; t < types.GetCount(); ++t)
        records += io.FieldGetInstanceCount(types.GetStringAt(t));
    ReserveObjectIds(records);
    // Kept from record to record: the records of one type word mostly share their subtype, which is copied only
    // when it changes. The name stays the record's own text, valid while the record is read.
    ZozString subtype;
    for (int t = 0; t < types.GetCount() && !mCancelled; ++t) {
        ZozString type(types.GetStringAt(t));
        int count = io.FieldGetInstanceCount(type.Buffer());
        // Asked once for the word's records: nothing a record's read calls asks DispatchOf again.
        const TypeDispatch& dispatch = DispatchOf(type);
        for (int i = 0; i < count; ++i) {
            if (!io.FieldReadBegin(type.Buffer(), i))
                break;
            // The record's texts stay valid together while the section's block is open.
            long long id = io.FieldReadLL();
            const char* texts[2];
            io.FieldReadSn(texts, 2);
            const char* objectName = ZozObject::NameAfterPrefix(texts[0]);
            if (subtype != texts[1])
                subtype = texts[1];
            const char* word = io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "";
            ZozObject* reference = nullptr;
            if (std::strcmp(word, "ReferenceTo") == 0) {
                const char* referenceName = io.FieldReadS();
                ZozString referencedName;
                long long referencedId = -1;
                bool external = false;
                ZozObject* resolved = nullptr;
                if (references.GetReferenceResolution(referenceName, referencedName, referencedId, external, resolved))
                    reference = external ? resolved : ResolveId(referencedId);
            }
            if (*word && std::strcmp(word, "Doc") != 0)
                word = io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "";
            ZozDocument* owner = document;
            if (std::strcmp(word, "Doc") == 0) {
                ZozObject* found = ResolveId(io.FieldReadLL());
                if (ZozObjectIsA(found, ZozDocument::ClassId))
                    owner = static_cast<ZozDocument*>(found);
            }
            if (io.FieldReadBlockBegin()) {
                ReadObject(owner, type, dispatch, subtype, objectName, id, reference, references);
                io.FieldReadBlockEnd();
                if (mProgress && mProgress->IsCanceled())
                    mCancelled = true;
            }
            if (mStatus.GetCode() == ZozStatus::eInvalidFile) {
                mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", io.GetFilename());
                mCancelled = true;
            }
            io.FieldReadEnd();
            if (mCancelled)
                break;
        }
    }
    ZozLeaveRecordBlock(io);
    return !mCancelled;
}

bool ZozReaderZoz7_Impl::ReadObject(ZozDocument* document, const ZozString& type, const TypeDispatch& dispatch,
                                    const ZozString& subtype, const char* name, long long id, ZozObject* reference,
                                    KTypeReadReferences& /*references*/)
{
    // Copied only when it holds an error, the one case the end puts back.
    std::optional<ZozStatus> kept;
    if (mStatus.Error())
        kept.emplace(mStatus);
    const ObjectRecord record{document, type, subtype, name, id, reference};

    if (dispatch.mPlugins && mReader)
        mReader->PluginsRead(name, subtype.Buffer());
    // The first row is the word's own, found when the word was.
    if (!dispatch.mSpecial || !ReadSpecialObject(record))
        ZozDispatchObjectRow(*this, kObjectRows, record, ZozObjectIsA(document, ZozScene::ClassId), dispatch.mFirstRow,
                             true);

    // A body reader cannot clear an error found before it.
    if (kept && !mStatus.Error())
        mStatus = *kept;
    return true;
}

void ZozReaderZoz7_Impl::KeepObject(const ObjectRecord& record, ZozObject* object)
{
    if (!object)
        return;
    AddObjectId(record.mKey, object);
    record.mDocument->mRootProperty.ConnectSrcObject(object);
}

namespace {

// The bodies that read large arrays into storage their objects own and read nothing of it back before they end.
bool ObjectsArraysMayWait(const ZozReaderZoz7_Impl::ObjectRow& row)
{
    return row.mClass == &ZozMesh::ClassId || row.mClass == &ZozCluster::ClassId;
}

// The unique id of the object the manager registered last; 0 without one.
uint64_t ObjectsLastMade(const ZozManager& manager)
{
    const int count = manager.GetObjectCount();
    const ZozObject* last = count > 0 ? manager.GetObject(count - 1) : nullptr;
    return last ? last->GetUniqueID() : 0;
}

// Destroys, newest first, every object the manager registered after the one whose id is mark.
void ObjectsDestroyMadeAfter(ZozManager& manager, uint64_t mark)
{
    for (ZozObject* previous = nullptr;;) {
        const int count = manager.GetObjectCount();
        ZozObject* last = count > 0 ? manager.GetObject(count - 1) : nullptr;
        if (!last || last == previous || last->GetUniqueID() <= mark)
            return;
        previous = last;
        last->Destroy();
    }
}

} // namespace

void ZozReaderZoz7_Impl::ReadBatchedObject(const ObjectRecord& record, const ObjectRow& row)
{
    ZozIO& io = *mIO;
    // The batch is closed however the body leaves: nothing may inflate into storage an exception frees.
    struct Close
    {
        ZozIO& mIO;
        ~Close()
        {
            if (mIO.InArrayBatch())
                mIO.EndArrayBatch();
        }
    } close{io};
    const ZozStatus status(mStatus);
    const int depth = io.FieldReadLevelDepth();
    ZozObject* object = CreateOrCloneReference(mManager, record.mName, record.mReference, *row.mClass, mTemplateMap);
    if (!object)
        return;
    const uint64_t mark = ObjectsLastMade(mManager);
    bool read = row.mBody(*this, *object);
    if (!io.EndArrayBatch()) {
        // The body went on as if a damaged array were whole: its work goes, and the record is read again as a
        // read without workers reads it, with the status as it stood and no second progress step.
        object->Destroy();
        ObjectsDestroyMadeAfter(mManager, mark);
        io.RewindArrayBatch();
        while (io.FieldReadLevelDepth() > depth)
            io.FieldReadBlockEnd();
        io.FieldReadResetPosition();
        mStatus = status;
        const bool quiet = mProgressQuiet;
        mProgressQuiet = true;
        object = CreateOrCloneReference(mManager, record.mName, record.mReference, *row.mClass, mTemplateMap);
        read = object && row.mBody(*this, *object);
        mProgressQuiet = quiet;
        if (!object)
            return;
    }
    if (!read && row.mDestroyOnFailure) {
        object->Destroy();
        return;
    }
    KeepObject(record, object);
}

void ZozReaderZoz7_Impl::ReadTypedObject(const ObjectRecord& record, const ObjectRow& row)
{
    if (row.mBody && !record.mReference && ObjectsArraysMayWait(row) && mIO->BeginArrayBatch())
        return ReadBatchedObject(record, row);
    ZozObject* object = CreateOrCloneReference(mManager, record.mName, record.mReference, *row.mClass, mTemplateMap);
    if (object)
        KeepObject(record, ZozReadRowBody(*this, row, *object, record.mReference, false));
}

void ZozReaderZoz7_Impl::ReadRuntimeObject(const ObjectRecord& record, const ZozClassId& base)
{
    ZozClassId classId = CheckRuntimeClass(base, record.mType.Buffer(), record.mSubtype.Buffer(), mManager);
    ZozObject* object = ZozMakeRuntimeObject(mManager, classId, record.mName, record.mReference, mTemplateMap);
    if (object)
        ReadPropertiesAndFlags(*object);
    KeepObject(record, object);
}

namespace {

// The type words ReadSpecialObject takes (some only in a scene); it answers false for every other word.
constexpr const char* kSpecialObjectTypes[] = {"NodeAttribute",  "Texture",        "Material",
                                               "Pose",           "GenericNode",    "Constraint",
                                               "ControlSetPlug", "GlobalSettings", "SceneReference"};

} // namespace

const ZozReaderZoz7_Impl::TypeDispatch& ZozReaderZoz7_Impl::DispatchOf(const ZozString& type)
{
    TypeDispatch& dispatch = mTypeDispatch;
    if (dispatch.mKnown && dispatch.mType == type)
        return dispatch;
    dispatch.mType = type;
    dispatch.mSpecial = false;
    for (const char* word : kSpecialObjectTypes)
        dispatch.mSpecial = dispatch.mSpecial || type == word;
    dispatch.mPlugins = type == "PluginParameters";
    dispatch.mFirstRow = ZozFirstObjectRowOf(kObjectRows, type);
    dispatch.mKnown = true;
    return dispatch;
}

bool ZozReaderZoz7_Impl::ReadSpecialObject(const ObjectRecord& record)
{
    const ZozString& type = record.mType;
    const ZozString& subtype = record.mSubtype;
    const char* objectName = record.mName;
    ZozDocument* document = record.mDocument;
    const bool isScene = ZozObjectIsA(document, ZozScene::ClassId);

    if (type == "NodeAttribute") {
        KeepObject(record, ReadNodeAttribute(*this, subtype, record.mName, record.mKey, record.mReference));
    } else if (type == "Texture") {
        ReadTextureObject(record);
    } else if (type == "Material") {
        // A second record under an id already taken is passed over whole.
        if (!ResolveId(record.mKey)) {
            ZozObject* reference = record.mReference;
            auto* referenced = ZozObjectIsA(reference, ZozSurfaceMaterial::ClassId)
                                   ? static_cast<ZozSurfaceMaterial*>(reference)
                                   : nullptr;
            KeepObject(record, ReadSurfaceMaterial(*this, objectName, subtype.Buffer(), referenced));
        }
    } else if (type == "Pose") {
        ZozScene* scene = isScene ? static_cast<ZozScene*>(document) : nullptr;
        if (scene && subtype == "CharacterPose") {
            int index = scene->CreateCharacterPose(objectName);
            ZozCharacterPose* pose = index >= 0 ? scene->GetCharacterPose(index) : nullptr;
            if (pose) {
                // The scene owns its character poses: one that fails its read goes through the scene.
                if (ReadCharacterPose(*this, *pose))
                    AddObjectId(record.mKey, pose);
                else
                    scene->DestroyCharacterPose(index);
            }
        } else if (scene && (subtype == "BindPose" || subtype == "RestPose")) {
            if (ZozPose* pose = ZozPose::Create(&mManager, objectName)) {
                pose->SetIsBindPose(subtype == "BindPose");
                ReadPose(*this, *scene, *pose, subtype == "BindPose");
                KeepObject(record, pose);
            }
        }
    } else if (type == "GenericNode") {
        // Made afresh, neither cloned nor merged with a template.
        if (ZozGenericNode* node = ZozGenericNode::Create(&mManager, objectName)) {
            ReadGenericNode(*this, *node);
            KeepObject(record, node);
        }
    } else if (type == "Constraint") {
        ReadConstraintObject(record);
    } else if (type == "ControlSetPlug" && isScene) {
        if (subtype == "ControlSetPlug") {
            if (ZozControlSetPlug* plug = ZozControlSetPlug::Create(document, objectName)) {
                // "Version" says nothing this reader uses.
                mIO->FieldReadI("Version", 100);
                ReadPropertiesAndFlags(*plug);
                AddObjectId(record.mKey, plug);
            }
        }
    } else if (type == "GlobalSettings" && isScene) {
        // Into the scene's own settings object.
        if (ZozGlobalSettings* settings = static_cast<ZozScene*>(document)->GetGlobalSettings())
            ReadPropertiesAndFlags(*settings);
    } else if (type == "SceneReference") {
        // The manager keeps scene references, not the document.
        ZozSceneReference* sceneReference =
            CreateOrCloneReference<ZozSceneReference>(mManager, objectName, record.mReference, mTemplateMap);
        if (sceneReference) {
            ReadPropertiesAndFlags(*sceneReference);
            mManager.AddReference(sceneReference);
        }
    } else {
        return false;
    }
    return true;
}

void ZozReaderZoz7_Impl::ReadTextureObject(const ObjectRecord& record)
{
    // A registered texture definition class makes the file's textures when it yields one.
    ZozObject* texture = ZozMakeThroughNamedClass(mManager, record.mName, record.mReference, ZozFileTexture::ClassId,
                                                  "DOROTextureDefinition", mTemplateMap);
    if (texture) {
        ReadFileTexture(*this, static_cast<ZozFileTexture&>(*texture));
        KeepObject(record, texture);
    }
}

void ZozReaderZoz7_Impl::ReadConstraintObject(const ObjectRecord& record)
{
    const char* objectName = record.mName;
    if (record.mSubtype == "Character") {
        // A character belongs to its document by creation, not by a connection.
        if (ZozCharacter* character = ZozCharacter::Create(record.mDocument, objectName)) {
            ReadCharacter(*this, *character);
            AddObjectId(record.mKey, character);
        }
        return;
    }
    ZozClassId found = mManager.FindZozFileClass(record.mType.Buffer(), record.mSubtype.Buffer());
    ZozObject* made = found.IsValid() ? mManager.CreateNewObjectFromClassId(found, objectName) : nullptr;
    if (!ZozObjectIsA(made, ZozConstraint::ClassId)) {
        if (made)
            made->Destroy();
        ReadRuntimeObject(record, ZozConstraint::ClassId);
        return;
    }
    ZozConstraint* constraint = static_cast<ZozConstraint*>(made);
    if (ReadConstraint(*this, *constraint))
        KeepObject(record, constraint);
    else
        constraint->Destroy();
}

} // namespace zudavi
