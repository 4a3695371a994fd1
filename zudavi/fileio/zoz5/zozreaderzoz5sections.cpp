// The two layouts of the main section: the flat list of "Model" records and the tree built from the child names
// they record, or the "Definitions", "Objects" and "Connections" sections of 5.8.0 files.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozconstraintaim.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozconstraintrotation.h"
#include "zudavi/scenegraph/zozconstraintscale.h"
#include "zudavi/scenegraph/zozconstraintsinglechainik.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// Reads a file's nodes and objects and ties them into a scene, along one of two paths. For flat
// files, ReadNode() creates the models and enters them in mNodeList, and ReadHierarchy then builds
// the tree from the recorded child names before it looks up cluster links, targets and up nodes
// below the root. For the other layout, the definitions supply the type words by which
// ReadObjectSection picks records, kZoz5ObjectRows sends each to its reader, and
// ReadConnectionSection joins the results by the names in mObjectMap. The order matters on both
// paths: a name can be resolved once its object has been entered.
const char kZoz5Link[] = "Import|AdvOptGrp|FileFormat|Zoz|Link";

// Type words and subtypes compare exactly; the first matching row reads the object.
const ZozReaderZoz5::ObjectRow kZoz5ObjectRows[] = {
    {"SceneInfo", nullptr, &ZozReaderZoz5::ReadObjectSceneInfo},
    {"Model", nullptr, &ZozReaderZoz5::ReadObjectModel},
    {"Material", nullptr, &ZozReaderZoz5::ReadObjectMaterial},
    {"Texture", nullptr, &ZozReaderZoz5::ReadObjectTexture},
    {"Video", nullptr, &ZozReaderZoz5::ReadObjectVideo},
    {"Deformer", "Skin", &ZozReaderZoz5::ReadObjectSkin},
    {"Deformer", "Cluster", &ZozReaderZoz5::ReadObjectCluster},
    {"Pose", "CharacterPose", &ZozReaderZoz5::ReadObjectCharacterPose},
    {"Pose", "BindPose", &ZozReaderZoz5::ReadObjectPose},
    {"Pose", "RestPose", &ZozReaderZoz5::ReadObjectPose},
    {"GenericNode", nullptr, &ZozReaderZoz5::ReadObjectGenericNode},
    {"Constraint", "Character", &ZozReaderZoz5::ReadObjectCharacter},
    {"Constraint", nullptr, &ZozReaderZoz5::ReadObjectConstraint},
    {"ControlSetPlug", "ControlSetPlug", &ZozReaderZoz5::ReadObjectControlSetPlug},
};

// Walks from node up to the top and compares pointers. The node itself counts, so a node that
// names itself is caught, and a null node gives false. The walk needs a parent chain without loops
// to come to an end, which ResolveHierarchyByWalks ensures by asking here before each AddChild.
bool Zoz5IsSelfOrAncestor(const ZozNode* candidate, ZozNode* node)
{
    for (ZozNode* walk = node; walk; walk = walk->GetParent())
        if (walk == candidate)
            return true;
    return false;
}

// The nodes below a node by name, the first in the order of ZozNode::FindChild (depth first, parent before
// children, children in order, the node itself left out) winning: one walk answers every name a file links to.
class Zoz5NodeIndex
{
public:
    // Visits the tree with an explicit stack, so a deep chain does not use up the call stack.
    // Children are pushed last to first and therefore come off first to last: for a top with
    // children A and B, where A holds X, the nodes are met as A, X, B.
    explicit Zoz5NodeIndex(const ZozNode& top)
    {
        ZozArray<ZozNode*> pending;
        ZozArray<ZozNode*> children;
        ZozAppendChildNodes(top, children);
        for (int i = children.GetCount() - 1; i >= 0; --i)
            pending.Add(children[i]);
        while (pending.GetCount() > 0) {
            ZozNode* node = pending.RemoveLast();
            // emplace leaves an existing entry alone, which is what makes the first node of a
            // repeated name win. The key is a view of the node's own name text, so an index must
            // not be used after a node in it has been renamed or destroyed.
            mNodes.emplace(std::string_view(node->GetName()), node);
            children.Clear();
            ZozAppendChildNodes(*node, children);
            for (int i = children.GetCount() - 1; i >= 0; --i)
                pending.Add(children[i]);
        }
    }
    // Gives null when no node below the top has the name. A null name is replaced before the view
    // is built, since a string_view cannot be made from a null pointer.
    ZozNode* Find(const char* name) const
    {
        auto found = mNodes.find(std::string_view(name ? name : ""));
        return found == mNodes.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, ZozNode*> mNodes;
};

} // namespace

