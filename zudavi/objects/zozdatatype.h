#pragma once
// Data types: named type records such as "Vector" or "Lcl Translation" that
// carry a storage type. A record is a property page of its own whose root
// property holds the name and the storage type (a derived record's root is typed
// by its base's page). A ZozDataType is a handle to such a root; copying and
// destroying handles never touches the record.

#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozManager;

class ZozDataType : public ZozPropertyHandle
{
public:
    ZozDataType() = default;
    ZozDataType(const ZozDataType& other) = default;
    // The record that the property handle names, page and id as they are.
    ZozDataType(const ZozPropertyHandle& handle) : ZozPropertyHandle(handle) {}
    ZozDataType& operator=(const ZozDataType& other) = default;
    ~ZozDataType() = default;

    static ZozDataType Create(const char* name, EZozType type);
    // A record of its own whose root is typed by base's record: the storage type is the base's, yet it is not
    // the base.
    static ZozDataType Create(const char* name, const ZozDataType& base);

    // Frees the record; other handles to it must not be used afterwards. False for a null handle.
    bool Destroy() { return ZozPropertyHandle::Destroy(); }

    // eZozUndefined and "" for a null handle.
    EZozType GetType() const { return ZozPropertyHandle::GetType(); }
    const char* GetName() const { return ZozPropertyHandle::GetName(); }

    bool operator==(const ZozDataType& other) const { return ZozPropertyHandle::operator==(other); }
    bool operator!=(const ZozDataType& other) const { return ZozPropertyHandle::operator!=(other); }
};

// Null until the first manager registers the built-in types; ZozUndefinedDT is never registered.
extern ZozDataType ZozUndefinedDT, ZozBoolDT, ZozCharDT, ZozUCharDT, ZozShortDT, ZozUShortDT, ZozIntDT, ZozUIntDT,
    ZozLongLongDT, ZozULongLongDT, ZozFloatDT, ZozHalfFloatDT, ZozDoubleDT, ZozDouble2DT, ZozDouble3DT, ZozDouble4DT,
    ZozDouble4x4DT, ZozEnumDT, ZozStringDT, ZozTimeDT, ZozReferenceDT, ZozBlobDT, ZozDistanceDT, ZozDateTimeDT;
extern ZozDataType ZozActionDT, ZozColor3DT, ZozColor4DT, ZozTimeCodeDT, ZozReferencePropertyDT, ZozReferenceObjectDT,
    ZozEventDT, ZozStringListDT, ZozCharPtrDT, ZozCompoundDT, ZozPresetsDT, ZozStatisticsDT, ZozUnitsDT, ZozWarningDT,
    ZozWebDT, ZozTextLineDT, ZozAliasDT, ZozVisibilityInheritanceDT, ZozVisibilityDT, ZozUrlDT, ZozXRefUrlDT;
extern ZozDataType ZozTranslationDT, ZozRotationDT, ZozScalingDT, ZozQuaternionDT, ZozLocalTranslationDT,
    ZozLocalRotationDT, ZozLocalScalingDT, ZozLocalQuaternionDT, ZozTransformMatrixDT, ZozTranslationMatrixDT,
    ZozRotationMatrixDT, ZozScalingMatrixDT;
extern ZozDataType ZozMaterialEmissiveDT, ZozMaterialEmissiveFactorDT, ZozMaterialAmbientDT, ZozMaterialAmbientFactorDT,
    ZozMaterialDiffuseDT, ZozMaterialDiffuseFactorDT, ZozMaterialNormalMapDT, ZozMaterialBumpDT,
    ZozMaterialTransparentColorDT, ZozMaterialTransparencyFactorDT, ZozMaterialSpecularDT, ZozMaterialSpecularFactorDT,
    ZozMaterialShininessDT, ZozMaterialReflectionDT, ZozMaterialReflectionFactorDT, ZozMaterialDisplacementDT,
    ZozMaterialVectorDisplacementDT, ZozMaterialCommonFactorDT, ZozMaterialCommonTextureDT;
extern ZozDataType ZozLayerElementUndefinedDT, ZozLayerElementNormalDT, ZozLayerElementBinormalDT,
    ZozLayerElementTangentDT, ZozLayerElementMaterialDT, ZozLayerElementTextureDT, ZozLayerElementPolygonGroupDT,
    ZozLayerElementUVDT, ZozLayerElementVertexColorDT, ZozLayerElementSmoothingDT, ZozLayerElementCreaseDT,
    ZozLayerElementHoleDT, ZozLayerElementUserDataDT, ZozLayerElementVisibilityDT;
extern ZozDataType ZozRealDT, ZozIntensityDT, ZozConeAngleDT, ZozFogDT, ZozShapeDT, ZozFieldOfViewDT, ZozFieldOfViewXDT,
    ZozFieldOfViewYDT, ZozOpticalCenterXDT, ZozOpticalCenterYDT, ZozRollDT, ZozCameraIndexDT, ZozTimeWarpDT,
    ZozTranslationUVDT, ZozScalingUVDT, ZozTextureRotationDT, ZozHSBDT, ZozOrientationDT, ZozLookAtDT, ZozOcclusionDT,
    ZozWeightDT, ZozIKReachTranslationDT, ZozIKReachRotationDT;

// The built-in data type of a storage type; ZozUndefinedDT for 0, -16..-1 and values outside -17..23.
const ZozDataType& ZozGetDataTypeFromEnum(EZozType type);
// The type name the file writers write for a property's data type: the table name of the same record, else
// that of the first table entry with the same storage type, else "unknown".
const char* ZozGetDataTypeNameForIO(const ZozDataType& type);
void ZozDataTypeUninitialize(ZozManager* manager);

} // namespace zudavi
