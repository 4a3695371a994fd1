#pragma once
// The base of the writers of ZOZ record files of every generation. It owns the record stream and holds what
// the generations do alike around it: making the stream, creating the file on a path or a host stream with the
// file version the generation names, closing, and the questions about the open file. A generation supplies its
// file version, its export mode and where its record writers look for the stream; the write stays its own.

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozwriter.h"

namespace zudavi {

class ZozExporter;
class ZozIO;

class ZozRecordStreamWriter : public ZozWriter
{
public:
    // Where the generations create differently.
    struct Rules
    {
        // A null path fails as an invalid parameter before anything is made; otherwise the stream is asked to
        // create without a path and answers for itself.
        bool mRejectNullPath = false;
        // The file starts with the exporter's header (stamped with the file version and no creation time) or,
        // without one, a header of the file version alone; otherwise with an empty header of the file version.
        bool mHeaderAtCreate = true;
        // From this file version on the stream writes 64-bit record words; 0 for never.
        int mWideWordsFrom = 0;
        // Node records on a stream this writer makes carry no properties block.
        bool mNodesWithoutProperties = false;
        // The stream writes the object-and-template record layout, set at every create.
        bool mTemplateRecordLayout = false;
        // The embedded-file callback goes to the own stream; otherwise the writer takes none.
        bool mForwardEmbeddedFileCallback = true;
    };

    ZozRecordStreamWriter(ZozManager& manager, ZozExporter& exporter, int pluginId, ZozStatus& status,
                          const Rules& rules);
    ~ZozRecordStreamWriter() override;

    bool FileCreate(char* fileName) override;
    bool FileCreate(ZozStream* stream, void* streamData) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    void SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback) override;
    // Host streams are written like files.
    bool SupportsStreams() const override { return true; }

    // The record stream FileCreate made; null before and after the close.
    ZozIO* GetRecordStream() const { return mRecordStream.get(); }

protected:
    // The file version the next create writes; asked once per create, before the stream is made.
    virtual int RecordFileVersion() = 0;
    // 0 ASCII, 1 binary, 2 enciphered.
    virtual int RecordExportMode() const = 0;
    // The own stream is now this one (null once it is gone): for a generation whose record writers read the
    // stream through a pointer of their own.
    virtual void RecordStreamChanged(ZozIO* /*stream*/) {}

    // Closes and lets go of the own stream, if any: for a generation's destructor, before its state goes.
    void CloseRecordStream();

private:
    // Makes the own stream where there is none and readies it for a file of the version.
    void PrepareRecordStream(int fileVersion);
    // Creates the file on a path (maybe null) or a host stream.
    bool CreateOn(const char* path, ZozStream* stream, void* streamData, int fileVersion);

    ZozExporter* mHeaderSource;
    ZozOwned<ZozIO> mRecordStream;
    Rules mRules;
};

} // namespace zudavi
