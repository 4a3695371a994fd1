/*
 * Checks the path from sensor samples to animation curves and on to a ZOZ file. The Animator tests
 * build a rig in memory, map it onto a Humanoid, key samples into one clip and read the curves
 * back through that clip's layer. The exporter tests first write, or deliberately leave out, the
 * template file in a temporary folder, because the exporter loads it while it is constructed; they
 * then export and load the result with a second manager. Printed text is part of the checked
 * behaviour, so stdout is captured around most calls. The fixture restores the global time mode
 * that an Animator changes.
 */
#include "host_api/vexilzozexporter.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "host_api/animator.h"
#include "host_api/humanoid.h"
#include "tests/host_api/rig_template.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozglobalsettings.h"

namespace {

using namespace zudavi;

const char* const kAxes[3] = {"X", "Y", "Z"};

// Rebuilds the exact text a single keyed sample prints. The part after the newline appears for
// every bone, "Head" and "RightHand" included, and ends without a newline of its own.
std::string KeyLine(const sensorData& s, const char* bone)
{
    char line[512];
    std::snprintf(line, sizeof(line),
                  "branchID: %d positionID: %d nodeType:%d Time: %d rotationX:%f rotationY:%f rotationZ:%f "
                  "rotationW:%f |->boneName:%s\n",
                  s.branchID, s.positionID, s.nodeType, int(s.Time), s.rotationX, s.rotationY, s.rotationZ, s.rotationW,
                  bone);
    return line + std::string("Creating hip position curve");
}

// Counts across the whole scene, so a curve that landed in the wrong clip or on the wrong bone
// raises the number too.
int CurveCount(ZozScene* scene)
{
    return scene->mRootProperty.GetSrcObjectCount<ZozAnimCurve>();
}

int CurveNodeCount(ZozScene* scene)
{
    return scene->mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>();
}

ZozAnimStack* Stack(ZozScene* scene, int index)
{
    return scene->mRootProperty.GetSrcObject<ZozAnimStack>(index);
}

ZozAnimLayer* ClipLayer(ZozScene* scene, int clip)
{
    ZozAnimStack* stack = Stack(scene, clip);
    return stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
}

// The last argument asks for a lookup without creation, so reading a curve does not alter the
// counts the tests compare. Callers assert on null before they use the result.
ZozAnimCurve* Curve(ZozProperty& property, ZozAnimLayer* layer, int axis)
{
    return property.GetCurve(layer, property.GetNameAsCStr(), kAxes[axis], false);
}

// The inner "Hips" of a rig copied or read back: Rig -> Hips -> Hips.
ZozNode* InnerHips(ZozScene* scene)
{
    // Follows the first child only, which skips "Prop", the second child of the root. The counts
    // are checked at every step, so a shorter chain gives null instead of an invalid child index.
    ZozNode* rig = scene->GetRootNode()->GetChildCount(false) > 0 ? scene->GetRootNode()->GetChild(0) : nullptr;
    ZozNode* outer = rig && rig->GetChildCount(false) > 0 ? rig->GetChild(0) : nullptr;
    return outer && outer->GetChildCount(false) > 0 ? outer->GetChild(0) : nullptr;
}

// The key at index of the curve, or a note of why there is none.
struct KeyAt
{
    bool mFound;
    // Engine ticks, 141120 to the millisecond: a sample at 1500 ms is expected at 211680000.
    long long mTicks;
    float mValue;
};
// A missing key yields zeros, and two missing keys would compare as equal. The tests therefore
// assert the key count before they compare ticks or values. A negative index is not handled.
KeyAt Key(ZozAnimCurve* curve, int index)
{
    if (!curve || index >= curve->KeyGetCount())
        return {false, 0, 0.0f};
    return {true, (long long)curve->KeyGetTime(index).Get(), curve->KeyGetValue(index)};
}

// Gives each test a temporary folder and a manager of its own, and puts the global time state back
// afterwards. Without that, the 100 frames per second set by an Animator would leak into later
// tests of the same process.
class RigAnimator : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        mMode = ZozTime::gsGlobalTimeMode;
        mTimeObject = ZozTime::gsTimeObject;
        // Must come before a test writes anything, since the template and the exported files use
        // bare names relative to the current folder.
        EnterRoot();
        mManager = ZozManager::Create();
    }
    void TearDown() override
    {
        mManager->Destroy();
        ZozTime::gsGlobalTimeMode = mMode;
        ZozTime::gsTimeObject = mTimeObject;
        zudavi_test::TempFolderTest::TearDown();
    }

    // Returns void because ASSERT_TRUE needs it; a failure leaves only this helper and the calling
    // test carries on. The call inside is qualified, as the plain name would find this member. No
    // stdout capture may be open on entry, since googletest allows one at a time.
    static void WriteTemplate(rig_test::RigShape shape)
    {
        testing::internal::CaptureStdout();
        bool saved = rig_test::WriteTemplate(shape);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved) << printed;
    }

    // A scene of the test's manager with a rig of the given shape mapped onto a humanoid, no template needed.
    ZozScene* RiggedScene(rig_test::RigShape shape, Humanoid& humanoid)
    {
        ZozScene* scene = ZozScene::Create(mManager, "Keyed");
        // Entry 0 is the "Rig" node, not the scene root. For eEmpty it is null.
        humanoid.SetRootNode(rig_test::BuildRig(scene, shape)[0]);
        return scene;
    }

    // Swallows the line the constructor prints, so later captures hold only the text of the call
    // under test. The animator is given a plain pointer to the humanoid, so callers declare the
    // humanoid first and it is destroyed last.
    static std::unique_ptr<Animator> MakeAnimator(ZozScene* scene, Humanoid* humanoid, int clipCount)
    {
        testing::internal::CaptureStdout();
        std::unique_ptr<Animator> animator = std::make_unique<Animator>(scene, humanoid, clipCount);
        testing::internal::GetCapturedStdout();
        return animator;
    }

    ZozManager* mManager = nullptr;
    int mMode = 0;
    ZozTimeModeObject* mTimeObject = nullptr;
};

