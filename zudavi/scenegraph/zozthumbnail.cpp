#include "zudavi/scenegraph/zozthumbnail.h"

#include "zudavi/base/zozowned.h"

#include <cstdint>
#include <cstring>

namespace zudavi {

struct ZozThumbnailMembers
{
    ZozThumbnail::EDataFormat mDataFormat = ZozThumbnail::eRGB_24;
    ZozThumbnail::EImageSize mSize = ZozThumbnail::eNotSet;
    unsigned char* mImage = nullptr;
    int mCustomHeight = 0;
    int mCustomWidth = 0;

    ~ZozThumbnailMembers() { ZozFree(mImage); }

    // The table of sizes; a custom size outside the signed 32-bit range, or with a dimension that is not
    // positive, has no bytes (file properties choose the dimensions).
    unsigned long GetSizeInByte() const
    {
        const int64_t perPixel = mDataFormat == ZozThumbnail::eRGBA_32 ? 4 : 3;
        switch (mSize) {
        case ZozThumbnail::e64x64:
            return (unsigned long)(perPixel * 64 * 64);
        case ZozThumbnail::e128x128:
            return (unsigned long)(perPixel * 128 * 128);
        case ZozThumbnail::eCustomSize: {
            if (mCustomHeight <= 0 || mCustomWidth <= 0)
                return 0;
            int64_t bytes = perPixel * int64_t(mCustomHeight) * int64_t(mCustomWidth);
            return bytes > INT32_MAX ? 0 : (unsigned long)bytes;
        }
        default:
            return 0;
        }
    }
};

ZOZOBJECT_IMPLEMENT(ZozThumbnail)

ZozThumbnail::ZozThumbnail(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

// Only a construction that failed half-way leaves the record to the destructor.
ZozThumbnail::~ZozThumbnail() = default;

void ZozThumbnail::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mMembers = ZozMakeOwned<ZozThumbnailMembers>();
}

void ZozThumbnail::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    CustomHeight.StaticInit(this, "CustomHeight", ZozIntDT, 100, forceSet);
    CustomWidth.StaticInit(this, "CustomWidth", ZozIntDT, 100, forceSet);
}

void ZozThumbnail::Destruct(bool recursive)
{
    mMembers.reset();
    ParentClass::Destruct(recursive);
}

void ZozThumbnail::SetDataFormat(EDataFormat format)
{
    if (format != eRGB_24 && format != eRGBA_32)
        return;
    if (format == mMembers->mDataFormat)
        return;
    mMembers->mDataFormat = format;
    // The buffer must keep matching GetSizeInBytes().
    if (mMembers->mSize != eNotSet)
        Reallocate();
}

ZozThumbnail::EDataFormat ZozThumbnail::GetDataFormat() const
{
    return mMembers->mDataFormat;
}

void ZozThumbnail::SetSize(EImageSize size)
{
    ZozFree(mMembers->mImage);
    mMembers->mImage = nullptr;
    mMembers->mSize = eNotSet;
    if (size != e64x64 && size != e128x128 && size != eCustomSize)
        return;
    mMembers->mSize = size;
    if (size == eCustomSize) {
        mMembers->mCustomHeight = CustomHeight.Get();
        mMembers->mCustomWidth = CustomWidth.Get();
    }
    Reallocate();
}

void ZozThumbnail::Reallocate()
{
    ZozFree(mMembers->mImage);
    mMembers->mImage = nullptr;
    unsigned long bytes = mMembers->GetSizeInByte();
    if (bytes == 0)
        return;
    // A fresh picture is black: a reader that finds fewer bytes than the picture holds, or a writer storing a
    // picture nobody drew, must not see what the memory held before.
    mMembers->mImage = static_cast<unsigned char*>(ZozMalloc(bytes));
    if (mMembers->mImage)
        std::memset(mMembers->mImage, 0, bytes);
}

ZozThumbnail::EImageSize ZozThumbnail::GetSize() const
{
    return mMembers->mSize;
}

bool ZozThumbnail::SetThumbnailImage(const unsigned char* image)
{
    if (mMembers->mSize == eNotSet || !image)
        return false;
    if (mMembers->mImage)
        std::memcpy(mMembers->mImage, image, GetSizeInBytes());
    return true;
}

unsigned char* ZozThumbnail::GetThumbnailImage() const
{
    return mMembers->mImage;
}

unsigned long ZozThumbnail::GetSizeInBytes() const
{
    return mMembers->mImage ? mMembers->GetSizeInByte() : 0;
}

ZozObject& ZozThumbnail::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozThumbnail& source = static_cast<const ZozThumbnail&>(other);
    mMembers->mDataFormat = source.mMembers->mDataFormat;
    // The custom dimensions arrived with the properties; they may differ from those the source's buffer was
    // made for, so at most the source's bytes are read and the rest is zero.
    SetSize(source.mMembers->mSize);
    unsigned long bytes = GetSizeInBytes();
    if (bytes > 0) {
        unsigned long available = source.GetSizeInBytes();
        unsigned long copied = bytes < available ? bytes : available;
        if (copied > 0)
            std::memcpy(mMembers->mImage, source.mMembers->mImage, copied);
        std::memset(mMembers->mImage + copied, 0, bytes - copied);
    }
    return *this;
}

} // namespace zudavi
