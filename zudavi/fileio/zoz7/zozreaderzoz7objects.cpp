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
#include "zudavi/fileio/zoz7/ktypereadreferences.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7bodies.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreader.h"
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

const char kObjectsShape[] = "Import|AdvOptGrp|FileFormat|Zoz|Shape";
const char kObjectsAnimation[] = "Import|AdvOptGrp|FileFormat|Zoz|Animation";
const char kObjectsAudio[] = "Import|AdvOptGrp|FileFormat|Zoz|Audio";

bool ObjectsIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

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

} // namespace

ZozObject* CreateOrCloneReference(ZozManager& manager, const char* name, ZozObject* reference,
                                  const ZozClassId& classId, ClassTemplateMap& templates)
{
    if (!classId.IsValid())
        return nullptr;
    ZozObject* result = nullptr;
    if (reference && reference->GetClassId().Is(classId)) {
        if (!reference->ContentIsLoaded() && reference->ContentLoad() == 0) {
            result = reference;
        } else {
            ZozObject* clone = reference->Clone(ZozObject::eReferenceClone);
            if (clone && clone->GetClassId().Is(classId)) {
                clone->SetInitialName(name);
                clone->SetName(name);
                result = clone;
            } else if (clone) {
                clone->Destroy();
            }
        }
    }
    if (!result) {
        result = manager.CreateNewObjectFromClassId(classId, name);
        if (result && !result->GetClassId().Is(classId)) {
            result->Destroy();
            result = nullptr;
        }
    }
    if (result)
        templates.MergeWithTemplate(result);
    return result;
}

bool IsZozFileClass(const ZozClassId& classId)
{
    if (!classId.IsValid())
        return false;
    if (*classId.GetZozFileTypeName(false))
        return true;
    // Every class inherits the root's word, so the root's does not count for its descendants.
    for (ZozClassId at = classId.GetParent(); at.IsValid() && at.GetParent().IsValid(); at = at.GetParent())
        if (*at.GetZozFileTypeName(false))
            return true;
    return false;
}

ZozClassId FindRuntimeClass(const ZozClassId& base, const char* type, const char* subtype, ZozManager& manager)
{
    type = type ? type : "";
    subtype = subtype ? subtype : "";
    static const char* const kDefinitionClasses[][2] = {
        {"KZozProceduralGeometry", "DOROProceduralGeometryDefinition"},
        {"KZozEnvironment", "DOROEnvironmentDefinition"},
        {"KZozSwatchScene", "DOROSwatchSceneDefinition"},
    };
    for (const auto& row : kDefinitionClasses) {
        if (std::strcmp(type, row[0]) == 0) {
            ZozClassId found = manager.FindClass(row[1]);
            if (found.IsValid())
                return found;
        }
    }
    ZozClassId found = manager.FindZozFileClass(type, subtype);
    if (found.IsValid())
        return found;
    // A class found by a bare name from the file must be one the file could have written: of the base's
    // family and with a file type word, so that no file makes an importer, a settings tree or a processor.
    for (const char* name : {subtype, type}) {
        ZozClassId named = manager.FindClass(name);
        if (named.Is(base) && IsZozFileClass(named))
            return named;
    }
    return ZozClassId();
}

