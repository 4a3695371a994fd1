/*
 * Implements the functions a binding operator can run to compute a value from its named entries,
 * plus their registration. A typical Evaluate checks its pointers, evaluates entries through the
 * operator, converts them to the type it computes in and hands back an allocated value with its
 * type, which the caller then owns. ReverseEvaluate goes from a result back to an input and, with
 * setObj, may also write that input to the property behind the entry; several functions offer no
 * inverse and just return false. Registering and unregistering walk one table of creators, so both
 * cover the same functions.
 */
#include "zudavi/geometry/zozbindingoperatorfunctions.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"
#include "zudavi/objects/zozsymbol.h"
#include "zudavi/objects/zoztypecopy.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

const char* ZozAssignBOF::FunctionName = "AssignOp";
const char* ZozConditionalBOF::FunctionName = "ConditionalOperator";
const char* ZozSwitchBOF::FunctionName = "SwitchOperator";
const char* ZozTRSToMatrixBOF::FunctionName = "TRSToMatrix";
const char* ZozAddBOF::FunctionName = "AddOp";
// Spelled as files and shaders name it.
const char* ZozSubstractBOF::FunctionName = "SubstractOp";
const char* ZozMultiplyBOF::FunctionName = "MultiplyOp";
const char* ZozMultiplyDistBOF::FunctionName = "MultiplyDistOp";
const char* ZozOneOverXBOF::FunctionName = "OneOverXOp";
const char* ZozPowerBOF::FunctionName = "PowerOp";
const char* ZozDegreeToRadianBOF::FunctionName = "DegreeToRadian";
const char* ZozVectorDegreeToVectorRadianBOF::FunctionName = "VectorDegreeToVectorRadian";
const char* ZozSphericalToCartesianBOF::FunctionName = "SphericalToCartesian";
const char* ZozIsYupBOF::FunctionName = "IsSceneYUp";
const char* ZozSymbolIDBOF::FunctionName = "SymbolIDOp";
const char* ZozSpotDistributionChooserBOF::FunctionName = "SpotDistributionChooser";
// This string and the next one are also the names of the entries the two functions look up their
// node by, so changing one changes which entry is read.
const char* ZozNodePositionBOF::FunctionName = "NodePosition";
const char* ZozNodeDirectionBOF::FunctionName = "NodeDirection";

namespace {

// The in-memory form of an eZozDouble4x4 value here: four rows of four doubles, indexed by row and
// then column.
typedef ZozVectorTemplate4<ZozDouble4> ZozBOFMatrix;

// The float nearest pi / 180 and the float nearest 180 / pi.
constexpr float kZozBOFDegToRadF = 0.017453292f;
// Used by the single precision angle function; the vector one computes in double with the
// library's own constants.
constexpr float kZozBOFRadToDegF = 57.29578f;
// Both directions of ZozSymbolIDBOF pass this category, so a given name resolves to the same
// symbol in each.
const char* const kZozBOFUVMapCategory = "UVMapName";
// Followed by a decimal number, so 3 gives "UVChannel_3".
const char* const kZozBOFUVChannelPrefix = "UVChannel_";

// An evaluated input that frees itself on every path.
class ZozBOFValue
{
public:
    ZozBOFValue() = default;
    // Two copies would hold the same pointer and free it twice, so copying is barred.
    ZozBOFValue(const ZozBOFValue&) = delete;
    ZozBOFValue& operator=(const ZozBOFValue&) = delete;
    ~ZozBOFValue() { Reset(); }

