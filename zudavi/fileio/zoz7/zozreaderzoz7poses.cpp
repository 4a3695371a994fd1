// Pose records of a ZOZ 7 read. Counts in these records ("NbPoseNodes") announce what follows and size
// nothing: the records present are what is read.

#include <cstring>

#include "zudavi/base/zozmatrix.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7characters.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7poses.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozobjectbodyreads.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"

namespace zudavi {

namespace {

// The pose entry's matrix: identity without the record, else up to 16 values with the rest 0.
ZozMatrix PosesReadMatrix(ZozIO& io)
{
    ZozMatrix matrix;
    if (!io.FieldReadBegin("Matrix"))
        return matrix;
    double* out = static_cast<double*>(matrix);
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0;
    int n = 0;
    const double* values = io.FieldReadArray(n, static_cast<const double*>(nullptr));
    for (int i = 0; i < n && i < 16; ++i)
        out[i] = values[i];
    io.FieldReadEnd();
    return matrix;
}

void PosesSetFlag(ZozProperty& property, ZozPropertyFlags::EFlags flag, bool on)
{
    if (property.GetFlag(flag) != on)
        property.ModifyFlag(flag, on);
}

// What the older form's nested reader leaves out of a pose scene.
const char* const kPosesNestedImportSettings[] = {
    "Import|AdvOptGrp|FileFormat|Zoz|Model",     "Import|AdvOptGrp|FileFormat|Zoz|Material",
    "Import|AdvOptGrp|FileFormat|Zoz|Texture",   "Import|AdvOptGrp|FileFormat|Zoz|Shape",
    "Import|AdvOptGrp|FileFormat|Zoz|Gobo",      "Import|AdvOptGrp|FileFormat|Zoz|Pivot",
    "Import|AdvOptGrp|FileFormat|Zoz|Animation", "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings"};

// Before 7300 the pose scene is a fifth-generation document inside the open "PoseScene" block, read in place by a
// fresh importer on this reader's stream; the reader's settings and the stream's mode are as before afterwards.
bool PosesImportOlderForm(ZozReaderZoz7_Impl& reader, ZozIO& io, ZozScene& poseScene)
{
    ZozImporter* importer = ZozImporter::Create(&reader.mManager, "");
    if (!importer)
        return false;
    ZozIOSettings* settings = reader.mIOSettings;
    if (settings)
        importer->SetIOSettings(settings);
    constexpr int kCount = int(sizeof kPosesNestedImportSettings / sizeof kPosesNestedImportSettings[0]);
    bool saved[kCount] = {};
    for (int i = 0; settings && i < kCount; ++i) {
        saved[i] = settings->GetBoolProp(kPosesNestedImportSettings[i], false);
        settings->SetBoolProp(kPosesNestedImportSettings[i], false);
    }
    io.SetIsBeforeVersion6(true);
    const bool result = importer->Import(&poseScene, &io);
    io.SetIsBeforeVersion6(false);
    for (int i = 0; settings && i < kCount; ++i)
        settings->SetBoolProp(kPosesNestedImportSettings[i], saved[i]);
    importer->Destroy();
    return result;
}

// The characterization of a pose read from version 7300 on fills the pose's character, through the reader of
// the character records.
void PosesReadCharacterization(ZozReaderZoz7_Impl& reader, ZozCharacterPose& pose)
{
    if (ZozCharacter* character = pose.GetCharacter())
        ReadCharacter(reader, *character);
}

} // namespace

bool ReadPose(ZozReaderZoz7_Impl& reader, ZozScene& /*scene*/, ZozPose& pose, bool isBindPose)
{
    ZozIO& io = *reader.mIO;
    reader.ReadPropertiesAndFlags(pose);
    ZozReadPoseNodes(io, [&] {
        const long long id = io.FieldReadLL("Node", 0);
        const ZozMatrix matrix = PosesReadMatrix(io);
        const bool local = !isBindPose && io.FieldReadB("Local", false);
        ZozObject* object = reader.ResolveId(id);
        if (object && object->GetRuntimeClassId().Is(ZozNode::ClassId))
            pose.Add(static_cast<ZozNode*>(object), matrix, local, true);
    });
    return true;
}

bool ReadCharacterPose(ZozReaderZoz7_Impl& reader, ZozCharacterPose& pose)
{
    ZozIO& io = *reader.mIO;
    reader.ReadPropertiesAndFlags(pose);
    if (!ZozEnterRecordBlock(io, "PoseScene"))
        return false;
    ZozScene* poseScene = pose.GetPoseScene();
    if (io.GetFileVersionNumber() < 7300) {
        const bool imported = poseScene && PosesImportOlderForm(reader, io, *poseScene);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        return imported;
    }
    ZozNode* root = poseScene ? poseScene->GetRootNode() : nullptr;
    const int announced = io.FieldReadI("NbPoseNodes", 0);
    const int present = io.FieldGetInstanceCount("PoseNode");
    const int count = announced < present ? announced : present;
    ZozArray<ZozNode*> made;
    for (int i = 0; i < count && root; ++i) {
        if (!io.FieldReadBegin("PoseNode", i))
            continue;
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            continue;
        }
        const ZozString name(io.FieldReadS("Node", ""));
        const ZozString parentName(io.FieldReadS("Parent", ""));
        ZozNode* node = ZozNode::Create(poseScene, name.Buffer());
        if (node) {
            ReadCharacterPoseNodeProperty(reader, node->LclTranslation, 0);
            ReadCharacterPoseNodeProperty(reader, node->LclRotation, 1);
            ReadCharacterPoseNodeProperty(reader, node->LclScaling, 2);
            // The latest node of the name is the parent; a name no earlier node has attaches to the root, so
            // that no node of the pose is left outside its tree.
            ZozNode* parent = root;
            if (parentName != "RootNode")
                for (int k = made.GetCount() - 1; k >= 0; --k)
                    if (parentName == made[k]->GetName()) {
                        parent = made[k];
                        break;
                    }
            parent->AddChild(node);
            made.Add(node);
        }
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
    if (pose.GetCharacter())
        PosesReadCharacterization(reader, pose);
    ZozLeaveRecordBlock(io);
    return true;
}

bool ReadCharacterPoseNodeProperty(ZozReaderZoz7_Impl& reader, ZozProperty& property, int index)
{
    ZozIO& io = *reader.mIO;
    if (!io.FieldReadBegin("P", index))
        return false;
    io.FieldReadS(); // the name
    io.FieldReadS(); // the type name, not used
    io.FieldReadS(); // the data-type label
    const ZozString flags(io.FieldReadS());
    const char* letters = flags.Buffer();
    PosesSetFlag(property, ZozPropertyFlags::eAnimated, std::strchr(letters, '+') != nullptr);
    PosesSetFlag(property, ZozPropertyFlags::eAnimatable, std::strchr(letters, 'A') != nullptr);
    PosesSetFlag(property, ZozPropertyFlags::eUserDefined, std::strchr(letters, 'U') != nullptr);
    PosesSetFlag(property, ZozPropertyFlags::eHidden, std::strchr(letters, 'H') != nullptr);
    if (property.GetPropertyDataType().GetType() == ZozDouble3DT.GetType() && io.FieldReadGetRemain() >= 3) {
        ZozVector4 value;
        for (int c = 0; c < 3; ++c)
            value.mData[c] = io.FieldReadD();
        property.Set<ZozDouble3>(ZozDouble3(value.mData[0], value.mData[1], value.mData[2]));
    }
    io.FieldReadEnd();
    return true;
}

bool ReadSelectionNode(ZozReaderZoz7_Impl& reader, ZozSelectionNode& node)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("SelectionNode", 0);
    reader.ReadPropertiesAndFlags(node);
    node.mIsTheNodeInSet = io.FieldReadB("IsTheNodeInSet", false);
    ZozReadSelectionIndexLists(io, node, true);
    return true;
}

} // namespace zudavi
