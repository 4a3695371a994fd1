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
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zoziofieldzlib.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

// Record words and frame numbers go to the file as they are held in memory.
static_assert(std::endian::native == std::endian::little, "the record writer stores little-endian words as held");

namespace {

const char kMagic[21] = "Vizezir ZOZ Binary  ";
const char kOldMagic[21] = "Vevozodi ZOZ Binary ";
const unsigned char kFooterCode[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                       0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
constexpr int kFooterBlockSize = 128;
constexpr int kSourceCheckSize = 16;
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

void ZozIO::InternalImpl::BinaryCompleteLastField(long long position)
{
    long long start = GetThisField(mDepth);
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

unsigned ReadCacheSize(unsigned sizeInKB)
{
    return sizeInKB == 0 || sizeInKB >= kReadCacheKB ? sizeInKB : kReadCacheKB;
}

} // namespace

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

thread_local ZozIOSharedOpen* tsOfferedOpen = nullptr;

} // namespace

namespace {

// A path as the readers open it: relative paths from the current folder, cleaned.
ZozString SharedOpenPath(const char* path)
{
    return path && *path ? ZozPathUtils::Bind(ZozGetCurrentWorkPath().Buffer(), path, true) : ZozString();
}

} // namespace

ZozIOSharedOpen::ZozIOSharedOpen(const char* path) : mPath(SharedOpenPath(path)) {}

ZozIOSharedOpen::~ZozIOSharedOpen()
{
    Withdraw();
    ZozDelete(mFile);
}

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
    return mFile;
}

ZozIOSharedOpen* ZozIOSharedOpen::Take(const char* path)
{
    ZozIOSharedOpen* shared = tsOfferedOpen;
    if (!shared || !path || shared->mTaken || shared->mPath.IsEmpty() || shared->mPath != SharedOpenPath(path))
        return nullptr;
    if (!shared->mFile && !shared->mTried) {
        shared->mTried = true;
        struct stat info;
        if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || (long long)info.st_size > kLimit)
            return nullptr;
        ZozCachedFile* file = ZozNew<ZozCachedFile>();
        // The whole file in the buffer: the streams after the first read it from there.
        const size_t size = size_t(info.st_size);
        file->SetBufferSize(size > ZozCachedFile::kDefaultBufferSize ? size : ZozCachedFile::kDefaultBufferSize);
        if (!file->Open(path, ZozFile::eReadOnly, true)) {
            ZozDelete(file);
            return nullptr;
        }
        shared->mFile = file;
    }
    if (!shared->mFile)
        return nullptr;
    shared->mTaken = true;
    shared->mFile->ClearError();
    shared->mFile->Seek(0, ZozFile::eBegin);
    return shared;
}

// ---- construction and options

ZozIO::ZozIO(BinaryType type, ZozStatus& status) : mStatus(status), mImpl(nullptr)
{
    mStatus.Clear();
    if (type == eBinary32)
        mImpl = ZozNew<InternalImpl32>(status);
    else
        mImpl = ZozNew<InternalImpl64>(status);
    ProjectClear();
}

ZozIO::~ZozIO()
{
    if (mImpl->mTopFile && mImpl->mTopFile->IsOpen()) {
        ProjectCloseSection();
        mImpl->CloseTopFile();
    }
    ProjectClear();
    ZozDelete(mImpl);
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

// ---- opening

void ZozIO::PrepareProject()
{
    if (mImpl->mTopFile && mImpl->mTopFile->IsOpen()) {
        ProjectCloseSection();
        mImpl->CloseTopFile();
    }
    ProjectClear();
    mImpl->mRootFile = ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
    mImpl->mTopFile = mImpl->mRootFile;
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

bool ZozIO::ReadHeader(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info)
{
    if (info) {
        info->mDefaultRenderResolution.mIsOK = false;
        info->mCreationTimeStampPresent = false;
    }
    long long version;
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
    if (mImpl->mExtensionFound)
        version = mImpl->mFileVersion;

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
    uint32_t version = uint32_t(mImpl->mFileVersion < 6000 ? 3000 : mImpl->mFileVersion);
    std::memcpy(header + 23, &version, 4);
    mImpl->CheckWrite(file->Write(header, sizeof header) == sizeof header);
}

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

bool ZozIO::BinaryReadExtensionCode(long long end, long long& start, unsigned int& version)
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file)
        return false;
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

bool ZozIO::ProjectCreateEmpty(const char* path, ZozWriter* writer, int version, bool binary, bool encrypted)
{
    PrepareProject();
    ZozGetCurrentLocalTime(mImpl->mCreationTime);
    mImpl->mBinary = binary;
    mImpl->mEncrypted = binary && encrypted;
    ZozString name = path ? path : "";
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
    if (ZozFileUtils::Exist(name) && !ZozPathUtils::Exist(name))
        ZozFileUtils::Delete(name);
    // The project folder of an older save: the name with its final ".zoz" made ".fbd", and only a folder.
    int length = name.GetLen();
    if (length >= 4 && ZozString(name.Buffer() + length - 4).CompareNoCase(".zoz") == 0) {
        ZozString folder(name.Buffer(), size_t(length - 4));
        folder += ".fbd";
        if (ZozPathUtils::Exist(folder))
            ZozPathUtils::Delete(folder);
    }
    mImpl->mAccessMode = 1;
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
        mImpl->ResetWritingState();
        char key[kZozKeySize];
        if (!WriteEncryptionKey(key))
            return false;
        mImpl->mTopFile = ZozNew<ZozEncryptedFile>(key, file->Tell(), file, ZozFile::eCreateReadWrite, true);
        file = mImpl->mTopFile;
    }
    mImpl->mSectionPositions.Add(file->Tell());
    mImpl->mSectionVersions.Add(mImpl->mFileVersion);
    mImpl->mCurrentSection = mImpl->mSectionPositions.GetCount() - 1;
    WriteSectionHeader();
    return !mStatus.Error();
}

// ---- sections

