/*
 * Writes scene-wide settings as nested records: a field is begun, gets its values, opens a block,
 * and the two are closed in reverse order. The light records, the time fields and the summary are
 * complete when their calls return, while the functions that begin the scene information and the
 * thumbnail leave field and block open for the caller to fill. The summary gets its scene
 * information and take thumbnails through callbacks that run inside open blocks, so these must
 * leave the nesting as they found it.
 */
#include "zudavi/fileio/zozscenesettingswriter.h"

#include <cstring>

#include "zudavi/fileio/zozexporttemplatename.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// Writes four doubles: red, green, blue and the alpha passed in. The colour's own alpha is not
// looked at here, so each caller decides what goes out.
void SceneSettingsWriteColor(ZozIO& io, const char* name, const ZozColor& color, double alpha)
{
    const double values[4] = {color.mRed, color.mGreen, color.mBlue, alpha};
    io.FieldWriteDn(name, values, 4);
}

} // namespace

void ZozWriteAmbientColor(ZozIO& io, ZozScene& scene)
{
    io.FieldWriteBegin("AmbientRenderSettings");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 101);
    // The scene's own ambient colour: a reader takes this record after "GlobalSettings" and would otherwise
    // replace that colour with the light settings' default.
    ZozColor ambient(0.0, 0.0, 0.0, 0.0);
    if (const ZozGlobalSettings* settings = scene.GetGlobalSettings())
        ambient = settings->GetAmbientColor();
    SceneSettingsWriteColor(io, "AmbientLightColor", ambient, ambient.mAlpha);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

