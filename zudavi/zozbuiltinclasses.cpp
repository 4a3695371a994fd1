// The built-in class registration: the one translation unit that includes every class header, since it ties the
// classes of all layers to their records.

#include "zudavi/objects/zozbuiltinclasses.h"

#include <cstring>
#include <new>

#include "zudavi/base/zozrollback.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozxrefmanager.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvebase.h"
#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevalclassic.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimservicesfill.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz5/zozzoz5servicesfill.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zoz7/zozzoz7servicesfill.h"
#include "zudavi/fileio/zozcallback.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziobase.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zozioservicesfill.h"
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
#include "zudavi/scenegraph/zozsceneservicesfill.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"
#include "zudavi/utilities/zozclonemanager.h"
#include "zudavi/utilities/zozdeformationsevaluator.h"
#include "zudavi/utilities/zozgeometryconverter.h"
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

// Describes one class for the registration loop in ZozManager::ClassInit. The ids are held by
// address and not by value, because the static ClassId members receive their values only while
// that loop runs.
struct ClassRow
{
    // The ROW macros turn the class identifier into this text, so renaming a class also renames
    // its registered record.
    const char* mName;
    // Where ClassInit stores the id that registration returns. The address also serves as the
    // identity of the row in RunStepAfter, and it stays distinct even when two members hold the
    // same id.
    ZozClassId* mClassId;
    // Registered by an earlier row; null for the root class.
    const ZozClassId* mParent;
    // Null in rows made with ABSTRACT_ROW. For ZozAnimCurve that is only the starting state:
    // InstallCurveAllocator supplies an allocator one row later.
    ZozObjectCreateProc mAllocator;
    // Null: the class has no type name and stays out of the file-class index.
    const char* mTypeName;
    // Separates classes that share a type name: ZozPose and ZozCharacterPose are both "Pose", and
    // only the second has a subtype, "CharacterPose". Null counts as an empty word when SameWord
    // compares it with the record.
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

// Pairs a message class with the prefix registered for it. RegisterLogPrefixes reads both fields,
// while ClassRelease needs only the class name to take the entry back.
struct LogPrefix
{
    const char* mClassName;
    const char* mPrefix;
};

// Registration and release both walk this one table, so an entry added here is also unregistered
// without another edit.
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

// Taken from the table itself, so a new row also enlarges gsBuiltInClasses and the record array of
// KeptFileIndex, which are walked with the same index as the rows.
constexpr int kClassRowCount = sizeof(kClassRows) / sizeof(kClassRows[0]);

// The ids as registered, in row order; a manager made while others live indexes the built-in classes from here.
// ZozAnimCurveKFCurve keeps its own record here although its ClassId names the curve class.
ZozClassId gsBuiltInClasses[kClassRowCount];
// The number of filled slots in gsBuiltInClasses, counted up row by row during ClassInit. It is 0
// before the first registration and after ClassRelease, and the readers below use it as their
// bound instead of the array size.
int gsBuiltInClassCount = 0;

// Every curve made by class, from a file too, is a keyed curve that reports the curve class (type
// "AnimationCurve"); the record registered as ZozAnimCurveKFCurve stays reachable by name only.
void InstallCurveAllocator(ZozManager& manager)
{
    // Needs both curve classes to be registered, which holds because this step follows the row of
    // ZozAnimCurveKFCurve and the row of ZozAnimCurve stands above that one.
    manager.Internal_OverrideZozClass(ZozAnimCurve::ClassId, &ZozAnimCurveKFCurve::Allocate);
    // From here on both static members name the curve class. ClassInit has already written this
    // member and copied the original id to gsBuiltInClasses; if this line ran before that write,
    // the loop would overwrite it with the keyed curve's own id.
    ZozAnimCurveKFCurve::ClassId = ZozAnimCurve::ClassId;
    ZozAnimCurve::ClassId.SetObjectTypePrefix("AnimCurve::");
    // Keys handed to curves carry the keyed curve's own record.
    ZozAnimCurveKey::SetAllocatorFct(&ZozAnimCurveKFCurveKey::AllocatorFct);
    // The three key hooks change together. A record made by the keyed curve's allocator or copy
    // allocator has to be given back to the deallocator of the same class, so replacing just one
    // of them would mix two kinds of record.
    ZozAnimCurveKey::SetCopyAllocatorFct(&ZozAnimCurveKFCurveKey::CopyAllocatorFct);
    ZozAnimCurveKey::SetDeallocatorFct(&ZozAnimCurveKFCurveKey::DeallocatorFct);
}

// Runs once per ClassInit, as the step after the ZozAnimEvalClassic row. Its counterpart is the
// loop over the same table in ClassRelease.
void RegisterLogPrefixes()
{
    for (const LogPrefix& entry : kLogPrefixes)
        ZozLogMsg::RegisterMessagePrefix(entry.mClassName, entry.mPrefix);
}

// Steps that belong between two rows: each runs right after the row of its class.
void RunStepAfter(ZozManager& manager, const ClassRow& row)
{
    // Compares addresses and not id values. Once InstallCurveAllocator has run,
    // ZozAnimCurve::ClassId and ZozAnimCurveKFCurve::ClassId hold the same id, so a comparison by
    // value could no longer tell the two rows apart. A row that matches no branch has no extra
    // step.
    if (row.mClassId == &ZozAnimCurveKFCurve::ClassId)
        InstallCurveAllocator(manager);
    else if (row.mClassId == &ZozAnimEvalClassic::ClassId)
        RegisterLogPrefixes();
    // After ZozBindingOperator its built-in function creators are registered, once its function registry exists.
    else if (row.mClassId == &ZozBindingOperator::ClassId)
        ZozBindingOperator::RegisterFunctions();
}

// The classes the manager treats by kind, in ZozManager::EKnownClass order.
ZozClassId* const kKnownClasses[] = {
    &ZozDocument::ClassId,
    &ZozScene::ClassId,
    &Tolvane::ClassId,
    &ZozNode::ClassId,
    &ZozNodeAttribute::ClassId,
    &ZozConstraint::ClassId,
    &ZozDeformer::ClassId,
    &ZozGeometry::ClassId,
    &ZozGeometryWeightedMap::ClassId,
    &ZozSkin::ClassId,
    &ZozCluster::ClassId,
    &ZozCharacterPose::ClassId,
    &ZozImplementation::ClassId,
    &ZozAnimEvalClassic::ClassId,
    &ZozMesh::ClassId,
    &ZozNurbs::ClassId,
    &ZozPatch::ClassId,
    &ZozNurbsCurve::ClassId,
    &ZozTrimNurbsSurface::ClassId,
    &ZozBoundary::ClassId,
    &ZozNurbsSurface::ClassId,
    &ZozShape::ClassId,
    &ZozSubDiv::ClassId,
    &ZozCachedEffect::ClassId,
    &ZozLine::ClassId,
    &ZozSurfaceMaterial::ClassId,
    &ZozTexture::ClassId,
    &ZozAnimStack::ClassId,
    &ZozAnimLayer::ClassId,
};
// Checks the number of entries, not their order. A kind inserted in the middle of EKnownClass with
// its class appended at the end here would still compile, and KnownClassOfKind would then answer
// with the wrong classes.
static_assert(sizeof(kKnownClasses) / sizeof(kKnownClasses[0]) == ZozManager::eKnownClassCount,
              "one class per known kind");

// Reaches the manager through the mGetKnownClass entry that ZozInstallServices sets. It reads the
// static member at the time of the call, so it follows a new registration without the table being
// installed again.
ZozClassId KnownClassOfKind(int which)
{
    // A kind below 0 or equal to eKnownClassCount gives a default id instead of a read outside the
    // array; the last usable kind is eKnownClassCount - 1.
    return which >= 0 && which < ZozManager::eKnownClassCount ? *kKnownClasses[which] : ZozClassId();
}

// Fills a table with the fillers given, in order, and installs it.
template <typename Table, typename... Fillers> void InstallTable(Fillers... fillers)
{
    // Starts from a new table and not from the installed one, so entries set by an earlier
    // installation are not carried over. All fillers for one table type therefore have to be
    // passed in a single call.
    Table table;
    (fillers(table), ...);
    // The fold over the comma operator above runs the fillers from left to right, so a later one
    // sees what the earlier ones set and can replace it. The table is installed only after the
    // last filler has returned.
    ZozServices<Table>::Set(table);
}

} // namespace

