// The animation handles on a scene written by the ZOZ 7 writer and loaded through the C interface: a stack of
// two layers, curves keyed at 1/30 s, -1/30 s and 1 s with constant, linear and cubic keys; key copies, the
// key arrays, the out-of-bounds lines and the handles that hold nothing.

#include <gtest/gtest.h>

#include <string>

#include "host_api/exposeanimationcurve.h"
#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Writes a small animated scene to a file, loads it through the C interface and checks what the
// stack, layer, curve and key handles report. SetUp builds the scene with the engine's own
// classes, saves it, destroys it and loads the file, so the handles show what the file kept. The
// tests then walk from the stack to its layers, from a node and a layer to a curve, and from a
// curve to its keys. Printed runs a call and returns what it wrote to standard output, which lets
// a test compare the exact error lines; captures cannot be nested.
template <typename Call> std::string Printed(Call&& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

constexpr int64_t kThirtieth = 4704000; // 1/30 s in ticks

// KeyAdd gives the index at which the key landed, and KeySet fills that slot. Using the returned
// index matters because SetUp adds its keys out of time order.
void Key(ZozAnimCurve* curve, int64_t ticks, float value, ZozAnimCurveDef::EInterpolationType interpolation)
{
    const ZozTime time(ticks);
    const int index = curve->KeyAdd(time);
    curve->KeySet(index, time, value, interpolation);
}

// "Take" with the layers "Base" and "Over"; "Mover" keyed in Base on translation X (three keys) and in Over on
// rotation Z (one key).
class HostAnimationTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        const std::string path = At("animated.zoz");
        testing::internal::CaptureStdout();
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        InitializeSdkObjects(manager, scene);
        const ZozIOPluginRegistryServices& services = ZozServices<ZozIOPluginRegistryServices>::Get();
        // Saving and loading both need these plugins, so without them the test is skipped. The
        // manager is destroyed and the capture closed first, because GTEST_SKIP returns from SetUp
        // at once.
        if (!services.mCreateReaderZoz7 || !services.mCreateWriterZoz7) {
            DestroySdkObjects(manager, true);
            testing::internal::GetCapturedStdout();
            GTEST_SKIP() << "no ZOZ 7 reader and writer";
        }
        ZozNode* mover = ZozNode::Create(scene, "Mover");
        scene->GetRootNode()->AddChild(mover);
        ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
        ZozAnimLayer* base = ZozAnimLayer::Create(scene, "Base");
        ZozAnimLayer* over = ZozAnimLayer::Create(scene, "Over");
        stack->AddMember(base);
        stack->AddMember(over);
        scene->SetCurrentAnimationStack(stack);
        // The node is new and has no curve yet, so the last argument is true to have one made on
        // this layer.
        ZozAnimCurve* x = mover->LclTranslation.GetCurve(base, mover->LclTranslation.GetNameAsCStr(), "X", true);
        Key(x, kThirtieth, 1.5f, ZozAnimCurveDef::eInterpolationConstant);
        // Added second but earliest in time: the tests expect this key at index 0, before the one
        // at 1/30 s.
        Key(x, -kThirtieth, -2.0f, ZozAnimCurveDef::eInterpolationLinear);
        Key(x, 30 * kThirtieth, 4.25f, ZozAnimCurveDef::eInterpolationCubic);
        ZozAnimCurve* z = mover->LclRotation.GetCurve(over, mover->LclRotation.GetNameAsCStr(), "Z", true);
        Key(z, 0, 90.0f, ZozAnimCurveDef::eInterpolationLinear);
        const bool saved = SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
        // The source scene is gone before the load, so nothing the handles return can come from
        // it.
        DestroySdkObjects(manager, true);
        mHandle = ExposeScene_LoadZozFromFile(path.c_str(), false);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The asserts wait until the capture is closed: a failing one leaves SetUp at once, and
        // the collected output goes into its message.
        ASSERT_TRUE(saved) << printed;
        ASSERT_TRUE(ExposeScene_IsSceneValid(mHandle)) << printed;
        char name[] = "Mover";
        mMover = ExposeScene_FindNodeWithName(mHandle, name);
        ASSERT_NE(mMover, nullptr);
        ASSERT_EQ(ExposeScene_GetNumberOfAnimationStacks(mHandle), 1);
        mStack = ExposeScene_GetAnimationStackAtIndex(mHandle, 0);
        ASSERT_EQ(ExposeAnimationStack_GetNumberOfAnimationLayers(mStack), 2);
        mBase = ExposeAnimationStack_GetAnimationLayerAtIndex(mStack, 0);
        mOver = ExposeAnimationStack_GetAnimationLayerAtIndex(mStack, 1);
        ASSERT_TRUE(mBase && mOver);
    }
    void TearDown() override
    {
        // The handle goes before the base fixture's own TearDown, the reverse of the order in
        // SetUp.
        Printed([&] { ExposeScene_Destroy(mHandle); });
        zudavi_test::TempFolderTest::TearDown();
    }

    ExposeScene* mHandle = nullptr;
    ExposeNode* mMover = nullptr;
    ExposeAnimationStack* mStack = nullptr;
    ExposeAnimationLayer* mBase = nullptr;
    ExposeAnimationLayer* mOver = nullptr;
};

