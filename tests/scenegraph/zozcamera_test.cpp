/*
 * Tests ZozCamera: the properties it declares, their template values, and the setters that keep
 * related properties consistent. Choosing a camera or film format writes the sizes and ratios that
 * belong to it, while changing one of them through its own setter makes the format custom. Setters
 * also clamp their input, and the near and far planes move each other so that near does not pass
 * far. Cameras are made directly in the manager, without a scene. Many checks compare doubles
 * exactly and so depend on the order of the arithmetic.
 */
#include "zudavi/scenegraph/zozcamera.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>

#include "node_fixture.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcamerastereo.h"

using namespace zudavi;

namespace {

// As a std::vector the value can be compared by gtest and printed element by element on a
// mismatch.
std::vector<double> Xyz(const ZozDouble3& v)
{
    return {v[0], v[1], v[2]};
}

class ZozCameraTest : public zudavi_test::NodeTest
{
protected:
    // The second camera reads what the first one put into the class template.
    ZozCamera* NewCamera()
    {
        New<ZozCamera>("first");
        return New<ZozCamera>("camera");
    }
};

// One expected property: its name, its data type and whether it can be animated. The type is held
// as a pointer, so filling the table does not read the global type objects during static
// initialization.
struct CameraPropertyRow
{
    const char* name;
    const ZozDataType* type;
    bool animatable;
};

// Page order after "Color".
const CameraPropertyRow kCameraProperties[] = {
    {"Position", &ZozDouble3DT, true},
    {"UpVector", &ZozDouble3DT, true},
    {"InterestPosition", &ZozDouble3DT, true},
    {"Roll", &ZozRollDT, true},
    {"OpticalCenterX", &ZozOpticalCenterXDT, true},
    {"OpticalCenterY", &ZozOpticalCenterYDT, true},
    {"BackgroundColor", &ZozColor3DT, true},
    {"TurnTable", &ZozDoubleDT, true},
    {"DisplayTurnTableIcon", &ZozBoolDT, false},
    {"UseMotionBlur", &ZozBoolDT, false},
    {"UseRealTimeMotionBlur", &ZozBoolDT, false},
    {"Motion Blur Intensity", &ZozDoubleDT, true},
    {"AspectRatioMode", &ZozEnumDT, false},
    {"AspectWidth", &ZozDoubleDT, false},
    {"AspectHeight", &ZozDoubleDT, false},
    {"PixelAspectRatio", &ZozDoubleDT, false},
    {"FilmOffsetX", &ZozDoubleDT, true},
    {"FilmOffsetY", &ZozDoubleDT, true},
    {"FilmWidth", &ZozDoubleDT, false},
    {"FilmHeight", &ZozDoubleDT, false},
    {"FilmAspectRatio", &ZozDoubleDT, false},
    {"FilmSqueezeRatio", &ZozDoubleDT, false},
    {"FilmFormatIndex", &ZozEnumDT, false},
    {"PreScale", &ZozDoubleDT, true},
    {"FilmTranslateX", &ZozDoubleDT, true},
    {"FilmTranslateY", &ZozDoubleDT, true},
    {"FilmRollPivotX", &ZozDoubleDT, true},
    {"FilmRollPivotY", &ZozDoubleDT, true},
    {"FilmRollValue", &ZozDoubleDT, true},
    {"FilmRollOrder", &ZozEnumDT, false},
    {"ApertureMode", &ZozEnumDT, false},
    {"GateFit", &ZozEnumDT, false},
    {"FieldOfView", &ZozFieldOfViewDT, true},
    {"FieldOfViewX", &ZozFieldOfViewXDT, true},
    {"FieldOfViewY", &ZozFieldOfViewYDT, true},
    {"FocalLength", &ZozDoubleDT, true},
    {"CameraFormat", &ZozEnumDT, false},
    {"UseFrameColor", &ZozBoolDT, false},
    {"FrameColor", &ZozColor3DT, false},
    {"ShowName", &ZozBoolDT, false},
    {"ShowInfoOnMoving", &ZozBoolDT, false},
    {"ShowGrid", &ZozBoolDT, false},
    {"ShowOpticalCenter", &ZozBoolDT, false},
    {"ShowAzimut", &ZozBoolDT, false},
    {"ShowTimeCode", &ZozBoolDT, false},
    {"ShowAudio", &ZozBoolDT, false},
    {"AudioColor", &ZozDouble3DT, false},
    {"NearPlane", &ZozDoubleDT, false},
    {"FarPlane", &ZozDoubleDT, false},
    {"AutoComputeClipPanes", &ZozBoolDT, false},
    {"ViewCameraToLookAt", &ZozBoolDT, false},
    {"ViewFrustumNearFarPlane", &ZozBoolDT, false},
    {"ViewFrustumBackPlaneMode", &ZozEnumDT, false},
    {"BackPlaneDistance", &ZozDoubleDT, true},
    {"BackPlaneDistanceMode", &ZozEnumDT, false},
    {"ViewFrustumFrontPlaneMode", &ZozEnumDT, false},
    {"FrontPlaneDistance", &ZozDoubleDT, true},
    {"FrontPlaneDistanceMode", &ZozEnumDT, false},
    {"LockMode", &ZozBoolDT, false},
    {"LockInterestNavigation", &ZozBoolDT, false},
    {"BackPlateFitImage", &ZozBoolDT, false},
    {"BackPlateCrop", &ZozBoolDT, false},
    {"BackPlateCenter", &ZozBoolDT, false},
    {"BackPlateKeepRatio", &ZozBoolDT, false},
    {"BackgroundAlphaTreshold", &ZozDoubleDT, false},
    {"ShowBackplate", &ZozBoolDT, false},
    {"BackPlaneOffsetX", &ZozDoubleDT, true},
    {"BackPlaneOffsetY", &ZozDoubleDT, true},
    {"BackPlaneRotation", &ZozDoubleDT, true},
    {"BackPlaneScaleX", &ZozDoubleDT, true},
    {"BackPlaneScaleY", &ZozDoubleDT, true},
    {"Background Texture", &ZozReferenceObjectDT, false},
    {"FrontPlateFitImage", &ZozBoolDT, false},
    {"FrontPlateCrop", &ZozBoolDT, false},
    {"FrontPlateCenter", &ZozBoolDT, false},
    {"FrontPlateKeepRatio", &ZozBoolDT, false},
    {"Foreground Opacity", &ZozDoubleDT, false},
    {"ShowFrontplate", &ZozBoolDT, false},
    {"FrontPlaneOffsetX", &ZozDoubleDT, true},
    {"FrontPlaneOffsetY", &ZozDoubleDT, true},
    {"FrontPlaneRotation", &ZozDoubleDT, true},
    {"FrontPlaneScaleX", &ZozDoubleDT, true},
    {"FrontPlaneScaleY", &ZozDoubleDT, true},
    {"Foreground Texture", &ZozReferenceObjectDT, false},
    {"DisplaySafeArea", &ZozBoolDT, false},
    {"DisplaySafeAreaOnRender", &ZozBoolDT, false},
    {"SafeAreaDisplayStyle", &ZozEnumDT, false},
    {"SafeAreaAspectRatio", &ZozDoubleDT, false},
    {"Use2DMagnifierZoom", &ZozBoolDT, false},
    {"2D Magnifier Zoom", &ZozDoubleDT, true},
    {"2D Magnifier X", &ZozDoubleDT, true},
    {"2D Magnifier Y", &ZozDoubleDT, true},
    {"CameraProjectionType", &ZozEnumDT, false},
    {"OrthoZoom", &ZozDoubleDT, false},
    {"UseRealTimeDOFAndAA", &ZozBoolDT, false},
    {"UseDepthOfField", &ZozBoolDT, false},
    {"FocusSource", &ZozEnumDT, false},
    {"FocusAngle", &ZozDoubleDT, false},
    {"FocusDistance", &ZozDoubleDT, false},
    {"UseAntialiasing", &ZozBoolDT, false},
    {"AntialiasingIntensity", &ZozDoubleDT, false},
    {"AntialiasingMethod", &ZozEnumDT, false},
    {"UseAccumulationBuffer", &ZozBoolDT, false},
    {"FrameSamplingCount", &ZozIntDT, false},
    {"FrameSamplingType", &ZozEnumDT, false},
};

// One double property and the value a new camera must have for it. EXPECT_EQ allows no tolerance,
// so the numbers are written in full, such as 25.114999771118164 and not 25.115.
struct CameraDoubleRow
{
    const char* name;
    double value;
};

// Template values of the double-valued properties, compared exactly.
const CameraDoubleRow kCameraDoubles[] = {
    {"FieldOfView", 25.114999771118164},
    {"FieldOfViewX", 40.0},
    {"FieldOfViewY", 40.0},
    {"FocalLength", 34.89327621672628},
    {"SafeAreaAspectRatio", 1.33333333333333},
    {"FilmAspectRatio", 0.816 / 0.612},
    {"AspectWidth", 320.0},
    {"AspectHeight", 200.0},
    {"NearPlane", 10.0},
    {"FarPlane", 4000.0},
    {"BackPlaneDistance", 4000.0},
    {"FrontPlaneDistance", 10.0},
    {"BackgroundAlphaTreshold", 0.5},
    {"AntialiasingIntensity", 0.77777},
    {"FocusAngle", 3.5},
    {"FocusDistance", 200.0},
    {"2D Magnifier Zoom", 100.0},
    {"2D Magnifier X", 50.0},
    {"Motion Blur Intensity", 1.0},
};

// Looking properties up by name lets the tables drive the checks. It also reaches names such as 2D
// Magnifier Zoom, which cannot be C++ member names.
ZozProperty CameraProperty(const ZozCamera& camera, const char* name)
{
    return ZozProperty(camera.mRootProperty.GetPropertyHandle().Find(name, true));
}

} // namespace

