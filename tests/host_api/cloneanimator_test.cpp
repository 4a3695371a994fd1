/*
 * Exercises the C-style calls with which a host builds an animated scene, and checks the outcome
 * on the scene objects behind them rather than on return values alone. A test declares nodes
 * first, because the id that comes back is the key for the later transform, rotation-order and key
 * calls; it then reads properties and curves back through the builder's layer. One fixture gives
 * each test a fresh builder that made its own scene, the other wraps builders round a scene handle
 * that must outlive them. Standard output is captured around many calls, since the printed text,
 * or its absence, is part of what is checked. The global time mode is process-wide state that
 * creating a builder can change, so both fixtures derive from the time-state one.
 */
#include "host_api/cloneanimator.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_state.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace {

using namespace zudavi;

constexpr double kPi = 3.14159265358979323846;

// The quaternion of a turn about one axis (0 X, 1 Y, 2 Z).
std::vector<double> BuilderTurn(int axis, double degrees)
{
    // The layout is x, y, z, w, and both parts use half the turn: degrees * pi / 360 is the half
    // angle in radians. For 90 degrees that is 45 degrees, so w and the chosen axis both become
    // about 0.7071, while the two other components stay 0 and the length stays 1.
    std::vector<double> q = {0.0, 0.0, 0.0, std::cos(degrees * kPi / 360.0)};
    q[size_t(axis)] = std::sin(degrees * kPi / 360.0);
    return q;
}

// Property values have three components and pre-rotations come back as four-component vectors;
// converting the former lets ExpectNear3 serve both.
ZozVector4 BuilderVector(const ZozDouble3& value)
{
    return ZozVector4(value[0], value[1], value[2]);
}

// The absolute tolerance of 1e-4 absorbs quaternions written to seven digits and the trip through
// sine, cosine and Euler angles. A failure is reported at a line in this helper, so the label is
// what tells one caller from another. The fourth component is not compared.
void ExpectNear3(const ZozVector4& actual, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(actual[0], x, 1e-4) << what;
    EXPECT_NEAR(actual[1], y, 1e-4) << what;
    EXPECT_NEAR(actual[2], z, 1e-4) << what;
}

// A builder of its own scene, its start-up lines swallowed; the process-wide time state comes back afterwards.
class CloneAnimatorTest : public zudavi_test::TimeStateTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because creating the builder can already change the global time
        // mode.
        zudavi_test::TimeStateTest::SetUp();
        mBuilder = NewBuilder(30.0);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the builder is gone before the base puts the time state back, so
        // nothing the builder does on its way out can disturb the restored state.
        Destroy(mBuilder);
        zudavi_test::TimeStateTest::TearDown();
    }

    // The captured text is fetched only to end the capture and is then dropped. Google Test allows
    // one stdout capture at a time, so neither this helper nor Destroy may be called while a test
    // is capturing.
    static CloneAnimator* NewBuilder(double rate, double scale = 1.0, double multiplier = 1.0)
    {
        testing::internal::CaptureStdout();
        CloneAnimator* builder = CloneAnimator_New(rate, scale, multiplier, "Take 001");
        testing::internal::GetCapturedStdout();
        return builder;
    }
    static void Destroy(CloneAnimator* builder)
    {
        testing::internal::CaptureStdout();
        CloneAnimator_Destroy(builder);
        testing::internal::GetCapturedStdout();
    }

    // The call takes a writable char pointer, so the literal is copied into a string that lives
    // only until the return. Use a new index for each new node: a repeated one answers with the
    // node already declared under it. The returned id is what the other calls expect.
    unsigned long long Declare(const char* name, int index, unsigned long long parent = 0, int type = 2)
    {
        std::string text = name;
        return CloneAnimator_SetNode(mBuilder, parent, text.data(), nullptr, index, type);
    }
    ZozNode* Node(unsigned long long id) const { return mBuilder->FindNode(id); }
    // Channels 0, 1 and 2 are X, Y and Z. The lookup is for the builder's layer only and does not
    // create anything, so a test that dereferences the result must first have had the curve made,
    // by AddKeyBegin or by a key call for that property.
    ZozAnimCurve* Curve(ZozProperty& property, int channel) const
    {
        return property.GetCurve(mBuilder->GetLayer(), property.GetName().Buffer(),
                                 CloneAnimator::CHANNEL_NAMES[channel], false);
    }
    ZozScene* Scene() const { return mBuilder->GetScene(); }

    // Owned by the fixture from SetUp to TearDown; a test must not destroy it itself.
    CloneAnimator* mBuilder = nullptr;
};

