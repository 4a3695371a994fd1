#pragma once
// The record stream of every ZOZ generation: one open project over a path, a memory block, a caller's file or a
// host stream, read or written. It owns the chain of file layers, the file header and the section list, and
// writes and parses the record tree. Failures are sticky: once the status holds an error, every record
// operation does nothing, so a writer checks the status once at the end.

#include <cstddef>
#include <cstring>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoziofieldzlib.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozChainedFile;
class ZozEmbeddedFileCallback;
class ZozFile;
class ZozIOFieldInstance;
class ZozIOFieldList;
class ZozIOFileHeaderInfo;
class ZozReader;
class ZozStatus;
class ZozStream;
class ZozWriter;
class ZozXRefManager;

class ZozCachedFile;

// One open of a file for every record stream that reads it by path on this thread while the object offers it:
// the importer's format probes and its reader then open and read a small file once, instead of once each. The
// file is opened on the first such read and stays open, for the streams that took it, until the object goes;
// a file larger than kLimit, or one that does not open, is left to each stream to open for itself.
class ZozIOSharedOpen
{
public:
    static constexpr long long kLimit = 1 << 20;

    explicit ZozIOSharedOpen(const char* path);
    ~ZozIOSharedOpen();
    ZozIOSharedOpen(const ZozIOSharedOpen&) = delete;
    ZozIOSharedOpen& operator=(const ZozIOSharedOpen&) = delete;

    // Offering lasts from Offer to Withdraw; offers nest, the last one made answering.
    void Offer();
    void Withdraw();
    // The open file for path when it is the one offered and no stream reads it now; the caller gives it back.
    static ZozIOSharedOpen* Take(const char* path);
    ZozFile* GetFile() const;
    void GiveBack() { mTaken = false; }

private:
    ZozString mPath;
    ZozOwned<ZozCachedFile> mFile;
    bool mTried = false;
    bool mTaken = false;
    bool mOffered = false;
    ZozIOSharedOpen* mOuter = nullptr;
};

// Removes the project folder an older save left beside name (its final ".zoz" made ".fbd"), when it is a folder:
// reading by path prefers that folder to the file, so it goes once a new file took the name.
void ZozIODeleteOlderSaveFolder(const ZozString& name);

// Storage for an array the record stream decodes straight into it (ZozIO::FieldReadArrayInto): Reserve gives the
// place of count values (null refuses the array); the values then go in as items of mWidth values, the items
// mStride bytes apart (0: packed).
class ZozIOArrayTarget
{
public:
    virtual ~ZozIOArrayTarget() = default;
    virtual void* Reserve(int count) = 0;
    int mWidth = 1;
    int mStride = 0;
    // Set by Reserve when nothing reads, moves or frees the place it gave before the read's array batch joins
    // (ZozIO::BeginArrayBatch): inside a batch the values may then arrive from a worker thread later.
    bool mDeferrable = false;
    // With mCheckRange, every int value must lie in [mLowest, mBound). When the values go to a worker, the worker
    // checks them after it inflates them, and one outside fails the array as damage would: the batch is then read
    // again as a read without workers reads it, check and all.
    bool mCheckRange = false;
    int mLowest = 0;
    long long mBound = 0;
    // Set by the stream when the values went to a worker: the caller leaves their check to it.
    bool mDeferred = false;
    // Set by Reserve when the bytes between items (each item's stride tail) may be zeroed, as the caller zeroes
    // or fills them after the values anyway: strided items may then inflate in their storage with no scratch.
    bool mGapsZeroable = false;
    // Set by the stream when it did that (or a worker will have, at the join): every gap is zero.
    bool mGapsZeroed = false;
};

class ZozIOInflatePool;
struct ZozIOInflateJob;
class ZozIOJoinTask;

class ZozIO
{
public:
    // The width of the binary record words: 32-bit words for files up to version 7400, 64-bit words from 7500.
    enum BinaryType { eBinary32 = 0, eBinary64 = 1 };

    class InternalImpl;
    class InternalImpl32;
    class InternalImpl64;

