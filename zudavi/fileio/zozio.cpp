/*
 * Runs one ZOZ file or stream from open or create to close, with its state held in mImpl. An open
 * goes through PrepareProject, opens mTopFile and lets OpenCommon and ReadHeader find out what the
 * file is; a create ends in ProjectWriteHeader. One section is current at a time, and
 * mCurrentSection is -1 between sections. A binary section ends in a footer that points back to
 * its start, so a reader finds the sections from the end of the file. Encryption puts a layer over
 * mTopFile while mRootFile stays the plain file.
 */
#include "zudavi/fileio/zozio.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozcachedfile.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozencryptedfile.h"
#include "zudavi/fileio/zoziofieldinflatepool.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zoziofieldzlib.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/fileio/zozwriter.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

// Record words and frame numbers go to the file as they are held in memory.
static_assert(std::endian::native == std::endian::little, "the record writer stores little-endian words as held");

namespace {

// Both marks are 20 characters, so the array's last byte is the terminating zero. BinaryReadHeader
// compares all 21 bytes and accepts either mark; BinaryWriteHeader writes only the first one.
const char kMagic[21] = "Vizezir ZOZ Binary  ";
const char kOldMagic[21] = "Vevozodi ZOZ Binary ";
const unsigned char kFooterCode[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                       0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
constexpr int kFooterBlockSize = 128;
constexpr int kSourceCheckSize = 16;
// Bytes 0 to 20 hold the mark with its zero, 21 holds 0x1A, 22 the swap flag and 23 to 26 the
// version, which makes 27.
constexpr int kHeaderSize = 27;

// Any requested version becomes one that the writers produce.
int SettleVersion(int version)
{
    switch (version) {
    case 5800:
    case 6100:
    case 7100:
    case 7200:
    case 7300:
    case 7400:
    case 7500:
    case 7600:
    case 7700:
        return version;
    case 7000:
    case 7099:
        return 7100;
    default:
        return 7700;
    }
}

bool ExtensionIs(const char* path, const char* extension)
{
    return ZozPathUtils::GetExtensionName(path).CompareNoCase(extension) == 0;
}

ZozString WithSlash(const ZozString& folder)
{
    int length = folder.GetLen();
    if (length && folder[length - 1] != '/' && folder[length - 1] != '\\')
        return folder + "/";
    return folder;
}

} // namespace

// ---- implementation state

ZozIO::InternalImpl::InternalImpl(ZozStatus& status, ZozIO::BinaryType type)
    : mStatus(&status), mBinaryType(type), mTCDefinition(ZozTCGetDefinition())
{
}

ZozIO::InternalImpl::~InternalImpl()
{
    ZozFree(mArrayScratch);
}

bool ZozIO::InternalImpl::CanWrite() const
{
    return !mStatus->Error() && mTopFile && mTopFile->IsOpen();
}

bool ZozIO::InternalImpl::FitsWord(long long value)
{
    if (WordSize() == 4 && (value < 0 || value > (long long)UINT32_MAX)) {
        // A truncated word would corrupt the file silently; the stream stops instead.
        mStatus->SetCode(ZozStatus::eFailure, "File position beyond what 32-bit records can hold");
        return false;
    }
    return true;
}

void ZozIO::InternalImpl::CheckWrite(bool complete)
{
    if (!complete || (mTopFile && mTopFile->GetLastError() != 0))
        mStatus->SetCode(ZozStatus::eFailure);
}

// A record's end is known only after its contents are written, so this goes back to the record's
// start, writes end position, value count and value size there, and returns to where it was. With
// 4-byte words that is 12 bytes, with 8-byte words 24.
void ZozIO::InternalImpl::BinaryCompleteLastField(long long position)
{
    long long start = GetThisField(mDepth);
    // Zero means that no record is open at this depth; a binary record cannot start there, since
    // the file header comes first.
    if (start == 0 || !mTopFile)
        return;
    if (!FitsWord(position))
        return;
    long long here = mTopFile->Tell();
    mTopFile->Seek(start, ZozFile::eBegin);
    SetNextField(mDepth, position);
    int w = WordSize();
    unsigned char words[24];
    std::memcpy(words, GetNextFieldPtr(mDepth), size_t(w));
    std::memcpy(words + w, GetValueCountPtr(mDepth), size_t(w));
    std::memcpy(words + 2 * w, GetValueSizePtr(mDepth), size_t(w));
    CheckWrite(mTopFile->Write(words, size_t(3 * w)) == size_t(3 * w));
    mTopFile->Seek(here, ZozFile::eBegin);
}

// Ends the list at mDepth: the last record gets its end position, then a record of zeros marks the
// end of the list. That record is three words and one byte, so 13 bytes with 4-byte words and 25
// with 8-byte words.
void ZozIO::InternalImpl::BinaryCloseFieldList()
{
    if (!mTopFile || !mTopFile->IsOpen())
        return;
    long long position = mTopFile->Tell();
    BinaryCompleteLastField(position);
    SetThisField(mDepth, position);
    SetNextField(mDepth, 0);
    SetValueCount(mDepth, 0);
    SetValueSize(mDepth, 0);
    unsigned char null[25] = {};
    size_t size = size_t(3 * WordSize() + 1);
    CheckWrite(mTopFile->Write(null, size) == size);
}

// Needed between sections: a record start left over at depth 0 would make the next
// BinaryCompleteLastField go back and overwrite a record of the section already ended.
void ZozIO::InternalImpl::ResetWritingState()
{
    mFieldState = 0;
    mDepth = 0;
    SetThisField(0, 0);
    mIndentDepth = 0;
    mLineIndent = 0;
    mLineLength = 0;
}

namespace {

// A file read by path goes through a buffer of at least this many KB: a text file's levels are each read through
// from their start, and the pieces of their lines are found in the buffer, so a small buffer costs a system call
// every few lines. 0 still asks for no buffer at all.
constexpr unsigned kReadCacheKB = 64;

// Zero passes through, a small request is raised and a larger one is kept: 0 gives 0, 16 gives 64
// and 256 gives 256.
unsigned ReadCacheSize(unsigned sizeInKB)
{
    return sizeInKB == 0 || sizeInKB >= kReadCacheKB ? sizeInKB : kReadCacheKB;
}

} // namespace

// Callers check first that mTopFile is set. A shared leaf must be detached before GiveBack,
// otherwise the chain would still hold a file that another stream may take.
void ZozIO::InternalImpl::CloseTopFile()
{
    if (!mShared) {
        mTopFile->Close();
        return;
    }
    // The leaf stays open for the next stream that reads the file; the chain lets go of it unclosed.
    mTopFile->Open(static_cast<ZozFile*>(nullptr));
    mShared->GiveBack();
    mShared = nullptr;
}

// ---- one open of a small file for the streams that read it in turn

namespace {

// The innermost offer on this thread; mOuter links it to the one it covers. Being thread-local, an
// offer is not seen by streams opened on another thread.
thread_local ZozIOSharedOpen* tsOfferedOpen = nullptr;

} // namespace

namespace {

// A path as the readers open it: relative paths from the current folder, cleaned.
ZozString SharedOpenPath(const char* path)
{
    // Offer and request pass through the same binding and cleaning, so a relative and an absolute
    // path to one file can compare equal. An empty path gives an empty string, which Take refuses
    // to match.
    return path && *path ? ZozPathUtils::Bind(ZozGetCurrentWorkPath().Buffer(), path, true) : ZozString();
}

} // namespace

ZozIOSharedOpen::ZozIOSharedOpen(const char* path) : mPath(SharedOpenPath(path)) {}

ZozIOSharedOpen::~ZozIOSharedOpen()
{
    Withdraw();
}

// Pushes this object on the thread's stack of offers. A second call while offered does nothing, as
// it would link the object to itself.
void ZozIOSharedOpen::Offer()
{
    if (mOffered)
        return;
    mOuter = tsOfferedOpen;
    tsOfferedOpen = this;
    mOffered = true;
}

void ZozIOSharedOpen::Withdraw()
{
    if (!mOffered)
        return;
    // Offers end in the reverse order of their making; one that is not the last stays in place.
    if (tsOfferedOpen == this)
        tsOfferedOpen = mOuter;
    mOuter = nullptr;
    mOffered = false;
}

ZozFile* ZozIOSharedOpen::GetFile() const
{
    return mFile.get();
}

// Lends the offered file to one stream, or returns null so that the caller opens the path itself.
// It refuses while another stream holds the file, when the path differs, and after a first attempt
// to open it has failed. The holder ends the loan with GiveBack.
ZozIOSharedOpen* ZozIOSharedOpen::Take(const char* path)
{
    ZozIOSharedOpen* shared = tsOfferedOpen;
    if (!shared || !path || shared->mTaken || shared->mPath.IsEmpty() || shared->mPath != SharedOpenPath(path))
        return nullptr;
    if (!shared->mFile && !shared->mTried) {
        shared->mTried = true;
        struct stat info;
        // Pipes, devices and folders are left out: the file is read several times from its start,
        // and its size decides the buffer.
        if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || (long long)info.st_size > kLimit)
            return nullptr;
        ZozOwned<ZozCachedFile> file = ZozMakeOwned<ZozCachedFile>();
        // The whole file in the buffer: the streams after the first read it from there.
        const size_t size = size_t(info.st_size);
        file->SetBufferSize(size > ZozCachedFile::kDefaultBufferSize ? size : ZozCachedFile::kDefaultBufferSize);
        if (!file->Open(path, ZozFile::eReadOnly, true))
            return nullptr;
        shared->mFile = std::move(file);
    }
    if (!shared->mFile)
        return nullptr;
    shared->mTaken = true;
    // The previous stream may have stopped at the end of the file or on a read error; the next one
    // must find it as if just opened.
    shared->mFile->ClearError();
    shared->mFile->Seek(0, ZozFile::eBegin);
    return shared;
}