TEST_F(CloneAnimatorTest, NewBuilderSetsUpItsScene)
{
    struct Case
    {
        double mRate;
        ZozTime::EMode mMode;
    };
    // 23 frames a second is no mode of the table: the default mode, no custom rate, the global mode kept. (The
    // scene keeps the unit's scale factor only, so the multiplier is not asked back.)
    // A rate names the custom mode only when it is the custom mode's current rate.
    const Case kCases[] = {
        {30.0, ZozTime::eRate30}, {23.0, ZozTime::eDefaultMode}, {24.0, ZozTime::eRate24}, {17.5, ZozTime::eCustom}};
    // Has to be set before the loop, as the 17.5 row finds its custom mode through this entry of
    // the table. With another rate here that row would match nothing, as 23 does.
    gTimeModeList.mList[ZozTime::eCustom].mRate = 17.5;
    for (const Case& c : kCases) {
        // Reset in each round to a mode that no row expects, so a kept global mode can be told
        // from a written one: after 24 the global is eRate24, after 23 it is still eRate50.
        ZozTime::SetGlobalTimeMode(ZozTime::eRate50);
        testing::internal::CaptureStdout();
        CloneAnimator* builder = CloneAnimator_New(c.mRate, 2.54, 3.0, "Walk");
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, std::string("Vevozodi ZUD AVI version ") + ZozManager::GetVersion(true) + "\n");
        ZozScene* scene = builder->GetScene();
        ZozGlobalSettings* settings = scene->GetGlobalSettings();
        EXPECT_EQ(settings->TimeMode.Get(), c.mMode) << c.mRate;
        // Compares two truths: the custom rate equals the requested one exactly when the custom
        // mode was chosen. For 17.5 both sides are true; for 30, 24 and 23 both must be false.
        EXPECT_EQ(settings->GetCustomFrameRate() == c.mRate, c.mMode == ZozTime::eCustom) << c.mRate;
        EXPECT_EQ(ZozTime::GetGlobalTimeMode(), c.mMode == ZozTime::eDefaultMode ? ZozTime::eRate50 : c.mMode);
        EXPECT_DOUBLE_EQ(settings->GetSystemUnit().GetScaleFactor(), 2.54);
        EXPECT_EQ(settings->GetAxisSystem(), ZozAxisSystem(ZozAxisSystem::EUpVector(2), ZozAxisSystem::EFrontVector(2),
                                                           ZozAxisSystem::ECoordSystem(1)));
        ZozDocumentInfo* info = scene->GetDocumentInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->GetName(), "SceneInfo");
        EXPECT_STREQ(info->mTitle.Buffer(), "Zandor ZOZ Export");
        EXPECT_STREQ(info->mAuthor.Buffer(), "Zandor");
        EXPECT_STREQ(info->mRevision.Buffer(), "1.0");
        ASSERT_NE(builder->GetStack(), nullptr);
        EXPECT_STREQ(builder->GetStack()->GetName(), "Walk");
        // Finding the stack as the scene's first source object shows that it is connected to the
        // scene, not merely created; the layer is checked the same way as the stack's first
        // member.
        EXPECT_EQ(scene->mRootProperty.GetSrcObject<ZozAnimStack>(0), builder->GetStack());
        EXPECT_STREQ(builder->GetLayer()->GetName(), "Base_Layer");
        EXPECT_EQ(builder->GetStack()->GetMember<ZozAnimLayer>(0), builder->GetLayer());
        // The handle is the builder's, not a new one, and takes the capture flag.
        ExposeScene* handle = CloneAnimator_GetExposeScenePtr(builder, true);
        EXPECT_EQ(handle, builder->GetExposeScene());
        EXPECT_TRUE(handle->GetRedirectStdHandles());
        // Called for its effect on the flag alone: the handle goes back to not redirecting before
        // the closing message is captured.
        CloneAnimator_GetExposeScenePtr(builder, false);
        testing::internal::CaptureStdout();
        CloneAnimator_Destroy(builder);
        // The closing line belongs to a builder that made its own scene; one on a borrowed scene
        // is destroyed in silence. From here on the builder, scene and settings pointers are dead,
        // so only the static time state is read.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZUD Avi objects successfully destroyed!\n");
        // The process-wide mode outlives the builder.
        EXPECT_EQ(ZozTime::GetGlobalTimeMode(), c.mMode == ZozTime::eDefaultMode ? ZozTime::eRate50 : c.mMode);
    }
}

TEST_F(CloneAnimatorTest, NodesAreNamedAndPlaced)
{
    struct Case
    {
        const char* mPrefix;
        const char* mName;
        // The value is also the expected skeleton type as an integer; -1 asks for a node without a
        // skeleton attribute.
        int mType;
        const char* mNode;
        const char* mSkeleton; // null: no attribute
    };
    // A non-empty prefix is joined to the name with a colon, while an empty and a null prefix both
    // add nothing. A null name counts as an empty one, which is why the prefix alone gives "rig:".
    // The attribute takes the full node name plus "_Skele".
    const Case kCases[] = {
        {"rig", "Hips", 2, "rig:Hips", "rig:Hips_Skele"},
        {"", "Spine", 0, "Spine", "Spine_Skele"},
        {nullptr, "Head", -1, "Head", nullptr},
        {"rig", nullptr, 3, "rig:", "rig:_Skele"},
        {nullptr, nullptr, 1, "", "_Skele"},
    };
    // Every row needs its own host index, or the second row would be handed the first row's node
    // with the first row's name.
    int index = 0;
    for (const Case& c : kCases) {
        std::string prefix = c.mPrefix ? c.mPrefix : "";
        std::string name = c.mName ? c.mName : "";
        // The strings are only writable copies; where the row holds null, null itself is passed,
        // so that null and empty text are tried separately.
        unsigned long long id = CloneAnimator_SetNode(mBuilder, 0, c.mName ? name.data() : nullptr,
                                                      c.mPrefix ? prefix.data() : nullptr, index++, c.mType);
        ZozNode* node = Node(id);
        ASSERT_NE(node, nullptr) << c.mNode;
        EXPECT_EQ(node->GetUniqueID(), id);
        EXPECT_STREQ(node->GetName(), c.mNode);
        EXPECT_EQ(node->GetParent(), Scene()->GetRootNode()) << c.mNode;
        if (!c.mSkeleton) {
            EXPECT_EQ(node->GetNodeAttribute(), nullptr) << c.mNode;
            continue;
        }
        ASSERT_NE(node->GetSkeleton(), nullptr) << c.mNode;
        EXPECT_STREQ(node->GetSkeleton()->GetName(), c.mSkeleton);
        EXPECT_EQ(int(node->GetSkeleton()->GetSkeletonType()), c.mType);
        // Lookup by name needs the full name with its prefix, such as "rig:Hips".
        EXPECT_EQ(mBuilder->FindNode(c.mNode), node);
    }
}

