#include "tests/scenegraph/scene_fixture.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

class CameraSettingsTest : public zudavi_test::SceneTest
{
protected:
    ZozGlobalCameraSettings& Settings() { return mScene->GetCameraSettings(); }
};

// Settings whose slots a test fills by hand, each camera on a node of its own as the readers leave them.
class FilledSettings : public ZozGlobalCameraSettings
{
public:
    FilledSettings(ZozManager& manager, ZozScene& scene) : ZozGlobalCameraSettings(manager, scene)
    {
        for (ZozCamera*& slot : mCameras)
            slot = Attach(manager, ZozCamera::Create(&manager, ""));
        mCameraSwitcher = Attach(manager, ZozCameraSwitcher::Create(&manager, ""));
    }
    using ZozGlobalCameraSettings::mCameras;

    template <typename T> static T* Attach(ZozManager& manager, T* attribute)
    {
        ZozNode::Create(&manager, "holder")->mRootProperty.ConnectSrcObject(attribute);
        return attribute;
    }
};

} // namespace

TEST_F(CameraSettingsTest, NewSceneSettings)
{
    EXPECT_STREQ(Settings().GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(Settings().GetDefaultViewingMode(), ZozGlobalCameraSettings::eStandard);
    EXPECT_EQ(Settings().GetCameraSwitcher(), nullptr);
    EXPECT_EQ(Settings().GetCameraProducerPerspective(), nullptr);
    EXPECT_EQ(Settings().GetCameraProducerBottom(), nullptr);
    EXPECT_FALSE(Settings().IsProducerCamera(nullptr));
}

TEST_F(CameraSettingsTest, DefaultCameraNames)
{
    ZozNode* member = ZozNode::Create(mScene, "Member Camera");
    ZozNode::Create(mManager, "Outside Camera");
    ASSERT_NE(member, nullptr);
    struct Case
    {
        const char* name;
        bool accepted;
        ZozStatus::EStatusCode code;
    };
    const Case kCases[] = {
        {"Camera Switcher", true, ZozStatus::eSuccess}, {"Producer Top", true, ZozStatus::eSuccess},
        {"Producer Bottom", true, ZozStatus::eSuccess}, {"Member Camera", true, ZozStatus::eSuccess},
        {"RootNode", true, ZozStatus::eSuccess},        {"producer top", false, ZozStatus::eFailure},
        {"Outside Camera", false, ZozStatus::eFailure}, {"", false, ZozStatus::eInvalidParameter},
        {nullptr, false, ZozStatus::eInvalidParameter},
    };
    for (const Case& c : kCases) {
        Settings().SetDefaultCamera("Producer Front");
        ZozStatus status;
        EXPECT_EQ(Settings().SetDefaultCamera(c.name, &status), c.accepted) << (c.name ? c.name : "null");
        EXPECT_EQ(status.GetCode(), c.code);
        EXPECT_STREQ(Settings().GetDefaultCamera(), c.accepted ? c.name : "Producer Front");
        if (c.code == ZozStatus::eFailure) {
            EXPECT_STREQ(status.GetErrorString(), "Unable to find specified camera");
        }
        EXPECT_EQ(Settings().SetDefaultCamera(c.name), c.accepted);
    }
}

TEST_F(CameraSettingsTest, AssignmentAndDefaults)
{
    ZozScene* other = ZozScene::Create(mManager, "other");
    other->GetCameraSettings().SetDefaultCamera("Producer Right");
    other->GetCameraSettings().SetDefaultViewingMode(ZozGlobalCameraSettings::EViewingMode(5));
    Settings() = other->GetCameraSettings();
    EXPECT_STREQ(Settings().GetDefaultCamera(), "Producer Right");
    EXPECT_EQ(Settings().GetDefaultViewingMode(), 5);
    Settings().RestoreDefaultSettings();
    EXPECT_STREQ(Settings().GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(Settings().GetDefaultViewingMode(), 0);
}

TEST_F(CameraSettingsTest, DestructionDestroysTheNodesOfFilledSlots)
{
    int objects = mManager->GetObjectCount();
    FilledSettings* settings = ZozNew<FilledSettings>(*mManager, *mScene);
    // Seven cameras and a switcher, each with its node.
    EXPECT_EQ(mManager->GetObjectCount(), objects + 16);
    EXPECT_TRUE(settings->IsProducerCamera(settings->GetCameraProducerLeft()));
    ZozCamera* stranger = FilledSettings::Attach(*mManager, ZozCamera::Create(mManager, ""));
    EXPECT_FALSE(settings->IsProducerCamera(stranger));

    // A new switcher replaces the old one, whose node goes (and the attribute only it held with it).
    ZozCameraSwitcher* replacement = FilledSettings::Attach(*mManager, ZozCameraSwitcher::Create(mManager, ""));
    int before = mManager->GetObjectCount();
    settings->SetCameraSwitcher(replacement);
    EXPECT_EQ(settings->GetCameraSwitcher(), replacement);
    EXPECT_EQ(mManager->GetObjectCount(), before - 2);
    settings->SetCameraSwitcher(replacement);
    EXPECT_EQ(mManager->GetObjectCount(), before - 2);

    // Assignment copies camera values slot by slot where both sides have a camera.
    FilledSettings* other = ZozNew<FilledSettings>(*mManager, *mScene);
    other->GetCameraProducerTop()->SetName("renamed");
    *settings = *other;
    EXPECT_STREQ(settings->GetCameraProducerTop()->GetName(), "renamed");
    ZozDelete(other);

    before = mManager->GetObjectCount();
    ZozDelete(settings);
    EXPECT_EQ(mManager->GetObjectCount(), before - 16);
}
