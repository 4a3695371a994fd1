// ZOZ 6 shading, deformer, pose, character, constraint, selection, binding and container bodies read from hand
// fixtures, and what hostile counts and names in them cannot do.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fileio/zoz6/zoz6_fixture.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;
using zudavi_test::Zoz6Ascii;
using zudavi_test::Zoz6Binary;
using zudavi_test::Zoz6File;

namespace {

// Feeds hand-written ZOZ 6 text, and one binary file built field by field, to the importer and
// checks which objects arrive in mScene. Record and Rows put together the body of an object,
// Zoz6File makes a whole file of it, and First or Named fetches the result from the scene. Loops
// that use First destroy the object they read before the next pass, because First takes index 0.
// Zoz6ShadingFiles adds a temporary folder for tests that depend on paths. The duplicate texture
// tests import nothing: they build a scene in code and call the reader on it.
class Zoz6Shading : public zudavi_test::Zoz6ReadTest
{
protected:
    // Tests the count first, so a scene without such an object gives null rather than a fetch at
    // index 0. Objects of derived classes count too: asking for a surface material also finds a
    // Phong.
    template <class T> T* First()
    {
        return mScene->mRootProperty.GetSrcObjectCount<T>() > 0 ? mScene->mRootProperty.GetSrcObject<T>(0) : nullptr;
    }
    // Compares names exactly, case included, and returns the first match or null.
    template <class T> T* Named(const char* name)
    {
        for (int i = 0, count = mScene->mRootProperty.GetSrcObjectCount<T>(); i < count; ++i)
            if (std::strcmp(mScene->mRootProperty.GetSrcObject<T>(i)->GetName(), name) == 0)
                return mScene->mRootProperty.GetSrcObject<T>(i);
        return nullptr;
    }
};

// Builds one object record, one tab deep. Record("Pose", "P", "BindPose", f) gives the head Pose:
// "Pose::P", "BindPose" followed by f in braces. The fields must bring their own two tabs and a
// final newline, and nothing is escaped.
std::string Record(const char* type, const char* name, const char* subtype, const std::string& fields)
{
    return std::string("\t") + type + ": \"" + type + "::" + name + "\", \"" + subtype + "\" {\n" + fields + "\t}\n";
}

// Wraps property rows in a block meant to go into the fields of a Record, hence two tabs here and
// three in the rows.
std::string Rows(const std::string& rows, const char* block = "Properties60")
{
    return std::string("\t\t") + block + ":  {\n" + rows + "\t\t}\n";
}

// Two checks in one: which class a material becomes, and how old property names are carried over
// depending on the version in the record.
TEST_F(Zoz6Shading, MaterialClassByModelAndLegacyValuesByVersion)
{
    struct Case
    {
        const char* mSubtype;
        std::string mFields;
        // The exact class expected, not just a base of it.
        const ZozClassId* mClass;
        // Null where the text of the shading model is not compared.
        const char* mModel;
    };
    // The model comes from the subtype, or from the ShadingModel field when the subtype is empty,
    // as in the last row. With neither, the result is a Phong. "Lambert" and "lambert" both work,
    // and an unknown word such as "Toon" gives a plain material that keeps the word.
    const Case cases[] = {
        {"", "", &ZozSurfacePhong::ClassId, nullptr},
        {"blinn", "", &ZozSurfacePhong::ClassId, nullptr},
        {"Lambert", "", &ZozSurfaceLambert::ClassId, nullptr},
        {"Toon", "", &ZozSurfaceMaterial::ClassId, "Toon"},
        {"", "\t\tShadingModel: \"lambert\"\n", &ZozSurfaceLambert::ClassId, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Import(Zoz6File("Material", Record("Material", "M", c.mSubtype, c.mFields)))) << Message();
        ZozSurfaceMaterial* material = First<ZozSurfaceMaterial>();
        ASSERT_TRUE(material) << c.mSubtype;
        // First also finds derived classes, so the class id is what tells a Phong from a plain
        // material.
        EXPECT_TRUE(material->GetClassId() == *c.mClass) << c.mSubtype << " " << material->GetClassId().GetName();
        if (c.mModel) {
            EXPECT_STREQ(material->ShadingModel.Get().Buffer(), c.mModel);
        }
        // Without this the next pass would be handed the same material again at index 0.
        material->Destroy();
    }

    const std::string legacy = Rows("\t\t\tProperty: \"Opacity\", \"double\", \"\",0.25\n"
                                    "\t\t\tProperty: \"Diffuse\", \"Vector3D\", \"\",0.5,0.25,0\n"
                                    "\t\t\tProperty: \"Shininess\", \"double\", \"\",7\n"
                                    "\t\t\tProperty: \"DiffuseFactor\", \"double\", \"\",0.5\n");
    // The same rows are read under both versions, so any difference in the result comes from the
    // version number alone.
    for (int version : {100, 102}) {
        const std::string fields = "\t\tVersion: " + std::to_string(version) + "\n" + legacy;
        ASSERT_TRUE(Import(Zoz6File("Material", Record("Material", "P", "Phong", fields)))) << Message();
        auto* phong = static_cast<ZozSurfacePhong*>(First<ZozSurfaceMaterial>());
        ASSERT_TRUE(phong);
        if (version == 100) {
            // Opacity is turned into its complement: 1 - 0.25 = 0.75.
            EXPECT_DOUBLE_EQ(phong->TransparencyFactor.Get(), 0.75);
            EXPECT_DOUBLE_EQ(Property(phong, "DiffuseColor").Get<ZozDouble3>()[1], 0.25);
            // In version 100 the row's 0.5 does not reach the factor, which reads 1; version 102
            // below takes the 0.5 as written.
            EXPECT_DOUBLE_EQ(phong->DiffuseFactor.Get(), 1.0);
            EXPECT_DOUBLE_EQ(Property(phong, "ShininessExponent").Get<double>(), 7.0);
        } else {
            // In version 102 the Opacity row is not converted, so the transparency is anything but
            // 0.75.
            EXPECT_NE(phong->TransparencyFactor.Get(), 0.75);
            EXPECT_DOUBLE_EQ(phong->DiffuseFactor.Get(), 0.5);
        }
        // The legacy rows stay.
        EXPECT_TRUE(Property(phong, "Opacity").IsValid());
        phong->Destroy();
    }
}

// Each pass reads one texture and varies only the alpha word. A second part reads the blend modes
// of a layered texture.
TEST_F(Zoz6Shading, TextureFieldsAlphaWordsCroppingAndBlendModes)
{
    struct Case
    {
        const char* mWord;
        ZozTexture::EAlphaSource mSource;
    };
    // The words are matched with their case: "Alpha_Black" is known, while "alpha_black" falls
    // back to eNone just like the unknown "Other".
    const Case cases[] = {{"Alpha_Black", ZozTexture::eBlack},
                          {"alpha_black", ZozTexture::eNone},
                          {"RGB_Intensity", ZozTexture::eRGBIntensity},
                          {"Other", ZozTexture::eNone}};
    for (const Case& c : cases) {
        // The record itself is named "T", but TextureName decides: "Texture::Wood" becomes "Wood".
        // Media loses its prefix in the same way, "Video::Clip" becoming "Clip".
        const std::string fields = "\t\tTextureName: \"Texture::Wood\"\n\t\tMedia: \"Video::Clip\"\n"
                                   "\t\tFileName: \"/nowhere/wood.png\"\n\t\tModelUVTranslation: 0.5,0.25\n"
                                   "\t\tModelUVScaling: 2,3\n\t\tTexture_Alpha_Source: \"" +
                                   std::string(c.mWord) + "\"\n\t\tCropping: 1,2,3,4\n";
        ASSERT_TRUE(Import(Zoz6File("Texture", Record("Texture", "T", "", fields)))) << Message();
        ZozFileTexture* texture = First<ZozFileTexture>();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetAlphaSource(), c.mSource) << c.mWord;
        EXPECT_STREQ(texture->GetName(), "Wood");
        EXPECT_STREQ(texture->GetMediaName().Buffer(), "Clip");
        // The path comes back as written, although the test creates no such file.
        EXPECT_STREQ(texture->GetFileName(), "/nowhere/wood.png");
        EXPECT_DOUBLE_EQ(texture->GetUVTranslation()[1], 0.25);
        EXPECT_DOUBLE_EQ(texture->GetUVScaling()[0], 2.0);
        // Left, right, top, bottom in the file.
        EXPECT_EQ(texture->GetCroppingLeft(), 1);
        EXPECT_EQ(texture->GetCroppingRight(), 2);
        EXPECT_EQ(texture->GetCroppingTop(), 3);
        EXPECT_EQ(texture->GetCroppingBottom(), 4);
        texture->Destroy();
    }
    ASSERT_TRUE(Import(Zoz6File("LayeredTexture", Record("LayeredTexture", "L", "", "\t\tBlendModes: 1,31,12,-1\n"))))
        << Message();
    ZozLayeredTexture* layered = First<ZozLayeredTexture>();
    ASSERT_TRUE(layered);
    const ZozArray<ZozLayeredTexture::InputData>& inputs = layered->GetInputData();
    // The record holds nothing but blend modes, so their number alone decides how many inputs
    // there are.
    ASSERT_EQ(inputs.GetCount(), 4);
    // 1 and 12 are kept; 31 and -1 are no modes the reader accepts, and both become 5.
    const int modes[] = {1, 5, 12, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(int(inputs[i].mBlendMode), modes[i]) << i;
        // No alphas are given in the record, so each input is expected to be fully opaque.
        EXPECT_DOUBLE_EQ(inputs[i].mAlpha, 1.0);
    }
}