bool ZozIO::ProjectOpenSection(int section)
{
    if (mImpl->mCurrentSection != -1)
        return false;
    if (section < 0 || section >= mImpl->mSectionPositions.GetCount()) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    mImpl->mCurrentSection = section;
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
    ZozChainedFile* file = mImpl->mTopFile;
    if ((file && !file->IsOpen()) || !file || mImpl->mCurrentSection != -1 || !mImpl->mBinary)
        return false;
    bool reuseLast = false;
    if (mImpl->mAccessMode == 2 && !mImpl->mEncrypted) {
        file->Seek(0, ZozFile::eEnd);
        long long end = file->Tell();
        long long start;
        unsigned int version;
        if (BinaryReadExtensionCode(end, start, version)) {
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
}

void ZozIO::ProjectClear()
{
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
    ZozDelete(impl.mTopFile);
    impl.mTopFile = impl.mRootFile = nullptr;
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

bool ZozIO::SwapFromTmpProject(const char* path, char* message, int messageSize)
{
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

// ---- record writing

void ZozIO::FieldWriteBegin(const char* name)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mFieldState != 0)
        mStatus.SetCode(ZozStatus::eFailure, "Begin Field error: last field not closed");
    impl.mFieldState = 1;
    if (impl.mBinary) {
        const char* text = name ? name : "";
        size_t length = std::strlen(text);
        if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
            ++text;
            length -= 2;
        }
        if (length > 255) {
            // The length byte cannot say more; a cut name would read back as another record.
            mStatus.SetCode(ZozStatus::eFailure, "Record name longer than 255 bytes");
            return;
        }
        ZozChainedFile* file = impl.mTopFile;
        long long position = file->Tell();
        if (!impl.FitsWord(position))
            return;
        impl.BinaryCompleteLastField(position);
        impl.SetThisField(impl.mDepth, position);
        impl.SetNextField(impl.mDepth, 0);
        impl.SetValueCount(impl.mDepth, 0);
        impl.SetValueSize(impl.mDepth, 0);
        unsigned char header[25 + 255] = {};
        size_t words = size_t(3 * impl.WordSize());
        header[words] = (unsigned char)length;
        std::memcpy(header + words + 1, text, length);
        size_t size = words + 1 + length;
        impl.CheckWrite(file->Write(header, size) == size);
    } else {
        impl.ASCIIWriteRecordName(name ? name : "");
    }
    impl.mLineIndent = impl.mIndentDepth * impl.mIndentDepth + 4;
    impl.mLineLength = impl.mLineIndent;
}

void ZozIO::FieldWriteEnd()
{
    if (!mImpl->CanWrite())
        return;
    mImpl->ASCIIWriteText("\n", 1);
    mImpl->mFieldState = 0;
}

void ZozIO::FieldWriteBlockBegin()
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mBinary && impl.mDepth >= kMaxDepth - 1) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : blocks nested too deep");
        return;
    }
    if (impl.mFieldState == 0)
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
    impl.mFieldState = 0;
    if (impl.mBinary) {
        ++impl.mDepth;
        impl.SetThisField(impl.mDepth, 0);
    }
    impl.ASCIIWriteText(" {\n", 3);
    ++impl.mIndentDepth;
}

void ZozIO::FieldWriteBlockEnd()
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mBinary) {
        if (impl.mDepth <= 0) {
            mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : no block open");
            return;
        }
        impl.BinaryCloseFieldList();
        --impl.mDepth;
        --impl.mIndentDepth;
        return;
    }
    if (impl.mIndentDepth > 0)
        --impl.mIndentDepth;
    impl.ASCIIWriteIndent(0);
    impl.ASCIIWriteText("}", 1);
    impl.mFieldState = 0;
}

// ---- record reading

namespace {

ZozIOFieldInstance* CurrentInstance(ZozIOFieldList* list)
{
    ZozIOField* field = list ? list->GetCurrentField() : nullptr;
    return field ? field->GetReadCurrent() : nullptr;
}

bool BeginInstance(ZozIOFieldList* list, ZozIOField* field, int index)
{
    if (!field)
        return false;
    list->SetCurrentField(index);
    ZozIOFieldInstance* instance = field->GetReadCurrent();
    if (!instance)
        return false;
    instance->mValueCursor = 0;
    return true;
}

} // namespace

bool ZozIO::FieldReadBegin(const char* name)
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    if (!list)
        return false;
    int index;
    ZozIOField* field = list->FindField(name, &index);
    return BeginInstance(list, field, index);
}

bool ZozIO::FieldReadBegin(const char* name, int instance)
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    if (!list)
        return false;
    int index;
    ZozIOField* field = list->FindField(name, &index);
    if (!field || instance < 0 || instance >= field->GetInstanceCount())
        return false;
    field->SetReadCurrent(instance);
    return BeginInstance(list, field, index);
}

bool ZozIO::FieldReadBegin(int field, int instance)
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    ZozIOField* found = list ? list->GetField(field) : nullptr;
    if (!found || instance < 0 || instance >= found->GetInstanceCount())
        return false;
    found->SetReadCurrent(instance);
    return BeginInstance(list, found, field);
}

void ZozIO::FieldReadEnd()
{
    ZozIOField* field = mImpl->mCurrentList ? mImpl->mCurrentList->GetCurrentField() : nullptr;
    if (field)
        field->IncReadCurrent();
}

bool ZozIO::FieldReadIsBlock()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance && instance->GetExtensionPosition() != 0;
}

bool ZozIO::FieldReadBlockBegin()
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    ZozIOFieldInstance* instance = CurrentInstance(list);
    if (!instance || instance->GetExtensionPosition() == 0)
        return false;
    int depth = 0;
    for (ZozIOFieldList* parent = list->GetParentFieldList(); parent; parent = parent->GetParentFieldList())
        ++depth;
    // A block must lie after its level's start and within the nesting any writer makes, so a walk always ends.
    bool parsed = false;
    if (depth + 1 < kMaxDepth && instance->GetExtensionPosition() > list->GetPosition()) {
        try {
            ZozIOFieldList* child = list->CreateChildFieldList(instance->GetExtensionPosition());
            child->SetLimit(instance->GetEndPosition());
            parsed = child->Parse();
        } catch (const std::bad_alloc&) {
            parsed = false;
        }
    }
    if (!parsed) {
        list->DeleteChildFieldList();
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", mImpl->mFileName.Buffer());
        return false;
    }
    mImpl->mCurrentList = list->GetChildFieldList();
    return true;
}

void ZozIO::FieldReadBlockEnd()
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    ZozIOFieldList* parent = list ? list->GetParentFieldList() : nullptr;
    if (!parent)
        return;
    mImpl->mCurrentList = parent;
    parent->DeleteChildFieldList();
}

void ZozIO::FieldReadResetPosition()
{
    if (mImpl->mCurrentList)
        mImpl->mCurrentList->ResetPosition();
}

int ZozIO::FieldGetCount()
{
    return mImpl->mCurrentList ? mImpl->mCurrentList->GetFieldCount() : 0;
}

const char* ZozIO::FieldGetName(int field)
{
    return mImpl->mCurrentList ? mImpl->mCurrentList->GetFieldName(field) : "";
}

int ZozIO::FieldGetInstanceCount(const char* name)
{
    ZozIOField* field = mImpl->mCurrentList ? mImpl->mCurrentList->FindField(name) : nullptr;
    return field ? field->GetInstanceCount() : 0;
}

int ZozIO::FieldGetIndex(const char* name)
{
    int index = -1;
    if (mImpl->mCurrentList)
        mImpl->mCurrentList->FindField(name, &index);
    return index;
}

