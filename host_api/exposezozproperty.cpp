/*
 * Lets the host go from a material property to the textures connected to it, and ask whether a
 * texture is a file texture and what its relative file name is. Pointers leave through HandOut,
 * which records them in the scene's pointer registry, and come back through KnownTexture, which
 * takes only those the registry knows as textures. The host therefore has to fetch a texture
 * before it asks about one. The C functions at the end resolve the handle, run the method inside
 * TolvaneGuarded and give a neutral result when it throws.
 */
#include "host_api/exposezozproperty.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposepointerregistry.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"

using namespace zudavi;

namespace {

// The method name goes into the printed line, so the output tells which call met the invalid
// property. On false the callers return their own neutral result.
bool PropertyPresent(const char* method, const ZozProperty& property)
{
    if (property.IsValid())
        return true;
    std::printf("ERROR: ExposeZozProperty::%s _property is null\n", method);
    return false;
}

// Decides by the object's class id. The texture must not be null, so callers test the pointer
// first.
bool IsFile(const ZozTexture* texture)
{
    return texture->GetClassId().Is(ZozFileTexture::ClassId);
}

} // namespace

ExposeZozProperty::ExposeZozProperty(ExposeContext* scene, const ZozProperty& property)
    : ExposeBase(scene, eExposeProperty), _property(property)
{
}

// With a null scene, KnownTexture and HandOut both answer null, so no texture passes in or out
// through this handle.
ExposeZozProperty::ExposeZozProperty() : ExposeBase(nullptr, eExposeProperty) {}

// The host's address is not dereferenced here: it becomes a texture only once the registry knows
// it under eTexture. Without a scene there is no registry to ask, so the answer is null as well.
ZozTexture* ExposeZozProperty::KnownTexture(const char* method, const void* texture) const
{
    ExposeContext* scene = GetScene();
    if (!scene || !scene->GetPointerRegistry().Knows(texture, ExposePointerRegistry::eTexture)) {
        std::printf("ERROR: ExposeZozProperty::%s texture is null\n", method);
        return nullptr;
    }
    // HandOut records a ZozTexture*, so this cast gets back the very address that was recorded.
    return static_cast<ZozTexture*>(const_cast<void*>(texture));
}

// Accepts null as "no such texture" and passes it on, so the getters can feed the engine's answer
// straight in.
void* ExposeZozProperty::HandOut(ZozTexture* texture)
{
    ExposeContext* scene = GetScene();
    // Without a scene handle to remember it, no pointer leaves: it could never be passed back.
    if (!texture || !scene)
        return nullptr;
    // The kind must stay the one KnownTexture asks for, or textures given out here would be
    // refused when they come back.
    scene->GetPointerRegistry().Hand(texture, ExposePointerRegistry::eTexture, texture);
    return texture;
}

bool ExposeZozProperty::IsValid() const
{
    return PropertyPresent("IsValid", _property);
}

// The text is the property's own name, not the class of a connected texture. An invalid property
// gives an empty string, not null.
const char* ExposeZozProperty::GetTextureType() const
{
    if (!PropertyPresent("GetTextureType", _property))
        return "";
    return _property.GetNameAsCStr();
}

int ExposeZozProperty::GetTextureSrcObjectCount() const
{
    if (!PropertyPresent("GetTextureSrcObjectCount", _property))
        return 0;
    // The type argument is the one GetTextureGetSrcObject uses, so this count goes with that
    // method's indexes and not with those of the layered getter.
    return _property.GetSrcObjectCount<ZozTexture>();
}

void* ExposeZozProperty::GetTextureGetSrcObject(int index)
{
    if (!PropertyPresent("GetTextureGetSrcObject", _property))
        return nullptr;
    return HandOut(_property.GetSrcObject<ZozTexture>(index));
}

void* ExposeZozProperty::GetLayeredTextureGetSrcObject(int index)
{
    if (!PropertyPresent("GetLayeredTextureGetSrcObject", _property))
        return nullptr;
    // The argument converts to ZozTexture* before it is recorded, which is what lets KnownTexture
    // cast it back whatever the texture's kind.
    return HandOut(_property.GetSrcObject<ZozLayeredTexture>(index));
}

