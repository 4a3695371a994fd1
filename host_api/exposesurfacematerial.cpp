#include "host_api/exposesurfacematerial.h"

#include <cstdio>

#include "host_api/exposehandles.h"
#include "host_api/exposezozfiletexture.h"
#include "host_api/exposezozproperty.h"
#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacephong.h"

using namespace zudavi;

namespace {

// Serves the readers and the texture setters; the colour and factor setters use SetterPresent,
// whose line names the concrete class.
bool MaterialPresent(const char* method, const ZozSurfaceMaterial* material)
{
    if (material)
        return true;
    std::printf("ERROR: ExposeSurfaceMaterial::%s _material pointer is null\n", method);
    return false;
}

bool MaterialBufferPresent(const char* method, const void* buffer)
{
    if (buffer)
        return true;
    std::printf("ERROR: ExposeSurfaceMaterial::%s buffer is null\n", method);
    return false;
}

// Not null for a Phong as well, because a Phong is a Lambert. Code that must tell the two apart
// has to try AsPhong first. A null material gives null, so callers may pass one unchecked.
const ZozSurfaceLambert* AsLambert(const ZozSurfaceMaterial* material)
{
    return material && material->GetClassId().Is(ZozSurfaceLambert::ClassId)
               ? static_cast<const ZozSurfaceLambert*>(material)
               : nullptr;
}

// Null for a plain Lambert, which lacks the Phong properties; the class check is what makes the
// cast valid.
const ZozSurfacePhong* AsPhong(const ZozSurfaceMaterial* material)
{
    return material && material->GetClassId().Is(ZozSurfacePhong::ClassId)
               ? static_cast<const ZozSurfacePhong*>(material)
               : nullptr;
}

// Writes exactly 3 floats, narrowed from double. The caller has checked the buffer.
void ColorToHost(float* out, const ZozDouble3& color)
{
    for (int c = 0; c < 3; ++c)
        out[c] = float(color[c]);
}

// Reads 3 floats without a null check, so SetterInput has to come first.
ZozDouble3 ColorFromHost(const float* rgb)
{
    return ZozDouble3(double(rgb[0]), double(rgb[1]), double(rgb[2]));
}

// The Lambert colours: read from a Phong as from a Lambert, which it is.
void LambertColor(const char* method, const ZozSurfaceMaterial* material, float* out,
                  ZozPropertyT<ZozDouble3> ZozSurfaceLambert::*color)
{
    // Checked in the order material, class, buffer. The first failure prints its line and ends the
    // call with out untouched, so the host keeps whatever it had put there.
    if (!MaterialPresent(method, material))
        return;
    const ZozSurfaceLambert* lambert = AsLambert(material);
    if (!lambert) {
        std::printf("Material is not Lambert or Phong\n");
        return;
    }
    // The member pointer picks the property: with &ZozSurfaceLambert::Ambient this reads
    // lambert->Ambient.
    if (MaterialBufferPresent(method, out))
        ColorToHost(out, (lambert->*color).Get());
}

// As LambertColor, but for properties that only a Phong has; lambertLine is what a plain Lambert
// gets to hear.
void PhongColor(const char* method, const ZozSurfaceMaterial* material, float* out,
                ZozPropertyT<ZozDouble3> ZozSurfacePhong::*color, const char* lambertLine)
{
    if (!MaterialPresent(method, material))
        return;
    const ZozSurfacePhong* phong = AsPhong(material);
    if (!phong) {
        // AsPhong has already failed, so AsLambert here means a Lambert that is no Phong. Any
        // other class gets the general line.
        std::printf("%s", AsLambert(material) ? lambertLine : "Material is not Phong\n");
        return;
    }
    if (MaterialBufferPresent(method, out))
        ColorToHost(out, (phong->*color).Get());
}

// Another material than a Lambert answers 0 silently.
float PhongFactor(const char* method, const ZozSurfaceMaterial* material, ZozPropertyT<double> ZozSurfacePhong::*factor,
                  const char* lambertLine)
{
    if (!MaterialPresent(method, material))
        return 0.0f;
    // Phong is tried first because AsLambert would accept it too, and would then print the Lambert
    // line for a material that has the factor.
    if (const ZozSurfacePhong* phong = AsPhong(material))
        return float((phong->*factor).Get());
    if (AsLambert(material))
        std::printf("%s", lambertLine);
    // The same 0 that a real factor may have, so the host cannot tell a missing property from a
    // zero value by the result.
    return 0.0f;
}

// The material as the creating class made it; null, after the constructor's line, without a scene.
template <typename Material> Material* CreateMaterial(const char* line, ExposeContext* scene, const char* name)
{
    // A scene whose manager is null ends in the same line as a null scene, although the text
    // speaks of scenePtr.
    ZozManager* manager = scene ? scene->GetSDKManager() : nullptr;
    if (!manager) {
        std::printf("%s", line);
        return nullptr;
    }
    // A null name becomes an empty one, so creation does not depend on the host giving a name.
    return Material::Create(manager, name ? name : "");
}

// The owner is passed in because the Lambert and Phong setters share the helpers, and the line has
// to name the class the host called.
bool SetterPresent(const char* owner, const char* method, const ZozSurfaceMaterial* material)
{
    if (material)
        return true;
    std::printf("ERROR: %s::%s _material is null\n", owner, method);
    return false;
}

// Asked after SetterPresent, so a call that lacks both material and buffer reports the material.
bool SetterInput(const char* owner, const char* method, const float* rgb)
{
    if (rgb)
        return true;
    std::printf("ERROR: %s::%s buffer is null\n", owner, method);
    return false;
}

// Used only as the owner part of the setters' lines.
const char* const kLambertClass = "ExposeSurfaceMaterialLambert";
const char* const kPhongClass = "ExposeSurfaceMaterialPhong";

// Material is deduced from the member pointer, not from the handle. A Phong handle that sets
// &ZozSurfaceLambert::Emissive is cast to its base ZozSurfaceLambert, where the property is
// declared.
template <typename Material>
void SetColor(const char* owner, const char* method, ZozSurfaceMaterial* material, const float* rgb,
              ZozPropertyT<ZozDouble3> Material::*color)
{
    // These checks cover null only. The cast below is not checked, so the helper must be called
    // just from handles whose constructor created a material of a fitting class.
    if (!SetterPresent(owner, method, material) || !SetterInput(owner, method, rgb))
        return;
    (static_cast<Material*>(material)->*color).Set(ColorFromHost(rgb));
}

// The value is widened to double and is not clamped or checked for range. A float 0.1 is stored as
// about 0.1000000015, the nearest float, and not as the double 0.1.
template <typename Material>
void SetFactor(const char* owner, const char* method, ZozSurfaceMaterial* material, float value,
               ZozPropertyT<double> Material::*factor)
{
    if (!SetterPresent(owner, method, material))
        return;
    (static_cast<Material*>(material)->*factor).Set(double(value));
}

} // namespace

