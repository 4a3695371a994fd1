/*
 * Holds the property names shared by the material classes, sets up the two properties common to
 * them all, and converts between properties and plain colours or doubles. Most of the names belong
 * to properties that ZozSurfaceLambert and ZozSurfacePhong create; ConstructProperties here
 * creates only the shading model and the multi-layer flag.
 */
#include "zudavi/geometry/zozsurfacematerial.h"

#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSurfaceMaterial)

const char* ZozSurfaceMaterial::sShadingModel = "ShadingModel";
const char* ZozSurfaceMaterial::sMultiLayer = "MultiLayer";
// The property name can differ from the C++ member name: the member Emissive is the property
// "EmissiveColor", and Shininess is "ShininessExponent". These pointers are initialised with
// literals, so they are already valid while static objects of other source files are being
// constructed.
const char* ZozSurfaceMaterial::sEmissive = "EmissiveColor";
const char* ZozSurfaceMaterial::sEmissiveFactor = "EmissiveFactor";
const char* ZozSurfaceMaterial::sAmbient = "AmbientColor";
const char* ZozSurfaceMaterial::sAmbientFactor = "AmbientFactor";
const char* ZozSurfaceMaterial::sDiffuse = "DiffuseColor";
const char* ZozSurfaceMaterial::sDiffuseFactor = "DiffuseFactor";
const char* ZozSurfaceMaterial::sSpecular = "SpecularColor";
const char* ZozSurfaceMaterial::sSpecularFactor = "SpecularFactor";
const char* ZozSurfaceMaterial::sShininess = "ShininessExponent";
const char* ZozSurfaceMaterial::sBump = "Bump";
const char* ZozSurfaceMaterial::sNormalMap = "NormalMap";
const char* ZozSurfaceMaterial::sBumpFactor = "BumpFactor";
const char* ZozSurfaceMaterial::sTransparentColor = "TransparentColor";
const char* ZozSurfaceMaterial::sTransparencyFactor = "TransparencyFactor";
const char* ZozSurfaceMaterial::sReflection = "ReflectionColor";
const char* ZozSurfaceMaterial::sReflectionFactor = "ReflectionFactor";
const char* ZozSurfaceMaterial::sDisplacementColor = "DisplacementColor";
const char* ZozSurfaceMaterial::sDisplacementFactor = "DisplacementFactor";
const char* ZozSurfaceMaterial::sVectorDisplacementColor = "VectorDisplacementColor";
const char* ZozSurfaceMaterial::sVectorDisplacementFactor = "VectorDisplacementFactor";
// Stays in place only for a material whose class writes no shading model of its own; Lambert and
// Phong both do.
const char* ZozSurfaceMaterial::sShadingModelDefault = "Unknown";
const bool ZozSurfaceMaterial::sMultiLayerDefault = false;

ZozSurfaceMaterial::ZozSurfaceMaterial(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozSurfaceMaterial::~ZozSurfaceMaterial() = default;

void ZozSurfaceMaterial::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    ShadingModel.StaticInit(this, sShadingModel, ZozStringDT, ZozString(sShadingModelDefault), forceSet);
    MultiLayer.StaticInit(this, sMultiLayer, ZozBoolDT, sMultiLayerDefault, forceSet);
}

// The channels go through a local triple because the property is written from an address plus a
// type tag. The tag must match what the address points to, so change the two together.
void ZozSurfaceMaterial::SetColorParameter(ZozProperty& property, const ZozColor& color)
{
    ZozDouble3 rgb(color.mRed, color.mGreen, color.mBlue);
    property.Set(&rgb, eZozDouble3);
}

// Returns true on every path. Only the three colour channels of the output are assigned.
bool ZozSurfaceMaterial::GetColorParameter(const ZozProperty& property, ZozColor& color) const
{
    ZozDouble3 rgb;
    property.Get(&rgb, eZozDouble3);
    color.mRed = rgb[0];
    color.mGreen = rgb[1];
    color.mBlue = rgb[2];
    return true;
}

void ZozSurfaceMaterial::SetDoubleParameter(ZozProperty& property, double value)
{
    property.Set(&value, eZozDouble);
}

// Reads straight into the caller's variable, without the temporary that GetColorParameter needs to
// split a triple into channels.
bool ZozSurfaceMaterial::GetDoubleParameter(const ZozProperty& property, double& value) const
{
    property.Get(&value, eZozDouble);
    return true;
}

} // namespace zudavi
