// The ZOZ 6 writer's shell: file creation, the write driver and the frame of the document's sections.

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"

#include <cstring>

#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

constexpr int kZoz6FileVersion = 6100;
constexpr const char* kZoz6DiskFull = "Out of disk space";

// The runtime class test comes before the cast, so a document that is not a scene gives null, as a
// null document does. The callers take null to mean that the parts written only for scenes are
// skipped.
ZozScene* Zoz6SceneOf(ZozDocument* document)
{
    return document && document->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
}

} // namespace

// ---- The flattened-object list

void Zoz6TypeObjectHierarchy::AddObject(ZozObject* object, ZozDocument* document, const char* nameBeforeMove,
                                        const char* rootPathName)
{
    // Null names are stored as empty strings, so the getters can hand out a buffer for every valid
    // index. The object and document are kept as bare pointers: the list deletes neither.
    mEntries.push_back(KTypeObjectHierarchyInfo{object, document, ZozString(nameBeforeMove ? nameBeforeMove : ""),
                                                ZozString(rootPathName ? rootPathName : "")});
}

int Zoz6TypeObjectHierarchy::AppendHierarchy(Zoz6TypeObjectHierarchy& other)
{
    // The sum is tested first because GetCount narrows the size to int. It is all or nothing: 3
    // entries and 2 more give 5, while a sum past INT32_MAX appends none, and other is emptied in
    // both cases.
    if (mEntries.size() + other.mEntries.size() <= size_t(INT32_MAX))
        for (KTypeObjectHierarchyInfo& entry : other.mEntries)
            mEntries.push_back(std::move(entry));
    other.mEntries.clear();
    return GetCount();
}

// ---- Construction and files

ZozWriter* ZozCreateWriterZoz6(ZozManager& manager, ZozExporter& exporter, int exportMode, int pluginId,
                               ZozStatus& status)
{
    // Tested before anything is allocated, so a mode such as -1 or 3 returns null with no writer
    // to free, and the cast to EExportMode below only sees 0 to 2.
    if (exportMode < ZozWriterZoz6::eASCII || exportMode > ZozWriterZoz6::eENCRYPTED)
        return nullptr;
    ZozWriterZoz6* writer = ZozNew<ZozWriterZoz6>(manager, exporter, pluginId, status);
    writer->SetExportMode(ZozWriterZoz6::EExportMode(exportMode));
    return writer;
}

ZozWriterZoz6::ZozWriterZoz6(ZozManager& manager, ZozExporter& exporter, int writerId, ZozStatus& status)
    : ZozRecordStreamWriter(manager, exporter, writerId, status, Rules()), mExporter(&exporter)
{
}

ZozWriterZoz6::~ZozWriterZoz6()
{
    // Curve storage must not keep pointing at the map that goes with the writer.
    ZozAnimUtilities::SetTimeWarpSet(nullptr);
    // The map stores each node's address as an integer, so clearing it would free nothing. The
    // nodes have to be destroyed one by one while their addresses can still be read from it.
    for (int i = 0; i < mTimeWarps.GetCount(); ++i) {
        ZozAnimUtilities::CurveNodeIntfce node(reinterpret_cast<void*>(uintptr_t(mTimeWarps.GetFromIndex(i))));
        ZozAnimUtilities::DestroyCurveNode(node);
    }
    mTimeWarps.Clear();
    CloseRecordStream();
    for (int i = 0; i < mModifiedProperties.GetCount(); ++i)
        ZozDelete(mModifiedProperties[i]);
    mModifiedProperties.Clear();
}

// The number does not depend on mFileExportVersion or the export mode, so each target gets 6100.
int ZozWriterZoz6::RecordFileVersion()
{
    return kZoz6FileVersion;
}

