// The ZOZ 6 reader's shell: opening by path, file object or stream, the header peek, the options the importer
// asks for, and the read driver that reads the main section's records in their fixed order.

#include "zudavi/fileio/zoz6/zozreaderzoz6.h"

#include <new>
#include <stdexcept>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozimportevents.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozreadobjects.h"
#include "zudavi/fileio/zozrecordreadershell_impl.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/fileio/zozstatisticszoz.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi {

// The header declares this instantiation extern, so the shell's members are emitted here, where
// the state object's full type is known. Code that sees only the header links against them.
template class ZozRecordReaderShell<ZozReaderZoz6_Impl>;

namespace {

const char kZoz6Relaxed[] = "Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck";
const char kZoz6Password[] = "Import|AdvOptGrp|FileFormat|Zoz|Password";
const char kZoz6ExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";
const char kZoz6CurrentTake[] = "Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name";

// A file without a time mode leaves the importer's as it was.
ZozRecordStreamReader::Rules Zoz6Rules()
{
    ZozRecordStreamReader::Rules rules;
    rules.mKeepModeWithoutFrameRate = true;
    return rules;
}

} // namespace

// ---- Shared state

ZozReaderZoz6_Impl::ZozReaderZoz6_Impl(ZozManager& manager, ZozImporter* importer, ZozReader* reader, ZozStatus& status)
    : mManager(manager), mImporter(importer), mReader(reader), mStatus(status)
{
}

// The scene info and the take infos are released here, so a pointer taken from mTakeInfos must not
// outlive this object.
ZozReaderZoz6_Impl::~ZozReaderZoz6_Impl()
{
    if (mSceneInfo)
        mSceneInfo->Destroy();
    ZozArrayDelete(mTakeInfos);
    mTemplateMap.Clear();
}

// Looks the option up on each call and counts as strict when it is not set, whereas the reader's
// constructor takes the opposite value into mStrict once.
bool ZozReaderZoz6_Impl::IsRelaxed() const
{
    return GetImportBool(kZoz6Relaxed, false);
}

// Dereferences mIO, so a stream must be set before this is called. A context refers to the stream
// that is current at that moment, which GetReadOptions and Read may have swapped for the caller's.
ZozIOReadContext ZozReaderZoz6_Impl::RecordContext() const
{
    return ZozIOReadContext{*mIO, mManager, mStatus, mStrict, mIOSettings};
}

// Null objects are not entered, so a null from FindMapped means that the name is not mapped.
void ZozReaderZoz6_Impl::MapObject(const ZozString& fullName, ZozObject* object)
{
    if (object)
        mObjectMap.Insert(fullName, object);
}

ZozObject* ZozReaderZoz6_Impl::FindMapped(const char* fullName) const
{
    if (!fullName)
        return nullptr;
    return mObjectMap.Find(fullName);
}

void ZozReaderZoz6_Impl::UnmapObject(const char* fullName)
{
    if (fullName)
        mObjectMap.Remove(fullName);
}

// An external reference yields the object that the references already hold. Any other gives just a
// name, which is looked up among the objects mapped so far, so the result is null until that
// object has been mapped, and again once Read has cleared the map.
ZozObject* ZozReaderZoz6_Impl::ResolveReference(const char* referenceName, KTypeReadReferences& references) const
{
    ZozString objectName;
    long long id = -1;
    bool external = false;
    ZozObject* object = nullptr;
    if (!references.GetReferenceResolution(referenceName, objectName, id, external, object))
        return nullptr;
    return external ? object : FindMapped(objectName.Buffer());
}

