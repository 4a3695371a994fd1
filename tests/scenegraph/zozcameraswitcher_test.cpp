/*
 * Covers a camera switcher attribute through its public calls: the state of a new object, the
 * default index, the list of camera names with its bounds, and copying. Names are read back by
 * position, and clearing or copying replaces the whole list. Each test makes its own switchers, so
 * neither depends on the other.
 */
#include "zudavi/scenegraph/zozcameraswitcher.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace {

class ZozCameraSwitcherTest : public zudavi_test::NodeTest
{
};

} // namespace

TEST_F(ZozCameraSwitcherTest, IndexAndNames)
{
    New<ZozCameraSwitcher>("first");
    ZozCameraSwitcher* switcher = New<ZozCameraSwitcher>("switcher");
    EXPECT_EQ(switcher->GetAttributeType(), ZozNodeAttribute::eCameraSwitcher);
    EXPECT_STREQ(switcher->GetTypeName(), "CameraSwitcher");
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 1);
    EXPECT_TRUE(switcher->CameraIndex.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_EQ(switcher->CameraIndex.GetPropertyDataType(), ZozIntDT);
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
    // Reading past the end gives null, and in an empty list index 0 is already past it.
    EXPECT_EQ(switcher->GetCameraName(0), nullptr);
    switcher->ClearCameraNames();
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);

    switcher->SetDefaultCameraIndex(3);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 3);
    switcher->AddCameraName("cam");
    // A repeated name is kept as an entry of its own, so the count becomes 2.
    switcher->AddCameraName("cam");
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(1), "cam");
    EXPECT_EQ(switcher->GetCameraName(2), nullptr);
    EXPECT_EQ(switcher->GetCameraName(0xFFFFFFFFu), nullptr);
    switcher->ClearCameraNames();
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
}

TEST_F(ZozCameraSwitcherTest, CopyReplacesTheNames)
{
    ZozCameraSwitcher* source = New<ZozCameraSwitcher>("source");
    source->AddCameraName("left");
    source->AddCameraName("right");
    source->SetDefaultCameraIndex(2);
    ZozCameraSwitcher* target = New<ZozCameraSwitcher>("target");
    // Copying must drop this entry: the count below is 2, not 3.
    target->AddCameraName("other");
    target->Copy(*source);
    ASSERT_EQ(target->GetCameraNameCount(), 2);
    EXPECT_STREQ(target->GetCameraName(0), "left");
    EXPECT_STREQ(target->GetCameraName(1), "right");
    EXPECT_EQ(target->GetDefaultCameraIndex(), 2);
    // Destroying a switcher with names leaves nothing behind (the sanitizer checks).
    source->Destroy();
}
