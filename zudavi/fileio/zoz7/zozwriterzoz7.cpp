/*
 * Writes a document as a ZOZ 7 file, in binary, ASCII or encrypted mode. The writer object owns
 * the stream and the options, while a state object holds what one write shares: the stream in use,
 * the document, the object ids and the cancel flag. The public Write prepares the scene and then
 * runs the second Write, which sends out the header, documents, references, definitions, objects,
 * connections and takes in that order. Ids and record marks start afresh with each write, so that
 * connections can refer to the objects written before them.
 */
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"

#include <cstdio>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7prepare.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// GetWriteOptions copies these into the settings with a fixed count of 3, so a longer list needs
// that loop changed too.
const char* const kZoz7SkippedEmbeddedProperties[] = {"thumbnail", "DescAbsoluteURL", "DescRelativeURL"};

// Null for a missing document and for one that is not a scene; callers test the result before
// doing scene-only work.
ZozScene* Zoz7WriterSceneOf(ZozDocument* document)
{
    return document && document->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
}

ZozRecordStreamWriter::Rules Zoz7WriterRules()
{
    ZozRecordStreamWriter::Rules rules;
    rules.mHeaderAtCreate = false;
    // On the scale of ZozWriterZoz7FileVersion: a 201400 export, written as 7400, stays below it,
    // while 201600 and 201800, written as 7500, reach it.
    rules.mWideWordsFrom = 7500;
    rules.mTemplateRecordLayout = true;
    return rules;
}

} // namespace

// Several releases can share a file version, and a release not listed, 202000 among them, gets the
// newest, 7700.
int ZozWriterZoz7FileVersion(const ZozString& exportVersion)
{
    switch (ZozFileVersionStrToInt(exportVersion.Buffer())) {
    case 201100:
        return 7100;
    case 201200:
        return 7200;
    case 201300:
        return 7300;
    case 201400:
        return 7400;
    case 201600:
    case 201800:
        return 7500;
    default:
        return 7700;
    }
}

ZozWriter* ZozCreateWriterZoz7(ZozManager& manager, ZozExporter& exporter, int exportMode, int pluginId,
                               ZozStatus& status)
{
    // Checked before the cast below, so that no number outside the enumeration becomes an export
    // mode. It relies on eASCII being the first mode and eENCRYPTED the last.
    if (exportMode < ZozWriterZoz7::eASCII || exportMode > ZozWriterZoz7::eENCRYPTED)
        return nullptr;
    return ZozNew<ZozWriterZoz7>(manager, exporter, ZozWriterZoz7::EExportMode(exportMode), pluginId, status);
}

// ---- The state object's shared helpers

ZozWriterZoz7_Impl::ZozWriterZoz7_Impl(ZozManager& manager, ZozExporter& exporter, ZozWriter& writer, ZozStatus& status)
    : mManager(&manager), mStatus(&status), mExporter(&exporter), mWriter(&writer)
{
}

ZozWriterZoz7_Impl::~ZozWriterZoz7_Impl() = default;

