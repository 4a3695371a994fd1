/*
 * Drives the node part of the host API through its C functions, plus a few handle methods called
 * directly, and checks three things together: the returned value, the exact text on stdout, and
 * the memory around the output buffer. Most tests build a small scene in memory, wrap it in a
 * scene handle, and compare what a node handle reports with what the engine objects hold. Buffers
 * come prefilled with a guard value, so a write past the end, or a write by a call that should
 * refuse, shows up as a changed guard. Stdout is captured around calls whose messages matter, and
 * a capture has to be closed before the next one opens. The last test goes through a file instead:
 * it saves an animated scene, destroys that manager, loads the file and evaluates the node it
 * finds.
 */
#include "host_api/exposenode.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host_api/exposeanimationcurve.h"
#include "host_api/exposeanimationlayer.h"
#include "host_api/exposeanimationstack.h"
#include "host_api/exposemesh.h"
#include "host_api/exposescene.h"
#include "host_api/exposesurfacematerial.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/alloc_hooks.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace {

using namespace zudavi;

// The fraction is a quarter, so the value is exact in binary and can be compared with ==. No
// expected result in these tests equals it, which lets a surviving guard stand for "not written".
constexpr double kNodeGuard = -7777.25;

// A buffer of count doubles followed by four guards, all guards at first.
std::vector<double> NodeGuarded(size_t count)
{
    return std::vector<double>(count + 4, kNodeGuard);
}

// With first = 0 this says the call wrote nothing at all; with first = the layout's count it says
// the call stopped in time. A first at or past the end checks nothing and gives true, so the
// buffer must come from NodeGuarded with its four extra slots.
bool NodeGuardsFrom(const std::vector<double>& buffer, size_t first)
{
    for (size_t i = first; i < buffer.size(); ++i) {
        if (buffer[i] != kNodeGuard)
            return false;
    }
    return true;
}

// The count must not exceed the buffer's size, since the end iterator is formed without a check.
// The copy is compared as a whole vector, so a mismatch prints all the values at once.
std::vector<double> NodeHead(const std::vector<double>& buffer, size_t count)
{
    return std::vector<double>(buffer.begin(), buffer.begin() + long(count));
}

// A scene held by a scene handle: root -> Arm (-> Elbow (-> Wrist), Hand, Finger), and a stack "Take" with the
// layer "Base" made current.
class ExposeNodeScene : public ::testing::Test
{
protected:
    // The order matters: the children must hang under the arm before the handles are made, because
    // the last line relies on there being exactly three of them. After this the scene handle has
    // two node handles, the arm's and the empty one, and later counts start from that number.
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Built");
        mArm = AddNode(mScene->GetRootNode(), "Arm");
        mElbow = AddNode(mArm, "Elbow");
        AddNode(mElbow, "Wrist");
        AddNode(mArm, "Hand");
        AddNode(mArm, "Finger");
        mStack = ZozAnimStack::Create(mScene, "Take");
        mLayer = ZozAnimLayer::Create(mStack, "Base");
        mScene->SetCurrentAnimationStack(mStack);
        mHandle = new ExposeScene(mScene, false, mManager);
        mArmHandle = new ExposeNode(mHandle, mArm);
        // The arm's children stand at 0 (Elbow), 1 (Hand) and 2 (Finger), so index 3 is the first
        // one past them and yields a handle whose node is null. A fourth child added above would
        // turn this into a working handle and break the tests that need a null node.
        mEmpty = ExposeNode_GetChildAtIndex(mArmHandle, 3);
    }
    void TearDown() override
    {
        // Whatever the destruction prints is captured and thrown away, which keeps the test log
        // clear. GoogleTest allows one stdout capture at a time, so a test must have closed its
        // own before it gets here. Destroying the scene handle is the sole cleanup; the tests
        // delete none of the handles they create with new.
        testing::internal::CaptureStdout();
        ExposeScene_Destroy(mHandle);
        testing::internal::GetCapturedStdout();
    }
    // Creating a node does not place it in the tree; AddChild does that, and the order of the
    // calls decides the child index the tests use later.
    ZozNode* AddNode(ZozNode* parent, const char* name)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        parent->AddChild(node);
        return node;
    }
    // Keys (seconds, value) on one channel of a property, made in the base layer; linear unless told otherwise.
    ZozAnimCurve* Keyed(ZozProperty& property, const char* channel,
                        std::initializer_list<std::pair<double, float>> keys,
                        ZozAnimCurveDef::EInterpolationType interpolation = ZozAnimCurveDef::eInterpolationLinear)
    {
        // The final true asks for the curve to be created when the channel has none, in contrast
        // to the host lookups tested below, which must not create. The returned pointer is what
        // those tests compare against.
        ZozAnimCurve* curve = property.GetCurve(mLayer, property.GetNameAsCStr(), channel, true);
        for (const auto& key : keys) {
            ZozTime time;
            time.SetSecondDouble(key.first);
            // KeyAdd gives the index of the key at this time, and the two calls after it use that
            // index at once. It should not be kept across another KeyAdd, because a key inserted
            // earlier in time would shift it.
            const int index = curve->KeyAdd(time);
            curve->KeySet(index, time, key.second, interpolation);
            // A constant key holds its own value up to the next key (auto tangents share the "next" bit).
            curve->KeySetConstantMode(index, ZozAnimCurveDef::eConstantStandard);
        }
        return curve;
    }

    // Plain pointers that the fixture does not free one by one. The handle is built from both the
    // scene and the manager, and TearDown goes through it alone.
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozNode* mArm = nullptr;
    ZozNode* mElbow = nullptr;
    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mLayer = nullptr;
    ExposeScene* mHandle = nullptr;
    ExposeNode* mArmHandle = nullptr;
    // A valid handle around a null node, which is a different case from a null handle. It serves
    // as the argument for the calls that must notice the missing node.
    ExposeNode* mEmpty = nullptr;
};

