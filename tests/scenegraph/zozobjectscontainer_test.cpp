/*
 * Exercises the walk that fills a ZozObjectsContainer with nodes and with the curve nodes of their
 * transform properties. The fixture replaces part of the property services by callbacks that read
 * gContainerCurveNodes, so a test enters curve nodes through Animate and the walk finds them by
 * node, property name and stack. Each test builds a small tree, runs ExtractSceneObjects with a
 * depth and a list of excluded attribute types, and compares what was collected. The table is
 * global, so TearDown has to empty it between tests.
 */
#include "zudavi/scenegraph/zozobjectscontainer.h"

#include "scene_fixture.h"
#include "tests/support/scoped_services.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zoznode.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace zudavi;

namespace {

// Curve nodes of a property in a stack, standing in for the animation layer: the stack serves as its own base
// layer and the table answers the property's curve node in it.
std::map<std::tuple<ZozObject*, std::string, ZozObject*>, ZozAnimCurveNode*> gContainerCurveNodes;
// Only the address is used, as a non-null evaluator; the curve node callback ignores the evaluator
// it is given.
int gContainerEvaluator;

// Works on its own copy of the table and assigns five callbacks; the entries not assigned here
// pass through unchanged.
ZozPropertyServices ContainerPropertyServices(ZozPropertyServices services)
{
    services.mIsInScene = [](const ZozObject& owner) { return owner.GetScene() != nullptr; };
    services.mAsAnimLayer = [](ZozObject&) -> ZozAnimLayer* { return nullptr; };
    // The stack's address travels as a layer pointer and is cast back for the lookup below. It
    // must not be used as a real layer on the way.
    services.mGetBaseLayer = [](ZozAnimStack& stack) { return reinterpret_cast<ZozAnimLayer*>(&stack); };
    services.mGetAnimationEvaluator = [](const ZozObject&) {
        return reinterpret_cast<ZozAnimEvaluator*>(&gContainerEvaluator);
    };
    services.mGetPropertyCurveNode = [](ZozAnimEvaluator&, ZozProperty& property,
                                        ZozAnimLayer& layer) -> ZozAnimCurveNode* {
        // The key built here has to equal the one Animate stored, so the cast back from the layer
        // must give the address of the stack's ZozObject part, and the property name must match
        // letter for letter.
        auto it = gContainerCurveNodes.find(
            {property.GetZozObject(), property.GetName().Buffer(), reinterpret_cast<ZozObject*>(&layer)});
        return it == gContainerCurveNodes.end() ? nullptr : it->second;
    };
    return services;
}

class ZozObjectsContainerTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // After the first manager installed the built-in tables, which the stand-in starts from.
        mServices.emplace(ContainerPropertyServices(ZozServices<ZozPropertyServices>::Get()));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the replaced services go while the manager they were installed
        // for is still there. The table is emptied because its keys are addresses of this test's
        // objects, which later objects could reuse.
        mServices.reset();
        gContainerCurveNodes.clear();
        SceneTest::TearDown();
    }

    // A scene node under parent (the root when null).
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        EXPECT_TRUE((parent ? parent : mScene->GetRootNode())->AddChild(node));
        return node;
    }
    // Creates a curve node named after the property and enters it for one node, property and
    // stack. It is not connected to the property, so the walk reaches it through the replaced
    // services. A second call with the same three keys replaces the entry.
    ZozAnimCurveNode* Animate(ZozNode* node, const char* property, ZozObject* stack)
    {
        ZozAnimCurveNode* curveNode = ZozObjectAs<ZozAnimCurveNode>(New("ZozAnimCurveNode", property, mScene));
        gContainerCurveNodes[{node, property, stack}] = curveNode;
        return curveNode;
    }
    static std::vector<std::string> Names(const ZozObjectsContainer& c)
    {
        std::vector<std::string> names;
        for (int i = 0; i < c.mNodes.GetCount(); ++i)
            names.push_back(c.mNodes[i]->GetName());
        return names;
    }

    // Optional because it can be built only in SetUp, once the base fixture has run, and has to
    // end before that fixture is torn down.
    std::optional<zudavi_test::ZozScopedServices<ZozPropertyServices>> mServices;
    // Stays empty, for walks that exclude no attribute type.
    ZozArray<ZozNodeAttribute::EType> mNone;
};