TEST_F(HostAnimationTest, StackAndLayersByNameAndIndex)
{
    char name[16] = {};
    ASSERT_EQ(ExposeAnimationStack_GetLengthOfName(mStack), 4);
    EXPECT_TRUE(ExposeAnimationStack_CopyNameToBuffer(mStack, name, 16));
    EXPECT_STREQ(name, "Take");
    ASSERT_EQ(ExposeAnimationLayer_GetLengthOfName(mBase), 4);
    EXPECT_TRUE(ExposeAnimationLayer_CopyNameToBuffer(mBase, name, 16));
    EXPECT_STREQ(name, "Base");
    EXPECT_TRUE(ExposeAnimationLayer_CopyNameToBuffer(mOver, name, 16));
    EXPECT_STREQ(name, "Over");
    // One index just past the end and one below zero. The printed range ends with the count, so 2
    // is named in the line although it is refused itself.
    for (int index : {2, -1}) {
        // Starts on a real layer, so the null checked below must come from the call.
        ExposeAnimationLayer* layer = mBase;
        EXPECT_EQ(Printed([&] { layer = ExposeAnimationStack_GetAnimationLayerAtIndex(mStack, index); }),
                  "ERROR: ExposeAnimationStack::GetAnimationLayerAtIndex index out of bounds: " +
                      std::to_string(index) + " not-in [0, 2]\n");
        EXPECT_EQ(layer, nullptr);
    }
}

TEST_F(HostAnimationTest, KeysLeaveInMillisecondsWithTheirInterpolation)
{
    ExposeAnimationCurve* x = ExposeNode_GetLclTranslationCurve(mMover, mBase, 0);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(ExposeAnimationCurve_GetNumberOfKeys(x), 3);
    // One slot more than the curve has keys, each filled with 7. The last slot must still hold 7
    // afterwards, which shows that the copy stops at the key count.
    long long times[4] = {7, 7, 7, 7};
    float values[4] = {7, 7, 7, 7};
    signed char interpolations[4] = {7, 7, 7, 7};
    EXPECT_EQ(Printed([&] { ExposeAnimationCurve_CopyKeyDataToBuffer(x, times, values, interpolations); }), "");
    // A tick count of 4704000 is 33.33 ms and leaves as 33; the negative key leaves as -33, where
    // rounding down would give -34. Thirty times 4704000 ticks is exactly 1000 ms.
    const long long kTimes[3] = {-33, 33, 1000};
    const float kValues[3] = {-2.0f, 1.5f, 4.25f};
    // In time order, not in the order the keys were added: linear leaves as 4, constant as 2 and
    // cubic as 8.
    const signed char kInterpolations[3] = {4, 2, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(times[i], kTimes[i]) << i;
        EXPECT_EQ(values[i], kValues[i]) << i;
        EXPECT_EQ(interpolations[i], kInterpolations[i]) << i;
        // The single-key handle has to agree with the arrays on time, value and interpolation.
        ExposeAnimationCurveKey* key = ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(x, i);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(ExposeAnimationCurveKey_GetTimeInMilliseconds(key), kTimes[i]);
        EXPECT_EQ(ExposeAnimationCurveKey_GetValue(key), kValues[i]);
        EXPECT_EQ(ExposeAnimationCurveKey_GetInterpolationMethod(key), kInterpolations[i]);
    }
    EXPECT_EQ(times[3], 7) << "exactly the key count";
    EXPECT_EQ(values[3], 7.0f);
    EXPECT_EQ(interpolations[3], 7);
    // The other layer holds the rotation curve only.
    EXPECT_EQ(ExposeNode_GetLclTranslationCurve(mMover, mOver, 0), nullptr);
    // SetUp keyed rotation Z in this layer, and component 2 is Z, as component 0 is X for the
    // translation above.
    ExposeAnimationCurve* z = ExposeNode_GetLclRotationCurve(mMover, mOver, 2);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(ExposeAnimationCurve_GetNumberOfKeys(z), 1);
    // A null array is skipped with a line; the others are written.
    long long moreTimes[3] = {};
    signed char moreInterpolations[3] = {};
    EXPECT_EQ(Printed([&] { ExposeAnimationCurve_CopyKeyDataToBuffer(x, moreTimes, nullptr, moreInterpolations); }),
              "ERROR: ExposeAnimationCurve::CopyKeyDataToBuffer buffer is null\n");
    // The arrays on both sides of the null one are filled: the last time is 1000 and the first key
    // is linear, 4.
    EXPECT_EQ(moreTimes[2], 1000);
    EXPECT_EQ(moreInterpolations[0], 4);
}

