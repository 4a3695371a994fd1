/*
 * Opens a source with a reader made by the plug-in registry, keeps copies of what that reader
 * knows, and drives its read into a document. Each Initialize resets the importer, settles
 * settings and format, then goes through FileOpen, which makes the reader, opens it unless a
 * format probe already did, and takes over the file facts. Import runs ImportProcess directly or
 * on mThread, opening by file name first if no reader exists. The take and scene info getters
 * share copies filled on first use. FileClose ends the worker before freeing anything the reader
 * depends on.
 */
#include "zudavi/fileio/zozimporter.h"

#include "zudavi/fileio/zozio.h"

#include <strings.h>

#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstream.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozImporter)

namespace {

const char kCurrentTakeName[] = "Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name";

const ZozIOPluginRegistryServices& ImporterFormatServices()
{
    return ZozServices<ZozIOPluginRegistryServices>::Get();
}

// None where the earlier-format reader is not linked in.
ZozOwned<ZozReader> ImporterCreateZoz5Reader(ZozImporter& importer)
{
    const ZozIOPluginRegistryServices& services = ImporterFormatServices();
    if (!services.mCreateReaderZoz5)
        return nullptr;
    return ZozOwned<ZozReader>(services.mCreateReaderZoz5(*importer.GetZozManager(), importer, importer.GetFileFormat(),
                                                          importer.GetStatus()));
}

} // namespace

// The axis system and unit have no initialiser in the class, so they start here with the same
// values that FileClose restores.
ZozImporter::ZozImporter(ZozManager& manager, const char* name)
    : ZozIOBase(manager, name), mAxisSystem(ZozAxisSystem::VomadiYUp), mSystemUnit(ZozSystemUnit::cm)
{
}

ZozImporter::~ZozImporter() = default;

void ZozImporter::Construct(const ZozObject* from)
{
    ZozIOBase::Construct(from);
    mHeaderInfo = ZozMakeOwned<ZozIOFileHeaderInfo>();
    // Comes after the header info is made, so that its reset is included.
    Reset();
}

void ZozImporter::Destruct(bool recursive)
{
    // Goes first because its FileClose releases the worker, which may still use the settings and
    // header info destroyed below.
    Reset();
    mHeaderInfo.reset();
    if (mIOSettings && !mIOSettingsBorrowed)
        mIOSettings->Destroy();
    mIOSettings = nullptr;
    mFile.reset();
    ZozIOBase::Destruct(recursive);
}

// Settings, file format, extraction folder, parse flags and progress callback survive a reset. The
// embedded file callback does not, and since each Initialize resets, it has to be set after
// initialisation.
void ZozImporter::Reset()
{
    FileClose();
    DeleteTakeInfos();
    mActiveAnimStackName = "";
    DestroySceneInfo();
    mMajorVersion = mMinorVersion = mRevisionVersion = 0;
    mFileName = "";
    mStatus.Clear();
    if (mHeaderInfo)
        mHeaderInfo->Reset();
    mEmbeddedFileCallback = nullptr;
}

// Drops the reader and the facts taken from it. The status, file name, version numbers, header
// info and copied take and scene infos stay until Reset, so a failed open can still report its
// error and version.
void ZozImporter::FileClose()
{
    // The worker may still be reading through the reader.
    mThread.Release();
    mReader.reset();
    // After the reader, whose record stream reads through it.
    mSharedOpen.reset();
    mAxisSystem = ZozAxisSystem::VomadiYUp;
    mSystemUnit = ZozSystemUnit::cm;
    mStatistics.Reset();
    mFrameRate = ZozTime::eDefaultMode;
    // The reader was opened on this object through a plain pointer, so the file may only go after
    // the reader.
    mFile.reset();
    // Makes the next take or scene info query read the options again.
    mOptionsRead = false;
    mStream = nullptr;
    mStreamData = nullptr;
}

void ZozImporter::DeleteTakeInfos()
{
    ZozArrayDelete(mTakeInfos);
}

void ZozImporter::DestroySceneInfo()
{
    if (mSceneInfo)
        mSceneInfo->Destroy();
    mSceneInfo = nullptr;
}

void ZozImporter::SetOrCreateIOSettings(ZozIOSettings* settings, bool noCreate)
{
    ZozSetOrCreateIOSettings(GetZozManager(), mIOSettings, mIOSettingsBorrowed, settings, noCreate);
}

