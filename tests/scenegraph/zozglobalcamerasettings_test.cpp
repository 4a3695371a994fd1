/*
 * Checks the camera settings of a scene: the seven producer cameras, the default camera name and
 * viewing mode, and the optional camera switcher. Each producer camera has a node of its own
 * outside the scene graph, so the tests look at camera and node together. Ownership is followed
 * through the manager's object count, taken before and after a step. Other tests change cameras
 * and then expect RestoreDefaultSettings to bring back the values the settings started with.
 */
#include "tests/scenegraph/scene_fixture.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

class CameraSettingsTest : public zudavi_test::SceneTest
{
protected:
    // Returns a reference into the scene, so assigning through it, as one test does, changes the
    // scene's own settings.
    ZozGlobalCameraSettings& Settings() { return mScene->GetCameraSettings(); }
};

// Settings that also hold a switcher on a node of its own, as the readers leave them.
class FilledSettings : public ZozGlobalCameraSettings
{
public:
    // The base constructor brings the seven producer cameras; the body adds the switcher, so that
    // all eight slots are filled when the object counts are taken.
    FilledSettings(ZozManager& manager, ZozScene& scene) : ZozGlobalCameraSettings(manager, scene)
    {
        mCameraSwitcher = Attach(manager, ZozCameraSwitcher::Create(&manager, ""));
    }
    using ZozGlobalCameraSettings::mCameras;

    // Puts the attribute on a new node of its own and hands it back, so the call can be nested in
    // another. Each call adds one more object, the node, which the counts below have to include.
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
    // Null is a permitted question and is answered with false.
    EXPECT_FALSE(Settings().IsProducerCamera(nullptr));
}

TEST_F(CameraSettingsTest, ProducerCameras)
{
    // One producer camera with the values that differ between them. The values common to all seven
    // are written out in the loop instead.
    struct Row
    {
        ZozCamera* camera;
        const char* node;
        int projection;
        ZozDouble3 position;
        ZozDouble3 up;
    };
    ZozGlobalCameraSettings& s = Settings();
    const Row kRows[] = {
        {s.GetCameraProducerPerspective(), "Producer Perspective", 0, {0, 75, 300}, {0, 1, 0}},
        {s.GetCameraProducerFront(), "Producer Front", 1, {0, 0, 10000}, {0, 1, 0}},
        {s.GetCameraProducerBack(), "Producer Back", 1, {0, 0, -10000}, {0, 1, 0}},
        {s.GetCameraProducerLeft(), "Producer Left", 1, {-10000, 0, 0}, {0, 1, 0}},
        {s.GetCameraProducerRight(), "Producer Right", 1, {10000, 0, 0}, {0, 1, 0}},
        {s.GetCameraProducerTop(), "Producer Top", 1, {0, 10000, 0}, {0, 0, -1}},
        {s.GetCameraProducerBottom(), "Producer Bottom", 1, {0, -10000, 0}, {0, 0, -1}},
    };
    for (const Row& row : kRows) {
        ASSERT_NE(row.camera, nullptr) << row.node;
        // Asked by pointer: a camera is a producer camera because it sits in a slot, not because
        // of its name, which is empty here.
        EXPECT_TRUE(s.IsProducerCamera(row.camera));
        ZozNode* node = row.camera->GetNode(0);
        ASSERT_NE(node, nullptr) << row.node;
        EXPECT_STREQ(node->GetName(), row.node);
        EXPECT_STREQ(row.camera->GetName(), "");
        // Outside the scene graph: neither node nor camera is a member of the scene.
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_FALSE(mScene->mRootProperty.IsConnectedSrcObject(node));
        EXPECT_FALSE(node->GetVisibility());
        EXPECT_FALSE(node->Show.Get());
        for (int i = 0; i < 3; ++i) {
            // The position is kept twice, in the camera and as the translation of its node. Code
            // that moves a producer camera has to keep the two in step.
            EXPECT_EQ(row.camera->Position.Get()[i], row.position[i]) << row.node;
            EXPECT_EQ(node->LclTranslation.Get()[i], row.position[i]) << row.node;
            EXPECT_EQ(row.camera->UpVector.Get()[i], row.up[i]) << row.node;
        }
        EXPECT_EQ(row.camera->ProjectionType.Get(), row.projection) << row.node;
        EXPECT_EQ(row.camera->FieldOfView.Get(), 40.0);
        EXPECT_EQ(row.camera->FocalLength.Get(), 21.354493494969105);
        EXPECT_EQ(row.camera->NearPlane.Get(), 0.1);
        EXPECT_EQ(row.camera->FarPlane.Get(), 10000.0);
    }

    // Plain writes: a producer default is written as given, with no clamping and no plane ordering.
    ZozCamera* loose = ZozCamera::Create(mManager, "loose");
    // A near plane of 50000 lies beyond the far plane of 10000 that the defaults write. If the
    // planes were kept in order during the writes, one of the two could end up with another value
    // than the one given.
    loose->NearPlane.Set(50000.0);
    s.SetProducerCameraDefaultSettings(loose, 1, ZozVector4(1, 2, 3), ZozVector4(0, 0, 1));
    EXPECT_EQ(loose->NearPlane.Get(), 0.1);
    EXPECT_EQ(loose->FarPlane.Get(), 10000.0);
    EXPECT_EQ(loose->Position.Get()[2], 3.0);
    // Without a camera the call must simply return.
    s.SetProducerCameraDefaultSettings(nullptr, 0, ZozVector4(), ZozVector4());

    // The defaults come back after a reader's changes.
    ZozCamera* top = s.GetCameraProducerTop();
    // Changes one value shared by all producer cameras, one that is particular to the top camera,
    // and the default camera name, so that restoring is seen to cover all three.
    top->FieldOfView.Set(90.0);
    top->Position.Set(ZozDouble3(1, 1, 1));
    s.SetDefaultCamera("Producer Left");
    s.RestoreDefaultSettings();
    EXPECT_EQ(top->FieldOfView.Get(), 40.0);
    EXPECT_EQ(top->Position.Get()[1], 10000.0);
    EXPECT_STREQ(s.GetDefaultCamera(), "Producer Perspective");
}