    // True only if the entry evaluated and gave a non-null value; Type and As mean something only
    // after that. A failed call leaves the object empty, whatever it held before.
    bool Evaluate(const ZozBindingOperator& op, ZozObject* target, const char* name)
    {
        // Frees the value of an earlier call, so one object can be evaluated repeatedly.
        Reset();
        EZozType type = eZozUndefined;
        void* value = nullptr;
        if (!op.EvaluateEntry(target, name, &type, &value))
            return false;
        // The reported type is kept beside the pointer because ZozTypeDeallocate needs it to free
        // the value.
        mType = type;
        mValue = value;
        return mValue != nullptr;
    }
    // Does nothing on an empty object. The value is freed before the type is cleared, since the
    // type is needed for the free.
    void Reset()
    {
        if (mValue)
            ZozTypeDeallocate(mType, mValue);
        mValue = nullptr;
        mType = eZozUndefined;
    }
    // The caller owns the value from here on.
    void Release(EZozType* type, void** value)
    {
        *type = mType;
        *value = mValue;
        // With the pointer cleared, the destructor no longer frees what the caller now holds.
        mValue = nullptr;
        mType = eZozUndefined;
    }
    EZozType Type() const { return mType; }
    // Unchecked cast: T has to be the C++ type behind Type(), and the object must not be empty.
    // That is why the converters below switch on Type() before they read.
    template <typename T> const T& As() const { return *static_cast<const T*>(mValue); }

private:
    // eZozUndefined while the object is empty, otherwise the type mValue was evaluated as.
    EZozType mType = eZozUndefined;
    // Owned by this object until Reset or Release; null when there is nothing to free.
    void* mValue = nullptr;
};

// A fresh value of type holding v, handed to the caller.
template <typename T> bool ZozBOFProduce(EZozType type, const T& v, EZozType* outType, void** out)
{
    // T has to be the C++ type that belongs to type, because the value is stored through an
    // unchecked cast. If the allocation fails, both outputs stay as they were.
    void* fresh = ZozTypeAllocate(type);
    if (!fresh)
        return false;
    *static_cast<T*>(fresh) = v;
    *outType = type;
    *out = fresh;
    return true;
}

// Float to int toward zero, held inside int: out-of-range values saturate and a NaN gives 0.
int ZozBOFTruncate(double value)
{
    // Has to be tested first: a NaN fails both comparisons below, and converting it to int is
    // undefined in C++.
    if (std::isnan(value))
        return 0;
    // The comparison is made in double, which holds both int limits exactly. So 3e9 gives INT_MAX,
    // and -3e9 gives INT_MIN in the next test.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    // Only values strictly between the limits arrive here, so the conversion is defined: 2.9 gives
    // 2 and -2.9 gives -2.
    return int(value);
}

// Converts any of the listed number types to float and leaves result alone when it refuses.
// Strings and vectors are refused. Large integers are rounded to what a float can hold: 16777217
// becomes 16777216.
bool ZozBOFAsFloat(const ZozBOFValue& v, float& result)
{
    switch (v.Type()) {
    case eZozChar:
        result = float(v.As<signed char>());
        return true;
    case eZozUChar:
        result = float(v.As<unsigned char>());
        return true;
    case eZozShort:
        result = float(v.As<short>());
        return true;
    case eZozUShort:
        result = float(v.As<unsigned short>());
        return true;
    case eZozUInt:
        result = float(v.As<unsigned int>());
        return true;
    case eZozHalfFloat:
        result = v.As<ZozHalfFloat>().value();
        return true;
    case eZozBool:
        result = v.As<bool>() ? 1.0f : 0.0f;
        return true;
    // Enum values are stored as an int, so the three types share one read.
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        result = float(v.As<int>());
        return true;
    case eZozFloat:
        result = v.As<float>();
        return true;
    case eZozDouble:
        result = float(v.As<double>());
        return true;
    // Takes the distance's internal value, with no conversion to a chosen unit; ZozMultiplyDistBOF
    // reads its distance itself because it needs metres.
    case eZozDistance:
        result = v.As<ZozDistance>().internalValue();
        return true;
    default:
        // 64-bit integers and the rest do not count as evaluated.
        return false;
    }
}

// Accepts 64-bit integers and strings, which ZozBOFAsFloat refuses, but neither half floats nor
// distances. Floating values lose their fraction and saturate through ZozBOFTruncate.
bool ZozBOFAsInt(const ZozBOFValue& v, int& result)
{
    switch (v.Type()) {
    case eZozChar:
        result = v.As<signed char>();
        return true;
    case eZozUChar:
        result = v.As<unsigned char>();
        return true;
    case eZozBool:
        result = v.As<bool>() ? 1 : 0;
        return true;
    case eZozShort:
        result = v.As<short>();
        return true;
    case eZozUShort:
        result = v.As<unsigned short>();
        return true;
    // Values above INT_MAX wrap to negative ones: 3000000000 becomes -1294967296.
    case eZozUInt:
        result = int(v.As<unsigned int>());
        return true;
    // Only the low 32 bits are kept, so 4294967298, which is 2 to the power 32 plus 2, gives 2.
    case eZozLongLong:
        result = int(uint32_t(v.As<long long>()));
        return true;
    case eZozULongLong:
        result = int(uint32_t(v.As<unsigned long long>()));
        return true;
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        result = v.As<int>();
        return true;
    case eZozFloat:
        result = ZozBOFTruncate(v.As<float>());
        return true;
    case eZozDouble:
        result = ZozBOFTruncate(v.As<double>());
        return true;
    // The string is parsed, and the parser's answer decides whether the input counts as evaluated.
    case eZozString:
        return ZozTypeCopyStr(result, v.As<ZozString>());
    default:
        return false;
    }
}

// Any value other than zero is true. It tests the value in its own type instead of going through
// ZozBOFAsInt, which would turn 0.25 into 0 and so into false.
bool ZozBOFAsBool(const ZozBOFValue& v, bool& result)
{
    switch (v.Type()) {
    case eZozChar:
        result = v.As<signed char>() != 0;
        return true;
    case eZozUChar:
        result = v.As<unsigned char>() != 0;
        return true;
    case eZozShort:
        result = v.As<short>() != 0;
        return true;
    case eZozUShort:
        result = v.As<unsigned short>() != 0;
        return true;
    case eZozUInt:
        result = v.As<unsigned int>() != 0;
        return true;
    // All 64 bits count: 4294967296 is true here although its low 32 bits are zero.
    case eZozLongLong:
        result = v.As<long long>() != 0;
        return true;
    case eZozULongLong:
        result = v.As<unsigned long long>() != 0;
        return true;
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        result = v.As<int>() != 0;
        return true;
    // A NaN differs from 0 and so gives true; negative zero equals 0 and gives false.
    case eZozFloat:
        result = v.As<float>() != 0.0f;
        return true;
    case eZozDouble:
        result = v.As<double>() != 0.0;
        return true;
    case eZozBool:
        result = v.As<bool>();
        return true;
    case eZozString:
        return ZozTypeCopyStr(result, v.As<ZozString>());
    default:
        return false;
    }
}

// Lets a function that computes on vectors take a scalar too: a number n becomes (n, n, n). A
// four-component value loses its last component.
bool ZozBOFAsDouble3(const ZozBOFValue& v, ZozDouble3& result)
{
    if (v.Type() == eZozDouble3) {
        result = v.As<ZozDouble3>();
        return true;
    }
    if (v.Type() == eZozDouble4) {
        const ZozDouble4& d = v.As<ZozDouble4>();
        result = ZozDouble3(d[0], d[1], d[2]);
        return true;
    }
    double scalar = 0.0;
    // A double is read directly because the route through ZozBOFAsFloat would round it to single
    // precision before widening it again.
    if (v.Type() == eZozDouble) {
        scalar = v.As<double>();
    } else {
        float f = 0.0f;
        // Whatever ZozBOFAsFloat refuses, such as a string or a 64-bit integer, is refused here as
        // well.
        if (!ZozBOFAsFloat(v, f))
            return false;
        scalar = f;
    }
    result = ZozDouble3(scalar, scalar, scalar);
    return true;
}

// Covers the widest range of types of the converters, so that nearly any entry can serve as text.
// Numbers are written in decimal; a type that is not listed gives false and leaves result
// unchanged.
bool ZozBOFAsString(const ZozBOFValue& v, ZozString& result)
{
    // Ample for a 32-bit integer: the longest, "-2147483648", takes 12 characters with its
    // terminator.
    char digits[32];
    switch (v.Type()) {
    case eZozChar:
    case eZozUChar:
    case eZozShort:
    case eZozUShort:
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
    case eZozBool: {
        // A bool is spelled as a word and leaves here. The other types of this group are all
        // accepted by ZozBOFAsInt, so its return value needs no test.
        if (v.Type() == eZozBool) {
            result = v.As<bool>() ? "true" : "false";
            return true;
        }
        int value = 0;
        ZozBOFAsInt(v, value);
        std::snprintf(digits, sizeof(digits), "%d", value);
        result = digits;
        return true;
    }
    // Kept apart from the signed group so that 3000000000 is printed as it is and not as a
    // negative number.
    case eZozUInt:
        std::snprintf(digits, sizeof(digits), "%u", v.As<unsigned int>());
        result = digits;
        return true;
    // Prints the low 32 bits as a signed number, in line with ZozBOFAsInt: 4294967298 prints as
    // "2".
    case eZozLongLong:
        std::snprintf(digits, sizeof(digits), "%d", int(uint32_t(v.As<long long>())));
        result = digits;
        return true;
    // The low 32 bits again, but unsigned, so 4294967295 prints as itself.
    case eZozULongLong:
        std::snprintf(digits, sizeof(digits), "%u", unsigned(uint32_t(v.As<unsigned long long>())));
        result = digits;
        return true;
    case eZozHalfFloat:
        result = ZozString(v.As<ZozHalfFloat>().value());
        return true;
    case eZozFloat:
        result = ZozString(v.As<float>());
        return true;
    case eZozDouble:
        result = ZozString(v.As<double>());
        return true;
    case eZozDouble2:
        return ZozTypeCopy(result, v.As<ZozDouble2>());
    case eZozDouble3:
        return ZozTypeCopy(result, v.As<ZozDouble3>());
    case eZozDouble4:
        return ZozTypeCopy(result, v.As<ZozDouble4>());
    case eZozDouble4x4:
        return ZozTypeCopy(result, v.As<ZozBOFMatrix>());
    case eZozDistance:
        return ZozTypeCopy(result, v.As<ZozDistance>());
    case eZozTime: {
        char text[128];
        v.As<ZozTime>().GetTimeString(text, sizeof(text), 5);
        result = text;
        return true;
    }
    // The bytes of a blob are not turned into text; every blob gives this same string.
    case eZozBlob:
        result = "<blob>";
        return true;
    case eZozDateTime:
        result = v.As<ZozDateTime>().toString();
        return true;
    case eZozString:
        result = v.As<ZozString>();
        return true;
    default:
        return false;
    }
}

// Reads one input in the type the function computes in.
template <typename T, bool (*CONVERT)(const ZozBOFValue&, T&)>
bool ZozBOFInput(const ZozBindingOperator& op, ZozObject* target, const char* name, T& result)
{
    // Lives only for this call: the converter copies what it needs into result, and the evaluated
    // value is freed on return. The converter runs only after a successful evaluation, so it never
    // sees an empty value.
    ZozBOFValue value;
    return value.Evaluate(op, target, name) && CONVERT(value, result);
}

// This and the three wrappers after it each fix one converter, which leaves the functions to name
// just the entry and the variable.
bool ZozBOFFloatInput(const ZozBindingOperator& op, ZozObject* target, const char* name, float& result)
{
    return ZozBOFInput<float, &ZozBOFAsFloat>(op, target, name, result);
}

bool ZozBOFIntInput(const ZozBindingOperator& op, ZozObject* target, const char* name, int& result)
{
    return ZozBOFInput<int, &ZozBOFAsInt>(op, target, name, result);
}

bool ZozBOFBoolInput(const ZozBindingOperator& op, ZozObject* target, const char* name, bool& result)
{
    return ZozBOFInput<bool, &ZozBOFAsBool>(op, target, name, result);
}

bool ZozBOFDouble3Input(const ZozBindingOperator& op, ZozObject* target, const char* name, ZozDouble3& result)
{
    return ZozBOFInput<ZozDouble3, &ZozBOFAsDouble3>(op, target, name, result);
}

// Evaluates entry name and hands its value over unchanged.
bool ZozBOFPassOn(const ZozBindingOperator& op, ZozObject* target, const char* name, EZozType* type, void** value)
{
    // If the entry does not evaluate, the outputs are left untouched, which lets a caller try
    // another entry with the same pointers.
    ZozBOFValue input;
    if (!input.Evaluate(op, target, name))
        return false;
    // No conversion takes place, so the result has whatever type the entry produced, and the
    // caller has to look at type before reading it.
    input.Release(type, value);
    return true;
}

// Exact, so a NaN never matches.
bool ZozBOFSameDouble3(const ZozDouble3& a, const void* in)
{
    // The pointer carries no type, so the caller must already know that it refers to a ZozDouble3.
    const ZozDouble3& b = *static_cast<const ZozDouble3*>(in);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// "case_" and the number.
void ZozBOFCaseName(char (&name)[32], int n)
{
    // The longest name, "case_-2147483648", has 16 characters and fits with room to spare.
    // Negative numbers are formatted like any other.
    std::snprintf(name, sizeof(name), "case_%d", n);
}

// The two float inputs of the arithmetic functions.
bool ZozBOFFloatPair(const ZozBindingOperator* op, ZozObject* target, float& x, float& y)
{
    // Both entries are required; Y is not evaluated when X fails.
    return ZozBOFFloatInput(*op, target, "X", x) && ZozBOFFloatInput(*op, target, "Y", y);
}

// The reverse functions that produce a value of the input "X" and may write it there.
template <typename T>
bool ZozBOFReverseIntoX(const ZozBindingOperator* op, ZozObject* target, EZozType type, const T& value, void** out,
                        EZozType* outType, bool setObj)
{
    if (!ZozBOFProduce(type, value, outType, out))
        return false;
    // Without setObj the call only computes and leaves the connected object alone.
    if (!setObj)
        return true;
    // What gets written is the property behind the entry "X", so X has to lead to a property for
    // the write to work.
    ZozProperty property;
    if (!op->GetEntryProperty(target, "X", property))
        return false;
    property.Set(&value, type);
    return true;
}

// Finds the node through the entry's property, not by evaluating the entry: the first ZozNode
// connected to it as a source is used. Without a property or such a node it returns false and
// matrix keeps its contents.
bool ZozBOFNodeMatrix(const ZozBindingOperator* op, ZozObject* target, const char* name, ZozAMatrix& matrix)
{
    ZozProperty property;
    if (!op->GetEntryProperty(target, name, property))
        return false;
    ZozNode* node = property.GetSrcObject<ZozNode>(0);
    if (!node)
        return false;
    // The transform is asked for at time zero, so the result does not follow an animated node over
    // time.
    matrix = node->EvaluateGlobalTransform(ZozTime(0), ZozNode::eSourcePivotSet, true, false);
    return true;
}

} // namespace

// Forwards the entry "X" with its value and type unchanged.
bool ZozAssignBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType, void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    return ZozBOFPassOn(*op, target, "X", resultType, result);
}

