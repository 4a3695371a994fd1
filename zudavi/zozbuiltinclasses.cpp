// The built-in class registration: the one translation unit that includes every class header, since it ties the
// classes of all layers to their records.

#include "zudavi/objects/zozbuiltinclasses.h"

#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozxrefmanager.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvebase.h"
#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/animation/zozanimcurvefilterunroll.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevalclassic.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozcallback.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziobase.h"
#include "zudavi/fileio/zoziocurvestream.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozreaderservices.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcachedeffect.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryaxisconversion.h"
#include "zudavi/geometry/zozgeometrybase.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozimplementationfilter.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozproceduralgeometry.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsubdeformer.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozcollectionexclusive.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozconstraintaim.h"
#include "zudavi/scenegraph/zozconstraintcustom.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozconstraintrotation.h"
#include "zudavi/scenegraph/zozconstraintscale.h"
#include "zudavi/scenegraph/zozconstraintsinglechainik.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zozdisplaylayer.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozenvironment.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zozmediaclip.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozobjectmetadata.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozreference.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"
#include "zudavi/utilities/zozmanipulators.h"
#include "zudavi/utilities/zoznodefinder.h"
#include "zudavi/utilities/zozprocessor.h"
#include "zudavi/utilities/zozprocessorshaderdependency.h"
#include "zudavi/utilities/zozprocessorxref.h"
#include "zudavi/utilities/zozprocessorxrefuserlib.h"

#include <cstddef>
#include <type_traits>

