/*
 * Defines the singleton behind each built-in data type, the name-sorted table that finds them, and
 * the conversions between values and text. Nothing is registered at start-up: each public lookup,
 * count or add first calls RegisterBuiltIns, which fills the table once from a fixed list. Every
 * insertion re-sorts the table, because Find searches it by bisection. Values are passed as
 * untyped pointers, so the caller must supply storage matching the type's size. Numeric kinds
 * treat it as an array of doubles as long as their member count, while Time treats it as one
 * ZozTime.
 */
#include "zudavi/animation/kdatatypes.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zudavi/base/zoztime.h"

namespace zudavi {

// Only the first smDataTypesCount slots are in use, and they stay sorted by name. The table holds
// plain pointers and never deletes a type, so a registered type must outlive all lookups.
KDataType* KDataType::smDataTypes[KDataType::kMaxDataTypes] = {};
int KDataType::smDataTypesCount = 0;
bool KDataType::smBuiltInsRegistered = false;

// constinit makes the compiler reject any start-up code here. A built-in therefore can't pass
// registerType as true, since DataTypesAdd isn't constexpr; it enters the table through kBuiltIns
// instead.
constinit KDataTypeNumber gKDataTypeNumber;
constinit KDataTypeVector gKDataTypeVector;
constinit KDataTypeVector4 gKDataTypeVector4;
constinit KDataTypeMatrix gKDataTypeMatrix;

KDataType* const KDataTypeNumber::DataType = &gKDataTypeNumber;
KDataType* const KDataTypeVector::DataType = &gKDataTypeVector;
KDataType* const KDataTypeVector4::DataType = &gKDataTypeVector4;
KDataType* const KDataTypeMatrix::DataType = &gKDataTypeMatrix;

// Has internal linkage, so other sources reach it through DataType. GetMemberDataType recognises
// Time by this object's address.
static constinit KDataTypeTime gsTime;
KDataType* const KDataTypeTime::DataType = &gsTime;

#define ZOZ_KDATATYPE_SINGLETON(Class, object)                                                                         \
    static constinit Class object;                                                                                     \
    KDataType* const Class::DataType = &object;

// Each singleton needs a line here and an entry in kBuiltIns; without the entry its DataType
// pointer works but lookup by name doesn't find it.
ZOZ_KDATATYPE_SINGLETON(KDataTypeReal, gsReal)
ZOZ_KDATATYPE_SINGLETON(KDataTypeInteger, gsInteger)
ZOZ_KDATATYPE_SINGLETON(KDataTypeFloat, gsFloat)
ZOZ_KDATATYPE_SINGLETON(KDataTypeAction, gsAction)
ZOZ_KDATATYPE_SINGLETON(KDataTypeIntensity, gsIntensity)
ZOZ_KDATATYPE_SINGLETON(KDataTypeConeAngle, gsConeAngle)
ZOZ_KDATATYPE_SINGLETON(KDataTypeFog, gsFog)
ZOZ_KDATATYPE_SINGLETON(KDataTypeShape, gsShape)
ZOZ_KDATATYPE_SINGLETON(KDataTypeFieldOfView, gsFieldOfView)
ZOZ_KDATATYPE_SINGLETON(KDataTypeFieldOfViewX, gsFieldOfViewX)
ZOZ_KDATATYPE_SINGLETON(KDataTypeFieldOfViewY, gsFieldOfViewY)
ZOZ_KDATATYPE_SINGLETON(KDataTypeOpticalCenterX, gsOpticalCenterX)
ZOZ_KDATATYPE_SINGLETON(KDataTypeOpticalCenterY, gsOpticalCenterY)
ZOZ_KDATATYPE_SINGLETON(KDataTypeRoll, gsRoll)
ZOZ_KDATATYPE_SINGLETON(KDataTypeCameraIndex, gsCameraIndex)
ZOZ_KDATATYPE_SINGLETON(KDataTypeTimeWarp, gsTimeWarp)
ZOZ_KDATATYPE_SINGLETON(KDataTypeVisibility, gsVisibility)
ZOZ_KDATATYPE_SINGLETON(KDataTypeBool, gsBool)
ZOZ_KDATATYPE_SINGLETON(KDataTypeEnum, gsEnum)
ZOZ_KDATATYPE_SINGLETON(KDataTypeColor, gsColor)
ZOZ_KDATATYPE_SINGLETON(KDataTypeColorAndAlpha, gsColorAndAlpha)
ZOZ_KDATATYPE_SINGLETON(KDataTypeTranslationUV, gsTranslationUV)
ZOZ_KDATATYPE_SINGLETON(KDataTypeScalingUV, gsScalingUV)
ZOZ_KDATATYPE_SINGLETON(KDataTypeColorHSB, gsColorHSB)
ZOZ_KDATATYPE_SINGLETON(KDataTypeTranslation, gsTranslation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeScaling, gsScaling)
ZOZ_KDATATYPE_SINGLETON(KDataTypeRotation, gsRotation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeLclTranslation, gsLclTranslation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeLclScaling, gsLclScaling)
ZOZ_KDATATYPE_SINGLETON(KDataTypeLclRotation, gsLclRotation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeMatrixTranslation, gsMatrixTranslation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeMatrixScaling, gsMatrixScaling)
ZOZ_KDATATYPE_SINGLETON(KDataTypeMatrixRotation, gsMatrixRotation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeMatrixTransformation, gsMatrixTransformation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeOrientation, gsOrientation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeLookAt, gsLookAt)
ZOZ_KDATATYPE_SINGLETON(KDataTypeQuaternion, gsQuaternion)
ZOZ_KDATATYPE_SINGLETON(KDataTypeLclQuaternion, gsLclQuaternion)
ZOZ_KDATATYPE_SINGLETON(KDataTypeOcclusion, gsOcclusion)
ZOZ_KDATATYPE_SINGLETON(KDataTypeWeight, gsWeight)
ZOZ_KDATATYPE_SINGLETON(KDataTypeIKReachTranslation, gsIKReachTranslation)
ZOZ_KDATATYPE_SINGLETON(KDataTypeIKReachRotation, gsIKReachRotation)

#undef ZOZ_KDATATYPE_SINGLETON

namespace {

// In the order the types have always been registered; the table is sorted after each one.
KDataType* const kBuiltIns[] = {
    &gKDataTypeNumber,
    &gsTime,
    &gKDataTypeVector,
    &gKDataTypeVector4,
    &gKDataTypeMatrix,
    &gsReal,
    &gsInteger,
    &gsFloat,
    &gsAction,
    &gsIntensity,
    &gsConeAngle,
    &gsFog,
    &gsShape,
    &gsFieldOfView,
    &gsFieldOfViewX,
    &gsFieldOfViewY,
    &gsOpticalCenterX,
    &gsOpticalCenterY,
    &gsRoll,
    &gsCameraIndex,
    &gsTimeWarp,
    &gsVisibility,
    &gsBool,
    &gsEnum,
    &gsColor,
    &gsColorAndAlpha,
    &gsTranslationUV,
    &gsScalingUV,
    &gsColorHSB,
    &gsTranslation,
    &gsScaling,
    &gsRotation,
    &gsLclTranslation,
    &gsLclScaling,
    &gsLclRotation,
    &gsMatrixTranslation,
    &gsMatrixScaling,
    &gsMatrixRotation,
    &gsMatrixTransformation,
    &gsOrientation,
    &gsLookAt,
    &gsQuaternion,
    &gsLclQuaternion,
    &gsOcclusion,
    &gsWeight,
    &gsIKReachTranslation,
    &gsIKReachRotation,
};
// A new built-in must raise this number too. With 47 entries and a capacity of 50, three slots
// remain for DataTypesAdd.
static_assert(sizeof(kBuiltIns) / sizeof(kBuiltIns[0]) == 47, "every built-in data type");

const char kTriggerName[] = "Trigger";

// qsort passes the addresses of table slots, and each slot is itself a pointer, hence the double
// indirection.
int CompareByName(const void* a, const void* b)
{
    return std::strcmp((*static_cast<KDataType* const*>(a))->GetName(),
                       (*static_cast<KDataType* const*>(b))->GetName());
}

// bsearch passes the key first, so name is the text itself and only entry is a slot address. The
// ordering must match CompareByName, or the search would miss entries.
int CompareNameToEntry(const void* name, const void* entry)
{
    return std::strcmp(static_cast<const char*>(name), (*static_cast<KDataType* const*>(entry))->GetName());
}

// "%.2f" of any double: a sign, up to 309 integer digits, the point and two decimals.
constexpr int kNumberTextSize = 1 + 309 + 1 + 2;
// Sixteen numbers with their commas and braces, and the terminator: no value is ever cut in the scratch.
constexpr int kScratchSize = 16 * (kNumberTextSize + 1) + 2 + 1;

// Copies at most size - 1 characters of the scratch text and terminates.
bool CopyOut(const char* scratch, int length, char* text, int size)
{
    // A negative length is snprintf reporting an error.
    if (length < 0)
        return false;
    // Callers guarantee a size of at least 1. "12.50" has length 5: a size of 4 keeps 3 characters
    // and gives "12.", a size of 8 keeps all 5, and a size of 1 leaves an empty string.
    int kept = length < size - 1 ? length : size - 1;
    std::memcpy(text, scratch, size_t(kept));
    text[kept] = 0;
    return true;
}

} // namespace

// The registry.

void KDataType::RegisterBuiltIns()
{
    if (smBuiltInsRegistered)
        return;
    // The loop uses AddToTable rather than DataTypesAdd, which would call back into this function.
    smBuiltInsRegistered = true;
    for (KDataType* type : kBuiltIns)
        AddToTable(type);
}

// Names aren't compared, so two types with the same name both get a slot, and which one Find
// returns is unspecified. An insertion can also shift the index of types already present.
void KDataType::AddToTable(KDataType* type)
{
    // The table is fixed: a registration beyond it is refused, never written past the end.
    if (smDataTypesCount >= kMaxDataTypes)
        return;
    smDataTypes[smDataTypesCount++] = type;
    std::qsort(smDataTypes, size_t(smDataTypesCount), sizeof(KDataType*), CompareByName);
}

// Doesn't fill the table itself, so callers run RegisterBuiltIns first.
KDataType* KDataType::Find(const char* name)
{
    if (!name)
        return nullptr;
    // Tested before the table, so this name gives Action even if a type called "Trigger" has been
    // added.
    if (std::strcmp(name, kTriggerName) == 0)
        return &gsAction;
    // bsearch returns the address of the matching slot, which needs one more dereference to give
    // the type.
    void* found = std::bsearch(name, smDataTypes, size_t(smDataTypesCount), sizeof(KDataType*), CompareNameToEntry);
    return found ? *static_cast<KDataType**>(found) : nullptr;
}

KDataType* KDataType::DataTypesAdd(KDataType* type)
{
    RegisterBuiltIns();
    if (!type)
        return nullptr;
    // Looked up before the insertion, otherwise the search could find the new type itself. Adding
    // a second type named "Fog" returns the built-in one; a new name returns null. The result
    // doesn't tell whether the table had room.
    KDataType* previous = Find(type->GetName());
    AddToTable(type);
    return previous;
}

KDataType* KDataTypeGet(const char* name)
{
    KDataType::RegisterBuiltIns();
    return KDataType::Find(name);
}

KDataType* KDataTypeGet(int index)
{
    KDataType::RegisterBuiltIns();
    // The caller must keep the index in range, since the assert vanishes when NDEBUG is defined.
    assert(index >= 0 && index < KDataType::smDataTypesCount);
    return KDataType::smDataTypes[index];
}

int KDataTypeGetCount()
{
    // Registering first means that even the very first call counts the built-ins.
    KDataType::RegisterBuiltIns();
    return KDataType::smDataTypesCount;
}

// The bare type.

bool KDataType::Init(void*) const
{
    return false;
}

bool KDataType::Set(const char*, void*) const
{
    return false;
}

bool KDataType::Get(char*, int, const void*) const
{
    return false;
}

const char* KDataType::GetMemberName(int) const
{
    return nullptr;
}

KDataType* KDataType::GetMemberDataType() const
{
    // The casts give both branches a common type, as neither singleton's class derives from the
    // other's. A bare type also answers Number, although it has no members.
    return this == &gsTime ? static_cast<KDataType*>(&gsTime) : static_cast<KDataType*>(&gKDataTypeNumber);
}

bool KDataType::IsOrdinal() const
{
    // Compares addresses, not names or base types, so another type based on Number isn't ordinal.
    return this == &gsBool || this == &gsAction || this == &gsInteger || this == &gsEnum || this == &gsCameraIndex ||
           this == &gsVisibility;
}

// A null pointer on either side compares unequal, even when both are null.
bool KDataType::IsEqual(const void* a, const void* b, double tolerance) const
{
    if (!a || !b)
        return false;
    // The member count test keeps out bare types, which also report Number as their member type.
    if (GetMemberDataType() == &gKDataTypeNumber && mMemberCount > 0) {
        const double* left = static_cast<const double*>(a);
        const double* right = static_cast<const double*>(b);
        for (int i = 0; i < mMemberCount; ++i) {
            double difference = left[i] - right[i];
            // Written as a negated "within range" so that NaN counts as different. With a
            // tolerance of 0.25, 1.0 and 1.25 are equal because the bound is inclusive. Two equal
            // infinities differ, as their difference is NaN.
            if (!(difference <= tolerance && -difference <= tolerance))
                return false;
        }
        return true;
    }
    // Time and bare types land here, and tolerance plays no part. A bare type has size 0, so any
    // two non-null pointers compare equal.
    return std::memcmp(a, b, size_t(mSize)) == 0;
}

// Numeric kinds.

bool KDataTypeDoubles::Init(void* value) const
{
    if (!value)
        return false;
    double* values = static_cast<double*>(value);
    for (int i = 0; i < GetMemberCount(); ++i)
        values[i] = 0.0;
    return true;
}

const char* KDataTypeDoubles::GetMemberName(int index) const
{
    // Number and Matrix kinds have no name table and give null. Translation UV has two names, so
    // index 2 gives "?", as does a negative index.
    if (!mNames)
        return nullptr;
    return index >= 0 && index < mNameCount ? mNames[index] : "?";
}

bool KDataTypeNumber::Set(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    *static_cast<double*>(value) = std::atof(text);
    return true;
}

bool KDataTypeNumber::Get(char* text, int size, const void* value) const
{
    if (!text || size < 1 || !value)
        return false;
    char scratch[kScratchSize];
    // Two decimals make the text lossy: 1.239 is written as "1.24" and reads back as 1.24.
    int length = std::snprintf(scratch, sizeof scratch, "%.2f", *static_cast<const double*>(value));
    return CopyOut(scratch, length, text, size);
}

bool KDataTypeBracedList::Set(const char* text, void* value) const
{
    if (!text || !value || *text != '{')
        return false;
    double* values = static_cast<double*>(value);
    const char* cursor = text + 1;
    int count = GetMemberCount();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        double number = std::strtod(cursor, &end);
        // strtod consumed nothing, so the member is missing, as in "{1,,3}".
        if (end == cursor)
            return false;
        // Stored as soon as it is read, so a refused list can leave the value partly changed. For
        // a Vector, "{1,2}" stores 1 and 2, then fails because a comma was expected, and the third
        // member keeps its old value.
        values[i] = number;
        // The separator must directly follow the number, so "{1 ,2,3}" is refused. Text after the
        // closing brace isn't examined.
        if (*end != (i + 1 < count ? ',' : '}'))
            return false;
        cursor = end + 1;
    }
    return true;
}

