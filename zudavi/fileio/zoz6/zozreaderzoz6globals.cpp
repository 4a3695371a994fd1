// What a ZOZ 6 file says beside its objects: the "Summary" extension section (options, counts, scene
// information, takes), the main section's "Takes", the header peek of the global settings, the "Version5"
// block (ambient light, fog, shadow planes, time and camera settings), and the media names of textures.

#include <cstring>
#include <utility>
#include <vector>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozexporttemplatename.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozscenesettingsread.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/fileio/zozsummaryoptionsreader.h"
#include "zudavi/fileio/zoztakefile.h"
#include "zudavi/fileio/zoztakeoptionsread.h"
#include "zudavi/fileio/zozthumbnailrecordread.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// Moves scene-wide data from the record stream mIO into three places: the IO settings, the
// reader's own fields, and the global, light and camera settings of the scene. Records are nested,
// so a FieldReadBegin that succeeds is paired with FieldReadEnd and a block begin with its block
// end, even where the contents turn out missing. ReadVersion5 drives the ambient, fog, shadow,
// time and camera readers and resets the light settings before them. ReadMedia works on objects
// instead of records, so textures, cameras and lights must already be read and connected when it
// runs.
const char kZoz6GlobalsTemplate[] = "Import|AdvOptGrp|FileFormat|Zoz|Template";
const char kZoz6GlobalsPassword[] = "Import|AdvOptGrp|FileFormat|Zoz|Password_Enable";
// Three doubles of a record that may be absent, as a vector with the given w.
ZozVector4 Zoz6GlobalsRead3(ZozIO& io, double w)
{
    // Zeroed first, so a component the read does not fill counts as 0. The caller picks w: 1.0 for
    // a plane's origin, which is a point, and 0.0 for its normal, which is a direction.
    double values[3] = {};
    io.FieldRead3D(values);
    return ZozVector4(values[0], values[1], values[2], w);
}

} // namespace

// ---- Options

bool ZozReaderZoz6_Impl::ReadOptionsInExtensionSection(int& sectionIndex)
{
    // The lambdas lend this format's own scene information and take readers to the shared summary
    // reader, which works on the same stream and calls them from within its own walk.
    return ZozReadSummaryOptions(
        *mIO, mIOSettings, sectionIndex, mSceneInfo, [this] { return ReadSceneInfo(); }, [this] { ReadTakeOptions(); });
}

void ZozReaderZoz6_Impl::ReadOptionsInMainSection()
{
    ZozIO& io = *mIO;
    // The cursor is rewound here so that the lookups start at the head of the section, and again
    // at the end so that the next reader of the section does too.
    io.FieldReadResetPosition();
    const int models = io.FieldGetInstanceCount("Model");
    if (mIOSettings) {
        mIOSettings->SetBoolProp(kZoz6GlobalsPassword, io.IsPasswordProtected());
        mIOSettings->SetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", models);
    }
    for (int i = 0; i < models; ++i) {
        if (!io.FieldReadBegin("Model", i))
            break;
        ZozString name(io.FieldReadS());
        io.FieldReadEnd();
        // One matching name settles the question, so the walk ends there. The option is only set
        // to true; a file without such a name leaves its value as it was.
        if (ZozIsExportTemplateName(name.Buffer())) {
            if (mIOSettings)
                mIOSettings->SetBoolProp(kZoz6GlobalsTemplate, true);
            break;
        }
    }
    if (mIOSettings)
        mIOSettings->SetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Device_Count", io.FieldGetInstanceCount("Device"));
    ReadTakeOptions();
    io.FieldReadResetPosition();
}

bool ZozReaderZoz6_Impl::WriteOptionsInExtensionSection(bool /*overwriteLastExtensionSection*/)
{
    // Reading never changes the file it reads: the options found stay with the reader, nothing is written back.
    return false;
}

void ZozReaderZoz6_Impl::ReadTakeOptions()
{
    ZozIO& io = *mIO;
    // The shared reader walks the takes and calls back for each one's values. A take without
    // "FileName" keeps its values in the stream being read; one with it points to a separate take
    // file, which is tried first.
    ZozReadTakeOptions(io, mIOSettings, mTakeInfos, true, [&](ZozTakeInfo& take) {
        if (!io.FieldReadBegin("FileName")) {
            TakesReadValues(io, take);
            return;
        }
        // Built while "FileName" is still entered, because FieldReadS without a name takes the
        // value at the current record's cursor. mOpenedPath is empty for streams, so only a
        // path-opened file supplies a base path.
        ZozString path = TakesFilePath(mOpenedPath, io.FieldReadS());
        io.FieldReadEnd();
        // The take file's status is its own.
        ZozTakeFileReader takeFile(ZozIO::eBinary32);
        const bool read = takeFile.Open(path, mReader, false);
        if (read)
            TakesReadValues(takeFile.GetIO(), take);
        // When the take file cannot be opened, an embedded stream supplies the values from the
        // take's own record. Otherwise the take goes without them and the read carries on.
        if (!read && io.IsEmbedded())
            TakesReadValues(io, take);
    });
}

