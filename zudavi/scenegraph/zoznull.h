#pragma once
// A node attribute for transform-only nodes such as groups and locators, drawn at a size with a look.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozNull : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozNull, ZozNodeAttribute)

public:
    enum ELook : int { eNone = 0, eCross = 1 };

    static const char* sSize;
    static const char* sLook;
    static const double sDefaultSize;
    static const ELook sDefaultLook;

    double GetSizeDefaultValue() const { return sDefaultSize; }
    // "Size" and "Look" take their defaults; "Color" stays.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;
    EType GetAttributeType() const override { return eNull; }

    ZozPropertyT<double> Size;
    ZozPropertyT<ELook> Look;

protected:
    ZozNull(ZozManager& manager, const char* name);
    ~ZozNull() override;
};

} // namespace zudavi