// Most tables are built anew on each call through InstallTable. The format factories are the
// exception: they start from what is installed now, so that entries already present can survive.
void ZozInstallServices()
{
    // Each table from the fillers of the layers that provide its entries, lowest layer first.
    InstallTable<ZozPropertyServices>(&ZozFillPropertySceneServices, &ZozFillPropertyAnimationServices);
    // KnownClassOfKind is visible only inside this source file, so its entry is set by a lambda
    // here. The animation and IO fillers then receive the same table with that entry already in
    // it.
    InstallTable<ZozManagerServices>([](ZozManagerServices& table) { table.mGetKnownClass = &KnownClassOfKind; },
                                     &ZozFillManagerAnimationServices, &ZozFillManagerIOServices);
    InstallTable<ZozObjectServices>(&ZozFillImplementationFilterServices);
    InstallTable<ZozXRefManagerServices>(&ZozFillXRefManagerServices);
    // Two utilities share this table. With one InstallTable call for each, the second call would
    // start from a new table and drop the entries of the first.
    InstallTable<ZozSceneServices>(&ZozFillDeformationsEvaluatorServices, &ZozFillGeometryConverterSceneServices);
    InstallTable<ZozGeometryServices>(&ZozFillCloneManagerGeometryServices);
    InstallTable<ZozReaderServices>(&ZozFillReaderNodeFinderServices);
    InstallTable<ZozCurveServices>(&ZozFillCurveServices);
    InstallTable<ZozAnimCurveFilterServices>(&ZozFillAnimCurveFilterServices);
    // A table a test installed before the first manager keeps its own factories.
    ZozIOPluginRegistryServices formats = ZozServices<ZozIOPluginRegistryServices>::Get();
    // Works on a local copy of the installed table, so nothing set from here on takes effect
    // before the Set call at the end.
    ZozFillZoz7Factories(formats);
    // The writer and the reader are tested separately, so presetting one does not hold back the
    // other: with a preset writer and a null reader, the writer stays and only the reader is
    // filled in.
    if (!formats.mCreateWriterZoz6)
        formats.mCreateWriterZoz6 = &ZozCreateWriterZoz6;
    if (!formats.mCreateReaderZoz6)
        formats.mCreateReaderZoz6 = &CreateReaderZoz6;
    ZozFillZoz5Factories(formats);
    ZozServices<ZozIOPluginRegistryServices>::Set(formats);
}

