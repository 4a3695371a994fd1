#pragma once
// A constraint that moves a node as a child of its sources, each source with its own translation and rotation
// offsets.

#include "zudavi/base/zozvector4.h"
#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintParent : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintParent, ZozConstraint)

public:
    static const char* sConstrainedObject;
    static const char* sSource;
    static const char* sTranslationOffsetSuffix;
    static const char* sRotationOffsetSuffix;

    EType GetConstraintType() const override { return eParent; }
    ZozObject* GetConstrainedObject() const override;
    int GetConstraintSourceCount() const override;
    ZozObject* GetConstraintSource(int index) const override;
    // Writes x, y and z when source is non-null and has the property; otherwise nothing.
    virtual void SetRotationOffset(const ZozObject* source, const ZozVector4& offset);

    bool SetConstrainedObject(ZozObject* object);
    // Connects source, gives it its weight and zero offsets; nothing for a null source.
    void AddConstraintSource(ZozObject* source, double weight = 100.0);

    // Invalid when absent.
    ZozProperty GetTranslationOffsetProperty(const ZozObject* source) const;
    ZozProperty GetRotationOffsetProperty(const ZozObject* source) const;
    // The offset with w = 1; (0, 0, 0, 1) for a null source or an absent property.
    ZozVector4 GetTranslationOffset(const ZozObject* source) const;
    ZozVector4 GetRotationOffset(const ZozObject* source) const;
    void SetTranslationOffset(const ZozObject* source, const ZozVector4& offset);

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<ZozObject*> ConstrainedObject;
    ZozPropertyT<ZozObject*> ConstraintSources;
    ZozPropertyT<bool> AffectTranslationX;
    ZozPropertyT<bool> AffectTranslationY;
    ZozPropertyT<bool> AffectTranslationZ;
    ZozPropertyT<bool> AffectRotationX;
    ZozPropertyT<bool> AffectRotationY;
    ZozPropertyT<bool> AffectRotationZ;
    ZozPropertyT<bool> AffectScalingX;
    ZozPropertyT<bool> AffectScalingY;
    ZozPropertyT<bool> AffectScalingZ;

protected:
    ZozConstraintParent(ZozManager& manager, const char* name);
    ~ZozConstraintParent() override;

private:
    ZozProperty GetOffsetProperty(const ZozObject* source, const char* suffix) const;
    ZozVector4 GetOffset(const ZozObject* source, const char* suffix) const;
    void SetOffset(const ZozObject* source, const char* suffix, const ZozVector4& offset);
};

} // namespace zudavi