// ---- construction and options

ZozIO::ZozIO(BinaryType type, ZozStatus& status) : mStatus(status)
{
    mStatus.Clear();
    // Nothing below changes the word width again. ReadHeader turns away a file whose version needs
    // the other width.
    if (type == eBinary32)
        mImpl.reset(ZozNew<InternalImpl32>(status));
    else
        mImpl.reset(ZozNew<InternalImpl64>(status));
    ProjectClear();
}

ZozIO::~ZozIO()
{
    // Workers may still inflate into storage and read bytes this stream holds: they finish first.
    DrainArrays();
    ZozFree(mPending);
    // A file still open for writing gets its section ended and its footer written here, so
    // destroying the stream completes a binary file as ProjectClose would.
    if (mImpl->mTopFile && mImpl->mTopFile->IsOpen()) {
        ProjectCloseSection();
        mImpl->CloseTopFile();
    }
    ProjectClear();
}

void ZozIO::CacheSize(unsigned int sizeInKB)
{
    mImpl->mCacheSize = sizeInKB;
}
unsigned int ZozIO::CacheSize() const
{
    return mImpl->mCacheSize;
}
void ZozIO::Zoz7Support(bool support)
{
    mImpl->mZoz7Support = support;
    mImpl->mLineWidth = support ? 256 : 120;
}
bool ZozIO::Zoz7Support() const
{
    return mImpl->mZoz7Support;
}
void ZozIO::CompressArrays(bool compress)
{
    mImpl->mCompressArrays = compress;
}
bool ZozIO::CompressArrays() const
{
    // The stored choice counts only while Zoz7Support is on. Turning the support off does not
    // forget it, so turning it on again brings it back.
    return mImpl->mZoz7Support && mImpl->mCompressArrays;
}
void ZozIO::CompressMinimumSize(int size)
{
    mImpl->mCompressMinimumSize = size;
}
int ZozIO::CompressMinimumSize() const
{
    return mImpl->mCompressMinimumSize;
}
void ZozIO::CompressLevel(int level)
{
    mImpl->mCompressLevel = level;
}
int ZozIO::CompressLevel() const
{
    return mImpl->mCompressLevel;
}
void ZozIO::SetIsBeforeVersion6(bool before)
{
    mImpl->mBeforeVersion6 = before;
}
bool ZozIO::IsBeforeVersion6() const
{
    return mImpl->mBeforeVersion6;
}
void ZozIO::SetEmbedded(bool embedded)
{
    mImpl->mEmbedded = embedded;
}
bool ZozIO::IsEmbedded() const
{
    return mImpl->mEmbedded;
}
void ZozIO::SetEmbeddingExtractionFolder(const char* folder)
{
    // Set this after the open or create call: those go through PrepareProject and ProjectClear,
    // which empty the folder again. Null is stored as an empty string.
    mImpl->mExtractionFolder = folder ? folder : "";
}
const char* ZozIO::GetEmbeddingExtractionFolder() const
{
    return mImpl->mExtractionFolder.Buffer();
}
void ZozIO::ProjectSetXRefManager(const ZozXRefManager* manager)
{
    mImpl->mXRefManager = manager;
}
const ZozXRefManager* ZozIO::ProjectGetXRefManager() const
{
    return mImpl->mXRefManager;
}
void ZozIO::SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback)
{
    mImpl->mEmbeddedFileCallback = callback;
}
bool ZozIO::GetHaveEmbeddedFileCallback() const
{
    return mImpl->mEmbeddedFileCallback != nullptr;
}
int ZozIO::GetTCDefinition() const
{
    return mImpl->mTCDefinition;
}
bool ZozIO::NeedTCConversion() const
{
    return mImpl->mTCDefinition == 127 && mImpl->mFileVersion != 7600;
}

// ---- queries