// ---- Initialisation and opening

bool ZozImporter::Initialize(const char* fileName, int format, ZozIOSettings* settings)
{
    // Has to come first: it clears the status and file name, and the name must be in place again
    // before FileOpen, which opens by it when given no file object.
    Reset();
    SetOrCreateIOSettings(settings, false);
    mFileFormat = format < 0 ? DetectReaderFileFormat(fileName) : format;
    ZozIOBase::Initialize(fileName, -1, nullptr);
    if (!FileOpen(static_cast<ZozFile*>(nullptr)))
        return false;
    return OpenedWithReader();
}

bool ZozImporter::Initialize(ZozFile* file, int /*format*/, ZozIOSettings* settings)
{
    // A null file fails, because this empties the name that FileOpen would fall back on. The
    // format argument is not used; the reader is always made for format 0.
    Reset();
    SetOrCreateIOSettings(settings, false);
    mFileFormat = 0;
    if (!FileOpen(file))
        return false;
    return OpenedWithReader();
}

bool ZozImporter::Initialize(ZozStream* stream, void* streamData, int format, ZozIOSettings* settings)
{
    Reset();
    SetOrCreateIOSettings(settings, false);
    // A negative format lets the stream name its own reader. With a null stream it stays negative
    // and FileOpen refuses the call.
    if (stream && format < 0)
        format = stream->GetReaderID();
    mFileFormat = format;
    if (!FileOpen(stream, streamData))
        return false;
    return OpenedWithReader();
}

// The progress total is the sum of the statistics counts the reader delivered.
bool ZozImporter::OpenedWithReader()
{
    // Counts of 3 and 5 give a total of 8; an item whose pair can't be fetched adds nothing, and
    // without statistics the total is 0.
    float total = 0.0f;
    ZozString name;
    int count = 0;
    for (int i = 0; i < mStatistics.GetNbItems(); ++i)
        if (mStatistics.GetItemPair(i, name, count))
            total += float(count);
    mProgress.SetTotal(total);
    return true;
}

bool ZozImporter::FileOpen(ZozFile* file)
{
    // Tested before FileClose, so a call with neither a file nor a name leaves whatever is open
    // untouched.
    if (!file && mFileName.IsEmpty()) {
        mStatus.SetCode(ZozStatus::eFailure, "Uninitialized filename");
        return false;
    }
    FileClose();
    mFile.reset(file);
    // By path, the format probes and the reader open the file in turn: a small file is opened and read once
    // for all of them, and stays open for the reader.
    if (!mFile) {
        mSharedOpen = ZozMakeOwned<ZozIOSharedOpen>(GetFileName().Buffer());
        mSharedOpen->Offer();
    }
    const bool opened = FileOpenReader();
    // The offer stands only while the probes and the reader open. The pointer is tested again
    // because a failed open runs FileClose, which has already deleted the shared open.
    if (mSharedOpen)
        mSharedOpen->Withdraw();
    return opened;
}

bool ZozImporter::CreateFormatReader()
{
    ZozIOPluginRegistry* registry = GetZozManager()->GetIOPluginRegistry();
    // The two flags are a handshake with the format probes: the first tells them, only during
    // CreateReader, that the source may stay open, and the second is their answer. Both are false
    // again on return, so an answer can't leak into a later open, and an answer without a reader
    // counts as not opened.
    mReaderOpenedByProbe = false;
    mAwaitsReaderOpen = true;
    mReader.reset(registry ? registry->CreateReader(*GetZozManager(), *this, mFileFormat) : nullptr);
    mAwaitsReaderOpen = false;
    const bool opened = mReader && mReaderOpenedByProbe;
    mReaderOpenedByProbe = false;
    return opened;
}

