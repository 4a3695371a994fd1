// A node's children and parents read off its connection lists give what GetChild and GetDstObject<ZozNode> give;
// an object's sources and destinations of a class give what the accessors filtered by that class give.

#include "zudavi/scenegraph/zoznodelinks.h"

#include <gtest/gtest.h>

#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

TEST(ZozNodeLinksTest, ChildrenAndParentsComeInTheOrderOfTheFilteredAccessors)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Links");
    ZozNode* parent = ZozNode::Create(scene, "Parent");
    ZozNode* other = ZozNode::Create(scene, "Other");
    scene->GetRootNode()->AddChild(parent);
    scene->GetRootNode()->AddChild(other);
    // The parent's sources mix children with an attribute, a plain object and a property; a child also
    // feeds a property of another node and is linked below a second node.
    ZozNode* first = ZozNode::Create(scene, "First");
    parent->AddChild(first);
    parent->SetNodeAttribute(ZozNull::Create(scene, "Attribute"));
    ZozNode* second = ZozNode::Create(scene, "Second");
    parent->AddChild(second);
    ZozProperty weight = ZozProperty::Create(other, ZozDoubleDT, "Weight");
    parent->mRootProperty.ConnectSrcProperty(weight);
    weight.ConnectSrcObject(second);
    ZozNode* third = ZozNode::Create(scene, "Third");
    parent->AddChild(third);
    other->mRootProperty.ConnectSrcObject(second);

    for (ZozNode* node : {scene->GetRootNode(), parent, other, first, second, third}) {
        ZozArray<ZozNode*> children;
        ZozAppendChildNodes(*node, children);
        ASSERT_EQ(children.GetCount(), node->GetChildCount()) << node->GetName();
        for (int i = 0; i < children.GetCount(); ++i)
            EXPECT_EQ(children[i], node->GetChild(i)) << node->GetName() << " child " << i;
        ZozArray<ZozNode*> parents;
        ZozAppendParentNodes(*node, parents);
        ASSERT_EQ(parents.GetCount(), node->mRootProperty.GetDstObjectCount<ZozNode>()) << node->GetName();
        for (int i = 0; i < parents.GetCount(); ++i)
            EXPECT_EQ(parents[i], node->mRootProperty.GetDstObject<ZozNode>(i)) << node->GetName() << " parent " << i;
    }
    ZozArray<ZozNode*> children;
    ZozAppendChildNodes(*parent, children);
    EXPECT_EQ(children.GetCount(), 3);
    manager->Destroy();
}

TEST(ZozNodeLinksTest, SourcesAndDestinationsOfAClassComeInTheOrderOfTheFilteredAccessors)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Links");
    ZozNode* node = ZozNode::Create(scene, "Node");
    ZozNull* attribute = ZozNull::Create(scene, "Attribute");
    node->SetNodeAttribute(attribute);
    ZozNode* second = ZozNode::Create(scene, "Second");
    // A property of a node among the scene's sources is no source object.
    ZozProperty weight = ZozProperty::Create(second, ZozDoubleDT, "Weight");
    scene->mRootProperty.ConnectSrcProperty(weight);
    ZozNull* other = ZozNull::Create(scene, "Other");
    scene->GetRootNode()->AddChild(node);

    const ZozClassId classes[] = {ZozObject::ClassId, ZozNode::ClassId,  ZozNodeAttribute::ClassId,
                                  ZozNull::ClassId,   ZozScene::ClassId, ZozDocument::ClassId,
                                  ZozClassId()};
    for (ZozObject* object : {static_cast<ZozObject*>(scene), static_cast<ZozObject*>(node),
                              static_cast<ZozObject*>(attribute), static_cast<ZozObject*>(other)}) {
        for (const ZozClassId& classId : classes) {
            const char* what = classId.IsValid() ? classId.GetName() : "(none)";
            ZozCriteria criteria = ZozCriteria::ObjectType(classId);
            ZozArray<ZozObject*> sources;
            ZozAppendSourceObjects(object->mRootProperty, classId, sources);
            ASSERT_EQ(sources.GetCount(), classId.IsValid() ? object->mRootProperty.GetSrcObjectCount(criteria) : 0)
                << object->GetName() << " " << what;
            for (int i = 0; i < sources.GetCount(); ++i)
                EXPECT_EQ(sources[i], object->mRootProperty.GetSrcObject(criteria, i))
                    << object->GetName() << " " << what;
            ZozArray<ZozObject*> destinations;
            ZozAppendDestinationObjects(object->mRootProperty, classId, destinations);
            ASSERT_EQ(destinations.GetCount(),
                      classId.IsValid() ? object->mRootProperty.GetDstObjectCount(criteria) : 0)
                << object->GetName() << " " << what;
            for (int i = 0; i < destinations.GetCount(); ++i)
                EXPECT_EQ(destinations[i], object->mRootProperty.GetDstObject(criteria, i))
                    << object->GetName() << " " << what;
        }
    }
    // All the classes in one pass give what a pass for each gives.
    ZozArray<ZozObject*> byClass[7];
    ZozAppendSourceObjects(scene->mRootProperty, classes, byClass, 7);
    for (int k = 0; k < 7; ++k) {
        ZozArray<ZozObject*> alone;
        ZozAppendSourceObjects(scene->mRootProperty, classes[k], alone);
        ASSERT_EQ(byClass[k].GetCount(), alone.GetCount()) << k;
        for (int i = 0; i < alone.GetCount(); ++i)
            EXPECT_EQ(byClass[k][i], alone[i]) << k << " " << i;
    }
    ZozArray<ZozNull*> nulls;
    ZozAppendSourceObjects(scene->mRootProperty, nulls);
    ASSERT_EQ(nulls.GetCount(), 2);
    EXPECT_EQ(nulls[0], attribute);
    EXPECT_EQ(nulls[1], other);
    manager->Destroy();
}

