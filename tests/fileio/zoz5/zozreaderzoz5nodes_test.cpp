// The "Model" record's fields, limits, pivots, attributes and user properties in the flat layout.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tests/support/attribute_join.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/utilities/zozlimitsutilities.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// Builds small ASCII files from hand-written record bodies, reads them through the fixture and
// checks the nodes through the object model's getters. Most tests go through ReadOne, which wraps
// the body in a single record named "N" and looks that node up; tests that need several records
// assemble the file themselves and call Read. Each test is done with a node before it reads again,
// since a further read goes through the same fixture. Many bodies hold a misspelt, repeated or
// unknown entry beside the good ones, so the checks also show what the reader passes over.
class Zoz5NodeTest : public Zoz5ReadTest
{
protected:
    // The node "N" of a file holding only it, with the body lines.
    ZozNode* ReadOne(const std::string& body)
    {
        // ASSERT_TRUE returns without a value and so can't be used in a function that returns a
        // pointer. A failed read is recorded with its message and the lookup still runs after it.
        EXPECT_TRUE(Read(Zoz5Ascii(Zoz5Model("N", body)))) << Message();
        return Node("N");
    }
};

// Each row is one body with the four settings it must give. The rows pin the edges: version 231
// asks for the inherit type fix and 232 does not, only the exact word "true" hides a node ("yes"
// leaves it visible), the unlisted shading letter Q falls back to 0, and culling words are matched
// by case, so "cullingoncw" gives 0 where "CullingOnCW" gives 2.
TEST_F(Zoz5NodeTest, SettingsFields)
{
    struct Case
    {
        std::string mBody;
        bool mNeedsFix;
        bool mVisible;
        // Shading and culling are held as plain numbers and compared after a cast, so a change in
        // the order of either enum breaks these rows.
        int mShading;
        int mCulling;
    };
    const Case cases[] = {
        {"\tVersion: 231\n", true, true, 0, 0},
        {"\tVersion: 232\n", false, true, 0, 0},
        {"\tVersion: 232\n\tHidden: \"true\"\n", false, false, 0, 0},
        {"\tVersion: 232\n\tHidden: \"yes\"\n", false, true, 0, 0},
        {"\tVersion: 232\n\tShading: W\n\tCulling: \"CullingOnCCW\"\n", false, true, 1, 1},
        {"\tVersion: 232\n\tShading: F\n\tCulling: \"CullingOnCW\"\n", false, true, 2, 2},
        {"\tVersion: 232\n\tShading: Y\n\tCulling: \"CullingOff\"\n", false, true, 3, 0},
        {"\tVersion: 232\n\tShading: T\n\tCulling: \"cullingoncw\"\n", false, true, 4, 0},
        {"\tVersion: 232\n\tShading: U\n", false, true, 5, 0},
        {"\tVersion: 232\n\tShading: Q\n", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        ZozNode* node = ReadOne(c.mBody);
        // The checks below go through the pointer, so the test stops here when the read gave no
        // node.
        ASSERT_NE(node, nullptr) << c.mBody;
        EXPECT_EQ(node->mInheritTypeNeedsFix, c.mNeedsFix) << c.mBody;
        EXPECT_EQ(node->GetVisibility(), c.mVisible) << c.mBody;
        // Visibility is checked by the getter and by the Show property, because the one "Hidden"
        // field has to show in both.
        EXPECT_EQ(node->Show.Get(), c.mVisible) << c.mBody;
        EXPECT_EQ(int(node->GetShadingMode()), c.mShading) << c.mBody;
        EXPECT_EQ(int(node->GetCullingMode()), c.mCulling) << c.mBody;
    }
}

TEST_F(Zoz5NodeTest, TargetsAndChildNames)
{
    // A comes first and names nodes whose records follow it, so its targets and children can be
    // linked only once the later records have been read. The empty string in the middle of the
    // child list is there to end it.
    const std::string file = Zoz5Ascii(
        Zoz5Model("A", "\tLookAtModel: \"Model::T\"\n\tUpVectorModel: \"Model::U\"\n"
                       "\tPostTargetRotation: 1,2,3\n\tChildren: \"Model::B\", \"Model::C\", \"\", \"Model::D\"\n") +
        Zoz5Model("B") + Zoz5Model("C") + Zoz5Model("D") + Zoz5Model("T") + Zoz5Model("U"));
    ASSERT_TRUE(Read(file)) << Message();
    ZozNode* a = Node("A");
    // Four names are listed but two count: the list stops at the empty third entry, so "Model::D"
    // is not taken although a record D exists.
    EXPECT_EQ(a->GetChildNameCount(), 2u);
    EXPECT_EQ(Children(a), "B,C");
    EXPECT_EQ(a->GetTarget(), Node("T"));
    EXPECT_EQ(a->GetTargetUp(), Node("U"));
    EXPECT_DOUBLE_EQ(a->GetPostTargetRotation()[2], 3.0);
    // B has none of the target fields and shows what their absence leaves: no target, and 0 in the
    // Y of the up vector.
    ZozNode* plain = Node("B");
    EXPECT_EQ(plain->GetTarget(), nullptr);
    EXPECT_DOUBLE_EQ(plain->GetTargetUpVector()[1], 0.0);
}

// The "Type" word picks the attribute's class and, for markers and skeletons, its subtype as well;
// several words share a class, such as "Marker", "OpticalMarker" and "IKEffector". Words are
// matched by case: "null" gives no known attribute while "Null" gives a null.
TEST_F(Zoz5NodeTest, AttributeByTypeWord)
{
    struct Case
    {
        const char* mWord;
        ZozNodeAttribute::EType mType;
        // Compared only for markers and skeletons; the -1 in other rows is a filler that is not
        // read.
        int mSubtype;
    };
    const Case cases[] = {
        {"Null", ZozNodeAttribute::eNull, -1},
        {"Marker", ZozNodeAttribute::eMarker, ZozMarker::eStandard},
        {"OpticalMarker", ZozNodeAttribute::eMarker, ZozMarker::eOptical},
        {"IKEffector", ZozNodeAttribute::eMarker, ZozMarker::eEffectorIK},
        {"Root", ZozNodeAttribute::eSkeleton, ZozSkeleton::eRoot},
        {"Limb", ZozNodeAttribute::eSkeleton, ZozSkeleton::eLimb},
        {"Effector", ZozNodeAttribute::eSkeleton, ZozSkeleton::eEffector},
        {"Light", ZozNodeAttribute::eLight, -1},
        {"Camera", ZozNodeAttribute::eCamera, -1},
        {"CameraSwitcher", ZozNodeAttribute::eCameraSwitcher, -1},
        {"Optical", ZozNodeAttribute::eOpticalReference, -1},
        {"null", ZozNodeAttribute::eUnknown, -1},
        // A surface stays with whatever its records gave; a block without "Type" is a mesh.
        {"Nurb", ZozNodeAttribute::eNurbs, -1},
        {nullptr, ZozNodeAttribute::eMesh, -1},
    };
    for (const Case& c : cases) {
        // A null word leaves the "Type" line out altogether, which is a different input from a
        // line with an empty word.
        ZozNode* node = ReadOne(c.mWord ? std::string("\tType: \"") + c.mWord + "\"\n" : std::string());
        ZozNodeAttribute* attribute = node->GetNodeAttribute();
        const char* label = c.mWord ? c.mWord : "(absent)";
        // A node without an attribute is counted as eUnknown, so one comparison serves both the
        // "null" row and the rows that expect an attribute.
        EXPECT_EQ(attribute ? attribute->GetAttributeType() : ZozNodeAttribute::eUnknown, c.mType) << label;
        if (c.mType == ZozNodeAttribute::eMarker) {
            EXPECT_EQ(int(node->GetMarker()->GetType()), c.mSubtype) << label;
        }
        if (c.mType == ZozNodeAttribute::eSkeleton) {
            EXPECT_EQ(int(node->GetSkeleton()->GetSkeletonType()), c.mSubtype) << label;
        }
    }
}

// The record's attribute joins its fresh node without the attribute count taken first; the node ends as one given
// the same attribute by SetNodeAttribute: one attribute, the default, first among the node's sources, in the
// scene's document.
TEST_F(Zoz5NodeTest, AttributeJoinsAsSetNodeAttribute)
{
    // Each word serves as node name and as type word, so the loop below can find the node by the
    // word it tests. All records stand in one file, so the joins happen one after another in the
    // same scene.
    const char* const words[] = {"Null", "Marker", "LimbNode", "Light", "Camera", "CameraSwitcher", "Optical", "Patch"};
    std::string records;
    for (const char* word : words)
        records += Zoz5Model(word, std::string("\tType: \"") + word + "\"\n");
    ASSERT_TRUE(Read(Zoz5Ascii(records))) << Message();
    for (const char* word : words) {
        ZozNode* node = Node(word);
        ASSERT_NE(node, nullptr) << word;
        ExpectJoinedAsSetNodeAttribute(mManager, mScene, node, word, 1);
    }
}

// Fields left out keep their defaults, and this body leaves out most of them: rotation stays
// automatic because only TAuto and SAuto are given, and the rotation type stays Euler without an
// RType line.
TEST_F(Zoz5NodeTest, LimitsReadOnlyTheirFields)
{
    ZozNode* node = ReadOne("\tLimits: {\n\t\tTAuto: 0\n\t\tSAuto: 0\n\t\tTEnable: 1\n\t\tTYDefault: 2\n"
                            "\t\tTXMin: 5\n\t\tSZDefault: 3\n\t\tRXAxis: 0.5\n\t}\n");
    ZozLimitsUtilities limits(node);
    EXPECT_FALSE(limits.GetAuto(ZozLimitsUtilities::eTranslation));
    EXPECT_TRUE(limits.GetAuto(ZozLimitsUtilities::eRotation));
    EXPECT_TRUE(limits.GetEnable(ZozLimitsUtilities::eTranslation));
    EXPECT_DOUBLE_EQ(limits.GetDefault(ZozLimitsUtilities::eTranslation)[1], 2.0);
    // TXMin is not a field the reader takes from this block, so the 5 is dropped and the minimum
    // stays 0.
    EXPECT_DOUBLE_EQ(limits.GetMin(ZozLimitsUtilities::eTranslation)[0], 0.0);
    const ZozVector4 scaling = limits.GetDefault(ZozLimitsUtilities::eScaling);
    const ZozVector4 maximum = limits.GetMax(ZozLimitsUtilities::eScaling);
    // Only SZDefault is given, so the scaling default reads 1, 1, 3. The scaling maximum has no
    // line of its own here and follows the default on every axis.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(scaling[i], i == 2 ? 3.0 : 1.0);
        EXPECT_DOUBLE_EQ(maximum[i], scaling[i]);
    }
    EXPECT_EQ(limits.GetRotationType(), ZozLimitsUtilities::eEulerRotation);
    EXPECT_DOUBLE_EQ(limits.GetRotationAxis()[0], 0.5);
}

