/*
 * Creates poses through the builder's C functions and reads them back through those of the scene
 * handle taken from the same builder, so what one side writes the other side sees. The fixture
 * sets up a small skeleton and a one-triangle mesh, then each test adds the poses it needs with
 * BindPose, RestPose or direct calls. Nodes are passed around by their unique ids, poses by their
 * index in order of creation. The tests cover contents and order of a pose, bind pose validation,
 * the printed lines for bad arguments and the copying of a status message into a buffer of a given
 * size.
 */
#include <cstring>
#include <string>
#include <vector>

#include "host_api/cloneanimator.h"
#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "tests/support/time_state.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// A builder scene with a mesh node Body and the bones Hips and Spine (Spine under Hips, at (0, 10, 0)).
class ExposePosesTest : public zudavi_test::TimeStateTest
{
protected:
    // The order matters: the builder comes first, and Hips must be declared before Spine because
    // its returned id is passed as the parent. Output is captured and dropped, so the setup adds
    // nothing to the test log.
    void SetUp() override
    {
        zudavi_test::TimeStateTest::SetUp();
        testing::internal::CaptureStdout();
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        mScene = CloneAnimator_GetExposeScenePtr(mBuilder, false);
        // Parent id 0 stands for no declared parent. The mesh node passes type -1, both bones pass
        // type 1.
        mBody = Declare("Body", 1, -1, 0);
        mHips = Declare("Hips", 2, 1, 0);
        mSpine = Declare("Spine", 3, 1, mHips);
        double t[3] = {0, 10, 0}, s[3] = {1, 1, 1};
        CloneAnimator_SetNodeTransform(mBuilder, mSpine, t, nullptr, s);
        // Each control point takes four doubles, the fourth being 1, so three points need twelve
        // values.
        std::vector<double> points = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
        int triangle[3] = {0, 1, 2};
        CloneAnimator_CreateTriangleMeshAtNode(mBuilder, 3, points.data(), 1, triangle, mBody);
        testing::internal::GetCapturedStdout();
    }
    // Only the builder is destroyed, since mScene was obtained from it. The base class is torn
    // down last, mirroring SetUp.
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        CloneAnimator_Destroy(mBuilder);
        testing::internal::GetCapturedStdout();
        zudavi_test::TimeStateTest::TearDown();
    }
    // The name is copied into a local string because the call wants a writable buffer; that buffer
    // lives only until this method returns.
    unsigned long long Declare(const char* name, int index, int type, unsigned long long parent)
    {
        std::string text = name;
        return CloneAnimator_SetNode(mBuilder, parent, text.data(), nullptr, index, type);
    }
    // The bind pose of Body with both bones, at index 0.
    void BindPose()
    {
        unsigned long long bones[2] = {mHips, mSpine};
        // A failed ASSERT returns from this helper only; the calling test would carry on.
        ASSERT_TRUE(CloneAnimator_CreateBindPoseForMesh(mBuilder, mBody, 2, bones));
    }
    // A rest pose holding Hips at (10, 20, 30); returns its index.
    int RestPose()
    {
        char name[] = "Rest";
        int index = CloneAnimator_CreatePose(mBuilder, name, false);
        // The translation sits in the last row, at elements 12 to 14, and the rest is the
        // identity.
        double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
        CloneAnimator_AddPoseTransform(mBuilder, index, mHips, matrix);
        return index;
    }

    CloneAnimator* mBuilder = nullptr;
    ExposeScene* mScene = nullptr;
    unsigned long long mBody = 0, mHips = 0, mSpine = 0;
};