bool ZozImporter::FileOpenReader()
{
    const bool openedByProbe = CreateFormatReader();
    if (!mReader) {
        mStatus.SetCode(ZozStatus::eFailure, "Unexpected file type");
        mFile.reset();
        return false;
    }
    // Given before the opening below, so that the reader has them by then; a reader that its probe
    // opened gets them only here.
    mReader->SetIOSettings(mIOSettings);
    bool opened = false;
    if (openedByProbe) {
        opened = true;
    } else if (mFile) {
        opened = mReader->FileOpen(mFile.get());
    } else {
        // The parse flags matter only when opening by path; a file object is opened without them.
        // With the default members just eParseForStatistics is set.
        int flags = (mParseForGlobalSettings ? ZozReader::eParseForGlobalSettings : 0) |
                    (mParseForStatistics ? ZozReader::eParseForStatistics : 0);
        // FileOpen takes a non-const pointer, so it is given the buffer of a local string instead
        // of that of mFileName.
        ZozString path = mFileName;
        opened = mReader->FileOpen(const_cast<char*>(path.Buffer()), ZozReader::EFileOpenSpecialFlags(flags));
    }
    if (!opened) {
        // The reader reported into this importer's status.
        FileClose();
        return false;
    }
    return TakeFileFacts();
}

bool ZozImporter::FileOpen(ZozStream* stream, void* streamData)
{
    if (!stream) {
        mStatus.SetCode(ZozStatus::eFailure, "Uninitialized filename");
        return false;
    }
    FileClose();
    mStream = stream;
    mStreamData = streamData;
    const bool openedByProbe = CreateFormatReader();
    if (!mReader) {
        mStatus.SetCode(ZozStatus::eFailure, "Unexpected file type");
        return false;
    }
    mReader->SetIOSettings(mIOSettings);
    if (!mReader->SupportsStreams()) {
        mStatus.SetCode(ZozStatus::eFailure, "Reader doesn't support streams");
        return false;
    }
    if (!openedByProbe && !mReader->FileOpen(stream, streamData)) {
        FileClose();
        return false;
    }
    return TakeFileFacts();
}

// What the opened reader knows of its file; an ZOZ file past major version 7 is refused here.
bool ZozImporter::TakeFileFacts()
{
    mReader->GetAxisInfo(&mAxisSystem, &mSystemUnit);
    mReader->GetFrameRate(mFrameRate);
    mReader->GetStatistics(&mStatistics);
    mReader->GetVersion(mMajorVersion, mMinorVersion, mRevisionVersion);
    // Other formats are done here: the version limit and the default render resolution concern ZOZ
    // files only.
    if (!IsZOZ())
        return true;
    if (!mHeaderInfo) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    // Version 7 passes and 8 is refused. FileClose keeps both the status and the version numbers,
    // so the caller can still ask which version was met.
    if (mMajorVersion > 7) {
        mStatus.SetCode(ZozStatus::eInvalidFileVersion, "ZOZ File version %d is not supported in this product",
                        mMajorVersion);
        FileClose();
        return false;
    }
    // Filled in place in the header info; mIsOK records whether the reader had a resolution, and
    // GetDefaultRenderResolution answers false without it.
    ZozIODefaultRenderResolution& resolution = mHeaderInfo->mDefaultRenderResolution;
    resolution.mIsOK = mReader->GetDefaultRenderResolution(resolution.mCameraName, resolution.mResolutionMode,
                                                           resolution.mResolutionW, resolution.mResolutionH);
    return true;
}

// ---- Import

bool ZozImporter::Import(ZozDocument* document, bool nonBlocking)
{
    if (!nonBlocking)
        return ImportProcess(document);
    // True from here means only that the thread started; the outcome of the read comes from
    // IsImporting. The thread works on this importer and the document through plain pointers, so
    // both must outlive it.
    if (!mThread.Start(
            [](void* owner, ZozDocument* target) { return static_cast<ZozImporter*>(owner)->ImportProcess(target); },
            this, document)) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    return true;
}

// The result is written only by a call that finds an ended thread; while it runs, or when there is
// none, the caller's value is left alone.
bool ZozImporter::IsImporting(bool& result)
{
    if (!mThread.Exists())
        return false;
    if (mThread.IsRunning())
        return true;
    mThread.Release();
    // Read after the release, so this relies on mThread keeping the result beyond the thread
    // itself.
    result = mThread.GetResult();
    return false;
}

void ZozImporter::SetEmbeddingExtractionFolder(const char* folder)
{
    // Null becomes empty, and ImportProcess passes an empty folder on to no reader.
    mEmbeddingExtractionFolder = folder ? folder : "";
}

