// The camera in the animated scene: position, look-at point and up direction at a time, projection for an image
// size, and what it can see. Depth in camera space is x: a camera looks along its node's x axis.

#include <cmath>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// One absolute tolerance serves vector components, unit directions and the roll in degrees alike,
// so a roll of 0.0000005 counts as no roll.
const double kCameraNearZero = 1e-6;

// All four components must lie within the tolerance, so w alone can keep a vector from counting as
// zero.
bool CameraNearZero(const ZozVector4& v)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v[i]) > kCameraNearZero)
            return false;
    return true;
}

ZozVector4 CameraPoint(const ZozDouble3& value)
{
    return ZozVector4(value[0], value[1], value[2], 0.0);
}

ZozVector4 CameraNormalized(ZozVector4 v)
{
    v.Normalize();
    return v;
}

ZozAMatrix CameraRotation(double x, double y, double z)
{
    return ZozAMatrix(ZozVector4(0.0, 0.0, 0.0), ZozVector4(x, y, z), ZozVector4(1.0, 1.0, 1.0));
}

// GetNode(0) in one look-up: the first node destination, null without one.
ZozNode* CameraNode(const ZozCamera& camera)
{
    return camera.mRootProperty.GetDstObject<ZozNode>(0);
}

ZozVector4 CameraGlobalTranslation(ZozNode& node, const ZozTime& time)
{
    return node.EvaluateGlobalTransform(time).GetT();
}

} // namespace

ZozVector4 ZozCamera::EvaluatePosition(const ZozTime& time) const
{
    // An attached node overrides the Position property, which is read only for a camera without a
    // node and then gives the same stored value for every time.
    if (ZozNode* node = CameraNode(*this))
        return CameraGlobalTranslation(*node, time);
    return CameraPoint(Position.Get());
}

// The sources are tried in a fixed order: a node's target wins over its rotation, and the stored
// interest position serves when there is no node, or when the node has neither a target nor a
// curve node on its rotation.
ZozVector4 ZozCamera::EvaluateLookAtPosition(const ZozTime& time) const
{
    ZozNode* node = CameraNode(*this);
    if (!node)
        return CameraPoint(InterestPosition.Get());
    if (ZozNode* target = node->GetTarget())
        return CameraGlobalTranslation(*target, time);
    // A rotation with a curve node sets the view itself, so the result is the point one local unit
    // along the node's x axis. An unturned, unscaled node at (5, 0, 0) gives (6, 0, 0). Only the
    // direction from the node carries meaning, not the distance.
    if (node->LclRotation.GetCurveNode(false))
        return node->EvaluateGlobalTransform(time).MultT(ZozVector4(1.0, 0.0, 0.0));
    return CameraPoint(InterestPosition.Get());
}