TEST_F(CameraSettingsTest, CopyProducerCamera)
{
    ZozGlobalCameraSettings& s = Settings();
    ZozNode* holder = ZozNode::Create(mManager, "holder");
    ZozCamera* camera = ZozCamera::Create(mManager, "read");
    holder->SetNodeAttribute(camera);
    ZozObject* extra = ZozObject::Create(mManager, "extra");
    // A second object on the same node as the camera. It shows later whether the copy took over
    // the node's other connections.
    holder->mRootProperty.ConnectSrcObject(extra);
    // 77 serves as a marker: a producer camera that holds it has received the copy.
    camera->FocusDistance.Set(77.0);
    camera->SetBackgroundMediaName("media");

    // A call that has to be refused, given by its name and camera, with the result it returns.
    struct Case
    {
        const char* name;
        const ZozCamera* camera;
        bool result;
    };
    // Either argument may be missing, and names are compared with regard to case, so "producer
    // top" finds nothing. "Camera Switcher" is refused as well, although SetDefaultCamera accepts
    // that name.
    const Case kCases[] = {
        {nullptr, camera, false},           {"", camera, false},
        {"Producer Top", nullptr, false},   {"producer top", camera, false},
        {"Camera Switcher", camera, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(s.CopyProducerCamera(c.name, c.camera, true), c.result) << (c.name ? c.name : "null");
    // A refused call must leave the camera that was named untouched.
    EXPECT_NE(s.GetCameraProducerTop()->FocusDistance.Get(), 77.0);

    // With false as the last argument the camera's own values are copied, the background media
    // name among them, while the other objects on its node stay behind.
    EXPECT_TRUE(s.CopyProducerCamera("Producer Front", camera, false));
    ZozCamera* front = s.GetCameraProducerFront();
    EXPECT_EQ(front->FocusDistance.Get(), 77.0);
    EXPECT_STREQ(front->GetBackgroundMediaName(), "media");
    EXPECT_FALSE(front->GetNode(0)->mRootProperty.IsConnectedSrcObject(extra));

    // With true the other objects on the source node are connected to the producer camera's node
    // too. The source camera itself is left out, so the producer node does not gain a second
    // camera.
    EXPECT_TRUE(s.CopyProducerCamera("Producer Back", camera, true));
    ZozNode* backNode = s.GetCameraProducerBack()->GetNode(0);
    EXPECT_TRUE(backNode->mRootProperty.IsConnectedSrcObject(extra));
    EXPECT_FALSE(backNode->mRootProperty.IsConnectedSrcObject(camera));

    // A stereo camera is of another class: nothing is copied, but the call succeeds.
    ZozCameraStereo* stereo = ZozCameraStereo::Create(mManager, "stereo");
    stereo->FocusDistance.Set(5.0);
    EXPECT_TRUE(s.CopyProducerCamera("Producer Top", stereo, false));
    // The true result above therefore does not prove that values were taken over; a caller has to
    // compare the classes if that matters.
    EXPECT_NE(s.GetCameraProducerTop()->FocusDistance.Get(), 5.0);
}

TEST_F(CameraSettingsTest, DefaultCameraNames)
{
    // Created in the scene, so its name can be found there. The next node is created under the
    // manager alone, and its name is refused.
    ZozNode* member = ZozNode::Create(mScene, "Member Camera");
    ZozNode::Create(mManager, "Outside Camera");
    ASSERT_NE(member, nullptr);
    // One name to try, whether it is accepted, and the status code that goes with it.
    struct Case
    {
        const char* name;
        bool accepted;
        ZozStatus::EStatusCode code;
    };
    // Three groups: the fixed names, names of nodes in the scene (the root node included), and
    // refusals. A name that is not found gives eFailure, while an empty or null one gives
    // eInvalidParameter.
    const Case kCases[] = {
        {"Camera Switcher", true, ZozStatus::eSuccess}, {"Producer Top", true, ZozStatus::eSuccess},
        {"Producer Bottom", true, ZozStatus::eSuccess}, {"Member Camera", true, ZozStatus::eSuccess},
        {"RootNode", true, ZozStatus::eSuccess},        {"producer top", false, ZozStatus::eFailure},
        {"Outside Camera", false, ZozStatus::eFailure}, {"", false, ZozStatus::eInvalidParameter},
        {nullptr, false, ZozStatus::eInvalidParameter},
    };
    for (const Case& c : kCases) {
        // Puts a known name back before each case, so that a refused name can be seen to leave the
        // earlier choice in place.
        Settings().SetDefaultCamera("Producer Front");
        ZozStatus status;
        EXPECT_EQ(Settings().SetDefaultCamera(c.name, &status), c.accepted) << (c.name ? c.name : "null");
        EXPECT_EQ(status.GetCode(), c.code);
        EXPECT_STREQ(Settings().GetDefaultCamera(), c.accepted ? c.name : "Producer Front");
        if (c.code == ZozStatus::eFailure) {
            EXPECT_STREQ(status.GetErrorString(), "Unable to find specified camera");
        }
        // The status is optional, and the result must be the same without it.
        EXPECT_EQ(Settings().SetDefaultCamera(c.name), c.accepted);
    }
}

TEST_F(CameraSettingsTest, AssignmentAndDefaults)
{
    ZozScene* other = ZozScene::Create(mManager, "other");
    other->GetCameraSettings().SetDefaultCamera("Producer Right");
    // A value cast from 5 is stored and copied as it is; the setter does not limit it.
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
    // Counted before the settings exist, so that each object they create shows up in the
    // difference.
    int objects = mManager->GetObjectCount();
    // Created with ZozNew and outside the scene, so the test itself has to end its life with
    // ZozDelete.
    FilledSettings* settings = ZozNew<FilledSettings>(*mManager, *mScene);
    // Seven cameras and a switcher, each with its node.
    EXPECT_EQ(mManager->GetObjectCount(), objects + 16);
    EXPECT_TRUE(settings->IsProducerCamera(settings->GetCameraProducerLeft()));
    // Attached to a node just like a producer camera, yet in none of the slots, so it must not be
    // taken for one.
    ZozCamera* stranger = FilledSettings::Attach(*mManager, ZozCamera::Create(mManager, ""));
    EXPECT_FALSE(settings->IsProducerCamera(stranger));

    // A new switcher replaces the old one, whose node goes (and the attribute only it held with it).
    ZozCameraSwitcher* replacement = FilledSettings::Attach(*mManager, ZozCameraSwitcher::Create(mManager, ""));
    // Counted after the replacement and its node were made. The drop of 2 is therefore exactly the
    // old switcher and the old switcher's node.
    int before = mManager->GetObjectCount();
    settings->SetCameraSwitcher(replacement);
    EXPECT_EQ(settings->GetCameraSwitcher(), replacement);
    EXPECT_EQ(mManager->GetObjectCount(), before - 2);
    // Setting the switcher that is already held must do nothing. Treating it as a replacement
    // would destroy the object that is about to be kept.
    settings->SetCameraSwitcher(replacement);
    EXPECT_EQ(mManager->GetObjectCount(), before - 2);

    // Assignment copies camera values slot by slot where both sides have a camera.
    FilledSettings* other = ZozNew<FilledSettings>(*mManager, *mScene);
    // The name serves as the visible sign of the copy, since producer cameras normally have an
    // empty one.
    other->GetCameraProducerTop()->SetName("renamed");
    *settings = *other;
    EXPECT_STREQ(settings->GetCameraProducerTop()->GetName(), "renamed");
    // Removed before the next count, so its own cameras and nodes do not disturb the final
    // difference.
    ZozDelete(other);

    before = mManager->GetObjectCount();
    ZozDelete(settings);
    // Again 16: seven cameras, the replacement switcher, and a node for each. The stranger and its
    // node are not held by the settings and live on.
    EXPECT_EQ(mManager->GetObjectCount(), before - 16);
}

TEST_F(CameraSettingsTest, ASwitcherDestroyedElsewhereIsLetGo)
{
    // Held by the scene's settings, destroyed by another hand: neither the settings nor the scene's destruction
    // may reach for it afterwards.
    ZozScene* scene = ZozScene::Create(mManager, "held");
    ZozNode* node = ZozNode::Create(scene, "switcher node");
    ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(scene, "switcher");
    // The switcher is tied to the node and, one line further, also to the settings. Destroying it
    // has to undo both ties.
    node->SetNodeAttribute(switcher);
    scene->GetCameraSettings().SetCameraSwitcher(switcher);
    switcher->Destroy();
    EXPECT_EQ(scene->GetCameraSettings().GetCameraSwitcher(), nullptr);
    // Its node stays; the settings' destruction leaves it to the scene.
    const int before = mManager->GetObjectCount();
    // The slot is already empty, so setting null must not destroy anything, and the count stays
    // the same.
    scene->GetCameraSettings().SetCameraSwitcher(nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), before);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);

    // A switcher destroyed while the scene is on its way out meets settings that are already gone.
    ZozCameraSwitcher* second = ZozCameraSwitcher::Create(scene, "second");
    node->SetNodeAttribute(second);
    scene->GetCameraSettings().SetCameraSwitcher(second);
    // The test passes by getting through this call: the switcher goes down with its scene and must
    // not write to the settings any more.
    scene->Destroy();
}

