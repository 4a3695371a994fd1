/*
 * Defines the global handles to the built-in data types and the two lookups over them: from a
 * storage type to its handle, and from a handle to the name that file writers use. The handles are
 * shared state that starts out null, so both lookups give useful answers only after a manager has
 * registered the records. The name table holds the handles' addresses and reads them at each call,
 * so it needs no rebuilding after registration. New records come from the two Create functions,
 * which wrap property handles and leave the globals and the table alone.
 */
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

// Null handles until the first manager registers the records.
ZozDataType ZozUndefinedDT, ZozBoolDT, ZozCharDT, ZozUCharDT, ZozShortDT, ZozUShortDT, ZozIntDT, ZozUIntDT,
    ZozLongLongDT, ZozULongLongDT, ZozFloatDT, ZozHalfFloatDT, ZozDoubleDT, ZozDouble2DT, ZozDouble3DT, ZozDouble4DT,
    ZozDouble4x4DT, ZozEnumDT, ZozStringDT, ZozTimeDT, ZozReferenceDT, ZozBlobDT, ZozDistanceDT, ZozDateTimeDT,
    ZozActionDT, ZozColor3DT, ZozColor4DT, ZozTimeCodeDT, ZozReferencePropertyDT, ZozReferenceObjectDT, ZozEventDT,
    ZozStringListDT, ZozCharPtrDT, ZozCompoundDT, ZozPresetsDT, ZozStatisticsDT, ZozUnitsDT, ZozWarningDT, ZozWebDT,
    ZozTextLineDT, ZozAliasDT, ZozVisibilityInheritanceDT, ZozVisibilityDT, ZozUrlDT, ZozXRefUrlDT, ZozTranslationDT,
    ZozRotationDT, ZozScalingDT, ZozQuaternionDT, ZozLocalTranslationDT, ZozLocalRotationDT, ZozLocalScalingDT,
    ZozLocalQuaternionDT, ZozTransformMatrixDT, ZozTranslationMatrixDT, ZozRotationMatrixDT, ZozScalingMatrixDT,
    ZozMaterialEmissiveDT, ZozMaterialEmissiveFactorDT, ZozMaterialAmbientDT, ZozMaterialAmbientFactorDT,
    ZozMaterialDiffuseDT, ZozMaterialDiffuseFactorDT, ZozMaterialNormalMapDT, ZozMaterialBumpDT,
    ZozMaterialTransparentColorDT, ZozMaterialTransparencyFactorDT, ZozMaterialSpecularDT, ZozMaterialSpecularFactorDT,
    ZozMaterialShininessDT, ZozMaterialReflectionDT, ZozMaterialReflectionFactorDT, ZozMaterialDisplacementDT,
    ZozMaterialVectorDisplacementDT, ZozMaterialCommonFactorDT, ZozMaterialCommonTextureDT, ZozLayerElementUndefinedDT,
    ZozLayerElementNormalDT, ZozLayerElementBinormalDT, ZozLayerElementTangentDT, ZozLayerElementMaterialDT,
    ZozLayerElementTextureDT, ZozLayerElementPolygonGroupDT, ZozLayerElementUVDT, ZozLayerElementVertexColorDT,
    ZozLayerElementSmoothingDT, ZozLayerElementCreaseDT, ZozLayerElementHoleDT, ZozLayerElementUserDataDT,
    ZozLayerElementVisibilityDT, ZozRealDT, ZozIntensityDT, ZozConeAngleDT, ZozFogDT, ZozShapeDT, ZozFieldOfViewDT,
    ZozFieldOfViewXDT, ZozFieldOfViewYDT, ZozOpticalCenterXDT, ZozOpticalCenterYDT, ZozRollDT, ZozCameraIndexDT,
    ZozTimeWarpDT, ZozTranslationUVDT, ZozScalingUVDT, ZozTextureRotationDT, ZozHSBDT, ZozOrientationDT, ZozLookAtDT,
    ZozOcclusionDT, ZozWeightDT, ZozIKReachTranslationDT, ZozIKReachRotationDT;

