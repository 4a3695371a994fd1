/*
 * Holds the built-in class registration to tables written out by hand. kClasses gives the expected
 * records in registration order and kFileClasses the lookups by file type and sub type; the tests
 * walk both against a manager the fixture makes. The records, the static ClassId members and the
 * log prefixes are shared by the managers of the process: the first manager fills them, and they
 * are emptied when the last one is destroyed. A test that destroys mManager itself sets it to
 * null, and can then look at the unregistered state.
 */
#include "zudavi/objects/zozbuiltinclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zozreaderservices.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozsceneservices.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvebase.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevalclassic.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zozcallback.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziobase.h"
#include "zudavi/fileio/zoziosettings.h"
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
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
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
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"
#include "zudavi/utilities/zozmanipulators.h"
#include "zudavi/utilities/zozprocessor.h"
#include "zudavi/utilities/zozprocessorshaderdependency.h"
#include "zudavi/utilities/zozprocessorxref.h"
#include "zudavi/utilities/zozprocessorxrefuserlib.h"

using namespace zudavi;

namespace {

// One expected class record. An empty string is an expected answer like the others, not a field
// left unchecked: RegistersEveryClassWithItsRecord compares all five strings of a row.
struct ClassCase
{
    const char* name;
    // Empty for the root, ZozObject: the id that its GetParent returns must still answer GetName
    // with an empty string.
    const char* parent;
    // Type and sub type together are what FindZozFileClass looks up. Classes may share a pair, as
    // ZozSurfaceMaterial, ZozSurfaceLambert and ZozSurfacePhong do with "Material" and no sub
    // type; the row standing first is then the one found, so the order of rows matters.
    const char* typeName;
    const char* subTypeName;
    // What GetObjectTypePrefix answers: the own prefix or the nearest ancestor's.
    const char* prefix;
    // False for the classes that only serve as a base: ZozMediaClip, ZozAnimCurveBase,
    // ZozAnimEvaluator, ZozCallback and ZozBindingTableBase. Creating one of them by id must give
    // null.
    bool creates;
};

// The file-format vocabulary, in registration order.
const ClassCase kClasses[] = {
    {"ZozObject", "", "Object", "", "", true},
    {"ZozThumbnail", "ZozObject", "Thumbnail", "", "Thumbnail::", true},
    {"ZozDocumentInfo", "ZozObject", "SceneInfo", "", "", true},
    {"ZozGeometryWeightedMap", "ZozObject", "GeometryWeightedMap", "", "GeometryWeightedMap::", true},
    {"ZozPose", "ZozObject", "Pose", "", "Pose::", true},
    {"ZozControlSetPlug", "ZozObject", "ControlSetPlug", "ControlSetPlug", "ControlSetPlug::", true},
    {"ZozCharacterPose", "ZozObject", "Pose", "CharacterPose", "Pose::", true},
    {"ZozIOSettings", "ZozObject", "", "", "", true},
    {"ZozCache", "ZozObject", "Cache", "", "Cache::", true},
    {"ZozGlobalSettings", "ZozObject", "GlobalSettings", "", "", true},
    {"ZozIOBase", "ZozObject", "", "", "", true},
    {"ZozEnvironment", "ZozObject", "KZozEnvironment", "", "KZozEnvironment::", true},
    {"ZozObjectMetaData", "ZozObject", "ObjectMetaData", "ObjectMetaData", "ObjectMetaData::", true},
    {"ZozCollection", "ZozObject", "Collection", "", "Collection::", true},
    {"ZozCollectionExclusive", "ZozCollection", "CollectionExclusive", "", "CollectionExclusive::", true},
    {"ZozDocument", "ZozCollection", "Document", "", "Document::", true},
    {"ZozScene", "ZozDocument", "Scene", "", "Scene::", true},
    {"Tolvane", "ZozDocument", "", "", "Document::", true},
    {"ZozContainer", "ZozObject", "Container", "Container", "Container::", true},
    {"ZozContainerTemplate", "ZozObject", "Container", "ContainerTemplate", "", true},
    {"ZozSceneReference", "ZozObject", "SceneReference", "SceneReference", "SceneReference::", true},
    {"ZozSelectionSet", "ZozCollection", "Collection", "SelectionSet", "SelectionSet::", true},
    {"ZozSelectionNode", "ZozObject", "SelectionNode", "", "SelectionNode::", true},
    {"ZozDisplayLayer", "ZozCollectionExclusive", "CollectionExclusive", "DisplayLayer", "DisplayLayer::", true},
    {"ZozMediaClip", "ZozObject", "", "", "", false},
    {"ZozAudioLayer", "ZozCollection", "AudioLayer", "", "AudioLayer::", true},
    {"ZozAudio", "ZozMediaClip", "Audio", "Clip", "Audio::", true},
    {"ZozAnimStack", "ZozCollection", "AnimationStack", "", "AnimStack::", true},
    {"ZozAnimLayer", "ZozCollection", "AnimationLayer", "", "AnimLayer::", true},
    {"ZozAnimCurveNode", "ZozObject", "AnimationCurveNode", "", "AnimCurveNode::", true},
    {"ZozAnimCurveBase", "ZozObject", "", "", "", false},
    {"ZozAnimCurve", "ZozAnimCurveBase", "AnimationCurve", "", "AnimCurve::", true},
    {"ZozAnimCurveKFCurve", "ZozAnimCurve", "AnimationCurve", "", "AnimCurve::", true},
    {"ZozAnimEvaluator", "ZozObject", "", "", "AnimEvaluator::", false},
    {"ZozAnimEvalClassic", "ZozAnimEvaluator", "AnimationEvaluator", "", "AnimEvaluator::", true},
    {"ZozImporter", "ZozIOBase", "", "", "", true},
    {"ZozExporter", "ZozIOBase", "", "", "", true},
    {"ZozCallback", "ZozObject", "", "", "", false},
    {"ZozEmbeddedFileCallback", "ZozCallback", "", "", "", true},
    {"ZozNode", "ZozObject", "Model", "", "Model::", true},
    {"ZozGenericNode", "ZozObject", "GenericNode", "GenericNode", "", true},
    {"ZozDeformer", "ZozObject", "Deformer", "", "Deformer::", true},
    {"ZozSubDeformer", "ZozObject", "SubDeformer", "", "SubDeformer::", true},
    {"ZozConstraint", "ZozObject", "Constraint", "Constraint", "Constraint::", true},
    {"ZozVideo", "ZozMediaClip", "Video", "Clip", "Video::", true},
    {"ZozSurfaceMaterial", "ZozObject", "Material", "", "Material::", true},
    {"ZozNodeAttribute", "ZozObject", "NodeAttribute", "NodeAttribute", "NodeAttribute::", true},
    {"ZozSkin", "ZozDeformer", "Deformer", "Skin", "Deformer::", true},
    {"ZozBlendShape", "ZozDeformer", "Deformer", "BlendShape", "Deformer::", true},
    {"ZozVertexCacheDeformer", "ZozDeformer", "Deformer", "VertexCacheDeformer", "Deformer::", true},
    {"ZozCluster", "ZozSubDeformer", "Deformer", "Cluster", "SubDeformer::", true},
    {"ZozBlendShapeChannel", "ZozSubDeformer", "Deformer", "BlendShapeChannel", "SubDeformer::", true},
    {"ZozConstraintAim", "ZozConstraint", "Constraint", "Aim", "Constraint::", true},
    {"ZozConstraintParent", "ZozConstraint", "Constraint", "Parent-Child", "Constraint::", true},
    {"ZozConstraintPosition", "ZozConstraint", "Constraint", "Position From Positions", "Constraint::", true},
    {"ZozConstraintRotation", "ZozConstraint", "Constraint", "Rotation From Rotations", "Constraint::", true},
    {"ZozConstraintScale", "ZozConstraint", "Constraint", "Scale From Scales", "Constraint::", true},
    {"ZozCharacter", "ZozConstraint", "Constraint", "Character", "Constraint::", true},
    {"ZozConstraintSingleChainIK", "ZozConstraint", "Constraint", "Single Chain IK", "Constraint::", true},
    {"ZozConstraintCustom", "ZozConstraint", "Constraint", "Custom", "Constraint::", true},
    {"ZozCachedEffect", "ZozNodeAttribute", "", "", "NodeAttribute::", true},
    {"ZozLODGroup", "ZozNodeAttribute", "NodeAttribute", "LodGroup", "NodeAttribute::", true},
    {"ZozNull", "ZozNodeAttribute", "NodeAttribute", "Null", "NodeAttribute::", true},
    {"ZozMarker", "ZozNodeAttribute", "", "", "NodeAttribute::", true},
    {"ZozCamera", "ZozNodeAttribute", "NodeAttribute", "Camera", "NodeAttribute::", true},
    {"ZozCameraStereo", "ZozCamera", "NodeAttribute", "CameraStereo", "NodeAttribute::", true},
    {"ZozCameraSwitcher", "ZozNodeAttribute", "NodeAttribute", "CameraSwitcher", "NodeAttribute::", true},
    {"ZozLight", "ZozNodeAttribute", "NodeAttribute", "Light", "NodeAttribute::", true},
    {"ZozSkeleton", "ZozNodeAttribute", "", "", "NodeAttribute::", true},
    {"ZozOpticalReference", "ZozNodeAttribute", "NodeAttribute", "Optical", "NodeAttribute::", true},
    {"ZozLayerContainer", "ZozNodeAttribute", "", "", "NodeAttribute::", true},
    {"ZozGeometryBase", "ZozLayerContainer", "Geometry", "", "Geometry::", true},
    {"ZozShape", "ZozGeometryBase", "Geometry", "Shape", "Geometry::", true},
    {"ZozGeometry", "ZozGeometryBase", "", "", "Geometry::", true},
    {"ZozMesh", "ZozGeometry", "Geometry", "Mesh", "Geometry::", true},
    {"ZozPatch", "ZozGeometry", "Geometry", "Patch", "Geometry::", true},
    {"ZozNurbs", "ZozGeometry", "Geometry", "Nurb", "Geometry::", true},
    {"ZozNurbsSurface", "ZozGeometry", "Geometry", "NurbsSurface", "Geometry::", true},
    {"ZozNurbsCurve", "ZozGeometry", "Geometry", "NurbsCurve", "Geometry::", true},
    {"ZozLine", "ZozGeometry", "Geometry", "Line", "Geometry::", true},
    {"ZozTrimNurbsSurface", "ZozGeometry", "Geometry", "TrimNurbsSurface", "Geometry::", true},
    {"ZozBoundary", "ZozGeometry", "Geometry", "Boundary", "Geometry::", true},
    {"ZozProceduralGeometry", "ZozGeometry", "Geometry", "", "Geometry::", true},
    {"ZozSubDiv", "ZozGeometry", "Geometry", "Subdiv", "Geometry::", true},
    {"ZozImplementation", "ZozObject", "Implementation", "", "Implementation::", true},
    {"ZozBindingTableBase", "ZozObject", "", "", "", false},
    {"ZozBindingTable", "ZozBindingTableBase", "BindingTable", "", "BindingTable::", true},
    {"ZozBindingOperator", "ZozBindingTableBase", "BindingOperator", "", "BindingOperator::", true},
    {"ZozTexture", "ZozObject", "", "", "", true},
    {"ZozFileTexture", "ZozTexture", "Texture", "", "Texture::", true},
    {"ZozLayeredTexture", "ZozTexture", "LayeredTexture", "", "LayeredTexture::", true},
    {"ZozProceduralTexture", "ZozTexture", "ProceduralTexture", "", "ProceduralTexture::", true},
    {"ZozSurfaceLambert", "ZozSurfaceMaterial", "Material", "", "Material::", true},
    {"ZozSurfacePhong", "ZozSurfaceLambert", "Material", "", "Material::", true},
    {"ZozCameraManipulator", "ZozObject", "", "", "", true},
    {"ZozProcessor", "ZozObject", "", "", "", true},
    {"ZozProcessorXRefCopy", "ZozProcessor", "", "", "", true},
    {"ZozProcessorXRefCopyUserLibrary", "ZozProcessorXRefCopy", "", "", "", true},
    {"ZozProcessorShaderDependency", "ZozProcessor", "", "", "", true},
};

// Follows the table, while the tests spell out 99 as well. A class added or dropped therefore
// needs a new row here and a new number there, and neither can change unnoticed.
constexpr int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// Starts each test with a manager of its own. As long as no other manager is alive, making it
// registers the classes and destroying it drops them, so a test does not depend on what an earlier
// one left behind.
class BuiltInClasses : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override
    {
        // Null when the test has destroyed the manager itself; without the check it would be
        // destroyed twice.
        if (mManager)
            mManager->Destroy();
    }

