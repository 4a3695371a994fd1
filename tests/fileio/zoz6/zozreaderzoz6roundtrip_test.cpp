// Scenes written by the exporter as ZOZ 6 files (binary, ASCII, enciphered; each registered version and the
// template target) and read back through the importer: the scene-wide records, and the tree with its names,
// transforms, user properties, light and camera fields.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Exports a small scene built in code to a string of bytes, imports those bytes into a second
// scene of the same manager and compares the two. Write and Read do the two halves, and the tests
// differ in what they put into mScene beforehand and look for afterwards. mMessage and mMajor hold
// the outcome of the latest Read, so they must be checked before the next one. The looping tests
// destroy each scene they read back before the next pass, while the source scene serves the whole
// test.
const char* const kZoz6Writers[] = {"ZOZ 6.0 binary (*.zoz)", "ZOZ 6.0 ascii (*.zoz)", "ZOZ 6.0 encrypted (*.zoz)"};
// Crossed with the three writers, these make twelve round trips in a test that loops over both
// lists.
const char* const kZoz6Versions[] = {"ZOZ201000", "ZOZ200900", "ZOZ200611", "ZOZ200900v7"};

class Zoz6RoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager comes first because the scene is created in it.
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Source");
    }
    // Neither mScene nor the scene the password test leaves behind is destroyed by hand; this is
    // the last cleanup that runs after them.
    void TearDown() override { mManager->Destroy(); }

    // Runs the exporter on mScene into a memory stream and returns a copy of the stream's bytes.
    // The checks are EXPECT, since ASSERT needs a function returning void; a failed step is
    // therefore reported but the call goes on, and the bytes may then be of no use to Read.
    std::string Write(const char* writer, const char* version, const char* password = nullptr)
    {
        // The lookup goes by the description text, so the strings in kZoz6Writers have to match
        // the registered ones. A negative number counts as not found.
        const int id = mManager->GetIOPluginRegistry()->FindWriterIDByDescription(writer);
        EXPECT_GE(id, 0) << writer;
        MemoryStream stream;
        ZozExporter* exporter = ZozExporter::Create(mManager, "");
        EXPECT_TRUE(exporter->Initialize(&stream, nullptr, id)) << writer;
        EXPECT_TRUE(exporter->SetFileExportVersion(ZozString(version)));
        // Without a password neither setting is touched. With one, both the switch and the text
        // are set, before Export runs.
        if (password) {
            exporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true);
            exporter->GetIOSettings()->SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString(password));
        }
        EXPECT_TRUE(exporter->Export(mScene)) << exporter->GetStatus().GetErrorString();
        // The exporter was given the stream's address, so it goes while the stream is still alive.
        exporter->Destroy();
        return stream.mBytes;
    }

    // Null when the read fails; the message then says why.
    ZozScene* Read(const std::string& bytes, const char* password = nullptr)
    {
        // The scene starts as "Back", so a later check for "Source" proves that the name came out
        // of the file.
        ZozScene* back = ZozScene::Create(mManager, "Back");
        MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        bool read = importer->Initialize(&stream, nullptr, 0);
        int major = 0, minor = 0, revision = 0;
        // Asked for even when Initialize failed; the three numbers start at zero so that they are
        // defined in any case.
        importer->GetFileVersion(major, minor, revision);
        mMajor = major;
        // The password goes into the settings between Initialize and Import, and is skipped if the
        // stream could not be opened.
        if (read && password)
            importer->GetIOSettings()->SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString(password));
        // The short circuit keeps Import from running after a failed Initialize, so the message
        // taken next belongs to the step that failed.
        read = read && importer->Import(back);
        // Copied before Destroy, because the status is reached through the importer.
        mMessage = importer->GetStatus().GetErrorString();
        importer->Destroy();
        // A scene that may be half filled is dropped here, so the caller gets either a completed
        // import, which it then has to destroy, or null.
        if (!read) {
            back->Destroy();
            return nullptr;
        }
        return back;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    // Set by each Read, after a success as well as after a failure.
    std::string mMessage;
    int mMajor = 0;
};