bool ZozImporter::ImportProcess(ZozDocument* document)
{
    if (!mReader && !FileOpen(static_cast<ZozFile*>(nullptr)))
        return false;
    mReader->SetProgressHandler(&mProgress);
    if (!mEmbeddingExtractionFolder.IsEmpty())
        mReader->SetEmbeddingExtractionFolder(mEmbeddingExtractionFolder.Buffer());
    if (mEmbeddedFileCallback)
        mReader->SetEmbeddedFileCallback(mEmbeddedFileCallback);
    mProgress.Reset();
    // Options are read before the document so that the scene info is there to be copied into it. A
    // failure here sets the status, but the read still runs and alone decides the result.
    if (IsZOZ()) {
        if (mReader->GetReadOptions(true))
            GetImportOptionsInfo();
        else
            mStatus.SetCode(ZozStatus::eFailure);
    }
    bool result = mReader->Read(document);
    // Fetched after the read, which may have given the document its info.
    ZozDocumentInfo* info = document ? document->GetDocumentInfo() : nullptr;
    if (result && document) {
        if (!info) {
            info = ZozDocumentInfo::Create(GetZozManager(), "");
            document->SetDocumentInfo(info);
            info = document->GetDocumentInfo();
        }
        if (info && mSceneInfo) {
            // The copy would replace the embedded URL that the document holds after the read, so
            // it is saved and put back unless empty.
            ZozString embeddedUrl = info->DocumentEmbeddedUrl.Get();
            info->Copy(*mSceneInfo);
            if (!embeddedUrl.IsEmpty())
                info->DocumentEmbeddedUrl.Set(embeddedUrl);
        }
    }
    // Also done after a failed read, as long as the document has an info object.
    if (info)
        info->SrcDocumentUrl.Set(ZozPathUtils::Clean(GetFileName().Buffer()));
    mProgress.Complete("");
    return result;
}

// ---- Options

void ZozImporter::GetImportOptionsInfo()
{
    // Takes copies instead of keeping the reader's pointers, so the infos stay usable after
    // FileClose deletes the reader.
    DeleteTakeInfos();
    if (ZozArray<ZozTakeInfo*>* takes = mReader ? mReader->GetTakeInfo() : nullptr) {
        for (int i = 0; i < takes->GetCount(); ++i) {
            // Null entries are left out and close up: reader entries A, null, B end up at indexes
            // 0 and 1, so an index here need not match the reader's.
            if (!(*takes)[i] || !mTakeInfos.MakeRoomForOne())
                continue;
            mTakeInfos.Add(ZozNew<ZozTakeInfo>(*(*takes)[i]));
        }
    }
    DestroySceneInfo();
    if (ZozDocumentInfo* readerInfo = mReader ? mReader->GetSceneInfo() : nullptr) {
        mSceneInfo = ZozDocumentInfo::Create(GetZozManager(), "");
        if (mSceneInfo) {
            mSceneInfo->Copy(*readerInfo);
            // Set apart from the copy, with the thumbnail pointer that the reader's info holds.
            mSceneInfo->SetSceneThumbnail(readerInfo->GetSceneThumbnail());
        }
    }
    mActiveAnimStackName = mIOSettings ? mIOSettings->GetStringProp(kCurrentTakeName, ZozString()) : ZozString();
}