// For a material that exists already, of whatever class; it is marked with the general kind.
ExposeSurfaceMaterial::ExposeSurfaceMaterial(ExposeContext* scene, ZozSurfaceMaterial* material)
    : ExposeSurfaceMaterial(scene, material, eExposeMaterial)
{
}

// The Lambert and Phong handles come through here with their own kind. A null material is taken
// without a line, and the methods deal with it later.
ExposeSurfaceMaterial::ExposeSurfaceMaterial(ExposeContext* scene, ZozSurfaceMaterial* material, unsigned kinds)
    : ExposeBase(scene, kinds), _material(material)
{
}

// A null material goes on to NUtils without a line from here; the C function prints one for a
// handle that is not live.
int ExposeSurfaceMaterial::GetMaterialNameLength() const
{
    return NUtils::GetLengthOfNameOnly(_material);
}

bool ExposeSurfaceMaterial::GetMaterialName(char* buffer, int size) const
{
    return NUtils::CopyNameOnlyToBuffer(buffer, size, _material);
}

// A missing material answers false like a material of another class, but prints its line.
bool ExposeSurfaceMaterial::MaterialClassIdIsZozSurfacePhong() const
{
    return MaterialPresent("MaterialClassIdIsZozSurfacePhong", _material) && AsPhong(_material);
}

