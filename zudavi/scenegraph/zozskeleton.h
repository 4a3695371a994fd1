#pragma once
// A bone: its role in the chain, a display size, a limb length, and a colour that only limbs and limb nodes keep
// in files.

#include "zudavi/objects/zozcolor.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozSkeleton : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozSkeleton, ZozNodeAttribute)

public:
    // File words "Root", "Limb", "LimbNode" and "Effector".
    enum EType : int { eRoot = 0, eLimb = 1, eLimbNode = 2, eEffector = 3 };

    static const char* sSize;
    static const char* sLimbLength;
    static const double sDefaultSize;
    static const double sDefaultLimbLength;

    // A fresh skeleton built as type: "Color" starts savable as that type has it, instead of taking a root's
    // override for SetSkeletonType to take off again. The type counts as set only once SetSkeletonType(type) runs,
    // which the caller does next; until then the skeleton answers type.
    static ZozSkeleton* CreateAs(ZozManager& manager, const char* name, EType type);

    // Any value is stored; "Color" is savable only for limbs and limb nodes.
    void SetSkeletonType(EType type);
    EType GetSkeletonType() const { return mSkeletonType; }
    bool GetSkeletonTypeIsSet() const { return mSkeletonTypeIsSet; }

    // Only a limb or a limb node takes a colour (alpha dropped); false and no change otherwise.
    bool SetLimbNodeColor(const ZozColor& color);
    // "Color" with alpha 1, whatever the type.
    ZozColor GetLimbNodeColor() const;
    bool GetLimbNodeColorIsSet() const { return mLimbNodeColorIsSet; }

    // True when the first node holding it has no parent or a parent whose default attribute is no skeleton.
    bool IsSkeletonRoot() const;

    EType GetSkeletonTypeDefaultValue() const { return eRoot; }
    ZozColor GetLimbNodeColorDefaultValue() const { return ZozColor(0.8, 0.8, 0.8, 1.0); }
    double GetLimbNodeSizeDefaultValue() const { return sDefaultSize; }
    double GetLimbLengthDefaultValue() const { return sDefaultLimbLength; }

    void Reset() { Reset(true); }

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    const char* GetTypeName() const override;
    ZozStringList GetTypeFlags() const override;
    ZozNodeAttribute::EType GetAttributeType() const override { return ZozNodeAttribute::eSkeleton; }

    ZozPropertyT<double> Size;
    ZozPropertyT<double> LimbLength;

protected:
    ZozSkeleton(ZozManager& manager, const char* name);
    ~ZozSkeleton() override;

    // The type becomes type (a root unless given) and both markers false; with resetProperties the colour, size
    // and length too.
    void Reset(bool resetProperties, EType type = eRoot);

private:
    void UpdateColorSavable();

    EType mSkeletonType = eRoot;
    bool mSkeletonTypeIsSet = false;
    bool mLimbNodeColorIsSet = false;
};

} // namespace zudavi
