/*
 * A camera's pose is held twice here: in the scene's own properties and in the mDestination
 * members. Begin, Notify and the framing methods work on the members, and Update then carries the
 * properties after them through the SetCamera methods. A camera offered to the Camera property
 * passes ConnectNotify, which turns down animated ones; PropertyNotify then saves its pose, turns
 * it to its look-at and calls Reset, so that both copies agree. Notify acts only after Begin,
 * because it needs the action, the axes and the last point recorded there. With smoothing on,
 * Update has to be called repeatedly for a motion to finish.
 */
#include "zudavi/utilities/zozmanipulators.h"

#include <algorithm>
#include <cmath>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCameraManipulator)

namespace {

// An absolute tolerance, shared by positions, pointer steps and the orthographic zoom; it does not
// grow with the size of the scene.
constexpr double kEpsilon = 1e-6;

// x, y and z of a and b within eps of each other.
bool Near(const ZozVector4& a, const ZozVector4& b, double eps)
{
    // Each axis is tested by itself, so this is a box and not a sphere around b. A NaN fails the
    // comparison and counts as not near.
    return std::fabs(a[0] - b[0]) <= eps && std::fabs(a[1] - b[1]) <= eps && std::fabs(a[2] - b[2]) <= eps;
}

// The fourth component counts too: (0, 0, 0, 1) is not near zero, although its x, y and z are.
bool AllNearZero(const ZozVector4& v)
{
    return std::fabs(v[0]) <= kEpsilon && std::fabs(v[1]) <= kEpsilon && std::fabs(v[2]) <= kEpsilon &&
           std::fabs(v[3]) <= kEpsilon;
}

// Takes its argument by value, so the caller's vector keeps its length.
ZozVector4 Normalized(ZozVector4 v)
{
    v.Normalize();
    return v;
}

// Besides positions this also carries Euler angles and the camera's up vector, which then have a
// fourth component of 1 as well.
ZozVector4 Point(const ZozDouble3& value)
{
    return ZozVector4(value[0], value[1], value[2], 1.0);
}

// A value of the camera reaches the manipulated scene only when it is finite; a NaN or an infinity would stay in
// the camera for good.
bool Finite(const ZozVector4& v)
{
    // The fourth component is not looked at.
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The rotation-only matrix of Euler XYZ degrees.
ZozAMatrix RotationOf(const ZozDouble3& degrees)
{
    ZozAMatrix matrix;
    matrix.SetROnly(ZozVector4(degrees[0], degrees[1], degrees[2], 0.0));
    return matrix;
}

// The property to x, y, z, with the channels of its curve node on the current stack's first layer.
void SetVectorProperty(ZozPropertyT<ZozDouble3>& property, const ZozVector4& value)
{
    // One bad component rejects the whole value, so the property never receives a mixture of old
    // and new axes.
    if (!Finite(value))
        return;
    property.Set(ZozDouble3(value[0], value[1], value[2]));
    // The channels hold their own copy of the value and are written along with the property, so
    // that the two agree. Without a curve node the property alone is enough.
    ZozAnimCurveNode* curveNode = property.GetCurveNode(false);
    if (!curveNode)
        return;
    for (unsigned int c = 0; c < 3; ++c) {
        ZozProperty channel = curveNode->GetChannel(c);
        if (channel.IsValid())
            channel.Set(value[int(c)]);
    }
}

} // namespace

bool NodeIsAnimated(ZozNode* node)
{
    // The walk includes the ancestors because an animated parent moves the camera just as its own
    // curves do. A null node gives false, so a camera that hangs on no node is not refused by
    // ConnectNotify on this account.
    for (ZozNode* at = node; at; at = at->GetParent()) {
        if (at->LclTranslation.IsAnimated() || at->LclRotation.IsAnimated() || at->LclScaling.IsAnimated())
            return true;
    }
    return false;
}

ZozCameraManipulator::ZozCameraManipulator(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCameraManipulator::~ZozCameraManipulator() = default;

void ZozCameraManipulator::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    // A viewer's tool, never part of a saved scene.
    SetObjectFlags(eSavable, false);
    // Reset reads the Camera property, so it comes after the parent class's Construct.
    Reset();
}

void ZozCameraManipulator::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    Camera.StaticInit(this, "Camera", ZozReferenceObjectDT, nullptr, forceSet);
    // At the default width of 0, perspective pan and dolly do nothing until the viewer sets the
    // real width; see Notify.
    ViewportWidth.StaticInit(this, "ViewportWidth", ZozFloatDT, 0.0f, forceSet);
    ViewportHeight.StaticInit(this, "ViewportHeight", ZozFloatDT, 0.0f, forceSet);
    Smooth.StaticInit(this, "Smooth", ZozBoolDT, true, forceSet);
    // The share of the remaining way covered per second of step: at 10, a step of 0.02 s covers
    // 0.2 of it, and 0.1 s or more covers all of it.
    SmoothSpeed.StaticInit(this, "SmoothSpeed", ZozDoubleDT, 10.0, forceSet);
    InvertX.StaticInit(this, "InvertX", ZozBoolDT, false, forceSet);
    InvertY.StaticInit(this, "InvertY", ZozBoolDT, false, forceSet);
    Restore.StaticInit(this, "Restore", ZozBoolDT, false, forceSet);
}