// Up comes from the first source that applies: the up target, the node's own axes, or the UpVector
// property made perpendicular to the view. The result is then turned about the view line for roll
// or continuity. Each call compares with mLastUp and overwrites it, although the method is const,
// so the answer depends on the call before and the order of evaluation matters.
ZozVector4 ZozCamera::EvaluateUpDirection(const ZozVector4& position, const ZozVector4& lookAt,
                                          const ZozTime& time) const
{
    // Only something connected to "Roll" (a curve node, a driving property) can make its evaluated value
    // differ from the stored one; the evaluator's state look-up is the dearest step of the evaluation.
    ZozProperty roll = Roll;
    const double rollValue = roll.GetSrcCount() > 0 ? roll.EvaluateValue<double>(time) : Roll.Get();
    const bool hasRoll = std::fabs(rollValue) > kCameraNearZero;
    ZozAMatrix r;
    if (hasRoll)
        r = CameraRotation(rollValue, 0.0, 0.0);

    // d points backwards, from the look-at point to the camera: a camera at (0, 0, 10) looking at
    // the origin gives (0, 0, 1). When both points coincide there is no direction to normalize,
    // and x stands in.
    ZozVector4 d = position - lookAt;
    if (CameraNearZero(d))
        d[0] = 1.0;
    else
        d.Normalize();

    ZozVector4 u;
    ZozVector4 s;
    bool found = false;
    ZozNode* node = CameraNode(*this);
    ZozNode* upTarget = node ? node->GetTargetUp() : nullptr;
    if (upTarget) {
        const ZozVector4 w = CameraGlobalTranslation(*upTarget, time) - position;
        // Removing the part of w that lies along d leaves the up direction perpendicular to the
        // view. With d = (0, 0, 1) and w = (0, 3, 4), the dot product is 4 and u becomes (0, 3,
        // 0), then (0, 1, 0). An up target on the view line leaves nothing, hence the y fallback.
        u = w - d * (w.DotProduct(d) / d.DotProduct(d));
        if (CameraNearZero(u))
            u[1] = 1.0;
        else
            u.Normalize();
        // The third axis is worked out here only for a roll, which mixes it into u; a half turn
        // merely reverses u.
        if (hasRoll)
            s = CameraNormalized(d.CrossProduct(u));
        found = true;
    } else if (node) {
        const ZozDouble3 lcl = node->LclRotation.Get();
        const ZozDouble3 post = node->PostRotation.Get();
        // A node that is not turned, the usual one behind a target, needs no trigonometry.
        const bool turned =
            lcl[0] != 0.0 || lcl[1] != 0.0 || lcl[2] != 0.0 || post[0] != 0.0 || post[1] != 0.0 || post[2] != 0.0;
        const ZozAMatrix m =
            turned ? CameraRotation(lcl[0], lcl[1], lcl[2]) * CameraRotation(post[0], post[1], post[2]) : ZozAMatrix();
        d[3] = 0.0;
        // The node's axes are taken over only if its x row agrees with d within the tolerance;
        // otherwise found stays false and UpVector decides. An unturned node has the row (1, 0,
        // 0), so it matches a camera at (10, 0, 0) looking at the origin, and u becomes (0, 1, 0).
        if (d.Compare(m.GetRow(0), kCameraNearZero) == 0 && std::fabs(d[3] - m.GetRow(0)[3]) <= kCameraNearZero) {
            d = m.GetRow(0);
            u = m.GetRow(1);
            s = m.GetRow(2);
            found = true;
        }
    }
    if (!found) {
        // The double cross product keeps the part of UpVector perpendicular to d: d = (0, 0, 1)
        // and up (0, 1, 0) give s = (-1, 0, 0) and u = (0, 1, 0). If UpVector runs along d, the
        // first product vanishes and the previous up takes its place.
        s = CameraNormalized(d.CrossProduct(CameraPoint(UpVector.Get())));
        if (s.Length() < kCameraNearZero)
            s = d.CrossProduct(mLastUp);
        u = CameraNormalized(s.CrossProduct(d));
    }

    // A negative product means that the new up is more than 90 degrees away from the previous one.
    // A half turn about the view line then keeps the image from flipping between calls: u = (0, 1,
    // 0) after a last up of (0, -1, 0) comes back as (0, -1, 0).
    const double facing = u.DotProduct(mLastUp);
    if (facing < 0.0)
        r = CameraRotation(180.0, 0.0, 0.0);
    if (facing < 0.0 || hasRoll) {
        ZozAMatrix b;
        b.SetRow(0, d);
        b.SetRow(1, u);
        b.SetRow(2, s);
        b = b * r;
        u = b.GetRow(1);
    }
    mLastUp = u;
    return u;
}

// Sizes, film measures or planes that fail the checks, and projection types not handled here, give
// a default-constructed matrix. ComputeWorldToScreen recognizes failure by comparing with exactly
// that value, so the early returns must leave the result untouched.
ZozMatrix ZozCamera::ComputeProjectionMatrix(int width, int height, bool vertical) const
{
    ZozMatrix result;
    const double fw = FilmWidth.Get();
    const double fh = FilmHeight.Get();
    const double n = NearPlane.Get();
    const double f = FarPlane.Get();
    if (f < n || width < 1 || height < 1 || fw <= 0.0 || fh <= 0.0 || n <= 0.0)
        return result;
    const double w = double(width);
    const double h = double(height);
    const EProjectionType type = ProjectionType.Get();
    if (type == ePerspective) {
        const double fl = FocalLength.Get();
        if (fl <= 0.0)
            return result;
        // The focal length in pixels.
        const double d = (w / (fw * 2.54)) * fl * 0.1;
        // The tangent of this half angle is half the chosen image side divided by the focal length
        // in pixels. A film width of 1 inch, a focal length of 25.4 mm and a width of 1000 give
        // 1000 pixels; with vertical set and a height of 500, t is 0.25, so the y scale is 4 and
        // the x scale 4 / 2 = 2.
        const double a = std::atan((vertical ? h : w) / (2.0 * d));
        const double t = std::tan(2.0 * a * 0.5);
        result.Set(0, 0, (1.0 / t) / (w / h));
        result.Set(1, 1, 1.0 / t);
        result.Set(2, 2, (n + f) / (n - f));
        result.Set(2, 3, -1.0);
        result.Set(3, 2, 2.0 * f * n / (n - f));
    } else if (type == eOrthogonal) {
        // The visible area is the image size times the zoom: a width of 200 at zoom 0.1 shows 20
        // units, and the x scale is 2 / 20 = 0.1.
        const double z = OrthoZoom.Get();
        result.Set(0, 0, 2.0 / (z * w));
        result.Set(1, 1, 2.0 / (h * z));
        result.Set(2, 2, 1.0 / (n - f));
        result.Set(3, 2, n / (n - f));
    } else {
        return result;
    }
    // Either offset shifts the projection along its own axis; a zero offset contributes nothing.
    const double offsetX = FilmOffsetX.Get();
    const double offsetY = FilmOffsetY.Get();
    if (offsetX != 0.0 || offsetY != 0.0) {
        const double zoom = type == eOrthogonal ? OrthoZoom.Get() : 1.0;
        const double ox = offsetX * 2.54 * zoom;
        const double oy = offsetY * 2.54 * zoom;
        ZozAMatrix shift;
        // Clip space is 2 wide, so the offset counts as twice its share of the film: 0.1 on a film
        // width of 1 shifts a perspective image by -0.2. Multiplying from the left applies the
        // shift after the projection.
        shift.SetT(ZozVector4(-2.0 * ox / (fw * 2.54), -2.0 * oy / (fh * 2.54), 0.0));
        result = ZozMatrix(shift) * result;
    }
    return result;
}

