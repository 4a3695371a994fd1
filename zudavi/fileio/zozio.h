#pragma once
// The record stream of every ZOZ generation: one open project over a path, a memory block, a caller's file or a
// host stream, read or written. It owns the chain of file layers, the file header and the section list, and
// writes and parses the record tree. Failures are sticky: once the status holds an error, every record
// operation does nothing, so a writer checks the status once at the end.

#include <cstddef>

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozChainedFile;
class ZozEmbeddedFileCallback;
class ZozFile;
class ZozIOFieldList;
class ZozIOFileHeaderInfo;
class ZozReader;
class ZozStatus;
class ZozStream;
class ZozWriter;
class ZozXRefManager;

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

    // Record reading: walking fields, instances and blocks of the open section.
    bool FieldReadBegin(const char* name);
    bool FieldReadBegin(const char* name, int instance);
    bool FieldReadBegin(int field, int instance);
    void FieldReadEnd();
    bool FieldReadIsBlock();
    bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    void FieldReadResetPosition();
    int FieldGetCount();
    const char* FieldGetName(int field);
    int FieldGetInstanceCount(const char* name);
    int FieldReadGetCount();
    int FieldReadGetRemain();

    InternalImpl* GetImpl() const { return mImpl; }

private:
    bool OpenCommon(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info);
    bool ReadHeader(bool refuseUnknown, bool checkCRC, bool openMainSection, ZozIOFileHeaderInfo* info);
    void PrepareProject();
    bool ProjectReadExtendedHeader(long long& position, ZozIOFileHeaderInfo* info);
    bool ProjectWriteExtendedHeader(ZozIOFileHeaderInfo* info);
    bool AsciiReadHeader();
    void AsciiWriteHeader();
    void WriteSectionHeader();
    bool CheckSectionHeader();
    void ReadPassword();
    void SetFilePaths(const char* fullPath);

    ZozStatus& mStatus;
    InternalImpl* mImpl;
};

// The exporter's version names, compared with case; -1 for any other text.
int ZozFileVersionStrToInt(const char* name);

} // namespace zudavi
