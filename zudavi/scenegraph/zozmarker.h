#pragma once
// A marker or an effector: a standard marker, an optical marker with an occlusion value, or a forward- or
// inverse-kinematics effector with reach and pull values. The type's own values are dynamic properties that
// SetType makes and drops.

#include "zudavi/objects/zozcolor.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

// The names of the type-dependent properties.
extern const char* Occlusion;
extern const char* IKReachTranslation;
extern const char* IKReachRotation;
extern const char* IKPull;
extern const char* IKPullHips;

class ZozMarker : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozMarker, ZozNodeAttribute)

public:
    enum EType : int { eStandard = 0, eOptical = 1, eEffectorFK = 2, eEffectorIK = 3 };
    enum ELook : int {
        eCube = 0,
        eHardCross = 1,
        eLightCross = 2,
        eSphere = 3,
        eCapsule = 4,
        eBox = 5,
        eBone = 6,
        eCircle = 7,
        eSquare = 8,
        eStick = 9
    };

    // Drops the old type's properties and makes the new type's where missing; the same type changes nothing.
    void SetType(EType type);
    EType GetType() const { return mType; }

    // 0 unless the marker is optical (occlusion) or an IK effector (the rest) and the property exists; the
    // setters do nothing then.
    double GetDefaultOcclusion() const;
    void SetDefaultOcclusion(double value);
    double GetDefaultIKReachTranslation() const;
    void SetDefaultIKReachTranslation(double value);
    double GetDefaultIKReachRotation() const;
    void SetDefaultIKReachRotation(double value);
    double GetDefaultIKPull() const;
    void SetDefaultIKPull(double value);
    double GetDefaultIKPullHips() const;
    void SetDefaultIKPullHips(double value);

    ZozColor& GetDefaultColor(ZozColor& color) const;
    void SetDefaultColor(ZozColor& color);

    // The property of that name whatever the type; invalid when it does not exist.
    ZozProperty GetOcclusion() const;
    ZozProperty GetIKReachTranslation() const;
    ZozProperty GetIKReachRotation() const;
    ZozProperty GetIKPull() const;
    ZozProperty GetIKPullHips() const;

    // Class defaults, red, standard type; the type-dependent properties stay.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;
    const char* GetTypeName() const override;
    ZozStringList GetTypeFlags() const override;
    ZozNodeAttribute::EType GetAttributeType() const override { return ZozNodeAttribute::eMarker; }

    ZozPropertyT<ELook> Look;
    ZozPropertyT<bool> DrawLink;
    ZozPropertyT<double> Size;
    ZozPropertyT<bool> ShowLabel;
    ZozPropertyT<ZozDouble3> IKPivot;

protected:
    ZozMarker(ZozManager& manager, const char* name);
    ~ZozMarker() override;

private:
    ZozProperty FindOwn(const char* name) const;
    double GetTyped(EType type, const char* name) const;
    void SetTyped(EType type, const char* name, double value);

    EType mType = eStandard;
};

} // namespace zudavi
