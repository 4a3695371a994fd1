#pragma once
// A point cache: the files and the format behind a vertex cache deformer or a cached effect. This is the object
// side; the file side (opening, channels, reads and writes, conversions) works on the state the cache owns here.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozobject.h"

// The open reader or writer of each file kind, defined by the cache components.
class awCacheFileInterface;
class awPointCache2IO;
class AlembicInterface;

namespace zudavi {

class ZozStatus;

// The cache's file-access state; every member is zero or null while the cache is closed.
struct ZozCache_internal
{
    int mOpenMode = 0;
    float* mScratch = nullptr;
    uint64_t mScratchLength = 0;
    bool mWriteInProgress = false;
    // One per file kind; null when that kind is not open.
    awCacheFileInterface* mCacheFileInterface = nullptr;
    awPointCache2IO* mPointCache2 = nullptr;
    AlembicInterface* mAlembic = nullptr;
};

class ZozCache : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCache, ZozObject)

public:
    enum EFileFormat : int32_t { eUnknownFormat = 0, ePC2Format = 1, eMCFormat = 2, eAlembicFormat = 3 };

    ZozPropertyT<ZozString> CacheFile;
    ZozPropertyT<ZozString> CacheFileAbsolute;
    ZozPropertyT<EFileFormat> CacheFileType;

    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

    // The names as the file stores them (relative) and absolute; both are stored as given. The status, which
    // may be null, is cleared.
    void SetCacheFileName(const char* relativeFileName, const char* absoluteFileName, ZozStatus* status = nullptr);
    void GetCacheFileName(ZozString& relativeFileName, ZozString& absoluteFileName) const;
    void SetCacheFileFormat(EFileFormat format, ZozStatus* status = nullptr);
    EFileFormat GetCacheFileFormat() const { return CacheFileType.Get(); }
    // The data files besides the description file; 0 while no cache-file interface is open.
    int GetCacheDataFileCount(ZozStatus* status = nullptr) const;

    // The file-access state, for the file side; null only before Construct and after Destruct.
    ZozCache_internal* GetInternal() const { return mInternal.get(); }

protected:
    ZozCache(ZozManager& manager, const char* name);
    ~ZozCache() override;

    // Releases the read buffers and the file-access state.
    void ReleaseFileState();

    ZozOwned<ZozCache_internal> mInternal;
    // The read buffer, with the sizes it was made for.
    void* mReadBuffer = nullptr;
    uint64_t mReadBufferCapacity = 0;
    uint64_t mReadElementSize = 0;
    uint64_t mReadElementLength = 0;
    uint64_t mReadArrayLength = 0;
    uint64_t mReadBufferSize = 0;
    float* mFloatBuffer = nullptr;
};

} // namespace zudavi