// Follows the chain of siblings from the first child and expects the table's order. Adding,
// moving, retyping or dropping a camera property therefore needs the same change in
// kCameraProperties.
TEST_F(ZozCameraTest, PropertiesInOrder)
{
    ZozCamera* camera = NewCamera();
    EXPECT_EQ(camera->GetAttributeType(), ZozNodeAttribute::eCamera);
    EXPECT_STREQ(camera->GetTypeName(), "Camera");
    ZozStringList flags = camera->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "Camera");
    ZozPropertyHandle child = camera->mRootProperty.GetPropertyHandle().GetChild();
    ASSERT_TRUE(child.Valid());
    EXPECT_STREQ(child.GetName(), "Color");
    // Color stands ahead of the table's first row and is stepped over here.
    child = child.GetSibling();
    // A row lost from the table or added to it stops the build, so this number has to change
    // together with the rows.
    static_assert(sizeof(kCameraProperties) / sizeof(kCameraProperties[0]) == 105, "every camera property");
    for (const CameraPropertyRow& row : kCameraProperties) {
        // Ends the test at the first missing property, since there is no name or type left to
        // compare.
        ASSERT_TRUE(child.Valid()) << row.name;
        EXPECT_STREQ(child.GetName(), row.name);
        ZozProperty property(child);
        EXPECT_EQ(property.GetPropertyDataType(), *row.type) << row.name;
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eAnimatable), row.animatable) << row.name;
        EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::eStatic)) << row.name;
        child = child.GetSibling();
    }
    // The chain must end with the table's last row, so a property unknown to the table fails as
    // well.
    EXPECT_FALSE(child.Valid());
}