ZozIO::BinaryType ZozIO::GetBinaryType() const
{
    return mImpl->mBinaryType;
}
bool ZozIO::IsBinary() const
{
    return mImpl->mBinary;
}
bool ZozIO::IsSwap() const
{
    return mImpl->mSwap;
}
bool ZozIO::IsEncrypted() const
{
    return mImpl->mEncrypted;
}
bool ZozIO::IsPasswordProtected() const
{
    return mImpl->mPasswordProtected;
}
int ZozIO::GetFileVersionNumber() const
{
    // After ReadHeader turns a file away for its word width, this still gives that file's version,
    // because OpenCommon closes the file without calling ProjectClear.
    return mImpl->mFileVersion;
}
bool ZozIO::GetHaveLoadedEmbededFile() const
{
    return mImpl->mHaveLoadedEmbeddedFile;
}
int ZozIO::ProjectGetCurrentSection() const
{
    return mImpl->mCurrentSection;
}
int ZozIO::ProjectGetCurrentSectionMode() const
{
    return mImpl->mCurrentSectionMode;
}
int ZozIO::ProjectGetCurrentSectionVersion() const
{
    return ProjectGetSectionVersion(mImpl->mCurrentSection);
}
int ZozIO::ProjectGetSectionVersion(int section) const
{
    if (section < 0 || section >= mImpl->mSectionVersions.GetCount())
        return 0;
    return mImpl->mSectionVersions[section];
}
int ZozIO::ProjectGetExtensionSectionCount() const
{
    // Entry 0 is the main section, so three entries mean two extensions. With no entries the
    // difference is -1 and is reported as 0.
    int count = mImpl->mSectionPositions.GetCount() - 1;
    return count > 0 ? count : 0;
}
const char* ZozIO::GetFilename() const
{
    return mImpl->mFileName.Buffer();
}
void ZozIO::GetMemoryFileInfo(void** data, size_t& size) const
{
    if (mImpl->mTopFile)
        mImpl->mTopFile->GetMemoryFileInfo(data, size);
}
// Puts the refusal recorded by the inflate budget first in the status, followed by a later error
// as "refusal; later". A status that already starts with the refusal is left alone, so calling
// this twice does not repeat the text.
void ZozIO::LeadWithInflateRefusal()
{
    const ZozString& refusal = mInflateBudget.GetRefusal();
    if (refusal.IsEmpty() || std::strncmp(mStatus.GetErrorString(), refusal.Buffer(), size_t(refusal.Size())) == 0)
        return;
    const ZozString later = mStatus.Error() ? ZozString(mStatus.GetErrorString()) : ZozString();
    if (later.IsEmpty())
        mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s", refusal.Buffer());
    else
        mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s; %s", refusal.Buffer(), later.Buffer());
}

long long ZozIO::GetInputLength()
{
    // A negative length means not measured yet; later calls reuse the first answer. The root file
    // is asked rather than mTopFile, which may be a cipher layer over it.
    if (mImpl->mInputLength < 0)
        mImpl->mInputLength = mImpl->mRootFile ? mImpl->mRootFile->GetLength() : 0;
    return mImpl->mInputLength;
}

// ---- opening

void ZozIO::PrepareProject()
{
    // A file the stream still holds is closed first, so one ZozIO can open or create several files
    // in turn. Open and create calls begin here and must set their paths afterwards, because
    // ProjectClear empties them.
    if (mImpl->mTopFile && mImpl->mTopFile->IsOpen()) {
        ProjectCloseSection();
        mImpl->CloseTopFile();
    }
    ProjectClear();
    mImpl->mRootFile = ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
    mImpl->mTopFile = mImpl->mRootFile;
    mImpl->mInputLength = -1;
    mImpl->mHaveLoadedEmbeddedFile = false;
}

void ZozIO::SetFilePaths(const char* fullPath)
{
    mImpl->mFullPath = fullPath;
    mImpl->mDataDirectory = ZozPathUtils::GetFolderName(fullPath);
    mImpl->mFileName = ZozPathUtils::GetFileName(fullPath, true);
}

bool ZozIO::OpenCommon(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info)
{
    mInflateBudget.Reset();
    if (!ReadHeader(refuseUnknown, checkCRC, openMainSection, info)) {
        if (mImpl->mCurrentSection != -1)
            ProjectClearSection();
        mImpl->CloseTopFile();
        return false;
    }
    return true;
}

