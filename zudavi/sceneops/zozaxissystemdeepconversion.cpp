// The deep conversion of a scene to another axis system: every object connected to the scene is rewritten in
// the target axes, so the scene looks the same while all its data is written in the new system. Nothing is
// absorbed into pre-rotations, unlike the shallow conversion.

#include "zudavi/base/zozlimits.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryaxisconversion.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozconstraintaim.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozconstraintrotation.h"
#include "zudavi/scenegraph/zozconstraintscale.h"
#include "zudavi/scenegraph/zozconstraintsinglechainik.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"

#include <set>
#include <vector>

namespace zudavi {

namespace {

typedef ZozConversionMatrix::Vector DeepVector;
// Ordered by object identity: the order is fixed within one run, which is all the conversion needs.
typedef std::set<ZozObject*> DeepObjectSet;

// Class test that also accepts classes derived from T and answers false for null.
template <typename T> bool DeepIs(const ZozObject* object)
{
    return object && object->GetClassId().Is(T::ClassId);
}

DeepVector DeepTriple(const ZozVector4& v)
{
    return DeepVector(v[0], v[1], v[2]);
}

// Rebuilds a four-component vector after a conversion that works on three; callers pass the old
// fourth component as w so that it is carried over.
ZozVector4 DeepPoint(const DeepVector& v, double w)
{
    return ZozVector4(v[0], v[1], v[2], w);
}

// NaN never compares equal, so a NaN component always counts as changed.
bool DeepChanged(const ZozVector4& before, const DeepVector& after)
{
    return !(before[0] == after[0] && before[1] == after[1] && before[2] == after[2]);
}

// ---- Attribute rows ------------------------------------------------------------------------------------------

// What the deep conversion does to a node attribute, decided once so that the direct-array check before the
// conversion and the conversion itself agree on every geometry they touch.
enum EDeepAttributeRow {
    eDeepRowNothing,
    eDeepRowCamera,
    eDeepRowMarker,
    eDeepRowGeometry,
    // For geometries whose control points must be left out: the rest is converted, with the flag
    // that skips the points set.
    eDeepRowGeometryWithoutPoints,
    // Kept apart from plain geometry because a mesh also needs its polygon winding reversed when
    // the handedness changes.
    eDeepRowMesh,
    eDeepRowShape
};

// The attribute type picks the candidate row and the class id confirms it. DeepConvertAttribute
// and DeepCheckDirectArrays cast on the strength of the row alone, so a new row needs a matching
// class test here.
EDeepAttributeRow DeepAttributeRow(ZozNodeAttribute& attribute)
{
    switch (attribute.GetAttributeType()) {
    case ZozNodeAttribute::eCamera:
    case ZozNodeAttribute::eCameraStereo:
        return attribute.GetClassId().Is(ZozCamera::ClassId) ? eDeepRowCamera : eDeepRowNothing;
    case ZozNodeAttribute::eMarker:
    case ZozNodeAttribute::eOpticalMarker:
        return attribute.GetClassId().Is(ZozMarker::ClassId) ? eDeepRowMarker : eDeepRowNothing;
    case ZozNodeAttribute::eUnknown:
    case ZozNodeAttribute::eNurbs:
    case ZozNodeAttribute::ePatch:
    case ZozNodeAttribute::eNurbsSurface:
    case ZozNodeAttribute::eLine:
        return DeepIs<ZozGeometry>(&attribute) ? eDeepRowGeometry : eDeepRowNothing;
    case ZozNodeAttribute::eMesh:
        return DeepIs<ZozGeometry>(&attribute) ? eDeepRowMesh : eDeepRowNothing;
    case ZozNodeAttribute::eNurbsCurve:
        // Two-dimensional curves live in a surface's parameter space and are left alone.
        if (!attribute.GetClassId().Is(ZozNurbsCurve::ClassId))
            return eDeepRowNothing;
        // Only curves with three-dimensional points have axes that the conversion can re-express.
        return static_cast<ZozNurbsCurve&>(attribute).GetDimension() == 3 ? eDeepRowGeometry : eDeepRowNothing;
    case ZozNodeAttribute::eTrimNurbsSurface:
        return DeepIs<ZozGeometry>(&attribute) ? eDeepRowGeometryWithoutPoints : eDeepRowNothing;
    case ZozNodeAttribute::eShape:
        return DeepIs<ZozGeometryBase>(&attribute) ? eDeepRowShape : eDeepRowNothing;
    default:
        return eDeepRowNothing;
    }
}

// Applies the row chosen by DeepAttributeRow. Mesh and shape rows have an extra step when the
// conversion turns a right-handed system into a left-handed one or the reverse.
void DeepConvertAttribute(ZozNodeAttribute& attribute, const ZozConversionMatrix& conversion)
{
    const bool winding = conversion.HandednessChanges();
    switch (DeepAttributeRow(attribute)) {
    case eDeepRowCamera: {
        ZozCamera& camera = static_cast<ZozCamera&>(attribute);
        conversion.ConvertVectorProperty(camera.Position);
        conversion.ConvertVectorProperty(camera.InterestPosition);
        conversion.ConvertVectorProperty(camera.UpVector);
        break;
    }
    case eDeepRowMarker:
        conversion.ConvertVectorProperty(static_cast<ZozMarker&>(attribute).IKPivot);
        break;
    case eDeepRowGeometry: {
        // The conversion writes 1 into every point's fourth component; for NURBS curves and surfaces that is
        // the weight, which would turn a rational shape into another one. Their weights are kept.
        ZozGeometry& geometry = static_cast<ZozGeometry&>(attribute);
        const bool weighted = geometry.GetClassId().Is(ZozNurbsCurve::ClassId) ||
                              geometry.GetClassId().Is(ZozNurbs::ClassId) ||
                              geometry.GetClassId().Is(ZozNurbsSurface::ClassId);
        std::vector<double> weights;
        // Stays null for unweighted geometry, which leaves the weight list empty and skips the
        // restoring loop below.
        const ZozVector4* points = weighted ? geometry.GetControlPoints() : nullptr;
        // The weights are copied out rather than read later, because the conversion overwrites
        // them in place. A weight of 0.5 would otherwise come back as 1.
        for (int i = 0; points && i < geometry.GetControlPointsCount(); ++i)
            weights.push_back(points[i][3]);
        ZozGeometryAxisConversion::DeepConvertGeometry(geometry, conversion, false);
        // The points are asked for again after the conversion instead of relying on the pointer
        // taken before it.
        ZozVector4* converted = weights.empty() ? nullptr : geometry.GetControlPoints();
        // Bounded by the current point count and by the number of saved weights, so neither array
        // is read past its end.
        for (int i = 0; converted && i < geometry.GetControlPointsCount() && size_t(i) < weights.size(); ++i)
            converted[i][3] = weights[size_t(i)];
        break;
    }
    case eDeepRowGeometryWithoutPoints:
        ZozGeometryAxisConversion::DeepConvertGeometry(static_cast<ZozGeometry&>(attribute), conversion, true);
        break;
    case eDeepRowMesh:
        ZozGeometryAxisConversion::DeepConvertGeometry(static_cast<ZozGeometry&>(attribute), conversion, false);
        // A mirrored mesh has its corners running the other way round, which would turn its faces
        // inside out. Reversing the order restores the facing; without a handedness change the
        // order is already right.
        if (winding && attribute.GetClassId().Is(ZozMesh::ClassId))
            ZozGeometryAxisConversion::ChangeMeshWindingOrder(static_cast<ZozMesh&>(attribute));
        break;
    case eDeepRowShape:
        ZozGeometryAxisConversion::DeepConvertGeometryBase(static_cast<ZozGeometryBase&>(attribute), conversion, false);
        if (winding && attribute.GetClassId().Is(ZozShape::ClassId))
            ZozGeometryAxisConversion::ChangeShapeNormalWindingOrder(static_cast<ZozShape&>(attribute));
        break;
    case eDeepRowNothing:
        break;
    }
}

// A missing direct array would otherwise stop the conversion half-way with the target already recorded, so
// a retry would do nothing and a half-converted scene would be exported: every geometry is checked first.
void DeepCheckDirectArrays(const DeepObjectSet& objects, const ZozConversionMatrix& conversion)
{
    // The cast to the geometry base holds because only the geometry, mesh and shape rows reach
    // this check, and DeepAttributeRow gives those rows only to such classes.
    const auto check = [](ZozNodeAttribute& attribute, bool windingChanges) {
        ZozGeometryAxisConversion::CheckDirectArrays(static_cast<ZozGeometryBase&>(attribute), windingChanges);
    };
    for (ZozObject* object : objects) {
        // Mirrors the dispatch in DeepConvertObject, which tests for a node before it tests for an
        // attribute. The two must go on selecting the same objects, or a geometry could be
        // converted without having been checked.
        if (!object->GetClassId().Is(ZozNodeAttribute::ClassId) || object->GetClassId().Is(ZozNode::ClassId))
            continue;
        ZozNodeAttribute& attribute = *static_cast<ZozNodeAttribute*>(object);
        switch (DeepAttributeRow(attribute)) {
        case eDeepRowGeometry:
        case eDeepRowGeometryWithoutPoints:
        case eDeepRowShape:
            check(attribute, false);
            break;
        case eDeepRowMesh:
            // Meshes pass on the real handedness, as their winding is reversed only when it
            // changes.
            check(attribute, conversion.HandednessChanges());
            break;
        default:
            break;
        }
    }
}

// ---- Nodes ---------------------------------------------------------------------------------------------------

typedef const ZozVector4& (ZozNode::*DeepPivotGetter)(ZozNode::EPivotSet) const;
typedef ZozVector4 (ZozNode::*DeepPivotValueGetter)(ZozNode::EPivotSet) const;
typedef void (ZozNode::*DeepPivotSetter)(ZozNode::EPivotSet, ZozVector4);

// Writes the vector back only when a component changed, so that an unchanged pivot makes no record.
void DeepWritePivot(ZozNode& node, ZozNode::EPivotSet set, DeepPivotSetter setter, const ZozVector4& before,
                    const DeepVector& after)
{
    if (DeepChanged(before, after))
        (node.*setter)(set, DeepPoint(after, before[3]));
}

// Rewrites one pivot set of a node. Offsets and pivots convert as translations, geometric scaling
// as a scale, and pre-, post- and geometric rotations as XYZ angles whatever the node's rotation
// order is.
void DeepConvertPivots(ZozNode* node, ZozNode::EPivotSet set, const ZozConversionMatrix& conversion)
{
    struct Translation
    {
        DeepPivotGetter mGet;
        DeepPivotSetter mSet;
    };
    static const Translation kTranslations[] = {
        {&ZozNode::GetRotationOffset, &ZozNode::SetRotationOffset},
        {&ZozNode::GetRotationPivot, &ZozNode::SetRotationPivot},
        {&ZozNode::GetScalingOffset, &ZozNode::SetScalingOffset},
        {&ZozNode::GetScalingPivot, &ZozNode::SetScalingPivot},
    };
    for (const Translation& t : kTranslations) {
        // Held by value: the getters listed above return references, and the old components are
        // still needed for the comparison and the fourth component when the setter runs.
        const ZozVector4 before = (node->*t.mGet)(set);
        DeepWritePivot(*node, set, t.mSet, before, conversion.ConvertTranslation(DeepTriple(before)));
    }
    const ZozVector4 geometricTranslation = node->GetGeometricTranslation(set);
    DeepWritePivot(*node, set, &ZozNode::SetGeometricTranslation, geometricTranslation,
                   conversion.ConvertTranslation(DeepTriple(geometricTranslation)));
    // A scale factor follows its axis but takes no sign, so a factor of 2 on an axis that gets
    // reversed stays 2 instead of becoming -2.
    const ZozVector4 geometricScaling = node->GetGeometricScaling(set);
    DeepWritePivot(*node, set, &ZozNode::SetGeometricScaling, geometricScaling,
                   conversion.ConvertScale(DeepTriple(geometricScaling)));

    ZozEuler::EOrder order = ZozEuler::eOrderXYZ;
    node->GetRotationOrder(set, order);
    // The rotation order names axes, so it is converted with them. DeepConvertNode reads the order
    // before and after this call to convert the local rotation.
    node->SetRotationOrder(set, conversion.ConvertRotationOrder(order));

    // Cameras and directed lights look down an axis of their own: only the node side of their post-rotation
    // turns, and a mirror keeps them looking the right way when the handedness changes.
    const ZozVector4 post = node->GetPostRotation(set);
    DeepVector convertedPost;
    const ZozLight* light = node->GetLight();
    // Without a light the type is -1, which matches none of the directed light types and leads to
    // the plain conversion.
    const int lightType = light ? int(light->LightType.Get()) : -1;
    if (node->GetCamera() || node->GetCameraStereo()) {
        // For cameras the mirror flips the third axis; directed lights, handled below, use one
        // that flips the first.
        ZozMatrix k;
        k.Set(2, 2, -1.0);
        convertedPost = conversion.CustomConvertPostRotation(DeepTriple(post), k);
    } else if (lightType == ZozLight::eDirectional || lightType == ZozLight::eSpot || lightType == ZozLight::eArea) {
        ZozMatrix k;
        k.Set(0, 0, -1.0);
        convertedPost = conversion.CustomConvertPostRotation(DeepTriple(post), k);
    } else {
        // Nodes without a camera or directed light have no viewing direction to protect, so their
        // post-rotation converts like the pre-rotation below.
        convertedPost = conversion.ConvertEulerRotationXYZ(DeepTriple(post));
    }
    DeepWritePivot(*node, set, &ZozNode::SetPostRotation, post, convertedPost);

    const ZozVector4 pre = node->GetPreRotation(set);
    DeepWritePivot(*node, set, &ZozNode::SetPreRotation, pre, conversion.ConvertEulerRotationXYZ(DeepTriple(pre)));
    const ZozVector4 geometricRotation = node->GetGeometricRotation(set);
    DeepWritePivot(*node, set, &ZozNode::SetGeometricRotation, geometricRotation,
                   conversion.ConvertEulerRotationXYZ(DeepTriple(geometricRotation)));
}

// Converts the pivots first, then the local transform, the per-axis settings and the limits, and
// finally brings the properties in line with the result. The rotation order before and after the
// pivots links these steps.
void DeepConvertNode(ZozNode& node, const ZozConversionMatrix& conversion)
{
    if (!node.RotationActive.Get()) {
        // The converted pivots only count with rotation active; start them from rest.
        node.SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0));
        node.SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0));
        node.SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderXYZ);
        node.SetRotationActive(true);
    }
    // Must be read before the pivots are converted, since that step replaces the stored order. The
    // local rotation was written in this old order, and its angles cannot be interpreted without
    // it.
    ZozEuler::EOrder oldOrder = ZozEuler::eOrderXYZ;
    node.GetRotationOrder(ZozNode::eSourcePivotSet, oldOrder);
    DeepConvertPivots(&node, ZozNode::eSourcePivotSet, conversion);
    DeepConvertPivots(&node, ZozNode::eDestinationPivotSet, conversion);
    ZozEuler::EOrder newOrder = oldOrder;
    // Read back after the conversion. Old and new order together tell the rotation property and
    // the rotation limits how their angles are rearranged.
    node.GetRotationOrder(ZozNode::eSourcePivotSet, newOrder);

    conversion.ConvertTranslationProperty(node.LclTranslation);
    conversion.ConvertRotationProperty(node.LclRotation, oldOrder, newOrder);
    conversion.ConvertScaleProperty(node.LclScaling);

    // Per-axis settings move with their axes; a sign means nothing to them.
    struct Moved
    {
        ZozVector4 (ZozNode::*mGet)() const;
        void (ZozNode::*mSet)(ZozVector4);
    };
    static const Moved kMoved[] = {
        {&ZozNode::GetRotationStiffness, &ZozNode::SetRotationStiffness},
        {&ZozNode::GetMinDampRange, &ZozNode::SetMinDampRange},
        {&ZozNode::GetMinDampStrength, &ZozNode::SetMinDampStrength},
        {&ZozNode::GetMaxDampRange, &ZozNode::SetMaxDampRange},
        {&ZozNode::GetMaxDampStrength, &ZozNode::SetMaxDampStrength},
        {&ZozNode::GetPreferedAngle, &ZozNode::SetPreferedAngle},
    };
    // ConvertScale serves here because it moves components between axes without negating them.
    // With Y and Z exchanged, a stiffness of (1, 5, 0) becomes (1, 0, 5), whichever sign the axes
    // carry.
    for (const Moved& m : kMoved) {
        const ZozVector4 before = (node.*m.mGet)();
        (node.*m.mSet)(DeepPoint(conversion.ConvertScale(DeepTriple(before)), before[3]));
    }

    ZozConversionMatrix::ConvertLimits(node.GetTranslationLimits(), conversion.TranslationIndexVector());
    // Rotation limits need the pair of orders as well as the axis mapping, unlike the translation
    // and scaling limits around them.
    ZozConversionMatrix::ConvertLimits(node.GetRotationLimits(), conversion.RotationIndexVector(oldOrder, newOrder));
    ZozConversionMatrix::ConvertLimits(node.GetScalingLimits(), conversion.ScaleIndexVector());

    // Comes after all pivots and limits are converted, because it copies them into the node's
    // properties; run earlier, it would publish values still in the source axes.
    node.UpdatePropertiesFromPivotsAndLimits();
    // Leaves the node with rotation active after the property update, since the converted pre- and
    // post-rotations take effect only then.
    node.SetRotationActive(true);
}