// True for a Phong too. A host that sorts materials by class asks for Phong first and takes this
// answer as plain Lambert only after a no.
bool ExposeSurfaceMaterial::MaterialClassIdIsZozSurfaceLambert() const
{
    return MaterialPresent("MaterialClassIdIsZozSurfaceLambert", _material) && AsLambert(_material);
}

// Nothing tells the host of a failure except the printed line, since out is left as it was.
void ExposeSurfaceMaterial::GetAmbientColor(float* out) const
{
    LambertColor("GetAmbientColor", _material, out, &ZozSurfaceLambert::Ambient);
}

void ExposeSurfaceMaterial::GetDiffuseColor(float* out) const
{
    LambertColor("GetDiffuseColor", _material, out, &ZozSurfaceLambert::Diffuse);
}

void ExposeSurfaceMaterial::GetEmissive(float* out) const
{
    LambertColor("GetEmissive", _material, out, &ZozSurfaceLambert::Emissive);
}

// Phong only: a plain Lambert prints its own line and leaves out unchanged.
void ExposeSurfaceMaterial::GetSpecular(float* out) const
{
    PhongColor("GetSpecular", _material, out, &ZozSurfacePhong::Specular, "Lambert does not have specular\n");
}

void ExposeSurfaceMaterial::GetReflection(float* out) const
{
    PhongColor("GetReflection", _material, out, &ZozSurfacePhong::Reflection, "Lambert does not have reflection\n");
}

// A material that is no Lambert gives 0 without a line, unlike the colour readers, which print
// one.
float ExposeSurfaceMaterial::GetTransparencyFactor() const
{
    if (!MaterialPresent("GetTransparencyFactor", _material))
        return 0.0f;
    const ZozSurfaceLambert* lambert = AsLambert(_material);
    return lambert ? float(lambert->TransparencyFactor.Get()) : 0.0f;
}

// Goes through PhongFactor, so a plain Lambert gives 0 and its line.
float ExposeSurfaceMaterial::GetShininess() const
{
    return PhongFactor("GetShininess", _material, &ZozSurfacePhong::Shininess, "Lambert does not have Shininess\n");
}

float ExposeSurfaceMaterial::GetSpecularFactor() const
{
    return PhongFactor("GetSpecularFactor", _material, &ZozSurfacePhong::SpecularFactor,
                       "Lambert does not have Specular factor\n");
}

float ExposeSurfaceMaterial::GetReflectionFactor() const
{
    return PhongFactor("GetReflectionFactor", _material, &ZozSurfacePhong::ReflectionFactor,
                       "Lambert does not have Reflection factor\n");
}

// The number of texture channels the engine knows, the same for every material. It does not count
// connected textures; it is the upper bound for the channel given to GetPropertyAt.
int ExposeSurfaceMaterial::GetTextureCount() const
{
    if (!MaterialPresent("GetTextureCount", _material))
        return 0;
    return ZozLayerElement::sTypeTextureCount;
}