TEST_F(RigAnimator, ConstructionSetsTheTimeModeAndOneStackPerClip)
{
    for (int clipCount : {-2, 0, 1, 3}) {
        // Reset in every round, so that the check for eRate100 below cannot pass on what the
        // previous animator left behind.
        ZozTime::SetGlobalTimeMode(ZozTime::eRate30);
        ZozScene* scene = ZozScene::Create(mManager, "Clips");
        testing::internal::CaptureStdout();
        Animator animator(scene, nullptr, clipCount);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Animator was used...\n");
        EXPECT_EQ(animator.GetHumanoid(), nullptr);
        ASSERT_EQ(scene->GetCharacterPoseCount(), 1);
        EXPECT_STREQ(scene->GetCharacterPose(0)->GetName(), "cpose");
        EXPECT_EQ(scene->GetGlobalSettings()->GetTimeMode(), ZozTime::eRate100);
        // Stored, though the getter answers -1 outside the custom mode.
        EXPECT_EQ(scene->GetGlobalSettings()->CustomFrameRate.Get(), 100.0);
        EXPECT_EQ(ZozTime::GetGlobalTimeMode(), ZozTime::eRate100);
        // A negative clip count behaves like zero: no stacks, while the pose and the time mode are
        // still set.
        const int expected = clipCount > 0 ? clipCount : 0;
        ASSERT_EQ(scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>(), expected) << clipCount;
        for (int i = 0; i < expected; ++i) {
            ZozAnimStack* stack = Stack(scene, i);
            EXPECT_EQ(std::string(stack->GetName()), "Clip_" + std::to_string(i));
            ASSERT_EQ(stack->GetMemberCount<ZozAnimLayer>(), 1);
            EXPECT_STREQ(stack->GetMember<ZozAnimLayer>(0)->GetName(), "Base_Layer");
        }
    }
}

