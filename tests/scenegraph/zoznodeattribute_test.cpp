/*
 * Pins down how a node and its attributes behave together: what type an attribute reports, how one
 * attribute can sit on several nodes, and how a node picks its default one. Attributes hang on the
 * node's root property in connection order, and a stored index chooses the default among them.
 * Adding, replacing and removing therefore have to keep that index in step, which most of the
 * tests follow. Object counts taken from the shared manager show whether a detached attribute was
 * destroyed or merely released.
 */
#include "zudavi/scenegraph/zoznodeattribute.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zoznull.h"

using namespace zudavi;
using zudavi_test::NodeTest;

namespace {

class ZozNodeAttributeTest : public NodeTest
{
protected:
    ZozNull* NewNull(const char* name = "null") { return New<ZozNull>(name); }
};

} // namespace

TEST_F(ZozNodeAttributeTest, PlainAttributeHasColourAndNoType)
{
    ZozNodeAttribute* attribute = New<ZozNodeAttribute>("a");
    EXPECT_EQ(attribute->GetAttributeType(), ZozNodeAttribute::eUnknown);
    EXPECT_STREQ(attribute->GetTypeName(), "NodeAttribute");
    EXPECT_EQ(attribute->GetTypeFlags().GetCount(), 0);
    ZozProperty color(attribute->mRootProperty.GetPropertyHandle().Find("Color", true));
    ASSERT_TRUE(color.IsValid());
    EXPECT_EQ(color.GetPropertyDataType(), ZozColor3DT);
    ZozDouble3 value = attribute->Color.Get();
    // The comparison is exact, so the default has to be stored as the double 0.8. A float 0.8f
    // widened to double would be about 0.800000012 and fail.
    EXPECT_EQ(value[0], 0.8);
    EXPECT_EQ(value[1], 0.8);
    EXPECT_EQ(value[2], 0.8);
    // Equality rather than a bit test: a further flag set on the property would fail here too.
    EXPECT_EQ(color.GetFlags(), ZozPropertyFlags::eStatic);
}

TEST_F(ZozNodeAttributeTest, TypesOfRegisteredKinds)
{
    // Pairs a registered class name with the number its instances must report, so a renumbered
    // enum value shows up as a failure.
    struct Case
    {
        const char* className;
        int type;
    };
    const Case kCases[] = {
        {"ZozNull", 1},
        {"ZozMesh", 4},
        {"ZozNurbs", 5},
        {"ZozPatch", 6},
        {"ZozCameraStereo", 8},
        {"ZozNurbsCurve", 13},
        {"ZozTrimNurbsSurface", 14},
        {"ZozBoundary", 15},
        {"ZozNurbsSurface", 16},
        {"ZozShape", 17},
        {"ZozLODGroup", 18},
        {"ZozSubDiv", 19},
        {"ZozCachedEffect", 20},
        {"ZozLine", 21},
    };
    for (const Case& c : kCases) {
        // Going through the class registry by name means the kinds need no header here, and it
        // also proves that each name is registered.
        ZozObject* object = mManager->CreateNewObjectFromClassId(mManager->FindClass(c.className), "x");
        ASSERT_NE(object, nullptr) << c.className;
        // Must stay ahead of the cast below, which is only valid for an object derived from the
        // attribute class.
        ASSERT_TRUE(object->GetClassId().Is(ZozNodeAttribute::ClassId)) << c.className;
        EXPECT_EQ(static_cast<ZozNodeAttribute*>(object)->GetAttributeType(), c.type) << c.className;
        object->Destroy();
    }
    // The geometry kinds are exactly the bits of 0x29E070.
    for (int type = -1; type <= 22; ++type) {
        // The loop starts at -1 and ends at 22, one past bit 21, so values outside the listed
        // types must also answer false. Type 18 is a registered attribute yet no geometry, while
        // its neighbour 19 is.
        bool geometry = type == 4 || type == 5 || type == 6 || type == 13 || type == 14 || type == 15 || type == 16 ||
                        type == 19 || type == 21;
        EXPECT_EQ(ZozNodeAttribute::IsGeometryType(ZozNodeAttribute::EType(type)), geometry) << type;
    }
}

