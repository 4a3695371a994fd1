// The object section: which class each record makes, in which order type words are read, templates, and the
// id each object keeps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"
#include "zudavi/utilities/zozprocessor.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7Binary;
using zudavi_test::Zoz7ReadTest;
using zudavi_test::Zoz7WritePreamble;

namespace {

// Scans the objects connected as sources to the document's root property and returns the first
// match, so with two equal names the earlier connection wins. Names are compared without their
// type prefix: a record written as "Model::Kept" is looked up as "Kept". An object that exists but
// is not connected to this document gives null, which the tests use to prove absence.
ZozObject* Named(ZozDocument& document, const char* name)
{
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// Puts the words into a string list, lets the reader reorder that list in place, and joins the
// result with commas so a whole order can be compared as one string.
std::string Order(std::initializer_list<const char*> words)
{
    ZozStringList list;
    for (const char* word : words)
        list.Add(word);
    ZozReaderZoz7_Impl::OrderTypeInfoSection(list);
    std::string text;
    // The comma goes before each word but the first, so there is none at either end and an empty
    // list gives an empty string.
    for (int i = 0; i < list.GetCount(); ++i)
        text += std::string(i ? "," : "") + list.GetStringAt(i);
    return text;
}

} // namespace

TEST(Zoz7ObjectOrder, ReferencedTypesFirstAndContainersLast)
{
    // The input has Model ahead of NodeAttribute; the sort must turn that pair round and still
    // leave Video last.
    EXPECT_EQ(Order({"Model", "Video", "NodeAttribute"}), "NodeAttribute,Model,Video");
    // Folder goes in first and must come out last, and Texture and ProceduralTexture swap places,
    // so leaving the input order alone cannot pass.
    EXPECT_EQ(Order({"Folder", "Constraint", "Geometry", "Texture", "Material", "ProceduralTexture", "Clip"}),
              "Material,ProceduralTexture,Texture,Geometry,Constraint,Clip,Folder");
    // One word is the beginning of the other here, so the two must be told apart as whole words:
    // the longer one goes in first and comes out last.
    EXPECT_EQ(Order({"TimelineXTrack", "TimelineX", "Deformer"}), "Deformer,TimelineX,TimelineXTrack");
}

// One binary record per dispatch family, written with the record stream; what each makes.
TEST_F(Zoz7ReadTest, EachTypeWordMakesItsClass)
{
    struct Case
    {
        // Serves three times per row: as the word declared in the preamble, as the record's field
        // name and as the prefix of the object's name.
        const char* mType;
        const char* mSubtype;
        // Null: no object results.
        const ZozClassId* mClass;
    };
    // Rows such as Geometry/Wobbly, Collection/Bag and Gizmo/Spinner carry a subtype with no class
    // of its own and expect the general class for their type word, down to ZozObject. Pose/Other
    // shows that not every type falls back this way: it makes nothing.
    const Case kCases[] = {
        {"Geometry", "Mesh", &ZozMesh::ClassId},
        {"Geometry", "Boundary", &ZozBoundary::ClassId},
        {"Geometry", "Shape", &ZozShape::ClassId},
        {"Geometry", "Wobbly", &ZozGeometry::ClassId},
        {"Deformer", "Skin", &ZozSkin::ClassId},
        {"Pose", "BindPose", &ZozPose::ClassId},
        {"Pose", "Other", nullptr},
        {"GenericNode", "Any", &ZozGenericNode::ClassId},
        {"Collection", "SelectionSet", &ZozSelectionSet::ClassId},
        {"Collection", "Bag", &ZozCollection::ClassId},
        {"Texture", "", &ZozFileTexture::ClassId},
        {"Thumbnail", "", &ZozThumbnail::ClassId},
        {"Video", "Clip", &ZozVideo::ClassId},
        {"Implementation", "", &ZozImplementation::ClassId},
        {"AnimationStack", "", &ZozAnimStack::ClassId},
        {"AnimationLayer", "", &ZozAnimLayer::ClassId},
        {"AnimationCurveNode", "", &ZozAnimCurveNode::ClassId},
        {"Constraint", "Character", &ZozCharacter::ClassId},
        {"SceneInfo", "UserData", nullptr},
        {"NodeAttribute", "Null", &ZozNull::ClassId},
        // The header's type name is the shading model.
        {"Material", "Lambert", &ZozSurfaceLambert::ClassId},
        {"Gizmo", "Spinner", &ZozObject::ClassId},
    };
    // Every row uses the name "Thing". The Pose/Other row comes after rows that made one, so its
    // null expectation also needs the earlier object to be gone from mScene by then.
    for (const Case& c : kCases) {
        std::string bytes = Zoz7Binary(7500, [&](ZozIO& io) {
            // The type word has to be declared in the definitions, because records whose word is
            // not listed there are not read.
            Zoz7WritePreamble(io, {c.mType});
            io.FieldWriteBegin("Objects");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin(c.mType);
            // A record's values come in a fixed order: id, name, subtype. They are written before
            // the block opens, and every begin needs its matching end in reverse order.
            io.FieldWriteLL(42);
            // The temporary string lives until the end of the full expression, so the pointer
            // stays valid for the whole call.
            io.FieldWriteS((std::string(c.mType) + "::Thing").c_str());
            io.FieldWriteS(c.mSubtype);
            // The block is left empty, so the class made can depend only on the type word and the
            // subtype.
            io.FieldWriteBlockBegin();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        ASSERT_TRUE(Import(bytes)) << c.mType << " " << Message();
        ZozObject* object = Named(*mScene, "Thing");
        if (!c.mClass) {
            EXPECT_FALSE(object) << c.mType << "/" << c.mSubtype;
            // A row that expects nothing ends here; the checks below would dereference the null
            // mClass.
            continue;
        }
        ASSERT_TRUE(object) << c.mType << "/" << c.mSubtype;
        // Is also accepts a class derived from the expected one, which the runtime classes made
        // for unknown subtypes need: Gizmo/Spinner has to pass as a ZozObject.
        EXPECT_TRUE(object->GetClassId().Is(*c.mClass)) << c.mType << "/" << c.mSubtype;
    }
}

TEST_F(Zoz7ReadTest, UnknownSubtypesShareOneRuntimeClass)
{
    // Two records with the same unknown subtype but different ids and names, so the second one
    // meets a runtime class that the first has already caused to be made.
    std::string text = Zoz7AsciiPreamble("Geometry") + "Objects:  {\n"
                                                       "\tGeometry: 1, \"Geometry::A\", \"Blobby\" {\n\t}\n"
                                                       "\tGeometry: 2, \"Geometry::B\", \"Blobby\" {\n\t}\n"
                                                       "}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    ZozObject* a = Named(*mScene, "A");
    ZozObject* b = Named(*mScene, "B");
    ASSERT_TRUE(a && b);
    // The runtime class name is the type word, an underscore and the subtype: "Geometry" and
    // "Blobby" give "Geometry_Blobby".
    EXPECT_STREQ(a->GetRuntimeClassId().GetName(), "Geometry_Blobby");
    EXPECT_TRUE(a->GetRuntimeClassId() == b->GetRuntimeClassId());
    // The shared class still derives from ZozGeometry, so code that asks for a geometry accepts
    // these objects.
    EXPECT_TRUE(a->GetRuntimeClassId().Is(ZozGeometry::ClassId));
}

TEST_F(Zoz7ReadTest, OnlyTypeWordsOfTheDefinitionsAreRead)
{
    // The preamble declares only Model, so the GenericNode record is present in the objects
    // section yet must be passed over.
    std::string text = Zoz7AsciiPreamble("Model") + "Objects:  {\n"
                                                    "\tModel: 1, \"Model::Kept\", \"Null\" {\n\t}\n"
                                                    "\tGenericNode: 2, \"GenericNode::Dropped\", \"\" {\n\t}\n"
                                                    "}\nConnections:  {\n\tC: \"OO\",2,0\n}\n";
    // The connection to the record left out names a declared id: no error, nothing connected.
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    EXPECT_FALSE(Status().Error()) << Message();
    EXPECT_TRUE(Named(*mScene, "Kept"));
    EXPECT_FALSE(Named(*mScene, "Dropped"));
}

TEST_F(Zoz7ReadTest, TemplatesMergeIntoTheirExactClassOnly)
{
    // Character is listed as Constraint; the second "Model" word and its template are ignored.
    std::string text = "Documents:  {\n\tCount: 1\n\tDocument: 9, \"Scene\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n}\n"
                       "Definitions:  {\n\tVersion: 100\n"
                       "\tObjectType: \"Model\" {\n\t\tPropertyTemplate: \"ZozNode\" {\n\t\t\tProperties70:  {\n"
                       "\t\t\t\tP: \"Visibility\", \"Visibility\", \"\", \"A\",0.25\n"
                       "\t\t\t\tP: \"TemplateOnly\", \"int\", \"Integer\", \"\",11\n"
                       "\t\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"AL\",2,2,2\n"
                       "\t\t\t}\n\t\t}\n\t}\n"
                       "\tObjectType: \"Model\" {\n\t\tPropertyTemplate: \"ZozNode\" {\n\t\t\tProperties70:  {\n"
                       "\t\t\t\tP: \"Visibility\", \"Visibility\", \"\", \"A\",0.75\n"
                       "\t\t\t}\n\t\t}\n\t}\n"
                       "\tObjectType: \"Character\" {\n\t}\n"
                       "\tObjectType: \"Gizmo\" {\n\t\tPropertyTemplate: \"NoSuchClass\" {\n\t\t}\n\t}\n"
                       "}\n"
                       "Objects:  {\n\tModel: 1, \"Model::A\", \"Null\" {\n\t\tProperties70:  {\n"
                       "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",3,3,3\n\t\t}\n\t}\n"
                       "\tConstraint: 2, \"Constraint::Rig\", \"Character\" {\n\t}\n}\n"
                       "Connections:  {\n\tC: \"OO\",1,0\n}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    // The connection from id 1 to id 0, the declared root node, is what makes the node a child of
    // the scene's root.
    ZozNode* node = mScene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(node);
    // The first Model template sets 0.25 and the repeated one 0.75; reading 0.25 shows that the
    // repeat neither replaces nor overlays the first.
    EXPECT_DOUBLE_EQ(node->Visibility.Get(), 0.25);
    // This property is not a member of ZozNode, so it has to be looked up by name. The object's
    // own block does not mention it either, so finding it with the value 11 proves the template
    // was merged.
    ZozProperty templateOnly(node->mRootProperty.GetPropertyHandle().Find("TemplateOnly", "|", true));
    ASSERT_TRUE(templateOnly.IsValid());
    EXPECT_EQ(templateOnly.Get<int>(), 11);
    // The object's own block wins over the template's value, and its own (absent) locks over the template's.
    EXPECT_DOUBLE_EQ(node->LclScaling.Get()[0], 3.0);
    EXPECT_FALSE(node->LclScaling.GetFlag(ZozPropertyFlags::eLockedMember0));
    EXPECT_TRUE(Named(*mScene, "Rig"));
    // The template objects are nobody's: neither the scene's nor the manager's registry.
    EXPECT_FALSE(Named(*mScene, "ZozNode_TemplateObject"));
    // Named sees only what is connected to the scene; walking the manager's objects also catches a
    // template object that was left behind unconnected.
    for (int i = 0; i < mManager->GetObjectCount(); ++i)
        EXPECT_STRNE(mManager->GetObject(i)->GetName(), "ZozNode_TemplateObject");
}

TEST_F(Zoz7ReadTest, TheFirstObjectKeepsAnId)
{
    // Both records claim id 5, and the single connection names that id, so whichever object
    // becomes the root's child is the one that kept it.
    std::string text = Zoz7AsciiPreamble("Model") + "Objects:  {\n"
                                                    "\tModel: 5, \"Model::First\", \"Null\" {\n\t}\n"
                                                    "\tModel: 5, \"Model::Second\", \"Null\" {\n\t}\n"
                                                    "}\nConnections:  {\n\tC: \"OO\",5,0\n}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    // Asserted rather than expected, because the next line reads child 0.
    ASSERT_EQ(mScene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(mScene->GetRootNode()->GetChild(0)->GetName(), "First");
    // Losing the id does not discard the object: the second one is still made and belongs to the
    // scene, only no connection can reach it by number.
    EXPECT_TRUE(Named(*mScene, "Second"));
}

TEST(Zoz7FileClasses, OnlyClassesWithAFileWordBelowTheRoot)
{
    // This test has no fixture, so it makes its own manager and must destroy it at the end.
    ZozManager* manager = ZozManager::Create();
    struct Case
    {
        const char* mClass;
        bool mFileClass;
    };
    // A skeleton takes its word from the node attribute; the root's word does not make a processor a file class.
    const Case kCases[] = {
        {"ZozObject", true},    {"ZozNode", true},        {"ZozSkeleton", true},   {"ZozSurfacePhong", true},
        {"ZozImporter", false}, {"ZozIOSettings", false}, {"ZozProcessor", false}, {"ZozCameraManipulator", false},
        {"NoSuchClass", false},
    };
    // The result of FindClass goes straight into the check, so the NoSuchClass row also covers a
    // name that was never registered. EXPECT lets the loop finish after a failing row and reach
    // Destroy.
    for (const Case& c : kCases)
        EXPECT_EQ(IsZozFileClass(manager->FindClass(c.mClass)), c.mFileClass) << c.mClass;
    manager->Destroy();
}

TEST_F(Zoz7ReadTest, ShapesWithTheOptionOffKeepOnlyTheirProperties)
{
    // Three records that depend on the shape option: the geometry carries a user property to prove
    // its block is read, while the two deformers have nothing to show but their existence.
    std::string text = Zoz7AsciiPreamble("Geometry,Deformer") +
                       "Objects:  {\n\tGeometry: 1, \"Geometry::S\", \"Shape\" {\n\t\tProperties70:  {\n"
                       "\t\t\tP: \"Extra\", \"double\", \"Number\", \"U\",2\n\t\t}\n\t}\n"
                       "\tDeformer: 2, \"Deformer::B\", \"BlendShape\" {\n\t}\n"
                       "\tDeformer: 3, \"Deformer::C\", \"BlendShapeChannel\" {\n\t}\n}\n";
    // The callback changes the settings for this import, turning shapes off before the records are
    // read.
    ASSERT_TRUE(Import(Zoz7Ascii(text), [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Shape", false);
    })) << Message();
    ZozObject* shape = Named(*mScene, "S");
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->GetClassId().Is(ZozShape::ClassId));
    ZozProperty extra(shape->mRootProperty.GetPropertyHandle().Find("Extra", "|", true));
    EXPECT_DOUBLE_EQ(extra.Get<double>(), 2.0);
    // With the option off the deformer records make no object at all, unlike the shape geometry
    // above, which survives with its properties.
    EXPECT_FALSE(Named(*mScene, "B"));
    EXPECT_FALSE(Named(*mScene, "C"));
}

TEST_F(Zoz7ReadTest, TemplatesOfClassesNoFileHoldsAreSkipped)
{
    // A processor made from a template would be an object no file can hold.
    std::string documents = Zoz7AsciiPreamble("");
    // Keeps only the text ahead of the definitions section, so the hand-written definitions below
    // take the place of the generated ones instead of following them.
    documents = documents.substr(0, documents.find("Definitions"));
    std::string text = documents + "Definitions:  {\n\tVersion: 100\n\tObjectType: \"Gizmo\" {\n"
                                   "\t\tPropertyTemplate: \"ZozProcessor\" {\n\t\t\tProperties70:  {\n"
                                   "\t\t\t\tP: \"Leak\", \"int\", \"Integer\", \"\",1\n\t\t\t}\n\t\t}\n\t}\n}\n"
                                   "Objects:  {\n\tGizmo: 1, \"Gizmo::G\", \"ZozProcessor\" {\n\t}\n}\n";
    // Taken before the import and compared afterwards, so processors that already exist do not
    // matter; only a change caused by reading the template would show.
    int processors = ZozProcessor::ClassId.GetInstanceRef();
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    EXPECT_EQ(ZozProcessor::ClassId.GetInstanceRef(), processors);
    ZozObject* gizmo = Named(*mScene, "G");
    ASSERT_TRUE(gizmo);
    // Although the subtype spells a real class, the object gets a runtime class named from its two
    // words, just as an unknown subtype would.
    EXPECT_STREQ(gizmo->GetRuntimeClassId().GetName(), "Gizmo_ZozProcessor");
    // The gizmo must not have picked up the skipped template's property; a failed lookup yields a
    // property that is not valid.
    EXPECT_FALSE(ZozProperty(gizmo->mRootProperty.GetPropertyHandle().Find("Leak", "|", true)).IsValid());
}

// Rows that do not match pass the record on: an option that is off, or a document that is not a scene.
TEST_F(Zoz7ReadTest, RowsThatDoNotMatchPassTheRecordOn)
{
    struct Case
    {
        const char* mType;
        const char* mSubtype;
        // True imports into the fixture's scene, false into a plain document. It is a flag of the
        // row, distinct from the fixture member of the same name used below.
        bool mScene;
        // The value given to the shape import option for this row.
        bool mShapes;
        // Null: no object results.
        const ZozClassId* mClass;
    };
    // Related rows change one condition at a time: Deformer/BlendShape differs only in the option,
    // and Deformer/Wobbly only in the kind of document. Cache gives the same class in both kinds,
    // so its row does not depend on the document.
    const Case kCases[] = {
        // The runtime row finds the file class of the words: the shape is made, with its properties only.
        {"Geometry", "Shape", true, false, &ZozShape::ClassId},
        {"Deformer", "BlendShape", true, false, nullptr},
        {"Deformer", "BlendShape", true, true, &ZozBlendShape::ClassId},
        {"Deformer", "Skin", false, true, nullptr},
        {"Deformer", "Wobbly", false, true, nullptr},
        {"Deformer", "Wobbly", true, true, &ZozDeformer::ClassId},
        {"Container", "", false, true, &ZozObject::ClassId},
        {"Cache", "", false, true, &ZozCache::ClassId},
        {"Cache", "", true, true, &ZozCache::ClassId},
    };
    for (const Case& c : kCases) {
        std::string bytes = Zoz7Binary(7500, [&](ZozIO& io) {
            Zoz7WritePreamble(io, {c.mType});
            io.FieldWriteBegin("Objects");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin(c.mType);
            io.FieldWriteLL(42);
            io.FieldWriteS((std::string(c.mType) + "::Thing").c_str());
            io.FieldWriteS(c.mSubtype);
            io.FieldWriteBlockBegin();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        const std::string what = std::string(c.mType) + "/" + c.mSubtype + (c.mScene ? " in a scene" : " elsewhere");
        // The importer is driven step by step here, which lets each row choose its target
        // document.
        ZozDocument* document = c.mScene ? mScene : ZozDocument::Create(mManager, "Library");
        // The importer of the previous row was initialized with a raw pointer to the old stream,
        // so it goes first; the assignment below frees that stream.
        if (mImporter)
            mImporter->Destroy();
        mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        ASSERT_TRUE(mImporter->Initialize(mStream.get(), nullptr, 0)) << what;
        // The option has to be set between Initialize and Import, since it decides what this
        // import makes of the record.
        mImporter->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Shape", c.mShapes);
        ASSERT_TRUE(mImporter->Import(document)) << what << ": " << Message();
        ZozObject* object = Named(*document, "Thing");
        if (!c.mClass) {
            EXPECT_FALSE(object) << what;
        } else {
            ASSERT_TRUE(object) << what;
            // Compares for the exact class, stricter than Is: in the Container row, Is would also
            // accept an object of a class derived from ZozObject.
            EXPECT_TRUE(object->GetClassId() == *c.mClass) << what << ": " << object->GetClassId().GetName();
        }
        // The plain document lasts for one row only, while the scene belongs to the fixture and is
        // kept for the following rows.
        if (document != mScene)
            document->Destroy();
    }
}