int ZozIO::FieldGetInstanceCount(int field)
{
    ZozIOField* found = mImpl->mCurrentList ? mImpl->mCurrentList->GetField(field) : nullptr;
    return found ? found->GetInstanceCount() : 0;
}

int ZozIO::FieldReadGetCount()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance ? instance->GetValueCount() : 0;
}

int ZozIO::FieldReadGetRemain()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance ? instance->GetValueCount() - instance->mValueCursor : 0;
}

} // namespace zudavi

namespace zudavi {

// ---- values

void ZozIO::WriteValue(char code, const void* payload, size_t size, bool integer, const char* text)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mFieldState == 0)
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
    if (impl.mBinary) {
        unsigned char bytes[9];
        bytes[0] = (unsigned char)code;
        std::memcpy(bytes + 1, payload, size);
        bool complete = impl.mTopFile->Write(bytes, size + 1) == size + 1;
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + (long long)size + 1);
        if (!complete || impl.mTopFile->GetLastError() != 0) {
            if (integer)
                mStatus.SetCode(ZozStatus::eFailure, "Write error");
            else
                mStatus.SetCode(ZozStatus::eFailure);
        }
    } else {
        impl.ASCIIWriteScalar(text ? text : "");
    }
    ++impl.mFieldState;
}

// The text of one value; numbers are formatted in the "C" locale the readers and writers run under.
#define ZOZ_VALUE_TEXT(format, value)                                                                                  \
    char text[64];                                                                                                     \
    if (!mImpl->mBinary)                                                                                               \
        std::snprintf(text, sizeof text, format, value);                                                               \
    else                                                                                                               \
        text[0] = 0

void ZozIO::FieldWriteCH(char value)
{
    const char* escape = ZozAsciiEscapeFor(value);
    char text[2] = {value, 0};
    WriteValue('C', &value, 1, false, escape ? escape : text);
}
void ZozIO::FieldWriteByte(signed char value)
{
    ZOZ_VALUE_TEXT("%d", int(value));
    WriteValue('Z', &value, 1, true, text);
}
void ZozIO::FieldWriteUByte(unsigned char value)
{
    ZOZ_VALUE_TEXT("%u", unsigned(value));
    WriteValue('Z', &value, 1, true, text);
}
void ZozIO::FieldWriteShort(short value)
{
    ZOZ_VALUE_TEXT("%hd", value);
    WriteValue('Y', &value, 2, true, text);
}
void ZozIO::FieldWriteUShort(unsigned short value)
{
    ZOZ_VALUE_TEXT("%hu", value);
    WriteValue('Y', &value, 2, true, text);
}
void ZozIO::FieldWriteI(int value)
{
    ZOZ_VALUE_TEXT("%d", value);
    WriteValue('I', &value, 4, true, text);
}
void ZozIO::FieldWriteUI(unsigned int value)
{
    ZOZ_VALUE_TEXT("%u", value);
    WriteValue('I', &value, 4, true, text);
}
void ZozIO::FieldWriteB(bool value)
{
    int stored = value ? 1 : 0;
    ZOZ_VALUE_TEXT("%d", stored);
    WriteValue('I', &stored, 4, true, text);
}
void ZozIO::FieldWriteLL(long long value)
{
    ZOZ_VALUE_TEXT("%lld", value);
    WriteValue('L', &value, 8, true, text);
}
void ZozIO::FieldWriteULL(unsigned long long value)
{
    ZOZ_VALUE_TEXT("%llu", value);
    WriteValue('L', &value, 8, true, text);
}
void ZozIO::FieldWriteF(float value)
{
    // "%f" without its trailing zeros and point: 2 for 2.0, 0 for 1e-7.
    char text[64] = {};
    if (!mImpl->mBinary) {
        int length = std::snprintf(text, sizeof text, "%f", double(value));
        if (length > 0 && length < int(sizeof text) && std::strchr(text, '.')) {
            while (length > 0 && text[length - 1] == '0')
                text[--length] = 0;
            if (length > 0 && text[length - 1] == '.')
                text[--length] = 0;
        }
    }
    WriteValue('F', &value, 4, false, text);
}
void ZozIO::FieldWriteD(double value)
{
    ZOZ_VALUE_TEXT("%.15g", value);
    WriteValue('D', &value, 8, false, text);
}
#undef ZOZ_VALUE_TEXT
void ZozIO::FieldWriteFn(const float* values, unsigned int count)
{
    for (unsigned int i = 0; values && i < count; ++i)
        FieldWriteF(values[i]);
}
void ZozIO::FieldWrite3F(const float* values)
{
    FieldWriteFn(values, 3);
}
void ZozIO::FieldWrite4F(const float* values)
{
    FieldWriteFn(values, 4);
}
void ZozIO::FieldWriteDn(const double* values, unsigned int count)
{
    for (unsigned int i = 0; values && i < count; ++i)
        FieldWriteD(values[i]);
}
void ZozIO::FieldWrite3D(const double* values)
{
    FieldWriteDn(values, 3);
}
void ZozIO::FieldWrite4D(const double* values)
{
    FieldWriteDn(values, 4);
}

void ZozIO::FieldWriteT(ZozTime time)
{
    if (ProjectGetCurrentSection() != -1 && ProjectGetCurrentSectionVersion() >= 2001) {
        long long ticks = NeedTCConversion() ? ZozTCToLegacy(time.Get()) : time.Get();
        FieldWriteLL(ticks);
    } else {
        FieldWriteD(time.GetSecondDouble());
    }
}

void ZozIO::FieldWriteTS(ZozTimeSpan span)
{
    FieldWriteT(span.GetStart());
    FieldWriteT(span.GetStop());
}

void ZozIO::WriteString(const char* value)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (!value) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : NULL value");
        return;
    }
    size_t length = std::strlen(value);
    if (length > UINT32_MAX) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : string too long");
        return;
    }
    if (impl.mFieldState == 0)
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
    if (impl.mBinary) {
        // An object name class::name is stored as name, 0, 1, class.
        const char* separator = std::strstr(value, "::");
        uint32_t stored = uint32_t(length);
        unsigned char head[5] = {'S'};
        std::memcpy(head + 1, &stored, 4);
        ZozChainedFile* file = impl.mTopFile;
        bool complete = file->Write(head, 5) == 5;
        if (separator) {
            const char* name = separator + 2;
            size_t nameLength = length - size_t(name - value);
            size_t typeLength = size_t(separator - value);
            const unsigned char marks[2] = {0, 1};
            complete = file->Write(name, nameLength) == nameLength && complete;
            complete = file->Write(marks, 2) == 2 && complete;
            complete = file->Write(value, typeLength) == typeLength && complete;
        } else {
            complete = file->Write(value, length) == length && complete;
        }
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 5 + (long long)length);
        impl.CheckWrite(complete);
    } else {
        impl.ASCIIWriteString(value);
    }
    ++impl.mFieldState;
}