void ZozCameraManipulator::Destruct(bool recursive)
{
    // RestoreSaved finds the camera through the Camera property's connection, so it runs before
    // the parent class takes the object down.
    if (Restore.Get())
        RestoreSaved();
    ParentClass::Destruct(recursive);
}

bool ZozCameraManipulator::ConnectNotify(const ZozConnectEvent& event)
{
    // Only a request to connect something into the Camera property is examined; every other event
    // goes straight to the parent class.
    if (event.GetType() == ZozConnectEvent::eConnectRequest &&
        event.GetDirection() == ZozConnectEvent::eOnDestination && event.GetDst() == Camera) {
        ZozProperty& source = event.GetSrc();
        ZozObject* object = source.GetZozObject();
        // The source has to be the root property of a camera object, which means the camera itself
        // is being connected and not one of its properties.
        if (object && source == object->mRootProperty && object->GetClassId().Is(ZozCamera::ClassId)) {
            ZozCamera* camera = static_cast<ZozCamera*>(object);
            // An animated camera would be moved back by its curves at the next evaluation.
            if (camera->Roll.IsAnimated() || NodeIsAnimated(camera->GetNode(0)))
                return false;
        }
    }
    return ParentClass::ConnectNotify(event);
}

bool ZozCameraManipulator::PropertyNotify(EPropertyNotifyType type, ZozProperty& property)
{
    if (property == Camera) {
        // The pose is saved before UpdateCameraRotation changes the rotation, so a restore gives
        // back what the user had. Reset comes last, so that the destination starts from the
        // corrected rotation; the other way round, the next movement would turn the camera back.
        if (type == eSet) {
            mSavedPosition = GetCameraPosition();
            mSavedRotation = GetCameraRotation();
            mSavedLookAt = GetCameraLookAtPosition();
            // Clearing the property passes here as well and drops the flag, so the zero pose read
            // without a camera is never written to one.
            mHasSaved = GetCamera() != nullptr;
            UpdateCameraRotation();
            Reset();
        } else if (type == eSetRequest && Restore.Get()) {
            // At the request the property still leads to the previous camera, which is the one
            // that must get its saved pose back. By the time of eSet the getters and setters
            // already reach the new one.
            RestoreSaved();
        }
    }
    return ParentClass::PropertyNotify(type, property);
}

void ZozCameraManipulator::RestoreSaved()
{
    // Nothing was saved before the first completed set: zeros would move the camera to the origin.
    if (!mHasSaved)
        return;
    SetCameraPosition(mSavedPosition);
    SetCameraRotation(mSavedRotation);
    SetCameraLookAtPosition(mSavedLookAt);
}

// ---- Camera access

ZozCamera* ZozCameraManipulator::GetCamera() const
{
    ZozObject* source = Camera.GetSrcObject(0);
    // The class is checked before the cast because the property is typed for objects in general.
    return source && source->GetClassId().Is(ZozCamera::ClassId) ? static_cast<ZozCamera*>(source) : nullptr;
}

ZozNode* ZozCameraManipulator::GetCameraNode() const
{
    ZozCamera* camera = GetCamera();
    // A camera instanced under several nodes is driven through its first node.
    return camera ? camera->GetNode(0) : nullptr;
}

ZozNode* ZozCameraManipulator::GetCameraLookAtNode() const
{
    ZozNode* node = GetCameraNode();
    ZozObject* target = node ? node->LookAtProperty.GetSrcObject(0) : nullptr;
    return target && target->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(target) : nullptr;
}

ZozNode* ZozCameraManipulator::GetCameraTargetUpNode() const
{
    ZozNode* node = GetCameraNode();
    ZozObject* target = node ? node->UpVectorProperty.GetSrcObject(0) : nullptr;
    return target && target->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(target) : nullptr;
}