// Collects each distinct type word once, in the order first met, which is also the order in which
// ReadObjectSection goes through the objects. New entries are released into the list as raw
// pointers, so whoever owns the list has to delete them.
bool ZozReaderZoz5::ReadDefinitionSection(ZozScene& /*scene*/, ZozArray<Zoz5ObjectTypeInfo*>& types)
{
    // An absent section is no error: the list stays as it came in, and the read goes on.
    if (mIO->IsBeforeVersion6() || !mIO->FieldReadBegin("Definitions"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        for (int i = 0, count = mIO->FieldGetInstanceCount("ObjectType"); i < count; ++i) {
            if (!mIO->FieldReadBegin("ObjectType"))
                break;
            const char* name = mIO->FieldReadS();
            bool known = false;
            for (int k = 0; k < types.GetCount() && !known; ++k)
                known = types[k]->mName == name;
            if (!known) {
                ZozOwned<Zoz5ObjectTypeInfo> info = ZozMakeOwned<Zoz5ObjectTypeInfo>();
                info->mName = name;
                types.Add(info.release());
            }
            mIO->FieldReadEnd();
        }
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

// Reads the records of one type before those of the next, so objects are created grouped by type
// and not in file order. With the types Model, Material and a file that stores a material ahead of
// a model, the model is still read first. Records whose type word is not in the list are left
// unread.
bool ZozReaderZoz5::ReadObjectSection(ZozScene& scene, ZozArray<Zoz5ObjectTypeInfo*>& types)
{
    if (!mIO->FieldReadBegin("Objects"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        for (int t = 0; t < types.GetCount(); ++t) {
            const ZozString type = types[t]->mName;
            for (int i = 0, count = mIO->FieldGetInstanceCount(type.Buffer()); i < count; ++i) {
                if (!mIO->FieldReadBegin(type.Buffer()))
                    break;
                // The texts are copied because they are still needed while the block below reads
                // further fields. Both names are kept: the object is created with the stripped
                // one, while the full one is the key handed to MapObject.
                const ZozString fullName = mIO->FieldReadS();
                const ZozString subtype = mIO->FieldReadS();
                const ZozString name = ZozObject::StripPrefix(fullName);
                // A record without a block creates no object, since ReadObject runs inside the
                // block. The end calls are made just for what was opened, so the stream is back at
                // the section's level for the next record.
                if (mIO->FieldReadBlockBegin()) {
                    ReadObject(scene, type, subtype, name, fullName);
                    mIO->FieldReadBlockEnd();
                }
                mIO->FieldReadEnd();
            }
        }
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadObject(ZozScene& scene, const ZozString& type, const ZozString& subtype, const ZozString& name,
                               const ZozString& fullName)
{
    // An error reported before the object survives a record that reads cleanly.
    ZozStatus before = mStatus;
    const ObjectRecord record{scene, type, subtype, name, fullName};
    // The search stops at the first match, so a row with a subtype must stand before a row of the
    // same type without one. If the two "Constraint" rows were swapped, ReadObjectConstraint would
    // receive the "Character" records and find no class for them. A record that no row matches is
    // passed over without an error.
    for (const ObjectRow& row : kZoz5ObjectRows) {
        if (type != row.mType || (row.mSubtype && subtype != row.mSubtype))
            continue;
        (this->*row.mRead)(record);
        break;
    }
    // The bool from the row's reader is dropped, so one failed record does not stop the section.
    // The earlier error is put back just when the status reads success afterwards; a newer error
    // takes its place.
    if (mStatus.GetCode() == ZozStatus::eSuccess && before.Error())
        mStatus = before;
    return true;
}

// The node joins the scene and mNodeList before its fields are read. The two name tables use
// different keys: mNodeList takes the node's own name, the object map the record's full name, by
// which connection records refer to it.
bool ZozReaderZoz5::ReadObjectModel(const ObjectRecord& record)
{
    ZozNode* node = ZozNode::Create(&record.mScene, record.mName.Buffer());
    if (!node)
        return false;
    record.mScene.AddNode(node);
    mNodeList.Add(node->GetName(), node);
    ReadNode(*node);
    MapObject(record.mFullName.Buffer(), node);
    return true;
}

bool ZozReaderZoz5::ReadObjectMaterial(const ObjectRecord& record)
{
    ZozSurfacePhong* material = ZozSurfacePhong::Create(&mManager, record.mName.Buffer());
    if (!material)
        return false;
    ReadSurfaceMaterial(*material);
    MapObject(record.mFullName.Buffer(), material);
    record.mScene.AddMaterial(material);
    return true;
}

// ReadTexture may rename the texture from a field inside the record. The map key is still the full
// name from the record's head, so connections that use that name find the texture after the
// change.
bool ZozReaderZoz5::ReadObjectTexture(const ObjectRecord& record)
{
    ZozFileTexture* texture = ZozFileTexture::Create(&mManager, record.mName.Buffer());
    if (!texture)
        return false;
    ReadTexture(*texture);
    MapObject(record.mFullName.Buffer(), texture);
    record.mScene.AddTexture(texture);
    return true;
}

bool ZozReaderZoz5::ReadObjectVideo(const ObjectRecord& record)
{
    ZozVideo* video = ZozVideo::Create(&mManager, record.mName.Buffer());
    if (!video)
        return false;
    ReadVideo(*video);
    MapObject(record.mFullName.Buffer(), video);
    record.mScene.AddVideo(video);
    return true;
}

bool ZozReaderZoz5::ReadObjectSkin(const ObjectRecord& record)
{
    ZozSkin* skin = ZozSkin::Create(&mManager, record.mName.Buffer());
    if (!skin)
        return false;
    mSkinsRead = true;
    ReadSkin(*skin);
    // Connecting the skin to the scene's root property ties it to the scene even if no connection
    // record ever names it. Clusters and constraints are treated the same way.
    record.mScene.mRootProperty.ConnectSrcObject(skin);
    MapObject(record.mFullName.Buffer(), skin);
    return true;
}

bool ZozReaderZoz5::ReadObjectCluster(const ObjectRecord& record)
{
    ZozCluster* cluster = ZozCluster::Create(&mManager, record.mName.Buffer());
    if (!cluster)
        return false;
    ReadCluster(*cluster);
    record.mScene.mRootProperty.ConnectSrcObject(cluster);
    MapObject(record.mFullName.Buffer(), cluster);
    return true;
}

// The scene creates the pose and answers with an index, so a pose that cannot be read is taken out
// again by that index and does not stay half filled. An index of -1 means that nothing was created
// and nothing needs undoing.
bool ZozReaderZoz5::ReadObjectCharacterPose(const ObjectRecord& record)
{
    int index = record.mScene.CreateCharacterPose(record.mName.Buffer());
    if (index == -1)
        return false;
    ZozCharacterPose* pose = record.mScene.GetCharacterPose(index);
    if (!pose || !ReadCharacterPose(*pose)) {
        record.mScene.DestroyCharacterPose(index);
        return false;
    }
    return true;
}

// Serves the rows for both "BindPose" and "RestPose". The subtype alone decides the flag, which is
// set on the pose and also passed to ReadPose, so the two must agree.
bool ZozReaderZoz5::ReadObjectPose(const ObjectRecord& record)
{
    ZozPose* pose = ZozPose::Create(&mManager, record.mName.Buffer());
    if (!pose)
        return false;
    const bool bind = record.mSubtype == "BindPose";
    pose->SetIsBindPose(bind);
    ReadPose(record.mScene, pose, bind);
    record.mScene.AddPose(pose);
    return true;
}

bool ZozReaderZoz5::ReadObjectGenericNode(const ObjectRecord& record)
{
    ZozGenericNode* node = ZozGenericNode::Create(&mManager, record.mName.Buffer());
    if (!node)
        return false;
    mIO->FieldReadI("Version", 100);
    record.mScene.AddGenericNode(node);
    MapObject(record.mFullName.Buffer(), node);
    return true;
}

// The subtype picks the class by exact comparison, and a word outside this list creates nothing.
// The constraint is connected and mapped after ReadConstraint has succeeded, so a failed one can
// be destroyed without first being taken out of the scene or the map.
bool ZozReaderZoz5::ReadObjectConstraint(const ObjectRecord& record)
{
    const char* name = record.mName.Buffer();
    const ZozString& subtype = record.mSubtype;
    ZozConstraint* constraint = nullptr;
    if (subtype == "Position From Positions")
        constraint = ZozConstraintPosition::Create(&mManager, name);
    else if (subtype == "Rotation From Rotations")
        constraint = ZozConstraintRotation::Create(&mManager, name);
    else if (subtype == "Scale From Scales")
        constraint = ZozConstraintScale::Create(&mManager, name);
    else if (subtype == "Parent-Child")
        constraint = ZozConstraintParent::Create(&mManager, name);
    else if (subtype == "Single Chain IK")
        constraint = ZozConstraintSingleChainIK::Create(&mManager, name);
    else if (subtype == "Aim")
        constraint = ZozConstraintAim::Create(&mManager, name);
    if (!constraint)
        return false;
    if (!ReadConstraint(*constraint)) {
        constraint->Destroy();
        return false;
    }
    record.mScene.mRootProperty.ConnectSrcObject(constraint);
    MapObject(record.mFullName.Buffer(), constraint);
    return true;
}

// CreateCharacter already places the character in the scene, so it is fetched by index and not
// added again. The input type and index that ReadCharacter gives back are not used on this path.
bool ZozReaderZoz5::ReadObjectCharacter(const ObjectRecord& record)
{
    int index = record.mScene.CreateCharacter(record.mName.Buffer());
    if (index == -1)
        return false;
    ZozCharacter* character = record.mScene.GetCharacter(index);
    if (!character)
        return false;
    int inputType = 0, inputIndex = 0;
    ReadCharacter(*character, inputType, inputIndex);
    MapObject(record.mFullName.Buffer(), character);
    return true;
}

bool ZozReaderZoz5::ReadObjectControlSetPlug(const ObjectRecord& record)
{
    int index = record.mScene.CreateControlSetPlug(record.mName.Buffer());
    if (index == -1)
        return false;
    ZozControlSetPlug* plug = record.mScene.GetControlSetPlug(index);
    if (!plug)
        return false;
    mIO->FieldReadI("Version", 100);
    ReadProperties(plug);
    MapObject(record.mFullName.Buffer(), plug);
    return true;
}

// Creates a node for each "Model" record of the flat layout. Parents are not set here, because a
// record may name a child whose own record comes later; ReadHierarchy joins them when the list is
// complete. The result is false just when the status holds eInvalidFile, so other errors let the
// read go on.
bool ZozReaderZoz5::ReadNode()
{
    const int count = mIO->FieldGetInstanceCount("Model");
    // The test comes before the cast, since a negative count would become a huge size_t.
    if (count > 0)
        mObjectMap.Reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (!mIO->FieldReadBegin("Model"))
            continue;
        // The stream keeps the text while the field is open.
        const char* name = ZozObject::NameAfterPrefix(mIO->FieldReadS());
        ZozNode* node = mScene ? ZozNode::Create(mScene, name) : ZozNode::Create(&mManager, name);
        if (node) {
            mNodeList.Add(node->GetName(), node);
            // A node whose record has no block stays in mNodeList and can still be claimed as a
            // child, but it gets no entry in the object map.
            if (mIO->FieldReadBlockBegin()) {
                ReadNode(*node);
                mIO->FieldReadBlockEnd();
                // Entered with the section's other nodes, before the map is next used.
                if (name)
                    mObjectMap.SetLater(name, node);
            }
        }
        mIO->FieldReadEnd();
    }
    return mStatus.GetCode() != ZozStatus::eInvalidFile;
}

ZozNode* ZozReaderZoz5::FindNode(const char* name)
{
    return mNodeList.Get(name);
}

// The tree has to stand first, because the later steps search below root and would miss nodes not
// yet attached. Only a failure in building the tree fails the call; names that find no node do
// not. Files of the newer layout return at once, as ReadConnectionSection joins their objects.
bool ZozReaderZoz5::ReadHierarchy(ZozNode& root)
{
    if (!mIO->IsBeforeVersion6())
        return true;
    if (!ResolveHierarchy(root))
        return false;
    // Without a skin in this read no cluster waits for its link: the walk over every node's geometry is skipped.
    if (GetImportBool(kZoz5Link, true) && mSkinsRead)
        ResolveLinks(root, root);
    ResolveTargets(root);
    ResolveUpNodes(root);
    return true;
}

bool ZozReaderZoz5::ResolveHierarchy(ZozNode& root)
{
    // The arrays below hold positions in this list, found by Find and used again by At, so the
    // list must be sorted before the first position is taken and must keep its order until the
    // end.
    mNodeList.Sort();
    const int count = mNodeList.GetCount();
    // The claims in the order the names are met: a child's index in the list, and the node naming it.
    std::vector<int> claimed(size_t(count), -1);
    std::vector<int> claimStep(size_t(count), -1);
    std::vector<std::pair<int, int>> steps;
    bool simple = true;
    ZozArray<ZozNode*> parents;
    for (int i = 0; i < count && simple; ++i) {
        ZozNode* node = mNodeList.At(i).mValue;
        parents.Clear();
        ZozAppendParentNodes(*node, parents);
        simple = parents.GetCount() == 0;
        for (unsigned int c = 0, names = node->GetChildNameCount(); c < names && simple; ++c) {
            // A child name that no record defines is skipped. It gets no step number and does not
            // fail the file.
            const int child = mNodeList.Find(node->GetChildName(c));
            if (child < 0)
                continue;
            // A second claim on the same child ends the scan. Nothing has been connected up to
            // here, so ResolveHierarchyByWalks starts from the tree as it was.
            simple = claimed[size_t(child)] < 0;
            claimed[size_t(child)] = i;
            claimStep[size_t(child)] = int(steps.size());
            steps.emplace_back(i, child);
        }
    }
    // A node named twice moves from parent to parent, or one already has a parent: the tree grows step by step,
    // each name checked against the ancestors it has then.
    if (!simple)
        return ResolveHierarchyByWalks(root);

    // Each node has at most one parent, none before: a name fails the tree exactly when it closes a loop of the
    // finished claims, and the first to fail is, over the loops, the earliest last claim of a loop.
    int failing = int(steps.size());
    // A mark of 0 means not visited, 1 on the current walk, 2 finished. Running into a 1 means
    // that the walk has closed a loop. Running into a 2 means that an earlier start has dealt with
    // the rest, so a loop is counted once and the work stays in proportion to the number of nodes.
    std::vector<unsigned char> marks(size_t(count), 0);
    for (int start = 0; start < count; ++start) {
        int walk = start;
        while (walk >= 0 && marks[size_t(walk)] == 0) {
            marks[size_t(walk)] = 1;
            walk = claimed[size_t(walk)];
        }
        if (walk >= 0 && marks[size_t(walk)] == 1) {
            // A loop fails at its last claim, the one that closes it. Say node 0 names 1 (step 0),
            // 1 names 2 (step 1) and 2 names 0 (step 2): claimed is {2, 0, 1}, the walk from 0
            // returns to 0, last is 2, and steps 0 and 1 are still connected before the error is
            // set. A node naming itself skips the inner loop and fails at its own claim.
            int last = claimStep[size_t(walk)];
            for (int at = claimed[size_t(walk)]; at != walk; at = claimed[size_t(at)])
                last = std::max(last, claimStep[size_t(at)]);
            failing = std::min(failing, last);
        }
        // Goes over the same walk again to turn its 1s into 2s. Left at 1, they would look like a
        // loop to a later start that runs into them.
        for (walk = start; walk >= 0 && marks[size_t(walk)] == 1; walk = claimed[size_t(walk)])
            marks[size_t(walk)] = 2;
    }
    // The claims before the failing one are made as the walk would have made them; no child has a parent yet
    // and none closes a loop, so each is a plain connection.
    for (int s = 0; s < failing; ++s) {
        ZozNode* node = mNodeList.At(steps[size_t(s)].first).mValue;
        node->mRootProperty.ConnectSrcObject(mNodeList.At(steps[size_t(s)].second).mValue);
    }
    if (failing < int(steps.size())) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "Malformed scene graph");
        return false;
    }
    // The root has no parent and is no node of the list: nothing refuses a top node.
    for (int i = 0; i < count; ++i)
        if (claimed[size_t(i)] < 0)
            root.mRootProperty.ConnectSrcObject(mNodeList.At(i).mValue);
    // Without loops, a list that holds nodes leaves at least one of them unclaimed for the root,
    // so this catches a file that yielded no nodes.
    if (root.GetChildCount() == 0) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "Malformed scene graph");
        return false;
    }
    return true;
}

// Connects each name as it is met, so a later claim sees the parents made by earlier ones. If the
// first and second nodes of the list both name the third, it ends up under the second. Connections
// made before a failure stay in place, as they do in ResolveHierarchy.
bool ZozReaderZoz5::ResolveHierarchyByWalks(ZozNode& root)
{
    for (int i = 0; i < mNodeList.GetCount(); ++i) {
        ZozNode* node = mNodeList.At(i).mValue;
        for (unsigned int c = 0, count = node->GetChildNameCount(); c < count; ++c) {
            ZozNode* child = mNodeList.Get(node->GetChildName(c));
            if (!child)
                continue;
            // A node under itself, directly or through records naming each other, is no tree.
            if (Zoz5IsSelfOrAncestor(child, node)) {
                mStatus.SetCode(ZozStatus::eInvalidFile, "Malformed scene graph");
                return false;
            }
            node->AddChild(child);
        }
    }
    // This pass waits until the names are used up, since a node without a parent could until then
    // still be claimed by a later record.
    for (int i = 0; i < mNodeList.GetCount(); ++i) {
        ZozNode* node = mNodeList.At(i).mValue;
        if (!node->GetParent())
            root.AddChild(node);
    }
    if (root.GetChildCount() == 0) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "Malformed scene graph");
        return false;
    }
    return true;
}