void ZozIO::FieldWriteC(const char* value)
{
    WriteString(value);
}
void ZozIO::FieldWriteS(const char* value)
{
    WriteString(value);
}
void ZozIO::FieldWriteS(const ZozString& value)
{
    WriteString(value.Buffer());
}
void ZozIO::FieldWriteObjectReference(const char* value)
{
    WriteString(value);
}

int ZozIO::GetFieldRMaxChunkSize() const
{
    if (mImpl->mBinary)
        return 2147483647;
    return mImpl->mZoz7Support ? 2688 : 762;
}

void ZozIO::FieldWriteR(const void* data, int size)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (size > GetFieldRMaxChunkSize()) {
        mStatus.SetCode(ZozStatus::eFailure, "Raw data size too large for current file mode");
        return;
    }
    if (size < 0) {
        // The length word cannot hold it.
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : negative size");
        return;
    }
    if (!data) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : NULL value");
        return;
    }
    if (impl.mFieldState == 0) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
        return;
    }
    if (impl.mBinary) {
        unsigned char head[5] = {'R'};
        uint32_t stored = uint32_t(size);
        std::memcpy(head + 1, &stored, 4);
        bool complete = impl.mTopFile->Write(head, 5) == 5;
        complete = impl.mTopFile->Write(data, size_t(size)) == size_t(size) && complete;
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 5 + size);
        impl.CheckWrite(complete);
    } else {
        impl.ASCIIWriteRawBlock(data, size);
    }
    ++impl.mFieldState;
}

bool ZozIO::BinaryWriteRawSize(int size)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return false;
    if (size < 0) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : negative size");
        return false;
    }
    if (impl.mFieldState == 0) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
        return false;
    }
    if (impl.mBinary) {
        unsigned char head[5] = {'R'};
        uint32_t stored = uint32_t(size);
        std::memcpy(head + 1, &stored, 4);
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 5 + size);
        impl.CheckWrite(impl.mTopFile->Write(head, 5) == 5);
    }
    ++impl.mFieldState;
    return !mStatus.Error();
}

void ZozIO::FieldWriteObjectBegin(const char* fieldName, const char* objectName, const char* typeName)
{
    FieldWriteBegin(fieldName);
    FieldWriteS(objectName);
    FieldWriteBlockBegin();
    if (typeName)
        FieldWriteS("Type", typeName);
}

void ZozIO::FieldWriteObjectEnd()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

void ZozIO::FieldWriteBlockBegin(const char*) {}

// The whole-record forms: begin, the value form, end.
#define ZOZ_WHOLE_RECORD(Operation, Type)                                                                              \
    void ZozIO::Operation(const char* name, Type value)                                                                \
    {                                                                                                                  \
        FieldWriteBegin(name);                                                                                         \
        Operation(value);                                                                                              \
        FieldWriteEnd();                                                                                               \
    }
ZOZ_WHOLE_RECORD(FieldWriteCH, char)
ZOZ_WHOLE_RECORD(FieldWriteByte, signed char)
ZOZ_WHOLE_RECORD(FieldWriteUByte, unsigned char)
ZOZ_WHOLE_RECORD(FieldWriteShort, short)
ZOZ_WHOLE_RECORD(FieldWriteUShort, unsigned short)
ZOZ_WHOLE_RECORD(FieldWriteI, int)
ZOZ_WHOLE_RECORD(FieldWriteUI, unsigned int)
ZOZ_WHOLE_RECORD(FieldWriteB, bool)
ZOZ_WHOLE_RECORD(FieldWriteLL, long long)
ZOZ_WHOLE_RECORD(FieldWriteULL, unsigned long long)
ZOZ_WHOLE_RECORD(FieldWriteF, float)
ZOZ_WHOLE_RECORD(FieldWriteD, double)
ZOZ_WHOLE_RECORD(FieldWrite3F, const float*)
ZOZ_WHOLE_RECORD(FieldWrite4F, const float*)
ZOZ_WHOLE_RECORD(FieldWrite3D, const double*)
ZOZ_WHOLE_RECORD(FieldWrite4D, const double*)
ZOZ_WHOLE_RECORD(FieldWriteT, ZozTime)
ZOZ_WHOLE_RECORD(FieldWriteTS, ZozTimeSpan)
ZOZ_WHOLE_RECORD(FieldWriteC, const char*)
ZOZ_WHOLE_RECORD(FieldWriteS, const char*)
ZOZ_WHOLE_RECORD(FieldWriteS, const ZozString&)
ZOZ_WHOLE_RECORD(FieldWriteObjectReference, const char*)
#undef ZOZ_WHOLE_RECORD

void ZozIO::FieldWriteFn(const char* name, const float* values, unsigned int count)
{
    FieldWriteBegin(name);
    FieldWriteFn(values, count);
    FieldWriteEnd();
}

void ZozIO::FieldWriteDn(const char* name, const double* values, unsigned int count)
{
    FieldWriteBegin(name);
    FieldWriteDn(values, count);
    FieldWriteEnd();
}

void ZozIO::FieldWriteR(const char* name, const void* data, int size)
{
    FieldWriteBegin(name);
    FieldWriteR(data, size);
    FieldWriteEnd();
}

// ---- arrays

bool ZozIO::FieldWriteArrayValidate(int n, const void* data, int s, int stride, int elementSize)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return false;
    const char* message = nullptr;
    if (impl.mFieldState == 0)
        message = "Write field error : Field not opened";
    else if (n < 0)
        message = "Write Array Count : negative count";
    else if (!data && n > 0)
        message = "Write Field Error : NULL pointer received";
    else if (!impl.mZoz7Support)
        message = "Write field error : Arrays are not supported in ZOZ files versions prior to 7.0";
    else if (s < 1)
        message = "Write Array Error : Size must be at least one";
    else if ((long long)n * s > (1LL << 30))
        message = "Write Array Error : Attempt to write too many entries in the array";
    else if ((long long)n * s * elementSize > 0x7FFFFFFFLL)
        // The byte length word cannot say more.
        message = "Write Array Error : Attempt to write too many entries in the array";
    else if (stride < 0)
        message = "Write Array Error : negative stride";
    if (message) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", message);
        return false;
    }
    return true;
}