// This is the node's local translation, without its parents' transforms. The look-at and up-target
// positions are read the same way, and the arithmetic below treats all three as lying in one
// space.
ZozVector4 ZozCameraManipulator::GetCameraPosition() const
{
    ZozNode* node = GetCameraNode();
    return node ? Point(node->LclTranslation.Get()) : ZozVector4();
}

// Euler degrees of the local rotation alone; GetCameraRotationMatrix is the one that adds the
// post-rotation.
ZozVector4 ZozCameraManipulator::GetCameraRotation() const
{
    ZozNode* node = GetCameraNode();
    return node ? Point(node->LclRotation.Get()) : ZozVector4();
}

ZozVector4 ZozCameraManipulator::GetCameraLookAtPosition() const
{
    // A look-at node takes precedence over the camera's own interest position.
    // SetCameraLookAtPosition chooses in the same order, so what is read and what is written stay
    // the same property.
    if (ZozNode* lookAt = GetCameraLookAtNode())
        return Point(lookAt->LclTranslation.Get());
    ZozCamera* camera = GetCamera();
    return camera ? Point(camera->InterestPosition.Get()) : ZozVector4();
}

// Without an up-target node the result is only a default vector, so callers ask HasUpTarget before
// they use it.
ZozVector4 ZozCameraManipulator::GetCameraTargetUpPosition() const
{
    ZozNode* upTarget = GetCameraTargetUpNode();
    return upTarget ? Point(upTarget->LclTranslation.Get()) : ZozVector4();
}

ZozAMatrix ZozCameraManipulator::GetCameraRotationMatrix() const
{
    ZozNode* node = GetCameraNode();
    if (!node)
        return ZozAMatrix();
    // The post-rotation is part of where the camera faces, so it is multiplied in here and divided
    // out again by SetCameraRotationMatrix. The two have to remain inverse to each other.
    return RotationOf(node->LclRotation.Get()) * RotationOf(node->PostRotation.Get());
}

void ZozCameraManipulator::SetCameraPosition(const ZozVector4& position)
{
    if (ZozNode* node = GetCameraNode())
        SetVectorProperty(node->LclTranslation, position);
}

void ZozCameraManipulator::SetCameraRotation(const ZozVector4& rotation)
{
    if (ZozNode* node = GetCameraNode())
        SetVectorProperty(node->LclRotation, rotation);
}

void ZozCameraManipulator::SetCameraLookAtPosition(const ZozVector4& position)
{
    if (ZozNode* lookAt = GetCameraLookAtNode()) {
        SetVectorProperty(lookAt->LclTranslation, position);
        return;
    }
    ZozCamera* camera = GetCamera();
    // InterestPosition is written without SetVectorProperty, so the test for finite values is
    // repeated here.
    if (camera && Finite(position))
        camera->InterestPosition.Set(ZozDouble3(position[0], position[1], position[2]));
}

void ZozCameraManipulator::SetCameraTargetUpPosition(const ZozVector4& position)
{
    if (ZozNode* upTarget = GetCameraTargetUpNode())
        SetVectorProperty(upTarget->LclTranslation, position);
}

void ZozCameraManipulator::SetCameraRotationMatrix(const ZozAMatrix& matrix)
{
    ZozNode* node = GetCameraNode();
    if (!node)
        return;
    // With L the local rotation and P the post-rotation, the full matrix is L * P, so L is the
    // matrix times the inverse of P. Writing the matrix itself would apply P twice at the next
    // read.
    const ZozAMatrix local = matrix * RotationOf(node->PostRotation.Get()).Inverse();
    SetCameraRotation(local.GetROnly());
}

void ZozCameraManipulator::UpdateCameraRotation()
{
    ZozCamera* camera = GetCamera();
    if (!camera)
        return;
    ZozAMatrix matrix;
    // The up direction is the camera's UpVector property, even when the node has an up-target.
    ComputeRotationMatrix(matrix, GetCameraPosition(), GetCameraLookAtPosition(), Point(camera->UpVector.Get()));
    SetCameraRotationMatrix(matrix);
}