TEST_F(CloneAnimatorTest, RepeatedHostIndexKeepsItsNode)
{
    unsigned long long hips = Declare("Hips", 1);
    unsigned long long first = Declare("Arm", 5, 0, 2);
    // The second declaration's name plays no part; the node moves under Hips and takes the new type.
    unsigned long long second = Declare("Other", 5, hips, 3);
    EXPECT_EQ(first, second);
    ZozNode* arm = Node(first);
    EXPECT_STREQ(arm->GetName(), "Arm");
    EXPECT_EQ(arm->GetParent(), Node(hips));
    // The root counts Hips alone, although Arm now hangs below it: the count covers direct
    // children, and the node was moved, not copied.
    EXPECT_EQ(Scene()->GetRootNode()->GetChildCount(false), 1);
    EXPECT_EQ(arm->GetSkeleton()->GetSkeletonType(), ZozSkeleton::eEffector);
    // The second declaration must not register its name either, or a lookup could lead to a node
    // called something else.
    EXPECT_EQ(mBuilder->FindNode("Other"), nullptr);
}

TEST_F(CloneAnimatorTest, UnknownParentPrintsAndLeavesTheNodeUnplaced)
{
    testing::internal::CaptureStdout();
    std::string name = "Lost";
    // No node has the id 12345. The call still creates the node and returns a usable id, but
    // connects it to nothing, not even the root, so it can be found by id and is absent from the
    // hierarchy.
    unsigned long long id = CloneAnimator_SetNode(mBuilder, 12345, name.data(), nullptr, 9, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Parent 12345 of Lost is not found...\n");
    ASSERT_NE(Node(id), nullptr);
    EXPECT_EQ(Node(id)->GetParent(), nullptr);
    EXPECT_EQ(Scene()->GetRootNode()->GetChildCount(false), 0);
}

TEST_F(CloneAnimatorTest, TransformTakesQuaternionsAsEulerAngles)
{
    struct Case
    {
        std::vector<double> mQuaternion;
        double mX, mY, mZ;
    };
    // Each quaternion is x, y, z, w and the expected angles are in degrees: 0.7071068 is the sine
    // and cosine of 45, half of the 90 about Y. At that angle an XYZ order cannot tell a turn
    // about X from one about Z, and the row pins both to 0.
    const Case kCases[] = {
        {{0.0, 0.0, 0.0, 1.0}, 0.0, 0.0, 0.0},
        {{0.0, 0.7071068, 0.0, 0.7071068}, 0.0, 90.0, 0.0},
        {BuilderTurn(0, 45.0), 45.0, 0.0, 0.0},
        {BuilderTurn(2, -30.0), 0.0, 0.0, -30.0},
    };
    unsigned long long id = Declare("Hips", 0);
    for (const Case& c : kCases) {
        double t[3] = {1.0, 2.0, 3.0};
        double s[3] = {4.0, 5.0, 6.0};
        std::vector<double> q = c.mQuaternion;
        CloneAnimator_SetNodeTransform(mBuilder, id, t, q.data(), s);
        ZozNode* node = Node(id);
        ExpectNear3(BuilderVector(node->LclRotation.Get()), c.mX, c.mY, c.mZ, "rotation");
        ExpectNear3(BuilderVector(node->LclTranslation.Get()), 1.0, 2.0, 3.0, "translation");
        ExpectNear3(BuilderVector(node->LclScaling.Get()), 4.0, 5.0, 6.0, "scaling");
    }
    // Null arrays leave their property as it is; an unknown id changes nothing.
    double t[3] = {7.0, 8.0, 9.0};
    // Continues from the last row, so the rotation to be kept is -30 about Z and the scaling 4, 5,
    // 6. The new translation differs from the old one to make the single write visible.
    CloneAnimator_SetNodeTransform(mBuilder, id, t, nullptr, nullptr);
    ExpectNear3(BuilderVector(Node(id)->LclTranslation.Get()), 7.0, 8.0, 9.0, "translation");
    ExpectNear3(BuilderVector(Node(id)->LclRotation.Get()), 0.0, 0.0, -30.0, "kept rotation");
    ExpectNear3(BuilderVector(Node(id)->LclScaling.Get()), 4.0, 5.0, 6.0, "kept scaling");
    CloneAnimator_SetNodeTransform(mBuilder, id, nullptr, nullptr, nullptr);
    // The same 7, 8, 9 is passed as scaling, so a write that reached the node despite the wrong id
    // would show up in the check below.
    CloneAnimator_SetNodeTransform(mBuilder, id + 1000, t, nullptr, t);
    ExpectNear3(BuilderVector(Node(id)->LclScaling.Get()), 4.0, 5.0, 6.0, "unknown id");
}

TEST_F(CloneAnimatorTest, DegreesOfFreedomAndPivotConversion)
{
    unsigned long long hips = Declare("Hips", 0);
    unsigned long long spine = Declare("Spine", 1, hips);
    std::vector<double> aboutX = BuilderTurn(0, 90.0);
    std::vector<double> aboutZ = BuilderTurn(2, 30.0);
    // Only the destination pivot set is given the rotation; the source set stays zero until the
    // conversion further down.
    CloneAnimator_SetNodeDOF(mBuilder, spine, 5, aboutZ.data());
    ZozNode* child = Node(spine);
    ExpectNear3(child->GetPreRotation(ZozNode::eDestinationPivotSet), 0.0, 0.0, 30.0, "child before");
    // The parent's resets reach the child that was configured first.
    CloneAnimator_SetNodeDOF(mBuilder, hips, 3, aboutX.data());
    ZozNode* parent = Node(hips);
    // Starts at a value other than the expected eOrderYXZ, so a getter that left the variable
    // untouched would fail the check. Order 3 is the one that stands for YXZ.
    ZozEuler::EOrder order = ZozEuler::eOrderXYZ;
    parent->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderYXZ);
    EXPECT_TRUE(parent->GetRotationActive());
    ExpectNear3(parent->GetPreRotation(ZozNode::eDestinationPivotSet), 90.0, 0.0, 0.0, "parent destination");
    ExpectNear3(parent->GetPreRotation(ZozNode::eSourcePivotSet), 0.0, 0.0, 0.0, "parent source");
    ExpectNear3(child->GetPreRotation(ZozNode::eDestinationPivotSet), 0.0, 0.0, 0.0, "child reset");
    child->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);

    // The conversion moves the parent's 90 degrees from the destination set to the source set and
    // leaves the destination zero. It also puts the rotation order back to XYZ and switches
    // rotation on for every node checked, the root included.
    CloneAnimator_ConvertPivotAnimation(mBuilder, 0.0, false);
    ExpectNear3(parent->GetPreRotation(ZozNode::eSourcePivotSet), 90.0, 0.0, 0.0, "converted source");
    ExpectNear3(parent->GetPreRotation(ZozNode::eDestinationPivotSet), 0.0, 0.0, 0.0, "converted destination");
    parent->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
    EXPECT_TRUE(child->GetRotationActive());
    EXPECT_TRUE(Scene()->GetRootNode()->GetRotationActive());

    // A negative order switches rotation off and leaves the pre-rotations zero.
    CloneAnimator_SetNodeDOF(mBuilder, hips, -1, aboutX.data());
    // The quaternion passed along with -1 is ignored, and the 90 degrees that the conversion had
    // put into the source set are cleared as well.
    EXPECT_FALSE(parent->GetRotationActive());
    ExpectNear3(parent->GetPreRotation(ZozNode::eSourcePivotSet), 0.0, 0.0, 0.0, "off source");
    ExpectNear3(parent->GetPreRotation(ZozNode::eDestinationPivotSet), 0.0, 0.0, 0.0, "off destination");
}

