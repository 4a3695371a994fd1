/*
 * Derives the film shift and placement of a stereo rig's two eyes from the rig's stored
 * properties. The left and right methods share helpers and differ in the eye they look up, the
 * offset they pass and a sign of -1 or +1. The eyes are looked up through the reference properties
 * on each call rather than cached, so a changed reference takes effect at once. Offsets and
 * matrices are only returned, and the caller has to apply them; binding the eyes' lens properties
 * is a separate step that needs both eyes in place.
 */
#include "zudavi/scenegraph/zozcamerastereo.h"

#include <cmath>

#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCameraStereo)

namespace {

// A refused read, an empty reference and a source of another class all come back as null, so
// callers need a single check. Only the source at index 0 is considered; a camera further down the
// list is not found.
ZozCamera* StereoEye(const ZozProperty& reference)
{
    if (!reference.NotifyGet())
        return nullptr;
    ZozObject* source = reference.GetSrcObject(0);
    if (!source || !source->GetClassId().Is(ZozCamera::ClassId))
        return nullptr;
    return ZozObjectAs<ZozCamera>(source);
}

} // namespace

ZozCameraStereo::ZozCameraStereo(ZozManager& manager, const char* name) : ZozCamera(manager, name) {}

ZozCameraStereo::~ZozCameraStereo() = default;

void ZozCameraStereo::ConstructProperties(bool forceSet)
{
    ZozCamera::ConstructProperties(forceSet);
    const bool f = forceSet;
    // Only the five numeric rig parameters receive this flag; the stereo mode, the eye references
    // and the file names are set up without it.
    const ZozPropertyFlags::EFlags A = ZozPropertyFlags::eAnimatable;
    Stereo.StaticInit(this, "Stereo", ZozEnumDT, eNone, f);
    // The labels must stay in the order of EStereoType, whose values 0 to 3 match their positions;
    // reordering one without the other would make a label select a different mode.
    Stereo.AddEnumValuesOnce({"None", "Converged", "Off-axis", "Parallel"});
    InteraxialSeparation.StaticInit(this, "InteraxialSeparation", ZozDoubleDT, 0.0, f, A);
    ZeroParallax.StaticInit(this, "ZeroParallax", ZozDoubleDT, 0.0, f, A);
    ToeInAdjust.StaticInit(this, "ToeInAdjust", ZozDoubleDT, 0.0, f, A);
    FilmOffsetRightCam.StaticInit(this, "FilmOffsetRightCam", ZozDoubleDT, 0.0, f, A);
    FilmOffsetLeftCam.StaticInit(this, "FilmOffsetLeftCam", ZozDoubleDT, 0.0, f, A);
    RightCamera.StaticInit(this, "RightCamera", ZozReferenceObjectDT, nullptr, f);
    LeftCamera.StaticInit(this, "LeftCamera", ZozReferenceObjectDT, nullptr, f);
    PrecompFileName.StaticInit(this, "PrecompFileName", ZozStringDT, ZozString(""), f);
    RelativePrecompFileName.StaticInit(this, "RelativePrecompFileName", ZozStringDT, ZozString(""), f);
}

ZozStringList ZozCameraStereo::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("CameraStereo");
    return flags;
}

void ZozCameraStereo::Reset()
{
    ResetProperties();
}

ZozCamera* ZozCameraStereo::GetLeftCamera() const
{
    return StereoEye(LeftCamera);
}

ZozCamera* ZozCameraStereo::GetRightCamera() const
{
    return StereoEye(RightCamera);
}

bool ZozCameraStereo::SetLeftCamera(ZozCamera* camera)
{
    LeftCamera.Set(ZozObjectOf(camera));
    return true;
}

bool ZozCameraStereo::SetRightCamera(ZozCamera* camera)
{
    RightCamera.Set(ZozObjectOf(camera));
    return true;
}

// Both eyes are checked before anything is connected, so a missing one never leaves a half-bound
// rig. The binding applies to the eyes referenced at this moment: after replacing an eye, call
// this again. Film offsets are not bound, since they can differ between the eyes.
bool ZozCameraStereo::ConnectProperties()
{
    ZozCamera* left = GetLeftCamera();
    ZozCamera* right = GetRightCamera();
    if (!left || !right)
        return false;
    for (ZozCamera* eye : {left, right}) {
        eye->FocalLength.ConnectSrcProperty(FocalLength);
        eye->FarPlane.ConnectSrcProperty(FarPlane);
        eye->NearPlane.ConnectSrcProperty(NearPlane);
        eye->FilmWidth.ConnectSrcProperty(FilmWidth);
        eye->FilmHeight.ConnectSrcProperty(FilmHeight);
        eye->FilmSqueezeRatio.ConnectSrcProperty(FilmSqueezeRatio);
    }
    return true;
}

