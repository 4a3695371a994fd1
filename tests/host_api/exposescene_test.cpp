/*
 * Drives the C functions of a scene handle in two situations: a handle whose load failed, which
 * still exists but holds no scene, and a handle wrapped around a small scene built in the test.
 * The first kind must answer each query neutrally with a printed line, the second must search,
 * wrap, convert and create on the real scene. Objects returned by the C functions are wrappers
 * owned by the handle, so tests do not delete them, and destroying the handle ends both the
 * wrappers and the scene. Printed text is part of the checked behaviour, which is why most calls
 * run between a start and an end of output capture.
 */
#include "host_api/exposescene.h"

#include <string>
#include <vector>

#include "host_api/exposeanimationstack.h"
#include "host_api/exposeblendshape.h"
#include "host_api/exposeblendshapechannel.h"
#include "host_api/exposenode.h"
#include "host_api/exposeshape.h"
#include "host_api/tolvane.h"
#include "tests/support/alloc_hooks.h"
#include "tests/support/temp_folder.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

const char kLoadFailure[] = "ExposeScene: An error occurred while loading the scene...\n";
// A failed load prints this line during the load itself, whereas a handle with a live scene prints
// it when destroyed.
const char kDestroyed[] = "ZUD Avi objects successfully destroyed!\n";

class ExposeSceneLoadFailures : public zudavi_test::TempFolderTest
{
};

// Every failed load gives a handle that exists, is not valid, and whose destruction prints nothing more.
TEST_F(ExposeSceneLoadFailures, EachGivesAnInvalidHandleAndTheFailureLine)
{
    WriteFile(At("plain.zoz"), "this is no scene at all\n");
    std::string missing = At("missing.zoz");
    std::string plain = At("plain.zoz");
    // The text is 17 characters long, the length passed in the "not ZOZ bytes" case.
    char bytes[] = "no ZOZ bytes here";
    struct Case
    {
        const char* mLabel;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer. All take the same three inputs and use the one they need.
        ExposeScene* (*mLoad)(const std::string& missing, const std::string& plain, char* bytes);
        // True where the input gets as far as the importer, whose own failure line is then
        // expected too. A null buffer or a negative length is turned away earlier, but a length of
        // 0 with a real buffer is not.
        bool mImporterRuns;
    };
    using S = const std::string&;
    const Case kCases[] = {
        {"missing file", [](S m, S, char*) { return ExposeScene_LoadZozFromFile(m.c_str(), false); }, true},
        {"not ZOZ", [](S, S p, char*) { return ExposeScene_LoadZozFromFile(p.c_str(), false); }, true},
        {"not ZOZ bytes", [](S, S, char* b) { return ExposeScene_LoadZozFromBytes(b, 17, false); }, true},
        {"empty bytes", [](S, S, char* b) { return ExposeScene_LoadZozFromBytes(b, 0, false); }, true},
        {"null bytes", [](S, S, char*) { return ExposeScene_LoadZozFromBytes(nullptr, 40, false); }, false},
        {"negative length", [](S, S, char* b) { return ExposeScene_LoadZozFromBytes(b, -5, false); }, false},
    };
    for (const Case& c : kCases) {
        testing::internal::CaptureStdout();
        ExposeScene* scene = c.mLoad(missing, plain, bytes);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr) << c.mLabel;
        EXPECT_FALSE(ExposeScene_IsSceneValid(scene)) << c.mLabel;
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(printed.rfind("Vevozodi ZUD AVI version ", 0), 0u) << c.mLabel;
        // Joining the two lines before searching requires that the second directly follows the
        // first.
        EXPECT_NE(printed.find(std::string(kLoadFailure) + kDestroyed), std::string::npos) << c.mLabel << printed;
        EXPECT_EQ(printed.find("Call to ZozImporter::Initialize() failed.\n") != std::string::npos, c.mImporterRuns)
            << c.mLabel << printed;
        // The engine objects already went during the failed load, so freeing the handle has
        // nothing left to report.
        testing::internal::CaptureStdout();
        ExposeScene_Destroy(scene);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.mLabel;
    }
}