// Fills the scene-wide records once and compares them after each of the twelve trips. The label in
// "where" names the writer and version in a failure, which the loops would otherwise hide.
TEST_F(Zoz6RoundTrip, SceneWideRecordsSurviveEveryWriterAndVersion)
{
    ZozGlobalLightSettings& light = mScene->GetLightSettings();
    light.SetFogEnable(true);
    light.SetFogDensity(0.75);
    ZozGlobalLightSettings::ShadowPlane plane;
    // The components differ from one another so that a shifted or swapped one shows: index 1 has
    // to come back as 2.
    plane.mOrigin = ZozVector4(1, 2, 3, 1);
    plane.mNormal = ZozVector4(0, 1, 0, 0);
    plane.mEnable = true;
    light.AddShadowPlane(plane);
    ZozGlobalSettings* settings = mScene->GetGlobalSettings();
    ZozGlobalSettings::TimeMarker marker;
    marker.mName = "Impact";
    marker.mTime.SetSecondDouble(2.0);
    settings->AddTimeMarker(marker);
    ZozTime start, stop;
    start.SetSecondDouble(1.0);
    stop.SetSecondDouble(9.0);
    settings->SetTimelineDefaultTimeSpan(ZozTimeSpan(start, stop));
    mScene->GetCameraSettings().SetDefaultCamera("Producer Front");
    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "");
    info->mTitle = "Round";
    mScene->SetDocumentInfo(info);

    for (const char* writer : kZoz6Writers) {
        for (const char* version : kZoz6Versions) {
            const std::string where = std::string(writer) + " " + version;
            ZozScene* back = Read(Write(writer, version));
            // ASSERT ends the whole test at the first pair that cannot be read, since the lines
            // below dereference the scene.
            ASSERT_TRUE(back) << where << ": " << mMessage;
            EXPECT_EQ(mMajor, 6) << where;
            EXPECT_STREQ(back->GetName(), "Source") << where;
            ZozGlobalLightSettings& backLight = back->GetLightSettings();
            EXPECT_TRUE(backLight.GetFogEnable()) << where;
            EXPECT_DOUBLE_EQ(backLight.GetFogDensity(), 0.75) << where;
            // The count is asserted because plane 0 is fetched right after it; the time marker
            // below is guarded the same way.
            ASSERT_EQ(backLight.GetShadowPlaneCount(), 1) << where;
            EXPECT_DOUBLE_EQ(backLight.GetShadowPlane(0)->mOrigin[1], 2.0) << where;
            ZozGlobalSettings* backSettings = back->GetGlobalSettings();
            ASSERT_EQ(backSettings->GetTimeMarkerCount(), 1) << where;
            EXPECT_STREQ(backSettings->GetTimeMarker(0).mName.Buffer(), "Impact") << where;
            EXPECT_DOUBLE_EQ(backSettings->GetTimeMarker(0).mTime.GetSecondDouble(), 2.0) << where;
            ZozTimeSpan span;
            backSettings->GetTimelineDefaultTimeSpan(span);
            EXPECT_DOUBLE_EQ(span.GetStop().GetSecondDouble(), 9.0) << where;
            EXPECT_STREQ(back->GetCameraSettings().GetDefaultCamera(), "Producer Front") << where;
            back->Destroy();
        }
    }
}

// The ambient colour travels in "GlobalSettings" and again in "Version5", which the reader takes last: both must
// carry the scene's colour, whatever the light settings hold.
TEST_F(Zoz6RoundTrip, AmbientColourOfTheGlobalSettingsSurvives)
{
    // The two colours differ in red, green and blue, so taking the wrong one shows at once: red
    // would read 0.4 instead of 0.1.
    mScene->GetGlobalSettings()->SetAmbientColor(ZozColor(0.1, 0.2, 0.3, 1.0));
    mScene->GetLightSettings().SetAmbientColor(ZozColor(0.4, 0.4, 0.4, 0.0));
    // Binary and ASCII, with the first version. EXPECT_DOUBLE_EQ allows four units in the last
    // place, so the ASCII text has to carry nearly full precision for 0.1 to pass.
    for (const char* writer : {kZoz6Writers[0], kZoz6Writers[1]}) {
        ZozScene* back = Read(Write(writer, kZoz6Versions[0]));
        ASSERT_TRUE(back) << writer << ": " << mMessage;
        const ZozColor ambient = back->GetGlobalSettings()->GetAmbientColor();
        EXPECT_DOUBLE_EQ(ambient.mRed, 0.1) << writer;
        EXPECT_DOUBLE_EQ(ambient.mGreen, 0.2) << writer;
        EXPECT_DOUBLE_EQ(ambient.mBlue, 0.3) << writer;
        back->Destroy();
    }
}