TEST_F(RigAnimator, DefaultStackHoldsItsBaseLayer)
{
    ZozScene* scene = ZozScene::Create(mManager, "Default");
    ZozAnimStack* stack = nullptr;
    CreateDefaultAnimStackAndLayer(scene, stack);
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->GetName(), "Base_Stack");
    ASSERT_EQ(stack->GetMemberCount<ZozAnimLayer>(), 1);
    EXPECT_STREQ(stack->GetMember<ZozAnimLayer>(0)->GetName(), "Base_Layer");
    // The pointer still holds the first stack here, so the null seen afterwards shows that a null
    // scene clears the output argument.
    CreateDefaultAnimStackAndLayer(nullptr, stack);
    EXPECT_EQ(stack, nullptr);
}

TEST_F(RigAnimator, KeyLandsRawOnTheBonesCurvesOfItsClip)
{
    struct Case
    {
        int mClip;
        sensorData mSample;
        long long mTicks;
        const char* mBone;
    };
    // Fields run branchID, positionID, nodeType, Time, rotation X Y Z W, position X Y Z. Expected
    // ticks are Time times 141120, so 1001 ms gives 141261120. The nodeType values 0, 16 and 20
    // select the bones named at the end of each row.
    const Case kCases[] = {
        {0, {3, 4, 0, 1500, 10, 20, 30, 1, 4, 5, 6}, 211680000LL, "Hips"},      // 1.5 s, the inner "Hips"
        {2, {0, 9, 16, 0, -0.5f, 0.25f, 0.125f, 0.75f, 0, 0, -2}, 0LL, "Head"}, // another bone, another clip
        {1, {255, 255, 20, 1001, 0.1f, 0.2f, 0.3f, 0.9f, 1, 2, 3}, 141261120LL, "RightHand"}, // a whole ms
    };
    for (const Case& c : kCases) {
        Humanoid humanoid;
        ZozScene* scene = RiggedScene(rig_test::RigShape::eFull, humanoid);
        std::unique_ptr<Animator> animator = MakeAnimator(scene, &humanoid, 3);
        sensorData sample = c.mSample;
        testing::internal::CaptureStdout();
        animator->ApplyAnimationKey(c.mClip, &sample);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), KeyLine(sample, c.mBone));

        ZozNode* bone = humanoid.GetBone(sample.nodeType);
        ZozAnimLayer* layer = ClipLayer(scene, c.mClip);
        // The rotation components are expected on the curves unchanged, with no conversion to
        // angles, which is why the comparison below is exact.
        const float rotation[3] = {sample.rotationX, sample.rotationY, sample.rotationZ};
        const float position[3] = {sample.positionX, sample.positionY, sample.positionZ};
        for (int axis = 0; axis < 3; ++axis) {
            for (auto [property, value] :
                 {std::pair{&bone->LclRotation, rotation[axis]}, std::pair{&bone->LclTranslation, position[axis]}}) {
                ZozAnimCurve* curve = Curve(*property, layer, axis);
                ASSERT_NE(curve, nullptr) << c.mBone << axis;
                ASSERT_EQ(curve->KeyGetCount(), 1);
                KeyAt key = Key(curve, 0);
                EXPECT_EQ(key.mTicks, c.mTicks);
                EXPECT_EQ(key.mValue, value) << c.mBone << axis;
            }
        }
        // Six curves and no more: rotationW has no channel to land on, and the other clips got nothing.
        EXPECT_EQ(CurveCount(scene), 6);
        EXPECT_EQ(bone->LclRotation.GetCurveNode(layer, false)->GetChannelsCount(), 3u);
        for (int other = 0; other < 3; ++other) {
            if (other != c.mClip) {
                EXPECT_EQ(bone->LclRotation.GetCurveNode(ClipLayer(scene, other), false), nullptr);
            }
        }
    }
}