typedef std::vector<std::string> Names_;

} // namespace

TEST_F(ZozObjectsContainerTest, DepthsZeroAndOne)
{
    ZozNode* a = Node("a");
    Node("a1", a);
    ZozNode* b = Node("b");
    ZozNode* b1 = Node("b1", b);
    Node("b11", b1);
    Node("b2", b);

    ZozObjectsContainer children;
    children.ExtractSceneObjects(mScene, ZozObjectsContainer::eChildrenOnly, mNone);
    EXPECT_EQ(Names(children), Names_({"a", "b"}));
    EXPECT_EQ(children.mStartNode, mScene->GetRootNode());

    ZozObjectsContainer all;
    all.ExtractSceneObjects(mScene, ZozObjectsContainer::eAllDescendants, mNone);
    // Depth first, parents before their children: b11 comes before b2 because b1's subtree is
    // finished first.
    EXPECT_EQ(Names(all), Names_({"a", "a1", "b", "b1", "b11", "b2"}));

    // Appends: a second walk adds the nodes again.
    all.ExtractSceneObjects(a, ZozObjectsContainer::eAllDescendants, mNone);
    // The start node is not collected itself, so a adds just a1: 6 + 1 = 7. mStartNode moves on to
    // the latest start.
    EXPECT_EQ(all.mNodes.GetCount(), 7);
    EXPECT_EQ(all.mStartNode, a);

    // A start node without children, or none at all, adds nothing.
    ZozObjectsContainer empty;
    empty.ExtractSceneObjects(static_cast<ZozScene*>(nullptr), ZozObjectsContainer::eAllDescendants, mNone);
    empty.ExtractSceneObjects(b1->GetChild(0), ZozObjectsContainer::eAllDescendants, mNone);
    EXPECT_TRUE(Names(empty).empty());
}

TEST_F(ZozObjectsContainerTest, ExcludedTypeSkipsItsSubtree)
{
    ZozNode* cam = Node("cam");
    cam->SetNodeAttribute(ZozCamera::Create(mManager, "camera"));
    Node("under cam", cam);
    ZozNode* plain = Node("plain");
    ZozNode* cam2 = Node("cam2", plain);
    cam2->SetNodeAttribute(ZozCamera::Create(mManager, "camera2"));
    Node("after", plain);

    ZozArray<ZozNodeAttribute::EType> cameras;
    cameras.Add(ZozNodeAttribute::eCamera);
    ZozObjectsContainer c;
    c.ExtractSceneObjects(mScene, ZozObjectsContainer::eAllDescendants, cameras);
    // "under cam" is lost with its camera parent although it has no attribute of its own. cam2 is
    // dropped as well, but its sibling "after" stays, because their parent is not excluded.
    EXPECT_EQ(Names(c), Names_({"plain", "after"}));
}