// Every limit field, last to first and in any case, beside names one letter away from them.
TEST_F(Zoz5NodeTest, LimitsFieldsInAnyOrderAndCase)
{
    // RWAxis, TWDefault, TEnablf and TAutp differ from real fields by one letter and must change
    // nothing. Their values are chosen to show if they did: a TAutp taken for TAuto would switch
    // automatic translation off.
    ZozNode* node = ReadOne("\tLimits: {\n\t\trzaxis: 0.3\n\t\tRyAxis: 0.2\n\t\tRXAXIS: 0.1\n\t\tRWAxis: 9\n"
                            "\t\trtype: 0\n\t\tSZDEFAULT: 9\n\t\tSYDefault: 8\n\t\tsxdefault: 7\n\t\tRZDefault: 6\n"
                            "\t\tRYDefault: 5\n\t\tRxDefault: 4\n\t\tTWDefault: 99\n\t\tTZDefault: 3\n"
                            "\t\ttYdefault: 2\n\t\tTXDefault: 1\n\t\tsenable: 1\n\t\tREnable: 1\n\t\tTEnablf: 1\n"
                            "\t\tSAUTO: 0\n\t\trauto: 0\n\t\tTAutp: 0\n\t}\n");
    ZozLimitsUtilities limits(node);
    const ZozLimitsUtilities::EType kinds[3] = {ZozLimitsUtilities::eTranslation, ZozLimitsUtilities::eRotation,
                                                ZozLimitsUtilities::eScaling};
    // Translation stays automatic and not enabled, since its only lines for the two are the
    // misspelt TAutp and TEnablf.
    const bool autos[3] = {true, false, false};
    const bool enables[3] = {false, true, true};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(limits.GetAuto(kinds[k]), autos[k]) << k;
        EXPECT_EQ(limits.GetEnable(kinds[k]), enables[k]) << k;
        const ZozVector4 value = limits.GetDefault(kinds[k]);
        // The nine defaults are numbered 1 to 9 through translation, rotation and scaling, so a
        // value stored in the wrong slot can be told by its number. For k = 1 and i = 2 the sum is
        // 3 + 2 + 1 = 6, the RZDefault of the body.
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(value[i], 3.0 * k + i + 1) << k << i;
    }
    EXPECT_DOUBLE_EQ(limits.GetMax(ZozLimitsUtilities::eScaling)[1], 8.0);
    // An explicit 0 selects the spherical type, while a missing line leaves Euler, so absent and
    // zero are not the same here.
    EXPECT_EQ(limits.GetRotationType(), ZozLimitsUtilities::eSphericalRotation);
    const ZozVector4 axis = limits.GetRotationAxis();
    EXPECT_DOUBLE_EQ(axis[0], 0.1);
    EXPECT_DOUBLE_EQ(axis[1], 0.2);
    EXPECT_DOUBLE_EQ(axis[2], 0.3);
}