// Walks the nodes from node downwards but looks names up below root, so a cluster may link to a
// node outside the part being walked. Of each geometry, the skin at index 0 is handled.
bool ZozReaderZoz5::ResolveLinks(ZozNode& root, ZozNode& node)
{
    // A deep chain would run the call stack out: the nodes wait on an explicit stack, children in order. Every
    // link is found in one index of the tree's names, made when the first skin asks.
    std::optional<Zoz5NodeIndex> index;
    ZozArray<ZozNode*> pending;
    ZozArray<ZozNode*> children;
    pending.Add(&node);
    while (pending.GetCount() > 0) {
        ZozNode* visit = pending.RemoveLast();
        ZozGeometry* geometry = visit->GetGeometry();
        if (geometry && geometry->GetDeformerCount(ZozDeformer::eSkin) > 0) {
            if (auto* skin = static_cast<ZozSkin*>(geometry->GetDeformer(0, ZozDeformer::eSkin))) {
                if (!index)
                    index.emplace(root);
                for (int c = 0; c < skin->GetClusterCount(); ++c) {
                    ZozCluster* cluster = skin->GetCluster(c);
                    if (!cluster)
                        continue;
                    // Link and associate model are set just when the name is found. An unknown
                    // name leaves the cluster as it was, unlike in ResolveTargets, which sets
                    // null.
                    if (ZozNode* link = index->Find(cluster->GetLinkName()))
                        cluster->SetLink(link);
                    const char* associate = cluster->GetAssociateModelName();
                    if (associate && associate[0])
                        if (ZozNode* model = index->Find(associate))
                            cluster->SetAssociateModel(model);
                }
            }
        }
        children.Clear();
        ZozAppendChildNodes(*visit, children);
        for (int c = children.GetCount() - 1; c >= 0; --c)
            pending.Add(children[c]);
    }
    return true;
}

