#pragma once
// A constraint that scales a node by the weighted scaling of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintScale : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintScale, ZozConstraint)

public:
    static const char* sConstrainedObject;
    static const char* sSource;
    static const char* sScaling;

    EType GetConstraintType() const override { return eScale; }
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
    ZozPropertyT<ZozDouble3> Scaling;

protected:
    ZozConstraintScale(ZozManager& manager, const char* name);
    ~ZozConstraintScale() override;
};

} // namespace zudavi