TEST_F(Zoz5NodeTest, PivotFieldsInAnyCase)
{
    // PreRotation stands here twice in different case, with 7,8,9 before 1,1,1, to show which of
    // two matching fields counts.
    ZozNode* node = ReadOne("\tPivots: {\n\t\tPackage: {\n\t\t\tscalingpivot: 4,5,6\n\t\t\tPREROTATION: 7,8,9\n"
                            "\t\t\tpivotEnabled: 1\n\t\t\tPreRotatioN: 1,1,1\n\t\t}\n\t}\n");
    ZozNode::EPivotState state;
    node->GetPivotState(ZozNode::eSourcePivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateActive);
    EXPECT_DOUBLE_EQ(node->GetScalingPivot(ZozNode::eSourcePivotSet)[2], 6.0);
    // The first match wins: 7 is kept and the later 1 is not read over it.
    EXPECT_DOUBLE_EQ(node->GetPreRotation(ZozNode::eSourcePivotSet)[0], 7.0);
}

// "Package" fills the source pivot set and "File" the destination set. A vector is stored whether
// or not its set is enabled: the "File" block has no PivotEnabled line, so its state is inactive,
// yet its scaling pivot still reads 4,5,6.
TEST_F(Zoz5NodeTest, PivotSetsFromPackageAndFile)
{
    const std::string body = "\tPivots: {\n\t\tVersion: 1\n\t\tPackage: {\n\t\t\tPivotEnabled: 1\n"
                             "\t\t\tRotationPivot: 1,2,3\n\t\t}\n\t\tFile: {\n\t\t\tScalingPivot: 4,5,6\n\t\t}\n\t}\n";
    ZozNode* node = ReadOne(body);
    ZozNode::EPivotState state;
    node->GetPivotState(ZozNode::eSourcePivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateActive);
    node->GetPivotState(ZozNode::eDestinationPivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateInactive);
    EXPECT_DOUBLE_EQ(node->GetRotationPivot(ZozNode::eSourcePivotSet)[1], 2.0);
    EXPECT_DOUBLE_EQ(node->GetScalingPivot(ZozNode::eDestinationPivotSet)[2], 6.0);

    // With the pivot import option off the same body is read again, and the rotation pivot stays
    // at 0 where it was 1,2,3 before.
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Pivot", false);
    node = ReadOne(body);
    EXPECT_DOUBLE_EQ(node->GetRotationPivot(ZozNode::eSourcePivotSet)[1], 0.0);
}