void ZozCameraManipulator::ComputeRotationAxis(ZozVector4& front, ZozVector4& up, ZozVector4& right,
                                               const ZozVector4& eye, const ZozVector4& target,
                                               const ZozVector4& upVector) const
{
    // Without a camera the three output vectors stay as the caller passed them.
    if (!GetCamera())
        return;
    front = eye - target;
    // An eye that sits on its target gives no direction, so the X axis stands in for it.
    if (AllNearZero(front))
        front[0] = 1.0;
    else
        front.Normalize();
    up = upVector;
    if (AllNearZero(up))
        up[1] = 1.0;
    // The second product makes up perpendicular to front, whatever the tilt of the given up
    // vector. With the eye at (0, 0, 10), the target at the origin and up (0, 1, 0), front is (0,
    // 0, 1), right comes out as (-1, 0, 0) and up stays (0, 1, 0). A pan with positive dX
    // therefore moves this camera toward negative X.
    right = Normalized(front.CrossProduct(up));
    up = Normalized(right.CrossProduct(front));
}

void ZozCameraManipulator::ComputeRotationMatrix(ZozAMatrix& matrix, const ZozVector4& eye, const ZozVector4& target,
                                                 const ZozVector4& upVector) const
{
    ZozVector4 front, up, right;
    ComputeRotationAxis(front, up, right, eye, target, upVector);
    matrix.SetRow(0, front);
    matrix.SetRow(1, up);
    matrix.SetRow(2, right);
}

bool ZozCameraManipulator::IsOrthographic() const
{
    ZozCamera* camera = GetCamera();
    return camera && camera->ProjectionType.Get() == ZozCamera::eOrthogonal;
}

// ---- Gestures

void ZozCameraManipulator::Reset()
{
    mCurrentAction = eNone;
    mLastPoint[0] = mLastPoint[1] = mLastPoint[2] = 0.0f;
    mBeginPosition = mBeginSide = mBeginUp = mBeginFront = ZozVector4();
    mOrbitReversal = false;
    ZozCamera* camera = GetCamera();
    mDestinationZoom = camera ? camera->OrthoZoom.Get() : 0.0;
    // With the destination equal to the camera's present pose, Update returns at its first test. A
    // glide still under way is thereby stopped where it is.
    mDestinationPosition = GetCameraPosition();
    mDestinationLookAt = GetCameraLookAtPosition();
    mDestinationUpTarget = GetCameraTargetUpPosition();
    mDestinationRotation = GetCameraRotationMatrix();
}

void ZozCameraManipulator::Begin(EAction action, float x, float y)
{
    // Cleared first, so that without a camera the following Notify calls do nothing.
    mCurrentAction = eNone;
    ZozCamera* camera = GetCamera();
    if (!camera)
        return;
    mCurrentAction = action;
    mLastPoint[0] = x;
    mLastPoint[1] = y;
    mLastPoint[2] = 0.0f;
    // The snapshot comes from the destination and not from the camera, so a gesture begun while
    // the camera is still gliding carries on from where the last one will end.
    mBeginPosition = mDestinationPosition;
    mBeginSide = mDestinationRotation.GetRow(2);
    mBeginUp = mDestinationRotation.GetRow(1);
    mBeginFront = mDestinationRotation.GetRow(0);
    if (action != eOrbit)
        return;
    // An orthographic orbit becomes a free pan, and GetCurrentAction reports it as such. The
    // return also keeps mBeginUp as the view's own up row, which panning needs.
    if (IsOrthographic()) {
        mCurrentAction = eFreePan;
        return;
    }
    // When the view is upside down, the horizontal turn is reversed in Notify. This has to be read
    // from the rotation's up row before the next line replaces it with the camera's up vector, the
    // axis for horizontal turns.
    mOrbitReversal = mBeginUp.DotProduct(ZozVector4(0.0, 1.0, 0.0)) < 0.0;
    mBeginUp = Point(camera->UpVector.Get());
}

void ZozCameraManipulator::End()
{
    mCurrentAction = eNone;
}

void ZozCameraManipulator::Action(EAction action, float dx, float dy, float dz)
{
    // Starting from (0, 0) makes the arguments of the one Notify call count as offsets.
    Begin(action, 0.0f, 0.0f);
    Notify(dx, dy, dz);
    mCurrentAction = eNone;
}

void ZozCameraManipulator::NearGuard(ZozVector4& candidate) const
{
    const ZozVector4 a = mDestinationLookAt - mBeginPosition;
    const ZozVector4 b = mDestinationLookAt - candidate;
    // A negative dot product means the candidate has passed the look-at. With the look-at at the
    // origin and the gesture begun at (0, 0, 10), a candidate at (0, 0, 0.5) is too close and one
    // at (0, 0, -3) is past it; both become (0, 0, 1).
    if (b.Length() < 1.0 || a.DotProduct(b) < 0.0)
        candidate = mDestinationLookAt - Normalized(a) * 1.0;
}