TEST_F(RigAnimator, ManySamplesKeyAsSingleOnesWithoutALine)
{
    Humanoid humanoid;
    ZozScene* scene = RiggedScene(rig_test::RigShape::eFull, humanoid);
    std::unique_ptr<Animator> animator = MakeAnimator(scene, &humanoid, 2);
    std::vector<sensorData> samples;
    // Gives each of the 21 bones three samples: bone 0 gets numbers 0, 21 and 42, at 0, 210 and
    // 420 ms. Most values depend on i, so a key stored for the wrong bone or out of order shows
    // up.
    for (int i = 0; i < 63; ++i)
        samples.push_back({0, 0, uint8_t(i % 21), uint32_t(10 * i), float(i), float(-i), 0.5f, 1, float(2 * i), 0, 1});
    // Addresses are taken only once the vector is full, because a push_back that reallocates would
    // leave earlier pointers dangling.
    std::vector<sensorData*> pointers;
    for (sensorData& sample : samples)
        pointers.push_back(&sample);

    testing::internal::CaptureStdout();
    // Clip 0 is keyed one sample at a time and clip 1 by one array call. Both hold the same bones
    // and times, so the loops below can compare them curve by curve.
    for (sensorData& sample : samples)
        animator->ApplyAnimationKey(0, &sample);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(animator->ApplyAnimations(1, pointers.data(), int(pointers.size())), 63);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    for (int slot = 0; slot < Humanoid::kBoneCount; ++slot) {
        ZozNode* bone = humanoid.GetBone(slot);
        for (ZozProperty* property : {(ZozProperty*)&bone->LclRotation, (ZozProperty*)&bone->LclTranslation}) {
            for (int axis = 0; axis < 3; ++axis) {
                ZozAnimCurve* single = Curve(*property, ClipLayer(scene, 0), axis);
                ZozAnimCurve* many = Curve(*property, ClipLayer(scene, 1), axis);
                ASSERT_TRUE(single && many) << slot;
                ASSERT_EQ(many->KeyGetCount(), 3) << slot;
                ASSERT_EQ(single->KeyGetCount(), 3) << slot;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(Key(many, k).mTicks, Key(single, k).mTicks);
                    EXPECT_EQ(Key(many, k).mValue, Key(single, k).mValue);
                }
            }
        }
    }
}

TEST_F(RigAnimator, RefusedSamplesKeyNothingAndPrintNothing)
{
    // Keyable as it stands with a humanoid and clip 0 or 1, so each case below is refused for the
    // single thing it changes.
    const sensorData good = {1, 2, 0, 100, 1, 2, 3, 4, 5, 6, 7};
    auto withNode = [&](uint8_t node) {
        sensorData s = good;
        s.nodeType = node;
        return s;
    };
    struct Case
    {
        const char* mWhat;
        int mClip;
        bool mNull;
        sensorData mSample;
        bool mHumanoid;
    };
    const Case kCases[] = {
        {"null sample", 0, true, good, true},
        {"nodeType 21", 0, false, withNode(21), true},
        {"nodeType 255", 0, false, withNode(255), true},
        {"empty slot", 0, false, withNode(16), true}, // the rig has no "Head"
        {"clip below 0", -1, false, good, true},
        {"clip at the count", 2, false, good, true},
        {"clip far out", INT_MAX, false, good, true},
        {"no humanoid", 0, false, good, false},
    };
    for (const Case& c : kCases) {
        Humanoid humanoid;
        ZozScene* scene = RiggedScene(rig_test::RigShape::eWithoutHead, humanoid);
        std::unique_ptr<Animator> animator = MakeAnimator(scene, c.mHumanoid ? &humanoid : nullptr, 2);
        // Taken after the rig and the animator exist, so the comparison covers only what the two
        // refused calls might add.
        const int curves = CurveCount(scene), curveNodes = CurveNodeCount(scene);
        sensorData sample = c.mSample;
        sensorData* pointer = c.mNull ? nullptr : &sample;
        testing::internal::CaptureStdout();
        animator->ApplyAnimationKey(c.mClip, pointer);
        // The address of the single pointer serves as an array of one. The answer is 1 even though
        // nothing is keyed, as the return value counts samples handed in, not keys made.
        EXPECT_EQ(animator->ApplyAnimations(c.mClip, &pointer, 1), 1) << c.mWhat;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.mWhat;
        EXPECT_EQ(CurveCount(scene), curves) << c.mWhat;
        EXPECT_EQ(CurveNodeCount(scene), curveNodes) << c.mWhat;
    }
}