// ---- Constraints and characters ------------------------------------------------------------------------------

void DeepConvertCharacter(ZozCharacter& character, const ZozConversionMatrix& conversion)
{
    conversion.ConvertTranslationProperty(character.HipsTOffset);
    conversion.ConvertTranslationProperty(character.ChestTOffset);
    // The last id is itself a valid node id, hence the inclusive bound. Ids without a link are
    // skipped by the test below.
    for (int id = 0; id <= ZozCharacter::eCharacterLastNodeId; ++id) {
        const ZozCharacter::ENodeId nodeId = ZozCharacter::ENodeId(id);
        ZozCharacterLink link;
        if (!character.GetCharacterLink(nodeId, &link))
            continue;
        // The link is a local copy. Nothing done to it reaches the character until
        // SetCharacterLink stores it at the end of the iteration.
        link.mOffsetT = DeepPoint(conversion.ConvertTranslation(DeepTriple(link.mOffsetT)), link.mOffsetT[3]);
        link.mOffsetR = DeepPoint(conversion.ConvertEulerRotationXYZ(DeepTriple(link.mOffsetR)), link.mOffsetR[3]);
        link.mOffsetS = DeepPoint(conversion.ConvertScale(DeepTriple(link.mOffsetS)), link.mOffsetS[3]);
        link.mParentROffset =
            DeepPoint(conversion.ConvertEulerRotationXYZ(DeepTriple(link.mParentROffset)), link.mParentROffset[3]);
        const ZozEuler::EOrder oldOrder = ZozEuler::EOrder(link.mRotationOrder);
        const ZozEuler::EOrder newOrder = conversion.ConvertRotationOrder(oldOrder);
        link.mRotationOrder = int(newOrder);
        // Unlike a node's pivots, the link's pre- and post-rotation are converted with the link's
        // own rotation order, so both the old and the new order are passed.
        link.mPreRotation = DeepPoint(
            conversion.ConvertEulerRotation(DeepTriple(link.mPreRotation), oldOrder, newOrder), link.mPreRotation[3]);
        link.mPostRotation = DeepPoint(
            conversion.ConvertEulerRotation(DeepTriple(link.mPostRotation), oldOrder, newOrder), link.mPostRotation[3]);
        ZozConversionMatrix::ConvertLimits(link.mRotationLimits, conversion.RotationIndexVector(oldOrder, newOrder));
        character.SetCharacterLink(nodeId, link, true);
    }
}