void ZozCameraManipulator::Notify(float x, float y, float z)
{
    if (!GetCamera() || mCurrentAction == eNone)
        return;
    const double dx = double(x - mLastPoint[0]);
    const double dy = double(y - mLastPoint[1]);
    const double dz = double(z - mLastPoint[2]);
    // The return leaves mLastPoint alone, so very small movements add up until they count.
    if (std::fabs(dx) <= kEpsilon && std::fabs(dy) <= kEpsilon && std::fabs(dz) <= kEpsilon)
        return;
    const double dX = InvertX.Get() ? -dx : dx;
    const double dY = InvertY.Get() ? -dy : dy;
    // Copies, because front, side and up are scaled afresh below at each step while the recorded
    // axes must keep their length.
    ZozVector4 side = mBeginSide, up = mBeginUp, front = mBeginFront;
    const bool ortho = IsOrthographic();
    const bool upTarget = HasUpTarget();

    if (mCurrentAction == eOrbit) {
        // The angle is a third of the drag, so 90 units give 30. The horizontal turn is about the
        // up vector fixed at Begin, the vertical one about the destination's present side row,
        // which moves along as the view turns.
        const ZozQuaternion q1(up, (mOrbitReversal ? dX : -dX) / 3.0);
        const ZozQuaternion q2(mDestinationRotation.GetRow(2), dY / 3.0);
        ZozAMatrix turn;
        turn.SetQOnly(q1 * q2);
        // Only the offset from the look-at is turned, so the distance stays the same. The rotation
        // and the up-target take the same turn; otherwise the view would drift off the look-at.
        mDestinationPosition = mDestinationLookAt + turn.MultT(mDestinationPosition - mDestinationLookAt);
        if (upTarget)
            mDestinationUpTarget = mDestinationLookAt + turn.MultT(mDestinationUpTarget - mDestinationLookAt);
        mDestinationRotation = turn * mDestinationRotation;
    } else {
        const double distance = (mDestinationLookAt - mDestinationPosition).Length();
        // The dolly step is a thousandth of the distance, with limits: at 500 units each unit of
        // drag moves 0.5, while at 5 units the lower limit gives 0.01 instead of 0.005, so the
        // movement does not die out up close.
        front *= std::clamp(distance / 1000.0, 0.01, 1000.0);
        const double width = double(ViewportWidth.Get());
        // Perspective pan and dolly are scaled by the viewport width; without one they have no scale and do
        // nothing.
        const bool scaled = ortho || width > 0.0;
        if (!ortho && scaled) {
            // Dragging across the whole viewport moves the camera by its distance to the look-at:
            // at distance 200 and width 800, each pixel is 0.25 units.
            side *= distance / width;
            up *= distance / width;
        }
        if (mCurrentAction == eDolly) {
            if (ortho) {
                // The change is proportional to the zoom: from 2, a drag of 100 gives 2.2. A zoom
                // of 0 could never grow again, hence the lower bound.
                mDestinationZoom = std::max(mDestinationZoom + (dY - dX) * mDestinationZoom / 1000.0, 0.001);
            } else if (scaled) {
                // Since front points from the look-at to the eye, a positive dY - dX moves the
                // camera away.
                ZozVector4 candidate = mDestinationPosition + front * (dY - dX);
                NearGuard(candidate);
                if (!Near(candidate, mDestinationPosition, kEpsilon) && Finite(candidate)) {
                    // The up-target shifts by the camera's move, so this has to come before the
                    // position is overwritten.
                    if (upTarget)
                        mDestinationUpTarget += candidate - mDestinationPosition;
                    mDestinationPosition = candidate;
                }
            }
        } else if (mCurrentAction == ePan && scaled) {
            ZozVector4 delta = side * dX + up * dY;
            if (ortho)
                delta *= mDestinationZoom;
            if (Finite(delta)) {
                // Eye and look-at move by the same amount, so the viewing direction and the
                // rotation stay valid.
                mDestinationPosition += delta;
                mDestinationLookAt += delta;
                if (upTarget)
                    mDestinationUpTarget += delta;
            }
        } else if (mCurrentAction == eFreePan && scaled) {
            ZozVector4 delta = side * dX + up * dY;
            ZozVector4 dolly;
            if (ortho) {
                // A positive dz lowers the zoom, from 2 to 1.8 for 100, and in perspective it
                // moves the eye toward the look-at. The pan below already uses the new zoom.
                mDestinationZoom = std::max(mDestinationZoom - mDestinationZoom * dz / 1000.0, 0.001);
                delta *= mDestinationZoom;
            } else {
                ZozVector4 candidate = mDestinationPosition - front * dz;
                NearGuard(candidate);
                if (!Near(candidate, mDestinationPosition, kEpsilon))
                    dolly = candidate - mDestinationPosition;
            }
            if (Finite(delta) && Finite(dolly)) {
                mDestinationPosition += delta + dolly;
                // The look-at takes the pan but not the dolly, which is what changes the distance
                // between it and the eye.
                mDestinationLookAt += delta;
                if (upTarget)
                    mDestinationUpTarget += delta + dolly;
            }
        }
    }
    mLastPoint[0] = x;
    mLastPoint[1] = y;
    mLastPoint[2] = z;
}

