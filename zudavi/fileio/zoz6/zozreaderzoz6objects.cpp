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

bool Zoz6ObjectsIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

using Zoz6Impl = ZozReaderZoz6_Impl;
using Zoz6Body = bool (*)(Zoz6Impl& reader, ZozObject& object);

template <typename T, bool (Zoz6Impl::*Read)(T&)> bool Zoz6ObjectsBody(Zoz6Impl& reader, ZozObject& object)
{
    return (reader.*Read)(static_cast<T&>(object));
}

// How a row makes its object.
enum class Zoz6Make : unsigned char {
    eTyped,   // create-or-clone of the row's class
    eRuntime, // the class the record's words name, derived from the row's class
    eNew,     // always new, neither cloned nor merged with a template
    eByStack, // an animation stack or layer, made a member of the document by its creation
    eNothing, // no object
};

struct Zoz6Row
{
    const char* mType;
    // Null: any subtype.
    const char* mSubtype;
    Zoz6Make mMake;
    const ZozClassId* mClass;
    // Null: the property block only.
    Zoz6Body mBody;
    // A false body destroys the object.
    bool mDestroyOnFailure;
    // Outside a scene the row does not match.
    bool mSceneOnly;
};

constexpr bool kZoz6Destroy = true;
constexpr bool kZoz6Keep = false;
constexpr bool kZoz6Scene = true;
constexpr bool kZoz6Any = false;