bool ZozWriterZoz7_Impl::Setting(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

int ZozWriterZoz7_Impl::ExportVersion() const
{
    return ZozFileVersionStrToInt(mWriter->GetFileExportVersion().Buffer());
}

bool ZozWriterZoz7_Impl::IsWrittenRoot(const ZozObject* object) const
{
    return mTargetScene && object == mTargetScene->GetRootNode();
}

// The first question about an object gives it the next number, and later ones return the same: two
// objects asked for in turn get 1 and 2, and asking for the first again still gives 1.
ZozWriterZoz7_Impl::KObjectEntry& ZozWriterZoz7_Impl::EntryOf(const ZozObject* object) const
{
    if (auto* record = mObjects.Find(object))
        return record->mData.mSecond;
    KObjectEntry entry;
    entry.mId = mNextObjectId++;
    return mObjects.Insert(object, entry).mFirst->mData.mSecond;
}

long long ZozWriterZoz7_Impl::GetObjectId(const ZozObject* object) const
{
    // 0 is reserved for the written scene's root and for no object, which is why numbering starts
    // at 1.
    if (!object || IsWrittenRoot(object))
        return 0;
    return EntryOf(object).mId;
}

void ZozWriterZoz7_Impl::ResetObjectIds()
{
    // Clearing also drops the record marks and noted documents, so nothing from an earlier write
    // counts as written in the next.
    mObjects.Clear();
    mNextObjectId = 1;
}

bool ZozWriterZoz7_Impl::HasRecord(const ZozObject* object) const
{
    if (!object)
        return false;
    if (IsWrittenRoot(object))
        return true;
    // Looked up without EntryOf, so that a mere question does not use up an id. An object that has
    // an id but was not passed to RecordObject still answers false.
    const auto* record = mObjects.Find(object);
    return record && record->mData.mSecond.mRecorded;
}

long long ZozWriterZoz7_Impl::RecordObject(const ZozObject* object) const
{
    if (!object || IsWrittenRoot(object))
        return 0;
    KObjectEntry& entry = EntryOf(object);
    entry.mRecorded = true;
    return entry.mId;
}

void ZozWriterZoz7_Impl::NoteDocument(const ZozObject& object, const ZozDocument* document) const
{
    if (IsWrittenRoot(&object))
        return;
    KObjectEntry& entry = EntryOf(&object);
    // The flag is kept apart from the pointer because null is a valid note: DocumentOf must then
    // return null and not fall back to the object's own document.
    entry.mDocumentNoted = true;
    entry.mDocument = document;
}

const ZozDocument* ZozWriterZoz7_Impl::DocumentOf(const ZozObject& object) const
{
    const auto* record = mObjects.Find(&object);
    if (record && record->mData.mSecond.mDocumentNoted)
        return record->mData.mSecond.mDocument;
    return object.GetDocument();
}

void ZozWriterZoz7_Impl::ProgressStep(const char* name)
{
    if (!mProgress)
        return;
    // Quiet mode only holds back the visible step; cancelling is still noticed.
    if (!mProgressQuiet)
        mProgress->Update(1.0f, name);
    mCancelled = mProgress->IsCanceled();
}

void ZozWriterZoz7_Impl::WriteSectionComments(const char* title)
{
    ZozWriteSectionComments(*mIO, title);
}

void ZozWriterZoz7_Impl::SetCompressionOptions()
{
    if (!mIO)
        return;
    // Read anew for each write, so changed settings take effect on the next one. Without settings,
    // compression is on with a minimum of 1024 and level 1.
    mIO->CompressArrays(Setting("Export|AdvOptGrp|Zoz|Compress_Arrays", true));
    const int minimum = mIOSettings ? mIOSettings->GetIntProp("Export|AdvOptGrp|Zoz|Compress_Minsize", 1024) : 1024;
    const int level = mIOSettings ? mIOSettings->GetIntProp("Export|AdvOptGrp|Zoz|Compress_Level", 1) : 1;
    mIO->CompressMinimumSize(minimum);
    mIO->CompressLevel(level);
}

// The document information has to go inside the extended header, and the global settings follow
// once the header is closed. A header that does not begin is noticed only through the status.
bool ZozWriterZoz7_Impl::WriteZozHeader(ZozDocument* document)
{
    if (mIO->ProjectWrite_BeginFileHeader()) {
        ZozIOFileHeaderInfo info;
        info.mDefaultRenderResolution.mIsOK = false;
        info.mCreationTimeStampPresent = false;
        mIO->ProjectWrite_BeginExtendedHeader();
        mIO->ProjectWrite_WriteExtendedHeader(&info);
        if (document && document->GetDocumentInfo())
            WriteDocumentInfo(document->GetDocumentInfo());
        mIO->ProjectWrite_EndExtendedHeader();
        mIO->ProjectWrite_EndFileHeader();
        int major = 0, minor = 0, revision = 0;
        ZozIO::ProjectConvertVersionNumber(mIO->ProjectGetSectionVersion(0), major, minor, revision);
        ZozScene* scene = Zoz7WriterSceneOf(document);
        // A version with minor and revision both 0 gets no settings here; the reader likewise
        // looks for them among the objects when the minor number is 0.
        if (scene && (minor > 0 || revision > 0) && scene->GetGlobalSettings())
            WriteGlobalSettings(*scene->GetGlobalSettings());
    }
    if (mStatus->GetCode() == ZozStatus::eSuccess)
        return true;
    // Whatever error the header steps left is replaced by this general one.
    mStatus->SetCode(ZozStatus::eFailure, "File is corrupted (or invalid)");
    return false;
}

// ---- The writer

ZozWriterZoz7::ZozWriterZoz7(ZozManager& manager, ZozExporter& exporter, int id, ZozStatus& status)
    : ZozWriterZoz7(manager, exporter, eBINARY, id, status)
{
}

ZozWriterZoz7::ZozWriterZoz7(ZozManager& manager, ZozExporter& exporter, EExportMode mode, int id, ZozStatus& status)
    : ZozRecordStreamWriter(manager, exporter, id, status, Zoz7WriterRules())
{
    // The state object keeps a reference to this writer and to the status, so it must not outlive
    // either; the destructor releases it.
    mImpl = ZozMakeOwned<ZozWriterZoz7_Impl>(manager, exporter, *this, status);
    mImpl->mIOSettings = GetIOSettings();
    mImpl->mExportMode = mode;
}

ZozWriterZoz7::~ZozWriterZoz7()
{
    Zoz7ForgetAreaLights(*this);
    // Closed while the state object still exists, because RecordStreamChanged writes through it.
    CloseRecordStream();
    mImpl.reset();
    // The property copies belong to the writer and are deleted; the two object lists are only
    // emptied.
    for (int i = 0; i < mModifiedProperties.GetCount(); ++i)
        ZozDelete(mModifiedProperties[i]);
    mModifiedProperties.Clear();
    mModifiedObjects.Clear();
    mAddedObjects.Clear();
}

void ZozWriterZoz7::SetExportMode(EExportMode mode)
{
    mImpl->mExportMode = mode;
}

int ZozWriterZoz7::RecordFileVersion()
{
    // The default is stored, not just used, so that ExportVersion later sees the same release the
    // file version came from. An empty or unreadable version thus ends as 7700.
    if (mFileExportVersion.IsEmpty() || ZozFileVersionStrToInt(mFileExportVersion.Buffer()) == -1)
        mFileExportVersion = "ZOZ202000";
    return ZozWriterZoz7FileVersion(mFileExportVersion);
}

int ZozWriterZoz7::RecordExportMode() const
{
    return mImpl->mExportMode;
}

void ZozWriterZoz7::RecordStreamChanged(ZozIO* stream)
{
    // Keeps the state object's pointer in step, so the section writers do not use a stream that
    // has been replaced.
    mImpl->mIO = stream;
}

void ZozWriterZoz7::GetWriteOptions()
{
    ZozIOSettings* settings = GetIOSettings();
    if (!settings)
        return;
    // These three are forced on, whatever the settings held before.
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|COLLAPSE EXTERNALS", true);
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", true);
    ZozProperty skipped = settings->GetProperty("Export|AdvOptGrp|Zoz|Embedded_Skipped_Properties");
    if (!skipped.IsValid())
        return;
    // The settings tree keeps a record beside each entry; it goes with the entry.
    for (ZozProperty child(skipped.GetPropertyHandle().GetChild()); child.IsValid();
         child = ZozProperty(child.GetPropertyHandle().GetSibling()))
        settings->DeleteAllPropInfo(child);
    // The old entries go before the new ones are added, so repeated calls do not pile up
    // duplicates of "#0" to "#2".
    skipped.DestroyChildren();
    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "#%d", i);
        // Held as text, so that the embedded-file filter can read the names back.
        ZozString value = kZoz7SkippedEmbeddedProperties[i];
        settings->AddProperty(skipped, name, ZozStringDT, "", &value);
    }
}

