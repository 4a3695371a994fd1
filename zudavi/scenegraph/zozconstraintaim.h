#pragma once
// A constraint that aims a node at targets, with an up direction taken from a vector or an object.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintAim : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintAim, ZozConstraint)

public:
    static const char* sConstrainedObject;
    static const char* sAimAtObject;
    static const char* sWorldUpObject;

    EType GetConstraintType() const override { return eAim; }
    ZozObject* GetConstrainedObject() const override;
    int GetConstraintSourceCount() const override;
    ZozObject* GetConstraintSource(int index) const override;

    bool SetConstrainedObject(ZozObject* object);
    // Connects source as an aim target with its weight property; nothing for a null source.
    void AddConstraintSource(ZozObject* source, double weight = 100.0);
    bool SetWorldUpObject(ZozObject* object);
    ZozObject* GetWorldUpObject() const;

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<ZozObject*> ConstrainedObject;
    ZozPropertyT<ZozObject*> AimAtObjects;
    ZozPropertyT<ZozObject*> WorldUpObject;
    // Stored and read back as integers; nothing interprets the values.
    ZozPropertyT<int> WorldUpType;
    ZozPropertyT<ZozDouble3> RotationOffset;
    ZozPropertyT<ZozDouble3> WorldUpVector;
    ZozPropertyT<ZozDouble3> UpVector;
    ZozPropertyT<ZozDouble3> AimVector;
    ZozPropertyT<bool> AffectX;
    ZozPropertyT<bool> AffectY;
    ZozPropertyT<bool> AffectZ;

protected:
    ZozConstraintAim(ZozManager& manager, const char* name);
    ~ZozConstraintAim() override;
};

} // namespace zudavi
