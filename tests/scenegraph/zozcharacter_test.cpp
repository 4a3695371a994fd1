/*
 * Exercises a character whose 241 numbered slots each tie a node to the character in three places:
 * the slot's node pointer, a source connection on the slot's link property, and a back-reference
 * kept by the node. The slot tests change one place, through SetCharacterLink, a property
 * connection or the destruction of either object, and then check that the others followed. Further
 * tests cover the order of connection events, the character's input and control set, the
 * conversion of old roll values, and copying.
 */
#include "zudavi/scenegraph/zozcharacter.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcontrolset.h"

#include <vector>

using namespace zudavi;

namespace {

using Id = ZozCharacter::ENodeId;

class ZozCharacterTest : public zudavi_test::NodeTest
{
protected:
    ZozProperty LinkProperty(ZozCharacter* character, const char* name)
    {
        return ZozProperty(character->mRootProperty.GetPropertyHandle().Find(name, true));
    }
    // How many back-references the node holds for this character slot.
    int BackReferences(ZozNode* node, ZozCharacter* character, int id)
    {
        // A node also lists links made by a character's control set, so the raw link count is too
        // broad; an entry counts only when character, type 0, slot id and sub 0 agree.
        int count = 0;
        for (int i = 0; i < node->GetCharacterLinkCount(); ++i) {
            ZozCharacter* c = nullptr;
            int type = -1, nodeId = -1, sub = -1;
            node->GetCharacterLink(i, &c, &type, &nodeId, &sub);
            count += c == character && type == 0 && nodeId == id && sub == 0;
        }
        return count;
    }
    // Passing a null node means the slot must be empty: the property must still be valid but have
    // no source, and no back-reference is looked for. A failed ASSERT leaves only this helper, so
    // the calling test carries on.
    void ExpectSlotHolds(ZozCharacter* character, int id, ZozNode* node)
    {
        ZozCharacterLink* slot = character->GetCharacterLinkPtr(static_cast<Id>(id));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->mNode, node);
        ZozProperty property = slot->mLinkProperty;
        ASSERT_TRUE(property.IsValid());
        EXPECT_EQ(property.GetSrcObjectCount(), node ? 1 : 0);
        if (node) {
            EXPECT_EQ(property.GetSrcObject(0), node);
            EXPECT_EQ(BackReferences(node, character, id), 1);
        }
    }
};

// Records what reaches the character's ConnectNotify.
class ZozTracedCharacter : public ZozCharacter
{
    ZOZOBJECT_DECLARE(ZozTracedCharacter, ZozCharacter)

public:
    // The event type is stored before the base class acts, so the order is that of arrival, and
    // the base result is returned unchanged so that slots are still updated.
    bool ConnectNotify(const ZozConnectEvent& event) override
    {
        mEvents.push_back(event.GetType());
        return ZozCharacter::ConnectNotify(event);
    }
    std::vector<int> mEvents;

protected:
    ZozTracedCharacter(ZozManager& manager, const char* name) : ZozCharacter(manager, name) {}
    ~ZozTracedCharacter() override = default;
};

ZOZOBJECT_IMPLEMENT(ZozTracedCharacter)

} // namespace

