#pragma once
// A small raw image in RGB or RGBA bytes, 64 x 64, 128 x 128 or of a custom size, that hangs off a document
// info. The bytes are opaque here. The custom size is captured from "CustomHeight" and "CustomWidth" when
// SetSize(eCustomSize) runs; GetSizeInBytes() always names the bytes the buffer holds.

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

struct ZozThumbnailMembers;

class ZozThumbnail : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozThumbnail, ZozObject)

public:
    enum EDataFormat : int { eRGB_24 = 0, eRGBA_32 = 1 };
    enum EImageSize : int { eNotSet = 0, e64x64 = 64, e128x128 = 128, eCustomSize = -1 };

    ZozPropertyT<int> CustomHeight;
    ZozPropertyT<int> CustomWidth;

    // Other values are ignored. On a sized thumbnail a new format reallocates the buffer for the size held,
    // dropping the pixels.
    void SetDataFormat(EDataFormat format);
    EDataFormat GetDataFormat() const;
    // Drops the image; an unknown code leaves no size. A custom size whose dimensions are not positive or whose
    // byte count passes the signed 32-bit range keeps the code but gets no buffer and a byte count of 0.
    void SetSize(EImageSize size);
    EImageSize GetSize() const;
    // Copies GetSizeInBytes() bytes; false without a size or for a null image.
    bool SetThumbnailImage(const unsigned char* image);
    // Null while no buffer is held.
    unsigned char* GetThumbnailImage() const;
    unsigned long GetSizeInBytes() const;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

protected:
    ZozThumbnail(ZozManager& manager, const char* name);
    ~ZozThumbnail() override;

private:
    // Frees the image and allocates one for the size and the captured dimensions held.
    void Reallocate();

    ZozOwned<ZozThumbnailMembers> mMembers;
};

} // namespace zudavi