bool KDataTypeBracedList::Get(char* text, int size, const void* value) const
{
    if (!text || size < 1 || !value)
        return false;
    const double* values = static_cast<const double*>(value);
    char scratch[kScratchSize];
    int length = 0;
    scratch[length++] = '{';
    int count = GetMemberCount();
    for (int i = 0; i < count; ++i) {
        // Each write starts on the previous terminator and overwrites it. For 1, 2, 3 the length
        // goes 1, 6, 11, 16, giving "{1.00,2.00,3.00}".
        int written = std::snprintf(scratch + length, size_t(kScratchSize - length), i + 1 < count ? "%.2f," : "%.2f}",
                                    values[i]);
        // snprintf returns the length it needed, so a result equal to the remaining space already
        // means the text was cut.
        if (written < 0 || written >= kScratchSize - length)
            return false;
        length += written;
    }
    return CopyOut(scratch, length, text, size);
}

// Time.

bool KDataTypeTime::Init(void* value) const
{
    if (!value)
        return false;
    *static_cast<ZozTime*>(value) = ZozTime(0);
    return true;
}

bool KDataTypeTime::Set(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    // Parsing is left to ZozTime, and any non-null text is reported as accepted.
    static_cast<ZozTime*>(value)->SetTimeString(text, ZozTime::eDefaultMode, ZozTime::eDefaultProtocol);
    return true;
}

bool KDataTypeTime::Get(char* text, int size, const void* value) const
{
    if (!text || size < 1 || !value)
        return false;
    // The time text takes a 16-bit size: a larger buffer is simply not filled beyond it.
    uint16_t limit = size > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(size);
    // Written straight into the caller's buffer, without the scratch and CopyOut used by the
    // numeric kinds.
    static_cast<const ZozTime*>(value)->GetTimeString(text, limit, 5, ZozTime::eDefaultMode, ZozTime::eDefaultProtocol);
    return true;
}

// Time has no members yet answers "?" for every index, where Number and Matrix answer null.
const char* KDataTypeTime::GetMemberName(int) const
{
    return "?";
}

// The Time constructor states the size as a literal 8, and IsEqual compares that many bytes.
static_assert(sizeof(ZozTime) == 8, "a time value is the 8 bytes the Time type states");

} // namespace zudavi
