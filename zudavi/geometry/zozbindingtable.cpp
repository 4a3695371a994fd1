/*
 * Supplies the names, default values and setup of the properties of a concrete binding table,
 * while the entry list and its lookups come from the base class. ConstructProperties ties each
 * property member to one name constant and one default constant from the two groups above it, so a
 * new property needs a line in both groups and a StaticInit call.
 */
#include "zudavi/geometry/zozbindingtable.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBindingTable)

const char* ZozBindingTable::sTargetName = "TargetName";
const char* ZozBindingTable::sTargetType = "TargetType";
const char* ZozBindingTable::sCodeAbsoluteURL = "CodeAbsoluteURL";
const char* ZozBindingTable::sCodeRelativeURL = "CodeRelativeURL";
const char* ZozBindingTable::sCodeTAG = "CodeTAG";
const char* ZozBindingTable::sDescAbsoluteURL = "DescAbsoluteURL";
const char* ZozBindingTable::sDescRelativeURL = "DescRelativeURL";
const char* ZozBindingTable::sDescTAG = "DescTAG";
const char* ZozBindingTable::sDefaultTargetName = "";
const char* ZozBindingTable::sDefaultTargetType = "";
const char* ZozBindingTable::sDefaultCodeAbsoluteURL = "";
const char* ZozBindingTable::sDefaultCodeRelativeURL = "";
// The code tag and the description tag start with the same word but are separate properties, so
// changing one leaves the other as it was.
const char* ZozBindingTable::sDefaultCodeTAG = "shader";
const char* ZozBindingTable::sDefaultDescAbsoluteURL = "";
const char* ZozBindingTable::sDefaultDescRelativeURL = "";
const char* ZozBindingTable::sDefaultDescTAG = "shader";

ZozBindingTable::ZozBindingTable(ZozManager& manager, const char* name) : ZozBindingTableBase(manager, name) {}

ZozBindingTable::~ZozBindingTable() = default;

void ZozBindingTable::ConstructProperties(bool forceSet)
{
    // The parent's properties are set up before this class adds its own, with the same forceSet.
    ParentClass::ConstructProperties(forceSet);
    const bool f = forceSet;
    // URLs are stored as given: nothing here resolves or opens them.
    TargetName.StaticInit(this, sTargetName, ZozStringDT, ZozString(sDefaultTargetName), f);
    TargetType.StaticInit(this, sTargetType, ZozStringDT, ZozString(sDefaultTargetType), f);
    // The URL properties also hold a ZozString; only the data type ZozXRefUrlDT marks them as
    // URLs.
    CodeAbsoluteURL.StaticInit(this, sCodeAbsoluteURL, ZozXRefUrlDT, ZozString(sDefaultCodeAbsoluteURL), f);
    CodeRelativeURL.StaticInit(this, sCodeRelativeURL, ZozXRefUrlDT, ZozString(sDefaultCodeRelativeURL), f);
    CodeTAG.StaticInit(this, sCodeTAG, ZozStringDT, ZozString(sDefaultCodeTAG), f);
    DescAbsoluteURL.StaticInit(this, sDescAbsoluteURL, ZozXRefUrlDT, ZozString(sDefaultDescAbsoluteURL), f);
    DescRelativeURL.StaticInit(this, sDescRelativeURL, ZozXRefUrlDT, ZozString(sDefaultDescRelativeURL), f);
    DescTAG.StaticInit(this, sDescTAG, ZozStringDT, ZozString(sDefaultDescTAG), f);
}

} // namespace zudavi