    // Deepest record nesting the writer's word table holds, and so the deepest block a reader enters.
    static constexpr int kMaxDepth = 200;

    ZozIO(BinaryType type, ZozStatus& status);
    virtual ~ZozIO();
    ZozIO(const ZozIO&) = delete;
    ZozIO& operator=(const ZozIO&) = delete;

    // Options; they outlive projects.
    void CacheSize(unsigned int sizeInKB);
    unsigned int CacheSize() const;
    // Also sets the text line width: 256 with ZOZ 7 support, 120 without.
    void Zoz7Support(bool support);
    bool Zoz7Support() const;
    void CompressArrays(bool compress);
    // False whenever ZOZ 7 support is off.
    bool CompressArrays() const;
    void CompressMinimumSize(int size);
    int CompressMinimumSize() const;
    void CompressLevel(int level);
    int CompressLevel() const;
    void SetIsBeforeVersion6(bool before);
    bool IsBeforeVersion6() const;
    void SetEmbedded(bool embedded);
    bool IsEmbedded() const;
    void SetEmbeddingExtractionFolder(const char* folder);
    const char* GetEmbeddingExtractionFolder() const;
    void ProjectSetXRefManager(const ZozXRefManager* manager);
    const ZozXRefManager* ProjectGetXRefManager() const;
    void SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback);
    bool GetHaveEmbeddedFileCallback() const;
    int GetTCDefinition() const;
    // Times read from this file are in the legacy unit.
    bool NeedTCConversion() const;

    // Queries.
    BinaryType GetBinaryType() const;
    bool IsBinary() const;
    bool IsSwap() const;
    bool IsEncrypted() const;
    bool IsPasswordProtected() const;
    int GetFileVersionNumber() const;
    bool GetHaveLoadedEmbededFile() const;
    int ProjectGetCurrentSection() const;
    int ProjectGetCurrentSectionMode() const;
    int ProjectGetCurrentSectionVersion() const;
    int ProjectGetSectionVersion(int section) const;
    int ProjectGetExtensionSectionCount() const;
    const char* GetFilename() const;
    void GetMemoryFileInfo(void** data, size_t& size) const;
    // The length of the input being read, by whatever road it came (path, host stream, memory block), measured
    // once per open; 0 when it cannot be told. Sizes and counts read from the input are checked against it.
    long long GetInputLength();
    ZozStatus& GetStatus() const { return mStatus; }

    // Opening for reading. The flags ask to check the CRC of an enciphered file and to open the main section.
    bool ProjectOpen(const char* path, ZozReader* reader, bool checkCRC = false, bool openMainSection = true,
                     ZozIOFileHeaderInfo* info = nullptr);
    // The caller's file, not owned; a read-write file is refused.
    bool ProjectOpen(ZozFile* file, ZozReader* reader, bool checkCRC = false, bool openMainSection = true,
                     ZozIOFileHeaderInfo* info = nullptr);
    bool ProjectOpen(ZozStream* stream, void* streamData, ZozReader* reader, bool checkCRC = false,
                     bool openMainSection = true, ZozIOFileHeaderInfo* info = nullptr);
    // The block is only read and stays the caller's.
    bool ProjectOpen(void* address, unsigned int size, ZozReader* reader, bool checkCRC = false,
                     bool openMainSection = true, ZozIOFileHeaderInfo* info = nullptr);
    // Without the project-folder lookup, and an unrecognised header reads as text of version 1000.
    bool ProjectOpenDirect(const char* path, ZozReader* reader, bool checkCRC = false, bool openMainSection = true,
                           ZozIOFileHeaderInfo* info = nullptr);

    // Creating for writing.
    bool ProjectCreateEmpty(const char* path, ZozWriter* writer, int version, bool binary = true,
                            bool encrypted = false);
    bool ProjectCreateEmpty(ZozStream* stream, void* streamData, ZozWriter* writer, int version, bool binary = true,
                            bool encrypted = false);
    bool ProjectCreate(const char* path, ZozWriter* writer, bool binary = true, bool encrypted = false,
                       ZozIOFileHeaderInfo* info = nullptr);
    bool ProjectCreate(ZozStream* stream, void* streamData, ZozWriter* writer, bool binary = true,
                       bool encrypted = false, ZozIOFileHeaderInfo* info = nullptr);
    // The block must come from the allocation hooks: it grows by reallocation. ProjectClose hands it back.
    bool ProjectCreate(void* address, unsigned int size, ZozWriter* writer, bool binary = true, bool encrypted = false,
                       ZozIOFileHeaderInfo* info = nullptr);
    bool ProjectCreateDirect(const char* path, ZozWriter* writer, bool binary = true, bool encrypted = false,
                             ZozIOFileHeaderInfo* info = nullptr);
    bool ProjectWriteHeader(ZozIOFileHeaderInfo* info);
    bool ProjectWrite_BeginFileHeader();
    bool ProjectWrite_EndFileHeader();

    // Sections.
    bool ProjectOpenSection(int section);
    bool ProjectOpenMainSection();
    bool ProjectOpenExtensionSection(int extension);
    bool ProjectCreateExtensionSection(bool overwriteLastExtensionSection = false);
    void ProjectCloseSection();
    void ProjectClearSection();

    // Closing. Both pointers given: a memory project's block and size are handed back to the caller.
    bool ProjectClose(void** data = nullptr, size_t* size = nullptr);
    void ProjectReset();
    void ProjectClear();

    // Versions: 1000 x major + 100 x minor + revision. Answers the version without its revision.
    static int ProjectConvertVersionNumber(int version, int& major, int& minor, int& revision);

    // Paths; the const char* results live until the next such query.
    ZozString GetDirectory(bool create, const char* extension);
    ZozString GetDataDirectory(bool create);
    const char* GetRelativePath(const char* path);
    const char* GetRelativeFilePath(const char* path);
    const char* GetFullPath(const char* path);
    const char* GetFullFilePath(const char* path);
    const char* GetTmpProjectName(const char* path);
    bool SwapFromTmpProject(const char* path, char* message = nullptr, int messageSize = 0);

    // The text frame: one comment line ("%" taken literally) at the writer's indentation, and the single
    // section of a text file.
    void WriteComments(const char* text);
    bool ASCIIReadSectionPosition();

    // Protection of binary files (zozioprotection.cpp). The password and the cipher are obfuscation only: the
    // key block lies in clear in the file and the scrambler's key is fixed, so neither keeps a reader out.
    // A password whose scrambled form would hold a zero byte is refused (false, status 3).
    bool WritePassword(const char* password);
    bool CheckPassword(const char* password);
    void BinaryReadSectionPassword();
    static void EncryptPasswordV1(const ZozString& text, ZozString& out);
    static void DecryptPasswordV1(const ZozString& text, ZozString& out);
    bool ProjectWriteSectionHeader();
    bool BinaryReadSectionHeader();
    ZozString GetCreationTime() const;
    ZozString GetMangledCreationTime() const;
    void SetCreationTime(const ZozString& text);
    void CreateSourceCheck(unsigned char* block) const;
    bool TestSourceCheck(const unsigned char* block, const unsigned char* identifier) const;
    static void EncryptSourceCheck(unsigned char* data, const unsigned char* key);
    static void DecryptSourceCheck(unsigned char* data, const unsigned char* key);
    // A key block at the top file's position from the system's random source; key receives its 16 key bytes.
    bool WriteEncryptionKey(char* key);
    bool ReadEncryptionKey(char* key);
    bool CheckCRC();

    // Media (zoziomedia.cpp): the file's bytes as the raw value of the record being written, once per project;
    // an embedded callback may supply them. Files of 2^31 bytes or more are refused.
    bool FieldWriteEmbeddedFile(const ZozString& fileName, const ZozString& relativeFileName, ZozClassId dataHint);
    // Writes the media file held by the raw values of the record being read into the media folder (or the one
    // given, or a private temporary folder) and makes the two names point at it. The on-disk name is the file
    // name's last part as one component; no link is ever written through.
    bool FieldReadEmbeddedFile(ZozString& fileName, ZozString& relativeFileName, const char* mediaFolder, bool* created,
                               ZozClassId dataHint);
    // The extraction folder; when create is set and none is set yet, made through the XRef manager's folders
    // (ProjectCreateEmbeddedFolder) or else from the given path with ".zom".
    ZozString GetMediaDirectory(bool create, const char* folder);
    // The first media folder that can be made: the user's folder (may be null) joined with the file's name
    // with ".zom", below the "EmbeddedFileProject" URL, beside the file, below the "TemporaryFileProject" URL,
    // in the system's temporary folder. The folder made becomes the extraction folder.
    bool ProjectCreateEmbeddedFolder(const ZozXRefManager& manager, ZozString& folder, const char* userFolder);
    // "templates" and the template name's parts but the last under the extraction folder, without a trailing
    // "/"; empty when a part is not a single folder name.
    ZozString GetContainerTemplateDirectory(const char* templateName, bool create);
    // folder + name, or folder + n + "/" + name for the first n = 1, 2, ... not used yet in this project.
    void GetUnusedEmbeddedName(const ZozString& folder, const ZozString& name, ZozString& result, bool create);

    // The binary frame.
    bool BinaryReadHeader();
    void BinaryWriteHeader();
    bool BinaryReadSectionPosition();
    bool BinaryReadExtensionCode(long long end, long long& start, unsigned int& version);
    bool BinaryWriteExtensionCode(long long start, unsigned int version);
    void BinaryWriteSectionFooter();
    void BinaryReadSectionFooter(unsigned char* block);

    // Record writing: begin, values, optional block of children, end.
    void FieldWriteBegin(const char* name);
    void FieldWriteEnd();
    void FieldWriteBlockBegin();
    void FieldWriteBlockEnd();
    // How many blocks the write has open; a caller handing the stream to another writer closes what it left.
    int GetWriteBlockDepth() const;

    // Values of the record begun with FieldWriteBegin. Each whole-record form takes the record name first and
    // writes one record holding just that value.
    void FieldWriteCH(char value);
    void FieldWriteCH(const char* name, char value);
    void FieldWriteByte(signed char value);
    void FieldWriteByte(const char* name, signed char value);
    void FieldWriteUByte(unsigned char value);
    void FieldWriteUByte(const char* name, unsigned char value);
    void FieldWriteShort(short value);
    void FieldWriteShort(const char* name, short value);
    void FieldWriteUShort(unsigned short value);
    void FieldWriteUShort(const char* name, unsigned short value);
    void FieldWriteI(int value);
    void FieldWriteI(const char* name, int value);
    void FieldWriteUI(unsigned int value);
    void FieldWriteUI(const char* name, unsigned int value);
    void FieldWriteB(bool value);
    void FieldWriteB(const char* name, bool value);
    void FieldWriteLL(long long value);
    void FieldWriteLL(const char* name, long long value);
    void FieldWriteULL(unsigned long long value);
    void FieldWriteULL(const char* name, unsigned long long value);
    void FieldWriteF(float value);
    void FieldWriteF(const char* name, float value);
    void FieldWriteD(double value);
    void FieldWriteD(const char* name, double value);
    void FieldWriteFn(const float* values, unsigned int count);
    void FieldWriteFn(const char* name, const float* values, unsigned int count);
    void FieldWrite3F(const float* values);
    void FieldWrite3F(const char* name, const float* values);
    void FieldWrite4F(const float* values);
    void FieldWrite4F(const char* name, const float* values);
    void FieldWriteDn(const double* values, unsigned int count);
    void FieldWriteDn(const char* name, const double* values, unsigned int count);
    void FieldWrite3D(const double* values);
    void FieldWrite3D(const char* name, const double* values);
    void FieldWrite4D(const double* values);
    void FieldWrite4D(const char* name, const double* values);
    // Inside a section of version 2001 or later as ticks (in the legacy unit while the stream converts),
    // elsewhere as seconds.
    void FieldWriteT(ZozTime time);
    void FieldWriteT(const char* name, ZozTime time);
    void FieldWriteTS(ZozTimeSpan span);
    void FieldWriteTS(const char* name, ZozTimeSpan span);
    void FieldWriteC(const char* value);
    void FieldWriteC(const char* name, const char* value);
    void FieldWriteS(const char* value);
    void FieldWriteS(const char* name, const char* value);
    void FieldWriteS(const ZozString& value);
    void FieldWriteS(const char* name, const ZozString& value);
    void FieldWriteObjectReference(const char* value);
    void FieldWriteObjectReference(const char* name, const char* value);
    void FieldWriteR(const void* data, int size);
    void FieldWriteR(const char* name, const void* data, int size);
    int GetFieldRMaxChunkSize() const;
    // The size and code of a raw value whose bytes the caller then writes to the file chain itself.
    bool BinaryWriteRawSize(int size);
    void FieldWriteObjectBegin(const char* fieldName, const char* objectName, const char* typeName = nullptr);
    void FieldWriteObjectEnd();
    // Has no effect; blocks are opened with FieldWriteBlockBegin().
    void FieldWriteBlockBegin(const char* name);

    // Arrays of n items of s elements each, items stride bytes apart (0: packed). ZOZ 7 files only.
    void FieldWriteArraySBytes(int n, const signed char* data, int s = 1, int stride = 0);
    void FieldWriteArrayBytes(int n, const unsigned char* data, int s = 1, int stride = 0);
    void FieldWriteArrayB(int n, const bool* data, int s = 1, int stride = 0);
    void FieldWriteArrayShort(int n, const short* data, int s = 1, int stride = 0);
    void FieldWriteArrayUShort(int n, const unsigned short* data, int s = 1, int stride = 0);
    void FieldWriteArrayI(int n, const int* data, int s = 1, int stride = 0);
    void FieldWriteArrayUI(int n, const unsigned int* data, int s = 1, int stride = 0);
    void FieldWriteArrayLL(int n, const long long* data, int s = 1, int stride = 0);
    void FieldWriteArrayULL(int n, const unsigned long long* data, int s = 1, int stride = 0);
    void FieldWriteArrayF(int n, const float* data, int s = 1, int stride = 0);
    void FieldWriteArrayD(int n, const double* data, int s = 1, int stride = 0);
    // Runs of scalar values of the record being written, for the generations without arrays: n items of s values
    // each, items stride bytes apart (0: packed). Every value goes out as the scalar writer of its type writes it
    // (a bool as the int 0 or 1), through one buffer rather than a call per value. Nothing for n of 0.
    void FieldWriteRunI(int n, const int* data, int s = 1, int stride = 0);
    void FieldWriteRunB(int n, const bool* data, int s = 1, int stride = 0);
    void FieldWriteRunF(int n, const float* data, int s = 1, int stride = 0);
    void FieldWriteRunD(int n, const double* data, int s = 1, int stride = 0);

    // The header extension, whole or in three steps so that a writer can add records before its end.
    bool ProjectReadExtendedHeader(long long& position, ZozIOFileHeaderInfo* info);
    bool ProjectWriteExtendedHeader(ZozIOFileHeaderInfo* info);
    bool ProjectWrite_BeginExtendedHeader();
    bool ProjectWrite_WriteExtendedHeader(const ZozIOFileHeaderInfo* info);
    bool ProjectWrite_EndExtendedHeader();

    // Record reading: walking fields, instances and blocks of the open section.
    // Inline so that a name written in the call has its length known there: the reader then searches the level
    // without measuring the name on every read.
    bool FieldReadBegin(const char* name) { return name && FieldReadBeginNamed(name, std::strlen(name)); }
    // The same with the name's length, which must be strlen(name).
    bool FieldReadBeginNamed(const char* name, size_t length);
    bool FieldReadBegin(const char* name, int instance);
    bool FieldReadBegin(int field, int instance);
    void FieldReadEnd();
    bool FieldReadIsBlock();
    bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    void FieldReadResetPosition();
    // How many levels are open from the section's top level down to the current one (0: none).
    int FieldReadLevelDepth() const;
    int FieldGetCount();
    const char* FieldGetName(int field);
    int FieldGetInstanceCount(const char* name);
    // The index of the named field of the open level, for the forms that take one; -1 when there is none.
    int FieldGetIndex(const char* name);
    int FieldGetInstanceCount(int field);
    // The instance of the named field of the open level that its next read by name begins; -1 without the field.
    int FieldGetReadIndex(const char* name);
    // Instance instance of field field of the open level, for a look at its values before it is read: nothing
    // moves, and the read that follows finds it as it would have. Null outside the field's instances.
    const ZozIOFieldInstance* FieldPeekInstance(int field, int instance) const;
    int FieldReadGetCount();
    int FieldReadGetRemain();
    // The type code of the value at the cursor; "S" without one.
    char FieldReadGetType();
    // An empty operation.
    void CheckValidityOfFieldName(const char* name);

    // Scalar reads: the unnamed form takes the value at the cursor and moves on; the named form reads the next
    // unread record of that name from its first value, or gives the default. A text read stays valid while the
    // level of its record is open (until its block ends or the section closes), so several texts of a record can
    // be read before any is used.
    char FieldReadCH();
    char FieldReadCH(const char* name, char defaultValue = 0);
    const char* FieldReadC();
    const char* FieldReadC(const char* name, const char* defaultValue = "");
    const char* FieldReadS();
    const char* FieldReadS(const char* name, const char* defaultValue = "");
    // count texts from the cursor on, as count FieldReadS() calls read them.
    void FieldReadSn(const char** values, unsigned int count);
    bool FieldReadB();
    bool FieldReadB(const char* name, bool defaultValue = false);
    int FieldReadI();
    int FieldReadI(const char* name, int defaultValue = 0);
    unsigned int FieldReadUI();
    unsigned int FieldReadUI(const char* name, unsigned int defaultValue = 0);
    long long FieldReadLL();
    long long FieldReadLL(const char* name, long long defaultValue = 0);
    unsigned long long FieldReadULL();
    unsigned long long FieldReadULL(const char* name, unsigned long long defaultValue = 0);
    short FieldReadShort();
    short FieldReadShort(const char* name, short defaultValue = 0);
    unsigned short FieldReadUShort();
    unsigned short FieldReadUShort(const char* name, unsigned short defaultValue = 0);
    signed char FieldReadByte();
    signed char FieldReadByte(const char* name, signed char defaultValue = 0);
    unsigned char FieldReadUByte();
    unsigned char FieldReadUByte(const char* name, unsigned char defaultValue = 0);
    float FieldReadF();
    float FieldReadF(const char* name, float defaultValue = 0.0f);
    double FieldReadD();
    double FieldReadD(const char* name, double defaultValue = 0.0);
    ZozTime FieldReadT();
    ZozTime FieldReadT(const char* name);
    ZozTimeSpan FieldReadTS();
    ZozTimeSpan FieldReadTS(const char* name);
    void FieldReadFn(float* values, unsigned int count);
    void FieldReadFn(const char* name, float* values, const float* defaults, unsigned int count);
    void FieldRead3F(float* values);
    void FieldRead3F(const char* name, float* values, const float* defaults = nullptr);
    void FieldRead4F(float* values);
    void FieldRead4F(const char* name, float* values, const float* defaults = nullptr);
    void FieldReadDn(double* values, unsigned int count);
    void FieldReadDn(const char* name, double* values, const double* defaults, unsigned int count);
    void FieldRead3D(double* values);
    void FieldRead3D(const char* name, double* values, const double* defaults = nullptr);
    void FieldRead4D(double* values);
    void FieldRead4D(const char* name, double* values, const double* defaults = nullptr);
    const void* FieldReadR(int* size = nullptr);
    const void* FieldReadR(const char* name, int* size = nullptr);

    // Array reads: count 0 and a placeholder (never null) when the value at the cursor is not an array of the
    // type or cannot be read; the cursor then stays.
    const signed char* FieldReadArraySBytes(int& count);
    const unsigned char* FieldReadArrayBytes(int& count);
    const bool* FieldReadArrayB(int& count);
    const short* FieldReadArrayShort(int& count);
    const unsigned short* FieldReadArrayUShort(int& count);
    const int* FieldReadArrayI(int& count);
    const unsigned int* FieldReadArrayUI(int& count);
    const long long* FieldReadArrayLL(int& count);
    const unsigned long long* FieldReadArrayULL(int& count);
    const float* FieldReadArrayF(int& count);
    const double* FieldReadArrayD(int& count);
    const signed char* FieldReadArray(int& count, const signed char*);
    const unsigned char* FieldReadArray(int& count, const unsigned char*);
    const bool* FieldReadArray(int& count, const bool*);
    const short* FieldReadArray(int& count, const short*);
    const unsigned short* FieldReadArray(int& count, const unsigned short*);
    const int* FieldReadArray(int& count, const int*);
    const unsigned int* FieldReadArray(int& count, const unsigned int*);
    const long long* FieldReadArray(int& count, const long long*);
    const unsigned long long* FieldReadArray(int& count, const unsigned long long*);
    const float* FieldReadArray(int& count, const float*);
    const double* FieldReadArray(int& count, const double*);
    // The array at the cursor into the target's storage, with no copy of its own for a compressed binary array;
    // the number of values (0, cursor kept, when it is not an array of the type or cannot be read).
    int FieldReadArrayInto(ZozIOArrayTarget& target, const double*);
    int FieldReadArrayInto(ZozIOArrayTarget& target, const int*);
    // The counterpart for files without array values: the scalar values of the entered record from the cursor on,
    // each converted as the scalar read of the type converts it (a bool is a non-zero int), straight into the
    // target's storage, whole items only; the cursor moves past the items read. The number of values the record
    // holds from the cursor (0 when none or the target refuses them), so a short last item shows in the count.
    int FieldReadRunInto(ZozIOArrayTarget& target, const double*);
    int FieldReadRunInto(ZozIOArrayTarget& target, const int*);
    int FieldReadRunInto(ZozIOArrayTarget& target, const bool*);

    // Array batches. Between BeginArrayBatch and EndArrayBatch, a compressed binary array read with
    // FieldReadArrayInto whose target allows it (mDeferrable) may be inflated by a worker thread while the read
    // goes on; its count is answered at once, as if it inflated whole. Such storage is read, moved or freed only
    // after JoinArrays or EndArrayBatch. Both wait for every such array and answer whether all inflated whole;
    // when not, the reads since BeginArrayBatch went on from a false premise: the caller undoes what they made,
    // calls RewindArrayBatch and reads them again, which then inflates every array on the reading thread and
    // answers exactly as a read without workers. BeginArrayBatch answers whether arrays may go to workers (a
    // binary project, no batch open); a read without workers, or whose compressed arrays came to less than
    // ZozIOInflatePool::kMinCompressed so far, keeps every array on the reading thread.
    bool BeginArrayBatch();
    bool JoinArrays();
    bool EndArrayBatch();
    // The inflation bound back where BeginArrayBatch found it; the batch is closed.
    void RewindArrayBatch();
    bool InArrayBatch() const { return mBatchOpen; }
    // Before the reading thread writes bytes [out, out + bytes) itself: joins the batch when an array still
    // arriving inflates in place into storage there.
    void SettleArrayStorage(const void* out, size_t bytes);
    // Hands the stream, which then owns it, the work that waits for the array the batch deferred last
    // (ZozIOJoinTask); key names what it is for. Made with ZozNewOrNull. Without an open batch holding an array
    // deferred, the task runs at once and its answer is returned; else true.
    bool AddJoinTask(ZozIOJoinTask* task, const void* key);
    // Joins the arrays up to the one the last task with key waits for, and runs the tasks up to it: what it
    // makes is then there. Nothing when no such task waits.
    void SettleJoinTasks(const void* key);
    // The workers of the open project's pool; 0 while it has none.
    int GetInflateWorkerCount() const;

    InternalImpl* GetImpl() const { return mImpl.get(); }
    // What the open project's compressed arrays have inflated to, against the bound its file's size sets.
    const ZozIOInflateBudget& GetInflateBudget() const { return mInflateBudget; }
    // At the end of a read: when the load refused a compressed array, the status leads with that refusal, its
    // code and message, and names a later error after it, so the cause is not hidden by what it led to.
    void LeadWithInflateRefusal();

