#pragma once
// The colour values older readers take from a material ("Emissive", "Diffuse", "Opacity" ...), computed from
// the modern colour and factor properties and put on the material for the length of its record, and the word
// of a texture's alpha source. The ZOZ 6 and ZOZ 7 writers share them, and their readers the way back.

#include <vector>

#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

class ZozObject;
class ZozSurfaceMaterial;

// The legacy values live while this object does. Only the properties made here are destroyed afterwards; a
// property of that name the material had already is kept out of the record meanwhile and comes back, with its
// value and flags, when this object goes.
class ZozLegacyMaterialValues
{
public:
    explicit ZozLegacyMaterialValues(ZozSurfaceMaterial& material) : mMaterial(material) {}
    ZozLegacyMaterialValues(const ZozLegacyMaterialValues&) = delete;
    ZozLegacyMaterialValues& operator=(const ZozLegacyMaterialValues&) = delete;
    ~ZozLegacyMaterialValues();

    void Hide(const char* name);
    void AddDouble3(const char* name, const ZozDouble3& value);
    void AddDouble(const char* name, double value);

private:
    ZozProperty Make(const char* name, const ZozDataType& type);

    ZozSurfaceMaterial& mMaterial;
    std::vector<ZozProperty> mMade;
    std::vector<ZozProperty> mHidden;
};

// The rows a Lambert (and, for a Phong, the Phong rows too) gets; a row whose sources equal those of a
// reference of the same class is left to the reference.
void ZozAddLegacyMaterialValues(ZozSurfaceMaterial& material, const ZozObject* reference,
                                ZozLegacyMaterialValues& values);

// "None", "RGB_Intensity" or "Alpha_Black"; "None" for any other value.
const char* ZozAlphaSourceWord(ZozTexture::EAlphaSource source);

// The reading side, for files whose materials kept the colours under the older names: each legacy colour goes
// into its colour with factor 1, "Opacity" o into "TransparencyFactor" 1 - o, and for a Phong "Shininess" and
// "Reflectivity" into "ShininessExponent" and "ReflectionFactor". The legacy rows stay on the material.
void ZozTakeLegacyMaterialValues(ZozSurfaceMaterial& material);

// The alpha source a word names, compared with case ("alpha_black" is none); eNone for any other word.
ZozTexture::EAlphaSource ZozAlphaSourceOf(const char* word);

} // namespace zudavi
