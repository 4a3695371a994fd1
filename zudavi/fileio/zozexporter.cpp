/*
 * Drives the writing of one document. Initialize picks the target and format, FileCreate gets a
 * writer from the plugin registry and opens its file, and ExportProcess passes on the settings,
 * has the document written and finishes the file. Output for a path goes to a temporary that
 * replaces the target only after a successful write, so a failed write leaves the former file in
 * place. The writer belongs to the exporter, and FinishWriter or DiscardWriter drops it along with
 * the temporary's fate. ExportProcess runs either directly or on mThread, where IsExporting is
 * polled for the outcome.
 */
#include "zudavi/fileio/zozexporter.h"

#include <cmath>
#include <cstdio>

#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstream.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozwriter.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozExporter)

namespace {

const ZozIOPluginRegistryServices& ExporterFormatServices()
{
    return ZozServices<ZozIOPluginRegistryServices>::Get();
}

// None where the earlier-format writer is not linked in.
ZozOwned<ZozWriter> ExporterCreateZoz5Writer(ZozExporter& exporter)
{
    const ZozIOPluginRegistryServices& services = ExporterFormatServices();
    if (!services.mCreateWriterZoz5)
        return nullptr;
    return ZozOwned<ZozWriter>(services.mCreateWriterZoz5(*exporter.GetZozManager(), exporter, exporter.GetFileFormat(),
                                                          exporter.GetStatus()));
}

} // namespace

ZozExporter::ZozExporter(ZozManager& manager, const char* name) : ZozIOBase(manager, name) {}

ZozExporter::~ZozExporter() = default;

void ZozExporter::Construct(const ZozObject* from)
{
    ZozIOBase::Construct(from);
    mHeaderInfo = ZozMakeOwned<ZozIOFileHeaderInfo>();
    Reset();
}

void ZozExporter::Destruct(bool recursive)
{
    // Reset comes first, so that the thread and the writer are let go while the settings the
    // writer was given still exist.
    Reset();
    // Borrowed settings belong to someone else, so only the pointer to them is dropped.
    if (mIOSettings && !mIOSettingsBorrowed)
        mIOSettings->Destroy();
    mIOSettings = nullptr;
    mHeaderInfo.reset();
    ZozIOBase::Destruct(recursive);
    // A writer may have switched the process-wide definition; every exporter leaves it as the default.
    ZozTCSetDefinition(127);
}

void ZozExporter::Reset()
{
    // The thread is released before the writer, because ExportProcess running on it uses mWriter.
    // The export version, renaming mode and resampling rate are not touched, so they carry over to
    // the next Initialize.
    mThread.Release();
    DiscardWriter();
    mStatus.Clear();
    if (mHeaderInfo)
        mHeaderInfo->mDefaultRenderResolution.Reset();
    mEmbeddedFileCallback = nullptr;
    mStream = nullptr;
    mStreamData = nullptr;
}

void ZozExporter::FileClose()
{
    mThread.Release();
    DiscardWriter();
}

void ZozExporter::DiscardWriter()
{
    if (!mWriter)
        return;
    // The name must be fetched while the writer exists, but the file is deleted only once the
    // writer is gone and no longer uses it. An abandoned export so leaves no half-written
    // temporary behind.
    ZozString temporary = mWriter->GetCreatedTemporary();
    mWriter.reset();
    if (!temporary.IsEmpty())
        ZozFileUtils::Delete(temporary);
}

bool ZozExporter::FinishWriter(bool written)
{
    if (!mWriter)
        return false;
    ZozString temporary = mWriter->GetCreatedTemporary();
    ZozString target = mWriter->GetCreatedTarget();
    // The writer closes its file as it goes, so the bytes are all on disk before the swap.
    mWriter.reset();
    // No temporary means there is nothing to swap, so the writer's own answer stands.
    if (temporary.IsEmpty())
        return written;
    if (!written) {
        ZozFileUtils::Delete(temporary);
        return false;
    }
    if (!ZozFileUtils::ReplaceWith(target, temporary)) {
        mStatus.SetCode(ZozStatus::eFailure, "Can't overwrite %s. File is read-only.", target.Buffer());
        return false;
    }
    // Reached only after the swap, so a failed export leaves the older save folder alone.
    ZozIODeleteOlderSaveFolder(target);
    return true;
}