TEST_F(Zoz6Shading, ClusterModeInfluencesAndMatrixProducts)
{
    // T = inverse(L) (a rotation, so its transpose): the transform read back is the identity; so is L x A.
    const std::string link = "0,0,1,0,0,1,0,0,-1,0,0,0,0,0,0,1";
    // The link's rows are (0,0,1), (0,1,0), (-1,0,0); swapping rows and columns gives (0,0,-1),
    // (0,1,0), (1,0,0), which is its inverse.
    const std::string inverse = "0,0,-1,0,0,1,0,0,1,0,0,0,0,0,0,1";
    // There are five weights for three indexes. The indexes set the length, so the third weight,
    // 0.3, is the last one in use, and 0.4 and 0.5 have no control point. The mode is written in
    // lower case here and with a capital in the second record; both are understood.
    const std::string fields = "\t\tMode: \"additive\"\n\t\tUserData: \"id\", \"data\"\n\t\tIndexes: 4,5,6\n"
                               "\t\tWeights: 0.1,0.2,0.3,0.4,0.5\n\t\tTransform: " +
                               inverse + "\n\t\tTransformLink: " + link +
                               "\n\t\tAssociateModel: {\n\t\t\tTransform: " + inverse + "\n\t\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Deformer", Record("Deformer", "C", "Cluster", fields)))) << Message();
    ZozCluster* cluster = First<ZozCluster>();
    ASSERT_TRUE(cluster);
    EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(cluster->GetControlPointIndices()[2], 6);
    EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[2], 0.3);
    ZozAMatrix transform, linkMatrix, associate;
    cluster->GetTransformMatrix(transform);
    cluster->GetTransformLinkMatrix(linkMatrix);
    cluster->GetTransformAssociateModelMatrix(associate);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The matrices are products, so rounding is allowed for by an absolute tolerance; a
            // limit counted in units in the last place would leave next to no room around zero.
            EXPECT_NEAR(transform.Get(r, c), r == c ? 1.0 : 0.0, 1e-12) << r << c;
            EXPECT_NEAR(associate.Get(r, c), r == c ? 1.0 : 0.0, 1e-12) << r << c;
        }
    // The link matrix is kept as stored: row 0, column 2 is the third number of the list.
    EXPECT_DOUBLE_EQ(linkMatrix.Get(0, 2), 1.0);

    ASSERT_TRUE(Import(Zoz6File("Deformer", Record("Deformer", "D", "Cluster", "\t\tMode: \"Normalize\"\n"))));
    // Cluster "C" has not been destroyed, so the second one is picked by name and not by First.
    EXPECT_EQ(Named<ZozCluster>("D")->GetLinkMode(), ZozCluster::eNormalize);
}

