/*
 * Checks how a humanoid finds its bones: names map to fixed slots, a walk over a node tree fills
 * the slots, and Create copies a rig from a template file into a scene first. The template is
 * written to and read from the current folder, so the fixture enters its temporary folder before
 * anything else. Printed lines are compared as text, which also fixes the order in which nodes are
 * copied.
 */
#include "host_api/humanoid.h"

#include <cstdio>
#include <string>

#include <pthread.h>

#include "tests/host_api/rig_template.h"
#include "tests/support/temp_folder.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// The position in this array is the expected slot, so the order matters: "Hips" is 0, "Neck" 15,
// "Head" 16 and "RightHand" 20. The tests below use some of these numbers directly.
const char* const kBoneNames[Humanoid::kBoneCount] = {
    "Hips",      "LeftThigh", "LeftShin", "LeftFoot",      "LeftToe",       "RightThigh",    "RightShin",
    "RightFoot", "RightToe",  "Stomach",  "Chest",         "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",
    "LeftHand",  "Neck",      "Head",     "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
};

// %f prints six decimals, so 7, 8, 9 becomes "copying:7.000000 8.000000 9.000000" and a newline.
std::string CopyLine(const double* rotation)
{
    char line[256];
    std::snprintf(line, sizeof(line), "copying:%f %f %f\n", rotation[0], rotation[1], rotation[2]);
    return line;
}

