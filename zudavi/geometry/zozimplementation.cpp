/*
 * Describes one shading implementation through string properties and finds the binding tables and
 * operators connected to it. The Add methods create an object under a counted name, fill its
 * properties and connect it to the root property; the count and lookup methods read those
 * connections back, so no separate list is kept. Table lookups by name or type all end in
 * FindTable, and the non-const overloads reuse the const search. ConstructProperties has to run
 * before the properties and GetConstants are of use.
 */
#include "zudavi/geometry/zozimplementation.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozImplementation)

const char* ZozImplementation::sLanguage = "ShaderLanguage";
const char* ZozImplementation::sLanguageVersion = "ShaderLanguageVersion";
const char* ZozImplementation::sRenderAPI = "RenderAPI";
const char* ZozImplementation::sRenderAPIVersion = "RenderAPIVersion";
const char* ZozImplementation::sRootBindingName = "RootBindingName";
const char* ZozImplementation::sConstants = "Constants";
// Files carry these two defaults.
const char* ZozImplementation::sDefaultLanguage = "MentalRaySL";
const char* ZozImplementation::sDefaultLanguageVersion = "";
const char* ZozImplementation::sDefaultRenderAPI = "MentalRay";
const char* ZozImplementation::sDefaultRenderAPIVersion = "";
const char* ZozImplementation::sDefaultRootBindingName = "";

namespace {

// Counted per process and per kind, failed creations included; they only make the names unique.
std::atomic<uint32_t> gsImplementationTableCounter{1};
std::atomic<uint32_t> gsImplementationOperatorCounter{1};

// The blank and the number are appended even when there is no target name. Phong with a count of 7
// gives Phong 7.
ZozString ZozImplementationCountedName(const char* targetName, uint32_t count)
{
    ZozString name(targetName ? targetName : "");
    name += ' ';
    // A 32-bit count has at most ten digits, so 16 bytes also hold the terminator.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%u", count);
    name += digits;
    return name;
}

} // namespace

ZozImplementation::ZozImplementation(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozImplementation::~ZozImplementation() = default;

void ZozImplementation::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const bool f = forceSet;
    Language.StaticInit(this, sLanguage, ZozStringDT, ZozString(sDefaultLanguage), f);
    LanguageVersion.StaticInit(this, sLanguageVersion, ZozStringDT, ZozString(sDefaultLanguageVersion), f);
    RenderAPI.StaticInit(this, sRenderAPI, ZozStringDT, ZozString(sDefaultRenderAPI), f);
    RenderAPIVersion.StaticInit(this, sRenderAPIVersion, ZozStringDT, ZozString(sDefaultRenderAPIVersion), f);
    RootBindingName.StaticInit(this, sRootBindingName, ZozStringDT, ZozString(sDefaultRootBindingName), f);
    // No value of its own: a parent for the constants.
    ZozProperty::Create(this, ZozCompoundDT, sConstants);
}

ZozBindingTable* ZozImplementation::AddNewTable(const char* targetName, const char* targetType)
{
    // The atomic post-increment yields the old value, so concurrent calls get different numbers
    // and the first call gets 1. The count is taken before creation, so a failed attempt uses up
    // its number.
    const ZozString name = ZozImplementationCountedName(targetName, gsImplementationTableCounter++);
    ZozDocument* document = GetDocument();
    ZozBindingTable* table = document ? ZozBindingTable::Create(ZozObjectOf(document), name.Buffer())
                                      : ZozBindingTable::Create(GetZozManager(), name.Buffer());
    if (!table)
        return nullptr;
    // TargetName keeps the bare target name: FindTable compares this property and not the counted
    // object name.
    table->TargetName.Set(ZozString(targetName ? targetName : ""));
    table->TargetType.Set(ZozString(targetType ? targetType : ""));
    // Connecting comes last, so a table reached through this implementation already has its target
    // name and type.
    mRootProperty.ConnectSrcObject(table);
    return table;
}

// Linear search by index, so among duplicates the table with the lowest index is returned. The
// flag only selects which of the two properties is compared.
const ZozBindingTable* ZozImplementation::FindTable(const char* name, bool byType) const
{
    if (!name)
        return nullptr;
    const int count = GetTableCount();
    for (int i = 0; i < count; ++i) {
        const ZozBindingTable* table = GetTable(i);
        if (table && (byType ? table->TargetType.Get() : table->TargetName.Get()) == name)
            return table;
    }
    return nullptr;
}

ZozBindingTable* ZozImplementation::GetRootTable()
{
    // as_const selects the const overload; without it this method would call itself without end.
    return const_cast<ZozBindingTable*>(std::as_const(*this).GetRootTable());
}

const ZozBindingTable* ZozImplementation::GetRootTable() const
{
    // The local string has to live through the search, because FindTable works on its buffer.
    const ZozString root = RootBindingName.Get();
    return FindTable(root.Buffer(), false);
}

ZozBindingTable* ZozImplementation::GetTableByTargetName(const char* name)
{
    return const_cast<ZozBindingTable*>(FindTable(name, false));
}

const ZozBindingTable* ZozImplementation::GetTableByTargetName(const char* name) const
{
    return FindTable(name, false);
}

ZozBindingTable* ZozImplementation::GetTableByTargetType(const char* name)
{
    return const_cast<ZozBindingTable*>(FindTable(name, true));
}

const ZozBindingTable* ZozImplementation::GetTableByTargetType(const char* name) const
{
    return FindTable(name, true);
}

int ZozImplementation::GetTableCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozBindingTable>();
}

ZozBindingTable* ZozImplementation::GetTable(int index)
{
    return const_cast<ZozBindingTable*>(std::as_const(*this).GetTable(index));
}

const ZozBindingTable* ZozImplementation::GetTable(int index) const
{
    if (index < 0 || index >= GetTableCount())
        return nullptr;
    return mRootProperty.GetSrcObject<ZozBindingTable>(index);
}

ZozBindingOperator* ZozImplementation::AddNewBindingOperator(const char* targetName, const char* functionName)
{
    // This counter is separate from the one for tables, so a table and an operator for the same
    // target can both be named Phong 1.
    const ZozString name = ZozImplementationCountedName(targetName, gsImplementationOperatorCounter++);
    ZozBindingOperator* op = ZozBindingOperator::Create(GetZozManager(), name.Buffer());
    if (!op)
        return nullptr;
    op->FunctionName.Set(ZozString(functionName ? functionName : ""));
    op->TargetName.Set(ZozString(targetName ? targetName : ""));
    mRootProperty.ConnectSrcObject(op);
    return op;
}

int ZozImplementation::GetBindingOperatorCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozBindingOperator>();
}

// The same search as FindTable, over operators and by target name only; null entries are passed
// over.
const ZozBindingOperator* ZozImplementation::GetOperatorByTargetName(const char* name) const
{
    if (!name)
        return nullptr;
    const int count = GetBindingOperatorCount();
    for (int i = 0; i < count; ++i) {
        const ZozBindingOperator* op = mRootProperty.GetSrcObject<ZozBindingOperator>(i);
        if (op && op->TargetName.Get() == name)
            return op;
    }
    return nullptr;
}

ZozBindingOperator* ZozImplementation::GetOperatorByTargetName(const char* name)
{
    return const_cast<ZozBindingOperator*>(std::as_const(*this).GetOperatorByTargetName(name));
}

ZozProperty ZozImplementation::GetConstants() const
{
    // Looked up by name at each call instead of being kept as a member; ConstructProperties
    // creates the property.
    return ZozProperty(mRootProperty.GetPropertyHandle().Find(sConstants, true));
}

} // namespace zudavi
