// The scene-wide records of a ZOZ 6 write: "Version5" with the legacy light, time and camera settings, the
// "GlobalSettings" and "SceneInfo" object records, thumbnails, the "Summary" of the extension section and the
// time warps of a take.

#include <cstring>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

void Zoz6WriteColor(ZozIO& io, const char* name, const ZozColor& color, double alpha)
{
    const double values[4] = {color.mRed, color.mGreen, color.mBlue, alpha};
    io.FieldWriteDn(name, values, 4);
}

bool Zoz6IsTemplateNode(const ZozNode& node)
{
    const ZozString name = node.GetNameWithNameSpacePrefix();
    const char* colon = std::strrchr(name.Buffer(), ':');
    return std::strcmp(colon ? colon + 1 : name.Buffer(), "~zozexport~") == 0;
}

} // namespace

// ---- "Version5"

void ZozWriterZoz6::WriteGlobalLightSettings(ZozScene& scene)
{
    WriteAmbientColor(scene);
    WriteFogOption(scene);
    WriteShadowPlane(scene);
}

void ZozWriterZoz6::WriteAmbientColor(ZozScene& scene)
{
    mStream->FieldWriteBegin("AmbientRenderSettings");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 101);
    // The scene's own ambient colour: a reader takes this record after "GlobalSettings" and would otherwise
    // replace that colour with the light settings' default.
    ZozColor ambient(0.0, 0.0, 0.0, 0.0);
    if (const ZozGlobalSettings* settings = scene.GetGlobalSettings())
        ambient = settings->GetAmbientColor();
    Zoz6WriteColor(*mStream, "AmbientLightColor", ambient, ambient.mAlpha);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

