#pragma once
// A single-chain inverse kinematics constraint: a joint chain, its effector and weighted pole vector objects. It
// keeps the base answers for sources and the constrained object.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintSingleChainIK : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintSingleChainIK, ZozConstraint)

public:
    static const char* sFirstJoint;
    static const char* sEndJoint;
    static const char* sEffector;
    static const char* sPoleVectorObject;

    EType GetConstraintType() const override { return eSingleChainIK; }

    // Connects object as a pole vector object with its weight property; nothing for a null object.
    void AddPoleVectorObject(ZozObject* object, double weight = 100.0);
    int GetConstraintPoleVectorCount() const;
    // Null when out of range.
    ZozObject* GetPoleVectorObject(int index) const;
    double GetPoleVectorObjectWeight(const ZozObject* object) const { return GetSourceWeight(object); }

    bool SetFirstJointObject(ZozObject* object);
    ZozObject* GetFirstJointObject() const;
    bool SetEndJointObject(ZozObject* object);
    ZozObject* GetEndJointObject() const;
    bool SetEffectorObject(ZozObject* object);
    ZozObject* GetEffectorObject() const;

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<ZozObject*> FirstJointObject;
    ZozPropertyT<ZozObject*> EndJointObject;
    ZozPropertyT<ZozObject*> EffectorObject;
    ZozPropertyT<ZozObject*> PoleVectorObjects;
    // Stored and read back as integers; nothing interprets the values.
    ZozPropertyT<int> SolverType;
    ZozPropertyT<int> PoleVectorType;
    ZozPropertyT<int> EvaluateTSAnim;
    ZozPropertyT<ZozDouble3> PoleVector;
    ZozPropertyT<double> Twist;

protected:
    ZozConstraintSingleChainIK(ZozManager& manager, const char* name);
    ~ZozConstraintSingleChainIK() override;
};

} // namespace zudavi
