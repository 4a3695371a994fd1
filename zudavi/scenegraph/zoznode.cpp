/*
 * Implements the scene-graph node, whose relations are connections on its root property: children,
 * attributes and materials are sources, the parent is a destination. Lists are views of those
 * connections filtered by class and read afresh on each call, so an index holds only until the
 * connections change. DefaultAttributeIndex picks the attribute that gives the node its type name
 * and typed getters. The properties are declared in full for the class template, and later plain
 * nodes bind to them by id. Character links and child names are plain arrays, which Destruct
 * empties before the base class takes the object down.
 */
#include "zudavi/scenegraph/zoznode.h"

#include <cassert>
#include <initializer_list>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNode)

namespace {

// Classes of higher layers that the node tests attributes, materials and stacks against, as the manager knows
// them; null ids while no manager lives.
ZozClassId UpperClass(ZozManager::EKnownClass which)
{
    return ZozManager::GetKnownClassId(which);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Iterator

ZozIteratorSrcBase::ZozIteratorSrcBase(const ZozProperty& property, const ZozClassId& classId)
    : mProperty(property), mClassId(classId)
{
}

// A null object leaves mProperty as default-constructed; GetFirst tests IsValid, so a walk over an
// invalid property is simply empty.
ZozIteratorSrcBase::ZozIteratorSrcBase(ZozObject* object, const ZozClassId& classId) : mClassId(classId)
{
    if (object)
        mProperty = object->mRootProperty;
}

// Counts the matching sources once and keeps the number in mSize. GetNext and GetCurrent work
// against that count, so a walk must begin here, and must begin here again after sources were
// connected or disconnected.
ZozObject* ZozIteratorSrcBase::GetFirst()
{
    mSize = mProperty.IsValid() ? mProperty.GetSrcObjectCount(ZozCriteria::ObjectType(mClassId)) : 0;
    mIndex = 0;
    return GetCurrent();
}

// The index stops at mSize, one past the last object. With two objects it runs 0, 1, 2, and
// further calls stay at 2 and keep returning null instead of counting on.
ZozObject* ZozIteratorSrcBase::GetNext()
{
    if (mIndex < mSize)
        ++mIndex;
    return GetCurrent();
}

ZozObject* ZozIteratorSrcBase::GetCurrent() const
{
    if (mIndex < 0 || mIndex >= mSize)
        return nullptr;
    return mProperty.GetSrcObject(ZozCriteria::ObjectType(mClassId), mIndex);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and destruction

ZozNode::ZozNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

// Frees the name strings that the array holds by pointer. Destruct has already deleted them and
// cleared the array when it ran first, so nothing is deleted twice.
ZozNode::~ZozNode()
{
    for (int i = 0; i < mChildNames.GetCount(); ++i)
        ZozDelete(mChildNames[i]);
}

namespace {

// Must agree with the member list in VisitPropertyMembers and with the array size in
// GetPropertyMembers. A member added to the list without changing this fails the static_assert,
// and a different array size fails to compile at the call in ConstructProperties.
constexpr int kNodePropertyCount = 71;

// The ids of the node's properties as the class template holds them. Every node of the class inherits them at the
// same ids from that template, so a node after the first binds its members without searching its page by name.
struct DeclaredProperties
{
    // Null until a template has been built; mIds has meaning only once this is set. It also
    // identifies the template the ids belong to, since ids from one template must not be used on a
    // page inherited from another.
    const ZozPropertyPage* mTemplate = nullptr;
    int mIds[kNodePropertyCount];
};

// Shared by all nodes: written by ConstructProperties when the template is built and read by each
// later plain node.
DeclaredProperties gsDeclared;

// Calls visit with every property member of node, in declaration order: the one list behind both the pointer
// array and the binding of a later node.
template <typename VISIT> void VisitPropertyMembers(ZozNode& node, VISIT&& visit)
{
    // The order here is the meaning of each slot in mIds: entry 0 is QuaternionInterpolate and
    // entry 70 is VisibilityInheritance. Recording and binding both use this list, so reordering
    // it stays consistent, while leaving a member out would leave that member unbound on later
    // nodes.
    visit(node.QuaternionInterpolate, node.RotationOffset, node.RotationPivot, node.ScalingOffset, node.ScalingPivot,
          node.TranslationActive, node.TranslationMin, node.TranslationMax, node.TranslationMinX, node.TranslationMinY,
          node.TranslationMinZ, node.TranslationMaxX, node.TranslationMaxY, node.TranslationMaxZ, node.RotationOrder,
          node.RotationSpaceForLimitOnly, node.RotationStiffnessX, node.RotationStiffnessY, node.RotationStiffnessZ,
          node.AxisLen, node.PreRotation, node.PostRotation, node.RotationActive, node.RotationMin, node.RotationMax,
          node.RotationMinX, node.RotationMinY, node.RotationMinZ, node.RotationMaxX, node.RotationMaxY,
          node.RotationMaxZ, node.InheritType, node.ScalingActive, node.ScalingMin, node.ScalingMax, node.ScalingMinX,
          node.ScalingMinY, node.ScalingMinZ, node.ScalingMaxX, node.ScalingMaxY, node.ScalingMaxZ,
          node.GeometricTranslation, node.GeometricRotation, node.GeometricScaling, node.MinDampRangeX,
          node.MinDampRangeY, node.MinDampRangeZ, node.MaxDampRangeX, node.MaxDampRangeY, node.MaxDampRangeZ,
          node.MinDampStrengthX, node.MinDampStrengthY, node.MinDampStrengthZ, node.MaxDampStrengthX,
          node.MaxDampStrengthY, node.MaxDampStrengthZ, node.PreferedAngleX, node.PreferedAngleY, node.PreferedAngleZ,
          node.LookAtProperty, node.UpVectorProperty, node.Show, node.NegativePercentShapeSupport,
          node.DefaultAttributeIndex, node.Freeze, node.LODBox, node.LclTranslation, node.LclRotation, node.LclScaling,
          node.Visibility, node.VisibilityInheritance);
}

} // namespace

// Hands out addresses of the members, not values, so it may be called before the properties are
// declared; ConstructProperties relies on that and reads the ids through the same pointers
// afterwards.
void ZozNode::GetPropertyMembers(ZozProperty* (&members)[71])
{
    VisitPropertyMembers(*this, [&members](auto&... properties) {
        ZozProperty* const all[] = {&properties...};
        // Compares the number of arguments the visitor passed with the constant at compile time,
        // so the loop below can neither run past the list nor miss its end.
        static_assert(sizeof(all) / sizeof(all[0]) == kNodePropertyCount, "one entry per member");
        for (int i = 0; i < kNodePropertyCount; ++i)
            members[i] = all[i];
    });
}

// Has two routes to the same result. The template, any derived class and any node whose page does
// not come from the recorded template declare each property by name; a plain node on the recorded
// template only binds its members to known ids.
void ZozNode::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    ZozPropertyPage* page = mRootProperty.GetPropertyHandle().GetPage();
    // Only the exact class qualifies. A derived class has its own class id, and its page need not
    // hold the node's properties at the recorded ids.
    bool plainNode = GetClassId() == ZozNode::ClassId && page;
    // A later node of the class finds every property in the template, so declaring would only look them up. Each
    // member is bound in place, in order, without going through an array of their addresses.
    if (!forceSet && plainNode && gsDeclared.mTemplate && page->GetInstanceOf() == gsDeclared.mTemplate) {
        const int* ids = gsDeclared.mIds;
        VisitPropertyMembers(*this, [page, ids](auto&... properties) {
            // The comma fold runs strictly left to right, so the first member takes ids[0], the
            // second ids[1] and so on. The cast assigns the ZozProperty base part, which makes the
            // member refer to the property on this node's page without writing a value.
            int at = 0;
            ((static_cast<ZozProperty&>(properties) = ZozProperty(ZozPropertyHandle(page, ids[at++]))), ...);
        });
        return;
    }
    // Collected before anything is declared; the pointers stay good because the members live
    // inside the node. They are needed at the end, when the template's ids are recorded.
    ZozProperty* members[kNodePropertyCount];
    GetPropertyMembers(members);
    // Offsets, pivots, rotations and lower limits start at zero, while scale factors and the upper
    // scale limit start at one, because a scale of zero would collapse the geometry.
    const ZozDouble3 zero(0.0, 0.0, 0.0);
    const ZozDouble3 one(1.0, 1.0, 1.0);

    // On this route each property is declared by name and in this order, with forceSet passed on
    // to each declaration. The enum properties get their labels right after they are declared, as
    // the labels are stored on the property just bound.
    QuaternionInterpolate.StaticInit(this, "QuaternionInterpolate", ZozEnumDT, eQuatInterpOff, forceSet);
    QuaternionInterpolate.AddEnumValuesOnce({"OFF", "Classic", "Auto", "Slerp", "Squad"});
    RotationOffset.StaticInit(this, "RotationOffset", ZozDouble3DT, zero, forceSet);
    RotationPivot.StaticInit(this, "RotationPivot", ZozDouble3DT, zero, forceSet);
    ScalingOffset.StaticInit(this, "ScalingOffset", ZozDouble3DT, zero, forceSet);
    ScalingPivot.StaticInit(this, "ScalingPivot", ZozDouble3DT, zero, forceSet);
    TranslationActive.StaticInit(this, "TranslationActive", ZozBoolDT, false, forceSet);
    TranslationMin.StaticInit(this, "TranslationMin", ZozDouble3DT, zero, forceSet);
    TranslationMax.StaticInit(this, "TranslationMax", ZozDouble3DT, zero, forceSet);
    TranslationMinX.StaticInit(this, "TranslationMinX", ZozBoolDT, false, forceSet);
    TranslationMinY.StaticInit(this, "TranslationMinY", ZozBoolDT, false, forceSet);
    TranslationMinZ.StaticInit(this, "TranslationMinZ", ZozBoolDT, false, forceSet);
    TranslationMaxX.StaticInit(this, "TranslationMaxX", ZozBoolDT, false, forceSet);
    TranslationMaxY.StaticInit(this, "TranslationMaxY", ZozBoolDT, false, forceSet);
    TranslationMaxZ.StaticInit(this, "TranslationMaxZ", ZozBoolDT, false, forceSet);
    RotationOrder.StaticInit(this, "RotationOrder", ZozEnumDT, ZozEuler::eOrderXYZ, forceSet);
    // The labels are matched to the rotation orders by position, so a new one may only go where
    // its enum value says.
    RotationOrder.AddEnumValuesOnce(
        {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY", "Euler ZYX", "Spheric XYZ"});
    RotationSpaceForLimitOnly.StaticInit(this, "RotationSpaceForLimitOnly", ZozBoolDT, false, forceSet);
    RotationStiffnessX.StaticInit(this, "RotationStiffnessX", ZozDoubleDT, 0.0, forceSet);
    RotationStiffnessY.StaticInit(this, "RotationStiffnessY", ZozDoubleDT, 0.0, forceSet);
    RotationStiffnessZ.StaticInit(this, "RotationStiffnessZ", ZozDoubleDT, 0.0, forceSet);
    AxisLen.StaticInit(this, "AxisLen", ZozDoubleDT, 10.0, forceSet);
    PreRotation.StaticInit(this, "PreRotation", ZozDouble3DT, zero, forceSet);
    PostRotation.StaticInit(this, "PostRotation", ZozDouble3DT, zero, forceSet);
    RotationActive.StaticInit(this, "RotationActive", ZozBoolDT, false, forceSet);
    RotationMin.StaticInit(this, "RotationMin", ZozDouble3DT, zero, forceSet);
    RotationMax.StaticInit(this, "RotationMax", ZozDouble3DT, zero, forceSet);
    RotationMinX.StaticInit(this, "RotationMinX", ZozBoolDT, false, forceSet);
    RotationMinY.StaticInit(this, "RotationMinY", ZozBoolDT, false, forceSet);
    RotationMinZ.StaticInit(this, "RotationMinZ", ZozBoolDT, false, forceSet);
    RotationMaxX.StaticInit(this, "RotationMaxX", ZozBoolDT, false, forceSet);
    RotationMaxY.StaticInit(this, "RotationMaxY", ZozBoolDT, false, forceSet);
    RotationMaxZ.StaticInit(this, "RotationMaxZ", ZozBoolDT, false, forceSet);
    InheritType.StaticInit(this, "InheritType", ZozEnumDT, ZozTransform::eInheritRrSs, forceSet);
    InheritType.AddEnumValuesOnce({"RrSs", "RSrs", "Rrs"});
    ScalingActive.StaticInit(this, "ScalingActive", ZozBoolDT, false, forceSet);
    ScalingMin.StaticInit(this, "ScalingMin", ZozDouble3DT, zero, forceSet);
    ScalingMax.StaticInit(this, "ScalingMax", ZozDouble3DT, one, forceSet);
    ScalingMinX.StaticInit(this, "ScalingMinX", ZozBoolDT, false, forceSet);
    ScalingMinY.StaticInit(this, "ScalingMinY", ZozBoolDT, false, forceSet);
    ScalingMinZ.StaticInit(this, "ScalingMinZ", ZozBoolDT, false, forceSet);
    ScalingMaxX.StaticInit(this, "ScalingMaxX", ZozBoolDT, false, forceSet);
    ScalingMaxY.StaticInit(this, "ScalingMaxY", ZozBoolDT, false, forceSet);
    ScalingMaxZ.StaticInit(this, "ScalingMaxZ", ZozBoolDT, false, forceSet);
    GeometricTranslation.StaticInit(this, "GeometricTranslation", ZozDouble3DT, zero, forceSet);
    GeometricRotation.StaticInit(this, "GeometricRotation", ZozDouble3DT, zero, forceSet);
    GeometricScaling.StaticInit(this, "GeometricScaling", ZozDouble3DT, one, forceSet);
    MinDampRangeX.StaticInit(this, "MinDampRangeX", ZozDoubleDT, 0.0, forceSet);
    MinDampRangeY.StaticInit(this, "MinDampRangeY", ZozDoubleDT, 0.0, forceSet);
    MinDampRangeZ.StaticInit(this, "MinDampRangeZ", ZozDoubleDT, 0.0, forceSet);
    MaxDampRangeX.StaticInit(this, "MaxDampRangeX", ZozDoubleDT, 0.0, forceSet);
    MaxDampRangeY.StaticInit(this, "MaxDampRangeY", ZozDoubleDT, 0.0, forceSet);
    MaxDampRangeZ.StaticInit(this, "MaxDampRangeZ", ZozDoubleDT, 0.0, forceSet);
    MinDampStrengthX.StaticInit(this, "MinDampStrengthX", ZozDoubleDT, 0.0, forceSet);
    MinDampStrengthY.StaticInit(this, "MinDampStrengthY", ZozDoubleDT, 0.0, forceSet);
    MinDampStrengthZ.StaticInit(this, "MinDampStrengthZ", ZozDoubleDT, 0.0, forceSet);
    MaxDampStrengthX.StaticInit(this, "MaxDampStrengthX", ZozDoubleDT, 0.0, forceSet);
    MaxDampStrengthY.StaticInit(this, "MaxDampStrengthY", ZozDoubleDT, 0.0, forceSet);
    MaxDampStrengthZ.StaticInit(this, "MaxDampStrengthZ", ZozDoubleDT, 0.0, forceSet);
    // The spelling is the file format's.
    PreferedAngleX.StaticInit(this, "PreferedAngleX", ZozDoubleDT, 0.0, forceSet);
    PreferedAngleY.StaticInit(this, "PreferedAngleY", ZozDoubleDT, 0.0, forceSet);
    PreferedAngleZ.StaticInit(this, "PreferedAngleZ", ZozDoubleDT, 0.0, forceSet);
    LookAtProperty.StaticInit(this, "LookAtProperty", ZozReferenceObjectDT, nullptr, forceSet);
    UpVectorProperty.StaticInit(this, "UpVectorProperty", ZozReferenceObjectDT, nullptr, forceSet);
    Show.StaticInit(this, "Show", ZozBoolDT, true, forceSet);
    NegativePercentShapeSupport.StaticInit(this, "NegativePercentShapeSupport", ZozBoolDT, true, forceSet);
    // Minus one means that no attribute is the default. GetNodeAttribute answers null for it, and
    // AddNodeAttribute takes a negative value as the sign to make index 0 the default.
    DefaultAttributeIndex.StaticInit(this, "DefaultAttributeIndex", ZozIntDT, -1, forceSet);
    Freeze.StaticInit(this, "Freeze", ZozBoolDT, false, forceSet);
    LODBox.StaticInit(this, "LODBox", ZozBoolDT, false, forceSet);
    // The property's name contains a space although the member's does not; a search by name needs
    // the spelling with the space. The same holds for the two after it and for "Visibility
    // Inheritance".
    LclTranslation.StaticInit(this, "Lcl Translation", ZozLocalTranslationDT, zero, forceSet,
                              ZozPropertyFlags::eAnimatable);
    LclRotation.StaticInit(this, "Lcl Rotation", ZozLocalRotationDT, zero, forceSet, ZozPropertyFlags::eAnimatable);
    LclScaling.StaticInit(this, "Lcl Scaling", ZozLocalScalingDT, one, forceSet, ZozPropertyFlags::eAnimatable);
    // A double and not a flag: GetVisibility takes everything except 0.0 as visible, so 0.25 still
    // shows the node.
    Visibility.StaticInit(this, "Visibility", ZozVisibilityDT, 1.0, forceSet, ZozPropertyFlags::eAnimatable);
    VisibilityInheritance.StaticInit(this, "Visibility Inheritance", ZozVisibilityInheritanceDT, true, forceSet);

    // The template being built: the properties move up into it under the same ids.
    if (forceSet && plainNode && page->GetInstanceOf()) {
        // From here on, nodes whose page is an instance of this template take the short route
        // above. Building another template replaces the record, and nodes of the earlier one then
        // go back to declaring by name.
        gsDeclared.mTemplate = page->GetInstanceOf();
        for (int i = 0; i < kNodePropertyCount; ++i)
            gsDeclared.mIds[i] = members[i]->GetPropertyHandle().GetId();
    }
}

// Runs the base construction first, then sets the plain members. Pivots and visibility get their
// starting values only when there is no object to construct from; with one, the visibility taken
// over from it is left alone.
void ZozNode::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mCullingMode = eCullingOff;
    mInheritTypeNeedsFix = false;
    mShadingMode = eHardShading;
    if (!from) {
        ResetPivots();
        // Visibility may be unbound here, so it is tested before it is set, as in SetVisibility
        // and Copy.
        if (Visibility.IsValid())
            Visibility.Set(1.0);
    }
    mShadingMode = eLightShading;
}

// Cuts the references that others hold to this node while its own connections still exist. The
// order matters: RemoveFromPoses reads the connections of the root property, so the base class,
// which ends the object, must come last.
void ZozNode::Destruct(bool recursive)
{
    // Whoever refers to this node through a character link forgets it here; the records are this node's own, so
    // nothing at the other end touches them.
    // Under wipe mode the whole set goes at once and the characters may be gone already, so nothing is reached.
    for (int i = 0; !GetWipeMode() && i < mCharacterLinks.GetCount(); ++i) {
        // Type 0 names a slot of the character itself, found by node id. Any other type belongs to
        // the character's control set, which receives the type, the index and the sub-index to
        // find its entry. A character without such a slot or control set is passed over.
        const LinkToCharacter& link = mCharacterLinks[i];
        if (!link.mCharacter)
            continue;
        if (link.mType == 0) {
            if (ZozCharacterLink* slot =
                    link.mCharacter->GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(link.mIndex)))
                slot->mNode = nullptr;
        } else if (ZozControlSet* controlSet = link.mCharacter->GetControlSet()) {
            controlSet->ForgetNode(link.mType, link.mIndex, link.mSubIndex);
        }
    }
    mCharacterLinks.Clear();
    // Then every pose that lists the node loses its entry.
    RemoveFromPoses();
    for (int i = 0; i < mChildNames.GetCount(); ++i)
        ZozDelete(mChildNames[i]);
    // Clearing after the deletes leaves no dangling pointers for the destructor's own loop.
    mChildNames.Clear();
    ZozObject::Destruct(recursive);
}

// Gathers poses from two searches, then removes this node from each. Gathering is finished before
// the first removal, since a removal can change the connections that are being read.
void ZozNode::RemoveFromPoses()
{
    // Under wipe mode every object goes at once and no other object may be touched.
    ZozManager* manager = GetZozManager();
    if (!manager || GetWipeMode())
        return;
    ZozArray<ZozPose*> poses;
    ZozArray<int> indices;
    ZozPose::GetPosesContaining(*manager, this, poses, indices);
    // A pose that no scene holds lists the node as well, through its "Nodes" connection; left there, its entry
    // would point at a freed node.
    // Nothing below connects or disconnects, so the root's point and its count are read once, and each
    // destination straight from it, as GetDstCount and GetDst read them.
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    ZozPropertyPage* rootPage = root.GetPage();
    // A null point means that nothing was ever connected to the root, which counts as no
    // destinations.
    const ZozConnectionPoint* point = rootPage ? rootPage->GetOwnPoint(root.GetId(), nullptr) : nullptr;
    const int destinations = point ? point->GetDstCount() : 0;
    for (int i = 0; i < destinations; ++i) {
        ZozPropertyPage* page = nullptr;
        int id = -1;
        // Skips a destination that does not lead back to a property, since it has no owner to ask
        // for.
        if (!ZozPropertyConnect::FromConnectionPoint(point->GetDst(i), &page, &id))
            continue;
        ZozObject* owner = ZozProperty(ZozPropertyHandle(page, id)).GetZozObject();
        if (owner && owner->GetClassId().Is(ZozPose::ClassId))
            poses.Add(static_cast<ZozPose*>(owner));
    }
    for (int i = 0; i < poses.GetCount(); ++i) {
        // The position is looked up at the moment of removal. A pose found by both searches stands
        // in the list twice: if it lists the node once, the first round removes that entry and the
        // second gets a negative index and does nothing. An index taken earlier could point at
        // another entry by then.
        const int index = poses[i]->Find(this);
        if (index >= 0)
            poses[i]->Remove(index);
    }
}

// Puts both pivot sets back to their defaults and marks them inactive. A set that was already
// allocated is reset in place and not freed, so pointers to it stay valid. smDefaultPivot is a
// static of the class and is reset along with them.
void ZozNode::ResetPivots()
{
    Pivots::smDefaultPivot.Reset();
    for (int set = 0; set < 2; ++set) {
        mPivots.mIsDefault[set] = true;
        mPivots.mPivotStates[set] = ePivotStateInactive;
        if (mPivots.mPivotSet[set])
            mPivots.mPivotSet[set]->Reset();
    }
}

// Touches the pivots only; properties, connections, character links and child names stay as they
// are.
void ZozNode::Reset()
{
    ResetPivots();
}

// Copies the node's own state first and leaves the rest to ZozObject::Copy. An object that
// Copyable refuses changes nothing, and the node itself is returned in either case.
ZozObject& ZozNode::Copy(const ZozObject& object)
{
    if (!Copyable(object))
        return *this;
    const ZozNode& other = static_cast<const ZozNode&>(object);
    mPostTargetRotation = other.mPostTargetRotation;
    mTargetUpVector = other.mTargetUpVector;
    // Reduces the source's visibility to 1.0 or 0.0: a source at 0.25 gives 1.0 in this step, and
    // one with an unbound property gives 0.0.
    bool visible = other.Visibility.IsValid() && other.GetVisibility();
    if (Visibility.IsValid())
        Visibility.Set(visible ? 1.0 : 0.0);
    mShadingMode = other.mShadingMode;
    // Both pivot sets are taken over value by value through the setters, so this node fills its
    // own storage and never shares the source's.
    for (int index = 0; index < 2; ++index) {
        EPivotSet set = static_cast<EPivotSet>(index);
        SetRotationOffset(set, other.GetRotationOffset(set));
        SetRotationPivot(set, other.GetRotationPivot(set));
        SetPreRotation(set, other.GetPreRotation(set));
        SetPostRotation(set, other.GetPostRotation(set));
        SetScalingOffset(set, other.GetScalingOffset(set));
        SetScalingPivot(set, other.GetScalingPivot(set));
        SetGeometricTranslation(set, other.GetGeometricTranslation(set));
        SetGeometricRotation(set, other.GetGeometricRotation(set));
        SetGeometricScaling(set, other.GetGeometricScaling(set));
        SetQuaternionInterpolation(set, other.GetQuaternionInterpolation(set));
    }
    mTransform = other.mTransform;
    mCullingMode = other.mCullingMode;
    return ZozObject::Copy(other);
}

// Clones the node, then gives the clone copies of the targets and attributes in place of the
// originals. Null comes back only when the node itself cannot be cloned; a part that fails to
// clone is left out.
ZozNode* ZozNode::DeepCloneWithNodeAttributes()
{
    ZozObject* cloned = Clone(eDeepClone);
    if (!cloned)
        return nullptr;
    ZozNode* clone = static_cast<ZozNode*>(cloned);
    // Returns null when cloning fails or gives something that is not a node, so the clone's target
    // becomes null and does not fall back to the original target.
    auto cloneNode = [](ZozNode* node) -> ZozNode* {
        ZozObject* copy = node->Clone(eDeepClone);
        return copy && copy->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(copy) : nullptr;
    };
    // The two targets are cloned by separate calls, so one node that serves as both is cloned once
    // for each role.
    if (ZozNode* target = GetTarget())
        clone->SetTarget(cloneNode(target));
    if (ZozNode* targetUp = GetTargetUp())
        clone->SetTargetUp(cloneNode(targetUp));
    // Reads from this node and adds to the clone, so the loop never walks a list that it is
    // changing. Index order is kept, and AddNodeAttribute makes the first attribute the default if
    // the clone has none.
    for (int i = 0, count = GetNodeAttributeCount(); i < count; ++i) {
        ZozObject* copy = GetNodeAttributeByIndex(i)->Clone(eDeepClone);
        if (copy && copy->GetClassId().Is(ZozNodeAttribute::ClassId))
            clone->AddNodeAttribute(static_cast<ZozNodeAttribute*>(copy));
    }
    return clone;
}

// ---------------------------------------------------------------------------------------------------------------
// Object overrides

const char* ZozNode::GetTypeName() const
{
    // The name follows the default attribute alone: a node that holds attributes but has a default
    // index of -1 still reports "Null".
    const ZozNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetTypeName() : "Null";
}

// Takes the default attribute just as GetTypeName does, so the name and the flags describe the
// same one.
ZozStringList ZozNode::GetTypeFlags() const
{
    if (const ZozNodeAttribute* attribute = GetNodeAttribute())
        return attribute->GetTypeFlags();
    ZozStringList flags;
    flags.Add("Null");
    return flags;
}

// ---------------------------------------------------------------------------------------------------------------
// Hierarchy

ZozNode* ZozNode::GetParent()
{
    // Parents are destinations of the root property. The request is filtered to nodes, so a scene
    // or a pose that also holds this node is never taken for its parent; AddChild keeps to one
    // parent by leaving the old one first.
    return mRootProperty.GetDstObject<ZozNode>(0);
}

const ZozNode* ZozNode::GetParent() const
{
    return mRootProperty.GetDstObject<ZozNode>(0);
}

// Walks from this node towards the root, comparing on the way. In a cycle of A and B without the
// candidate, starting at A, the first round ends with the hare at A and the tortoise at B, the
// second with both at A, and the answer is false.
bool ZozNode::IsSelfOrAncestor(const ZozNode* candidate) const
{
    // The parent chain of a file may already hold a cycle: a tortoise one step behind every two steps stops the
    // walk, and by the time it is caught every node of the chain has been compared.
    const ZozNode* hare = this;
    const ZozNode* tortoise = this;
    while (hare) {
        if (hare == candidate)
            return true;
        hare = hare->GetParent();
        if (!hare)
            return false;
        if (hare == candidate)
            return true;
        hare = hare->GetParent();
        tortoise = tortoise->GetParent();
        if (hare == tortoise)
            return hare == candidate;
    }
    return false;
}

// Keeps the hierarchy a tree: null, the node itself and any of its ancestors are refused. The
// checks come before the detaching, so a refused child keeps its parent.
bool ZozNode::AddChild(ZozNode* child)
{
    if (!child)
        return false;
    // Only a node with children of its own can be an ancestor.
    if (child == this || (child->GetChildCount(false) > 0 && IsSelfOrAncestor(child)))
        return false;
    // The old parent is left before the new connection is made, because GetParent reads only the
    // first node destination.
    if (ZozNode* parent = child->GetParent())
        parent->mRootProperty.DisconnectSrcObject(child);
    return mRootProperty.ConnectSrcObject(child);
}

// Returns the given pointer whether or not it was a child, so the result says nothing about a
// removal. The child is only disconnected and not destroyed.
ZozNode* ZozNode::RemoveChild(ZozNode* child)
{
    if (child && mRootProperty.IsConnectedSrcObject(child))
        mRootProperty.DisconnectSrcObject(child);
    return child;
}

// Without recursive it counts direct children; with it, all descendants but not the node itself. A
// node with two children, one of which has three of its own, gives 2 and 5.
int ZozNode::GetChildCount(bool recursive) const
{
    int count = mRootProperty.GetSrcObjectCount<ZozNode>();
    if (!recursive)
        return count;
    // A chain from a file can be deeper than the call stack: walk on an explicit stack.
    ZozArray<const ZozNode*> pending;
    for (int i = 0; i < count; ++i)
        pending.Add(GetChild(i));
    // Each node is counted when it is taken off the stack, and its children go on in its place;
    // the order does not matter for a count.
    int total = 0;
    while (pending.GetCount() > 0) {
        const ZozNode* node = pending.RemoveLast();
        ++total;
        for (int i = 0, children = node->GetChildCount(false); i < children; ++i)
            pending.Add(node->GetChild(i));
    }
    return total;
}

// An index outside the direct children gives null, so loops may probe without a count.
ZozNode* ZozNode::GetChild(int index)
{
    if (index < 0 || index >= GetChildCount(false))
        return nullptr;
    return mRootProperty.GetSrcObject<ZozNode>(index);
}

const ZozNode* ZozNode::GetChild(int index) const
{
    return const_cast<ZozNode*>(this)->GetChild(index);
}

// Compares with the current name or, on request, the initial one. Among equal names the first in
// search order wins, and the node itself is never compared.
ZozNode* ZozNode::FindChild(const char* name, bool recursive, bool initialName)
{
    ZozString wanted(name);
    auto matches = [&](const ZozNode* node) {
        return wanted == (initialName ? node->GetInitialName() : node->GetName());
    };
    if (!recursive) {
        for (int i = 0, count = GetChildCount(false); i < count; ++i) {
            ZozNode* child = GetChild(i);
            if (matches(child))
                return child;
        }
        return nullptr;
    }
    // Depth-first pre-order on an explicit stack: children are pushed last first so the first pops first.
    ZozArray<ZozNode*> pending;
    // With children A and B, where A has A1 and A2, the stack holds B below A. A pops first and
    // puts A2 and then A1 on top of B, so the order is A, A1, A2, B.
    for (int i = GetChildCount(false) - 1; i >= 0; --i)
        pending.Add(GetChild(i));
    while (pending.GetCount() > 0) {
        ZozNode* node = pending.RemoveLast();
        if (matches(node))
            return node;
        for (int i = node->GetChildCount(false) - 1; i >= 0; --i)
            pending.Add(node->GetChild(i));
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Targets and display

void ZozNode::SetTarget(ZozNode* node)
{
    LookAtProperty.Set(node);
}

// The reference can hold any object, so the class is checked before the cast; a target that is not
// a node reads as none. GetTargetUp does the same for the up vector.
ZozNode* ZozNode::GetTarget() const
{
    ZozObject* object = LookAtProperty.Get();
    return object && object->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(object) : nullptr;
}

void ZozNode::SetTargetUp(ZozNode* node)
{
    UpVectorProperty.Set(node);
}

ZozNode* ZozNode::GetTargetUp() const
{
    ZozObject* object = UpVectorProperty.Get();
    return object && object->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(object) : nullptr;
}

void ZozNode::SetVisibility(bool visible)
{
    if (Visibility.IsValid())
        Visibility.Set(visible ? 1.0 : 0.0);
}

bool ZozNode::GetVisibility() const
{
    // A NaN is not 0.0, so it counts as visible.
    return Visibility.IsValid() && Visibility.Get() != 0.0;
}

// ---------------------------------------------------------------------------------------------------------------
// Node attributes

int ZozNode::GetNodeAttributeCount() const
{
    // Sources of other classes, such as children and materials, are not counted, so attribute
    // indices are not the positions in the connection list.
    return mRootProperty.GetSrcObjectCount<ZozNodeAttribute>();
}

ZozNodeAttribute* ZozNode::GetNodeAttributeByIndex(int index)
{
    if (index < 0 || index >= GetNodeAttributeCount())
        return nullptr;
    return mRootProperty.GetSrcObject<ZozNodeAttribute>(index);
}

const ZozNodeAttribute* ZozNode::GetNodeAttributeByIndex(int index) const
{
    // Casting const away lets both overloads share one lookup; the non-const version changes
    // nothing, and the result is const again.
    return const_cast<ZozNode*>(this)->GetNodeAttributeByIndex(index);
}

int ZozNode::GetDefaultNodeAttributeIndex() const
{
    return DefaultAttributeIndex.Get();
}

// Accepts only the index of an attribute that exists. With two attributes, 0 and 1 are accepted,
// while 2 and -1 are refused and the old default stays. This is why -1 cannot be set again through
// here.
bool ZozNode::SetDefaultNodeAttributeIndex(int index, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (index < 0 || index >= GetNodeAttributeCount()) {
        if (status)
            status->SetCode(ZozStatus::eIndexOutOfRange);
        return false;
    }
    DefaultAttributeIndex.Set(index);
    return true;
}

namespace {

// The highest index holding the attribute, or -1.
int FindAttribute(const ZozNode& node, const ZozNodeAttribute* attribute)
{
    for (int i = node.GetNodeAttributeCount() - 1; i >= 0; --i) {
        if (node.GetNodeAttributeByIndex(i) == attribute)
            return i;
    }
    return -1;
}

} // namespace

// Returns -1 for both failures, and the status tells them apart: an invalid parameter for null, a
// failure with a message for an attribute that this node does not hold.
int ZozNode::GetNodeAttributeIndex(ZozNodeAttribute* attribute, ZozStatus* status) const
{
    if (status)
        status->Clear();
    if (!attribute) {
        if (status)
            status->SetCode(ZozStatus::eInvalidParameter);
        return -1;
    }
    int index = FindAttribute(*this, attribute);
    if (index < 0 && status)
        status->SetCode(ZozStatus::eFailure, "Cannot find node attribute");
    return index;
}

namespace {

// The object whose root property owns the point, as the handle of the point's property and its page's owner
// pointer give it; null for a point of no property or of a property that is not a root.
ZozObject* RootOwnerOf(const ZozConnectionPoint* point)
{
    const ZozPropertyConnect* record = point ? static_cast<const ZozPropertyConnect*>(point->GetData()) : nullptr;
    // Id 0 is the root property. A connection to any other property of an object is not a
    // connection to the object itself, so it yields null.
    if (!record || record->mId != 0 || !record->mPage)
        return nullptr;
    // A page's owner pointer is always an object's.
    return static_cast<ZozObject*>(record->mPage->GetDataPtr());
}

} // namespace

// Finds the default attribute, which nearly all the typed getters below start from. Null comes
// back for a negative index, for a node without connections and for an index past the last
// attribute.
ZozNodeAttribute* ZozNode::GetNodeAttribute()
{
    // The fetch answers null past the last attribute itself, so the count asked by index is not needed here.
    const int index = GetDefaultNodeAttributeIndex();
    if (index < 0)
        return nullptr;
    // The attributes' view of the sources holds them in the sources' own order, and a node's attribute is almost
    // always among its first sources (a reader connects it before any child): the first few are looked at
    // directly, without the view's criteria. A node whose first sources are other things takes the view. The
    // root's point is found once, and each source's owner read from its record, as the handle's fetch by index
    // would reach it.
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    const ZozConnectionPoint* point = root.GetPage() ? root.GetPage()->GetOwnPoint(root.GetId(), nullptr) : nullptr;
    if (!point)
        return nullptr;
    constexpr int kDirectSources = 8;
    const ZozConnectionArray& sources = point->GetConnectionList().mSources;
    const int count = sources.GetCount();
    // The index counts attributes, not sources. With a material followed by two attributes and a
    // default index of 1, the material is skipped, the first attribute is compared as 0 and the
    // second as 1, which matches.
    for (int i = 0, seen = 0; i < count && i < kDirectSources; ++i) {
        // What the view's criteria pass: an object's root property, of an object that is a node attribute.
        ZozObject* owner = RootOwnerOf(sources[i].mPoint);
        if (!owner)
            continue;
        const ZozClassId type = owner->GetRuntimeClassId();
        if (!type.Is(ZozObject::ClassId) || !type.Is(ZozNodeAttribute::ClassId))
            continue;
        if (seen++ == index)
            return static_cast<ZozNodeAttribute*>(owner);
    }
    // With eight sources or fewer all have been examined, so the attribute does not exist. With
    // more, the filtered fetch starts over from the beginning, and so takes the full index and not
    // what is left after the matches seen here.
    if (count <= kDirectSources)
        return nullptr;
    return mRootProperty.GetSrcObject<ZozNodeAttribute>(index);
}

const ZozNodeAttribute* ZozNode::GetNodeAttribute() const
{
    return const_cast<ZozNode*>(this)->GetNodeAttribute();
}

// Makes the attribute the default and drops the others. One the node already holds just becomes
// the default, with nothing detached and null returned. Otherwise all are detached, and the former
// default is handed back undestroyed for the caller to deal with. Null may be given to detach
// everything.
ZozNodeAttribute* ZozNode::SetNodeAttribute(ZozNodeAttribute* attribute)
{
    // Counted once: the search changes nothing, so the detaching below starts from the same count.
    const int count = GetNodeAttributeCount();
    for (int i = count - 1; attribute && i >= 0; --i) {
        if (GetNodeAttributeByIndex(i) == attribute) {
            DefaultAttributeIndex.Set(i);
            return nullptr;
        }
    }
    ZozNodeAttribute* setAside = nullptr;
    // Goes from the last index down, so that disconnecting one attribute does not shift those
    // still to be visited. DefaultAttributeIndex is not changed meanwhile, so comparing it with
    // the original index i stays correct.
    for (int i = count - 1; i >= 0; --i) {
        ZozNodeAttribute* detached = GetNodeAttributeByIndex(i);
        mRootProperty.DisconnectSrcObject(detached);
        if (i == GetDefaultNodeAttributeIndex())
            setAside = detached;
        // An attribute that other nodes still hold is theirs: destroying it would strip their instances.
        else if (detached->GetNodeCount() == 0)
            detached->Destroy();
    }
    // The other attributes are gone by now, so the new one stands at index 0. If the connection
    // fails, the default index keeps its old value.
    if (attribute && mRootProperty.ConnectSrcObject(attribute) && GetNodeAttributeCount() > 0)
        DefaultAttributeIndex.Set(0);
    return setAside;
}

// Refuses null and an attribute the node already holds, so none is listed twice. An existing
// default is kept: the first attribute added to a fresh node becomes the default, and a second one
// changes nothing. The status is written only when the default is set.
bool ZozNode::AddNodeAttribute(ZozNodeAttribute* attribute, ZozStatus* status)
{
    if (!attribute || FindAttribute(*this, attribute) >= 0)
        return false;
    if (!mRootProperty.ConnectSrcObject(attribute))
        return false;
    if (GetDefaultNodeAttributeIndex() < 0)
        SetDefaultNodeAttributeIndex(0, status);
    return true;
}

ZozNodeAttribute* ZozNode::RemoveNodeAttribute(ZozNodeAttribute* attribute)
{
    if (!attribute)
        return nullptr;
    int index = FindAttribute(*this, attribute);
    return index >= 0 ? RemoveNodeAttributeByIndex(index) : nullptr;
}

// Disconnects the attribute and returns it without destroying it. Null means that the index was
// out of range and nothing changed.
ZozNodeAttribute* ZozNode::RemoveNodeAttributeByIndex(int index)
{
    ZozNodeAttribute* attribute = GetNodeAttributeByIndex(index);
    if (!attribute)
        return nullptr;
    mRootProperty.DisconnectSrcObject(attribute);
    int defaultIndex = GetDefaultNodeAttributeIndex();
    // Moves the default down when it stood at or after the gap. With three attributes and a
    // default of 2, removing index 0 leaves two and a default of 1, still the same attribute.
    // Removing the default itself selects the one before it, while a default of 0 stays and then
    // means the next attribute. The count is the one after the removal.
    if (defaultIndex >= index && defaultIndex >= 1 && GetNodeAttributeCount() >= defaultIndex)
        DefaultAttributeIndex.Set(defaultIndex - 1);
    return attribute;
}

// Asks for both the type number and the class, because the callers cast the result straight to the
// concrete class; a type number alone would not justify that cast.
ZozObject* ZozNode::AttributeOfType(const ZozNodeAttribute* attribute, int type, const ZozClassId& classId)
{
    if (!attribute || attribute->GetAttributeType() != type || !attribute->GetClassId().Is(classId))
        return nullptr;
    return const_cast<ZozNodeAttribute*>(attribute);
}

ZozObject* ZozNode::DefaultAttributeOfType(int type, const ZozClassId& classId) const
{
    return AttributeOfType(GetNodeAttribute(), type, classId);
}

// Prefers the default attribute but, unlike DefaultAttributeOfType, goes on to search the others.
// With a mesh at 0 and a skeleton at 1 as the default, GetMesh still finds the mesh while
// GetGeometry gives null.
ZozObject* ZozNode::GeometryOfType(int type, const ZozClassId& classId) const
{
    const ZozNodeAttribute* attribute = GetNodeAttribute();
    if (attribute && attribute->GetAttributeType() == type &&
        ZozNodeAttribute::IsGeometryType(attribute->GetAttributeType()) &&
        attribute->GetClassId().Is(UpperClass(ZozManager::eGeometryClass)))
        return attribute->GetClassId().Is(classId) ? const_cast<ZozNodeAttribute*>(attribute) : nullptr;
    for (int i = 0, count = GetNodeAttributeCount(); i < count; ++i) {
        const ZozNodeAttribute* candidate = GetNodeAttributeByIndex(i);
        // The first attribute with the wanted type number decides: if its class does not fit, the
        // answer is null and later ones are not tried.
        if (candidate->GetAttributeType() == type)
            return candidate->GetClassId().Is(classId) ? const_cast<ZozNodeAttribute*>(candidate) : nullptr;
    }
    return nullptr;
}

// This and the getters down to GetLodGroup answer only for the default attribute: a camera that is
// held but is not the default is not found.
ZozNull* ZozNode::GetNull()
{
    return static_cast<ZozNull*>(DefaultAttributeOfType(ZozNodeAttribute::eNull, ZozNull::ClassId));
}

ZozMarker* ZozNode::GetMarker()
{
    return static_cast<ZozMarker*>(DefaultAttributeOfType(ZozNodeAttribute::eMarker, ZozMarker::ClassId));
}

ZozSkeleton* ZozNode::GetSkeleton()
{
    return static_cast<ZozSkeleton*>(DefaultAttributeOfType(ZozNodeAttribute::eSkeleton, ZozSkeleton::ClassId));
}

ZozOpticalReference* ZozNode::GetOpticalReference()
{
    return static_cast<ZozOpticalReference*>(
        DefaultAttributeOfType(ZozNodeAttribute::eOpticalReference, ZozOpticalReference::ClassId));
}

ZozCamera* ZozNode::GetCamera()
{
    return static_cast<ZozCamera*>(DefaultAttributeOfType(ZozNodeAttribute::eCamera, ZozCamera::ClassId));
}

const ZozCamera* ZozNode::GetCamera() const
{
    return static_cast<const ZozCamera*>(DefaultAttributeOfType(ZozNodeAttribute::eCamera, ZozCamera::ClassId));
}

ZozCameraStereo* ZozNode::GetCameraStereo()
{
    return static_cast<ZozCameraStereo*>(
        DefaultAttributeOfType(ZozNodeAttribute::eCameraStereo, ZozCameraStereo::ClassId));
}

ZozCameraSwitcher* ZozNode::GetCameraSwitcher()
{
    return static_cast<ZozCameraSwitcher*>(
        DefaultAttributeOfType(ZozNodeAttribute::eCameraSwitcher, ZozCameraSwitcher::ClassId));
}

ZozLight* ZozNode::GetLight()
{
    return static_cast<ZozLight*>(DefaultAttributeOfType(ZozNodeAttribute::eLight, ZozLight::ClassId));
}

const ZozLight* ZozNode::GetLight() const
{
    return static_cast<const ZozLight*>(DefaultAttributeOfType(ZozNodeAttribute::eLight, ZozLight::ClassId));
}

ZozLODGroup* ZozNode::GetLodGroup()
{
    return static_cast<ZozLODGroup*>(DefaultAttributeOfType(ZozNodeAttribute::eLODGroup, ZozLODGroup::ClassId));
}

// The geometry classes live a layer up: their pointers are handed out as the objects they are.
ZozCachedEffect* ZozNode::GetCachedEffect()
{
    return ZozObjectAs<ZozCachedEffect>(
        DefaultAttributeOfType(ZozNodeAttribute::eCachedEffect, UpperClass(ZozManager::eCachedEffectClass)));
}

// Looks at the default attribute alone and accepts any geometry type. The type number is tested
// before the class, since the class id comes from the manager.
ZozGeometry* ZozNode::GetGeometry()
{
    ZozNodeAttribute* attribute = GetNodeAttribute();
    if (!attribute || !ZozNodeAttribute::IsGeometryType(attribute->GetAttributeType()) ||
        !attribute->GetClassId().Is(UpperClass(ZozManager::eGeometryClass)))
        return nullptr;
    return ZozObjectAs<ZozGeometry>(attribute);
}

ZozMesh* ZozNode::GetMesh()
{
    return ZozObjectAs<ZozMesh>(GeometryOfType(ZozNodeAttribute::eMesh, UpperClass(ZozManager::eMeshClass)));
}

ZozNurbs* ZozNode::GetNurbs()
{
    return ZozObjectAs<ZozNurbs>(GeometryOfType(ZozNodeAttribute::eNurbs, UpperClass(ZozManager::eNurbsClass)));
}

ZozPatch* ZozNode::GetPatch()
{
    return ZozObjectAs<ZozPatch>(GeometryOfType(ZozNodeAttribute::ePatch, UpperClass(ZozManager::ePatchClass)));
}

ZozNurbsCurve* ZozNode::GetNurbsCurve()
{
    return ZozObjectAs<ZozNurbsCurve>(
        GeometryOfType(ZozNodeAttribute::eNurbsCurve, UpperClass(ZozManager::eNurbsCurveClass)));
}

ZozTrimNurbsSurface* ZozNode::GetTrimNurbsSurface()
{
    return ZozObjectAs<ZozTrimNurbsSurface>(
        GeometryOfType(ZozNodeAttribute::eTrimNurbsSurface, UpperClass(ZozManager::eTrimNurbsSurfaceClass)));
}

ZozNurbsSurface* ZozNode::GetNurbsSurface()
{
    return ZozObjectAs<ZozNurbsSurface>(
        GeometryOfType(ZozNodeAttribute::eNurbsSurface, UpperClass(ZozManager::eNurbsSurfaceClass)));
}

ZozSubDiv* ZozNode::GetSubdiv()
{
    return ZozObjectAs<ZozSubDiv>(GeometryOfType(ZozNodeAttribute::eSubDiv, UpperClass(ZozManager::eSubDivClass)));
}

ZozLine* ZozNode::GetLine()
{
    return ZozObjectAs<ZozLine>(GeometryOfType(ZozNodeAttribute::eLine, UpperClass(ZozManager::eLineClass)));
}

// ---------------------------------------------------------------------------------------------------------------
// Materials

int ZozNode::AddMaterial(ZozSurfaceMaterial* material)
{
    if (material)
        mRootProperty.ConnectSrcObject(ZozObjectOf(material));
    return GetMaterialCount() - 1;
}

bool ZozNode::RemoveMaterial(ZozSurfaceMaterial* material)
{
    return mRootProperty.DisconnectSrcObject(ZozObjectOf(material));
}

int ZozNode::GetMaterialCount() const
{
    // Materials are filtered by a class id that the manager supplies, as their class lies in a
    // higher layer.
    return mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(UpperClass(ZozManager::eSurfaceMaterialClass)));
}

ZozSurfaceMaterial* ZozNode::GetMaterial(int index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    return ZozObjectAs<ZozSurfaceMaterial>(
        mRootProperty.GetSrcObject(ZozCriteria::ObjectType(UpperClass(ZozManager::eSurfaceMaterialClass)), index));
}

// Returns the lowest index when several materials share the name, and -1 when none has it.
int ZozNode::GetMaterialIndex(const char* name) const
{
    ZozString wanted(name);
    for (int i = 0, count = GetMaterialCount(); i < count; ++i) {
        if (wanted == ZozObjectOf(GetMaterial(i))->GetName())
            return i;
    }
    return -1;
}

void ZozNode::RemoveAllMaterials()
{
    // The criterion restricts this to materials, so children and attributes, which are sources of
    // the same root, stay connected. The materials themselves are not destroyed.
    mRootProperty.DisconnectAllSrcObject(ZozCriteria::ObjectType(UpperClass(ZozManager::eSurfaceMaterialClass)));
}

// ---------------------------------------------------------------------------------------------------------------
// Character links and child names

bool ZozNode::GetCharacterLink(int index, ZozCharacter** character, int* type, int* nodeId, int* subIndex) const
{
    if (index < 0 || index >= mCharacterLinks.GetCount() || !character || !type || !nodeId || !subIndex)
        return false;
    const LinkToCharacter& link = mCharacterLinks[index];
    *character = link.mCharacter;
    *type = link.mType;
    *nodeId = link.mIndex;
    *subIndex = link.mSubIndex;
    return true;
}

// A link matches only when all four values agree, as one character can refer to the node in
// several roles. Returns -1 for a null character, for no match and under wipe mode.
int ZozNode::FindCharacterLink(ZozCharacter* character, int type, int nodeId, int subIndex) const
{
    if (!character)
        return -1;
    // Under wipe mode the whole set goes at once and the characters may be gone already, so nothing is reached.
    for (int i = 0; !GetWipeMode() && i < mCharacterLinks.GetCount(); ++i) {
        const LinkToCharacter& link = mCharacterLinks[i];
        if (link.mCharacter == character && link.mType == type && link.mIndex == nodeId && link.mSubIndex == subIndex)
            return i;
    }
    return -1;
}

// Does not look for an equal link first: adding the same one twice keeps two records, and
// RemoveCharacterLink takes away one per call. Only this node's record is written; the character
// is not told.
int ZozNode::AddCharacterLink(ZozCharacter* character, int type, int nodeId, int subIndex)
{
    return mCharacterLinks.Add(LinkToCharacter{character, type, nodeId, subIndex});
}

// Returns the index the link had before its removal, or -1 when there was none.
int ZozNode::RemoveCharacterLink(ZozCharacter* character, int type, int nodeId, int subIndex)
{
    int index = FindCharacterLink(character, type, nodeId, subIndex);
    if (index >= 0)
        mCharacterLinks.RemoveAt(index);
    return index;
}

// The array stores bare pointers, so the copy stays in its owner until Add has returned; should
// Add throw, the owner frees the string. After release the node owns it, and Destruct or the
// destructor deletes it.
void ZozNode::AddChildName(const char* name)
{
    ZozOwned<ZozString> copy = ZozMakeOwned<ZozString>(name);
    mChildNames.Add(copy.get());
    copy.release();
}

// The index is unsigned, so -1 passed by a caller becomes a very large number and gives null. The
// returned text belongs to the node and must not be used after Destruct.
const char* ZozNode::GetChildName(unsigned int index) const
{
    if (index >= GetChildNameCount())
        return nullptr;
    return mChildNames[static_cast<int>(index)]->Buffer();
}

// ---------------------------------------------------------------------------------------------------------------
// Settings kept only in properties

namespace {

void StoreXYZ(ZozPropertyT<double>& x, ZozPropertyT<double>& y, ZozPropertyT<double>& z, const ZozVector4& v)
{
    x.Set(v[0]);
    y.Set(v[1]);
    z.Set(v[2]);
}

ZozVector4 ReadXYZ(const ZozPropertyT<double>& x, const ZozPropertyT<double>& y, const ZozPropertyT<double>& z)
{
    return ZozVector4(x.Get(), y.Get(), z.Get(), 0.0);
}

} // namespace

// The values go to the properties only; unlike SetRotationActive, this does not touch mTransform.
// The damping and preferred angle setters below work the same way.
void ZozNode::SetRotationStiffness(ZozVector4 vector)
{
    StoreXYZ(RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ, vector);
}

ZozVector4 ZozNode::GetRotationStiffness() const
{
    return ReadXYZ(RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ);
}

void ZozNode::SetMinDampRange(ZozVector4 vector)
{
    StoreXYZ(MinDampRangeX, MinDampRangeY, MinDampRangeZ, vector);
}

ZozVector4 ZozNode::GetMinDampRange() const
{
    return ReadXYZ(MinDampRangeX, MinDampRangeY, MinDampRangeZ);
}

void ZozNode::SetMaxDampRange(ZozVector4 vector)
{
    StoreXYZ(MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ, vector);
}

ZozVector4 ZozNode::GetMaxDampRange() const
{
    return ReadXYZ(MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ);
}

void ZozNode::SetMinDampStrength(ZozVector4 vector)
{
    StoreXYZ(MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ, vector);
}

ZozVector4 ZozNode::GetMinDampStrength() const
{
    return ReadXYZ(MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ);
}

void ZozNode::SetMaxDampStrength(ZozVector4 vector)
{
    StoreXYZ(MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ, vector);
}

ZozVector4 ZozNode::GetMaxDampStrength() const
{
    return ReadXYZ(MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ);
}

void ZozNode::SetPreferedAngle(ZozVector4 vector)
{
    StoreXYZ(PreferedAngleX, PreferedAngleY, PreferedAngleZ, vector);
}

ZozVector4 ZozNode::GetPreferedAngle() const
{
    return ReadXYZ(PreferedAngleX, PreferedAngleY, PreferedAngleZ);
}

// Keeps two places in step: the limits inside mTransform and the property. GetRotationActive reads
// only the property.
void ZozNode::SetRotationActive(bool active)
{
    mTransform.GetRotationLimits().SetActive(active);
    RotationActive.Set(active);
}

// Writes the property alone and leaves the limits in mTransform as they are, so the two can differ
// until SetRotationActive is called.
void ZozNode::SetRotationActiveProperty(bool active)
{
    RotationActive.Set(active);
}

bool ZozNode::GetRotationActive() const
{
    return RotationActive.Get();
}

} // namespace zudavi

namespace zudavi {

// ---------------------------------------------------------------------------------------------------------------
// Evaluation

ZozAnimEvaluator* ZozNode::GetAnimationEvaluator() const
{
    // The scene's own evaluator wins. A node outside any scene, or in a scene without an
    // evaluator, gets the manager's default, and null is left for a node without a manager, so
    // callers must test the result.
    if (ZozScene* scene = GetScene())
        if (ZozAnimEvaluator* evaluator = scene->GetAnimationEvaluator())
            return evaluator;
    ZozManager* manager = GetZozManager();
    return manager ? manager->GetDefaultAnimationEvaluator() : nullptr;
}

} // namespace zudavi