namespace {

// A change to a producer camera, its node or a class template beneath them, which restoring the defaults undoes.
struct ProducerChange
{
    // Used as the trace text, so a failing check names the change that was made before it.
    const char* mWhat;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*mChange)(ZozCamera& camera);
};

// The camera must be attached to a node; the pointer is followed without a check. Producer cameras
// meet this, as each has its own node.
ZozNode& NodeOfCamera(ZozCamera& camera)
{
    return *camera.GetNode(0);
}

// The first row changes nothing and so covers the case in which the camera is not set again. The
// others each touch one value, in the camera or in its node, so that a change overlooked by the
// restoring code shows up by itself.
const ProducerChange kProducerChanges[] = {
    {"nothing", [](ZozCamera&) {}},
    {"the camera's field of view", [](ZozCamera& c) { c.FieldOfView.Set(12.0); }},
    {"the camera's position", [](ZozCamera& c) { c.Position.Set(ZozDouble3(1, 2, 3)); }},
    {"the camera's last up direction", [](ZozCamera& c) { c.LastUpDirection() = ZozVector4(1, 0, 0, 1); }},
    {"the node's translation", [](ZozCamera& c) { NodeOfCamera(c).LclTranslation.Set(ZozDouble3(4, 5, 6)); }},
    {"the node's visibility", [](ZozCamera& c) { NodeOfCamera(c).SetVisibility(true); }},
};

} // namespace