// No inverse is offered: the arguments are ignored, the outputs stay untouched and nothing is
// written. The other functions that only return false behave the same.
bool ZozAssignBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                   int) const
{
    return false;
}

// Evaluates the predicate first and then just the branch it selects, so a failing entry in the
// other branch does no harm. The predicate may have any type ZozBOFAsBool accepts, a parsed string
// included.
bool ZozConditionalBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                 void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    bool predicate = false;
    // Without a predicate the result is false, so the other branch is not evaluated for nothing.
    if (!ZozBOFBoolInput(*op, target, "predicate", predicate))
        return false;
    // The selected branch decides the result type, which may therefore change with the predicate.
    return ZozBOFPassOn(*op, target, predicate ? "ifTrue" : "ifFalse", resultType, result);
}

bool ZozConditionalBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                        EZozType* outType, bool setObj, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    const int value = *static_cast<const int*>(in);
    if (!ZozBOFProduce(eZozInt, value, outType, out))
        return false;
    ZozProperty property;
    // A predicate without a property is not an error: the produced value is still returned and
    // only the write is left out.
    if (setObj && op->GetEntryProperty(target, "predicate", property))
        property.Set(&value, eZozInt);
    return true;
}

// Turns the number into an entry name and evaluates that entry: 2 selects "case_2". The cases need
// not be contiguous, since each one is looked up by name.
bool ZozSwitchBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType, void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    int n = 0;
    // Any type ZozBOFAsInt takes will do, so a float of 2.9 also selects "case_2".
    if (!ZozBOFIntInput(*op, target, "switch", n))
        return false;
    char name[32];
    ZozBOFCaseName(name, n);
    // The default is used whenever the case yields no value, whether its entry is missing or fails
    // to evaluate. If the default gives nothing either, the function fails.
    return ZozBOFPassOn(*op, target, name, resultType, result) ||
           ZozBOFPassOn(*op, target, "default", resultType, result);
}