bool ZozIO::ProjectOpen(const char* path, ZozReader* reader, bool checkCRC, bool openMainSection,
                        ZozIOFileHeaderInfo* info)
{
    PrepareProject();
    mImpl->mGivenPath = path ? path : "";
    mImpl->mDataDirectory = GetDataDirectory(false);
    mImpl->mReader = reader;
    mImpl->mWriter = nullptr;
    // GetDataDirectory(false) gives a folder only when it exists: for "a.zoz" it looks for
    // "a.fbd/". An empty answer means that the path itself is the project file.
    if (mImpl->mDataDirectory.IsEmpty()) {
        // The importer's probes and its reader open the same small file in turn: one open serves them all.
        if (ZozIOSharedOpen* shared = path ? ZozIOSharedOpen::Take(path) : nullptr) {
            mImpl->mTopFile->Open(shared->GetFile());
            mImpl->mShared = shared;
        } else if (path) {
            mImpl->mTopFile->Open(path, ZozFile::eReadOnly, true, ReadCacheSize(mImpl->mCacheSize));
        }
        mImpl->mAccessMode = 0;
        SetFilePaths(mImpl->mGivenPath);
    } else {
        // An older save keeps its project inside a folder named after the file.
        mImpl->mFileName = "Project";
        ZozString project = ZozPathUtils::Bind(mImpl->mDataDirectory, "Project");
        mImpl->mFullPath = project + ".txt";
        // The text project is tried before the binary one, so it wins where both exist. The full
        // path keeps the last name tried, and the error below shows it.
        if (!mImpl->mTopFile->Open(mImpl->mFullPath, ZozFile::eReadOnly, true, ReadCacheSize(mImpl->mCacheSize))) {
            mImpl->mFullPath = project + ".bin";
            mImpl->mTopFile->Open(mImpl->mFullPath, ZozFile::eReadOnly, true, ReadCacheSize(mImpl->mCacheSize));
        }
        mImpl->mAccessMode = 0;
    }
    if (!mImpl->mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to open file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    return OpenCommon(true, checkCRC, openMainSection, info);
}

bool ZozIO::ProjectOpen(ZozFile* file, ZozReader* reader, bool checkCRC, bool openMainSection,
                        ZozIOFileHeaderInfo* info)
{
    PrepareProject();
    mImpl->mGivenPath = file ? file->GetFilePathName() : "";
    mImpl->mDataDirectory = GetDataDirectory(false);
    mImpl->mReader = reader;
    mImpl->mWriter = nullptr;
    if (file)
        mImpl->mTopFile->Open(file);
    // The caller's file decides the access mode that ProjectCreateExtensionSection checks later: 0
    // refuses, 1 adds at the current position, and 2 first looks at the last footer in the file.
    switch (file ? file->GetFileMode() : ZozFile::EMode(0)) {
    case ZozFile::eReadOnly:
        mImpl->mAccessMode = 0;
        break;
    case ZozFile::eCreateReadWrite:
        mImpl->mAccessMode = 2;
        break;
    case ZozFile::eReadWrite:
        mStatus.SetCode(ZozStatus::eFailure, "%s", "");
        ProjectClear();
        return false;
    default:
        mImpl->mAccessMode = 1;
        break;
    }
    SetFilePaths(mImpl->mGivenPath);
    if (!mImpl->mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to open file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    return OpenCommon(true, checkCRC, openMainSection, info);
}

bool ZozIO::ProjectOpen(ZozStream* stream, void* streamData, ZozReader* reader, bool checkCRC, bool openMainSection,
                        ZozIOFileHeaderInfo* info)
{
    PrepareProject();
    mImpl->mReader = reader;
    mImpl->mWriter = nullptr;
    mImpl->mTopFile->Open(stream, streamData, "rb");
    mImpl->mAccessMode = 0;
    if (!mImpl->mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to open stream %p with data %p", static_cast<void*>(stream),
                        streamData);
        return false;
    }
    return OpenCommon(true, checkCRC, openMainSection, info);
}

bool ZozIO::ProjectOpen(void* address, unsigned int size, ZozReader* reader, bool checkCRC, bool openMainSection,
                        ZozIOFileHeaderInfo* info)
{
    PrepareProject();
    mImpl->mReader = reader;
    mImpl->mWriter = nullptr;
    // The block stays the caller's and is never grown or moved, so it is only read.
    mImpl->mTopFile->OpenReadOnly(address, size);
    mImpl->mAccessMode = 0;
    if (!mImpl->mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to open file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    return OpenCommon(true, checkCRC, openMainSection, info);
}

bool ZozIO::ProjectOpenDirect(const char* path, ZozReader* reader, bool checkCRC, bool openMainSection,
                              ZozIOFileHeaderInfo* info)
{
    // Takes the path as it stands, with no look for an older save's folder and no shared open. An
    // unknown header is let through as well: ReadHeader then treats the file as text of version
    // 1000.
    PrepareProject();
    mImpl->mGivenPath = path ? path : "";
    mImpl->mDataDirectory = ZozPathUtils::GetFolderName(mImpl->mGivenPath);
    mImpl->mFileName = ZozPathUtils::GetFileName(mImpl->mGivenPath, true);
    mImpl->mFullPath = mImpl->mDataDirectory.IsEmpty() ? mImpl->mFileName
                                                       : ZozPathUtils::Bind(mImpl->mDataDirectory, mImpl->mFileName);
    mImpl->mReader = reader;
    mImpl->mWriter = nullptr;
    if (path)
        mImpl->mTopFile->Open(mImpl->mFullPath, ZozFile::eReadOnly, true, ReadCacheSize(mImpl->mCacheSize));
    mImpl->mAccessMode = 0;
    if (!mImpl->mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to open file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    return OpenCommon(false, checkCRC, openMainSection, info);
}

// Settles, in order, the header and version, word width, header extension, supported version,
// cipher layer, section positions and, if asked for, the main section. Each step uses what the
// earlier ones left in mImpl, so the order matters. On false, OpenCommon closes the file.
bool ZozIO::ReadHeader(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info)
{
    if (info) {
        info->mDefaultRenderResolution.mIsOK = false;
        info->mCreationTimeStampPresent = false;
    }
    long long version;
    // BinaryReadHeader goes back to where it started when the mark does not match, so the text
    // check reads from the same place.
    if (BinaryReadHeader()) {
        mImpl->mBinary = true;
        version = (long long)mImpl->mHeaderVersion;
    } else if (AsciiReadHeader()) {
        mImpl->mBinary = false;
        version = (long long)mImpl->mHeaderVersion;
    } else if (refuseUnknown) {
        mStatus.SetCode(ZozStatus::eFailure, "File is corrupted %s", mImpl->mFileName.Buffer());
        return false;
    } else {
        mImpl->mBinary = false;
        version = 1000;
    }
    mImpl->mFileVersion = version > INT_MAX ? INT_MAX : int(version);

    // The caller retries with a stream of the other word width; the status stays as it is.
    if (version <= 7400 && mImpl->mBinaryType != eBinary32)
        return false;
    if (version >= 7500 && mImpl->mBinaryType != eBinary64)
        return false;

    mImpl->mEmbedded = version >= 2000;

    long long position = mImpl->mTopFile->Tell();
    if (!ProjectReadExtendedHeader(position, info))
        return false;
    mImpl->mTopFile->Seek(position, ZozFile::eBegin);
    // The number in the header is not exact for every file: BinaryWriteHeader stores 3000 for
    // 5800. With an extension found, mFileVersion decides instead.
    if (mImpl->mExtensionFound)
        version = mImpl->mFileVersion;

    // Without Zoz7Support, 7700 is refused and the message reads 7.7.0; 8000 and above are refused
    // either way.
    if (version >= 8000 || (version >= 7000 && version <= 7999 && !mImpl->mZoz7Support)) {
        mStatus.SetCode(ZozStatus::eInvalidFileVersion,
                        "ZOZ file version %lld.%lld.%lld is not supported in this product", version / 1000,
                        version % 1000 / 100, version % 100);
        mImpl->mSectionPositions.Clear();
        mImpl->mSectionVersions.Clear();
        mImpl->mSectionVersions.Add(mImpl->mFileVersion);
        return false;
    }

    if (mImpl->mEncrypted) {
        // The body after the header extension and its key block reads through the cipher layer.
        if (checkCRC && !CheckCRC())
            return false;
        char key[kZozKeySize];
        if (!ReadEncryptionKey(key)) {
            mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", mImpl->mFileName.Buffer());
            return false;
        }
        ZozChainedFile* top = mImpl->mTopFile;
        // The new layer starts just after the key block and becomes mTopFile. Later reads, the
        // section walk included, must go through it to get the deciphered bytes.
        mImpl->mTopFile = ZozNew<ZozEncryptedFile>(key, top->Tell(), top, ZozFile::eReadOnly, true);
    }

    if (mImpl->mBinary)
        BinaryReadSectionPosition();
    else
        ASCIIReadSectionPosition();
    return openMainSection ? ProjectOpenSection(0) : true;
}

void ZozIO::WriteSectionHeader()
{
    // Every binary section starts with "FileId", "CreationTime" and "Creator"; its footer carries the check.
    ProjectWriteSectionHeader();
}

bool ZozIO::CheckSectionHeader()
{
    return BinaryReadSectionHeader();
}

void ZozIO::ReadPassword()
{
    BinaryReadSectionPassword();
}

// ---- the binary frame

bool ZozIO::BinaryReadHeader()
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !file->IsOpen())
        return false;
    long long start = file->Tell();
    unsigned char header[kHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header ||
        (std::memcmp(header, kMagic, 21) != 0 && std::memcmp(header, kOldMagic, 21) != 0)) {
        file->Seek(start, ZozFile::eBegin);
        return false;
    }
    uint32_t version;
    // The version is stored in the writer's byte order. 7700 is 0x1E14: with the swap flag set its
    // bytes are 00 00 1E 14, which load as 0x141E0000 and swap back to 0x1E14.
    std::memcpy(&version, header + 23, 4);
    mImpl->mSwap = header[22] != 0;
    if (mImpl->mSwap)
        version = __builtin_bswap32(version);
    mImpl->mHeaderVersion = version;
    mImpl->mFileVersion = version > uint32_t(INT_MAX) ? INT_MAX : int(version);
    return true;
}

void ZozIO::BinaryWriteHeader()
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!mImpl->mBinary || !file)
        return;
    unsigned char header[kHeaderSize];
    std::memcpy(header, kMagic, 20);
    header[20] = 0x00;
    header[21] = 0x1A;
    header[22] = 0x00;
    // Of the versions SettleVersion gives, only 5800 is below 6000; it is stored as 3000 and the
    // rest as they are.
    uint32_t version = uint32_t(mImpl->mFileVersion < 6000 ? 3000 : mImpl->mFileVersion);
    std::memcpy(header + 23, &version, 4);
    mImpl->CheckWrite(file->Write(header, sizeof header) == sizeof header);
}

