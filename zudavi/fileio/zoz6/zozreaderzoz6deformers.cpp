// Deformer, cache, pose, character-pose, character and constraint bodies of ZOZ 6 files. Counts the records
// announce ("NbPoseNodes") size nothing: the records present are what is read.

#include <cstring>
#include <sys/stat.h>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/fileio/zozobjectbodyreads.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Fills skins, clusters, caches, poses, characters and constraints from the record the stream
// stands in. Apart from the character pose, the bodies take the common properties first and then
// their own records, so a record can override a property. Poses find their nodes by name through
// FindMapped, so those nodes must be mapped before a pose is read. A character pose instead runs a
// whole importer on the same stream, with Zoz6DeformersNestedRead holding the changed settings and
// stream mark for just that long.
const char kZoz6DeformersConstraintImport[] = "Import|AdvOptGrp|FileFormat|Zoz|Constraint";

// What the nested pose read must not bring into the pose's little scene.
const char* const kZoz6DeformersPoseOptions[] = {
    "Import|AdvOptGrp|FileFormat|Zoz|Model",     "Import|AdvOptGrp|FileFormat|Zoz|Material",
    "Import|AdvOptGrp|FileFormat|Zoz|Texture",   "Import|AdvOptGrp|FileFormat|Zoz|Shape",
    "Import|AdvOptGrp|FileFormat|Zoz|Gobo",      "Import|AdvOptGrp|FileFormat|Zoz|Pivot",
    "Import|AdvOptGrp|FileFormat|Zoz|Animation", "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings",
};
// Taken from the array itself, so the saved values and both loops follow when an option is added.
constexpr int kZoz6DeformersPoseOptionCount =
    int(sizeof kZoz6DeformersPoseOptions / sizeof kZoz6DeformersPoseOptions[0]);

// The nested read of a character pose: the eight options off, the stream marked as an older file and a private
// importer. The destructor puts the options and the mark back and destroys the importer on every path.
class Zoz6DeformersNestedRead
{
public:
    // The stream's mark is noted in the initializer list, before the body sets it to true; noting
    // it later would lose the value to restore.
    Zoz6DeformersNestedRead(ZozManager& manager, ZozIOSettings* settings, ZozIO& io)
        : mSettings(settings), mIO(io), mBefore6(io.IsBeforeVersion6())
    {
        for (int i = 0; i < kZoz6DeformersPoseOptionCount; ++i) {
            // Each value is saved before it is switched off. Without settings the saved values
            // stay false and are not written back.
            mValues[i] = mSettings && mSettings->GetBoolProp(kZoz6DeformersPoseOptions[i], false);
            if (mSettings)
                mSettings->SetBoolProp(kZoz6DeformersPoseOptions[i], false);
        }
        mImporter = ZozImporter::Create(&manager, "");
        // The importer gets the same settings object, not a set of its own, so the options
        // switched off above apply to the nested read. They would stay off for the rest of the
        // outer read if the destructor did not restore them.
        if (mImporter && mSettings)
            mImporter->SetIOSettings(mSettings);
        mIO.SetIsBeforeVersion6(true);
    }
    // A copy would destroy the importer a second time.
    Zoz6DeformersNestedRead(const Zoz6DeformersNestedRead&) = delete;
    Zoz6DeformersNestedRead& operator=(const Zoz6DeformersNestedRead&) = delete;
    ~Zoz6DeformersNestedRead()
    {
        // Goes back to the noted value and not simply to false, so a stream that was already
        // marked stays marked.
        mIO.SetIsBeforeVersion6(mBefore6);
        if (mImporter)
            mImporter->Destroy();
        for (int i = 0; mSettings && i < kZoz6DeformersPoseOptionCount; ++i)
            mSettings->SetBoolProp(kZoz6DeformersPoseOptions[i], mValues[i]);
    }

    ZozImporter* GetImporter() const { return mImporter; }

private:
    // Settings and stream are borrowed and must outlive this object; the importer is the one thing
    // it owns.
    ZozIOSettings* mSettings;
    ZozIO& mIO;
    bool mBefore6;
    bool mValues[kZoz6DeformersPoseOptionCount] = {};
    ZozImporter* mImporter = nullptr;
};

// The pose entry's matrix: the identity without the record, else up to 16 values in row order, the rest 0.
ZozMatrix Zoz6DeformersPoseMatrix(ZozIO& io)
{
    ZozMatrix matrix;
    ZozReadMatrixRecord(io, "Matrix", matrix);
    return matrix;
}

} // namespace