TEST_F(ZozObjectsContainerTest, DepthTwoCollectsOnlyNodesThatDoNotInheritScale)
{
    ZozNode* child = Node("child");
    child->SetTransformationInheritType(ZozTransform::eInheritRrs);
    ZozNode* rrSs = Node("rrSs", child);
    rrSs->SetTransformationInheritType(ZozTransform::eInheritRrSs);
    ZozNode* rSrs = Node("rSrs", child);
    rSrs->SetTransformationInheritType(ZozTransform::eInheritRSrs);
    ZozNode* rrs = Node("rrs", child);
    rrs->SetTransformationInheritType(ZozTransform::eInheritRrs);
    // Passed-over nodes still lead the walk to their children.
    ZozNode* below = Node("below", rrSs);
    below->SetTransformationInheritType(ZozTransform::eInheritRrs);

    ZozObjectsContainer c;
    c.ExtractSceneObjects(mScene, ZozObjectsContainer::eScaleCompensatedOnly, mNone);
    // below comes first because the subtree of rrSs is walked before its sibling rrs. child has
    // the type eInheritRrs too, but sits directly under the start node and is not in the result.
    EXPECT_EQ(Names(c), Names_({"below", "rrs"}));

    // Outside any scene a node counts as not inheriting scale.
    ZozObjectsContainer probe;
    ZozNode* loose = ZozNode::Create(mManager, "loose");
    EXPECT_FALSE(probe.InheritsScale(loose));
    EXPECT_TRUE(probe.InheritsScale(rrSs));
    EXPECT_FALSE(probe.InheritsScale(rrs));
}

TEST_F(ZozObjectsContainerTest, CurveNodesPerStackInStackOrder)
{
    ZozObject* first = New("ZozAnimStack", "first", mScene);
    ZozObject* second = New("ZozAnimStack", "second", mScene);
    ZozNode* n = Node("n");
    ZozAnimCurveNode* t1 = Animate(n, "Lcl Translation", first);
    ZozAnimCurveNode* t2 = Animate(n, "Lcl Translation", second);
    ZozAnimCurveNode* r2 = Animate(n, "Lcl Rotation", second);
    ZozAnimCurveNode* s1 = Animate(n, "Lcl Scaling", first);

    ZozObjectsContainer c;
    c.ExtractSceneObjects(mScene, ZozObjectsContainer::eChildrenOnly, mNone);
    ASSERT_EQ(c.mTranslationCurveNodes.GetCount(), 2);
    EXPECT_EQ(c.mTranslationCurveNodes[0], t1);
    EXPECT_EQ(c.mTranslationCurveNodes[1], t2);
    // A stack without a curve node leaves no gap: the rotation is animated in second alone, so r2
    // is at index 0 and no null stands in for first.
    ASSERT_EQ(c.mRotationCurveNodes.GetCount(), 1);
    EXPECT_EQ(c.mRotationCurveNodes[0], r2);
    ASSERT_EQ(c.mScalingCurveNodes.GetCount(), 1);
    EXPECT_EQ(c.mScalingCurveNodes[0], s1);

    // A node outside any scene is collected but brings no curve nodes.
    ZozNode* loose = ZozNode::Create(mManager, "loose");
    ZozNode* looseChild = ZozNode::Create(mManager, "loose child");
    ASSERT_TRUE(loose->AddChild(looseChild));
    // The table does hold an entry for this node, so the empty result below comes from the node
    // being outside a scene and not from a failed lookup.
    gContainerCurveNodes[{looseChild, "Lcl Translation", first}] = t1;
    ZozObjectsContainer outside;
    outside.ExtractSceneObjects(loose, ZozObjectsContainer::eAllDescendants, mNone);
    EXPECT_EQ(Names(outside), Names_({"loose child"}));
    EXPECT_EQ(outside.mTranslationCurveNodes.GetCount(), 0);
}

// With one call per level this chain would need 20000 nested frames, so the walk has to keep track
// of its position without the call stack. The start node is not counted, which makes the total
// equal to the number of links.
TEST_F(ZozObjectsContainerTest, DeepChainWalksWithoutRecursion)
{
    // Outside a scene, so that building the chain stays cheap.
    ZozNode* start = ZozNode::Create(mManager, "start");
    ZozNode* parent = start;
    const int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i) {
        ZozNode* link = ZozNode::Create(mManager, "link");
        ASSERT_TRUE(parent->AddChild(link));
        parent = link;
    }
    ZozObjectsContainer c;
    c.ExtractSceneObjects(start, ZozObjectsContainer::eAllDescendants, mNone);
    EXPECT_EQ(c.mNodes.GetCount(), kDepth);
}
