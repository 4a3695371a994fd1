// The writer's shell: file creation, the export modes, the write driver with its status checks, the node
// traversal, the password and the scene preparation for the oldest export version.

#include "zudavi/fileio/zoz5/zozwriterzoz5.h"

#include <cstring>
#include <new>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"
#include "zudavi/utilities/zozrenamingstrategy.h"

namespace zudavi {

namespace {

constexpr int kZoz5WFileVersion = 5800;
constexpr const char* kZoz5WDiskFull = "Out of disk space";
// The one export version string that prepares the scene for the oldest layout.
constexpr const char* kZoz5WPreparedVersion = "ZOZ53_MB55";

ZozScene* Zoz5WSceneOf(ZozDocument* document)
{
    return document && document->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
}

ZozRecordStreamWriter::Rules Zoz5WRules()
{
    ZozRecordStreamWriter::Rules rules;
    rules.mRejectNullPath = true;
    rules.mNodesWithoutProperties = true;
    // The stream of this writer takes no embedded-file callback.
    rules.mForwardEmbeddedFileCallback = false;
    return rules;
}

} // namespace

ZozWriterZoz5::ZozWriterZoz5(ZozManager& manager, ZozExporter& exporter, int id, ZozStatus& status)
    : ZozRecordStreamWriter(manager, exporter, id, status, Zoz5WRules()), mExporter(&exporter), mTextureFlags(20),
      mMaterialFlags(20)
{
}

ZozWriterZoz5::~ZozWriterZoz5()
{
    ClearAnimatedChannels();
    CloseRecordStream();
}

bool ZozWriterZoz5::GetExportBool(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

int ZozWriterZoz5::GetExportInt(const char* path, int defaultValue) const
{
    return mIOSettings ? mIOSettings->GetIntProp(path, defaultValue) : defaultValue;
}

ZozString ZozWriterZoz5::GetExportString(const char* path) const
{
    return mIOSettings ? mIOSettings->GetStringProp(path, ZozString()) : ZozString();
}

int ZozWriterZoz5::RecordFileVersion()
{
    return kZoz5WFileVersion;
}

void ZozWriterZoz5::GetWriteOptions() {}

bool ZozWriterZoz5::Write(ZozDocument* document)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozScene* scene = Zoz5WSceneOf(document);
    if (!scene) {
        mStatus.SetCode(ZozStatus::eFailure, "Document not supported");
        return false;
    }
    ZozNumericLocale locale;
    PreprocessScene(*scene);
    const bool result = Write(document, nullptr);
    PostprocessScene(*scene);
    return result;
}

bool ZozWriterZoz5::StatusCheck(bool& result)
{
    if (mStatus.GetCode() == ZozStatus::eSuccess)
        return true;
    // Callers read every failure of this writer as a full disk.
    mStatus.SetCode(ZozStatus::eFailure, kZoz5WDiskFull);
    result = false;
    return false;
}

void ZozWriterZoz5::WriteSections(ZozScene& scene, int& mediaCount, bool& result)
{
    // Steps 5 to 9; the flag maps are released whichever of them failed.
    struct FlagsRelease
    {
        ZozWriterZoz5& mWriter;
        ~FlagsRelease() { mWriter.ClearAnimatedChannels(); }
    };
    {
        FlagsRelease release{*this};
        if (GetExportBool("Export|AdvOptGrp|Zoz|Texture", true)) {
            WriteMedia(scene, GetExportBool("Export|AdvOptGrp|Zoz|EMBEDDED", false), mediaCount);
            if (!StatusCheck(result))
                return;
        }
        WriteCameraSwitcher(scene);
        if (!StatusCheck(result))
            return;
        FindAnimatedChannels(scene);
        WriteNode(scene.GetRootNode());
        if (!StatusCheck(result))
            return;
        WritePassword();
        if (!StatusCheck(result))
            return;
        if (GetExportBool("Export|AdvOptGrp|Zoz|Animation", true)) {
            WriteAnimation(scene);
            if (!StatusCheck(result))
                return;
        }
    }
    // Steps 11 to 14.
    if (GetExportBool("Export|AdvOptGrp|Zoz|Gobo", true)) {
        mIO->FieldWriteBegin("GoboManager");
        mIO->FieldWriteBlockBegin();
        WriteGoboSection(scene);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
        if (!StatusCheck(result))
            return;
    }
    const bool characters = GetExportBool("Export|AdvOptGrp|Zoz|Character", true);
    if (characters) {
        for (int i = 0, count = scene.GetCharacterCount(); i < count; ++i) {
            mIO->FieldWriteBegin("CHARACTER");
            mIO->FieldWriteBlockBegin();
            WriteCharacter(scene, i);
            mIO->FieldWriteBlockEnd();
            mIO->FieldWriteEnd();
        }
        if (!StatusCheck(result))
            return;
    }
    WriteSceneGenericPersistenceSection(scene);
    if (!StatusCheck(result))
        return;
    if (characters) {
        WriteConstraint(scene);
        if (!StatusCheck(result))
            return;
    }
    if (GetExportBool("Export|AdvOptGrp|Zoz|Global_Settings", true)) {
        WriteGlobalLightSettings(scene);
        WriteGlobalCameraAndTimeSettings(scene);
        StatusCheck(result);
    }
}

bool ZozWriterZoz5::Write(ZozDocument* document, ZozIO* io)
{
    ZozScene* scene = Zoz5WSceneOf(document);
    if (!scene)
        return false;
    int mediaCount = 0;
    ZozIO* own = mIO;
    if (io)
        mIO = io;
    ZozNode* root = scene->GetRootNode();
    if (!mIO) {
        mStatus.SetCode(ZozStatus::eFailure, "File not created");
        ConvertShapeNamesToV5Format(root);
        RevertShapeNamesToV6Format(root);
        return false;
    }
    ConvertShapeNamesToV5Format(root);
    ZozScene* const outerChannels = mChannelScene;
    std::unordered_map<std::string, ZozAnimCurveNode*> outerNodes;
    outerNodes.swap(mChannelNodes);
    mChannelScene = ZozScene::Create(&mManager, "");
    // A step that runs out of memory fails like any other: the stream is closed or given back below.
    bool result = true;
    try {
        WriteSections(*scene, mediaCount, result);
    } catch (const std::bad_alloc&) {
        mStatus.SetCode(ZozStatus::eFailure, kZoz5WDiskFull);
        result = false;
    }
    for (auto& entry : mChannelNodes) {
        entry.second->ReleaseKFCurveNode();
        entry.second->Destroy();
    }
    mChannelNodes.swap(outerNodes);
    if (mChannelScene)
        mChannelScene->Destroy();
    mChannelScene = outerChannels;
    if (io) {
        mIO = own;
    } else {
        mIO->ProjectCloseSection();
        WriteExtensionSection(*scene, mediaCount);
    }
    RevertShapeNamesToV6Format(root);
    return result;
}

bool ZozWriterZoz5::WriteNode(ZozNode* node)
{
    if (!node)
        return true;
    // The count is read again before each child: a record writer may change the tree.
    for (int i = 0; i < node->GetChildCount(); ++i) {
        ZozNode* child = node->GetChild(i);
        if (!child)
            continue;
        WriteNode(*child);
        WriteNode(child);
    }
    return true;
}

void ZozWriterZoz5::WritePassword()
{
    ZozWriteSettingsPassword(mIO, mIOSettings);
}

bool ZozWriterZoz5::PreprocessScene(ZozScene& scene)
{
    if (std::strcmp(mFileExportVersion.Buffer(), kZoz5WPreparedVersion) != 0)
        return false;
    ZozNode* root = scene.GetRootNode();
    ForceKFCurveNodesOnTRS(root);
    SetPivotStateRecursive(root);
    if (root)
        root->ConvertPivotAnimationRecursive(nullptr, ZozNode::eDestinationPivotSet, mResamplingRate, true);
    ZozGeometryConverter converter(&mManager);
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozNode>(); i < count; ++i)
        if (ZozNode* node = scene.mRootProperty.GetSrcObject<ZozNode>(i))
            converter.ConvertNurbsSurfaceToNurbsInPlace(node);
    ZozRenamingStrategyZoz5().EncodeScene(&scene);
    return false;
}

bool ZozWriterZoz5::PostprocessScene(ZozScene& /*scene*/)
{
    // The names encoded for the file stay encoded.
    return std::strcmp(mFileExportVersion.Buffer(), kZoz5WPreparedVersion) == 0;
}

ZozWriter* CreateWriterZoz5(ZozManager& manager, ZozExporter& exporter, int pluginId, ZozStatus& status)
{
    return ZozNew<ZozWriterZoz5>(manager, exporter, pluginId, status);
}

bool Zoz5Write(ZozWriter& writer, ZozDocument* document, ZozIO* io)
{
    auto* zoz5 = dynamic_cast<ZozWriterZoz5*>(&writer);
    return zoz5 && zoz5->Write(document, io);
}

} // namespace zudavi