// A document that is no scene, or a file without takes, counts as success. A selected take that
// fails turns the result false, but the loop still goes on to the takes after it.
bool ZozReaderZoz6_Impl::ReadDocumentAnimation(ZozDocument* document)
{
    if (!document || !document->GetClassId().Is(ZozScene::ClassId))
        return true;
    ZozScene& scene = *static_cast<ZozScene*>(document);
    ZozIO& io = *mIO;
    bool result = true;
    if (io.FieldReadBegin("Takes")) {
        if (io.FieldReadBlockBegin()) {
            for (int i = 0, count = io.FieldGetInstanceCount("Take"); i < count; ++i) {
                if (!io.FieldReadBegin("Take", i))
                    break;
                ZozString name(io.FieldReadS());
                ZozTakeInfo* take = nullptr;
                // The first take info with the name wins, and an empty name matches none. If the
                // infos are A, selected, and B, not selected, a file with takes A, B and C has
                // only A's block read; B and C are passed over, yet their fields are still closed
                // by FieldReadEnd.
                for (int t = 0; t < mTakeInfos.GetCount() && !name.IsEmpty() && !take; ++t)
                    if (mTakeInfos[t]->mName == name)
                        take = mTakeInfos[t];
                if (take && take->mSelect && io.FieldReadBlockBegin()) {
                    if (ReadTakeAnimation(scene, *take))
                        document->SetTakeInfo(*take);
                    else
                        result = false;
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // The take named in the options becomes the active one only if the document has a take info of
    // that name; otherwise ActiveAnimStackName is left alone. This happens even when a take failed
    // above.
    ZozString current = GetImportString(kZoz6CurrentTake);
    if (document->GetTakeInfo(current))
        document->ActiveAnimStackName.Set(current);
    return result;
}

// ---- The reader

ZozReaderZoz6::ZozReaderZoz6(ZozManager& manager, ZozImporter& importer, int id, ZozStatus& status)
    : ZozRecordReaderShell(manager, id, status, Zoz6Rules(),
                           ZozMakeOwned<ZozReaderZoz6_Impl>(manager, &importer, this, status))
{
    ZozIOSettings* settings = importer.GetIOSettings();
    mImpl->mIOSettings = settings;
    SetIOSettings(settings);
    // Without settings, mStrict keeps the value the state object started with.
    if (settings)
        mImpl->mStrict = !settings->GetBoolProp(kZoz6Relaxed, false);
}

// Closing belongs here and not in a base destructor: the state object that holds the stream
// pointer is a base class member and still exists at this point.
ZozReaderZoz6::~ZozReaderZoz6()
{
    CloseRecordStream();
}

// Opens the stream, peeks the header and then reads the extra parts that the open flags asked for,
// so TakeOpenFlags has to run before this. A false result means that no stream was opened.
bool ZozReaderZoz6::OpenWith(const OpenTarget& target)
{
    ZozReaderZoz6_Impl& impl = *mImpl;
    // Cleared before the attempt, so a failed open by path does not leave the previous file's
    // resolution behind. Opening by file object or stream does not touch it here.
    if (target.mPath)
        *mDefaultRenderResolution = ZozIODefaultRenderResolution();
    impl.mOpenedPath = target.mPath ? ZozString(target.mPath) : ZozString();
    if (!impl.mIO)
        CreateRecordStream(ZozIO::eBinary32);
    // The importer's own header info is filled when there is one, so the importer sees what the
    // peek found. The local one stands in otherwise and keeps info from being null.
    ZozIOFileHeaderInfo local;
    ZozIOFileHeaderInfo* header = mImpl->mImporter ? mImpl->mImporter->GetFileHeaderInfo() : nullptr;
    ZozIOFileHeaderInfo* info = header ? header : &local;
    bool opened = false;
    try {
        opened = target.Open(*impl.mIO, this, info);
    } catch (const std::bad_alloc&) {
        mStatus.SetCode(ZozStatus::eInsufficientMemory, "Out of memory while opening");
    }
    if (!opened) {
        // A stream that opened nothing is not an open file.
        DropRecordStream();
        return false;
    }
    if (target.mPath)
        ZozKeepDefaultRenderResolution(*this, info->mDefaultRenderResolution);
    // A probe opens only to learn the version: the reader that reads the file peeks again.
    if (IsVersionProbe())
        return true;
    // These reads are extras: if memory runs out in them, the status records it, but the file
    // stays open and the result is still true.
    try {
        if (impl.mParseGlobalSettings)
            impl.ReadGlobalSettingsInMainSection();
        if (impl.mParseStatistics)
            impl.ReadDefinitionSectionForStats();
    } catch (const std::bad_alloc&) {
        mStatus.SetCode(ZozStatus::eInsufficientMemory, "Out of memory while opening");
    }
    return true;
}

// Only stores the wishes. OpenWith acts on them after the header peek, and a version probe returns
// before it gets that far.
void ZozReaderZoz6::TakeOpenFlags(EFileOpenSpecialFlags flags)
{
    mImpl->mParseGlobalSettings = (flags & eParseForGlobalSettings) != 0;
    mImpl->mParseStatistics = (flags & eParseForStatistics) != 0;
}

void ZozReaderZoz6::RemoveDuplicateTextures(ZozScene& scene)
{
    mImpl->RemoveDuplicateTextures(scene);
}

void ZozReaderZoz6::ReplaceTextures(const ZozArray<ZozTexture*>& removed, const ZozArray<ZozTexture*>& kept,
                                    ZozGeometry* geometry, int channel)
{
    ZozReaderZoz6_Impl::ReplaceTextures(removed, kept, geometry, channel);
}

void ZozReaderZoz6::RemoveDuplicateMaterials(ZozScene& scene)
{
    mImpl->RemoveDuplicateMaterials(scene);
}

// The result is true whatever the state object holds, so it does not tell whether a file has set
// the two values.
bool ZozReaderZoz6::HeaderAxisInfo(ZozAxisSystem& axisSystem, ZozSystemUnit& systemUnit)
{
    axisSystem = mImpl->mAxisSystem;
    systemUnit = mImpl->mSystemUnit;
    return true;
}

ZozTime::EMode ZozReaderZoz6::HeaderTimeMode()
{
    return ZozTime::EMode(mImpl->mTimeMode);
}

void ZozReaderZoz6::PluginReadParameters(ZozObject& parameters)
{
    if (!mImpl->mIO)
        return;
    // ReadSequence clears mOutsideObjectSection just around ReadObjectSection, so parameters read
    // at other times do not move the progress.
    if (mImpl->mProgress && !mImpl->mOutsideObjectSection)
        mImpl->mProgress->Update(1.0f, parameters.GetName());
    mImpl->ReadProperties(parameters, false);
}

bool ZozReaderZoz6::GetReadOptions(bool parseFileAsNeeded)
{
    return GetReadOptions(nullptr, parseFileAsNeeded);
}

// Tries the extension section first, which spares a parse of the main section. If that fails and
// parsing is allowed, the main section is opened, read and closed, and the options go to
// WriteOptionsInExtensionSection. When a section is already open, its records are read in place,
// with nothing opened, closed or written back. The result is false when neither way was open to
// it.
bool ZozReaderZoz6::GetReadOptions(ZozIO* io, bool parseFileAsNeeded)
{
    ZozReaderZoz6_Impl& impl = *mImpl;
    ZozIO* own = impl.mIO;
    if (!io && !own) {
        mStatus.SetCode(ZozStatus::eFailure, "File not opened");
        return false;
    }
    // The implementation's methods reach the stream through mIO, so the caller's stream takes its
    // place for this call and the reader's own is put back at the end.
    if (io)
        impl.mIO = io;
    ZozIO& stream = *impl.mIO;
    bool result = false;
    if (stream.ProjectGetCurrentSection() == -1) {
        int section = -1;
        if (impl.ReadOptionsInExtensionSection(section)) {
            result = true;
        } else if (parseFileAsNeeded && stream.ProjectOpenMainSection()) {
            impl.ReadOptionsInMainSection();
            stream.ProjectCloseSection();
            impl.WriteOptionsInExtensionSection(false);
            result = true;
        }
    } else if (parseFileAsNeeded) {
        impl.ReadOptionsInMainSection();
        result = true;
    }
    impl.mIO = own;
    return result;
}

// The plug-in calls bracket the read for scenes only, and PluginsReadEnd runs whether or not the
// inner Read succeeded. The inner Read handles its own allocation failures, so the catch here
// mainly serves the plug-in calls.
bool ZozReaderZoz6::Read(ZozDocument* document)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozScene* scene = document->GetClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    bool result = false;
    try {
        if (scene)
            PluginsReadBegin(*scene);
        result = Read(document, nullptr);
        if (scene)
            PluginsReadEnd(*scene);
    } catch (const std::bad_alloc&) {
        result = false;
        mStatus.SetCode(ZozStatus::eInsufficientMemory, "Out of memory while reading");
    }
    return result;
}

bool ZozReaderZoz6::Read(ZozDocument* document, ZozIO* io)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozReaderZoz6_Impl& impl = *mImpl;
    bool success = false;
    ZozIO* own = impl.mIO;
    if (io)
        impl.mIO = io;
    // Taken before the sequence starts, so that the stream can leave this call with the XRef
    // manager it came with.
    const ZozXRefManager* previousXRef = impl.mIO ? impl.mIO->ProjectGetXRefManager() : nullptr;
    // Only allocation failures and the layer-element accessors throw: neither leaves the read.
    try {
        // Steps 2 to 29: the locale comes back on every way out.
        ZozNumericLocale locale;
        // The returned bool is not needed, as success carries the same outcome.
        ReadSequence(document, io, success);
        if (impl.mIO)
            ZozKeepEmbeddedMediaFolder(*impl.mIO, *document, mManager, impl.GetImportString(kZoz6ExtractFolder));
        // Names are fixed before the post-import event, so plug-ins that handle it see the final
        // ones. The reader's own stream is back in place by then too.
        if (success)
            FixDocumentNames(document);
        impl.mIO = own;
        if (success)
            mManager.EmitPluginsEvent(ZozEventPostImport(document));
    } catch (const std::bad_alloc&) {
        success = false;
        mStatus.SetCode(ZozStatus::eInsufficientMemory, "Out of memory while reading");
    } catch (const std::runtime_error&) {
        success = false;
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", impl.mIO ? impl.mIO->GetFilename() : "");
    }
    impl.mScene = nullptr;
    impl.mModelNode = nullptr;
    impl.mOutsideObjectSection = true;
    // Repeats the restore for the ways out through a catch. It cannot come earlier on those,
    // because the corrupted-file message takes its file name from the stream that was being read.
    impl.mIO = own;
    bool result = success;
    // A strict read also fails when the sequence succeeded but something left eInvalidFile in the
    // status; a relaxed read keeps its document.
    if (result && !impl.IsRelaxed() && mStatus.GetCode() == ZozStatus::eInvalidFile)
        result = false;
    // mIO is the reader's own stream again, so from here on a caller's stream has to be reached
    // through io.
    if (ZozIO* read = io ? io : impl.mIO)
        read->LeadWithInflateRefusal();
    if (io)
        io->ProjectSetXRefManager(previousXRef);
    else if (impl.mIO)
        impl.mIO->ProjectSetXRefManager(previousXRef);
    // The map holds plain pointers to objects, which the caller may delete along with the
    // document, so none may stay for a later lookup.
    impl.mObjectMap.Clear();
    return result;
}

// Runs the steps of one read in an order they depend on: references are resolved and definitions
// give the types before the object section, which takes both, and connections and animation follow
// once the objects exist. Each early return leaves success false.
bool ZozReaderZoz6::ReadSequence(ZozDocument* document, ZozIO* io, bool& success)
{
    ZozReaderZoz6_Impl& impl = *mImpl;
    success = false;
    ZozScene* scene = document->GetClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    impl.mScene = scene;
    impl.mNewRuntimeClasses = 0;
    impl.mLastCameraPosition = impl.mLastCameraUp = impl.mLastCameraLookAt = ZozVector4();
    mManager.EmitPluginsEvent(ZozEventPreImport(document));
    impl.mTemplateMap.Clear();
    impl.mObjectMap.Clear();

    const bool opened =
        ZozReadyReadStream(impl.mIO, io != nullptr, mManager, impl.GetImportString(kZoz6Password), mStatus);
    // The scene is emptied even when the file cannot be read.
    if (scene) {
        scene->Clear();
        impl.mNodeSet.Clear();
        impl.mInheritTypeMarked = false;
        impl.mSceneCheck = ZozMakeOwned<ZozSceneCheckUtility>(scene, &mStatus);
    }
    if (!opened)
        return false;
    ZozIO& stream = *impl.mIO;

    // A file without a Document block yields an empty name, which replaces the one the document
    // had.
    ZozString documentName;
    if (stream.FieldReadBegin("Document")) {
        if (stream.FieldReadBlockBegin()) {
            documentName = stream.FieldReadS("Name", "");
            stream.FieldReadBlockEnd();
        }
        stream.FieldReadEnd();
    }
    document->SetInitialName(documentName.Buffer());
    document->SetName(documentName.Buffer());

    KTypeReadReferences references;
    impl.ReadReferenceSection(document, references);
    ZozResolveReadReferences(mManager, document, references, mStatus);

    ZozStringList types;
    impl.ReadDefinitionSection(types);
    if (scene)
        impl.ReadCameraSwitcher(*scene);
    // The reads above have moved the field position, so it goes back to the start before the
    // objects are looked for.
    stream.FieldReadResetPosition();
    impl.mOutsideObjectSection = false;
    impl.ReadObjectSection(document, types, references);
    impl.mOutsideObjectSection = true;
    // Whatever the object section mapped under this name gives way to the root node, so later
    // lookups of Model::Scene find the root. This has to come before the connections are read.
    if (scene && scene->GetRootNode()) {
        impl.UnmapObject("Model::Scene");
        impl.MapObject(ZozString("Model::Scene"), scene->GetRootNode());
    }
    if (impl.GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Texture", true))
        impl.ReadMedia(document);
    if (scene && impl.GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Global_Settings", true))
        impl.ReadVersion5(*scene);
    impl.ReadConnectionSection(document);

    // With the option off or no take infos, animation is skipped and does not count as a failure.
    // A failed take ends the sequence before the loop check and the fix-ups.
    if (impl.GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Animation", true) && impl.mTakeInfos.GetCount() > 0 &&
        !impl.ReadDocumentAnimation(document))
        return false;
    if (scene) {
        // A file can make a node its own ancestor, below the root or among nodes no parent leads to; every walk
        // of the tree assumes it cannot. The loops are cut over every node read; a strict read fails on any.
        bool noLoop = false;
        ZozArray<ZozNode*> producerNodes;
        ZozAppendProducerCameraNodes(*scene, producerNodes);
        const int cycles = ZozCutNodeCycles(impl.mNodeSet, nullptr, &noLoop, &producerNodes);
        // A relaxed read goes on with the loops cut. In a strict one, one cut loop fails at once;
        // with zero cuts, Validate is run only if noLoop stayed false.
        if (!impl.IsRelaxed()) {
            if (cycles > 0) {
                mStatus.SetCode(ZozStatus::eSceneCheckFail, "Cycle(s) detected in the scene graph");
                return false;
            }
            // A cut walk that met every node and no loop leaves none for the checker's walk to find.
            if (!noLoop && !impl.mSceneCheck->Validate(ZozSceneCheckUtility::eCheckNodeCycles, false))
                return false;
            // The return value is not used, so this check does not end the sequence by itself.
            impl.mSceneCheck->Validate(ZozSceneCheckUtility::ECheckMode(0xf0000), true);
        }
    }
    // Set before the fix-ups run; if they throw one of the exceptions that Read catches, its
    // handler turns success back to false.
    success = true;
    if (scene)
        impl.RunSceneFixUps(*scene);
    return true;
}

// Nothing here keeps the new reader, so releasing it falls to whoever receives the pointer.
ZozReader* CreateReaderZoz6(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status)
{
    return ZozNew<ZozReaderZoz6>(manager, importer, pluginId, status);
}

} // namespace zudavi