// Looks for the case that holds the given value and returns its number as an int. Since the
// incoming pointer has no type, the data type of the property behind "case_0" decides whether it
// is read as a ZozDouble3 or as a float.
bool ZozSwitchBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                   EZozType* outType, bool setObj, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    ZozProperty first;
    if (!op->GetEntryProperty(target, "case_0", first))
        return false;
    const ZozDataType dataType = first.GetPropertyDataType();
    const EZozType compared = dataType == ZozDouble3DT ? eZozDouble3
                              : dataType == ZozFloatDT ? eZozFloat
                                                       : eZozUndefined;
    // Zero doubles as the answer when nothing matches, so "case_0" needs no comparison of its own.
    // With any other data type the loop does not run and the answer is 0 too.
    int found = 0;
    const uint64_t count = op->GetEntryCount();
    // The entry count serves as an upper bound for the case numbers. With a count of 4 for
    // "switch", "case_0", "case_1" and "default", the numbers 1 to 3 are tried, and 2 and 3 are
    // skipped because they do not evaluate.
    for (int i = 1; compared != eZozUndefined && uint64_t(i) < count && i < INT_MAX; ++i) {
        char name[32];
        ZozBOFCaseName(name, i);
        // Declared inside the loop so that each candidate is freed before the next one is
        // evaluated.
        ZozBOFValue candidate;
        // The type test guards the unchecked reads below: a case holding another type must not be
        // read as the compared one.
        if (!candidate.Evaluate(*op, target, name) || candidate.Type() != compared)
            continue;
        const bool equal = compared == eZozDouble3 ? ZozBOFSameDouble3(candidate.As<ZozDouble3>(), in)
                                                   : candidate.As<float>() == *static_cast<const float*>(in);
        // Stopping at the first match makes the lowest number win: if cases 1 and 2 both hold 5, a
        // 5 gives 1.
        if (equal) {
            found = i;
            break;
        }
    }
    if (!ZozBOFProduce(eZozInt, found, outType, out))
        return false;
    ZozProperty property;
    // As with the conditional, a missing property only skips the write and the number is still
    // returned.
    if (setObj && op->GetEntryProperty(target, "switch", property))
        property.Set(&found, eZozInt);
    return true;
}

