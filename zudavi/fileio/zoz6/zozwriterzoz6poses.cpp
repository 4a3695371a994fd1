// Pose, character-pose and selection records of a ZOZ 6 write: the bodies inside each object's block. Names
// that point at other records carry the other record's prefix ("Model::", "SelectionNode::").

#include "zudavi/base/zozmatrix.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"

namespace zudavi {

namespace {

// What the nested pose write must not carry into its little scene.
const char* const kZoz6PoseSceneSettings[] = {
    "Export|AdvOptGrp|Zoz|Model",     "Export|AdvOptGrp|Zoz|Material",
    "Export|AdvOptGrp|Zoz|Texture",   "Export|AdvOptGrp|Zoz|Shape",
    "Export|AdvOptGrp|Zoz|Gobo",      "Export|AdvOptGrp|Zoz|Pivot",
    "Export|AdvOptGrp|Zoz|Animation", "Export|AdvOptGrp|Zoz|Global_Settings",
    "Export|AdvOptGrp|Zoz|EMBEDDED",
};
// Derived from the table, and it also sizes mValues, so a setting added to the table is saved,
// switched off and restored without further changes.
constexpr int kZoz6PoseSceneSettingCount = int(sizeof kZoz6PoseSceneSettings / sizeof kZoz6PoseSceneSettings[0]);

// The state of a nested pose write: the nine settings off, the stream marked as an older file and a private
// exporter. The destructor puts everything back on every path and closes the blocks the nested write left.
class Zoz6PosesNestedWrite
{
public:
    // The stream's mark and block depth are read in the initialiser list, before the body changes
    // the stream. Settings may be null: then nothing is switched off or put back. The exporter is
    // given the same settings object as the outer write, which is why the values have to be
    // changed in place and restored later.
    Zoz6PosesNestedWrite(ZozManager& manager, ZozIOSettings* settings, ZozIO& io)
        : mSettings(settings), mIO(io), mBefore6(io.IsBeforeVersion6()), mDepth(io.GetWriteBlockDepth())
    {
        for (int i = 0; i < kZoz6PoseSceneSettingCount; ++i) {
            mValues[i] = mSettings && mSettings->GetBoolProp(kZoz6PoseSceneSettings[i], false);
            if (mSettings)
                mSettings->SetBoolProp(kZoz6PoseSceneSettings[i], false);
        }
        mIO.SetIsBeforeVersion6(true);
        mExporter = ZozExporter::Create(&manager, "");
        if (mExporter && mSettings)
            mExporter->SetIOSettings(mSettings);
    }
    // A copy would destroy the exporter twice and put the stream and settings back a second time,
    // so copying is ruled out.
    Zoz6PosesNestedWrite(const Zoz6PosesNestedWrite&) = delete;
    Zoz6PosesNestedWrite& operator=(const Zoz6PosesNestedWrite&) = delete;
    ~Zoz6PosesNestedWrite()
    {
        // Each round closes one block and the field that holds it. If the write began at depth 2
        // and left the stream at depth 4, two rounds bring it back to 2. This comes before the
        // mark is put back, so the blocks are closed under the mark set for the nested write.
        while (mIO.GetWriteBlockDepth() > mDepth) {
            mIO.FieldWriteBlockEnd();
            mIO.FieldWriteEnd();
        }
        mIO.SetIsBeforeVersion6(mBefore6);
        if (mExporter)
            mExporter->Destroy();
        for (int i = 0; mSettings && i < kZoz6PoseSceneSettingCount; ++i)
            mSettings->SetBoolProp(kZoz6PoseSceneSettings[i], mValues[i]);
    }

