// The "Summary" extension section, the scene information and thumbnail records, the generic persistence section
// with the poses and character poses, and the scene-wide light, camera and time settings.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

const char kZoz5WTemplate[] = "Export|AdvOptGrp|Zoz|Template";
const char kZoz5WCharacter[] = "Export|AdvOptGrp|Zoz|Character";

// The settings a nested pose scene is written without; each is put back afterwards.
const char* const kZoz5WNestedExportSettings[] = {
    "Export|AdvOptGrp|Zoz|Model",     "Export|AdvOptGrp|Zoz|Material",
    "Export|AdvOptGrp|Zoz|Texture",   "Export|AdvOptGrp|Zoz|Shape",
    "Export|AdvOptGrp|Zoz|Gobo",      "Export|AdvOptGrp|Zoz|Pivot",
    "Export|AdvOptGrp|Zoz|Animation", "Export|AdvOptGrp|Zoz|Global_Settings",
    "Export|AdvOptGrp|Zoz|EMBEDDED",
};

bool Zoz5WIsTemplateName(const ZozString& name)
{
    const char* colon = std::strrchr(name.Buffer(), ':');
    return std::strcmp(colon ? colon + 1 : name.Buffer(), "~zozexport~") == 0;
}

void Zoz5WWriteColor4(ZozIO& io, const char* name, const ZozColor& color, double alpha)
{
    const double values[4] = {color.mRed, color.mGreen, color.mBlue, alpha};
    io.FieldWriteDn(name, values, 4);
}

} // namespace

// ---- "Summary"

bool ZozWriterZoz5::WriteExtensionSection(ZozScene& scene, int mediaCount)
{
    if (!mIO->ProjectCreateExtensionSection(false))
        return false;
    ZozIO& io = *mIO;
    io.FieldWriteBegin("Summary");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 101);
    bool isTemplate = false;
    for (int i = 0, count = scene.GetNodeCount(); i < count && !isTemplate; ++i)
        if (ZozNode* node = scene.GetNode(i))
            isTemplate = Zoz5WIsTemplateName(node->GetNameWithNameSpacePrefix());
    if (mIOSettings) {
        mIOSettings->SetBoolProp(kZoz5WTemplate, isTemplate);
        isTemplate = mIOSettings->GetBoolProp(kZoz5WTemplate, isTemplate);
    }
    io.FieldWriteB("Template", isTemplate);
    ZozString password = GetExportString("Export|AdvOptGrp|Zoz|Password");
    io.FieldWriteB("PasswordProtection",
                   GetExportBool("Export|AdvOptGrp|Zoz|Password_Enable", true) && !password.IsEmpty());
    ZozClearText(password);

    io.FieldWriteBegin("ContentCount");
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Version", "100");
    io.FieldWriteI("Model", scene.GetRootNode() ? scene.GetRootNode()->GetChildCount(true) : 0);
    io.FieldWriteI("Device", 0);
    io.FieldWriteI("Character", scene.GetCharacterCount());
    io.FieldWriteI("Actor", 0);
    // This generation counts constraints by the characters that drive them.
    io.FieldWriteI("Constraint", scene.GetCharacterCount());
    io.FieldWriteI("Media", mediaCount);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();

    ZozDocumentInfo* info = scene.GetDocumentInfo();
    WriteSceneInfo(info);
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;

    io.FieldWriteBegin("Takes");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 101);
    io.FieldWriteS("Current", scene.ActiveAnimStackName.Get());
    ZozArray<ZozString*> names;
    scene.FillAnimStackNameArray(names);
    for (int i = 0; i < names.GetCount(); ++i) {
        if (!names[i] || std::strcmp(names[i]->Buffer(), "Default") == 0)
            continue;
        const ZozTakeInfo* take = scene.GetTakeInfo(*names[i]);
        if (!take || !take->mSelect)
            continue;
        io.FieldWriteBegin("Take");
        io.FieldWriteS(*names[i]);
        io.FieldWriteBlockBegin();
        if (!take->mDescription.IsEmpty())
            io.FieldWriteS("Comments", take->mDescription);
        io.FieldWriteTS("LocalTime", take->mLocalTimeSpan);
        io.FieldWriteTS("ReferenceTime", take->mReferenceTimeSpan);
        WriteThumbnail(thumbnail);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    ZozArrayDelete(names);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();

    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.ProjectCloseSection();
    return true;
}

