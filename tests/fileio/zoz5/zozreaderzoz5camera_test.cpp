// Camera attribute fields by version and layout, producer camera names, background textures and the switcher's
// camera numbers.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// Camera checks on top of the shared read fixture. A test either hands body lines to ReadCamera
// and looks at the camera that comes back, or opens a file itself and calls single steps of
// mReader to see what they do outside a whole read.
class Zoz5CameraTest : public Zoz5ReadTest
{
protected:
    // The camera of node "C" in a file of the version holding only it, with the body lines after its type.
    ZozCamera* ReadCamera(const std::string& body, const char* version = "5.0.0")
    {
        // The node's own "Version" comes first; the camera's is the second of that name.
        EXPECT_TRUE(Read(Zoz5Ascii(Zoz5Model("C", "\tVersion: 232\n\tType: \"Camera\"\n" + body), version)))
            << Message();
        // The EXPECT_TRUE above records a failed read but does not leave the function, because the
        // ASSERT macros cannot be used where a value is returned. The node can therefore be
        // missing here, and callers have to check for a null camera.
        ZozNode* node = Node("C");
        return node ? node->GetCamera() : nullptr;
    }
};

// The rows sit in pairs on either side of a version boundary. At 116 an AspectW of 640.5 loses its
// fraction and gives 640, at 117 it stays 640.5. At 209 Aperture supplies the field of view, at
// 210 FocalLength is read instead. The last row leaves FocalLength out and expects 35.
TEST_F(Zoz5CameraTest, FieldsByVersion)
{
    struct Case
    {
        std::string mBody;
        // A negative number in this or the next two members means that the row does not check that
        // property. This works because the values expected here are all positive.
        double mAspectWidth;
        double mFieldOfView;
        double mFocalLength;
    };
    const std::string aperture = "\tAperture: 50\n\tFocalLength: 20\n";
    const Case cases[] = {
        {"\tVersion: 116\n\tAspectW: 640.5\n" + aperture, 640.0, 50.0, -1.0},
        {"\tVersion: 117\n\tAspectW: 640.5\n" + aperture, 640.5, 50.0, -1.0},
        {"\tVersion: 209\n" + aperture, -1.0, 50.0, -1.0},
        {"\tVersion: 210\n" + aperture, -1.0, -1.0, 20.0},
        {"\tVersion: 210\n", -1.0, -1.0, 35.0},
    };
    for (const Case& c : cases) {
        ZozCamera* camera = ReadCamera(c.mBody);
        ASSERT_NE(camera, nullptr) << c.mBody;
        if (c.mAspectWidth >= 0) {
            EXPECT_DOUBLE_EQ(camera->AspectWidth.Get(), c.mAspectWidth) << c.mBody;
        }
        if (c.mFieldOfView >= 0) {
            EXPECT_DOUBLE_EQ(camera->FieldOfView.Get(), c.mFieldOfView) << c.mBody;
        }
        if (c.mFocalLength >= 0) {
            EXPECT_DOUBLE_EQ(camera->FocalLength.Get(), c.mFocalLength) << c.mBody;
        }
    }
    // Before 210 the focal length is not read, from 210 the field of view is not.
    EXPECT_NE(ReadCamera("\tVersion: 209\n\tFocalLength: 20\n")->FocalLength.Get(), 20.0);
    EXPECT_NE(ReadCamera("\tVersion: 210\n\tAperture: 50\n")->FieldOfView.Get(), 50.0);
}

// Words are matched with their case: "128X128" and "imax" give 0, the same as "Custom", while
// "128x128" and "Imax" give 9 and 11. An aperture word may carry the "Model::" prefix. An empty or
// absent ApertureFormat is not treated as an unknown word: it gives 4, not 0.
TEST_F(Zoz5CameraTest, FormatAndApertureWords)
{
    struct Case
    {
        std::string mBody;
        int mFormat;
        int mAperture;
    };
    const Case cases[] = {
        {"\tFormatName: \"128x128\"\n\tApertureFormat: \"Imax\"\n", 9, 11},
        {"\tFormatName: \"Full Screen\"\n\tApertureFormat: \"Model::Super 16mm\"\n", 10, 2},
        {"\tFormatName: \"128X128\"\n\tApertureFormat: \"imax\"\n", 0, 0},
        {"\tFormatName: \"Custom\"\n\tApertureFormat: \"Custom\"\n", 0, 0},
        {"\tApertureFormat: \"\"\n", 0, 4},
        {"", 0, 4},
    };
    for (const Case& c : cases) {
        ZozCamera* camera = ReadCamera(c.mBody);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(int(camera->GetFormat()), c.mFormat) << c.mBody;
        EXPECT_EQ(int(camera->GetApertureFormat()), c.mAperture) << c.mBody;
    }
}