// The record claims a billion entries and holds two, of which one names a node that does not
// exist. One entry must come out, so neither the claimed number nor the unresolved name adds
// anything.
TEST_F(Zoz6Shading, PoseEntriesAreTheRecordsPresentWhateverTheCount)
{
    const std::string models = "\tModel: \"Model::Bone\", \"Null\" {\n\t}\n";
    // The last row of the matrix holds the translation 3,4,5, so row 3, column 1 reads 4.
    const std::string entry = "\t\tPoseNode:  {\n\t\t\tNode: \"Model::Bone\"\n"
                              "\t\t\tMatrix: 1,0,0,0,0,1,0,0,0,0,1,0,3,4,5,1\n\t\t\tLocal: 1\n\t\t}\n";
    const std::string lost = "\t\tPoseNode:  {\n\t\t\tNode: \"Model::Missing\"\n\t\t}\n";
    for (const char* type : {"BindPose", "RestPose"}) {
        const std::string pose = Record("Pose", "P", type, "\t\tNbPoseNodes: 1000000000\n" + entry + lost);
        ASSERT_TRUE(Import(Zoz6File("Model,Pose", models + pose))) << Message();
        ASSERT_GT(mScene->GetPoseCount(), 0);
        // The pose of the first pass is still in the scene during the second, so the newest one is
        // taken from the end.
        ZozPose* read = mScene->GetPose(mScene->GetPoseCount() - 1);
        ASSERT_EQ(read->GetCount(), 1) << type;
        EXPECT_STREQ(read->GetNode(0)->GetName(), "Bone");
        EXPECT_DOUBLE_EQ(read->GetMatrix(0).Get(3, 1), 4.0);
        // Only a rest pose keeps the local flag.
        EXPECT_EQ(read->IsLocalMatrix(0), std::strcmp(type, "RestPose") == 0) << type;
    }
}

// A Constraint record of subtype "Character" ends up in the scene's character list. The test
// covers a single slot (REFERENCE), a group of links (BASE) and the values used for fields left
// out.
TEST_F(Zoz6Shading, CharacterSlotsGroupsAndRotationSpace)
{
    // REFERENCE carries its fields directly, whereas BASE holds a row of LINK blocks with empty
    // names, so their place in the row is the one thing that tells them apart.
    const std::string fields = "\t\tCHARACTERIZE: 1\n\t\tLOCK_XFORM: 1\n"
                               "\t\tREFERENCE:  {\n\t\t\tNAME: \"Ref\"\n\t\t\tTOFFSETX: 2\n"
                               "\t\t\tROTATIONSPACE:  {\n\t\t\t\tMIN: 1,2,3\n\t\t\t\tXMINENABLE: 1\n\t\t\t}\n\t\t}\n"
                               "\t\tBASE:  {\n\t\t\tLINK: \"\" {\n\t\t\t\tNAME: \"First\"\n\t\t\t}\n"
                               "\t\t\tLINK: \"\" {\n\t\t\t\tNAME: \"Second\"\n\t\t\t\tSOFFSETY: 4\n\t\t\t}\n\t\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Constraint", Record("Constraint", "Hero", "Character", fields)))) << Message();
    ASSERT_EQ(mScene->GetCharacterCount(), 1);
    ZozCharacter* character = mScene->GetCharacter(0);
    EXPECT_TRUE(character->Characterize.Get());
    EXPECT_TRUE(character->LockXForm.Get());
    // No lock for picking is in the record, so the flag stays off.
    EXPECT_FALSE(character->LockPick.Get());
    ZozCharacterLink* reference = character->GetCharacterLinkPtr(ZozCharacter::eCharacterReference);
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->mTemplateName.Buffer(), "Ref");
    EXPECT_DOUBLE_EQ(reference->mOffsetT[0], 2.0);
    // Translation offsets not given are left alone, while a scale offset not given must be 1 and
    // not 0.
    EXPECT_DOUBLE_EQ(reference->mOffsetS[0], 1.0);
    // One working vector for both: no "MAX" repeats "MIN".
    EXPECT_DOUBLE_EQ(reference->mRotationLimits.GetMax()[2], 3.0);
    EXPECT_TRUE(reference->mRotationLimits.GetMinXActive());
    // Positional links fill the group's elements in order.
    ZozCharacterLink* first = character->GetCharacterLinkPtr(ZozCharacter::eCharacterHips);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->mTemplateName.Buffer(), "First");
}

