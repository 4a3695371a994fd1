#pragma once
// The host's handle on a file texture it makes on the scene handle's manager, to connect to a material channel
// (ExposeSurfaceMaterial's texture setters). Use, mapping and material use are the engine's enumerations,
// passed through; a UV transform is 2 floats (U, V).

#include "host_api/exposebase.h"

namespace zudavi {
class ZozFileTexture;
}

class ExposeZozFileTexture : public ExposeBase
{
public:
    // A null scene handle (or one without scene) prints the constructor's line and leaves no texture.
    ExposeZozFileTexture(ExposeContext* scene, const char* name);

    // Null, after its line, when the handle holds no texture.
    zudavi::ZozFileTexture* GetFileTexture() const;

    void SetFileName(const char* fileName);
    void SetTextureUse(int use);
    void SetMappingType(int type);
    void SetMaterialUse(int use);
    void SetSwapUV(bool swap);
    void SetTranslation(const float* uv);
    void SetScale(const float* uv);
    void SetRotation(const float* uv);

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeZozFileTexture();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);
    ExposeZozFileTexture(ExposeContext* scene, zudavi::ZozFileTexture* texture);

    zudavi::ZozFileTexture* _fileTexture;
};
