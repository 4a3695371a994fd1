/*
 * Stores the data of a single-chain IK constraint: first joint, end joint and effector as single
 * references, and pole vector objects as a weighted list. The single references are replaced when
 * set, while AddPoleVectorObject adds to the list. Pole vector weights use the same per-source
 * properties as the other constraints' sources, which is why GetSourceWeight can read them.
 * Nothing here solves the chain.
 */
#include "zudavi/scenegraph/zozconstraintsinglechainik.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintSingleChainIK)

const char* ZozConstraintSingleChainIK::sFirstJoint = "First Joint";
const char* ZozConstraintSingleChainIK::sEndJoint = "End Joint";
const char* ZozConstraintSingleChainIK::sEffector = "Effector";
const char* ZozConstraintSingleChainIK::sPoleVectorObject = "Pole Vector Object";

ZozConstraintSingleChainIK::ZozConstraintSingleChainIK(ZozManager& manager, const char* name)
    : ZozConstraint(manager, name)
{
}

ZozConstraintSingleChainIK::~ZozConstraintSingleChainIK() = default;

void ZozConstraintSingleChainIK::ConstructProperties(bool forceSet)
{
    ZozConstraint::ConstructProperties(forceSet);
    const ZozPropertyFlags::EFlags animatable = ZozPropertyFlags::eAnimatable;
    FirstJointObject.StaticInit(this, sFirstJoint, ZozReferenceObjectDT, nullptr, forceSet);
    EndJointObject.StaticInit(this, sEndJoint, ZozReferenceObjectDT, nullptr, forceSet);
    EffectorObject.StaticInit(this, sEffector, ZozReferenceObjectDT, nullptr, forceSet);
    PoleVectorObjects.StaticInit(this, sPoleVectorObject, ZozReferenceObjectDT, nullptr, forceSet);
    // The three enum properties start at 0 and are kept as plain integers.
    SolverType.StaticInit(this, "SolverType", ZozEnumDT, 0, forceSet);
    PoleVectorType.StaticInit(this, "PoleVectorType", ZozEnumDT, 0, forceSet);
    EvaluateTSAnim.StaticInit(this, "EvaluateTSAnim", ZozEnumDT, 0, forceSet);
    // The pole vector starts as +Y. It and Twist are the two properties created animatable in this
    // method.
    PoleVector.StaticInit(this, "PoleVector", ZozDouble3DT, ZozDouble3(0.0, 1.0, 0.0), forceSet, animatable);
    Twist.StaticInit(this, "Twist", ZozDoubleDT, 0.0, forceSet, animatable);
}

void ZozConstraintSingleChainIK::AddPoleVectorObject(ZozObject* object, double weight)
{
    // The object is stored like a constraint source, but GetConstraintSourceCount doesn't report
    // it, since this class leaves that base method alone; use GetConstraintPoleVectorCount.
    AddSourceTo(PoleVectorObjects, object, weight);
}

int ZozConstraintSingleChainIK::GetConstraintPoleVectorCount() const
{
    return PoleVectorObjects.GetSrcObjectCount();
}

ZozObject* ZozConstraintSingleChainIK::GetPoleVectorObject(int index) const
{
    // Valid indices run from 0 to GetConstraintPoleVectorCount() - 1; with two objects, index 2
    // gives null.
    return GetSourceAt(PoleVectorObjects, index);
}

bool ZozConstraintSingleChainIK::SetFirstJointObject(ZozObject* object)
{
    // The joints and the effector are set independently: no check here ties the first joint to the
    // end joint, so callers must pass a matching pair.
    return SetSingleReference(FirstJointObject, object);
}

ZozObject* ZozConstraintSingleChainIK::GetFirstJointObject() const
{
    return GetSingleReference(FirstJointObject);
}

bool ZozConstraintSingleChainIK::SetEndJointObject(ZozObject* object)
{
    return SetSingleReference(EndJointObject, object);
}

ZozObject* ZozConstraintSingleChainIK::GetEndJointObject() const
{
    return GetSingleReference(EndJointObject);
}

bool ZozConstraintSingleChainIK::SetEffectorObject(ZozObject* object)
{
    return SetSingleReference(EffectorObject, object);
}

ZozObject* ZozConstraintSingleChainIK::GetEffectorObject() const
{
    // Null means that no effector is connected or that the get notification refused the read.
    return GetSingleReference(EffectorObject);
}

} // namespace zudavi