template <typename T> void ZozIO::FieldWriteArrayImpl(char code, int n, const T* data, int s, int stride)
{
    static_assert(std::is_trivially_copyable_v<T>, "array elements are written as they lie in memory");
    if (!FieldWriteArrayValidate(n, data, s, stride, int(sizeof(T))))
        return;
    InternalImpl& impl = *mImpl;
    const int itemBytes = s * int(sizeof(T));
    if (stride == 0)
        stride = itemBytes;
    if (!impl.mBinary) {
        impl.ASCIIWriteArray(n, data, s, stride);
        ++impl.mFieldState;
        return;
    }
    ZozChainedFile* file = impl.mTopFile;
    const uint32_t raw = uint32_t(n) * uint32_t(itemBytes);
    const bool compress = CompressArrays() && (long long)raw >= (long long)CompressMinimumSize() && raw >= 1024;
    unsigned char head[13];
    head[0] = (unsigned char)code;
    uint32_t words[3] = {uint32_t(n) * uint32_t(s), compress ? 1u : 0u, raw};
    std::memcpy(head + 1, words, 12);
    bool complete = file->Write(head, 1) == 1;
    long long position = file->Tell();
    complete = file->Write(head + 1, 12) == 12 && complete;
    long long written = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    if (compress) {
        ZozIOFieldZlib& zlib = impl.mDeflater;
        ZozIOFieldZlibFileConsumer consumer(file);
        int result = 0;
        try {
            zlib.CompressionLevel(CompressLevel());
            result = zlib.CompressBuffer(consumer, bytes, n, int(sizeof(T)), stride == itemBytes ? 0 : stride, s);
        } catch (const std::bad_alloc&) {
            result = -1;
        }
        if (result <= 0) {
            mStatus.SetCode(ZozStatus::eFailure, "Error writing compressed array data");
            return;
        }
        written = result;
    } else if (stride == itemBytes) {
        if (raw)
            complete = file->Write(bytes, raw) == raw && complete;
        written = raw;
    } else {
        for (int item = 0; item < n; ++item)
            complete =
                file->Write(bytes + (long long)item * stride, size_t(itemBytes)) == size_t(itemBytes) && complete;
        written = raw;
    }
    if (written != (long long)raw) {
        long long end = file->Tell();
        words[2] = uint32_t(written);
        file->Seek(position, ZozFile::eBegin);
        complete = file->Write(words, 12) == 12 && complete;
        file->Seek(end, ZozFile::eBegin);
    }
    impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
    impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 13 + written);
    ++impl.mFieldState;
    impl.CheckWrite(complete);
}

void ZozIO::FieldWriteArraySBytes(int n, const signed char* data, int s, int stride)
{
    FieldWriteArrayImpl('c', n, data, s, stride);
}
void ZozIO::FieldWriteArrayBytes(int n, const unsigned char* data, int s, int stride)
{
    FieldWriteArrayImpl('c', n, data, s, stride);
}
void ZozIO::FieldWriteArrayShort(int n, const short* data, int s, int stride)
{
    FieldWriteArrayImpl('h', n, data, s, stride);
}
void ZozIO::FieldWriteArrayUShort(int n, const unsigned short* data, int s, int stride)
{
    FieldWriteArrayImpl('h', n, data, s, stride);
}
void ZozIO::FieldWriteArrayI(int n, const int* data, int s, int stride)
{
    FieldWriteArrayImpl('i', n, data, s, stride);
}
void ZozIO::FieldWriteArrayUI(int n, const unsigned int* data, int s, int stride)
{
    FieldWriteArrayImpl('i', n, data, s, stride);
}
void ZozIO::FieldWriteArrayLL(int n, const long long* data, int s, int stride)
{
    FieldWriteArrayImpl('l', n, data, s, stride);
}
void ZozIO::FieldWriteArrayULL(int n, const unsigned long long* data, int s, int stride)
{
    FieldWriteArrayImpl('l', n, data, s, stride);
}
void ZozIO::FieldWriteArrayF(int n, const float* data, int s, int stride)
{
    FieldWriteArrayImpl('f', n, data, s, stride);
}
void ZozIO::FieldWriteArrayD(int n, const double* data, int s, int stride)
{
    FieldWriteArrayImpl('d', n, data, s, stride);
}

void ZozIO::FieldWriteArrayB(int n, const bool* data, int s, int stride)
{
    if (!FieldWriteArrayValidate(n, data, s, stride, 1))
        return;
    if (!mImpl->mBinary) {
        mImpl->ASCIIWriteArray(n, data, s, stride);
        ++mImpl->mFieldState;
        return;
    }
    // One byte per bool, 0 or 1, packed.
    size_t count = size_t(n) * size_t(s);
    if (stride == 0)
        stride = s;
    ZozOwnedBlock<unsigned char> packed;
    try {
        packed.reset(static_cast<unsigned char*>(ZozMalloc(count ? count : 1)));
    } catch (const std::bad_alloc&) {
        mStatus.SetCode(ZozStatus::eInsufficientMemory);
        return;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    for (int item = 0; item < n; ++item)
        for (int e = 0; e < s; ++e)
            packed.get()[size_t(item) * size_t(s) + size_t(e)] = bytes[(long long)item * stride + e] ? 1 : 0;
    FieldWriteArrayImpl('b', n * s, reinterpret_cast<const unsigned char*>(packed.get()), 1, 0);
}

// ---- reading values

ZozIOFieldInstance* ZozIO::CurrentReadInstance() const
{
    return CurrentInstance(mImpl->mCurrentList);
}

char ZozIO::FieldReadGetType()
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    return instance ? instance->GetValueType(instance->mValueCursor) : 'S';
}

void ZozIO::CheckValidityOfFieldName(const char*) {}

// The unnamed form reads at the cursor and moves on; the named form begins the next unread record of the name,
// reads from its first value, and moves the field on.
#define ZOZ_READ_SCALAR(Type, Operation, Getter)                                                                       \
    Type ZozIO::Operation()                                                                                            \
    {                                                                                                                  \
        ZozIOFieldInstance* instance = CurrentReadInstance();                                                          \
        if (!instance)                                                                                                 \
            return {};                                                                                                 \
        return static_cast<Type>(instance->Getter(instance->mValueCursor++, mImpl->mSwap));                            \
    }                                                                                                                  \
    Type ZozIO::Operation(const char* name, Type defaultValue)                                                         \
    {                                                                                                                  \
        if (!FieldReadBegin(name))                                                                                     \
            return defaultValue;                                                                                       \
        Type value = Operation();                                                                                      \
        FieldReadEnd();                                                                                                \
        return value;                                                                                                  \
    }
