/*
 * Gives one set of file calls over two back ends, a C library FILE or a caller's ZozStream, and
 * picks between them by mIsStream on each call. A successful Open or OpenTemporary sets mIsOpen,
 * and the operations test that flag first, so a closed object does no I/O. Counts passed to a
 * stream are narrowed to int and its answers clamped on the way back. Formatted writing,
 * truncation and the end-of-file test work on the FILE back end alone and answer false for a
 * stream.
 */
#include "zudavi/base/zozfile.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstream.h"

namespace zudavi {

namespace {

// Text of up to 16383 characters is formatted on the stack; from 16384 on, the terminator no
// longer fits and a heap block is used.
constexpr size_t kFormatBufferSize = 16384;

// Gives the fopen mode without its "b" or "t" suffix, or null for a value outside the enumeration,
// which makes Open refuse.
const char* ModeText(ZozFile::EMode mode)
{
    switch (mode) {
    case ZozFile::eReadOnly:
        return "r";
    case ZozFile::eReadWrite:
        return "r+";
    case ZozFile::eCreateWriteOnly:
        return "w";
    case ZozFile::eCreateReadWrite:
        return "w+";
    case ZozFile::eCreateAppend:
        return "a";
    }
    return nullptr;
}

// Stream sizes are int: larger requests move at most INT_MAX bytes.
int NarrowSize(size_t size)
{
    // A request of 3000000000 bytes becomes 2147483647, so a caller moving that much must look at
    // the returned count and continue from there.
    return size > size_t(INT_MAX) ? INT_MAX : int(size);
}

// A stream answer outside [0, asked] is not trusted as a byte count.
size_t StreamCount(int moved, size_t asked)
{
    // With 4 bytes asked, an answer of -1 gives 0, 3 gives 3 and 10 gives 4.
    if (moved <= 0)
        return 0;
    return size_t(moved) < asked ? size_t(moved) : asked;
}

} // namespace

ZozFile::ZozFile() = default;

// Releases the back end directly, since a virtual Close called here would not reach a derived
// class. A stream is closed but not deleted, as it belongs to the caller.
ZozFile::~ZozFile()
{
    if (!mIsOpen)
        return;
    mIsOpen = false;
    if (mIsStream) {
        if (mStream)
            mStream->Close();
    } else if (mFilePtr) {
        std::fclose(mFilePtr);
        mFilePtr = nullptr;
    }
}

bool ZozFile::Open(const char* path, EMode mode, bool binary)
{
    if (mIsOpen || !path)
        return false;
    struct stat info;
    if (mode == eReadOnly && !GetFileStat(info, path))
        return false;
    if (ZozPathUtils::Exist(path))
        return false;
    const char* base = ModeText(mode);
    if (!base)
        return false;
    // The longest mode, such as "r+b", takes three characters and the terminator, which fills the
    // array exactly.
    char modeText[4];
    ZUDAVI_sprintf(modeText, sizeof modeText, "%s%s", base, binary ? "b" : "t");

    mFilePtr = std::fopen(path, modeText);
    if (!mFilePtr)
        return false;
    // Members change only after fopen has succeeded, so a refused open leaves the object as it
    // was. The stream members are reset because Close leaves them set after a stream was used.
    mStream = nullptr;
    mIsStream = false;
    mIsOpen = true;
    mMode = mode;
    mFilePathName = path;
    return true;
}

bool ZozFile::Open(ZozStream* stream, void* streamData, const char* /*format*/)
{
    if (mIsOpen || !stream)
        return false;
    // The pointer and flag are stored before the stream is asked to open, so they remain set when
    // it refuses; mIsOpen alone tells whether the object is usable.
    mStream = stream;
    mIsStream = true;
    mIsOpen = stream->Open(streamData);
    return mIsOpen;
}

bool ZozFile::OpenTemporary(const char* folder, const char* prefix, bool binary)
{
    if (mIsOpen)
        return false;
    ZozString name;
    FILE* file = ZozPathUtils::CreateTemporaryFile(folder, prefix, binary ? "w+b" : "w+t", name);
    if (!file)
        return false;
    mFilePtr = file;
    mStream = nullptr;
    mIsStream = false;
    mIsOpen = true;
    // Matches the "w+" of the mode text above, so GetFileMode answers as it would for a file
    // opened by path.
    mMode = eCreateReadWrite;
    mFilePathName = name;
    return true;
}

// Closing a closed file counts as success. False means the back end reported a failure, yet the
// object is closed even then and can be opened again.
bool ZozFile::Close()
{
    if (!mIsOpen)
        return true;
    mIsOpen = false;
    // The stream pointer and flag stay after closing a stream.
    if (mIsStream)
        return mStream ? mStream->Close() : true;
    // fclose writes out buffered bytes, so a full disk may show up only here. The FILE is gone
    // whatever it returns, hence the pointer is cleared either way.
    bool closed = mFilePtr && std::fclose(mFilePtr) == 0;
    mFilePtr = nullptr;
    mMode = EMode(0);
    mFilePathName.Clear();
    return closed;
}

void ZozFile::Seek(long long offset, ESeekPos seekPos)
{
    if (!mIsOpen)
        return;
    if (mIsStream) {
        if (mStream)
            mStream->Seek(offset, seekPos);
        return;
    }
    // ESeekPos has the values of SEEK_SET, SEEK_CUR and SEEK_END, so the cast needs no mapping.
    if (mFilePtr)
        fseeko(mFilePtr, off_t(offset), int(seekPos));
}

long long ZozFile::Tell() const
{
    if (!mIsOpen)
        return 0;
    if (mIsStream)
        return mStream ? mStream->GetPosition() : 0;
    return mFilePtr ? ftello(mFilePtr) : 0;
}

size_t ZozFile::Read(void* buffer, size_t size)
{
    if (!mIsOpen || !buffer)
        return 0;
    if (mIsStream)
        return mStream ? StreamCount(mStream->Read(buffer, NarrowSize(size)), size) : 0;
    return mFilePtr ? std::fread(buffer, 1, size, mFilePtr) : 0;
}

char* ZozFile::ReadString(char* buffer, size_t maxSize, bool stopAtFirstWhiteSpace)
{
    if (!mIsOpen || !buffer)
        return nullptr;
    // Both back ends take an int size, so the limit is narrowed once for all the branches below.
    int size = NarrowSize(maxSize);
    if (mIsStream)
        return mStream ? mStream->ReadString(buffer, size, stopAtFirstWhiteSpace) : nullptr;
    if (!mFilePtr)
        return nullptr;
    if (!stopAtFirstWhiteSpace)
        return ZozFileUtils::FGets(buffer, size, mFilePtr);
    // A word needs room for one character and the terminator. With a size of 1 the buffer becomes
    // the empty text, and with 0 it is not touched.
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return nullptr;
    }
    // The width keeps the word and its terminator inside the buffer.
    char format[24];
    // A size of 8 gives "%7s". Leading white space is skipped, and the rest of a longer word stays
    // in the file for the next call.
    ZUDAVI_sprintf(format, sizeof format, "%%%ds", size - 1);
    return std::fscanf(mFilePtr, format, buffer) == 1 ? buffer : nullptr;
}