// Builds Top with its child Lamp, and Eye beside Top, then checks parents, values and attributes
// after each trip. The light and camera are objects of their own, attached to a node, so both the
// object and its attachment have to survive.
TEST_F(Zoz6RoundTrip, TreeNamesTransformsUserPropertiesLightsAndCamerasSurvive)
{
    ZozNode* top = ZozNode::Create(mScene, "Top");
    mScene->GetRootNode()->AddChild(top);
    top->LclTranslation.Set(ZozDouble3(1, 2, 3));
    top->LclRotation.Set(ZozDouble3(0, 45, 0));
    ZozProperty weight = ZozProperty::Create(top, ZozDoubleDT, "Weight");
    // The user-defined flag is checked after reading, apart from the value, as a property could
    // come back with 0.5 and still lose the flag.
    weight.ModifyFlag(ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eUserDefined, true);
    weight.Set(0.5);
    ZozNode* lamp = ZozNode::Create(mScene, "Lamp");
    top->AddChild(lamp);
    ZozLight* light = ZozLight::Create(mScene, "LampAttr");
    light->LightType.Set(ZozLight::eSpot);
    light->Intensity.Set(42.0);
    light->InnerAngle.Set(20.0);
    light->OuterAngle.Set(40.0);
    lamp->SetNodeAttribute(light);
    ZozNode* eye = ZozNode::Create(mScene, "Eye");
    mScene->GetRootNode()->AddChild(eye);
    ZozCamera* camera = ZozCamera::Create(mScene, "EyeAttr");
    camera->NearPlane.Set(5.0);
    camera->FarPlane.Set(5000.0);
    eye->SetNodeAttribute(camera);

    for (const char* writer : kZoz6Writers) {
        for (const char* version : kZoz6Versions) {
            const std::string where = std::string(writer) + " " + version;
            ZozScene* back = Read(Write(writer, version));
            ASSERT_TRUE(back) << where << ": " << mMessage;
            // Searches the nodes connected to the scene for an exact name; the first match wins.
            // The cast on the null return gives both returns the same type, which the deduced
            // return type of a lambda requires.
            auto named = [back](const char* name) {
                for (int i = 0, count = back->mRootProperty.GetSrcObjectCount<ZozNode>(); i < count; ++i)
                    if (std::strcmp(back->mRootProperty.GetSrcObject<ZozNode>(i)->GetName(), name) == 0)
                        return back->mRootProperty.GetSrcObject<ZozNode>(i);
                return static_cast<ZozNode*>(nullptr);
            };
            ZozNode* backTop = named("Top");
            ZozNode* backLamp = named("Lamp");
            ZozNode* backEye = named("Eye");
            ASSERT_TRUE(backTop && backLamp && backEye) << where;
            // Parents are compared by pointer, so a tree flattened under the root fails on Lamp
            // even if the three names are present.
            EXPECT_EQ(backTop->GetParent(), back->GetRootNode()) << where;
            EXPECT_EQ(backLamp->GetParent(), backTop) << where;
            EXPECT_EQ(backEye->GetParent(), back->GetRootNode()) << where;
            EXPECT_DOUBLE_EQ(backTop->LclTranslation.Get()[2], 3.0) << where;
            EXPECT_DOUBLE_EQ(backTop->LclRotation.Get()[1], 45.0) << where;
            ZozProperty backWeight(backTop->mRootProperty.GetPropertyHandle().Find("Weight", true));
            ASSERT_TRUE(backWeight.IsValid()) << where;
            EXPECT_TRUE(backWeight.GetFlag(ZozPropertyFlags::eUserDefined)) << where;
            EXPECT_DOUBLE_EQ(backWeight.Get<double>(), 0.5) << where;
            ZozLight* backLight = backLamp->GetLight();
            ASSERT_TRUE(backLight) << where;
            EXPECT_EQ(backLight->LightType.Get(), ZozLight::eSpot) << where;
            EXPECT_DOUBLE_EQ(backLight->Intensity.Get(), 42.0) << where;
            EXPECT_DOUBLE_EQ(backLight->InnerAngle.Get(), 20.0) << where;
            EXPECT_DOUBLE_EQ(backLight->OuterAngle.Get(), 40.0) << where;
            ZozCamera* backCamera = backEye->GetCamera();
            ASSERT_TRUE(backCamera) << where;
            EXPECT_DOUBLE_EQ(backCamera->NearPlane.Get(), 5.0) << where;
            EXPECT_DOUBLE_EQ(backCamera->FarPlane.Get(), 5000.0) << where;
            back->Destroy();
        }
    }
}

// One file is read twice, first with a wrong password and then with the right one, so the refusal
// cannot be blamed on damaged bytes.
TEST_F(Zoz6RoundTrip, APasswordFileOpensWithTheRightPasswordOnly)
{
    const std::string bytes = Write(kZoz6Writers[0], kZoz6Versions[0], "open sesame");
    EXPECT_EQ(Read(bytes, "closed"), nullptr);
    // Checked before the next Read, which overwrites the message.
    EXPECT_EQ(mMessage, "Wrong password");
    ZozScene* back = Read(bytes, "open sesame");
    ASSERT_TRUE(back) << mMessage;
    EXPECT_STREQ(back->GetName(), "Source");
}

} // namespace