// ---- Scene information and thumbnail

void ZozWriterZoz5::WriteSceneInfo(ZozDocumentInfo* info)
{
    if (!info)
        return;
    ZozIO& io = *mIO;
    io.FieldWriteBegin("SceneInfo");
    io.FieldWriteS("SceneInfo::GlobalInfo");
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Type", "UserData");
    io.FieldWriteI("Version", 100);
    if (ZozThumbnail* thumbnail = info->GetSceneThumbnail())
        WriteThumbnail(thumbnail);
    io.FieldWriteBegin("MetaData");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    io.FieldWriteS("Title", info->mTitle);
    io.FieldWriteS("Subject", info->mSubject);
    io.FieldWriteS("Author", info->mAuthor);
    io.FieldWriteS("Keywords", info->mKeywords);
    io.FieldWriteS("Revision", info->mRevision);
    io.FieldWriteS("Comment", info->mComment);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

bool ZozWriterZoz5::WriteThumbnail(ZozThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == ZozThumbnail::eNotSet)
        return true;
    ZozIO& io = *mIO;
    io.FieldWriteBegin("Thumbnail");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    io.FieldWriteI("Format", int(thumbnail->GetDataFormat()));
    io.FieldWriteI("Size", int(thumbnail->GetSize()));
    io.FieldWriteI("ImageEncoding", 0);
    // Files of this generation hold no array records: one integer value per byte.
    io.FieldWriteBegin("ImageData");
    const unsigned char* image = thumbnail->GetThumbnailImage();
    for (unsigned long i = 0, count = image ? thumbnail->GetSizeInBytes() : 0; i < count; ++i)
        io.FieldWriteI(int(image[i]));
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

// ---- "SceneGenericPersistence" and poses

void ZozWriterZoz5::WriteSceneGenericPersistenceSection(ZozScene& scene)
{
    const bool characters = GetExportBool(kZoz5WCharacter, true);
    ZozDocumentInfo* info = scene.GetDocumentInfo();
    if (scene.GetPoseCount() == 0 && !info && (!characters || scene.GetCharacterPoseCount() == 0))
        return;
    mIO->FieldWriteBegin("SceneGenericPersistence");
    mIO->FieldWriteBlockBegin();
    if (characters)
        WriteCharacterPose(scene);
    WritePose(scene);
    WriteSceneInfo(info);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

bool ZozWriterZoz5::WriteCharacterPose(ZozScene& scene)
{
    const int count = scene.GetCharacterPoseCount();
    for (int i = 0; i < count; ++i) {
        ZozCharacterPose* pose = scene.GetCharacterPose(i);
        if (!pose)
            continue;
        mIO->FieldWriteBegin("Pose");
        mIO->FieldWriteS(pose->GetNameWithNameSpacePrefix());
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("Type", "CharacterPose");
        mIO->FieldWriteBegin("PoseScene");
        mIO->FieldWriteBlockBegin();
        WriteCharacterPose(*pose);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return count > 0;
}

bool ZozWriterZoz5::WriteCharacterPose(ZozCharacterPose& pose)
{
    ZozScene* poseScene = pose.GetPoseScene();
    if (!poseScene)
        return false;
    ZozExporter* exporter = ZozExporter::Create(&mManager, "");
    if (!exporter)
        return false;
    // The nested writer reads the settings cleared here: it gets this writer's own.
    exporter->SetIOSettings(mIOSettings);
    constexpr int kCount = int(sizeof(kZoz5WNestedExportSettings) / sizeof(kZoz5WNestedExportSettings[0]));
    bool saved[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        saved[i] = GetExportBool(kZoz5WNestedExportSettings[i], false);
        if (mIOSettings)
            mIOSettings->SetBoolProp(kZoz5WNestedExportSettings[i], false);
    }
    const bool result = exporter->Export(poseScene, mIO);
    exporter->Destroy();
    for (int i = 0; i < kCount; ++i)
        if (mIOSettings)
            mIOSettings->SetBoolProp(kZoz5WNestedExportSettings[i], saved[i]);
    return result;
}

void ZozWriterZoz5::WritePose(ZozScene& scene)
{
    for (int i = 0, count = scene.GetPoseCount(); i < count; ++i) {
        ZozPose* pose = scene.GetPose(i);
        if (!pose)
            continue;
        mIO->FieldWriteBegin("Pose");
        mIO->FieldWriteS(pose->GetNameWithNameSpacePrefix());
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
        WritePose(*pose);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
}

void ZozWriterZoz5::WritePose(ZozPose& pose)
{
    const int count = pose.GetCount();
    mIO->FieldWriteI("NbPoseNodes", count);
    for (int i = 0; i < count; ++i) {
        ZozNode* node = pose.GetNode(i);
        mIO->FieldWriteBegin("PoseNode");
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("Node", node ? node->GetNameWithNameSpacePrefix() : ZozString());
        mIO->FieldWriteDn("Matrix", static_cast<const double*>(pose.GetMatrix(i)), 16);
        if (!pose.IsBindPose())
            mIO->FieldWriteB("Local", pose.IsLocalMatrix(i));
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
}

// ---- Light settings

void ZozWriterZoz5::WriteGlobalLightSettings(ZozScene& scene)
{
    WriteAmbientColor(scene);
    WriteFogOption(scene);
    WriteShadowPlane(scene);
}

void ZozWriterZoz5::WriteAmbientColor(ZozScene& scene)
{
    mIO->FieldWriteBegin("AmbientRenderSettings");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 101);
    ZozColor ambient(0.0, 0.0, 0.0, 0.0);
    if (const ZozGlobalSettings* settings = scene.GetGlobalSettings())
        ambient = settings->GetAmbientColor();
    Zoz5WWriteColor4(*mIO, "AmbientLightColor", ambient, ambient.mAlpha);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

void ZozWriterZoz5::WriteFogOption(ZozScene& scene)
{
    const ZozGlobalLightSettings& light = scene.GetLightSettings();
    mIO->FieldWriteBegin("FogOptions");
    mIO->FieldWriteBlockBegin();
    // The word is spelled so in every file of this generation.
    mIO->FieldWriteI("FlogEnable", light.GetFogEnable() ? 1 : 0);
    mIO->FieldWriteI("FogMode", int(light.GetFogMode()));
    mIO->FieldWriteD("FogDensity", light.GetFogDensity());
    mIO->FieldWriteD("FogStart", light.GetFogStart());
    mIO->FieldWriteD("FogEnd", light.GetFogEnd());
    Zoz5WWriteColor4(*mIO, "FogColor", light.GetFogColor(), 1.0);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

void ZozWriterZoz5::WriteShadowPlane(ZozScene& scene)
{
    if (scene.GetLightSettings().GetShadowPlaneCount() <= 0)
        return;
    mIO->FieldWriteBegin("ShadowPlanes");
    mIO->FieldWriteBlockBegin();
    WriteShadowPlaneSection(scene);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

void ZozWriterZoz5::WriteShadowPlaneSection(ZozScene& scene)
{
    ZozGlobalLightSettings& light = scene.GetLightSettings();
    mIO->WriteComments("Shadow Planes Section ");
    mIO->WriteComments("----------------------------------------------------");
    mIO->FieldWriteI("Version", 108);
    const int count = light.GetShadowPlaneCount();
    mIO->FieldWriteI("Count", count);
    for (int i = 0; i < count; ++i) {
        const ZozGlobalLightSettings::ShadowPlane* plane = light.GetShadowPlane(i);
        if (!plane)
            continue;
        mIO->FieldWriteBegin("Plane");
        for (int c = 0; c < 3; ++c)
            mIO->FieldWriteD(plane->mOrigin[c]);
        for (int c = 0; c < 3; ++c)
            mIO->FieldWriteD(plane->mNormal[c]);
        mIO->FieldWriteI(plane->mEnable ? 1 : 0);
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteI("UseShadow", light.GetShadowEnable() ? 1 : 0);
    mIO->FieldWriteD("ShadowIntensity", light.GetShadowIntensity());
}

// ---- Camera and time settings

void ZozWriterZoz5::WriteGlobalCameraAndTimeSettings(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    ZozGlobalSettings* settings = scene.GetGlobalSettings();
    mIO->FieldWriteBegin("RendererSetting");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteS("DefaultCamera", settings ? settings->GetDefaultCamera() : ZozString(cameras.GetDefaultCamera()));
    mIO->FieldWriteI("DefaultViewingMode", int(cameras.GetDefaultViewingMode()));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();

    mIO->FieldWriteBegin("Settings");
    mIO->FieldWriteBlockBegin();
    const struct
    {
        const char* mName;
        ZozCamera* mCamera;
    } producers[] = {
        {"Producer Perspective", cameras.GetCameraProducerPerspective()},
        {"Producer Top", cameras.GetCameraProducerTop()},
        {"Producer Front", cameras.GetCameraProducerFront()},
        {"Producer Right", cameras.GetCameraProducerRight()},
        {"Producer Left", cameras.GetCameraProducerLeft()},
        {"Producer Back", cameras.GetCameraProducerBack()},
        {"Producer Bottom", cameras.GetCameraProducerBottom()},
    };
    for (const auto& producer : producers) {
        if (!producer.mCamera)
            continue;
        ZozNode* node = producer.mCamera->GetNode();
        // Producer views are hidden wire frames in every file of this generation; the scene keeps the change.
        if (node) {
            node->SetVisibility(false);
            node->Show.Set(false);
            node->SetShadingMode(ZozNode::eWireFrame);
        }
        mIO->FieldWriteBegin("Camera");
        mIO->FieldWriteS(producer.mName);
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Version", 194);
        mIO->FieldWriteB("MultiLayer", false);
        mIO->FieldWriteI("MultiTake", 0);
        if (node) {
            WriteNodeShading(*node);
            WriteNodeCullingType(*node);
            WriteNodeLimits(*node);
            if (!mIO->IsBeforeVersion6()) {
                node->UpdatePropertiesFromPivotsAndLimits();
                WriteProperties(node);
            }
            WriteNodeAnimatedProperties(*node);
        }
        WriteCamera(*producer.mCamera, true);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    if (settings) {
        mIO->FieldWriteI("TimeMode", int(ZozGetOldTimeModeCorrespondance(settings->GetTimeMode())));
        mIO->FieldWriteS("FrameRate", ZozGetGlobalFrameRateString(settings->GetTimeMode()));
        mIO->FieldWriteI("TimeFormat", int(settings->GetTimeProtocol()));
        mIO->FieldWriteI("SnapOnFrames", int(settings->GetSnapOnFrameMode()));
        mIO->FieldWriteI("ReferenceTimeIndex", settings->GetCurrentTimeMarker());
        for (int i = 0, count = settings->GetTimeMarkerCount(); i < count; ++i) {
            const ZozGlobalSettings::TimeMarker marker = settings->GetTimeMarker(i);
            mIO->FieldWriteBegin("TimeMarker");
            mIO->FieldWriteS(marker.mName);
            mIO->FieldWriteBlockBegin();
            mIO->FieldWriteT("Time", marker.mTime);
            mIO->FieldWriteI("Loop", marker.mLoop ? 1 : 0);
            mIO->FieldWriteBlockEnd();
            mIO->FieldWriteEnd();
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

} // namespace zudavi
