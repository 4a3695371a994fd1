#include "zudavi/fileio/zoz7/zozreaderzoz7.h"

#include <algorithm>
#include <clocale>
#include <cstring>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7materials.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7nodes.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7repairs.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7vertexcache.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozimportevents.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozrecordreadershell_impl.h"
#include "zudavi/fileio/zozscenefixups.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/fileio/zozstatisticszoz.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi {

template class ZozRecordReaderShell<ZozReaderZoz7_Impl>;

namespace {

const char kZoz7Relaxed[] = "Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck";
const char kZoz7Password[] = "Import|AdvOptGrp|FileFormat|Zoz|Password";
const char kZoz7Animation[] = "Import|AdvOptGrp|FileFormat|Zoz|Animation";
const char kZoz7KeepProducer[] = "Import|AdvOptGrp|FileFormat|Zoz|KeepProducerCamSrcObj";
const char kZoz7ExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// Stably by name in byte order. The names are taken once: each comparison would otherwise reach into two nodes.
void Zoz7SortByName(ZozArray<ZozNode*>& nodes)
{
    struct Named
    {
        const char* mName;
        ZozNode* mNode;
    };
    ZozArray<Named> named;
    if (!named.Reserve(nodes.GetCount()))
        return;
    for (int i = 0; i < nodes.GetCount(); ++i)
        named.Add(Named{nodes[i]->GetName(), nodes[i]});
    std::stable_sort(named.GetArray(), named.GetArray() + named.GetCount(),
                     [](const Named& a, const Named& b) { return std::strcmp(a.mName, b.mName) < 0; });
    for (int i = 0; i < nodes.GetCount(); ++i)
        nodes[i] = named[i].mNode;
}

} // namespace

ZozReaderZoz7::ZozReaderZoz7(ZozManager& manager, ZozImporter& importer, int id, ZozStatus& status)
    : ZozRecordReaderShell(manager, id, status, Rules(),
                           ZozMakeOwned<ZozReaderZoz7_Impl>(manager, &importer, this, status))
{
    ZozIOSettings* settings = importer.GetIOSettings();
    mImpl->mIOSettings = settings;
    if (settings)
        mImpl->mStrict = !settings->GetBoolProp(kZoz7Relaxed, false);
    SetIOSettings(settings);
}

ZozReaderZoz7::~ZozReaderZoz7()
{
    CloseRecordStream();
}

bool ZozReaderZoz7::OpenWith(const OpenTarget& target)
{
    mImpl->mOpenedPath = target.mPath ? ZozString(target.mPath) : ZozString();
    if (!mImpl->mIO)
        CreateRecordStream(ZozIO::eBinary64).Zoz7Support(true);
    ZozReaderZoz7_Impl::Zoz7FileHeaderInfo info(mImpl.get());
    if (!target.Open(*mImpl->mIO, this, &info)) {
        // The header width must match the version: the other width is tried once, and its status is the one
        // that stays.
        ZozStatus first = mStatus;
        FileClose();
        info.Reset();
        CreateRecordStream(ZozIO::eBinary32).Zoz7Support(true);
        if (!target.Open(*mImpl->mIO, this, &info)) {
            // The narrow words refuse a version above 7400 without saying why; what the first attempt found
            // (a version past 7999, say) is then the answer.
            if (!mStatus.Error())
                mStatus = first;
            // A stream that opened nothing is not an open file.
            DropRecordStream();
            return false;
        }
    }
    ZozDocumentInfo* read = info.mDocumentInfo;
    info.mDocumentInfo = nullptr;
    if (mImpl->mHeaderDocumentInfo)
        mImpl->mHeaderDocumentInfo->Destroy();
    mImpl->mHeaderDocumentInfo = read;

    ZozKeepDefaultRenderResolution(*this, info.mDefaultRenderResolution);
    if (mImpl->mParseGlobalSettings)
        mImpl->ReadGlobalSettings(*mImpl->mTempGlobalSettings, true);
    // A probe's statistics would parse the main section only to be dropped; the reader opened next reads them,
    // setting the same status again.
    if (mImpl->mParseStatistics && !IsVersionProbe())
        ReadStatistics();
    if (mImpl->mImporter) {
        if (ZozIOFileHeaderInfo* header = mImpl->mImporter->GetFileHeaderInfo()) {
            header->mDefaultRenderResolution = info.mDefaultRenderResolution;
            header->mCreationTimeStampPresent = info.mCreationTimeStampPresent;
            header->mCreationTimeStamp = info.mCreationTimeStamp;
            header->mCreator = info.mCreator;
            header->mFileVersion = info.mFileVersion;
        }
    }
    return true;
}

