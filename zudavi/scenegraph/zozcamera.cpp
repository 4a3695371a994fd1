/*
 * Declares a camera's properties with their defaults and enumeration labels, resets and copies
 * them, and keeps dependent ones in step when a setter changes one. Values live in the properties,
 * so the setters write through Set and later steps read the result back with Get; the order of the
 * writes therefore matters, above all for the format properties, which the size and film setters
 * turn to custom before a named format is stored. A reset compares the camera's page with the
 * class template's by property id and falls back to a reset by name. The focal length and field of
 * view arithmetic reads the film back and aperture mode, so those properties must be bound before
 * it is used.
 */
#include "zudavi/scenegraph/zozcamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "zudavi/base/zozconstants.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCamera)

namespace {

const ZozPropertyFlags::EFlags kCameraAnimatable = ZozPropertyFlags::eAnimatable;

// Enumeration labels belong to the class's property; the first declaration adds them.
void CameraLabels(ZozProperty& property, std::initializer_list<const char*> labels)
{
    // Labels already present mean that an earlier declaration did the work; going on would append
    // the same words a second time.
    if (property.GetEnumCount() != 0)
        return;
    // The order of the list must follow the enum's numbers from 0, without gaps: "Fixed Width"
    // stands fourth because eFixedWidth is 3.
    for (const char* label : labels)
        property.AddEnumValue(label);
}

// One image format: the size in pixels and the pixel aspect ratio. SetFormat finds the row at
// format - 1, so the rows must keep the order of EFormat.
struct CameraFormatRow
{
    double mWidth;
    double mHeight;
    double mPixelRatio;
};

// Formats 1 to 10. The pixel ratios are the stored values, not the fractions they stand near.
const CameraFormatRow kCameraFormats[] = {
    {720, 486, 0.8999999999775},    {640, 480, 0.999999999975},     {570, 486, 1.1368421052347366},
    {720, 576, 1.06666666664},      {1920, 1080, 0.99999999995625}, {640, 480, 0.999999999975},
    {320, 200, 0.8333333333124999}, {320, 240, 0.999999999975},     {128, 128, 1.3333333333},
    {1280, 1024, 1.06666666664},
};

// One film back. SetApertureFormat finds the row at format - 1, so the rows must keep the order of
// EApertureFormat. The squeeze multiplies the width when the horizontal aperture is computed: the
// row with 2 gives 0.864 * 25.4 * 2 = 43.8912 mm.
struct CameraApertureRow
{
    double mWidth;
    double mHeight;
    double mSqueeze;
};

// Aperture formats 1 to 11, film sizes in inches.
const CameraApertureRow kCameraApertures[] = {
    {0.404, 0.295, 1}, {0.493, 0.292, 1}, {0.864, 0.630, 1}, {0.816, 0.612, 1}, {0.980, 0.735, 1}, {0.825, 0.446, 1},
    {0.864, 0.732, 2}, {2.066, 0.906, 1}, {1.485, 0.991, 1}, {2.080, 1.480, 1}, {2.772, 2.072, 1},
};

// The plane bounds serve both as the limits declared on the properties and as the clamp in
// SetNearPlane and SetFarPlane; keeping one pair of constants makes the two agree.
const double kCameraPlaneMin = 0.001;
const double kCameraPlaneMax = 600000.0;
const double kCameraPixelRatioMin = 0.05;
const double kCameraPixelRatioMax = 20.0;
// Lower bound for film width, film height and squeeze in their setters. It keeps the height above
// zero there, which SetApertureFormat then divides by.
const double kCameraFilmMin = 0.0001;

// Textures live a layer up; the manager knows their class.
ZozClassId CameraTextureClass()
{
    return ZozManager::GetKnownClassId(ZozManager::eTextureClass);
}

} // namespace

