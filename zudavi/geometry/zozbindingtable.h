#pragma once
// A binding table of a shading implementation: its entries bind the target's names to the shader's, and its
// properties name the target and the shader code and description.

#include "zudavi/geometry/zozbindingtablebase.h"

namespace zudavi {

class ZozBindingTable : public ZozBindingTableBase
{
    ZOZOBJECT_DECLARE(ZozBindingTable, ZozBindingTableBase)

public:
    static const char* sTargetName;
    static const char* sTargetType;
    static const char* sCodeAbsoluteURL;
    static const char* sCodeRelativeURL;
    static const char* sCodeTAG;
    static const char* sDescAbsoluteURL;
    static const char* sDescRelativeURL;
    static const char* sDescTAG;
    static const char* sDefaultTargetName;
    static const char* sDefaultTargetType;
    static const char* sDefaultCodeAbsoluteURL;
    static const char* sDefaultCodeRelativeURL;
    static const char* sDefaultCodeTAG;
    static const char* sDefaultDescAbsoluteURL;
    static const char* sDefaultDescRelativeURL;
    static const char* sDefaultDescTAG;

    ZozPropertyT<ZozString> TargetName;
    ZozPropertyT<ZozString> TargetType;
    ZozPropertyT<ZozString> DescRelativeURL;
    ZozPropertyT<ZozString> DescAbsoluteURL;
    ZozPropertyT<ZozString> DescTAG;
    ZozPropertyT<ZozString> CodeRelativeURL;
    ZozPropertyT<ZozString> CodeAbsoluteURL;
    ZozPropertyT<ZozString> CodeTAG;

    void ConstructProperties(bool forceSet) override;

protected:
    ZozBindingTable(ZozManager& manager, const char* name);
    ~ZozBindingTable() override;
};

} // namespace zudavi
