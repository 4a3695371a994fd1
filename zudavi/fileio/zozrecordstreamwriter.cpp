/*
 * Creates and closes the record stream a writer puts its records on. Both ways of creating first
 * settle the file version, then let PrepareRecordStream make and set up the stream, and last let
 * CreateOn start the file on it. The rules choose the word width, the layout switches and whether
 * the header is given at creation. RecordStreamChanged tells the generation of the stream in use,
 * and of null once it is gone.
 */
#include "zudavi/fileio/zozrecordstreamwriter.h"

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

namespace {

const char kRecordStreamWriteCacheSize[] = "Export|AdvOptGrp|Cache|CacheSize";

} // namespace

ZozRecordStreamWriter::ZozRecordStreamWriter(ZozManager& manager, ZozExporter& exporter, int pluginId,
                                             ZozStatus& status, const Rules& rules)
    : ZozWriter(manager, pluginId, status), mHeaderSource(&exporter), mRules(rules)
{
    // Taken over from the exporter here so that PrepareRecordStream can look up the cache size in
    // them.
    SetIOSettings(exporter.GetIOSettings());
}

ZozRecordStreamWriter::~ZozRecordStreamWriter() = default;

void ZozRecordStreamWriter::PrepareRecordStream(int fileVersion)
{
    if (!mRecordStream) {
        // If the rule were 7500, version 7400 would get 32-bit words and 7500 itself 64-bit ones;
        // a rule of 0 keeps 32-bit words for every version. The width is fixed when the stream is
        // made, so a stream that is already there keeps its own.
        const bool wide = mRules.mWideWordsFrom > 0 && fileVersion >= mRules.mWideWordsFrom;
        mRecordStream = ZozMakeOwned<ZozIO>(wide ? ZozIO::eBinary64 : ZozIO::eBinary32, mStatus);
        const int cacheSize = mIOSettings ? mIOSettings->GetIntProp(kRecordStreamWriteCacheSize, 8) : 8;
        mRecordStream->CacheSize(unsigned(cacheSize));
        if (mRules.mNodesWithoutProperties)
            mRecordStream->SetIsBeforeVersion6(true);
    }
    if (mRules.mHeaderAtCreate) {
        if (ZozIOFileHeaderInfo* info = mHeaderSource->GetFileHeaderInfo()) {
            info->mCreationTimeStampPresent = false;
            info->mFileVersion = fileVersion;
        }
    }
    RecordStreamChanged(mRecordStream.get());
    if (mRules.mTemplateRecordLayout)
        mRecordStream->Zoz7Support(true);
}

// Needs PrepareRecordStream to have run, since the stream is used without a test. Mode 2 sets both
// flags: an encrypted file is also a binary one.
bool ZozRecordStreamWriter::CreateOn(const char* path, ZozStream* stream, void* streamData, int fileVersion)
{
    const int mode = RecordExportMode();
    const bool binary = mode != 0;
    const bool encrypted = mode == 2;
    if (!mRules.mHeaderAtCreate) {
        if (stream)
            return mRecordStream->ProjectCreateEmpty(stream, streamData, this, fileVersion, binary, encrypted);
        return mRecordStream->ProjectCreateEmpty(path, this, fileVersion, binary, encrypted);
    }
    // Stands in when the exporter has no header information, so that the file version still
    // reaches the stream.
    ZozIOFileHeaderInfo fallback;
    fallback.mFileVersion = fileVersion;
    ZozIOFileHeaderInfo* info = mHeaderSource->GetFileHeaderInfo() ? mHeaderSource->GetFileHeaderInfo() : &fallback;
    if (stream)
        return mRecordStream->ProjectCreate(stream, streamData, this, binary, encrypted, info);
    return mRecordStream->ProjectCreate(path, this, binary, encrypted, info);
}

bool ZozRecordStreamWriter::FileCreate(char* fileName)
{
    if (!fileName && mRules.mRejectNullPath) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Invalid file name");
        return false;
    }
    const int fileVersion = RecordFileVersion();
    PrepareRecordStream(fileVersion);
    // A null name gets this far only when the rules allow it, and is then passed on as null
    // instead of being bound to the working path.
    ZozString path;
    if (fileName)
        path = ZozPathUtils::Bind(ZozGetCurrentWorkPath().Buffer(), fileName, true);
    return CreateOn(fileName ? path.Buffer() : nullptr, nullptr, nullptr, fileVersion);
}

bool ZozRecordStreamWriter::FileCreate(ZozStream* stream, void* streamData)
{
    const int fileVersion = RecordFileVersion();
    PrepareRecordStream(fileVersion);
    return CreateOn(nullptr, stream, streamData, fileVersion);
}

bool ZozRecordStreamWriter::FileClose()
{
    if (!mRecordStream) {
        mStatus.SetCode(ZozStatus::eFailure, "File not opened");
        return false;
    }
    // The result is saved before the stream is let go, which happens even when the close fails.
    const bool closed = mRecordStream->ProjectClose();
    mRecordStream.reset();
    RecordStreamChanged(nullptr);
    return closed;
}

bool ZozRecordStreamWriter::IsFileOpen()
{
    return mRecordStream != nullptr;
}

void ZozRecordStreamWriter::SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback)
{
    if (!mRules.mForwardEmbeddedFileCallback) {
        ZozWriter::SetEmbeddedFileCallback(callback);
        return;
    }
    // Under the forwarding rule the callback goes straight to the stream and is not kept here, so
    // it has an effect only once a stream exists.
    if (mRecordStream)
        mRecordStream->SetEmbeddedFileCallback(callback);
}

// Unlike FileClose, having no stream is not an error here and leaves the status alone.
void ZozRecordStreamWriter::CloseRecordStream()
{
    if (!mRecordStream)
        return;
    mRecordStream->ProjectClose();
    mRecordStream.reset();
    RecordStreamChanged(nullptr);
}

} // namespace zudavi