TEST_F(HostAnimationTest, KeyHandleIsACopyAndIndicesOutsideAreRefused)
{
    ExposeAnimationCurve* x = ExposeNode_GetLclTranslationCurve(mMover, mBase, 0);
    ASSERT_NE(x, nullptr);
    // Index 1 is the key at 1/30 s with the value 1.5.
    ExposeAnimationCurveKey* key = ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(x, 1);
    ASSERT_NE(key, nullptr);
    // The new time, 2/30 s, still lies between the neighbours at -1/30 s and 1 s, so the key stays
    // at index 1 and the next call changes the same key.
    x->GetAnimCurve()->KeySetTime(1, ZozTime(2 * kThirtieth));
    x->GetAnimCurve()->KeySetValue(1, 9.0f);
    // The handle keeps the 33 ms and 1.5 it was made with, although the curve now holds another
    // time and value there.
    EXPECT_EQ(ExposeAnimationCurveKey_GetTimeInMilliseconds(key), 33);
    EXPECT_EQ(ExposeAnimationCurveKey_GetValue(key), 1.5f);
    for (int index : {3, -1}) {
        // Starts as a valid key handle, so a null afterwards proves that the call returned null.
        ExposeAnimationCurveKey* outside = key;
        EXPECT_EQ(Printed([&] { outside = ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(x, index); }),
                  "ERROR: ExposeAnimationCurve::GetAnimationCurveKeyAtIndex index out of bounds: " +
                      std::to_string(index) + " not-in [0, 3]\n");
        EXPECT_EQ(outside, nullptr);
    }
}

// A curve without key storage: no keys, nothing copied.
TEST_F(HostAnimationTest, CurveWithoutKeysCopiesNothing)
{
    ExposeAnimationCurve* x = ExposeNode_GetLclTranslationCurve(mMover, mBase, 0);
    ASSERT_NE(x, nullptr);
    x->GetAnimCurve()->KeyClear();
    long long times[1] = {7};
    EXPECT_EQ(ExposeAnimationCurve_GetNumberOfKeys(x), 0);
    // The two null arrays bring no error line here, unlike in a copy from a curve that has keys.
    EXPECT_EQ(Printed([&] { ExposeAnimationCurve_CopyKeyDataToBuffer(x, times, nullptr, nullptr); }), "");
    EXPECT_EQ(times[0], 7);
}

// A stack index past the stacks gives a handle on no stack: every query prints its line.
TEST_F(HostAnimationTest, StackPastTheStacksHoldsNothing)
{
    ExposeAnimationStack* none = ExposeScene_GetAnimationStackAtIndex(mHandle, 1);
    // The handle itself is not null, so a caller cannot tell from the pointer that there is no
    // stack behind it.
    ASSERT_NE(none, nullptr);
    // Filled with 5 so that the last check can tell whether the refused copy wrote to the buffer.
    char name[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    // Four calls but three lines: the length query returns 0 without printing. A failed check
    // inside the lambda prints into the captured text too, so it also shows up in the comparison.
    EXPECT_EQ(Printed([&] {
                  EXPECT_EQ(ExposeAnimationStack_GetNumberOfAnimationLayers(none), 0);
                  EXPECT_EQ(ExposeAnimationStack_GetAnimationLayerAtIndex(none, 0), nullptr);
                  EXPECT_EQ(ExposeAnimationStack_GetLengthOfName(none), 0);
                  EXPECT_FALSE(ExposeAnimationStack_CopyNameToBuffer(none, name, 8));
              }),
              "ERROR: ExposeAnimationStack::GetNumberOfAnimationLayers _animStack is null\n"
              "ERROR: ExposeAnimationStack::GetAnimationLayerAtIndex _animStack is null\n"
              "ERROR: CopyNameToBuffer object is null\n");
    EXPECT_EQ(name[0], 5);
}

} // namespace