TEST_F(ExposeNodeScene, ChildrenAreDirectOnlyAndAnIndexPastThemGivesAnEmptyHandle)
{
    EXPECT_EQ(ExposeNode_GetChildCount(mArmHandle), 3); // the wrist, a grandchild, is not counted
    ExposeNode* first = ExposeNode_GetChildAtIndex(mArmHandle, 0);
    ExposeNode* again = ExposeNode_GetChildAtIndex(mArmHandle, 0);
    ASSERT_TRUE(first && again);
    // Asking twice for the same index gives two handles over one engine node. Handle pointers
    // therefore say nothing about identity; code that wants to know whether two handles mean the
    // same node has to compare GetNode() or the unique ID.
    EXPECT_NE(first, again);
    EXPECT_EQ(first->GetNode(), mElbow);
    EXPECT_EQ(again->GetNode(), mElbow);
    EXPECT_EQ(ExposeNode_GetChildCount(first), 1);
    ASSERT_NE(mEmpty, nullptr);
    EXPECT_EQ(mEmpty->GetNode(), nullptr);
    // A negative index is treated like one past the end: no message, and a handle without node
    // instead of a null pointer.
    testing::internal::CaptureStdout();
    ExposeNode* negative = ExposeNode_GetChildAtIndex(mArmHandle, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->GetNode(), nullptr);
    // Every handle belongs to the scene handle: the arm's, the empty one, and the three here.
    EXPECT_EQ(mHandle->GetAllocatedNodeCount(), 5);
    EXPECT_EQ(ExposeNode_GetUniqueID(first), mElbow->GetUniqueID());
}