namespace {

// Pairs a global handle with its name in written files.
struct DataTypeName
{
    // An address and not a copy: a copy taken while the table is set up would stay null after the
    // records are registered.
    const ZozDataType* mType;
    // A string literal, so a caller may keep the returned pointer and must not free it.
    const char* mName;
};

// Order matters: a type missing from the table answers the first entry with its storage type.
const DataTypeName lDataType2NameMap[] = {
    {&ZozCharDT, "Byte"},
    {&ZozUCharDT, "UByte"},
    {&ZozShortDT, "Short"},
    {&ZozUShortDT, "UShort"},
    {&ZozUIntDT, "UInteger"},
    {&ZozLongLongDT, "LongLong"},
    {&ZozULongLongDT, "ULongLong"},
    {&ZozHalfFloatDT, "HalfFloat"},
    {&ZozActionDT, "Action"},
    {&ZozBoolDT, "bool"},
    {&ZozIntDT, "int"},
    {&ZozColor3DT, "ColorRGB"},
    {&ZozColor4DT, "ColorRGBA"},
    {&ZozTimeDT, "KTime"},
    {&ZozTimeCodeDT, "KTimeCode"},
    {&ZozEnumDT, "enum"},
    {&ZozDoubleDT, "double"},
    {&ZozDouble2DT, "Vector2D"},
    {&ZozDouble3DT, "Vector3D"},
    {&ZozDouble4DT, "Vector4D"},
    {&ZozReferencePropertyDT, "ReferenceProperty"},
    {&ZozStringDT, "KString"},
    {&ZozReferenceObjectDT, "object"},
    {&ZozEventDT, "event"},
    {&ZozStringListDT, "stringlist"},
    {&ZozFloatDT, "float"},
    {&ZozCharPtrDT, "charptr"},
    {&ZozBlobDT, "Blob"},
    {&ZozDouble4x4DT, "matrix4x4"},
    {&ZozCompoundDT, "Compound"},
    {&ZozDistanceDT, "Distance"},
    {&ZozPresetsDT, "Presets"},
    {&ZozStatisticsDT, "Statistics"},
    {&ZozUnitsDT, "Units"},
    {&ZozWarningDT, "Warning"},
    {&ZozDateTimeDT, "DateTime"},
    {&ZozWebDT, "Web"},
    {&ZozTextLineDT, "TextLine"},
    {&ZozAliasDT, "Alias"},
    {&ZozVisibilityInheritanceDT, "Visibility Inheritance"},
};

} // namespace

ZozDataType ZozDataType::Create(const char* name, EZozType type)
{
    // Dropping the returned handle does not free the record; that takes a call to Destroy.
    return ZozDataType(ZozPropertyHandle::Create(name, type));
}

ZozDataType ZozDataType::Create(const char* name, const ZozDataType& base)
{
    // Passes the base as a plain property handle, which selects the overload that types the new
    // root by a record instead of by a storage type.
    return ZozDataType(ZozPropertyHandle::Create(name, static_cast<const ZozPropertyHandle&>(base)));
}

// Returns a reference to the global itself. A caller that keeps the reference sees a later
// registration, while a copy made before it stays null.
const ZozDataType& ZozGetDataTypeFromEnum(EZozType type)
{
    switch (type) {
    // Shares the enum record with eZozEnum, so going from storage type to data type and back need
    // not give the value passed in.
    case eZozEnumStringList:
        return ZozEnumDT;
    case eZozUndefined:
        return ZozUndefinedDT;
    case eZozChar:
        return ZozCharDT;
    case eZozUChar:
        return ZozUCharDT;
    case eZozShort:
        return ZozShortDT;
    case eZozUShort:
        return ZozUShortDT;
    case eZozUInt:
        return ZozUIntDT;
    case eZozLongLong:
        return ZozLongLongDT;
    case eZozULongLong:
        return ZozULongLongDT;
    case eZozHalfFloat:
        return ZozHalfFloatDT;
    case eZozBool:
        return ZozBoolDT;
    case eZozInt:
        return ZozIntDT;
    case eZozFloat:
        return ZozFloatDT;
    case eZozDouble:
        return ZozDoubleDT;
    case eZozDouble2:
        return ZozDouble2DT;
    case eZozDouble3:
        return ZozDouble3DT;
    case eZozDouble4:
        return ZozDouble4DT;
    case eZozDouble4x4:
        return ZozDouble4x4DT;
    case eZozEnum:
        return ZozEnumDT;
    case eZozString:
        return ZozStringDT;
    case eZozTime:
        return ZozTimeDT;
    case eZozReference:
        return ZozReferenceDT;
    case eZozBlob:
        return ZozBlobDT;
    case eZozDistance:
        return ZozDistanceDT;
    case eZozDateTime:
        return ZozDateTimeDT;
    default:
        return ZozUndefinedDT;
    }
}

const char* ZozGetDataTypeNameForIO(const ZozDataType& type)
{
    // The same record must win over a shared storage type, hence two full passes. A single loop
    // testing both could stop at an earlier entry that merely has the same storage and never reach
    // the exact one.
    for (const DataTypeName& entry : lDataType2NameMap)
        if (*entry.mType == type)
            return entry.mName;
    // Reached by records outside the table, such as one made by Create("Gain", ZozDoubleDT): it is
    // not equal to ZozDoubleDT, so it gets the name of the first entry with its storage type, and
    // "Gain" is not returned.
    EZozType storage = type.GetType();
    for (const DataTypeName& entry : lDataType2NameMap)
        if (entry.mType->GetType() == storage)
            return entry.mName;
    // A null type has storage eZozUndefined, so once the types are registered it ends here unless
    // some entry reports that storage too.
    return "unknown";
}

// Does nothing: the global handles keep their values, and no record is freed here.
void ZozDataTypeUninitialize(ZozManager*) {}

} // namespace zudavi