// Registers the rows from top to bottom. For each row it looks up the parent id, registers the
// class, publishes the id in the static member, sets the prefix, records the id by row number and
// runs the step tied to that row. The file-class index is not built here;
// ZozIndexBuiltInFileClasses does that from the recorded ids.
void ZozManager::ClassInit()
{
    // Makes a repeated registration fill the array from slot 0 again. Without it a second run
    // would go on at slot kClassRowCount, past the end of gsBuiltInClasses.
    gsBuiltInClassCount = 0;
    // The rows' file classes are indexed together afterwards (ZozIndexBuiltInFileClasses).
    ZozClassRegistry::DeferFileIndexing(true);
    // The guard lives until the function ends, so deferral still holds during SettleClasses and is
    // switched off even when a registration throws.
    ZozRollback index([] { ZozClassRegistry::DeferFileIndexing(false); });
    for (const ClassRow& row : kClassRows) {
        // Reads the parent's static member as it is now, which is why parents have to stand higher
        // in the table. A child placed above its parent would pick up a default id on the first
        // run, or a stale one after a release. The root row has no parent and passes a default id.
        ZozClassId parent = row.mParent ? *row.mParent : ZozClassId();
        ZozClassId classId =
            Internal_RegisterZozClass(row.mName, parent, row.mAllocator, row.mTypeName, row.mSubTypeName);
        *row.mClassId = classId;
        // Null and "" differ here: ZozSkin passes null and no prefix is set for it, while
        // ZozGenericNode passes "" and gets an empty one set explicitly.
        if (row.mPrefix)
            classId.SetObjectTypePrefix(row.mPrefix);
        // Slot i always belongs to kClassRows[i], and the index functions below rely on that
        // pairing. The local id is stored, before the row's step runs, so the slot of
        // ZozAnimCurveKFCurve keeps the id that registration returned.
        gsBuiltInClasses[gsBuiltInClassCount++] = classId;
        // Has to come after the static member is written and the slot is filled, because the curve
        // step replaces ZozAnimCurveKFCurve::ClassId.
        RunStepAfter(*this, row);
    }
    // Called once, after all rows and their steps, so it works on the complete set of classes with
    // the curve allocator already in place.
    ZozClassRegistry::SettleClasses();
}