// ---- Scene information

ZozDocumentInfo* ZozReaderZoz6_Impl::ReadSceneInfo()
{
    return ZozReadSceneInfoRecord(*this);
}

ZozDocumentInfo* ZozReaderZoz6_Impl::ReadSceneInfo(const ZozString& type)
{
    return ZozReadUserDataInfo(*this, type);
}

ZozThumbnail* ZozReaderZoz6_Impl::ReadThumbnail()
{
    ZozIO& io = *mIO;
    // The lambda returns true only for encoding 0 together with a size other than eNotSet, and
    // image values are read only in that case. The size must be set before the test, which asks
    // the thumbnail for it. Properties are read either way.
    return ZozReadThumbnailRecord(io, mManager, [&](ZozThumbnail* thumbnail) {
        bool keep = false;
        if (thumbnail) {
            io.FieldReadI("Version", 100);
            thumbnail->SetDataFormat(ZozThumbnail::EDataFormat(io.FieldReadI("Format", 0)));
            ZozSetThumbnailSize(*thumbnail, io.FieldReadI("Size", 0));
            if (io.FieldReadI("ImageEncoding", 0) == 0 && thumbnail->GetSize() != ZozThumbnail::eNotSet) {
                keep = true;
                ZozReadThumbnailImageValues(io, *thumbnail);
            }
            ReadPropertiesAndFlags(*thumbnail);
        }
        return keep;
    });
}

// ---- Global settings

void ZozReaderZoz6_Impl::ReadGlobalSettings(ZozGlobalSettings& settings)
{
    mIO->FieldReadI("Version", 1000);
    ReadPropertiesAndFlags(settings);
}