// Without settings the caller's default decides. The section options are asked for with true, so a
// writer with no settings writes those sections.
bool ZozWriterZoz6::Setting(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

// Each call advances the bar by one, against the total that Write sets from the definition's
// object count. mProgressPaused starts as true, so steps are dropped until it is cleared.
void ZozWriterZoz6::ProgressUpdate(const ZozObject& object)
{
    if (mProgress && !mProgressPaused)
        mProgress->Update(1.0f, object.GetName());
}

// Whatever error was set is replaced, code and message alike. The failure stays in mStatus, so
// later calls fail too unless the status is reset.
bool ZozWriterZoz6::SectionFailed()
{
    if (mStatus.GetCode() == ZozStatus::eSuccess)
        return false;
    mStatus.SetCode(ZozStatus::eFailure, kZoz6DiskFull);
    return true;
}

// ---- The driver

bool ZozWriterZoz6::Write(ZozDocument* document)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozNumericLocale locale;
    ZozScene* scene = Zoz6SceneOf(document);
    mScene = scene;
    if (mFileExportVersion.IsEmpty())
        mFileExportVersion = "ZOZ201000";
    // Both flags are set again on each call, and only the exact text turns them on: "ZOZ200900v7"
    // gives true, "ZOZ200900" gives false. The overload taking a stream does not set them, so a
    // direct call to it works with the values left from before.
    mTemplateMode = mProperties70Mode = std::strcmp(mFileExportVersion.Buffer(), "ZOZ200900v7") == 0;
    const bool result = WritePrepared(document, scene, [&] { return Write(document, nullptr); });
    mScene = nullptr;
    return result;
}

bool ZozWriterZoz6::Write(ZozDocument* document, ZozIO* stream)
{
    if (!document) {
        mStatus.SetCode(ZozStatus::eFailure, "Invalid document handle");
        return false;
    }
    ZozScene* scene = Zoz6SceneOf(document);
    // A blend-shape target whose points cannot be placed fails the write before anything is written, by name.
    if (scene && !ZozCheckShapesWritable(*scene, mStatus))
        return false;
    // The scene the record writers see is this document's for the call, whoever called.
    ZozScene* const outer = mScene;
    mScene = scene;
    // From here to UnFlattenDocument there must be no early return. Failures only clear ok, which
    // skips the remaining sections but still lets the moved objects go back to their documents,
    // using this same list.
    mFlattened = ZozMakeOwned<Zoz6TypeObjectHierarchy>();
    FlattenDocument(document, *mFlattened, true);

    bool ok = true;
    if (stream) {
        mStream = stream;
    } else {
        mStream = GetRecordStream();
        if (!mStream) {
            mStatus.SetCode(ZozStatus::eFailure, "File not created");
            ok = false;
        }
    }
    if (scene) {
        scene->ConnectMaterials();
        scene->ConnectTextures();
    }
    document->ConnectVideos();

    if (ok)
        ok = WriteDescriptionSection(document);
    // Has to be filled before the object records, since WriteObjectHeaderAndReferenceIfAny looks
    // up the names of referenced objects in it.
    mReferences = ZozMakeOwned<Zoz6TypeWriteReferences>();
    if (ok)
        ok = WriteReferenceSection(document, *mReferences);
    Zoz6TypeDefinition definition;
    if (ok) {
        // The definition is built once and then used three ways: for the progress total, for the
        // write support of the objects, and for the two sections that follow. The section writers'
        // own results are not used here; SectionFailed decides from the status whether to go on.
        BuildObjectDefinition(document, definition);
        if (mProgress)
            mProgress->SetTotal(float(definition.GetObjectCount()));
        SetObjectWriteSupport(definition);
        WriteObjectDefinition(document, definition);
        ok = !SectionFailed();
        if (ok) {
            WriteObjectProperties(document, definition);
            ok = !SectionFailed();
        }
        if (ok) {
            WritePassword();
            ok = !SectionFailed();
        }
        if (ok) {
            WriteObjectConnections(document);
            ok = !SectionFailed();
        }
    }
    if (ok && Setting("Export|AdvOptGrp|Zoz|Animation", true)) {
        WriteAnimation(document);
        ok = !SectionFailed();
    }
    if (ok && scene && Setting("Export|AdvOptGrp|Zoz|Global_Settings", true)) {
        mStream->WriteComments("Version 5 settings");
        mStream->WriteComments("------------------------------------------------------------------");
        mStream->WriteComments("");
        mStream->FieldWriteBegin("Version5");
        mStream->FieldWriteBlockBegin();
        WriteGlobalLightSettings(*scene);
        WriteGlobalTimeSettings(*scene);
        WriteGlobalCameraSettings(*scene);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
        ok = !SectionFailed();
    }

    // A lent stream gets neither the closing step nor the extension section, and mStream goes back
    // to the writer's own. For the own stream the closing step runs even after a failed section,
    // and the extension section follows only if everything up to then succeeded. With no own
    // stream the branch is skipped, which leaves the "File not created" message in place.
    if (stream) {
        mStream = GetRecordStream();
    } else if (ZozIO* own = GetRecordStream()) {
        own->ProjectCloseSection();
        // After a failure the stream takes nothing more; the summary would only replace the message.
        const bool closeFailed = SectionFailed();
        ok = ok && !closeFailed;
        if (ok && scene) {
            WriteExtensionSection(*scene, 0);
            ok = !SectionFailed();
        }
    }
    UnFlattenDocument(document, *mFlattened);
    mScene = outer;
    // Unlike the status alone, the answer tells a caller at once that the file is not complete.
    return ok;
}

