#include "zudavi/fileio/zoz5/zozreaderzoz5.h"

#include <new>
#include <stdexcept>

#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/fileio/zozscenefixups.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/utilities/zozmaterialconverter.h"
#include "zudavi/utilities/zozrenamingstrategy.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi {

namespace {

const char kZoz5Password[] = "Import|AdvOptGrp|FileFormat|Zoz|Password";
const char kZoz5Texture[] = "Import|AdvOptGrp|FileFormat|Zoz|Texture";
const char kZoz5Gobo[] = "Import|AdvOptGrp|FileFormat|Zoz|Gobo";
const char kZoz5Character[] = "Import|AdvOptGrp|FileFormat|Zoz|Character";
const char kZoz5GlobalSettings[] = "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings";
const char kZoz5Animation[] = "Import|IncludeGrp|Animation";
const char kZoz5Relaxed[] = "Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck";
const char kZoz5Pivot[] = "Import|AdvOptGrp|FileFormat|Zoz|Pivot";

// Embedded scenes hold embedded scenes: each level is a fresh reader on the same stream, so the depth is counted
// per thread. Eight levels are far more than any file needs and keep a hostile file off the call stack's end.
thread_local int gsZoz5BorrowedDepth = 0;
constexpr int kZoz5MaxBorrowedDepth = 8;

struct Zoz5DepthGuard
{
    Zoz5DepthGuard() { ++gsZoz5BorrowedDepth; }
    ~Zoz5DepthGuard() { --gsZoz5BorrowedDepth; }
    Zoz5DepthGuard(const Zoz5DepthGuard&) = delete;
    Zoz5DepthGuard& operator=(const Zoz5DepthGuard&) = delete;
};

template <typename T> int Zoz5SourceCount(ZozObject& owner)
{
    return owner.mRootProperty.GetSrcObjectCount<T>();
}

template <typename T> T* Zoz5Source(ZozObject& owner, int index)
{
    return owner.mRootProperty.GetSrcObject<T>(index);
}

// A close with no stream fails without a message, and a stream that refuses to close stays open.
ZozRecordStreamReader::Rules Zoz5Rules()
{
    ZozRecordStreamReader::Rules rules;
    rules.mNotOpenMessage = nullptr;
    rules.mKeepRefusedStream = true;
    return rules;
}

} // namespace

ZozReaderZoz5::ZozReaderZoz5(ZozManager& manager, ZozImporter& importer, int id, ZozStatus& status)
    : ZozRecordStreamReader(manager, id, status, Zoz5Rules()), mImporter(&importer)
{
    SetIOSettings(importer.GetIOSettings());
}

ZozReaderZoz5::~ZozReaderZoz5()
{
    mAnimLayer = nullptr;
    if (mChannelRoot)
        mChannelRoot->Destroy();
    CloseRecordStream();
    if (mSceneInfo)
        mSceneInfo->Destroy();
    ZozArrayDelete(mTakeInfos);
    RemoveTemporaryCopy();
}

bool ZozReaderZoz5::OpenWith(const OpenTarget& target)
{
    if (mDefaultRenderResolution)
        mDefaultRenderResolution->Reset();
    mOpenedPath.Clear();
    mOpenedIO = nullptr;
    if (!mIO)
        CreateRecordStream(ZozIO::eBinary32);
    // Only an open by path fills the importer's header information.
    ZozIOFileHeaderInfo* importerInfo = target.mPath && mImporter ? mImporter->GetFileHeaderInfo() : nullptr;
    ZozIOFileHeaderInfo local;
    ZozIOFileHeaderInfo* info = importerInfo ? importerInfo : &local;
    if (!target.Open(*mIO, this, info))
        return false;
    ZozKeepDefaultRenderResolution(*this, info->mDefaultRenderResolution);
    if (target.mPath) {
        mOpenedPath = ZozString(target.mPath);
        mOpenedIO = mIO;
    }
    return true;
}

bool ZozReaderZoz5::FileOpen(char* fileName, bool /*ignored*/)
{
    return FileOpen(fileName);
}

bool ZozReaderZoz5::FileClose()
{
    if (!ZozRecordStreamReader::FileClose())
        return false;
    mOpenedIO = nullptr;
    return true;
}

