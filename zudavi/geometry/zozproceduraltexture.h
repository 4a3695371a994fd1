#pragma once
// A texture whose content is an opaque blob of bytes, kept in "BlobProp".

#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozblob.h"

namespace zudavi {

class ZozProceduralTexture : public ZozTexture
{
    ZOZOBJECT_DECLARE(ZozProceduralTexture, ZozTexture)

public:
    ZozPropertyT<ZozBlob> BlobProp;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    // The texture's members, and the blob empties.
    void Reset() override;

    // A copy of the blob; empty when the property is not valid.
    ZozBlob GetBlob() const;
    void SetBlob(ZozBlob& blob);

    bool operator==(const ZozProceduralTexture& other) const;
    bool operator!=(const ZozProceduralTexture& other) const { return !(*this == other); }

protected:
    ZozProceduralTexture(ZozManager& manager, const char* name);
    ~ZozProceduralTexture() override;
};

} // namespace zudavi
