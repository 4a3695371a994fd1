#pragma once
// The legacy animation data types: what a legacy curve node animates (name, value size, member count and text
// conversion of a value). Every type is a process-wide singleton, reachable through its class's DataType
// pointer and found by name in one name-sorted registry.
//
// The singletons are constant-initialised, so DataType pointers are valid before any code runs; the registry
// is filled on first use, never by the order of static initialisers.

namespace zudavi {

class KDataType
{
public:
    // The registry's fixed capacity; the built-in types leave room for three more.
    static constexpr int kMaxDataTypes = 50;

    // Size and member count 0, its own base type; with registerType the type joins the registry.
    constexpr KDataType(const char* name, bool registerType) : mName(name), mBaseDataType(this)
    {
        if (registerType)
            DataTypesAdd(this);
    }
    KDataType(const KDataType&) = delete;
    KDataType& operator=(const KDataType&) = delete;
    constexpr virtual ~KDataType() = default;

    // Sets a value to the type's zero; false when the type has no value.
    virtual bool Init(void* value) const;
    // Text to value; false when the text is refused.
    virtual bool Set(const char* text, void* value) const;
    // Value to text, cut to size - 1 characters and terminated; false, writing nothing, for a size below 1.
    virtual bool Get(char* text, int size, const void* value) const;
    // Null for a type without member names.
    virtual const char* GetMemberName(int index) const;

    const char* GetName() const { return mName; }
    int GetMemberCount() const { return mMemberCount; }
    int SizeOf() const { return mSize; }
    KDataType* GetBaseDataType() const { return mBaseDataType; }
    // Time for the Time type, Number for every other.
    KDataType* GetMemberDataType() const;
    // Bool, Action, Integer, Enum, Camera Index and Visibility.
    bool IsOrdinal() const;
    // Member by member within tolerance for numeric types; byte by byte otherwise.
    bool IsEqual(const void* a, const void* b, double tolerance) const;

    // Registers the type (refused once the registry is full) and answers what was found under its name before.
    static KDataType* DataTypesAdd(KDataType* type);

protected:
    constexpr void SetLayout(int size, int memberCount, KDataType* baseDataType)
    {
        mSize = size;
        mMemberCount = memberCount;
        mBaseDataType = baseDataType;
    }

private:
    friend KDataType* KDataTypeGet(const char* name);
    friend KDataType* KDataTypeGet(int index);
    friend int KDataTypeGetCount();

    static void RegisterBuiltIns();
    static void AddToTable(KDataType* type);
    static KDataType* Find(const char* name);

    int mSize = 0;
    int mMemberCount = 0;
    const char* mName;
    KDataType* mBaseDataType;