TEST_F(ZozCharacterTest, ANewCharacter)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    EXPECT_EQ(character->GetConstraintType(), ZozConstraint::eCharacter);
    EXPECT_EQ(character->mVersion, 201650);
    EXPECT_FALSE(character->IsLegacy());
    EXPECT_EQ(character->GetInputType(), ZozCharacter::eInputNone);
    EXPECT_EQ(character->GetInputObject(), nullptr);
    ASSERT_NE(character->GetControlSet(), nullptr);
    EXPECT_EQ(character->GetControlSet()->GetCharacter(), character);
    ZozStringList flags = character->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "Character");
    // Ids run from 0 to 240, so 241 slots are visited. A slot counts as unset here although its
    // link property already exists.
    for (int id = 0; id <= 240; ++id) {
        EXPECT_FALSE(character->GetCharacterLink(static_cast<Id>(id), nullptr)) << id;
        const char* name = nullptr;
        ASSERT_TRUE(ZozCharacter::GetCharacterNodeNameFromNodeId(static_cast<Id>(id), name));
        ZozProperty property = character->GetCharacterLinkPtr(static_cast<Id>(id))->mLinkProperty;
        ASSERT_TRUE(property.IsValid()) << id;
        EXPECT_EQ(property.GetName(), ZozString(name) + "Link");
        // Tags are 1000 plus the id: id 67 gives 1067 for ReferenceLink and id 240 gives 1240.
        EXPECT_EQ(property.GetUserTag(), 1000 + id);
        EXPECT_EQ(property.GetPropertyDataType(), ZozReferenceObjectDT);
    }
    EXPECT_EQ(LinkProperty(character, "ReferenceLink").GetUserTag(), 1067);
    EXPECT_EQ(LinkProperty(character, "LeafRightForeArmRoll5Link").GetUserTag(), 1240);
    ZozCharacterLink* last = character->GetCharacterLinkPtr(ZozCharacter::eCharacterLastNodeId);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->mOffsetS[0], 1.0);
    EXPECT_EQ(last->mAxisLength, 1.0);
    EXPECT_FALSE(last->mRotationLimits.GetAnyMinMaxActive());
}

TEST_F(ZozCharacterTest, IdsAreCheckedAsUnsigned)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozCharacterLink link;
    // With a template name the link would be storable, so a refusal below can only come from the
    // id.
    link.mTemplateName = "t";
    // 241 is the first id after the last slot. Seen as unsigned, -1 turns into the largest value,
    // so a single upper bound rejects it too.
    for (int bad : {241, -1, 1 << 30}) {
        EXPECT_FALSE(character->SetCharacterLink(static_cast<Id>(bad), link, true)) << bad;
        EXPECT_FALSE(character->GetCharacterLink(static_cast<Id>(bad), &link)) << bad;
        EXPECT_EQ(character->GetCharacterLinkPtr(static_cast<Id>(bad)), nullptr) << bad;
    }
    // A template name alone makes a slot.
    EXPECT_TRUE(character->SetCharacterLink(static_cast<Id>(5), link, true));
    ZozCharacterLink out;
    ASSERT_TRUE(character->GetCharacterLink(static_cast<Id>(5), &out));
    EXPECT_STREQ(out.mTemplateName.Buffer(), "t");
    // The copy handed out has no link property; code that needs it goes through
    // GetCharacterLinkPtr.
    EXPECT_FALSE(out.mLinkProperty.IsValid());
}

// Takes one slot through its transitions in turn, so each step starts from what the previous one
// left: N, N again, M, M in a second slot as well, then null.
TEST_F(ZozCharacterTest, StoringAndMovingASlotKeepsOneConnectionAndOneBackReference)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozNode* n = NewNode("N");
    ZozNode* m = NewNode("M");
    ZozCharacterLink link;
    link.mNode = n;
    link.mOffsetT = ZozVector4(1.0, 2.0, 3.0, 1.0);
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ExpectSlotHolds(character, 0, n);
    EXPECT_EQ(character->GetCharacterLinkPtr(ZozCharacter::eCharacterHips)->mOffsetT[1], 2.0);
    // The same node again.
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ExpectSlotHolds(character, 0, n);
    // Another node takes both the connection and the back-reference.
    link.mNode = m;
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ExpectSlotHolds(character, 0, m);
    EXPECT_EQ(BackReferences(n, character, 0), 0);
    // N has no links left of any kind, so the move released the old node fully.
    EXPECT_EQ(n->GetCharacterLinkCount(), 0);
    // The same node in two slots.
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHead, link, true));
    ExpectSlotHolds(character, 20, m);
    ExpectSlotHolds(character, 0, m);
    EXPECT_EQ(m->GetCharacterLinkCount(), 2);
    // A null node empties the property.
    link.mNode = nullptr;
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ExpectSlotHolds(character, 0, nullptr);
    EXPECT_EQ(m->GetCharacterLinkCount(), 1);
}