// The body holds two fields called Type. The one ReadCamera writes is the word "Camera"; the one
// given here is a number and sets the projection type.
TEST_F(Zoz5CameraTest, DisplayModeOverSamplingAndTwoTypes)
{
    ZozCamera* camera = ReadCamera("\tType: 1\n\tDisplayMode: 25\n\tCameraAndLens: {\n\t\tUseOverSamplingTime: 0\n"
                                   "\t\tOverSampling: 7, 1, 1\n\t}\n\tBackgroundTreshold: 0.25\n");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(int(camera->ProjectionType.Get()), 1);
    EXPECT_TRUE(camera->BackPlateFitImage.Get());
    EXPECT_FALSE(camera->BackPlateCenter.Get());
    EXPECT_FALSE(camera->BackPlateKeepRatio.Get());
    EXPECT_TRUE(camera->BackPlateCrop.Get());
    // The sense is inverted: UseOverSamplingTime is 0 in the file and the property comes out true.
    EXPECT_TRUE(camera->UseRealTimeDOFAndAA.Get());
    // Of the three OverSampling numbers 7, 1, 1 the first is the sampling count; the other two
    // differ from it so that a mix-up would show.
    EXPECT_EQ(camera->FrameSamplingCount.Get(), 7);
    EXPECT_DOUBLE_EQ(camera->BackgroundAlphaTreshold.Get(), 0.25);

    // With no DisplayMode and an empty CameraAndLens block, the four flags checked here come out
    // opposite to those of the first read, which shows that the earlier values came from the
    // fields and not from defaults.
    camera = ReadCamera("\tCameraAndLens: {\n\t}\n");
    EXPECT_FALSE(camera->UseRealTimeDOFAndAA.Get());
    EXPECT_TRUE(camera->BackPlateCenter.Get());
    EXPECT_TRUE(camera->BackPlateKeepRatio.Get());
    EXPECT_FALSE(camera->BackPlateFitImage.Get());
}

