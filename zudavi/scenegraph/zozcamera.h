#pragma once
// A camera node attribute: its whole description as typed properties (position, up vector and interest, film
// back and aperture, field of view and focal length, clip planes, image format, back and front plates, display,
// depth of field, antialiasing and motion blur), four media names, and the arithmetic between focal length,
// field of view and film back.

#include "zudavi/base/zozvector4.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozAMatrix;
class ZozMatrix;
class ZozTexture;
class ZozTime;

class ZozCamera : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozCamera, ZozNodeAttribute)

public:
    // Enumeration values are file values; their labels are file words.
    enum EProjectionType : int { ePerspective = 0, eOrthogonal = 1 };
    enum EAspectRatioMode : int {
        eWindowSize = 0,
        eFixedRatio = 1,
        eFixedResolution = 2,
        eFixedWidth = 3,
        eFixedHeight = 4
    };
    enum EFormat : int {
        eCustomFormat = 0,
        eD1NTSC = 1,
        eNTSC = 2,
        ePAL = 3,
        eD1PAL = 4,
        eHD = 5,
        e640x480 = 6,
        e320x200 = 7,
        e320x240 = 8,
        e128x128 = 9,
        eFullscreen = 10
    };
    enum EApertureFormat : int {
        eCustomAperture = 0,
        e16mmTheatrical = 1,
        eSuper16mm = 2,
        e35mmAcademy = 3,
        e35mmTVProjection = 4,
        e35mmFullAperture = 5,
        e35mm185Projection = 6,
        e35mmAnamorphic = 7,
        e70mmProjection = 8,
        eVistaVision = 9,
        eDynaVision = 10,
        eIMAX = 11
    };
    enum EApertureMode : int { eHorizAndVert = 0, eHorizontal = 1, eVertical = 2, eFocalLength = 3 };
    enum EGateFit : int {
        eFitNone = 0,
        eFitVertical = 1,
        eFitHorizontal = 2,
        eFitFill = 3,
        eFitOverscan = 4,
        eFitStretch = 5
    };
    enum EFilmRollOrder : int { eRotateFirst = 0, eTranslateFirst = 1 };
    enum EFrontBackPlaneDisplayMode : int { ePlanesDisabled = 0, ePlanesAlways = 1, ePlanesWhenMedia = 2 };
    enum EFrontBackPlaneDistanceMode : int { eRelativeToInterest = 0, eRelativeToCamera = 1 };
    enum ESafeAreaStyle : int { eSafeAreaRound = 0, eSafeAreaSquare = 1 };
    enum EFocusDistanceSource : int { eFocusSrcCameraInterest = 0, eFocusSpecificDistance = 1 };
    enum EAntialiasingMethod : int { eAAOversampling = 0, eAAHardware = 1 };
    enum ESamplingType : int { eSamplingUniform = 0, eSamplingStochastic = 1 };

    // Every property back to the class template's value; the last up direction (0, 1, 0, 1).
    void Reset();

    EFormat GetFormat() const { return CameraFormat.Get(); }
    // A format outside 1 to 10 only makes the format custom; a known one stores its size and pixel ratio and
    // converts the size back to the aspect mode that was set.
    void SetFormat(EFormat format);
    EAspectRatioMode GetAspectRatioMode() const { return AspectRatioMode.Get(); }
    // The size by the mode's minimums; the format becomes custom.
    void SetAspect(EAspectRatioMode mode, double width, double height);
    double GetPixelRatio() const { return PixelAspectRatio.Get(); }
    // Clamped into 0.05 to 20; a changed ratio makes the format custom.
    void SetPixelRatio(double ratio);
    // A width or height of 0 counts as 1.
    double ComputePixelRatio(unsigned int width, unsigned int height, double screenRatio = 1.3333333333);

    double GetNearPlane() const { return NearPlane.Get(); }
    double GetFarPlane() const { return FarPlane.Get(); }
    // Clamped into 0.001 to 600000; the other plane follows so that near never lies beyond far.
    void SetNearPlane(double distance);
    void SetFarPlane(double distance);

    EApertureFormat GetApertureFormat() const { return FilmFormat.Get(); }
    // A format outside 1 to 11 only makes the aperture custom; the film aspect ratio is recomputed.
    void SetApertureFormat(EApertureFormat format);
    EApertureMode GetApertureMode() const { return ApertureMode.Get(); }
    void SetApertureMode(EApertureMode mode) { ApertureMode.Set(mode); }
    double GetApertureWidth() const { return FilmWidth.Get(); }
    double GetApertureHeight() const { return FilmHeight.Get(); }
    double GetSqueezeRatio() const { return FilmSqueezeRatio.Get(); }
    // A changed value, at least 0.0001, makes the aperture custom.
    void SetApertureWidth(double width);
    void SetApertureHeight(double height);
    void SetSqueezeRatio(double ratio);

    // Degrees to millimetres and back for this camera's film back; 0 gives 0.
    double ComputeFocalLength(double angleOfView) const;
    double ComputeFieldOfView(double focalLength) const;

    void SetShowFrontPlate(bool show) { ShowFrontplate.Set(show); }
    bool GetShowFrontPlate() const { return ShowFrontplate.Get(); }
    void SetViewFrustumFrontPlaneMode(EFrontBackPlaneDisplayMode mode) { ViewFrustumFrontPlaneMode.Set(mode); }
    EFrontBackPlaneDisplayMode GetViewFrustumFrontPlaneMode() const { return ViewFrustumFrontPlaneMode.Get(); }
    void SetViewFrustumBackPlaneMode(EFrontBackPlaneDisplayMode mode) { ViewFrustumBackPlaneMode.Set(mode); }
    EFrontBackPlaneDisplayMode GetViewFrustumBackPlaneMode() const { return ViewFrustumBackPlaneMode.Get(); }
    void SetFrontPlaneDistance(double distance) { FrontPlaneDistance.Set(distance); }
    double GetFrontPlaneDistance() const { return FrontPlaneDistance.Get(); }
    void SetFrontPlaneDistanceMode(EFrontBackPlaneDistanceMode mode) { FrontPlaneDistanceMode.Set(mode); }
    EFrontBackPlaneDistanceMode GetFrontPlaneDistanceMode() const { return FrontPlaneDistanceMode.Get(); }
    void SetBackPlaneDistanceMode(EFrontBackPlaneDistanceMode mode) { BackPlaneDistanceMode.Set(mode); }
    EFrontBackPlaneDistanceMode GetBackPlaneDistanceMode() const { return BackPlaneDistanceMode.Get(); }
    void SetForegroundOpacity(double opacity) { ForegroundOpacity.Set(opacity); }
    double GetForegroundOpacity() const { return ForegroundOpacity.Get(); }
    void SetBackgroundAlphaTreshold(double treshold) { BackgroundAlphaTreshold.Set(treshold); }
    double GetBackgroundAlphaTreshold() const { return BackgroundAlphaTreshold.Get(); }
    void SetViewCameraInterest(bool view) { ViewCameraToLookAt.Set(view); }
    bool GetViewCameraInterest() const { return ViewCameraToLookAt.Get(); }
    void SetViewNearFarPlanes(bool view) { ViewFrustumNearFarPlane.Set(view); }
    bool GetViewNearFarPlanes() const { return ViewFrustumNearFarPlane.Get(); }
    void SetBackPlateFitImage(bool value) { BackPlateFitImage.Set(value); }
    bool GetBackPlateFitImage() const { return BackPlateFitImage.Get(); }
    void SetBackPlateCrop(bool value) { BackPlateCrop.Set(value); }
    bool GetBackPlateCrop() const { return BackPlateCrop.Get(); }
    void SetBackPlateCenter(bool value) { BackPlateCenter.Set(value); }
    bool GetBackPlateCenter() const { return BackPlateCenter.Get(); }
    void SetBackPlateKeepRatio(bool value) { BackPlateKeepRatio.Set(value); }
    bool GetBackPlateKeepRatio() const { return BackPlateKeepRatio.Get(); }
    void SetFrontPlateFitImage(bool value) { FrontPlateFitImage.Set(value); }
    bool GetFrontPlateFitImage() const { return FrontPlateFitImage.Get(); }
    void SetFrontPlateCrop(bool value) { FrontPlateCrop.Set(value); }
    bool GetFrontPlateCrop() const { return FrontPlateCrop.Get(); }
    void SetFrontPlateCenter(bool value) { FrontPlateCenter.Set(value); }
    bool GetFrontPlateCenter() const { return FrontPlateCenter.Get(); }
    void SetFrontPlateKeepRatio(bool value) { FrontPlateKeepRatio.Set(value); }
    bool GetFrontPlateKeepRatio() const { return FrontPlateKeepRatio.Get(); }

    // Null for an empty name.
    void SetBackgroundMediaName(const char* name) { mBackgroundMediaName = name; }
    const char* GetBackgroundMediaName() const;
    void SetBackgroundFileName(const char* name) { mBackgroundFileName = name; }
    const char* GetBackgroundFileName() const;
    void SetForegroundMediaName(const char* name) { mForegroundMediaName = name; }
    const char* GetForegroundMediaName() const;
    void SetForegroundFileName(const char* name) { mForegroundFileName = name; }
    const char* GetForegroundFileName() const;

    // The texture replaces every source of "Foreground Texture" unless the property refuses the change.
    void SetForegroundTexture(ZozTexture* texture);
    // Null unless the first source is a texture.
    ZozTexture* GetForegroundTexture() const;

    // Evaluation and projection, defined in zozcameraevaluation.cpp. The camera looks along its node's x axis;
    // without a node the "Position", "InterestPosition" and "UpVector" properties stand in.
    ZozVector4 EvaluatePosition(const ZozTime& time) const;
    ZozVector4 EvaluateLookAtPosition(const ZozTime& time) const;
    // Rewrites the last up direction, so one camera is evaluated from one thread at a time.
    ZozVector4 EvaluateUpDirection(const ZozVector4& position, const ZozVector4& lookAt, const ZozTime& time) const;
    // The identity for an empty image, a film, near plane or perspective focal length that is not positive, or a
    // far plane nearer than the near plane.
    ZozMatrix ComputeProjectionMatrix(int width, int height, bool vertical) const;
    ZozMatrix ComputeWorldToScreen(int width, int height, const ZozAMatrix& transform) const;
    // The unit world direction through a screen point; the zero vector for a screen below one pixel.
    ZozVector4 ComputeScreenToWorld(float x, float y, float width, float height, const ZozTime& time) const;
    bool IsPointInView(const ZozMatrix& worldToScreen, const ZozMatrix& worldToCamera, const ZozVector4& point) const;
    // Rejected only when every corner lies beyond one and the same boundary.
    bool IsBoundingBoxInView(const ZozMatrix& worldToScreen, const ZozMatrix& worldToCamera,
                             const ZozVector4* corners) const;

    // The up direction that the evaluation computed last.
    ZozVector4& LastUpDirection() const { return mLastUp; }

    // Properties and the two background names; the foreground names stay.
    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;
    ZozNodeAttribute::EType GetAttributeType() const override { return ZozNodeAttribute::eCamera; }

    ZozPropertyT<ZozDouble3> Position;
    ZozPropertyT<ZozDouble3> UpVector;
    ZozPropertyT<ZozDouble3> InterestPosition;
    ZozPropertyT<double> Roll;
    ZozPropertyT<double> OpticalCenterX;
    ZozPropertyT<double> OpticalCenterY;
    ZozPropertyT<ZozDouble3> BackgroundColor;
    ZozPropertyT<double> TurnTable;
    ZozPropertyT<bool> DisplayTurnTableIcon;
    ZozPropertyT<bool> UseMotionBlur;
    ZozPropertyT<bool> UseRealTimeMotionBlur;
    ZozPropertyT<double> MotionBlurIntensity;
    ZozPropertyT<EAspectRatioMode> AspectRatioMode;
    ZozPropertyT<double> AspectWidth;
    ZozPropertyT<double> AspectHeight;
    ZozPropertyT<double> PixelAspectRatio;
    ZozPropertyT<double> FilmOffsetX;
    ZozPropertyT<double> FilmOffsetY;
    ZozPropertyT<double> FilmWidth;
    ZozPropertyT<double> FilmHeight;
    ZozPropertyT<double> FilmAspectRatio;
    ZozPropertyT<double> FilmSqueezeRatio;
    ZozPropertyT<EApertureFormat> FilmFormat;
    ZozPropertyT<double> PreScale;
    ZozPropertyT<double> FilmTranslateX;
    ZozPropertyT<double> FilmTranslateY;
    ZozPropertyT<double> FilmRollPivotX;
    ZozPropertyT<double> FilmRollPivotY;
    ZozPropertyT<double> FilmRollValue;
    ZozPropertyT<EFilmRollOrder> FilmRollOrder;
    ZozPropertyT<EApertureMode> ApertureMode;
    ZozPropertyT<EGateFit> GateFit;
    ZozPropertyT<double> FieldOfView;
    ZozPropertyT<double> FieldOfViewX;
    ZozPropertyT<double> FieldOfViewY;
    ZozPropertyT<double> FocalLength;
    ZozPropertyT<EFormat> CameraFormat;
    ZozPropertyT<bool> UseFrameColor;
    ZozPropertyT<ZozDouble3> FrameColor;
    ZozPropertyT<bool> ShowName;
    ZozPropertyT<bool> ShowInfoOnMoving;
    ZozPropertyT<bool> ShowGrid;
    ZozPropertyT<bool> ShowOpticalCenter;
    ZozPropertyT<bool> ShowAzimut;
    ZozPropertyT<bool> ShowTimeCode;
    ZozPropertyT<bool> ShowAudio;
    ZozPropertyT<ZozDouble3> AudioColor;
    ZozPropertyT<double> NearPlane;
    ZozPropertyT<double> FarPlane;
    ZozPropertyT<bool> AutoComputeClipPanes;
    ZozPropertyT<bool> ViewCameraToLookAt;
    ZozPropertyT<bool> ViewFrustumNearFarPlane;
    ZozPropertyT<EFrontBackPlaneDisplayMode> ViewFrustumBackPlaneMode;
    ZozPropertyT<double> BackPlaneDistance;
    ZozPropertyT<EFrontBackPlaneDistanceMode> BackPlaneDistanceMode;
    ZozPropertyT<EFrontBackPlaneDisplayMode> ViewFrustumFrontPlaneMode;
    ZozPropertyT<double> FrontPlaneDistance;
    ZozPropertyT<EFrontBackPlaneDistanceMode> FrontPlaneDistanceMode;
    ZozPropertyT<bool> LockMode;
    ZozPropertyT<bool> LockInterestNavigation;
    ZozPropertyT<bool> BackPlateFitImage;
    ZozPropertyT<bool> BackPlateCrop;
    ZozPropertyT<bool> BackPlateCenter;
    ZozPropertyT<bool> BackPlateKeepRatio;
    ZozPropertyT<double> BackgroundAlphaTreshold;
    ZozPropertyT<bool> ShowBackplate;
    ZozPropertyT<double> BackPlaneOffsetX;
    ZozPropertyT<double> BackPlaneOffsetY;
    ZozPropertyT<double> BackPlaneRotation;
    ZozPropertyT<double> BackPlaneScaleX;
    ZozPropertyT<double> BackPlaneScaleY;
    ZozPropertyT<ZozObject*> BackPlateTexture;
    ZozPropertyT<bool> FrontPlateFitImage;
    ZozPropertyT<bool> FrontPlateCrop;
    ZozPropertyT<bool> FrontPlateCenter;
    ZozPropertyT<bool> FrontPlateKeepRatio;
    ZozPropertyT<double> ForegroundOpacity;
    ZozPropertyT<bool> ShowFrontplate;
    ZozPropertyT<double> FrontPlaneOffsetX;
    ZozPropertyT<double> FrontPlaneOffsetY;
    ZozPropertyT<double> FrontPlaneRotation;
    ZozPropertyT<double> FrontPlaneScaleX;
    ZozPropertyT<double> FrontPlaneScaleY;
    ZozPropertyT<ZozObject*> FrontPlateTexture;
    ZozPropertyT<bool> DisplaySafeArea;
    ZozPropertyT<bool> DisplaySafeAreaOnRender;
    ZozPropertyT<ESafeAreaStyle> SafeAreaDisplayStyle;
    ZozPropertyT<double> SafeAreaAspectRatio;
    ZozPropertyT<bool> Use2DMagnifierZoom;
    ZozPropertyT<double> _2DMagnifierZoom;
    ZozPropertyT<double> _2DMagnifierX;
    ZozPropertyT<double> _2DMagnifierY;
    ZozPropertyT<EProjectionType> ProjectionType;
    ZozPropertyT<double> OrthoZoom;
    ZozPropertyT<bool> UseRealTimeDOFAndAA;
    ZozPropertyT<bool> UseDepthOfField;
    ZozPropertyT<EFocusDistanceSource> FocusSource;
    ZozPropertyT<double> FocusAngle;
    ZozPropertyT<double> FocusDistance;
    ZozPropertyT<bool> UseAntialiasing;
    ZozPropertyT<double> AntialiasingIntensity;
    ZozPropertyT<EAntialiasingMethod> AntialiasingMethod;
    ZozPropertyT<bool> UseAccumulationBuffer;
    ZozPropertyT<int> FrameSamplingCount;
    ZozPropertyT<ESamplingType> FrameSamplingType;

protected:
    ZozCamera(ZozManager& manager, const char* name);
    ~ZozCamera() override;

private:
    // "FilmHeight" for the vertical mode, else the squeezed "FilmWidth", in millimetres.
    double ApertureMillimetres() const;
    // The size by the mode's minimums, no other change.
    void WriteAspect(EAspectRatioMode mode, double width, double height);
    // The clamped ratio and a custom format, unless the ratio is the one stored.
    void WritePixelRatio(double ratio);

    ZozString mBackgroundMediaName;
    ZozString mBackgroundFileName;
    ZozString mForegroundMediaName;
    ZozString mForegroundFileName;
    mutable ZozVector4 mLastUp;
};

} // namespace zudavi