void ZozCameraManipulator::Update(const ZozTime& step)
{
    ZozCamera* camera = GetCamera();
    if (!camera)
        return;
    ZozVector4 p = GetCameraPosition();
    ZozVector4 l = GetCameraLookAtPosition();
    double zoom = camera->OrthoZoom.Get();
    // Only position, look-at and zoom are compared; a difference in rotation or up-target alone
    // starts no movement.
    if (Near(p, mDestinationPosition, kEpsilon) && Near(l, mDestinationLookAt, kEpsilon) &&
        std::fabs(zoom - mDestinationZoom) <= kEpsilon)
        return;
    ZozAMatrix rotation = GetCameraRotationMatrix();
    ZozVector4 u = GetCameraTargetUpPosition();
    const bool upTarget = HasUpTarget();
    const bool ortho = IsOrthographic();

    // Each smooth step covers only a share of what remains and so would creep on without arriving;
    // once this close, the camera is put exactly on the destination. A zero step also jumps there.
    if (!Smooth.Get() || step.Get() == 0 ||
        (Near(p, mDestinationPosition, 0.01) && Near(l, mDestinationLookAt, 0.01) &&
         std::fabs(zoom - mDestinationZoom) <= 1e-5)) {
        rotation = mDestinationRotation;
        p = mDestinationPosition;
        l = mDestinationLookAt;
        if (upTarget)
            u = mDestinationUpTarget;
        if (ortho)
            zoom = mDestinationZoom;
    } else {
        // At the default speed a step of 0.05 s gives 0.5, so half of the remaining way. The cap
        // at 1 keeps a long step from overshooting.
        const double t = std::min(std::fabs(step.GetSecondDouble() * SmoothSpeed.Get()), 1.0);
        const ZozVector4 a = p - l;
        const ZozVector4 b = mDestinationPosition - mDestinationLookAt;
        const ZozVector4 cross = a.CrossProduct(b);
        // A cross product that is not zero means the eye has to swing around the look-at. When the
        // two offsets are parallel, a straight move is enough and the rotation is left as it is.
        if (std::fabs(cross[0]) > kEpsilon || std::fabs(cross[1]) > kEpsilon || std::fabs(cross[2]) > kEpsilon) {
            const ZozAMatrix turned = rotation.Slerp(mDestinationRotation, t);
            // The part of the turn made in this step. Applying it to the offset carries the eye
            // along an arc; a straight line between the two positions would bring it closer to the
            // look-at on the way. The inverse needs the old rotation, so that is replaced only
            // afterwards.
            const ZozAMatrix delta = turned * rotation.Inverse();
            rotation = turned;
            p = l + delta.MultT(a);
            if (upTarget)
                u = l + delta.MultT(u - l);
            const double lengthA = a.Length(), lengthB = b.Length();
            if (std::fabs(lengthA - lengthB) > kEpsilon) {
                // Offsets of length 10 now and 6 at the destination with t at 0.5 move the eye 2
                // units toward the look-at; a negative difference moves it away.
                const ZozVector4 move = Normalized(l - p) * ((lengthA - lengthB) * t);
                p += move;
                if (upTarget)
                    u += move;
            }
            if (!Near(l, mDestinationLookAt, kEpsilon)) {
                // The eye takes the same shift that the look-at gets further down, so the offset
                // just worked out is kept.
                const ZozVector4 move = (mDestinationLookAt - l) * t;
                p += move;
                if (upTarget)
                    u += move;
            }
        } else {
            p += (mDestinationPosition - p) * t;
            if (upTarget)
                u += (mDestinationUpTarget - u) * t;
        }
        // The look-at moves after the eye because the steps above measure from its old place.
        l += (mDestinationLookAt - l) * t;
        if (ortho)
            zoom += (mDestinationZoom - zoom) * t;
    }
    SetCameraRotationMatrix(rotation);
    SetCameraPosition(p);
    SetCameraLookAtPosition(l);
    if (upTarget)
        SetCameraTargetUpPosition(u);
    // The zoom does not pass through SetVectorProperty, so it is tested for finite values here.
    if (ortho && std::isfinite(zoom))
        camera->OrthoZoom.Set(zoom);
}