// The same stored intensity of 50 means two things by LightTypeVersion: 201 comes back as 100, 202
// as the 50 written. The light is finished with before the second read.
TEST_F(Zoz5NodeTest, LightFieldsByVersion)
{
    ZozLight* old =
        ReadOne("\tType: \"Light\"\n\tLightTypeVersion: 201\n\tIntensity: 50\n\tLightType: 2\n")->GetLight();
    ASSERT_NE(old, nullptr);
    EXPECT_DOUBLE_EQ(old->Intensity.Get(), 100.0);
    EXPECT_EQ(int(old->LightType.Get()), 2);
    // There is no CastLight line in the first body, so true is the default; the second body writes
    // 0 to show that the field is read at all.
    EXPECT_TRUE(old->CastLight.Get());
    ZozLight* current = ReadOne("\tType: \"Light\"\n\tLightTypeVersion: 202\n\tIntensity: 50\n\tCastLight: 0\n"
                                "\tColor: 0.1,0.2,0.3\n\tConeAngle: 30\n")
                            ->GetLight();
    EXPECT_DOUBLE_EQ(current->Intensity.Get(), 50.0);
    // The file's "ConeAngle" ends up in the OuterAngle property.
    EXPECT_DOUBLE_EQ(current->OuterAngle.Get(), 30.0);
    EXPECT_DOUBLE_EQ(current->Color.Get()[1], 0.2);
    EXPECT_FALSE(current->CastLight.Get());
}