bool ZozReaderZoz6_Impl::ReadSkin(ZozSkin& skin)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    ReadPropertiesAndFlags(skin);
    // A record without a value leaves the accuracy as it was, but is still closed so that the next
    // read starts in the right place.
    if (io.FieldReadBegin(ZozSkin::sDeformAccuracyWord)) {
        if (io.FieldReadGetRemain() > 0)
            skin.SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz6_Impl::ReadCluster(ZozCluster& cluster)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    ReadPropertiesAndFlags(cluster);
    ZozReadClusterLinkMode(io, cluster);
    ZozReadClusterUserData(io, cluster);
    // Lists of values: the record's own values bound both arrays.
    ZozReadLinkInfluences(io, cluster, ZozLegacyLinkRules());
    ZozReadClusterMatrices(io, cluster, false, ZozLegacyLinkRules());
    return true;
}

bool ZozReaderZoz6_Impl::ReadVertexCacheDeformer(ZozVertexCacheDeformer& deformer)
{
    mIO->FieldReadI("Version", 100);
    ReadPropertiesAndFlags(deformer);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCache(ZozCache& cache)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    ReadPropertiesAndFlags(cache);
    // Must follow the property read, since it works on the cache's values as read.
    ZozRepairCacheFileName(io, cache);
    return true;
}

bool ZozReaderZoz6_Impl::ReadPose(ZozScene& /*scene*/, ZozPose& pose, bool isBindPose)
{
    ZozIO& io = *mIO;
    ReadPropertiesAndFlags(pose);
    // The lambda reads one entry's name, matrix and local flag, and is handed to the shared walk
    // over the pose's nodes.
    ZozReadPoseNodes(io, [&] {
        const ZozString name(io.FieldReadS("Node", ""));
        const ZozMatrix matrix = Zoz6DeformersPoseMatrix(io);
        // A bind pose holds global matrices whatever the record says.
        const bool local = !isBindPose && io.FieldReadI("Local", 0) != 0;
        // A name that maps to nothing, or to an object that is not a node, drops this entry alone.
        // The class test is also what makes the cast below valid.
        ZozObject* object = FindMapped(name.Buffer());
        if (object && object->GetClassId().Is(ZozNode::ClassId))
            pose.Add(static_cast<ZozNode*>(object), matrix, local, true);
    });
    return true;
}

bool ZozReaderZoz6_Impl::ReadCharacterPose(ZozCharacterPose& pose)
{
    ZozIO& io = *mIO;
    // False comes back without this record, and also when the record has no block.
    if (!io.FieldReadBegin("PoseScene"))
        return false;
    bool result = false;
    if (io.FieldReadBlockBegin()) {
        ZozScene* poseScene = pose.GetPoseScene();
        {
            // Lives in its own scope so that the options and the stream's mark are back in place
            // before the outer block is closed.
            Zoz6DeformersNestedRead nested(mManager, mIOSettings, io);
            ZozImporter* importer = nested.GetImporter();
            // Without an importer or a pose scene nothing is imported and the result is false, yet
            // the block and the record are still closed below.
            result = importer && poseScene && importer->Import(poseScene, &io);
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return result;
}

bool ZozReaderZoz6_Impl::ReadCharacter(ZozCharacter& character)
{
    ZozIO& io = *mIO;
    ReadPropertiesAndFlags(character);
    struct Flag
    {
        const char* mRecord;
        ZozPropertyT<bool>* mProperty;
    };
    const Flag flags[] = {{"CHARACTERIZE", &character.Characterize},
                          {"LOCK_XFORM", &character.LockXForm},
                          {"LOCK_PICK", &character.LockPick}};
    for (const Flag& flag : flags) {
        // An absent record reads as false, and that is written over whatever the property read
        // gave.
        const bool value = io.FieldReadB(flag.mRecord, false);
        if (flag.mProperty->IsValid())
            flag.mProperty->Set(value);
    }
    auto readLink = [&](int slot) {
        // A slot for which the character has no link is passed over, its fields unread.
        if (ZozCharacterLink* link = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(slot)))
            ZozReadCharacterLinkFields(io, *link);
    };
    // Single slots and grouped links both end in readLink, so a link's fields are read the same
    // way wherever they stand.
    ZozReadCharacterSlotRecords(io, readLink, [&](int group) { ZozReadCharacterLinkGroup(io, group, readLink); });
    return true;
}

bool ZozReaderZoz6_Impl::ReadConstraint(ZozConstraint& constraint)
{
    // Tested before anything is read, so with constraints switched off the object is left
    // untouched and the caller gets false.
    if (!GetImportBool(kZoz6DeformersConstraintImport, true))
        return false;
    ReadPropertiesAndFlags(constraint);
    // The offset is read for parent constraints alone; other types are complete once their
    // properties are in.
    if (constraint.GetConstraintType() == ZozConstraint::eParent)
        ZozReadParentConstraintOffset(*mIO, constraint, false);
    return true;
}

} // namespace zudavi