TEST_F(ZozNodeAttributeTest, NodesHoldingAnInstance)
{
    ZozNull* null = NewNull();
    ZozNode* a = NewNode("a");
    ZozNode* b = NewNode("b");
    EXPECT_EQ(null->GetNodeCount(), 0);
    EXPECT_EQ(null->GetNode(0), nullptr);
    ASSERT_TRUE(a->AddNodeAttribute(null));
    ASSERT_TRUE(b->AddNodeAttribute(null));
    // One attribute is shared by both nodes rather than moved from the first to the second, and
    // the nodes are listed in the order they took it.
    EXPECT_EQ(null->GetNodeCount(), 2);
    EXPECT_EQ(null->GetNode(0), a);
    EXPECT_EQ(null->GetNode(1), b);
    EXPECT_EQ(null->GetNode(2), nullptr);
    EXPECT_EQ(null->GetNode(-1), nullptr);
}

TEST_F(ZozNodeAttributeTest, NewNodeHasNoAttribute)
{
    ZozNode* node = NewNode();
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), -1);
    // Without any attribute the node still reports "Null" as its type, the same name it gives when
    // a ZozNull is its default.
    EXPECT_STREQ(node->GetTypeName(), "Null");
    ZozStringList flags = node->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "Null");
}

TEST_F(ZozNodeAttributeTest, AddAndDefaultIndex)
{
    ZozNode* node = NewNode();
    ZozNull* first = NewNull("first");
    ZozNull* second = NewNull("second");
    ZozStatus status;
    ASSERT_TRUE(node->AddNodeAttribute(first));
    // The first attribute added moves the default from -1 to 0. Later additions leave it alone, as
    // the second one shows below.
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_FALSE(node->SetDefaultNodeAttributeIndex(1, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    // The setter refuses -1 as well, so the "no default" value of a new node cannot be restored
    // through it.
    EXPECT_FALSE(node->SetDefaultNodeAttributeIndex(-1, &status));
    ASSERT_TRUE(node->AddNodeAttribute(second));
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    // An attribute already on the node and a null pointer are both refused, so an attribute is
    // listed at most once per node.
    EXPECT_FALSE(node->AddNodeAttribute(first));
    EXPECT_FALSE(node->AddNodeAttribute(nullptr));
    EXPECT_TRUE(node->SetDefaultNodeAttributeIndex(1, &status));
    // The status object still held the out-of-range code from before; a successful call overwrites
    // it.
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    EXPECT_EQ(node->GetNodeAttribute(), second);
    EXPECT_STREQ(node->GetTypeName(), "Null");
}

// The default index names the attributes among the root's object sources only, and any index past them or
// below 0 names nothing, whatever other objects the root lists.
TEST_F(ZozNodeAttributeTest, DefaultIndexCountsOnlyAttributes)
{
    ZozNode* node = NewNode();
    ZozNode* other = NewNode("other");
    ZozNull* a = NewNull("a");
    ZozNull* b = NewNull("b");
    // The sources end up as other, a, between, b. Index 1 must therefore give b, although b is the
    // fourth source.
    ASSERT_TRUE(node->mRootProperty.ConnectSrcObject(other));
    node->AddNodeAttribute(a);
    ASSERT_TRUE(node->mRootProperty.ConnectSrcObject(NewNode("between")));
    node->AddNodeAttribute(b);
    const struct
    {
        int index;
        ZozNodeAttribute* expected;
    } kCases[] = {{0, a}, {1, b}, {2, nullptr}, {3, nullptr}, {-1, nullptr}, {-7, nullptr}};
    for (const auto& c : kCases) {
        // Writing the property directly skips the range check of SetDefaultNodeAttributeIndex, so
        // values such as -7 really get stored and the getter has to cope with them.
        node->DefaultAttributeIndex.Set(c.index);
        EXPECT_EQ(node->GetNodeAttribute(), c.expected) << c.index;
        EXPECT_EQ(static_cast<const ZozNode*>(node)->GetNodeAttribute(), c.expected) << c.index;
    }
    node->DefaultAttributeIndex.Set(1);
    EXPECT_EQ(node->SetNodeAttribute(a), nullptr);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_EQ(node->GetNodeAttributeCount(), 2);
}

TEST_F(ZozNodeAttributeTest, IndexLookupStatus)
{
    ZozNode* node = NewNode();
    ZozNode* other = NewNode("other");
    ZozNull* mine = NewNull("mine");
    ZozNull* theirs = NewNull("theirs");
    node->AddNodeAttribute(mine);
    other->AddNodeAttribute(theirs);
    ZozStatus status;
    // Both failures return -1, and only the status tells a null argument from an attribute that
    // sits on another node.
    EXPECT_EQ(node->GetNodeAttributeIndex(nullptr, &status), -1);
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    EXPECT_EQ(node->GetNodeAttributeIndex(theirs, &status), -1);
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "Cannot find node attribute");
    EXPECT_EQ(node->GetNodeAttributeIndex(mine, &status), 0);
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
}

TEST_F(ZozNodeAttributeTest, SetNodeAttributeReplacesAndReturnsTheDefault)
{
    ZozNode* node = NewNode();
    ZozNull* a = NewNull("a");
    ZozNull* c = NewNull("c");
    ZozNull* b = NewNull("b");
    node->AddNodeAttribute(a);
    node->AddNodeAttribute(c);
    // Taken once all three attributes exist, so the drop of one below can only come from the
    // replacement.
    int before = mManager->GetObjectCount();
    // The former default is detached and handed back alive, which is why a can still be queried at
    // the end of the test.
    EXPECT_EQ(node->SetNodeAttribute(b), a);
    EXPECT_EQ(mManager->GetObjectCount(), before - 1); // c, held by nobody else, is destroyed
    EXPECT_EQ(node->GetNodeAttributeCount(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), b);
    EXPECT_EQ(a->GetNodeCount(), 0);
}

TEST_F(ZozNodeAttributeTest, SetNodeAttributeAlreadyAttachedOnlyMovesTheDefault)
{
    ZozNode* node = NewNode();
    ZozNull* a = NewNull("a");
    ZozNull* b = NewNull("b");
    node->AddNodeAttribute(a);
    node->AddNodeAttribute(b);
    int before = mManager->GetObjectCount();
    // Null here means that nothing was replaced, not that the call failed.
    EXPECT_EQ(node->SetNodeAttribute(b), nullptr);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 1);
    EXPECT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_EQ(mManager->GetObjectCount(), before);
}