TEST_F(RigAnimator, ArraysCountEverySampleButKeyOnlyTheGoodOnes)
{
    Humanoid humanoid;
    ZozScene* scene = RiggedScene(rig_test::RigShape::eFull, humanoid);
    std::unique_ptr<Animator> animator = MakeAnimator(scene, &humanoid, 1);
    sensorData good = {0, 0, 0, 20, 1, 2, 3, 4, 5, 6, 7};
    sensorData bad = good;
    bad.nodeType = 30;
    sensorData* samples[] = {&good, nullptr, &bad};
    // A null array or a count of zero or less answers 0 and leaves the scene without curves,
    // unlike an array whose entries are bad.
    EXPECT_EQ(animator->ApplyAnimations(0, nullptr, 3), 0);
    EXPECT_EQ(animator->ApplyAnimations(0, samples, 0), 0);
    EXPECT_EQ(animator->ApplyAnimations(0, samples, -4), 0);
    EXPECT_EQ(CurveCount(scene), 0);
    // All three entries count, but only the first is keyed: three rotation and three translation
    // curves. The null in the middle must not stop the loop or shift the entries after it.
    EXPECT_EQ(animator->ApplyAnimations(0, samples, 3), 3);
    EXPECT_EQ(CurveCount(scene), 6);
    EXPECT_EQ(Curve(humanoid.GetBone(0)->LclRotation, ClipLayer(scene, 0), 0)->KeyGetCount(), 1);
}

TEST_F(RigAnimator, ExportWritesEveryClipWithItsKeys)
{
    // Has to precede the constructor, which reads the template; without the file the exporter ends
    // up with no humanoid.
    WriteTemplate(rig_test::RigShape::eFull);
    testing::internal::CaptureStdout();
    VexilZozExporter exporter(3);
    std::string built = testing::internal::GetCapturedStdout();
    ASSERT_NE(exporter.GetHumanoid(), nullptr) << built;
    // The order of the two lines matters: the humanoid must exist before the animator is built,
    // since the animator is handed its pointer.
    EXPECT_NE(built.find("Humanoid created successfully\nAnimator was used...\n"), std::string::npos) << built;
    EXPECT_EQ(exporter.GetAnimator()->GetHumanoid(), exporter.GetHumanoid());

    // Clip c gets c + 1 keys on the inner "Hips", 40 ms apart.
    for (int clip = 0; clip < 3; ++clip) {
        std::vector<sensorData> samples;
        // Rotation X carries the clip number, rotation Y the key number and translation Z both, so
        // clip 2 gets Z values 20, 21 and 22. Keys that end up in another clip or order after the
        // round trip are then noticed.
        for (int k = 0; k <= clip; ++k)
            samples.push_back({0, 0, 0, uint32_t(40 * k), float(clip), float(k), 0, 1, 0, 0, float(10 * clip + k)});
        std::vector<sensorData*> pointers;
        for (sensorData& sample : samples)
            pointers.push_back(&sample);
        EXPECT_EQ(exporter.AddData(clip, pointers.data(), int(pointers.size())), clip + 1);
    }
    char path[] = "rig.zoz";
    char version[] = "ZOZ202000";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(exporter.Export(7, path, version)); // no clip 7: the clip argument picks nothing
    std::string saved = testing::internal::GetCapturedStdout();
    EXPECT_NE(saved.find("[Common.SaveScene] Auto changed fileFormat from -1 to 1\n"), std::string::npos) << saved;

    // Loading goes through a fresh manager and scene, so what is checked comes from the file and
    // not from the exporter's objects, which are still alive.
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    testing::internal::CaptureStdout();
    InitializeSdkObjects(manager, scene);
    bool loaded = LoadScene(manager, scene, path);
    std::string read = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << read;
    ASSERT_EQ(scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>(), 3);
    ZozNode* hips = InnerHips(scene);
    ASSERT_NE(hips, nullptr);
    EXPECT_STREQ(hips->GetName(), "Hips");
    for (int clip = 0; clip < 3; ++clip) {
        EXPECT_EQ(std::string(Stack(scene, clip)->GetName()), "Clip_" + std::to_string(clip));
        ZozAnimLayer* layer = ClipLayer(scene, clip);
        ASSERT_NE(layer, nullptr);
        ZozAnimCurve* rotationX = Curve(hips->LclRotation, layer, 0);
        ZozAnimCurve* rotationY = Curve(hips->LclRotation, layer, 1);
        ZozAnimCurve* translationZ = Curve(hips->LclTranslation, layer, 2);
        ASSERT_TRUE(rotationX && rotationY && translationZ) << clip;
        ASSERT_EQ(rotationX->KeyGetCount(), clip + 1);
        for (int k = 0; k <= clip; ++k) {
            EXPECT_EQ(Key(rotationX, k).mValue, float(clip));
            EXPECT_EQ(Key(rotationY, k).mValue, float(k));
            EXPECT_EQ(Key(translationZ, k).mValue, float(10 * clip + k));
            // The step between keys is 40 ms, or 5644800 ticks, and must survive saving and
            // loading without rounding.
            EXPECT_EQ(Key(rotationY, k).mTicks, 40LL * k * 141120);
        }
    }
    DestroySdkObjects(manager, false);
}