// A host may hand a bool over as any byte: only its lowest bit counts. 2 is an even byte, so capture stays off.
TEST(ExposeSceneBoolArguments, OnlyTheLowestBitCounts)
{
    using RawLoad = ExposeScene* (*)(char*, int, unsigned char);
    // The cast replaces the bool parameter by a raw byte, which lets the test pass values that a
    // C++ bool cannot hold.
    RawLoad load = reinterpret_cast<RawLoad>(&ExposeScene_LoadZozFromBytes);
    // 0x02 and 0xFE are nonzero but have a lowest bit of 0. A plain test for nonzero would switch
    // redirection on for both.
    for (unsigned char raw : {0x02, 0xFE, 0x00}) {
        testing::internal::CaptureStdout();
        // The load fails for want of bytes, yet the handle comes back and its redirect setting can
        // be read.
        ExposeScene* scene = load(nullptr, 0, raw);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr);
        EXPECT_FALSE(scene->GetRedirectStdHandles()) << int(raw);
        EXPECT_EQ(ExposeScene_GetOutputFileBufferSize(scene), 0);
        ExposeScene_Destroy(scene);
    }
}

TEST(ExposeSceneFreeFunctions, AvailabilityIsOneAndNullDestroyIsIgnored)
{
    EXPECT_EQ(VexilLinker_LibraryAvailabilityTest(), 1);
    // Nothing to check on the call itself; the second availability query shows that the library
    // still answers after it.
    ExposeScene_Destroy(nullptr);
    EXPECT_EQ(VexilLinker_LibraryAvailabilityTest(), 1);
}

TEST(ExposeSceneInvalidHandle, QueriesPrintTheirSceneLineAndAnswerNeutrally)
{
    testing::internal::CaptureStdout();
    // A null buffer is the shortest way to a handle without a scene. The lines of the load are
    // captured separately, so they do not mix with those compared below.
    ExposeScene* scene = ExposeScene_LoadZozFromBytes(nullptr, 0, false);
    testing::internal::GetCapturedStdout();
    char name[] = "Hips";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExposeScene_GetRootNode(scene), nullptr);
    EXPECT_EQ(ExposeScene_GetNumberOfAnimationStacks(scene), 0);
    EXPECT_EQ(ExposeScene_GetAnimationStackAtIndex(scene, 0), nullptr);
    // The neutral answer depends on the return type: null for wrappers, 0 for the count and the
    // unit factor, false for removal, and -1 for the axis queries, where 0 is a real coordinate
    // system value.
    EXPECT_EQ(ExposeScene_GetUpVector(scene), -1);
    EXPECT_EQ(ExposeScene_GetFrontVector(scene), -1);
    EXPECT_EQ(ExposeScene_GetCoordSystem(scene), -1);
    EXPECT_EQ(ExposeScene_GetUnitScalingFactor(scene), 0.0f);
    EXPECT_EQ(ExposeScene_GetOriginalUpAxis(scene), -1);
    EXPECT_EQ(ExposeScene_FindNodeWithName(scene, name), nullptr);
    EXPECT_EQ(ExposeScene_FindNodeWithId(scene, 1), nullptr);
    // The line for this call names Create and not CreateShape, unlike the two creation calls after
    // it.
    EXPECT_EQ(ExposeScene_CreateShape(scene, name), nullptr);
    EXPECT_EQ(ExposeScene_CreateBlendShape(scene, name), nullptr);
    EXPECT_EQ(ExposeScene_CreateBlendshapeChannel(scene, name), nullptr);
    EXPECT_FALSE(ExposeScene_RemoveNode(scene, 1));
    ExposeScene_SetUnitScaleToCm(scene);
    ExposeScene_SetAxisSystem(scene, 3, 1, 0, false);
    std::string printed = testing::internal::GetCapturedStdout();
    // One entry for each call above, in the same order; moving a call means moving its line.
    const char* const kLines[] = {
        "GetRootNode _scene is null",
        "GetNumberOfAnimationStacks _scene is null",
        "GetAnimationStackAtIndex _scene is null",
        "GetUpVector _scene is null",
        "GetFrontVector _scene is null",
        "GetCoordSystem _scene is null",
        "GetUnitScalingFactor _scene is null",
        "GetOriginalUpAxis _scene is null",
        "FindNodeWithName _scene is null",
        "FindNodeWithId _scene is null",
        "Create _scene is null",
        "CreateBlendShape _scene is null",
        "CreateBlendshapeChannel _scene is null",
        "RemoveNode _scene is null",
        "SetUnitScaleToCm _scene is null",
        "SetAxisSystem _scene is null",
    };
    std::string expected;
    for (const char* line : kLines)
        expected += std::string("ERROR: ExposeScene::") + line + "\n";
    // Comparing the whole text also rules out any extra line.
    EXPECT_EQ(printed, expected);
    ExposeScene_Destroy(scene);
}

