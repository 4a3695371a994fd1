// The summary section and option scan, the scene information and thumbnail records, generic persistence with
// the poses and character poses, and the scene-wide light, camera and time settings.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozexporttemplatename.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/fileio/zozscenesettingsread.h"
#include "zudavi/fileio/zozsummaryoptionsreader.h"
#include "zudavi/fileio/zozthumbnailrecordread.h"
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
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// Moves scene-wide data from the named fields of mIO into two places. The option scan writes
// counts and flags to mIOSettings and keeps the document information in mSceneInfo, while the
// methods that take a ZozScene write to that scene. They all share the read position of mIO, so a
// field or block that was opened must be closed again before the next one is read. Pose nodes are
// looked up in mObjectMap, so the nodes must be registered there before the poses are read. A
// settings record that is absent counts as success.
const char kZoz5STemplate[] = "Import|AdvOptGrp|FileFormat|Zoz|Template";
const char kZoz5SPasswordEnable[] = "Import|AdvOptGrp|FileFormat|Zoz|Password_Enable";
const char kZoz5SCharacter[] = "Import|AdvOptGrp|FileFormat|Zoz|Character";

// The settings a nested pose scene is read without; each is put back afterwards.
const char* const kZoz5SNestedImportSettings[] = {
    "Import|AdvOptGrp|FileFormat|Zoz|Model",     "Import|AdvOptGrp|FileFormat|Zoz|Material",
    "Import|AdvOptGrp|FileFormat|Zoz|Texture",   "Import|AdvOptGrp|FileFormat|Zoz|Shape",
    "Import|AdvOptGrp|FileFormat|Zoz|Gobo",      "Import|AdvOptGrp|FileFormat|Zoz|Pivot",
    "Import|AdvOptGrp|FileFormat|Zoz|Animation", "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings",
};

// The "Settings" block's time fields onto the global settings.
void Zoz5SReadTimeSettings(ZozIO& io, ZozGlobalSettings& settings)
{
    // The text "0.0" doubles as the default, so a missing rate and a stored "0.0" both fall back
    // to the older numeric TimeMode, which is mapped to a current mode. Other text is converted as
    // a frame rate.
    const ZozString rate = io.FieldReadS("FrameRate", "0.0");
    if (rate == "0.0") {
        const int old = io.FieldReadI("TimeMode", int(settings.GetTimeMode()));
        settings.SetTimeMode(ZozGetTimeModeFromOldValue(ZozTime::EOldMode(old)));
    } else {
        settings.SetTimeMode(ZozGetTimeModeFromFrameRate(rate.Buffer()));
    }
    settings.SetTimeProtocol(ZozTime::EProtocol(io.FieldReadI("TimeFormat", int(settings.GetTimeProtocol()))));
    settings.SetSnapOnFrameMode(
        ZozGlobalSettings::ESnapOnFrameMode(io.FieldReadI("SnapOnFrames", int(settings.GetSnapOnFrameMode()))));
    // Markers already in the settings are dropped first, so the file's markers replace them
    // instead of adding to them.
    settings.RemoveAllTimeMarkers();
    int added = 0;
    for (int i = 0, count = io.FieldGetInstanceCount("TimeMarker"); i < count; ++i) {
        if (!io.FieldReadBegin("TimeMarker"))
            break;
        ZozGlobalSettings::TimeMarker marker;
        // Only markers that were both read and accepted count. If two of three succeed, added is
        // 2.
        if (ZozReadTimeMarker(io, marker) && settings.AddTimeMarker(marker))
            ++added;
        io.FieldReadEnd();
    }
    // The current marker is an index into the list, so it is read only when the list has at least
    // one entry.
    if (added > 0)
        settings.SetCurrentTimeMarker(io.FieldReadI("ReferenceTimeIndex", settings.GetCurrentTimeMarker()));
}

} // namespace

// ---- Summary and option scan

bool ZozReaderZoz5::ReadOptionsInExtensionSection()
{
    // For callers that don't need the section number; the value left here is dropped.
    int section = -1;
    return ReadOptionsInExtensionSection(section);
}

bool ZozReaderZoz5::ReadOptionsInExtensionSection(int& section)
{
    // The shared reader gets mSceneInfo itself and two callbacks, so the scene information and the
    // takes are read by this class's own methods.
    return ZozReadSummaryOptions(
        *mIO, mIOSettings, section, mSceneInfo, [this] { return ReadSceneInfo(); }, [this] { ReadTakeOptions(); });
}