// Takes back what ClassInit set up: the function creators and log prefixes first, then the
// recorded ids, and the class records last. The index held by KeptIndex is left alone, and the
// next call of ZozIndexBuiltInFileClasses decides whether it still fits.
void ZozManager::ClassRelease()
{
    // The binding operator's function creators go first, once they are registered above.
    ZozBindingOperator::UnregisterFunctions();
    for (const LogPrefix& entry : kLogPrefixes)
        ZozLogMsg::UnregisterMessagePrefix(entry.mClassName);
    // The recorded ids are emptied before the registry lets its classes go, so this array does not
    // keep ids of released classes.
    for (int i = 0; i < gsBuiltInClassCount; ++i)
        gsBuiltInClasses[i] = ZozClassId();
    gsBuiltInClassCount = 0;
    // Smallest name first; the static ClassId members keep their stale ids until the next registration.
    ZozClassRegistry::ReleaseAllClasses();
}

// Gives the upper bound for ZozGetBuiltInClass. After a complete registration it equals the number
// of rows in kClassRows.
int ZozGetBuiltInClassCount()
{
    return gsBuiltInClassCount;
}

// Answers by row number, so index 0 is ZozObject. For the row of ZozAnimCurveKFCurve it gives that
// class's own record, which its static ClassId no longer names.
ZozClassId ZozGetBuiltInClass(int index)
{
    // The bound is the number of slots filled so far, so before registration and after release
    // even index 0 gives a default id.
    if (index < 0 || index >= gsBuiltInClassCount)
        return ZozClassId();
    return gsBuiltInClasses[index];
}

namespace {

// The file-class index the built-in rows gave last, with the record each row had then: every manager indexes the
// same records under the same words, and a copy of the last index costs no comparisons. Touched only under the
// process-wide lock of manager construction.
struct KeptFileIndex
{
    // Holds the whole index as copied from a registry that contained only the built-in classes. It
    // may be adopted only while the records and their words are unchanged.
    ZozClassRegistry::FileClassSet mSet;
    // Slot i holds the record that row i had when mSet was copied. These pointers are only
    // compared, never followed, so an old one left after a release does no harm by itself.
    ZozClassIdInfo* mRecords[kClassRowCount] = {};
    // 0 means that there is nothing to adopt. It is set last, after the set and the records are
    // both complete.
    int mCount = 0;
};

// Never destroyed with the statics: the last manager may go at exit after them.
KeptFileIndex& KeptIndex()
{
    // Only the pointer is static, so nothing runs for it at exit and the object stays usable. It
    // is created at the first call.
    static KeptFileIndex* sKept = new KeptFileIndex;
    return *sKept;
}

// Treats a null text as the empty word. A row without a subtype, such as ZozPose, therefore
// matches a record whose subtype word is empty, and does not match one that holds "CharacterPose".
bool SameWord(const ZozString& word, const char* text)
{
    return std::strcmp(word.Buffer(), text ? text : "") == 0;
}

// Each row's record still holds the row's own words, under which it is indexed.
bool RowsHoldTheirWords()
{
    // Covers only the rows registered so far. With none registered the answer is true, so the
    // caller has to test the count as well.
    for (int i = 0; i < gsBuiltInClassCount; ++i) {
        // Reads the record through the recorded id and not through the static member. For the
        // keyed curve the member would lead to the record of the curve class instead.
        const ZozClassIdInfo* info = gsBuiltInClasses[i].GetClassIdInfo();
        // An id without a record fails too. One differing word is enough to reject all rows,
        // because the kept set is taken over or refused as a whole.
        if (!info || !SameWord(info->mZozFileTypeName, kClassRows[i].mTypeName) ||
            !SameWord(info->mZozFileSubTypeName, kClassRows[i].mSubTypeName))
            return false;
    }
    return true;
}

} // namespace