ZozCamera::ZozCamera(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozCamera::~ZozCamera() = default;

// Binds each property member to its name, type and default. The order counts in two places: the
// film size must be bound before FilmAspectRatio is derived from it, and film size, squeeze and
// aperture mode before ComputeFocalLength is called.
void ZozCamera::ConstructProperties(bool forceSet)
{
    ZozNodeAttribute::ConstructProperties(forceSet);
    const bool f = forceSet;
    const ZozPropertyFlags::EFlags A = kCameraAnimatable;
    Position.StaticInit(this, "Position", ZozDouble3DT, ZozDouble3(0, 0, 0), f, A);
    UpVector.StaticInit(this, "UpVector", ZozDouble3DT, ZozDouble3(0, 1, 0), f, A);
    InterestPosition.StaticInit(this, "InterestPosition", ZozDouble3DT, ZozDouble3(0, 0, 0), f, A);
    Roll.StaticInit(this, "Roll", ZozRollDT, 0.0, f, A);
    OpticalCenterX.StaticInit(this, "OpticalCenterX", ZozOpticalCenterXDT, 0.0, f, A);
    OpticalCenterY.StaticInit(this, "OpticalCenterY", ZozOpticalCenterYDT, 0.0, f, A);
    BackgroundColor.StaticInit(this, "BackgroundColor", ZozColor3DT, ZozDouble3(0.63, 0.63, 0.63), f, A);
    TurnTable.StaticInit(this, "TurnTable", ZozDoubleDT, 0.0, f, A);
    DisplayTurnTableIcon.StaticInit(this, "DisplayTurnTableIcon", ZozBoolDT, false, f);
    UseMotionBlur.StaticInit(this, "UseMotionBlur", ZozBoolDT, false, f);
    UseRealTimeMotionBlur.StaticInit(this, "UseRealTimeMotionBlur", ZozBoolDT, true, f);
    // The string is the property's name, which CameraResetFromTemplate compares; it need not match
    // the member's name, and here it has spaces.
    MotionBlurIntensity.StaticInit(this, "Motion Blur Intensity", ZozDoubleDT, 1.0, f, A);
    AspectRatioMode.StaticInit(this, "AspectRatioMode", ZozEnumDT, eWindowSize, f);
    CameraLabels(AspectRatioMode, {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width", "Fixed Height"});
    AspectWidth.StaticInit(this, "AspectWidth", ZozDoubleDT, 320.0, f);
    AspectHeight.StaticInit(this, "AspectHeight", ZozDoubleDT, 200.0, f);
    PixelAspectRatio.StaticInit(this, "PixelAspectRatio", ZozDoubleDT, 1.0, f);
    PixelAspectRatio.SetLimits(kCameraPixelRatioMin, kCameraPixelRatioMax);
    FilmOffsetX.StaticInit(this, "FilmOffsetX", ZozDoubleDT, 0.0, f, A);
    FilmOffsetY.StaticInit(this, "FilmOffsetY", ZozDoubleDT, 0.0, f, A);
    FilmWidth.StaticInit(this, "FilmWidth", ZozDoubleDT, 0.816, f);
    FilmHeight.StaticInit(this, "FilmHeight", ZozDoubleDT, 0.612, f);
    // Derived from the two properties just bound; with the defaults it is 0.816 / 0.612, about
    // 1.3333.
    FilmAspectRatio.StaticInit(this, "FilmAspectRatio", ZozDoubleDT, FilmWidth.Get() / FilmHeight.Get(), f);
    FilmSqueezeRatio.StaticInit(this, "FilmSqueezeRatio", ZozDoubleDT, 1.0, f);
    FilmFormat.StaticInit(this, "FilmFormatIndex", ZozEnumDT, eCustomAperture, f);
    // The first label belongs to value 0, the custom aperture, so the named film sizes start at 1
    // like the rows of kCameraApertures.
    CameraLabels(FilmFormat, {"Aperture Format", "16mm Theatrical", "Super 16mm", "35mm Academy", "35mm TV Projection",
                              "35mm Full Aperture", "35mm 185 Projection", "35mm Anamorphic", "70mm Projection",
                              "VistaVision", "DynaVision", "IMax"});
    PreScale.StaticInit(this, "PreScale", ZozDoubleDT, 1.0, f, A);
    FilmTranslateX.StaticInit(this, "FilmTranslateX", ZozDoubleDT, 0.0, f, A);
    FilmTranslateY.StaticInit(this, "FilmTranslateY", ZozDoubleDT, 0.0, f, A);
    FilmRollPivotX.StaticInit(this, "FilmRollPivotX", ZozDoubleDT, 0.0, f, A);
    FilmRollPivotY.StaticInit(this, "FilmRollPivotY", ZozDoubleDT, 0.0, f, A);
    FilmRollValue.StaticInit(this, "FilmRollValue", ZozDoubleDT, 0.0, f, A);
    FilmRollOrder.StaticInit(this, "FilmRollOrder", ZozEnumDT, eRotateFirst, f);
    CameraLabels(FilmRollOrder, {"Rotate-Translate", "Translate-Rotate"});
    ApertureMode.StaticInit(this, "ApertureMode", ZozEnumDT, eVertical, f);
    CameraLabels(ApertureMode, {"Horizontal And Vertical", "Horizontal", "Vertical", "Focal Length"});
    GateFit.StaticInit(this, "GateFit", ZozEnumDT, eFitNone, f);
    CameraLabels(GateFit, {"No Fit", "Vertical Fit", "Horizontal Fit", "Fill Fit", "Overscan Fit", "Stretch Fit"});
    FieldOfView.StaticInit(this, "FieldOfView", ZozFieldOfViewDT, 40.0, f, A);
    // Degrees. The range stays clear of 0 and 180, where the tangent of half the angle is zero or
    // has no finite value and no focal length could be derived.
    FieldOfView.SetLimits(1.0, 179.0);
    FieldOfViewX.StaticInit(this, "FieldOfViewX", ZozFieldOfViewXDT, 1.0, f, A);
    FieldOfViewX.SetLimits(1.0, 179.0);
    FieldOfViewY.StaticInit(this, "FieldOfViewY", ZozFieldOfViewYDT, 1.0, f, A);
    FieldOfViewY.SetLimits(1.0, 179.0);
    // Reads film height and aperture mode through the properties bound above. With the defaults
    // the aperture is 0.612 * 25.4 = 15.5448 mm, and 15.5448 / tan(20 degrees) * 0.5 gives about
    // 21.35 mm.
    FocalLength.StaticInit(this, "FocalLength", ZozDoubleDT, ComputeFocalLength(40.0), f, A);
    CameraFormat.StaticInit(this, "CameraFormat", ZozEnumDT, eCustomFormat, f);
    CameraLabels(CameraFormat, {"Custom Format", "D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD", "640 x 480", "320 x 200",
                                "320 x 240", "128 x 128", "Full Screen"});
    UseFrameColor.StaticInit(this, "UseFrameColor", ZozBoolDT, false, f);
    FrameColor.StaticInit(this, "FrameColor", ZozColor3DT, ZozDouble3(0.3, 0.3, 0.3), f);
    ShowName.StaticInit(this, "ShowName", ZozBoolDT, true, f);
    ShowInfoOnMoving.StaticInit(this, "ShowInfoOnMoving", ZozBoolDT, true, f);
    ShowGrid.StaticInit(this, "ShowGrid", ZozBoolDT, true, f);
    ShowOpticalCenter.StaticInit(this, "ShowOpticalCenter", ZozBoolDT, false, f);
    ShowAzimut.StaticInit(this, "ShowAzimut", ZozBoolDT, true, f);
    ShowTimeCode.StaticInit(this, "ShowTimeCode", ZozBoolDT, false, f);
    ShowAudio.StaticInit(this, "ShowAudio", ZozBoolDT, false, f);
    AudioColor.StaticInit(this, "AudioColor", ZozDouble3DT, ZozDouble3(0, 1, 0), f);
    NearPlane.StaticInit(this, "NearPlane", ZozDoubleDT, 10.0, f);
    NearPlane.SetLimits(kCameraPlaneMin, kCameraPlaneMax);
    FarPlane.StaticInit(this, "FarPlane", ZozDoubleDT, 4000.0, f);
    FarPlane.SetLimits(kCameraPlaneMin, kCameraPlaneMax);
    AutoComputeClipPanes.StaticInit(this, "AutoComputeClipPanes", ZozBoolDT, false, f);
    ViewCameraToLookAt.StaticInit(this, "ViewCameraToLookAt", ZozBoolDT, true, f);
    ViewFrustumNearFarPlane.StaticInit(this, "ViewFrustumNearFarPlane", ZozBoolDT, false, f);
    ViewFrustumBackPlaneMode.StaticInit(this, "ViewFrustumBackPlaneMode", ZozEnumDT, ePlanesWhenMedia, f);
    CameraLabels(ViewFrustumBackPlaneMode, {"Disabled", "Always", "When Media"});
    BackPlaneDistance.StaticInit(this, "BackPlaneDistance", ZozDoubleDT, 4000.0, f, A);
    // The enumerator eRelativeToCamera has value 1, so it is shown under the second label,
    // "Absolute From Camera".
    BackPlaneDistanceMode.StaticInit(this, "BackPlaneDistanceMode", ZozEnumDT, eRelativeToCamera, f);
    CameraLabels(BackPlaneDistanceMode, {"Relative To Interest", "Absolute From Camera"});
    ViewFrustumFrontPlaneMode.StaticInit(this, "ViewFrustumFrontPlaneMode", ZozEnumDT, ePlanesWhenMedia, f);
    CameraLabels(ViewFrustumFrontPlaneMode, {"Disabled", "Always", "When Media"});
    FrontPlaneDistance.StaticInit(this, "FrontPlaneDistance", ZozDoubleDT, 10.0, f, A);
    FrontPlaneDistanceMode.StaticInit(this, "FrontPlaneDistanceMode", ZozEnumDT, eRelativeToCamera, f);
    CameraLabels(FrontPlaneDistanceMode, {"Relative To Interest", "Absolute From Camera"});
    LockMode.StaticInit(this, "LockMode", ZozBoolDT, false, f);
    LockInterestNavigation.StaticInit(this, "LockInterestNavigation", ZozBoolDT, false, f);
    BackPlateFitImage.StaticInit(this, "BackPlateFitImage", ZozBoolDT, false, f);
    BackPlateCrop.StaticInit(this, "BackPlateCrop", ZozBoolDT, false, f);
    BackPlateCenter.StaticInit(this, "BackPlateCenter", ZozBoolDT, true, f);
    BackPlateKeepRatio.StaticInit(this, "BackPlateKeepRatio", ZozBoolDT, true, f);
    BackgroundAlphaTreshold.StaticInit(this, "BackgroundAlphaTreshold", ZozDoubleDT, 0.5, f);
    ShowBackplate.StaticInit(this, "ShowBackplate", ZozBoolDT, true, f);
    BackPlaneOffsetX.StaticInit(this, "BackPlaneOffsetX", ZozDoubleDT, 0.0, f, A);
    BackPlaneOffsetY.StaticInit(this, "BackPlaneOffsetY", ZozDoubleDT, 0.0, f, A);
    BackPlaneRotation.StaticInit(this, "BackPlaneRotation", ZozDoubleDT, 0.0, f, A);
    BackPlaneScaleX.StaticInit(this, "BackPlaneScaleX", ZozDoubleDT, 1.0, f, A);
    BackPlaneScaleY.StaticInit(this, "BackPlaneScaleY", ZozDoubleDT, 1.0, f, A);
    BackPlateTexture.StaticInit(this, "Background Texture", ZozReferenceObjectDT, nullptr, f);
    FrontPlateFitImage.StaticInit(this, "FrontPlateFitImage", ZozBoolDT, true, f);
    FrontPlateCrop.StaticInit(this, "FrontPlateCrop", ZozBoolDT, false, f);
    FrontPlateCenter.StaticInit(this, "FrontPlateCenter", ZozBoolDT, true, f);
    FrontPlateKeepRatio.StaticInit(this, "FrontPlateKeepRatio", ZozBoolDT, true, f);
    ForegroundOpacity.StaticInit(this, "Foreground Opacity", ZozDoubleDT, 1.0, f);
    ShowFrontplate.StaticInit(this, "ShowFrontplate", ZozBoolDT, true, f);
    FrontPlaneOffsetX.StaticInit(this, "FrontPlaneOffsetX", ZozDoubleDT, 0.0, f, A);
    FrontPlaneOffsetY.StaticInit(this, "FrontPlaneOffsetY", ZozDoubleDT, 0.0, f, A);
    FrontPlaneRotation.StaticInit(this, "FrontPlaneRotation", ZozDoubleDT, 0.0, f, A);
    FrontPlaneScaleX.StaticInit(this, "FrontPlaneScaleX", ZozDoubleDT, 1.0, f, A);
    FrontPlaneScaleY.StaticInit(this, "FrontPlaneScaleY", ZozDoubleDT, 1.0, f, A);
    FrontPlateTexture.StaticInit(this, "Foreground Texture", ZozReferenceObjectDT, nullptr, f);
    DisplaySafeArea.StaticInit(this, "DisplaySafeArea", ZozBoolDT, false, f);
    DisplaySafeAreaOnRender.StaticInit(this, "DisplaySafeAreaOnRender", ZozBoolDT, false, f);
    SafeAreaDisplayStyle.StaticInit(this, "SafeAreaDisplayStyle", ZozEnumDT, eSafeAreaSquare, f);
    CameraLabels(SafeAreaDisplayStyle, {"Round", "Square"});
    // Fourteen decimals as files have always held it, not 4/3.
    SafeAreaAspectRatio.StaticInit(this, "SafeAreaAspectRatio", ZozDoubleDT, 1.33333333333333, f);
    Use2DMagnifierZoom.StaticInit(this, "Use2DMagnifierZoom", ZozBoolDT, false, f);
    _2DMagnifierZoom.StaticInit(this, "2D Magnifier Zoom", ZozDoubleDT, 100.0, f, A);
    _2DMagnifierX.StaticInit(this, "2D Magnifier X", ZozDoubleDT, 50.0, f, A);
    _2DMagnifierY.StaticInit(this, "2D Magnifier Y", ZozDoubleDT, 50.0, f, A);
    ProjectionType.StaticInit(this, "CameraProjectionType", ZozEnumDT, ePerspective, f);
    CameraLabels(ProjectionType, {"Perspective", "Orthogonal"});
    OrthoZoom.StaticInit(this, "OrthoZoom", ZozDoubleDT, 1.0, f);
    UseRealTimeDOFAndAA.StaticInit(this, "UseRealTimeDOFAndAA", ZozBoolDT, false, f);
    UseDepthOfField.StaticInit(this, "UseDepthOfField", ZozBoolDT, false, f);
    FocusSource.StaticInit(this, "FocusSource", ZozEnumDT, eFocusSrcCameraInterest, f);
    CameraLabels(FocusSource, {"Camera Interest", "Specific Distance"});
    FocusAngle.StaticInit(this, "FocusAngle", ZozDoubleDT, 3.5, f);
    FocusDistance.StaticInit(this, "FocusDistance", ZozDoubleDT, 200.0, f);
    UseAntialiasing.StaticInit(this, "UseAntialiasing", ZozBoolDT, false, f);
    AntialiasingIntensity.StaticInit(this, "AntialiasingIntensity", ZozDoubleDT, 0.77777, f);
    AntialiasingMethod.StaticInit(this, "AntialiasingMethod", ZozEnumDT, eAAOversampling, f);
    // Files carry the focus source's labels here.
    CameraLabels(AntialiasingMethod, {"Camera Interest", "Specific Distance"});
    UseAccumulationBuffer.StaticInit(this, "UseAccumulationBuffer", ZozBoolDT, false, f);
    FrameSamplingCount.StaticInit(this, "FrameSamplingCount", ZozIntDT, 7, f);
    FrameSamplingType.StaticInit(this, "FrameSamplingType", ZozEnumDT, eSamplingStochastic, f);
    CameraLabels(FrameSamplingType, {"Uniform", "Stochastic"});

    if (forceSet) {
        // The template holds these rather than the declared values: the field of view as the single-precision
        // 25.115 widened, and the focal length of the double 25.115.
        FieldOfView.Set(static_cast<double>(25.115f));
        FieldOfViewX.Set(40.0);
        FieldOfViewY.Set(40.0);
        // With the default film height and vertical mode this is 15.5448 / tan(12.5575 degrees) *
        // 0.5, about 34.89 mm.
        FocalLength.Set(ComputeFocalLength(25.115));
    }
}

namespace {

// The template's properties in the order of a walk of its tree: each with its name and whether it is a reference, whose
// children the walk leaves alone.
struct CameraTemplateStep
{
    // Page and id together rebuild the property's handle when its value has to be copied. The page
    // and the name are plain pointers which the step does not own.
    ZozPropertyPage* mPage;
    int mId;
    const char* mName;
    bool mReference;
};

// Appends the descendants of source depth first, a parent before its children and siblings in
// their own order; source itself gets no step.
void CameraTemplateSteps(const ZozPropertyHandle& source, std::vector<CameraTemplateStep>& steps)
{
    for (ZozPropertyHandle from = source.GetChild(); from.Valid(); from = from.GetSibling()) {
        const bool reference = ZozProperty(from).GetPropertyDataType().GetType() == eZozReference;
        steps.push_back({from.GetPage(), from.GetId(), from.GetName(), reference});
        // A reference is listed but not entered, so properties below it never become steps and are
        // not reset by the template walk.
        if (!reference && from.GetChild().Valid())
            CameraTemplateSteps(from, steps);
    }
}

// The walk of the last template seen, kept while none of the pages it comes from changes shape: the producer
// cameras of every scene are reset at each clear, and the walk itself cost more than the few copies it leads to.
// A reset that the copies' notices lead into (another camera's) may replace the walk: each holds its own.
using CameraTemplateWalk = std::shared_ptr<const std::vector<CameraTemplateStep>>;

// Returns the list of steps for a template, rebuilt only when its key differs from the one of the
// last call on this thread. The key is the page and shape stamp of the template and of each page
// it is an instance of.
CameraTemplateWalk CameraTemplateWalkOf(const ZozPropertyHandle& source)
{
    // One walk per thread, so no lock is needed; asking for a different template replaces it.
    thread_local std::vector<std::pair<const ZozPropertyPage*, uint64_t>> tsShapes;
    thread_local CameraTemplateWalk tsSteps;
    std::vector<std::pair<const ZozPropertyPage*, uint64_t>> shapes;
    // The whole chain is part of the key because a page shows properties that it takes from the
    // pages it is an instance of; a change of shape in one of those can change the walk too.
    for (const ZozPropertyPage* page = source.GetPage(); page; page = page->GetInstanceOf())
        shapes.emplace_back(page, page->GetShapeStamp());
    if (!tsSteps || shapes != tsShapes) {
        // Built aside in a new vector. A caller still looping over the old walk is not disturbed,
        // and if building throws, the stored walk and its key still belong together.
        auto steps = std::make_shared<std::vector<CameraTemplateStep>>();
        CameraTemplateSteps(source, *steps);
        tsSteps = std::move(steps);
        tsShapes = std::move(shapes);
    }
    return tsSteps;
}

// A camera's properties set back to the class template's values. A camera's page is an instance of
// the template's, so a template property has the same id on the camera's page: each is met with no search by name
// and no walk of the camera's own tree. A value the camera does not hold itself is the template's, and a copy of
// it would change nothing; a value it holds goes back to the template's through the copy, which tells the camera
// of the change as a reset by name does. Object references are connections, which a reset does not make. False
// at the first property the camera does not show under the template's name: the caller then resets by name,
// which gives the same values (what was already set back stays so).
bool CameraResetFromTemplate(ZozPropertyPage* camera, const ZozPropertyHandle& source)
{
    // Held by value for the length of the loop: CopyValue can lead to another reset on this thread
    // that replaces the stored walk.
    const CameraTemplateWalk steps = CameraTemplateWalkOf(source);
    for (const CameraTemplateStep& step : *steps) {
        // Without an entry of its own the camera shows the template's name and value for the id: nothing to
        // compare or copy.
        if (!camera->GetOwnEntry(step.mId))
            continue;
        const ZozPropertyHandle mine(camera, step.mId);
        const char* own = mine.GetName();
        // Equal pointers settle the common case without reading the text, and also let two null
        // names match. When just one name is null they differ, and strcmp is not reached.
        if (step.mName != own && (!step.mName || !own || std::strcmp(step.mName, own) != 0))
            return false;
        // Comes after the name test on purpose: a reference under another name still sends the
        // caller to the reset by name.
        if (step.mReference)
            continue;
        // Values that are not overridden on the camera are passed over, so a camera still at the
        // template's values makes no copies and sends no notices.
        if (mine.GetValueInheritType(false) == ZozPropertyFlags::eOverridden) {
            ZozProperty value(mine);
            value.CopyValue(ZozProperty(ZozPropertyHandle(step.mPage, step.mId)));
        }
    }
    return true;
}

} // namespace

// Tries the walk by ids first and uses ResetProperties when that cannot apply: no valid class
// root, no page of the camera's own, a page that is not a direct instance of the template's, or a
// name that does not match.
void ZozCamera::Reset()
{
    // The producer cameras of a scene are reset at every clear, and so before every read, mostly while they
    // still hold the template's values: nothing of them is rebuilt or searched for then.
    const ZozProperty classRoot = GetClassRootProperty();
    const ZozPropertyHandle& own = mRootProperty.GetPropertyHandle();
    const ZozPropertyHandle& source = classRoot.GetPropertyHandle();
    // The tests run left to right: the class root must be valid and the camera's page present
    // before they are compared, and the walk, which already changes values, comes last.
    if (!classRoot.IsValid() || !own.GetPage() || own.GetPage()->GetInstanceOf() != source.GetPage() ||
        !CameraResetFromTemplate(own.GetPage(), source))
        ResetProperties();
    // The last up direction is a plain member and not a property, so neither way of resetting
    // reaches it.
    mLastUp = ZozVector4(0.0, 1.0, 0.0, 1.0);
}

ZozObject& ZozCamera::Copy(const ZozObject& other)
{
    // Guards the static_cast below; when the other object cannot be copied, nothing is changed and
    // the call still returns this camera.
    if (Copyable(other)) {
        ZozNodeAttribute::Copy(other);
        const ZozCamera& source = static_cast<const ZozCamera&>(other);
        mBackgroundMediaName = source.mBackgroundMediaName;
        mBackgroundFileName = source.mBackgroundFileName;
    }
    return *this;
}

ZozStringList ZozCamera::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Camera");
    return flags;
}

double ZozCamera::ApertureMillimetres() const
{
    if (ApertureMode.Get() == eVertical)
        return FilmHeight.Get() * 25.4;
    return FilmWidth.Get() * 25.4 * FilmSqueezeRatio.Get();
}

// Half the aperture over the tangent of half the angle. The result depends on the film back and
// aperture mode at the time of the call, and nothing is stored.
double ZozCamera::ComputeFocalLength(double angleOfView) const
{
    // The tangent of 0 is 0, so this angle would divide by zero.
    if (angleOfView == 0.0)
        return 0.0;
    return ApertureMillimetres() / std::tan(angleOfView * kZozDegToRad * 0.5) * 0.5;
}

// The inverse of ComputeFocalLength for the same film back: about 21.35 mm on a 15.5448 mm
// aperture gives 40 degrees again.
double ZozCamera::ComputeFieldOfView(double focalLength) const
{
    // Avoids the division by a zero focal length.
    if (focalLength == 0.0)
        return 0.0;
    return 2.0 * std::atan(ApertureMillimetres() / focalLength * 0.5) * kZozRadToDeg;
}

// What width and height mean depends on the mode: a pixel count has the minimum 1 and a ratio the
// minimum 0.001.
void ZozCamera::WriteAspect(EAspectRatioMode mode, double width, double height)
{
    switch (mode) {
    // The size is stored as given, without a minimum.
    case eWindowSize:
        break;
    // The width carries the ratio and the height passed in is dropped: 1.5 and 7 are stored as 1.5
    // and 1.
    case eFixedRatio:
        width = std::max(width, 0.001);
        height = 1.0;
        break;
    case eFixedResolution:
        width = std::max(width, 1.0);
        height = std::max(height, 1.0);
        break;
    // The width is in pixels and the height a fraction of it, which is why their minimums differ;
    // eFixedHeight is the mirror image.
    case eFixedWidth:
        width = std::max(width, 1.0);
        height = std::max(height, 0.001);
        break;
    case eFixedHeight:
        width = std::max(width, 0.001);
        height = std::max(height, 1.0);
        break;
    default:
        return;
    }
    AspectWidth.Set(width);
    AspectHeight.Set(height);
}

// Marks the format custom even when the size matches a named one, so SetFormat has to store its
// format after this call.
void ZozCamera::SetAspect(EAspectRatioMode mode, double width, double height)
{
    WriteAspect(mode, width, height);
    CameraFormat.Set(eCustomFormat);
    AspectRatioMode.Set(mode);
}

// The early return leaves a named format in place when the ratio does not change. The comparison
// takes the ratio as passed, before clamping.
void ZozCamera::WritePixelRatio(double ratio)
{
    if (ratio == PixelAspectRatio.Get())
        return;
    PixelAspectRatio.Set(std::clamp(ratio, kCameraPixelRatioMin, kCameraPixelRatioMax));
    CameraFormat.Set(eCustomFormat);
}

void ZozCamera::SetPixelRatio(double ratio)
{
    WritePixelRatio(ratio);
}

// The pixel shape that makes an image of this size fill a screen of the given ratio. For 720 by
// 486 and the default screen, 1.3333 / 1.4815 gives about 0.9. The camera's own properties are not
// read.
double ZozCamera::ComputePixelRatio(unsigned int width, unsigned int height, double screenRatio)
{
    // Widths of 0 and 1 both give 1, and the height likewise, so the quotient below never divides
    // by zero. The conversion to double also keeps it from being an integer division.
    const double w = width <= 1 ? 1.0 : static_cast<double>(width);
    const double h = height <= 1 ? 1.0 : static_cast<double>(height);
    return screenRatio / (w / h);
}

void ZozCamera::SetFormat(EFormat format)
{
    // Read before SetAspect overwrites the mode; the conversion at the end depends on it.
    const EAspectRatioMode previous = AspectRatioMode.Get();
    // Also protects the table: only 1 to 10 give a valid row at format - 1. Size, pixel ratio and
    // mode stay as they were.
    if (format < eD1NTSC || format > eFullscreen) {
        CameraFormat.Set(eCustomFormat);
        return;
    }
    const CameraFormatRow& row = kCameraFormats[format - 1];
    SetAspect(eFixedResolution, row.mWidth, row.mHeight);
    WritePixelRatio(row.mPixelRatio);
    // Must follow both calls above, since each can set the format to custom.
    CameraFormat.Set(format);
    switch (previous) {
    case eFixedRatio:
        // The ratio of the picture as displayed, pixel shape included: for 720 by 486 with pixel
        // ratio 0.9 it is about 1.3333. The height is still in pixels here, so it may become 1
        // only afterwards.
        AspectWidth.Set(AspectWidth.Get() / AspectHeight.Get() * PixelAspectRatio.Get());
        AspectHeight.Set(1.0);
        break;
    case eFixedWidth:
        // The width stays in pixels and the height becomes a fraction of it: 486 / 720 = 0.675.
        AspectHeight.Set(AspectHeight.Get() / AspectWidth.Get());
        break;
    case eFixedHeight:
        // The other way round: the height stays 486 and the width becomes 720 / 486, about 1.4815.
        AspectWidth.Set(AspectWidth.Get() / AspectHeight.Get());
        break;
    default:
        // Window size and fixed resolution keep the size in pixels.
        return;
    }
    // Reached for the three converted modes; in the others the mode remains the fixed resolution
    // stored by SetAspect.
    AspectRatioMode.Set(previous);
}

// Also the last step of the width, height and squeeze setters, which write their value first and
// then call this with eCustomAperture. FocalLength and FieldOfView are not recomputed here.
void ZozCamera::SetApertureFormat(EApertureFormat format)
{
    if (format >= e16mmTheatrical && format <= eIMAX) {
        const CameraApertureRow& row = kCameraApertures[format - 1];
        FilmFormat.Set(format);
        FilmWidth.Set(row.mWidth);
        FilmHeight.Set(row.mHeight);
        FilmSqueezeRatio.Set(row.mSqueeze);
    } else {
        FilmFormat.Set(eCustomAperture);
    }
    // Read back from the properties, so it covers a table row and a single changed dimension
    // alike. The squeeze has no part in it: 0.864 by 0.732 gives about 1.18 although its squeeze
    // is 2.
    FilmAspectRatio.Set(FilmWidth.Get() / FilmHeight.Get());
}

void ZozCamera::SetApertureWidth(double width)
{
    // Setting the width already stored keeps a named aperture format; the height and squeeze
    // setters do the same.
    if (width == FilmWidth.Get())
        return;
    // Written before SetApertureFormat, which derives the film aspect ratio from the stored width.
    FilmWidth.Set(std::max(width, kCameraFilmMin));
    SetApertureFormat(eCustomAperture);
}

void ZozCamera::SetApertureHeight(double height)
{
    if (height == FilmHeight.Get())
        return;
    FilmHeight.Set(std::max(height, kCameraFilmMin));
    SetApertureFormat(eCustomAperture);
}

void ZozCamera::SetSqueezeRatio(double ratio)
{
    if (ratio == FilmSqueezeRatio.Get())
        return;
    FilmSqueezeRatio.Set(std::max(ratio, kCameraFilmMin));
    SetApertureFormat(eCustomAperture);
}

void ZozCamera::SetNearPlane(double distance)
{
    NearPlane.Set(std::clamp(distance, kCameraPlaneMin, kCameraPlaneMax));
    // Uses the near plane as stored after clamping. With far at 4000, a near plane of 5000 moves
    // far to 5000; a far plane already beyond it keeps its value.
    FarPlane.Set(std::max(NearPlane.Get(), FarPlane.Get()));
}

void ZozCamera::SetFarPlane(double distance)
{
    FarPlane.Set(std::clamp(distance, kCameraPlaneMin, kCameraPlaneMax));
    // The near plane gives way here: with near at 10, a far plane of 5 pulls near down to 5.
    NearPlane.Set(std::min(NearPlane.Get(), FarPlane.Get()));
}

namespace {
// Lets callers test for a missing name by null instead of by empty text. The pointer comes from
// the member string, so it should not be kept across a change of that name.
const char* CameraNameOrNull(const ZozString& name)
{
    return name.IsEmpty() ? nullptr : name.Buffer();
}
} // namespace

const char* ZozCamera::GetBackgroundMediaName() const
{
    return CameraNameOrNull(mBackgroundMediaName);
}
const char* ZozCamera::GetBackgroundFileName() const
{
    return CameraNameOrNull(mBackgroundFileName);
}
const char* ZozCamera::GetForegroundMediaName() const
{
    return CameraNameOrNull(mForegroundMediaName);
}
const char* ZozCamera::GetForegroundFileName() const
{
    return CameraNameOrNull(mForegroundFileName);
}

void ZozCamera::SetForegroundTexture(ZozTexture* texture)
{
    // Asked before anything is disconnected, so a refusal leaves the present texture connected.
    if (!FrontPlateTexture.NotifySetRequest())
        return;
    // Emptying the list first makes the new texture source 0, the one GetForegroundTexture reads.
    FrontPlateTexture.DisconnectAllSrcObject();
    if (FrontPlateTexture.ConnectSrcObject(ZozObjectOf(texture))) {
        // The override mark and the notice follow only a connection that was made.
        FrontPlateTexture.SetValueInheritType(ZozPropertyFlags::eOverridden);
        FrontPlateTexture.NotifySet();
    }
}

ZozTexture* ZozCamera::GetForegroundTexture() const
{
    // Gives notice of the read before the source is fetched.
    FrontPlateTexture.NotifyGet();
    ZozObject* source = FrontPlateTexture.GetSrcObject(0);
    const ZozClassId texture = CameraTextureClass();
    // The null test must come before the class id is asked for. A texture class that the manager
    // does not know also gives null, as does a source of another class, so the conversion below is
    // reached only for textures.
    if (!source || !texture.IsValid() || !source->GetClassId().Is(texture))
        return nullptr;
    return ZozObjectAs<ZozTexture>(source);
}

} // namespace zudavi