ZozMatrix ZozCamera::ComputeWorldToScreen(int width, int height, const ZozAMatrix& transform) const
{
    const ZozMatrix p = ComputeProjectionMatrix(width, height, true);
    if (p == ZozMatrix())
        return ZozMatrix();
    // The factors act from right to left, so the transform must already take world points into
    // camera space. The quarter turn about y then carries the camera's x axis onto -z, the
    // direction in which the projection looks.
    return p * ZozMatrix(CameraRotation(0.0, 90.0, 0.0)) * ZozMatrix(transform);
}

// The result is a unit direction along the line through the pixel, not a point. Evaluating the up
// direction on the way also updates mLastUp.
ZozVector4 ZozCamera::ComputeScreenToWorld(float x, float y, float width, float height, const ZozTime& time) const
{
    // The screen coordinates divide by the size; a manipulator's viewport is empty until it is set.
    if (!(width >= 1.0f) || !(height >= 1.0f))
        return ZozVector4();
    // The size check above keeps the truncated sizes at 1 or more, which the projection requires;
    // a width of 1.9 becomes 1.
    const ZozMatrix p = ComputeProjectionMatrix(int(width), int(height), width > height);
    ZozNode* node = CameraNode(*this);
    const ZozVector4 position = node ? CameraGlobalTranslation(*node, time) : CameraPoint(Position.Get());
    const ZozVector4 lookAt = EvaluateLookAtPosition(time);
    const ZozVector4 up = EvaluateUpDirection(position, lookAt, time);
    ZozMatrix view;
    view.SetLookAtRH(position, lookAt, up);
    const ZozMatrix q = (p * view).Inverse();
    // Pixels map to -1..1 with y reversed, since screen y grows downwards. In a 200 by 100
    // viewport, the pixel (50, 25) becomes (-0.5, 0.5).
    const float nx = (x + x) / width - 1.0f;
    const float ny = 1.0f - (y + y) / height;
    const ZozVector4 a = q.MultNormalize(ZozVector4(nx, ny, NearPlane.Get(), 1.0));
    const ZozVector4 b = q.MultNormalize(ZozVector4(nx, ny, FarPlane.Get(), 1.0));
    return CameraNormalized(a - b);
}

bool ZozCamera::IsPointInView(const ZozMatrix& worldToScreen, const ZozMatrix& worldToCamera,
                              const ZozVector4& point) const
{
    ZozVector4 q = point;
    q[3] = 1.0;
    const ZozVector4 c = worldToCamera.MultNormalize(q);
    // Depth is tested separately because the perspective divide can bring a point behind the
    // camera back inside the -1..1 square. Points exactly on either plane count as visible.
    if (!(NearPlane.Get() <= c[0] && c[0] <= FarPlane.Get()))
        return false;
    const ZozVector4 s = worldToScreen.MultNormalize(q);
    return -1.0 <= s[0] && s[0] <= 1.0 && -1.0 <= s[1] && s[1] <= 1.0;
}

// This rejects a box only when all its corners lie beyond the same plane or image edge. A box that
// surrounds the view therefore passes although none of its corners is visible, and some boxes just
// past a corner of the image pass too. The array must hold eight corners.
bool ZozCamera::IsBoundingBoxInView(const ZozMatrix& worldToScreen, const ZozMatrix& worldToCamera,
                                    const ZozVector4* corners) const
{
    if (!corners)
        return false;
    const double n = NearPlane.Get();
    const double f = FarPlane.Get();
    bool beforeFar = false;
    bool beyondNear = false;
    // Each side stops at the first corners that settle it: later corners cannot change the answer.
    for (int i = 0; i < 8 && !(beyondNear && beforeFar); ++i) {
        ZozVector4 q = corners[i];
        q[3] = 1.0;
        const double depth = worldToCamera.MultNormalize(q)[0];
        // Different corners may settle the two flags. With planes at 1 and 100, corners at depths
        // 0.5 and 200 pass together, because the box spans the whole range.
        beyondNear = beyondNear || depth >= n;
        beforeFar = beforeFar || depth <= f;
    }
    if (!beyondNear || !beforeFar)
        return false;
    // Each flag records that some corner lies on the inner side of one edge: right means right of
    // the left edge at -1, and below means under the top edge at 1.
    bool right = false, left = false, below = false, above = false;
    for (int i = 0; i < 8 && !(right && left && below && above); ++i) {
        const ZozVector4 s = worldToScreen.MultNormalize(corners[i]);
        right = right || s[0] > -1.0;
        left = left || s[0] < 1.0;
        below = below || s[1] < 1.0;
        above = above || s[1] > -1.0;
    }
    return right && left && below && above;
}

} // namespace zudavi
