// Pose records of a ZOZ 7 write: bind and rest poses, character poses (their own small scene of nodes) and
// selection nodes and sets.

#include "zudavi/base/zozmatrix.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"

namespace zudavi {

namespace {

// What the older form's nested writer leaves out of a pose scene.
const char* const kPosesNestedExportSettings[] = {
    "Export|AdvOptGrp|Zoz|Model",     "Export|AdvOptGrp|Zoz|Material",
    "Export|AdvOptGrp|Zoz|Texture",   "Export|AdvOptGrp|Zoz|Shape",
    "Export|AdvOptGrp|Zoz|Gobo",      "Export|AdvOptGrp|Zoz|Pivot",
    "Export|AdvOptGrp|Zoz|Animation", "Export|AdvOptGrp|Zoz|Global_Settings",
    "Export|AdvOptGrp|Zoz|EMBEDDED"};

// Up to 7299 the pose scene is a fifth-generation document written into the open "PoseScene" block by a fresh
// exporter on this writer's stream; the writer's settings and the stream's mode are as before afterwards.
void PosesExportOlderForm(ZozManager& manager, ZozIOSettings* settings, ZozIO& io, ZozScene& poseScene)
{
    ZozExporter* exporter = ZozExporter::Create(&manager, "");
    if (!exporter)
        return;
    // The nested exporter shares this writer's settings, which is why the switches are saved,
    // turned off and put back around the export.
    if (settings)
        exporter->SetIOSettings(settings);
    constexpr int kCount = int(sizeof kPosesNestedExportSettings / sizeof kPosesNestedExportSettings[0]);
    bool saved[kCount] = {};
    // Without settings neither this loop nor the restoring one runs. Each value is read before it
    // is overwritten, and kCount follows the table, so a new entry there is saved and restored
    // too.
    for (int i = 0; settings && i < kCount; ++i) {
        saved[i] = settings->GetBoolProp(kPosesNestedExportSettings[i], false);
        settings->SetBoolProp(kPosesNestedExportSettings[i], false);
    }
    // The mode is remembered rather than assumed, so a stream already in the older mode stays in
    // it afterwards.
    const bool before = io.IsBeforeVersion6();
    io.SetIsBeforeVersion6(true);
    // A failed nested export leaves what it wrote in the block; the file goes on.
    exporter->Export(&poseScene, &io);
    io.SetIsBeforeVersion6(before);
    exporter->Destroy();
    for (int i = 0; settings && i < kCount; ++i)
        settings->SetBoolProp(kPosesNestedExportSettings[i], saved[i]);
}

// The characterization of a character pose follows its nodes, with the pose scene deciding which linked
// nodes count.
void PosesWriteCharacter(ZozWriterZoz7_Impl& writer, ZozCharacter& character, ZozScene& poseScene)
{
    writer.WriteCharacter(character, poseScene);
}

// An empty array writes no field at all, not a field with zero values.
void PosesWriteInts(ZozIO& io, const char* name, const ZozArray<int>& values)
{
    if (values.GetCount() == 0)
        return;
    io.FieldWriteBegin(name);
    io.FieldWriteArrayI(values.GetCount(), values.GetArray());
    io.FieldWriteEnd();
}

} // namespace

// One bind or rest pose as a "Pose" record: type, version and properties first, then the node list
// from WritePose inside the same block. False means that the header failed and no record is left
// open.
bool ZozWriterZoz7_Impl::WriteZozObject(ZozPose& pose)
{
    if (!BeginObjectRecord(pose, "Pose", pose.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteC("Type", pose.IsBindPose() ? "BindPose" : "RestPose");
    mIO->FieldWriteI("Version", 100);
    ProgressStep(pose.GetName());
    // The cast selects the WriteObjectProperties overload that takes an object, which writes the
    // property block.
    WriteObjectProperties(static_cast<ZozObject&>(pose));
    WritePose(pose);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

// Writes into the block its caller has opened. The loop skips no entry, so "NbPoseNodes" equals
// the number of "PoseNode" blocks that follow.
bool ZozWriterZoz7_Impl::WritePose(ZozPose& pose)
{
    const int count = pose.GetCount();
    mIO->FieldWriteI("NbPoseNodes", count);
    for (int i = 0; i < count; ++i) {
        mIO->FieldWriteBegin("PoseNode");
        mIO->FieldWriteBlockBegin();
        // The node is named by its object id here, while the character pose form further down uses
        // names.
        mIO->FieldWriteLL("Node", GetObjectId(pose.GetNode(i)));
        mIO->FieldWriteBegin("Matrix");
        mIO->FieldWriteArrayD(16, static_cast<const double*>(pose.GetMatrix(i)));
        mIO->FieldWriteEnd();
        // Only a rest pose says whether each matrix is local; in a bind pose the field is absent.
        if (!pose.IsBindPose())
            mIO->FieldWriteB("Local", pose.IsLocalMatrix(i));
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

// Writes each character pose of the scene as a "Pose" record around a "PoseScene" block. The
// answer says whether the scene has character poses, not whether their records were written.
bool ZozWriterZoz7_Impl::WriteCharacterPose(ZozScene& scene)
{
    const int count = scene.GetCharacterPoseCount();
    for (int i = 0; i < count && !mCancelled; ++i) {
        ZozCharacterPose* pose = scene.GetCharacterPose(i);
        if (!pose)
            continue;
        if (!BeginObjectRecord(*pose, "Pose", "CharacterPose"))
            continue;
        mIO->FieldWriteBlockBegin();
        ProgressStep(pose->GetName());
        mIO->FieldWriteBegin("PoseScene");
        mIO->FieldWriteBlockBegin();
        // The answer is ignored: a pose without a character or root node leaves "PoseScene" empty,
        // and both blocks are still closed.
        WriteCharacterPose(*pose, scene);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return count > 0;
}

bool ZozWriterZoz7_Impl::WriteCharacterPose(ZozCharacterPose& pose, ZozScene& /*scene*/)
{
    ZozScene* poseScene = pose.GetPoseScene();
    // The file version picks the form: 7299 takes the nested export, 7300 the node list below. The
    // older form answers true even when there was no pose scene or manager to export with.
    if (mIO->GetFileVersionNumber() <= 7299) {
        if (poseScene && mManager)
            PosesExportOlderForm(*mManager, mIOSettings, *mIO, *poseScene);
        return true;
    }
    ZozNode* root = poseScene ? poseScene->GetRootNode() : nullptr;
    ZozCharacter* character = pose.GetCharacter();
    if (!character || !root)
        return false;
    const int nodes = poseScene->mRootProperty.GetSrcObjectCount<ZozNode>();
    // The root is counted but gets no "PoseNode", hence the minus one: 21 nodes give "NbPoseNodes"
    // 20. With the root alone, neither the count nor any node is written.
    if (nodes > 1) {
        mIO->FieldWriteI("NbPoseNodes", nodes - 1);
        for (int i = 0; i < root->GetChildCount(); ++i)
            WriteCharacterPoseNodeRecursive(root->GetChild(i), root);
    }
    PosesWriteCharacter(*this, *character, *poseScene);
    return true;
}

// Writes the node, then its children, depth first. Each record is closed before the children
// start, so the list is flat and the hierarchy survives only through the "Parent" names.
bool ZozWriterZoz7_Impl::WriteCharacterPoseNodeRecursive(ZozNode* node, ZozNode* parent)
{
    if (!node || !parent)
        return false;
    mIO->FieldWriteBegin("PoseNode");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteS("Node", node->GetName());
    // A parent that has no parent itself is the root of the pose scene, and is written as
    // "RootNode" whatever its own name is.
    mIO->FieldWriteS("Parent", parent->GetParent() ? parent->GetName() : "RootNode");
    ZozIOWriteProperty(*mIO, node->LclTranslation);
    ZozIOWriteProperty(*mIO, node->LclRotation);
    ZozIOWriteProperty(*mIO, node->LclScaling);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    for (int i = 0; i < node->GetChildCount(); ++i)
        WriteCharacterPoseNodeRecursive(node->GetChild(i), node);
    return true;
}

bool ZozWriterZoz7_Impl::WriteSelectionNode(ZozScene& scene)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozSelectionNode::ClassId);
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count && !mCancelled; ++i) {
        auto* node = static_cast<ZozSelectionNode*>(scene.mRootProperty.GetSrcObject(criteria, i));
        // BeginObjectRecord has to stay last in this test because it writes: a null or unsavable
        // node must be rejected before a record is opened.
        if (!node || !node->GetObjectFlags(ZozObject::eSavable) ||
            !BeginObjectRecord(*node, "SelectionNode", node->GetTypeName()))
            continue;
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("SelectionNode", 100);
        ProgressStep(node->GetName());
        WriteObjectProperties(static_cast<ZozObject&>(*node));
        WriteSelectionNode(*node);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteSelectionNode(ZozSelectionNode& node)
{
    ZozObject* selected = node.GetSelectionObject();
    ZozString name("Model::");
    // Without a selected object the selection node's own name takes its place, so "Node" is always
    // written and always starts with "Model::".
    name += selected ? selected->GetName() : node.GetName();
    mIO->FieldWriteS("Node", name.Buffer());
    mIO->FieldWriteB("IsTheNodeInSet", node.mIsTheNodeInSet);
    PosesWriteInts(*mIO, "VertexIndexArray", node.mVertexIndexArray);
    PosesWriteInts(*mIO, "EdgeIndexArray", node.mEdgeIndexArray);
    PosesWriteInts(*mIO, "PolygonIndexArray", node.mPolygonIndexArray);
    return true;
}

bool ZozWriterZoz7_Impl::WriteSelectionSet(ZozScene& scene)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozSelectionSet::ClassId);
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count && !mCancelled; ++i) {
        auto* set = static_cast<ZozSelectionSet*>(scene.mRootProperty.GetSrcObject(criteria, i));
        // The same order of tests as for selection nodes, with the writing one last. Sets go out
        // under the record name "Collection".
        if (!set || !set->GetObjectFlags(ZozObject::eSavable) ||
            !BeginObjectRecord(*set, "Collection", set->GetTypeName()))
            continue;
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Version", 100);
        ProgressStep(set->GetName());
        WriteObjectProperties(static_cast<ZozObject&>(*set));
        WriteSelectionSet(*set);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

// Lists the members by prefixed name in two passes over the same set. Members A, S, B, where S is
// a selection node, come out as S, A, B: order is kept within each kind.
bool ZozWriterZoz7_Impl::WriteSelectionSet(ZozSelectionSet& set)
{
    const int members = set.GetMemberCount();
    mIO->FieldWriteI("NbMembers", members);
    // Selection nodes first, then the objects the set holds directly.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < members; ++i) {
            ZozObject* member = set.GetMember(i);
            if (!member)
                continue;
            const bool isNode = member->GetRuntimeClassId().Is(ZozSelectionNode::ClassId);
            // Pass 0 lets only selection nodes through and pass 1 only the others, so no member is
            // written twice.
            if (isNode != (pass == 0))
                continue;
            // The prefix is what tells the two kinds of member apart, since both use the field
            // name "Member".
            ZozString text(isNode ? "SelectionNode::" : "Model::");
            text += member->GetName();
            mIO->FieldWriteS("Member", text.Buffer());
        }
    }
    return true;
}

} // namespace zudavi