bool ZozWriterZoz6::WriteDescriptionSection(ZozDocument* document)
{
    ZozWriteSectionComments(*mStream, " Document Description");
    mStream->FieldWriteBegin("Document");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteS("Name", document->GetName());
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return !SectionFailed();
}

void ZozWriterZoz6::WritePassword()
{
    ZozWriteSettingsPassword(mStream, mIOSettings);
}

void ZozWriterZoz6::PluginWriteParameters(ZozObject& object)
{
    WriteObjectPropertiesAndFlags(&object);
}

// A null object counts as success with nothing written.
bool ZozWriterZoz6::WriteObjectPropertiesAndFlags(ZozObject* object)
{
    if (!object)
        return true;
    ProgressUpdate(*object);
    WriteObjectProperties(object);
    return true;
}

// On true the record is left open, for the caller to add its block and end it. False comes in two
// states: a null kind has opened nothing, while an unlisted reference target has already begun the
// record and written its name and type.
bool ZozWriterZoz6::WriteObjectHeaderAndReferenceIfAny(ZozObject& object, const char* kind)
{
    if (!kind)
        return false;
    mStream->FieldWriteBegin(kind);
    mStream->FieldWriteS(object.GetNameWithNameSpacePrefix());
    mStream->FieldWriteS(object.GetTypeName());
    const ZozObject* target = object.GetReferenceTo();
    if (!target)
        return true;
    const char* name = mReferences ? mReferences->GetReferenceName(target) : nullptr;
    if (!name)
        return false;
    mStream->FieldWriteS("ReferenceTo");
    mStream->FieldWriteS(name);
    return true;
}

// ---- The connections section

bool ZozWriterZoz6::WriteObjectConnections(ZozDocument* document)
{
    ZozWriteSectionComments(*mStream, " Object connections");
    mStream->FieldWriteBegin("Connections");
    mStream->FieldWriteBlockBegin();
    ZozScene* scene = Zoz6SceneOf(document);
    ZozNode* root = scene ? scene->GetRootNode() : nullptr;
    ZozString rootName;
    // The root is called "Scene" only while the object connections are written. Its real name is
    // kept in rootName and put back before the flattened objects' connections, so a return added
    // in between would leave the scene renamed.
    if (root) {
        rootName = root->GetName();
        root->SetName("Scene");
    }
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(i);
        // These two classes are left to the loops below, where the export options apply to them.
        // Without this test they would be written twice or in spite of an option that is off.
        if (!object || object->GetClassId().Is(ZozControlSetPlug::ClassId) ||
            object->GetClassId().Is(ZozConstraint::ClassId))
            continue;
        WriteObjectConnections(document, object, false);
    }
    if (scene) {
        const bool character = Setting("Export|AdvOptGrp|Zoz|Character", true);
        const bool constraint = Setting("Export|AdvOptGrp|Zoz|Constraint", true);
        if (character)
            for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount<ZozControlSetPlug>(); i < count; ++i)
                WriteObjectConnections(document, scene->mRootProperty.GetSrcObject<ZozControlSetPlug>(i), false);
        for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount<ZozConstraint>(); i < count; ++i) {
            ZozConstraint* object = scene->mRootProperty.GetSrcObject<ZozConstraint>(i);
            // Character constraints follow the Character option, not the Constraint one. With
            // Character off and Constraint on, an eCharacter constraint is skipped and the others
            // are written.
            const bool isCharacter = object && object->GetConstraintType() == ZozConstraint::eCharacter;
            if (isCharacter ? character : constraint)
                WriteObjectConnections(document, object, false);
        }
    }
    if (root)
        root->SetName(rootName.Buffer());
    // Objects moved in from nested documents get one more connection, to the document they came
    // from. This needs the list that Write fills, and without one the loop does nothing.
    for (int i = 0; mFlattened && i < mFlattened->GetCount(); ++i)
        WriteFieldConnection(document, mFlattened->GetObject(i), mFlattened->GetObjectDocument(i));
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return true;
}

} // namespace zudavi