TEST_F(ExposePosesTest, BindPoseHoldsTheBonesThenTheMesh)
{
    EXPECT_EQ(ExposeScene_GetNumberOfPoses(mScene), 0);
    BindPose();
    EXPECT_EQ(ExposeScene_GetNumberOfPoses(mScene), 1);
    EXPECT_STREQ(mBuilder->GetScene()->GetPose(0)->GetName(), "Body");
    EXPECT_TRUE(ExposeScene_IsPoseBindPose(mScene, 0));
    // Two bones and the mesh node make three entries. The order in which they are read back below
    // is the order of the bones array, with Body last.
    EXPECT_EQ(ExposeScene_GetNumberOfNodesInPose(mScene, 0), 3);
    double matrix[16];
    // The return value is the id of the entry's node, while the matrix goes into the buffer.
    EXPECT_EQ(ExposeScene_CopyMatrixOfPoseNode(mScene, 0, 0, matrix), mHips);
    EXPECT_EQ(ExposeScene_CopyMatrixOfPoseNode(mScene, 0, 1, matrix), mSpine);
    // Global matrices: Spine's translation row holds its place under Hips.
    EXPECT_NEAR(matrix[13], 10.0, 1e-9);
    // These checks must stand before the next copy, which reuses the same buffer and overwrites
    // Spine's matrix with Body's.
    EXPECT_NEAR(matrix[15], 1.0, 1e-9);
    EXPECT_EQ(ExposeScene_CopyMatrixOfPoseNode(mScene, 0, 2, matrix), mBody);
    EXPECT_EQ(ExposeScene_FindBindPoseForMesh(mScene, mBody, 0), 0);
    // The id of a bone finds the pose too, not just the id of the mesh node.
    EXPECT_EQ(ExposeScene_FindBindPoseForMesh(mScene, mSpine, 0), 0);
    unsigned long long root = mBuilder->GetScene()->GetRootNode()->GetUniqueID();
    EXPECT_TRUE(ExposeScene_IsPoseValidBindPose(mScene, 0, root));

    // A rest pose comes after it; the next pose is number 2.
    EXPECT_EQ(RestPose(), 1);
    EXPECT_FALSE(ExposeScene_IsPoseBindPose(mScene, 1));
    EXPECT_FALSE(ExposeScene_IsPoseValidBindPose(mScene, 1, mHips));
    char name[] = "Third";
    // Indices follow creation order whatever the kind of pose: this bind pose comes after a rest
    // pose and gets 2.
    EXPECT_EQ(CloneAnimator_CreatePose(mBuilder, name, true), 2);
    // Poses 0 and 2 are both bind poses by now, and the first one is returned.
    EXPECT_EQ(mScene->GetBindPose(), mBuilder->GetScene()->GetPose(0));
    // Row 3, column 1 is the Y translation, 20 for Hips in the rest pose. Spine has no entry
    // there, so the next line reads 0 and not its scene value of 10.
    EXPECT_NEAR(mScene->GetPoseNodeMatrix(1, mBuilder->FindNode(mHips)).Get(3, 1), 20.0, 1e-12);
    EXPECT_EQ(mScene->GetPoseNodeMatrix(1, mBuilder->FindNode(mSpine)).Get(3, 1), 0.0);
    // Comparing addresses shows that a pose index out of range and a null node lead to the same
    // shared matrix object, so no new one is made for each miss.
    EXPECT_EQ(&mScene->GetPoseNodeMatrix(9, nullptr), &mScene->GetPoseNodeMatrix(1, nullptr));
}

TEST_F(ExposePosesTest, RestPoseTransformIsItsTranslation)
{
    int index = RestPose();
    double transform[9];
    ExposeNode* node = ExposeScene_CopyTransformOfPoseNode(mScene, index, 0, transform);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ExposeNode_GetUniqueID(node), mHips);
    // The nine values are translation, rotation and scale, three each. The matrix is the identity
    // apart from its last row, which gives zero rotation and unit scale.
    const double expected[9] = {10, 20, 30, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(transform[i], expected[i], 1e-9) << i;
    // A rest pose still yields a status object, but one without a message. Its size is 0, and the
    // copy then writes nothing at all, not even a terminator, as the four untouched characters
    // show.
    ExposeStatus* status = ExposeScene_GetIsPoseValidBindPoseStatus(mScene, index, mHips);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(ExposeStatus_GetMessageSize(status), 0);
    char untouched[4] = {'x', 'x', 'x', 'x'};
    ExposeStatus_GetMessage(status, untouched, 4);
    EXPECT_EQ(std::string(untouched, 4), "xxxx");
}