// The Definitions section with an ObjectType makes a 5.8.0 file use the object layout, so the
// camera hangs in the scene through its "OO" connection instead of through a Children field.
TEST_F(Zoz5CameraTest, ObjectLayoutReadsOnlyTheAlwaysFields)
{
    const std::string file =
        Zoz5Ascii("Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\nObjects: {\n"
                  "\tModel: \"Model::C\", \"Camera\" {\n\t\tType: \"Camera\"\n\t\tRoll: 30\n\t\tFormatName: \"HD\"\n"
                  "\t}\n}\nConnections: {\n\tConnect: \"OO\", \"Model::C\", \"Model::Scene\"\n}\n",
                  "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    ZozCamera* camera = Node("C") ? Node("C")->GetCamera() : nullptr;
    ASSERT_NE(camera, nullptr);
    // The file says Roll 30 and FormatName "HD"; zero for both shows that these fields are passed
    // over in this layout.
    EXPECT_DOUBLE_EQ(camera->Roll.Get(), 0.0);
    EXPECT_EQ(int(camera->GetFormat()), 0);
    // Nothing in the file mentions the properties from here on, so these are the values a camera
    // has when their fields are absent.
    EXPECT_TRUE(camera->ShowInfoOnMoving.Get());
    EXPECT_FALSE(camera->ShowAudio.Get());
    EXPECT_DOUBLE_EQ(camera->OrthoZoom.Get(), 1.0);
    const ZozDouble3 audio = camera->AudioColor.Get();
    EXPECT_DOUBLE_EQ(audio[0], 0.0);
    EXPECT_DOUBLE_EQ(audio[1], 1.0);
}

// The "Model::" prefix is taken off when the rest is one of the known names, compared with its
// case. Otherwise the name comes back whole, prefix included, as with "Model::Producer top" and
// "Model::Camera". A name without the prefix and an empty name are returned unchanged.
TEST_F(Zoz5CameraTest, ProducerCameraNames)
{
    const struct
    {
        const char* mIn;
        const char* mOut;
    } cases[] = {
        {"Model::Producer Top", "Producer Top"},
        {"Model::Producer top", "Model::Producer top"},
        {"Model::Camera Switcher", "Camera Switcher"},
        {"Producer Top", "Producer Top"},
        {"Model::Camera", "Model::Camera"},
        {"", ""},
    };
    // The conversion does not depend on what the file holds; it is opened to have a reader to
    // call.
    ASSERT_TRUE(Open(Zoz5Ascii(Zoz5Model("A"))));
    for (const auto& c : cases)
        EXPECT_STREQ(mReader->ConvertCameraName(c.mIn).Buffer(), c.mOut) << c.mIn;
}

// Version 199 takes the background file name from VideoClipTexture, and 200 takes a media name
// from Media and leaves the file name null. The decoy BackgroundTexture values, "a" and
// "back.png", must not turn up as a file name in either camera.
TEST_F(Zoz5CameraTest, BackgroundsConnectTheLastMatchingFileTexture)
{
    ASSERT_TRUE(Open(Zoz5Ascii(
        Zoz5Model("Old", "\tVersion: 232\n\tType: \"Camera\"\n\tVersion: 199\n\tBackgroundTexture: \"a\"\n"
                         "\tVideoClipTexture: \"back.png\"\n") +
        Zoz5Model("New", "\tVersion: 232\n\tType: \"Camera\"\n\tVersion: 200\n\tBackgroundTexture: \"back.png\"\n"
                         "\tMedia: \"clip\"\n"))));
    mReader->GetReadOptions(true);
    ASSERT_TRUE(mReader->Read(mScene)) << Message();
    ZozCamera* old = Node("Old")->GetCamera();
    ZozCamera* fresh = Node("New")->GetCamera();
    EXPECT_STREQ(old->GetBackgroundFileName(), "back.png");
    EXPECT_EQ(fresh->GetBackgroundFileName(), nullptr);
    EXPECT_STREQ(fresh->GetBackgroundMediaName(), "clip");
    // The read lists the pending backgrounds until its end; the textures come after it here.
    ZozFileTexture* first = ZozFileTexture::Create(mScene, "back.png");
    // Two textures share one name on purpose, so that the result tells which of them is picked.
    ZozFileTexture* second = ZozFileTexture::Create(mScene, "back.png");
    mScene->AddTexture(first);
    mScene->AddTexture(second);
    mReader->mBackgroundList.Add("back.png", old);
    // An entry without a camera has to be passed over without disturbing the entry before it.
    mReader->mBackgroundList.Add("back.png", nullptr);
    mReader->ResolveCameraBackgrounds(*mScene);
    EXPECT_NE(first, second);
    EXPECT_EQ(old->BackPlateTexture.GetSrcObject(0), second);
    // A count of one shows that the first texture is not connected beside the second.
    EXPECT_EQ(old->BackPlateTexture.GetSrcObjectCount(), 1);
    EXPECT_EQ(fresh->BackPlateTexture.GetSrcObjectCount(), 0);
}

// A file with cameras connected C, A, B whose switcher lists the given names, with a keyed index.
std::string SwitcherFile(const std::string& names, const std::string& keys)
{
    // Both arguments go into the text as they are: names needs its own quotes and commas, and keys
    // must hold six groups such as "0,1,L" (time, value, letter) to agree with the KeyCount of 6.
    std::string objects;
    std::string connections;
    // This order decides the numbers the tests expect, because a camera's number is its place
    // among the connected cameras, counted from 1. Changing it changes the expected arrays of both
    // tests below.
    for (const char* name : {"C", "A", "B"}) {
        objects += std::string("\tModel: \"Model::") + name + "\", \"Camera\" {\n\t\tType: \"Camera\"\n\t}\n";
        connections += std::string("\tConnect: \"OO\", \"Model::") + name + "\", \"Model::Scene\"\n";
    }
    objects += "\tModel: \"Model::Camera Switcher\", \"CameraSwitcher\" {\n\t\tType: \"CameraSwitcher\"\n"
               "\t\tCameraId: 2\n\t}\n";
    const std::string channel = "\tChannel: \"Camera Index\" {\n\t\tDefault: 3\n\t\tKeyVer: 4005\n\t\tKeyCount: 6\n"
                                "\t\tKey: " +
                                keys + "\n\t}\n";
    return Zoz5Ascii("Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\nSwitcher: {\n\tCameraId: 2\n"
                     "\tCameraIndexName: " +
                         names + "\n}\nObjects: {\n" + objects + "}\nConnections: {\n" + connections +
                         "}\nTakes: {\n\tTake: \"T\" {\n\t\tModel: \"Model::Camera Switcher\" {\n" + channel +
                         "\t\t}\n\t}\n}\n",
                     "5.8.0");
}

// The first half calls the section reader by itself and checks the names it stores; the second
// reads the whole file and checks how the curve's keys are renumbered.
TEST_F(Zoz5CameraTest, SwitcherNumbersFollowTheSceneCameras)
{
    ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(mManager, "held");
    ZozNode* holder = ZozNode::Create(mManager, "Camera Switcher");
    holder->SetNodeAttribute(switcher);
    ASSERT_TRUE(Open(SwitcherFile("\"Model::A\", \"B\", \"C\"", "0,1,L,1,2,L,2,3,L,3,0,L,4,4,L,5,2.9,L")));
    mReader->GetReadOptions(true);
    // The switcher the scene holds while the "Switcher" section is read.
    ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
    // ReadCameraSwitcher is called without Read around it, so the test sets the scene by hand, and
    // clears it again below once the section is closed.
    mReader->mScene = mScene;
    mScene->GetCameraSettings().SetCameraSwitcher(switcher);
    ASSERT_TRUE(mReader->ReadCameraSwitcher(*mScene));
    ASSERT_EQ(switcher->GetCameraNameCount(), 3);
    // The file lists "Model::A"; the prefix is gone from the stored name.
    EXPECT_STREQ(switcher->GetCameraName(0), "A");
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
    mReader->mIO->ProjectCloseSection();
    mReader->mScene = nullptr;
    // Its node goes with it.
    mScene->GetCameraSettings().SetCameraSwitcher(nullptr);

    // Read through the whole driver, the file's switcher becomes the scene's; its names are given here as the
    // section would have given them to a switcher present from the start.
    ASSERT_TRUE(Open(SwitcherFile("\"A\", \"B\", \"C\"", "0,1,L,1,2,L,2,3,L,3,0,L,4,4,L,5,2.9,L")));
    mReader->GetReadOptions(true);
    ASSERT_TRUE(mReader->Read(mScene)) << Message();
    ZozCameraSwitcher* read = mScene->GetCameraSettings().GetCameraSwitcher();
    ASSERT_NE(read, nullptr);
    // The names have to be in place before the reordering, which turns a key's number into a name
    // through this list and then into the number of the scene camera so called.
    for (const char* name : {"A", "B", "C"})
        read->AddCameraName(name);
    ZozAnimStack* stack = mScene->mRootProperty.FindSrcObject<ZozAnimStack>("T");
    ASSERT_NE(stack, nullptr);
    ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(0);
    ZozAnimCurveNode* node = read->CameraIndex.GetCurveNode(layer, false);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetCurve(0u, 0u), nullptr);
    ZozAnimCurve* curve = read->CameraIndex.GetCurve(layer, "Camera Index", "Camera Index");
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 6);
    // The cameras were connected C, A, B: A is 2, B is 3, C is 1.
    mReader->ReorderCameraSwitcherIndices(*mScene);
    // Key 1 names A and becomes 2, 2 names B and becomes 3, 3 names C and becomes 1. The 0 and the
    // 4 lie outside the three names and stay. The 2.9 is cut to 2, so it names B and becomes 3.
    const float expected[] = {2, 3, 1, 0, 4, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(curve->KeyGetValue(i), expected[i]) << i;
}