// The rows the table can express, first match wins; the records made otherwise are ReadSpecialObject's.
const Zoz6Row kZoz6ObjectRows[] = {
    {"Geometry", "Mesh", Zoz6Make::eTyped, &ZozMesh::ClassId, &Zoz6ObjectsBody<ZozMesh, &Zoz6Impl::ReadMesh>,
     kZoz6Destroy, kZoz6Any},
    {"Geometry", "Subdiv", Zoz6Make::eTyped, &ZozSubDiv::ClassId, &Zoz6ObjectsBody<ZozSubDiv, &Zoz6Impl::ReadSubdiv>,
     kZoz6Keep, kZoz6Any},
    {"Geometry", "Nurb", Zoz6Make::eTyped, &ZozNurbs::ClassId, &Zoz6ObjectsBody<ZozNurbs, &Zoz6Impl::ReadNurb>,
     kZoz6Destroy, kZoz6Any},
    {"Geometry", "NurbsSurface", Zoz6Make::eTyped, &ZozNurbsSurface::ClassId,
     &Zoz6ObjectsBody<ZozNurbsSurface, &Zoz6Impl::ReadNurbsSurface>, kZoz6Destroy, kZoz6Any},
    {"Geometry", "Patch", Zoz6Make::eTyped, &ZozPatch::ClassId, &Zoz6ObjectsBody<ZozPatch, &Zoz6Impl::ReadPatch>,
     kZoz6Destroy, kZoz6Any},
    {"Geometry", "NurbsCurve", Zoz6Make::eTyped, &ZozNurbsCurve::ClassId,
     &Zoz6ObjectsBody<ZozNurbsCurve, &Zoz6Impl::ReadNurbsCurve>, kZoz6Destroy, kZoz6Any},
    {"Geometry", "TrimNurbsSurface", Zoz6Make::eTyped, &ZozTrimNurbsSurface::ClassId,
     &Zoz6ObjectsBody<ZozTrimNurbsSurface, &Zoz6Impl::ReadTrimNurbsSurface>, kZoz6Destroy, kZoz6Any},
    {"Geometry", "Boundary", Zoz6Make::eTyped, &ZozBoundary::ClassId,
     &Zoz6ObjectsBody<ZozBoundary, &Zoz6Impl::ReadBoundary>, kZoz6Keep, kZoz6Any},
    {"Geometry", nullptr, Zoz6Make::eRuntime, &ZozGeometry::ClassId, nullptr, kZoz6Keep, kZoz6Any},
    {"Thumbnail", nullptr, Zoz6Make::eTyped, &ZozThumbnail::ClassId,
     &Zoz6ObjectsBody<ZozThumbnail, &Zoz6Impl::ReadThumbnail>, kZoz6Keep, kZoz6Any},
    {"Video", nullptr, Zoz6Make::eTyped, &ZozVideo::ClassId, &Zoz6ObjectsBody<ZozVideo, &Zoz6Impl::ReadVideo>,
     kZoz6Keep, kZoz6Any},
    {"Deformer", "Skin", Zoz6Make::eTyped, &ZozSkin::ClassId, &Zoz6ObjectsBody<ZozSkin, &Zoz6Impl::ReadSkin>, kZoz6Keep,
     kZoz6Scene},
    {"Deformer", "Cluster", Zoz6Make::eTyped, &ZozCluster::ClassId,
     &Zoz6ObjectsBody<ZozCluster, &Zoz6Impl::ReadCluster>, kZoz6Keep, kZoz6Scene},
    {"Deformer", "VertexCacheDeformer", Zoz6Make::eTyped, &ZozVertexCacheDeformer::ClassId,
     &Zoz6ObjectsBody<ZozVertexCacheDeformer, &Zoz6Impl::ReadVertexCacheDeformer>, kZoz6Keep, kZoz6Scene},
    {"Deformer", nullptr, Zoz6Make::eRuntime, &ZozDeformer::ClassId, nullptr, kZoz6Keep, kZoz6Scene},
    // Deformers belong to scenes: elsewhere they make nothing.
    {"Deformer", nullptr, Zoz6Make::eNothing, nullptr, nullptr, kZoz6Keep, kZoz6Any},
    {"Container", nullptr, Zoz6Make::eNew, &ZozContainer::ClassId,
     &Zoz6ObjectsBody<ZozContainer, &Zoz6Impl::ReadContainer>, kZoz6Keep, kZoz6Scene},
    {"Cache", nullptr, Zoz6Make::eTyped, &ZozCache::ClassId, &Zoz6ObjectsBody<ZozCache, &Zoz6Impl::ReadCache>,
     kZoz6Keep, kZoz6Scene},
    {"Implementation", nullptr, Zoz6Make::eTyped, &ZozImplementation::ClassId,
     &Zoz6ObjectsBody<ZozImplementation, &Zoz6Impl::ReadImplementation>, kZoz6Keep, kZoz6Any},
    {"BindingTable", nullptr, Zoz6Make::eTyped, &ZozBindingTable::ClassId,
     &Zoz6ObjectsBody<ZozBindingTable, &Zoz6Impl::ReadBindingTable>, kZoz6Keep, kZoz6Any},
    {"BindingOperator", nullptr, Zoz6Make::eTyped, &ZozBindingOperator::ClassId,
     &Zoz6ObjectsBody<ZozBindingOperator, &Zoz6Impl::ReadBindingOperator>, kZoz6Keep, kZoz6Any},
    {"SelectionNode", nullptr, Zoz6Make::eTyped, &ZozSelectionNode::ClassId,
     &Zoz6ObjectsBody<ZozSelectionNode, &Zoz6Impl::ReadSelectionNode>, kZoz6Keep, kZoz6Any},
    {"Collection", "SelectionSet", Zoz6Make::eTyped, &ZozSelectionSet::ClassId,
     &Zoz6ObjectsBody<ZozSelectionSet, &Zoz6Impl::ReadSelectionSet>, kZoz6Keep, kZoz6Any},
    {"Collection", nullptr, Zoz6Make::eTyped, &ZozCollection::ClassId,
     &Zoz6ObjectsBody<ZozCollection, &Zoz6Impl::ReadCollection>, kZoz6Keep, kZoz6Any},
    {"Document", nullptr, Zoz6Make::eTyped, &ZozDocument::ClassId,
     &Zoz6ObjectsBody<ZozDocument, &Zoz6Impl::ReadDocument>, kZoz6Keep, kZoz6Any},
    {"LayeredTexture", nullptr, Zoz6Make::eTyped, &ZozLayeredTexture::ClassId,
     &Zoz6ObjectsBody<ZozLayeredTexture, &Zoz6Impl::ReadLayeredTexture>, kZoz6Keep, kZoz6Any},
    {"ObjectMetaData", nullptr, Zoz6Make::eTyped, &ZozObjectMetaData::ClassId, nullptr, kZoz6Keep, kZoz6Any},
    {"AnimationStack", nullptr, Zoz6Make::eByStack, &ZozAnimStack::ClassId, nullptr, kZoz6Keep, kZoz6Any},
    {"AnimationLayer", nullptr, Zoz6Make::eByStack, &ZozAnimLayer::ClassId, nullptr, kZoz6Keep, kZoz6Any},
};