// Ends a section at the current position with 1 to 16 zeros up to a multiple of 16, a 128-byte
// block and the 16-byte code. A main section ending at 100 gets 12 zeros, its block starts at 112
// and the footer ends at 256. An extension from 256 to 1000 gets 8 zeros, and its distance is 1008
// - 256 = 752. A start of 0 stands for the main section and stores distance 0.
bool ZozIO::BinaryWriteExtensionCode(long long start, unsigned int version)
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file)
        return false;
    long long c = file->Tell();
    int padding = 16 - int(c % 16);
    unsigned char zeros[16] = {};
    if (file->Write(zeros, size_t(padding)) != size_t(padding))
        return false;
    unsigned char block[kFooterBlockSize] = {};
    uint32_t distance = start > 0 && start < c ? uint32_t(c + padding - start) : 0;
    uint32_t stored = version;
    if (mImpl->mSwap) {
        distance = __builtin_bswap32(distance);
        stored = __builtin_bswap32(stored);
    }
    std::memcpy(block, &distance, 4);
    std::memcpy(block + 4, &stored, 4);
    bool complete = file->Write(block, sizeof block) == sizeof block;
    complete = file->Write(kFooterCode, sizeof kFooterCode) == sizeof kFooterCode && complete;
    if (!complete || file->GetLastError() != 0) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    return true;
}

// Looks for a footer that ends at end and gives back its section's start, or 0 for the main
// section. With end 1152 the block is at 1152 - 144 = 1008, and a distance of 752 leads back to
// 256. Once it has moved, the file is put back at end, which ProjectCreateExtensionSection relies
// on when it appends.
bool ZozIO::BinaryReadExtensionCode(long long end, long long& start, unsigned int& version)
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file)
        return false;
    // Footers end on a multiple of 16, so up to 15 extra bytes after the last one are rounded
    // away. A file shorter than a footer gives a negative position and has none.
    long long block = (end & ~15LL) - (kFooterBlockSize + 16);
    if (block < 0)
        return false;
    file->Seek(block, ZozFile::eBegin);
    unsigned char footer[kFooterBlockSize];
    unsigned char code[16];
    if (file->Read(footer, sizeof footer) != sizeof footer || file->Read(code, sizeof code) != sizeof code ||
        std::memcmp(code, kFooterCode, sizeof code) != 0) {
        file->Seek(end, ZozFile::eBegin);
        return false;
    }
    uint32_t distance, stored;
    std::memcpy(&distance, footer, 4);
    std::memcpy(&stored, footer + 4, 4);
    if (mImpl->mSwap) {
        distance = __builtin_bswap32(distance);
        stored = __builtin_bswap32(stored);
    }
    start = distance ? block - (long long)distance : 0;
    version = stored;
    file->Seek(end, ZozFile::eBegin);
    return true;
}

// Builds the section lists by walking back from the end of the file: each footer gives its
// section's start, and that start is the end of the section before it. The main footer with
// distance 0 ends the walk, and so does a place without a footer.
bool ZozIO::BinaryReadSectionPosition()
{
    ZozChainedFile* file = mImpl->mTopFile;
    mImpl->mSectionPositions.Clear();
    mImpl->mSectionVersions.Clear();
    long long first = file->Tell();
    mImpl->mSectionPositions.Add(first);
    mImpl->mSectionVersions.Add(mImpl->mFileVersion);
    file->Seek(0, ZozFile::eEnd);
    long long end = file->Tell();
    long long start;
    unsigned int version;
    while (BinaryReadExtensionCode(end, start, version)) {
        if (start == 0) {
            if (version != 0)
                mImpl->mSectionVersions[0] = int(version > unsigned(INT_MAX) ? INT_MAX : version);
            break;
        }
        // A start outside the sections found so far is damage, and it could make the walk go round for ever.
        if (start < first || start >= end)
            break;
        // The walk meets the last section first, so inserting at 1 leaves them in file order: the
        // second extension goes in first, and the first one then pushes it to index 2. One index
        // serves both lists, so they must grow together. A stored version of 0 is entered as 4000.
        if (mImpl->mSectionPositions.InsertAt(1, start) < 0 ||
            mImpl->mSectionVersions.InsertAt(1, version ? int(version > unsigned(INT_MAX) ? INT_MAX : version) : 4000) <
                0)
            break;
        end = start;
    }
    file->Seek(first, ZozFile::eBegin);
    return true;
}

void ZozIO::BinaryWriteSectionFooter()
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !file->IsOpen())
        return;
    // Made from the creation time that the section's "FileId" and "CreationTime" were written with.
    unsigned char check[kSourceCheckSize];
    CreateSourceCheck(check);
    mImpl->CheckWrite(file->Write(check, sizeof check) == sizeof check);
    int section = mImpl->mCurrentSection;
    long long start = section > 0 ? mImpl->mSectionPositions[section] : 0;
    BinaryWriteExtensionCode(start, unsigned(ProjectGetSectionVersion(section)));
}

// Reads the check at the current position and leaves the position unchanged. A short read gives
// zeros rather than a half-filled block.
void ZozIO::BinaryReadSectionFooter(unsigned char* block)
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !block)
        return;
    long long here = file->Tell();
    if (file->Read(block, kSourceCheckSize) != kSourceCheckSize)
        std::memset(block, 0, kSourceCheckSize);
    file->Seek(here, ZozFile::eBegin);
}

// ---- creating

void ZozIODeleteOlderSaveFolder(const ZozString& name)
{
    // The project folder of an older save: the name with its final ".zoz" made ".fbd", and only a folder.
    int length = name.GetLen();
    if (length >= 4 && ZozString(name.Buffer() + length - 4).CompareNoCase(".zoz") == 0) {
        ZozString folder(name.Buffer(), size_t(length - 4));
        folder += ".fbd";
        if (ZozPathUtils::Exist(folder))
            ZozPathUtils::Delete(folder);
    }
}