void ZozExporter::TCSetDefinition(int definition)
{
    ZozTCSetDefinition(definition);
}

void ZozExporter::SetOrCreateIOSettings(ZozIOSettings* settings, bool noCreate)
{
    ZozSetOrCreateIOSettings(GetZozManager(), mIOSettings, mIOSettingsBorrowed, settings, noCreate);
}

bool ZozExporter::Initialize(const char* fileName, int format, ZozIOSettings* settings)
{
    Reset();
    SetOrCreateIOSettings(settings, false);
    // A negative format asks for detection from the file name.
    mFileFormat = format < 0 ? DetectWriterFileFormat(fileName) : format;
    // Format and settings are settled above, so the base is given only the name.
    return ZozIOBase::Initialize(fileName, -1, nullptr);
}

bool ZozExporter::Initialize(ZozStream* stream, void* streamData, int format, ZozIOSettings* settings)
{
    Reset();
    SetOrCreateIOSettings(settings, false);
    // A stream can name its own writer when the caller gives no format; without a stream the
    // negative value is kept.
    if (stream && format < 0)
        format = stream->GetWriterID();
    mFileFormat = format;
    mStream = stream;
    mStreamData = streamData;
    return true;
}

bool ZozExporter::SetFileExportVersion(const ZozString& version, ZozSceneRenamer::ERenamingMode mode)
{
    // The values are stored because there is often no writer yet; FileCreate and ExportProcess
    // pass them on later. A writer that already exists gets them at once and its answer is
    // returned, whereas true without a writer only means that the version was noted.
    mFileExportVersion = version;
    mRenamingMode = mode;
    if (!mWriter)
        return true;
    mWriter->mRenamingMode = mode;
    // A rate of about zero leaves the writer's own in place.
    if (std::fabs(mResamplingRate) > kZozEpsilon)
        mWriter->mResamplingRate = mResamplingRate;
    return mWriter->SetFileExportVersion(version);
}

const char* const* ZozExporter::GetCurrentWritableVersions()
{
    ZozIOPluginRegistry* registry = GetZozManager()->GetIOPluginRegistry();
    return registry ? registry->GetWritableVersions(mFileFormat) : nullptr;
}

void ZozExporter::SetDefaultRenderResolution(const ZozString& cameraName, const ZozString& resolutionMode, double width,
                                             double height)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes. A
    // refused call leaves the earlier resolution as it was.
    if (!(width > 0.0) || !(height > 0.0) || resolutionMode.IsEmpty() || !mHeaderInfo)
        return;
    ZozIODefaultRenderResolution& resolution = mHeaderInfo->mDefaultRenderResolution;
    resolution.mCameraName = cameraName;
    resolution.mResolutionMode = resolutionMode;
    resolution.mResolutionW = width;
    resolution.mResolutionH = height;
    resolution.mIsOK = true;
}

bool ZozExporter::CreateWriter()
{
    ZozManager* manager = GetZozManager();
    ZozIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    // Nothing is reported here; GetExportOptions and ExportProcess set the status when no writer
    // comes back.
    if (!registry)
        return false;
    mWriter.reset(registry->CreateWriter(*manager, *this, mFileFormat));
    if (mWriter)
        mWriter->SetIOSettings(mIOSettings);
    return mWriter != nullptr;
}

bool ZozExporter::GetExportOptions()
{
    // The writer made here is kept, and FileCreate goes on with it instead of making another,
    // unless Initialize or Reset discards it in between.
    if (!mWriter)
        CreateWriter();
    if (!mWriter) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    mWriter->GetWriteOptions();
    return true;
}