// Create-or-clone through a class registered under a name, when there is one; else of the class itself.
ZozObject* Zoz6ObjectsCreateNamed(ZozManager& manager, const char* name, ZozObject* reference,
                                  const ZozClassId& classId, const char* className, ClassTemplateMap& templates)
{
    ZozClassId named = manager.FindClass(className);
    if (!named.IsValid())
        return CreateOrCloneReference(manager, name, reference, classId, templates);
    ZozObject* made = CreateOrCloneReference(manager, name, reference, named, templates);
    if (Zoz6ObjectsIsA(made, classId))
        return made;
    if (made && made != reference)
        made->Destroy();
    return nullptr;
}

} // namespace

ZozClassId ZozReaderZoz6_Impl::RuntimeClass(const ZozClassId& base, const char* type, const char* subtype)
{
    ZozClassId found = FindRuntimeClass(base, type, subtype, mManager);
    if (found.IsValid())
        return found;
    ZozString className(type);
    className += "_";
    className += subtype;
    ZozClassId registered = mManager.FindClass(className.Buffer());
    if (registered.IsValid() && registered.Is(base))
        return registered;
    if (mNewRuntimeClasses >= kZoz6ObjectsRuntimeClassLimit)
        return base;
    ++mNewRuntimeClasses;
    return CheckRuntimeClass(base, type, subtype, mManager);
}

void ZozReaderZoz6_Impl::KeepObject(ZozDocument* document, const ZozString& fullName, ZozObject* object)
{
    if (!object)
        return;
    MapObject(fullName, object);
    document->mRootProperty.ConnectSrcObject(object);
}