bool ZozIO::ProjectCreateEmpty(const char* path, ZozWriter* writer, int version, bool binary, bool encrypted)
{
    PrepareProject();
    // Taken once, before anything is written, because the section header and its check are both
    // made from this time and must agree.
    ZozGetCurrentLocalTime(mImpl->mCreationTime);
    mImpl->mBinary = binary;
    mImpl->mEncrypted = binary && encrypted;
    ZozString name = path ? path : "";
    // A ".tmp" name is kept because GetTmpProjectName makes such names; "a" becomes "a.zoz" and
    // "a.txt" becomes "a.txt.zoz".
    if (!ExtensionIs(name, "zoz") && !ExtensionIs(name, "tmp"))
        name += ".zoz";
    mImpl->mGivenPath = name;
    SetFilePaths(name);
    mImpl->mFileVersion = SettleVersion(version);
    mImpl->mReader = nullptr;
    mImpl->mWriter = writer;
    if (!path) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to create file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    mImpl->mAccessMode = 1;
    if (writer && writer->ReplacesTargetOnSuccess()) {
        // The target and an older save's folder stay as they are until the exporter swaps the new file in, so a
        // failed or cancelled write loses nothing. Created beside the target, the rename stays on one file system.
        ZozString folder, prefix;
        ZozFileUtils::GetReplacementPlace(mImpl->mFullPath, folder, prefix);
        if (!mImpl->mTopFile->OpenTemporary(folder, prefix, binary, mImpl->mCacheSize)) {
            mStatus.SetCode(ZozStatus::eFailure, "Unable to create file %s", mImpl->mFullPath.Buffer());
            return false;
        }
        writer->SetCreatedFiles(mImpl->mTopFile->GetFilePathName(), name);
        return true;
    }
    if (ZozFileUtils::Exist(name) && !ZozPathUtils::Exist(name))
        ZozFileUtils::Delete(name);
    // ProjectOpen prefers the project folder of an older save to the file itself, so a folder left
    // here would hide the new file.
    ZozIODeleteOlderSaveFolder(name);
    if (!mImpl->mTopFile->Open(mImpl->mFullPath, ZozFile::eCreateReadWrite, binary, mImpl->mCacheSize)) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to create file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    return true;
}

bool ZozIO::ProjectCreateEmpty(ZozStream* stream, void* streamData, ZozWriter* writer, int version, bool binary,
                               bool encrypted)
{
    PrepareProject();
    ZozGetCurrentLocalTime(mImpl->mCreationTime);
    mImpl->mBinary = binary;
    mImpl->mEncrypted = binary && encrypted;
    mImpl->mFileVersion = SettleVersion(version);
    mImpl->mReader = nullptr;
    mImpl->mWriter = writer;
    mImpl->mAccessMode = 1;
    if (!mImpl->mTopFile->Open(stream, streamData, binary ? "w+b" : "w+t")) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to create file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    return true;
}

bool ZozIO::ProjectCreate(const char* path, ZozWriter* writer, bool binary, bool encrypted, ZozIOFileHeaderInfo* info)
{
    if (!ProjectCreateEmpty(path, writer, info ? info->mFileVersion : 0, binary, encrypted))
        return false;
    return ProjectWriteHeader(info);
}

bool ZozIO::ProjectCreate(ZozStream* stream, void* streamData, ZozWriter* writer, bool binary, bool encrypted,
                          ZozIOFileHeaderInfo* info)
{
    if (!ProjectCreateEmpty(stream, streamData, writer, info ? info->mFileVersion : 0, binary, encrypted))
        return false;
    return ProjectWriteHeader(info);
}

bool ZozIO::ProjectCreate(void* address, unsigned int size, ZozWriter* writer, bool binary, bool encrypted,
                          ZozIOFileHeaderInfo* info)
{
    PrepareProject();
    ZozGetCurrentLocalTime(mImpl->mCreationTime);
    mImpl->mBinary = binary;
    mImpl->mEncrypted = binary && encrypted;
    mImpl->mFileVersion = SettleVersion(info ? info->mFileVersion : 7700);
    // The caller sees the version really used: a request for 7000 comes back as 7100.
    if (info)
        info->mFileVersion = mImpl->mFileVersion;
    mImpl->mReader = nullptr;
    mImpl->mWriter = writer;
    mImpl->mTopFile->Open(address, size_t(size));
    mImpl->mAccessMode = 1;
    return ProjectWriteHeader(info);
}

bool ZozIO::ProjectCreateDirect(const char* path, ZozWriter* writer, bool binary, bool encrypted,
                                ZozIOFileHeaderInfo* info)
{
    PrepareProject();
    ZozGetCurrentLocalTime(mImpl->mCreationTime);
    mImpl->mBinary = binary;
    mImpl->mEncrypted = binary && encrypted;
    mImpl->mReader = nullptr;
    mImpl->mWriter = writer;
    mImpl->mFileVersion = SettleVersion(info ? info->mFileVersion : 0);
    if (info)
        info->mFileVersion = mImpl->mFileVersion;
    mImpl->mGivenPath = path ? path : "";
    mImpl->mDataDirectory = ZozPathUtils::GetFolderName(mImpl->mGivenPath);
    mImpl->mFileName = ZozPathUtils::GetFileName(mImpl->mGivenPath, true);
    mImpl->mFullPath = mImpl->mDataDirectory.IsEmpty() ? mImpl->mFileName
                                                       : ZozPathUtils::Bind(mImpl->mDataDirectory, mImpl->mFileName);
    if (path)
        mImpl->mTopFile->Open(path, ZozFile::eCreateReadWrite, binary, mImpl->mCacheSize);
    mImpl->mAccessMode = 1;
    return ProjectWriteHeader(info);
}

bool ZozIO::ProjectWriteHeader(ZozIOFileHeaderInfo* info)
{
    if (!mImpl->mTopFile || !mImpl->mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "Unable to create file %s", mImpl->mFullPath.Buffer());
        return false;
    }
    ProjectWrite_BeginFileHeader();
    ProjectWriteExtendedHeader(info);
    return ProjectWrite_EndFileHeader();
}

bool ZozIO::ProjectWrite_BeginFileHeader()
{
    if (!mImpl->mTopFile || !mImpl->mTopFile->IsOpen())
        return false;
    if (mImpl->mBinary)
        BinaryWriteHeader();
    else
        AsciiWriteHeader();
    mImpl->mCurrentSectionMode = 1;
    return !mStatus.Error();
}

bool ZozIO::ProjectWrite_EndFileHeader()
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !file->IsOpen() || file->GetLastError() != 0) {
        mStatus.SetCode(ZozStatus::eFailure, "%s", "");
        return false;
    }
    if (mImpl->mEncrypted && mImpl->mBinary) {
        // The header extension's list ends, its key block follows in clear, and the rest goes through the cipher.
        mImpl->mDepth = 0;
        mImpl->BinaryCloseFieldList();
        // The body's first record must not find the start of a record from the header extension.
        mImpl->ResetWritingState();
        char key[kZozKeySize];
        if (!WriteEncryptionKey(key))
            return false;
        mImpl->mTopFile = ZozNew<ZozEncryptedFile>(key, file->Tell(), file, ZozFile::eCreateReadWrite, true);
        file = mImpl->mTopFile;
    }
    // Taken after the cipher layer is in place, so the main section's position is one that
    // mTopFile itself reports and can seek to.
    mImpl->mSectionPositions.Add(file->Tell());
    mImpl->mSectionVersions.Add(mImpl->mFileVersion);
    mImpl->mCurrentSection = mImpl->mSectionPositions.GetCount() - 1;
    WriteSectionHeader();
    return !mStatus.Error();
}

