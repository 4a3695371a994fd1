/*
 * Tests a character's control set: its slots for links, effectors and auxiliary effectors, the
 * records these leave on the nodes, and the copy to and from a plug object. A filled slot and its
 * node refer to each other, so storing, replacing, resetting and destroying have to update both
 * sides, and the tests look from either end. ToPlug turns the state into property values and
 * connections, and FromPlug rebuilds it for another character, with losses that the last test pins
 * down.
 */
#include "zudavi/scenegraph/zozcontrolset.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcharacter.h"

using namespace zudavi;

namespace {

class ZozControlSetTest : public zudavi_test::NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        mCharacter = New<ZozCharacter>("c");
        mSet = mCharacter->GetControlSet();
    }
    // The search returns an index, so 0 is a hit and only a negative value means absent. Kind 1 is
    // a link slot, 2 an effector and 3 an auxiliary effector.
    bool HasLink(ZozNode* node, int kind, int id, int sub)
    {
        return node->FindCharacterLink(mCharacter, kind, id, sub) >= 0;
    }
    ZozCharacter* mCharacter = nullptr;
    ZozControlSet* mSet = nullptr;
};

} // namespace

TEST_F(ZozControlSetTest, NewControlSetAndDefaultFlags)
{
    EXPECT_TRUE(mSet->GetUseAxis());
    EXPECT_EQ(mSet->GetType(), ZozControlSet::eNone);
    EXPECT_FALSE(mSet->GetLockTransform());
    ZozEffector e;
    EXPECT_FALSE(mSet->GetEffector(0, &e));
    // The output pointer may be null; the call then only tells whether the slot is filled.
    EXPECT_FALSE(mSet->GetControlSetLink(67, nullptr));

    // Storing a node keeps the flags given with it.
    ZozNode* node = NewNode("n");
    e = ZozEffector();
    e.mNode = node;
    e.mCandidateRActive = true;
    ASSERT_TRUE(mSet->SetEffector(ZozEffector::eLeftWrist, e));
    ZozEffector out;
    ASSERT_TRUE(mSet->GetEffector(ZozEffector::eLeftWrist, &out));
    EXPECT_EQ(out.mNode, node);
    // Not set by this test: the value comes from the default constructor, as does the false
    // mTActive below.
    EXPECT_TRUE(out.mShow);
    EXPECT_TRUE(out.mCandidateRActive);
    EXPECT_FALSE(out.mTActive);
    mSet->Reset();
    // Reset also removes the record on the node, not just the slot's pointer to it.
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    EXPECT_FALSE(mSet->GetEffector(ZozEffector::eLeftWrist, nullptr));
}

TEST_F(ZozControlSetTest, BoundsAndNames)
{
    ZozControlSetLink link;
    link.mName = "x";
    ZozEffector e;
    ZozNode* node = NewNode("n");
    // Link slots end at 240 and effectors at 43. Auxiliary sets count from 1, so 0 is refused, as
    // is 15.
    EXPECT_FALSE(mSet->SetControlSetLink(241, link));
    EXPECT_FALSE(mSet->SetControlSetLink(-1, link));
    EXPECT_FALSE(mSet->SetEffector(44, e));
    EXPECT_FALSE(mSet->SetEffector(-1, e));
    EXPECT_FALSE(mSet->SetEffectorAux(0, node, 0));
    EXPECT_FALSE(mSet->SetEffectorAux(0, node, 15));
    EXPECT_FALSE(mSet->SetEffectorAux(44, node, 1));
    EXPECT_FALSE(mSet->GetEffectorAux(0, nullptr, 0));
    // A refused call must leave no record on the node.
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    EXPECT_EQ(ZozControlSet::GetEffectorNodeId("HeadEffector"), 15);
    EXPECT_EQ(ZozControlSet::GetEffectorNodeId("headeffector"), -1);
    EXPECT_EQ(ZozControlSet::GetEffectorNodeId(nullptr), -1);
    EXPECT_STREQ(ZozControlSet::GetEffectorNodeName(0), "HipsEffector");
    EXPECT_STREQ(ZozControlSet::GetEffectorNodeName(43), "RightFootExtraFingerEffector");
    EXPECT_EQ(ZozControlSet::GetEffectorNodeName(44), nullptr);
    EXPECT_EQ(ZozControlSet::GetEffectorNodeName(-1), nullptr);
    // Going from id to name and back also shows that the names are unique: a duplicate would
    // return the wrong id for one of its owners.
    for (int id = 0; id < 44; ++id)
        EXPECT_EQ(ZozControlSet::GetEffectorNodeId(ZozControlSet::GetEffectorNodeName(id)), id);
}