namespace zudavi {

namespace {

struct ClassRow
{
    const char* mName;
    ZozClassId* mClassId;
    // Registered by an earlier row; null for the root class.
    const ZozClassId* mParent;
    ZozObjectCreateProc mAllocator;
    // Null: the class has no type name and stays out of the file-class index.
    const char* mTypeName;
    const char* mSubTypeName;
    // Null: no own prefix; "" sets an empty one.
    const char* mPrefix;
};

// clang-format off
#define ROW(Class, Parent, type, subType, prefix) \
    {#Class, &Class::ClassId, &Parent::ClassId, &Class::Allocate, type, subType, prefix}
// A class that cannot be instantiated registers no allocator.
#define ABSTRACT_ROW(Class, Parent, type, subType, prefix) \
    {#Class, &Class::ClassId, &Parent::ClassId, nullptr, type, subType, prefix}
// clang-format on

// Registration order matters: parents come first, and of two classes indexed under the same type and subtype the
// earlier one is found. The names are file-format words.
const ClassRow kClassRows[] = {
    {"ZozObject", &ZozObject::ClassId, nullptr, &ZozObject::Allocate, "Object", nullptr, nullptr},
    ROW(ZozThumbnail, ZozObject, "Thumbnail", nullptr, "Thumbnail::"),
    ROW(ZozDocumentInfo, ZozObject, "SceneInfo", nullptr, nullptr),
    ROW(ZozGeometryWeightedMap, ZozObject, "GeometryWeightedMap", nullptr, "GeometryWeightedMap::"),
    ROW(ZozPose, ZozObject, "Pose", nullptr, "Pose::"),
    ROW(ZozControlSetPlug, ZozObject, "ControlSetPlug", "ControlSetPlug", "ControlSetPlug::"),
    ROW(ZozCharacterPose, ZozObject, "Pose", "CharacterPose", "Pose::"),
    ROW(ZozIOSettings, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozCache, ZozObject, "Cache", nullptr, "Cache::"),
    ROW(ZozGlobalSettings, ZozObject, "GlobalSettings", nullptr, nullptr),
    ROW(ZozIOBase, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozEnvironment, ZozObject, "KZozEnvironment", nullptr, "KZozEnvironment::"),
    ROW(ZozObjectMetaData, ZozObject, "ObjectMetaData", "ObjectMetaData", "ObjectMetaData::"),
    ROW(ZozCollection, ZozObject, "Collection", nullptr, "Collection::"),
    ROW(ZozCollectionExclusive, ZozCollection, "CollectionExclusive", nullptr, "CollectionExclusive::"),
    ROW(ZozDocument, ZozCollection, "Document", nullptr, "Document::"),
    ROW(ZozScene, ZozDocument, "Scene", nullptr, "Scene::"),
    ROW(Tolvane, ZozDocument, nullptr, nullptr, nullptr),
    ROW(ZozContainer, ZozObject, "Container", "Container", "Container::"),
    ROW(ZozContainerTemplate, ZozObject, "Container", "ContainerTemplate", nullptr),
    ROW(ZozSceneReference, ZozObject, "SceneReference", "SceneReference", "SceneReference::"),
    ROW(ZozSelectionSet, ZozCollection, "Collection", "SelectionSet", "SelectionSet::"),
    ROW(ZozSelectionNode, ZozObject, "SelectionNode", nullptr, "SelectionNode::"),
    ROW(ZozDisplayLayer, ZozCollectionExclusive, "CollectionExclusive", "DisplayLayer", "DisplayLayer::"),
    ABSTRACT_ROW(ZozMediaClip, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozAudioLayer, ZozCollection, "AudioLayer", nullptr, "AudioLayer::"),
    ROW(ZozAudio, ZozMediaClip, "Audio", "Clip", "Audio::"),
    ROW(ZozAnimStack, ZozCollection, "AnimationStack", nullptr, "AnimStack::"),
    ROW(ZozAnimLayer, ZozCollection, "AnimationLayer", nullptr, "AnimLayer::"),
    ROW(ZozAnimCurveNode, ZozObject, "AnimationCurveNode", nullptr, "AnimCurveNode::"),
    ABSTRACT_ROW(ZozAnimCurveBase, ZozObject, nullptr, nullptr, nullptr),
    // No allocator and no prefix yet: both come with the keyed curve right below.
    ABSTRACT_ROW(ZozAnimCurve, ZozAnimCurveBase, "AnimationCurve", nullptr, nullptr),
    ROW(ZozAnimCurveKFCurve, ZozAnimCurve, "AnimationCurve", nullptr, nullptr),
    ABSTRACT_ROW(ZozAnimEvaluator, ZozObject, nullptr, nullptr, "AnimEvaluator::"),
    ROW(ZozAnimEvalClassic, ZozAnimEvaluator, "AnimationEvaluator", nullptr, nullptr),
    ROW(ZozImporter, ZozIOBase, nullptr, nullptr, nullptr),
    ROW(ZozExporter, ZozIOBase, nullptr, nullptr, nullptr),
    ABSTRACT_ROW(ZozCallback, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozEmbeddedFileCallback, ZozCallback, nullptr, nullptr, nullptr),
    ROW(ZozNode, ZozObject, "Model", nullptr, "Model::"),
    ROW(ZozGenericNode, ZozObject, "GenericNode", "GenericNode", ""),
    ROW(ZozDeformer, ZozObject, "Deformer", nullptr, "Deformer::"),
    ROW(ZozSubDeformer, ZozObject, "SubDeformer", nullptr, "SubDeformer::"),
    ROW(ZozConstraint, ZozObject, "Constraint", "Constraint", "Constraint::"),
    ROW(ZozVideo, ZozMediaClip, "Video", "Clip", "Video::"),
    ROW(ZozSurfaceMaterial, ZozObject, "Material", nullptr, "Material::"),
    ROW(ZozNodeAttribute, ZozObject, "NodeAttribute", "NodeAttribute", "NodeAttribute::"),
    ROW(ZozSkin, ZozDeformer, "Deformer", "Skin", nullptr),
    ROW(ZozBlendShape, ZozDeformer, "Deformer", "BlendShape", nullptr),
    ROW(ZozVertexCacheDeformer, ZozDeformer, "Deformer", "VertexCacheDeformer", nullptr),
    ROW(ZozCluster, ZozSubDeformer, "Deformer", "Cluster", nullptr),
    ROW(ZozBlendShapeChannel, ZozSubDeformer, "Deformer", "BlendShapeChannel", nullptr),
    ROW(ZozConstraintAim, ZozConstraint, "Constraint", "Aim", nullptr),
    ROW(ZozConstraintParent, ZozConstraint, "Constraint", "Parent-Child", nullptr),
    ROW(ZozConstraintPosition, ZozConstraint, "Constraint", "Position From Positions", nullptr),
    ROW(ZozConstraintRotation, ZozConstraint, "Constraint", "Rotation From Rotations", nullptr),
    ROW(ZozConstraintScale, ZozConstraint, "Constraint", "Scale From Scales", nullptr),
    ROW(ZozCharacter, ZozConstraint, "Constraint", "Character", nullptr),
    ROW(ZozConstraintSingleChainIK, ZozConstraint, "Constraint", "Single Chain IK", nullptr),
    ROW(ZozConstraintCustom, ZozConstraint, "Constraint", "Custom", nullptr),
    ROW(ZozCachedEffect, ZozNodeAttribute, nullptr, nullptr, nullptr),
    ROW(ZozLODGroup, ZozNodeAttribute, "NodeAttribute", "LodGroup", nullptr),
    ROW(ZozNull, ZozNodeAttribute, "NodeAttribute", "Null", nullptr),
    ROW(ZozMarker, ZozNodeAttribute, nullptr, nullptr, nullptr),
    ROW(ZozCamera, ZozNodeAttribute, "NodeAttribute", "Camera", nullptr),
    ROW(ZozCameraStereo, ZozCamera, "NodeAttribute", "CameraStereo", nullptr),
    ROW(ZozCameraSwitcher, ZozNodeAttribute, "NodeAttribute", "CameraSwitcher", nullptr),
    ROW(ZozLight, ZozNodeAttribute, "NodeAttribute", "Light", nullptr),
    ROW(ZozSkeleton, ZozNodeAttribute, nullptr, nullptr, nullptr),
    ROW(ZozOpticalReference, ZozNodeAttribute, "NodeAttribute", "Optical", nullptr),
    ROW(ZozLayerContainer, ZozNodeAttribute, nullptr, nullptr, nullptr),
    ROW(ZozGeometryBase, ZozLayerContainer, "Geometry", nullptr, "Geometry::"),
    ROW(ZozShape, ZozGeometryBase, "Geometry", "Shape", nullptr),
    ROW(ZozGeometry, ZozGeometryBase, nullptr, nullptr, nullptr),
    ROW(ZozMesh, ZozGeometry, "Geometry", "Mesh", nullptr),
    ROW(ZozPatch, ZozGeometry, "Geometry", "Patch", nullptr),
    ROW(ZozNurbs, ZozGeometry, "Geometry", "Nurb", nullptr),
    ROW(ZozNurbsSurface, ZozGeometry, "Geometry", "NurbsSurface", nullptr),
    ROW(ZozNurbsCurve, ZozGeometry, "Geometry", "NurbsCurve", nullptr),
    ROW(ZozLine, ZozGeometry, "Geometry", "Line", nullptr),
    ROW(ZozTrimNurbsSurface, ZozGeometry, "Geometry", "TrimNurbsSurface", nullptr),
    ROW(ZozBoundary, ZozGeometry, "Geometry", "Boundary", nullptr),
    ROW(ZozProceduralGeometry, ZozGeometry, "Geometry", nullptr, nullptr),
    ROW(ZozSubDiv, ZozGeometry, "Geometry", "Subdiv", nullptr),
    ROW(ZozImplementation, ZozObject, "Implementation", nullptr, "Implementation::"),
    ABSTRACT_ROW(ZozBindingTableBase, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozBindingTable, ZozBindingTableBase, "BindingTable", nullptr, "BindingTable::"),
    ROW(ZozBindingOperator, ZozBindingTableBase, "BindingOperator", nullptr, "BindingOperator::"),
    ROW(ZozTexture, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozFileTexture, ZozTexture, "Texture", nullptr, "Texture::"),
    ROW(ZozLayeredTexture, ZozTexture, "LayeredTexture", nullptr, "LayeredTexture::"),
    ROW(ZozProceduralTexture, ZozTexture, "ProceduralTexture", nullptr, "ProceduralTexture::"),
    ROW(ZozSurfaceLambert, ZozSurfaceMaterial, "Material", nullptr, nullptr),
    ROW(ZozSurfacePhong, ZozSurfaceLambert, "Material", nullptr, nullptr),
    ROW(ZozCameraManipulator, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozProcessor, ZozObject, nullptr, nullptr, nullptr),
    ROW(ZozProcessorXRefCopy, ZozProcessor, nullptr, nullptr, nullptr),
    ROW(ZozProcessorXRefCopyUserLibrary, ZozProcessorXRefCopy, nullptr, nullptr, nullptr),
    ROW(ZozProcessorShaderDependency, ZozProcessor, nullptr, nullptr, nullptr),
};

#undef ROW
#undef ABSTRACT_ROW

struct LogPrefix
{
    const char* mClassName;
    const char* mPrefix;
};

const LogPrefix kLogPrefixes[] = {
    {ZozLogMsg::sClassName, "LOG"},
    {ZozLogMsg::sDebugClassName, "DEBUG"},
    {ZozLogMsg::sInfoClassName, "INFO"},
    {ZozLogMsg::sWarningClassName, "WARNING"},
    {ZozLogMsg::sFatalClassName, "FATAL"},
    {ZozLogMsg::sErrorClassName, "ERROR"},
    {ZozLogMsg::sProgressClassName, "PROGRESS"},
    {ZozLogMsg::sBeginOperationClassName, "BEGIN-OP"},
    {ZozLogMsg::sEndOperationClassName, "END-OP"},
    {ZozLogMsg::sJournalInformationClassName, "JOURNAL"},
};

constexpr int kClassRowCount = sizeof(kClassRows) / sizeof(kClassRows[0]);

// The ids as registered, in row order; a manager made while others live indexes the built-in classes from here.
// ZozAnimCurveKFCurve keeps its own record here although its ClassId names the curve class.
ZozClassId gsBuiltInClasses[kClassRowCount];
int gsBuiltInClassCount = 0;

// Every curve made by class, from a file too, is a keyed curve that reports the curve class (type
// "AnimationCurve"); the record registered as ZozAnimCurveKFCurve stays reachable by name only.
void InstallCurveAllocator(ZozManager& manager)
{
    manager.Internal_OverrideZozClass(ZozAnimCurve::ClassId, &ZozAnimCurveKFCurve::Allocate);
    ZozAnimCurveKFCurve::ClassId = ZozAnimCurve::ClassId;
    ZozAnimCurve::ClassId.SetObjectTypePrefix("AnimCurve::");
    // Keys handed to curves carry the keyed curve's own record.
    ZozAnimCurveKey::SetAllocatorFct(&ZozAnimCurveKFCurveKey::AllocatorFct);
    ZozAnimCurveKey::SetCopyAllocatorFct(&ZozAnimCurveKFCurveKey::CopyAllocatorFct);
    ZozAnimCurveKey::SetDeallocatorFct(&ZozAnimCurveKFCurveKey::DeallocatorFct);
}

void RegisterLogPrefixes()
{
    for (const LogPrefix& entry : kLogPrefixes)
        ZozLogMsg::RegisterMessagePrefix(entry.mClassName, entry.mPrefix);
}

// Steps that belong between two rows: each runs right after the row of its class.
void RunStepAfter(ZozManager& manager, const ClassRow& row)
{
    if (row.mClassId == &ZozAnimCurveKFCurve::ClassId)
        InstallCurveAllocator(manager);
    else if (row.mClassId == &ZozAnimEvalClassic::ClassId)
        RegisterLogPrefixes();
    // After ZozBindingOperator its built-in function creators are registered, once its function registry exists.
    else if (row.mClassId == &ZozBindingOperator::ClassId)
        ZozBindingOperator::RegisterFunctions();
}

// The documents' information objects, for the XRef manager's folder lookups.
ZozObject* DocumentInfoOf(const ZozDocument* document)
{
    return document->GetDocumentInfo();
}

// The classes the manager treats by kind, in ZozManager::EKnownClass order.
ZozClassId* const kKnownClasses[] = {
    &ZozDocument::ClassId,       &ZozScene::ClassId,           &Tolvane::ClassId,
    &ZozNode::ClassId,           &ZozNodeAttribute::ClassId,   &ZozConstraint::ClassId,
    &ZozDeformer::ClassId,       &ZozGeometry::ClassId,        &ZozGeometryWeightedMap::ClassId,
    &ZozSkin::ClassId,           &ZozCluster::ClassId,         &ZozCharacterPose::ClassId,
    &ZozImplementation::ClassId, &ZozAnimEvalClassic::ClassId,
};
static_assert(sizeof(kKnownClasses) / sizeof(kKnownClasses[0]) == ZozManager::eKnownClassCount,
              "one class per known kind");

ZozClassId KnownClassOfKind(int which)
{
    return which >= 0 && which < ZozManager::eKnownClassCount ? *kKnownClasses[which] : ZozClassId();
}

// The evaluator of the owner's scene, or the manager's default one outside a scene.
ZozAnimEvaluator* OwnerAnimationEvaluator(const ZozObject& owner)
{
    if (ZozScene* scene = owner.GetScene())
        return scene->GetAnimationEvaluator();
    ZozManager* manager = owner.GetZozManager();
    return manager ? manager->GetDefaultAnimationEvaluator() : nullptr;
}

// What properties, pages and queries ask of the objects that own them.
ZozPropertyServices ObjectOwnerServices()
{
    ZozPropertyServices services;
    services.mIsConstructed = [](const ZozObject& owner) { return owner.GetObjectFlags(ZozObject::eInitialized); };
    services.mPropertyNotify = [](ZozObject& owner, ZozPropertyServices::ENotifyType type, ZozProperty& property) {
        return owner.PropertyNotify(ZozObject::EPropertyNotifyType(type), property);
    };
    services.mPassesGets = [](const ZozObject& owner) { return owner.PassesPropertyGets(); };
    services.mConnectNotify = [](ZozObject& owner, const ZozConnectEvent& event) { return owner.ConnectNotify(event); };
    services.mGetName = [](const ZozObject& owner) { return owner.GetName(); };
    services.mGetRootProperty = [](const ZozObject& owner) { return owner.mRootProperty; };
    services.mGetObjectClassId = [] { return ZozObject::ClassId; };
    services.mGetAnimationEvaluator = &OwnerAnimationEvaluator;
    services.mGetPropertyValue = [](ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                    bool reevaluate) -> ZozPropertyValue& {
        return evaluator.GetPropertyValue(property, time, reevaluate);
    };
    services.mGetPropertyEvalStateValue = [](ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                             bool reevaluate) -> const ZozPropertyValue* {
        ZozPropertyEvalState* state = evaluator.GetPropertyEvalState(property, time, reevaluate);
        return state ? state->mValue : nullptr;
    };
    services.mGetPropertyCurveNode = [](ZozAnimEvaluator& evaluator, ZozProperty& property, ZozAnimLayer& layer) {
        return evaluator.GetPropertyCurveNode(property, &layer);
    };
    services.mCreateCurveNode = [](ZozAnimLayer& layer, ZozProperty& property) {
        return layer.CreateCurveNode(property);
    };
    services.mIsInScene = [](const ZozObject& owner) { return owner.GetScene() != nullptr; };
    services.mAsAnimLayer = [](ZozObject& owner) -> ZozAnimLayer* {
        return owner.GetRuntimeClassId().Is(ZozAnimLayer::ClassId) ? static_cast<ZozAnimLayer*>(&owner) : nullptr;
    };
    services.mGetCurrentAnimationStack = [](const ZozObject& owner) -> ZozAnimStack* {
        ZozScene* scene = owner.GetScene();
        return scene ? scene->GetCurrentAnimationStack() : nullptr;
    };
    services.mGetFirstAnimationStack = [](const ZozObject& owner) -> ZozAnimStack* {
        ZozScene* scene = owner.GetScene();
        return scene ? scene->mRootProperty.GetSrcObject<ZozAnimStack>(0) : nullptr;
    };
    services.mGetBaseLayer = [](ZozAnimStack& stack) { return stack.GetMember<ZozAnimLayer>(0); };
    services.mGetChannelIndex = [](ZozAnimCurveNode& node, const char* channel) {
        return node.GetChannelIndex(channel);
    };
    services.mGetCurve = [](ZozAnimCurveNode& node, unsigned int channel, unsigned int index, const char* nodeName) {
        return node.GetCurve(channel, index, nodeName);
    };
    services.mCreateCurve = [](ZozAnimCurveNode& node, const char* nodeName, const char* channel) {
        return node.CreateCurve(nodeName, channel);
    };
    services.mIsAnimated = [](ZozAnimCurveNode& node, bool recursive) { return node.IsAnimated(recursive); };
    return services;
}

// What the scene graph asks of the animation layer.
ZozNodeServices NodeAnimationServices()
{
    ZozNodeServices services;
    services.mFlushFromSceneEvaluator = [](ZozNode& node) {
        // A node without destinations is in no scene, so no evaluator holds it: a node being read has none until
        // its record is done, and asking it for its scene would make it a filtered view on every property read.
        if (node.mRootProperty.GetDstCount() == 0)
            return;
        ZozScene* scene = node.GetScene();
        if (ZozAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr)
            evaluator->Flush(&node);
    };
    services.mSetCurveNodeQuaternionInterpolation = [](ZozAnimCurveNode& curveNode, EZozQuatInterpMode mode) {
        curveNode.SetQuaternionInterpolation((unsigned short)mode);
    };
    services.mEvaluateNodeMatrix = [](ZozAnimEvaluator& evaluator, ZozNode& node, const ZozTime& time, int set,
                                      bool applyTarget, bool forceEval, int which) {
        const ZozNode::EPivotSet pivotSet = static_cast<ZozNode::EPivotSet>(set);
        return which == 0 ? &evaluator.GetNodeGlobalTransform(&node, time, pivotSet, applyTarget, forceEval)
                          : &evaluator.GetNodeLocalTransform(&node, time, pivotSet, applyTarget, forceEval);
    };
    services.mEvaluateNodeVector = [](ZozAnimEvaluator& evaluator, ZozNode& node, const ZozTime& time, int set,
                                      bool applyTarget, bool forceEval, int which) {
        const ZozNode::EPivotSet pivotSet = static_cast<ZozNode::EPivotSet>(set);
        if (which == 0)
            return &evaluator.GetNodeLocalTranslation(&node, time, pivotSet, applyTarget, forceEval);
        if (which == 1)
            return &evaluator.GetNodeLocalRotation(&node, time, pivotSet, applyTarget, forceEval);
        return &evaluator.GetNodeLocalScaling(&node, time, pivotSet, applyTarget, forceEval);
    };
    services.mGetFirstAnimStack = [](ZozNode& node) -> ZozAnimStack* {
        ZozScene* scene = node.GetScene();
        return scene ? scene->mRootProperty.GetSrcObject<ZozAnimStack>(0) : nullptr;
    };
    services.mGetAnimLayer = [](ZozAnimStack& stack, int index) -> ZozAnimLayer* {
        return index >= 0 && index < stack.GetMemberCount<ZozAnimLayer>() ? stack.GetMember<ZozAnimLayer>(index)
                                                                          : nullptr;
    };
    services.mWidenByLayerCurveNode = [](ZozObject& source, ZozAnimLayer& layer, ZozTimeSpan& span) {
        if (!source.GetClassId().Is(ZozAnimCurveNode::ClassId) || !layer.mRootProperty.IsConnectedSrcObject(&source))
            return false;
        return static_cast<ZozAnimCurveNode&>(source).GetAnimationInterval(span);
    };
    return services;
}

// The skins and clusters that bind-pose validation compares, read from the geometry layer.
ZozPoseServices PoseSkinServices()
{
    ZozPoseServices services;
    services.mGetSkinClusters = [](ZozNode& node, ZozArray<ZozPoseSkinCluster>& clusters) {
        ZozGeometry* geometry = node.GetGeometry();
        if (!geometry)
            return;
        const int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
        for (int s = 0; s < skins; ++s) {
            const ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
            for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
                const ZozCluster* cluster = skin->GetCluster(c);
                if (!cluster)
                    continue;
                ZozPoseSkinCluster record{const_cast<ZozNode*>(cluster->GetLink()), ZozAMatrix(), ZozAMatrix()};
                cluster->GetTransformMatrix(record.mTransform);
                cluster->GetTransformLinkMatrix(record.mTransformLink);
                clusters.Add(record);
            }
        }
    };
    return services;
}

// The shallow axis conversion turns every cluster of the node's skins into the new axes.
ZozAxisSystemServices AxisSystemSkinServices()
{
    ZozAxisSystemServices services;
    services.mConvertSkinClusters = [](ZozNode& node, const ZozMatrix& conversion) {
        ZozGeometry* geometry = node.GetGeometry();
        if (!geometry)
            return;
        const int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
        for (int s = 0; s < skins; ++s) {
            ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
            for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
                ZozCluster* cluster = skin->GetCluster(c);
                if (!cluster)
                    continue;
                ZozAMatrix m;
                cluster->SetTransformMatrix(ZozAMatrix(conversion * ZozMatrix(cluster->GetTransformMatrix(m))));
                cluster->SetTransformLinkMatrix(ZozAMatrix(conversion * ZozMatrix(cluster->GetTransformLinkMatrix(m))));
                cluster->SetTransformAssociateModelMatrix(
                    ZozAMatrix(conversion * ZozMatrix(cluster->GetTransformAssociateModelMatrix(m))));
            }
        }
    };
    // The deep conversion's geometry steps; each leaves an object of another class alone.
    services.mDeepConvertGeometryBase = [](ZozNodeAttribute& attribute, const ZozConversionMatrix& conversion,
                                           bool skipControlPoints) {
        if (attribute.GetClassId().Is(ZozGeometryBase::ClassId))
            ZozGeometryAxisConversion::DeepConvertGeometryBase(static_cast<ZozGeometryBase&>(attribute), conversion,
                                                               skipControlPoints);
    };
    services.mDeepConvertGeometry = [](ZozNodeAttribute& attribute, const ZozConversionMatrix& conversion,
                                       bool skipControlPoints) {
        if (attribute.GetClassId().Is(ZozGeometry::ClassId))
            ZozGeometryAxisConversion::DeepConvertGeometry(static_cast<ZozGeometry&>(attribute), conversion,
                                                           skipControlPoints);
    };
    services.mChangeMeshWindingOrder = [](ZozNodeAttribute& attribute) {
        if (attribute.GetClassId().Is(ZozMesh::ClassId))
            ZozGeometryAxisConversion::ChangeMeshWindingOrder(static_cast<ZozMesh&>(attribute));
    };
    services.mChangeShapeNormalWindingOrder = [](ZozNodeAttribute& attribute) {
        if (attribute.GetClassId().Is(ZozShape::ClassId))
            ZozGeometryAxisConversion::ChangeShapeNormalWindingOrder(static_cast<ZozShape&>(attribute));
    };
    services.mCheckDirectArrays = [](ZozNodeAttribute& attribute, bool windingChanges) {
        if (attribute.GetClassId().Is(ZozGeometryBase::ClassId))
            ZozGeometryAxisConversion::CheckDirectArrays(static_cast<ZozGeometryBase&>(attribute), windingChanges);
    };
    services.mDeepConvertCluster = [](ZozObject& object, const ZozConversionMatrix& conversion) {
        if (object.GetClassId().Is(ZozCluster::ClassId))
            ZozGeometryAxisConversion::DeepConvertCluster(static_cast<ZozCluster&>(object), conversion);
    };
    // mGetNurbsCurveDimension stays null until NURBS curves carry their dimension; until then the deep
    // conversion leaves every NURBS curve as it is.
    return services;
}

// A resampled key: linear, auto tangents with data 0, not weighted, default weights and velocities.
void ConversionSetLinearKey(ZozAnimCurve& curve, int index, ZozTime time, float value)
{
    curve.KeySet(index, time, value, ZozAnimCurveDef::eInterpolationLinear, ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f,
                 ZozAnimCurveDef::eWeightedNone, ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                 ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY);
}

// The curve work of the property converters, on curve nodes and keyed curves of the animation layer.
ZozConversionMatrixServices ConversionMatrixCurveServices()
{
    ZozConversionMatrixServices services;
    services.mGetChannelsCount = [](ZozAnimCurveNode& node) { return node.GetChannelsCount(); };
    services.mGetChannelValue = [](ZozAnimCurveNode& node, unsigned int channel, double& value) {
        const ZozProperty property = node.GetChannel(channel);
        if (!property.IsValid())
            return false;
        value = property.Get<double>();
        return true;
    };
    services.mSetChannelValue = [](ZozAnimCurveNode& node, unsigned int channel, double value) {
        ZozProperty property = node.GetChannel(channel);
        if (property.IsValid())
            property.Set(value);
    };
    services.mGetCurve = [](ZozAnimCurveNode& node, unsigned int channel) { return node.GetCurve(channel, 0u); };
    services.mDisconnectCurve = [](ZozAnimCurveNode& node, unsigned int channel, ZozAnimCurve& curve) {
        node.DisconnectFromChannel(&curve, channel);
    };
    services.mConnectCurve = [](ZozAnimCurveNode& node, unsigned int channel, ZozAnimCurve& curve) {
        node.ConnectToChannel(&curve, channel);
    };
    services.mCreateCurve = [](ZozAnimCurveNode& node, unsigned int channel) {
        return node.CreateCurve(node.GetName(), channel);
    };
    services.mKeyGetCount = [](ZozAnimCurve& curve) { return curve.KeyGetCount(); };
    services.mKeyGetTime = [](ZozAnimCurve& curve, int index) { return curve.KeyGetTime(index); };
    services.mKeyGetTimes = [](ZozAnimCurve& curve, int64_t* times, int count) {
        if (const auto* keyed = dynamic_cast<const ZozAnimCurveKFCurve*>(&curve)) {
            keyed->KeyGetTimes(times, count);
            return;
        }
        for (int i = 0; i < count; ++i)
            times[i] = curve.KeyGetTime(i).Get();
    };
    services.mNegateKeys = [](ZozAnimCurve& curve) {
        curve.KeyModifyBegin();
        const int count = curve.KeyGetCount();
        for (int i = 0; i < count; ++i) {
            curve.KeyMultValue(i, -1.0f);
            curve.KeyMultTangent(i, -1.0f);
        }
        curve.KeyModifyEnd();
    };
    services.mEvaluate = [](ZozAnimCurve& curve, ZozTime time) { return curve.Evaluate(time); };
    services.mEvaluateTimes = [](ZozAnimCurve& curve, const int64_t* times, float* values, int count) {
        if (auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(&curve)) {
            keyed->EvaluateTimes(times, values, count);
            return;
        }
        for (int i = 0; i < count; ++i)
            values[i] = curve.Evaluate(ZozTime(times[i]));
    };
    services.mSetLinearKey = [](ZozAnimCurve& curve, ZozTime time, float value) {
        const int index = curve.KeyInsert(time);
        if (index < 0)
            return;
        ConversionSetLinearKey(curve, index, time, value);
    };
    services.mSetLinearKeys = [](ZozAnimCurve& curve, const int64_t* times, const float* values, int count) {
        // A curve keyed at exactly these times has each key already in place, where the insert would find it: the
        // keys are set by index without the search, and their events go out once.
        if (auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(&curve))
            if (keyed->KeySetAtKeyTimes(times, values, count, ZozAnimCurveDef::eInterpolationLinear,
                                        ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f, ZozAnimCurveDef::eWeightedNone,
                                        ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                                        ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY))
                return;
        bool inPlace = curve.KeyGetCount() == count;
        for (int i = 0; inPlace && i < count; ++i)
            inPlace = curve.KeyGetTime(i).Get() == times[i];
        if (inPlace)
            curve.KeyModifyBegin();
        for (int i = 0; i < count; ++i) {
            const ZozTime time(times[i]);
            const int index = inPlace ? i : curve.KeyInsert(time);
            if (index < 0)
                continue;
            ConversionSetLinearKey(curve, index, time, values[i]);
        }
        if (inPlace)
            curve.KeyModifyEnd();
    };
    services.mUnroll = [](ZozAnimCurveNode& node) {
        ZozAnimCurveFilterUnroll unroll;
        unroll.Apply(node);
    };
    return services;
}

// ---- The scene graph's calls into geometry and curves: unit conversion, fix-ups, bounds, picking, glue. ----

// The attribute as the class an entry works on, or null for an attribute of another class.
template <typename T> T* SceneAttributeAs(ZozNodeAttribute& attribute)
{
    return attribute.GetClassId().Is(T::ClassId) ? static_cast<T*>(&attribute) : nullptr;
}

ZozGeometryBase* SceneGeometryBaseOf(ZozNodeAttribute& attribute)
{
    return SceneAttributeAs<ZozGeometryBase>(attribute);
}

ZozGeometry* SceneGeometryOf(ZozNodeAttribute& attribute)
{
    return SceneAttributeAs<ZozGeometry>(attribute);
}

ZozMesh* SceneMeshOf(ZozNodeAttribute& attribute)
{
    return SceneAttributeAs<ZozMesh>(attribute);
}

// Each cluster of each skin of the node's geometry.
template <typename Step> void SceneForEachSkinCluster(ZozNode& node, Step step)
{
    ZozGeometry* geometry = node.GetGeometry();
    const int skins = geometry ? geometry->GetDeformerCount(ZozDeformer::eSkin) : 0;
    for (int s = 0; s < skins; ++s) {
        ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c)
            if (ZozCluster* cluster = skin->GetCluster(c))
                step(*cluster);
    }
}

// A material or texture element with the class of the objects its direct array holds.
template <typename Step> auto SceneWithLayerElement(ZozLayerElement& element, Step step)
{
    if (auto* material = dynamic_cast<ZozLayerElementMaterial*>(&element))
        return step(*material, static_cast<ZozSurfaceMaterial*>(nullptr));
    return step(dynamic_cast<ZozLayerElementTexture&>(element), static_cast<ZozTexture*>(nullptr));
}

void FillSceneUpperServices(ZozSceneServices& services)
{
    const ZozConversionMatrixServices curves = ConversionMatrixCurveServices();
    services.mGetChannelValue = curves.mGetChannelValue;
    services.mSetChannelValue = curves.mSetChannelValue;
    services.mGetCurve = curves.mGetCurve;
    services.mScaleKeys = [](ZozAnimCurve& curve, float factor, bool bracketed) {
        const int count = curve.KeyGetCount();
        if (count <= 0)
            return;
        if (bracketed)
            curve.KeyModifyBegin();
        for (int i = 0; i < count; ++i) {
            curve.KeyMultValue(i, factor);
            curve.KeyMultTangent(i, factor);
        }
        if (bracketed)
            curve.KeyModifyEnd();
    };

    services.mGetDeformerCount = [](ZozNodeAttribute& attribute, int type) {
        ZozGeometry* geometry = SceneGeometryOf(attribute);
        return geometry ? geometry->GetDeformerCount(ZozDeformer::EDeformerType(type)) : 0;
    };
    services.mGetShapeCount = [](ZozNodeAttribute& attribute) {
        ZozGeometry* geometry = SceneGeometryOf(attribute);
        return geometry ? geometry->GetShapeCount() : 0;
    };
    services.mGetControlPoints = [](ZozNodeAttribute& attribute, int& count) -> const ZozVector4* {
        ZozGeometryBase* geometry = SceneGeometryBaseOf(attribute);
        count = geometry ? geometry->GetControlPointsCount() : 0;
        return count > 0 ? geometry->GetControlPoints() : nullptr;
    };
    services.mComputeBBox = [](ZozNodeAttribute& attribute, ZozVector4& minimum, ZozVector4& maximum) {
        if (ZozGeometryBase* geometry = SceneGeometryBaseOf(attribute)) {
            geometry->ComputeBBox();
            minimum = ZozVector4(geometry->BBoxMin.Get());
            maximum = ZozVector4(geometry->BBoxMax.Get());
        }
    };
    services.mIsTriangleMesh = [](ZozNodeAttribute& attribute) {
        ZozMesh* mesh = SceneMeshOf(attribute);
        return mesh && mesh->IsTriangleMesh();
    };
    services.mGetPolygons = [](ZozNodeAttribute& attribute, const int*& records, int& recordStride, int& polygonCount,
                               const int*& polygonVertices, int& polygonVertexCount) {
        static_assert(sizeof(ZozMesh::PolygonDef) % sizeof(int) == 0 && offsetof(ZozMesh::PolygonDef, mIndex) == 0 &&
                          offsetof(ZozMesh::PolygonDef, mSize) == sizeof(int),
                      "a polygon record starts with its first corner and its size");
        records = nullptr;
        recordStride = int(sizeof(ZozMesh::PolygonDef) / sizeof(int));
        polygonCount = 0;
        polygonVertices = nullptr;
        polygonVertexCount = 0;
        ZozMesh* mesh = SceneMeshOf(attribute);
        if (!mesh)
            return;
        records = reinterpret_cast<const int*>(mesh->GetPolygonDefs());
        polygonCount = records ? mesh->GetPolygonCount() : 0;
        polygonVertices = mesh->GetPolygonVertices();
        polygonVertexCount = mesh->GetPolygonVertexCount();
    };
    services.mHasPolygonVertexNormals = [](ZozNodeAttribute& attribute) {
        ZozMesh* mesh = SceneMeshOf(attribute);
        const ZozLayer* layer = mesh && mesh->GetLayerCount() > 0 ? mesh->GetLayer(0) : nullptr;
        const ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        return normals && normals->GetMappingMode() == ZozLayerElement::eByPolygonVertex;
    };
    services.mGenerateNormals = [](ZozNodeAttribute& attribute, bool overwrite, bool byControlPoint, bool clockwise) {
        if (ZozMesh* mesh = SceneMeshOf(attribute))
            mesh->GenerateNormals(overwrite, byControlPoint, clockwise);
    };
    services.mSetGeometryPivot = [](ZozNodeAttribute& attribute, const ZozAMatrix& pivot) {
        ZozAMatrix copy = pivot;
        if (ZozGeometry* geometry = SceneGeometryOf(attribute))
            geometry->SetPivot(copy);
    };
    services.mPremultiplySkinClusters = [](ZozNode& node, const ZozAMatrix& m) {
        SceneForEachSkinCluster(node, [&m](ZozCluster& cluster) {
            ZozAMatrix matrix;
            cluster.SetTransformMatrix(m * cluster.GetTransformMatrix(matrix));
            cluster.SetTransformLinkMatrix(m * cluster.GetTransformLinkMatrix(matrix));
            cluster.SetTransformAssociateModelMatrix(m * cluster.GetTransformAssociateModelMatrix(matrix));
        });
    };
    services.mPostmultiplySkinTransforms = [](ZozNode& node, const ZozAMatrix& m) {
        SceneForEachSkinCluster(node, [&m](ZozCluster& cluster) {
            ZozAMatrix matrix;
            cluster.SetTransformMatrix(cluster.GetTransformMatrix(matrix) * m);
        });
    };
    services.mPostmultiplyLinkingClusters = [](ZozNode& node, const ZozAMatrix& m) {
        const int count = node.mRootProperty.GetDstObjectCount<ZozCluster>();
        for (int c = 0; c < count; ++c) {
            ZozCluster* cluster = node.mRootProperty.GetDstObject<ZozCluster>(c);
            ZozAMatrix matrix;
            if (cluster)
                cluster->SetTransformLinkMatrix(cluster->GetTransformLinkMatrix(matrix) * m);
        }
    };
    // mDeformMesh and mConvertNurbsSurfaceToNurbsInPlace stay null until the deformations evaluator and the
    // geometry converter land with the scene utilities; their issues install them here.

    services.mGetLayerCount = [](ZozNodeAttribute& attribute, int type) {
        ZozGeometryBase* geometry = SceneGeometryBaseOf(attribute);
        return geometry ? geometry->GetLayerCount(ZozLayerElement::EType(type)) : 0;
    };
    services.mGetLayer = [](ZozNodeAttribute& attribute, int index, int type) -> ZozLayer* {
        ZozGeometryBase* geometry = SceneGeometryBaseOf(attribute);
        return geometry ? geometry->GetLayer(index, ZozLayerElement::EType(type)) : nullptr;
    };
    services.mGetLayerElement = [](ZozLayer& layer, int type) {
        return layer.GetLayerElementOfType(ZozLayerElement::EType(type));
    };
    services.mDestroyLayerElement = [](ZozLayer& layer, int type) {
        ZozLayerElement* element = layer.GetLayerElementOfType(ZozLayerElement::EType(type));
        layer.SetLayerElementOfType(nullptr, ZozLayerElement::EType(type));
        if (element)
            element->Destroy();
    };
    services.mGetReferenceMode = [](ZozLayerElement& element) { return int(element.GetReferenceMode()); };
    services.mSetReferenceMode = [](ZozLayerElement& element, int mode) {
        element.SetReferenceMode(ZozLayerElement::EReferenceMode(mode));
    };
    // The element's own class decides the array's type; the type argument only names the channel.
    services.mGetDirectCount = [](ZozLayerElement& element, int) {
        return SceneWithLayerElement(element, [](auto& typed, auto) { return typed.GetDirectArray().GetCount(); });
    };
    services.mGetDirectObjects = [](ZozLayerElement& element, int, ZozArray<ZozObject*>& objects) {
        SceneWithLayerElement(element, [&objects](auto& typed, auto) {
            auto& array = typed.GetDirectArray();
            objects.Clear();
            const int count = array.GetCount();
            auto* items = array.GetLocked(ZozLayerElementArray::eReadLock);
            for (int i = 0; items && i < count; ++i)
                objects.Add(items[i]);
            if (items)
                array.Release(&items);
        });
    };
    services.mFindDirect = [](ZozLayerElement& element, int, ZozObject* object) {
        return SceneWithLayerElement(element, [object](auto& typed, auto selector) {
            using Item = std::remove_pointer_t<decltype(selector)>;
            Item* item = object && object->GetClassId().Is(Item::ClassId) ? static_cast<Item*>(object) : nullptr;
            return item ? typed.GetDirectArray().Find(item) : -1;
        });
    };
    services.mAddDirect = [](ZozLayerElement& element, int, ZozObject* object) {
        return SceneWithLayerElement(element, [object](auto& typed, auto selector) {
            using Item = std::remove_pointer_t<decltype(selector)>;
            Item* item = object && object->GetClassId().Is(Item::ClassId) ? static_cast<Item*>(object) : nullptr;
            return item ? typed.GetDirectArray().Add(item) : -1;
        });
    };
    services.mClearDirect = [](ZozLayerElement& element, int) {
        SceneWithLayerElement(element, [](auto& typed, auto) { typed.GetDirectArray().Clear(); });
    };
    services.mGetIndexCount = [](ZozLayerElement& element) {
        return SceneWithLayerElement(element, [](auto& typed, auto) { return typed.GetIndexArray().GetCount(); });
    };
    services.mGetIndexAt = [](ZozLayerElement& element, int index) {
        return SceneWithLayerElement(element,
                                     [index](auto& typed, auto) { return typed.GetIndexArray().GetAt(index); });
    };
    services.mSetIndexAt = [](ZozLayerElement& element, int index, int value) {
        SceneWithLayerElement(element,
                              [index, value](auto& typed, auto) { typed.GetIndexArray().SetAt(index, value); });
    };
    services.mInsertIndexAt = [](ZozLayerElement& element, int index, int value) {
        SceneWithLayerElement(element,
                              [index, value](auto& typed, auto) { typed.GetIndexArray().InsertAt(index, value); });
    };
    services.mSetMaterialOwner = [](ZozLayerElement& element, ZozNodeAttribute* attribute, int instance) {
        static_cast<ZozLayerElementMaterial&>(element).SetOwner(attribute ? SceneGeometryBaseOf(*attribute) : nullptr,
                                                                instance);
    };
}

// The legacy roll encoding on the animation of a character property, in every stack and layer of its scene.
void CharacterInvertAnimation(ZozProperty& property, bool isBool)
{
    ZozObject* owner = property.GetZozObject();
    ZozScene* scene = owner ? owner->GetScene() : nullptr;
    if (!scene)
        return;
    const int stackCount = scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>();
    for (int s = 0; s < stackCount; ++s) {
        ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(s);
        const int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
        for (int l = 0; l < layerCount; ++l) {
            ZozAnimCurveNode* curveNode = property.GetCurveNode(stack->GetMember<ZozAnimLayer>(l), false);
            if (!curveNode)
                continue;
            // An invalid channel counts as zero or false and is not written.
            ZozProperty channel = curveNode->GetChannel(0u);
            if (channel.IsValid()) {
                if (isBool)
                    channel.Set(!channel.Get<bool>());
                else
                    channel.Set(100.0 - channel.Get<double>());
            }
            const int curveCount = curveNode->GetCurveCount(0);
            for (int c = 0; c < curveCount; ++c) {
                ZozAnimCurve* curve = curveNode->GetCurve(0, static_cast<unsigned int>(c));
                if (!curve)
                    continue;
                curve->KeyModifyBegin();
                for (int k = 0; k < curve->KeyGetCount(); ++k) {
                    const float value = curve->KeyGetValue(k);
                    curve->KeySetValue(k, isBool ? (value == 0.0f ? 1.0f : 0.0f) : 100.0f - value);
                }
                curve->KeyModifyEnd();
            }
        }
    }
}

} // namespace