TEST_F(RigAnimator, ExporterWithoutTemplateExportsAnUnkeyedScene)
{
    // No template is written here, so the import fails. The exporter must still have a scene and
    // an animator with its two clips, and only the humanoid is missing.
    testing::internal::CaptureStdout();
    VexilZozExporter exporter(2);
    std::string built = testing::internal::GetCapturedStdout();
    EXPECT_EQ(exporter.GetHumanoid(), nullptr);
    ASSERT_NE(exporter.GetScene(), nullptr);
    ASSERT_NE(exporter.GetAnimator(), nullptr);
    EXPECT_NE(built.find("Getting mesh!!Call to ZozImporter::Initialize() failed.\n"), std::string::npos) << built;
    EXPECT_EQ(built.find("creating humanoid"), std::string::npos) << built;

    sensorData sample = {0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7};
    sensorData* samples[] = {&sample};
    testing::internal::CaptureStdout();
    exporter.AddKey(0, &sample);
    // Still answers 1 without a humanoid, because the animator exists and counts the sample
    // although it keys nothing.
    EXPECT_EQ(exporter.AddData(0, samples, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(CurveCount(exporter.GetScene()), 0);

    char path[] = "bare.zoz";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(exporter.Export(0, path, nullptr));
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    InitializeSdkObjects(manager, scene);
    bool loaded = LoadScene(manager, scene, path);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << printed;
    EXPECT_EQ(scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>(), 2);
    EXPECT_EQ(CurveCount(scene), 0);
    DestroySdkObjects(manager, false);
}

TEST_F(RigAnimator, DestroyedExporterRefusesEverything)
{
    WriteTemplate(rig_test::RigShape::eFull);
    testing::internal::CaptureStdout();
    // Stays in scope to the end of the test, so its destructor also runs after the explicit
    // Destroy calls.
    VexilZozExporter exporter(2);
    // Owned objects go with the exporter also when nobody calls Destroy.
    delete new VexilZozExporter(1);
    sensorData sample = {0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7};
    exporter.AddKey(1, &sample);
    exporter.Destroy();
    // Repeated on purpose: a second call finds the objects already gone and must not release them
    // again.
    exporter.Destroy();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(exporter.GetScene(), nullptr);
    EXPECT_EQ(exporter.GetHumanoid(), nullptr);
    EXPECT_EQ(exporter.GetAnimator(), nullptr);
    sensorData* samples[] = {&sample};
    char path[] = "gone.zoz";
    testing::internal::CaptureStdout();
    exporter.AddKey(0, &sample);
    // Answers 0 here, in contrast to the 1 of an exporter that merely lacks a humanoid, since no
    // animator is left to count the sample.
    EXPECT_EQ(exporter.AddData(0, samples, 1), 0);
    EXPECT_FALSE(exporter.Export(0, path, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A refused export must not leave an empty or partial file behind either.
    EXPECT_NE(access(path, F_OK), 0);
}

} // namespace
