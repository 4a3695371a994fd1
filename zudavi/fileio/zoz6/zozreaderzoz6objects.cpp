// The "Objects" section of ZOZ 6 files: one record per object, visited type word by type word in the order
// "Definitions" gives, each made through the class its type word and subtype name (or cloned from the object
// its "ReferenceTo" names), merged with its class template, read by its family's body reader, registered under
// its full name for the connections and made a member of the document.

#include <cstring>
#include <optional>

#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/fileio/zozreadobjects.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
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
#include "zudavi/scenegraph/zozobjectmetadata.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// A file may name ever new type and subtype pairs; past this many new classes in one read, its records take
// their family's base class.
const int kZoz6ObjectsRuntimeClassLimit = 1000;

using Impl = ZozReaderZoz6_Impl;
using Row = Impl::ObjectRow;
constexpr ZozObjectMake kTyped = ZozObjectMake::eTyped;
constexpr ZozObjectMake kRuntime = ZozObjectMake::eRuntime;
constexpr ZozObjectMake kNew = ZozObjectMake::eNew;
// ReadTypedObject only maps what such a row makes and does not connect it to the document again.
constexpr ZozObjectMake kByCreation = ZozObjectMake::eByCreation;
// Such a row still counts as the match and ends the search: outside a scene a "Deformer" record
// passes over the kScene rows and stops at the one that makes nothing.
constexpr ZozObjectMake kNothing = ZozObjectMake::eNothing;
// This generation's rows need no import option.
constexpr ZozObjectGate kAlways = ZozObjectGate::eAlways;
// Tells what becomes of an object whose body reader returns false: a mesh is destroyed, while a
// skin stays with whatever was read into it.
constexpr bool kDestroy = true;
constexpr bool kKeep = false;
// Limits a row to documents that are scenes, which ReadObject works out once per record from the
// document's class.
constexpr bool kScene = true;
constexpr bool kAny = false;

// Turns a member reader that takes a T into the one pointer type the table's body column holds. T
// has to be the class the row makes, because the reader is handed the object as a T.
template <typename T, bool (Impl::*Read)(T&)>
constexpr ZozObjectBodyReader<Impl> kBody = &ZozRowMemberBody<Impl, T, Read>;