void ZozReaderZoz7::ReadStatistics()
{
    if (!mImpl->mStatistics)
        mImpl->mStatistics = ZozMakeOwned<ZozStatisticsZoz>();
    ZozIO& io = *mImpl->mIO;
    if (!io.ProjectOpenMainSection())
        return;
    ZozReadDefinitionCounts(io, *mImpl->mStatistics);
    io.FieldReadResetPosition();
    io.ProjectCloseSection();
}

void ZozReaderZoz7::TakeOpenFlags(EFileOpenSpecialFlags flags)
{
    mImpl->mParseGlobalSettings = (flags & eParseForGlobalSettings) != 0;
    mImpl->mParseStatistics = (flags & eParseForStatistics) != 0;
}

bool ZozReaderZoz7::HeaderAxisInfo(ZozAxisSystem& axisSystem, ZozSystemUnit& systemUnit)
{
    axisSystem = mImpl->mTempGlobalSettings->GetAxisSystem();
    systemUnit = mImpl->mTempGlobalSettings->GetSystemUnit();
    return true;
}

ZozTime::EMode ZozReaderZoz7::HeaderTimeMode()
{
    return mImpl->mTempGlobalSettings->GetTimeMode();
}

void ZozReaderZoz7::PluginReadParameters(ZozObject& parameters)
{
    mImpl->ReadPropertiesAndFlags(parameters);
}

bool ZozReaderZoz7::GetReadOptions(bool parseFileAsNeeded)
{
    return GetReadOptions(nullptr, parseFileAsNeeded);
}

bool ZozReaderZoz7::GetReadOptions(ZozIO* io, bool parseFileAsNeeded)
{
    ZozIO* own = mImpl->mIO;
    if (!io && !own) {
        mStatus.SetCode(ZozStatus::eFailure, "File not opened");
        return false;
    }
    if (io)
        mImpl->mIO = io;
    if (mImpl->mHeaderDocumentInfo) {
        if (mImpl->mSceneInfo)
            mImpl->mSceneInfo->Destroy();
        mImpl->mSceneInfo = ZozDocumentInfo::Create(&mManager, "");
        if (mImpl->mSceneInfo) {
            mImpl->mSceneInfo->Copy(*mImpl->mHeaderDocumentInfo);
            mImpl->mSceneInfo->SetSceneThumbnail(mImpl->mHeaderDocumentInfo->GetSceneThumbnail());
        }
    }
    bool result = false;
    ZozIO& stream = *mImpl->mIO;
    if (stream.ProjectGetCurrentSection() == -1) {
        if (parseFileAsNeeded && stream.ProjectOpenMainSection()) {
            ReadOptionsInMainSection();
            stream.ProjectCloseSection();
            result = true;
        }
    } else if (parseFileAsNeeded) {
        ReadOptionsInMainSection();
        result = true;
    }
    mImpl->mIO = own;
    return result;
}

bool ZozReaderZoz7::ReadOptionsInMainSection()
{
    ZozIO& io = *mImpl->mIO;
    ZozIOSettings* settings = mImpl->mIOSettings;
    io.FieldReadResetPosition();
    int models = io.FieldGetInstanceCount("Model");
    if (settings) {
        settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Password_Enable", io.IsPasswordProtected());
        settings->SetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", models);
    }
    for (int i = 0; i < models; ++i) {
        if (!io.FieldReadBegin("Model", i))
            break;
        bool exported = ZozObject::RemovePrefix(io.FieldReadS()) == "~zozexport~";
        io.FieldReadEnd();
        if (exported) {
            if (settings)
                settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", true);
            break;
        }
    }
    if (settings)
        settings->SetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Device_Count", io.FieldGetInstanceCount("Device"));
    mImpl->ReadTakeOptions();
    io.FieldReadResetPosition();
    return true;
}