ExposeZozProperty* ExposeSurfaceMaterial::GetPropertyAt(int channel)
{
    if (!_material) {
        std::printf("ERROR: ExposeSurfaceMaterial::GetPropertyAt _material pointer is null\n");
        return nullptr;
    }
    // The channel indexes a static table below, so the range must be settled first: valid values
    // run from 0 to sTypeTextureCount - 1.
    if (channel < 0 || channel >= ZozLayerElement::sTypeTextureCount) {
        std::printf("ERROR: ExposeSurfaceMaterial::GetPropertyAt index is out of range\n");
        return nullptr;
    }
    // A handle that belongs to no scene handle could never be freed.
    if (!GetScene())
        return nullptr;
    // The table holds pointers to the channel names, hence the extra dereference.
    const char* name = *ZozLayerElement::sTextureChannelNames[channel];
    // The channel is looked up by name below the material's root property. The result is not
    // tested, so a handle that is not null does not prove that this material has the channel.
    ZozProperty property(_material->mRootProperty.GetPropertyHandle().Find(name, true));
    return new ExposeZozProperty(GetScene(), property);
}

// Uses _material unchecked: the public setters call MaterialPresent before they come here.
void ExposeSurfaceMaterial::ConnectTexture(const char* channel, ExposeZozFileTexture* texture)
{
    ZozFileTexture* file = (texture ? *texture : ExposeStandIn<ExposeZozFileTexture>()).GetFileTexture();
    if (!file)
        return;
    ZozProperty property(_material->mRootProperty.GetPropertyHandle().Find(channel, true));
    // A material without this channel, or a refused connection, ends the call silently and before
    // the texture's document is touched.
    if (!property.IsValid() || !property.ConnectSrcObject(file))
        return;
    // A document spreads to what hangs below an object only when the object joins it: a texture set on a material
    // already in a scene would stay outside that scene, and outside every export of it, unless it joins here.
    ZozDocument* document = _material->GetDocument();
    // A texture that already has a document keeps it, and a material without a document has
    // nothing to pass on.
    if (document && !file->GetDocument())
        file->SetDocument(document);
}

// The flags are the host's word on the material's class and are not compared with the class id.
// With both false nothing is connected and nothing is printed.
void ExposeSurfaceMaterial::SetBaseTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert)
{
    if (!MaterialPresent("SetBaseTexture", _material))
        return;
    if (isPhong || isLambert)
        ConnectTexture(ZozSurfaceMaterial::sDiffuse, texture);
}

// The texture goes to the bump channel, so the host has to look for it there when it reads the
// channels back.
void ExposeSurfaceMaterial::SetNormalTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert)
{
    if (!MaterialPresent("SetNormalTexture", _material))
        return;
    if (isPhong || isLambert)
        ConnectTexture(ZozSurfaceMaterial::sBump, texture);
}

void ExposeSurfaceMaterial::SetEmissiveTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert)
{
    if (!MaterialPresent("SetEmissiveTexture", _material))
        return;
    if (isPhong || isLambert)
        ConnectTexture(ZozSurfaceMaterial::sEmissive, texture);
}

// isPhong wins when both flags are set. The texture is not looked at for a Lambert, which gets the
// line instead, and with both flags false the call is silent.
void ExposeSurfaceMaterial::SetSpecularTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert)
{
    if (!MaterialPresent("SetSpecularTexture", _material))
        return;
    if (isPhong) {
        ConnectTexture(ZozSurfaceMaterial::sSpecular, texture);
    } else if (isLambert) {
        std::printf("ERROR: ExposeSurfaceMaterial::SetSpecularTexture Lambert material does not have a specular "
                    "texture\n");
    }
}

// The material is created while the arguments for the base are evaluated, so the base receives it
// ready made. If creation fails the handle still comes to life, without material, and its methods
// refuse their work.
ExposeSurfaceMaterialLambert::ExposeSurfaceMaterialLambert(ExposeContext* scene, const char* name)
    : ExposeSurfaceMaterial(
          scene,
          CreateMaterial<ZozSurfaceLambert>(
              "ERROR: ExposeSurfaceMaterialLambert::ExposeSurfaceMaterialLambert scenePtr is null\n", scene, name),
          eExposeLambert)
{
}

