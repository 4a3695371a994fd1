// The "Summary" extension section, the scene information and thumbnail records, the generic persistence section
// with the poses and character poses, and the scene-wide light, camera and time settings.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozscenesettingswriter.h"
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

// These two options are read or set in more than one step of this writer, so their paths are kept
// in one place.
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

} // namespace

// ---- "Summary"

bool ZozWriterZoz5::WriteExtensionSection(ZozScene& scene, int mediaCount)
{
    // When the section cannot be created nothing has been opened, so the method leaves without
    // closing anything.
    if (!mIO->ProjectCreateExtensionSection(false))
        return false;
    ZozSummaryValues values;
    // The scene decides whether this is a template. With settings present the answer is stored
    // there and read back, so the option and the summary agree; without settings the scene's
    // answer is used as it is.
    values.mTemplate = ZozSceneHasExportTemplateNode(scene);
    if (mIOSettings) {
        mIOSettings->SetBoolProp(kZoz5WTemplate, values.mTemplate);
        values.mTemplate = mIOSettings->GetBoolProp(kZoz5WTemplate, values.mTemplate);
    }
    ZozString password = GetExportString("Export|AdvOptGrp|Zoz|Password");
    // Protection needs both the option and a password: an enabled option with an empty password is
    // recorded as false.
    values.mPasswordProtection = GetExportBool("Export|AdvOptGrp|Zoz|Password_Enable", true) && !password.IsEmpty();
    // The text is wiped as soon as it has been tested. The emptiness test must therefore stay
    // above this line, and only the yes or no travels on in the values.
    ZozClearText(password);
    // This generation counts constraints by the characters that drive them.
    values.mConstraintCount = scene.GetCharacterCount();
    values.mMediaCount = mediaCount;
    // The shared writer lays out the record and calls back for the scene information and the
    // thumbnail, so those parts use this class's own methods and match the records it writes
    // elsewhere.
    ZozWriteSummaryRecord(
        *mIO, scene, values, [this](ZozDocumentInfo* info) { WriteSceneInfo(info); },
        [this](ZozThumbnail* thumbnail) { WriteThumbnail(thumbnail); });
    mIO->ProjectCloseSection();
    return true;
}

// ---- Scene information and thumbnail