// Fills the file-class index of a manager in one of two ways: it adopts the kept set when nothing
// about the rows has changed, or it indexes the rows one by one and then tries to keep the result
// for the next manager.
void ZozIndexBuiltInFileClasses(ZozClassRegistry& index)
{
    KeptFileIndex& kept = KeptIndex();
    // Determined once and used twice: it decides whether the kept set may be adopted, and further
    // down whether the new index may be kept.
    const bool words = RowsHoldTheirWords();
    // The test for more than 0 matters when no class is registered: 0 kept and 0 registered would
    // count as equal, and an empty set would be adopted.
    bool same = words && kept.mCount == gsBuiltInClassCount && kept.mCount > 0;
    // Compares record addresses row by row and stops at the first difference. A class that was
    // registered anew with another record makes the kept set unusable, since the set refers to the
    // old one.
    for (int i = 0; i < gsBuiltInClassCount && same; ++i)
        same = kept.mRecords[i] == gsBuiltInClasses[i].GetClassIdInfo();
    // When the index declines the set, control falls through to indexing row by row, so the caller
    // gets its classes either way.
    if (same && index.AdoptFileClasses(kept.mSet))
        return;
    // Has to be read before the loop below, which adds classes itself. Afterwards it could no
    // longer be told whether the index held others beforehand.
    const bool fresh = index.GetFileClassCount() == 0;
    // Rows without a type name, such as ZozIOSettings, are passed over. Row order decides between
    // equal words: ZozAnimCurve and ZozAnimCurveKFCurve are both "AnimationCurve" without a
    // subtype, and the first of them is the one found.
    for (int i = 0; i < gsBuiltInClassCount; ++i)
        if (kClassRows[i].mTypeName)
            index.IndexFileClass(gsBuiltInClasses[i]);
    // An index that already held other classes would carry them into the kept set and on to the
    // next manager. Changed words would tie the set to words that the rows do not have. In both
    // cases an earlier kept index stays as it was.
    if (!words || !fresh)
        return;
    // Marks the kept data as unusable before it is touched. If the copy below throws, the old
    // count cannot vouch for a set that is only partly replaced.
    kept.mCount = 0;
    // Only a help: without memory for the copy, the next manager indexes its classes one by one.
    try {
        kept.mSet = index.GetFileClassSet();
    } catch (const std::bad_alloc&) {
        // Drops whatever the failed copy left behind. The caller's own index is already complete
        // at this point, so running out of memory here is not reported.
        kept.mSet.Clear();
        return;
    }
    // Stores the records of all registered rows, also of those without a type name, because the
    // comparison at the top of this function goes over all of them.
    for (int i = 0; i < gsBuiltInClassCount; ++i)
        kept.mRecords[i] = gsBuiltInClasses[i].GetClassIdInfo();
    // Written last: from here on the set and the records count as valid for the next call.
    kept.mCount = gsBuiltInClassCount;
}

} // namespace zudavi