void ZozWriterZoz6::WriteFogOption(ZozScene& scene)
{
    const ZozGlobalLightSettings& light = scene.GetLightSettings();
    mStream->FieldWriteBegin("FogOptions");
    mStream->FieldWriteBlockBegin();
    // The word is spelled so in every file of this generation.
    mStream->FieldWriteI("FlogEnable", light.GetFogEnable() ? 1 : 0);
    mStream->FieldWriteI("FogMode", int(light.GetFogMode()));
    mStream->FieldWriteD("FogDensity", light.GetFogDensity());
    mStream->FieldWriteD("FogStart", light.GetFogStart());
    mStream->FieldWriteD("FogEnd", light.GetFogEnd());
    Zoz6WriteColor(*mStream, "FogColor", light.GetFogColor(), 1.0);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

void ZozWriterZoz6::WriteShadowPlane(ZozScene& scene)
{
    if (scene.GetLightSettings().GetShadowPlaneCount() <= 0)
        return;
    mStream->FieldWriteBegin("ShadowPlanes");
    mStream->FieldWriteBlockBegin();
    WriteShadowPlaneSection(scene);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

void ZozWriterZoz6::WriteShadowPlaneSection(ZozScene& scene)
{
    ZozGlobalLightSettings& light = scene.GetLightSettings();
    mStream->WriteComments("Shadow Planes Section ");
    mStream->WriteComments("----------------------------------------------------");
    mStream->FieldWriteI("Version", 108);
    const int count = light.GetShadowPlaneCount();
    mStream->FieldWriteI("Count", count);
    for (int i = 0; i < count; ++i) {
        const ZozGlobalLightSettings::ShadowPlane* plane = light.GetShadowPlane(i);
        if (!plane)
            continue;
        mStream->FieldWriteBegin("Plane");
        for (int c = 0; c < 3; ++c)
            mStream->FieldWriteD(plane->mOrigin[c]);
        for (int c = 0; c < 3; ++c)
            mStream->FieldWriteD(plane->mNormal[c]);
        mStream->FieldWriteI(plane->mEnable ? 1 : 0);
        mStream->FieldWriteEnd();
    }
    mStream->FieldWriteI("UseShadow", light.GetShadowEnable() ? 1 : 0);
    mStream->FieldWriteD("ShadowIntensity", light.GetShadowIntensity());
}

void ZozWriterZoz6::WriteGlobalTimeSettings(ZozScene& scene)
{
    const ZozGlobalSettings* settings = scene.GetGlobalSettings();
    mStream->FieldWriteBegin("Settings");
    mStream->FieldWriteBlockBegin();
    if (settings) {
        mStream->FieldWriteS("FrameRate", ZozGetGlobalFrameRateString(settings->GetTimeMode()));
        mStream->FieldWriteI("TimeFormat", int(settings->GetTimeProtocol()));
        mStream->FieldWriteI("SnapOnFrames", int(settings->GetSnapOnFrameMode()));
        mStream->FieldWriteI("ReferenceTimeIndex", settings->GetCurrentTimeMarker());
        for (int i = 0, count = settings->GetTimeMarkerCount(); i < count; ++i) {
            const ZozGlobalSettings::TimeMarker marker = settings->GetTimeMarker(i);
            mStream->FieldWriteBegin("TimeMarker");
            mStream->FieldWriteS(marker.mName);
            mStream->FieldWriteBlockBegin();
            mStream->FieldWriteT("Time", marker.mTime);
            mStream->FieldWriteI("Loop", marker.mLoop ? 1 : 0);
            mStream->FieldWriteBlockEnd();
            mStream->FieldWriteEnd();
        }
        ZozTimeSpan span;
        settings->GetTimelineDefaultTimeSpan(span);
        // Tick counts as they are, without the file's time unit.
        mStream->FieldWriteLL("TimeLineStartTime", span.GetStart().Get());
        mStream->FieldWriteLL("TimeLineStopTime", span.GetStop().Get());
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

void ZozWriterZoz6::WriteGlobalCameraSettings(ZozScene& scene)
{
    const ZozGlobalCameraSettings& camera = scene.GetCameraSettings();
    mStream->FieldWriteBegin("RendererSetting");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteS("DefaultCamera", camera.GetDefaultCamera());
    mStream->FieldWriteI("DefaultViewingMode", int(camera.GetDefaultViewingMode()));
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

// ---- Object records of the scene-wide objects

void ZozWriterZoz6::WriteGlobalSettings(ZozGlobalSettings& settings)
{
    mStream->FieldWriteBegin("GlobalSettings");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 1000);
    ProgressUpdate(settings);
    WriteObjectProperties(&settings);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

void ZozWriterZoz6::WriteSceneInfo(ZozDocumentInfo* info)
{
    if (!info)
        return;
    mStream->FieldWriteBegin("SceneInfo");
    mStream->FieldWriteS("SceneInfo::GlobalInfo");
    mStream->FieldWriteS("UserData");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteS("Type", "UserData");
    mStream->FieldWriteI("Version", 100);
    if (ZozThumbnail* thumbnail = info->GetSceneThumbnail())
        WriteThumbnail(thumbnail);
    mStream->FieldWriteBegin("MetaData");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 100);
    mStream->FieldWriteS("Title", info->mTitle);
    mStream->FieldWriteS("Subject", info->mSubject);
    mStream->FieldWriteS("Author", info->mAuthor);
    mStream->FieldWriteS("Keywords", info->mKeywords);
    mStream->FieldWriteS("Revision", info->mRevision);
    mStream->FieldWriteS("Comment", info->mComment);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    ProgressUpdate(*info);
    WriteObjectProperties(info);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

bool ZozWriterZoz6::WriteThumbnail(ZozThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == ZozThumbnail::eNotSet)
        return true;
    mStream->FieldWriteBegin("Thumbnail");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 100);
    mStream->FieldWriteI("Format", int(thumbnail->GetDataFormat()));
    mStream->FieldWriteI("Size", int(thumbnail->GetSize()));
    mStream->FieldWriteI("ImageEncoding", 0);
    mStream->FieldWriteBegin("ImageData");
    const unsigned char* image = thumbnail->GetThumbnailImage();
    for (unsigned long i = 0, count = image ? thumbnail->GetSizeInBytes() : 0; i < count; ++i)
        mStream->FieldWriteI(int(image[i]));
    mStream->FieldWriteEnd();
    ProgressUpdate(*thumbnail);
    WriteObjectProperties(thumbnail);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return true;
}

void ZozWriterZoz6::WriteLayeredAnimation(ZozScene& scene)
{
    for (int s = 0, stacks = scene.mRootProperty.GetSrcObjectCount<ZozAnimStack>(); s < stacks; ++s) {
        ZozAnimStack* stack = scene.mRootProperty.GetSrcObject<ZozAnimStack>(s);
        if (!stack)
            continue;
        WriteObjectRecord(*stack, "AnimationStack", nullptr);
        for (int l = 0, layers = stack->GetMemberCount<ZozAnimLayer>(); l < layers; ++l)
            if (ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l))
                WriteObjectRecord(*layer, "AnimationLayer", nullptr);
    }
}

// ---- "Summary"

bool ZozWriterZoz6::WriteExtensionSection(ZozScene& scene, int mediaCount)
{
    ZozIO* own = GetRecordStream();
    if (!own || !own->ProjectCreateExtensionSection(false))
        return false;
    ZozIO* saved = mStream;
    mStream = own;
    mStream->FieldWriteBegin("Summary");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 101);
    bool isTemplate = false;
    for (int i = 0, count = scene.GetNodeCount(); i < count && !isTemplate; ++i)
        if (const ZozNode* node = scene.GetNode(i))
            isTemplate = Zoz6IsTemplateNode(*node);
    if (mIOSettings)
        mIOSettings->SetBoolProp("Export|AdvOptGrp|Zoz|Template", isTemplate);
    mStream->FieldWriteB("Template", isTemplate);
    const ZozString password =
        mIOSettings ? mIOSettings->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString()) : ZozString();
    mStream->FieldWriteB("PasswordProtection",
                         Setting("Export|AdvOptGrp|Zoz|Password_Enable", true) && !password.IsEmpty());

    mStream->FieldWriteBegin("ContentCount");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteS("Version", "100");
    mStream->FieldWriteI("Model", scene.GetRootNode() ? scene.GetRootNode()->GetChildCount(true) : 0);
    mStream->FieldWriteI("Device", 0);
    mStream->FieldWriteI("Character", scene.GetCharacterCount());
    mStream->FieldWriteI("Actor", 0);
    mStream->FieldWriteI("Constraint", scene.mRootProperty.GetSrcObjectCount<ZozConstraint>());
    mStream->FieldWriteI("Media", mediaCount);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();

    ZozDocumentInfo* info = scene.GetDocumentInfo();
    WriteSceneInfo(info);
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;

    mStream->FieldWriteBegin("Takes");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 101);
    mStream->FieldWriteS("Current", scene.ActiveAnimStackName.Get());
    ZozArray<ZozString*> names;
    scene.FillAnimStackNameArray(names);
    for (int i = 0; i < names.GetCount(); ++i) {
        if (!names[i] || std::strcmp(names[i]->Buffer(), "Default") == 0)
            continue;
        const ZozTakeInfo* take = scene.GetTakeInfo(*names[i]);
        if (!take || !take->mSelect)
            continue;
        mStream->FieldWriteBegin("Take");
        mStream->FieldWriteS(*names[i]);
        mStream->FieldWriteBlockBegin();
        if (!take->mDescription.IsEmpty())
            mStream->FieldWriteS("Comments", take->mDescription);
        mStream->FieldWriteTS("LocalTime", take->mLocalTimeSpan);
        mStream->FieldWriteTS("ReferenceTime", take->mReferenceTimeSpan);
        WriteThumbnail(thumbnail);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    ZozArrayDelete(names);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();

    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    mStream->ProjectCloseSection();
    mStream = saved;
    return true;
}