void ZozWriterZoz5::WriteSceneInfo(ZozDocumentInfo* info)
{
    // A scene without document information is legal and yields no record, so callers can pass the
    // pointer unchecked.
    if (!info)
        return;
    // This call opens both a field and its block; the two end calls at the bottom belong to it.
    ZozBeginSceneInfoRecord(*mIO, false);
    // The thumbnail is nested inside the still open scene information record, ahead of the
    // metadata.
    if (ZozThumbnail* thumbnail = info->GetSceneThumbnail())
        WriteThumbnail(thumbnail);
    ZozWriteSceneInfoMetaData(*mIO, *info);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

// Also used for each take, so it must work inside whatever block is open at the time.
bool ZozWriterZoz5::WriteThumbnail(ZozThumbnail* thumbnail)
{
    // A missing thumbnail or one with no size set is not an error: nothing is written and the
    // result is true.
    if (!thumbnail || thumbnail->GetSize() == ZozThumbnail::eNotSet)
        return true;
    ZozBeginThumbnailRecord(*mIO, *thumbnail);
    // Files of this generation hold no array records: one integer value per byte.
    ZozWriteThumbnailImageValues(*mIO, *thumbnail);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

// ---- "SceneGenericPersistence" and poses

void ZozWriterZoz5::WriteSceneGenericPersistenceSection(ZozScene& scene)
{
    // The option counts as on when it is not set.
    const bool characters = GetExportBool(kZoz5WCharacter, true);
    ZozDocumentInfo* info = scene.GetDocumentInfo();
    // The section is left out when it would be empty. With two character poses, the option off, no
    // other poses and no document information, nothing is written; any document information alone
    // is enough to open it.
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

// Wraps each character pose in a "Pose" record with a "PoseScene" block and lets the overload for
// a single pose fill that block. The result says whether the scene lists any character poses, not
// how their nested exports went.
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

// Exports the pose's own scene through a temporary exporter into the stream this writer is using,
// so the output lands inside the "PoseScene" block the caller has opened. Both early returns come
// before any setting is touched and have nothing to restore.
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
    // An option that was not set is remembered as false, and so is put back as false.
    bool saved[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        // Each value must be saved before it is cleared, since both steps work on the same
        // settings.
        saved[i] = GetExportBool(kZoz5WNestedExportSettings[i], false);
        if (mIOSettings)
            mIOSettings->SetBoolProp(kZoz5WNestedExportSettings[i], false);
    }
    const bool result = exporter->Export(poseScene, mIO);
    // The temporary exporter is destroyed before the options come back, and the restoring loop
    // runs whether the export succeeded or failed.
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

// Writes the number of entries, then one "PoseNode" record for each, inside the block the caller
// has opened.
void ZozWriterZoz5::WritePose(ZozPose& pose)
{
    const int count = pose.GetCount();
    mIO->FieldWriteI("NbPoseNodes", count);
    for (int i = 0; i < count; ++i) {
        ZozNode* node = pose.GetNode(i);
        mIO->FieldWriteBegin("PoseNode");
        mIO->FieldWriteBlockBegin();
        // An entry whose node is gone is still written, with an empty name, so the number of
        // records always equals "NbPoseNodes".
        mIO->FieldWriteS("Node", node ? node->GetNameWithNameSpacePrefix() : ZozString());
        // The matrix is written as its 16 doubles in the order they have in memory.
        mIO->FieldWriteDn("Matrix", static_cast<const double*>(pose.GetMatrix(i)), 16);
        // Only a rest pose says for each node whether its matrix is local; a bind pose has no such
        // field.
        if (!pose.IsBindPose())
            mIO->FieldWriteB("Local", pose.IsLocalMatrix(i));
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
}

// ---- Light settings

void ZozWriterZoz5::WriteGlobalLightSettings(ZozScene& scene)
{
    // This method and the four after it add no layout of their own. They hand the stream and the
    // scene to shared functions, so a change of format belongs there.
    ZozWriteGlobalLightSettings(*mIO, scene);
}

void ZozWriterZoz5::WriteAmbientColor(ZozScene& scene)
{
    ZozWriteAmbientColor(*mIO, scene);
}

void ZozWriterZoz5::WriteFogOption(ZozScene& scene)
{
    ZozWriteFogOption(*mIO, scene);
}

void ZozWriterZoz5::WriteShadowPlane(ZozScene& scene)
{
    ZozWriteShadowPlane(*mIO, scene);
}

void ZozWriterZoz5::WriteShadowPlaneSection(ZozScene& scene)
{
    ZozWriteShadowPlaneSection(*mIO, scene);
}

// ---- Camera and time settings

void ZozWriterZoz5::WriteGlobalCameraAndTimeSettings(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    ZozGlobalSettings* settings = scene.GetGlobalSettings();
    mIO->FieldWriteBegin("RendererSetting");
    mIO->FieldWriteBlockBegin();
    // The global settings have the first say on the default camera; the camera settings are asked
    // only when the scene has no global settings.
    mIO->FieldWriteS("DefaultCamera", settings ? settings->GetDefaultCamera() : ZozString(cameras.GetDefaultCamera()));
    mIO->FieldWriteI("DefaultViewingMode", int(cameras.GetDefaultViewingMode()));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();

    mIO->FieldWriteBegin("Settings");
    mIO->FieldWriteBlockBegin();
    // Pairs each producer camera with the name it has in the file. The records follow this order,
    // and a camera the scene lacks is skipped.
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
            // These changes must precede the shading and property writes below, or the records
            // would show the node's earlier state.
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
        // A producer camera without a node gets no node fields but still has a complete camera
        // record.
        if (node) {
            WriteNodeShading(*node);
            WriteNodeCullingType(*node);
            WriteNodeLimits(*node);
            if (!mIO->IsBeforeVersion6()) {
                // The properties are brought in line with the pivots and limits first, because
                // WriteProperties writes what the properties hold at that moment.
                node->UpdatePropertiesFromPivotsAndLimits();
                WriteProperties(node);
            }
            WriteNodeAnimatedProperties(*node);
        }
        // True leaves out the text field "Type: Camera"; the record already bears the name
        // "Camera".
        WriteCamera(*producer.mCamera, true);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    if (settings) {
        // The time mode is converted to the older numbering before it is written, so its number
        // can differ from the one in the scene.
        mIO->FieldWriteI("TimeMode", int(ZozGetOldTimeModeCorrespondance(settings->GetTimeMode())));
        ZozWriteTimeMarkerSettings(*mIO, *settings);
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

} // namespace zudavi