// ---- sections

bool ZozIO::ProjectOpenSection(int section)
{
    // Sections do not nest: the current one must be closed first, and this refusal sets no error
    // in mStatus.
    if (mImpl->mCurrentSection != -1)
        return false;
    if (section < 0 || section >= mImpl->mSectionPositions.GetCount()) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    mImpl->mCurrentSection = section;
    // The main list is parsed once and kept until ProjectClear, so coming back to section 0 costs
    // no second parse. Extension lists are deleted when their section closes.
    if (section == 0 && mImpl->mMainListCached) {
        mImpl->mSectionRootList = mImpl->mCurrentList = mImpl->mMainList;
    } else {
        bool parsed = false;
        try {
            mImpl->mSectionRootList = ZozNew<ZozIOFieldList>(mImpl->mTopFile, mImpl->mSectionPositions[section],
                                                             mImpl->mBinary, mImpl->mSwap, mImpl->mBinaryType);
            mImpl->mCurrentList = mImpl->mSectionRootList;
            mImpl->mSectionRootList->SetInflateBudget(&mInflateBudget);
            parsed = mImpl->mSectionRootList->Parse();
        } catch (const std::bad_alloc&) {
            // Sizes in a damaged file can ask for more memory than there is; that is reported as a
            // corrupted file rather than thrown to the caller.
            parsed = false;
        }
        if (!parsed || (mImpl->mBinary && !CheckSectionHeader())) {
            ProjectClearSection();
            mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", mImpl->mFileName.Buffer());
            return false;
        }
        if (section == 0) {
            mImpl->mMainList = mImpl->mSectionRootList;
            mImpl->mMainListCached = true;
        }
    }
    if (mImpl->mBinary)
        ReadPassword();
    mImpl->mCurrentSectionMode = 0;
    return true;
}

bool ZozIO::ProjectOpenMainSection()
{
    return ProjectOpenSection(0);
}

bool ZozIO::ProjectOpenExtensionSection(int extension)
{
    return ProjectOpenSection(extension + 1);
}

bool ZozIO::ProjectCreateExtensionSection(bool overwriteLastExtensionSection)
{
    // Starts a section after those already written, only in a binary file with no section open. A
    // file being created goes on at its current position. A file with access mode 2 is first
    // examined at its end, where the last extension can be replaced.
    ZozChainedFile* file = mImpl->mTopFile;
    if ((file && !file->IsOpen()) || !file || mImpl->mCurrentSection != -1 || !mImpl->mBinary)
        return false;
    bool reuseLast = false;
    if (mImpl->mAccessMode == 2 && !mImpl->mEncrypted) {
        file->Seek(0, ZozFile::eEnd);
        long long end = file->Tell();
        long long start;
        unsigned int version;
        // A file that ends without a footer gets one for its main section first, so the new
        // section begins after it on a multiple of 16.
        if (BinaryReadExtensionCode(end, start, version)) {
            // Start 0 belongs to the main section, which is not cut away; only an extension is
            // replaced, at its old start and with its old index.
            if (start != 0 && overwriteLastExtensionSection && mImpl->mSectionPositions.GetCount() > 1) {
                file->Seek(start, ZozFile::eBegin);
                file->Truncate(start);
                mImpl->mCurrentSection = mImpl->mSectionPositions.GetCount() - 1;
                mImpl->mSectionVersions[mImpl->mCurrentSection] = mImpl->mFileVersion;
                reuseLast = true;
            }
        } else if (!BinaryWriteExtensionCode(0, unsigned(mImpl->mFileVersion))) {
            return false;
        }
    } else if (mImpl->mAccessMode != 1) {
        return false;
    }
    if (!reuseLast) {
        mImpl->mSectionPositions.Add(file->Tell());
        mImpl->mSectionVersions.Add(mImpl->mFileVersion);
        mImpl->mCurrentSection = mImpl->mSectionPositions.GetCount() - 1;
    }
    mImpl->mCurrentSectionMode = 1;
    WriteSectionHeader();
    if (mStatus.Error()) {
        mImpl->mSectionPositions.RemoveLast();
        mImpl->mSectionVersions.RemoveLast();
        mImpl->mCurrentSection = -1;
        return false;
    }
    return true;
}

void ZozIO::ProjectCloseSection()
{
    // The section's levels hold the bytes deferred arrays inflate from.
    DrainArrays();
    if (mImpl->mCurrentSectionMode == 1 && mImpl->mBinary && mImpl->mCurrentSection != -1 && mImpl->mTopFile &&
        mImpl->mTopFile->IsOpen()) {
        // Blocks a failed writer left open are not closed one by one: the top-level list is ended as it stands.
        mImpl->mDepth = 0;
        mImpl->BinaryCloseFieldList();
        BinaryWriteSectionFooter();
    }
    ProjectClearSection();
}

void ZozIO::ProjectClearSection()
{
    // The cached main list is only rewound, because ProjectOpenSection hands it out again; the
    // list of an extension is deleted with its section.
    if (mImpl->mCurrentSection == 0 && mImpl->mMainListCached) {
        mImpl->mMainList->ResetPosition();
    } else if (mImpl->mSectionRootList != mImpl->mMainList) {
        ZozDelete(mImpl->mSectionRootList);
    }
    mImpl->mSectionRootList = nullptr;
    mImpl->mCurrentList = nullptr;
    mImpl->mCurrentSection = -1;
    mImpl->mPasswordProtected = false;
    mImpl->mStoredPassword.Clear();
    mImpl->ResetWritingState();
}

// ---- closing

bool ZozIO::ProjectClose(void** data, size_t* size)
{
    if (mImpl->mTopFile && mImpl->mTopFile->IsOpen()) {
        ProjectCloseSection();
        // Asked for after the section is closed, so the size includes the list's end and the
        // footer, and before CloseTopFile lets go of the block.
        if (data && size)
            mImpl->mTopFile->GetMemoryFileInfo(data, *size);
        mImpl->CloseTopFile();
    }
    ProjectClear();
    return true;
}

void ZozIO::ProjectReset()
{
    if (mImpl->mTopFile && mImpl->mTopFile->IsOpen()) {
        ProjectCloseSection();
        mImpl->CloseTopFile();
    }
    ProjectClear();
    mImpl->mRootFile = ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
    mImpl->mTopFile = mImpl->mRootFile;
    mImpl->mInputLength = -1;
}