bool ZozWriterZoz7::Write(ZozDocument* document)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    // An error left from opening the file stops the write here, before the scene is touched.
    if (mStatus.GetCode() != ZozStatus::eSuccess)
        return false;
    ZozNumericLocale locale;
    ZozScene* scene = Zoz7WriterSceneOf(document);
    mImpl->mDocument = document;
    mImpl->mTargetScene = scene;
    // The inner Write gets no stream and so uses the writer's own. Document and scene are set
    // before this call, so they are already known while WritePrepared runs.
    const bool result = WritePrepared(document, scene, [&] { return Write(document, nullptr); });
    mImpl->mDocument = nullptr;
    mImpl->mTargetScene = nullptr;
    return result;
}

// A stream passed in is borrowed: it serves this one write and its section is left for the caller
// to close.
bool ZozWriterZoz7::Write(ZozDocument* document, ZozIO* io)
{
    ZozWriterZoz7_Impl& impl = *mImpl;
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    impl.mDocument = document;
    impl.mTargetScene = Zoz7WriterSceneOf(document);
    if (io)
        impl.mIO = io;
    else
        impl.mIO = GetRecordStream();
    if (!impl.mIO) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        return false;
    }
    // A blend-shape target whose points cannot be placed fails the write before anything is written, by name.
    if (impl.mTargetScene && !ZozCheckShapesWritable(*impl.mTargetScene, mStatus))
        return false;
    // A cancel from an earlier write must not stop this one.
    impl.mCancelled = false;
    impl.ResetObjectIds();
    impl.SetCompressionOptions();
    // A status failure after a section: the stream stopped writing, which the format reports as a full disk.
    auto checkStatus = [this](bool& result) {
        if (mStatus.GetCode() != ZozStatus::eSuccess) {
            mStatus.SetCode(ZozStatus::eFailure, "out of disk space");
            result = false;
        }
    };

    bool result = impl.WriteZozHeader(document);
    // What the collapse moves goes back on every way out of the write, a failure, a cancel or a throw.
    const bool collapse = impl.Setting("Export|AdvOptGrp|Zoz|COLLAPSE EXTERNALS", true);
    struct CollapseGuard
    {
        ZozWriterZoz7_Impl& mImpl;
        bool mActive;
        ~CollapseGuard()
        {
            if (mActive)
                mImpl.RemoveCollapsedExternalObjects();
        }
    } collapseGuard{impl, false};
    if (result && collapse) {
        // Armed before the collapse starts, so a collapse that fails halfway is undone too. If an
        // externals document already exists, this call did not make it and leaves it alone.
        collapseGuard.mActive = !impl.mExternalsDocument;
        result = impl.CollapseExternalObjects(document);
    }
    // Textures held by layer elements of older scenes go out as connections of the materials.
    if (impl.mTargetScene) {
        // These connections must exist before the objects are counted and written, or the
        // materials would go out without them.
        impl.mTargetScene->ConnectMaterials();
        impl.mTargetScene->ConnectTextures();
    }
    // Every document, a scene or not, gives its textures, gobos and binding tables their clips.
    document->ConnectVideos();
    if (result)
        result = impl.WriteDocumentsSection(document);
    impl.mReferences = ZozMakeOwned<KTypeWriteReferences>();
    if (result) {
        // Fills the references before any object is written. Each later section runs only if the
        // ones before it succeeded.
        result = impl.WriteReferenceSection(document, *impl.mReferences);
        if (result) {
            impl.WriteObjectDefinition(document);
            checkStatus(result);
            if (result) {
                impl.WriteObjectProperties(document);
                checkStatus(result);
                // A cancel makes the result false without setting an error, so the status can
                // still read success.
                if (impl.mCancelled)
                    result = false;
            }
        }
    }
    // Runs even when an earlier section failed, unlike the sections around it.
    impl.WritePassword();
    if (result) {
        impl.WriteObjectConnections(document);
        checkStatus(result);
    }
    if (result && impl.Setting("Export|AdvOptGrp|Zoz|Animation", true)) {
        impl.WriteTakes(document);
        checkStatus(result);
    }
    if (!io)
        impl.mIO->ProjectCloseSection();
    // Back to the writer's own stream, so a borrowed one is not used after the call.
    impl.mIO = GetRecordStream();
    // The normal way out restores the scene here and disarms the guard, which would otherwise do
    // it a second time.
    if (collapseGuard.mActive) {
        impl.RemoveCollapsedExternalObjects();
        collapseGuard.mActive = false;
    }
    return result;
}

void ZozWriterZoz7::PluginWriteParameters(ZozObject& parameters)
{
    mImpl->WriteObjectPropertiesAndFlags(parameters);
}

void ZozWriterZoz7::SetProgressHandler(ZozProgress* progress)
{
    mImpl->mProgress = progress;
}

} // namespace zudavi