TEST_F(ZozControlSetTest, SlotsRecordTheirKindsOnNodes)
{
    ZozNode* a = NewNode("a");
    ZozNode* b = NewNode("b");
    ZozControlSetLink link;
    link.mNode = a;
    link.mName = "name";
    ASSERT_TRUE(mSet->SetControlSetLink(9, link));
    EXPECT_TRUE(HasLink(a, 1, 9, 0));
    link.mNode = b;
    ASSERT_TRUE(mSet->SetControlSetLink(9, link));
    // Refilling an occupied slot has to remove the old node's record, or that node would still
    // claim slot 9.
    EXPECT_FALSE(HasLink(a, 1, 9, 0));
    EXPECT_TRUE(HasLink(b, 1, 9, 0));

    ZozEffector e;
    e.mNode = a;
    e.mRActive = true;
    ASSERT_TRUE(mSet->SetEffector(7, e));
    EXPECT_TRUE(HasLink(a, 2, 7, 0));
    ASSERT_TRUE(mSet->SetEffectorAux(7, b, 3));
    // The set number counts from 1 but is recorded from 0, so set 3 appears as 2.
    EXPECT_TRUE(HasLink(b, 3, 7, 2));
    ZozNode* aux = nullptr;
    ASSERT_TRUE(mSet->GetEffectorAux(7, &aux, 3));
    EXPECT_EQ(aux, b);
    // An effector stored without a node drops its flags.
    e.mNode = nullptr;
    ASSERT_TRUE(mSet->SetEffector(7, e));
    EXPECT_FALSE(HasLink(a, 2, 7, 0));
    EXPECT_FALSE(mSet->GetEffector(7, nullptr));

    // Destroying a node clears what refers to it and keeps the rest.
    b->Destroy();
    ZozControlSetLink out;
    // Slot 9 still counts as filled because its name outlives the node. The auxiliary slot holds
    // nothing but a node, so it reads as empty.
    ASSERT_TRUE(mSet->GetControlSetLink(9, &out));
    EXPECT_EQ(out.mNode, nullptr);
    EXPECT_STREQ(out.mName.Buffer(), "name");
    EXPECT_FALSE(mSet->GetEffectorAux(7, nullptr, 3));
}

TEST_F(ZozControlSetTest, PlugProperties)
{
    ZozControlSetPlug* plug = New<ZozControlSetPlug>("plug");
    EXPECT_STREQ(plug->GetTypeName(), "ControlSetPlug");
    EXPECT_TRUE(plug->UseAxis.Get());
    EXPECT_EQ(plug->ControlSetType.GetEnumCount(), 3);
    EXPECT_STREQ(plug->ControlSetType.GetEnumValue(2), "IK Only");
    int previous = -1;
    for (const ZozProperty& property : plug->mControlSetLinkProperties) {
        ASSERT_TRUE(property.IsValid());
        const int id = property.GetUserTag() - 1000;
        // Strictly rising ids rule out duplicates. With 0 to 240 as the range and 70 to 87, 96 and
        // 97 left out, at most 221 link properties can exist.
        EXPECT_GT(id, previous);
        EXPECT_FALSE((id >= 70 && id <= 87) || id == 96 || id == 97) << id;
        const char* name = nullptr;
        ASSERT_TRUE(ZozCharacter::GetCharacterNodeNameFromNodeId(static_cast<ZozCharacter::ENodeId>(id), name));
        EXPECT_STREQ(property.GetNameAsCStr(), name);
        previous = id;
    }
    EXPECT_EQ(previous, 240);
    for (int id = 0; id < 44; ++id) {
        // Effector tags start at 1000 just like link tags, so a tag alone does not tell which of
        // the two a property belongs to.
        EXPECT_EQ(plug->mEffectorProperties[id].GetUserTag(), 1000 + id);
        EXPECT_STREQ(plug->mEffectorProperties[id].GetNameAsCStr(), ZozControlSet::GetEffectorNodeName(id));
    }
}