ExposeSurfaceMaterialLambert::ExposeSurfaceMaterialLambert() : ExposeSurfaceMaterial(nullptr, nullptr, eExposeLambert)
{
}

// Does nothing but print when the material or rgb is null; the other colour setters share this
// through SetColor.
void ExposeSurfaceMaterialLambert::SetEmissive(const float* rgb)
{
    SetColor(kLambertClass, "SetEmissive", _material, rgb, &ZozSurfaceLambert::Emissive);
}

void ExposeSurfaceMaterialLambert::SetDiffuse(const float* rgb)
{
    SetColor(kLambertClass, "SetDiffuse", _material, rgb, &ZozSurfaceLambert::Diffuse);
}

void ExposeSurfaceMaterialLambert::SetAmbient(const float* rgb)
{
    SetColor(kLambertClass, "SetAmbient", _material, rgb, &ZozSurfaceLambert::Ambient);
}

// Any float is passed on as it is, since SetFactor checks only the material.
void ExposeSurfaceMaterialLambert::SetTransparencyFactor(float factor)
{
    SetFactor(kLambertClass, "SetTransparencyFactor", _material, factor, &ZozSurfaceLambert::TransparencyFactor);
}

// Works as the Lambert constructor does, but creates a ZozSurfacePhong, which is what makes the
// casts in the setters below valid.
ExposeSurfaceMaterialPhong::ExposeSurfaceMaterialPhong(ExposeContext* scene, const char* name)
    : ExposeSurfaceMaterial(
          scene,
          CreateMaterial<ZozSurfacePhong>(
              "ERROR: ExposeSurfaceMaterialPhong::ExposeSurfaceMaterialPhong scenePtr is null\n", scene, name),
          eExposePhong)
{
}

// Leaves the material null without a line, as the Lambert one does.
ExposeSurfaceMaterialPhong::ExposeSurfaceMaterialPhong() : ExposeSurfaceMaterial(nullptr, nullptr, eExposePhong) {}

// The property is a Lambert one that Phong inherits; only the class name in the printed line
// differs from the Lambert setter.
void ExposeSurfaceMaterialPhong::SetEmissive(const float* rgb)
{
    SetColor(kPhongClass, "SetEmissive", _material, rgb, &ZozSurfaceLambert::Emissive);
}

void ExposeSurfaceMaterialPhong::SetDiffuse(const float* rgb)
{
    SetColor(kPhongClass, "SetDiffuse", _material, rgb, &ZozSurfaceLambert::Diffuse);
}

void ExposeSurfaceMaterialPhong::SetAmbient(const float* rgb)
{
    SetColor(kPhongClass, "SetAmbient", _material, rgb, &ZozSurfaceLambert::Ambient);
}

void ExposeSurfaceMaterialPhong::SetTransparencyFactor(float factor)
{
    SetFactor(kPhongClass, "SetTransparencyFactor", _material, factor, &ZozSurfaceLambert::TransparencyFactor);
}

// Declared on ZozSurfacePhong, so SetColor casts to that class here and not to its base. No
// Lambert handle offers this setter.
void ExposeSurfaceMaterialPhong::SetSpecular(const float* rgb)
{
    SetColor(kPhongClass, "SetSpecular", _material, rgb, &ZozSurfacePhong::Specular);
}

void ExposeSurfaceMaterialPhong::SetReflection(const float* rgb)
{
    SetColor(kPhongClass, "SetReflection", _material, rgb, &ZozSurfacePhong::Reflection);
}

// Stored without a range check, like the factors.
void ExposeSurfaceMaterialPhong::SetShininess(float value)
{
    SetFactor(kPhongClass, "SetShininess", _material, value, &ZozSurfacePhong::Shininess);
}

void ExposeSurfaceMaterialPhong::SetSpecularFactor(float factor)
{
    SetFactor(kPhongClass, "SetSpecularFactor", _material, factor, &ZozSurfacePhong::SpecularFactor);
}