// The reverse direction of a store: here the property is connected first and the slot has to
// follow.
TEST_F(ZozCharacterTest, OutsideConnectionsUpdateTheSlot)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozNode* n = NewNode("N");
    ZozCharacterLink* slot = character->GetCharacterLinkPtr(ZozCharacter::eCharacterLeftHand);
    // Set beforehand to show that connecting and disconnecting change the node and keep the
    // template name.
    slot->mTemplateName = "hand";
    ZozProperty property = LinkProperty(character, "LeftHandLink");
    ASSERT_TRUE(property.ConnectSrcObject(n));
    ExpectSlotHolds(character, 14, n);
    EXPECT_STREQ(slot->mTemplateName.Buffer(), "hand");
    ASSERT_TRUE(property.DisconnectSrcObject(n));
    EXPECT_EQ(slot->mNode, nullptr);
    EXPECT_STREQ(slot->mTemplateName.Buffer(), "hand");
    EXPECT_EQ(n->GetCharacterLinkCount(), 0);
}

TEST_F(ZozCharacterTest, DestroyingTheSlotNodeClearsTheSlot)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozNode* n = NewNode("N");
    ZozCharacterLink link;
    link.mNode = n;
    link.mOffsetR = ZozVector4(0.0, 90.0, 0.0, 1.0);
    character->SetCharacterLink(ZozCharacter::eCharacterLeftFoot, link, true);
    n->Destroy();
    ZozCharacterLink* slot = character->GetCharacterLinkPtr(ZozCharacter::eCharacterLeftFoot);
    EXPECT_EQ(slot->mNode, nullptr);
    EXPECT_EQ(slot->mOffsetR[1], 90.0);
    EXPECT_EQ(slot->mLinkProperty.GetSrcObjectCount(), 0);
    // An offset alone does not make a slot count as set. It takes a node or, as shown below, a
    // template name.
    EXPECT_FALSE(character->GetCharacterLink(ZozCharacter::eCharacterLeftFoot, nullptr));
    slot->mTemplateName = "foot";
    EXPECT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterLeftFoot, nullptr));
}

TEST_F(ZozCharacterTest, DestroyingTheCharacterDropsTheBackReferences)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozNode* n = NewNode("N");
    ZozCharacterLink link;
    link.mNode = n;
    character->SetCharacterLink(ZozCharacter::eCharacterSpine, link, true);
    // The control set registers its own link on the same node, so N holds two entries, and
    // destroying the character has to remove both.
    ZozControlSetLink controlLink;
    controlLink.mNode = n;
    character->GetControlSet()->SetControlSetLink(9, controlLink);
    EXPECT_EQ(n->GetCharacterLinkCount(), 2);
    character->Destroy();
    EXPECT_EQ(n->GetCharacterLinkCount(), 0);
}

TEST_F(ZozCharacterTest, WipeModeReachesNothingAcrossTheSet)
{
    // As a one-pass destruction does: connections wiped, then the character before its nodes.
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozNode* n = NewNode("N");
    ZozCharacterLink link;
    link.mNode = n;
    character->SetCharacterLink(ZozCharacter::eCharacterSpine, link, true);
    ZozEffector effector;
    effector.mNode = n;
    character->GetControlSet()->SetEffector(ZozEffector::eHead, effector);
    character->WipeAllConnections();
    n->WipeAllConnections();
    // Wipe mode is a static switch shared between objects, so it must be turned off again before
    // the next test runs.
    ZozObject::SetWipeMode(true);
    character->Destroy();
    n->Destroy();
    ZozObject::SetWipeMode(false);
}

