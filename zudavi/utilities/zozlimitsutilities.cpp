/*
 * Reads and writes a node's transform limits through one small interface, and can derive them from
 * a pose. The accessors keep almost no state of their own: they translate to the node's limit
 * objects, pre- and post-rotation and rotation order, and fall back to a default when there is no
 * node. UpdateAutomatic ties them together, taking the kinds still marked automatic and filling
 * them from the current transforms of a given node. For rotation it first asks
 * GetEndPointTranslation where the node points, then builds a frame along that direction with the
 * helpers at the top.
 */
#include "zudavi/utilities/zozlimitsutilities.h"

#include <cmath>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

namespace {

// Setters, getters and pose evaluation all use this one pivot set; mixing sets would make a getter
// miss what its setter stored.
const ZozNode::EPivotSet kLimitsSource = ZozNode::eSourcePivotSet;

ZozVector4 LimitsVector(const ZozDouble3& v)
{
    return ZozVector4(v[0], v[1], v[2]);
}

ZozDouble3 LimitsDouble3(const ZozVector4& v)
{
    return ZozDouble3(v[0], v[1], v[2]);
}

// Leaves out the fourth component, so a point with w = 1 at the origin has length 0.
double LimitsLength3(const ZozVector4& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The rotation part of a global transform: its first three rows at unit length, no translation.
ZozAMatrix LimitsRotation(const ZozAMatrix& global)
{
    // Scale is removed row by row: (0, 2, 0) becomes (0, 1, 0). A row of length zero stays zero
    // instead of being divided.
    ZozAMatrix rotation;
    for (int row = 0; row < 3; ++row) {
        ZozVector4 v = global.GetRow(row);
        v[3] = 0.0;
        const double length = LimitsLength3(v);
        if (length > 0.0)
            v = ZozVector4(v[0] / length, v[1] / length, v[2] / length, 0.0);
        rotation.SetRow(row, v);
    }
    rotation.SetRow(3, ZozVector4(0, 0, 0, 1));
    return rotation;
}

ZozVector4 LimitsCross(const ZozVector4& a, const ZozVector4& b)
{
    return ZozVector4(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0);
}

double LimitsDot(const ZozVector4& a, const ZozVector4& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A right-handed frame whose first row is the unit direction, its second row as close to the rotation's own
// second row (or, when that lies along the direction, third row) as stays orthogonal.
ZozAMatrix LimitsFrame(const ZozAMatrix& rotation, const ZozVector4& direction)
{
    const ZozVector4 x = direction;
    ZozVector4 y;
    // Removing the part of the guide that lies along x leaves a vector orthogonal to it. With an
    // identity rotation and direction (0, 1, 0), row 1 cancels to zero, row 2 gives y = (0, 0, 1),
    // and the cross product completes the frame with (1, 0, 0).
    for (int row = 1; row <= 2; ++row) {
        const ZozVector4 guide = rotation.GetRow(row);
        const double along = LimitsDot(guide, x);
        y = ZozVector4(guide[0] - along * x[0], guide[1] - along * x[1], guide[2] - along * x[2], 0.0);
        if (LimitsLength3(y) > 1e-9)
            break;
    }
    const double length = LimitsLength3(y);
    // Neither guide left a usable remainder, so the rotation is returned unchanged rather than
    // dividing by a length near zero.
    if (length <= 1e-9)
        return rotation;
    y = ZozVector4(y[0] / length, y[1] / length, y[2] / length, 0.0);
    ZozAMatrix frame;
    frame.SetRow(0, ZozVector4(x[0], x[1], x[2], 0.0));
    frame.SetRow(1, y);
    frame.SetRow(2, LimitsCross(x, y));
    frame.SetRow(3, ZozVector4(0, 0, 0, 1));
    return frame;
}

} // namespace

ZozLimitsUtilities::ZozLimitsUtilities(ZozNode* node) : mNode(node) {}

// Returns null without a node or for a value outside the enum; callers turn that into no action or
// a default result.
ZozLimits* ZozLimitsUtilities::Limits(EType type) const
{
    if (!mNode)
        return nullptr;
    switch (type) {
    case eTranslation:
        return &mNode->GetTranslationLimits();
    case eRotation:
        return &mNode->GetRotationLimits();
    case eScaling:
        return &mNode->GetScalingLimits();
    }
    return nullptr;
}

void ZozLimitsUtilities::SetAuto(EType type, bool automatic)
{
    ZozLimits* limits = Limits(type);
    if (!limits)
        return;
    // Automatic is stored as the inverse of the limit's active flag, so activating a limit
    // elsewhere also takes it out of automatic mode.
    limits->SetActive(!automatic);
    if (type == eRotation && !automatic)
        mNode->SetUseRotationSpaceForLimitOnly(kLimitsSource, true);
}

bool ZozLimitsUtilities::GetAuto(EType type) const
{
    const ZozLimits* limits = Limits(type);
    // Without a node every kind reads as automatic.
    return limits ? !limits->GetActive() : true;
}

void ZozLimitsUtilities::SetEnable(EType type, bool enable)
{
    ZozLimits* limits = Limits(type);
    // Compares against any single active bound, so enabling a limit that already has one active
    // axis leaves its other axes as they are. Disabling clears all six flags.
    if (!limits || limits->GetAnyMinMaxActive() == enable)
        return;
    limits->SetMinActive(enable, enable, enable);
    limits->SetMaxActive(enable, enable, enable);
}

bool ZozLimitsUtilities::GetEnable(EType type) const
{
    const ZozLimits* limits = Limits(type);
    return limits && limits->GetAnyMinMaxActive();
}

void ZozLimitsUtilities::SetDefault(EType type, ZozVector4 value)
{
    // Rotation keeps its default in the pre-rotation. The other kinds have no separate slot, so
    // the value becomes both minimum and maximum, and GetDefault reads the minimum back; a later
    // SetMin therefore changes the default as well.
    if (type == eRotation) {
        if (mNode)
            mNode->SetPreRotation(kLimitsSource, value);
        return;
    }
    SetMin(type, value);
    SetMax(type, value);
}

ZozVector4 ZozLimitsUtilities::GetDefault(EType type) const
{
    if (type == eRotation)
        return mNode ? mNode->GetPreRotation(kLimitsSource) : ZozVector4();
    return GetMin(type);
}

void ZozLimitsUtilities::SetMin(EType type, ZozVector4 value)
{
    if (ZozLimits* limits = Limits(type))
        limits->SetMin(LimitsDouble3(value));
}

ZozVector4 ZozLimitsUtilities::GetMin(EType type) const
{
    const ZozLimits* limits = Limits(type);
    return limits ? LimitsVector(limits->GetMin()) : ZozVector4();
}

void ZozLimitsUtilities::SetMax(EType type, ZozVector4 value)
{
    if (ZozLimits* limits = Limits(type))
        limits->SetMax(LimitsDouble3(value));
}

ZozVector4 ZozLimitsUtilities::GetMax(EType type) const
{
    const ZozLimits* limits = Limits(type);
    return limits ? LimitsVector(limits->GetMax()) : ZozVector4();
}

void ZozLimitsUtilities::SetRotationType(ERotationType type)
{
    if (mNode)
        mNode->SetRotationOrder(kLimitsSource,
                                type == eSphericalRotation ? ZozEuler::eSphericXYZ : ZozEuler::eOrderXYZ);
}

ZozLimitsUtilities::ERotationType ZozLimitsUtilities::GetRotationType() const
{
    // Nothing stores the rotation type separately: both it and the clamp type are derived from the
    // node's rotation order.
    return GetRotationClampType() == eEllipsoidClamp ? eSphericalRotation : eEulerRotation;
}

ZozLimitsUtilities::ERotationClampType ZozLimitsUtilities::GetRotationClampType() const
{
    // This initial value is also the answer without a node, giving a rectangular clamp and an
    // Euler rotation.
    ZozEuler::EOrder order = ZozEuler::eOrderXYZ;
    if (mNode)
        mNode->GetRotationOrder(kLimitsSource, order);
    return order == ZozEuler::eSphericXYZ ? eEllipsoidClamp : eRectangularClamp;
}

void ZozLimitsUtilities::SetRotationAxis(ZozVector4 axis)
{
    // The axis is held in the post-rotation, which UpdateAutomatic overwrites while rotation is
    // automatic.
    if (mNode)
        mNode->SetPostRotation(kLimitsSource, axis);
}

ZozVector4 ZozLimitsUtilities::GetRotationAxis() const
{
    return mNode ? mNode->GetPostRotation(kLimitsSource) : ZozVector4();
}

ZozVector4 ZozLimitsUtilities::GetEndSite(ZozNode* node) const
{
    ZozVector4 site(0, 0, 0, 1);
    ZozGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry || geometry->GetControlPointsCount() <= 0)
        return site;
    const ZozVector4* points = geometry->GetControlPoints();
    const int count = geometry->GetControlPointsCount();
    // Starting below zero lets the first point win even if it lies at the origin. On equal lengths
    // the earlier point is kept.
    double longest = -1.0;
    for (int i = 0; i < count; ++i) {
        const double length = LimitsLength3(points[i]);
        if (length > longest) {
            longest = length;
            site = points[i];
        }
    }
    return site;
}

ZozVector4 ZozLimitsUtilities::GetEndPointTranslation(ZozNode* node) const
{
    // A node without children, or a null one, has no child offset to use, so its own geometry
    // decides.
    if (!node || node->GetChildCount() == 0)
        return GetEndSite(node);
    enum ECategory { eOverall, eMarker, eLimb, eRootSkeleton, eNoAttribute, eCategoryCount };
    ZozVector4 kept[eCategoryCount];
    double lengths[eCategoryCount];
    // A length of 0 marks a category as unfilled. The (1, 0, 0, 1) placeholder is not returned,
    // because the choice at the end requires a length above 0.
    for (int c = 0; c < eCategoryCount; ++c) {
        kept[c] = ZozVector4(1, 0, 0, 1);
        lengths[c] = 0.0;
    }
    auto categoryOf = [](const ZozNode* n) -> int {
        const ZozNodeAttribute* attribute = n->GetNodeAttribute();
        if (!attribute)
            return eNoAttribute;
        const ZozNodeAttribute::EType type = attribute->GetAttributeType();
        if (type == ZozNodeAttribute::eMarker)
            return eMarker;
        if (type == ZozNodeAttribute::eSkeleton) {
            const ZozSkeleton* skeleton = static_cast<const ZozSkeleton*>(attribute);
            return skeleton->GetSkeletonType() == ZozSkeleton::eRoot ? eRootSkeleton : eLimb;
        }
        // Attributes outside the categories give -1: such a child competes only for the overall
        // slot, and such a node chooses from it.
        return -1;
    };
    for (int i = 0; i < node->GetChildCount(); ++i) {
        ZozNode* child = node->GetChild(i);
        const ZozVector4 t = child->EvaluateLocalTranslation(ZozTime(ZozTime::sInfinite), kLimitsSource);
        const double length = LimitsLength3(t);
        if (length > lengths[eOverall]) {
            lengths[eOverall] = length;
            kept[eOverall] = t;
        }
        const int category = categoryOf(child);
        if (category >= 0 && length > lengths[category]) {
            lengths[category] = length;
            kept[category] = t;
        }
    }
    // Children of the node's own category win over longer ones of another. For a limb with a limb
    // child at (0, 3, 0) and a marker child at (0, 0, 5), the result is (0, 3, 0). If no child of
    // that category has an offset, the longest overall is used, then the end site.
    int chosen = categoryOf(node);
    if (chosen < 0)
        chosen = eOverall;
    if (lengths[chosen] > 0.0)
        return kept[chosen];
    if (lengths[eOverall] > 0.0)
        return kept[eOverall];
    return GetEndSite(node);
}

void ZozLimitsUtilities::UpdateAutomatic(ZozNode* node)
{
    // Poses are read from the node passed in, while results go to mNode; the parent is required
    // because the rotation is expressed relative to it.
    if (!node || !node->GetParent() || !mNode)
        return;
    const bool autoT = GetAuto(eTranslation);
    const bool autoR = GetAuto(eRotation);
    const bool autoS = GetAuto(eScaling);
    if (!autoT && !autoR && !autoS)
        return;
    const ZozTime infinite(ZozTime::sInfinite);
    const ZozAMatrix global = node->EvaluateGlobalTransform(infinite, kLimitsSource);
    const ZozAMatrix parentGlobal = node->GetParent()->EvaluateGlobalTransform(infinite, kLimitsSource);
    if (autoT) {
        const ZozVector4 t = node->EvaluateLocalTranslation(infinite, kLimitsSource);
        // Equal minimum and maximum pin the limit to the current translation; scaling is treated
        // the same way below.
        SetMin(eTranslation, t);
        SetMax(eTranslation, t);
    }
    if (autoR) {
        const ZozVector4 e = GetEndPointTranslation(node);
        const double endLength = LimitsLength3(e);
        const ZozVector4 gt = global.GetT();
        const ZozVector4 pt = parentGlobal.GetT();
        const double parentDistance = LimitsLength3(ZozVector4(gt[0] - pt[0], gt[1] - pt[1], gt[2] - pt[2]));
        const ZozAMatrix rotation = LimitsRotation(global);
        const ZozAMatrix parentRotation = LimitsRotation(parentGlobal);
        // Remains the node's own rotation when there is no end offset to aim along, which makes
        // the post-rotation an identity.
        ZozAMatrix frame = rotation;
        if (endLength > 0.0) {
            // The end direction in world axes: the node's rotation applied to the unit end offset.
            const ZozVector4 unit(e[0] / endLength, e[1] / endLength, e[2] / endLength, 0.0);
            ZozVector4 l = rotation.MultT(unit);
            const double length = LimitsLength3(l);
            if (length > 0.0) {
                l = ZozVector4(l[0] / length, l[1] / length, l[2] / length, 0.0);
                frame = LimitsFrame(rotation, l);
            }
        }
        // Pre and post lead to the same frame from the parent's and the node's side. Pre times the
        // inverse of post is therefore the parent's inverse times the node's rotation, its local
        // rotation, whichever frame was chosen.
        const ZozAMatrix pre = parentRotation.Inverse() * frame;
        const ZozAMatrix post = rotation.Inverse() * frame;
        mNode->SetPreRotation(kLimitsSource, pre.GetR());
        mNode->SetPostRotation(kLimitsSource, post.GetR());
        SetAxisLength(endLength);
        // A node at exactly its parent's position gets the spheric order, which
        // GetRotationClampType reports as an ellipsoid clamp; at any other distance it gets XYZ.
        mNode->SetRotationOrder(kLimitsSource, parentDistance > 0.0 ? ZozEuler::eOrderXYZ : ZozEuler::eSphericXYZ);
    }
    if (autoS) {
        const ZozVector4 s = node->EvaluateLocalScaling(infinite, kLimitsSource);
        SetMin(eScaling, s);
        SetMax(eScaling, s);
    }
}

} // namespace zudavi