    // Null when the exporter could not be created. It still belongs to this object, whose
    // destructor destroys it, so callers must not keep it beyond the scope.
    ZozExporter* GetExporter() const { return mExporter; }

private:
    ZozIOSettings* mSettings;
    ZozIO& mIO;
    bool mBefore6;
    // Taken after the caller has opened its "PoseScene" block, so that block is counted in and is
    // left for the caller to close.
    int mDepth;
    bool mValues[kZoz6PoseSceneSettingCount] = {};
    ZozExporter* mExporter = nullptr;
};

// An empty array writes no field at all, not an empty one. The values 3 and 7 give one field with
// two integers.
void Zoz6PosesWriteIndices(ZozIO& io, const char* name, const ZozArray<int>& values)
{
    if (values.GetCount() == 0)
        return;
    io.FieldWriteBegin(name);
    for (int i = 0; i < values.GetCount(); ++i)
        io.FieldWriteI(values[i]);
    io.FieldWriteEnd();
}

} // namespace

// The count is read once and serves both "NbPoseNodes" and the loop, so the number in the file
// equals the number of "PoseNode" blocks that follow.
bool ZozWriterZoz6::WritePoseBody(ZozObject& object)
{
    auto& pose = static_cast<ZozPose&>(object);
    mStream->FieldWriteS("Type", pose.IsBindPose() ? "BindPose" : "RestPose");
    mStream->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(&object);
    const int count = pose.GetCount();
    mStream->FieldWriteI("NbPoseNodes", count);
    for (int i = 0; i < count; ++i) {
        mStream->FieldWriteBegin("PoseNode");
        mStream->FieldWriteBlockBegin();
        mStream->FieldWriteS("Node", ZozManager::PrefixName("Model::", pose.GetNodeName(i).GetCurrentName()));
        const double* matrix = pose.GetMatrix(i);
        mStream->FieldWriteBegin("Matrix");
        // The sixteen values go out in the order the pose holds them, with no transposing.
        for (int v = 0; v < 16; ++v)
            mStream->FieldWriteD(matrix[v]);
        mStream->FieldWriteEnd();
        // Bind poses get no "Local" field; for a rest pose it is written for each node, 0
        // included.
        if (!pose.IsBindPose())
            mStream->FieldWriteI("Local", pose.IsLocalMatrix(i) ? 1 : 0);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz6::WriteSelectionNodeBody(ZozObject& object)
{
    auto& node = static_cast<ZozSelectionNode&>(object);
    mStream->FieldWriteI("SelectionNode", 100);
    WriteObjectPropertiesAndFlags(&object);
    const ZozObject* selected = node.GetSelectionObject();
    // With no selected object the selection node's own name is used, so the "Node" field is
    // written in either case.
    mStream->FieldWriteS("Node", ZozManager::PrefixName("Model::", (selected ? selected : &object)->GetName()));
    mStream->FieldWriteI("IsTheNodeInSet", node.mIsTheNodeInSet ? 1 : 0);
    Zoz6PosesWriteIndices(*mStream, "VertexIndexArray", node.mVertexIndexArray);
    Zoz6PosesWriteIndices(*mStream, "EdgeIndexArray", node.mEdgeIndexArray);
    Zoz6PosesWriteIndices(*mStream, "PolygonIndexArray", node.mPolygonIndexArray);
    return true;
}

bool ZozWriterZoz6::WriteSelectionSetBody(ZozObject& object)
{
    auto& set = static_cast<ZozSelectionSet&>(object);
    mStream->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(&object);
    mStream->FieldWriteI("NbMembers", object.mRootProperty.GetSrcObjectCount());
    ZozArray<ZozSelectionNode*> nodes;
    ZozArray<ZozObject*> objects;
    // Selection nodes come first, then the objects held directly. The prefix is what tells a
    // reader which kind of record a "Member" name points at.
    set.GetSelectionNodesAndDirectObjects(nodes, objects);
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (nodes[i])
            mStream->FieldWriteS("Member", ZozManager::PrefixName("SelectionNode::", nodes[i]->GetName()));
    for (int i = 0; i < objects.GetCount(); ++i)
        if (objects[i])
            mStream->FieldWriteS("Member", ZozManager::PrefixName("Model::", objects[i]->GetName()));
    return true;
}

bool ZozWriterZoz6::WriteCharacterPoseBody(ZozObject& object)
{
    auto& pose = static_cast<ZozCharacterPose&>(object);
    mStream->FieldWriteBegin("PoseScene");
    mStream->FieldWriteBlockBegin();
    {
        // The inner braces matter: the destructor has to close leftover blocks and restore the
        // stream's mark before "PoseScene" itself is closed below. Without them it would run at
        // the return, after the outer block had been ended under the wrong state.
        Zoz6PosesNestedWrite nested(GetZozManager(), mIOSettings, *mStream);
        // The nested write's own result is not looked at: whatever it wrote stays, and the block is closed.
        if (ZozExporter* exporter = nested.GetExporter())
            exporter->Export(pose.GetPoseScene(), mStream);
    }
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return true;
}

} // namespace zudavi
