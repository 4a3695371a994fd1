// The built-in data types that the first manager of the process registers right after the classes. The names
// are the type names of property declarations and ZOZ files.

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

// One row ties a type name and its storage type to the global that receives the created type.
// DataTypeInit passes the first two fields to CreateDataType and writes the result through the
// third. The table fills the fields by position, so adding, removing or moving a field here
// changes what each initialiser below means.
struct DataTypeRow
{
    // Passed on exactly as written, spaces and case included: "Translation" and "Lcl Translation"
    // are separate rows with separate globals, and "object" is spelled in lower case while
    // "Reference" is not. Since declarations and files use the same words, a changed spelling here
    // no longer matches theirs. The pointer refers to a string literal, which lives as long as the
    // program, so a row owns nothing.
    const char* mName;
    // How the value is stored, not what it means, so it cannot identify a row: "Number", "Real"
    // and "Roll" all give eZozDouble yet fill three different globals. "event", "Compound" and
    // "LayerElementUndefined" give eZozUndefined and are told apart by name alone.
    EZozType mType;
    // The const of the table covers this pointer but not its target, which is why DataTypeInit can
    // write through it. It must not be null, since it is dereferenced unchecked, and a global
    // belongs in one row only: with two, the later row would overwrite the earlier result.
    // Building the table takes just the address, so the global need not be initialised by then.
    ZozDataType* mGlobal;
};

// Registration order is the order of the manager's data-type list. Several names share a storage type: "Color"
// and "TimeCode" are three doubles, "Action" a bool, "KString" and "charptr" both strings.
const DataTypeRow kDataTypeRows[] = {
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

} // namespace

// Runs through the table once, top to bottom, creating each type on this manager. The row
// {"Vector", eZozDouble3, &ZozDouble3DT} amounts to ZozDouble3DT = CreateDataType("Vector",
// eZozDouble3). Code that relies on one of these globals must run after this call, and a second
// call would overwrite them all with newly returned values.
void ZozManager::DataTypeInit()
{
    // The bounds come from the array itself, so a new type needs only a new row and no count to
    // keep in step. Its place matters, though: a row put between "Byte" and "UByte" moves every
    // later type one position down the manager's list, while a row at the end leaves the existing
    // positions alone.
    for (const DataTypeRow& row : kDataTypeRows)
        *row.mGlobal = CreateDataType(row.mName, row.mType);
}

} // namespace zudavi