bool ZozReaderZoz7::Read(ZozDocument* document)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozScene* scene = document->GetClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    if (scene)
        PluginsReadBegin(*scene);
    bool result;
    {
        ZozNumericLocale locale;
        result = Read(document, nullptr);
    }
    if (scene)
        PluginsReadEnd(*scene);
    return result;
}

bool ZozReaderZoz7::Read(ZozDocument* document, ZozIO* io)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozIO* own = mImpl->mIO;
    if (io)
        mImpl->mIO = io;
    const ZozXRefManager* previousXRef = mImpl->mIO ? mImpl->mIO->ProjectGetXRefManager() : nullptr;
    bool result = ReadSequence(document, io);
    // Step 24: the end of every read.
    if (result)
        mManager.EmitPluginsEvent(ZozEventPostImport(document));
    mImpl->mTargetScene = nullptr;
    if (result && !mImpl->IsRelaxed() && mStatus.GetCode() == ZozStatus::eInvalidFile)
        result = false;
    if (mImpl->mIO) {
        mImpl->mIO->LeadWithInflateRefusal();
        mImpl->mIO->ProjectSetXRefManager(previousXRef);
    }
    mImpl->mIO = own;
    return result;
}

bool ZozReaderZoz7::ReadSequence(ZozDocument* document, ZozIO* io)
{
    ZozReaderZoz7_Impl& impl = *mImpl;
    ZozScene* scene = document->GetClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    impl.mTargetScene = scene;
    impl.mCancelled = false;
    mManager.EmitPluginsEvent(ZozEventPreImport(document));
    impl.mTemplateMap.Clear();
    impl.ClearObjectIds();
    impl.mChildDocuments.Clear();

    const bool opened =
        ZozReadyReadStream(impl.mIO, io != nullptr, mManager, impl.GetImportString(kZoz7Password), mStatus);
    // The scene is emptied even when the file cannot be read.
    if (scene) {
        scene->Clear();
        impl.mNodeSet.Clear();
    }
    if (impl.mHeaderDocumentInfo) {
        document->SetDocumentInfo(impl.mHeaderDocumentInfo);
        impl.mHeaderDocumentInfo = nullptr;
    }
    if (opened && scene && scene->GetGlobalSettings())
        impl.ReadGlobalSettings(*scene->GetGlobalSettings(), false);
    if (!opened || !impl.ReadDescriptionSection(document)) {
        impl.mProgressQuiet = true;
        impl.AttachUnplacedDocuments(document);
        return false;
    }

    KTypeReadReferences references;
    impl.ReadReferenceSection(document, references);
    impl.ResolveReferences(document, references);

    ZozStringList types;
    impl.ReadDefinitionSection(document, types);
    impl.mProgressQuiet = false;
    if (scene)
        ReadSceneCameraSwitcher(impl, *scene);
    impl.mIO->FieldReadResetPosition();
    ClearLayeredTextureInputs(impl);
    bool objects = impl.ReadObjectSection(document, types, references);
    impl.mProgressQuiet = true;
    if (!objects) {
        impl.AttachUnplacedDocuments(document);
        return false;
    }

    if (impl.GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Texture", true))
        impl.ReadMedia(document, nullptr);
    impl.ReadConnectionSection(document);
    impl.AttachUnplacedDocuments(document);
    RestoreLayeredTextureInputs(impl);
    // A file can make a node its own ancestor; every walk of the tree assumes it cannot.
    int kept = 0;
    int cycles = impl.CutNodeCycles(document, &kept);

    if (impl.GetImportBool(kZoz7Animation, true) && impl.mTakeInfos.GetCount() > 0) {
        impl.ReadDocumentAnimation(document);
        if (scene) {
            // Read in one pass: a layer type changes no connection, and a view of the scene's members kept from
            // here would be kept in step with every member that leaves when the scene is torn down. The classes
            // are read off the links, in the view's order, not off each member.
            ZozArray<ZozObject*> nodes;
            ZozAppendSourceObjects(scene->mRootProperty, ZozAnimCurveNode::ClassId, nodes);
            for (int i = 0, count = nodes.GetCount(); i < count; ++i) {
                ZozAnimCurveNode* node = static_cast<ZozAnimCurveNode*>(nodes[i]);
                ZozProperty destination = node ? node->GetSoleDstProperty() : ZozProperty();
                if (destination.IsValid())
                    node->SetKFCurveNodeLayerType(destination);
            }
        }
    }
    if (!impl.ReadEmbeddedFiles(document))
        return false;
    if (!impl.IsRelaxed()) {
        if (cycles > 0) {
            mStatus.SetCode(ZozStatus::eSceneCheckFail, "Cycle(s) detected in the scene graph");
            return false;
        }
        ZozSceneCheckUtility checker(scene, &mStatus);
        // With every closing link cut no loop is left for the checker's walk to find; only links the connection
        // rules kept can still close one.
        if (kept > 0 && !checker.Validate(ZozSceneCheckUtility::eCheckNodeCycles, false))
            return false;
        // The detail checks repair what they can; what they find does not fail the read.
        checker.Validate(ZozSceneCheckUtility::ECheckMode(0xf0000), true);
    }
    if (scene)
        RunSceneFixUps(*scene);

    ZozKeepEmbeddedMediaFolder(*impl.mIO, *document, mManager, impl.GetImportString(kZoz7ExtractFolder));
    FixDocumentNames(document);
    return true;
}

void ZozReaderZoz7::RunSceneFixUps(ZozScene& scene)
{
    AddMissingBaseLayers(scene);
    TakeProducerCamerasAndSwitcher(scene);
    FixLegacyInheritTypes(scene);
    ReorderCameraSwitcherIndices(*mImpl, scene);
    RebuildTrimRegions(*mImpl, scene);
    if (mImpl->GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Shape", true))
        RebuildTargetShapes(*mImpl, scene);
    RebuildLayeredTextureAlphas(*mImpl, scene);
    const int version = mImpl->mIO->GetFileVersionNumber();
    if (version <= 7200)
        UpgradeLegacyLightsAndCharacters(scene);
    // Files up to 7.4 linked a constraint's constrained objects the other way round.
    if (version <= 7400)
        ZozReverseSceneConstraintLinks(scene);
    FixVertexCacheChannels(scene);
    ZozCopyProducerCameraPositions(scene);
}

void ZozReaderZoz7::AddMissingBaseLayers(ZozScene& scene)
{
    // The stacks read once off the scene's connections (most files hold one or none among many members); the
    // layers made here join the scene, not the list.
    ZozArray<ZozAnimStack*> stacks;
    ZozAppendSourceObjects(scene.mRootProperty, stacks);
    for (int i = 0; i < stacks.GetCount(); ++i) {
        ZozAnimStack* stack = stacks[i];
        if (ZozSourceCount<ZozAnimLayer>(*stack) > 0)
            continue;
        if (ZozAnimLayer* layer = ZozAnimLayer::Create(&scene, "Base Layer"))
            stack->AddMember(layer);
    }
}

// Top-level producer cameras of the file become the scene's own and their nodes go; a top-level switcher
// becomes the scene's switcher.
void ZozReaderZoz7::TakeProducerCamerasAndSwitcher(ZozScene& scene)
{
    ZozReaderZoz7_Impl& impl = *mImpl;
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    bool keep = impl.GetImportBool(kZoz7KeepProducer, false);
    ZozArray<ZozNode*>& nodes = impl.mNodeSet;
    // Only a node whose attribute is a camera or a switcher can take part, and those are met by name: the others
    // need no sorting (a stable sort of the few keeps the order the sort of all would give them).
    ZozArray<ZozNode*> candidates;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        // A node without any source holds no attribute; its links are counted without a filtered view and
        // without reading which attribute is the default, so most nodes of a large file are passed over cheaply.
        if (nodes[i]->mRootProperty.GetSrcCount() == 0)
            continue;
        const ZozNodeAttribute* attribute = nodes[i]->GetNodeAttribute();
        const ZozNodeAttribute::EType type = attribute ? attribute->GetAttributeType() : ZozNodeAttribute::eUnknown;
        if (type == ZozNodeAttribute::eCamera || type == ZozNodeAttribute::eCameraSwitcher)
            candidates.Add(nodes[i]);
    }
    Zoz7SortByName(candidates);
    // Nodes destroyed here: the walks below must not meet them.
    ZozFlatMap<ZozNode*, bool> gone;
    ZozArray<ZozNode*> producers;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        ZozNode* node = candidates[i];
        if (gone.Find(node))
            continue;
        // Either answers only for a default attribute of its own type: one read of the attribute tells which to
        // ask.
        const ZozNodeAttribute* attribute = node->GetNodeAttribute();
        const ZozNodeAttribute::EType type = attribute ? attribute->GetAttributeType() : ZozNodeAttribute::eUnknown;
        ZozCamera* camera = type == ZozNodeAttribute::eCamera ? node->GetCamera() : nullptr;
        ZozCameraSwitcher* switcher = type == ZozNodeAttribute::eCameraSwitcher ? node->GetCameraSwitcher() : nullptr;
        // Only nodes without a parent count; the attributes are the cheaper test.
        if ((!camera && !switcher) || node->GetParent())
            continue;
        if (camera) {
            if (cameras.CopyProducerCamera(node->GetName(), camera, keep))
                producers.Add(node);
        }
        if (switcher) {
            ZozCameraSwitcher* current = cameras.GetCameraSwitcher();
            ZozNode* held = current ? current->GetNode() : nullptr;
            if (held)
                impl.RemoveObjectId(held);
            cameras.SetCameraSwitcher(switcher);
            // Taking another switcher destroys the node of the one held, which may be a node of this file.
            if (held && current != switcher)
                gone.Insert(held, true);
        }
    }
    for (int k = producers.GetCount() - 1; k >= 0; --k) {
        ZozNode* node = producers[k];
        gone.Insert(node, true);
        impl.RemoveObjectId(node);
        node->Destroy();
    }
    if (gone.GetCount() > 0) {
        int kept = 0;
        for (int i = 0; i < nodes.GetCount(); ++i)
            if (!gone.Find(nodes[i]))
                nodes[kept++] = nodes[i];
        nodes.RemoveRange(kept, nodes.GetCount() - kept);
    }
}