void ExposeSurfaceMaterialPhong::SetReflectionFactor(float factor)
{
    SetFactor(kPhongClass, "SetReflectionFactor", _material, factor, &ZozSurfacePhong::ReflectionFactor);
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without material.

namespace {

// The two nulls are scene and material for the public constructor, as this class is not given a
// default one here. Calls on the result run into MaterialPresent or the null checks.
ExposeSurfaceMaterial& MaterialHandle(ExposeSurfaceMaterial* material)
{
    return ExposeLive(material) ? *material : ExposeStandIn<ExposeSurfaceMaterial>(nullptr, nullptr);
}

ExposeSurfaceMaterialLambert& LambertHandle(ExposeSurfaceMaterialLambert* material)
{
    return ExposeLive(material) ? *material : ExposeStandIn<ExposeSurfaceMaterialLambert>();
}

ExposeSurfaceMaterialPhong& PhongHandle(ExposeSurfaceMaterialPhong* material)
{
    return ExposeLive(material) ? *material : ExposeStandIn<ExposeSurfaceMaterialPhong>();
}

} // namespace

int ExposeSurfMat_GetMaterialNameLength(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_GetMaterialNameLength", 0, [&] {
        return TolvaneLiveOrLine(material,
                                 "ERROR: ExposeSurfaceMaterial::GetMaterialNameLength _material pointer is null\n")
                   ? material->GetMaterialNameLength()
                   : 0;
    });
}

bool ExposeSurfMat_GetMaterialName(ExposeSurfaceMaterial* material, char* buffer, int size)
{
    return TolvaneGuarded("ExposeSurfMat_GetMaterialName", false,
                          [&] { return MaterialHandle(material).GetMaterialName(buffer, size); });
}

bool ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_MaterialClassIdIsZozSurfacePhong", false,
                          [&] { return MaterialHandle(material).MaterialClassIdIsZozSurfacePhong(); });
}

bool ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert", false,
                          [&] { return MaterialHandle(material).MaterialClassIdIsZozSurfaceLambert(); });
}

// For a handle that is not live, out stays as the host left it; the same holds for the other
// colour readers.
void ExposeSurfMat_GetAmbientColor(ExposeSurfaceMaterial* material, float* out)
{
    TolvaneGuardedVoid("ExposeSurfMat_GetAmbientColor", [&] { MaterialHandle(material).GetAmbientColor(out); });
}

void ExposeSurfMat_GetDiffuseColor(ExposeSurfaceMaterial* material, float* out)
{
    TolvaneGuardedVoid("ExposeSurfMat_GetDiffuseColor", [&] { MaterialHandle(material).GetDiffuseColor(out); });
}

void ExposeSurfMat_GetEmissive(ExposeSurfaceMaterial* material, float* out)
{
    TolvaneGuardedVoid("ExposeSurfMat_GetEmissive", [&] { MaterialHandle(material).GetEmissive(out); });
}

void ExposeSurfMat_GetSpecular(ExposeSurfaceMaterial* material, float* out)
{
    TolvaneGuardedVoid("ExposeSurfMat_GetSpecular", [&] { MaterialHandle(material).GetSpecular(out); });
}

void ExposeSurfMat_GetReflection(ExposeSurfaceMaterial* material, float* out)
{
    TolvaneGuardedVoid("ExposeSurfMat_GetReflection", [&] { MaterialHandle(material).GetReflection(out); });
}

float ExposeSurfMat_GetTransparencyFactor(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_GetTransparencyFactor", 0.0f,
                          [&] { return MaterialHandle(material).GetTransparencyFactor(); });
}

float ExposeSurfMat_GetShininess(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_GetShininess", 0.0f, [&] { return MaterialHandle(material).GetShininess(); });
}

float ExposeSurfMat_GetSpecularFactor(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_GetSpecularFactor", 0.0f,
                          [&] { return MaterialHandle(material).GetSpecularFactor(); });
}

