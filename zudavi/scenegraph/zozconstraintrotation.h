#pragma once
// A constraint that turns a node to the weighted rotation of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintRotation : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintRotation, ZozConstraint)

public:
    static const char* sConstrainedObject;
    static const char* sSource;
    static const char* sRotation;

    EType GetConstraintType() const override { return eRotation; }
    ZozObject* GetConstrainedObject() const override;
    int GetConstraintSourceCount() const override;
    ZozObject* GetConstraintSource(int index) const override;

    bool SetConstrainedObject(ZozObject* object);
    // Connects source and gives it its weight property; nothing for a null source.
    void AddConstraintSource(ZozObject* source, double weight = 100.0);

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<ZozObject*> ConstrainedObject;
    ZozPropertyT<ZozObject*> ConstraintSources;
    ZozPropertyT<bool> AffectX;
    ZozPropertyT<bool> AffectY;
    ZozPropertyT<bool> AffectZ;
    ZozPropertyT<ZozDouble3> Rotation;

protected:
    ZozConstraintRotation(ZozManager& manager, const char* name);
    ~ZozConstraintRotation() override;
};

} // namespace zudavi