void ZozReaderZoz7::FixLegacyInheritTypes(ZozScene& scene)
{
    const ZozArray<ZozNode*>& nodes = mImpl->mNodeSet;
    // Bones of older files under a node without a skeleton carried an inherit type meant for their parents. Only
    // nodes of such records carry the mark, and every node of the cleared scene came from a record: without a
    // marked one the walk over the tree would find nothing to fix.
    bool marked = false;
    for (int i = 0; i < nodes.GetCount() && !marked; ++i)
        marked = nodes[i] && nodes[i]->mInheritTypeNeedsFix;
    if (marked)
        scene.FixInheritType(scene.GetRootNode());
}

// Files up to 7.2 kept the spot angles under their old names and the characters' settings in an older form.
void ZozReaderZoz7::UpgradeLegacyLightsAndCharacters(ZozScene& scene)
{
    for (int i = 0, count = ZozSourceCount<ZozLight>(scene); i < count; ++i)
        ZozCopyLegacyLightAngles(*ZozSource<ZozLight>(scene, i), true);
    for (int i = 0, count = ZozSourceCount<ZozCharacter>(scene); i < count; ++i)
        ZozSource<ZozCharacter>(scene, i)->SetValuesFromLegacyLoad();
}

ZozReader* CreateReaderZoz7(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status)
{
    return ZozNew<ZozReaderZoz7>(manager, importer, pluginId, status);
}

} // namespace zudavi