// ---- Framing

bool ZozCameraManipulator::FrameAll(const ZozTime& time)
{
    return FrameObjects(false, time);
}

bool ZozCameraManipulator::FrameSelected(const ZozTime& time)
{
    return FrameObjects(true, time);
}

bool ZozCameraManipulator::FrameObjects(bool selected, const ZozTime& time)
{
    ZozScene* scene = GetScene();
    if (!scene || !GetCamera())
        return false;
    ZozVector4 minimum, maximum, centre;
    if (!scene->ComputeBoundingBoxMinMaxCenter(minimum, maximum, centre, selected, time))
        return false;
    // Moves the eye by the same amount as the look-at, so the box is framed from the present
    // viewing direction and the rotation needs no change.
    const ZozVector4 tentative = mDestinationPosition + (centre - mDestinationLookAt);
    ZozVector4 framed;
    // A camera whose view cannot be fitted (no field of view, no aspect) is left where it is.
    if (!FitInFrustum(minimum, maximum, centre, tentative, mDestinationRotation, time, framed))
        return false;
    // Uses the old destination position, so it has to precede the assignment below.
    if (HasUpTarget())
        mDestinationUpTarget += framed - mDestinationPosition;
    mDestinationLookAt = centre;
    mDestinationPosition = framed;
    return true;
}

ZozVector4 ZozCameraManipulator::ComputePositionToFitBBoxInFrustum(const ZozVector4& minimum, const ZozVector4& maximum,
                                                                   const ZozVector4& centre,
                                                                   const ZozVector4& cameraPosition,
                                                                   const ZozAMatrix& rotation, const ZozTime& time)
{
    if (!GetCamera())
        return ZozVector4();
    ZozVector4 result;
    // When nothing fits, the caller gets its own position back. For an orthographic camera a
    // successful call also changes mDestinationZoom, through FitInFrustum.
    return FitInFrustum(minimum, maximum, centre, cameraPosition, rotation, time, result) ? result : cameraPosition;
}

