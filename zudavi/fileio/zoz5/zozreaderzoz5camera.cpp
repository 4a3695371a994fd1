// Camera attribute fields, producer camera names, background textures and the camera switcher with its camera
// numbers.

#include <cstring>
#include <unordered_set>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozcameraswitchertable.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// The position of each word is the number ReadCamera casts to ZozCamera::EFormat, so the order
// must stay in step with that enumeration: "HD" is entry 5 and gives format 5. Inserting a word in
// the middle would shift every format after it.
const char* const kZoz5CameraFormats[] = {"Custom",  "D1 NTSC", "NTSC",    "PAL",     "D1 PAL",     "HD",
                                          "640x480", "320x200", "320x240", "128x128", "Full Screen"};
// This table is tied to ZozCamera::EApertureFormat in the same way, by position: "Super 16mm"
// gives 2 and "Imax" gives 11.
const char* const kZoz5ApertureFormats[] = {"Custom",
                                            "16mm Theatrical",
                                            "Super 16mm",
                                            "35mm Academy",
                                            "35mm TV Projection",
                                            "35mm Full Aperture",
                                            "35mm 1.85 Projection",
                                            "35mm Anamorphic",
                                            "70mm Projection",
                                            "VistaVision",
                                            "Dynavision",
                                            "Imax"};

// The index of the word in the table, exact case; 0 (custom) for any other word.
template <size_t N> int Zoz5CameraWord(const char* const (&words)[N], const char* word)
{
    // The search starts at 1 because entry 0 needs no test: "Custom" and an unknown word both end
    // in the 0 returned below.
    for (size_t i = 1; i < N; ++i)
        if (std::strcmp(words[i], word) == 0)
            return int(i);
    return 0;
}

// Sets the property only when the field is present and says whether it was, so an absent field
// leaves the value the camera already had. The overload below builds its fallback on this result.
bool Zoz5CameraVector(ZozIO& io, const char* name, ZozPropertyT<ZozDouble3>& property)
{
    if (!io.FieldReadBegin(name))
        return false;
    double value[3];
    io.FieldRead3D(value);
    io.FieldReadEnd();
    // The property is set after the field is closed, from the local copy of the three components.
    property.Set(ZozDouble3(value[0], value[1], value[2]));
    return true;
}

// Always sets the property: from the field when there is one, otherwise to the fallback. Use it
// where an old value must not survive an absent field.
void Zoz5CameraVector(ZozIO& io, const char* name, ZozPropertyT<ZozDouble3>& property, ZozDouble3 fallback)
{
    if (!Zoz5CameraVector(io, name, property))
        property.Set(fallback);
}

// For fields without a default: when the field is absent, the property keeps whatever it held,
// including what an earlier setter in ReadCamera may have given it.
void Zoz5CameraOptional(ZozIO& io, const char* name, ZozPropertyT<double>& property)
{
    if (io.FieldReadBegin(name)) {
        property.Set(io.FieldReadD());
        io.FieldReadEnd();
    }
}

} // namespace

