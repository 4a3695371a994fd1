#include "zudavi/objects/zozblob.h"

#include <cstring>

#include "zudavi/base/zozowned.h"

namespace zudavi {

ZozBlob::ZozBlob() : mRefCount(nullptr), mData(nullptr), mSize(0) {}

ZozBlob::ZozBlob(int size) : ZozBlob()
{
    if (size > 0)
        Allocate(size);
}

ZozBlob::ZozBlob(const void* data, int size) : ZozBlob()
{
    Assign(data, size);
}

ZozBlob::ZozBlob(const ZozBlob& other) : ZozBlob()
{
    Share(other);
}

ZozBlob::~ZozBlob()
{
    Release();
}

ZozBlob& ZozBlob::operator=(const ZozBlob& other)
{
    if (this == &other)
        return *this;
    Release();
    Share(other);
    return *this;
}

void ZozBlob::Assign(const void* data, int size)
{
    // The copy is taken before the old buffer goes, so bytes of this blob's own buffer may be assigned.
    ZozBlob fresh;
    if (size > 0) {
        fresh.Allocate(size);
        std::memcpy(fresh.mData, data, size_t(size));
    }
    Release();
    mRefCount = fresh.mRefCount;
    mData = fresh.mData;
    mSize = fresh.mSize;
    fresh.mRefCount = nullptr;
    fresh.mData = nullptr;
    fresh.mSize = 0;
}

void ZozBlob::Clear()
{
    Release();
}

bool ZozBlob::operator==(const ZozBlob& other) const
{
    if (mSize != other.mSize)
        return false;
    return mSize <= 0 || mData == other.mData || std::memcmp(mData, other.mData, size_t(mSize)) == 0;
}

void* ZozBlob::Modify()
{
    if (!mRefCount)
        return nullptr;
    // Detach: Assign copies before it lets the shared buffer go, so a failed allocation changes nothing.
    if (*mRefCount > 1)
        Assign(mData, mSize);
    return mData;
}

void ZozBlob::Release()
{
    if (mRefCount && --*mRefCount == 0) {
        ZozFree(mData);
        ZozFree(mRefCount);
    }
    mRefCount = nullptr;
    mData = nullptr;
    mSize = 0;
}

void ZozBlob::Share(const ZozBlob& other)
{
    mRefCount = other.mRefCount;
    mData = other.mData;
    mSize = other.mSize;
    if (mRefCount)
        ++*mRefCount;
}

// Takes a fresh buffer and count of 1 on an empty blob; on failure the blob stays empty.
void ZozBlob::Allocate(int size)
{
    ZozOwnedBlock<> data(ZozMalloc(size_t(size)));
    mRefCount = static_cast<int*>(ZozMalloc(sizeof(int)));
    *mRefCount = 1;
    mData = data.release();
    mSize = size;
}

} // namespace zudavi