// The rows the table can express, first match wins; the records made otherwise are ReadSpecialObject's.
const Row kZoz6ObjectRows[] = {
    // type, subtype, make, class, body, option, on failure, document
    {"Geometry", "Mesh", kTyped, &ZozMesh::ClassId, kBody<ZozMesh, &Impl::ReadMesh>, kAlways, kDestroy, kAny},
    {"Geometry", "Subdiv", kTyped, &ZozSubDiv::ClassId, kBody<ZozSubDiv, &Impl::ReadSubdiv>, kAlways, kKeep, kAny},
    {"Geometry", "Nurb", kTyped, &ZozNurbs::ClassId, kBody<ZozNurbs, &Impl::ReadNurb>, kAlways, kDestroy, kAny},
    {"Geometry", "NurbsSurface", kTyped, &ZozNurbsSurface::ClassId, kBody<ZozNurbsSurface, &Impl::ReadNurbsSurface>,
     kAlways, kDestroy, kAny},
    {"Geometry", "Patch", kTyped, &ZozPatch::ClassId, kBody<ZozPatch, &Impl::ReadPatch>, kAlways, kDestroy, kAny},
    {"Geometry", "NurbsCurve", kTyped, &ZozNurbsCurve::ClassId, kBody<ZozNurbsCurve, &Impl::ReadNurbsCurve>, kAlways,
     kDestroy, kAny},
    {"Geometry", "TrimNurbsSurface", kTyped, &ZozTrimNurbsSurface::ClassId,
     kBody<ZozTrimNurbsSurface, &Impl::ReadTrimNurbsSurface>, kAlways, kDestroy, kAny},
    {"Geometry", "Boundary", kTyped, &ZozBoundary::ClassId, kBody<ZozBoundary, &Impl::ReadBoundary>, kAlways, kKeep,
     kAny},
    {"Geometry", nullptr, kRuntime, &ZozGeometry::ClassId, nullptr, kAlways, kKeep, kAny},
    {"Thumbnail", nullptr, kTyped, &ZozThumbnail::ClassId, kBody<ZozThumbnail, &Impl::ReadThumbnail>, kAlways, kKeep,
     kAny},
    {"Video", nullptr, kTyped, &ZozVideo::ClassId, kBody<ZozVideo, &Impl::ReadVideo>, kAlways, kKeep, kAny},
    {"Deformer", "Skin", kTyped, &ZozSkin::ClassId, kBody<ZozSkin, &Impl::ReadSkin>, kAlways, kKeep, kScene},
    {"Deformer", "Cluster", kTyped, &ZozCluster::ClassId, kBody<ZozCluster, &Impl::ReadCluster>, kAlways, kKeep,
     kScene},
    {"Deformer", "VertexCacheDeformer", kTyped, &ZozVertexCacheDeformer::ClassId,
     kBody<ZozVertexCacheDeformer, &Impl::ReadVertexCacheDeformer>, kAlways, kKeep, kScene},
    {"Deformer", nullptr, kRuntime, &ZozDeformer::ClassId, nullptr, kAlways, kKeep, kScene},
    // Deformers and poses belong to scenes: elsewhere they make nothing.
    {"Deformer", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Pose", nullptr, kNothing, nullptr, nullptr, kAlways, kKeep, kAny},
    {"Container", nullptr, kNew, &ZozContainer::ClassId, kBody<ZozContainer, &Impl::ReadContainer>, kAlways, kKeep,
     kScene},
    {"Cache", nullptr, kTyped, &ZozCache::ClassId, kBody<ZozCache, &Impl::ReadCache>, kAlways, kKeep, kScene},
    {"Implementation", nullptr, kTyped, &ZozImplementation::ClassId,
     kBody<ZozImplementation, &Impl::ReadImplementation>, kAlways, kKeep, kAny},
    {"BindingTable", nullptr, kTyped, &ZozBindingTable::ClassId, kBody<ZozBindingTable, &Impl::ReadBindingTable>,
     kAlways, kKeep, kAny},
    {"BindingOperator", nullptr, kTyped, &ZozBindingOperator::ClassId,
     kBody<ZozBindingOperator, &Impl::ReadBindingOperator>, kAlways, kKeep, kAny},
    {"SelectionNode", nullptr, kTyped, &ZozSelectionNode::ClassId, kBody<ZozSelectionNode, &Impl::ReadSelectionNode>,
     kAlways, kKeep, kAny},
    {"Collection", "SelectionSet", kTyped, &ZozSelectionSet::ClassId, kBody<ZozSelectionSet, &Impl::ReadSelectionSet>,
     kAlways, kKeep, kAny},
    {"Collection", nullptr, kTyped, &ZozCollection::ClassId, kBody<ZozCollection, &Impl::ReadCollection>, kAlways,
     kKeep, kAny},
    {"Document", nullptr, kTyped, &ZozDocument::ClassId, kBody<ZozDocument, &Impl::ReadDocument>, kAlways, kKeep, kAny},
    {"LayeredTexture", nullptr, kTyped, &ZozLayeredTexture::ClassId,
     kBody<ZozLayeredTexture, &Impl::ReadLayeredTexture>, kAlways, kKeep, kAny},
    {"ObjectMetaData", nullptr, kTyped, &ZozObjectMetaData::ClassId, nullptr, kAlways, kKeep, kAny},
    {"AnimationStack", nullptr, kByCreation, &ZozAnimStack::ClassId, nullptr, kAlways, kKeep, kAny},
    {"AnimationLayer", nullptr, kByCreation, &ZozAnimLayer::ClassId, nullptr, kAlways, kKeep, kAny},
};

} // namespace

// Looks for a class in three steps, from cheapest to most lasting: one already known for the pair,
// one registered under the joined name, and last a new one, which counts against the limit. The
// result is base itself or a class meant to derive from it, so callers can treat the object as a
// member of that family.
ZozClassId ZozReaderZoz6_Impl::RuntimeClass(const ZozClassId& base, const char* type, const char* subtype)
{
    ZozClassId found = FindRuntimeClass(base, type, subtype, mManager);
    if (found.IsValid())
        return found;
    // The joined name for type "Deformer" and subtype "Wrap" is "Deformer_Wrap".
    ZozString className(type);
    className += "_";
    className += subtype;
    ZozClassId registered = mManager.FindClass(className.Buffer());
    // A class of that name from another family is not taken, since its objects would not be of the
    // kind the caller asked for.
    if (registered.IsValid() && registered.Is(base))
        return registered;
    // The count stands at 1000 after the thousandth new class, so the next unknown pair gets base.
    // Pairs found by the two searches above still get their own class, because the limit is tested
    // after them.
    if (mNewRuntimeClasses >= kZoz6ObjectsRuntimeClassLimit)
        return base;
    ++mNewRuntimeClasses;
    return CheckRuntimeClass(base, type, subtype, mManager);
}