private:
    bool OpenCommon(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info);
    bool ReadHeader(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info);
    void PrepareProject();
    bool AsciiReadHeader();
    void AsciiWriteHeader();
    void WriteSectionHeader();
    bool CheckSectionHeader();
    void ReadPassword();
    void SetFilePaths(const char* fullPath);
    // One value: in binary the code and its payload, counted in the record; in text its text.
    void WriteValue(char code, const void* payload, size_t size, bool integer, const char* text);
    void WriteString(const char* value);
    template <typename T> void FieldWriteArrayImpl(char code, int n, const T* data, int s, int stride);
    bool FieldWriteArrayValidate(int n, const void* data, int s, int stride, int elementSize);
    template <typename Stored, typename T> void FieldWriteRunImpl(char code, int n, const T* data, int s, int stride);
    template <typename T> const T* FieldReadArrayImpl(int& count, char code);
    template <typename T> int FieldReadArrayIntoImpl(ZozIOArrayTarget& target, char code);
    template <typename T> int FieldReadRunIntoImpl(ZozIOArrayTarget& target);
    ZozIOFieldInstance* CurrentReadInstance() const;

    // A compressed array of the batch into the pool; false when it stays on the reading thread.
    bool DeferArray(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
                    const unsigned char* window, const ZozIOArrayTarget& target);
    // Joins every deferred array, also on the way out of an exception; the join tasks are dropped unrun.
    void DrainArrays();
    // Joins the first count deferred arrays in file order and runs the tasks waiting for them.
    void JoinArraysThrough(int count);
    void RunJoinTasks();
    friend class ZozIOArrayDeferral;

    ZozStatus& mStatus;
    ZozOwned<InternalImpl> mImpl;
    ZozIOInflateBudget mInflateBudget{&mStatus};
    // Array batches: the pool is made on the first array that may go to it once enough compressed bytes were met.
    ZozOwned<ZozIOInflatePool> mInflatePool;
    bool mPoolRefused = false;
    bool mBatchOpen = false;
    bool mBatchFailed = false;
    bool mBatchDamaged = false;
    long long mBatchInflated = 0;
    long long mBatchCompressed = 0;
    // The bytes the batch's first level reads in memory: arrays inside them outlive the batch.
    const unsigned char* mBatchWindow = nullptr;
    ZozIOInflateJob** mPending = nullptr;
    int mPendingCount = 0;
    int mPendingRoom = 0;
    // Arrays deferred and joined so far; join tasks in the order they came.
    long long mJobsDeferred = 0;
    long long mJobsJoined = 0;
    ZozIOJoinTask* mJoinTasks = nullptr;
    ZozIOJoinTask* mJoinTasksTail = nullptr;
};

// What an array read inside a batch hands the record stream once its storage is reserved.
class ZozIOArrayDeferral
{
public:
    explicit ZozIOArrayDeferral(ZozIO& io) : mIO(io) {}
    // Every compressed array the batch meets, whether it may wait or not: they decide when the pool starts.
    void Count(long long storedBytes) { mIO.mBatchCompressed += storedBytes; }
    bool Defer(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
               const unsigned char* window, const ZozIOArrayTarget& target)
    {
        return mIO.DeferArray(out, total, itemBytes, stride, data, size, window, target);
    }
    void Settle(const void* out, size_t bytes) { mIO.SettleArrayStorage(out, bytes); }
    // An array of the batch failed on the reading thread.
    void NoteDamage() { mIO.mBatchDamaged = true; }
    // Whether an array with a range check may still go to a worker: not once the batch met damage, as a check
    // failing on a worker costs a second read of the whole batch.
    bool MayCheckLater() const { return !mIO.mBatchDamaged; }

private:
    ZozIO& mIO;
};

// The exporter's version names, compared with case; -1 for any other text.
int ZozFileVersionStrToInt(const char* name);

} // namespace zudavi