ZOZ_READ_SCALAR(char, FieldReadCH, GetValueCH)
ZOZ_READ_SCALAR(int, FieldReadI, GetValueI)
ZOZ_READ_SCALAR(unsigned int, FieldReadUI, GetValueI)
ZOZ_READ_SCALAR(long long, FieldReadLL, GetValueLL)
ZOZ_READ_SCALAR(short, FieldReadShort, GetValueShort)
ZOZ_READ_SCALAR(unsigned short, FieldReadUShort, GetValueShort)
ZOZ_READ_SCALAR(signed char, FieldReadByte, GetValueByte)
ZOZ_READ_SCALAR(unsigned char, FieldReadUByte, GetValueByte)
ZOZ_READ_SCALAR(float, FieldReadF, GetValueF)
ZOZ_READ_SCALAR(double, FieldReadD, GetValueD)
#undef ZOZ_READ_SCALAR

unsigned long long ZozIO::FieldReadULL()
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance)
        return 0;
    // Binary: the stored bits; text: strtoll, so values above the signed range saturate.
    return (unsigned long long)instance->GetValueLL(instance->mValueCursor++, mImpl->mSwap);
}

unsigned long long ZozIO::FieldReadULL(const char* name, unsigned long long defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    unsigned long long value = FieldReadULL();
    FieldReadEnd();
    return value;
}

bool ZozIO::FieldReadB()
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance)
        return false;
    return instance->GetValueI(instance->mValueCursor++, mImpl->mSwap) != 0;
}

bool ZozIO::FieldReadB(const char* name, bool defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    bool value = FieldReadB();
    FieldReadEnd();
    return value;
}

const char* ZozIO::FieldReadC()
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance)
        return "";
    return instance->GetValueC(instance->mValueCursor++, mImpl->mSwap, mImpl->mCurrentList);
}

const char* ZozIO::FieldReadC(const char* name, const char* defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    const char* value = FieldReadC();
    FieldReadEnd();
    return value;
}

const char* ZozIO::FieldReadS()
{
    return FieldReadC();
}

void ZozIO::FieldReadSn(const char** values, unsigned int count)
{
    if (!values)
        return;
    ZozIOFieldInstance* instance = CurrentReadInstance();
    for (unsigned int i = 0; i < count; ++i)
        values[i] = instance ? instance->GetValueC(instance->mValueCursor++, mImpl->mSwap, mImpl->mCurrentList) : "";
}

const char* ZozIO::FieldReadS(const char* name, const char* defaultValue)
{
    return FieldReadC(name, defaultValue);
}

ZozTime ZozIO::FieldReadT()
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance)
        return ZozTime(0);
    int k = instance->mValueCursor;
    bool ticks;
    if (mImpl->mBinary)
        ticks = instance->GetValueType(k) == 'L';
    else
        ticks = ProjectGetCurrentSection() != -1 && ProjectGetCurrentSectionVersion() >= 2001;
    if (!ticks) {
        ZozTime time;
        time.SetSecondDouble(instance->GetValueD(k, mImpl->mSwap));
        ++instance->mValueCursor;
        return time;
    }
    long long value = FieldReadLL();
    return ZozTime(NeedTCConversion() ? ZozTCFromLegacy(value) : value);
}

ZozTime ZozIO::FieldReadT(const char* name)
{
    if (!FieldReadBegin(name))
        return ZozTime(0);
    ZozTime value = FieldReadT();
    FieldReadEnd();
    return value;
}

ZozTimeSpan ZozIO::FieldReadTS()
{
    ZozTime start = FieldReadT();
    ZozTime stop = FieldReadT();
    return ZozTimeSpan(start, stop);
}

ZozTimeSpan ZozIO::FieldReadTS(const char* name)
{
    if (!FieldReadBegin(name))
        return ZozTimeSpan(ZozTime(0), ZozTime(0));
    ZozTimeSpan value = FieldReadTS();
    FieldReadEnd();
    return value;
}

void ZozIO::FieldReadFn(float* values, unsigned int count)
{
    if (!values)
        return;
    // One look for the record serves every value.
    ZozIOFieldInstance* instance = CurrentReadInstance();
    for (unsigned int i = 0; i < count; ++i)
        values[i] = instance ? instance->GetValueF(instance->mValueCursor++, mImpl->mSwap) : 0.0f;
}

namespace {

// A named record of count values, or the defaults when the record is missing.
template <typename T>
void ZozIOReadNamedValues(ZozIO& io, void (ZozIO::*read)(T*, unsigned int), const char* name, T* values,
                          const T* defaults, unsigned int count)
{
    if (!io.FieldReadBegin(name)) {
        for (unsigned int i = 0; values && defaults && i < count; ++i)
            values[i] = defaults[i];
        return;
    }
    (io.*read)(values, count);
    io.FieldReadEnd();
}

} // namespace

void ZozIO::FieldReadFn(const char* name, float* values, const float* defaults, unsigned int count)
{
    ZozIOReadNamedValues<float>(*this, &ZozIO::FieldReadFn, name, values, defaults, count);
}

void ZozIO::FieldRead3F(float* values)
{
    FieldReadFn(values, 3);
}
void ZozIO::FieldRead3F(const char* name, float* values, const float* defaults)
{
    FieldReadFn(name, values, defaults, 3);
}
void ZozIO::FieldRead4F(float* values)
{
    FieldReadFn(values, 4);
}
void ZozIO::FieldRead4F(const char* name, float* values, const float* defaults)
{
    FieldReadFn(name, values, defaults, 4);
}

void ZozIO::FieldReadDn(double* values, unsigned int count)
{
    if (!values)
        return;
    ZozIOFieldInstance* instance = CurrentReadInstance();
    for (unsigned int i = 0; i < count; ++i)
        values[i] = instance ? instance->GetValueD(instance->mValueCursor++, mImpl->mSwap) : 0.0;
}

void ZozIO::FieldReadDn(const char* name, double* values, const double* defaults, unsigned int count)
{
    ZozIOReadNamedValues<double>(*this, &ZozIO::FieldReadDn, name, values, defaults, count);
}

void ZozIO::FieldRead3D(double* values)
{
    FieldReadDn(values, 3);
}
void ZozIO::FieldRead3D(const char* name, double* values, const double* defaults)
{
    FieldReadDn(name, values, defaults, 3);
}
void ZozIO::FieldRead4D(double* values)
{
    FieldReadDn(values, 4);
}
void ZozIO::FieldRead4D(const char* name, double* values, const double* defaults)
{
    FieldReadDn(name, values, defaults, 4);
}

const void* ZozIO::FieldReadR(int* size)
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance) {
        if (size)
            *size = 0;
        return nullptr;
    }
    return instance->GetValueR(instance->mValueCursor++, mImpl->mSwap, size);
}

const void* ZozIO::FieldReadR(const char* name, int* size)
{
    if (!FieldReadBegin(name)) {
        if (size)
            *size = 0;
        return nullptr;
    }
    const void* value = FieldReadR(size);
    FieldReadEnd();
    return value;
}