TEST_F(ZozCharacterTest, ConnectNotifyEventsOfOneSlotStore)
{
    // The class is registered only if this manager does not know it yet. This also sets the static
    // ClassId, and it has to happen before New.
    if (!mManager->FindClass("ZozTracedCharacter").IsValid())
        ZozTracedCharacter::ClassId = mManager->Internal_RegisterZozClass("ZozTracedCharacter", ZozCharacter::ClassId,
                                                                          ZozTracedCharacter::Allocate);
    ZozTracedCharacter* character = New<ZozTracedCharacter>("traced");
    ASSERT_NE(character, nullptr);
    ZozNode* n = NewNode("N");
    ZozCharacterLink link;
    link.mNode = n;
    character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
    // One store yields one connect sequence; a second notification for the same store would make
    // the vectors differ.
    const std::vector<int> connect = {ZozConnectEvent::eConnectRequest, ZozConnectEvent::eConnecting,
                                      ZozConnectEvent::eConnected};
    EXPECT_EQ(character->mEvents, connect);
    ExpectSlotHolds(character, 0, n);
    character->mEvents.clear();
    link.mNode = NewNode("M");
    character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
    // The old node is fully disconnected before the new one is requested: six events, with no
    // mixing of the two sequences.
    const std::vector<int> move = {ZozConnectEvent::eDisconnectRequest, ZozConnectEvent::eDisconnecting,
                                   ZozConnectEvent::eDisconnected,      ZozConnectEvent::eConnectRequest,
                                   ZozConnectEvent::eConnecting,        ZozConnectEvent::eConnected};
    EXPECT_EQ(character->mEvents, move);
    ExpectSlotHolds(character, 0, link.mNode);
    EXPECT_EQ(n->GetCharacterLinkCount(), 0);
}

TEST_F(ZozCharacterTest, InputsAndDuplicateConnections)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozCharacter* other = New<ZozCharacter>("other");
    ZozControlSetPlug* plug = New<ZozControlSetPlug>("plug");
    // These four calls must all be refused: the object does not fit the type, the type is 3, or
    // the object is null. None may leave a connection behind.
    character->SetInput(ZozCharacter::eInputCharacter, plug);
    character->SetInput(ZozCharacter::eInputControlSetPlug, other);
    character->SetInput(static_cast<ZozCharacter::EInputType>(3), other);
    character->SetInput(ZozCharacter::eInputCharacter, nullptr);
    EXPECT_EQ(character->GetInputType(), ZozCharacter::eInputNone);
    EXPECT_EQ(character->SourceObject.GetSrcObjectCount(), 0);

    character->SetInput(ZozCharacter::eInputCharacter, other);
    EXPECT_EQ(character->GetInputType(), ZozCharacter::eInputCharacter);
    // Switching the input replaces the single source of SourceObject, while the Character property
    // still keeps the earlier character.
    character->SetInput(ZozCharacter::eInputControlSetPlug, plug);
    EXPECT_EQ(character->GetInputType(), ZozCharacter::eInputControlSetPlug);
    EXPECT_EQ(character->GetInputObject(), plug);
    EXPECT_EQ(character->SourceObject.GetSrcObjectCount(), 1);
    EXPECT_EQ(character->ControlSet.GetSrcObject(0), plug);
    EXPECT_EQ(character->Character.GetSrcObject(0), other);

    // An object connected to the character itself becomes its input, once.
    ZozCharacter* third = New<ZozCharacter>("third");
    ASSERT_TRUE(character->mRootProperty.ConnectSrcObject(third));
    EXPECT_EQ(character->GetInputObject(), third);
    EXPECT_FALSE(character->mRootProperty.ConnectSrcObject(third));
}

TEST_F(ZozCharacterTest, ConnectingAPlugFillsTheControlSet)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozControlSetPlug* plug = New<ZozControlSetPlug>("plug");
    ZozNode* hips = NewNode("hips");
    // The plug is filled before it is connected, so the type and effector found in the control set
    // afterwards came over with the connection.
    plug->ControlSetType.Set(ZozControlSet::eFkIk);
    ASSERT_TRUE(plug->mEffectorProperties[ZozEffector::eHips].ConnectSrcObject(hips));
    ASSERT_TRUE(character->mRootProperty.ConnectSrcObject(plug));
    EXPECT_EQ(character->GetInputType(), ZozCharacter::eInputControlSetPlug);
    EXPECT_EQ(character->GetControlSet()->GetType(), ZozControlSet::eFkIk);
    ZozEffector effector;
    ASSERT_TRUE(character->GetControlSet()->GetEffector(ZozEffector::eHips, &effector));
    EXPECT_EQ(effector.mNode, hips);
    EXPECT_FALSE(effector.mTActive);
}

