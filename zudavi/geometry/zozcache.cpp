/*
 * Holds the cache object's stored side: its file name and format properties, and the ownership of
 * the file-access state and read buffers. Construct makes a fresh, closed state for each object.
 * ReleaseFileState ends that life from both Destruct and the destructor, so it must stay harmless
 * when run twice. The setters only change properties and neither open nor close anything.
 */
#include "zudavi/geometry/zozcache.h"

#include "components/aw/awCache/awcachefileinterface.h"
#include "components/aw/awCache/awpointcache2io.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/alembicinterface.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZozCache_internal::ZozCache_internal() = default;

ZozCache_internal::~ZozCache_internal()
{
    // A raw allocation, unlike the owned handles beside it, so it has to be freed by hand.
    ZozFree(mScratch);
}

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
    // The format is reset only for an object built from nothing; with a source object this step
    // leaves it alone.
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
    // A cache dropped while open for writing is finished as a close would finish it: otherwise its description
    // would never be written and the data files would be unreadable.
    if (mInternal && mInternal->mOpenMode == eWRITE) {
        // The write must end while the interfaces still exist, so this precedes the reset below.
        if (mInternal->mCacheFileInterface)
            mInternal->mCacheFileInterface->endFileWrite();
        if (mInternal->mPointCache2)
            mInternal->mPointCache2->endWriteData();
    }
    // Once this is null, a second call skips the finishing step and only frees null buffers.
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
    mFloatBufferCapacity = 0;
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
    if (CacheFileType.Get() != eMCFormat || !mInternal || !mInternal->mCacheFileInterface)
        return 0;
    // The interface counts the description file too.
    unsigned count = mInternal->mCacheFileInterface->getDataFileCount();
    // One description and two data files count as 3 and give 2; a count of 0 stays 0 instead of
    // becoming -1.
    return count > 0 ? int(count - 1) : 0;
}

} // namespace zudavi