float ExposeSurfMat_GetReflectionFactor(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_GetReflectionFactor", 0.0f,
                          [&] { return MaterialHandle(material).GetReflectionFactor(); });
}

int ExposeSurfMat_GetTextureCount(ExposeSurfaceMaterial* material)
{
    return TolvaneGuarded("ExposeSurfMat_GetTextureCount", 0,
                          [&] { return MaterialHandle(material).GetTextureCount(); });
}

// Null comes back for a missing material, a channel out of range or a missing scene handle, and it
// is the guard's fallback as well.
ExposeZozProperty* ExposeSurfMat_GetPropertyAt(ExposeSurfaceMaterial* material, int channel)
{
    return TolvaneGuarded("ExposeSurfMat_GetPropertyAt", static_cast<ExposeZozProperty*>(nullptr),
                          [&] { return MaterialHandle(material).GetPropertyAt(channel); });
}

void ExposeSurfMat_SetBaseTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture, bool isPhong,
                                  bool isLambert)
{
    texture = ExposeLive(texture);
    TolvaneGuardedVoid("ExposeSurfMat_SetBaseTexture", [&] {
        MaterialHandle(material).SetBaseTexture(texture, TolvaneBoolArg(isPhong), TolvaneBoolArg(isLambert));
    });
}

void ExposeSurfMat_SetNormalTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture, bool isPhong,
                                    bool isLambert)
{
    // Without this, a texture handle that is no longer live would be dereferenced in
    // ConnectTexture.
    texture = ExposeLive(texture);
    TolvaneGuardedVoid("ExposeSurfMat_SetNormalTexture", [&] {
        MaterialHandle(material).SetNormalTexture(texture, TolvaneBoolArg(isPhong), TolvaneBoolArg(isLambert));
    });
}

void ExposeSurfMat_SetEmissiveTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture, bool isPhong,
                                      bool isLambert)
{
    texture = ExposeLive(texture);
    TolvaneGuardedVoid("ExposeSurfMat_SetEmissiveTexture", [&] {
        MaterialHandle(material).SetEmissiveTexture(texture, TolvaneBoolArg(isPhong), TolvaneBoolArg(isLambert));
    });
}

void ExposeSurfMat_SetSpecularTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture, bool isPhong,
                                      bool isLambert)
{
    // Screened even though a Lambert call will not use the texture, because the flags are only
    // looked at inside the method.
    texture = ExposeLive(texture);
    TolvaneGuardedVoid("ExposeSurfMat_SetSpecularTexture", [&] {
        MaterialHandle(material).SetSpecularTexture(texture, TolvaneBoolArg(isPhong), TolvaneBoolArg(isLambert));
    });
}

namespace {

// A creating call without scene handle gives the process's handle without material: a new one would belong to
// no scene handle and never be freed.
template <typename Handle> Handle* NewMaterialHandle(ExposeContext* scene, const char* name, const char* line)
{
    // The host gets a pointer that is not null and works like a handle without material: setters
    // called on it print their line and change nothing.
    if (!scene) {
        std::printf("%s", line);
        return &ExposeStandIn<Handle>();
    }
    // The scene handle may still lack a manager; the constructor then prints the line and the new
    // handle has no material.
    return new Handle(scene, name);
}

} // namespace

ExposeSurfaceMaterialLambert* ExposeSurfaceMaterialLambert_New(ExposeScene* host, char* name)
{
    ExposeContext* scene = ExposeLiveContext(host);
    return TolvaneGuarded("ExposeSurfaceMaterialLambert_New", &ExposeStandIn<ExposeSurfaceMaterialLambert>(), [&] {
        return NewMaterialHandle<ExposeSurfaceMaterialLambert>(
            scene, name, "ERROR: ExposeSurfaceMaterialLambert::ExposeSurfaceMaterialLambert scenePtr is null\n");
    });
}