void ZozInstallServices()
{
    ZozServices<ZozPropertyServices>::Set(ObjectOwnerServices());
    ZozPropertyPageServices page;
    page.mIsWipeMode = &ZozObject::GetWipeMode;
    ZozServices<ZozPropertyPageServices>::Set(page);
    ZozQueryServices query;
    query.mGetOwnerClass = [](void* owner) { return static_cast<ZozObject*>(owner)->GetRuntimeClassId(); };
    ZozServices<ZozQueryServices>::Set(query);
    ZozManagerServices manager;
    manager.mGetKnownClass = &KnownClassOfKind;
    // The curve-engine pools ride on the first and last manager.
    manager.mAllocateCurveGlobals = &KFCurve::AllocateGlobals;
    manager.mFreeCurveGlobals = &KFCurve::FreeGlobals;
    manager.mResetEvaluator = [](ZozAnimEvaluator* evaluator) { evaluator->Reset(); };
    manager.mCreateIOPluginRegistry = [] { return ZozNew<ZozIOPluginRegistry>(); };
    manager.mDestroyIOPluginRegistry = [](ZozIOPluginRegistry* registry) { ZozDelete(registry); };
    manager.mFillIOSettingsForReaders = [](ZozIOPluginRegistry& registry, ZozIOSettings& settings) {
        registry.FillIOSettingsForReadersRegistered(settings);
    };
    manager.mFillIOSettingsForWriters = [](ZozIOPluginRegistry& registry, ZozIOSettings& settings) {
        registry.FillIOSettingsForWritersRegistered(settings);
    };
    ZozServices<ZozManagerServices>::Set(manager);
    ZozIOServices io;
    // The header extension marks files of writers that plug-ins registered.
    io.mIsWriterGenuine = [](const ZozWriter* writer) { return writer->IsGenuine(); };
    ZozServices<ZozIOServices>::Set(io);
    // Implementation filters come with their layer.
    ZozObjectServices objects;
    ZozFillImplementationFilterServices(objects);
    ZozServices<ZozObjectServices>::Set(objects);
    ZozXRefManagerServices xref;
    xref.mGetDocumentInfo = &DocumentInfoOf;
    ZozServices<ZozXRefManagerServices>::Set(xref);
    ZozSceneServices scene;
    scene.mResetAnimStack = [](ZozAnimStack& stack, const ZozTakeInfo& take) { stack.Reset(&take); };
    FillSceneUpperServices(scene);
    ZozServices<ZozSceneServices>::Set(scene);
    ZozServices<ZozNodeServices>::Set(NodeAnimationServices());
    ZozServices<ZozPoseServices>::Set(PoseSkinServices());
    ZozCharacterServices character;
    character.mInvertAnimation = &CharacterInvertAnimation;
    ZozServices<ZozCharacterServices>::Set(character);
    ZozCurveServices curve;
    curve.mWithRecordStream = &ZozIOCurveStream::With;
    ZozServices<ZozCurveServices>::Set(curve);
    ZozServices<ZozAxisSystemServices>::Set(AxisSystemSkinServices());
    ZozServices<ZozConversionMatrixServices>::Set(ConversionMatrixCurveServices());
    ZozAnimCurveFilterServices filters;
    filters.mGetDoubleProp = [](ZozIOSettings& settings, const char* path, double fallback) {
        return settings.GetDoubleProp(path, fallback);
    };
    ZozServices<ZozAnimCurveFilterServices>::Set(filters);
    // A table a test installed before the first manager keeps its own entries.
    ZozIOPluginRegistryServices formats = ZozServices<ZozIOPluginRegistryServices>::Get();
    if (!formats.mCreateReaderZoz7)
        formats.mCreateReaderZoz7 = &CreateReaderZoz7;
    if (!formats.mCreateWriterZoz7)
        formats.mCreateWriterZoz7 = &ZozCreateWriterZoz7;
    ZozServices<ZozIOPluginRegistryServices>::Set(formats);
    ZozReaderServices reader;
    ZozFillReaderNodeFinderServices(reader);
    ZozServices<ZozReaderServices>::Set(reader);
}

