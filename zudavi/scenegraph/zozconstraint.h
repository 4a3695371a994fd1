#pragma once
// The base of the constraints that drive nodes from other nodes, and of the character definition. Constraints only
// carry what files store: typed properties, object references made by connections, and per-source weight (and
// offset) properties made on demand. Nothing here solves a constraint.

#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozConstraint : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozConstraint, ZozObject)

public:
    // The numbers are file-format values.
    enum EType : int {
        eUnknown = 0,
        ePosition = 1,
        eRotation = 2,
        eScale = 3,
        eParent = 4,
        eSingleChainIK = 5,
        eAim = 6,
        eCharacter = 7,
        eCustom = 8
    };

    static const char* sActive;
    static const char* sLock;
    static const char* sWeight;
    static const char* sWeightSuffix;
    static const double sDefaultWeight;

    virtual EType GetConstraintType() const;
    virtual ZozObject* GetConstrainedObject() const;
    virtual int GetConstraintSourceCount() const;
    virtual ZozObject* GetConstraintSource(int index) const;

    // The value of source's weight property (exact, case-sensitive name); 100.0 for a null source or when the
    // property does not exist.
    double GetSourceWeight(const ZozObject* source) const;

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<bool> Active;
    ZozPropertyT<bool> Lock;
    ZozPropertyT<double> Weight;

protected:
    ZozConstraint(ZozManager& manager, const char* name);
    ~ZozConstraint() override;

    // The direct property of that exact name; invalid when absent.
    ZozProperty FindOwnProperty(const char* name) const;
    // A single object reference replaced by object: false when the change is refused or the connection fails
    // (the property then stays empty), else the result of the set notification.
    static bool SetSingleReference(ZozProperty& property, ZozObject* object);
    // The first source object after the get notification; null when refused or empty.
    static ZozObject* GetSingleReference(const ZozProperty& property);
    // Connects source to sources and gives it its weight; nothing for a null source.
    bool AddSourceTo(ZozProperty& sources, ZozObject* source, double weight);
    // The index-th source object of sources; null when out of range.
    static ZozObject* GetSourceAt(const ZozProperty& sources, int index);
};

// The source's name followed by ".Weight".
ZozString GetWeightPropertyName(const ZozObject* source);
// With both non-null: creates (or finds) the source's animatable weight property on the constraint and sets it to
// weight; otherwise nothing.
void CreateWeightPropertyForSourceObject(ZozObject* constraint, const ZozObject* source, double weight);

} // namespace zudavi