// Reads one camera's fields from the open record. Files before version 6 carry the full set here,
// while for later ones only the few fields outside the legacy tests are read. The reads should
// stay in this order, since a field name can occur twice in a record and the position decides
// which one is found. Backgrounds given by file name are only noted here and connected later by
// ResolveCameraBackgrounds.
bool ZozReaderZoz5::ReadCamera(ZozCamera& camera)
{
    ZozIO& io = *mIO;
    // The record's own version, separate from the file version tested below. It picks the field
    // variants further down, and an absent field counts as 0, the oldest form.
    const int version = io.FieldReadI("Version", 0);
    // These three have no default: a missing vector leaves the camera's current one.
    Zoz5CameraVector(io, "Position", camera.Position);
    Zoz5CameraVector(io, "Up", camera.UpVector);
    Zoz5CameraVector(io, "LookAt", camera.InterestPosition);
    const bool legacy = io.IsBeforeVersion6();
    if (legacy) {
        camera.Roll.Set(io.FieldReadD("Roll", 0.0));
        // A camera node's first "Type" is its attribute word, read with the node; this reaches the next one.
        camera.ProjectionType.Set(ZozCamera::EProjectionType(io.FieldReadI("Type", 0)));

        const int aspect = io.FieldReadI("AspectType", 0);
        double width = 0.0;
        double height = 0.0;
        // Records above version 116 store the size as doubles, older ones as integers, so the
        // reader called has to match: 116 reads integers and 117 reads doubles.
        if (version > 116) {
            width = io.FieldReadD("AspectW", 0.0);
            height = io.FieldReadD("AspectH", 0.0);
        } else {
            width = io.FieldReadI("AspectW", 0);
            height = io.FieldReadI("AspectH", 0);
        }
        camera.SetAspect(ZozCamera::EAspectRatioMode(aspect), width, height);
        camera.SetPixelRatio(io.FieldReadD("PixelRatio", 1.0));
        // An absent or unknown format name becomes entry 0, "Custom".
        camera.SetFormat(ZozCamera::EFormat(Zoz5CameraWord(kZoz5CameraFormats, io.FieldReadS("FormatName", ""))));
        camera.LockMode.Set(io.FieldReadB("CameraLock", false));

        camera.SetApertureMode(ZozCamera::EApertureMode(io.FieldReadI("ApertureMode", 0)));
        if (io.FieldReadBegin("CameraAperture")) {
            // The record holds width and then height without names, so the two reads must keep
            // this order and both come before the record is closed.
            const double apertureWidth = io.FieldReadD();
            const double apertureHeight = io.FieldReadD();
            io.FieldReadEnd();
            camera.SetApertureWidth(apertureWidth);
            camera.SetApertureHeight(apertureHeight);
        }
        camera.SetSqueezeRatio(io.FieldReadD("SqueezeRatio", 0.0));
        const ZozString aperture = ZozObject::StripPrefix(io.FieldReadS("ApertureFormat", ""));
        // An empty name and an unknown one differ here: no name gives the 35mm TV projection
        // format, while a name missing from the table gives 0, custom.
        camera.SetApertureFormat(
            aperture.IsEmpty() ? ZozCamera::e35mmTVProjection
                               : ZozCamera::EApertureFormat(Zoz5CameraWord(kZoz5ApertureFormats, aperture.Buffer())));
        camera.SetNearPlane(io.FieldReadD("NearPlane", 10.0));
        camera.SetFarPlane(io.FieldReadD("FarPlane", 4000.0));
        // The lens is stored as a field of view under "Aperture" up to version 209 and as a focal
        // length from 210 on. Only the property that matches the record is set.
        if (version < 210)
            camera.FieldOfView.Set(io.FieldReadD("Aperture", 0.0));
        else
            camera.FocalLength.Set(io.FieldReadD("FocalLength", 35.0));
        // These come after the lens value above, so angles written explicitly in the file are the
        // last to be set. Absent ones change nothing.
        Zoz5CameraOptional(io, "FieldOfViewXProperty", camera.FieldOfViewX);
        Zoz5CameraOptional(io, "FieldOfViewYProperty", camera.FieldOfViewY);
        Zoz5CameraOptional(io, "OpticalCenterXProperty", camera.OpticalCenterX);
        Zoz5CameraOptional(io, "OpticalCenterYProperty", camera.OpticalCenterY);
        Zoz5CameraOptional(io, "TurnTable", camera.TurnTable);

        // Before version 200 the background is a file name, under either of two field names; if
        // both are present, "VideoClipTexture" is read second and wins. From 200 on it is a media
        // name, which is stored on the camera and not queued.
        if (version < 200) {
            for (const char* field : {"BackgroundTexture", "VideoClipTexture"})
                if (io.FieldReadBegin(field)) {
                    camera.SetBackgroundFileName(io.FieldReadS());
                    io.FieldReadEnd();
                }
            const char* file = camera.GetBackgroundFileName();
            // The camera is queued under its file name because the texture is matched only later,
            // in ResolveCameraBackgrounds. The list keeps a bare pointer, which that method checks
            // before use.
            if (file && *file)
                mBackgroundList.Add(file, &camera);
        } else {
            camera.SetBackgroundMediaName(io.FieldReadS("Media", ""));
        }

        camera.ViewFrustumBackPlaneMode.Set(
            ZozCamera::EFrontBackPlaneDisplayMode(io.FieldReadI("ViewFrustumPlane", 2)));
        camera.ShowFrontplate.Set(io.FieldReadB("ForegroundTransparent", true));
        camera.BackgroundAlphaTreshold.Set(io.FieldReadD("BackgroundTreshold", 0.5));
        // The display mode packs four switches into one number. The default 6 is 2 + 4, so
        // centring and keeping the ratio are on while fitting and cropping are off; a 9 (1 + 8)
        // would turn on fitting and cropping instead.
        const int display = io.FieldReadI("DisplayMode", 6);
        camera.BackPlateFitImage.Set((display & 1) != 0);
        camera.BackPlateCenter.Set((display & 2) != 0);
        camera.BackPlateKeepRatio.Set((display & 4) != 0);
        camera.BackPlateCrop.Set((display & 8) != 0);
        camera.BackPlaneDistance.Set(io.FieldReadD("ViewFrustumPlaneDistance", 100.0));
        camera.BackPlaneDistanceMode.Set(
            ZozCamera::EFrontBackPlaneDistanceMode(io.FieldReadI("ViewFrustumPlaneDistanceMode", 0)));

        camera.ViewCameraToLookAt.Set(io.FieldReadB("ViewLookAt", true));
        camera.ViewFrustumNearFarPlane.Set(io.FieldReadB("ViewFrustum", false));
        camera.ShowGrid.Set(io.FieldReadB("ShowGrid", true));
        camera.ShowAzimut.Set(io.FieldReadB("ShowAzimut", true));
        camera.ShowName.Set(io.FieldReadB("ShowName", true));
        camera.ShowTimeCode.Set(io.FieldReadB("ShowTimeCode", false));
        camera.DisplaySafeArea.Set(io.FieldReadB("DisplaySafeArea", false));
        camera.SafeAreaDisplayStyle.Set(ZozCamera::ESafeAreaStyle(io.FieldReadI("SafeAreaStyle", 1)));
        camera.DisplaySafeAreaOnRender.Set(io.FieldReadB("DisplaySafeAreaOnRender", false));
    }
    // From here on, fields outside a legacy test are read for every file version.
    camera.ShowInfoOnMoving.Set(io.FieldReadB("ShowInfoOnMoving", true));
    camera.ShowAudio.Set(io.FieldReadB("ShowAudio", false));
    if (legacy)
        Zoz5CameraVector(io, "BackGroundColor", camera.BackgroundColor, ZozDouble3(0.0, 0.0, 0.0));
    Zoz5CameraVector(io, "AudioColor", camera.AudioColor, ZozDouble3(0.0, 1.0, 0.0));
    camera.OrthoZoom.Set(io.FieldReadD("CameraOrthoZoom", 1.0));
    // Later files are finished at this point; the frame colour and lens settings below are read
    // only from files before version 6.
    if (!legacy)
        return true;
    camera.UseFrameColor.Set(io.FieldReadB("UseFrameColor", false));
    Zoz5CameraVector(io, "FrameColor", camera.FrameColor, ZozDouble3(0.3, 0.3, 0.3));
    if (io.FieldReadBegin("CameraAndLens")) {
        // The block is optional inside the field. The block's end is called only if the block was
        // opened, but the field's end is called either way, so that the reads after it start at
        // the right level.
        if (io.FieldReadBlockBegin()) {
            // The values in this record and the two after it are positional: each read takes the
            // next one, so the types and their order must match the record.
            if (io.FieldReadBegin("DepthOfField")) {
                camera.UseDepthOfField.Set(io.FieldReadB());
                camera.FocusSource.Set(ZozCamera::EFocusDistanceSource(io.FieldReadI()));
                camera.FocusAngle.Set(io.FieldReadD());
                camera.FocusDistance.Set(io.FieldReadD());
                io.FieldReadEnd();
            }
            if (io.FieldReadBegin("Antialiasing")) {
                camera.UseAntialiasing.Set(io.FieldReadB());
                camera.AntialiasingMethod.Set(ZozCamera::EAntialiasingMethod(io.FieldReadI()));
                camera.AntialiasingIntensity.Set(io.FieldReadD());
                io.FieldReadEnd();
            }
            if (io.FieldReadBegin("OverSampling")) {
                camera.FrameSamplingCount.Set(io.FieldReadI());
                camera.FrameSamplingType.Set(ZozCamera::ESamplingType(io.FieldReadI()));
                camera.UseAccumulationBuffer.Set(io.FieldReadB());
                io.FieldReadEnd();
            }
            // The file keeps the opposite sense: 0 turns the real-time effects on.
            camera.UseRealTimeDOFAndAA.Set(io.FieldReadI("UseOverSamplingTime", 1) == 0);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return true;
}

// Connects the textures of the cameras that ReadCamera queued by file name. It has to run once the
// scene holds its textures and cameras, because it searches both there, matching a texture's
// object name to the queued name in exact case.
void ZozReaderZoz5::ResolveCameraBackgrounds(ZozScene& scene)
{
    if (mBackgroundList.GetCount() == 0)
        return;
    // A camera listed while its record was read may have gone since (a producer camera's node is dropped).
    std::unordered_set<ZozCamera*> cameras;
    // The set holds the cameras the scene has now, so a queued pointer can be tested by its
    // address alone.
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozCamera>(); i < count; ++i)
        cameras.insert(scene.mRootProperty.GetSrcObject<ZozCamera>(i));
    for (int i = 0; i < mBackgroundList.GetCount(); ++i) {
        const auto& entry = mBackgroundList.At(i);
        ZozCamera* camera = entry.mValue;
        // This test must come before anything is read through the pointer, as the camera behind it
        // may already be destroyed.
        if (!camera || cameras.count(camera) == 0)
            continue;
        ZozProperty& background = camera->BackPlateTexture;
        for (int t = 0, textures = scene.GetTextureCount(); t < textures; ++t) {
            ZozTexture* texture = scene.GetTexture(t);
            // Only file textures with the queued name qualify. The loop does not stop at the first
            // match, so of two textures with the same name the later one replaces the earlier, as
            // long as the property accepts the change.
            if (!texture || !texture->GetClassId().Is(ZozFileTexture::ClassId) ||
                std::strcmp(texture->GetName(), entry.mName) != 0)
                continue;
            // Nothing is done when the texture is already the first source or when the property
            // refuses the change.
            if (background.GetSrcObject(0) == texture || !background.NotifySetRequest())
                continue;
            // Old sources are removed first so that the new texture ends up as the only one.
            background.DisconnectAllSrcObject();
            if (background.ConnectSrcObject(texture)) {
                background.SetValueInheritType(ZozPropertyFlags::EInheritType(0));
                background.NotifySet();
            }
        }
    }
}

// The result says whether the file has a "Switcher" record, not whether it was applied: without a
// switcher in the scene the record is still closed and the result is true.
bool ZozReaderZoz5::ReadCameraSwitcher(ZozScene& scene)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Switcher"))
        return false;
    if (io.FieldReadBlockBegin()) {
        if (ZozCameraSwitcher* switcher = scene.GetCameraSettings().GetCameraSwitcher())
            ReadCameraSwitcher(*switcher);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return true;
}

// Replaces the switcher's default index and its camera names. The position of a name in the list
// matters, because curve values refer to cameras by number.
bool ZozReaderZoz5::ReadCameraSwitcher(ZozCameraSwitcher& switcher)
{
    ZozIO& io = *mIO;
    switcher.SetDefaultCameraIndex(io.FieldReadI("CameraId", 0));
    // Cleared before the field is looked for, so a record without names leaves an empty list and
    // not the previous one.
    switcher.ClearCameraNames();
    if (!io.FieldReadBegin("CameraIndexName"))
        return true;
    // The record has no count; names are read until no value remains.
    while (io.FieldReadGetRemain() > 0)
        switcher.AddCameraName(ZozObject::StripPrefix(io.FieldReadS()).Buffer());
    io.FieldReadEnd();
    return true;
}

// Rewrites the camera numbers in the switcher's curves from the file's numbering to the scene's.
// Entry n - 1 of the array holds the new number for file number n, or -1 for none: with {2, 1}, a
// key of 1 becomes 2 and a key of 2 becomes 1. Run it once per load, since a second pass would
// translate numbers that are already translated.
void ZozReaderZoz5::ReorderCameraSwitcherIndices(ZozScene& scene)
{
    ZozArray<int> numbers;
    ZozCameraSwitcher* switcher = ZozSwitcherCameraNumbers(scene, numbers);
    if (!switcher)
        return;
    const int names = numbers.GetCount();
    // The number a value truncates to, translated; values naming no listed camera stay as they are.
    auto translate = [&](float value, float& out) {
        const double truncated = double(value);
        // The condition is written as a negated range so that NaN fails it too. With three names
        // it accepts 1.0 up to just below 4.0: 3.9 truncates to 3 and reads entry 2, while 0.5 is
        // rejected. Checking before the cast also keeps huge values from overflowing the int.
        if (!(truncated >= 1.0 && truncated < double(names) + 1.0))
            return false;
        const int number = int(truncated);
        if (numbers[number - 1] == -1)
            return false;
        out = float(numbers[number - 1]);
        return true;
    };
    for (int s = 0, stacks = scene.mRootProperty.GetSrcObjectCount<ZozAnimStack>(); s < stacks; ++s) {
        ZozAnimStack* stack = scene.mRootProperty.GetSrcObject<ZozAnimStack>(s);
        // Only the first layer of each stack is translated.
        ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
        if (!layer)
            continue;
        const char* name = switcher->CameraIndex.GetNameAsCStr();
        ZozAnimCurve* curve = switcher->CameraIndex.GetCurve(layer, name, name, false);
        if (!curve)
            continue;
        // The curve has a value of its own besides its keys, so it is translated separately; a
        // curve without keys is covered this way too.
        ZozAnimUtilities::CurveIntfce legacy(curve);
        float value = 0.0f;
        if (translate(legacy.GetValue(), value))
            legacy.SetValue(value);
        // Each key is translated from its own old value, and only when that value names a listed
        // camera. Key times are not touched.
        for (int key = 0, keys = curve->KeyGetCount(); key < keys; ++key)
            if (translate(curve->KeyGetValue(key), value))
                curve->KeySetValue(key, value);
    }
}

} // namespace zudavi
