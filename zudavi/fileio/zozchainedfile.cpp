/*
 * Passes file operations down a chain of layers to the last one, whose leaf does the reading and
 * writing. An opening on that last layer first drops the old leaf through ReplaceLeaf, then
 * attaches the new one, and sets the mode word once the outcome is known. The next layer and the
 * leaf have separate ownership flags, so a chain can mix owned and borrowed parts. Because the
 * basic operations are virtual, a deriving layer can change the bytes on their way, while the
 * length and the status queries ask the last leaf directly.
 */
#include "zudavi/fileio/zozchainedfile.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstream.h"
#include "zudavi/fileio/zozcachedfile.h"
#include "zudavi/fileio/zozmemoryfile.h"

namespace zudavi {

// A mode outside both tests leaves the word at eModeClosed. The second test is a range, so it
// relies on the order of the EMode values.
ZozChainedFile::ZozChainedFile(long long startOffset, ZozChainedFile* next, ZozFile::EMode mode, bool ownsNext)
    : mStartOffset(startOffset), mNext(next), mOwnsNext(ownsNext)
{
    // A layer stacked over an open chain starts in the mode it is given.
    if (mode == ZozFile::eReadOnly)
        mMode = eModeReading;
    else if (mode >= ZozFile::eCreateWriteOnly && mode <= ZozFile::eCreateAppend)
        mMode = eModeWriting;
}

ZozChainedFile::~ZozChainedFile()
{
    // A next layer that is not owned is left alone for its owner to delete. The layer's own leaf
    // goes afterwards, through ReplaceLeaf, which respects its ownership flag.
    if (mOwnsNext)
        ZozDelete(mNext);
    mNext = nullptr;
    ReplaceLeaf(nullptr, true);
}

void ZozChainedFile::ReplaceLeaf(ZozFile* leaf, bool owns)
{
    // Passing the leaf already held must not delete it, hence the comparison. A borrowed leaf is
    // just let go.
    if (mOwnsLeaf && mLeaf != leaf)
        ZozDelete(mLeaf);
    mLeaf = leaf;
    mOwnsLeaf = owns;
    // The view pointers describe the old leaf's bytes. If they survived the swap, GetReadView
    // could hand out memory that no longer belongs to this layer's content. An opening must
    // therefore set them after calling this method.
    mViewStream = nullptr;
    mViewData = nullptr;
    mViewSize = 0;
}

const unsigned char* ZozChainedFile::GetReadView(long long& size) const
{
    size = 0;
    // A layer above the root, or one that derives from this class, may transform what it reads.
    if (mNext || typeid(*this) != typeid(ZozChainedFile) || !mLeaf || !mLeaf->IsOpen())
        return nullptr;
    // The size is returned as a signed number, so a block larger than LLONG_MAX gets no view from
    // here. An open block of size 0 with a real address returns that address with size 0, whereas
    // an empty stream returns null.
    if (mViewData && mViewSize <= size_t(LLONG_MAX)) {
        size = (long long)mViewSize;
        return static_cast<const unsigned char*>(mViewData);
    }
    if (!mViewStream)
        return nullptr;
    // The stream is asked again on each call, so what it shows is not cached in the layer. The
    // size goes to a local first, which keeps the caller's size at 0 on failure.
    long long shown = 0;
    const char* bytes = mViewStream->GetReadView(shown);
    if (!bytes || shown <= 0)
        return nullptr;
    size = shown;
    return reinterpret_cast<const unsigned char*>(bytes);
}

const ZozChainedFile* ZozChainedFile::Last() const
{
    // A layer with nothing below it is its own last layer. The walk ends at a null mNext, so a
    // chain must not loop back on itself.
    const ZozChainedFile* layer = this;
    while (layer->mNext)
        layer = layer->mNext;
    return layer;
}

ZozChainedFile* ZozChainedFile::Last()
{
    ZozChainedFile* layer = this;
    while (layer->mNext)
        layer = layer->mNext;
    return layer;
}

bool ZozChainedFile::Open(const char* path, ZozFile::EMode mode, bool binary, size_t cacheSize)
{
    if (mNext)
        return mNext->Open(path, mode, binary, cacheSize);
    // The old leaf is released before the new path is tried, so a failed open does not bring the
    // previous file back.
    ReplaceLeaf(nullptr, true);
    ZozFile* leaf;
    if (cacheSize) {
        ZozCachedFile* cached = ZozNew<ZozCachedFile>();
        // A size above the cap is held at the cap by the buffered file; the product cannot overflow here.
        cached->SetBufferSize(cacheSize > ZozCachedFile::kMaxBufferSize ? ZozCachedFile::kMaxBufferSize
                                                                        : cacheSize * 1024);
        leaf = cached;
    } else {
        leaf = ZozNew<ZozFile>();
    }
    // The leaf is attached before it is opened. After a failure GetLastError can then still ask it
    // for the reason, and the next ReplaceLeaf frees it.
    ReplaceLeaf(leaf, true);
    if (!leaf->Open(path, mode, binary)) {
        mMode = eModeClosed;
        return false;
    }
    mMode = mode == ZozFile::eReadOnly ? eModeReading : eModeWriting;
    return true;
}

bool ZozChainedFile::OpenTemporary(const char* folder, const char* prefix, bool binary, size_t cacheSize)
{
    if (mNext)
        return mNext->OpenTemporary(folder, prefix, binary, cacheSize);
    ReplaceLeaf(nullptr, true);
    bool opened;
    if (cacheSize) {
        ZozCachedFile* cached = ZozNew<ZozCachedFile>();
        // Kilobytes become bytes, as in Open by path: 64, when not above the cap, asks for 65536.
        // The buffer size is set before the file is opened.
        cached->SetBufferSize(cacheSize > ZozCachedFile::kMaxBufferSize ? ZozCachedFile::kMaxBufferSize
                                                                        : cacheSize * 1024);
        ReplaceLeaf(cached, true);
        opened = cached->OpenTemporary(folder, prefix);
    } else {
        ZozFile* plain = ZozNew<ZozFile>();
        ReplaceLeaf(plain, true);
        opened = plain->OpenTemporary(folder, prefix, binary);
    }
    mMode = opened ? eModeWriting : eModeClosed;
    return opened;
}

bool ZozChainedFile::Open(ZozStream* stream, void* streamData, const char* format)
{
    if (mNext)
        return mNext->Open(stream, streamData, format);
    ReplaceLeaf(nullptr, true);
    ZozFile* leaf = ZozNew<ZozFile>();
    ReplaceLeaf(leaf, true);
    if (!leaf->Open(stream, streamData, format)) {
        mMode = eModeClosed;
        return false;
    }
    // Starts at the stream's beginning wherever the host left it, which also agrees with a read
    // view whose position 0 is the first byte.
    leaf->Seek(0, ZozFile::eBegin);
    // The letter r anywhere in the format selects reading, so "rb" gives eModeReading. A format
    // such as "wb", or a null one, gives eModeStream, and no view stream is kept for it.
    mMode = format && std::strchr(format, 'r') ? eModeReading : eModeStream;
    if (mMode == eModeReading)
        mViewStream = stream;
    return true;
}

bool ZozChainedFile::Open(void* address, size_t size)
{
    if (mNext) {
        // Both this layer and the one below record the outcome, because each has its own mode
        // word.
        bool opened = mNext->Open(address, size);
        mMode = opened ? eModeReading : eModeClosed;
        return opened;
    }
    ReplaceLeaf(nullptr, true);
    ZozMemoryFile* leaf = ZozNew<ZozMemoryFile>();
    ReplaceLeaf(leaf, true);
    // No view is recorded for a writable block, so GetReadView returns null and its bytes are
    // reached through Read.
    bool opened = leaf->Open(address, size);
    mMode = opened ? eModeReading : eModeClosed;
    return opened;
}

bool ZozChainedFile::OpenReadOnly(const void* address, size_t size)
{
    if (mNext) {
        bool opened = mNext->OpenReadOnly(address, size);
        mMode = opened ? eModeReading : eModeClosed;
        return opened;
    }
    ReplaceLeaf(nullptr, true);
    ZozReadOnlyMemoryFile* leaf = ZozNew<ZozReadOnlyMemoryFile>();
    ReplaceLeaf(leaf, true);
    bool opened = leaf->Open(address, size);
    mMode = opened ? eModeReading : eModeClosed;
    // Recorded after ReplaceLeaf, which would have cleared it, and just when the open succeeded.
    if (opened) {
        mViewData = address;
        mViewSize = size;
    }
    return opened;
}

bool ZozChainedFile::Open(ZozFile* file)
{
    if (mNext) {
        bool opened = mNext->Open(file);
        // The mode is copied from the layer below, since the result alone does not tell reading
        // from writing.
        mMode = mNext->mMode;
        return opened;
    }
    ReplaceLeaf(file, false);
    // A null file counts as mode 0 and falls to the default case, which leaves the layer closed.
    switch (file ? file->GetFileMode() : ZozFile::EMode(0)) {
    case ZozFile::eReadOnly:
        mMode = eModeReading;
        break;
    case ZozFile::eCreateWriteOnly:
    case ZozFile::eCreateReadWrite:
    case ZozFile::eCreateAppend:
        mMode = eModeWriting;
        break;
    default:
        mMode = eModeClosed;
        break;
    }
    return true;
}

bool ZozChainedFile::Close()
{
    bool closed = false;
    if (mNext)
        closed = mNext->Close();
    else if (mLeaf)
        closed = mLeaf->Close();
    // The mode is reset even when closing fails or there is nothing to close. The leaf object
    // stays attached, so its error can still be read until another opening replaces it.
    mMode = eModeClosed;
    return closed;
}

void ZozChainedFile::Seek(long long offset, ZozFile::ESeekPos seekPos)
{
    if (mNext)
        mNext->Seek(offset, seekPos);
    else if (mLeaf)
        mLeaf->Seek(offset, seekPos);
}

long long ZozChainedFile::Tell()
{
    if (mNext)
        return mNext->Tell();
    return mLeaf ? mLeaf->Tell() : 0;
}

size_t ZozChainedFile::Read(void* buffer, size_t size)
{
    if (mNext)
        return mNext->Read(buffer, size);
    // Without a leaf the read reports 0 bytes, the same as a read that got nothing.
    return mLeaf ? mLeaf->Read(buffer, size) : 0;
}

char* ZozChainedFile::ReadString(char* buffer, size_t bufferSize, bool stopAtFirstWhiteSpace)
{
    if (mNext)
        return mNext->ReadString(buffer, bufferSize, stopAtFirstWhiteSpace);
    return mLeaf ? mLeaf->ReadString(buffer, bufferSize, stopAtFirstWhiteSpace) : nullptr;
}

size_t ZozChainedFile::Write(const void* data, size_t size)
{
    if (mNext)
        return mNext->Write(data, size);
    return mLeaf ? mLeaf->Write(data, size) : 0;
}

bool ZozChainedFile::WriteFormat(const char* format, ...)
{
    if (!IsOpen() || !format)
        return false;
    va_list args;
    va_start(args, format);
    // The text goes out through the virtual Write of this object, so a deriving layer that
    // overrides Write handles formatted text too. A piece written short makes its callback return
    // false.
    bool written =
        ZozWriteFormattedV([](void* file, const char* text,
                              size_t size) { return static_cast<ZozChainedFile*>(file)->Write(text, size) == size; },
                           this, format, args);
    va_end(args);
    return written;
}

bool ZozChainedFile::Truncate(long long size)
{
    if (mNext)
        return mNext->Truncate(size);
    return mLeaf && mLeaf->Truncate(size);
}

bool ZozChainedFile::EndOfFile()
{
    if (mNext)
        return mNext->EndOfFile();
    return mLeaf && mLeaf->EndOfFile();
}

long long ZozChainedFile::GetSize()
{
    if (mNext)
        return mNext->GetSize();
    return mLeaf ? mLeaf->GetSize() : 0;
}

long long ZozChainedFile::GetLength()
{
    // Asks the leaf itself, so the result counts stored bytes, not what a transforming layer would
    // deliver.
    ZozFile* leaf = Last()->mLeaf;
    if (!leaf || !leaf->IsOpen())
        return 0;
    long long size = leaf->GetSize();
    if (size > 0)
        return size;
    // If the leaf tells no size and stands at 120 in a file of 5000 bytes, the seek to the end
    // finds 5000, and the last seek returns to 120. Without that return the caller's next read
    // would start at the end.
    const long long position = leaf->Tell();
    leaf->Seek(0, ZozFile::eEnd);
    size = leaf->Tell();
    leaf->Seek(position, ZozFile::eBegin);
    return size > 0 ? size : 0;
}

void ZozChainedFile::GetMemoryFileInfo(void** data, size_t& size)
{
    if (mLeaf)
        mLeaf->GetMemoryFileInfo(data, size);
}

bool ZozChainedFile::IsOpen() const
{
    const ZozChainedFile* last = Last();
    return last->mLeaf && last->mLeaf->IsOpen();
}

const char* ZozChainedFile::GetFilePathName() const
{
    const ZozChainedFile* last = Last();
    return last->mLeaf ? last->mLeaf->GetFilePathName() : "";
}

ZozFile::EMode ZozChainedFile::GetFileMode() const
{
    return mLeaf ? mLeaf->GetFileMode() : ZozFile::EMode(0);
}

int ZozChainedFile::GetLastError() const
{
    const ZozChainedFile* last = Last();
    return last->mLeaf ? last->mLeaf->GetLastError() : 0;
}

void ZozChainedFile::ClearError()
{
    ZozChainedFile* last = Last();
    if (last->mLeaf)
        last->mLeaf->ClearError();
}

} // namespace zudavi
