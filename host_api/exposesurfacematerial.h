#pragma once
// The host's handles on surface materials: ExposeSurfaceMaterial reads a node's material (a Lambert or a Phong
// material, as a rule) and connects textures to its channels; ExposeSurfaceMaterialLambert and
// ExposeSurfaceMaterialPhong make new materials on the scene handle's manager and set their values. The two are
// real subclasses, so either may be passed wherever a material handle is taken.
//
// Host buffers: a colour is 3 floats (red, green, blue), narrowed from the material's doubles or widened to
// them; nothing is clamped. The texture channels are indexed 0 to 16 ("DiffuseColor" to
// "VectorDisplacementColor").

#include "host_api/exposebase.h"

namespace zudavi {
class ZozSurfaceMaterial;
}

class ExposeZozFileTexture;
class ExposeZozProperty;

class ExposeSurfaceMaterial : public ExposeBase
{
public:
    ExposeSurfaceMaterial(ExposeContext* scene, zudavi::ZozSurfaceMaterial* material);

    zudavi::ZozSurfaceMaterial* GetZozSurfaceMaterial() const { return _material; }

    int GetMaterialNameLength() const;
    bool GetMaterialName(char* buffer, int size) const;
    bool MaterialClassIdIsZozSurfacePhong() const;
    bool MaterialClassIdIsZozSurfaceLambert() const;
    void GetAmbientColor(float* out) const;
    void GetDiffuseColor(float* out) const;
    void GetEmissive(float* out) const;
    void GetSpecular(float* out) const;
    void GetReflection(float* out) const;
    float GetTransparencyFactor() const;
    float GetShininess() const;
    float GetSpecularFactor() const;
    float GetReflectionFactor() const;
    int GetTextureCount() const;
    ExposeZozProperty* GetPropertyAt(int channel);
    // The flags say what the host knows the material to be; the material's class is not tested.
    void SetBaseTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert);
    void SetNormalTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert);
    void SetEmissiveTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert);
    void SetSpecularTexture(ExposeZozFileTexture* texture, bool isPhong, bool isLambert);

protected:
    // kinds: the derived class's bits of EExposeKind.
    ExposeSurfaceMaterial(ExposeContext* scene, zudavi::ZozSurfaceMaterial* material, unsigned kinds);
    // Connects the handle's texture to the material's property of that name; nothing without texture.
    void ConnectTexture(const char* channel, ExposeZozFileTexture* texture);

    zudavi::ZozSurfaceMaterial* _material;
};

class ExposeSurfaceMaterialLambert : public ExposeSurfaceMaterial
{
public:
    // A null scene handle (or one without scene) prints the constructor's line and leaves no material.
    ExposeSurfaceMaterialLambert(ExposeContext* scene, const char* name);

    void SetEmissive(const float* rgb);
    void SetDiffuse(const float* rgb);
    void SetAmbient(const float* rgb);
    void SetTransparencyFactor(float factor);

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeSurfaceMaterialLambert();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);
};

class ExposeSurfaceMaterialPhong : public ExposeSurfaceMaterial
{
public:
    ExposeSurfaceMaterialPhong(ExposeContext* scene, const char* name);

    void SetEmissive(const float* rgb);
    void SetDiffuse(const float* rgb);
    void SetAmbient(const float* rgb);
    void SetTransparencyFactor(float factor);
    void SetSpecular(const float* rgb);
    void SetReflection(const float* rgb);
    void SetShininess(float value);
    void SetSpecularFactor(float factor);
    void SetReflectionFactor(float factor);

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeSurfaceMaterialPhong();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);
};