namespace {

template <typename T> const T* ReadPlaceholder()
{
    static const T sPlaceholder{};
    return &sPlaceholder;
}

// The decoded path of FieldReadArrayInto: the stream's own buffer, then one copy into the target's items.
template <typename T> int FieldReadArrayIntoCopy(ZozIO& io, ZozIOArrayTarget& target, char)
{
    int count = 0;
    const T* values = io.FieldReadArray(count, static_cast<const T*>(nullptr));
    const int width = target.mWidth < 1 ? 1 : target.mWidth;
    if (count <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(target.Reserve(count));
    if (!out)
        return 0;
    const size_t itemBytes = size_t(width) * sizeof(T);
    const size_t stride = target.mStride > 0 ? size_t(target.mStride) : itemBytes;
    if (stride == itemBytes) {
        std::memcpy(out, values, size_t(count / width) * itemBytes);
    } else {
        for (int i = 0; i < count / width; ++i)
            std::memcpy(out + size_t(i) * stride, values + size_t(i) * size_t(width), itemBytes);
    }
    return count;
}

template <typename T> ZozIOFieldArray<T> GetArray(ZozIOFieldInstance* instance, int k, bool swap, ZozIOFieldList* list)
{
    if constexpr (std::is_same_v<T, bool>)
        return instance->GetValueArrayB(k, swap, list);
    else
        return instance->GetValueArray<T>(k, swap, list);
}

} // namespace

template <typename T> const T* ZozIO::FieldReadArrayImpl(int& count, char code)
{
    count = 0;
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance)
        return ReadPlaceholder<T>();
    int k = instance->mValueCursor;
    char type = instance->GetValueType(k);
    if (type != code && !(type == 'a' && !mImpl->mBinary))
        return ReadPlaceholder<T>();
    ++instance->mValueCursor;
    ZozIOFieldArray<T> array = GetArray<T>(instance, k, mImpl->mSwap, mImpl->mCurrentList);
    if (array.mCount <= 0)
        return ReadPlaceholder<T>();
    count = array.mCount;
    return array.mArray;
}

template <typename T> int ZozIO::FieldReadArrayIntoImpl(ZozIOArrayTarget& target, char code)
{
    ZozIOFieldInstance* instance = CurrentReadInstance();
    if (!instance || instance->GetValueType(instance->mValueCursor) != code)
        return FieldReadArrayIntoCopy<T>(*this, target, code);
    const int k = instance->mValueCursor;
    const int count = instance->GetValueArrayInto(k, mImpl->mSwap, int(sizeof(T)), target, mImpl->mCurrentList);
    if (count < 0)
        return FieldReadArrayIntoCopy<T>(*this, target, code);
    if (count > 0)
        ++instance->mValueCursor;
    return count;
}

int ZozIO::FieldReadArrayInto(ZozIOArrayTarget& target, const double*)
{
    return FieldReadArrayIntoImpl<double>(target, 'd');
}

int ZozIO::FieldReadArrayInto(ZozIOArrayTarget& target, const int*)
{
    return FieldReadArrayIntoImpl<int>(target, 'i');
}

const signed char* ZozIO::FieldReadArraySBytes(int& count)
{
    return FieldReadArrayImpl<signed char>(count, 'c');
}
const unsigned char* ZozIO::FieldReadArrayBytes(int& count)
{
    return FieldReadArrayImpl<unsigned char>(count, 'c');
}
const bool* ZozIO::FieldReadArrayB(int& count)
{
    const bool* items = FieldReadArrayImpl<bool>(count, 'b');
    if (count == 0)
        return items;
    // The stream keeps its own copy of the last bool array.
    ZozFree(mImpl->mArrayScratch);
    mImpl->mArrayScratch = nullptr;
    try {
        mImpl->mArrayScratch = static_cast<unsigned char*>(ZozMalloc(size_t(count)));
    } catch (const std::bad_alloc&) {
        count = 0;
        return ReadPlaceholder<bool>();
    }
    std::memcpy(mImpl->mArrayScratch, items, size_t(count));
    return reinterpret_cast<const bool*>(mImpl->mArrayScratch);
}
const short* ZozIO::FieldReadArrayShort(int& count)
{
    return FieldReadArrayImpl<short>(count, 'h');
}
const unsigned short* ZozIO::FieldReadArrayUShort(int& count)
{
    return FieldReadArrayImpl<unsigned short>(count, 'h');
}
const int* ZozIO::FieldReadArrayI(int& count)
{
    return FieldReadArrayImpl<int>(count, 'i');
}
const unsigned int* ZozIO::FieldReadArrayUI(int& count)
{
    return FieldReadArrayImpl<unsigned int>(count, 'i');
}
const long long* ZozIO::FieldReadArrayLL(int& count)
{
    return FieldReadArrayImpl<long long>(count, 'l');
}
const unsigned long long* ZozIO::FieldReadArrayULL(int& count)
{
    return FieldReadArrayImpl<unsigned long long>(count, 'l');
}
const float* ZozIO::FieldReadArrayF(int& count)
{
    return FieldReadArrayImpl<float>(count, 'f');
}
const double* ZozIO::FieldReadArrayD(int& count)
{
    return FieldReadArrayImpl<double>(count, 'd');
}
const signed char* ZozIO::FieldReadArray(int& count, const signed char*)
{
    return FieldReadArraySBytes(count);
}
const unsigned char* ZozIO::FieldReadArray(int& count, const unsigned char*)
{
    return FieldReadArrayBytes(count);
}
const bool* ZozIO::FieldReadArray(int& count, const bool*)
{
    return FieldReadArrayB(count);
}
const short* ZozIO::FieldReadArray(int& count, const short*)
{
    return FieldReadArrayShort(count);
}
const unsigned short* ZozIO::FieldReadArray(int& count, const unsigned short*)
{
    return FieldReadArrayUShort(count);
}
const int* ZozIO::FieldReadArray(int& count, const int*)
{
    return FieldReadArrayI(count);
}
const unsigned int* ZozIO::FieldReadArray(int& count, const unsigned int*)
{
    return FieldReadArrayUI(count);
}
const long long* ZozIO::FieldReadArray(int& count, const long long*)
{
    return FieldReadArrayLL(count);
}
const unsigned long long* ZozIO::FieldReadArray(int& count, const unsigned long long*)
{
    return FieldReadArrayULL(count);
}
const float* ZozIO::FieldReadArray(int& count, const float*)
{
    return FieldReadArrayF(count);
}
const double* ZozIO::FieldReadArray(int& count, const double*)
{
    return FieldReadArrayD(count);
}

// ---- the header extension

bool ZozIO::ProjectWriteExtendedHeader(ZozIOFileHeaderInfo* info)
{
    ProjectWrite_BeginExtendedHeader();
    ProjectWrite_WriteExtendedHeader(info);
    ProjectWrite_EndExtendedHeader();
    return true;
}

