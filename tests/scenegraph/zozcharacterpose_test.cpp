/*
 * Checks a character pose as a small world of its own: a private scene outside the document,
 * holding a root node and one character that the slot queries read. Each test makes the pose
 * through the fixture's scene, then links nodes of the private scene to character slots before
 * asking for offsets and positions. The last test follows the same objects through Reset, Copy and
 * Destroy.
 */
#include "zudavi/scenegraph/zozcharacterpose.h"

#include <gtest/gtest.h>

#include "anim_node_fixture.h"
#include "zudavi/base/zozamatrix.h"

using namespace zudavi;

namespace {

class ZozCharacterPoseTest : public zudavi_test::AnimNodeTest
{
protected:
    // A negative index from the scene becomes nullptr, so the caller has one pointer to check
    // instead of an index and a pointer.
    ZozCharacterPose* NewPose()
    {
        int index = mScene->CreateCharacterPose("pose");
        return index >= 0 ? mScene->GetCharacterPose(index) : nullptr;
    }
};

} // namespace

TEST_F(ZozCharacterPoseTest, APrivateSceneWithOnePoseCharacter)
{
    ZozCharacterPose* pose = NewPose();
    ASSERT_NE(pose, nullptr);
    ZozScene* private_ = pose->GetPoseScene();
    ASSERT_NE(private_, nullptr);
    EXPECT_NE(private_, mScene);
    EXPECT_EQ(private_->GetDocument(), nullptr);
    // The private scene must not hang below the outer scene as a connected object, which matches
    // its null document above.
    EXPECT_FALSE(mScene->mRootProperty.IsConnectedSrcObject(private_));
    EXPECT_EQ(pose->GetRootNode(), private_->GetRootNode());
    ASSERT_NE(pose->GetCharacter(), nullptr);
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "PoseCharacter");
    EXPECT_EQ(private_->GetCharacterCount(), 1);
    EXPECT_EQ(mScene->GetCharacterCount(), 0);
}

TEST_F(ZozCharacterPoseTest, QueriesBySlot)
{
    ZozCharacterPose* pose = NewPose();
    ZozAMatrix matrix;
    // The translation of 9 is a marker: if the failing query for an unlinked slot wrote to its
    // output, the matrix would no longer equal the saved copy.
    matrix.SetTRS(ZozVector4(9.0, 9.0, 9.0, 1.0), ZozVector4(), ZozVector4(1.0, 1.0, 1.0, 1.0));
    const ZozAMatrix before = matrix;
    EXPECT_FALSE(pose->GetOffset(ZozCharacter::eCharacterHips, matrix));
    EXPECT_TRUE(matrix == before);

    ZozNode* hips = ZozNode::Create(pose->GetPoseScene(), "hips");
    pose->GetRootNode()->AddChild(hips);
    ZozCharacterLink link;
    link.mNode = hips;
    link.mOffsetT = ZozVector4(1.0, 2.0, 3.0, 1.0);
    ASSERT_TRUE(pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ASSERT_TRUE(pose->GetOffset(ZozCharacter::eCharacterHips, matrix));
    // Rotation and scale were left at the link's defaults, so the expected matrix is built from
    // the link's own fields rather than from assumed numbers.
    ZozAMatrix expected;
    expected.SetTRS(link.mOffsetT, link.mOffsetR, link.mOffsetS);
    EXPECT_TRUE(matrix == expected);

    // The private scene's own evaluator answers, at infinite time.
    hips->LclTranslation.Set(ZozDouble3(4.0, 5.0, 6.0));
    ZozVector4 t, r, s;
    ASSERT_TRUE(pose->GetLocalPosition(ZozCharacter::eCharacterHips, t, r, s));
    EXPECT_EQ(t[0], 4.0);
    EXPECT_EQ(t[2], 6.0);
    EXPECT_EQ(s[1], 1.0);
    ASSERT_TRUE(pose->GetGlobalPosition(ZozCharacter::eCharacterHips, matrix));
    const ZozAMatrix global =
        hips->EvaluateGlobalTransform(ZozTime(static_cast<int64_t>(0x7FFFFFFFFFFFFFFFll)), ZozNode::eSourcePivotSet);
    EXPECT_TRUE(matrix == global);

    // A slot with a name but no node has an offset but no position.
    ZozCharacterLink named;
    named.mTemplateName = "spine";
    pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterSpine, named, true);
    EXPECT_TRUE(pose->GetOffset(ZozCharacter::eCharacterSpine, matrix));
    EXPECT_FALSE(pose->GetGlobalPosition(ZozCharacter::eCharacterSpine, matrix));
    EXPECT_FALSE(pose->GetLocalPosition(ZozCharacter::eCharacterSpine, t, r, s));
}

TEST_F(ZozCharacterPoseTest, ResetCopyAndDestruction)
{
    ZozCharacterPose* pose = NewPose();
    ZozNode* hips = ZozNode::Create(pose->GetPoseScene(), "hips");
    pose->GetRootNode()->AddChild(hips);
    ZozCharacterLink link;
    link.mNode = hips;
    pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
    ZozCharacter* old = pose->GetCharacter();
    pose->Reset();
    ASSERT_NE(pose->GetCharacter(), nullptr);
    EXPECT_EQ(pose->GetPoseScene()->GetCharacterCount(), 1);
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "PoseCharacter");
    // The slot linked before Reset must come back empty, although the pose still has a character
    // with the same name.
    EXPECT_FALSE(pose->GetCharacter()->GetCharacterLink(ZozCharacter::eCharacterHips, nullptr));
    (void)old;

    ZozCharacterPose* copy = NewPose();
    copy->Copy(*pose);
    // Copying from a filled pose leaves the target without scene, character or root node, so these
    // getters can return null after Copy and a slot query must then fail.
    EXPECT_EQ(copy->GetPoseScene(), nullptr);
    EXPECT_EQ(copy->GetCharacter(), nullptr);
    EXPECT_EQ(copy->GetRootNode(), nullptr);
    ZozAMatrix matrix;
    EXPECT_FALSE(copy->GetOffset(ZozCharacter::eCharacterHips, matrix));
    // Both poses go with their private scenes, the emptied one too.
    copy->Destroy();
    pose->Destroy();
}