bool ZozReaderZoz5::ReadOptionsInMainSection()
{
    ZozIO& io = *mIO;
    // The scan looks fields up from the top level, so it rewinds first. It rewinds again at the
    // end, leaving the next reader to start from the top too.
    io.FieldReadResetPosition();
    // Without settings the counts are still worked out, but storing them does nothing.
    auto setInt = [&](const char* path, int value) {
        if (mIOSettings)
            mIOSettings->SetIntProp(path, value);
    };
    if (mIOSettings)
        mIOSettings->SetBoolProp(kZoz5SPasswordEnable, io.IsPasswordProtected());
    const int models = io.FieldGetInstanceCount("Model");
    setInt("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", models);
    // Each record by its place: the field is found once, not once per record.
    const int modelField = models > 0 ? io.FieldGetIndex("Model") : -1;
    for (int i = 0; i < models; ++i) {
        if (!io.FieldReadBegin(modelField, i))
            break;
        const bool isTemplate = ZozIsExportTemplateName(io.FieldReadS());
        // The record is closed before the result is tested, so that leaving the loop at the first
        // template name does not leave a Model field open.
        io.FieldReadEnd();
        if (isTemplate) {
            if (mIOSettings)
                mIOSettings->SetBoolProp(kZoz5STemplate, true);
            break;
        }
    }
    setInt("Import|AdvOptGrp|FileFormat|Zoz|Device_Count", io.FieldGetInstanceCount("Device"));
    setInt("Import|AdvOptGrp|FileFormat|Zoz|Character_Count", io.FieldGetInstanceCount("CHARACTER"));
    setInt("Import|AdvOptGrp|FileFormat|Zoz|Actor_Count", io.FieldGetInstanceCount("ACTOR"));

    int constraints = 0;
    // The total runs over all the groups: groups holding 2 and 3 constraints give 5.
    ZozReadRecordBlock(io, "Constraints", [&] {
        ZozReadEachRecordBlock(io, "Group", [&] { constraints += io.FieldGetInstanceCount("Constraint"); });
    });
    setInt("Import|AdvOptGrp|FileFormat|Zoz|Constraint_Count", constraints);

    // Clips are the "Video" records of the "Video" block whose own block says "Clip".
    int media = 0;
    ZozReadRecordBlock(io, "Media", [&] {
        ZozReadRecordBlock(io, "Video", [&] {
            ZozReadEachRecordBlock(io, "Video", [&] {
                if (std::strcmp(io.FieldReadS("Type", ""), "Clip") == 0)
                    ++media;
            });
        });
    });
    setInt("Import|AdvOptGrp|FileFormat|Zoz|Media_Count", media);

    ReadTakeOptions();
    if (io.FieldReadBegin("SceneGenericPersistence")) {
        if (io.FieldReadBlockBegin()) {
            // The reader holds one document information object at a time, so the earlier one is
            // destroyed before the pointer is overwritten. The new value can be null when the
            // section has no usable SceneInfo.
            if (mSceneInfo)
                mSceneInfo->Destroy();
            mSceneInfo = ReadSceneInfo();
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadResetPosition();
    return true;
}

// ---- Scene information and thumbnail

ZozDocumentInfo* ZozReaderZoz5::ReadSceneInfo()
{
    if (!mIO->FieldReadBegin("SceneInfo"))
        return nullptr;
    ZozDocumentInfo* info = nullptr;
    // The type is read inside the block and picks the reading overload. A record without a block
    // gives null, yet its field is still closed.
    if (mIO->FieldReadBlockBegin()) {
        const ZozString type = mIO->FieldReadS("Type", "");
        info = ReadSceneInfo(type);
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return info;
}

ZozDocumentInfo* ZozReaderZoz5::ReadSceneInfo(const ZozString& type)
{
    // The test ignores case, so "userdata" passes as well. It comes before the object is created,
    // so another type returns null with nothing to clean up.
    if (strcasecmp(type.Buffer(), "UserData") != 0)
        return nullptr;
    ZozDocumentInfo* info = ZozDocumentInfo::Create(&mManager, "");
    if (!info)
        return nullptr;
    // The version is read but its value is not used; the fields below are read the same way for
    // any version.
    mIO->FieldReadI("Version", 0);
    info->SetSceneThumbnail(ReadThumbnail());
    // The object is returned even when MetaData is absent. Then it has the thumbnail result but
    // none of the texts below are set.
    if (mIO->FieldReadBegin("MetaData")) {
        if (mIO->FieldReadBlockBegin()) {
            mIO->FieldReadI("Version", 0);
            info->mTitle = mIO->FieldReadS("Title", "");
            info->mSubject = mIO->FieldReadS("Subject", "");
            info->mAuthor = mIO->FieldReadS("Author", "");
            info->mKeywords = mIO->FieldReadS("Keywords", "");
            info->mRevision = mIO->FieldReadS("Revision", "");
            info->mComment = mIO->FieldReadS("Comment", "");
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    return info;
}

ZozThumbnail* ZozReaderZoz5::ReadThumbnail()
{
    ZozIO& io = *mIO;
    return ZozReadThumbnailRecord(io, mManager, [&](ZozThumbnail* thumbnail) {
        io.FieldReadI("Version", 100);
        const int format = io.FieldReadI("Format", 0);
        const int size = io.FieldReadI("Size", 0);
        const int encoding = io.FieldReadI("ImageEncoding", 0);
        if (thumbnail) {
            // Only 1 is kept as it stands; any other stored number, such as 7, becomes format 0
            // instead of being cast to a value outside the enumeration.
            thumbnail->SetDataFormat(ZozThumbnail::EDataFormat(format == 1 ? 1 : 0));
            // A size of no known picture reads no picture.
            ZozSetThumbnailSize(*thumbnail, size);
        }
        // Image values are read only if there is an object to hold them, the encoding is 0 and the
        // size was recognised. The size test must follow ZozSetThumbnailSize, as it checks what
        // that call left set.
        const bool keep = thumbnail && encoding == 0 && thumbnail->GetSize() != ZozThumbnail::eNotSet;
        if (keep)
            ZozReadThumbnailImageValues(io, *thumbnail);
        return keep;
    });
}

bool ZozReaderZoz5::ReadObjectSceneInfo(const ObjectRecord& record)
{
    // The record's subtype serves as the type here, so no SceneInfo field is opened. A subtype
    // other than "UserData" hands null to the scene.
    record.mScene.SetDocumentInfo(ReadSceneInfo(record.mSubtype));
    return true;
}

// ---- "SceneGenericPersistence" and poses

bool ZozReaderZoz5::ReadSceneGenericPersistenceSection(ZozScene& scene)
{
    ZozReadRecordBlock(*mIO, "SceneGenericPersistence", [&] {
        if (!GetImportBool(kZoz5SCharacter, true) || !ReadCharacterPose(scene))
            ReadPose(scene);
        // Read while the section's block is still open, because SceneInfo is looked up inside it,
        // next to the poses.
        scene.SetDocumentInfo(ReadSceneInfo());
    });
    return true;
}

bool ZozReaderZoz5::ReadCharacterPose(ZozScene& scene)
{
    bool result = true;
    for (int i = 0, count = mIO->FieldGetInstanceCount("Pose"); i < count; ++i) {
        if (!mIO->FieldReadBegin("Pose"))
            break;
        const ZozString name = ZozObject::StripPrefix(mIO->FieldReadS());
        if (mIO->FieldReadBlockBegin()) {
            const ZozString type = mIO->FieldReadS("Type", "");
            if (type == "CharacterPose") {
                ZozReadRecordBlock(*mIO, "PoseScene", [&] {
                    // The pose is created in the scene first, since the nested read needs its pose
                    // scene to import into. If that read fails, the pose is destroyed by the same
                    // index, so no partly filled pose stays behind. The early return leaves only
                    // the callback; the enclosing fields are still closed.
                    const int index = scene.CreateCharacterPose(name.Buffer());
                    if (index == -1)
                        return;
                    ZozCharacterPose* pose = scene.GetCharacterPose(index);
                    if (!pose || !ReadCharacterPose(*pose))
                        scene.DestroyCharacterPose(index);
                });
            } else if (type == "BindPose" || type == "RestPose") {
                if (ZozPose* pose = ZozPose::Create(&mManager, name.Buffer())) {
                    // The type sets the flag on the pose and is also passed on, because it decides
                    // whether the Local field of the nodes is looked at.
                    const bool bind = type == "BindPose";
                    pose->SetIsBindPose(bind);
                    ReadPose(scene, pose, bind);
                    scene.AddPose(pose);
                }
                result = false;
            }
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    return result;
}

bool ZozReaderZoz5::ReadPose(ZozScene& scene)
{
    for (int i = 0, count = mIO->FieldGetInstanceCount("Pose"); i < count; ++i) {
        if (!mIO->FieldReadBegin("Pose"))
            break;
        const ZozString name = ZozObject::StripPrefix(mIO->FieldReadS());
        if (mIO->FieldReadBlockBegin()) {
            const ZozString type = mIO->FieldReadS("Type", "");
            // Character poses are passed over here, but their block and field are still closed so
            // that the loop can reach the next record.
            if (type == "BindPose" || type == "RestPose") {
                if (ZozPose* pose = ZozPose::Create(&mManager, name.Buffer())) {
                    const bool bind = type == "BindPose";
                    pose->SetIsBindPose(bind);
                    ReadPose(scene, pose, bind);
                    scene.AddPose(pose);
                }
            }
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadPose(ZozScene& /*scene*/, ZozPose* pose, bool bindPose)
{
    if (!pose)
        return true;
    // The count is only as good as the entries present: a larger one runs no further.
    const int count = std::min(mIO->FieldReadI("NbPoseNodes", 0), mIO->FieldGetInstanceCount("PoseNode"));
    for (int i = 0; i < count; ++i) {
        if (!mIO->FieldReadBegin("PoseNode"))
            break;
        if (mIO->FieldReadBlockBegin()) {
            const ZozString name = mIO->FieldReadS("Node", "");
            ZozMatrix matrix;
            const ZozMatrix identity;
            // Identity is the default for the 16 values, so a node without a Matrix field gets an
            // identity matrix.
            mIO->FieldReadDn("Matrix", static_cast<double*>(matrix), static_cast<const double*>(identity), 16);
            // For a bind pose the test stops before the field is read, so its matrices are always
            // added as not local.
            const bool local = !bindPose && mIO->FieldReadB("Local", false);
            // Names stand with their type prefix; the flat layout maps nodes by their plain names.
            ZozObject* object = mObjectMap.Find(name.Buffer());
            if (!object)
                object = mObjectMap.Find(ZozObject::StripPrefix(name.Buffer()).Buffer());
            // The class is checked before the cast, as the map can return an object that isn't a
            // node. An entry with an unknown name or another class is left out and the remaining
            // entries are still read.
            if (object && object->GetClassId().Is(ZozNode::ClassId))
                pose->Add(static_cast<ZozNode*>(object), matrix, local, true);
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadCharacterPose(ZozCharacterPose& pose)
{
    ZozScene* poseScene = pose.GetPoseScene();
    // Both early returns come before any setting is changed, so they have nothing to restore.
    if (!poseScene)
        return false;
    ZozImporter* importer = ZozImporter::Create(&mManager, "");
    if (!importer)
        return false;
    importer->SetIOSettings(mManager.GetIOSettings() ? mManager.GetIOSettings() : mIOSettings);
    constexpr int kCount = int(sizeof(kZoz5SNestedImportSettings) / sizeof(kZoz5SNestedImportSettings[0]));
    bool saved[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        // Each value is saved before it is switched off. The switches live in this reader's own
        // mIOSettings, where a value left false would outlast the nested read. A setting that
        // isn't there is saved as false.
        saved[i] = GetImportBool(kZoz5SNestedImportSettings[i], false);
        if (mIOSettings)
            mIOSettings->SetBoolProp(kZoz5SNestedImportSettings[i], false);
    }
    // The nested import reads from the same mIO, which stands inside the open PoseScene block. Its
    // result is kept until the settings are restored and the importer destroyed, so both happen on
    // failure too.
    const bool result = importer->Import(poseScene, mIO);
    for (int i = 0; i < kCount; ++i)
        if (mIOSettings)
            mIOSettings->SetBoolProp(kZoz5SNestedImportSettings[i], saved[i]);
    importer->Destroy();
    return result;
}

bool ZozReaderZoz5::ReadPoses(ZozScene& scene)
{
    // With the character option off nothing is read and the answer is true, so a caller can't take
    // the skipped poses for a failure.
    return !GetImportBool(kZoz5SCharacter, true) || ReadCharacterPose(scene);
}

bool ZozReaderZoz5::ReadOptionsInGenericSection()
{
    // Does only the scene information part of the main section scan: no counts, no takes and no
    // rewind. A missing section is not an error and leaves mSceneInfo as it was.
    if (!mIO->FieldReadBegin("SceneGenericPersistence"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        if (mSceneInfo)
            mSceneInfo->Destroy();
        mSceneInfo = ReadSceneInfo();
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

// ---- Light settings

bool ZozReaderZoz5::ReadGlobalLightSettings(ZozScene& scene)
{
    // Defaults come first because the readers below return early when their record is missing. A
    // file without FogOptions, for example, ends up with the default fog and not with what the
    // scene had before.
    scene.GetLightSettings().RestoreDefaultSettings();
    ReadAmbientColor(scene);
    ReadFogOption(scene);
    ReadShadowPlane(scene);
    return true;
}

bool ZozReaderZoz5::ReadAmbientColor(ZozScene& scene)
{
    if (!mIO->FieldReadBegin("AmbientRenderSettings"))
        return true;
    // These zeros are also the result when the record exists but has no block: the ambient colour
    // is then set to 0, 0, 0, 0. Only a missing record leaves the defaults alone.
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    if (mIO->FieldReadBlockBegin()) {
        const double zeros[4] = {0.0, 0.0, 0.0, 0.0};
        mIO->FieldReadDn("AmbientLightColor", values, zeros, 4);
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    const ZozColor ambient(values[0], values[1], values[2], values[3]);
    scene.GetLightSettings().SetAmbientColor(ambient);
    // The ambient colour is held in the light settings and the global settings alike, so both are
    // written to keep them equal.
    if (ZozGlobalSettings* settings = scene.GetGlobalSettings())
        settings->SetAmbientColor(ambient);
    return true;
}

bool ZozReaderZoz5::ReadFogOption(ZozScene& scene)
{
    if (!mIO->FieldReadBegin("FogOptions"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        ZozGlobalLightSettings& light = scene.GetLightSettings();
        ZozReadFogFields(*mIO, light);
        double rgb[3] = {0.0, 0.0, 0.0};
        const double zeros[3] = {0.0, 0.0, 0.0};
        mIO->FieldReadDn("FogColor", rgb, zeros, 3);
        // The record stores three components, and the fourth is fixed at 1.0. Stored values 0.5,
        // 0.5, 0.5 give the colour 0.5, 0.5, 0.5, 1.0.
        light.SetFogColor(ZozColor(rgb[0], rgb[1], rgb[2], 1.0));
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadShadowPlane(ZozScene& scene)
{
    ZozGlobalLightSettings& light = scene.GetLightSettings();
    // Planes are cleared before the record is looked for, so a file without ShadowPlanes leaves
    // the scene with none.
    light.RemoveAllShadowPlanes();
    if (!mIO->FieldReadBegin("ShadowPlanes"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        // No more planes than the block holds, whatever the count says.
        const int declared = mIO->FieldReadI("Count", 0);
        const int count = std::min(declared, mIO->FieldGetInstanceCount("Plane"));
        // With a declared count of 0 or less the two shadow fields below are not read either, and
        // the light settings keep their values. With a positive count they are read even if no
        // Plane record is present.
        if (declared > 0) {
            for (int i = 0; i < count; ++i) {
                if (!mIO->FieldReadBegin("Plane"))
                    break;
                ZozGlobalLightSettings::ShadowPlane plane;
                double values[6];
                // The values have no names, so the order of the reads matters: three for the
                // origin, three for the normal, then the enable flag. The values 0, 10, 0, 0, 1,
                // 0, 1 give an enabled plane at height 10 with its normal along Y.
                mIO->FieldReadDn(values, 6);
                plane.mOrigin = ZozVector4(values[0], values[1], values[2], 0.0);
                plane.mNormal = ZozVector4(values[3], values[4], values[5], 0.0);
                plane.mEnable = mIO->FieldReadI() != 0;
                light.AddShadowPlane(plane);
                mIO->FieldReadEnd();
            }
            light.SetShadowEnable(mIO->FieldReadB("UseShadow", false));
            light.SetShadowIntensity(mIO->FieldReadD("ShadowIntensity", 0.0));
        }
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

// ---- Camera and time settings

ZozString ZozReaderZoz5::ConvertCameraName(const ZozString& name)
{
    static const char* const kNames[] = {"Producer Perspective", "Producer Top",  "Producer Front", "Producer Back",
                                         "Producer Right",       "Producer Left", "Camera Switcher"};
    const char* text = name.Buffer();
    // The prefix is 7 characters long and is dropped only for the names in the table.
    // "Model::Producer Top" becomes "Producer Top", while "Model::Cam1" comes back whole, prefix
    // included.
    if (std::strncmp(text, "Model::", 7) != 0)
        return name;
    for (const char* known : kNames)
        if (std::strcmp(text + 7, known) == 0)
            return ZozString(known);
    return name;
}

bool ZozReaderZoz5::ReadGlobalCameraSettings(ZozScene& scene)
{
    if (!mIO->FieldReadBegin("RendererSetting"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        ZozGlobalSettings* settings = scene.GetGlobalSettings();
        ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
        // The present camera is the default for the read, so a missing DefaultCamera field doesn't
        // blank it. The global settings are asked first and the camera settings only when there
        // are none.
        const ZozString current = settings ? settings->GetDefaultCamera() : ZozString(cameras.GetDefaultCamera());
        const ZozString camera =
            ConvertCameraName(ZozObject::StripPrefix(mIO->FieldReadS("DefaultCamera", current.Buffer())));
        if (settings)
            settings->SetDefaultCamera(camera.Buffer());
        // The name goes to both objects that hold a default camera, so they agree after the read.
        cameras.SetDefaultCamera(camera.Buffer());
        cameras.SetDefaultViewingMode(ZozGlobalCameraSettings::EViewingMode(
            mIO->FieldReadI("DefaultViewingMode", int(cameras.GetDefaultViewingMode()))));
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadGlobalTimeSettings(ZozScene& scene)
{
    if (!mIO->FieldReadBegin("Settings"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        // A scene without global settings skips the fields, but the block and the field are still
        // closed below.
        if (ZozGlobalSettings* settings = scene.GetGlobalSettings())
            Zoz5SReadTimeSettings(*mIO, *settings);
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadGlobalCameraAndTimeSettings(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    // Must come before the reads: the defaults it sets are what a missing DefaultCamera or
    // DefaultViewingMode falls back to, and the producer cameras are fetched from these settings
    // further down.
    cameras.RestoreDefaultSettings();
    if (mIO->FieldReadBegin("RendererSetting")) {
        if (mIO->FieldReadBlockBegin()) {
            const ZozString current(cameras.GetDefaultCamera());
            const ZozString camera =
                ConvertCameraName(ZozObject::StripPrefix(mIO->FieldReadS("DefaultCamera", current.Buffer())));
            cameras.SetDefaultCamera(camera.Buffer());
            cameras.SetDefaultViewingMode(ZozGlobalCameraSettings::EViewingMode(
                mIO->FieldReadI("DefaultViewingMode", int(cameras.GetDefaultViewingMode()))));
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    // The RendererSetting field is closed by now, so returning here leaves nothing open. The two
    // records are independent and either may be absent.
    if (!mIO->FieldReadBegin("Settings"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        const struct
        {
            const char* mName;
            ZozCamera* mCamera;
        } producers[] = {
            {"Producer Perspective", cameras.GetCameraProducerPerspective()},
            {"Producer Top", cameras.GetCameraProducerTop()},
            {"Producer Bottom", cameras.GetCameraProducerBottom()},
            {"Producer Front", cameras.GetCameraProducerFront()},
            {"Producer Back", cameras.GetCameraProducerBack()},
            {"Producer Right", cameras.GetCameraProducerRight()},
            {"Producer Left", cameras.GetCameraProducerLeft()},
        };
        for (int i = 0, count = mIO->FieldGetInstanceCount("Camera"); i < count; ++i) {
            if (!mIO->FieldReadBegin("Camera"))
                break;
            const ZozString name = ConvertCameraName(ZozObject::StripPrefix(mIO->FieldReadS()));
            if (mIO->FieldReadBlockBegin()) {
                // A record is read into the producer camera that already exists under its name; no
                // camera is created. Names that match none are skipped, as are producers whose
                // pointer is null.
                for (const auto& producer : producers)
                    if (producer.mCamera && name == producer.mName)
                        ReadCamera(*producer.mCamera);
                mIO->FieldReadBlockEnd();
            }
            mIO->FieldReadEnd();
        }
        // The time fields sit in the same Settings block as the cameras, so they are read before
        // it is closed.
        if (ZozGlobalSettings* settings = scene.GetGlobalSettings())
            Zoz5SReadTimeSettings(*mIO, *settings);
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

} // namespace zudavi