// Every test runs in a folder of its own, where the template is written when the test needs one.
class HumanoidRig : public zudavi_test::TempFolderTest
{
protected:
    // EnterRoot comes before any template is written, since WriteTemplate is given a shape but no
    // path.
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        EnterRoot();
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Target");
    }
    void TearDown() override
    {
        mManager->Destroy();
        zudavi_test::TempFolderTest::TearDown();
    }

    // A failed ASSERT_TRUE returns from this helper alone; the calling test carries on with the
    // failure recorded.
    static void WriteTemplate(rig_test::RigShape shape)
    {
        testing::internal::CaptureStdout();
        bool saved = rig_test::WriteTemplate(shape);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved) << printed;
    }

    // Create's lines after the loader's "Getting mesh!!", for the template as written.
    static std::string ExpectedCreateLines(rig_test::RigShape shape)
    {
        // The loader's text has no line break of its own, so the rig's name lands on the same
        // line. One rotation line follows per template node, in table order, with "Head" left out
        // when the shape lacks it.
        std::string lines = "Getting mesh!!Rig\n";
        for (const rig_test::RigNode& row : rig_test::kRigNodes) {
            if (shape != rig_test::RigShape::eWithoutHead || std::string(row.mName) != "Head")
                lines += CopyLine(row.mRotation);
        }
        lines += "creating humanoidRig\n";
        lines +=
            shape == rig_test::RigShape::eFull ? "Humanoid created successfully\n" : "Humanoid is missing some bones\n";
        return lines;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST(HumanoidSlots, NamesMapToTheirSlotsByExactBytes)
{
    Humanoid humanoid;
    for (int i = 0; i < Humanoid::kBoneCount; ++i)
        EXPECT_EQ(humanoid.GetBoneIndex(kBoneNames[i]), i) << kBoneNames[i];
    // kBoneCount doubles as the "not found" result. Case and surrounding spaces count, and a null
    // name is accepted.
    for (const char* name : {"hips", "Hips ", " Hips", "", "Hip", "Rig", static_cast<const char*>(nullptr)})
        EXPECT_EQ(humanoid.GetBoneIndex(name), Humanoid::kBoneCount) << (name ? name : "(null)");
    // Slots 0 and 20 are in range but still empty, while -1, 21 and 1 << 30 are out of range; all
    // of them give null.
    for (int index : {-1, 0, 20, 21, 1 << 30})
        EXPECT_EQ(humanoid.GetBone(index), nullptr) << index;
    EXPECT_FALSE(humanoid.Validate());
}

TEST_F(HumanoidRig, AssignNodeWalksDepthFirstAndALaterNodeOfANameWins)
{
    std::vector<ZozNode*> nodes = rig_test::BuildRig(mScene, rig_test::RigShape::eFull);
    Humanoid humanoid;
    humanoid.SetRootNode(nodes[0]);
    EXPECT_TRUE(humanoid.Validate());
    EXPECT_EQ(humanoid.GetBone(0), nodes[2]); // the inner "Hips"
    // Rows 0 to 2 are the rig's top and the two "Hips" nodes, of which one can hold slot 0. From
    // row 3 on, each node must sit in the slot of its own name.
    for (int i = 3; i < rig_test::kRigNodeCount; ++i)
        EXPECT_EQ(humanoid.GetBone(humanoid.GetBoneIndex(rig_test::kRigNodes[i].mName)), nodes[size_t(i)]) << i;

    // A "Hips" after the inner one in depth-first order, beside the outer one, replaces it in turn.
    ZozNode* late = ZozNode::Create(mScene, "Hips");
    // Added as the last child of the top node, it is visited after the whole subtree of the outer
    // "Hips".
    nodes[0]->AddChild(late);
    humanoid.AssignNode(nodes[0]);
    EXPECT_EQ(humanoid.GetBone(0), late);
    // A null node leaves the slots as they were.
    humanoid.AssignNode(nullptr);
    EXPECT_EQ(humanoid.GetBone(0), late);
}

TEST_F(HumanoidRig, MissingBoneLeavesItsSlotEmpty)
{
    std::vector<ZozNode*> nodes = rig_test::BuildRig(mScene, rig_test::RigShape::eWithoutHead);
    Humanoid humanoid;
    humanoid.SetRootNode(nodes[0]);
    EXPECT_FALSE(humanoid.Validate());
    // Slot 16 is "Head". The gap must not shift its neighbour: slot 15, "Neck", still holds its
    // own node.
    EXPECT_EQ(humanoid.GetBone(16), nullptr);
    EXPECT_EQ(humanoid.GetBone(15), nodes[17]);
}

TEST_F(HumanoidRig, CreateCopiesTheTemplatesFirstRootChildWithItsLines)
{
    struct Case
    {
        rig_test::RigShape mShape;
        bool mValid;
    };
    const Case kCases[] = {{rig_test::RigShape::eFull, true}, {rig_test::RigShape::eWithoutHead, false}};
    for (const Case& c : kCases) {
        WriteTemplate(c.mShape);
        // A new scene for each round keeps the child counts below free of the previous round's
        // copy.
        ZozScene* scene = ZozScene::Create(mManager, "Rigged");
        testing::internal::CaptureStdout();
        Humanoid* humanoid = Humanoid::Create(scene);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(humanoid, nullptr) << printed;
        EXPECT_EQ(printed, ExpectedCreateLines(c.mShape));
        EXPECT_EQ(humanoid->Validate(), c.mValid);

        // Only the rig came over; the copies outlive the template's manager and keep their rotations.
        ZozNode* root = scene->GetRootNode();
        ASSERT_EQ(root->GetChildCount(false), 1);
        ZozNode* rig = root->GetChild(0);
        EXPECT_STREQ(rig->GetName(), "Rig");
        ZozNode* inner = humanoid->GetBone(0);
        ASSERT_NE(inner, nullptr);
        // The rig's first child is the outer "Hips", so the copy kept the nesting and the inner
        // one took the slot.
        EXPECT_EQ(inner->GetParent(), rig->GetChild(0));
        ZozDouble3 rotation = inner->LclRotation.Get();
        EXPECT_EQ(rotation[0], 4.0);
        EXPECT_EQ(rotation[2], 6.0);
        EXPECT_EQ(humanoid->GetBone(16) != nullptr, c.mValid);
        // The count is recursive and leaves out the rig node itself: 23 nodes give 22, or 21
        // without "Head".
        EXPECT_EQ(rig->GetChildCount(true), c.mValid ? 22 : 21);
        // The test frees the Humanoid that Create returned; the copied nodes stay in the scene.
        delete humanoid;
    }
}

TEST_F(HumanoidRig, CreateWithoutARigInTheTemplateMakesNothing)
{
    struct Case
    {
        bool mWriteTemplate;
        const char* mLines; // what the loader prints; nothing follows it
        bool mWhole;
    };
    // The order matters: the first case needs a folder where no template has been written yet. Its
    // error text goes on after the part given here, so it is matched as a prefix, the second in
    // full.
    const Case kCases[] = {
        {false, "Getting mesh!!Call to ZozImporter::Initialize() failed.\nError returned: ", false},
        {true, "Getting mesh!!\n", true},
    };
    for (const Case& c : kCases) {
        if (c.mWriteTemplate)
            WriteTemplate(rig_test::RigShape::eEmpty);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Humanoid::Create(mScene), nullptr);
        std::string printed = testing::internal::GetCapturedStdout();
        if (c.mWhole)
            EXPECT_EQ(printed, c.mLines);
        else
            EXPECT_EQ(printed.rfind(c.mLines, 0), 0u) << printed;
        // No "creating humanoidRig" line may appear, as Create has to stop before that step.
        EXPECT_EQ(printed.find("creating"), std::string::npos) << printed;
        EXPECT_EQ(mScene->GetRootNode()->GetChildCount(true), 0);
    }
    EXPECT_EQ(Humanoid::Create(nullptr), nullptr);
}

