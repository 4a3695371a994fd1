#include "tests/scenegraph/scene_fixture.h"

#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozcollectionexclusive.h"
#include "zudavi/scenegraph/zozdisplaylayer.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

class CollectionTest : public zudavi_test::SceneTest
{
};

} // namespace

TEST_F(CollectionTest, MembersAreConnectionsThatSurviveRemoval)
{
    ZozCollection* set = ZozCollection::Create(mManager, "set");
    ZozNode* a = ZozNode::Create(mManager, "a");
    ZozObject* b = ZozObject::Create(mManager, "b");
    EXPECT_TRUE(set->AddMember(a));
    EXPECT_TRUE(set->AddMember(b));
    EXPECT_FALSE(set->AddMember(nullptr));
    EXPECT_TRUE(set->IsMember(a));
    EXPECT_EQ(set->GetMemberCount(), 2);
    EXPECT_EQ(set->GetMemberCount<ZozNode>(), 1);
    EXPECT_EQ(set->GetMember<ZozNode>(0), a);
    EXPECT_EQ(set->GetMember<ZozNode>(1), nullptr);
    EXPECT_EQ(set->GetMember(1), b);

    set->SetSelectedAll(true);
    EXPECT_TRUE(a->GetSelected());
    EXPECT_TRUE(b->GetSelected());

    EXPECT_TRUE(set->RemoveMember(a));
    EXPECT_FALSE(set->IsMember(a));
    set->Clear();
    EXPECT_EQ(set->GetMemberCount(), 0);
    // Neither removal nor Clear destroys: both objects are still registered and usable.
    EXPECT_STREQ(a->GetName(), "a");
    EXPECT_STREQ(b->GetName(), "b");
    EXPECT_TRUE(set->AddMember(a));
}

TEST_F(CollectionTest, ExclusiveCollectionRefusesObjectsHeldByItsClass)
{
    ZozCollectionExclusive* first = ZozCollectionExclusive::Create(mManager, "first");
    ZozCollectionExclusive* second = ZozCollectionExclusive::Create(mManager, "second");
    ZozDisplayLayer* layer = ZozDisplayLayer::Create(mManager, "layer");
    ZozCollection* plain = ZozCollection::Create(mManager, "plain");
    ZozObject* held = ZozObject::Create(mManager, "held");
    ZozObject* inLayer = ZozObject::Create(mManager, "inLayer");

    EXPECT_TRUE(first->AddMember(held));
    // Another collection of the same class, and the same one again, are refused without any change.
    EXPECT_FALSE(second->AddMember(held));
    EXPECT_FALSE(first->AddMember(held));
    EXPECT_EQ(held->mRootProperty.GetDstObjectCount(), 1);
    // A plain collection is not bound by the rule.
    EXPECT_TRUE(plain->AddMember(held));

    // A derived class holding the object counts for the base class...
    EXPECT_TRUE(layer->AddMember(inLayer));
    EXPECT_FALSE(first->AddMember(inLayer));
    // ...but a base-class holder does not count for the derived class.
    EXPECT_TRUE(layer->AddMember(held));
    EXPECT_TRUE(layer->IsMember(held));
}

TEST_F(CollectionTest, DocumentRefusesASecondConnectOfAMember)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ZozObject* object = ZozObject::Create(mManager, "object");
    EXPECT_TRUE(document->AddMember(object));
    EXPECT_FALSE(document->AddMember(object));
    EXPECT_FALSE(document->mRootProperty.ConnectSrcObject(object));
    EXPECT_EQ(document->GetMemberCount(), 1);
    EXPECT_EQ(ZozObjectOf(object->GetDocument()), document);
    // Made inside the document and connected again by hand: still one membership.
    ZozObject* inside = ZozObject::Create(document, "inside");
    EXPECT_FALSE(document->AddMember(inside));
    EXPECT_EQ(document->GetMemberCount(), 2);
}