// A handle around a scene built here: root -> Arm (-> Hand, Twin), root -> Twin.
class ExposeSceneBuilt : public ::testing::Test
{
protected:
    // The handle is made last, around a finished scene. The order of the AddNode calls fixes the
    // order of children, which the search tests rely on: Arm comes before the outer Twin, and Hand
    // is Arm's child 0.
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Built");
        mArm = AddNode(mScene->GetRootNode(), "Arm");
        mHand = AddNode(mArm, "Hand");
        mInnerTwin = AddNode(mArm, "Twin");
        mOuterTwin = AddNode(mScene->GetRootNode(), "Twin");
        mHandle = new ExposeScene(mScene, false, mManager);
    }
    // Destroying the handle also disposes of the scene and manager passed to it, as the printed
    // line reports, so the fixture frees neither. A test must therefore not destroy mHandle
    // itself.
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        ExposeScene_Destroy(mHandle);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kDestroyed);
    }
    // Creating a node in the scene does not place it in the tree; AddChild does that.
    ZozNode* AddNode(ZozNode* parent, const char* name)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        parent->AddChild(node);
        return node;
    }
    // Passes null through, so a search that finds nothing fails the comparison and does not crash
    // the test.
    static ZozNode* NodeOf(ExposeNode* handle) { return handle ? handle->GetNode() : nullptr; }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozNode* mArm = nullptr;
    ZozNode* mHand = nullptr;
    ZozNode* mInnerTwin = nullptr;
    ZozNode* mOuterTwin = nullptr;
    ExposeScene* mHandle = nullptr;
};

TEST_F(ExposeSceneBuilt, SearchesGoDepthFirstFromTheRootItself)
{
    // The copy gives the C function the writable buffer it asks for.
    std::string rootName = mScene->GetRootNode()->GetName();
    char twin[] = "Twin";
    char nobody[] = "Nobody";
    EXPECT_EQ(NodeOf(ExposeScene_FindNodeWithName(mHandle, rootName.data())), mScene->GetRootNode());
    EXPECT_EQ(NodeOf(ExposeScene_FindNodeWithName(mHandle, twin)), mInnerTwin); // parent before later sibling
    EXPECT_EQ(NodeOf(ExposeScene_FindNodeWithId(mHandle, mHand->GetUniqueID())), mHand);
    EXPECT_EQ(NodeOf(ExposeScene_FindNodeWithId(mHandle, mScene->GetRootNode()->GetUniqueID())), mScene->GetRootNode());
    // On a valid scene a miss is silent, and a null name counts as a miss.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExposeScene_FindNodeWithName(mHandle, nobody), nullptr);
    EXPECT_EQ(ExposeScene_FindNodeWithName(mHandle, nullptr), nullptr);
    EXPECT_EQ(ExposeScene_FindNodeWithId(mHandle, 0xFFFFFFFFFFFFULL), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ExposeSceneBuilt, EveryCallGivesANewHandleFreedWithTheScene)
{
    ExposeNode* first = ExposeScene_GetRootNode(mHandle);
    ExposeNode* second = ExposeScene_GetRootNode(mHandle);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetNode(), second->GetNode());
    EXPECT_EQ(first->GetScene(), mHandle);
    // Both wrappers are counted although they stand for the same node: handles are not cached or
    // shared.
    EXPECT_EQ(mHandle->GetAllocatedNodeCount(), 2);

    // A wrapper with members of its own goes whole through the base list (the sanitizer sees any leak).
    struct Probe : ExposeBase
    {
        Probe(ExposeScene* scene, int* destroyed) : ExposeBase(scene, 0), mDestroyed(destroyed) {}
        ~Probe() override { ++*mDestroyed; }
        int* mDestroyed;
        // A string of 200 characters needs heap memory, so it leaks unless the derived destructor
        // runs through the base pointer.
        std::vector<std::string> mPayload{std::string(200, 'p')};
    };
    int destroyed = 0;
    // The result of new is dropped on purpose: the base constructor is given the scene handle, and
    // that is how the object gets into its list.
    new Probe(mHandle, &destroyed);
    // Freeing must happen inside the test, because the destructor of Probe writes to the local
    // counter, which is gone by the time TearDown runs. After this line first and second dangle.
    mHandle->FreeAllocatedNodes();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(mHandle->GetAllocatedNodeCount(), 0);
}

