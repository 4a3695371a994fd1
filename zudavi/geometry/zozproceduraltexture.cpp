/*
 * Keeps an opaque byte blob on a texture, as the property BlobProp beside the state of the base
 * texture. GetBlob and SetBlob go through that property and test that it is valid: without it a
 * read gives an empty blob and a write is dropped. Construct ends in Reset, which empties the
 * blob.
 */
#include "zudavi/geometry/zozproceduraltexture.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProceduralTexture)

ZozProceduralTexture::ZozProceduralTexture(ZozManager& manager, const char* name) : ZozTexture(manager, name) {}

ZozProceduralTexture::~ZozProceduralTexture() = default;

void ZozProceduralTexture::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozProceduralTexture::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    BlobProp.StaticInit(this, "BlobProp", ZozBlobDT, ZozBlob(), forceSet);
}

void ZozProceduralTexture::Reset()
{
    ZozTexture::Reset();
    if (BlobProp.IsValid())
        BlobProp.Set(ZozBlob());
}

ZozObject& ZozProceduralTexture::Copy(const ZozObject& other)
{
    // The blob travels with the properties.
    return ParentClass::Copy(other);
}

ZozBlob ZozProceduralTexture::GetBlob() const
{
    return BlobProp.IsValid() ? BlobProp.Get() : ZozBlob();
}

void ZozProceduralTexture::SetBlob(ZozBlob& blob)
{
    if (BlobProp.IsValid())
        BlobProp.Set(blob);
}

bool ZozProceduralTexture::operator==(const ZozProceduralTexture& other) const
{
    // A texture whose property is not valid compares as if it held an empty blob.
    return ZozTexture::operator==(other) && GetBlob() == other.GetBlob();
}

} // namespace zudavi
