#pragma once
// Scene-wide records that the ZOZ 5 and ZOZ 6 writers write alike: the light settings, the time fields of
// "Settings", the frame of "SceneInfo" and "Thumbnail", and the "Summary" of the extension section. What each
// writer adds inside them (object properties, progress steps, its own thumbnail) it passes in or writes between
// the calls.

#include <functional>

namespace zudavi {

class ZozDocumentInfo;
class ZozGlobalSettings;
class ZozIO;
class ZozScene;
class ZozThumbnail;

// "AmbientRenderSettings", "FogOptions", then "ShadowPlanes" when the scene has at least one plane.
void ZozWriteGlobalLightSettings(ZozIO& io, ZozScene& scene);
// Its steps: "AmbientRenderSettings"; "FogOptions"; the "ShadowPlanes" field and block, only with at least one
// plane; and that block's contents.
void ZozWriteAmbientColor(ZozIO& io, ZozScene& scene);
void ZozWriteFogOption(ZozIO& io, ZozScene& scene);
void ZozWriteShadowPlane(ZozIO& io, ZozScene& scene);
void ZozWriteShadowPlaneSection(ZozIO& io, ZozScene& scene);

// "FrameRate", "TimeFormat", "SnapOnFrames", "ReferenceTimeIndex" and one "TimeMarker" per marker.
void ZozWriteTimeMarkerSettings(ZozIO& io, const ZozGlobalSettings& settings);

// Opens "SceneInfo" up to its "Version"; with userDataType the type word follows the name. The caller writes
// the thumbnail, then ZozWriteSceneInfoMetaData, then whatever else and closes the record.
void ZozBeginSceneInfoRecord(ZozIO& io, bool userDataType);
void ZozWriteSceneInfoMetaData(ZozIO& io, const ZozDocumentInfo& info);

// Opens "Thumbnail" up to "ImageEncoding"; the caller writes the image and closes the record.
void ZozBeginThumbnailRecord(ZozIO& io, const ZozThumbnail& thumbnail);
// "ImageData" as one integer value per byte: files without array records.
void ZozWriteThumbnailImageValues(ZozIO& io, const ZozThumbnail& thumbnail);

// Whether a node of the scene carries the export-template name.
bool ZozSceneHasExportTemplateNode(const ZozScene& scene);

// The values of "Summary" that its writers find each in their own way.
struct ZozSummaryValues
{
    bool mTemplate = false;
    bool mPasswordProtection = false;
    int mConstraintCount = 0;
    int mMediaCount = 0;
};

// The "Summary" record: its flags, "ContentCount", the scene information and one "Take" per selected take but
// "Default", each with the scene's thumbnail. The section around it stays with the caller.
void ZozWriteSummaryRecord(ZozIO& io, ZozScene& scene, const ZozSummaryValues& values,
                           const std::function<void(ZozDocumentInfo*)>& writeSceneInfo,
                           const std::function<void(ZozThumbnail*)>& writeThumbnail);

} // namespace zudavi