bool ExposeZozProperty::IsFileTexture(void* texture) const
{
    const char* method = "IsFileTexture";
    if (!PropertyPresent(method, _property))
        return false;
    const ZozTexture* known = KnownTexture(method, texture);
    return known && IsFile(known);
}

void* ExposeZozProperty::GetTextureAsTextureFile(void* texture) const
{
    const char* method = "GetTextureAsTextureFile";
    if (!PropertyPresent(method, _property))
        return nullptr;
    ZozTexture* known = KnownTexture(method, texture);
    // The result is the address the host passed in, already registered, so it can go on to
    // GetFileTextureFileName without being handed out again.
    return known && IsFile(known) ? known : nullptr;
}

const char* ExposeZozProperty::GetFileTextureFileName(void* fileTexture) const
{
    const char* method = "GetFileTextureFileName";
    if (!PropertyPresent(method, _property))
        return nullptr;
    ZozTexture* known = KnownTexture(method, fileTexture);
    if (!known)
        return nullptr;
    // A texture of another kind has no file name: read as one it would be read past its end.
    if (!IsFile(known)) {
        std::printf("ERROR: ExposeZozProperty::%s texture is null\n", method);
        return nullptr;
    }
    // The downcast relies on the class id test above. The text is not copied here.
    return static_cast<ZozFileTexture*>(known)->GetRelativeFileName();
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// on an invalid property.

namespace {

ExposeZozProperty& PropertyHandle(ExposeZozProperty* property)
{
    return ExposeLive(property) ? *property : ExposeStandIn<ExposeZozProperty>();
}

} // namespace

bool ExposeZozProperty_IsValid(ExposeZozProperty* property)
{
    // The handle is resolved inside the lambda, so a throw from that step is caught too.
    return TolvaneGuarded("ExposeZozProperty_IsValid", false, [&] { return PropertyHandle(property).IsValid(); });
}

const char* ExposeZozProperty_GetTextureType(ExposeZozProperty* property)
{
    return TolvaneGuarded("ExposeZozProperty_GetTextureType", "",
                          [&] { return PropertyHandle(property).GetTextureType(); });
}

int ExposeZozProperty_GetTextureSrcObjectCount(ExposeZozProperty* property)
{
    return TolvaneGuarded("ExposeZozProperty_GetTextureSrcObjectCount", 0,
                          [&] { return PropertyHandle(property).GetTextureSrcObjectCount(); });
}

void* ExposeZozProperty_GetTextureGetSrcObject(ExposeZozProperty* property, int index)
{
    // The cast makes Result a void*; a bare nullptr would deduce std::nullptr_t, which cannot hold
    // the method's answer.
    return TolvaneGuarded("ExposeZozProperty_GetTextureGetSrcObject", static_cast<void*>(nullptr),
                          [&] { return PropertyHandle(property).GetTextureGetSrcObject(index); });
}

void* ExposeZozProperty_GetLayeredTextureGetSrcObject(ExposeZozProperty* property, int index)
{
    return TolvaneGuarded("ExposeZozProperty_GetLayeredTextureGetSrcObject", static_cast<void*>(nullptr),
                          [&] { return PropertyHandle(property).GetLayeredTextureGetSrcObject(index); });
}

bool ExposeZozProperty_IsFileTexture(ExposeZozProperty* property, void* texture)
{
    return TolvaneGuarded("ExposeZozProperty_IsFileTexture", false,
                          [&] { return PropertyHandle(property).IsFileTexture(texture); });
}

void* ExposeZozProperty_GetTextureAsTextureFile(ExposeZozProperty* property, void* texture)
{
    return TolvaneGuarded("ExposeZozProperty_GetTextureAsTextureFile", static_cast<void*>(nullptr),
                          [&] { return PropertyHandle(property).GetTextureAsTextureFile(texture); });
}

const char* ExposeZozProperty_GetFileTextureFileName(ExposeZozProperty* property, void* fileTexture)
{
    return TolvaneGuarded("ExposeZozProperty_GetFileTextureFileName", static_cast<const char*>(nullptr),
                          [&] { return PropertyHandle(property).GetFileTextureFileName(fileTexture); });
}