TEST_F(CloneAnimatorTest, KeyBracketCreatesNineCurvesRotationFirst)
{
    unsigned long long id = Declare("Hips", 0);
    // The three numbers only reserve room. Curves are made for all nine channels even where the
    // number is 0, as it is here for the last one.
    CloneAnimator_AddKeyBegin(mBuilder, id, 10, 20, 0);
    ZozNode* node = Node(id);
    for (int channel = 0; channel < 3; ++channel) {
        for (ZozProperty* property : {&node->LclRotation, &node->LclTranslation, &node->LclScaling}) {
            ZozAnimCurve* curve = Curve(*property, channel);
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->KeyGetCount(), 0); // room only
        }
    }
    ZozAnimCurveNode* rotation = node->LclRotation.GetCurveNode(mBuilder->GetLayer());
    ZozAnimCurveNode* translation = node->LclTranslation.GetCurveNode(mBuilder->GetLayer());
    ZozAnimCurveNode* scaling = node->LclScaling.GetCurveNode(mBuilder->GetLayer());
    // Ids grow as objects are created, so comparing them reveals the order: rotation, then
    // translation, then scaling.
    EXPECT_LT(rotation->GetUniqueID(), translation->GetUniqueID());
    EXPECT_LT(translation->GetUniqueID(), scaling->GetUniqueID());
    CloneAnimator_AddKeyEnd(mBuilder, id);
    // An end without a begin is harmless.
    CloneAnimator_AddKeyEnd(mBuilder, id);
}