TEST_F(ZozCameraTest, TemplateValuesAndLabels)
{
    ZozCamera* camera = NewCamera();
    for (const CameraDoubleRow& row : kCameraDoubles)
        EXPECT_EQ(CameraProperty(*camera, row.name).Get<double>(), row.value) << row.name;
    // The aperture mode is vertical, so the film height counts: 0.612 x 25.4 is 15.5448, and half
    // of that divided by tan(20 degrees) is about 21.354.
    EXPECT_EQ(camera->ComputeFocalLength(40.0), 21.354493494969105);
    // The stored focal length belongs to 25.115 degrees, whereas FieldOfView holds the nearest
    // float, about 2.3e-7 lower. That is why the result is compared with 25.115 and not with the
    // property.
    EXPECT_NEAR(camera->ComputeFieldOfView(camera->FocalLength.Get()), 25.115, 1e-12);
    EXPECT_EQ(camera->ApertureMode.Get(), ZozCamera::eVertical);
    EXPECT_EQ(camera->FrameSamplingCount.Get(), 7);
    EXPECT_EQ(camera->FrameSamplingType.Get(), ZozCamera::eSamplingStochastic);
    EXPECT_EQ(camera->SafeAreaDisplayStyle.Get(), ZozCamera::eSafeAreaSquare);
    EXPECT_EQ(camera->ViewFrustumBackPlaneMode.Get(), ZozCamera::ePlanesWhenMedia);
    EXPECT_EQ(camera->BackPlaneDistanceMode.Get(), ZozCamera::eRelativeToCamera);
    EXPECT_EQ(Xyz(camera->BackgroundColor.Get()), Xyz(ZozDouble3(0.63, 0.63, 0.63)));
    EXPECT_EQ(Xyz(camera->UpVector.Get()), Xyz(ZozDouble3(0, 1, 0)));
    EXPECT_TRUE(camera->ShowAzimut.Get());
    EXPECT_FALSE(camera->AutoComputeClipPanes.Get());
    EXPECT_EQ(camera->FieldOfView.GetMinLimit(), 1.0);
    EXPECT_EQ(camera->FieldOfView.GetMaxLimit(), 179.0);
    // PixelRatioAndPlanes relies on these limits: its setters clamp to 0.05 and 20 here, and to
    // 0.001 and 600000 for the planes.
    EXPECT_EQ(camera->PixelAspectRatio.GetMinLimit(), 0.05);
    EXPECT_EQ(camera->PixelAspectRatio.GetMaxLimit(), 20.0);
    EXPECT_EQ(camera->NearPlane.GetMinLimit(), 0.001);
    EXPECT_EQ(camera->FarPlane.GetMaxLimit(), 600000.0);

    // An enum property and its labels; a label's position in the list is the index given to
    // GetEnumValue.
    struct Labels
    {
        const char* name;
        std::vector<const char*> labels;
    };
    const Labels kLabels[] = {
        {"CameraProjectionType", {"Perspective", "Orthogonal"}},
        {"AspectRatioMode", {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width", "Fixed Height"}},
        {"CameraFormat",
         {"Custom Format", "D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD", "640 x 480", "320 x 200", "320 x 240", "128 x 128",
          "Full Screen"}},
        {"FilmFormatIndex",
         {"Aperture Format", "16mm Theatrical", "Super 16mm", "35mm Academy", "35mm TV Projection",
          "35mm Full Aperture", "35mm 185 Projection", "35mm Anamorphic", "70mm Projection", "VistaVision",
          "DynaVision", "IMax"}},
        {"ApertureMode", {"Horizontal And Vertical", "Horizontal", "Vertical", "Focal Length"}},
        {"GateFit", {"No Fit", "Vertical Fit", "Horizontal Fit", "Fill Fit", "Overscan Fit", "Stretch Fit"}},
        {"FilmRollOrder", {"Rotate-Translate", "Translate-Rotate"}},
        {"ViewFrustumBackPlaneMode", {"Disabled", "Always", "When Media"}},
        {"ViewFrustumFrontPlaneMode", {"Disabled", "Always", "When Media"}},
        {"BackPlaneDistanceMode", {"Relative To Interest", "Absolute From Camera"}},
        {"FrontPlaneDistanceMode", {"Relative To Interest", "Absolute From Camera"}},
        {"SafeAreaDisplayStyle", {"Round", "Square"}},
        {"FocusSource", {"Camera Interest", "Specific Distance"}},
        {"AntialiasingMethod", {"Camera Interest", "Specific Distance"}},
        {"FrameSamplingType", {"Uniform", "Stochastic"}},
    };
    for (const Labels& row : kLabels) {
        ZozProperty property = CameraProperty(*camera, row.name);
        // Asserted before the loop, so that no index is asked for that the property lacks and an
        // extra label is noticed too.
        ASSERT_EQ(property.GetEnumCount(), int(row.labels.size())) << row.name;
        for (size_t i = 0; i < row.labels.size(); ++i)
            EXPECT_STREQ(property.GetEnumValue(int(i)), row.labels[i]) << row.name;
    }
}

TEST_F(ZozCameraTest, FormatsStoreTheirSizeAndPixelRatio)
{
    struct Case
    {
        int format;
        double width;
        double height;
        double ratio;
    };
    // The ratio is the shape of the picture divided by the shape in pixels: format 1 gives
    // 1.3333333333 / (720 / 486) = 0.8999999999775. The dividend is that ten-digit decimal and not
    // 4 / 3, which is why 640 x 480 gives 0.999999999975 instead of 1. Format 5 works the same way
    // with 1.7777777777.
    const Case kCases[] = {
        {1, 720, 486, 0.8999999999775},    {2, 640, 480, 0.999999999975},     {3, 570, 486, 1.1368421052347366},
        {4, 720, 576, 1.06666666664},      {5, 1920, 1080, 0.99999999995625}, {6, 640, 480, 0.999999999975},
        {7, 320, 200, 0.8333333333124999}, {8, 320, 240, 0.999999999975},     {9, 128, 128, 1.3333333333},
        {10, 1280, 1024, 1.06666666664},
    };
    ZozCamera* camera = NewCamera();
    for (const Case& c : kCases) {
        // Each round starts from window size mode and 10 x 10, so the mode and the size found
        // afterwards must come from SetFormat and not from the row before.
        camera->SetAspect(ZozCamera::eWindowSize, 10, 10);
        camera->SetFormat(ZozCamera::EFormat(c.format));
        EXPECT_EQ(camera->GetFormat(), c.format);
        EXPECT_EQ(camera->GetAspectRatioMode(), ZozCamera::eFixedResolution) << c.format;
        EXPECT_EQ(camera->AspectWidth.Get(), c.width) << c.format;
        EXPECT_EQ(camera->AspectHeight.Get(), c.height) << c.format;
        EXPECT_EQ(camera->GetPixelRatio(), c.ratio) << c.format;
    }
    // Unknown formats only make the format custom.
    for (int format : {0, 11, -1}) {
        // HD goes first to supply a size and a pixel ratio that the unknown format must then leave
        // alone.
        camera->SetFormat(ZozCamera::eHD);
        camera->SetFormat(ZozCamera::EFormat(format));
        EXPECT_EQ(camera->GetFormat(), ZozCamera::eCustomFormat);
        EXPECT_EQ(camera->AspectWidth.Get(), 1920.0);
        EXPECT_EQ(camera->GetPixelRatio(), 0.99999999995625);
    }
}

// In the fixed ratio, fixed width and fixed height modes, SetFormat keeps the mode and stores the
// format's size in that mode's own terms. From window size it switches to fixed resolution
// instead, as the test before shows.
TEST_F(ZozCameraTest, FormatConvertsBackToThePreviousMode)
{
    ZozCamera* camera = NewCamera();
    camera->SetAspect(ZozCamera::eFixedRatio, 2.0, 5.0);
    camera->SetFormat(ZozCamera::eD1NTSC);
    // Fixed ratio stores the shape of the picture over a height of 1, so the pixel ratio is
    // included: 720 / 486 x 0.8999999999775. The second check allows for the rounding of that
    // product.
    EXPECT_EQ(camera->AspectWidth.Get(), 720.0 / 486.0 * 0.8999999999775);
    EXPECT_NEAR(camera->AspectWidth.Get(), 1.3333333333, 1e-12);
    EXPECT_EQ(camera->AspectHeight.Get(), 1.0);
    EXPECT_EQ(camera->GetAspectRatioMode(), ZozCamera::eFixedRatio);
    EXPECT_EQ(camera->GetFormat(), ZozCamera::eD1NTSC);

    camera->SetAspect(ZozCamera::eFixedWidth, 10.0, 1.0);
    camera->SetFormat(ZozCamera::ePAL);
    EXPECT_EQ(camera->AspectWidth.Get(), 570.0);
    // Fixed width keeps the width in pixels and stores the height as a fraction of it, 486 / 570
    // or about 0.853, without the pixel ratio.
    EXPECT_EQ(camera->AspectHeight.Get(), 486.0 / 570.0);
    EXPECT_EQ(camera->GetAspectRatioMode(), ZozCamera::eFixedWidth);

    camera->SetAspect(ZozCamera::eFixedHeight, 1.0, 10.0);
    camera->SetFormat(ZozCamera::eHD);
    // The mirror case: the height stays in pixels and the width becomes 1920 / 1080, about 1.778.
    EXPECT_EQ(camera->AspectWidth.Get(), 1920.0 / 1080.0);
    EXPECT_EQ(camera->AspectHeight.Get(), 1080.0);
    EXPECT_EQ(camera->GetAspectRatioMode(), ZozCamera::eFixedHeight);
}

TEST_F(ZozCameraTest, AspectMinimums)
{
    struct Case
    {
        ZozCamera::EAspectRatioMode mode;
        double width, height, storedWidth, storedHeight;
    };
    // The minimum depends on what a number means in its mode: 1 where it is a size in pixels,
    // 0.001 where it is a ratio. Window size stores its input unchecked, even -3, and fixed ratio
    // replaces any height with 1, so the 7 is dropped.
    const Case kCases[] = {
        {ZozCamera::eWindowSize, -3, 0, -3, 0},
        {ZozCamera::eFixedRatio, 0, 7, 0.001, 1},
        {ZozCamera::eFixedResolution, 0.5, 0, 1, 1},
        {ZozCamera::eFixedWidth, 0, 0, 1, 0.001},
        {ZozCamera::eFixedHeight, 0, 0, 0.001, 1},
        {ZozCamera::eFixedRatio, 2.5, 7, 2.5, 1},
        // An unknown mode leaves the size of the row before.
        {ZozCamera::EAspectRatioMode(9), 55, 66, 2.5, 1},
    };
    // The rows share one camera, and their order matters: with a new camera in each round the last
    // row would have no 2.5 x 1 to find.
    ZozCamera* camera = NewCamera();
    for (const Case& c : kCases) {
        // Written straight to the property, past SetFormat, so mode and size stay as they are and
        // the switch to the custom format can be observed in each row.
        camera->CameraFormat.Set(ZozCamera::eNTSC);
        camera->SetAspect(c.mode, c.width, c.height);
        EXPECT_EQ(camera->AspectWidth.Get(), c.storedWidth) << c.mode;
        EXPECT_EQ(camera->AspectHeight.Get(), c.storedHeight) << c.mode;
        EXPECT_EQ(camera->GetFormat(), ZozCamera::eCustomFormat);
        // The mode is stored as given, even the unknown 9 whose size was ignored.
        EXPECT_EQ(camera->GetAspectRatioMode(), c.mode);
    }
}

TEST_F(ZozCameraTest, PixelRatioAndPlanes)
{
    ZozCamera* camera = NewCamera();
    camera->SetFormat(ZozCamera::eNTSC);
    // Writing the value already held is no change and must not turn NTSC into a custom format; the
    // clamped 100 below does.
    camera->SetPixelRatio(camera->GetPixelRatio());
    EXPECT_EQ(camera->GetFormat(), ZozCamera::eNTSC);
    camera->SetPixelRatio(100.0);
    EXPECT_EQ(camera->GetPixelRatio(), 20.0);
    EXPECT_EQ(camera->GetFormat(), ZozCamera::eCustomFormat);
    camera->SetPixelRatio(0.0);
    EXPECT_EQ(camera->GetPixelRatio(), 0.05);
    // A size of 0 x 0 has no shape to divide by, so the third argument comes back as it is. For 1
    // x 1 the shape is 1, which gives the same number.
    EXPECT_EQ(camera->ComputePixelRatio(0, 0, 1.7), 1.7);
    EXPECT_EQ(camera->ComputePixelRatio(1, 1, 1.7), 1.7);
    // The same formula as behind the format table, here giving about 0.999999999975.
    EXPECT_EQ(camera->ComputePixelRatio(640, 480, 1.3333333333), 1.3333333333 / (640.0 / 480.0));

    // 5000 lies beyond the template's far plane of 4000, so far is moved along to 5000.
    camera->SetNearPlane(5000.0);
    EXPECT_EQ(camera->GetNearPlane(), 5000.0);
    EXPECT_EQ(camera->GetFarPlane(), 5000.0);
    // The other direction: 0 is raised to the minimum 0.001, and near is pulled down from 5000 to
    // meet it.
    camera->SetFarPlane(0.0);
    EXPECT_EQ(camera->GetFarPlane(), 0.001);
    EXPECT_EQ(camera->GetNearPlane(), 0.001);
    camera->SetFarPlane(1e9);
    EXPECT_EQ(camera->GetFarPlane(), 600000.0);
    // -4 is raised to 0.001. Far stays at 600000, because the other plane moves only when the two
    // would cross.
    camera->SetNearPlane(-4.0);
    EXPECT_EQ(camera->GetNearPlane(), 0.001);
    EXPECT_EQ(camera->GetFarPlane(), 600000.0);
}

TEST_F(ZozCameraTest, AperturesAndFocalLength)
{
    struct Case
    {
        int format;
        double width, height, squeeze;
    };
    // Width and height are in inches, as the factor 25.4 in the focal length formulas shows.
    // Format 7 is the one with a squeeze other than 1.
    const Case kCases[] = {
        {1, 0.404, 0.295, 1}, {2, 0.493, 0.292, 1},  {3, 0.864, 0.630, 1},  {4, 0.816, 0.612, 1},
        {5, 0.980, 0.735, 1}, {6, 0.825, 0.446, 1},  {7, 0.864, 0.732, 2},  {8, 2.066, 0.906, 1},
        {9, 1.485, 0.991, 1}, {10, 2.080, 1.480, 1}, {11, 2.772, 2.072, 1},
    };
    ZozCamera* camera = NewCamera();
    for (const Case& c : kCases) {
        camera->SetApertureFormat(ZozCamera::EApertureFormat(c.format));
        EXPECT_EQ(camera->GetApertureFormat(), c.format);
        EXPECT_EQ(camera->GetApertureWidth(), c.width) << c.format;
        EXPECT_EQ(camera->GetApertureHeight(), c.height) << c.format;
        EXPECT_EQ(camera->GetSqueezeRatio(), c.squeeze) << c.format;
        // The film ratio leaves the squeeze out: format 7 gives 0.864 / 0.732, about 1.18, and not
        // twice that.
        EXPECT_EQ(camera->FilmAspectRatio.Get(), c.width / c.height) << c.format;
    }
    camera->SetApertureFormat(ZozCamera::e35mmAnamorphic);
    // The mode is still the template's vertical one, so the height counts and the squeeze of 2
    // does not: 0.732 x 25.4 is 18.5928, and 18.5928 / tan(15 degrees) x 0.5 is about 34.69. Keep
    // the factors in this order, since the comparison is exact and regrouping them can change the
    // last bit.
    EXPECT_EQ(camera->ComputeFocalLength(30.0), 0.732 * 25.4 / std::tan(30.0 * 0.017453292519943295 * 0.5) * 0.5);
    camera->SetApertureMode(ZozCamera::eHorizontal);
    // Horizontal mode uses the width and multiplies it by the squeeze, 0.864 x 25.4 x 2 = 43.8912,
    // so the same 30 degrees now need a focal length of about 81.9.
    const double aperture = 0.864 * 25.4 * 2.0;
    EXPECT_EQ(camera->ComputeFocalLength(30.0), aperture / std::tan(30.0 * 0.017453292519943295 * 0.5) * 0.5);
    // The inverse formula: twice atan(43.8912 / 50 x 0.5), turned into degrees, is about 47.4.
    EXPECT_EQ(camera->ComputeFieldOfView(50.0), 2.0 * std::atan(aperture / 50.0 * 0.5) * 57.29577951308232);
    // Zero would be a division by zero in both formulas, by tan(0) in one and by the focal length
    // in the other; the answer is 0 instead.
    EXPECT_EQ(camera->ComputeFocalLength(0.0), 0.0);
    EXPECT_EQ(camera->ComputeFieldOfView(0.0), 0.0);

    // The same width keeps the format; a new one is floored and makes it custom.
    camera->SetApertureWidth(0.864);
    EXPECT_EQ(camera->GetApertureFormat(), ZozCamera::e35mmAnamorphic);
    camera->SetApertureWidth(0.0);
    EXPECT_EQ(camera->GetApertureWidth(), 0.0001);
    EXPECT_EQ(camera->GetApertureFormat(), ZozCamera::eCustomAperture);
    // The film ratio is derived from the raised width, so an input of 0 gives 0.0001 / 0.732 and
    // not 0.
    EXPECT_EQ(camera->FilmAspectRatio.Get(), 0.0001 / 0.732);
    // A known format is chosen again because the width call has left it custom, and the squeeze
    // setter's own switch to custom would go unseen.
    camera->SetApertureFormat(ZozCamera::eIMAX);
    camera->SetSqueezeRatio(-1.0);
    EXPECT_EQ(camera->GetSqueezeRatio(), 0.0001);
    EXPECT_EQ(camera->GetApertureFormat(), ZozCamera::eCustomAperture);
    camera->SetApertureFormat(ZozCamera::eIMAX);
    camera->SetApertureHeight(1.0);
    // With a height of 1 the film ratio equals the width of 2.772.
    EXPECT_EQ(camera->FilmAspectRatio.Get(), 2.772);
    // 12 is one past the last film format. It makes the format custom but leaves the size alone,
    // so the width is still the 2.772 set by eIMAX.
    camera->SetApertureFormat(ZozCamera::EApertureFormat(12));
    EXPECT_EQ(camera->GetApertureFormat(), ZozCamera::eCustomAperture);
    EXPECT_EQ(camera->GetApertureWidth(), 2.772);
}

TEST_F(ZozCameraTest, NamesCopyAndReset)
{
    ZozCamera* camera = NewCamera();
    // A media name is null until one has been set.
    EXPECT_EQ(camera->GetBackgroundMediaName(), nullptr);
    EXPECT_EQ(camera->LastUpDirection(), ZozVector4(0, 0, 0, 0));
    camera->SetBackgroundMediaName("bgMedia");
    camera->SetBackgroundFileName("bg.png");
    camera->SetForegroundMediaName("fgMedia");
    camera->SetForegroundFileName("fg.png");
    camera->FocusDistance.Set(12.0);
    ZozCamera* other = New<ZozCamera>("other");
    // Copy takes over the properties and the background names but not the foreground ones. Giving
    // the target its own foreground media name first shows that it is left alone, while its
    // foreground file name stays null although the source has one.
    other->SetForegroundMediaName("kept");
    other->Copy(*camera);
    EXPECT_STREQ(other->GetBackgroundMediaName(), "bgMedia");
    EXPECT_STREQ(other->GetBackgroundFileName(), "bg.png");
    EXPECT_STREQ(other->GetForegroundMediaName(), "kept");
    EXPECT_EQ(other->GetForegroundFileName(), nullptr);
    EXPECT_EQ(other->FocusDistance.Get(), 12.0);

    ZozCameraStereo* stereo = New<ZozCameraStereo>("stereo");
    // A source of another class must not disturb what the camera holds: the background name stays,
    // and so does the focus distance of 12.
    other->Copy(*stereo);
    EXPECT_STREQ(other->GetBackgroundMediaName(), "bgMedia");
    EXPECT_EQ(other->FocusDistance.Get(), 12.0);

    // Reset brings the copied focus distance of 12 back to the template's 200. It also sets the
    // last up direction to (0, 1, 0, 1), whereas a camera that was just created has four zeros
    // there.
    other->Reset();
    EXPECT_EQ(other->FocusDistance.Get(), 200.0);
    EXPECT_EQ(other->FieldOfView.Get(), 25.114999771118164);
    EXPECT_EQ(other->LastUpDirection(), ZozVector4(0, 1, 0, 1));
    EXPECT_EQ(other->GetForegroundTexture(), nullptr);
}

TEST_F(ZozCameraTest, ForegroundTextureReplacesEverySource)
{
    ZozCamera* camera = NewCamera();
    ZozTexture* first = ZozTexture::Create(mManager, "first");
    ZozTexture* second = ZozTexture::Create(mManager, "second");
    camera->SetForegroundTexture(first);
    EXPECT_EQ(camera->GetForegroundTexture(), first);
    // Setting a texture also marks the property as overriding its template.
    EXPECT_EQ(camera->FrontPlateTexture.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    camera->SetForegroundTexture(second);
    EXPECT_EQ(camera->GetForegroundTexture(), second);
    // The second texture took the place of the first; a setter that merely connected would leave
    // two sources here.
    EXPECT_EQ(camera->FrontPlateTexture.GetSrcObjectCount(), 1);
    // Something other than a texture is not handed out.
    camera->FrontPlateTexture.DisconnectAllSrcObject();
    // Goes past the setter to put a plain object into the property, so the getter has to check the
    // type and answer null.
    camera->FrontPlateTexture.ConnectSrcObject(ZozObject::Create(mManager, "plain"));
    EXPECT_EQ(camera->GetForegroundTexture(), nullptr);
    // Null empties the property, and that includes the plain object, which the getter would not
    // hand out.
    camera->SetForegroundTexture(nullptr);
    EXPECT_EQ(camera->FrontPlateTexture.GetSrcObjectCount(), 0);
}
