/*
 * Carries a record stream from opening to closing for readers that differ only in how a target
 * opens and what its header gives. The three ways of opening fill one target and hand it to
 * OpenWith, where the generation can make the stream with CreateRecordStream. The owned stream and
 * the view that StreamView names are separate: the first decides lifetime, the second is what the
 * queries look at. Whatever makes or drops the owned stream therefore updates the view as well.
 */
#include "zudavi/fileio/zozrecordstreamreader.h"

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

namespace {

const char kRecordStreamCacheSize[] = "Import|AdvOptGrp|Cache|CacheSize";

} // namespace

// A stream wins over a file object, and a file object over a path, so a target needs just its one
// source filled in.
bool ZozRecordStreamReader::OpenTarget::Open(ZozIO& io, ZozReader* reader, ZozIOFileHeaderInfo* info) const
{
    if (mStream)
        return io.ProjectOpen(mStream, mStreamData, reader, false, false, info);
    if (mFile)
        return io.ProjectOpen(mFile, reader, false, false, info);
    return io.ProjectOpen(mPath, reader, false, false, info);
}

ZozRecordStreamReader::ZozRecordStreamReader(ZozManager& manager, int pluginId, ZozStatus& status, const Rules& rules)
    : ZozReader(manager, pluginId, status), mRules(rules)
{
}

ZozRecordStreamReader::~ZozRecordStreamReader() = default;

// The cache size is 8 both without settings and, as the fallback passed to the lookup, when the
// property is not found. An earlier own stream is replaced, so references to it end here.
ZozIO& ZozRecordStreamReader::CreateRecordStream(int binaryType)
{
    mRecordStream = ZozMakeOwned<ZozIO>(ZozIO::BinaryType(binaryType), mStatus);
    const int cacheSize = mIOSettings ? mIOSettings->GetIntProp(kRecordStreamCacheSize, 8) : 8;
    mRecordStream->CacheSize(unsigned(cacheSize));
    StreamView() = mRecordStream.get();
    return *mRecordStream;
}

void ZozRecordStreamReader::DropRecordStream()
{
    // Letting a stream go may report into the status; what the failed open said is the answer.
    ZozStatus kept = mStatus;
    mRecordStream.reset();
    StreamView() = nullptr;
    mStatus = kept;
}

// Must run while the generation's state still exists, because the view it clears lives there. The
// result of the close is dropped, as no caller is left to act on it.
void ZozRecordStreamReader::CloseRecordStream()
{
    if (!mRecordStream)
        return;
    mRecordStream->ProjectClose();
    mRecordStream.reset();
    StreamView() = nullptr;
}

bool ZozRecordStreamReader::FileOpen(char* fileName)
{
    if (!fileName) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Invalid file name");
        return false;
    }
    ZozString absolute = ZozPathUtils::Bind(ZozGetCurrentWorkPath().Buffer(), fileName, true);
    OpenTarget target;
    // The target only borrows the text, so the absolute path has to outlive the OpenWith call.
    target.mPath = absolute.Buffer();
    return OpenWith(target);
}

bool ZozRecordStreamReader::FileOpen(ZozStream* stream, void* streamData)
{
    OpenTarget target;
    target.mStream = stream;
    target.mStreamData = streamData;
    return OpenWith(target);
}

bool ZozRecordStreamReader::FileOpen(ZozFile* file)
{
    OpenTarget target;
    target.mFile = file;
    return OpenWith(target);
}

bool ZozRecordStreamReader::FileOpen(char* fileName, EFileOpenSpecialFlags flags)
{
    // Handed over first, so that the generation has the flags by the time OpenWith runs.
    TakeOpenFlags(flags);
    return FileOpen(fileName);
}

bool ZozRecordStreamReader::FileClose()
{
    ZozIO* stream = StreamView();
    if (!stream) {
        if (mRules.mNotOpenMessage)
            mStatus.SetCode(ZozStatus::eFailure, "%s", mRules.mNotOpenMessage);
        else
            mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    const bool closed = stream->ProjectClose();
    // With the rule set, a refused close leaves the stream and the view as they were, so FileClose
    // can be called again. Without it the stream is let go and the result is still false.
    if (!closed && mRules.mKeepRefusedStream)
        return false;
    mRecordStream.reset();
    StreamView() = nullptr;
    RemoveTemporaryCopy();
    return closed;
}

bool ZozRecordStreamReader::IsFileOpen()
{
    return StreamView() != nullptr;
}

void ZozRecordStreamReader::GetVersion(int& major, int& minor, int& revision)
{
    major = minor = revision = 0;
    if (ZozIO* stream = StreamView())
        ZozIO::ProjectConvertVersionNumber(stream->ProjectGetSectionVersion(0), major, minor, revision);
}

int ZozRecordStreamReader::GetImportMode()
{
    ZozIO* stream = StreamView();
    if (!stream)
        return 0;
    // Asked before the binary test, so an enciphered stream gives 2 whatever IsBinary says.
    if (stream->IsEncrypted())
        return 2;
    return stream->IsBinary() ? 1 : 0;
}

bool ZozRecordStreamReader::GetAxisInfo(ZozAxisSystem* axisSystem, ZozSystemUnit* systemUnit)
{
    if (!axisSystem || !systemUnit)
        return false;
    return HeaderAxisInfo(*axisSystem, *systemUnit);
}

bool ZozRecordStreamReader::GetFrameRate(ZozTime::EMode& mode)
{
    const ZozTime::EMode read = HeaderTimeMode();
    // When the header has no mode the answer is false under either rule; the rule decides only
    // whether the caller's mode is kept or overwritten with eDefaultMode.
    if (read == ZozTime::eDefaultMode && mRules.mKeepModeWithoutFrameRate)
        return false;
    mode = read;
    return read != ZozTime::eDefaultMode;
}

void ZozRecordStreamReader::SetEmbeddingExtractionFolder(const char* folder)
{
    if (ZozIO* stream = StreamView())
        stream->SetEmbeddingExtractionFolder(folder);
}

void ZozRecordStreamReader::SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback)
{
    if (ZozIO* stream = StreamView())
        stream->SetEmbeddedFileCallback(callback);
}

} // namespace zudavi