    static KDataType* smDataTypes[kMaxDataTypes];
    static int smDataTypesCount;
    static bool smBuiltInsRegistered;
};

// "Trigger" finds Action; otherwise a case-sensitive lookup. Null on a miss.
KDataType* KDataTypeGet(const char* name);
// Index into the name-sorted registry: 0 .. count - 1.
KDataType* KDataTypeGet(int index);
int KDataTypeGetCount();

// A fixed number of doubles, read and written as text; the base of the numeric kinds.
class KDataTypeDoubles : public KDataType
{
public:
    bool Init(void* value) const override;
    const char* GetMemberName(int index) const override;

protected:
    // names: memberCount entries or null for a type without member names; an index past nameCount reads "?".
    constexpr KDataTypeDoubles(const char* name, int memberCount, KDataType* base, const char* const* names,
                               int nameCount)
        : KDataType(name, false), mNames(names), mNameCount(nameCount)
    {
        SetLayout(int(sizeof(double)) * memberCount, memberCount, base ? base : this);
    }

private:
    const char* const* mNames;
    int mNameCount;
};

class KDataTypeNumber : public KDataTypeDoubles
{
public:
    static KDataType* const DataType;
    constexpr KDataTypeNumber() : KDataTypeNumber("Number", nullptr) {}
    // atof: malformed text gives 0 and is accepted.
    bool Set(const char* text, void* value) const override;
    bool Get(char* text, int size, const void* value) const override;

protected:
    constexpr KDataTypeNumber(const char* name, KDataType* base) : KDataTypeDoubles(name, 1, base, nullptr, 0) {}
};
// The generic singletons, constant-initialised; the named kinds take them as their base type.
extern constinit KDataTypeNumber gKDataTypeNumber;

// Braced lists "{a,b,c}" of a fixed count; blanks only where strtod skips them, before a number.
class KDataTypeBracedList : public KDataTypeDoubles
{
public:
    bool Set(const char* text, void* value) const override;
    bool Get(char* text, int size, const void* value) const override;

protected:
    using KDataTypeDoubles::KDataTypeDoubles;
};

class KDataTypeTime : public KDataType
{
public:
    static KDataType* const DataType;
    constexpr KDataTypeTime() : KDataType("Time", false) { SetLayout(8, 0, this); }
    bool Init(void* value) const override;
    bool Set(const char* text, void* value) const override;
    bool Get(char* text, int size, const void* value) const override;
    const char* GetMemberName(int index) const override;
};

class KDataTypeVector : public KDataTypeBracedList
{
public:
    static KDataType* const DataType;
    constexpr KDataTypeVector() : KDataTypeVector("Vector", nullptr, sXYZ, 3) {}

protected:
    static constexpr const char* sXYZ[3] = {"x", "y", "z"};
    constexpr KDataTypeVector(const char* name, KDataType* base, const char* const* names, int nameCount)
        : KDataTypeBracedList(name, 3, base, names, nameCount)
    {
    }
};
extern constinit KDataTypeVector gKDataTypeVector;

class KDataTypeVector4 : public KDataTypeBracedList
{
public:
    static KDataType* const DataType;
    constexpr KDataTypeVector4() : KDataTypeVector4("Vector4", nullptr, sXYZW) {}

protected:
    static constexpr const char* sXYZW[4] = {"x", "y", "z", "w"};
    constexpr KDataTypeVector4(const char* name, KDataType* base, const char* const* names)
        : KDataTypeBracedList(name, 4, base, names, 4)
    {
    }
};
extern constinit KDataTypeVector4 gKDataTypeVector4;

class KDataTypeMatrix : public KDataTypeBracedList
{
public:
    static KDataType* const DataType;
    constexpr KDataTypeMatrix() : KDataTypeMatrix("Matrix", nullptr) {}

protected:
    constexpr KDataTypeMatrix(const char* name, KDataType* base) : KDataTypeBracedList(name, 16, base, nullptr, 0) {}
};
extern constinit KDataTypeMatrix gKDataTypeMatrix;

// The named kinds: a name on a generic kind, whose singleton is their base type.
#define ZOZ_KDATATYPE_NUMBER(Class, Name)                                                                              \
    class Class : public KDataTypeNumber                                                                               \
    {                                                                                                                  \
    public:                                                                                                            \
        static KDataType* const DataType;                                                                              \
        constexpr Class() : KDataTypeNumber(Name, &gKDataTypeNumber) {}                                                \
    };
#define ZOZ_KDATATYPE_VECTOR(Class, Name, ...)                                                                         \
    class Class : public KDataTypeVector                                                                               \
    {                                                                                                                  \
        static constexpr const char* sNames[] = {__VA_ARGS__};                                                         \
                                                                                                                       \
    public:                                                                                                            \
        static KDataType* const DataType;                                                                              \
        constexpr Class()                                                                                              \
            : KDataTypeVector(Name, &gKDataTypeVector, sNames, int(sizeof(sNames) / sizeof(sNames[0]))) {}             \
    };
#define ZOZ_KDATATYPE_VECTOR4(Class, Name, ...)                                                                        \
    class Class : public KDataTypeVector4                                                                              \
    {                                                                                                                  \
        static constexpr const char* sNames[4] = {__VA_ARGS__};                                                        \
                                                                                                                       \
    public:                                                                                                            \
        static KDataType* const DataType;                                                                              \
        constexpr Class() : KDataTypeVector4(Name, &gKDataTypeVector4, sNames) {}                                      \
    };
#define ZOZ_KDATATYPE_MATRIX(Class, Name)                                                                              \
    class Class : public KDataTypeMatrix                                                                               \
    {                                                                                                                  \
    public:                                                                                                            \
        static KDataType* const DataType;                                                                              \
        constexpr Class() : KDataTypeMatrix(Name, &gKDataTypeMatrix) {}                                                \
    };

ZOZ_KDATATYPE_NUMBER(KDataTypeReal, "Real")
ZOZ_KDATATYPE_NUMBER(KDataTypeInteger, "Integer")
ZOZ_KDATATYPE_NUMBER(KDataTypeFloat, "Float")
ZOZ_KDATATYPE_NUMBER(KDataTypeAction, "Action")
ZOZ_KDATATYPE_NUMBER(KDataTypeIntensity, "Intensity")
ZOZ_KDATATYPE_NUMBER(KDataTypeConeAngle, "Cone angle")
ZOZ_KDATATYPE_NUMBER(KDataTypeFog, "Fog")
ZOZ_KDATATYPE_NUMBER(KDataTypeShape, "Shape")
ZOZ_KDATATYPE_NUMBER(KDataTypeFieldOfView, "FieldOfView")
ZOZ_KDATATYPE_NUMBER(KDataTypeFieldOfViewX, "FieldOfViewX")
ZOZ_KDATATYPE_NUMBER(KDataTypeFieldOfViewY, "FieldOfViewY")
ZOZ_KDATATYPE_NUMBER(KDataTypeOpticalCenterX, "OpticalCenterX")
ZOZ_KDATATYPE_NUMBER(KDataTypeOpticalCenterY, "OpticalCenterY")
ZOZ_KDATATYPE_NUMBER(KDataTypeRoll, "Roll")
ZOZ_KDATATYPE_NUMBER(KDataTypeCameraIndex, "Camera Index")
ZOZ_KDATATYPE_NUMBER(KDataTypeTimeWarp, "TimeWarp")
ZOZ_KDATATYPE_NUMBER(KDataTypeVisibility, "Visibility")
ZOZ_KDATATYPE_NUMBER(KDataTypeBool, "Bool")
ZOZ_KDATATYPE_NUMBER(KDataTypeEnum, "Enum")
ZOZ_KDATATYPE_NUMBER(KDataTypeOcclusion, "Occlusion")
ZOZ_KDATATYPE_NUMBER(KDataTypeWeight, "Weight")
ZOZ_KDATATYPE_NUMBER(KDataTypeIKReachTranslation, "IK Reach Translation")
ZOZ_KDATATYPE_NUMBER(KDataTypeIKReachRotation, "IK Reach Rotation")
// Two names for three members: the third reads "?".
ZOZ_KDATATYPE_VECTOR(KDataTypeColor, "Color", "r", "g", "b")
ZOZ_KDATATYPE_VECTOR(KDataTypeTranslationUV, "Translation UV", "U", "V")
ZOZ_KDATATYPE_VECTOR(KDataTypeScalingUV, "Scaling UV", "U", "V")
ZOZ_KDATATYPE_VECTOR(KDataTypeColorHSB, "HSB", "H", "S", "B")
ZOZ_KDATATYPE_VECTOR(KDataTypeTranslation, "Translation", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeScaling, "Scaling", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeRotation, "Rotation", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeLclTranslation, "Lcl Translation", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeLclScaling, "Lcl Scaling", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeLclRotation, "Lcl Rotation", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeOrientation, "Orientation", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR(KDataTypeLookAt, "Look at", "x", "y", "z")
ZOZ_KDATATYPE_VECTOR4(KDataTypeColorAndAlpha, "ColorAndAlpha", "r", "g", "b", "a")
ZOZ_KDATATYPE_VECTOR4(KDataTypeQuaternion, "Quaternion", "x", "y", "z", "w")
ZOZ_KDATATYPE_VECTOR4(KDataTypeLclQuaternion, "Lcl Quaternion", "x", "y", "z", "w")
ZOZ_KDATATYPE_MATRIX(KDataTypeMatrixTranslation, "Matrix Translation")
ZOZ_KDATATYPE_MATRIX(KDataTypeMatrixScaling, "Matrix Scaling")
ZOZ_KDATATYPE_MATRIX(KDataTypeMatrixRotation, "Matrix Rotation")
ZOZ_KDATATYPE_MATRIX(KDataTypeMatrixTransformation, "Matrix Transformation")

#undef ZOZ_KDATATYPE_NUMBER
#undef ZOZ_KDATATYPE_VECTOR
#undef ZOZ_KDATATYPE_VECTOR4
#undef ZOZ_KDATATYPE_MATRIX

} // namespace zudavi