bool ZozCameraManipulator::FitInFrustum(const ZozVector4& minimum, const ZozVector4& maximum, const ZozVector4& centre,
                                        const ZozVector4& cameraPosition, const ZozAMatrix& rotation,
                                        const ZozTime& time, ZozVector4& result)
{
    ZozCamera* camera = GetCamera();
    if (!camera)
        return false;
    const bool ortho = IsOrthographic();
    ZozVector4 axis = cameraPosition - centre;
    if (AllNearZero(axis))
        axis[0] = 1.0;
    else
        axis.Normalize();
    // In orthographic views the direction comes from the pose saved when the camera was set, and
    // cameraPosition has no influence on it.
    if (ortho)
        axis = Normalized(mSavedPosition - mSavedLookAt);

    const ZozVector4 corners[8] = {
        {minimum[0], minimum[1], minimum[2], 1.0}, {maximum[0], minimum[1], minimum[2], 1.0},
        {maximum[0], maximum[1], minimum[2], 1.0}, {minimum[0], maximum[1], minimum[2], 1.0},
        {minimum[0], minimum[1], maximum[2], 1.0}, {maximum[0], minimum[1], maximum[2], 1.0},
        {maximum[0], maximum[1], maximum[2], 1.0}, {minimum[0], maximum[1], maximum[2], 1.0}};
    const double fieldOfView = camera->ComputeFieldOfView(camera->FocalLength.EvaluateValue<double>(time));
    const double aspect = camera->FilmAspectRatio.Get();
    const double nearPlane = camera->NearPlane.EvaluateValue<double>(time);
    const double farPlane = camera->FarPlane.EvaluateValue<double>(time);
    // The field of view is in degrees, so dividing by 360 gives the half angle: 40 degrees become
    // about 0.349 radians and an arc of about 0.336. The negated comparisons in the next test also
    // catch NaN.
    const double arc = std::atan(fieldOfView * M_PI / 360.0);
    // Without a field of view or an aspect no distance fits the box.
    if (!(std::fabs(arc) > 0.0) || !(std::fabs(aspect) > 0.0) || !std::isfinite(arc) || !std::isfinite(aspect))
        return false;

    const ZozAMatrix inverse = rotation.Inverse();
    // The box is measured in the camera's own axes, so the view direction and the corners are both
    // turned back by the inverse rotation.
    const ZozVector4 d = inverse.MultT(axis);
    const double dd = d.DotProduct(d);
    double sMax = -HUGE_VAL, sMin = HUGE_VAL;
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const ZozVector4& corner : corners) {
        const ZozVector4 c = inverse.MultT(corner - centre);
        // How far the corner lies along the axis toward the eye. sMax belongs to the nearest
        // corner, so distance - sMax is the depth at which the box begins.
        const double s = d.DotProduct(c);
        sMax = std::max(sMax, s);
        sMin = std::min(sMin, s);
        // Takes out the part along the view direction, leaving the corner's place across the view.
        // The test keeps a zero direction from dividing by zero.
        const ZozVector4 across = dd > 0.0 ? c - d * (c.DotProduct(d) / dd) : c;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], across[k]);
            high[k] = std::max(high[k], across[k]);
        }
    }
    const double scale = ortho ? aspect : 1.0 / aspect;
    const double sx = scale * (high[0] - low[0]), sy = scale * (high[1] - low[1]), sz = scale * (high[2] - low[2]);
    // One size for the whole box, the diagonal of its scaled extents: 30, 40 and 0 give 50.
    const double size = std::sqrt(sx * sx + sy * sy + sz * sz);
    // The arc tangent of the half angle, not its tangent: framings keep the distances they always had.
    const double distance = size / arc;
    // A box that begins before the near plane is given more room: with a near plane of 10, a
    // distance of 30 and sMax of 25, the depth of 5 is too small, and 50 is used instead.
    const double pulled =
        (distance - sMax < nearPlane || distance - sMin < nearPlane) ? distance + 2.0 * nearPlane : distance;
    // The camera comes back in only when the whole box lies beyond the far plane, since both the
    // nearest and the farthest corner have to fail.
    double fitted = (farPlane < pulled - sMax && farPlane < pulled - sMin) ? pulled - 2.0 * nearPlane : pulled;
    if (fitted < 0.0)
        fitted = nearPlane;
    const ZozVector4 position = centre + axis * fitted;
    if (!Finite(position))
        return false;
    // Set only after the position has passed its test, so a failed fit leaves the zoom alone. A
    // size of 500 gives 0.5.
    if (ortho)
        mDestinationZoom = size * 0.001;
    result = position;
    return true;
}

void ZozCameraManipulator::FrameScreenPosition(float x, float y, bool culling, const ZozTime& time)
{
    ZozScene* scene = GetScene();
    ZozCamera* camera = GetCamera();
    if (!scene || !camera)
        return;
    ZozArray<ZozNode*> candidates;
    const ZozCriteria nodes = ZozCriteria::ObjectType(ZozNode::ClassId);
    for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount(nodes); i < count; ++i) {
        // The root node and nodes whose own Show is off are not candidates for the pick.
        ZozNode* node = static_cast<ZozNode*>(scene->mRootProperty.GetSrcObject(nodes, i));
        if (node && node != scene->GetRootNode() && node->Show.Get())
            candidates.Add(node);
    }
    if (candidates.GetCount() == 0)
        return;
    // The camera's screen direction runs from the far point to the near one, back toward the eye; the pick looks
    // into the view, so it goes the other way.
    const ZozVector4 ray = -camera->ComputeScreenToWorld(x, y, ViewportWidth.Get(), ViewportHeight.Get(), time);
    ZozArray<ZozVector4> hits;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        ZozVector4 hit;
        // The ray starts at the destination eye, the same point from which the hits are compared
        // below.
        if (candidates[i]->EvaluateRayIntersectionPoint(hit, mDestinationPosition, ray, culling, time))
            hits.Add(hit);
    }
    // Without a hit the look-at stands in, and the test after the loop then returns without moving
    // anything. Between equally distant hits the first one stays.
    ZozVector4 best = hits.GetCount() > 0 ? hits[0] : mDestinationLookAt;
    for (int i = 0; i < hits.GetCount(); ++i) {
        if ((best - mDestinationPosition).Length() > (hits[i] - mDestinationPosition).Length())
            best = hits[i];
    }
    if (Near(best, mDestinationLookAt, kEpsilon) || !Finite(best))
        return;
    const ZozVector4 move = best - mDestinationLookAt;
    // Look-at, eye and up-target shift together, so distance and viewing direction are kept and
    // the picked point becomes the new centre for orbiting.
    mDestinationLookAt += move;
    mDestinationPosition += move;
    if (HasUpTarget())
        mDestinationUpTarget += move;
}

} // namespace zudavi