bool ZozIO::ProjectWrite_BeginExtendedHeader()
{
    FieldWriteBegin("ZOZHeaderExtension");
    FieldWriteBlockBegin();
    return true;
}

bool ZozIO::ProjectWrite_WriteExtendedHeader(const ZozIOFileHeaderInfo* info)
{
    InternalImpl& impl = *mImpl;
    int version = impl.mFileVersion;
    FieldWriteI("ZOZHeaderVersion", version == 7700 ? 1004 : 1003);
    FieldWriteI("ZOZVersion", version);
    if (impl.mBinary)
        FieldWriteI("EncryptionType", impl.mEncrypted ? 1 : 0);
    if (info && info->mDefaultRenderResolution.mIsOK && !info->mDefaultRenderResolution.mResolutionMode.IsEmpty()) {
        FieldWriteBegin("CurrentCameraResolution");
        FieldWriteBlockBegin();
        FieldWriteC("CameraName", info->mDefaultRenderResolution.mCameraName);
        FieldWriteC("CameraResolutionMode", info->mDefaultRenderResolution.mResolutionMode);
        FieldWriteD("CameraResolutionW", info->mDefaultRenderResolution.mResolutionW);
        FieldWriteD("CameraResolutionH", info->mDefaultRenderResolution.mResolutionH);
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    const ZozLocalTime& time = impl.mCreationTime;
    FieldWriteBegin("CreationTimeStamp");
    FieldWriteBlockBegin();
    FieldWriteI("Version", 1000);
    FieldWriteI("Year", time.mYear);
    FieldWriteI("Month", time.mMonth);
    FieldWriteI("Day", time.mDay);
    FieldWriteI("Hour", time.mHour);
    FieldWriteI("Minute", time.mMinute);
    FieldWriteI("Second", time.mSecond);
    FieldWriteI("Millisecond", time.mMillisecond);
    FieldWriteBlockEnd();
    FieldWriteEnd();
    ZozString creator = "ZUD AVI/ZOZ Plugins";
    creator += " version ";
    creator += ZozManager::GetVersion(false);
    FieldWriteC("Creator", creator);
    if (impl.mWriter) {
        auto genuine = ZozServices<ZozIOServices>::Get().mIsWriterGenuine;
        bool isGenuine = !genuine || genuine(impl.mWriter);
        if (version == 7700 || !isGenuine) {
            FieldWriteBegin("OtherFlags");
            FieldWriteBlockBegin();
            if (version == 7700)
                FieldWriteI("TCDefinition", ZozTCGetDefinition());
            if (!isGenuine)
                FieldWriteI("FlagIOPlugin", 1);
            FieldWriteBlockEnd();
            FieldWriteEnd();
        }
    }
    return true;
}

bool ZozIO::ProjectWrite_EndExtendedHeader()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
    return true;
}

bool ZozIO::ProjectReadExtendedHeader(long long& position, ZozIOFileHeaderInfo* info)
{
    InternalImpl& impl = *mImpl;
    impl.mExtensionFound = false;
    ZozOwned<ZozIOFieldList> list;
    try {
        list = ZozMakeOwned<ZozIOFieldList>(impl.mTopFile, impl.mTopFile->Tell(), impl.mBinary, impl.mSwap,
                                            impl.mBinaryType);
    } catch (const std::bad_alloc&) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", impl.mFileName.Buffer());
        return false;
    }
    long long bodyPosition = position;
    if (!list->SetPositionToFirstBlock("ZOZHeaderExtension", bodyPosition))
        return true;
    if (!list->Parse()) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", impl.mFileName.Buffer());
        return false;
    }
    impl.mExtensionFound = true;
    position = bodyPosition;
    ZozIOFieldList* saved = impl.mCurrentList;
    impl.mCurrentList = list.get();
    bool result = true;
    int headerVersion = FieldReadI("ZOZHeaderVersion", 0);
    impl.mFileVersion = FieldReadI("ZOZVersion", 0);
    if (info)
        info->mFileVersion = impl.mFileVersion;
    if (impl.mBinary) {
        int encryption = FieldReadI("EncryptionType", 0);
        if (encryption == 1) {
            impl.mEncrypted = true;
        } else if (encryption != 0) {
            mStatus.SetCode(ZozStatus::eFailure, "Encryption type is not supported");
            result = false;
        }
    }
    if (info && headerVersion > 1000 && FieldReadBegin("CurrentCameraResolution", 0)) {
        if (FieldReadBlockBegin()) {
            ZozIODefaultRenderResolution& resolution = info->mDefaultRenderResolution;
            resolution.mCameraName = FieldReadC("CameraName", "");
            resolution.mResolutionMode = FieldReadC("CameraResolutionMode", "");
            resolution.mResolutionW = FieldReadD("CameraResolutionW", 0.0);
            resolution.mResolutionH = FieldReadD("CameraResolutionH", 0.0);
            resolution.mIsOK = true;
            FieldReadBlockEnd();
        }
        FieldReadEnd();
    }
    if (info && headerVersion > 1001) {
        if (FieldReadBegin("CreationTimeStamp", 0)) {
            if (FieldReadBlockBegin()) {
                if (FieldReadI("Version", 0) >= 1000) {
                    ZozLocalTime& stamp = info->mCreationTimeStamp;
                    info->mCreationTimeStampPresent = true;
                    stamp.mYear = FieldReadI("Year", 0);
                    stamp.mMonth = FieldReadI("Month", 0);
                    stamp.mDay = FieldReadI("Day", 0);
                    stamp.mHour = FieldReadI("Hour", 0);
                    stamp.mMinute = FieldReadI("Minute", 0);
                    stamp.mSecond = FieldReadI("Second", 0);
                    stamp.mMillisecond = FieldReadI("Millisecond", 0);
                }
                FieldReadBlockEnd();
            }
            FieldReadEnd();
        }
        info->mCreator = FieldReadC("Creator", "");
    }
    if (info && headerVersion > 1002 && FieldReadBegin("OtherFlags", 0)) {
        if (FieldReadBlockBegin()) {
            info->mPLE = FieldReadI("FlagPLE", 0) == 1;
            info->mIOPlugin = FieldReadI("FlagIOPlugin", 0) == 1;
            if (headerVersion >= 1004)
                impl.mTCDefinition = FieldReadI("TCDefinition", 0);
            FieldReadBlockEnd();
        }
        FieldReadEnd();
    }
    // A damaged nested block of the extension fails the open like a damaged extension.
    if (mStatus.GetCode() == ZozStatus::eInvalidFile)
        result = false;
    if (info && result)
        result = info->ReadExtendedHeaderInformation(this);
    impl.mCurrentList = saved;
    return result;
}

} // namespace zudavi
