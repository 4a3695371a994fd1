#pragma once
// The base of the readers of ZOZ record files of every generation. It owns the record stream and holds what
// the generations do alike around it: opening by path, host stream or file object, closing, the version, the
// import mode and the axis and frame-rate answers. A generation supplies how a target opens (its widths, its
// header peek) and the values its header gave; the read itself stays the generation's.

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozreader.h"

namespace zudavi {

class ZozIO;
class ZozIOFileHeaderInfo;

class ZozRecordStreamReader : public ZozReader
{
public:
    // Where the generations answer differently.
    struct Rules
    {
        // The message of the failure to close a reader with no stream; null for a bare failure code.
        const char* mNotOpenMessage = "File not opened";
        // A stream that refuses to close stays open, and the close fails; otherwise it goes either way and the
        // close reports whether it closed cleanly.
        bool mKeepRefusedStream = false;
        // A file without a time mode leaves the caller's mode as it was, rather than setting the default.
        bool mKeepModeWithoutFrameRate = false;
    };

    ZozRecordStreamReader(ZozManager& manager, int pluginId, ZozStatus& status, const Rules& rules);
    ~ZozRecordStreamReader() override;

    void GetVersion(int& major, int& minor, int& revision) override;
    bool FileOpen(char* fileName) override;
    bool FileOpen(ZozStream* stream, void* streamData) override;
    bool FileOpen(ZozFile* file) override;
    bool FileOpen(char* fileName, EFileOpenSpecialFlags flags) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    bool GetAxisInfo(ZozAxisSystem* axisSystem, ZozSystemUnit* systemUnit) override;
    bool GetFrameRate(ZozTime::EMode& mode) override;
    void SetEmbeddingExtractionFolder(const char* folder) override;
    void SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback) override;
    // Host streams are read like files; the importer refuses a stream to a reader that answers false.
    bool SupportsStreams() const override { return true; }

    // 2 enciphered, 1 binary, 0 ASCII; 0 without a stream.
    int GetImportMode();

protected:
    // One of a path (already made absolute), a host stream or a file object.
    struct OpenTarget
    {
        const char* mPath = nullptr;
        ZozStream* mStream = nullptr;
        void* mStreamData = nullptr;
        ZozFile* mFile = nullptr;

        bool Open(ZozIO& io, ZozReader* reader, ZozIOFileHeaderInfo* info) const;
    };

    // Opens the target on the record stream, making the stream first where there is none.
    virtual bool OpenWith(const OpenTarget& target) = 0;
    // The stream the record readers read through: the reader's own, or one lent for an embedded scene while a
    // read of it runs. It lives where the record readers look for it, so the generation names it.
    virtual ZozIO*& StreamView() = 0;
    // The open flags beyond the path: a generation that parses nothing at open ignores them.
    virtual void TakeOpenFlags(EFileOpenSpecialFlags /*flags*/) {}
    // The axes and unit the file's header gave, when it gave them.
    virtual bool HeaderAxisInfo(ZozAxisSystem& /*axisSystem*/, ZozSystemUnit& /*systemUnit*/) { return false; }
    // The time mode the file gave; eDefaultMode when it gave none.
    virtual ZozTime::EMode HeaderTimeMode() { return ZozTime::eDefaultMode; }

    // A fresh own stream of the given record word width (a ZozIO::BinaryType) with the cache size of the import
    // settings, now the one read through.
    ZozIO& CreateRecordStream(int binaryType);
    // Lets the own stream go without closing it; the status stays as it was before.
    void DropRecordStream();
    // Closes and lets go of the own stream, if any: for a generation's destructor, before its state goes.
    void CloseRecordStream();

private:
    ZozOwned<ZozIO> mRecordStream;
    Rules mRules;
};

} // namespace zudavi