// A number naming a switcher entry without a camera keeps its value, fraction and all; without a node the global
// switcher is left alone.
TEST_F(Zoz5CameraTest, SwitcherNumbersWithoutACameraStay)
{
    ASSERT_TRUE(Open(SwitcherFile("\"A\", \"Q\", \"C\"", "0,1,L,1,2.9,L,2,3,L,3,2,L,4,0,L,5,4,L")));
    // This switcher has a name but belongs to no node; the call must return with its list
    // unchanged.
    ZozCameraSwitcher* loose = ZozCameraSwitcher::Create(mManager, "loose");
    loose->AddCameraName("A");
    mScene->GetCameraSettings().SetCameraSwitcher(loose);
    mReader->ReorderCameraSwitcherIndices(*mScene);
    EXPECT_EQ(loose->GetCameraNameCount(), 1);
    // Detached before the read, so that the switcher fetched afterwards is the one from the file.
    mScene->GetCameraSettings().SetCameraSwitcher(nullptr);

    mReader->GetReadOptions(true);
    ASSERT_TRUE(mReader->Read(mScene)) << Message();
    ZozCameraSwitcher* read = mScene->GetCameraSettings().GetCameraSwitcher();
    ASSERT_NE(read, nullptr);
    for (const char* name : {"A", "Q", "C"})
        read->AddCameraName(name);
    ZozAnimStack* stack = mScene->mRootProperty.FindSrcObject<ZozAnimStack>("T");
    ASSERT_NE(stack, nullptr);
    ZozAnimCurve* curve = read->CameraIndex.GetCurve(stack->GetMember<ZozAnimLayer>(0), "Camera Index", "Camera Index");
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 6);
    // Connected C, A, B: A is 2 and C is 1; "Q" has no camera.
    mReader->ReorderCameraSwitcherIndices(*mScene);
    // Keys 1 and 3 name A and C and become 2 and 1. Both 2.9 and 2 name "Q" and stay, the former
    // not even cut to 2. The 0 and the 4 name no entry and stay too.
    const float expected[] = {2, 2.9f, 1, 2, 0, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(curve->KeyGetValue(i), expected[i]) << i;
}

} // namespace
} // namespace zudavi_test