// Each type has its own set of properties: offsets convert as translations, rotations or scales,
// directions as vectors, and the per-axis switches move with their axes. The casts rely on
// DeepConstraintClassMatches having been checked by the caller.
void DeepConvertConstraint(ZozConstraint& constraint, const ZozConversionMatrix& conversion)
{
    switch (constraint.GetConstraintType()) {
    case ZozConstraint::ePosition: {
        ZozConstraintPosition& position = static_cast<ZozConstraintPosition&>(constraint);
        conversion.ConvertTranslationProperty(position.Translation);
        // The switches follow the axes they control. If Y becomes Z, a constraint that left Y
        // alone must afterwards leave Z alone.
        conversion.ConvertXYZProperties(position.AffectX, position.AffectY, position.AffectZ);
        break;
    }
    case ZozConstraint::eRotation: {
        ZozConstraintRotation& rotation = static_cast<ZozConstraintRotation&>(constraint);
        conversion.ConvertRotationProperty(rotation.Rotation);
        conversion.ConvertXYZProperties(rotation.AffectX, rotation.AffectY, rotation.AffectZ);
        break;
    }
    case ZozConstraint::eScale: {
        ZozConstraintScale& scale = static_cast<ZozConstraintScale&>(constraint);
        conversion.ConvertScaleProperty(scale.Scaling);
        conversion.ConvertXYZProperties(scale.AffectX, scale.AffectY, scale.AffectZ);
        break;
    }
    case ZozConstraint::eParent: {
        ZozConstraintParent& parent = static_cast<ZozConstraintParent&>(constraint);
        const int sources = parent.GetConstraintSourceCount();
        // A parent constraint keeps one translation and one rotation offset for each source, so
        // the offsets are converted source by source; null sources are passed over.
        for (int i = 0; i < sources; ++i) {
            const ZozObject* source = parent.GetConstraintSource(i);
            if (!source)
                continue;
            // The property object is a handle, so converting this local variable changes the value
            // held by the constraint.
            ZozProperty translation = parent.GetTranslationOffsetProperty(source);
            conversion.ConvertTranslationProperty(translation);
            ZozProperty rotation = parent.GetRotationOffsetProperty(source);
            conversion.ConvertRotationProperty(rotation);
        }
        conversion.ConvertXYZProperties(parent.AffectTranslationX, parent.AffectTranslationY,
                                        parent.AffectTranslationZ);
        conversion.ConvertXYZProperties(parent.AffectRotationX, parent.AffectRotationY, parent.AffectRotationZ);
        conversion.ConvertXYZProperties(parent.AffectScalingX, parent.AffectScalingY, parent.AffectScalingZ);
        break;
    }
    case ZozConstraint::eSingleChainIK:
        // The pole vector is converted as a vector, like the up and aim vectors of the aim
        // constraint below.
        conversion.ConvertVectorProperty(static_cast<ZozConstraintSingleChainIK&>(constraint).PoleVector);
        break;
    case ZozConstraint::eAim: {
        ZozConstraintAim& aim = static_cast<ZozConstraintAim&>(constraint);
        conversion.ConvertRotationProperty(aim.RotationOffset);
        conversion.ConvertVectorProperty(aim.WorldUpVector);
        conversion.ConvertVectorProperty(aim.UpVector);
        conversion.ConvertVectorProperty(aim.AimVector);
        conversion.ConvertXYZProperties(aim.AffectX, aim.AffectY, aim.AffectZ);
        break;
    }
    case ZozConstraint::eCharacter:
        DeepConvertCharacter(static_cast<ZozCharacter&>(constraint), conversion);
        break;
    default:
        break;
    }
}