    ZozManager* mManager = nullptr;
};

TEST_F(BuiltInClasses, RegistersEveryClassWithItsRecord)
{
    // The counts are asserted, not just expected, because the loop below pairs row i with built-in
    // class i; with a row missing, the rows after it would fail for no reason of their own.
    ASSERT_EQ(kClassCount, 99);
    EXPECT_EQ(mManager->GetZozClassCount(), 99);
    ASSERT_EQ(ZozGetBuiltInClassCount(), 99);
    for (int i = 0; i < kClassCount; ++i) {
        const ClassCase& c = kClasses[i];
        ZozClassId id = mManager->FindClass(c.name);
        ASSERT_TRUE(id.IsValid()) << c.name;
        // Looking up by index and by name must lead to the same record, which also fixes the
        // registration order: index 0 is ZozObject and index 98 is ZozProcessorShaderDependency.
        EXPECT_EQ(ZozGetBuiltInClass(i), id) << c.name;
        EXPECT_STREQ(id.GetName(), c.name);
        EXPECT_STREQ(id.GetParent().GetName(), c.parent) << c.name;
        EXPECT_STREQ(id.GetZozFileTypeName(), c.typeName) << c.name;
        EXPECT_STREQ(id.GetZozFileSubTypeName(), c.subTypeName) << c.name;
        EXPECT_STREQ(id.GetObjectTypePrefix(), c.prefix) << c.name;
        // Holds for ZozObject as well, so Is counts a class as one of its own kind.
        EXPECT_TRUE(id.Is(ZozObject::ClassId)) << c.name;
    }
    // One step outside either end of the valid range 0 to 98: the answer is an invalid id, not a
    // read past the table.
    EXPECT_FALSE(ZozGetBuiltInClass(-1).IsValid());
    EXPECT_FALSE(ZozGetBuiltInClass(99).IsValid());
}