// Peeks at the settings ahead of the full read: it opens the main section itself, and rewinds and
// closes it afterwards. No scene is touched.
void ZozReaderZoz6_Impl::ReadGlobalSettingsInMainSection()
{
    ZozIO& io = *mIO;
    if (!io.ProjectOpenMainSection())
        return;
    if (io.FieldReadBegin("Objects")) {
        if (io.FieldReadBlockBegin()) {
            // A temporary object receives the whole property block, since just the axis system,
            // unit and time mode are copied out of it. If a record on the way is absent, those
            // three fields keep their initial values: Y up, centimetres and 0.
            ZozOwnedDestroyable<ZozGlobalSettings> settings(ZozGlobalSettings::Create(&mManager, "TempGlobalSettings"));
            if (settings && io.FieldReadBegin("GlobalSettings")) {
                if (io.FieldReadBlockBegin()) {
                    ReadGlobalSettings(*settings);
                    mAxisSystem = settings->GetAxisSystem();
                    mSystemUnit = settings->GetSystemUnit();
                    mTimeMode = int(settings->GetTimeMode());
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadResetPosition();
    io.ProjectCloseSection();
}

// ---- "Version5"

void ZozReaderZoz6_Impl::ReadVersion5(ZozScene& scene)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Version5"))
        return;
    if (io.FieldReadBlockBegin()) {
        // Must come before the readers below: a sub-record the file lacks then leaves the default
        // in place, not a value from an earlier state of the scene. Without "Version5" the method
        // returns earlier and the settings stay as they are.
        scene.GetLightSettings().RestoreDefaultSettings();
        ReadAmbientColor(scene);
        ReadFogOption(scene);
        ReadShadowPlane(scene);
        ReadGlobalTimeSettings(scene);
        ReadGlobalCameraSettings(scene);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void ZozReaderZoz6_Impl::ReadAmbientColor(ZozScene& scene)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("AmbientRenderSettings"))
        return;
    // Stays all zero when the record exists but holds no "AmbientLightColor", and that zero colour
    // is then stored. Only a missing "AmbientRenderSettings" leaves the ambient colour alone.
    double color[4] = {};
    if (io.FieldReadBlockBegin()) {
        if (io.FieldReadBegin("AmbientLightColor")) {
            io.FieldRead4D(color);
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    const ZozColor ambient(color[0], color[1], color[2], color[3]);
    // The colour is kept in both the light settings and the global settings, so both have to be
    // written for them to agree.
    scene.GetLightSettings().SetAmbientColor(ambient);
    if (ZozGlobalSettings* settings = scene.GetGlobalSettings())
        settings->SetAmbientColor(ambient);
}

void ZozReaderZoz6_Impl::ReadFogOption(ZozScene& scene)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("FogOptions"))
        return;
    if (io.FieldReadBlockBegin()) {
        ZozGlobalLightSettings& light = scene.GetLightSettings();
        ZozReadFogFields(io, light);
        double color[4] = {};
        if (io.FieldReadBegin("FogColor")) {
            io.FieldRead4D(color);
            io.FieldReadEnd();
        }
        // Four values are read but the fourth is dropped: 0.5, 0.6, 0.7, 0.2 in the file becomes
        // 0.5, 0.6, 0.7, 1.0. With no "FogColor" the fog turns opaque black.
        light.SetFogColor(ZozColor(color[0], color[1], color[2], 1.0));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void ZozReaderZoz6_Impl::ReadShadowPlane(ZozScene& scene)
{
    ZozIO& io = *mIO;
    ZozGlobalLightSettings& light = scene.GetLightSettings();
    // Done before the record is looked for, so a file without "ShadowPlanes" leaves the scene with
    // no planes.
    light.RemoveAllShadowPlanes();
    if (!io.FieldReadBegin("ShadowPlanes"))
        return;
    if (io.FieldReadBlockBegin()) {
        const int count = io.FieldReadI("Count", 0);
        if (count > 0) {
            // The count comes from the file: no more planes than "Plane" records.
            const int planes = io.FieldGetInstanceCount("Plane");
            // Both limits apply: a count of 1000 with two "Plane" records reads two planes, and a
            // count of 1 with three records reads one.
            for (int i = 0; i < count && i < planes; ++i) {
                if (!io.FieldReadBegin("Plane", i))
                    break;
                ZozGlobalLightSettings::ShadowPlane plane;
                // The reads share the record's cursor, so their order is the file's layout: three
                // values of origin, three of normal, then the enable flag.
                plane.mOrigin = Zoz6GlobalsRead3(io, 1.0);
                plane.mNormal = Zoz6GlobalsRead3(io, 0.0);
                plane.mEnable = io.FieldReadB();
                light.AddShadowPlane(plane);
                io.FieldReadEnd();
            }
            // Looked up in the enclosing block once the planes have been left. With a count of
            // zero or less neither switch nor intensity is read, and the defaults restored by
            // ReadVersion5 stand.
            light.SetShadowEnable(io.FieldReadB("UseShadow", false));
            light.SetShadowIntensity(io.FieldReadD("ShadowIntensity", 0.0));
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void ZozReaderZoz6_Impl::ReadGlobalTimeSettings(ZozScene& scene)
{
    ZozIO& io = *mIO;
    ZozGlobalSettings* settings = scene.GetGlobalSettings();
    // The settings pointer is tested first, so that a scene without global settings returns before
    // "Settings" is entered and no record is left open.
    if (!settings || !io.FieldReadBegin("Settings"))
        return;
    if (io.FieldReadBlockBegin()) {
        // "0.0" stands for no frame rate, whether the record is absent or says so itself, and
        // sends the read to the older "TimeMode" number. Any other text, such as "25.0", is
        // converted as a frame rate.
        ZozString rate(io.FieldReadS("FrameRate", "0.0"));
        if (rate == "0.0")
            settings->SetTimeMode(
                ZozGetTimeModeFromOldValue(ZozTime::EOldMode(io.FieldReadI("TimeMode", int(settings->GetTimeMode())))));
        else
            settings->SetTimeMode(ZozGetTimeModeFromFrameRate(rate.Buffer()));
        // The present value is passed as the default, here and for the snap mode, so an absent
        // record changes nothing.
        settings->SetTimeProtocol(ZozTime::EProtocol(io.FieldReadI("TimeFormat", int(settings->GetTimeProtocol()))));
        settings->SetSnapOnFrameMode(
            ZozGlobalSettings::ESnapOnFrameMode(io.FieldReadI("SnapOnFrames", int(settings->GetSnapOnFrameMode()))));
        // Raw ticks, without the file's time unit.
        ZozTime start, stop;
        start.Set(io.FieldReadLL("TimeLineStartTime", 0));
        stop.Set(io.FieldReadLL("TimeLineStopTime", 141120000));
        settings->SetTimelineDefaultTimeSpan(ZozTimeSpan(start, stop));
        // Cleared first so that the file's markers replace those already in the settings instead
        // of adding to them.
        settings->RemoveAllTimeMarkers();
        for (int i = 0, count = io.FieldGetInstanceCount("TimeMarker"); i < count; ++i) {
            if (!io.FieldReadBegin("TimeMarker", i))
                break;
            ZozGlobalSettings::TimeMarker marker;
            if (ZozReadTimeMarker(io, marker))
                settings->AddTimeMarker(marker);
            io.FieldReadEnd();
            // Belongs to the "Settings" block, hence read after the marker's record is left. The
            // guard keeps an index from being set while there is no marker for it to refer to.
            if (settings->GetTimeMarkerCount() > 0)
                settings->SetCurrentTimeMarker(io.FieldReadI("ReferenceTimeIndex", settings->GetCurrentTimeMarker()));
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void ZozReaderZoz6_Impl::ReadGlobalCameraSettings(ZozScene& scene)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("RendererSetting"))
        return;
    if (io.FieldReadBlockBegin()) {
        ZozGlobalSettings* settings = scene.GetGlobalSettings();
        ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
        ZozString fallback = settings ? settings->GetDefaultCamera() : ZozString();
        ZozString name(io.FieldReadS("DefaultCamera", fallback.Buffer()));
        name = ConvertCameraName(ZozObject::StripPrefix(name));
        if (settings)
            settings->SetDefaultCamera(name.Buffer());
        // Written even when the scene has no global settings; in that case the fallback name is
        // empty.
        cameras.SetDefaultCamera(name.Buffer());
        cameras.SetDefaultViewingMode(ZozGlobalCameraSettings::EViewingMode(
            io.FieldReadI("DefaultViewingMode", int(cameras.GetDefaultViewingMode()))));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

ZozString ZozReaderZoz6_Impl::ConvertCameraName(const ZozString& name)
{
    static const char* const kNames[] = {"Producer Perspective", "Producer Top",   "Producer Bottom",
                                         "Producer Front",       "Producer Back",  "Producer Right",
                                         "Producer Left",        "Camera Switcher"};
    const char* text = name.Buffer();
    // Only the eight listed names lose their prefix: "Model::Producer Top" matches from its eighth
    // character and gives "Producer Top", while "Model::Camera1" comes back whole. The comparison
    // is case-sensitive.
    if (std::strncmp(text, "Model::", 7) == 0)
        for (const char* known : kNames)
            if (std::strcmp(text + 7, known) == 0)
                return ZozString(known);
    return name;
}

// ---- Media names

bool ZozReaderZoz6_Impl::ReadMedia(ZozDocument* document)
{
    if (!document)
        return true;
    // (cleaned file name, media name) of every file texture.
    std::vector<std::pair<ZozString, ZozString>> pairs;
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount<ZozFileTexture>(); i < count; ++i) {
        ZozFileTexture* texture = document->mRootProperty.GetSrcObject<ZozFileTexture>(i);
        if (!texture)
            continue;
        ZozString cleaned = ZozPathUtils::Clean(texture->GetFileName());
        texture->SetFileName(cleaned.Buffer());
        // A relative name the texture already has is kept; only an empty one is derived, from the
        // cleaned name.
        if (!*texture->GetRelativeFileName())
            texture->SetRelativeFileName(mIO->GetRelativeFilePath(cleaned.Buffer()));
        pairs.emplace_back(cleaned, texture->GetMediaName());
    }
    ZozScene* scene = mScene;
    // Texture names are cleaned for any document; the camera and light passes below need a scene
    // and at least one texture.
    if (!scene || pairs.empty())
        return true;
    // Gives the file of the first texture with that media name, so the earlier one wins among
    // duplicates. A null or empty name finds nothing, and the caller then leaves its file name
    // alone. The result points into pairs, which must not grow while it is in use.
    auto fileOf = [&](const char* media) -> const ZozString* {
        for (size_t i = 0; media && *media && i < pairs.size(); ++i)
            if (pairs[i].second == media)
                return &pairs[i].first;
        return nullptr;
    };
    for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount<ZozCamera>(); i < count; ++i) {
        ZozCamera* camera = scene->mRootProperty.GetSrcObject<ZozCamera>(i);
        if (!camera)
            continue;
        if (const ZozString* file = fileOf(camera->GetBackgroundMediaName()))
            camera->SetBackgroundFileName(file->Buffer());
        if (const ZozString* file = fileOf(camera->GetForegroundMediaName()))
            camera->SetForegroundFileName(file->Buffer());
    }
    for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount<ZozLight>(); i < count; ++i) {
        ZozLight* light = scene->mRootProperty.GetSrcObject<ZozLight>(i);
        if (!light)
            continue;
        // The light's FileName property is matched as a media name and then overwritten with the
        // file name. If it equals no texture's media name, it stays as read.
        ZozString name = light->FileName.Get();
        if (const ZozString* file = fileOf(name.Buffer()))
            light->FileName.Set(*file);
    }
    return true;
}

} // namespace zudavi