// Registers an object under its record's full name and connects it to the document's root
// property, which makes it a member. Call it after the body is read and only for objects the
// document does not hold yet; those a scene creates itself take MapObject alone or a check first.
void ZozReaderZoz6_Impl::KeepObject(const ObjectRecord& record, ZozObject* object)
{
    // Readers may hand over null for a record that made nothing, as the "Material" branch does
    // with the result of ReadSurfaceMaterial unchecked.
    if (!object)
        return;
    MapObject(record.mKey, object);
    record.mDocument->mRootProperty.ConnectSrcObject(object);
}

// Geometry read into a scene is added through AddGeometry instead of a direct connection to the
// root property. Anything else, and geometry in a document that is not a scene, goes the plain way
// through KeepObject.
void ZozReaderZoz6_Impl::KeepRowObject(const ObjectRecord& record, ZozObject* object)
{
    if (ZozObjectIsA(object, ZozGeometry::ClassId) && ZozObjectIsA(record.mDocument, ZozScene::ClassId)) {
        MapObject(record.mKey, object);
        static_cast<ZozScene*>(record.mDocument)->AddGeometry(static_cast<ZozGeometry*>(object));
        return;
    }
    KeepObject(record, object);
}

// Walks the section with the reader's cursor, so each begin needs its matching end and the fields
// of a record must be taken in the order they stand: full name, subtype, then an optional
// "ReferenceTo" with the name it refers to. A file without the section is no error and gives true.
bool ZozReaderZoz6_Impl::ReadObjectSection(ZozDocument* document, const ZozStringList& types,
                                           KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    if (!ZozEnterRecordBlock(io, "Objects"))
        return true;
    ZozString subtype, name, fullName;
    for (int t = 0; t < types.GetCount(); ++t) {
        const ZozString type(types.GetStringAt(t));
        const int records = io.FieldGetIndex(type.Buffer());
        // A type that has no records here gives a negative index and so a count of 0. A record
        // that cannot be opened ends the loop for its type only, and the next type is still
        // visited.
        for (int i = 0, count = records >= 0 ? io.FieldGetInstanceCount(records) : 0; i < count; ++i) {
            if (!io.FieldReadBegin(records, i))
                break;
            fullName = io.FieldReadS();
            subtype = io.FieldReadS();
            // Both forms are needed: the full name is the key for the connections, and the part
            // after the prefix becomes the object's own name.
            name = ZozObject::NameAfterPrefix(fullName.Buffer());
            ZozObject* reference = nullptr;
            // The remaining fields are checked first, since the comparison itself takes a field
            // from the record.
            if (io.FieldReadGetRemain() > 0 && std::strcmp(io.FieldReadS(), "ReferenceTo") == 0)
                reference = ResolveReference(io.FieldReadS(), references);
            // A record without a block makes no object, but it still has to be closed by
            // FieldReadEnd below.
            if (io.FieldReadBlockBegin()) {
                ReadObject(document, type, subtype, name, fullName, reference, references);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
    ZozLeaveRecordBlock(io);
    return true;
}

// Reads one record whose block is already open. ReadSpecialObject gets the first look, and only
// what it turns down goes to the table. The result is true whatever the record held, so a record
// that fails does not stop the section; errors show in mStatus alone.
bool ZozReaderZoz6_Impl::ReadObject(ZozDocument* document, const ZozString& type, ZozString& subtype,
                                    const ZozString& name, const ZozString& fullName, ZozObject* reference,
                                    KTypeReadReferences& references)
{
    // Copied only when it holds an error, the one case the end puts back.
    std::optional<ZozStatus> kept;
    if (mStatus.Error())
        kept.emplace(mStatus);
    // A node record without a subtype names its kind by its name.
    if (type == "Model" && subtype.IsEmpty())
        subtype = name == "Camera Switcher" ? "CameraSwitcher" : "Mesh";
    const ObjectRecord record{document, type, subtype, name, fullName, reference};

    if (!ReadSpecialObject(record, references))
        ZozDispatchObjectRow(*this, kZoz6ObjectRows, record, ZozObjectIsA(document, ZozScene::ClassId));

    // A body reader cannot clear an error found before it.
    if (kept && !mStatus.Error())
        mStatus = *kept;
    return true;
}

// Handles the records that need more than a table row can say. True means the type was dealt with
// here, even when nothing was made, and false sends the record on to the table. The order of the
// branches matters: those before the test for a scene work in any document, and those after it may
// use scene without a check.
bool ZozReaderZoz6_Impl::ReadSpecialObject(const ObjectRecord& record, KTypeReadReferences& references)
{
    const ZozString& type = record.mType;
    const ZozString& subtype = record.mSubtype;
    const char* objectName = record.mName.Buffer();
    ZozDocument* document = record.mDocument;
    ZozScene* scene = ZozObjectIsA(document, ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;

    if (type == "PluginParameters") {
        if (mReader)
            mReader->PluginsRead(objectName, subtype.Buffer());
    } else if (type == "SceneInfo") {
        // The information is set on the document itself and is neither mapped nor connected. When
        // none is made, the document keeps what it had.
        if (ZozDocumentInfo* info = ReadSceneInfo(subtype))
            document->SetDocumentInfo(info);
    } else if (type == "Model") {
        if (ZozNode* node = CreateOrCloneReference<ZozNode>(mManager, objectName, record.mReference, mTemplateMap)) {
            // The node joins mNodeSet before its body is read, and is mapped and made a member
            // only afterwards.
            mNodeSet.Add(node);
            ReadNode(*node, subtype, references);
            KeepObject(record, node);
        }
    } else if (type == "NodeAttribute") {
        if (ZozNodeAttribute* attribute = ReadNodeAttribute(subtype, record.mName, record.mKey, record.mReference)) {
            ReadPropertiesAndFlags(*attribute);
            KeepObject(record, attribute);
        }
    } else if (type == "Material") {
        // A second record of a name already read is passed over whole.
        if (!FindMapped(record.mKey.Buffer())) {
            ZozObject* reference = record.mReference;
            // A reference to some other kind of object is dropped, and the material is then read
            // as if the record had named none.
            auto* referenced = ZozObjectIsA(reference, ZozSurfaceMaterial::ClassId)
                                   ? static_cast<ZozSurfaceMaterial*>(reference)
                                   : nullptr;
            KeepObject(record, ReadSurfaceMaterial(objectName, subtype.Buffer(), referenced));
        }
    } else if (type == "Texture") {
        ZozObject* made = ZozMakeThroughNamedClass(mManager, objectName, record.mReference, ZozFileTexture::ClassId,
                                                   "DOROTextureDefinition", mTemplateMap);
        if (made) {
            ReadFileTexture(static_cast<ZozFileTexture&>(*made));
            KeepObject(record, made);
        }
    } else if (!scene) {
        // The records below belong to scenes; in another document the rows decide.
        return false;
    } else if (type == "Pose") {
        ReadPoseObject(record, *scene);
    } else if (type == "GenericNode") {
        if (ZozGenericNode* node = ZozGenericNode::Create(&mManager, objectName)) {
            ReadGenericNode(*node);
            MapObject(record.mKey, node);
            // The scene takes the node through its own call, so KeepObject and its connection to
            // the root property are not used.
            scene->AddGenericNode(node);
        }
    } else if (type == "Constraint") {
        ReadConstraintObject(record, *scene);
    } else if (type == "ControlSetPlug") {
        // Another subtype gives index -1 and so no plug, yet the record still counts as handled.
        const int index = subtype == "ControlSetPlug" ? scene->CreateControlSetPlug(objectName) : -1;
        if (ZozControlSetPlug* plug = index >= 0 ? scene->GetControlSetPlug(index) : nullptr) {
            // "Version" says nothing this reader uses.
            mIO->FieldReadI("Version", 100);
            ReadPropertiesAndFlags(*plug);
            MapObject(record.mKey, plug);
        }
    } else if (type == "GlobalSettings") {
        // The scene's existing settings are filled in place, so there is no new object to map or
        // connect.
        if (ZozGlobalSettings* settings = scene->GetGlobalSettings())
            ReadGlobalSettings(*settings);
    } else {
        return false;
    }
    return true;
}

// Handles the two families of pose and makes nothing for other subtypes. Character poses are
// created inside the scene and addressed by index, while bind and rest poses are created through
// the manager and handed to the scene once read.
void ZozReaderZoz6_Impl::ReadPoseObject(const ObjectRecord& record, ZozScene& scene)
{
    const ZozString& subtype = record.mSubtype;
    const char* objectName = record.mName.Buffer();
    if (subtype == "CharacterPose") {
        // The scene owns its character poses: one that fails its read goes through the scene.
        const int index = scene.CreateCharacterPose(objectName);
        ZozCharacterPose* pose = index >= 0 ? scene.GetCharacterPose(index) : nullptr;
        if (pose && !ReadCharacterPose(*pose))
            scene.DestroyCharacterPose(index);
    } else if (subtype == "BindPose" || subtype == "RestPose") {
        if (ZozPose* pose = ZozPose::Create(&mManager, objectName)) {
            // The kind is set on the pose before the read and also passed to ReadPose. A
            // "RestPose" gives false in both places.
            const bool bind = subtype == "BindPose";
            pose->SetIsBindPose(bind);
            ReadPose(scene, *pose, bind);
            // The pose is added whatever ReadPose reports, unlike a character pose, which is
            // destroyed when its read fails.
            scene.AddPose(pose);
        }
    }
}

// A "Character" is created by the scene. Other subtypes first try the class the manager knows for
// the type and subtype pair, and fall back to a runtime class based on ZozConstraint when that
// gives no constraint.
void ZozReaderZoz6_Impl::ReadConstraintObject(const ObjectRecord& record, ZozScene& scene)
{
    const char* objectName = record.mName.Buffer();
    if (record.mSubtype == "Character") {
        const int index = scene.CreateCharacter(objectName);
        if (ZozCharacter* character = index >= 0 ? scene.GetCharacter(index) : nullptr) {
            ReadCharacter(*character);
            // The scene made it its member.
            MapObject(record.mKey, character);
            // The check keeps a character the scene has already connected from being connected a
            // second time.
            if (!scene.mRootProperty.IsConnectedSrcObject(character))
                scene.mRootProperty.ConnectSrcObject(character);
        }
        return;
    }
    ZozClassId found = mManager.FindZozFileClass(record.mType.Buffer(), record.mSubtype.Buffer());
    ZozObject* made = found.IsValid() ? mManager.CreateNewObjectFromClassId(found, objectName) : nullptr;
    // This also covers the case where no class was found and made is null. An object of another
    // kind is destroyed first, because ReadRuntimeObject makes its own under the same name.
    if (!ZozObjectIsA(made, ZozConstraint::ClassId)) {
        if (made)
            made->Destroy(false);
        ReadRuntimeObject(record, ZozConstraint::ClassId);
        return;
    }
    // Mapping waits for the read to succeed, so no name in the map leads to a constraint destroyed
    // here.
    if (ReadConstraint(static_cast<ZozConstraint&>(*made)))
        KeepObject(record, made);
    else
        made->Destroy(false);
}

// Makes, reads and keeps the object of a table row, in that order. The way of making, the class
// and the body reader come from the row; the name, the reference and the document come from the
// record.
void ZozReaderZoz6_Impl::ReadTypedObject(const ObjectRecord& record, const ObjectRow& row)
{
    ZozObject* object = ZozMakeRowObject(mManager, row.mMake, *row.mClass, record.mName.Buffer(), record.mReference,
                                         mTemplateMap, record.mDocument);
    if (!object)
        return;
    // The pointer is replaced by what the body read returns, so the steps below work on that
    // result and not on the object first made.
    object = ZozReadRowBody(*this, row, *object, record.mReference, true);
    // A stack or layer is the document's member by its creation.
    if (row.mMake == ZozObjectMake::eByCreation)
        MapObject(record.mKey, object);
    else
        KeepRowObject(record, object);
}

// Serves records whose subtype has no reader of its own: only the properties and flags are read,
// into an object of a class found or made for the type and subtype pair. ReadConstraintObject also
// ends here for constraints it cannot make itself.
void ZozReaderZoz6_Impl::ReadRuntimeObject(const ObjectRecord& record, const ZozClassId& base)
{
    ZozClassId classId = RuntimeClass(base, record.mType.Buffer(), record.mSubtype.Buffer());
    ZozObject* object = ZozMakeRuntimeObject(mManager, classId, record.mName.Buffer(), record.mReference, mTemplateMap);
    if (!object)
        return;
    ReadPropertiesAndFlags(*object);
    // KeepRowObject is used because base may be ZozGeometry, and such an object must reach a scene
    // through AddGeometry.
    KeepRowObject(record, object);
}

} // namespace zudavi