// The constraint type names the class, but a class registered with a type it does not have is left alone.
bool DeepConstraintClassMatches(const ZozConstraint& constraint)
{
    const ZozClassId id = constraint.GetClassId();
    switch (constraint.GetConstraintType()) {
    case ZozConstraint::ePosition:
        return id.Is(ZozConstraintPosition::ClassId);
    case ZozConstraint::eRotation:
        return id.Is(ZozConstraintRotation::ClassId);
    case ZozConstraint::eScale:
        return id.Is(ZozConstraintScale::ClassId);
    case ZozConstraint::eParent:
        return id.Is(ZozConstraintParent::ClassId);
    case ZozConstraint::eSingleChainIK:
        return id.Is(ZozConstraintSingleChainIK::ClassId);
    case ZozConstraint::eAim:
        return id.Is(ZozConstraintAim::ClassId);
    case ZozConstraint::eCharacter:
        return id.Is(ZozCharacter::ClassId);
    default:
        // Types not listed are accepted, which has no effect because DeepConvertConstraint does
        // nothing for them. A type added there needs its class test here, or the cast would go
        // unchecked.
        return true;
    }
}

// ---- Poses and dispatch --------------------------------------------------------------------------------------

void DeepConvertPose(ZozPose& pose, const ZozConversionMatrix& conversion)
{
    const int count = pose.GetCount();
    for (int i = 0; i < count; ++i)
        pose.SetMatrix(i, conversion.ConvertTransform(pose.GetMatrix(i)));
}

