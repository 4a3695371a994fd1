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
#include "zudavi/fileio/zozscenesettingswriter.h"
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

// ---- "Version5"

void ZozWriterZoz6::WriteGlobalLightSettings(ZozScene& scene)
{
    // This method and the next four pass the current mStream to shared writers, so their output
    // goes wherever mStream points at the time of the call.
    ZozWriteGlobalLightSettings(*mStream, scene);
}

void ZozWriterZoz6::WriteAmbientColor(ZozScene& scene)
{
    ZozWriteAmbientColor(*mStream, scene);
}

void ZozWriterZoz6::WriteFogOption(ZozScene& scene)
{
    ZozWriteFogOption(*mStream, scene);
}

void ZozWriterZoz6::WriteShadowPlane(ZozScene& scene)
{
    ZozWriteShadowPlane(*mStream, scene);
}

void ZozWriterZoz6::WriteShadowPlaneSection(ZozScene& scene)
{
    ZozWriteShadowPlaneSection(*mStream, scene);
}

void ZozWriterZoz6::WriteGlobalTimeSettings(ZozScene& scene)
{
    // Without global settings the "Settings" record is still written, with an empty block.
    const ZozGlobalSettings* settings = scene.GetGlobalSettings();
    mStream->FieldWriteBegin("Settings");
    mStream->FieldWriteBlockBegin();
    if (settings) {
        ZozWriteTimeMarkerSettings(*mStream, *settings);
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
    // Only the default camera's name and the viewing mode, as a number, are stored here.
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
    // Progress is reported for this object before its properties are written.
    ProgressUpdate(settings);
    WriteObjectProperties(&settings);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

// A null info writes nothing at all, not even an empty record.
void ZozWriterZoz6::WriteSceneInfo(ZozDocumentInfo* info)
{
    if (!info)
        return;
    // Opens the record together with its block; the two closing calls at the end of this method
    // belong to it.
    ZozBeginSceneInfoRecord(*mStream, true);
    // The thumbnail is written inside the still open scene info block, ahead of the metadata.
    if (ZozThumbnail* thumbnail = info->GetSceneThumbnail())
        WriteThumbnail(thumbnail);
    ZozWriteSceneInfoMetaData(*mStream, *info);
    ProgressUpdate(*info);
    WriteObjectProperties(info);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
}

// A missing thumbnail or one without a set size counts as success and leaves no trace in the file.
bool ZozWriterZoz6::WriteThumbnail(ZozThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == ZozThumbnail::eNotSet)
        return true;
    // As with the scene info, the record and block opened here are closed at the end of this
    // method.
    ZozBeginThumbnailRecord(*mStream, *thumbnail);
    ZozWriteThumbnailImageValues(*mStream, *thumbnail);
    ProgressUpdate(*thumbnail);
    WriteObjectProperties(thumbnail);
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return true;
}

// Each stack's record is followed directly by those of its layers. Layers are reached only through
// their stack, so one that belongs to no stack gets no record here.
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
    // The section goes to the record stream, which need not be the one mStream points to. If there
    // is none or the section cannot be created, the method fails before anything has been
    // switched.
    ZozIO* own = GetRecordStream();
    if (!own || !own->ProjectCreateExtensionSection(false))
        return false;
    // WriteSceneInfo and WriteThumbnail, called back below, write to mStream, so it is redirected
    // for the length of the section. An early return added between here and the restore would
    // leave the writer on the wrong stream.
    ZozIO* saved = mStream;
    mStream = own;
    ZozSummaryValues values;
    values.mTemplate = ZozSceneHasExportTemplateNode(scene);
    // The result is also stored in the settings, so that they agree with the summary.
    if (mIOSettings)
        mIOSettings->SetBoolProp("Export|AdvOptGrp|Zoz|Template", values.mTemplate);
    const ZozString password =
        mIOSettings ? mIOSettings->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString()) : ZozString();
    // The enable setting defaults to true, so it is not enough alone: the flag also needs a
    // password that is not empty.
    values.mPasswordProtection = Setting("Export|AdvOptGrp|Zoz|Password_Enable", true) && !password.IsEmpty();
    values.mConstraintCount = scene.mRootProperty.GetSrcObjectCount<ZozConstraint>();
    values.mMediaCount = mediaCount;
    ZozWriteSummaryRecord(
        *mStream, scene, values, [this](ZozDocumentInfo* info) { WriteSceneInfo(info); },
        [this](ZozThumbnail* thumbnail) { WriteThumbnail(thumbnail); });
    mStream->ProjectCloseSection();
    mStream = saved;
    return true;
}

// ---- "TimeWarps"

bool ZozWriterZoz6::WriteTimeWarps(ZozDocument* document, ZozAnimStack* stack)
{
    // Cleared before any early return, so that a take without time warps does not go on using the
    // set of the previous one.
    ZozAnimUtilities::SetTimeWarpSet(nullptr);
    // Time warps are kept by the scene, so any other kind of document is refused.
    if (!document || !stack || !document->GetRuntimeClassId().Is(ZozScene::ClassId))
        return false;
    ZozMultiMap* set = static_cast<ZozScene*>(document)->GetTakeTimeWarpSet(stack->GetName());
    // A take without warps is a success; no record is written and the active set stays cleared.
    if (!set || set->GetCount() == 0)
        return true;
    mStream->FieldWriteBegin("TimeWarps");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteI("Version", 100);
    for (int i = 0; i < set->GetCount(); ++i) {
        uint64_t key = 0;
        // The map holds curve pointers as integers; the call also fills in the key under which the
        // curve is stored.
        auto* curve = reinterpret_cast<ZozAnimCurve*>(uintptr_t(set->GetFromIndex(i, &key)));
        // The node name follows the position in the set, not the key: the first entry is
        // "TimeWarp0" whatever its key.
        ZozString name("TimeWarp");
        name += i;
        // A key an earlier take or write numbered keeps its node; the map owns every node it holds.
        int known = -1;
        // known stays negative when the key is not in mTimeWarps, and only then is a node created.
        void* handle = reinterpret_cast<void*>(uintptr_t(mTimeWarps.Get(key, &known)));
        if (known < 0) {
            handle = ZozAnimUtilities::CreateTimeWarpNode(curve, name.Buffer()).GetHandle();
            // An entry whose node cannot be created is skipped without being added to the map, and
            // the others are still written.
            if (!handle)
                continue;
            mTimeWarps.Add(key, uint64_t(reinterpret_cast<uintptr_t>(handle)));
        }
        ZozAnimUtilities::CurveNodeIntfce node(handle);
        mStream->FieldWriteBegin("TW");
        // The record is identified by its key, not by its position, since the key is what
        // mTimeWarps is searched by.
        mStream->FieldWriteI(int(key));
        mStream->FieldWriteBlockBegin();
        ZozAnimUtilities::StoreCurveNode(node, mStream);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    // Made active only once this take's nodes are in it. It is the writer's own map of nodes, not
    // the scene's set of curves, and it stays active after the return until the next call clears
    // it.
    ZozAnimUtilities::SetTimeWarpSet(&mTimeWarps);
    return true;
}

} // namespace zudavi