TEST_F(ZozCharacterTest, LegacyRollsOnValues)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    // Conversion replaces a roll value v by 100 - v: 60 becomes 40. RightLegRoll and
    // LeftForeArmRoll are not set here; their results, 40 and 100, follow from starting values of
    // 60 and 0.
    character->LeftLegRoll.Set(60.0);
    // 459 is converted, while 460 further down only has its version raised.
    character->mVersion = 459;
    EXPECT_TRUE(character->IsLegacy());
    character->SetValuesFromLegacyLoad();
    EXPECT_EQ(character->LeftLegRoll.Get(), 40.0);
    EXPECT_EQ(character->RightLegRoll.Get(), 40.0);
    EXPECT_EQ(character->LeftForeArmRoll.Get(), 100.0);
    EXPECT_EQ(character->mVersion, 201650);
    // Once only.
    character->SetValuesFromLegacyLoad();
    // The first call raised the version to 201650, so a second one finds nothing to convert and 40
    // does not flip back to 60.
    EXPECT_EQ(character->LeftLegRoll.Get(), 40.0);

    character->mVersion = 460;
    character->SetValuesFromLegacyLoad();
    EXPECT_EQ(character->LeftLegRoll.Get(), 40.0);
    EXPECT_EQ(character->mVersion, 201650);

    // Saving turns 40 back into 100 - 40 = 60 and takes on the given version; restoring undoes
    // both.
    character->SetValuesForLegacySave(0);
    EXPECT_EQ(character->mVersion, 0);
    EXPECT_EQ(character->LeftLegRoll.Get(), 60.0);
    character->RestoreValuesFromLegacySave();
    EXPECT_EQ(character->LeftLegRoll.Get(), 40.0);
    EXPECT_EQ(character->mVersion, 201650);

    ZozProperty invalid;
    EXPECT_FALSE(character->InverseProperty(invalid));
    EXPECT_TRUE(character->InverseProperty(character->PullIterationCount));
    EXPECT_EQ(character->PullIterationCount.Get(), 10);
    EXPECT_TRUE(character->InverseProperty(character->FingerSolving));
    EXPECT_FALSE(character->FingerSolving.Get());
}

TEST_F(ZozCharacterTest, CopyKeepsUnsetSlotsAndDropsNodes)
{
    ZozCharacter* source = New<ZozCharacter>("source");
    ZozCharacter* target = New<ZozCharacter>("target");
    ZozNode* n = NewNode("N");
    ZozNode* m = NewNode("M");
    ZozCharacterLink link;
    link.mNode = m;
    // The source never fills slot 5, so this entry must outlast the copy.
    target->SetCharacterLink(static_cast<Id>(5), link, true);
    link.mNode = n;
    link.mTemplateName = "t";
    // Slot 3 gets both a node and a template name, to show that the name crosses over and the node
    // does not.
    source->SetCharacterLink(static_cast<Id>(3), link, true);
    source->HvnVersion.Set(3.0);
    // The target keeps its own version: 7 is not copied, unlike the HvnVersion property.
    source->mVersion = 7;
    source->GetControlSet()->SetType(ZozControlSet::eIkOnly);
    source->GetControlSet()->SetLockTransform(true);
    target->Copy(*source);
    EXPECT_EQ(target->HvnVersion.Get(), 3.0);
    EXPECT_EQ(target->mVersion, 201650);
    ExpectSlotHolds(target, 5, m);
    ZozCharacterLink copied;
    ASSERT_TRUE(target->GetCharacterLink(static_cast<Id>(3), &copied));
    EXPECT_EQ(copied.mNode, nullptr);
    EXPECT_STREQ(copied.mTemplateName.Buffer(), "t");
    EXPECT_EQ(target->GetControlSet()->GetType(), ZozControlSet::eIkOnly);
    EXPECT_TRUE(target->GetControlSet()->GetLockTransform());
    // One link, the source's own: copying adds no back-reference to N.
    EXPECT_EQ(n->GetCharacterLinkCount(), 1);
}