// Builds one matrix from translation, rotation and scale. All three entries are required, and each
// may be a scalar, which is spread over the axes: an S of 2 scales evenly by 2.
bool ZozTRSToMatrixBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                 void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    ZozDouble3 t, r, s;
    if (!ZozBOFDouble3Input(*op, target, "T", t) || !ZozBOFDouble3Input(*op, target, "R", r) ||
        !ZozBOFDouble3Input(*op, target, "S", s))
        return false;
    const ZozAMatrix matrix{ZozVector4(t), ZozVector4(r), ZozVector4(s)};
    // The result type is stored as four rows of doubles and not as a ZozAMatrix, hence the copy
    // cell by cell, with rows and columns kept in place.
    ZozBOFMatrix rows;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row][column] = matrix.Get(row, column);
    return ZozBOFProduce(eZozDouble4x4, rows, resultType, result);
}

bool ZozTRSToMatrixBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                        int) const
{
    return false;
}

bool ZozAddBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType, void** result) const
{
    float x = 0.0f, y = 0.0f;
    // The pointer tests have to come first, since ZozBOFFloatPair dereferences op; the
    // short-circuit of || keeps it from running on a null one. The other functions of this shape
    // rely on the same order.
    if (!op || !target || !resultType || !result || !ZozBOFFloatPair(op, target, x, y))
        return false;
    // The sum is a float even when the entries are doubles, so small addends can vanish: 16777216
    // plus 1 gives 16777216.
    return ZozBOFProduce(eZozFloat, x + y, resultType, result);
}

bool ZozAddBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool, int) const
{
    return false;
}

bool ZozSubstractBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                               void** result) const
{
    float x = 0.0f, y = 0.0f;
    if (!op || !target || !resultType || !result || !ZozBOFFloatPair(op, target, x, y))
        return false;
    return ZozBOFProduce(eZozFloat, x - y, resultType, result);
}

bool ZozSubstractBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                      int) const
{
    return false;
}

bool ZozMultiplyBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                              void** result) const
{
    float x = 0.0f, y = 0.0f;
    if (!op || !target || !resultType || !result || !ZozBOFFloatPair(op, target, x, y))
        return false;
    return ZozBOFProduce(eZozFloat, x * y, resultType, result);
}

bool ZozMultiplyBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                     int) const
{
    return false;
}

// Multiplies a length in metres by a plain number and returns a float: 250 cm times 2 gives 5.
bool ZozMultiplyDistBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                  void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    // Kept as an evaluated value instead of being read as a float, because the unit is needed for
    // the conversion to metres.
    ZozBOFValue x;
    float y = 0.0f;
    if (!x.Evaluate(*op, target, "X") || !ZozBOFFloatInput(*op, target, "Y", y))
        return false;
    // A value that is not a distance counts as no length at all.
    const ZozDistance distance = x.Type() == eZozDistance ? x.As<ZozDistance>() : ZozDistance();
    return ZozBOFProduce(eZozFloat, distance.valueAs(ZozSystemUnit::m) * y, resultType, result);
}