// Every call on a handle without node: its one line, its neutral result, and the buffer left as it was.
TEST_F(ExposeNodeScene, EveryCallWithoutNodePrintsItsLineAndAnswersNeutrally)
{
    // One row per C function. Captureless lambdas convert to plain function pointers, and the
    // result is widened to double so that counts, flags and sizes fit one column; returned
    // pointers are reduced to 1.0 for non-null and 0.0 for null. Functions that return nothing
    // report 0.0, so for them the line and the guards carry the test.
    struct Case
    {
        const char* mLine;
        double (*mCall)(ExposeNode* node, double* buffer);
        double mNeutral;
    };
    const Case kCases[] = {
        {"ERROR: ExposeNode::GetChildCount _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_GetChildCount(n)); }, 0},
        {"ERROR: ExposeNode::GetChildAtIndex _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetChildAtIndex(n, 0) ? 1.0 : 0.0; }, 0},
        {"", [](ExposeNode* n, double*) { return double(ExposeNode_GetLengthOfName(n)); }, 0},
        {"ERROR: CopyNameToBuffer object is null\n",
         [](ExposeNode* n, double* b) { return double(ExposeNode_CopyNameToBuffer(n, reinterpret_cast<char*>(b), 8)); },
         0},
        {"ERROR: ExposeNode::CopyLocalTransformToBuffer _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_CopyLocalTransformToBuffer(n, b);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::GetIsRotationPropertyActive _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_GetIsRotationPropertyActive(n)); }, 0},
        {"ERROR: ExposeNode::CopyPrePostRotationToBuffer _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_CopyPrePostRotationToBuffer(n, b, 0);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::CopyGeometricTransformationToBuffer _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_CopyGeometricTransformationToBuffer(n, b, 0);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::CopyPivotTransformationToBuffer _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_CopyPivotTransformationToBuffer(n, b, 1);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::GetRotationOrder _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_GetRotationOrder(n, 0)); }, -1},
        {"ERROR: ExposeNode::GetLclTranslationCurve _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetLclTranslationCurve(n, nullptr, 0) ? 1.0 : 0.0; }, 0},
        {"ERROR: ExposeNode::GetLclRotationCurve _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetLclRotationCurve(n, nullptr, 1) ? 1.0 : 0.0; }, 0},
        {"ERROR: ExposeNode::GetLclScaleCurve _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetLclScaleCurve(n, nullptr, 2) ? 1.0 : 0.0; }, 0},
        {"ERROR: ExposeNode::GetUniqueID _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_GetUniqueID(n)); }, 0},
        {"ERROR: ExposeNode::GetMesh _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetMesh(n) ? 1.0 : 0.0; }, 0},
        {"ERROR: ExposeNode::IsSkeletonBone _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_IsSkeletonBone(n)); }, 0},
        {"ERROR: ExposeNode::GetSkeletonType _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_GetSkeletonType(n)); }, -1},
        {"ERROR: ExposeNode::GetSkeletonSize _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetSkeletonSize(n); }, -1.0},
        {"ERROR: ExposeNode::GetSkeletonLength _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetSkeletonLength(n); }, -1.0},
        {"ERROR: ExposeNode::EvaluateGlobalTransform _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_EvaluateGlobalTransform(n, b);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::EvaluateLocalTransform _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_EvaluateLocalTransform(n, b);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::EvaluateLocalTransform _node is null\n",
         [](ExposeNode* n, double* b) {
             // The message is that of the untimed evaluation, since the printed text names the
             // method EvaluateLocalTransform and not the C function that was called. The row above
             // expects the same line.
             ExposeNode_EvaluateLocalTransformAtTime(n, b, 0.5);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::GetLocalTranslation _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_GetLocalTranslation(n, b);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::GetLocalScaling _node is null\n",
         [](ExposeNode* n, double* b) {
             ExposeNode_GetLocalScaling(n, b);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::GetMaterialCount _node is null\n",
         [](ExposeNode* n, double*) { return double(ExposeNode_GetMaterialCount(n)); }, 0},
        {"ERROR: ExposeNode::GetMaterialAt _node is null\n",
         [](ExposeNode* n, double*) { return ExposeNode_GetMaterialAt(n, 0) ? 1.0 : 0.0; }, 0},
        {"ERROR: ExposeNode::AddMaterial _node is null\n",
         [](ExposeNode* n, double*) {
             ExposeNode_AddMaterial(n, nullptr);
             return 0.0;
         },
         0},
        {"ERROR: ExposeNode::SetShadingMode _node is null\n",
         [](ExposeNode* n, double*) {
             SetShadingMode(n, 2);
             return 0.0;
         },
         0},
    };
    for (const Case& c : kCases) {
        // Sixteen doubles is the size of a matrix, the largest layout written by any call in the
        // table, so a call that wrongly wrote would land inside the buffer and be seen. The name
        // row passes the same memory as characters, with a size of 8 bytes, which is one double.
        std::vector<double> buffer = NodeGuarded(16);
        testing::internal::CaptureStdout();
        double result = c.mCall(mEmpty, buffer.data());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.mLine);
        EXPECT_EQ(result, c.mNeutral) << c.mLine;
        EXPECT_TRUE(NodeGuardsFrom(buffer, 0)) << c.mLine;
    }
    // Still the arm's handle and the empty one. GetChildAtIndex on a handle without node answers
    // with a null pointer, unlike an index out of range on a real node, which does allocate a
    // handle.
    EXPECT_EQ(mHandle->GetAllocatedNodeCount(), 2); // no call made a handle

    // The methods no C function reaches test the node the same way; End is silent.
    double rotation[3] = {kNodeGuard, kNodeGuard, kNodeGuard};
    // These are called as methods, so no C function stands in between and the node test must sit
    // in the methods themselves. The four calls share one capture, and the expected text fixes
    // both the order of the three lines and the silence of the fourth call.
    testing::internal::CaptureStdout();
    mEmpty->GetLocalRotation(rotation, 0.0, ZozNode::eSourcePivotSet);
    mEmpty->SetPreRotation(rotation, ZozNode::eSourcePivotSet);
    mEmpty->SetLocalRotationAsPreRotationBegin();
    mEmpty->SetLocalRotationAsPreRotationEnd();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: ExposeNode::GetLocalRotation _node is null\n"
              "ERROR: ExposeNode::SetPreRotation _node is null\n"
              "ERROR: ExposeNode::SetLocalRotationAsPreRotationBegin _node is null\n");
    EXPECT_EQ(rotation[0], kNodeGuard);
}

// Each layout writes its count and not one double more.
TEST_F(ExposeNodeScene, LayoutsFillTheirCountAndLeaveTheGuards)
{
    // Nearly every slot gets its own number, so swapped fields, swapped axes or a mixed-up pivot
    // set would show in the comparison. The values are small integers or binary fractions, stored
    // and read back without arithmetic, which is why exact equality is used. What is left unset,
    // such as the destination post-rotation and the destination geometric transform, tests the
    // defaults: zeros, and ones for scaling.
    mArm->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    mArm->LclRotation.Set(ZozDouble3(10.0, 20.0, 30.0));
    mArm->LclScaling.Set(ZozDouble3(4.0, 5.0, 6.0));
    mArm->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(7.0, 8.0, 9.0));
    mArm->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(-1.0, -2.0, -3.0));
    mArm->SetPreRotation(ZozNode::eDestinationPivotSet, ZozVector4(11.0, 12.0, 13.0));
    mArm->SetGeometricTranslation(ZozNode::eSourcePivotSet, ZozVector4(0.5, 0.25, 0.125));
    mArm->SetGeometricRotation(ZozNode::eSourcePivotSet, ZozVector4(90.0, 0.0, 0.0));
    mArm->SetGeometricScaling(ZozNode::eSourcePivotSet, ZozVector4(2.0, 2.0, 2.0));
    mArm->SetRotationPivot(ZozNode::eDestinationPivotSet, ZozVector4(1.5, 2.5, 3.5));
    mArm->SetScalingPivot(ZozNode::eDestinationPivotSet, ZozVector4(-4.5, -5.5, -6.5));
    mArm->SetRotationOrder(ZozNode::eDestinationPivotSet, ZozEuler::eOrderZYX);

    // The length of mExpected is also the size of the layout, so a new row needs no separate
    // count.
    struct Case
    {
        const char* mLabel;
        void (*mCall)(ExposeNode* node, double* out);
        std::vector<double> mExpected;
    };
    const Case kCases[] = {
        {"local transform",
         [](ExposeNode* n, double* o) { ExposeNode_CopyLocalTransformToBuffer(n, o); },
         {1, 2, 3, 10, 20, 30, 4, 5, 6}},
        {"pre/post source",
         [](ExposeNode* n, double* o) { ExposeNode_CopyPrePostRotationToBuffer(n, o, 0); },
         {7, 8, 9, -1, -2, -3}},
        {"pre/post destination",
         [](ExposeNode* n, double* o) { ExposeNode_CopyPrePostRotationToBuffer(n, o, 1); },
         {11, 12, 13, 0, 0, 0}},
        {"geometric source",
         [](ExposeNode* n, double* o) { ExposeNode_CopyGeometricTransformationToBuffer(n, o, 0); },
         {0.5, 0.25, 0.125, 90, 0, 0, 2, 2, 2}},
        {"geometric destination",
         [](ExposeNode* n, double* o) { ExposeNode_CopyGeometricTransformationToBuffer(n, o, 1); },
         {0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {"pivots destination",
         [](ExposeNode* n, double* o) { ExposeNode_CopyPivotTransformationToBuffer(n, o, 1); },
         {1.5, 2.5, 3.5, -4.5, -5.5, -6.5}},
        {"pivots source",
         [](ExposeNode* n, double* o) { ExposeNode_CopyPivotTransformationToBuffer(n, o, 0); },
         {0, 0, 0, 0, 0, 0}},
        {"translation", [](ExposeNode* n, double* o) { ExposeNode_GetLocalTranslation(n, o); }, {1, 2, 3}},
        {"scaling", [](ExposeNode* n, double* o) { ExposeNode_GetLocalScaling(n, o); }, {4, 5, 6}},
    };
    for (const Case& c : kCases) {
        // For a nine-value layout the buffer has 13 slots: 0 to 8 must match the expected values
        // and 9 to 12 must still hold the guard. Both checks are needed, as a right head alone
        // would not reveal a tenth value written.
        std::vector<double> out = NodeGuarded(c.mExpected.size());
        c.mCall(mArmHandle, out.data());
        EXPECT_EQ(NodeHead(out, c.mExpected.size()), c.mExpected) << c.mLabel;
        EXPECT_TRUE(NodeGuardsFrom(out, c.mExpected.size())) << c.mLabel;
    }
    // The source order was never set and reads as the default XYZ, while the destination order was
    // set above to ZYX, so the two answers show that the pivot set argument is honoured.
    EXPECT_EQ(ExposeNode_GetRotationOrder(mArmHandle, 0), int(ZozEuler::eOrderXYZ));
    EXPECT_EQ(ExposeNode_GetRotationOrder(mArmHandle, 1), int(ZozEuler::eOrderZYX));

    // The matrices: 16 doubles each; the translation stands at 12, 13, 14.
    mArm->LclRotation.Set(ZozDouble3(0.0, 0.0, 0.0));
    // Rotation, pre-rotation and post-rotation go back to zero and scaling to one, leaving
    // matrices that are pure translations. That makes the expected numbers exact and lets them be
    // compared with ==.
    mArm->LclScaling.Set(ZozDouble3(1.0, 1.0, 1.0));
    mArm->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0));
    mArm->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0));
    // Moving the root changes the global matrix but not the local one: the arm's own x of 1 stays
    // 1 in the local result and becomes 10 + 1 = 11 in the global one.
    mScene->GetRootNode()->LclTranslation.Set(ZozDouble3(10.0, 0.0, 0.0));
    const std::vector<double> kLocal = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const std::vector<double> kGlobal = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 11, 2, 3, 1};
    std::vector<double> local = NodeGuarded(16);
    std::vector<double> global = NodeGuarded(16);
    std::vector<double> timed = NodeGuarded(16);
    ExposeNode_EvaluateLocalTransform(mArmHandle, local.data());
    ExposeNode_EvaluateGlobalTransform(mArmHandle, global.data());
    // Nothing is keyed in this test, so evaluating at half a second must give the same matrix as
    // the untimed call.
    ExposeNode_EvaluateLocalTransformAtTime(mArmHandle, timed.data(), 0.5);
    EXPECT_EQ(NodeHead(local, 16), kLocal);
    EXPECT_EQ(NodeHead(global, 16), kGlobal);
    EXPECT_EQ(NodeHead(timed, 16), kLocal);
    EXPECT_TRUE(NodeGuardsFrom(local, 16) && NodeGuardsFrom(global, 16) && NodeGuardsFrom(timed, 16));
}

TEST_F(ExposeNodeScene, NamesFillTheGivenSizeAndNotOneByteMore)
{
    // The length leaves out the terminator. A caller who wants a C string has to pass the length
    // plus one as the size, here 4 for "Arm".
    const int length = ExposeNode_GetLengthOfName(mArmHandle);
    ASSERT_EQ(length, 3);
    struct Case
    {
        int mSize;
        const char* mExpected; // mSize bytes
    };
    // Sizes equal to length plus one, equal to the length, and larger. In the last row the rest of
    // the given size is filled with zeros: three letters and five zero bytes make eight. The
    // comparison uses memcmp because a string comparison would stop at the first zero and miss the
    // filling.
    const Case kCases[] = {
        {4, "Arm\0"},
        {3, "Arm"}, // exactly the length: no terminator
        {8, "Arm\0\0\0\0\0"},
    };
    for (const Case& c : kCases) {
        // Four marker characters follow the size handed to the call and must survive it, as the
        // guards do for the double buffers.
        std::vector<char> buffer(size_t(c.mSize) + 4, '#');
        EXPECT_TRUE(ExposeNode_CopyNameToBuffer(mArmHandle, buffer.data(), c.mSize)) << c.mSize;
        EXPECT_EQ(std::memcmp(buffer.data(), c.mExpected, size_t(c.mSize)), 0) << c.mSize;
        EXPECT_EQ(std::string(buffer.begin() + c.mSize, buffer.end()), "####") << c.mSize;
    }
    std::vector<char> none(4, '#');
    testing::internal::CaptureStdout();
    // A size of zero is refused with the same line as a null buffer, and both give false. The
    // buffer in the first call is real and must keep its markers.
    EXPECT_FALSE(ExposeNode_CopyNameToBuffer(mArmHandle, none.data(), 0));
    EXPECT_FALSE(ExposeNode_CopyNameToBuffer(mArmHandle, nullptr, 4));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: CopyNameToBuffer buffer is null\nERROR: CopyNameToBuffer buffer is null\n");
    EXPECT_EQ(std::string(none.begin(), none.end()), "####");
}

// The engine keeps two pivot sets and indexes them by the number: any other is refused before it gets there.
TEST_F(ExposeNodeScene, APivotSetOtherThanZeroOrOneIsRefused)
{
    struct Case
    {
        const char* mMethod;
        void (*mCall)(ExposeNode* node, double* out, int pivotSet);
    };
    const Case kCases[] = {
        {"CopyPrePostRotationToBuffer", &ExposeNode_CopyPrePostRotationToBuffer},
        {"CopyGeometricTransformationToBuffer", &ExposeNode_CopyGeometricTransformationToBuffer},
        {"CopyPivotTransformationToBuffer", &ExposeNode_CopyPivotTransformationToBuffer},
    };
    // The values just above and just below the valid range, and one far outside it. Since 0 and 1
    // are the accepted numbers, a check that tested the upper bound alone would let -1 through.
    for (int pivotSet : {2, -1, 1 << 30}) {
        for (const Case& c : kCases) {
            // Nine doubles cover the largest of the three layouts, the geometric one; the other
            // two write six.
            std::vector<double> out = NodeGuarded(9);
            testing::internal::CaptureStdout();
            c.mCall(mArmHandle, out.data(), pivotSet);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("ERROR: ExposeNode::") + c.mMethod +
                                                                  " pivot set " + std::to_string(pivotSet) +
                                                                  " is neither 0 nor 1\n");
            EXPECT_TRUE(NodeGuardsFrom(out, 0)) << c.mMethod << " " << pivotSet;
        }
        testing::internal::CaptureStdout();
        // Tested apart from the table because it returns its answer and takes no buffer. The
        // result -1 is the same as for a missing node, so a host can tell the two apart by the
        // printed line but not by the value.
        EXPECT_EQ(ExposeNode_GetRotationOrder(mArmHandle, pivotSet), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: ExposeNode::GetRotationOrder pivot set " +
                                                              std::to_string(pivotSet) + " is neither 0 nor 1\n");
    }
    double in[3] = {1.0, 2.0, 3.0};
    testing::internal::CaptureStdout();
    // The C++ method takes the engine's enum, yet the number is still checked inside the method.
    // The call after it, with a valid set, shows that the refusal depends on the pivot set and not
    // on the input values.
    mArmHandle->SetPreRotation(in, static_cast<ZozNode::EPivotSet>(2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: ExposeNode::SetPreRotation pivot set 2 is neither 0 nor 1\n");
    mArmHandle->SetPreRotation(in, ZozNode::eDestinationPivotSet);
    EXPECT_EQ(mArm->GetPreRotation(ZozNode::eDestinationPivotSet)[2], 3.0);
}

// A null buffer is never written: the call prints its line and does nothing.
TEST_F(ExposeNodeScene, NullBuffersAreNeverWritten)
{
    // The arguments other than the buffer are valid, so the null buffer is the one reason to
    // refuse. One capture holds all five calls, and the timed evaluation again reports under the
    // name EvaluateLocalTransform.
    testing::internal::CaptureStdout();
    ExposeNode_CopyLocalTransformToBuffer(mArmHandle, nullptr);
    ExposeNode_CopyPrePostRotationToBuffer(mArmHandle, nullptr, 0);
    ExposeNode_EvaluateLocalTransformAtTime(mArmHandle, nullptr, 0.5);
    ExposeNode_GetLocalScaling(mArmHandle, nullptr);
    mArmHandle->SetPreRotation(nullptr, ZozNode::eSourcePivotSet);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: ExposeNode::CopyLocalTransformToBuffer buffer is null\n"
                                                      "ERROR: ExposeNode::CopyPrePostRotationToBuffer buffer is null\n"
                                                      "ERROR: ExposeNode::EvaluateLocalTransform buffer is null\n"
                                                      "ERROR: ExposeNode::GetLocalScaling buffer is null\n"
                                                      "ERROR: ExposeNode::SetPreRotation buffer is null\n");
}

// Only channels 0 to 2 name a curve, only an existing curve is wrapped, and nothing is ever created.
TEST_F(ExposeNodeScene, CurveLookupPerChannelCreatesNothing)
{
    // One curve per property, each on a different channel: Y for translation, X for rotation, Z
    // for scaling. A lookup that confused the properties or the channels would return the wrong
    // pointer or a null where a curve is expected.
    ZozAnimCurve* ty = Keyed(mArm->LclTranslation, "Y", {{0.0, 1.0f}, {1.0, 2.0f}});
    ZozAnimCurve* rx = Keyed(mArm->LclRotation, "X", {{0.0, 0.0f}});
    ZozAnimCurve* sz = Keyed(mArm->LclScaling, "Z", {{0.0, 1.0f}});
    ExposeAnimationLayer* layer = new ExposeAnimationLayer(mHandle, mLayer);
    // Three layer arguments must find nothing: a handle around a null layer, a null handle, and a
    // real layer of the same stack that holds no curves.
    ExposeAnimationLayer* noLayer = new ExposeAnimationLayer(mHandle, nullptr);
    ZozAnimLayer* otherLayer = ZozAnimLayer::Create(mStack, "Other");
    ExposeAnimationLayer* other = new ExposeAnimationLayer(mHandle, otherLayer);

    using Lookup = ExposeAnimationCurve* (*)(ExposeNode*, ExposeAnimationLayer*, int);
    // The expected curves stand at their channel index, with null where the property has none, so
    // the loop below can use the channel directly as the subscript.
    struct Case
    {
        const char* mLabel;
        Lookup mLookup;
        ZozAnimCurve* mByChannel[3];
    };
    const Case kCases[] = {
        {"translation", &ExposeNode_GetLclTranslationCurve, {nullptr, ty, nullptr}},
        {"rotation", &ExposeNode_GetLclRotationCurve, {rx, nullptr, nullptr}},
        {"scaling", &ExposeNode_GetLclScaleCurve, {nullptr, nullptr, sz}},
    };
    // Both counts are taken after the curves were keyed and before the first lookup. They are the
    // reference for the claim that lookups add neither curves nor curve nodes; the assertion on 3
    // makes sure the query really sees the curves made above.
    const int curvesBefore = mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurve>();
    const int curveNodesBefore = mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>();
    ASSERT_EQ(curvesBefore, 3);
    testing::internal::CaptureStdout();
    for (const Case& c : kCases) {
        for (int channel = 0; channel < 3; ++channel) {
            ExposeAnimationCurve* found = c.mLookup(mArmHandle, layer, channel);
            ZozAnimCurve* expected = c.mByChannel[channel];
            // The wrapper is made anew by the lookup, so the test compares the engine curve inside
            // it, with null standing for no wrapper.
            EXPECT_EQ(found ? found->GetAnimCurve() : nullptr, expected) << c.mLabel << " " << channel;
            if (expected) {
                EXPECT_EQ(found->GetScene(), mHandle);
            }
        }
        for (int channel : {3, -1, 100})
            EXPECT_EQ(c.mLookup(mArmHandle, layer, channel), nullptr) << c.mLabel << " " << channel;
        EXPECT_EQ(c.mLookup(mArmHandle, noLayer, 0), nullptr) << c.mLabel;
        EXPECT_EQ(c.mLookup(mArmHandle, nullptr, 0), nullptr) << c.mLabel;
        EXPECT_EQ(c.mLookup(mArmHandle, other, 0), nullptr) << c.mLabel;
    }
    // A node whose properties have no curve node at all.
    ExposeNode* elbow = new ExposeNode(mHandle, mElbow);
    EXPECT_EQ(ExposeNode_GetLclRotationCurve(elbow, layer, 0), nullptr);
    // Not finding a curve is an ordinary answer: bad channels, missing layers and unkeyed
    // properties all give null without a message.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurve>(), curvesBefore);
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>(), curveNodesBefore);
    // The counts could not say where a new curve node would have appeared, so the two likeliest
    // places are asked directly: the layer without curves and the node without keys.
    EXPECT_EQ(mArm->LclTranslation.GetCurveNode(otherLayer), nullptr);
    EXPECT_EQ(mElbow->LclRotation.GetCurveNode(mLayer), nullptr);
}

// The untimed reads give the properties' own values; the timed one evaluates at SetSecondDouble(seconds), so
// 0.5 s is 70,560,000 ticks, where a step key starts.
TEST_F(ExposeNodeScene, TimedEvaluationAppliesTheAnimationAndUntimedDoesNot)
{
    // The stored Y rotation of 5 differs from the keyed Y value of 0 set below. This difference is
    // how the test tells a result read from the properties from one read from the animation.
    mArm->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    mArm->LclRotation.Set(ZozDouble3(0.0, 5.0, 0.0));
    ZozTime half;
    half.SetSecondDouble(0.5);
    ASSERT_EQ(half.Get(), 70560000);
    // Constant keys make X a staircase: 0 up to half a second, 30 from there, 60 from one second.
    // A time that is off by a single tick at the step then gives 0 instead of 30, which a linear
    // curve would hide in the tolerance.
    Keyed(mArm->LclRotation, "X", {{0.0, 0.0f}, {0.5, 30.0f}, {1.0, 60.0f}}, ZozAnimCurveDef::eInterpolationConstant);
    Keyed(mArm->LclRotation, "Y", {{0.0, 0.0f}, {1.0, 0.0f}});
    Keyed(mArm->LclRotation, "Z", {{0.0, 0.0f}, {1.0, 0.0f}});

    const ZozAMatrix atHalf(ZozVector4(1.0, 2.0, 3.0), ZozVector4(30.0, 0.0, 0.0), ZozVector4(1.0, 1.0, 1.0));
    const ZozAMatrix beforeHalf(ZozVector4(1.0, 2.0, 3.0), ZozVector4(0.0, 0.0, 0.0), ZozVector4(1.0, 1.0, 1.0));
    const ZozAMatrix unanimated(ZozVector4(1.0, 2.0, 3.0), ZozVector4(0.0, 5.0, 0.0), ZozVector4(1.0, 1.0, 1.0));
    struct Case
    {
        const char* mLabel;
        double mSeconds; // negative: the untimed evaluation
        const ZozAMatrix* mExpected;
    };
    // The second row asks for 70559999 ticks written as seconds, one less than the key's 70560000,
    // and must still see X = 0. Not-a-number becomes time 0, where X is also 0, so it shares that
    // matrix. The huge value ends as the infinite time and yields the properties' own rotation of
    // 5 about Y, the same as the untimed call.
    const Case kCases[] = {
        {"0.5 s", 0.5, &atHalf},
        {"one tick before", 70559999.0 / 141120000.0, &beforeHalf},
        {"untimed", -1.0, &unanimated},
        {"not a number: time 0", std::nan(""), &beforeHalf},
        {"beyond the ticks: the infinite time", 1e300, &unanimated},
    };
    for (const Case& c : kCases) {
        std::vector<double> out = NodeGuarded(16);
        // The sign selects the function, so -1.0 never reaches the timed call. Not-a-number
        // compares false with everything and therefore takes the timed branch, as its row
        // requires.
        if (c.mSeconds < 0.0)
            ExposeNode_EvaluateLocalTransform(mArmHandle, out.data());
        else
            ExposeNode_EvaluateLocalTransformAtTime(mArmHandle, out.data(), c.mSeconds);
        // The output is row by row, so i / 4 is the row and i % 4 the column; for example i = 13
        // is row 3, column 1, the y translation of 2. A small tolerance is used here because the
        // rotation passes through sines and cosines.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(out[size_t(i)], c.mExpected->Get(i / 4, i % 4), 1e-9) << c.mLabel << " " << i;
        EXPECT_TRUE(NodeGuardsFrom(out, 16)) << c.mLabel;
    }
    std::vector<double> stored = NodeGuarded(9);
    // Evaluating must not write back into the properties: after all the timed calls the stored
    // rotation is still 0, 5, 0.
    ExposeNode_CopyLocalTransformToBuffer(mArmHandle, stored.data());
    EXPECT_EQ(NodeHead(stored, 9), (std::vector<double>{1, 2, 3, 0, 5, 0, 1, 1, 1}));
    double rotation[3] = {};
    // At 0.75 s the time lies between the keys at 0.5 and 1.0, and the constant key holds 30;
    // linear interpolation would have given 45.
    mArmHandle->GetLocalRotation(rotation, 0.75, ZozNode::eSourcePivotSet);
    EXPECT_NEAR(rotation[0], 30.0, 1e-9);
}

// Covers one node with a skeleton attribute and one with a mesh, since the skeleton and mesh calls
// depend on which attribute the node carries.
TEST_F(ExposeNodeScene, SkeletonMeshAndShadingFacts)
{
    ZozSkeleton* bone = ZozSkeleton::Create(mScene, "Bone");
    mElbow->SetNodeAttribute(bone);
    ExposeNode* elbow = new ExposeNode(mHandle, mElbow);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ExposeNode_IsSkeletonBone(elbow));
    // A type of -1 comes back both for a bone whose type was never set and for a node that is no
    // bone. The silence checked below separates this case from the second one, which prints a
    // line.
    EXPECT_EQ(ExposeNode_GetSkeletonType(elbow), -1); // never set: silent
    EXPECT_EQ(ExposeNode_GetSkeletonSize(elbow), 100.0);
    EXPECT_EQ(ExposeNode_GetSkeletonLength(elbow), 1.0);
    EXPECT_EQ(ExposeNode_GetMesh(elbow), nullptr); // no mesh: silent
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // After the setters the calls must return the new values in place of the defaults 100 and 1
    // seen above. The limb node type reaches the host as the number 2.
    bone->SetSkeletonType(ZozSkeleton::eLimbNode);
    bone->Size.Set(3.5);
    bone->LimbLength.Set(0.25);
    EXPECT_EQ(ExposeNode_GetSkeletonType(elbow), 2);
    EXPECT_EQ(ExposeNode_GetSkeletonSize(elbow), 3.5);
    EXPECT_EQ(ExposeNode_GetSkeletonLength(elbow), 0.25);

    ZozMesh* mesh = ZozMesh::Create(mScene, "Skin");
    mArm->SetNodeAttribute(mesh);
    ExposeMesh* meshHandle = ExposeNode_GetMesh(mArmHandle);
    ASSERT_NE(meshHandle, nullptr);
    EXPECT_EQ(meshHandle->GetZozMesh(), mesh);
    EXPECT_EQ(meshHandle->GetScene(), mHandle);
    testing::internal::CaptureStdout();
    // Asking whether the node is a bone is a question and prints nothing, while the three getters
    // print a line and return -1. A host can use the first call to avoid the messages of the
    // others.
    EXPECT_FALSE(ExposeNode_IsSkeletonBone(mArmHandle));
    EXPECT_EQ(ExposeNode_GetSkeletonType(mArmHandle), -1);
    EXPECT_EQ(ExposeNode_GetSkeletonSize(mArmHandle), -1.0);
    EXPECT_EQ(ExposeNode_GetSkeletonLength(mArmHandle), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: ExposeNode::GetSkeletonType _node is not a skeleton bone\n"
              "ERROR: ExposeNode::GetSkeletonSize _node is not a skeleton bone\n"
              "ERROR: ExposeNode::GetSkeletonLength _node is not a skeleton bone\n");

    // The first comparison is made against the property's current value, so the test does not
    // depend on what the default is; setting it to true afterwards fixes one definite answer.
    EXPECT_TRUE(ExposeNode_GetIsRotationPropertyActive(mArmHandle) == mArm->RotationActive.Get());
    mArm->RotationActive.Set(true);
    EXPECT_TRUE(ExposeNode_GetIsRotationPropertyActive(mArmHandle));
    SetShadingMode(mArmHandle, 1);
    EXPECT_EQ(mArm->GetShadingMode(), ZozNode::eWireFrame);
}

// Follows the material count through refused and accepted additions, then reads the material back
// by index.
TEST_F(ExposeNodeScene, MaterialsAreAddedAndReadByIndex)
{
    EXPECT_EQ(ExposeNode_GetMaterialCount(mArmHandle), 0);
    ZozSurfaceLambert* lambert = ZozSurfaceLambert::Create(mScene, "Clay");
    ExposeSurfaceMaterial* material = new ExposeSurfaceMaterial(mHandle, lambert);
    ExposeSurfaceMaterial* empty = new ExposeSurfaceMaterial(mHandle, nullptr);
    testing::internal::CaptureStdout();
    // Two ways to have no material, told apart by their messages: no handle at all, and a handle
    // whose surface is null. Neither may change the count, which is checked right after.
    ExposeNode_AddMaterial(mArmHandle, nullptr);
    ExposeNode_AddMaterial(mArmHandle, empty);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: ExposeNode::AddMaterial material is null\n"
                                                      "ERROR: ExposeNode::AddMaterial zozSurface is null\n");
    EXPECT_EQ(ExposeNode_GetMaterialCount(mArmHandle), 0);
    ExposeNode_AddMaterial(mArmHandle, material);
    EXPECT_EQ(ExposeNode_GetMaterialCount(mArmHandle), 1);
    ExposeSurfaceMaterial* found = ExposeNode_GetMaterialAt(mArmHandle, 0);
    ASSERT_NE(found, nullptr);
    // Reading gives a fresh handle and not the one that was added; the surface inside both is the
    // same object.
    EXPECT_NE(found, material);
    EXPECT_EQ(found->GetZozSurfaceMaterial(), lambert);
    // With one material present, index 1 is the first invalid one. Here a bad index prints a
    // warning and gives a null pointer, whereas a bad child index silently gives a handle without
    // node.
    for (int index : {1, -1}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(ExposeNode_GetMaterialAt(mArmHandle, index), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: ExposeNode::GetMaterialAt invalid index\n");
    }
}

// Begin puts the rotation at time 0 into the destination pre-rotation (clearing the source one); End writes it
// into the source set.
TEST_F(ExposeNodeScene, LocalRotationMovesIntoPreRotation)
{
    mArm->SetRotationActive(true);
    // The pre-rotation of 30 and the local rotation of 60 are both about Y, so together they give
    // the 90 degrees asserted below. Using the local rotation alone would give 60.
    mArm->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 30.0, 0.0));
    mArm->LclRotation.Set(ZozDouble3(0.0, 60.0, 0.0));
    // A destination order other than XYZ is placed on a child beforehand, so that the reset done
    // by Begin on the whole branch leaves a visible trace.
    mElbow->SetRotationOrder(ZozNode::eDestinationPivotSet, ZozEuler::eOrderZXY);
    // The reference has to be taken before Begin, which changes the pre-rotations this evaluation
    // depends on. Begin's result is then compared with all three angles, not with written numbers.
    const ZozVector4 atZero =
        ZozAMatrix(mArm->EvaluateLocalTransform(ZozTime(0), ZozNode::eSourcePivotSet, false, true)).GetR();
    ASSERT_NEAR(atZero[1], 90.0, 1e-6); // the pre-rotation counts
    mArmHandle->SetLocalRotationAsPreRotationBegin();
    EXPECT_TRUE(mArm->GetRotationActive());
    const ZozVector4 destination = mArm->GetPreRotation(ZozNode::eDestinationPivotSet);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(destination[i], atZero[i], 1e-9) << i;
    const ZozVector4 source = mArm->GetPreRotation(ZozNode::eSourcePivotSet);
    // The vector is rebuilt from its first three components, so both sides get the same fourth one
    // and the comparison concerns the angles alone.
    EXPECT_EQ(ZozVector4(source[0], source[1], source[2]), ZozVector4(0.0, 0.0, 0.0));
    // Started with an order that is not the expected one; if the getter left the variable alone,
    // the check would fail.
    ZozEuler::EOrder order = ZozEuler::eOrderZYX;
    mElbow->GetRotationOrder(ZozNode::eDestinationPivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ); // the reset reaches the children
    // Changed between the two calls so that End has something to undo: the source order must be
    // XYZ again afterwards, along with the 90 degrees arriving in the source pre-rotation.
    mArm->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderYXZ);
    mArmHandle->SetLocalRotationAsPreRotationEnd();
    EXPECT_NEAR(mArm->GetPreRotation(ZozNode::eSourcePivotSet)[1], 90.0, 1e-6);
    mArm->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
}

// No exception reaches the host: an engine allocation failure inside a node call is one line and a neutral
// result, the buffer untouched.
TEST_F(ExposeNodeScene, AllocationFailureStopsAtTheCBoundary)
{
    std::vector<double> out = NodeGuarded(16);
    testing::internal::CaptureStdout();
    {
        zudavi_test::ScopedCountingAllocator allocator;
        // Set right before the call, so the failure falls inside it, and cleared right after, so
        // that it cannot hit a later allocation. The inner scope ends the special allocator before
        // the results are examined.
        zudavi_test::AllocCounters::sFailNext = true;
        ExposeNode_EvaluateLocalTransformAtTime(mArmHandle, out.data(), 2.5);
        zudavi_test::AllocCounters::sFailNext = false;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match at the start alone, which makes this a "begins
    // with" test; the reason after the colon is left open. The prefix is the C function's name
    // with an underscore, not the method name seen in the other messages, as the exception is
    // caught at the C function.
    EXPECT_EQ(printed.rfind("ERROR: ExposeNode_EvaluateLocalTransformAtTime stopped: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_TRUE(NodeGuardsFrom(out, 0));
}

// The host's road: an animated scene written as ZOZ 7, loaded from the file, walked and evaluated.
class ExposeNodeLoaded : public zudavi_test::TempFolderTest
{
};

// The saved scene and the loaded one share nothing but the file, so names, values and curves seen
// in the second half must have survived saving and loading.
TEST_F(ExposeNodeLoaded, AnAnimatedNodeOfALoadedSceneEvaluatesAtHalfASecond)
{
    const std::string path = At("walk.zoz");
    {
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        testing::internal::CaptureStdout();
        InitializeSdkObjects(manager, scene);
        // The registry's services are installed with the first manager.
        const ZozIOPluginRegistryServices& services = ZozServices<ZozIOPluginRegistryServices>::Get();
        // Both directions are needed, since the test writes the file it later reads. Skipping
        // returns from the test at once, so the manager is destroyed and the capture closed first.
        if (!services.mCreateReaderZoz7 || !services.mCreateWriterZoz7) {
            DestroySdkObjects(manager, true);
            testing::internal::GetCapturedStdout();
            GTEST_SKIP() << "no ZOZ 7 reader and writer";
        }
        ZozNode* hips = ZozNode::Create(scene, "Hips");
        scene->GetRootNode()->AddChild(hips);
        hips->LclTranslation.Set(ZozDouble3(0.0, 90.0, 0.0));
        ZozAnimStack* stack = ZozAnimStack::Create(scene, "Walk");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base Layer");
        scene->SetCurrentAnimationStack(stack);
        // All three channels get keys at 0 and 1 second. X and Y stay at 0 and Z runs linearly
        // from 0 to 90, so the rotation at any moment is about Z alone.
        for (const char* channel : {"X", "Y", "Z"}) {
            ZozAnimCurve* curve = hips->LclRotation.GetCurve(layer, "Lcl Rotation", channel, true);
            const float end = channel[0] == 'Z' ? 90.0f : 0.0f;
            for (double seconds : {0.0, 1.0}) {
                ZozTime time;
                time.SetSecondDouble(seconds);
                curve->KeySet(curve->KeyAdd(time), time, seconds == 0.0 ? 0.0f : end,
                              ZozAnimCurveDef::eInterpolationLinear);
            }
        }
        // The manager is destroyed and the captured text fetched before the result is asserted, so
        // a failed save still cleans up and shows what was printed.
        bool saved = SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
        DestroySdkObjects(manager, true);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved) << printed;
    }

    testing::internal::CaptureStdout();
    ExposeScene* handle = ExposeScene_LoadZozFromFile(path.c_str(), false);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ExposeScene_IsSceneValid(handle)) << printed;
    char name[] = "Hips";
    ExposeNode* hips = ExposeScene_FindNodeWithName(handle, name);
    ASSERT_NE(hips, nullptr);
    ASSERT_EQ(ExposeScene_GetNumberOfAnimationStacks(handle), 1);
    ZozAnimStack* stack = ExposeScene_GetAnimationStackAtIndex(handle, 0)->GetAnimStack();
    ASSERT_GE(stack->GetMemberCount<ZozAnimLayer>(), 1);
    // The layer is taken from the loaded stack and wrapped by hand, because the curve lookup
    // expects a layer handle.
    ExposeAnimationLayer* layer = new ExposeAnimationLayer(handle, stack->GetMember<ZozAnimLayer>(0));
    ExposeAnimationCurve* z = ExposeNode_GetLclRotationCurve(hips, layer, 2);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->GetAnimCurve()->KeyGetCount(), 2);
    // The node has a translation of 90 in y but no keys on it, and a stored value alone must not
    // produce a curve.
    EXPECT_EQ(ExposeNode_GetLclTranslationCurve(hips, layer, 0), nullptr);

    // Halfway: 45 degrees about Z, so the X axis (row 0) turns to (cos 45, sin 45, 0); untimed: no rotation.
    std::vector<double> timed = NodeGuarded(16);
    std::vector<double> untimed = NodeGuarded(16);
    // At 0.5 s the Z curve is halfway between 0 and 90, and the untimed call must ignore it. Both
    // matrices keep the translation 0, 90, 0 in the last row, since that was never animated.
    ExposeNode_EvaluateLocalTransformAtTime(hips, timed.data(), 0.5);
    ExposeNode_EvaluateLocalTransform(hips, untimed.data());
    const double half = 0.70710678118654752;
    const double kTimed[16] = {half, half, 0, 0, -half, half, 0, 0, 0, 0, 1, 0, 0, 90, 0, 1};
    const double kUntimed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 90, 0, 1};
    // The timed values allow a wider tolerance because they come from interpolated
    // single-precision keys and from sines and cosines; the untimed matrix has no rotation and
    // must agree far more closely.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(timed[size_t(i)], kTimed[i], 1e-6) << i;
        EXPECT_NEAR(untimed[size_t(i)], kUntimed[i], 1e-12) << i;
    }
    EXPECT_TRUE(NodeGuardsFrom(timed, 16) && NodeGuardsFrom(untimed, 16));
    // This handle was made by the test itself, so it is destroyed here, with the output swallowed
    // as in the other fixture's TearDown.
    testing::internal::CaptureStdout();
    ExposeScene_Destroy(handle);
    testing::internal::GetCapturedStdout();
}

} // namespace