TEST_F(ExposeSceneBuilt, RemovalFindsOnlyTheBuildersNodes)
{
    // Both nodes are in the scene, but neither is in the handle's lookup, so removal does not find
    // them. Adding Hand to the lookup is what makes the same call succeed below.
    EXPECT_FALSE(ExposeScene_RemoveNode(mHandle, mScene->GetRootNode()->GetUniqueID()));
    EXPECT_FALSE(ExposeScene_RemoveNode(mHandle, mHand->GetUniqueID()));
    mHandle->AddNodeLookUp(mHand);
    EXPECT_EQ(mHandle->LocateNode(mHand->GetUniqueID()), mHand);
    EXPECT_TRUE(ExposeScene_RemoveNode(mHandle, mHand->GetUniqueID()));
    // Disconnected from the scene only: still the arm's child, still in the lookup.
    EXPECT_EQ(mArm->GetChild(0), mHand);
    EXPECT_EQ(mHandle->LocateNode(mHand->GetUniqueID()), mHand);
}

TEST_F(ExposeSceneBuilt, AxisQueriesGiveMagnitudesOnly)
{
    struct Case
    {
        // Input values carry a sign for the direction; the expected ones are their absolute
        // values.
        int mUp, mFront, mCoord;
        int mExpectedUp, mExpectedFront, mExpectedCoord;
    };
    const Case kCases[] = {
        {3, 1, 0, 3, 1, 0},  // Z up
        {-2, 2, 1, 2, 2, 1}, // minus Y up: the sign is not returned
        {1, -2, 0, 1, 2, 0},
    };
    for (const Case& c : kCases) {
        // The axis system is written straight to the scene's settings, so the queries are checked
        // without relying on the handle's own setter.
        mScene->GetGlobalSettings()->SetAxisSystem(ZozAxisSystem(static_cast<ZozAxisSystem::EUpVector>(c.mUp),
                                                                 static_cast<ZozAxisSystem::EFrontVector>(c.mFront),
                                                                 static_cast<ZozAxisSystem::ECoordSystem>(c.mCoord)));
        EXPECT_EQ(ExposeScene_GetUpVector(mHandle), c.mExpectedUp) << c.mUp;
        EXPECT_EQ(ExposeScene_GetFrontVector(mHandle), c.mExpectedFront) << c.mUp;
        EXPECT_EQ(ExposeScene_GetCoordSystem(mHandle), c.mExpectedCoord) << c.mUp;
    }
    // A shallow conversion sets the scene's axis system.
    ExposeScene_SetAxisSystem(mHandle, 3, 2, 0, false);
    EXPECT_EQ(ExposeScene_GetUpVector(mHandle), 3);
    EXPECT_EQ(ExposeScene_GetFrontVector(mHandle), 2);
    EXPECT_EQ(ExposeScene_GetCoordSystem(mHandle), 0);
    // The expected factor is read from the scene and narrowed to float, as the C function returns
    // a float.
    EXPECT_FLOAT_EQ(ExposeScene_GetUnitScalingFactor(mHandle),
                    float(mScene->GetGlobalSettings()->GetSystemUnit().GetScaleFactor()));
}