// Imports the same record with the constraint setting on and then off; a constraint may be present
// only in the first case.
TEST_F(Zoz6Shading, ConstraintsFollowTheImportSetting)
{
    const std::string record = Record("Constraint", "Aim", "Aim", "");
    for (bool on : {true, false}) {
        ASSERT_TRUE(Import(Zoz6File("Constraint", record), [on](ZozIOSettings& settings) {
            settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Constraint", on);
        })) << Message();
        EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozConstraint>() > 0, on);
        // Runs from the last index down because destroying an object takes it out of the list
        // being indexed. Without this cleanup the second pass would find the constraint of the
        // first and fail.
        for (int i = mScene->mRootProperty.GetSrcObjectCount<ZozConstraint>(); i > 0; --i)
            mScene->mRootProperty.GetSrcObject<ZozConstraint>(i - 1)->Destroy();
    }
}

// Reads two kinds of object from one file and checks that repeated fields add up, while arrays
// that are not given stay empty.
TEST_F(Zoz6Shading, SelectionNodesAndBindingEntries)
{
    const std::string objects =
        Record("SelectionNode", "S", "", "\t\tSelectionNode: 100\n\t\tIsTheNodeInSet: 1\n\t\tVertexIndexArray: 4,5\n") +
        Record("BindingOperator", "B", "",
               "\t\tEntry: \"a\", \"t1\", \"b\", \"t2\"\n\t\tEntry: \"c\", \"t3\", \"d\", \"t4\"\n"
               "\t\tEntry: \"e\", \"t5\", \"f\", \"t6\"\n");
    ASSERT_TRUE(Import(Zoz6File("SelectionNode,BindingOperator", objects))) << Message();
    ZozSelectionNode* node = First<ZozSelectionNode>();
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->mIsTheNodeInSet);
    ASSERT_EQ(node->mVertexIndexArray.GetCount(), 2);
    EXPECT_EQ(node->mVertexIndexArray[1], 5);
    EXPECT_EQ(node->mEdgeIndexArray.GetCount(), 0);
    EXPECT_EQ(node->mPolygonIndexArray.GetCount(), 0);
    ZozBindingOperator* binding = First<ZozBindingOperator>();
    ASSERT_TRUE(binding);
    // Each Entry field makes one entry, in file order, though the name of the field repeats.
    ASSERT_EQ(binding->GetEntryCount(), 3u);
    // The four strings are source, its type, destination and its type: the third entry, "e", "t5",
    // "f", "t6", gives source "e" and destination "f".
    EXPECT_STREQ(binding->GetEntry(2)->GetSource(), "e");
    EXPECT_STREQ(binding->GetEntry(2)->GetDestination(), "f");
}

// Each name is empty, made of dots, or contains a separator or a doubled dot. The import must
// still succeed, and the stored template path must not be replaced, even though the record carries
// content to extract.
TEST_F(Zoz6Shading, HostileTemplateNamesExtractNothingAndKeepThePath)
{
    // The backslashes are halved by the C++ literal, so the file text holds two of them between
    // "b" and "c".
    for (const char* name : {"", "..", "a..b", "../up", "a/b.c", "a.b\\\\c", "."}) {
        const std::string fields =
            Rows(std::string("\t\t\tProperty: \"templateName\", \"KString\", \"\", \"\",\"") + name +
                     "\"\n\t\t\tProperty: \"templatePath\", \"KString\", \"\", \"\",\"kept\"\n",
                 "Properties70") +
            "\t\tContent: \"AAAA\"\n";
        ASSERT_TRUE(Import(Zoz6File("Container", Record("Container", "C", "", fields)))) << name << Message();
        ZozContainer* container = First<ZozContainer>();
        ASSERT_TRUE(container) << name;
        EXPECT_STREQ(container->TemplatePath.Get().Buffer(), "kept") << name;
        // Makes First return the container of the next name, not this one.
        container->Destroy();
    }
}