// The index tells what the incoming pointer refers to: for 1 a float in metres, for 0 a
// ZozDistance. Any other index fails. In both cases the whole product is put into X and Y becomes
// 1.
bool ZozMultiplyDistBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                         EZozType* outType, bool setObj, int index) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    ZozDistance produced;
    if (index == 1) {
        ZozBOFValue x;
        // X is evaluated only to learn which unit it uses, so that the new distance can keep it;
        // centimetres stand in when X is not a distance.
        if (!x.Evaluate(*op, target, "X"))
            return false;
        const ZozSystemUnit unit = x.Type() == eZozDistance ? x.As<ZozDistance>().unit() : ZozSystemUnit::cm;
        // From metres, as the system counts them, to the unit X is in.
        const float factor = float(ZozSystemUnit(100.0, 1.0).GetConversionFactorTo(unit));
        // With X in centimetres the factor is 100, so 2.5 becomes 250. X is then set to 250 cm and
        // Y to 1, from which Evaluate gets 2.5 again.
        const float value = factor * *static_cast<const float*>(in);
        if (!ZozBOFProduce(eZozFloat, value, outType, out))
            return false;
        produced = ZozDistance(value, unit);
    } else if (index == 0) {
        // The distance is taken over as it is, with its own unit, and the result is a distance and
        // not a float.
        produced = *static_cast<const ZozDistance*>(in);
        if (!ZozBOFProduce(eZozDistance, produced, outType, out))
            return false;
    } else {
        return false;
    }
    if (!setObj)
        return true;
    ZozProperty xProperty, yProperty;
    // Both properties are looked up before either is written, so a missing one leaves X and Y as
    // they were.
    if (!op->GetEntryProperty(target, "X", xProperty) || !op->GetEntryProperty(target, "Y", yProperty))
        return false;
    // With Y at 1, X alone determines the product.
    const float one = 1.0f;
    xProperty.Set(&produced, eZozDistance);
    yProperty.Set(&one, eZozFloat);
    return true;
}

bool ZozOneOverXBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                              void** result) const
{
    float x = 0.0f;
    if (!op || !target || !resultType || !result || !ZozBOFFloatInput(*op, target, "X", x))
        return false;
    // An X of 0 gives infinity, as shaders expect.
    return ZozBOFProduce(eZozFloat, 1.0f / x, resultType, result);
}

bool ZozOneOverXBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                     EZozType* outType, bool setObj, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    // The reciprocal is its own inverse, so the same formula leads back: a result of 4 gives an X
    // of 0.25.
    return ZozBOFReverseIntoX(op, target, eZozFloat, 1.0f / *static_cast<const float*>(in), out, outType, setObj);
}

bool ZozPowerBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType, void** result) const
{
    float x = 0.0f, y = 0.0f;
    if (!op || !target || !resultType || !result || !ZozBOFFloatPair(op, target, x, y))
        return false;
    // Computed through the logarithm: 2 and 3 give 8 within rounding, and 0 and 2 give 0. A
    // negative X gives a NaN, even for a whole Y. The cast matters because ZozBOFProduce takes its
    // type from the argument, and a double must not be stored in a value allocated as a float.
    return ZozBOFProduce(eZozFloat, float(std::exp(std::log(double(x)) * double(y))), resultType, result);
}

bool ZozPowerBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                  int) const
{
    return false;
}

bool ZozDegreeToRadianBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                    void** result) const
{
    float x = 0.0f;
    if (!op || !target || !resultType || !result || !ZozBOFFloatInput(*op, target, "X", x))
        return false;
    // 180 gives about 3.14159.
    return ZozBOFProduce(eZozFloat, x * kZozBOFDegToRadF, resultType, result);
}

// Takes the result as a float in radians and turns it into the X in degrees that yields it: about
// 1.5708 gives 90. With setObj that angle is written to X.
bool ZozDegreeToRadianBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                           EZozType* outType, bool setObj, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    return ZozBOFReverseIntoX(op, target, eZozFloat, *static_cast<const float*>(in) * kZozBOFRadToDegF, out, outType,
                              setObj);
}

// Converts each component on its own in double precision: (180, 90, 0) gives about (3.14159,
// 1.5708, 0). A scalar X is first spread over all three components.
bool ZozVectorDegreeToVectorRadianBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                                void** result) const
{
    ZozDouble3 x;
    if (!op || !target || !resultType || !result || !ZozBOFDouble3Input(*op, target, "X", x))
        return false;
    const ZozDouble3 radians(x[0] * kZozDegToRad, x[1] * kZozDegToRad, x[2] * kZozDegToRad);
    return ZozBOFProduce(eZozDouble3, radians, resultType, result);
}

bool ZozVectorDegreeToVectorRadianBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in,
                                                       void** out, EZozType* outType, bool setObj, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    // The incoming pointer must refer to a ZozDouble3 in radians, the type Evaluate produces.
    const ZozDouble3& radians = *static_cast<const ZozDouble3*>(in);
    const ZozDouble3 degrees(radians[0] * kZozRadToDeg, radians[1] * kZozRadToDeg, radians[2] * kZozRadToDeg);
    return ZozBOFReverseIntoX(op, target, eZozDouble3, degrees, out, outType, setObj);
}