TEST_F(ExposeSceneBuilt, LinkFixMapsEvenRotationOrdersOverEverySlot)
{
    ZozCharacter* character = ZozCharacter::Create(mScene, "Character");
    const int kOrders[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Even orders from 2 to 12 are halved, so 4 becomes 2 and 12 becomes 6. Odd orders, 0, and the
    // values outside that range, -1 and 14, become 0.
    const int kFixed[] = {0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0};
    const int count = int(sizeof(kOrders) / sizeof(kOrders[0]));
    // Spread over the slots, the last one (240) included.
    auto slotOf = [](int i) { return i == 15 ? 240 : i * 3; };
    // Orders 0 to 14 of the table go into slots 0, 3, 6 up to 42, and the last one into slot 240,
    // so gaps stay between the used slots.
    for (int i = 0; i < count; ++i) {
        ZozCharacterLink link;
        link.mNode = mHand;
        link.mRotationOrder = kOrders[i];
        ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::ENodeId(slotOf(i)), link, true));
    }
    // Deep conversion runs the fix first (the conversion itself leaves rotation orders alone).
    testing::internal::CaptureStdout();
    // The fix is reached only through a conversion call, and this one takes no choice of depth.
    ExposeScene_SetLeftHandAxisSystem(mHandle);
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < count; ++i) {
        ZozCharacterLink link;
        ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::ENodeId(slotOf(i)), &link));
        EXPECT_EQ(link.mRotationOrder, kFixed[i]) << kOrders[i];
    }
    ZozCharacterLink empty;
    // Slot 1 lies in a gap between used slots; a fix that wrote back every slot would have filled
    // it.
    EXPECT_FALSE(character->GetCharacterLink(ZozCharacter::ENodeId(1), &empty)); // empty slots stay empty
}

TEST_F(ExposeSceneBuilt, StacksPastTheCountGiveAnEmptyWrapper)
{
    EXPECT_EQ(ExposeScene_GetNumberOfAnimationStacks(mHandle), 0);
    // With a scene present, an index past the end gives a wrapper that holds no stack. A caller
    // has to look inside it, since a null wrapper comes only from a handle without a scene.
    ExposeAnimationStack* stack = ExposeScene_GetAnimationStackAtIndex(mHandle, 0);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetAnimStack(), nullptr);
}

TEST_F(ExposeSceneBuilt, CreationsWrapNewObjectsOfTheScene)
{
    char shapeName[] = "Smile";
    char blendName[] = "Face";
    char channelName[] = "SmileChannel";
    ExposeShape* shape = ExposeScene_CreateShape(mHandle, shapeName);
    ExposeBlendshape* blend = ExposeScene_CreateBlendShape(mHandle, blendName);
    ExposeBlendshapeChannel* channel = ExposeScene_CreateBlendshapeChannel(mHandle, channelName);
    ASSERT_TRUE(shape && blend && channel);
    EXPECT_STREQ(shape->GetZozShape()->GetName(), "Smile");
    ASSERT_NE(blend->GetZozBlendShape(), nullptr);
    EXPECT_STREQ(blend->GetZozBlendShape()->GetName(), "Face");
    EXPECT_STREQ(channel->GetZozBlendshapeChannel()->GetName(), "SmileChannel");
    // The new shape belongs to the handle's scene, so it goes when that scene does.
    EXPECT_EQ(shape->GetZozShape()->GetScene(), mScene);

    testing::internal::CaptureStdout();
    // These wrappers live on the stack and get a null scene handle, so no list will try to free
    // them. Each constructor reports its missing object and leaves the wrapper usable for queries.
    ExposeShape emptyShape(nullptr, nullptr);
    ExposeBlendshape emptyBlend(nullptr, nullptr);
    ExposeBlendshapeChannel emptyChannel(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: ExposeShape::ExposeShape shape is null\n"
              "Error: ExposeBlendshape::ExposeBlendshape deformer is null\n"
              "Error: ExposeBlendshapeChannel::ExposeBlendshapeChannel shapeChannel is null\n");
    EXPECT_EQ(emptyBlend.GetZozBlendShape(), nullptr);
}

// No exception reaches the host: an allocation failure inside a C function is one line and a neutral result.
TEST_F(ExposeSceneBuilt, AllocationFailureStopsAtTheCBoundary)
{
    char name[] = "Smile";
    ExposeShape* shape = nullptr;
    testing::internal::CaptureStdout();
    {
        // The inner scope removes the test allocator before the captured text is fetched, since
        // that and the checks allocate strings themselves.
        zudavi_test::ScopedCountingAllocator allocator;
        // The flag is raised right before the call so that the first allocation inside it fails,
        // and cleared right after in case none took place.
        zudavi_test::AllocCounters::sFailNext = true;
        shape = ExposeScene_CreateShape(mHandle, name);
        zudavi_test::AllocCounters::sFailNext = false;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shape, nullptr);
    // Only the start of the line is fixed here; the reason after the colon is left open. The count
    // of line breaks then makes sure that nothing else was printed.
    EXPECT_EQ(printed.rfind("ERROR: ExposeScene_CreateShape stopped: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

} // namespace
