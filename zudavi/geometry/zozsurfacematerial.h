#pragma once
// A surface material: a named set of typed shading properties. Materials are sources of nodes; layer elements
// of kind material index them, textures connect to their colour properties.

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozColor;

class ZozSurfaceMaterial : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSurfaceMaterial, ZozObject)

public:
    // The property names; the material classes and the texture-channel table name their properties through them.
    static const char* sShadingModel;
    static const char* sMultiLayer;
    static const char* sEmissive;
    static const char* sEmissiveFactor;
    static const char* sAmbient;
    static const char* sAmbientFactor;
    static const char* sDiffuse;
    static const char* sDiffuseFactor;
    static const char* sSpecular;
    static const char* sSpecularFactor;
    static const char* sShininess;
    static const char* sBump;
    static const char* sNormalMap;
    static const char* sBumpFactor;
    static const char* sTransparentColor;
    static const char* sTransparencyFactor;
    static const char* sReflection;
    static const char* sReflectionFactor;
    static const char* sDisplacementColor;
    static const char* sDisplacementFactor;
    static const char* sVectorDisplacementColor;
    static const char* sVectorDisplacementFactor;
    static const char* sShadingModelDefault;
    static const bool sMultiLayerDefault;

    ZozPropertyT<ZozString> ShadingModel;
    ZozPropertyT<bool> MultiLayer;

    void ConstructProperties(bool forceSet) override;

    // Red, green and blue as a double triple; the alpha is dropped.
    void SetColorParameter(ZozProperty& property, const ZozColor& color);
    // Red, green and blue from the triple (black when it cannot be read); the colour's alpha stays.
    bool GetColorParameter(const ZozProperty& property, ZozColor& color) const;
    void SetDoubleParameter(ZozProperty& property, double value);
    bool GetDoubleParameter(const ZozProperty& property, double& value) const;

protected:
    ZozSurfaceMaterial(ZozManager& manager, const char* name);
    ~ZozSurfaceMaterial() override;
};

} // namespace zudavi