TEST_F(ZozControlSetTest, PlugRoundTrip)
{
    ZozNode* hips = NewNode("hips");
    ZozNode* spine = NewNode("spine");
    ZozNode* aux3 = NewNode("aux3");
    ZozNode* aux9 = NewNode("aux9");
    mSet->SetType(ZozControlSet::eFkIk);
    mSet->SetUseAxis(false);
    mSet->SetLockTransform(true);
    ZozControlSetLink link;
    link.mNode = spine;
    link.mName = "dropped";
    mSet->SetControlSetLink(9, link);
    link.mNode = hips;
    mSet->SetControlSetLink(70, link); // the plug carries no hips translation
    ZozEffector e;
    e.mNode = hips;
    e.mTActive = e.mRActive = true;
    mSet->SetEffector(ZozEffector::eHips, e);
    mSet->SetEffectorAux(ZozEffector::eHips, aux3, 3);
    mSet->SetEffectorAux(ZozEffector::eHips, aux9, 9);

    ZozControlSetPlug* plug = New<ZozControlSetPlug>("plug");
    mSet->ToPlug(plug);
    EXPECT_EQ(plug->ControlSetType.Get(), ZozControlSet::eFkIk);
    // The effector node and both auxiliary nodes connect to the same property, 1 + 2 = 3. The
    // connections do not preserve the set numbers, so sets 3 and 9 come back as 1 and 2.
    EXPECT_EQ(plug->mEffectorProperties[0].GetSrcObjectCount(), 3);

    // A second character starts with an empty control set, so what is read back below can only
    // come from the plug.
    ZozCharacter* other = New<ZozCharacter>("other");
    ZozControlSet* back = other->GetControlSet();
    back->FromPlug(plug);
    EXPECT_EQ(back->GetType(), ZozControlSet::eFkIk);
    EXPECT_FALSE(back->GetUseAxis());
    // The lock was set to true above but does not travel through the plug; neither do link names
    // or the effector's active flags.
    EXPECT_FALSE(back->GetLockTransform());
    ZozControlSetLink out;
    ASSERT_TRUE(back->GetControlSetLink(9, &out));
    EXPECT_EQ(out.mNode, spine);
    EXPECT_TRUE(out.mName.IsEmpty());
    EXPECT_FALSE(back->GetControlSetLink(70, nullptr));
    ZozEffector eOut;
    ASSERT_TRUE(back->GetEffector(ZozEffector::eHips, &eOut));
    EXPECT_EQ(eOut.mNode, hips);
    EXPECT_FALSE(eOut.mTActive);
    EXPECT_FALSE(eOut.mRActive);
    // Auxiliary nodes move down to the lowest sets.
    ZozNode* aux = nullptr;
    ASSERT_TRUE(back->GetEffectorAux(ZozEffector::eHips, &aux, 1));
    EXPECT_EQ(aux, aux3);
    ASSERT_TRUE(back->GetEffectorAux(ZozEffector::eHips, &aux, 2));
    EXPECT_EQ(aux, aux9);
    EXPECT_FALSE(back->GetEffectorAux(ZozEffector::eHips, &aux, 3));
    // Set 2 is recorded as 1, under the new character. HasLink would not do here, as it searches
    // for mCharacter.
    EXPECT_TRUE(aux9->FindCharacterLink(other, 3, 0, 1) >= 0);
}