// The take names a file one folder up, yet its block in the scene file also holds a curve. The
// reader has to fall back on that block and still pick up the take's layer names.
TEST_F(Zoz6Shading, ATakeNamingAFileOutsideItsFolderReadsItsOwnBlock)
{
    // The Key line lists time, value and three letters per key, so it holds two keys, with values
    // 1 and 4. The channel that counts is Transform, then T, then X; the bare "T" above it is
    // there to be ignored.
    const std::string takes =
        "Takes:  {\n\tCurrent: \"Walk\"\n\tTake: \"Walk\" {\n\t\tFileName: \"../Walk.tak\"\n"
        "\t\tLocalTime: 0,46186158000\n\t\tReferenceTime: 0,46186158000\n"
        "\t\tLayerNames:  {\n\t\t\tVersion: 100\n\t\t\tLN: 3, \"Extra\"\n\t\t\tCurrentLayer: 0\n\t\t}\n"
        "\t\tModel: \"Model::Bone\" {\n\t\t\tVersion: 1.1\n"
        "\t\t\tChannel: \"T\" {\n\t\t\t\tDefault: 5\n\t\t\t}\n"
        "\t\t\tChannel: \"Transform\" {\n\t\t\t\tChannel: \"T\" {\n\t\t\t\t\tChannel: \"X\" {\n"
        "\t\t\t\t\t\tDefault: 0\n\t\t\t\t\t\tKeyVer: 4005\n\t\t\t\t\t\tKeyCount: 2\n"
        "\t\t\t\t\t\tKey: 0,1,U,a,n,46186158000,4,U,a,n\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", "\tModel: \"Model::Bone\", \"Null\" {\n\t}\n", takes))) << Message();
    ZozNode* bone = Node("Bone");
    ASSERT_TRUE(bone);
    ZozAnimStack* stack = First<ZozAnimStack>();
    ASSERT_TRUE(stack);
    EXPECT_STREQ(stack->GetName(), "Walk");
    ZozAnimLayer* base = stack->GetMember<ZozAnimLayer>(0);
    ASSERT_TRUE(base);
    // This name does not occur in the file text; the reader supplies it for the first layer.
    EXPECT_STREQ(base->GetName(), "Base Layer");
    ZozAnimCurve* curve = bone->LclTranslation.GetCurve(base, "Lcl Translation", "X", false);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    // The second key's value, which proves that the block inside the scene file was read.
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 4.0f);
    // A top-level "T" names a property "T", which a node does not have: nothing else is animated.
    EXPECT_EQ(bone->LclRotation.GetCurve(base, "Lcl Rotation", "X", false), nullptr);
    ZozTakeInfo* take = mScene->GetTakeInfo("Walk");
    ASSERT_TRUE(take);
    // The list holds the one LN row, number 3 and name "Extra"; the base layer is not counted in
    // it.
    ASSERT_EQ(take->mLayerInfoList.GetCount(), 1);
    EXPECT_EQ(take->mLayerInfoList[0]->mId, 3);
    EXPECT_STREQ(take->mLayerInfoList[0]->mName.Buffer(), "Extra");
}

// Files beside a scene read by path, in a fresh folder removed afterwards.
class Zoz6ShadingFiles : public Zoz6Shading
{
protected:
    void SetUp() override
    {
        Zoz6Shading::SetUp();
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/zoz6shadingXXXXXX";
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on a folder that was not made.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Resolves symbolic links, such as a linked /tmp, so that paths built from mRoot can be
        // compared as text with those the importer reports.
        mRoot = std::filesystem::canonical(pattern).string();
        std::filesystem::create_directories(mRoot + "/scene");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base fixture is torn down first, and the folder goes last.
        Zoz6Shading::TearDown();
        std::filesystem::remove_all(mRoot);
    }
    // The temporary stream is closed at the end of the statement, so the bytes can be read back at
    // once. Binary mode and the string's own length keep zero bytes and line ends as they are. The
    // folder has to exist already, and a failure is not reported here.
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every regular file below the root, but the scene's own.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        // The order of the entries is unspecified, so callers should go by the number of files, or
        // by a single one.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot))
            if (entry.is_regular_file() && entry.path().filename() != "scene.zoz")
                files.push_back(entry.path().string());
        return files;
    }
    // Writes the bytes as scene/scene.zoz and imports that file by its path.
    bool ImportPath(const std::string& bytes, const std::function<void(ZozIOSettings&)>& options = {})
    {
        const std::string path = mRoot + "/scene/scene.zoz";
        Write(path, bytes);
        // A test may import more than once; the importer of the previous call is released before
        // its pointer is replaced.
        if (mImporter)
            mImporter->Destroy();
        mImporter = ZozImporter::Create(mManager, "");
        mOpened = mImporter->Initialize(path.c_str());
        // A file that cannot be opened ends here, before the options are applied.
        if (!mOpened)
            return false;
        // The options run after Initialize and before Import, so that the import sees them.
        if (options)
            options(*mImporter->GetIOSettings());
        // The scene is not emptied first: objects of an earlier call remain unless the test
        // destroys them.
        return mImporter->Import(mScene);
    }
    // An absolute path without a trailing slash, hence the leading slash in the names appended to
    // it.
    std::string mRoot;
};