ZozDocumentInfo* ZozReaderZoz5::GetSceneInfo()
{
    return mSceneInfo;
}

ZozArray<ZozTakeInfo*>* ZozReaderZoz5::GetTakeInfo()
{
    return &mTakeInfos;
}

bool ZozReaderZoz5::ReadPassword(const ZozString& password)
{
    return ZozCheckReadPassword(mIO, password);
}

void ZozReaderZoz5::SetIsBeforeVersion6WithMainSection(bool openMainSection)
{
    if (!mIO)
        return;
    int major = 0, minor = 0, revision = 0;
    GetVersion(major, minor, revision);
    if (major == 5 && minor == 8 && revision == 0) {
        if (openMainSection && !mIO->ProjectOpenMainSection())
            return;
        mIO->SetIsBeforeVersion6(mIO->FieldGetInstanceCount("Definitions") == 0);
        if (openMainSection)
            mIO->ProjectCloseSection();
        return;
    }
    mIO->SetIsBeforeVersion6(major < 5 || (major == 5 && minor <= 7));
}

bool ZozReaderZoz5::GetReadOptions(bool parseFileAsNeeded)
{
    return GetReadOptions(nullptr, parseFileAsNeeded);
}

bool ZozReaderZoz5::GetReadOptions(ZozIO* io, bool parseFileAsNeeded)
{
    ZozIO* own = mIO;
    if (!io && !own) {
        mStatus.SetCode(ZozStatus::eFailure, "File not opened");
        return false;
    }
    if (io)
        mIO = io;
    bool result = false;
    if (mIO->ProjectGetCurrentSection() == -1) {
        if (ReadOptionsInExtensionSection()) {
            SetIsBeforeVersion6WithMainSection(true);
            result = true;
        } else if (parseFileAsNeeded && mIO->ProjectOpenMainSection()) {
            SetIsBeforeVersion6WithMainSection(false);
            ReadOptionsInMainSection();
            mIO->ProjectCloseSection();
            // A reader leaves its input as it found it: the options are not written back as a summary.
            result = true;
        }
    } else if (parseFileAsNeeded) {
        ReadOptionsInMainSection();
        result = true;
    }
    mIO = own;
    return result;
}

bool ZozReaderZoz5::Read(ZozDocument* document)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    if (!document->GetClassId().Is(ZozScene::ClassId)) {
        mStatus.SetCode(ZozStatus::eFailure, "Document not supported");
        return false;
    }
    ZozNumericLocale locale;
    return Read(*static_cast<ZozScene*>(document), nullptr);
}

bool ZozReaderZoz5::Read(ZozScene& scene, ZozIO* io)
{
    if (io && gsZoz5BorrowedDepth >= kZoz5MaxBorrowedDepth) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "Embedded scenes nested too deep");
        return false;
    }
    Zoz5DepthGuard depth;
    ZozIO* own = mIO;
    bool result = false;
    try {
        result = RunDriver(scene, io);
    } catch (const std::bad_alloc&) {
        mStatus.SetCode(ZozStatus::eInsufficientMemory, "Out of memory while reading");
    } catch (const std::runtime_error&) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", mIO ? mIO->GetFilename() : "");
    }
    if (mIO)
        mIO->LeadWithInflateRefusal();
    mIO = own;
    mScene = nullptr;
    mNodeList.Clear();
    mTargetList.Clear();
    mUpVectorList.Clear();
    mBackgroundList.Clear();
    return result;
}

