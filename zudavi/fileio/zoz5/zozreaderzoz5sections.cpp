// The two layouts of the main section: the flat list of "Model" records and the tree built from the child names
// they record, or the "Definitions", "Objects" and "Connections" sections of 5.8.0 files.

#include <cstring>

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
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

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

bool Zoz5IsSelfOrAncestor(const ZozNode* candidate, ZozNode* node)
{
    for (ZozNode* walk = node; walk; walk = walk->GetParent())
        if (walk == candidate)
            return true;
    return false;
}

} // namespace

bool ZozReaderZoz5::ReadDefinitionSection(ZozScene& /*scene*/, ZozArray<Zoz5ObjectTypeInfo*>& types)
{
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
                const ZozString fullName = mIO->FieldReadS();
                const ZozString subtype = mIO->FieldReadS();
                const ZozString name = ZozObject::StripPrefix(fullName);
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
    for (const ObjectRow& row : kZoz5ObjectRows) {
        if (type != row.mType || (row.mSubtype && subtype != row.mSubtype))
            continue;
        (this->*row.mRead)(record);
        break;
    }
    if (mStatus.GetCode() == ZozStatus::eSuccess && before.Error())
        mStatus = before;
    return true;
}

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
    ReadSkin(*skin);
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

bool ZozReaderZoz5::ReadNode()
{
    for (int i = 0, count = mIO->FieldGetInstanceCount("Model"); i < count; ++i) {
        if (!mIO->FieldReadBegin("Model"))
            continue;
        const ZozString name = ZozObject::StripPrefix(mIO->FieldReadS());
        ZozNode* node = mScene ? ZozNode::Create(mScene, name.Buffer()) : ZozNode::Create(&mManager, name.Buffer());
        if (node) {
            mNodeList.Add(node->GetName(), node);
            if (mIO->FieldReadBlockBegin()) {
                ReadNode(*node);
                mIO->FieldReadBlockEnd();
                MapObject(name.Buffer(), node);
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

bool ZozReaderZoz5::ReadHierarchy(ZozNode& root)
{
    if (!mIO->IsBeforeVersion6())
        return true;
    if (!ResolveHierarchy(root))
        return false;
    if (GetImportBool(kZoz5Link, true))
        ResolveLinks(root, root);
    ResolveTargets(root);
    ResolveUpNodes(root);
    return true;
}

bool ZozReaderZoz5::ResolveHierarchy(ZozNode& root)
{
    mNodeList.Sort();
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

bool ZozReaderZoz5::ResolveLinks(ZozNode& root, ZozNode& node)
{
    // A deep chain would run the call stack out: the nodes wait on an explicit stack, children in order.
    ZozArray<ZozNode*> pending;
    pending.Add(&node);
    while (pending.GetCount() > 0) {
        ZozNode* visit = pending.RemoveLast();
        ZozGeometry* geometry = visit->GetGeometry();
        if (geometry && geometry->GetDeformerCount(ZozDeformer::eSkin) > 0) {
            if (auto* skin = static_cast<ZozSkin*>(geometry->GetDeformer(0, ZozDeformer::eSkin))) {
                for (int c = 0; c < skin->GetClusterCount(); ++c) {
                    ZozCluster* cluster = skin->GetCluster(c);
                    if (!cluster)
                        continue;
                    if (ZozNode* link = root.FindChild(cluster->GetLinkName(), true, false))
                        cluster->SetLink(link);
                    const char* associate = cluster->GetAssociateModelName();
                    if (associate && associate[0])
                        if (ZozNode* model = root.FindChild(associate, true, false))
                            cluster->SetAssociateModel(model);
                }
            }
        }
        for (int c = visit->GetChildCount() - 1; c >= 0; --c)
            pending.Add(visit->GetChild(c));
    }
    return true;
}

bool ZozReaderZoz5::ResolveTargets(ZozNode& root)
{
    for (int i = 0; i < mTargetList.GetCount(); ++i) {
        const auto& entry = mTargetList.At(i);
        entry.mValue->SetTarget(root.FindChild(entry.mName.Buffer(), true, false));
    }
    return true;
}

bool ZozReaderZoz5::ResolveUpNodes(ZozNode& root)
{
    for (int i = 0; i < mUpVectorList.GetCount(); ++i) {
        const auto& entry = mUpVectorList.At(i);
        entry.mValue->SetTargetUp(root.FindChild(entry.mName.Buffer(), true, false));
    }
    return true;
}

bool ZozReaderZoz5::ReadConnectionSection()
{
    if (!mIO->FieldReadBegin("Connections"))
        return true;
    auto lookUp = [this](const char* name) -> ZozObject* {
        auto it = mObjectMap.find(name ? name : "");
        return it == mObjectMap.end() ? nullptr : it->second;
    };
    if (mIO->FieldReadBlockBegin()) {
        for (int i = 0, count = mIO->FieldGetInstanceCount("Connect"); i < count; ++i) {
            if (!mIO->FieldReadBegin("Connect"))
                break;
            const ZozString kind = mIO->FieldReadS();
            ZozObject* source = nullptr;
            ZozObject* destination = nullptr;
            ZozProperty property;
            bool named = true;
            if (kind == "OO") {
                source = lookUp(mIO->FieldReadS());
                destination = lookUp(mIO->FieldReadS());
            } else if (kind == "PO") {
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
