#include "zudavi/geometry/zozcache.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCache)

ZozCache::ZozCache(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCache::~ZozCache()
{
    ReleaseFileState();
}

void ZozCache::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mInternal = ZozMakeOwned<ZozCache_internal>();
    if (!from)
        CacheFileType.Set(eUnknownFormat);
}

void ZozCache::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    CacheFile.StaticInit(this, "CacheFileName", ZozStringDT, ZozString(), forceSet);
    CacheFileAbsolute.StaticInit(this, "CacheAbsoluteFileName", ZozStringDT, ZozString(), forceSet);
    // No enum words: the file stores the number.
    CacheFileType.StaticInit(this, "CacheFileType", ZozEnumDT, eUnknownFormat, forceSet);
}

void ZozCache::Destruct(bool recursive)
{
    ReleaseFileState();
    ParentClass::Destruct(recursive);
}

void ZozCache::ReleaseFileState()
{
    // Nothing opens a file here, so the open readers and writers are null; the file side destroys its own.
    if (mInternal) {
        ZozFree(mInternal->mScratch);
        mInternal->mScratch = nullptr;
        mInternal->mScratchLength = 0;
    }
    mInternal.reset();
    ZozFree(mReadBuffer);
    mReadBuffer = nullptr;
    mReadBufferCapacity = 0;
    mReadElementSize = 0;
    mReadElementLength = 0;
    mReadArrayLength = 0;
    mReadBufferSize = 0;
    ZozFree(mFloatBuffer);
    mFloatBuffer = nullptr;
}

void ZozCache::SetCacheFileName(const char* relativeFileName, const char* absoluteFileName, ZozStatus* status)
{
    if (status)
        status->Clear();
    CacheFile.Set(ZozString(relativeFileName ? relativeFileName : ""));
    CacheFileAbsolute.Set(ZozString(absoluteFileName ? absoluteFileName : ""));
}

void ZozCache::GetCacheFileName(ZozString& relativeFileName, ZozString& absoluteFileName) const
{
    relativeFileName = CacheFile.Get();
    absoluteFileName = CacheFileAbsolute.Get();
}

void ZozCache::SetCacheFileFormat(EFileFormat format, ZozStatus* status)
{
    if (status)
        status->Clear();
    CacheFileType.Set(format);
}

int ZozCache::GetCacheDataFileCount(ZozStatus* status) const
{
    if (status)
        status->Clear();
    // Only an open cache-file interface of a description-plus-data-files cache has data files to count; the file
    // side, which opens one, counts them.
    return 0;
}

} // namespace zudavi