// Turns a radius and two angles in radians into a point, for a scene with either Y or Z up. All
// four entries are required, "YUp" included.
bool ZozSphericalToCartesianBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                          void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    float rho = 0.0f, theta = 0.0f, phi = 0.0f;
    bool yUp = false;
    if (!ZozBOFFloatInput(*op, target, "rho", rho) || !ZozBOFFloatInput(*op, target, "theta", theta) ||
        !ZozBOFFloatInput(*op, target, "phi", phi) || !ZozBOFBoolInput(*op, target, "YUp", yUp))
        return false;
    // Single precision throughout, widened at the end.
    const float s = rho * std::sin(phi);
    // Here phi is measured from the up axis and theta turns around it, with s as the distance from
    // that axis. A rho of 2 and a phi of 0 give (0, 0, 2) with Z up and (0, 2, 0) with Y up. The
    // Y-up form is the Z-up point (x, y, z) rearranged to (x, z, -y), which is a rotation and
    // keeps the handedness.
    const ZozDouble3 point = yUp ? ZozDouble3(s * std::cos(theta), rho * std::cos(phi), -s * std::sin(theta))
                                 : ZozDouble3(s * std::cos(theta), s * std::sin(theta), rho * std::cos(phi));
    return ZozBOFProduce(eZozDouble3, point, resultType, result);
}

bool ZozSphericalToCartesianBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in,
                                                 void** out, EZozType* outType, bool, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    const ZozDouble3& p = *static_cast<const ZozDouble3*>(in);
    const float x = float(p[0]), y = float(p[1]), z = float(p[2]);
    const float q = x * x + y * y;
    const ZozDouble3 spherical(std::sqrt(z * z + q), std::atan2(p[0], p[1]), std::atan2(p[2], double(std::sqrt(q))));
    return ZozBOFProduce(eZozDouble3, spherical, outType, out);
}

// Reads no entry: the answer comes from the global settings of the scene that target's root
// property is connected to. Without a scene or settings the call fails, which is different from a
// result of false.
bool ZozIsYupBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType, void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    ZozScene* scene = target->mRootProperty.GetDstObject<ZozScene>(0);
    ZozGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
    if (!settings)
        return false;
    // GetUpVector needs somewhere to put the sign, but only the axis matters here, so an up axis
    // pointing the negative way gives the same answer.
    int sign = 0;
    const bool yUp = settings->GetAxisSystem().GetUpVector(sign) != ZozAxisSystem::eZAxis;
    return ZozBOFProduce(eZozBool, yUp, resultType, result);
}

bool ZozIsYupBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                  int) const
{
    return false;
}

// Gives the id of the symbol named by the entry "StringEntry". The entry is read as text whatever
// its type, so an integer 3 looks up the name "3".
bool ZozSymbolIDBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                              void** result) const
{
    if (!op || !target || !resultType || !result)
        return false;
    ZozString text;
    if (!ZozBOFInput<ZozString, &ZozBOFAsString>(*op, target, "StringEntry", text))
        return false;
    const int id = int(ZozSymbol(text.Buffer(), kZozBOFUVMapCategory).GetID());
    return ZozBOFProduce(eZozInt, id, resultType, result);
}

// Takes a channel number, builds the matching name and returns that name's symbol id; 3 leads to
// the symbol "UVChannel_3".
bool ZozSymbolIDBOF::ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                     EZozType* outType, bool setObj, int) const
{
    if (!op || !target || !in || !out || !outType)
        return false;
    // Large enough for any int, since "-2147483648" and its terminator take 12 characters. The
    // buffer is used again further down, after channel has received the first number.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", *static_cast<const int*>(in));
    ZozString channel(kZozBOFUVChannelPrefix);
    channel += digits;
    const int id = int(ZozSymbol(channel.Buffer(), kZozBOFUVMapCategory).GetID());
    if (!ZozBOFProduce(eZozInt, id, outType, out))
        return false;
    if (!setObj)
        return true;
    ZozProperty property;
    if (!op->GetEntryProperty(target, "StringEntry", property))
        return false;
    // The written name carries the symbol's id, not the channel number it came from.
    std::snprintf(digits, sizeof(digits), "%d", id);
    // If "UVChannel_3" had the id 57, the output would be 57 and the property would receive
    // "UVChannel_57".
    ZozString written(kZozBOFUVChannelPrefix);
    written += digits;
    property.Set(&written, eZozString);
    return true;
}

bool ZozSpotDistributionChooserBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                             void** result) const
{
    int v = 0;
    if (!op || !target || !resultType || !result || !ZozBOFIntInput(*op, target, "X", v))
        return false;
    // Only 1 is remapped: 0 stays 0, 1 becomes 4 and 4 stays 4.
    return ZozBOFProduce(eZozInt, v == 1 ? 4 : v, resultType, result);
}

// Since 1 and 4 both come out as 4, a result does not determine its X.
bool ZozSpotDistributionChooserBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**,
                                                    EZozType*, bool, int) const
{
    return false;
}