void ZozIO::ProjectClear()
{
    // Options such as the cache size, compression and Zoz7Support are not touched. Deferred arrays
    // finish first, as they read bytes that the lists deleted below hold.
    DrainArrays();
    InternalImpl& impl = *mImpl;
    impl.mEmbedded = impl.mBinary = impl.mSwap = impl.mEncrypted = false;
    impl.mFileVersion = 7700;
    impl.mHeaderVersion = 0;
    // The section lists read through the chain; they go before it.
    ProjectClearSection();
    ZozDelete(impl.mMainList);
    impl.mMainList = nullptr;
    impl.mMainListCached = false;
    // A shared leaf goes back open; the chain never owned it.
    if (impl.mShared) {
        impl.mShared->GiveBack();
        impl.mShared = nullptr;
    }
    // mRootFile is either this same object or the file beneath a cipher layer, so only the top is
    // deleted and both pointers are set to null.
    ZozDelete(impl.mTopFile);
    impl.mTopFile = impl.mRootFile = nullptr;
    impl.mInputLength = -1;
    impl.mDataDirectory.Clear();
    impl.mGivenPath.Clear();
    impl.mFileName.Clear();
    impl.mFullPath.Clear();
    impl.mPathScratch.Clear();
    impl.mExtractionFolder.Clear();
    impl.mSectionPositions.Clear();
    impl.mSectionVersions.Clear();
    impl.mUsedEmbeddedNames.Clear();
    impl.mHaveLoadedEmbeddedFile = false;
}

// ---- versions

int ZozIO::ProjectConvertVersionNumber(int version, int& major, int& minor, int& revision)
{
    // 7501 gives 7, 5 and 1 and returns 7500. The revision keeps two digits, so 7099 gives 7, 0
    // and 99.
    major = version / 1000;
    minor = version % 1000 / 100;
    revision = version % 100;
    return version / 100 * 100;
}

int ZozFileVersionStrToInt(const char* name)
{
    static const struct
    {
        const char* mName;
        int mValue;
    } kNames[] = {
        {"ZOZ202000", 202000},      {"ZOZ201900", 201900}, {"ZOZ201800", 201800},    {"ZOZ201600", 201600},
        {"ZOZ201400", 201400},      {"ZOZ201300", 201300}, {"ZOZ201200", 201200},    {"ZOZ201100", 201100},
        {"ZOZ201000", 201000},      {"ZOZ200900", 200900}, {"ZOZ200611", 200611},    {"ZOZ200608", 200608},
        {"ZOZ200602_ZD75", 200602}, {"ZOZ60_MB60", 6000},  {"ZOZ200508_MB70", 2005},
    };
    if (!name)
        return -1;
    for (const auto& entry : kNames)
        if (std::strcmp(name, entry.mName) == 0)
            return entry.mValue;
    return -1;
}

void ZozManager::GetFileFormatVersion(int& major, int& minor, int& revision)
{
    // The version this system writes by default.
    ZozIO::ProjectConvertVersionNumber(7700, major, minor, revision);
}

// ---- paths

ZozString ZozIO::GetDirectory(bool create, const char* extension)
{
    if (mImpl->mGivenPath.IsEmpty())
        return ZozString();
    // For "/a/b.zoz" and ".fbd" this is "/a/b.fbd/". An existing folder is returned whatever
    // create says; an absent one is created or, with create false, answered with an empty string.
    // After a failed creation the name still comes back and only mStatus tells.
    ZozString folder = WithSlash(ZozPathUtils::ChangeExtension(mImpl->mGivenPath, extension));
    if (ZozPathUtils::Exist(folder))
        return folder;
    if (!create)
        return ZozString();
    if (!ZozPathUtils::Create(folder))
        mStatus.SetCode(ZozStatus::eFailure, "Unable to create directory %s", folder.Buffer());
    return folder;
}

ZozString ZozIO::GetDataDirectory(bool create)
{
    return GetDirectory(create, ".fbd");
}

const char* ZozIO::GetRelativePath(const char* path)
{
    // The four path calls and GetTmpProjectName share mPathScratch: a returned pointer holds its
    // text only until the next of these calls or ProjectClear. A caller that needs two paths must
    // copy the first.
    mImpl->mPathScratch = ZozPathUtils::GetRelativePath(WithSlash(mImpl->mDataDirectory), path);
    return mImpl->mPathScratch.Buffer();
}

const char* ZozIO::GetRelativeFilePath(const char* path)
{
    mImpl->mPathScratch = ZozPathUtils::GetRelativeFilePath(WithSlash(mImpl->mDataDirectory), path);
    return mImpl->mPathScratch.Buffer();
}

const char* ZozIO::GetFullPath(const char* path)
{
    mImpl->mPathScratch = ZozPathUtils::Bind(mImpl->mDataDirectory, path);
    return mImpl->mPathScratch.Buffer();
}

const char* ZozIO::GetFullFilePath(const char* path)
{
    mImpl->mPathScratch = ZozPathUtils::Bind(mImpl->mDataDirectory, path);
    return mImpl->mPathScratch.Buffer();
}

const char* ZozIO::GetTmpProjectName(const char* path)
{
    ZozString name = path ? path : "";
    if (!ExtensionIs(name, "zoz"))
        name += ".zoz";
    mImpl->mPathScratch = ZozPathUtils::ChangeExtension(name, ".tmp");
    return mImpl->mPathScratch.Buffer();
}

// Moves a finished "a.tmp" to "a.zoz", deleting the old target before the rename and the older
// save's folder after it. A failure is explained in message, when given, and not in mStatus.
bool ZozIO::SwapFromTmpProject(const char* path, char* message, int messageSize)
{
    // A size of zero or less counts as 260, so a caller passing a message must then have room for
    // that many characters.
    size_t size = messageSize > 0 ? size_t(messageSize) : 260;
    ZozString target = path ? path : "";
    if (!ExtensionIs(target, "zoz"))
        target += ".zoz";
    ZozString temporary = GetTmpProjectName(path);
    if (ZozFileUtils::Exist(target)) {
        if (!ZozFileUtils::Delete(target) ||
            (ZozFileUtils::Exist(temporary) && !ZozFileUtils::Rename(temporary, target))) {
            if (message)
                ZUDAVI_sprintf(message, size, "Can't overwrite %s. File is read-only.", target.Buffer());
            return false;
        }
        // The project folder of the older save, as the message names it.
        ZozString folder = ZozPathUtils::ChangeExtension(target, ".fbd");
        // The target has been dealt with by now, so false here means only that the old folder
        // stayed. ProjectOpen would still look in that folder first.
        if (ZozPathUtils::Exist(folder) && !ZozPathUtils::Delete(folder)) {
            if (message)
                ZUDAVI_sprintf(message, size,
                               "Failed at remove the older version of the file %s. File will remain on disk",
                               folder.Buffer());
            return false;
        }
        return true;
    }
    if (ZozFileUtils::Exist(temporary) && ZozFileUtils::Rename(temporary, target))
        return true;
    if (message)
        ZUDAVI_sprintf(message, size,
                       "Failed at renaming the new saved %s file to %s   Current saved file will be named %s",
                       temporary.Buffer(), target.Buffer(), temporary.Buffer());
    return false;
}

} // namespace zudavi