TEST_F(CloneAnimatorTest, AppendedKeysReduceFlatRuns)
{
    struct Case
    {
        std::vector<double> mTimes;
        std::vector<double> mValues;
        bool mReduce;
        // Times are in milliseconds; these are the ones of the keys that must survive.
        std::vector<double> mKeyTimes;
    };
    // In the first row the key at 33.3333 lies between equal values and goes, while the ends stay.
    // In the third the key at 10 stays, because the next value is 5 and dropping it would start
    // the rise at 0. In the fourth 2.00005 still counts as equal to 2, so only 0 and 30 remain.
    const Case kCases[] = {
        {{0.0, 33.3333, 66.6667}, {1.0, 1.0, 1.0}, true, {0.0, 66.6667}},
        {{0.0, 33.3333, 66.6667}, {1.0, 1.0, 1.0}, false, {0.0, 33.3333, 66.6667}},
        {{0.0, 10.0, 20.0}, {0.0, 0.0, 5.0}, true, {0.0, 10.0, 20.0}},
        {{0.0, 10.0, 20.0, 30.0}, {2.0, 2.00005, 2.0, 2.0}, true, {0.0, 30.0}},
        {{0.0, 1000.0}, {3.0, 3.0}, true, {0.0, 1000.0}},
    };
    int index = 0;
    for (const Case& c : kCases) {
        // All nodes share the name; the index keeps them apart. It is advanced here, so the
        // failure messages below count the rows from 1.
        unsigned long long id = Declare("Run", index++);
        // Needed for the last checks of the round: it makes the rotation and scaling curves that
        // those checks dereference and find empty.
        CloneAnimator_AddKeyBegin(mBuilder, id, 0, 0, 0);
        for (size_t k = 0; k < c.mTimes.size(); ++k) {
            // Each channel is offset by 1, so a flat run is flat on all three, while swapped
            // channels would show in the value check.
            double t[3] = {c.mValues[k], c.mValues[k] + 1.0, c.mValues[k] + 2.0};
            CloneAnimator_AddKey(mBuilder, id, c.mTimes[k], t, nullptr, nullptr, 2, true, true, true, c.mReduce);
        }
        CloneAnimator_AddKeyEnd(mBuilder, id);
        ZozNode* node = Node(id);
        for (int channel = 0; channel < 3; ++channel) {
            ZozAnimCurve* curve = Curve(node->LclTranslation, channel);
            ASSERT_EQ(curve->KeyGetCount(), int(c.mKeyTimes.size())) << index << " channel " << channel;
            for (size_t k = 0; k < c.mKeyTimes.size(); ++k) {
                ZozTime expected;
                // Built from milliseconds with the same factor, because the times are compared
                // exactly, without a tolerance.
                expected.SetSecondDouble(c.mKeyTimes[k] * 0.001);
                EXPECT_EQ(curve->KeyGetTime(int(k)), expected) << index << " key " << k;
            }
            EXPECT_FLOAT_EQ(curve->KeyGetValue(0), float(c.mValues[0] + channel));
        }
        // Null rotation and scaling arrays add nothing, whatever the flags say.
        EXPECT_EQ(Curve(node->LclRotation, 0)->KeyGetCount(), 0);
        EXPECT_EQ(Curve(node->LclScaling, 2)->KeyGetCount(), 0);
    }
}