// A limb node's size depends on where it is written: directly in the record 0.25 becomes 25, a
// factor of 100, while inside the "Properties" block it is taken as it stands. LimbLength of a
// "Limb" is not scaled either.
TEST_F(Zoz5NodeTest, LimbNodeSizes)
{
    EXPECT_DOUBLE_EQ(ReadOne("\tType: \"LimbNode\"\n\tSize: 0.25\n")->GetSkeleton()->Size.Get(), 25.0);
    EXPECT_DOUBLE_EQ(ReadOne("\tType: \"LimbNode\"\n\tProperties: {\n\t\tSize: 0.25\n\t}\n")->GetSkeleton()->Size.Get(),
                     0.25);
    EXPECT_DOUBLE_EQ(ReadOne("\tType: \"Limb\"\n\tLimbLength: 7\n")->GetSkeleton()->LimbLength.Get(), 7.0);
}

TEST_F(Zoz5NodeTest, MarkerColourFromItsChannel)
{
    // The body sets only the Y channel of the colour, so the other two must keep what a new marker
    // starts with. A throwaway marker supplies those values, which saves writing the class
    // defaults into the test.
    ZozMarker* fresh = ZozMarker::Create(mManager, "");
    const ZozDouble3 initial = fresh->Color.Get();
    fresh->Destroy();
    // "Other" stands before "Color" so the search has to pass a channel that doesn't match, and
    // the translation follows the colour so that both are read from one block.
    ZozNode* node = ReadOne("\tType: \"Marker\"\n\tChannel: \"Other\" {\n\t}\n\tChannel: \"Color\" {\n"
                            "\t\tChannel: \"Y\" {\n\t\t\tDefault: 0.5\n\t\t}\n\t}\n" +
                            Zoz5Translation(4, 5, 6));
    const ZozDouble3 colour = node->GetMarker()->Color.Get();
    EXPECT_DOUBLE_EQ(colour[0], initial[0]);
    EXPECT_DOUBLE_EQ(colour[1], 0.5);
    EXPECT_DOUBLE_EQ(colour[2], initial[2]);
    // The default channels are read from the block's start again.
    EXPECT_DOUBLE_EQ(node->LclTranslation.Get()[1], 5.0);
}

// A user property's fields last to first and in any case; absent ones take their defaults.
TEST_F(Zoz5NodeTest, UserPropertyFieldsInAnyOrderAndCase)
{
    // The first block gives the type after the value and limits, so the value's text can be turned
    // into a number only when the whole block is known. The second has neither name nor label, and
    // the third gives a value of three numbers before its type.
    ZozNode* node = ReadOne("\tType: \"Null\"\n"
                            "\tUserProperty: {\n\t\tMAX: 4\n\t\tmin: -2\n\t\tvalue: 3\n\t\tLABEL: \"Steps\"\n"
                            "\t\ttype: \"Integer\"\n\t\tNAME: \"Count\"\n\t}\n"
                            "\tUserProperty: {\n\t\tValue: 1\n\t\tTYPE: \"Bool\"\n\t}\n"
                            "\tUserProperty: {\n\t\tvalue: 0.5,0.25,1\n\t\tName: \"Tint\"\n\t\tType: \"Color\"\n\t}\n");
    // The property is stored under its name followed by the type word in brackets, so it must be
    // looked up as "Count (Integer)" and not as "Count".
    ZozProperty count(node->mRootProperty.GetPropertyHandle().Find("Count (Integer)", true));
    ASSERT_TRUE(count.IsValid());
    EXPECT_EQ(count.Get<int>(), 3);
    EXPECT_EQ(count.GetLabel(), "Steps");
    EXPECT_DOUBLE_EQ(count.GetMinLimit(), -2.0);
    EXPECT_DOUBLE_EQ(count.GetMaxLimit(), 4.0);
    // Without a name the property is called "UserProp", still with the type added, and its label
    // is empty.
    ZozProperty flag(node->mRootProperty.GetPropertyHandle().Find("UserProp (Bool)", true));
    ASSERT_TRUE(flag.IsValid());
    EXPECT_TRUE(flag.Get<bool>());
    EXPECT_EQ(flag.GetLabel(), "");
    ZozProperty tint(node->mRootProperty.GetPropertyHandle().Find("Tint (Color)", true));
    ASSERT_TRUE(tint.IsValid());
    EXPECT_DOUBLE_EQ(tint.Get<ZozDouble3>()[1], 0.25);
}

