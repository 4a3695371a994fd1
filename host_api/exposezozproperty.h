#pragma once
// The host's handle on one texture channel of a material: a property held by value, which may be invalid (a
// Lambert has no "SpecularColor"). Through it the host counts the textures connected to the channel and gets
// them as opaque pointers, which this scene handle records: only a pointer it gave out, and has not forgotten,
// is taken back; any other answers as null.

#include "host_api/exposebase.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {
class ZozFileTexture;
class ZozTexture;
} // namespace zudavi

class ExposeZozProperty : public ExposeBase
{
public:
    ExposeZozProperty(ExposeContext* scene, const zudavi::ZozProperty& property);

    const zudavi::ZozProperty& GetProperty() const { return _property; }

    bool IsValid() const;
    const char* GetTextureType() const;
    int GetTextureSrcObjectCount() const;
    void* GetTextureGetSrcObject(int index);
    void* GetLayeredTextureGetSrcObject(int index);
    bool IsFileTexture(void* texture) const;
    void* GetTextureAsTextureFile(void* texture) const;
    const char* GetFileTextureFileName(void* fileTexture) const;

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeZozProperty();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);

    // The texture when this scene handle gave the pointer out, else null after the method's line.
    zudavi::ZozTexture* KnownTexture(const char* method, const void* texture) const;
    void* HandOut(zudavi::ZozTexture* texture);

    zudavi::ZozProperty _property;
};