TEST_F(CloneAnimatorTest, KeysCarryTheirInterpolationAndDefaults)
{
    struct Case
    {
        int mHostCode;
        ZozAnimCurveDef::EInterpolationType mInterpolation;
    };
    // Code 1 is constant and 3 is linear; every other code tried, 2, 0 and the out-of-range 7,
    // gives cubic.
    const Case kCases[] = {{1, ZozAnimCurveDef::eInterpolationConstant},
                           {3, ZozAnimCurveDef::eInterpolationLinear},
                           {2, ZozAnimCurveDef::eInterpolationCubic},
                           {0, ZozAnimCurveDef::eInterpolationCubic},
                           {7, ZozAnimCurveDef::eInterpolationCubic}};
    unsigned long long id = Declare("Hips", 0);
    double time = 0.0;
    for (const Case& c : kCases) {
        double s[3] = {1.0, 1.0, 1.0};
        // The flags stand for translation, rotation, scaling and reduction, in that order. There
        // is no AddKeyBegin: AddKey makes the curves it needs itself. Reduction must be off, or
        // the five equal values would shrink to the two end keys and the key numbers would no
        // longer match the table rows.
        CloneAnimator_AddKey(mBuilder, id, time, nullptr, nullptr, s, c.mHostCode, false, false, true, false);
        time += 1000.0;
    }
    ZozAnimCurve* curve = Curve(Node(id)->LclScaling, 1);
    ASSERT_EQ(curve->KeyGetCount(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(curve->KeyGetInterpolation(k), kCases[k].mInterpolation) << kCases[k].mHostCode;
        EXPECT_EQ(curve->KeyGetTangentMode(k), ZozAnimCurveDef::eTangentAuto);
        EXPECT_FLOAT_EQ(curve->KeyGetRightTangentWeight(k), ZozAnimCurveDef::sDEFAULT_WEIGHT);
    }
    // Whole seconds: 1000 ms is one second.
    EXPECT_EQ(curve->KeyGetTime(1).GetSecondDouble(), 1.0);
    // Values are narrowed to float; no translation or rotation curve was made.
    double t[3] = {0.1, 0.2, 0.3};
    // Rotation is flagged but its array is null, and the null wins: not even a curve node appears.
    CloneAnimator_AddKey(mBuilder, id, time, t, nullptr, nullptr, 2, true, true, false, false);
    // An exact comparison on purpose: 0.1f and the double 0.1 differ, so this holds only for a
    // value narrowed to float.
    EXPECT_EQ(Curve(Node(id)->LclTranslation, 0)->KeyGetValue(0), 0.1f);
    EXPECT_EQ(Node(id)->LclRotation.GetCurveNode(mBuilder->GetLayer()), nullptr);
}

TEST_F(CloneAnimatorTest, SetKeyKeepsRotationsContinuous)
{
    unsigned long long id = Declare("Hips", 0);
    std::vector<double> zero = BuilderTurn(2, 0.0);
    // Lays down four zero keys at 0, 100, 200 and 300 ms, since SetKey changes existing keys and
    // does not add any.
    for (int k = 0; k < 4; ++k)
        CloneAnimator_AddKey(mBuilder, id, k * 100.0, nullptr, zero.data(), nullptr, 2, false, true, false, false);
    std::vector<double> at170 = BuilderTurn(2, 170.0);
    std::vector<double> at190 = BuilderTurn(2, 190.0);
    CloneAnimator_SetKey(mBuilder, id, 1, 100.0, nullptr, at170.data(), nullptr, 3);
    // A turn of 190 degrees reads back from its quaternion as -170. At index 2 the key before it
    // serves as reference: from 170 the nearest equal angle is -170 + 360 = 190. Key 1 therefore
    // has to be set first; next to its old value 0, -170 would have stayed.
    CloneAnimator_SetKey(mBuilder, id, 2, 200.0, nullptr, at190.data(), nullptr, 3);
    ZozNode* node = Node(id);
    ZozAnimCurve* z = Curve(node->LclRotation, 2);
    EXPECT_NEAR(z->KeyGetValue(1), 170.0, 1e-3);
    EXPECT_NEAR(z->KeyGetValue(2), 190.0, 1e-3);
    EXPECT_NEAR(Curve(node->LclRotation, 0)->KeyGetValue(2), 0.0, 1e-3);
    // The keys were created with code 2, cubic; setting a key replaces its interpolation along
    // with its value.
    EXPECT_EQ(z->KeyGetInterpolation(2), ZozAnimCurveDef::eInterpolationLinear);
    // Below index 2 the raw angle is stored, even when it jumps.
    CloneAnimator_SetKey(mBuilder, id, 1, 100.0, nullptr, at190.data(), nullptr, 3);
    EXPECT_NEAR(z->KeyGetValue(1), -170.0, 1e-3);

    // Indices that name no key leave every curve alone; null arrays skip their channel.
    std::vector<double> turn = BuilderTurn(2, 45.0);
    double t[3] = {5.0, 5.0, 5.0};
    // With four keys the valid indices are 0 to 3, so 4 is the first one past the end.
    for (int index : {4, 40, -1}) {
        CloneAnimator_SetKey(mBuilder, id, index, 900.0, t, turn.data(), t, 2);
        EXPECT_EQ(z->KeyGetCount(), 4) << index;
        EXPECT_NEAR(z->KeyGetValue(3), 0.0, 1e-3) << index;
        // No translation key was ever added, so a count of 0 shows that a refused index does not
        // append one. The curve itself must exist for this line to read it.
        EXPECT_EQ(Curve(node->LclTranslation, 0)->KeyGetCount(), 0) << index;
    }
    // The index is valid this time, but without any array there is nothing to store and the old
    // value stays.
    CloneAnimator_SetKey(mBuilder, id, 3, 300.0, nullptr, nullptr, nullptr, 2);
    EXPECT_NEAR(z->KeyGetValue(3), 0.0, 1e-3);
}

TEST(CloneAnimatorUtility, ContinuousRotationTurnsTowardsTheReference)
{
    // -179 and 179 look 358 degrees apart but are only 2 apart on the circle. Adding 360 to -179
    // gives 181, the equal angle nearest to the reference; X and Y already agree and stay 0.
    float rotation[3] = {0.0f, 0.0f, -179.0f};
    float reference[3] = {0.0f, 0.0f, 179.0f};
    // Filled with 7 so that a component left unwritten cannot pass for a correct 0.
    float result[3] = {7.0f, 7.0f, 7.0f};
    Utility_ContinuesRotation(result, rotation, reference);
    EXPECT_NEAR(result[0], 0.0f, 1e-4);
    EXPECT_NEAR(result[1], 0.0f, 1e-4);
    EXPECT_NEAR(result[2], 181.0f, 1e-4);
    // Null arrays are never read or written.
    Utility_ContinuesRotation(nullptr, rotation, reference);
    Utility_ContinuesRotation(result, nullptr, reference);
    Utility_ContinuesRotation(result, rotation, nullptr);
    EXPECT_NEAR(result[2], 181.0f, 1e-4);
}

TEST(CloneAnimatorNullHandle, CallsAnswerNeutrally)
{
    // One capture spans all the calls, so the single check at the end shows that none of them
    // prints on a null handle.
    testing::internal::CaptureStdout();
    // Doubles as an identity quaternion and, by its first three values, as a plain vector.
    double v[4] = {0.0, 0.0, 0.0, 1.0};
    char name[] = "Hips";
    CloneAnimator_Destroy(nullptr);
    EXPECT_EQ(CloneAnimator_GetExposeScenePtr(nullptr, true), nullptr);
    EXPECT_EQ(CloneAnimator_SetNode(nullptr, 0, name, nullptr, 0, 2), 0ull);
    CloneAnimator_SetNodeTransform(nullptr, 1, v, v, v);
    CloneAnimator_SetNodeDOF(nullptr, 1, 0, v);
    CloneAnimator_AddKeyBegin(nullptr, 1, 1, 1, 1);
    CloneAnimator_AddKey(nullptr, 1, 0.0, v, v, v, 2, true, true, true, true);
    CloneAnimator_SetKey(nullptr, 1, 0, 0.0, v, v, v, 2);
    CloneAnimator_AddKeyEnd(nullptr, 1);
    EXPECT_FALSE(CloneAnimator_Export(nullptr, 0, name, nullptr, false, false, false, 0, false));
    CloneAnimator_ConvertPivotAnimation(nullptr, 0.0, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Builders on scenes the host loaded or made elsewhere.
class CloneAnimatorBorrowedTest : public zudavi_test::TimeStateTest
{
protected:
    // A scene handle around a new manager, with a stack and a layer when asked for.
    static ExposeScene* MadeHandle(bool withStack, bool withLayer)
    {
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        testing::internal::CaptureStdout();
        InitializeSdkObjects(manager, scene);
        testing::internal::GetCapturedStdout();
        // The time mode and axes differ from what a builder sets on a scene of its own, so any
        // overwriting of a borrowed scene's settings would be noticed.
        scene->GetGlobalSettings()->SetTimeMode(ZozTime::eRate24);
        scene->GetGlobalSettings()->SetAxisSystem(
            ZozAxisSystem(ZozAxisSystem::EUpVector(3), ZozAxisSystem::EFrontVector(1), ZozAxisSystem::ECoordSystem(0)));
        // A layer is only made inside a stack; withLayer has no effect on its own.
        if (withStack) {
            ZozAnimStack* stack = ZozAnimStack::Create(scene, "Loaded");
            if (withLayer)
                stack->AddMember(ZozAnimLayer::Create(scene, "Loaded Layer"));
        }
        return new ExposeScene(scene, false, manager);
    }
    static void DestroyHandle(ExposeScene* handle)
    {
        testing::internal::CaptureStdout();
        ExposeScene_Destroy(handle);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(CloneAnimatorBorrowedTest, BorrowedSceneKeepsItsSettings)
{
    ExposeScene* handle = MadeHandle(true, true);
    ZozTime::EMode globalMode = ZozTime::GetGlobalTimeMode();
    // The builder adopts the layer already in the scene instead of making one, and leaves the
    // global time mode alone, unlike CloneAnimator_New.
    CloneAnimator* builder = CloneAnimator_NewFromScene(handle);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetScene(), handle->GetScene());
    EXPECT_STREQ(builder->GetLayer()->GetName(), "Loaded Layer");
    EXPECT_EQ(ZozTime::GetGlobalTimeMode(), globalMode);
    ZozGlobalSettings* settings = handle->GetScene()->GetGlobalSettings();
    EXPECT_EQ(settings->GetTimeMode(), ZozTime::eRate24);
    int sign = 0;
    EXPECT_EQ(settings->GetAxisSystem().GetUpVector(sign), ZozAxisSystem::EUpVector(3));
    EXPECT_STREQ(handle->GetScene()->GetDocumentInfo()->mTitle.Buffer(), "Zandor ZOZ Export");

    std::string name = "Added";
    unsigned long long id = CloneAnimator_SetNode(builder, 0, name.data(), nullptr, 0, -1);
    double t[3] = {1.0, 2.0, 3.0};
    CloneAnimator_AddKey(builder, id, 0.0, t, nullptr, nullptr, 2, true, false, false, false);
    ZozNode* node = builder->FindNode(id);
    // Y is the second component of the translation, hence 2.
    EXPECT_EQ(node->LclTranslation.GetCurve(builder->GetLayer(), "Lcl Translation", "Y")->KeyGetValue(0), 2.0f);
    testing::internal::CaptureStdout();
    CloneAnimator_Destroy(builder);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The handle, its scene and the node are still the host's.
    EXPECT_TRUE(ExposeScene_IsSceneValid(handle));
    // The node pointer taken before the builder was destroyed still matches, so nodes added
    // through the builder belong to the scene.
    EXPECT_EQ(handle->LocateNode(id), node);
    EXPECT_STREQ(node->GetName(), "Added");
    DestroyHandle(handle);
}

TEST_F(CloneAnimatorBorrowedTest, UnusableSceneGivesAnInertBuilder)
{
    struct Case
    {
        const char* mWhat;
        bool mHandle;
        bool mStack;
        bool mLayer;
    };
    // What the rows share is that no layer can be found, and without one there is nowhere to put
    // curves.
    const Case kCases[] = {
        {"null handle", false, false, false},
        {"no stack", true, false, false},
        {"stack without layer", true, true, false},
    };
    for (const Case& c : kCases) {
        ExposeScene* handle = c.mHandle ? MadeHandle(c.mStack, c.mLayer) : nullptr;
        CloneAnimator* builder = CloneAnimator_NewFromScene(handle);
        ASSERT_NE(builder, nullptr) << c.mWhat;
        EXPECT_EQ(builder->GetLayer(), nullptr) << c.mWhat;
        std::string name = "Hips";
        unsigned long long id = CloneAnimator_SetNode(builder, 0, name.data(), nullptr, 0, 2);
        // Declaring a node needs only a scene, so it works in the two rows that have a handle;
        // just the null handle gives id 0.
        EXPECT_EQ(id != 0, c.mHandle) << c.mWhat;
        double v[4] = {0.0, 0.0, 0.0, 1.0};
        CloneAnimator_AddKeyBegin(builder, id, 2, 2, 2);
        CloneAnimator_AddKey(builder, id, 0.0, v, v, v, 2, true, true, true, true);
        CloneAnimator_SetKey(builder, id, 0, 0.0, v, v, v, 2);
        CloneAnimator_AddKeyEnd(builder, id);
        // With a null handle the lookup finds nothing and the check is skipped. In the other rows
        // the node exists, and the key calls above must have left it without animation.
        if (ZozNode* node = builder->FindNode(id)) {
            for (ZozProperty* property : {&node->LclRotation, &node->LclTranslation, &node->LclScaling})
                EXPECT_FALSE(property->IsAnimated()) << c.mWhat;
        }
        testing::internal::CaptureStdout();
        char path[] = "never.zoz";
        EXPECT_FALSE(CloneAnimator_Export(builder, 0, path, nullptr, false, false, false, 0, false)) << c.mWhat;
        CloneAnimator_ConvertPivotAnimation(builder, 0.0, false);
        // The builder goes before the handle it borrows, and leaves the handle for the test to
        // destroy.
        CloneAnimator_Destroy(builder);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.mWhat;
        if (handle)
            DestroyHandle(handle);
    }
}

TEST_F(CloneAnimatorBorrowedTest, InvalidLoadedHandleGivesAnInertBuilder)
{
    testing::internal::CaptureStdout();
    // Loading a missing file still returns a handle, only one whose scene is not valid, and that
    // handle has to be destroyed as well.
    ExposeScene* handle = ExposeScene_LoadZozFromFile("/nonexistent/folder/missing.zoz", false);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(ExposeScene_IsSceneValid(handle));
    CloneAnimator* builder = CloneAnimator_NewFromScene(handle);
    std::string name = "Hips";
    // Unlike a valid scene without a stack, an invalid one cannot take nodes either, so the id is
    // 0. The builder nevertheless hands back the very handle it was given.
    EXPECT_EQ(CloneAnimator_SetNode(builder, 0, name.data(), nullptr, 0, 2), 0ull);
    EXPECT_EQ(CloneAnimator_GetExposeScenePtr(builder, false), handle);
    EXPECT_FALSE(CloneAnimator_Export(builder, -1, name.data(), nullptr, false, false, false, 0, false));
    CloneAnimator_Destroy(builder);
    DestroyHandle(handle);
}

} // namespace

namespace {

using namespace zudavi;

// The filter pass that no C function reaches: rotation curves only, the node before its children.
TEST_F(CloneAnimatorTest, CurveFiltersUnrollAndReduceRotations)
{
    unsigned long long hips = Declare("Hips", 0);
    unsigned long long spine = Declare("Spine", 1, hips);
    // 190 is read from its quaternion as -170, so the stored curve jumps from 170 to -170. The
    // three equal values at the end give the reducer keys to drop.
    const double turns[5] = {0.0, 170.0, 190.0, 190.0, 190.0};
    for (unsigned long long id : {hips, spine}) {
        for (int k = 0; k < 5; ++k) {
            std::vector<double> q = BuilderTurn(2, turns[k]);
            double t[3] = {double(k), 0.0, 0.0};
            CloneAnimator_AddKey(mBuilder, id, k * 100.0, t, q.data(), nullptr, 3, true, true, false, false);
        }
    }
    ZozAnimCurve* spineZ = Curve(Node(spine)->LclRotation, 2);
    // Confirms the starting point: AddKey stores the raw angle and, unlike SetKey, does not make
    // it continuous.
    ASSERT_NEAR(spineZ->KeyGetValue(2), -170.0, 1e-3);
    // Only the unrolling flag is on. Starting at Hips also reaches Spine, and -170 becomes 190 on
    // both without a key being lost.
    mBuilder->ApplyCurveFilters(Node(hips), false, true, false, false, 0);
    for (unsigned long long id : {hips, spine}) {
        ZozAnimCurve* z = Curve(Node(id)->LclRotation, 2);
        ASSERT_EQ(z->KeyGetCount(), 5);
        EXPECT_NEAR(z->KeyGetValue(2), 190.0, 1e-3);
        EXPECT_NEAR(z->KeyGetValue(4), 190.0, 1e-3);
    }
    // The reducer drops keys of the flat end; translation curves are never filtered.
    mBuilder->ApplyCurveFilters(Node(spine), false, false, true, false, 0);
    EXPECT_LT(spineZ->KeyGetCount(), 5);
    EXPECT_EQ(Curve(Node(hips)->LclRotation, 2)->KeyGetCount(), 5);
    EXPECT_EQ(Curve(Node(spine)->LclTranslation, 0)->KeyGetCount(), 5);
    // A node without rotation curves, and no node at all, pass through.
    unsigned long long bare = Declare("Bare", 2);
    mBuilder->ApplyCurveFilters(Node(bare), true, true, true, true, 0);
    mBuilder->ApplyCurveFilters(nullptr, true, true, true, true, 0);
}

TEST_F(CloneAnimatorTest, HierarchyHelpers)
{
    unsigned long long hips = Declare("Hips", 0);
    unsigned long long spine = Declare("Spine", 1, hips);
    unsigned long long head = Declare("Head", 2, spine);
    unsigned long long hand = Declare("Hand", 3, hips);
    // Hand is the child of Hips declared last, yet the answer is Head, the leaf below Spine. A
    // node without children is its own last node, and null gives null.
    EXPECT_EQ(FindLastNode(Node(hips)), Node(head));
    EXPECT_EQ(FindLastNode(Node(hand)), Node(hand));
    EXPECT_EQ(FindLastNode(nullptr), nullptr);
    std::vector<double> aboutY = BuilderTurn(1, 90.0);
    // The parent comes first, since its reset would wipe the 90 degrees set on Spine. A null
    // quaternion leaves the pre-rotation at zero.
    CloneAnimator_SetNodeDOF(mBuilder, hips, 0, nullptr);
    CloneAnimator_SetNodeDOF(mBuilder, spine, 0, aboutY.data());
    std::map<unsigned long long, ZozVector4> stored;
    // Put in before the walk, with a value Head does not have, so an overwrite would be seen.
    stored[head] = ZozVector4(1.0, 2.0, 3.0);
    StorePreRotations(Node(hips), stored);
    // Four ids: Hips, Spine, Head and Hand. The size is checked before the lookups, because
    // operator[] would itself add a missing id.
    EXPECT_EQ(stored.size(), 4u);
    ExpectNear3(stored[spine], 0.0, 90.0, 0.0, "spine");
    ExpectNear3(stored[hips], 0.0, 0.0, 0.0, "hips");
    ExpectNear3(stored[head], 1.0, 2.0, 3.0, "kept"); // an id already present keeps its value
    EXPECT_EQ(mBuilder->FindNode("Head"), Node(head));
    EXPECT_EQ(mBuilder->FindNode("Nobody"), nullptr);
    testing::internal::CaptureStdout();
    mBuilder->Debug();
    std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix; whatever Debug prints after these two lines is left open.
    EXPECT_EQ(printed.rfind("front 1 : , up: 1\ncoordSystem? 1\n", 0), 0u) << printed;
}

} // namespace