// A null rgb is refused by SetterInput, after the material has been checked.
void ExposeSurfaceMaterialLambert_SetEmissive(ExposeSurfaceMaterialLambert* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialLambert_SetEmissive", [&] { LambertHandle(material).SetEmissive(rgb); });
}

void ExposeSurfaceMaterialLambert_SetDiffuse(ExposeSurfaceMaterialLambert* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialLambert_SetDiffuse", [&] { LambertHandle(material).SetDiffuse(rgb); });
}

void ExposeSurfaceMaterialLambert_SetAmbient(ExposeSurfaceMaterialLambert* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialLambert_SetAmbient", [&] { LambertHandle(material).SetAmbient(rgb); });
}

// Takes the factor by value, so a missing material is the one thing that the method refuses.
void ExposeSurfaceMaterialLambert_SetTransparencyFactor(ExposeSurfaceMaterialLambert* material, float factor)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialLambert_SetTransparencyFactor",
                       [&] { LambertHandle(material).SetTransparencyFactor(factor); });
}

ExposeSurfaceMaterialPhong* ExposeSurfaceMaterialPhong_New(ExposeScene* host, char* name)
{
    ExposeContext* scene = ExposeLiveContext(host);
    return TolvaneGuarded("ExposeSurfaceMaterialPhong_New", &ExposeStandIn<ExposeSurfaceMaterialPhong>(), [&] {
        return NewMaterialHandle<ExposeSurfaceMaterialPhong>(
            scene, name, "ERROR: ExposeSurfaceMaterialPhong::ExposeSurfaceMaterialPhong scenePtr is null\n");
    });
}

// Ends in the same Lambert property as the Lambert function, but reports under the Phong class
// name.
void ExposeSurfaceMaterialPhong_SetEmissive(ExposeSurfaceMaterialPhong* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetEmissive", [&] { PhongHandle(material).SetEmissive(rgb); });
}

void ExposeSurfaceMaterialPhong_SetDiffuse(ExposeSurfaceMaterialPhong* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetDiffuse", [&] { PhongHandle(material).SetDiffuse(rgb); });
}

void ExposeSurfaceMaterialPhong_SetAmbient(ExposeSurfaceMaterialPhong* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetAmbient", [&] { PhongHandle(material).SetAmbient(rgb); });
}

void ExposeSurfaceMaterialPhong_SetTransparencyFactor(ExposeSurfaceMaterialPhong* material, float factor)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetTransparencyFactor",
                       [&] { PhongHandle(material).SetTransparencyFactor(factor); });
}

// Only a Phong handle is accepted by type, which is why no class check follows further down.
void ExposeSurfaceMaterialPhong_SetSpecular(ExposeSurfaceMaterialPhong* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetSpecular", [&] { PhongHandle(material).SetSpecular(rgb); });
}

void ExposeSurfaceMaterialPhong_SetReflection(ExposeSurfaceMaterialPhong* material, float* rgb)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetReflection", [&] { PhongHandle(material).SetReflection(rgb); });
}

// Not limited to any range on the way to the property.
void ExposeSurfaceMaterialPhong_SetShininess(ExposeSurfaceMaterialPhong* material, float value)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetShininess", [&] { PhongHandle(material).SetShininess(value); });
}

void ExposeSurfaceMaterialPhong_SetSpecularFactor(ExposeSurfaceMaterialPhong* material, float factor)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetSpecularFactor",
                       [&] { PhongHandle(material).SetSpecularFactor(factor); });
}

// The counterpart reader narrows the stored double back to float, so a value set here and read
// through GetReflectionFactor comes back unchanged if the property keeps it as given.
void ExposeSurfaceMaterialPhong_SetReflectionFactor(ExposeSurfaceMaterialPhong* material, float factor)
{
    TolvaneGuardedVoid("ExposeSurfaceMaterialPhong_SetReflectionFactor",
                       [&] { PhongHandle(material).SetReflectionFactor(factor); });
}