bool ZozReaderZoz5::RunDriver(ZozScene& scene, ZozIO* io)
{
    // Step 1 to 4: the stream, the main section and the password; the scene is emptied whatever they found.
    mObjectMap.Clear();
    if (io)
        mIO = io;
    bool opened = true;
    if (!mIO) {
        mStatus.SetCode(ZozStatus::eFailure, "File not opened");
        opened = false;
    } else {
        if (mIO->ProjectGetCurrentSection() == -1) {
            if (!mIO->ProjectOpenMainSection()) {
                mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", mIO->GetFilename());
                opened = false;
            }
            SetIsBeforeVersion6WithMainSection(false);
        } else if (!io) {
            mIO->FieldReadResetPosition();
        }
        if (opened && !io && !ReadPassword(GetImportString(kZoz5Password))) {
            mStatus.SetCode(ZozStatus::ePasswordError, "Wrong password");
            opened = false;
        }
    }
    scene.Clear();
    mNodeList.Clear();
    mTargetList.Clear();
    mUpVectorList.Clear();
    mBackgroundList.Clear();
    mSkinsRead = false;
    if (!opened)
        return false;
    mScene = &scene;
    mReadPivots = GetImportBool(kZoz5Pivot, true);

    // Steps 5 to 8: objects or nodes, then the tree.
    ZozArray<Zoz5ObjectTypeInfo*> types;
    struct TypesRelease
    {
        ZozArray<Zoz5ObjectTypeInfo*>& mTypes;
        ~TypesRelease() { ZozArrayDelete(mTypes); }
    } release{types};
    ReadDefinitionSection(scene, types);
    ReadCameraSwitcher(scene);
    mIO->FieldReadResetPosition();
    const bool flat = mIO->IsBeforeVersion6();
    bool result = true;
    if (flat)
        result = ReadNode();
    else
        ReadObjectSection(scene, types);
    if (ZozNode* root = scene.GetRootNode())
        mObjectMap.Set("Model::Scene", root);
    if (!result)
        return false;
    // A scene embedded in another file (a character pose of a character alone) may hold no node: an empty tree
    // is then no broken one. Only a file of its own without any node is malformed.
    const bool emptyEmbedded = io && flat && mNodeList.GetCount() == 0;
    if (!scene.GetRootNode() || (!emptyEmbedded && !ReadHierarchy(*scene.GetRootNode())))
        return false;

    // Steps 9 to 17.
    if (!flat)
        TakeProducerCameras(scene);
    ResolveCameraBackgrounds(scene);
    RemoveDuplicateTextures(scene);
    RemoveDuplicateMaterials(scene);
    if (GetImportBool(kZoz5Texture, true))
        ReadMedia(scene, ZozString());
    if (GetImportBool(kZoz5Gobo, true) && mIO->FieldReadBegin("GoboManager")) {
        if (mIO->FieldReadBlockBegin()) {
            ReadGoboSection(scene);
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    if (GetImportBool(kZoz5Character, true))
        ReadCharacter(scene);
    ReadSceneGenericPersistenceSection(scene);
    if (GetImportBool(kZoz5GlobalSettings, true)) {
        if (flat) {
            ReadGlobalLightSettings(scene);
            ReadGlobalCameraAndTimeSettings(scene);
        } else {
            ZozReadRecordBlock(*mIO, "Version5", [&] {
                ReadGlobalLightSettings(scene);
                ReadGlobalTimeSettings(scene);
                ReadGlobalCameraSettings(scene);
            });
        }
    }
    if (!flat)
        ReadConnectionSection();
    if (GetImportBool(kZoz5Animation, true) && mTakeInfos.GetCount() > 0 && !ReadAnimation(scene))
        return false;

    // Steps 18 and 19: validation, then the repairs. The connections of the object layout can make a node its own
    // ancestor, below the root or among nodes no parent leads to; every walk of the tree assumes it cannot. The
    // loops are cut over every node of the scene; a strict read fails on any.
    const bool validated = !GetImportBool(kZoz5Relaxed, false);
    // The nodes come from the pass that also gathers what the name decoding visits: the decoding then reads the
    // scene's members again only when a connection changed in between.
    const ZozRenamedMembers members(scene);
    ZozArray<ZozNode*> nodes;
    for (int i = 0; i < members.GetNodes().GetCount(); ++i)
        nodes.Add(static_cast<ZozNode*>(members.GetNodes()[i]));
    bool noLoop = false;
    ZozArray<ZozNode*> producerNodes;
    ZozAppendProducerCameraNodes(scene, producerNodes);
    const int cycles = ZozCutNodeCycles(nodes, nullptr, &noLoop, &producerNodes);
    if (validated && cycles > 0) {
        mStatus.SetCode(ZozStatus::eSceneCheckFail, "Cycle(s) detected in the scene graph");
        return false;
    }
    if (validated) {
        ZozSceneCheckUtility checker(&scene, &mStatus);
        // A cut walk that met every node and no loop leaves none for the checker's walk to find.
        if (!noLoop && !checker.Validate(ZozSceneCheckUtility::eCheckNodeCycles, false))
            return false;
        checker.Validate(ZozSceneCheckUtility::ECheckMode(0xf0000), true);
    }
    PostProcess(scene, &members);
    return !(validated && mStatus.GetCode() == ZozStatus::eInvalidFile);
}

void ZozReaderZoz5::MapObject(const char* key, ZozObject* object)
{
    if (key && object)
        mObjectMap.Set(key, object);
}

void ZozReaderZoz5::ForgetNode(ZozNode* node)
{
    for (int i = mNodeList.GetCount() - 1; i >= 0; --i)
        if (mNodeList.At(i).mValue == node)
            mNodeList.RemoveAt(i);
    // The map holds the node under the key it entered with, which in this layout is its full name.
    mObjectMap.EraseIf([node](const ZozObject* object) { return object == node; });
}

// Producer cameras of the file become the scene's own and their nodes go; a switcher becomes the scene's.
void ZozReaderZoz5::TakeProducerCameras(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    ZozArray<ZozNode*> producers;
    for (int i = 0; i < mNodeList.GetCount(); ++i) {
        ZozNode* node = mNodeList.At(i).mValue;
        if (ZozCamera* camera = node->GetCamera()) {
            if (cameras.CopyProducerCamera(node->GetName(), camera, false))
                producers.Add(node);
        }
        ZozCameraSwitcher* switcher = node->GetCameraSwitcher();
        if (!switcher)
            continue;
        // Taking a switcher destroys the node of the one held, which may be a node of this file.
        ZozCameraSwitcher* current = cameras.GetCameraSwitcher();
        ZozNode* held = current && current != switcher ? current->GetNode() : nullptr;
        cameras.SetCameraSwitcher(switcher);
        if (held) {
            const int before = mNodeList.GetCount();
            ForgetNode(held);
            for (int k = producers.GetCount() - 1; k >= 0; --k)
                if (producers[k] == held)
                    producers.RemoveAt(k);
            i -= before - mNodeList.GetCount();
        }
    }
    for (int k = producers.GetCount() - 1; k >= 0; --k) {
        ForgetNode(producers[k]);
        producers[k]->Destroy();
    }
}

void ZozReaderZoz5::PostProcess(ZozScene& scene, const ZozRenamedMembers* gathered)
{
    if (!mIO->IsBeforeVersion6()) {
        scene.BuildMaterialLayersDirectArray();
        scene.BuildTextureLayersDirectArray();
        scene.FixInheritType(scene.GetRootNode());
    }
    ZozMaterialConverter(mManager).ConnectTexturesToMaterials(scene);
    ReorderCameraSwitcherIndices(scene);
    if (gathered)
        ZozRenamingStrategyZoz5().DecodeScene(&scene, *gathered);
    else
        ZozRenamingStrategyZoz5().DecodeScene(&scene);
    for (int i = 0, count = Zoz5SourceCount<ZozLight>(scene); i < count; ++i)
        ZozCopyLegacyLightAngles(*Zoz5Source<ZozLight>(scene, i), false);
    for (int i = 0, count = Zoz5SourceCount<ZozCharacter>(scene); i < count; ++i) {
        ZozCharacter* character = Zoz5Source<ZozCharacter>(scene, i);
        // Every file of this generation holds the older values: the inversion always applies.
        character->mVersion = 0;
        character->SetValuesFromLegacyLoad();
    }
    for (int i = 0, count = Zoz5SourceCount<ZozConstraint>(scene); i < count; ++i)
        ZozReverseConstraintLinks(*Zoz5Source<ZozConstraint>(scene, i));
    ZozCopyProducerCameraPositions(scene);
}

ZozReader* CreateReaderZoz5(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status)
{
    return ZozNew<ZozReaderZoz5>(manager, importer, pluginId, status);
}

bool Zoz5GetReadOptions(ZozReader& reader, ZozIO* io, bool parseFileAsNeeded)
{
    auto* zoz5 = dynamic_cast<ZozReaderZoz5*>(&reader);
    return zoz5 && zoz5->GetReadOptions(io, parseFileAsNeeded);
}

bool Zoz5Read(ZozReader& reader, ZozScene& scene, ZozIO* io)
{
    auto* zoz5 = dynamic_cast<ZozReaderZoz5*>(&reader);
    return zoz5 && zoz5->Read(scene, io);
}

} // namespace zudavi