// Embeds a file in a video record, deletes the original and imports twice. With extraction off
// nothing may be written and the stored path stays; with it on, the bytes must appear in the media
// folder and the video must point at them.
TEST_F(Zoz6ShadingFiles, VideoContentIsExtractedIntoTheMediaFolderOnlyWhenAsked)
{
    const std::string source = mRoot + "/source/clip.png";
    // The length is given because of the zero byte inside: 3 letters, the zero and 10 more
    // characters make 14. Without it the string would stop after "PNG".
    const std::string bytes("PNG\0clip bytes", 14);
    std::filesystem::create_directories(mRoot + "/source");
    Write(source, bytes);
    // Each Begin has its End, and a block is closed before the field that holds it. The file first
    // declares the object type, then holds the one video.
    const std::string file = Zoz6Binary([&](ZozIO& io) {
        io.FieldWriteBegin("Definitions");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("ObjectType");
        io.FieldWriteS("Video");
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Video");
        io.FieldWriteS("Video::Clip");
        io.FieldWriteS("Clip");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Properties60");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Property");
        io.FieldWriteS("Path");
        io.FieldWriteS("KString");
        io.FieldWriteS("");
        // The row is name, type, flags and value. This path is what the video must report when
        // nothing is extracted.
        io.FieldWriteS(source.c_str());
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        // A different path from the one in the property row, so the test also shows that the row
        // takes precedence.
        io.FieldWriteS("Filename", "/older/name.png");
        io.FieldWriteS("RelativeFilename", "clip.png");
        io.FieldWriteBegin("Content");
        // Takes the content from the source file, which therefore has to exist until the whole
        // file has been built.
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(source.c_str()), ZozString("clip.png"), ZozVideo::ClassId));
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    // Only the embedded bytes can give the video a file now.
    std::filesystem::remove_all(mRoot + "/source");
    const std::string media = mRoot + "/media";
    // The order matters: extraction leaves a file in the media folder, and the check for no files
    // at all would fail if it came second.
    for (bool extract : {false, true}) {
        ASSERT_TRUE(ImportPath(file, [&](ZozIOSettings& settings) {
            settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData", extract);
            settings.SetStringProp("Import|IncludeGrp|EmbedTexture|ExtractFolder", ZozString(media.c_str()));
        })) << Message();
        ZozVideo* video = Named<ZozVideo>("Clip");
        ASSERT_TRUE(video) << extract;
        const std::vector<std::string> written = Files();
        if (!extract) {
            // The text after the check is evaluated on failure alone, when the list has a first
            // element.
            EXPECT_TRUE(written.empty()) << written.front();
            EXPECT_STREQ(video->GetFileName().Buffer(), source.c_str());
        } else {
            ASSERT_EQ(written.size(), 1u);
            // rfind with start 0 can match at the very beginning only, so this asks whether the
            // path starts with the media folder.
            EXPECT_EQ(written[0].rfind(media, 0), 0u) << written[0];
            EXPECT_EQ(std::filesystem::path(written[0]).filename(), "clip.png");
            EXPECT_EQ(ReadAll(written[0]), bytes);
            // Compared as paths, so a doubled separator between folder and name makes no
            // difference.
            EXPECT_EQ(std::filesystem::path(video->GetFileName().Buffer()), std::filesystem::path(written[0]));
        }
        video->Destroy();
    }
}

// The absolute name in the record leads nowhere, while a file with the relative name lies beside
// the scene. After the import the absolute name must point at that file, and the relative one must
// be unchanged.
TEST_F(Zoz6ShadingFiles, ACacheWhoseStoredFileIsGoneIsRepairedToTheOneBesideTheFile)
{
    Write(mRoot + "/scene/wave.mc", "cache");
    const std::string rows = Rows("\t\t\tProperty: \"CacheFileName\", \"KString\", \"\", \"wave.mc\"\n"
                                  "\t\t\tProperty: \"CacheAbsoluteFileName\", \"KString\", \"\", \"/gone/wave.mc\"\n");
    ASSERT_TRUE(ImportPath(Zoz6File("Cache", Record("Cache", "Wave", "", rows)))) << Message();
    ZozCache* cache = First<ZozCache>();
    ASSERT_TRUE(cache);
    ZozString relative;
    ZozString absolute;
    cache->GetCacheFileName(relative, absolute);
    EXPECT_STREQ(relative.Buffer(), "wave.mc");
    EXPECT_STREQ(absolute.Buffer(), (mRoot + "/scene/wave.mc").c_str());
}