TEST_F(ZozNodeAttributeTest, SetNodeAttributeNullEmptiesTheNode)
{
    ZozNode* node = NewNode();
    ZozNull* a = NewNull("a");
    node->AddNodeAttribute(a);
    EXPECT_EQ(node->SetNodeAttribute(nullptr), a);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0); // kept; the range check makes it name nothing
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
}

// A replaced attribute that another node still holds stays alive with its other instances.
TEST_F(ZozNodeAttributeTest, SetNodeAttributeKeepsASharedAttribute)
{
    ZozNode* node = NewNode("node");
    ZozNode* other = NewNode("other");
    ZozNull* kept = NewNull("default");
    ZozNull* shared = NewNull("shared");
    ZozNull* replacement = NewNull("replacement");
    node->AddNodeAttribute(kept);
    node->AddNodeAttribute(shared);
    other->AddNodeAttribute(shared);
    int before = mManager->GetObjectCount();
    EXPECT_EQ(node->SetNodeAttribute(replacement), kept);
    // Nothing is destroyed: the old default is returned to the caller, and the shared attribute
    // still has its other node.
    EXPECT_EQ(mManager->GetObjectCount(), before);
    EXPECT_EQ(other->GetNodeAttribute(), shared);
    EXPECT_EQ(shared->GetNodeCount(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), replacement);
}