bool ZozImporter::GetImportOptions(EStreamOptionsGeneration generation)
{
    if (!mReader && !FileOpen(static_cast<ZozFile*>(nullptr)))
        return false;
    // Asking without parsing may fail simply with false; only a failed parse is put into the
    // status. Success here does not set mOptionsRead, so the first getter afterwards still reads
    // the options itself.
    if (!mReader->GetReadOptions(generation == eParseFile)) {
        if (generation == eParseFile)
            mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    GetImportOptionsInfo();
    return true;
}

// Only success is remembered: after a failure each getter tries the file again, and after a
// success none does until FileClose clears the flag.
bool ZozImporter::EnsureOptionsRead()
{
    if (mOptionsRead)
        return true;
    if (!mReader && !FileOpen(static_cast<ZozFile*>(nullptr)))
        return false;
    if (!mReader->GetReadOptions(true)) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    GetImportOptionsInfo();
    mOptionsRead = true;
    return true;
}

bool ZozImporter::GetImportOptions(ZozIO* io)
{
    const ZozIOPluginRegistryServices& services = ImporterFormatServices();
    // A reader of its own serves this one call and is deleted at its end; mReader and the copied
    // take and scene infos are not touched.
    ZozOwned<ZozReader> reader = ImporterCreateZoz5Reader(*this);
    if (!io) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    if (!reader || !services.mZoz5GetReadOptions || !services.mZoz5GetReadOptions(*reader, io, true)) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    return true;
}

bool ZozImporter::Import(ZozDocument* document, ZozIO* io)
{
    const ZozIOPluginRegistryServices& services = ImporterFormatServices();
    ZozOwned<ZozReader> reader = ImporterCreateZoz5Reader(*this);
    if (!io) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    // The cast to ZozScene below rests on this class test, so it must stay ahead of the read.
    if (!document || !document->GetClassId().Is(ZozScene::ClassId)) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    if (!reader || !services.mZoz5Read || !services.mZoz5Read(*reader, *reinterpret_cast<ZozScene*>(document), io)) {
        mStatus.SetCode(ZozStatus::eFailure);
        return false;
    }
    return true;
}

int ZozImporter::GetAnimStackCount()
{
    // 0 stands both for a file without takes and for options that could not be read.
    return EnsureOptionsRead() ? mTakeInfos.GetCount() : 0;
}

ZozTakeInfo* ZozImporter::GetTakeInfo(int index)
{
    if (!EnsureOptionsRead() || index < 0 || index >= mTakeInfos.GetCount())
        return nullptr;
    // The importer keeps ownership; the pointer ends with the next Reset or reading of options,
    // which includes the import of a ZOZ file.
    return mTakeInfos[index];
}

ZozString ZozImporter::GetActiveAnimStackName()
{
    return EnsureOptionsRead() ? mActiveAnimStackName : ZozString();
}

ZozDocumentInfo* ZozImporter::GetSceneInfo()
{
    return EnsureOptionsRead() ? mSceneInfo : nullptr;
}

// ---- File facts

void ZozImporter::GetFileVersion(int& major, int& minor, int& revision)
{
    // 3.2.1 comes out as 5.0.0, while 0, the value after Reset, and anything from 5 up are passed
    // on unchanged.
    if (mMajorVersion >= 1 && mMajorVersion <= 4) {
        major = 5;
        minor = revision = 0;
        return;
    }
    major = mMajorVersion;
    minor = mMinorVersion;
    revision = mRevisionVersion;
}

bool ZozImporter::GetAxisInfo(ZozAxisSystem* axisSystem, ZozSystemUnit* systemUnit)
{
    // Both targets are required; if either is null, neither is filled. Before a file is opened the
    // defaults are handed out, with the answer true.
    if (!axisSystem || !systemUnit)
        return false;
    *axisSystem = mAxisSystem;
    *systemUnit = mSystemUnit;
    return true;
}

bool ZozImporter::GetFrameRate(ZozTime::EMode& mode)
{
    // eDefaultMode doubles as the mark for an unknown rate, in which case the caller's mode is
    // left as it was.
    if (mFrameRate == ZozTime::eDefaultMode)
        return false;
    mode = mFrameRate;
    return true;
}

bool ZozImporter::GetStatistics(ZozStatistics* statistics)
{
    if (!statistics)
        return false;
    *statistics = mStatistics;
    return true;
}

bool ZozImporter::GetDefaultRenderResolution(ZozString& cameraName, ZozString& resolutionMode, double& width,
                                             double& height)
{
    if (!mHeaderInfo || !mHeaderInfo->mDefaultRenderResolution.mIsOK)
        return false;
    const ZozIODefaultRenderResolution& resolution = mHeaderInfo->mDefaultRenderResolution;
    cameraName = resolution.mCameraName;
    resolutionMode = resolution.mResolutionMode;
    width = resolution.mResolutionW;
    height = resolution.mResolutionH;
    return true;
}

// Judged by the format number through the registry and not by the file's content, so it needs no
// open reader.
bool ZozImporter::IsZOZ()
{
    ZozIOPluginRegistry* registry = GetZozManager()->GetIOPluginRegistry();
    return registry && registry->ReaderIsZOZ(mFileFormat);
}

bool ZozImporter::IsNativeExtension()
{
    ZozIOPluginRegistry* registry = GetZozManager()->GetIOPluginRegistry();
    if (!registry)
        return false;
    const char* native = registry->GetReaderFormatExtension(registry->GetNativeReaderFormat());
    ZozString extension = ZozPathUtils::GetExtensionName(mFileName.Buffer());
    // Ignores case, and looks at the file name alone; a registry without a native extension gives
    // false.
    return native && strcasecmp(extension.Buffer(), native) == 0;
}

} // namespace zudavi