TEST_F(HumanoidRig, CopyRefusesWhatItCannotCopy)
{
    std::vector<ZozNode*> nodes = rig_test::BuildRig(mScene, rig_test::RigShape::eFull);
    ZozNode* root = mScene->GetRootNode();
    // Taken after the rig is built, so whatever BuildRig attached is part of the baseline.
    const int before = root->GetChildCount(true);
    struct Case
    {
        ZozScene* mScene;
        ZozNode* mSource;
        ZozNode* mParent;
        const char* mWhat;
    };
    // In the last two cases the copy would grow inside the very tree being walked, so the walk
    // would meet its own output.
    const Case kCases[] = {
        {mScene, nullptr, root, "null source"},
        {mScene, nodes[0], nullptr, "null parent"},
        {nullptr, nodes[0], root, "null scene"},
        {mScene, nodes[0], nodes[0], "parent is the source"},
        {mScene, nodes[1], nodes[22], "parent deep in the source's tree"},
    };
    for (const Case& c : kCases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Humanoid::CopyFullHierarchy(c.mScene, c.mSource, c.mParent), nullptr) << c.mWhat;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.mWhat;
        EXPECT_EQ(root->GetChildCount(true), before) << c.mWhat;
    }
}

// Runs body on a thread whose stack is far smaller than a recursive walk of the deep chain would need.
template <typename Body> void OnSmallStack(Body body)
{
    // 256 KiB over 5000 levels leaves about 52 bytes a level, too little for a call frame each.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // takes. body is passed by address, which stays valid because the join below waits for the
    // thread.
    auto run = [](void* context) -> void* {
        (*static_cast<Body*>(context))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// A rig deeper than a small call stack could walk by recursion copies and maps in the same order.
TEST_F(HumanoidRig, DeepTreesCopyAndMapWithoutRecursion)
{
    // top is the first node and the loop adds 4999 more. Both ends are called "Hips", so the
    // result tells which one won.
    constexpr int kDepth = 5000;
    ZozNode* top = ZozNode::Create(mScene, "Hips");
    mScene->GetRootNode()->AddChild(top);
    ZozNode* last = top;
    for (int i = 1; i < kDepth; ++i) {
        ZozNode* node = ZozNode::Create(mScene, i == kDepth - 1 ? "Hips" : "Link");
        last->AddChild(node);
        last = node;
    }
    last->LclRotation.Set(ZozDouble3(7, 8, 9));
    // The copies need a parent outside the chain, since a parent within the source's tree is
    // refused.
    ZozNode* target = ZozNode::Create(mScene, "Copies");
    mScene->GetRootNode()->AddChild(target);

    ZozNode* copy = nullptr;
    ZozNode* hips = nullptr;
    testing::internal::CaptureStdout();
    // The capture redirects the output of the whole process, so lines printed on the other thread
    // are included. The join makes copy and hips readable afterwards.
    OnSmallStack([&] {
        copy = Humanoid::CopyFullHierarchy(mScene, top, target);
        Humanoid humanoid;
        humanoid.SetRootNode(copy);
        hips = humanoid.GetBone(0);
    });
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), target);
    EXPECT_EQ(copy->GetChildCount(true), kDepth - 1);
    const double zero[3] = {0, 0, 0}, deep[3] = {7, 8, 9};
    std::string zeroLine = CopyLine(zero);
    // One line per node: 4999 zero lines and one for the deepest, each 35 characters long, 175,000
    // in all. The deepest node's line must come last, so parents are copied before their children.
    ASSERT_EQ(printed.size(), (kDepth - 1) * zeroLine.size() + CopyLine(deep).size());
    EXPECT_EQ(printed.substr(printed.size() - CopyLine(deep).size()), CopyLine(deep));
    // The deepest "Hips" won, and its copy carries the source's rotation.
    ASSERT_NE(hips, nullptr);
    // The top "Hips" has a child, the deepest has none, which tells them apart.
    EXPECT_EQ(hips->GetChildCount(false), 0);
    EXPECT_EQ(hips->LclRotation.Get()[1], 8.0);
}

} // namespace
