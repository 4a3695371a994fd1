#include "host_api/exposezozfiletexture.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozfiletexture.h"

using namespace zudavi;

namespace {

// Shared by CreateFileTexture and ExposeZozFileTexture_New, so that both ways of lacking a scene
// print the same line.
const char* const kTextureScenePtrLine = "ERROR: ExposeZozFileTexture::ExposeZozFileTexture scenePtr is null\n";

// Runs while the public constructor's arguments are evaluated, before ExposeBase exists, so it can
// use only its parameters. A null scene and a scene without manager take the same path: one line,
// then null.
ZozFileTexture* CreateFileTexture(ExposeContext* scene, const char* name)
{
    ZozManager* manager = scene ? scene->GetSDKManager() : nullptr;
    if (!manager) {
        std::printf("%s", kTextureScenePtrLine);
        return nullptr;
    }
    // A null name becomes an empty one, so the engine is not handed a null string.
    return ZozFileTexture::Create(manager, name ? name : "");
}

// Gate for the methods below: on false the line is already printed and the caller must not
// dereference the texture.
bool TexturePresent(const char* method, const ZozFileTexture* texture)
{
    if (texture)
        return true;
    std::printf("ERROR: ExposeZozFileTexture::%s _fileTexture is null\n", method);
    return false;
}

// Callers test this after TexturePresent with &&, so a handle without texture that is also given a
// null buffer prints only the texture line.
bool TextureInput(const char* method, const void* input)
{
    if (input)
        return true;
    std::printf("ERROR: ExposeZozFileTexture::%s buffer is null\n", method);
    return false;
}

} // namespace

// The texture is made before the handle registers: a throw then leaves nothing registered.
ExposeZozFileTexture::ExposeZozFileTexture(ExposeContext* scene, const char* name)
    : ExposeZozFileTexture(scene, CreateFileTexture(scene, name))
{
}

// Prints nothing for a null texture, because CreateFileTexture has already reported it.
ExposeZozFileTexture::ExposeZozFileTexture(ExposeContext* scene, ZozFileTexture* texture)
    : ExposeBase(scene, eExposeFileTexture), _fileTexture(texture)
{
}

ExposeZozFileTexture::ExposeZozFileTexture() : ExposeBase(nullptr, eExposeFileTexture), _fileTexture(nullptr) {}

ZozFileTexture* ExposeZozFileTexture::GetFileTexture() const
{
    return TexturePresent("GetFileTexture", _fileTexture) ? _fileTexture : nullptr;
}

void ExposeZozFileTexture::SetFileName(const char* fileName)
{
    if (TexturePresent("SetFileName", _fileTexture) && TextureInput("SetFileName", fileName))
        _fileTexture->SetFileName(fileName);
}

// The number is cast without a range check; a value outside the enumeration reaches the engine as
// it is.
void ExposeZozFileTexture::SetTextureUse(int use)
{
    if (TexturePresent("SetTextureUse", _fileTexture))
        _fileTexture->SetTextureUse(ZozTexture::ETextureUse(use));
}

void ExposeZozFileTexture::SetMappingType(int type)
{
    if (TexturePresent("SetMappingType", _fileTexture))
        _fileTexture->SetMappingType(ZozTexture::EMappingType(type));
}

void ExposeZozFileTexture::SetMaterialUse(int use)
{
    if (TexturePresent("SetMaterialUse", _fileTexture))
        _fileTexture->SetMaterialUse(ZozFileTexture::EMaterialUse(use));
}

void ExposeZozFileTexture::SetSwapUV(bool swap)
{
    if (TexturePresent("SetSwapUV", _fileTexture))
        _fileTexture->SetSwapUV(swap);
}

// Reads uv[0] and uv[1], so the host's buffer must hold at least two floats; only null is caught.
void ExposeZozFileTexture::SetTranslation(const float* uv)
{
    if (TexturePresent("SetTranslation", _fileTexture) && TextureInput("SetTranslation", uv))
        _fileTexture->SetTranslation(uv[0], uv[1]);
}

void ExposeZozFileTexture::SetScale(const float* uv)
{
    if (TexturePresent("SetScale", _fileTexture) && TextureInput("SetScale", uv))
        _fileTexture->SetScale(uv[0], uv[1]);
}

// The engine call takes three values and the host supplies two: {0.5, 0.25} is passed on as 0.5,
// 0.25, 0.0.
void ExposeZozFileTexture::SetRotation(const float* uv)
{
    if (TexturePresent("SetRotation", _fileTexture) && TextureInput("SetRotation", uv))
        _fileTexture->SetRotation(uv[0], uv[1], 0.0);
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without texture.

namespace {

ExposeZozFileTexture& TextureHandle(ExposeZozFileTexture* texture)
{
    return ExposeLive(texture) ? *texture : ExposeStandIn<ExposeZozFileTexture>();
}

} // namespace

ExposeZozFileTexture* ExposeZozFileTexture_New(ExposeScene* host, char* name)
{
    ExposeContext* scene = ExposeLiveContext(host);
    return TolvaneGuarded("ExposeZozFileTexture_New", &ExposeStandIn<ExposeZozFileTexture>(), [&] {
        // Without scene handle the new handle could never be freed: the handle without texture stands in.
        if (!scene) {
            std::printf("%s", kTextureScenePtrLine);
            return &ExposeStandIn<ExposeZozFileTexture>();
        }
        // A live scene handle without manager still gets a handle of its own here;
        // CreateFileTexture prints the line and the handle holds no texture.
        return new ExposeZozFileTexture(scene, name);
    });
}

void ExposeZozFileTexture_SetFileName(ExposeZozFileTexture* texture, char* fileName)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetFileName", [&] { TextureHandle(texture).SetFileName(fileName); });
}

void ExposeZozFileTexture_SetTextureUse(ExposeZozFileTexture* texture, int use)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetTextureUse", [&] { TextureHandle(texture).SetTextureUse(use); });
}

void ExposeZozFileTexture_SetMappingType(ExposeZozFileTexture* texture, int type)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetMappingType", [&] { TextureHandle(texture).SetMappingType(type); });
}

void ExposeZozFileTexture_SetMaterialUse(ExposeZozFileTexture* texture, int use)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetMaterialUse", [&] { TextureHandle(texture).SetMaterialUse(use); });
}

void ExposeZozFileTexture_SetSwapUV(ExposeZozFileTexture* texture, bool swap)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetSwapUV",
                       [&] { TextureHandle(texture).SetSwapUV(TolvaneBoolArg(swap)); });
}

void ExposeZozFileTexture_SetTranslation(ExposeZozFileTexture* texture, float* uv)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetTranslation", [&] { TextureHandle(texture).SetTranslation(uv); });
}

void ExposeZozFileTexture_SetScale(ExposeZozFileTexture* texture, float* uv)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetScale", [&] { TextureHandle(texture).SetScale(uv); });
}

void ExposeZozFileTexture_SetRotation(ExposeZozFileTexture* texture, float* uv)
{
    TolvaneGuardedVoid("ExposeZozFileTexture_SetRotation", [&] { TextureHandle(texture).SetRotation(uv); });
}