void ZozManager::ClassInit()
{
    gsBuiltInClassCount = 0;
    for (const ClassRow& row : kClassRows) {
        ZozClassId parent = row.mParent ? *row.mParent : ZozClassId();
        ZozClassId classId =
            Internal_RegisterZozClass(row.mName, parent, row.mAllocator, row.mTypeName, row.mSubTypeName);
        *row.mClassId = classId;
        if (row.mPrefix)
            classId.SetObjectTypePrefix(row.mPrefix);
        gsBuiltInClasses[gsBuiltInClassCount++] = classId;
        RunStepAfter(*this, row);
    }
}

void ZozManager::ClassRelease()
{
    // The binding operator's function creators go first, once they are registered above.
    ZozBindingOperator::UnregisterFunctions();
    for (const LogPrefix& entry : kLogPrefixes)
        ZozLogMsg::UnregisterMessagePrefix(entry.mClassName);
    for (int i = 0; i < gsBuiltInClassCount; ++i)
        gsBuiltInClasses[i] = ZozClassId();
    gsBuiltInClassCount = 0;
    // Smallest name first; the static ClassId members keep their stale ids until the next registration.
    ZozClassRegistry::ReleaseAllClasses();
}

int ZozGetBuiltInClassCount()
{
    return gsBuiltInClassCount;
}

ZozClassId ZozGetBuiltInClass(int index)
{
    if (index < 0 || index >= gsBuiltInClassCount)
        return ZozClassId();
    return gsBuiltInClasses[index];
}

void ZozIndexBuiltInFileClasses(ZozClassRegistry& index)
{
    for (int i = 0; i < gsBuiltInClassCount; ++i)
        if (kClassRows[i].mTypeName)
            index.IndexFileClass(gsBuiltInClasses[i]);
}

} // namespace zudavi