size_t ZozFile::Write(const void* data, size_t size)
{
    if (!mIsOpen || !data)
        return 0;
    if (mIsStream)
        return mStream ? StreamCount(mStream->Write(data, NarrowSize(size)), size) : 0;
    return mFilePtr ? std::fwrite(data, 1, size, mFilePtr) : 0;
}

bool ZozWriteFormattedV(ZozFormattedWrite write, void* context, const char* format, va_list args)
{
    char text[kFormatBufferSize];
    va_list again;
    // The first vsnprintf uses up args, so the possible second pass needs its own copy, which each
    // way out must end.
    va_copy(again, args);
    int length = std::vsnprintf(text, sizeof text, format, args);
    if (length < 0) {
        va_end(again);
        return false;
    }
    // Written by length: a formatted zero byte (a "%c" of 0) is part of the output, not its end.
    if (size_t(length) < sizeof text) {
        va_end(again);
        return write(context, text, size_t(length));
    }
    // Longer text is formatted again at its full size rather than cut.
    size_t size = size_t(length) + 1;
    char* longText = static_cast<char*>(ZozMalloc(size));
    int second = std::vsnprintf(longText, size, format, again);
    va_end(again);
    // The second pass must give the same length as the first; otherwise the block does not hold
    // exactly length characters and nothing is written.
    bool written = second == length && write(context, longText, size_t(length));
    ZozFree(longText);
    return written;
}

bool ZozFile::WriteFormat(const char* format, ...)
{
    if (!mIsOpen || mIsStream || !mFilePtr || !format)
        return false;
    va_list args;
    va_start(args, format);
    // The lambda captures nothing, so it converts to the plain function pointer, and the FILE
    // travels through the context argument.
    bool written =
        ZozWriteFormattedV([](void* file, const char* text,
                              size_t size) { return std::fwrite(text, 1, size, static_cast<FILE*>(file)) == size; },
                           mFilePtr, format, args);
    va_end(args);
    return written;
}

bool ZozFile::Truncate(long long size)
{
    if (!mIsOpen || mIsStream || !mFilePtr)
        return false;
    // Buffered bytes written after the cut would extend the file again.
    std::fflush(mFilePtr);
    // The file position does not move, so after a cut below it the next write leaves a gap that
    // reads as zeros.
    return ftruncate(fileno(mFilePtr), off_t(size)) == 0;
}

bool ZozFile::EndOfFile() const
{
    if (!mIsOpen || mIsStream || !mFilePtr)
        return false;
    // The flag is set by a read that ran into the end, not by standing there: after reading
    // exactly the last byte this is still false, and a successful Seek clears it.
    return std::feof(mFilePtr) != 0;
}

// Measures by moving to the end and back, so it disturbs other users of the same object while it
// runs. On a closed file Tell gives 0 and the seeks do nothing, so the size is 0.
long long ZozFile::GetSize()
{
    long long position = Tell();
    Seek(0, eEnd);
    long long size = Tell();
    Seek(position, eBegin);
    return size;
}

void ZozFile::GetMemoryFileInfo(void** /*memPtr*/, size_t& /*memSize*/) {}

int ZozFile::GetLastError() const
{
    if (!mIsOpen)
        return 0;
    if (mIsStream)
        return mStream ? mStream->GetError() : 0;
    // For a FILE this is the error indicator, zero or nonzero, and not an errno value; it stays
    // set until ClearError or a reopening.
    return mFilePtr ? std::ferror(mFilePtr) : 0;
}

void ZozFile::ClearError()
{
    if (!mIsOpen)
        return;
    if (mIsStream) {
        if (mStream)
            mStream->ClearError();
    } else if (mFilePtr) {
        std::clearerr(mFilePtr);
    }
}

} // namespace zudavi