// A name that no node has sets the target to null and does not keep an old one. The list is
// checked before the index is built, so a file without targets does not pay for a walk over the
// whole tree.
bool ZozReaderZoz5::ResolveTargets(ZozNode& root)
{
    if (mTargetList.GetCount() == 0)
        return true;
    const Zoz5NodeIndex index(root);
    for (int i = 0; i < mTargetList.GetCount(); ++i) {
        const auto& entry = mTargetList.At(i);
        entry.mValue->SetTarget(index.Find(entry.mName));
    }
    return true;
}

// Works as ResolveTargets does, for the up vector list. The index is built anew because the one
// made there ends with that call.
bool ZozReaderZoz5::ResolveUpNodes(ZozNode& root)
{
    if (mUpVectorList.GetCount() == 0)
        return true;
    const Zoz5NodeIndex index(root);
    for (int i = 0; i < mUpVectorList.GetCount(); ++i) {
        const auto& entry = mUpVectorList.At(i);
        entry.mValue->SetTargetUp(index.Find(entry.mName));
    }
    return true;
}

// Joins objects found in mObjectMap, so the objects must have been read before. "OO" connects
// object to object, "PO" a property of the source to the destination object, and "OP" the source
// object to a property of the destination. An unknown kind, or a name that is not in the map,
// connects nothing and the loop goes on with the next record.
bool ZozReaderZoz5::ReadConnectionSection()
{
    if (!mIO->FieldReadBegin("Connections"))
        return true;
    auto lookUp = [this](const char* name) -> ZozObject* { return mObjectMap.Find(name ? name : ""); };
    if (mIO->FieldReadBlockBegin()) {
        for (int i = 0, count = mIO->FieldGetInstanceCount("Connect"); i < count; ++i) {
            if (!mIO->FieldReadBegin("Connect"))
                break;
            const ZozString kind = mIO->FieldReadS();
            ZozObject* source = nullptr;
            ZozObject* destination = nullptr;
            ZozProperty property;
            // Stays true for "OO", which has no property. The other kinds turn it false when the
            // property is not found, so one test below covers all three.
            bool named = true;
            if (kind == "OO") {
                source = lookUp(mIO->FieldReadS());
                destination = lookUp(mIO->FieldReadS());
            } else if (kind == "PO") {
                // Values are read strictly in file order, and here the property name stands
                // between the two object names. With an unknown source it is not looked up as a
                // property and the next read takes it for the destination; the null source already
                // rules the connection out.
                source = lookUp(mIO->FieldReadS());
                if (source) {
                    property = ZozProperty(source->mRootProperty.GetPropertyHandle().Find(mIO->FieldReadS(), true));
                    named = property.IsValid();
                }
                destination = lookUp(mIO->FieldReadS());
            } else if (kind == "OP") {
                source = lookUp(mIO->FieldReadS());
                destination = lookUp(mIO->FieldReadS());
                if (destination) {
                    property =
                        ZozProperty(destination->mRootProperty.GetPropertyHandle().Find(mIO->FieldReadS(), true));
                    named = property.IsValid();
                }
            }
            if (source && destination && named) {
                // Each branch first asks whether the connection is there, so a repeated record
                // does not add a second one.
                if (kind == "OO") {
                    if (!destination->mRootProperty.IsConnectedSrcObject(source))
                        destination->mRootProperty.ConnectSrcObject(source);
                } else if (kind == "PO") {
                    if (!destination->mRootProperty.IsConnectedSrcProperty(property))
                        destination->mRootProperty.ConnectSrcProperty(property);
                } else if (!property.IsConnectedSrcObject(source)) {
                    property.ConnectSrcObject(source);
                }
            }
            mIO->FieldReadEnd();
        }
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

} // namespace zudavi