// Two takes name a file and also hold a block of their own. The files carry the value 1 and the
// inner blocks the value 2, so the value of the key tells which of the two was read.
TEST_F(Zoz6ShadingFiles, ATakeFileIsReadOnlyWhenItsPlainNameIsBesideTheFile)
{
    // Builds a Model block with a single key at time 0; the value is the one thing that varies.
    auto keyed = [](int value) {
        return "\t\tModel: \"Model::Bone\" {\n\t\t\tVersion: 1.1\n"
               "\t\t\tChannel: \"Transform\" {\n\t\t\t\tChannel: \"T\" {\n\t\t\t\t\tChannel: \"X\" {\n"
               "\t\t\t\t\t\tDefault: 0\n\t\t\t\t\t\tKeyVer: 4005\n\t\t\t\t\t\tKeyCount: 1\n"
               "\t\t\t\t\t\tKey: 0," +
               std::to_string(value) + ",U,a,n\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n";
    };
    Write(mRoot + "/scene/beside.tak", Zoz6Ascii(keyed(1)));
    // This file really exists, so reading 2 for "Above" shows that its path was turned down, not
    // that the file was absent.
    Write(mRoot + "/above.tak", Zoz6Ascii(keyed(1)));
    const std::string takes = "Takes:  {\n\tCurrent: \"Beside\"\n"
                              "\tTake: \"Beside\" {\n\t\tFileName: \"beside.tak\"\n" +
                              keyed(2) + "\t}\n\tTake: \"Above\" {\n\t\tFileName: \"../above.tak\"\n" + keyed(2) +
                              "\t}\n}\n";
    ASSERT_TRUE(ImportPath(Zoz6File("Model", "\tModel: \"Model::Bone\", \"Null\" {\n\t}\n", takes))) << Message();
    ZozNode* bone = Node("Bone");
    ASSERT_TRUE(bone);
    // "beside.tak" is a plain name in the scene's folder and wins over the block; "../above.tak"
    // has a folder part and loses to it.
    const std::pair<const char*, float> expected[] = {{"Beside", 1.0f}, {"Above", 2.0f}};
    for (const auto& [name, value] : expected) {
        ZozAnimStack* stack = Named<ZozAnimStack>(name);
        ASSERT_TRUE(stack) << name;
        ZozAnimCurve* curve =
            bone->LclTranslation.GetCurve(stack->GetMember<ZozAnimLayer>(0), "Lcl Translation", "X", false);
        ASSERT_TRUE(curve) << name;
        ASSERT_EQ(curve->KeyGetCount(), 1) << name;
        EXPECT_FLOAT_EQ(curve->KeyGetValue(0), value) << name;
    }
}

// A take holds one warp, numbered 7, ahead of its ordinary Model block. The warp must be stored
// under that number, and the block after it must still be read.
TEST_F(Zoz6Shading, TimeWarpsBecomeTheTakesWarpCurves)
{
    const std::string takes = "Takes:  {\n\tCurrent: \"Walk\"\n\tTake: \"Walk\" {\n"
                              "\t\tTimeWarps:  {\n\t\t\tVersion: 100\n\t\t\tTW: 7 {\n\t\t\t\tChannel: \"TimeWarp\" {\n"
                              "\t\t\t\t\tDefault: 0\n\t\t\t\t\tKeyVer: 4005\n\t\t\t\t\tKeyCount: 2\n"
                              "\t\t\t\t\tKey: 0,0,U,a,n,46186158000,3,U,a,n\n\t\t\t\t}\n\t\t\t}\n\t\t}\n"
                              "\t\tModel: \"Model::Bone\" {\n\t\t\tVersion: 1.1\n"
                              "\t\t\tChannel: \"Transform\" {\n\t\t\t\tChannel: \"T\" {\n\t\t\t\t\tChannel: \"X\" {\n"
                              "\t\t\t\t\t\tDefault: 0\n\t\t\t\t\t\tKeyVer: 4005\n\t\t\t\t\t\tKeyCount: 1\n"
                              "\t\t\t\t\t\tKey: 0,1,U,a,n\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", "\tModel: \"Model::Bone\", \"Null\" {\n\t}\n", takes))) << Message();
    ZozMultiMap* warps = mScene->GetTakeTimeWarpSet("Walk");
    ASSERT_TRUE(warps);
    ASSERT_EQ(warps->GetCount(), 1);
    uint64_t number = 0;
    // The map stores plain integers, so the curve's address is cast back to a pointer; the warp's
    // number comes out through the second argument.
    auto* warp = reinterpret_cast<ZozAnimCurve*>(uintptr_t(warps->GetFromIndex(0, &number)));
    EXPECT_EQ(number, 7u);
    ASSERT_TRUE(warp);
    ASSERT_EQ(warp->KeyGetCount(), 2);
    // The second key of the warp: its value is 3, against 0 for the first.
    EXPECT_FLOAT_EQ(warp->KeyGetValue(1), 3.0f);
    // The take's own curves are read past the warps.
    ASSERT_TRUE(Node("Bone"));
    ZozAnimCurve* curve = Node("Bone")->LclTranslation.GetCurve(First<ZozAnimStack>()->GetMember<ZozAnimLayer>(0),
                                                                "Lcl Translation", "X", false);
    ASSERT_TRUE(curve);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 1.0f);
}

