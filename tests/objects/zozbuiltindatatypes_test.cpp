/*
 * Checks the built-in data types that a ZozManager registers, using one table of expected names,
 * storage types and global handles as the reference. Creating a manager fills the global handles,
 * and the tests then compare registry entries, lookups by name and the globals with the table, row
 * by row. Further tests cover the names used for files and what survives when managers are
 * destroyed and created again. Row order matters, because row i is compared with registry entry i.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

// One expected registration. The name and the global identify a row; the storage type does not,
// since "TimeCode", "Color" and "Vector" all carry eZozDouble3.
struct DataTypeCase
{
    const char* name;
    EZozType type;
    // Held as a pointer, not a copy, so a comparison reads the handle as it stands after the
    // latest ZozManager::Create, including the re-creations in the later tests.
    const ZozDataType* global;
};

// The file-format type names, in registration order.
const DataTypeCase kDataTypes[] = {
    {"Byte", eZozChar, &ZozCharDT},
    {"UByte", eZozUChar, &ZozUCharDT},
    {"Short", eZozShort, &ZozShortDT},
    {"UShort", eZozUShort, &ZozUShortDT},
    {"UInteger", eZozUInt, &ZozUIntDT},
    {"LongLong", eZozLongLong, &ZozLongLongDT},
    {"ULongLong", eZozULongLong, &ZozULongLongDT},
    {"HalfFloat", eZozHalfFloat, &ZozHalfFloatDT},
    {"Bool", eZozBool, &ZozBoolDT},
    {"Integer", eZozInt, &ZozIntDT},
    {"Float", eZozFloat, &ZozFloatDT},
    {"Number", eZozDouble, &ZozDoubleDT},
    {"Vector2", eZozDouble2, &ZozDouble2DT},
    {"Vector", eZozDouble3, &ZozDouble3DT},
    {"Vector4", eZozDouble4, &ZozDouble4DT},
    {"Matrix", eZozDouble4x4, &ZozDouble4x4DT},
    {"Enum", eZozEnum, &ZozEnumDT},
    {"stringlist", eZozEnumStringList, &ZozStringListDT},
    {"Time", eZozTime, &ZozTimeDT},
    {"TimeCode", eZozDouble3, &ZozTimeCodeDT},
    {"Reference", eZozReference, &ZozReferenceDT},
    {"KString", eZozString, &ZozStringDT},
    {"charptr", eZozString, &ZozCharPtrDT},
    {"Action", eZozBool, &ZozActionDT},
    {"event", eZozUndefined, &ZozEventDT},
    {"Compound", eZozUndefined, &ZozCompoundDT},
    {"Blob", eZozBlob, &ZozBlobDT},
    {"Distance", eZozDistance, &ZozDistanceDT},
    {"DateTime", eZozDateTime, &ZozDateTimeDT},
    {"Color", eZozDouble3, &ZozColor3DT},
    {"ColorAndAlpha", eZozDouble4, &ZozColor4DT},
    {"object", eZozReference, &ZozReferenceObjectDT},
    {"ReferenceProperty", eZozReference, &ZozReferencePropertyDT},
    {"Real", eZozDouble, &ZozRealDT},
    {"Translation", eZozDouble3, &ZozTranslationDT},
    {"Rotation", eZozDouble3, &ZozRotationDT},
    {"Scaling", eZozDouble3, &ZozScalingDT},
    {"Quaternion", eZozDouble4, &ZozQuaternionDT},
    {"Lcl Translation", eZozDouble3, &ZozLocalTranslationDT},
    {"Lcl Rotation", eZozDouble3, &ZozLocalRotationDT},
    {"Lcl Scaling", eZozDouble3, &ZozLocalScalingDT},
    {"Lcl Quaternion", eZozDouble4, &ZozLocalQuaternionDT},
    {"Matrix Transformation", eZozDouble4x4, &ZozTransformMatrixDT},
    {"Matrix Translation", eZozDouble4x4, &ZozTranslationMatrixDT},
    {"Matrix Rotation", eZozDouble4x4, &ZozRotationMatrixDT},
    {"Matrix Scaling", eZozDouble4x4, &ZozScalingMatrixDT},
    {"Emissive", eZozDouble3, &ZozMaterialEmissiveDT},
    {"EmissiveFactor", eZozDouble, &ZozMaterialEmissiveFactorDT},
    {"Ambient", eZozDouble3, &ZozMaterialAmbientDT},
    {"AmbientFactor", eZozDouble, &ZozMaterialAmbientFactorDT},
    {"Diffuse", eZozDouble3, &ZozMaterialDiffuseDT},
    {"DiffuseFactor", eZozDouble, &ZozMaterialDiffuseFactorDT},
    {"NormalMap", eZozDouble3, &ZozMaterialNormalMapDT},
    {"Bump", eZozDouble, &ZozMaterialBumpDT},
    {"Transparent", eZozDouble3, &ZozMaterialTransparentColorDT},
    {"TransparencyFactor", eZozDouble, &ZozMaterialTransparencyFactorDT},
    {"Specular", eZozDouble3, &ZozMaterialSpecularDT},
    {"SpecularFactor", eZozDouble, &ZozMaterialSpecularFactorDT},
    {"Shininess", eZozDouble, &ZozMaterialShininessDT},
    {"Reflection", eZozDouble3, &ZozMaterialReflectionDT},
    {"ReflectionFactor", eZozDouble, &ZozMaterialReflectionFactorDT},
    {"Displacement", eZozDouble3, &ZozMaterialDisplacementDT},
    {"VectorDisplacement", eZozDouble3, &ZozMaterialVectorDisplacementDT},
    {"Unknown Factor", eZozDouble, &ZozMaterialCommonFactorDT},
    {"Unknown texture", eZozDouble3, &ZozMaterialCommonTextureDT},
    {"Url", eZozString, &ZozUrlDT},
    {"XRefUrl", eZozString, &ZozXRefUrlDT},
    {"LayerElementUndefined", eZozUndefined, &ZozLayerElementUndefinedDT},
    {"LayerElementNormal", eZozDouble4, &ZozLayerElementNormalDT},
    {"LayerElementBinormal", eZozDouble4, &ZozLayerElementBinormalDT},
    {"LayerElementTangent", eZozDouble4, &ZozLayerElementTangentDT},
    {"LayerElementMaterial", eZozReference, &ZozLayerElementMaterialDT},
    {"LayerElementTexture", eZozReference, &ZozLayerElementTextureDT},
    {"LayerElementPolygonGroup", eZozInt, &ZozLayerElementPolygonGroupDT},
    {"LayerElementUV", eZozDouble2, &ZozLayerElementUVDT},
    {"LayerElementVertexColor", eZozDouble4, &ZozLayerElementVertexColorDT},
    {"LayerElementSmoothing", eZozInt, &ZozLayerElementSmoothingDT},
    {"LayerElementCrease", eZozDouble, &ZozLayerElementCreaseDT},
    {"LayerElementHole", eZozBool, &ZozLayerElementHoleDT},
    {"LayerElementUserData", eZozReference, &ZozLayerElementUserDataDT},
    {"LayerElementVisibility", eZozBool, &ZozLayerElementVisibilityDT},
    {"Intensity", eZozDouble, &ZozIntensityDT},
    {"Cone angle", eZozDouble, &ZozConeAngleDT},
    {"Fog", eZozDouble, &ZozFogDT},
    {"Shape", eZozDouble, &ZozShapeDT},
    {"FieldOfView", eZozDouble, &ZozFieldOfViewDT},
    {"FieldOfViewX", eZozDouble, &ZozFieldOfViewXDT},
    {"FieldOfViewY", eZozDouble, &ZozFieldOfViewYDT},
    {"OpticalCenterX", eZozDouble, &ZozOpticalCenterXDT},
    {"OpticalCenterY", eZozDouble, &ZozOpticalCenterYDT},
    {"Roll", eZozDouble, &ZozRollDT},
    {"Camera Index", eZozInt, &ZozCameraIndexDT},
    {"TimeWarp", eZozDouble, &ZozTimeWarpDT},
    {"Visibility", eZozDouble, &ZozVisibilityDT},
    {"Visibility Inheritance", eZozBool, &ZozVisibilityInheritanceDT},
    {"Translation UV", eZozDouble3, &ZozTranslationUVDT},
    {"Scaling UV", eZozDouble3, &ZozScalingUVDT},
    {"TextureRotation", eZozDouble3, &ZozTextureRotationDT},
    {"HSB", eZozDouble3, &ZozHSBDT},
    {"Orientation", eZozDouble3, &ZozOrientationDT},
    {"Look at", eZozDouble3, &ZozLookAtDT},
    {"Occlusion", eZozDouble, &ZozOcclusionDT},
    {"Weight", eZozDouble, &ZozWeightDT},
    {"IK Reach Translation", eZozDouble, &ZozIKReachTranslationDT},
    {"IK Reach Rotation", eZozDouble, &ZozIKReachRotationDT},
    {"Presets", eZozEnum, &ZozPresetsDT},
    {"Statistics", eZozString, &ZozStatisticsDT},
    {"Units", eZozString, &ZozUnitsDT},
    {"Warning", eZozString, &ZozWarningDT},
    {"Web", eZozString, &ZozWebDT},
    {"TextLine", eZozString, &ZozTextLineDT},
    {"Alias", eZozEnum, &ZozAliasDT},
};

// Derived from the table, so a new row raises it without further edits. The literal in the first
// test must then be raised too.
constexpr int kDataTypeCount = sizeof(kDataTypes) / sizeof(kDataTypes[0]);

// Gives a test its own manager. GoogleTest builds a new fixture object per test, so a test may
// destroy and replace mManager as long as the pointer it leaves behind is null or live.
class BuiltInDataTypes : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override
    {
        // TearDown runs even after a fatal failure in the test body, so the pointer may be null
        // here.
        if (mManager)
            mManager->Destroy();
    }

    // Compares the whole registry with the table. It reads mManager at the time of the call, which
    // lets the re-creation tests use it again on a new manager.
    void ExpectRegistered() const
    {
        // The count comes first because the loop indexes the registry up to kDataTypeCount. On a
        // mismatch ASSERT_EQ leaves this helper, but not the test that called it.
        ASSERT_EQ(mManager->GetDataTypeCount(), kDataTypeCount);
        for (int i = 0; i < kDataTypeCount; ++i) {
            const DataTypeCase& c = kDataTypes[i];
            const ZozDataType& registered = mManager->GetDataType(i);
            EXPECT_STREQ(registered.GetName(), c.name);
            EXPECT_EQ(registered.GetType(), c.type) << c.name;
            // Ties three ways to reach a type together: by index, through the global handle and,
            // on the next line, by name. An entry stored at the right index but not written to its
            // global would fail here.
            EXPECT_TRUE(*c.global == registered) << c.name;
            EXPECT_TRUE(mManager->GetDataTypeFromName(c.name) == registered) << c.name;
        }
    }

    ZozManager* mManager = nullptr;
};

// Covers both directions of the match: the count rules out extra entries, and the loop in
// ExpectRegistered rules out missing, renamed or reordered ones.
TEST_F(BuiltInDataTypes, RegistersEveryTypeInOrderIntoItsGlobal)
{
    // Pins the table itself. Without the literal, a row dropped from both the table and the
    // registry would go unnoticed.
    ASSERT_EQ(kDataTypeCount, 112);
    ExpectRegistered();
    // Never registered: the null handle.
    EXPECT_STREQ(ZozUndefinedDT.GetName(), "");
    EXPECT_EQ(ZozUndefinedDT.GetType(), eZozUndefined);
}

// Mixes exact spellings with lower and upper case ones. A spelling that differs only in case must
// give the same handle, not merely a type of the same storage.
TEST_F(BuiltInDataTypes, NamesResolveWithoutRegardToCase)
{
    EXPECT_TRUE(mManager->GetDataTypeFromName("Lcl Translation") == ZozLocalTranslationDT);
    EXPECT_EQ(ZozLocalTranslationDT.GetType(), eZozDouble3);
    // Despite its name, this type stores three doubles, unlike "Time", which has the storage type
    // eZozTime.
    EXPECT_EQ(mManager->GetDataTypeFromName("TimeCode").GetType(), eZozDouble3);
    EXPECT_TRUE(mManager->GetDataTypeFromName("lcl translation") == ZozLocalTranslationDT);
    // "VECTOR" must match "Vector" in full length; "Vector2" and "Vector4" start with the same
    // letters but are other types.
    EXPECT_TRUE(mManager->GetDataTypeFromName("VECTOR") == ZozDouble3DT);
    EXPECT_TRUE(mManager->GetDataTypeFromName("Bool") == ZozBoolDT);
    EXPECT_TRUE(mManager->GetDataTypeFromName("bool") == ZozBoolDT);
    EXPECT_TRUE(mManager->GetDataTypeFromName("Matrix") == ZozDouble4x4DT);
    // A failed lookup answers the undefined handle, so callers compare with ZozUndefinedDT to
    // detect an unknown name.
    EXPECT_TRUE(mManager->GetDataTypeFromName("No Such Type") == ZozUndefinedDT);
}

// The manager keeps its answers by exact name: a name that shares its length and its first and last bytes with
// another is still told apart, whatever order the names come in.
TEST_F(BuiltInDataTypes, KeptAnswersAreThoseOfTheirOwnName)
{
    // Pairs of a name to ask and the handle expected for it. They are gathered first so that the
    // same questions can be asked in two orders.
    std::vector<std::pair<std::string, const ZozDataType*>> asked;
    for (const DataTypeCase& c : kDataTypes) {
        std::string name = c.name, other = c.name;
        // An empty name has no middle byte to change: index 0 would be its terminator, which must
        // not be overwritten.
        if (name.empty())
            continue;
        // The middle byte changed: no type has such a name.
        char& middle = other[other.size() / 2];
        // Uses 'q', or 'j' where the byte is 'q' already, so the altered name does differ. "Byte"
        // has size 4, so index 2 changes and gives "Byqe". The shortest names here have three
        // letters, as "Fog", which becomes "Fqg", so first and last bytes stay as they were.
        middle = middle == 'q' ? 'j' : 'q';
        asked.push_back({name, c.global});
        asked.push_back({other, &ZozUndefinedDT});
    }
    // Unregistered names of 32 and 31 bytes, neighbouring lengths that must both answer the
    // undefined handle.
    const std::string tooLong(32, 'b');
    asked.push_back({tooLong, &ZozUndefinedDT});
    asked.push_back({std::string(31, 'b'), &ZozUndefinedDT});
    // The first round asks a real name before its altered twin; the second runs backwards, so the
    // twin comes first and the names have been asked before. An answer kept for one must not be
    // given for the other in either order.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < asked.size(); ++i) {
            const auto& ask = asked[round == 0 ? i : asked.size() - 1 - i];
            EXPECT_TRUE(mManager->GetDataTypeFromName(ask.first.c_str()) == *ask.second) << ask.first;
        }
    }
}

// Pins the names ZozGetDataTypeNameForIO gives. They can differ from the registered names:
// "Vector" is written as "Vector3D" and "Time" as "KTime".
TEST_F(BuiltInDataTypes, FileTypeNames)
{
    struct Case
    {
        const ZozDataType* type;
        const char* ioName;
    };
    const Case cases[] = {
        // Types of the name table answer their own name.
        {&ZozDouble3DT, "Vector3D"},
        {&ZozDistanceDT, "Distance"},
        {&ZozVisibilityInheritanceDT, "Visibility Inheritance"},
        {&ZozStringDT, "KString"},
        {&ZozTimeDT, "KTime"},
        {&ZozTimeCodeDT, "KTimeCode"},
        {&ZozBoolDT, "bool"},
        {&ZozColor3DT, "ColorRGB"},
        {&ZozStringListDT, "stringlist"},
        {&ZozEventDT, "event"},
        {&ZozDouble4x4DT, "matrix4x4"},
        // Any other type answers the first entry that shares its storage type.
        {&ZozLocalTranslationDT, "ColorRGB"},
        {&ZozRealDT, "double"},
        {&ZozVisibilityDT, "double"},
        {&ZozLayerElementHoleDT, "Action"},
        {&ZozLayerElementPolygonGroupDT, "int"},
        {&ZozLayerElementUVDT, "Vector2D"},
        {&ZozQuaternionDT, "ColorRGBA"},
        {&ZozTransformMatrixDT, "matrix4x4"},
        {&ZozUrlDT, "KString"},
        {&ZozReferenceDT, "ReferenceProperty"},
        {&ZozLayerElementMaterialDT, "ReferenceProperty"},
        {&ZozLayerElementUndefinedDT, "event"},
        {&ZozUndefinedDT, "event"},
    };
    // The message shows the registered name, which is empty for ZozUndefinedDT, the last case.
    for (const Case& c : cases)
        EXPECT_STREQ(ZozGetDataTypeNameForIO(*c.type), c.ioName) << c.type->GetName();
}

// Every name the writers produce for a built-in type reads back as a type of the same storage.
TEST_F(BuiltInDataTypes, FileTypeNamesReadBack)
{
    // Identity is not kept, so only the storage type is compared. "Lcl Translation" is written as
    // "ColorRGB", which must read back with eZozDouble3. The lookup therefore has to know written
    // names such as "ColorRGB" that are not rows of the table.
    for (const DataTypeCase& c : kDataTypes) {
        const char* ioName = ZozGetDataTypeNameForIO(*c.global);
        EXPECT_EQ(mManager->GetDataTypeFromName(ioName).GetType(), c.type) << c.name << " as " << ioName;
    }
}

// Two managers overlap here, then none is left, then a new one starts. The built-in types must be
// there in full in each stage that has a manager.
TEST_F(BuiltInDataTypes, LastManagerReleasesAndNextRegistersAgain)
{
    ZozManager* second = ZozManager::Create();
    // The second manager reports the plain count, not twice that number, although the first is
    // still alive.
    EXPECT_EQ(second->GetDataTypeCount(), kDataTypeCount);
    second->Destroy();
    // From here no manager made by this test is left, so the next Create has to register the types
    // and fill the globals again.
    mManager->Destroy();
    mManager = nullptr;

    mManager = ZozManager::Create();
    ExpectRegistered();
}

// The next generation finds every built-in type by its name, in any case, and none of the types the last one
// registered after them, which it may register again, beside new ones.
TEST_F(BuiltInDataTypes, NextGenerationFindsBuiltInNamesOnly)
{
    // Ignoring case, these names sort before the first built-in name, among the "Lcl" names and
    // after the last one, so leftovers would show at either end or in the middle.
    const char* const kLater[] = {"Aaa Later Type", "Lcl Later", "zzz later type"};
    for (int generation = 0; generation < 3; ++generation) {
        // In generation 0 the names are simply new. In generations 1 and 2 the previous manager
        // had registered them, so a stale answer would show here.
        for (const char* name : kLater)
            EXPECT_TRUE(mManager->GetDataTypeFromName(name) == ZozUndefinedDT) << generation << " " << name;
        for (const char* name : kLater)
            ASSERT_TRUE(mManager->CreateDataType(name, eZozDouble).Valid()) << name;
        // Later types are appended after the built-in ones: with 112 built-in types they take
        // indexes 112, 113 and 114, which the next loop relies on.
        EXPECT_EQ(mManager->GetDataTypeCount(), kDataTypeCount + 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(mManager->GetDataTypeFromName(kLater[i]) == mManager->GetDataType(kDataTypeCount + i));
        // Ends the generation. ExpectRegistered then checks that the count is back to the table's
        // length and that the built-in entries and globals are whole.
        mManager->Destroy();
        mManager = ZozManager::Create();
        ExpectRegistered();
        EXPECT_TRUE(mManager->GetDataTypeFromName("LCL TRANSLATION") == ZozLocalTranslationDT);
    }
}

} // namespace