TEST_F(Zoz5NodeTest, UserProperties)
{
    ZozNode* node = ReadOne("\tType: \"Null\"\n"
                            "\tUserProperty: {\n\t\tName: \"Speed\"\n\t\tType: \"Number\"\n\t\tValue: 3.5\n"
                            "\t\tMin: 0\n\t\tMax: 10\n\t}\n"
                            "\tUserProperty: {\n\t\tName: \"Odd\"\n\t\tType: \"NoSuchType\"\n\t}\n");
    ZozProperty speed(node->mRootProperty.GetPropertyHandle().Find("Speed (Number)", true));
    ASSERT_TRUE(speed.IsValid());
    EXPECT_DOUBLE_EQ(speed.Get<double>(), 3.5);
    // A property from a record is marked as user defined and animatable although the block has no
    // line that says so.
    EXPECT_TRUE(speed.GetFlag(ZozPropertyFlags::eUserDefined));
    EXPECT_TRUE(speed.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_DOUBLE_EQ(speed.GetMaxLimit(), 10.0);
    // An unknown type word makes no property, but the read still succeeds and "Speed" from the
    // same record is unaffected.
    EXPECT_FALSE(ZozProperty(node->mRootProperty.GetPropertyHandle().Find("Odd (NoSuchType)", true)).IsValid());

    node = ReadOne("\tType: \"Null\"\n\tUserProperty: {\n\t\tName: \"Dir\"\n\t\tType: \"Vector\"\n"
                   "\t\tValue: 1,2,3\n\t}\n");
    // Vectors are the exception to the naming rule: the property keeps the bare name "Dir" with no
    // type in brackets.
    ZozProperty direction(node->mRootProperty.GetPropertyHandle().Find("Dir", true));
    ASSERT_TRUE(direction.IsValid());
    EXPECT_DOUBLE_EQ(direction.Get<ZozDouble3>()[2], 3.0);
}

// The user properties of a record against the same properties made step by step on a node of the same scene:
// created, flagged one flag at a time, set and limited. A repeated name and a name the node's class already has
// take the property that is there.
TEST_F(Zoz5NodeTest, UserPropertiesAsMadeStepByStep)
{
    // All values are kept as text so that one row can feed both sides: it is pasted into the
    // record as it stands and parsed here for the node made by hand.
    struct Row
    {
        const char* mName;
        const char* mType;
        const char* mLabel;
        const char* mValue;
        // A null limit leaves its line out of the record; the node made by hand then gets an
        // infinite limit on that side.
        const char* mMin;
        const char* mMax;
    };
    // The second "Speed" row lands on the property of the first: its value goes from 3.5 to 7 and
    // its limits from 0 and 10 to infinite, so a repeat must also undo limits it does not give.
    const Row rows[] = {
        {"Speed", "Number", "Fast", "3.5", "0", "10"},
        {"Count", "Integer", "", "3", nullptr, nullptr},
        {"On", "Bool", "", "1", nullptr, "1"},
        {"Tint", "Color", "Hue", "0.5,0.25,1", nullptr, nullptr},
        {"Dir", "Vector", "", "1,2,3", "-1", nullptr},
        {"Speed", "Number", "Again", "7", nullptr, nullptr},
        {"Lcl Translation", "Vector", "", "4,5,6", nullptr, nullptr},
    };
    std::string body = "\tType: \"Null\"\n";
    for (const Row& row : rows) {
        body += std::string("\tUserProperty: {\n\t\tName: \"") + row.mName + "\"\n\t\tType: \"" + row.mType +
                "\"\n\t\tLabel: \"" + row.mLabel + "\"\n\t\tValue: " + row.mValue + "\n";
        if (row.mMin)
            body += std::string("\t\tMin: ") + row.mMin + "\n";
        if (row.mMax)
            body += std::string("\t\tMax: ") + row.mMax + "\n";
        body += "\t}\n";
    }
    ZozNode* read = ReadOne(body);
    ASSERT_NE(read, nullptr);

    // Made in the scene the record was read into and of the plain node class, so the built-in
    // properties that a row can hit, such as "Lcl Translation", are there on both nodes.
    ZozNode* made = ZozNode::Create(mScene, "Made");
    for (const Row& row : rows) {
        const bool vector = std::string(row.mType) == "Vector";
        // Follows the reader's naming: "Tint" of type "Color" becomes "Tint (Color)", while a
        // vector keeps its bare name. With any other name the two descriptions could not match.
        const std::string name = vector ? row.mName : std::string(row.mName) + " (" + row.mType + ")";
        const ZozDataType type = mManager->GetDataTypeFromName(row.mType);
        ZozProperty property = ZozProperty::Create(made, type, name.c_str(), row.mLabel);
        ASSERT_TRUE(property.IsValid()) << name;
        property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
        property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        property.ModifyFlag(ZozPropertyFlags::EFlags(0x8), true);
        // The parse below fills only as many places as the text has numbers, so the rest keep
        // these values. The last place is never parsed: the colour 0.5,0.25,1 is set as
        // 0.5,0.25,1,1.
        double values[4] = {0.0, 0.0, 0.0, 1.0};
        std::sscanf(row.mValue, "%lf,%lf,%lf", &values[0], &values[1], &values[2]);
        if (std::string(row.mType) == "Color") {
            property.Set(values, eZozDouble4, true);
        } else if (std::string(row.mType) == "Bool") {
            // Set takes an address and a type tag, so the memory behind the address must really be
            // of that type; hence a bool here and an int below in place of the parsed double.
            const bool on = values[0] != 0.0;
            property.Set(&on, eZozBool, true);
        } else if (std::string(row.mType) == "Integer") {
            const int whole = int(values[0]);
            property.Set(&whole, eZozInt, true);
        } else if (vector) {
            property.Set(values, eZozDouble3, true);
        } else {
            property.Set(&values[0], eZozDouble, true);
        }
        // A limit is set even when the row has none. The "On" row gives minus infinity as minimum
        // and 1 as maximum.
        property.SetMinLimit(row.mMin ? std::atof(row.mMin) : -std::numeric_limits<double>::infinity());
        property.SetMaxLimit(row.mMax ? std::atof(row.mMax) : std::numeric_limits<double>::infinity());
    }

    // Every property of the two nodes in order, with what the rows touched.
    auto describe = [](ZozNode* node) {
        std::string text;
        const ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
            ZozProperty property(h);
            // Built-in properties are left out unless the flag was put on them, so "Lcl
            // Translation" appears only because a row named it.
            if (!property.GetFlag(ZozPropertyFlags::eUserDefined))
                continue;
            text += property.GetName().Buffer();
            text += " flags=" + std::to_string(unsigned(property.GetFlags()));
            // The flag word alone does not tell whether a flag was set on the property or
            // inherited, so the inherit type of each of the three is written too.
            for (ZozPropertyFlags::EFlags flag :
                 {ZozPropertyFlags::eUserDefined, ZozPropertyFlags::eAnimatable, ZozPropertyFlags::EFlags(0x8)})
                text += "," + std::to_string(int(property.GetFlagInheritType(flag)));
            text += " label=" + std::string(property.GetLabel().Buffer());
            // Every type is asked for as four doubles so that one format fits all; the zeros keep
            // places that are not written the same in both texts.
            double values[4] = {0.0, 0.0, 0.0, 0.0};
            property.Get(values, eZozDouble4);
            // Six %g values of at most 13 characters, three integers and the fixed words come to
            // about 140 characters, so a line fits.
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, " value=%g,%g,%g,%g min=%d:%g max=%d:%g type=%d\n", values[0],
                          values[1], values[2], values[3], int(property.HasMinLimit()), property.GetMinLimit(),
                          int(property.HasMaxLimit()), property.GetMaxLimit(),
                          int(property.GetPropertyDataType().GetType()));
            text += buffer;
        }
        return text;
    };
    // Comparing the joined text also compares the order of the properties, not just their content.
    EXPECT_EQ(describe(read), describe(made));
    // Two empty descriptions would be equal as well, so each expected name must be found. The
    // added " flags=" makes the match end where the name ends.
    for (const char* name :
         {"Speed (Number)", "Count (Integer)", "On (Bool)", "Tint (Color)", "Dir", "Lcl Translation"})
        EXPECT_NE(describe(read).find(std::string(name) + " flags="), std::string::npos) << name;
}

} // namespace
} // namespace zudavi_test