void ZozWriteFogOption(ZozIO& io, ZozScene& scene)
{
    const ZozGlobalLightSettings& light = scene.GetLightSettings();
    io.FieldWriteBegin("FogOptions");
    io.FieldWriteBlockBegin();
    // The word is spelled so in every file of these generations.
    io.FieldWriteI("FlogEnable", light.GetFogEnable() ? 1 : 0);
    io.FieldWriteI("FogMode", int(light.GetFogMode()));
    io.FieldWriteD("FogDensity", light.GetFogDensity());
    io.FieldWriteD("FogStart", light.GetFogStart());
    io.FieldWriteD("FogEnd", light.GetFogEnd());
    // Alpha is fixed at 1.0 whatever the fog colour holds, unlike the ambient colour, which passes
    // its own.
    SceneSettingsWriteColor(io, "FogColor", light.GetFogColor(), 1.0);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// Writes straight into the current block, so a caller with an enclosing block of its own can use
// it without ZozWriteShadowPlane. It also works for a scene without planes: Count is then 0,
// followed by the shadow switch and intensity.
void ZozWriteShadowPlaneSection(ZozIO& io, ZozScene& scene)
{
    ZozGlobalLightSettings& light = scene.GetLightSettings();
    io.WriteComments("Shadow Planes Section ");
    io.WriteComments("----------------------------------------------------");
    io.FieldWriteI("Version", 108);
    const int count = light.GetShadowPlaneCount();
    io.FieldWriteI("Count", count);
    for (int i = 0; i < count; ++i) {
        const ZozGlobalLightSettings::ShadowPlane* plane = light.GetShadowPlane(i);
        if (!plane)
            continue;
        // A plane is one field of seven unnamed values told apart by their order: three for the
        // origin, three for the normal, then 1 or 0 for enabled.
        io.FieldWriteBegin("Plane");
        for (int c = 0; c < 3; ++c)
            io.FieldWriteD(plane->mOrigin[c]);
        for (int c = 0; c < 3; ++c)
            io.FieldWriteD(plane->mNormal[c]);
        io.FieldWriteI(plane->mEnable ? 1 : 0);
        io.FieldWriteEnd();
    }
    io.FieldWriteI("UseShadow", light.GetShadowEnable() ? 1 : 0);
    io.FieldWriteD("ShadowIntensity", light.GetShadowIntensity());
}

void ZozWriteShadowPlane(ZozIO& io, ZozScene& scene)
{
    // Without planes the whole record is left out, and UseShadow and ShadowIntensity with it.
    if (scene.GetLightSettings().GetShadowPlaneCount() <= 0)
        return;
    io.FieldWriteBegin("ShadowPlanes");
    io.FieldWriteBlockBegin();
    ZozWriteShadowPlaneSection(io, scene);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

namespace {

void SceneSettingsWriteTakes(ZozIO& io, ZozScene& scene, ZozThumbnail* thumbnail,
                             const std::function<void(ZozThumbnail*)>& writeThumbnail)
{
    io.FieldWriteBegin("Takes");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 101);
    io.FieldWriteS("Current", scene.ActiveAnimStackName.Get());
    ZozArray<ZozString*> names;
    scene.FillAnimStackNameArray(names);
    for (int i = 0; i < names.GetCount(); ++i) {
        // This test and the one on the take information run before the record is begun, so a
        // skipped name leaves nothing half open.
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
        writeThumbnail(thumbnail);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    // The array holds pointers to strings that are released here, after the last use of the names.
    ZozArrayDelete(names);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

} // namespace

void ZozWriteGlobalLightSettings(ZozIO& io, ZozScene& scene)
{
    ZozWriteAmbientColor(io, scene);
    ZozWriteFogOption(io, scene);
    ZozWriteShadowPlane(io, scene);
}

void ZozWriteTimeMarkerSettings(ZozIO& io, const ZozGlobalSettings& settings)
{
    io.FieldWriteS("FrameRate", ZozGetGlobalFrameRateString(settings.GetTimeMode()));
    io.FieldWriteI("TimeFormat", int(settings.GetTimeProtocol()));
    io.FieldWriteI("SnapOnFrames", int(settings.GetSnapOnFrameMode()));
    io.FieldWriteI("ReferenceTimeIndex", settings.GetCurrentTimeMarker());
    for (int i = 0, count = settings.GetTimeMarkerCount(); i < count; ++i) {
        const ZozGlobalSettings::TimeMarker marker = settings.GetTimeMarker(i);
        io.FieldWriteBegin("TimeMarker");
        // The name goes ahead of the block because ZozReadTimeMarker reads it before it opens the
        // block. Loop goes out as 1 or 0, and the reader takes a nonzero value as true.
        io.FieldWriteS(marker.mName);
        io.FieldWriteBlockBegin();
        io.FieldWriteT("Time", marker.mTime);
        io.FieldWriteI("Loop", marker.mLoop ? 1 : 0);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
}

// Leaves the field and its block open: the caller ends with FieldWriteBlockEnd, then
// FieldWriteEnd. The Type field inside the block is written in either case; userDataType adds the
// same word ahead of the block.
void ZozBeginSceneInfoRecord(ZozIO& io, bool userDataType)
{
    io.FieldWriteBegin("SceneInfo");
    io.FieldWriteS("SceneInfo::GlobalInfo");
    if (userDataType)
        io.FieldWriteS("UserData");
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Type", "UserData");
    io.FieldWriteI("Version", 100);
}

void ZozWriteSceneInfoMetaData(ZozIO& io, const ZozDocumentInfo& info)
{
    io.FieldWriteBegin("MetaData");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    io.FieldWriteS("Title", info.mTitle);
    io.FieldWriteS("Subject", info.mSubject);
    io.FieldWriteS("Author", info.mAuthor);
    io.FieldWriteS("Keywords", info.mKeywords);
    io.FieldWriteS("Revision", info.mRevision);
    io.FieldWriteS("Comment", info.mComment);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// Returns with field and block open, so that image data written next, for example by
// ZozWriteThumbnailImageValues, lands inside the record.
void ZozBeginThumbnailRecord(ZozIO& io, const ZozThumbnail& thumbnail)
{
    io.FieldWriteBegin("Thumbnail");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    io.FieldWriteI("Format", int(thumbnail.GetDataFormat()));
    io.FieldWriteI("Size", int(thumbnail.GetSize()));
    io.FieldWriteI("ImageEncoding", 0);
}

void ZozWriteThumbnailImageValues(ZozIO& io, const ZozThumbnail& thumbnail)
{
    io.FieldWriteBegin("ImageData");
    const unsigned char* image = thumbnail.GetThumbnailImage();
    // A null image makes the count 0, which gives an ImageData field without values instead of a
    // read through null. The bytes are unsigned, so the values run from 0 to 255.
    for (unsigned long i = 0, count = image ? thumbnail.GetSizeInBytes() : 0; i < count; ++i)
        io.FieldWriteI(int(image[i]));
    io.FieldWriteEnd();
}

bool ZozSceneHasExportTemplateNode(const ZozScene& scene)
{
    // Names are tested with their namespace prefix, and the search stops at the first match.
    for (int i = 0, count = scene.GetNodeCount(); i < count; ++i)
        if (const ZozNode* node = scene.GetNode(i))
            if (ZozIsExportTemplateName(node->GetNameWithNameSpacePrefix().Buffer()))
                return true;
    return false;
}

void ZozWriteSummaryRecord(ZozIO& io, ZozScene& scene, const ZozSummaryValues& values,
                           const std::function<void(ZozDocumentInfo*)>& writeSceneInfo,
                           const std::function<void(ZozThumbnail*)>& writeThumbnail)
{
    io.FieldWriteBegin("Summary");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 101);
    io.FieldWriteB("Template", values.mTemplate);
    io.FieldWriteB("PasswordProtection", values.mPasswordProtection);

    io.FieldWriteBegin("ContentCount");
    io.FieldWriteBlockBegin();
    // This version is a string, unlike the integer versions around it; writing it as an integer
    // would change the record's type in the file.
    io.FieldWriteS("Version", "100");
    // The count is taken from the root node and is 0 for a scene without one. Device and Actor are
    // written as a fixed 0.
    io.FieldWriteI("Model", scene.GetRootNode() ? scene.GetRootNode()->GetChildCount(true) : 0);
    io.FieldWriteI("Device", 0);
    io.FieldWriteI("Character", scene.GetCharacterCount());
    io.FieldWriteI("Actor", 0);
    io.FieldWriteI("Constraint", values.mConstraintCount);
    io.FieldWriteI("Media", values.mMediaCount);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();

    // The document information may be null: writeSceneInfo is called all the same, and each take's
    // writeThumbnail call then gets a null thumbnail. Both callbacks have to accept that.
    ZozDocumentInfo* info = scene.GetDocumentInfo();
    writeSceneInfo(info);
    SceneSettingsWriteTakes(io, scene, info ? info->GetSceneThumbnail() : nullptr, writeThumbnail);

    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

} // namespace zudavi