// Sends an object to the converter for its class; the first match wins, and objects of other
// classes are left as they are. Constraints must also pass the class check before they are cast.
void DeepConvertObject(ZozObject* object, const ZozConversionMatrix& conversion)
{
    const ZozClassId id = object->GetClassId();
    if (id.Is(ZozNode::ClassId)) {
        DeepConvertNode(*static_cast<ZozNode*>(object), conversion);
    } else if (id.Is(ZozNodeAttribute::ClassId)) {
        DeepConvertAttribute(*static_cast<ZozNodeAttribute*>(object), conversion);
    } else if (id.Is(ZozPose::ClassId)) {
        DeepConvertPose(*static_cast<ZozPose*>(object), conversion);
    } else if (id.Is(ZozConstraint::ClassId)) {
        ZozConstraint& constraint = *static_cast<ZozConstraint*>(object);
        if (DeepConstraintClassMatches(constraint))
            DeepConvertConstraint(constraint, conversion);
    } else if (DeepIs<ZozCluster>(object)) {
        ZozGeometryAxisConversion::DeepConvertCluster(static_cast<ZozCluster&>(*object), conversion);
    }
}

// Every object reachable from the scene through connections of root properties, destinations before sources.
// The scene itself is in the set only when a connected object leads back to it.
void DeepCollectObjects(ZozScene& scene, DeepObjectSet& objects)
{
    // An explicit stack takes the place of recursion, so a long chain of connected objects does
    // not deepen the call stack.
    std::vector<ZozObject*> stack(1, &scene);
    while (!stack.empty()) {
        ZozObject* object = stack.back();
        stack.pop_back();
        ZozProperty& root = object->mRootProperty;
        const int destinations = root.GetDstObjectCount();
        for (int i = 0; i < destinations; ++i) {
            ZozObject* destination = root.GetDstObject(i);
            // The insertion succeeds only the first time an object is met, and only then is it
            // pushed. That ends the walk on cyclic connections and keeps an object from being
            // converted twice when several paths lead to it.
            if (destination && objects.insert(destination).second)
                stack.push_back(destination);
        }
        // Connections are followed in both directions, so an object is found even if it is only
        // the destination of something reachable.
        const int sources = root.GetSrcObjectCount();
        for (int i = 0; i < sources; ++i) {
            ZozObject* source = root.GetSrcObject(i);
            if (source && objects.insert(source).second)
                stack.push_back(source);
        }
    }
}

} // namespace

// Collects, checks, records the target and then converts, in that order. A null scene, missing
// settings or a scene already in this system returns without a change.
void ZozAxisSystem::DeepConvertScene(ZozScene* scene) const
{
    ZozGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    if (!settings)
        return;
    // A copy of the old system, which the conversion is built from before the settings are
    // overwritten.
    const ZozAxisSystem source = settings->GetAxisSystem();
    if (source == *this)
        return;
    const ZozConversionMatrix conversion(source, *this);

    // Collecting changes nothing, so it runs before the target is recorded: the direct-array check needs the
    // geometries, and a failed check must leave the scene and its settings as they were.
    DeepObjectSet objects;
    DeepCollectObjects(*scene, objects);
    DeepCheckDirectArrays(objects, conversion);

    // Recorded once the check has passed. From this point a repeated call sees matching systems
    // and returns, so the objects cannot be converted a second time.
    settings->SetAxisSystem(*this);
    // The set is ordered by pointer, so the order carries no meaning: a node may come before or
    // after its attribute or parent. No object's conversion may depend on another's having run,
    // and none may destroy an object still waiting in the set.
    for (ZozObject* object : objects)
        DeepConvertObject(object, conversion);
}

} // namespace zudavi