// Long member lists are read in runs: across run boundaries, with holes left by removals inside the list, with
// objects whose runtime class differs from their type, and with classes registered while the scene lives, the
// answers stay those of the filtered accessors.
TEST(ZozNodeLinksTest, LongListsOfMixedClassesGiveWhatTheFilteredAccessorsGive)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Long");
    const ZozClassId plugNull =
        manager->Internal_RegisterZozClass("ZozTestPlugNull", ZozNull::ClassId, ZozNull::Allocate);
    const ZozClassId plugNode =
        manager->Internal_RegisterZozClass("ZozTestPlugNode", ZozNode::ClassId, ZozNode::Allocate);
    ZozNode* parent = ZozNode::Create(scene, "Parent");
    scene->GetRootNode()->AddChild(parent);
    ZozArray<ZozObject*> made;
    ZozArray<ZozProperty> weights;
    for (int i = 0; i < 150; ++i) {
        ZozObject* object = nullptr;
        switch (i % 7) {
        case 0:
        case 1:
            object = ZozNode::Create(scene, "N");
            parent->AddChild(static_cast<ZozNode*>(object));
            break;
        case 2:
            object = manager->CreateNewObjectFromClassId(plugNull, "P", scene);
            break;
        case 3:
            object = manager->CreateNewObjectFromClassId(plugNode, "Q", scene);
            parent->AddChild(static_cast<ZozNode*>(object));
            break;
        case 4:
            object = ZozNull::Create(scene, "U");
            break;
        case 5: {
            // A property among the members stands for no object.
            ZozProperty weight = ZozProperty::Create(parent, ZozDoubleDT, "W");
            scene->mRootProperty.ConnectSrcProperty(weight);
            weights.Add(weight);
            break;
        }
        default:
            // A node taken for another class is neither a node child nor a node member.
            object = ZozNode::Create(scene, "R");
            parent->AddChild(static_cast<ZozNode*>(object));
            object->SetRuntimeClassId(i % 2 ? plugNull : ZozNull::ClassId);
            break;
        }
        if (object)
            made.Add(object);
    }
    // Removals from inside the lists leave holes in them.
    for (int i = 10; i < made.GetCount(); i += 9) {
        scene->mRootProperty.DisconnectSrcObject(made[i]);
        parent->mRootProperty.DisconnectSrcObject(made[i]);
    }
    // Registered after the members were made, and given to some of them.
    const ZozClassId later = manager->Internal_RegisterZozClass("ZozTestLater", ZozNode::ClassId, nullptr);
    for (int i = 5; i < made.GetCount(); i += 11)
        made[i]->SetRuntimeClassId(later);

    const ZozClassId kinds[] = {
        ZozObject::ClassId, ZozNode::ClassId, ZozNodeAttribute::ClassId, ZozNull::ClassId, plugNull, plugNode, later,
        ZozScene::ClassId,  ZozClassId()};
    constexpr int kKinds = int(sizeof(kinds) / sizeof(kinds[0]));
    // More classes than one pass keeps answers for, and fewer.
    ZozClassId many[40];
    for (int k = 0; k < 40; ++k)
        many[k] = kinds[k % kKinds];
    for (int count : {kKinds, 40}) {
        ZozArray<ZozObject*> byClass[40];
        ZozAppendSourceObjects(scene->mRootProperty, many, byClass, count);
        for (int k = 0; k < count; ++k) {
            const ZozClassId& classId = many[k];
            const char* what = classId.IsValid() ? classId.GetName() : "(none)";
            ZozCriteria criteria = ZozCriteria::ObjectType(classId);
            const int expected = classId.IsValid() ? scene->mRootProperty.GetSrcObjectCount(criteria) : 0;
            ASSERT_EQ(byClass[k].GetCount(), expected) << count << " " << what;
            for (int i = 0; i < expected; ++i)
                EXPECT_EQ(byClass[k][i], scene->mRootProperty.GetSrcObject(criteria, i)) << what << " " << i;
            EXPECT_EQ(ZozFirstSourceObject(scene->mRootProperty, classId),
                      expected > 0 ? scene->mRootProperty.GetSrcObject(criteria, 0) : nullptr)
                << what;
        }
        EXPECT_GT(byClass[4].GetCount(), 0);
        EXPECT_GT(byClass[6].GetCount(), 0);
    }
    ZozArray<ZozNode*> children;
    ZozAppendChildNodes(*parent, children);
    ASSERT_EQ(children.GetCount(), parent->GetChildCount());
    for (int i = 0; i < children.GetCount(); ++i)
        EXPECT_EQ(children[i], parent->GetChild(i)) << i;
    EXPECT_GT(children.GetCount(), 40);
    for (int m = 0; m < made.GetCount(); ++m) {
        ZozObject* object = made[m];
        // Objects of the node type, whatever their runtime class.
        if (!object->GetClassId().Is(ZozNode::ClassId))
            continue;
        ZozArray<ZozNode*> parents;
        ZozAppendParentNodes(*static_cast<ZozNode*>(object), parents);
        ASSERT_EQ(parents.GetCount(), object->mRootProperty.GetDstObjectCount<ZozNode>()) << object->GetName();
        for (int i = 0; i < parents.GetCount(); ++i)
            EXPECT_EQ(parents[i], object->mRootProperty.GetDstObject<ZozNode>(i));
    }
    manager->Destroy();
}

} // namespace