bool ZozExporter::GetExportOptions(ZozIO* io)
{
    ZozOwned<ZozWriter> writer = ExporterCreateZoz5Writer(*this);
    if (!io) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    return true;
}

bool ZozExporter::IsZOZ()
{
    ZozIOPluginRegistry* registry = GetZozManager()->GetIOPluginRegistry();
    return registry && registry->WriterIsZOZ(mFileFormat);
}

// ---- Export

bool ZozExporter::FileCreate()
{
    if (!mStream && mFileName.IsEmpty()) {
        mStatus.SetCode(ZozStatus::eFailure, "Uninitialized filename");
        return false;
    }
    if (!mWriter && !CreateWriter())
        return false;
    if (mStream && !mWriter->SupportsStreams())
        return false;
    // A writer made just now has not seen the version yet, since SetFileExportVersion only stored
    // it.
    mWriter->SetFileExportVersion(mFileExportVersion);
    // A file by path is written beside its target and swapped in only when the whole write succeeded.
    mWriter->SetReplaceTargetOnSuccess(!mStream);
    bool created = false;
    if (mStream) {
        created = mWriter->FileCreate(mStream, mStreamData);
    } else {
        ZozString path = mFileName;
        created = mWriter->FileCreate(const_cast<char*>(path.Buffer()));
    }
    if (created)
        return true;
    // The writer reported into this exporter's status.
    DiscardWriter();
    return false;
}

bool ZozExporter::ExportProcess(ZozDocument* document)
{
    // Refused before any file exists, so an existing target stays as it was.
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    if (!FileCreate()) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    mWriter->SetProgressHandler(&mProgress);
    mWriter->SetEmbeddedFileCallback(mEmbeddedFileCallback);
    mWriter->mRenamingMode = mRenamingMode;
    if (std::fabs(mResamplingRate) > kZozEpsilon)
        mWriter->mResamplingRate = mResamplingRate;
    // Set before Write, so the document already holds its new path while it is being written; a
    // failed write does not take this back.
    if (ZozDocumentInfo* info = document->GetDocumentInfo()) {
        ZozString url = ZozPathUtils::Clean(GetFileName().Buffer());
        info->SrcDocumentUrl.Set(url);
        info->DocumentUrl.Set(url);
    }
    // A failed write leaves the writer's code and text in this exporter's status.
    bool result = FinishWriter(mWriter->Write(document));
    // Also reached after a failed write, so the progress ends either way once writing has begun.
    mProgress.Complete("");
    return result;
}

bool ZozExporter::Export(ZozDocument* document, bool nonBlocking)
{
    mProgress.Reset();
    if (!nonBlocking)
        return ExportProcess(document);
    // The lambda captures nothing, so the exporter travels as the void pointer. The return value
    // is only that of starting the thread; the export's own outcome comes from IsExporting.
    // Exporter and document must both outlive the run.
    return mThread.Start(
        [](void* owner, ZozDocument* target) { return static_cast<ZozExporter*>(owner)->ExportProcess(target); }, this,
        document);
}

// False means either that there is no export thread or that it has finished. Only in the second
// case is result written, so a caller should give it a value beforehand.
bool ZozExporter::IsExporting(bool& result)
{
    if (!mThread.Exists())
        return false;
    if (mThread.IsRunning())
        return true;
    mThread.Release();
    result = mThread.GetResult();
    return false;
}

// Writes through an io the caller supplies, with the earlier-format writer instead of mWriter, so
// none of the temporary file handling applies.
bool ZozExporter::Export(ZozDocument* document, ZozIO* io)
{
    const ZozIOPluginRegistryServices& services = ExporterFormatServices();
    ZozOwned<ZozWriter> writer = ExporterCreateZoz5Writer(*this);
    if (!io) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    // The writer and the write function are both absent where that format is not linked in, so
    // each is tested before the call.
    if (!writer || !services.mZoz5Write || !services.mZoz5Write(*writer, document, io)) {
        mStatus.SetCode(ZozStatus::eFailure, "Out of disk space");
        return false;
    }
    return true;
}

} // namespace zudavi