TEST_F(ExposePosesTest, BadIndicesPrintTheirLines)
{
    // This leaves one pose with one entry, so both pose index 1 and node index 1 are the first
    // values past the end, and the lines report a bound of 1.
    RestPose();
    // Sixteen zeros serve as room for a whole matrix or for a nine-value transform, and as the
    // input matrix of the AddPoseTransform cases.
    double out[16] = {};
    // Each lambda is called in place, so the cases run in order while the array is being
    // initialised, and mPrinted holds what that one call printed. The loop further down only
    // compares strings.
    const struct
    {
        std::string mPrinted;
        std::string mLine;
    } kCases[] = {
        {[&] {
             testing::internal::CaptureStdout();
             EXPECT_FALSE(ExposeScene_IsPoseBindPose(mScene, 1));
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: ExposeScene::IsPoseBindPose given pose index 1 is out of bounds 1\n"},
        {[&] {
             testing::internal::CaptureStdout();
             EXPECT_EQ(ExposeScene_GetNumberOfNodesInPose(mScene, -1), 0);
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: ExposeScene::GetNumberOfNodesInPose given pose index -1 is out of bounds 1\n"},
        {[&] {
             testing::internal::CaptureStdout();
             EXPECT_EQ(ExposeScene_GetIsPoseValidBindPoseStatus(mScene, 3, mHips), nullptr);
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: ExposeScene::GetIsPoseValidBindPoseStatus given pose index 3 is out of bounds 1\n"},
        {[&] {
             testing::internal::CaptureStdout();
             // Pose 0 exists, so the check that fails here is the one on the node index.
             EXPECT_EQ(ExposeScene_CopyMatrixOfPoseNode(mScene, 0, 1, out), 0u);
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: ExposeScene::CopyMatrixOfPoseNode given node index 1 is out of bounds 1\n"},
        {[&] {
             testing::internal::CaptureStdout();
             EXPECT_EQ(ExposeScene_CopyTransformOfPoseNode(mScene, 0, -1, out), nullptr);
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: ExposeScene::CopyTransformOfPoseNode given node index -1 is out of bounds 1\n"},
        {[&] {
             testing::internal::CaptureStdout();
             // The largest 64-bit value is used as an id that no node has; the printed line shows
             // that it is treated as unsigned.
             EXPECT_EQ(ExposeScene_FindBindPoseForMesh(mScene, 18446744073709551615ull, 0), -1);
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: ExposeScene::FindBindPoseForMesh mesh node 18446744073709551615 is not found!\n"},
        // Body is in no bind pose: -1, silently.
        {[&] {
             testing::internal::CaptureStdout();
             EXPECT_EQ(ExposeScene_FindBindPoseForMesh(mScene, mBody, 0), -1);
             return testing::internal::GetCapturedStdout();
         }(),
         ""},
        {[&] {
             testing::internal::CaptureStdout();
             CloneAnimator_AddPoseTransform(mBuilder, 0, 18446744073709551615ull, out);
             return testing::internal::GetCapturedStdout();
         }(),
         "[AddPoseTransform] Cannot find bone node with given node name - 18446744073709551615\n"},
        {[&] {
             testing::internal::CaptureStdout();
             // The node is known this time, so the missing pose is what gets reported.
             CloneAnimator_AddPoseTransform(mBuilder, 5, mSpine, out);
             return testing::internal::GetCapturedStdout();
         }(),
         "ERROR: CloneAnimator::AddPoseTransform no pose at index 5 of 1\n"},
        {[&] {
             testing::internal::CaptureStdout();
             EXPECT_FALSE(CloneAnimator_CreateBindPoseForMesh(mBuilder, 999, 0, nullptr));
             return testing::internal::GetCapturedStdout();
         }(),
         "Cannot find mesh node with given node name\n"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.mPrinted, c.mLine);
    // The failed calls changed nothing: the pose still holds Hips alone, and no bind pose was
    // added.
    EXPECT_EQ(ExposeScene_GetNumberOfNodesInPose(mScene, 0), 1);
    EXPECT_EQ(ExposeScene_GetNumberOfPoses(mScene), 1);
}

TEST_F(ExposePosesTest, FailedValidationCopiesItsMessageWithinTheSize)
{
    // A bind pose of Neck alone: its parent Spine has no entry (Hips, right under the plain root, is excused).
    testing::internal::CaptureStdout();
    unsigned long long neck = Declare("Neck", 4, 1, mSpine);
    testing::internal::GetCapturedStdout();
    char name[] = "Partial";
    int index = CloneAnimator_CreatePose(mBuilder, name, true);
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1};
    CloneAnimator_AddPoseTransform(mBuilder, index, neck, matrix);
    unsigned long long root = mBuilder->GetScene()->GetRootNode()->GetUniqueID();
    EXPECT_FALSE(ExposeScene_IsPoseValidBindPose(mScene, index, root));
    ExposeStatus* status = ExposeScene_GetIsPoseValidBindPoseStatus(mScene, index, root);
    ASSERT_NE(status, nullptr);
    const int size = ExposeStatus_GetMessageSize(status);
    ASSERT_GT(size, 0);

    // One byte more than the reported size makes room for the terminator. The strlen check then
    // shows that the size counts the characters without it.
    std::vector<char> whole(size_t(size) + 1, '#');
    ExposeStatus_GetMessage(status, whole.data(), size + 1);
    ASSERT_EQ(std::strlen(whole.data()), size_t(size));

    // size + 1 bytes: the characters and the terminator; more: the same, the rest untouched; size or less: the
    // first characters alone.
    for (int given : {size + 1, size + 5, size, 3}) {
        // The largest request is size + 5, so three filler bytes always remain past it to reveal
        // an overrun.
        std::vector<char> buffer(size_t(size) + 8, '#');
        ExposeStatus_GetMessage(status, buffer.data(), given);
        // This is the smaller of the request and size + 1. With a message of 40 characters,
        // requests of 41 and 45 both copy 41 bytes, a request of 40 copies 40 without a
        // terminator, and 3 copies 3.
        const size_t copied = size_t(given < size + 1 ? given : size + 1);
        EXPECT_EQ(std::string(buffer.data(), copied), std::string(whole.data(), copied)) << given;
        // Strings are built with explicit lengths because the copied part may contain a terminator
        // or lack one; the tail must still be all filler.
        EXPECT_EQ(std::string(buffer.data() + copied, buffer.size() - copied), std::string(buffer.size() - copied, '#'))
            << given;
    }
}

} // namespace