// ---- "TimeWarps"

bool ZozWriterZoz6::WriteTimeWarps(ZozDocument* document, ZozAnimStack* stack)
{
    ZozAnimUtilities::SetTimeWarpSet(nullptr);
    if (!document || !stack || !document->GetRuntimeClassId().Is(ZozScene::ClassId))
        return false;
    ZozMultiMap* set = static_cast<ZozScene*>(document)->GetTakeTimeWarpSet(stack->GetName());
    if (!set || set->GetCount() == 0)
        return true;
    mStream->FieldWriteBegin("TimeWarps");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 100);
    for (int i = 0; i < set->GetCount(); ++i) {
        uint64_t key = 0;
        auto* curve = reinterpret_cast<ZozAnimCurve*>(uintptr_t(set->GetFromIndex(i, &key)));
        ZozString name("TimeWarp");
        name += i;
        // A key an earlier take or write numbered keeps its node; the map owns every node it holds.
        int known = -1;
        void* handle = reinterpret_cast<void*>(uintptr_t(mTimeWarps.Get(key, &known)));
        if (known < 0) {
            handle = ZozAnimUtilities::CreateTimeWarpNode(curve, name.Buffer()).GetHandle();
            if (!handle)
                continue;
            mTimeWarps.Add(key, uint64_t(reinterpret_cast<uintptr_t>(handle)));
        }
        ZozAnimUtilities::CurveNodeIntfce node(handle);
        mStream->FieldWriteBegin("TW");
        mStream->FieldWriteI(int(key));
        mStream->FieldWriteBlockBegin();
        ZozAnimUtilities::StoreCurveNode(node, mStream);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    ZozAnimUtilities::SetTimeWarpSet(&mTimeWarps);
    return true;
}

} // namespace zudavi