bool ZozReaderZoz6_Impl::ReadObjectSection(ZozDocument* document, const ZozStringList& types,
                                           KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Objects"))
        return true;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    ZozString subtype, name, fullName;
    for (int t = 0; t < types.GetCount(); ++t) {
        const ZozString type(types.GetStringAt(t));
        const int records = io.FieldGetIndex(type.Buffer());
        for (int i = 0, count = records >= 0 ? io.FieldGetInstanceCount(records) : 0; i < count; ++i) {
            if (!io.FieldReadBegin(records, i))
                break;
            fullName = io.FieldReadS();
            subtype = io.FieldReadS();
            name = ZozObject::NameAfterPrefix(fullName.Buffer());
            ZozObject* reference = nullptr;
            if (io.FieldReadGetRemain() > 0 && std::strcmp(io.FieldReadS(), "ReferenceTo") == 0)
                reference = ResolveReference(io.FieldReadS(), references);
            if (io.FieldReadBlockBegin()) {
                ReadObject(document, type, subtype, name, fullName, reference, references);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz6_Impl::ReadObject(ZozDocument* document, const ZozString& type, ZozString& subtype,
                                    const ZozString& name, const ZozString& fullName, ZozObject* reference,
                                    KTypeReadReferences& references)
{
    // Copied only when it holds an error, the one case the end puts back.
    std::optional<ZozStatus> kept;
    if (mStatus.Error())
        kept.emplace(mStatus);
    ZozScene* scene = Zoz6ObjectsIsA(document, ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    const char* objectName = name.Buffer();

    if (type == "PluginParameters") {
        if (mReader)
            mReader->PluginsRead(objectName, subtype.Buffer());
    } else if (type == "SceneInfo") {
        if (ZozDocumentInfo* info = ReadSceneInfo(subtype))
            document->SetDocumentInfo(info);
    } else if (type == "Model") {
        if (subtype.IsEmpty())
            subtype = name == "Camera Switcher" ? "CameraSwitcher" : "Mesh";
        if (ZozNode* node = CreateOrCloneReference<ZozNode>(mManager, objectName, reference, mTemplateMap)) {
            mNodeSet.Add(node);
            ReadNode(*node, subtype, references);
            KeepObject(document, fullName, node);
        }
    } else if (type == "NodeAttribute") {
        if (ZozNodeAttribute* attribute = ReadNodeAttribute(subtype, name, fullName, reference)) {
            ReadPropertiesAndFlags(*attribute);
            KeepObject(document, fullName, attribute);
        }
    } else if (type == "Material") {
        // A second record of a name already read is passed over whole.
        if (!FindMapped(fullName.Buffer())) {
            auto* referenced = Zoz6ObjectsIsA(reference, ZozSurfaceMaterial::ClassId)
                                   ? static_cast<ZozSurfaceMaterial*>(reference)
                                   : nullptr;
            KeepObject(document, fullName, ReadSurfaceMaterial(objectName, subtype.Buffer(), referenced));
        }
    } else if (type == "Texture") {
        ZozObject* made = Zoz6ObjectsCreateNamed(mManager, objectName, reference, ZozFileTexture::ClassId,
                                                 "DOROTextureDefinition", mTemplateMap);
        if (made) {
            ReadFileTexture(static_cast<ZozFileTexture&>(*made));
            KeepObject(document, fullName, made);
        }
    } else if (type == "Pose" && scene) {
        if (subtype == "CharacterPose") {
            const int index = scene->CreateCharacterPose(objectName);
            ZozCharacterPose* pose = index >= 0 ? scene->GetCharacterPose(index) : nullptr;
            if (pose && !ReadCharacterPose(*pose))
                scene->DestroyCharacterPose(index);
        } else if (subtype == "BindPose" || subtype == "RestPose") {
            if (ZozPose* pose = ZozPose::Create(&mManager, objectName)) {
                const bool bind = subtype == "BindPose";
                pose->SetIsBindPose(bind);
                ReadPose(*scene, *pose, bind);
                scene->AddPose(pose);
            }
        }
    } else if (type == "GenericNode" && scene) {
        if (ZozGenericNode* node = ZozGenericNode::Create(&mManager, objectName)) {
            ReadGenericNode(*node);
            MapObject(fullName, node);
            scene->AddGenericNode(node);
        }
    } else if (type == "Constraint" && scene) {
        if (subtype == "Character") {
            const int index = scene->CreateCharacter(objectName);
            if (ZozCharacter* character = index >= 0 ? scene->GetCharacter(index) : nullptr) {
                ReadCharacter(*character);
                // The scene made it its member.
                MapObject(fullName, character);
                if (!document->mRootProperty.IsConnectedSrcObject(character))
                    document->mRootProperty.ConnectSrcObject(character);
            }
        } else {
            ZozClassId found = mManager.FindZozFileClass(type.Buffer(), subtype.Buffer());
            ZozObject* made = found.IsValid() ? mManager.CreateNewObjectFromClassId(found, objectName) : nullptr;
            if (Zoz6ObjectsIsA(made, ZozConstraint::ClassId)) {
                if (ReadConstraint(static_cast<ZozConstraint&>(*made)))
                    KeepObject(document, fullName, made);
                else
                    made->Destroy(false);
            } else {
                if (made)
                    made->Destroy(false);
                ReadRuntimeObject(document, type, subtype, name, fullName, reference, ZozConstraint::ClassId);
            }
        }
    } else if (type == "ControlSetPlug" && scene) {
        if (subtype == "ControlSetPlug") {
            const int index = scene->CreateControlSetPlug(objectName);
            if (ZozControlSetPlug* plug = index >= 0 ? scene->GetControlSetPlug(index) : nullptr) {
                mIO->FieldReadI("Version", 100);
                ReadPropertiesAndFlags(*plug);
                MapObject(fullName, plug);
            }
        }
    } else if (type == "GlobalSettings" && scene) {
        if (ZozGlobalSettings* settings = scene->GetGlobalSettings())
            ReadGlobalSettings(*settings);
    } else {
        ReadRowObject(document, type, subtype, name, fullName, reference);
    }

    // A body reader cannot clear an error found before it.
    if (kept && !mStatus.Error())
        mStatus = *kept;
    return true;
}

void ZozReaderZoz6_Impl::ReadRowObject(ZozDocument* document, const ZozString& type, const ZozString& subtype,
                                       const ZozString& name, const ZozString& fullName, ZozObject* reference)
{
    const bool isScene = Zoz6ObjectsIsA(document, ZozScene::ClassId);
    const Zoz6Row* row = nullptr;
    for (const Zoz6Row& candidate : kZoz6ObjectRows) {
        if (type == candidate.mType && (!candidate.mSubtype || subtype == candidate.mSubtype) &&
            (isScene || !candidate.mSceneOnly)) {
            row = &candidate;
            break;
        }
    }
    if (!row) {
        ReadRuntimeObject(document, type, subtype, name, fullName, reference, ZozObject::ClassId);
        return;
    }
    const char* objectName = name.Buffer();
    ZozObject* object = nullptr;
    switch (row->mMake) {
    case Zoz6Make::eNothing:
        return;
    case Zoz6Make::eRuntime:
        ReadRuntimeObject(document, type, subtype, name, fullName, reference, *row->mClass);
        return;
    case Zoz6Make::eByStack:
        object = mManager.CreateNewObjectFromClassId(*row->mClass, objectName, document);
        if (object) {
            ReadPropertiesAndFlags(*object);
            MapObject(fullName, object);
        }
        return;
    case Zoz6Make::eNew:
        object = mManager.CreateNewObjectFromClassId(*row->mClass, objectName);
        break;
    case Zoz6Make::eTyped:
        object = CreateOrCloneReference(mManager, objectName, reference, *row->mClass, mTemplateMap);
        break;
    }
    if (!object)
        return;
    const bool read = row->mBody ? row->mBody(*this, *object) : ReadPropertiesAndFlags(*object);
    if (!read && row->mDestroyOnFailure) {
        if (object != reference)
            object->Destroy(false);
        return;
    }
    if (Zoz6ObjectsIsA(object, ZozGeometry::ClassId) && isScene) {
        MapObject(fullName, object);
        static_cast<ZozScene*>(document)->AddGeometry(static_cast<ZozGeometry*>(object));
        return;
    }
    KeepObject(document, fullName, object);
}

void ZozReaderZoz6_Impl::ReadRuntimeObject(ZozDocument* document, const ZozString& type, const ZozString& subtype,
                                           const ZozString& name, const ZozString& fullName, ZozObject* reference,
                                           const ZozClassId& base)
{
    const char* objectName = name.Buffer();
    ZozClassId classId = RuntimeClass(base, type.Buffer(), subtype.Buffer());
    ZozObject* object = nullptr;
    if (reference) {
        object = CreateOrCloneReference(mManager, objectName, reference, classId, mTemplateMap);
    } else if (classId.IsValid()) {
        // A runtime class makes objects of its base's class: the exact-class check of the clone path would
        // refuse them.
        object = mManager.CreateNewObjectFromClassId(classId, objectName);
        if (object)
            mTemplateMap.MergeWithTemplate(object);
    }
    if (!object)
        return;
    ReadPropertiesAndFlags(*object);
    if (Zoz6ObjectsIsA(object, ZozGeometry::ClassId) && Zoz6ObjectsIsA(document, ZozScene::ClassId)) {
        MapObject(fullName, object);
        static_cast<ZozScene*>(document)->AddGeometry(static_cast<ZozGeometry*>(object));
        return;
    }
    KeepObject(document, fullName, object);
}

} // namespace zudavi