bool ZozNodePositionBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                  void** result) const
{
    // Filled by ZozBOFNodeMatrix only when it succeeds, and not read otherwise.
    ZozAMatrix matrix;
    if (!op || !target || !resultType || !result || !ZozBOFNodeMatrix(op, target, FunctionName, matrix))
        return false;
    // The translation part of the node's global transform; its fourth component is passed along as
    // GetT returns it.
    const ZozVector4 t = matrix.GetT();
    return ZozBOFProduce(eZozDouble4, ZozDouble4(t[0], t[1], t[2], t[3]), resultType, result);
}

bool ZozNodePositionBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                         int) const
{
    return false;
}

bool ZozNodeDirectionBOF::Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                                   void** result) const
{
    ZozAMatrix matrix;
    if (!op || !target || !resultType || !result || !ZozBOFNodeMatrix(op, target, FunctionName, matrix))
        return false;
    // What is returned is the rotation part of the global transform, in the form GetR gives it,
    // and not a vector pointing along an axis of the node.
    const ZozVector4 r = matrix.GetR();
    return ZozBOFProduce(eZozDouble4, ZozDouble4(r[0], r[1], r[2], r[3]), resultType, result);
}

bool ZozNodeDirectionBOF::ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                                          int) const
{
    return false;
}

namespace {

// The creators in registration order; made on the first registration and kept for the process.
const ZozBindingOperator::FunctionCreatorBase* const* ZozBOFCreators(int& count)
{
    // Function-local statics are built once, on the first call, and keep their addresses
    // afterwards, so the table below can hold plain pointers to them and every call returns the
    // same creators.
    static const ZozBindingOperator::FunctionCreator<ZozAssignBOF> sAssign;
    static const ZozBindingOperator::FunctionCreator<ZozConditionalBOF> sConditional;
    static const ZozBindingOperator::FunctionCreator<ZozSwitchBOF> sSwitch;
    static const ZozBindingOperator::FunctionCreator<ZozTRSToMatrixBOF> sTRSToMatrix;
    static const ZozBindingOperator::FunctionCreator<ZozAddBOF> sAdd;
    static const ZozBindingOperator::FunctionCreator<ZozSubstractBOF> sSubstract;
    static const ZozBindingOperator::FunctionCreator<ZozMultiplyBOF> sMultiply;
    static const ZozBindingOperator::FunctionCreator<ZozMultiplyDistBOF> sMultiplyDist;
    static const ZozBindingOperator::FunctionCreator<ZozOneOverXBOF> sOneOverX;
    static const ZozBindingOperator::FunctionCreator<ZozPowerBOF> sPower;
    static const ZozBindingOperator::FunctionCreator<ZozDegreeToRadianBOF> sDegreeToRadian;
    static const ZozBindingOperator::FunctionCreator<ZozVectorDegreeToVectorRadianBOF> sVectorDegreeToVectorRadian;
    static const ZozBindingOperator::FunctionCreator<ZozSphericalToCartesianBOF> sSphericalToCartesian;
    static const ZozBindingOperator::FunctionCreator<ZozIsYupBOF> sIsYup;
    static const ZozBindingOperator::FunctionCreator<ZozSymbolIDBOF> sSymbolID;
    static const ZozBindingOperator::FunctionCreator<ZozSpotDistributionChooserBOF> sSpotDistributionChooser;
    static const ZozBindingOperator::FunctionCreator<ZozNodePositionBOF> sNodePosition;
    static const ZozBindingOperator::FunctionCreator<ZozNodeDirectionBOF> sNodeDirection;
    // A new function needs both a static above and a line here; without the line it would be
    // neither registered nor unregistered.
    static const ZozBindingOperator::FunctionCreatorBase* const sCreators[] = {&sAssign,
                                                                               &sConditional,
                                                                               &sSwitch,
                                                                               &sTRSToMatrix,
                                                                               &sAdd,
                                                                               &sSubstract,
                                                                               &sMultiply,
                                                                               &sMultiplyDist,
                                                                               &sOneOverX,
                                                                               &sPower,
                                                                               &sDegreeToRadian,
                                                                               &sVectorDegreeToVectorRadian,
                                                                               &sSphericalToCartesian,
                                                                               &sIsYup,
                                                                               &sSymbolID,
                                                                               &sSpotDistributionChooser,
                                                                               &sNodePosition,
                                                                               &sNodeDirection};
    // Taken from the array itself, so the count follows the table when lines are added or removed.
    count = int(sizeof(sCreators) / sizeof(sCreators[0]));
    return sCreators;
}

} // namespace

// Makes the functions of this table known to the registry, in table order.
void ZozBindingOperator::RegisterFunctions()
{
    int count = 0;
    const FunctionCreatorBase* const* creators = ZozBOFCreators(count);
    for (int i = 0; i < count; ++i)
        FunctionRegistry::RegisterFunctionCreator(*creators[i]);
}

// Removes by name what RegisterFunctions added, asking the same creators for their names, so a
// changed name needs no edit here.
void ZozBindingOperator::UnregisterFunctions()
{
    int count = 0;
    const FunctionCreatorBase* const* creators = ZozBOFCreators(count);
    for (int i = 0; i < count; ++i)
        FunctionRegistry::UnregisterFunctionCreator(creators[i]->GetFunctionName());
}

} // namespace zudavi