// The eye is needed for its existence and, with a mode outside the known four, for its own film
// offset; otherwise the result comes from the rig alone. None and parallel give 0 even when the
// rig holds an offset for that eye.
double ZozCameraStereo::EyeFilmOffsetX(const ZozCamera* eye, double eyeOffset, double sign) const
{
    if (!eye)
        return 0.0;
    switch (Stereo.Get()) {
    case eNone:
    case eParallel:
        return 0.0;
    case eConverged:
        return eyeOffset;
    // The shift grows with separation and focal length and shrinks with the zero-parallax
    // distance. Separation 6, focal length 25.4 and zero parallax 300 give 152.4 / 15240 = 0.01
    // for the left eye and -0.01 for the right, to which the eye's own offset is added.
    case eOffAxis: {
        // Without a zero-parallax distance there is no convergence to shift towards: an infinite or undefined
        // shift would be written into the eye, so the eye keeps its own offset.
        const double shift = InteraxialSeparation.Get() * FocalLength.Get() / (ZeroParallax.Get() * -sign * 50.8);
        return std::isfinite(shift) ? shift + eyeOffset : eyeOffset;
    }
    default:
        return eye->FilmOffsetX.Get();
    }
}

double ZozCameraStereo::ReevaluateLeftCameraFilmOffsetX() const
{
    return EyeFilmOffsetX(GetLeftCamera(), FilmOffsetLeftCam.Get(), -1.0);
}

double ZozCameraStereo::ReevaluateRightCameraFilmOffsetX() const
{
    return EyeFilmOffsetX(GetRightCamera(), FilmOffsetRightCam.Get(), 1.0);
}

// Parallel mode only moves the eye, off-axis adds the toe-in, and converged adds the angle towards
// the zero-parallax distance as well. Since the sign multiplies both the translation and the
// rotation, the two eyes always mirror each other.
ZozAMatrix ZozCameraStereo::EyeLocalMatrix(double sign) const
{
    ZozVector4 translation(0.0, 0.0, 0.0);
    ZozVector4 rotation(0.0, 0.0, 0.0);
    const ZozVector4 scaling(1.0, 1.0, 1.0);
    const int mode = int(Stereo.Get());
    const double separation = InteraxialSeparation.Get();
    // Each eye takes half of the separation, so 6 puts the left eye at x = -3 and the right at x =
    // 3. In mode none both stay at the rig's origin, unturned.
    if (mode != eNone)
        translation[0] = separation * 0.5 * sign;
    if (mode == eOffAxis)
        rotation[1] = sign * ToeInAdjust.Get();
    if (mode == eConverged) {
        // atan keeps a zero parallax at +-90 degrees; with no separation either the eyes do not turn.
        double angle = std::atan(separation / (ZeroParallax.Get() * 2.0)) * kZozRadToDeg;
        if (std::isnan(angle))
            angle = 0.0;
        // With separation 20 and zero parallax 10 the angle is atan(20 / 20) = 45 degrees; a
        // toe-in of 1 makes the rotation 46 for the right eye and -46 for the left.
        rotation[1] = sign * (angle + ToeInAdjust.Get());
    }
    return ZozAMatrix(translation, rotation, scaling);
}

ZozAMatrix ZozCameraStereo::EyeGlobalMatrix(const ZozAMatrix& local) const
{
    ZozNode* node = GetNode();
    if (!node)
        return ZozAMatrix();
    // The local placement stands on the right, so it is applied first, within the rig's space;
    // swapping the factors would offset the eyes along the world's axes instead of the rig's.
    return node->EvaluateGlobalTransform(ZozTime(0)) * local;
}

ZozAMatrix ZozCameraStereo::GetLeftCameraLocalMatrix() const
{
    return EyeLocalMatrix(-1.0);
}

ZozAMatrix ZozCameraStereo::GetRightCameraLocalMatrix() const
{
    return EyeLocalMatrix(1.0);
}

ZozAMatrix ZozCameraStereo::GetLeftCameraGlobalMatrix() const
{
    return EyeGlobalMatrix(GetLeftCameraLocalMatrix());
}

ZozAMatrix ZozCameraStereo::GetRightCameraGlobalMatrix() const
{
    return EyeGlobalMatrix(GetRightCameraLocalMatrix());
}

} // namespace zudavi