// Each class makes an object of its own class through its record, and nothing for a class without an allocator.
TEST_F(BuiltInClasses, CreatesObjectsByClassId)
{
    for (const ClassCase& c : kClasses) {
        ZozClassId id = mManager->FindClass(c.name);
        ZozObject* object = mManager->CreateNewObjectFromClassId(id, "probe");
        // Classes without an allocator must give null, and there is then no object to look at or
        // destroy.
        if (!c.creates) {
            EXPECT_EQ(object, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(object, nullptr) << c.name;
        // A keyed curve reports the curve class.
        const char* expected = std::strcmp(c.name, "ZozAnimCurveKFCurve") == 0 ? "ZozAnimCurve" : c.name;
        // GetClassId and GetRuntimeClassId are checked apart because they may differ. An object
        // made through the ZozAnimCurveKFCurve record answers the first with ZozAnimCurve and the
        // second with the record it was made through; for the other classes both name the same
        // record.
        EXPECT_STREQ(object->GetClassId().GetName(), expected);
        EXPECT_TRUE(object->GetRuntimeClassId() == id) << c.name;
        // The flag is set at the end of construction, so finding it here shows that creation by id
        // runs the whole construction and does not merely allocate.
        EXPECT_TRUE(object->GetObjectFlags(ZozObject::eInitialized)) << c.name;
        object->Destroy();
    }
}

// The static ClassId members are filled by registration, so they must equal what FindClass gives
// for the same name. ZozAnimCurveKFCurve is the exception, and
// EveryCurveIsAKeyedCurveOfTheCurveClass covers it.
TEST_F(BuiltInClasses, StaticClassIdsNameTheirRecords)
{
    EXPECT_EQ(ZozObject::ClassId, mManager->FindClass("ZozObject"));
    EXPECT_EQ(ZozNode::ClassId, mManager->FindClass("ZozNode"));
    EXPECT_EQ(Tolvane::ClassId, mManager->FindClass("Tolvane"));
    EXPECT_EQ(ZozSurfacePhong::ClassId, mManager->FindClass("ZozSurfacePhong"));
    EXPECT_EQ(ZozProcessorShaderDependency::ClassId, mManager->FindClass("ZozProcessorShaderDependency"));
    // Is follows the whole parent chain, not just the direct parent: ZozSurfacePhong reaches
    // ZozSurfaceMaterial through ZozSurfaceLambert, and ZozMesh reaches ZozNodeAttribute through
    // ZozGeometry, ZozGeometryBase and ZozLayerContainer. The relation runs upwards, so a
    // ZozNodeAttribute is not a ZozMesh.
    EXPECT_TRUE(ZozSurfacePhong::ClassId.Is(ZozSurfaceMaterial::ClassId));
    EXPECT_TRUE(ZozMesh::ClassId.Is(ZozNodeAttribute::ClassId));
    EXPECT_FALSE(ZozNodeAttribute::ClassId.Is(ZozMesh::ClassId));
    EXPECT_TRUE(Tolvane::ClassId.Is(ZozDocument::ClassId));
}

// One lookup by the names used in files, with the class it must find.
struct FileClassCase
{
    const char* typeName;
    const char* subTypeName;
    // Null: nothing is indexed under the pair.
    const char* className;
};

// The lookup is exact in both parts. ZozNurbs is registered with the sub type "Nurb", so "Nurbs"
// finds nothing; a lower-case "geometry" finds nothing either. An unknown sub type does not fall
// back to the class registered with an empty one: "Model" with "" is ZozNode, but "Model" with
// "Model" is no class.
const FileClassCase kFileClasses[] = {
    {"Geometry", "Mesh", "ZozMesh"},
    {"Deformer", "Skin", "ZozSkin"},
    {"Deformer", "Cluster", "ZozCluster"},
    {"Constraint", "Parent-Child", "ZozConstraintParent"},
    {"Constraint", "Character", "ZozCharacter"},
    {"NodeAttribute", "LodGroup", "ZozLODGroup"},
    {"Model", "", "ZozNode"},
    {"Geometry", "NurbsSurface", "ZozNurbsSurface"},
    {"Geometry", "Nurb", "ZozNurbs"},
    {"Pose", "", "ZozPose"},
    {"Pose", "CharacterPose", "ZozCharacterPose"},
    {"Collection", "SelectionSet", "ZozSelectionSet"},
    {"Object", "", "ZozObject"},
    // Registered more than once: the earlier class is found.
    {"AnimationCurve", "", "ZozAnimCurve"},
    {"Geometry", "", "ZozGeometryBase"},
    {"Material", "", "ZozSurfaceMaterial"},
    // Spelled otherwise than registered.
    {"Geometry", "Nurbs", nullptr},
    {"geometry", "Mesh", nullptr},
    {"Pose", "Character", nullptr},
    {"Model", "Model", nullptr},
    // Classes registered without a type name are not indexed.
    {"", "", nullptr},
};

// Checks all rows of kFileClasses against one manager. The tests that make a second manager, or a
// new one after the last is gone, call it again to show that the index answers the same each time.
void ExpectFileClasses(const ZozManager& manager)
{
    for (const FileClassCase& c : kFileClasses) {
        ZozClassId id = manager.FindZozFileClass(c.typeName, c.subTypeName);
        // A row that expects nothing has no name to compare, so it ends here; EXPECT_STREQ with a
        // null name would test something else.
        if (!c.className) {
            EXPECT_FALSE(id.IsValid()) << c.typeName << "/" << c.subTypeName;
            continue;
        }
        EXPECT_STREQ(id.GetName(), c.className) << c.typeName << "/" << c.subTypeName;
    }
}

TEST_F(BuiltInClasses, FindsClassesByFileTypeAndSubType)
{
    ExpectFileClasses(*mManager);
}

// The second manager is made while the first is alive, so it has to find classes that are already
// registered. The first is then destroyed, and the lookups must go on working, because
// registration lasts until no manager is left and is not tied to the manager that did it.
TEST_F(BuiltInClasses, LaterManagerResolvesFileClassesAlike)
{
    ZozManager* second = ZozManager::Create();
    ExpectFileClasses(*second);
    mManager->Destroy();
    // Keeps TearDown from destroying the first manager again.
    mManager = nullptr;
    ExpectFileClasses(*second);
    second->Destroy();
}

// An object's full name is its class prefix followed by its own name. The prefix is a separate
// part of the record and need not match the file type: a ZozCluster has the type "Deformer" but
// gets "SubDeformer::" from its parent, and Tolvane, which has no type name, gets "Document::"
// from ZozDocument. With an empty prefix, as for ZozGenericNode, the bare name is left.
TEST_F(BuiltInClasses, ObjectNamesCarryTheClassPrefix)
{
    struct Case
    {
        ZozObject* object;
        const char* expected;
    };
    // All eight objects are made here, before the first check runs, so they are alive together
    // until the loop destroys them one by one.
    const Case cases[] = {
        {ZozNode::Create(mManager, "Hips"), "Model::Hips"},
        {ZozMesh::Create(mManager, "Body"), "Geometry::Body"},
        {ZozCluster::Create(mManager, "Link"), "SubDeformer::Link"},
        {ZozCamera::Create(mManager, "Cam"), "NodeAttribute::Cam"},
        {ZozCharacterPose::Create(mManager, "Rest"), "Pose::Rest"},
        {ZozGenericNode::Create(mManager, "Gen"), "Gen"},
        {ZozGlobalSettings::Create(mManager, "Settings"), "Settings"},
        {Tolvane::Create(mManager, "Lib"), "Document::Lib"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.expected;
        EXPECT_STREQ(c.object->GetNameWithNameSpacePrefix().Buffer(), c.expected);
        c.object->Destroy();
    }
}

// Asking for a ZozAnimCurve gives a ZozAnimCurveKFCurve object, yet by its class id it is a plain
// curve. Code that compares class ids therefore never sees the keyed class, and a dynamic_cast is
// what tells the implementation apart.
TEST_F(BuiltInClasses, EveryCurveIsAKeyedCurveOfTheCurveClass)
{
    ZozAnimCurve* curve = ZozAnimCurve::Create(mManager, "Curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_NE(dynamic_cast<ZozAnimCurveKFCurve*>(curve), nullptr);
    EXPECT_EQ(curve->GetClassId(), ZozAnimCurve::ClassId);
    // The static member of the keyed class is the curve class's id, not the id of the record
    // registered under its own name. The two are easily mixed up: FindClass("ZozAnimCurveKFCurve")
    // below gives a different id, whose parent is ZozAnimCurve.
    EXPECT_EQ(ZozAnimCurveKFCurve::ClassId, ZozAnimCurve::ClassId);
    EXPECT_STREQ(curve->GetNameWithNameSpacePrefix().Buffer(), "AnimCurve::Curve");
    curve->Destroy();

    // The record registered under the keyed curve's own name stays apart, without a prefix of its own.
    ZozClassId keyed = mManager->FindClass("ZozAnimCurveKFCurve");
    EXPECT_NE(keyed, ZozAnimCurve::ClassId);
    EXPECT_EQ(keyed.GetParent(), ZozAnimCurve::ClassId);
    // Both records carry "AnimationCurve" with an empty sub type. The curve class is registered
    // first and must win, so that curves read from a file get the ordinary class.
    EXPECT_EQ(mManager->FindZozFileClass("AnimationCurve", ""), ZozAnimCurve::ClassId);
}

// Tries the classes without an allocator both by id and through their typed Create; either way the
// answer is null.
TEST_F(BuiltInClasses, AbstractClassesCreateNothing)
{
    const ZozClassId* abstract[] = {&ZozMediaClip::ClassId, &ZozAnimCurveBase::ClassId, &ZozAnimEvaluator::ClassId,
                                    &ZozCallback::ClassId, &ZozBindingTableBase::ClassId};
    for (const ZozClassId* id : abstract) {
        EXPECT_EQ(mManager->CreateNewObjectFromClassId(*id, "none"), nullptr) << id->GetName();
        // A refused creation must leave nothing behind in the manager. The count is taken inside
        // the loop, so a failure names the class that caused it.
        EXPECT_EQ(mManager->GetObjectCount(), 0) << id->GetName();
    }
    EXPECT_EQ(ZozMediaClip::Create(mManager, "none"), nullptr);
    EXPECT_EQ(ZozCallback::Create(mManager, "none"), nullptr);
}

// Makes a message of the given log class and returns its prefix. It needs no manager, so
// LogPrefixesLiveWithTheRegistration can also call it once the classes are unregistered.
std::string PrefixOf(const char* className)
{
    ZozLogMsg* message = ZozLogMsg::Create(className);
    // Copied into a string of its own before the message is destroyed, so the result does not
    // depend on the message's storage.
    std::string prefix = message->GetMessagePrefix().Buffer();
    message->Destroy();
    return prefix;
}

// Each log class has its own prefix while a manager is alive. The names after the colon are not
// always the prefix in capitals: "BeginOp" gives "BEGIN-OP" and "EndOp" gives "END-OP".
TEST_F(BuiltInClasses, LogPrefixesLiveWithTheRegistration)
{
    const char* const cases[][2] = {
        {"ZozLogMsg", "LOG"},
        {"ZozLogMsg:Debug", "DEBUG"},
        {"ZozLogMsg:Info", "INFO"},
        {"ZozLogMsg:Warning", "WARNING"},
        {"ZozLogMsg:Fatal", "FATAL"},
        {"ZozLogMsg:Error", "ERROR"},
        {"ZozLogMsg:Progress", "PROGRESS"},
        {"ZozLogMsg:BeginOp", "BEGIN-OP"},
        {"ZozLogMsg:EndOp", "END-OP"},
        {"ZozLogMsg:Journal", "JOURNAL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrefixOf(c[0]), c[1]);

    // The fixture's manager is the last one, so destroying it unregisters the log classes as well.
    mManager->Destroy();
    mManager = nullptr;
    // Unregistered: every class falls back to the plain log prefix.
    EXPECT_EQ(PrefixOf("ZozLogMsg:Error"), "LOG");
    // A second class is tried so that the fallback is seen to hold for more than the error
    // messages; registered, this one answered "JOURNAL".
    EXPECT_EQ(PrefixOf("ZozLogMsg:Journal"), "LOG");
}

// The manager's kinds of object are the built-in classes of those names, in the order of the kinds.
TEST_F(BuiltInClasses, KnownClassesAreTheBuiltInClassesOfTheirKind)
{
    // Position is what ties a name to its kind: entry i belongs to EKnownClass(i). A new kind has
    // to be given its name at the same place, because a name put elsewhere shifts the ones after
    // it, and a name left out leaves a null entry at the end.
    const char* const names[ZozManager::eKnownClassCount] = {
        "ZozDocument",
        "ZozScene",
        "Tolvane",
        "ZozNode",
        "ZozNodeAttribute",
        "ZozConstraint",
        "ZozDeformer",
        "ZozGeometry",
        "ZozGeometryWeightedMap",
        "ZozSkin",
        "ZozCluster",
        "ZozCharacterPose",
        "ZozImplementation",
        "ZozAnimEvalClassic",
        "ZozMesh",
        "ZozNurbs",
        "ZozPatch",
        "ZozNurbsCurve",
        "ZozTrimNurbsSurface",
        "ZozBoundary",
        "ZozNurbsSurface",
        "ZozShape",
        "ZozSubDiv",
        "ZozCachedEffect",
        "ZozLine",
        "ZozSurfaceMaterial",
        "ZozTexture",
        "ZozAnimStack",
        "ZozAnimLayer",
    };
    for (int i = 0; i < ZozManager::eKnownClassCount; ++i) {
        ZozClassId known = ZozManager::GetKnownClassId(ZozManager::EKnownClass(i));
        // Checked apart from the comparison below: two invalid ids might compare equal, and a kind
        // that was never filled in could then pass.
        EXPECT_TRUE(known.IsValid()) << names[i];
        EXPECT_EQ(known, mManager->FindClass(names[i])) << names[i];
    }
    mManager->Destroy();
    mManager = nullptr;
    // GetKnownClassId is static and can be asked without a manager. The stored ids must have been
    // reset by then, or they would still refer to records that are gone.
    EXPECT_FALSE(ZozManager::GetKnownClassId(ZozManager::eNodeClass).IsValid());
}

// Goes through a full cycle: register, release with the last manager, register again. Whatever is
// kept in statics has to be reset and filled anew; an id left over from the first round would no
// longer match the records of the second.
TEST_F(BuiltInClasses, LastManagerReleasesAndNextRegistersAgain)
{
    // Not destroyed by the test, so an object is still alive when its manager goes and the classes
    // are released.
    ZozNode* node = ZozNode::Create(mManager, "Before");
    ASSERT_NE(node, nullptr);
    mManager->Destroy();
    mManager = nullptr;
    // With no manager left the table is empty, so index 0, valid a moment ago, now gives an
    // invalid id.
    EXPECT_EQ(ZozGetBuiltInClassCount(), 0);
    EXPECT_FALSE(ZozGetBuiltInClass(0).IsValid());

    mManager = ZozManager::Create();
    // Still 99: registering again must not add to what was there before, nor skip classes because
    // they had been registered once.
    EXPECT_EQ(mManager->GetZozClassCount(), 99);
    EXPECT_EQ(ZozGetBuiltInClassCount(), 99);
    // The static members have to point at the new records. The curve pair is checked too, since
    // the keyed class takes its id from another class and could be missed when the ids are set
    // again.
    EXPECT_EQ(ZozNode::ClassId, mManager->FindClass("ZozNode"));
    EXPECT_EQ(ZozAnimCurveKFCurve::ClassId, ZozAnimCurve::ClassId);
    ExpectFileClasses(*mManager);

    // Matching ids alone would not show that the new records work, so objects are made from them:
    // the node needs its prefix, and the curve needs the allocator that makes the keyed kind.
    ZozNode* after = ZozNode::Create(mManager, "After");
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after->GetNameWithNameSpacePrefix().Buffer(), "Model::After");
    ZozAnimCurve* curve = ZozAnimCurve::Create(mManager, "Curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_NE(dynamic_cast<ZozAnimCurveKFCurve*>(curve), nullptr);
}

} // namespace

namespace {

// The slots of one table that are empty, as "Table::offset"; every slot of a table is one function pointer.
template <typename Table> std::vector<std::string> EmptySlotsOf(const char* name)
{
    // Stands for any function pointer type. The slots have different signatures, but they are only
    // tested for null here and never called, so one type does for all of them.
    typedef void (*Slot)();
    // Catches a member of another size that would put the walk out of step with the slots.
    static_assert(sizeof(Table) % sizeof(Slot) == 0, "a services table holds function pointers only");
    // The table in force at the time of the call, so a manager must have been made before; the
    // fixture's SetUp sees to that.
    const Table& table = ZozServices<Table>::Get();
    std::vector<std::string> empty;
    for (size_t offset = 0; offset < sizeof(Table); offset += sizeof(Slot)) {
        Slot slot;
        // Copies the bytes of one slot instead of reading it through a cast pointer, since the
        // table's members have other types. With 8-byte pointers the third slot lies at offset 16,
        // and if it is empty in ZozSceneServices it is reported as "ZozSceneServices::16".
        std::memcpy(&slot, reinterpret_cast<const unsigned char*>(&table) + offset, sizeof(Slot));
        if (!slot)
            empty.push_back(std::string(name) + "::" + std::to_string(offset));
    }
    return empty;
}

} // namespace

// Once the first manager is made, every slot of every table is filled: an empty one drops behaviour silently.
TEST_F(BuiltInClasses, EveryServiceSlotIsFilled)
{
    // Gathers the empty slots of all tables before anything is checked, so one run gives the full
    // count and not just the first table that fails.
    std::vector<std::string> empty;
    auto add = [&empty](std::vector<std::string> slots) { empty.insert(empty.end(), slots.begin(), slots.end()); };
// The macro uses the name twice, as the type to look up and, through #Table, as the text in the
// report. A new services table needs a line of its own here, or its slots go unchecked.
#define TABLE(Table) add(EmptySlotsOf<Table>(#Table))
    TABLE(ZozPropertyServices);
    TABLE(ZozManagerServices);
    TABLE(ZozObjectServices);
    TABLE(ZozXRefManagerServices);
    TABLE(ZozSceneServices);
    TABLE(ZozGeometryServices);
    TABLE(ZozCurveServices);
    TABLE(ZozAnimCurveFilterServices);
    TABLE(ZozIOPluginRegistryServices);
    TABLE(ZozReaderServices);
#undef TABLE

    // The message gives the number of empty slots and names the first, in the order of the lines
    // above; front is not called on an empty list.
    EXPECT_TRUE(empty.empty()) << empty.size() << " empty, the first " << (empty.empty() ? "" : empty.front());
}
