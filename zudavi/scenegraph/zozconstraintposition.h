#pragma once
// A constraint that places a node at the weighted position of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintPosition : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintPosition, ZozConstraint)

public:
    static const char* sConstrainedObject;
    static const char* sSource;
    static const char* sTranslation;

    EType GetConstraintType() const override { return ePosition; }
    ZozObject* GetConstrainedObject() const override;
    int GetConstraintSourceCount() const override;
    ZozObject* GetConstraintSource(int index) const override;

    bool SetConstrainedObject(ZozObject* object);
    // Connects source and gives it its weight property; nothing for a null source.
    void AddConstraintSource(ZozObject* source, double weight = 100.0);
    // False only for a null source; the source's weight property stays.
    bool RemoveConstraintSource(ZozObject* source);

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<ZozObject*> ConstrainedObject;
    ZozPropertyT<ZozObject*> ConstraintSources;
    ZozPropertyT<bool> AffectX;
    ZozPropertyT<bool> AffectY;
    ZozPropertyT<bool> AffectZ;
    ZozPropertyT<ZozDouble3> Translation;

protected:
    ZozConstraintPosition(ZozManager& manager, const char* name);
    ~ZozConstraintPosition() override;
};

} // namespace zudavi