TEST_F(ZozNodeAttributeTest, RemoveByIndexKeepsTheDefaultRule)
{
    // Removing an index at or below the default lowers the default by one, but not below 0;
    // removing a later one leaves it. With default 2 and index 0 removed, the default becomes 1
    // and still names the same attribute.
    struct Case
    {
        int count;
        int defaultIndex;
        int removed;
        int expectedDefault;
    };
    const Case kCases[] = {
        {2, 0, 0, 0}, // the default at 0 goes: 0 now names the next one
        {2, 1, 1, 0}, // the default goes: the one before it
        {3, 2, 0, 1}, // one before the default goes: the same attribute stays the default
        {3, 0, 2, 0}, // one after the default goes: nothing changes
        {3, 1, 1, 0},
    };
    for (const Case& c : kCases) {
        ZozNode* node = NewNode();
        ZozNull* attributes[3] = {};
        for (int i = 0; i < c.count; ++i) {
            attributes[i] = NewNull();
            node->AddNodeAttribute(attributes[i]);
        }
        node->SetDefaultNodeAttributeIndex(c.defaultIndex);
        // Removal only detaches: the attribute comes back to the caller and stays usable, so its
        // node count can be read afterwards.
        EXPECT_EQ(node->RemoveNodeAttributeByIndex(c.removed), attributes[c.removed]);
        EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), c.expectedDefault)
            << c.count << " " << c.defaultIndex << " " << c.removed;
        EXPECT_EQ(attributes[c.removed]->GetNodeCount(), 0);
    }
    ZozNode* node = NewNode();
    // An empty node, a null pointer and an attribute that was never attached all give null.
    EXPECT_EQ(node->RemoveNodeAttributeByIndex(0), nullptr);
    EXPECT_EQ(node->RemoveNodeAttribute(nullptr), nullptr);
    EXPECT_EQ(node->RemoveNodeAttribute(NewNull()), nullptr);
}

TEST_F(ZozNodeAttributeTest, TypedGettersLookAtTheDefaultOrFallBackForGeometry)
{
    ZozNode* node = NewNode();
    ZozNull* null = NewNull();
    ZozMesh* mesh = New<ZozMesh>("mesh");
    ZozNurbs* nurbs = New<ZozNurbs>("nurbs");
    node->AddNodeAttribute(null);
    node->AddNodeAttribute(mesh);
    node->AddNodeAttribute(nurbs);
    EXPECT_EQ(node->GetNull(), null);
    EXPECT_EQ(node->GetMesh(), mesh); // geometry falls back to the first of its type
    EXPECT_EQ(node->GetNurbs(), nurbs);
    EXPECT_EQ(node->GetGeometry(), nullptr); // the default is no geometry
    // The fallback search runs over all three attributes and finds no patch, so the result is
    // null.
    EXPECT_EQ(node->GetPatch(), nullptr);
    // With the mesh as default, GetGeometry has an answer, and the node's type name follows the
    // default too.
    node->SetDefaultNodeAttributeIndex(1);
    EXPECT_EQ(node->GetNull(), nullptr); // the others look only at the default
    EXPECT_EQ(ZozObjectOf(node->GetGeometry()), ZozObjectOf(mesh));
    EXPECT_EQ(node->GetMesh(), mesh);
    EXPECT_STREQ(node->GetTypeName(), "Mesh");

    ZozNode* stereo = NewNode("stereo");
    ZozCameraStereo* camera = New<ZozCameraStereo>("camera");
    // As the only attribute it becomes the default at index 0, which is where a getter without
    // fallback looks.
    stereo->AddNodeAttribute(camera);
    EXPECT_EQ(stereo->GetCameraStereo(), camera);
    EXPECT_EQ(stereo->GetLodGroup(), nullptr);
    ZozNode* lod = NewNode("lod");
    ZozLODGroup* group = New<ZozLODGroup>("group");
    lod->AddNodeAttribute(group);
    EXPECT_EQ(lod->GetLodGroup(), group);
}