// Restoring the defaults leaves a producer camera exactly as restoring them the first time did, whether it was
// changed since or not (one left unchanged is not set again).
TEST_F(CameraSettingsTest, RestoringTheDefaultsUndoesEveryChange)
{
    // The rows share one camera of one scene, so each starts from what the previous restore left
    // behind. A change that is not undone can also fail the rows after it.
    for (const ProducerChange& change : kProducerChanges) {
        SCOPED_TRACE(change.mWhat);
        ZozCamera& camera = *Settings().GetCameraProducerTop();
        ZozNode& node = NodeOfCamera(camera);
        change.mChange(camera);
        Settings().RestoreDefaultSettings();
        EXPECT_EQ(camera.FieldOfView.Get(), 40.0);
        // Expected both as the camera's position and as its node's translation.
        const double top[3] = {0, 10000, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(camera.Position.Get()[i], top[i]);
            EXPECT_EQ(node.LclTranslation.Get()[i], top[i]);
        }
        EXPECT_EQ(camera.ProjectionType.Get(), ZozCamera::eOrthogonal);
        // This is a separate value from UpVector: for the top camera UpVector is (0, 0, -1), while
        // the last up direction goes back to (0, 1, 0, 1).
        EXPECT_TRUE(camera.LastUpDirection() == ZozVector4(0, 1, 0, 1));
        EXPECT_FALSE(node.GetVisibility());
    }
}