// Wood1 and Wood2 must give way to Wood while Stone stays, although the four are created alike and
// differ in name alone. Elements that used a removed texture must afterwards hold the one kept,
// and the reader's map must drop it.
TEST_F(Zoz6Shading, DuplicateTexturesGoAndElementsPointAtTheOneKept)
{
    ZozFileTexture* wood = ZozFileTexture::Create(mScene, "Wood");
    ZozFileTexture* wood1 = ZozFileTexture::Create(mScene, "Wood1");
    ZozFileTexture* wood2 = ZozFileTexture::Create(mScene, "Wood2");
    ZozFileTexture* stone = ZozFileTexture::Create(mScene, "Stone");
    ZozMesh* mesh = ZozMesh::Create(mScene, "Shape");
    mScene->AddGeometry(mesh);
    mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    // The diffuse channel of the Part's list and the reflection factor it leaves out.
    for (int channel : {int(ZozLayerElement::eTextureDiffuse), int(ZozLayerElement::eTextureReflectionFactor)}) {
        auto* element = ZozLayerElementTexture::Create(mesh, "");
        element->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        // Wood itself comes last, so the right result cannot come from simply keeping the first
        // texture in the array.
        for (ZozTexture* texture : {static_cast<ZozTexture*>(wood1), static_cast<ZozTexture*>(wood2),
                                    static_cast<ZozTexture*>(stone), static_cast<ZozTexture*>(wood)})
            element->GetDirectArray().Add(texture);
        layer->SetTextures(ZozLayerElement::EType(channel), element);
    }
    ZozStatus status;
    ZozReaderZoz6_Impl reader(*mManager, nullptr, nullptr, status);
    // Entered by hand because no file is read; it lets the test see that the map does not go on
    // holding a texture that was removed.
    reader.MapObject("Texture::Wood2", wood2);
    reader.RemoveDuplicateTextures(*mScene);
    ASSERT_EQ(mScene->GetTextureCount(), 2);
    EXPECT_EQ(mScene->GetTexture(0), static_cast<ZozTexture*>(wood));
    EXPECT_EQ(mScene->GetTexture(1), static_cast<ZozTexture*>(stone));
    EXPECT_EQ(reader.FindMapped("Texture::Wood2"), nullptr);
    for (int channel : {int(ZozLayerElement::eTextureDiffuse), int(ZozLayerElement::eTextureReflectionFactor)}) {
        auto& items = layer->GetTextures(ZozLayerElement::EType(channel))->GetDirectArray();
        // Still four slots: textures are swapped in place and none is taken out, so indexes into
        // the array keep their meaning. From Wood1, Wood2, Stone the first three become Wood,
        // Wood, Stone.
        ASSERT_EQ(items.GetCount(), 4);
        EXPECT_EQ(items.GetAt(0), static_cast<ZozTexture*>(wood)) << channel;
        EXPECT_EQ(items.GetAt(1), static_cast<ZozTexture*>(wood)) << channel;
        EXPECT_EQ(items.GetAt(2), static_cast<ZozTexture*>(stone)) << channel;
    }
    // One texture or none: nothing happens.
    reader.RemoveDuplicateTextures(*mScene);
    // Two textures are left and neither duplicates the other, so a second call finds nothing to
    // do.
    EXPECT_EQ(mScene->GetTextureCount(), 2);
}

} // namespace

namespace {

// The reader itself offers the clean-ups; its state object does the work and keeps the object map they update.
TEST_F(Zoz6Shading, ReaderForwardsTheDuplicateCleanUps)
{
    // A smaller form of the scene above, this time run through the reader class instead of its
    // state object.
    ZozFileTexture* wood = ZozFileTexture::Create(mScene, "Wood");
    ZozFileTexture* wood1 = ZozFileTexture::Create(mScene, "Wood1");
    ZozFileTexture* stone = ZozFileTexture::Create(mScene, "Stone");
    ZozMesh* mesh = ZozMesh::Create(mScene, "Shape");
    mScene->AddGeometry(mesh);
    mesh->CreateLayer();
    auto* element = ZozLayerElementTexture::Create(mesh, "");
    element->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    for (ZozTexture* texture : {static_cast<ZozTexture*>(wood1), static_cast<ZozTexture*>(stone)})
        element->GetDirectArray().Add(texture);
    mesh->GetLayer(0)->SetTextures(ZozLayerElement::eTextureDiffuse, element);
    ZozSurfacePhong* first = ZozSurfacePhong::Create(mScene, "First");
    ZozSurfacePhong* second = ZozSurfacePhong::Create(mScene, "Second");
    // Makes sure that the two materials really count as equal, despite their names; otherwise
    // keeping both would prove nothing.
    ASSERT_TRUE(*first == *second);

    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ZozStatus status;
    {
        // The reader is given the importer by reference, so it lives in an inner block that ends
        // before the importer is destroyed.
        ZozReaderZoz6 reader(*mManager, *importer, 0, status);
        // The map entry goes straight into the state object, and the lookup after the clean-up
        // shows that the forwarded call worked on that same object.
        reader.GetImpl().MapObject("Texture::Wood1", wood1);
        reader.RemoveDuplicateTextures(*mScene);
        ASSERT_EQ(mScene->GetTextureCount(), 2);
        EXPECT_EQ(mScene->GetTexture(0), static_cast<ZozTexture*>(wood));
        EXPECT_EQ(reader.GetImpl().FindMapped("Texture::Wood1"), nullptr);
        EXPECT_EQ(element->GetDirectArray().GetAt(0), static_cast<ZozTexture*>(wood));
        EXPECT_EQ(element->GetDirectArray().GetAt(1), static_cast<ZozTexture*>(stone));

        // One channel rewired on the lists the caller gives.
        ZozArray<ZozTexture*> removed, kept;
        removed.Add(stone);
        kept.Add(wood);
        // Called on the class, without a reader. Slot 1 held Stone, which is in the first list,
        // and so receives Wood from the second.
        ZozReaderZoz6::ReplaceTextures(removed, kept, mesh, ZozLayerElement::eTextureDiffuse);
        EXPECT_EQ(element->GetDirectArray().GetAt(1), static_cast<ZozTexture*>(wood));

        // Materials have no clean-up: both equal ones stay.
        const int materials = mScene->GetMaterialCount();
        reader.RemoveDuplicateMaterials(*mScene);
        EXPECT_EQ(mScene->GetMaterialCount(), materials);
    }
    importer->Destroy();
}

} // namespace