ZozClassId CheckRuntimeClass(const ZozClassId& base, const char* type, const char* subtype, ZozManager& manager)
{
    ZozClassId found = FindRuntimeClass(base, type, subtype, manager);
    if (found.IsValid())
        return found;
    type = type ? type : "";
    subtype = subtype ? subtype : "";
    ZozString className(type);
    className += "_";
    className += subtype;
    ZozClassId registered = manager.FindClass(className.Buffer());
    if (registered.IsValid() && registered.Is(base))
        return registered;
    ZozObjectCreateProc allocator = base.GetClassIdInfo() ? base.GetClassIdInfo()->mAllocator : nullptr;
    return manager.Internal_RegisterZozClass(className.Buffer(), base, allocator, type, subtype);
}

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
    if (!io.FieldReadBegin("Objects"))
        return true;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    OrderTypeInfoSection(types);
    // Kept from record to record: a string takes a new block only when the length of its text changes.
    ZozString subtype, objectName;
    for (int t = 0; t < types.GetCount() && !mCancelled; ++t) {
        ZozString type(types.GetStringAt(t));
        int count = io.FieldGetInstanceCount(type.Buffer());
        for (int i = 0; i < count; ++i) {
            if (!io.FieldReadBegin(type.Buffer(), i))
                break;
            // The record's texts stay valid together while the section's block is open.
            long long id = io.FieldReadLL();
            const char* texts[2];
            io.FieldReadSn(texts, 2);
            const char* name = texts[0];
            subtype = texts[1];
            objectName = ZozObject::NameAfterPrefix(name);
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
                if (ObjectsIsA(found, ZozDocument::ClassId))
                    owner = static_cast<ZozDocument*>(found);
            }
            if (io.FieldReadBlockBegin()) {
                ReadObject(owner, type, subtype, objectName, id, reference, references);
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
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return !mCancelled;
}

bool ZozReaderZoz7_Impl::ReadObject(ZozDocument* document, const ZozString& type, const ZozString& subtype,
                                    const ZozString& name, long long id, ZozObject* reference,
                                    KTypeReadReferences& references)
{
    const bool isScene = ObjectsIsA(document, ZozScene::ClassId);
    // Copied only when it holds an error, the one case the end puts back.
    std::optional<ZozStatus> kept;
    if (mStatus.Error())
        kept.emplace(mStatus);
    const ZozReaderZoz7BodyReaders& bodies = ZozReaderZoz7Bodies();
    const char* objectName = name.Buffer();

    // Registered under the id and connected below the document.
    auto keep = [&](ZozObject* object) {
        if (!object)
            return;
        AddObjectId(id, object);
        document->mRootProperty.ConnectSrcObject(object);
    };
    // The generic body: properties only.
    auto properties = [&](ZozObject* object) {
        if (object)
            ReadPropertiesAndFlags(*object);
        return object;
    };
    // Made through the class its words name, merged with the class's template.
    auto runtime = [&](const ZozClassId& base) {
        ZozClassId classId = CheckRuntimeClass(base, type.Buffer(), subtype.Buffer(), mManager);
        ZozObject* object = nullptr;
        if (reference) {
            object = CreateOrCloneReference(mManager, objectName, reference, classId, mTemplateMap);
        } else if (classId.IsValid()) {
            object = mManager.CreateNewObjectFromClassId(classId, objectName);
            if (object)
                mTemplateMap.MergeWithTemplate(object);
        }
        keep(properties(object));
    };
    // Clone or create T; a body reader (or the property block without one) reads it; false destroys it.
    auto typed = [&]<typename T>(T*, bool (*body)(ZozReaderZoz7_Impl&, T&), bool destroyOnFailure) {
        T* object = CreateOrCloneReference<T>(mManager, objectName, reference, mTemplateMap);
        if (!object)
            return;
        bool read = body ? body(*this, *object) : ReadPropertiesAndFlags(*object);
        if (!read && destroyOnFailure) {
            object->Destroy();
            return;
        }
        keep(object);
    };
    auto plain = [&]<typename T>(T* tag) {
        typed(tag, static_cast<bool (*)(ZozReaderZoz7_Impl&, T&)>(nullptr), false);
    };

    if (type == "PluginParameters" && mReader)
        mReader->PluginsRead(objectName, subtype.Buffer());

    if (type == "SceneInfo") {
    } else if (type == "Model") {
        ZozNode* node = CreateOrCloneReference<ZozNode>(mManager, objectName, reference, mTemplateMap);
        if (node) {
            if (bodies.mReadNode)
                bodies.mReadNode(*this, *node, references);
            else
                ReadPropertiesAndFlags(*node);
            mNodeSet.Add(node);
            keep(node);
        }
    } else if (type == "NodeAttribute") {
        if (bodies.mReadNodeAttribute)
            keep(bodies.mReadNodeAttribute(*this, subtype, name, id, reference));
    } else if (type == "Geometry") {
        if (subtype == "Mesh")
            typed((ZozMesh*)nullptr, bodies.mReadMesh, true);
        else if (subtype == "Nurb")
            typed((ZozNurbs*)nullptr, bodies.mReadNurbs, true);
        else if (subtype == "NurbsSurface")
            typed((ZozNurbsSurface*)nullptr, bodies.mReadNurbsSurface, true);
        else if (subtype == "Patch")
            typed((ZozPatch*)nullptr, bodies.mReadPatch, true);
        else if (subtype == "NurbsCurve")
            typed((ZozNurbsCurve*)nullptr, bodies.mReadNurbsCurve, true);
        else if (subtype == "TrimNurbsSurface")
            typed((ZozTrimNurbsSurface*)nullptr, bodies.mReadTrimNurbsSurface, true);
        else if (subtype == "Boundary") {
            ZozBoundary* boundary = CreateOrCloneReference<ZozBoundary>(mManager, objectName, reference, mTemplateMap);
            if (boundary) {
                mIO->FieldReadI("BoundaryVersion", 0);
                keep(properties(boundary));
            }
        } else if (subtype == "Line")
            typed((ZozLine*)nullptr, bodies.mReadLine, true);
        else if (subtype == "Shape" && GetImportBool(kObjectsShape, true))
            typed((ZozShape*)nullptr, bodies.mReadShape, true);
        else
            runtime(ZozGeometry::ClassId);
    } else if (type == "Material") {
        if (!mIdMap.Find(id) && bodies.mReadSurfaceMaterial) {
            ZozObject* source = ObjectsIsA(reference, ZozSurfaceMaterial::ClassId) ? reference : nullptr;
            keep(bodies.mReadSurfaceMaterial(*this, name, subtype, source));
        }
    } else if (type == "Texture") {
        ZozFileTexture* texture = nullptr;
        ZozClassId definition = mManager.FindClass("DOROTextureDefinition");
        if (definition.IsValid()) {
            ZozObject* made = CreateOrCloneReference(mManager, objectName, reference, definition, mTemplateMap);
            if (ObjectsIsA(made, ZozFileTexture::ClassId))
                texture = static_cast<ZozFileTexture*>(made);
            else if (made && made != reference)
                made->Destroy();
        } else {
            texture = CreateOrCloneReference<ZozFileTexture>(mManager, objectName, reference, mTemplateMap);
        }
        if (texture) {
            if (bodies.mReadFileTexture)
                bodies.mReadFileTexture(*this, *texture);
            else
                ReadPropertiesAndFlags(*texture);
            keep(texture);
        }
    } else if (type == "Thumbnail") {
        ZozThumbnail* thumbnail = CreateOrCloneReference<ZozThumbnail>(mManager, objectName, reference, mTemplateMap);
        if (thumbnail) {
            ReadThumbnail(*thumbnail);
            keep(thumbnail);
        }
    } else if (type == "Video") {
        typed((ZozVideo*)nullptr, bodies.mReadVideo, false);
    } else if (type == "Container" && isScene) {
        typed((ZozContainer*)nullptr, bodies.mReadContainer, false);
    } else if (type == "Deformer") {
        if (!isScene) {
        } else if (subtype == "Skin")
            typed((ZozSkin*)nullptr, bodies.mReadSkin, false);
        else if (subtype == "Cluster")
            typed((ZozCluster*)nullptr, bodies.mReadCluster, false);
        else if (subtype == "VertexCacheDeformer")
            plain((ZozVertexCacheDeformer*)nullptr);
        else if (subtype == "BlendShape") {
            if (GetImportBool(kObjectsShape, true))
                plain((ZozBlendShape*)nullptr);
        } else if (subtype == "BlendShapeChannel") {
            if (GetImportBool(kObjectsShape, true))
                typed((ZozBlendShapeChannel*)nullptr, bodies.mReadBlendShapeChannel, false);
        } else
            runtime(ZozDeformer::ClassId);
    } else if (type == "Pose") {
        ZozScene* scene = isScene ? static_cast<ZozScene*>(document) : nullptr;
        if (scene && subtype == "CharacterPose") {
            int index = scene->CreateCharacterPose(objectName);
            ZozCharacterPose* pose = index >= 0 ? scene->GetCharacterPose(index) : nullptr;
            if (pose) {
                bool read =
                    bodies.mReadCharacterPose ? bodies.mReadCharacterPose(*this, *pose) : ReadPropertiesAndFlags(*pose);
                if (read)
                    AddObjectId(id, pose);
                else
                    scene->DestroyCharacterPose(index);
            }
        } else if (scene && (subtype == "BindPose" || subtype == "RestPose")) {
            ZozPose* pose = ZozPose::Create(&mManager, objectName);
            if (pose) {
                pose->SetIsBindPose(subtype == "BindPose");
                if (bodies.mReadPose)
                    bodies.mReadPose(*this, *pose);
                else
                    ReadPropertiesAndFlags(*pose);
                keep(pose);
            }
        }
    } else if (type == "GenericNode") {
        ZozGenericNode* node = ZozGenericNode::Create(&mManager, objectName);
        if (node) {
            if (bodies.mReadGenericNode)
                bodies.mReadGenericNode(*this, *node);
            else
                ReadPropertiesAndFlags(*node);
            keep(node);
        }
    } else if (type == "Constraint") {
        if (subtype == "Character") {
            ZozCharacter* character = ZozCharacter::Create(document, objectName);
            if (character) {
                if (bodies.mReadCharacter)
                    bodies.mReadCharacter(*this, *character);
                else
                    ReadPropertiesAndFlags(*character);
                AddObjectId(id, character);
            }
        } else {
            ZozClassId found = mManager.FindZozFileClass(type.Buffer(), subtype.Buffer());
            ZozObject* made = found.IsValid() ? mManager.CreateNewObjectFromClassId(found, objectName) : nullptr;
            if (ObjectsIsA(made, ZozConstraint::ClassId)) {
                ZozConstraint* constraint = static_cast<ZozConstraint*>(made);
                bool read = bodies.mReadConstraint ? bodies.mReadConstraint(*this, *constraint)
                                                   : ReadPropertiesAndFlags(*constraint);
                if (read)
                    keep(constraint);
                else
                    constraint->Destroy();
            } else {
                if (made)
                    made->Destroy();
                runtime(ZozConstraint::ClassId);
            }
        }
    } else if (type == "ControlSetPlug" && isScene) {
        if (subtype == "ControlSetPlug") {
            ZozControlSetPlug* plug = ZozControlSetPlug::Create(document, objectName);
            if (plug) {
                ReadPropertiesAndFlags(*plug);
                AddObjectId(id, plug);
            }
        }
    } else if (type == "Cache" && isScene) {
        typed((ZozCache*)nullptr, bodies.mReadCache, false);
    } else if (type == "GlobalSettings" && isScene) {
        if (ZozGlobalSettings* settings = static_cast<ZozScene*>(document)->GetGlobalSettings())
            ReadPropertiesAndFlags(*settings);
    } else if (type == "Implementation") {
        plain((ZozImplementation*)nullptr);
    } else if (type == "BindingTable") {
        typed((ZozBindingTable*)nullptr, bodies.mReadBindingTable, false);
    } else if (type == "BindingOperator") {
        typed((ZozBindingOperator*)nullptr, bodies.mReadBindingOperator, false);
    } else if (type == "SelectionNode") {
        typed((ZozSelectionNode*)nullptr, bodies.mReadSelectionNode, false);
    } else if (type == "Collection") {
        if (subtype == "SelectionSet")
            plain((ZozSelectionSet*)nullptr);
        else
            plain((ZozCollection*)nullptr);
    } else if (type == "Document") {
        plain((ZozDocument*)nullptr);
    } else if (type == "LayeredTexture") {
        typed((ZozLayeredTexture*)nullptr, bodies.mReadLayeredTexture, false);
    } else if (type == "ProceduralTexture") {
        plain((ZozProceduralTexture*)nullptr);
    } else if (type == "ObjectMetaData") {
        plain((ZozObjectMetaData*)nullptr);
    } else if (type == "AnimationStack") {
        if (GetImportBool(kObjectsAnimation, true) || GetImportBool(kObjectsAudio, true))
            plain((ZozAnimStack*)nullptr);
    } else if (type == "AnimationLayer") {
        if (GetImportBool(kObjectsAnimation, true))
            plain((ZozAnimLayer*)nullptr);
    } else if (type == "AnimationCurveNode") {
        if (GetImportBool(kObjectsAnimation, true))
            plain((ZozAnimCurveNode*)nullptr);
    } else if (type == "AnimationCurve") {
        if (GetImportBool(kObjectsAnimation, true)) {
            ZozAnimCurve* curve = CreateOrCloneReference<ZozAnimCurve>(mManager, objectName, reference, mTemplateMap);
            if (curve) {
                ReadCurve(*curve);
                keep(curve);
            }
        }
    } else if (type == "AudioLayer") {
        if (GetImportBool(kObjectsAudio, true))
            plain((ZozAudioLayer*)nullptr);
    } else if (type == "Audio") {
        if (GetImportBool(kObjectsAudio, true))
            typed((ZozAudio*)nullptr, bodies.mReadAudio, false);
    } else if (type == "SceneReference") {
        ZozSceneReference* sceneReference =
            CreateOrCloneReference<ZozSceneReference>(mManager, objectName, reference, mTemplateMap);
        if (sceneReference) {
            ReadPropertiesAndFlags(*sceneReference);
            mManager.AddReference(sceneReference);
        }
    } else {
        runtime(ZozObject::ClassId);
    }

    // A body reader cannot clear an error found before it.
    if (kept && !mStatus.Error())
        mStatus = *kept;
    return true;
}

} // namespace zudavi
