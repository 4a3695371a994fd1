// The scene's fix-ups over its nodes and attributes, and the scene box.

#include "zudavi/scenegraph/zozscene.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "tests/support/scoped_services.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

// Builds a small node tree in memory, runs one of the scene's passes over it and reads the outcome
// back from the nodes, meshes and box vectors. Every test starts from a new manager and scene. The
// Node helper hangs a node under the root unless a parent is named, so passes that start at the
// scene or its root can reach it. Flags, inherit types, visibility and selection are set before
// the pass is called, because the pass works on the state it finds.
class SceneFixupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // A null parent means the scene's root. A null attribute leaves the node bare, which several
    // tests use as a case of its own.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr, ZozNodeAttribute* attribute = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        if (attribute)
            node->SetNodeAttribute(attribute);
        return node;
    }
    // The getter answers through its argument, so a local has to take the value.
    ZozTransform::EInheritType InheritType(ZozNode* node)
    {
        ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
        node->GetTransformationInheritType(type);
        return type;
    }
    // The bits of i choose the corner: i = 5 (binary 101) gives (1, 0, 1). The points span 0 to 1
    // on every axis, which SceneBox counts on. No polygons are added here.
    ZozMesh* Cube(const char* name)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, name);
        mesh->InitControlPoints(8);
        for (int i = 0; i < 8; ++i)
            mesh->SetControlPointAt(ZozVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0), i);
        return mesh;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

TEST_F(SceneFixupTest, FixInheritTypeTable)
{
    enum EParent { eNullParent, eJointParent, eNoAttributeParent };
    struct Case
    {
        const char* what;
        bool marked;
        bool joint;
        ZozTransform::EInheritType type;
        EParent parent;
        ZozTransform::EInheritType expected;
    };
    const ZozTransform::EInheritType Rrs = ZozTransform::eInheritRrs;
    const ZozTransform::EInheritType RSrs = ZozTransform::eInheritRSrs;
    const ZozTransform::EInheritType RrSs = ZozTransform::eInheritRrSs;
    // The first two rows are the ones that change. Each of the other four breaks one condition:
    // the parent is a joint, the mark is absent, the node is no joint, or its type is not Rrs.
    const Case kCases[] = {
        {"marked joint under a null", true, true, Rrs, eNullParent, RSrs},
        {"marked joint under a bare node", true, true, Rrs, eNoAttributeParent, RSrs},
        {"marked joint under a joint", true, true, Rrs, eJointParent, Rrs},
        {"unmarked joint", false, true, Rrs, eNullParent, Rrs},
        {"marked null", true, false, Rrs, eNullParent, Rrs},
        {"marked joint inheriting all", true, true, RrSs, eNullParent, RrSs},
    };
    for (const Case& c : kCases) {
        // Stays null for eNoAttributeParent, and Node then leaves the parent bare.
        ZozNodeAttribute* parentAttribute = nullptr;
        if (c.parent == eNullParent)
            parentAttribute = ZozNull::Create(mScene, "null");
        else if (c.parent == eJointParent)
            parentAttribute = ZozSkeleton::Create(mScene, "parentJoint");
        // Two levels down, so the walk has to reach it.
        ZozNode* top = Node("top");
        ZozNode* parent = Node("parent", top, parentAttribute);
        ZozNodeAttribute* attribute = nullptr;
        if (c.joint)
            attribute = ZozSkeleton::Create(mScene, "joint");
        else
            attribute = ZozNull::Create(mScene, "n");
        ZozNode* node = Node("node", parent, attribute);
        // The mark and the type belong to the node, not to its attribute, so they are set after
        // Node has returned.
        node->mInheritTypeNeedsFix = c.marked;
        node->SetTransformationInheritType(c.type);
        mScene->FixInheritType(mScene->GetRootNode());
        EXPECT_EQ(InheritType(node), c.expected) << c.what;
        // A second run changes nothing more.
        mScene->FixInheritType(mScene->GetRootNode());
        EXPECT_EQ(InheritType(node), c.expected) << c.what;
        // Takes this row's branch off the tree before the next row walks from the root again.
        top->Destroy(true);
    }
}

TEST_F(SceneFixupTest, FixInheritTypeSkipsTheStartNodeAndWalksDeepChains)
{
    // The start node has the mark, the joint and the type that would get a lower node changed.
    // That it keeps Rrs shows that the pass begins with its children.
    ZozNode* start = Node("start", nullptr, ZozSkeleton::Create(mScene, "startJoint"));
    start->mInheritTypeNeedsFix = true;
    start->SetTransformationInheritType(ZozTransform::eInheritRrs);
    // "bare" and 2000 links put the joint 2002 levels below start. Its direct parent is a link
    // without an attribute, so the joint far above it does not block the change.
    ZozNode* below = Node("bare", start);
    for (int i = 0; i < 2000; ++i)
        below = Node("link", below);
    ZozNode* joint = Node("joint", below, ZozSkeleton::Create(mScene, "joint"));
    joint->mInheritTypeNeedsFix = true;
    joint->SetTransformationInheritType(ZozTransform::eInheritRrs);
    mScene->FixInheritType(start);
    EXPECT_EQ(InheritType(start), ZozTransform::eInheritRrs);
    EXPECT_EQ(InheritType(joint), ZozTransform::eInheritRSrs);
    // A null start has to be accepted; the test passes by getting beyond this call.
    mScene->FixInheritType(nullptr);
}

TEST_F(SceneFixupTest, AttributeConversions)
{
    ZozMesh* byCorner = Cube("byCorner");
    byCorner->BeginPolygon();
    // The order 0, 1, 3, 2 goes round the z = 0 face: (0,0), (1,0), (1,1), (0,1). In counting
    // order the outline would cross itself.
    for (int c : {0, 1, 3, 2})
        byCorner->AddPolygon(c);
    byCorner->CreateLayer();
    ZozLayerElement* normals = byCorner->GetLayer(0)->CreateLayerElementOfType(ZozLayerElement::eNormal);
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    // The normals of this second mesh are mapped per polygon, a mode ConvertMeshNormals is
    // expected to leave alone.
    ZozMesh* byPoint = Cube("byPoint");
    byPoint->CreateLayer();
    byPoint->GetLayer(0)
        ->CreateLayerElementOfType(ZozLayerElement::eNormal)
        ->SetMappingMode(ZozLayerElement::eByPolygon);
    Node("a", nullptr, byCorner);
    Node("b", nullptr, byPoint);
    ZozNode* curveNode = Node("curve", nullptr, ZozNurbsCurve::Create(mScene, "curve"));
    ZozNode* surfaceNode = Node("surface", nullptr, ZozNurbsSurface::Create(mScene, "surface"));

    mScene->ConvertMeshNormals();
    EXPECT_EQ(byCorner->GetLayer(0)->GetNormals()->GetMappingMode(), ZozLayerElement::eByControlPoint);
    EXPECT_EQ(byPoint->GetLayer(0)->GetNormals()->GetMappingMode(), ZozLayerElement::eByPolygon);

    mScene->ConvertNurbsCurvesToNulls();
    // The curve's node ends with no attribute at all, not with a ZozNull. The surface is also a
    // NURBS type but must survive this pass.
    EXPECT_EQ(curveNode->GetNodeAttribute(), nullptr);
    EXPECT_NE(surfaceNode->GetNodeAttribute(), nullptr);

    // Without a geometry converter the surface stays; with one, each surface node goes through it.
    mScene->ConvertNurbsSurfaceToNurbs();
    EXPECT_NE(surfaceNode->GetNurbsSurface(), nullptr);
    // A static can be used in the lambda below without a capture. It is reset by hand because it
    // keeps its value if the test runs again in the same process.
    static ZozNode* sConverted;
    sConverted = nullptr;
    {
        zudavi_test::ZozScopedServices<ZozSceneServices> recording;
        // This hook only notes the node it is given and converts nothing; with one surface in the
        // scene, one pointer is enough.
        recording->mConvertNurbsSurfaceToNurbsInPlace = [](ZozNode& node) { sConverted = &node; };
        recording.Install();
        mScene->ConvertNurbsSurfaceToNurbs();
    }
    EXPECT_EQ(sConverted, surfaceNode);
}

TEST_F(SceneFixupTest, InstancesAgreeOnShow)
{
    ZozNull* shared = ZozNull::Create(mScene, "shared");
    ZozNode* a = Node("a", nullptr, shared);
    ZozNode* b = Node("b", nullptr, shared);
    ZozNode* c = Node("c", nullptr, shared);
    // One hidden instance has to hide a and c as well, since all three nodes share the same
    // attribute.
    b->Show.Set(false);
    ZozNode* alone = Node("alone", nullptr, ZozNull::Create(mScene, "alone"));
    alone->Show.Set(false);
    // Has an attribute to itself, so the hidden nodes around it must not affect it.
    ZozNode* other = Node("other", nullptr, ZozNull::Create(mScene, "other"));
    mScene->SyncShowPropertyForInstance();
    EXPECT_FALSE(a->Show.Get());
    EXPECT_FALSE(b->Show.Get());
    EXPECT_FALSE(c->Show.Get());
    EXPECT_FALSE(alone->Show.Get());
    EXPECT_TRUE(other->Show.Get());
}

TEST_F(SceneFixupTest, SceneBox)
{
    // Distinct start values show which outputs a call has written.
    ZozVector4 min(1, 1, 1, 1), max(2, 2, 2, 2), centre(3, 3, 3, 3);
    const ZozTime now(0);
    ZozNode* bare = Node("bare");
    // Asked for selected nodes with none selected, the call fails and leaves all three vectors as
    // they were.
    EXPECT_FALSE(mScene->ComputeBoundingBoxMinMaxCenter(min, max, centre, true, now));
    EXPECT_EQ(min[0], 1.0);
    EXPECT_EQ(centre[3], 3.0);
    // Without the selection filter the call also fails, as the bare node has no geometry, but the
    // outputs have been reset first: min to DBL_MAX, max to -DBL_MAX, centre to 0. Callers must
    // look at the result before using the box.
    EXPECT_FALSE(mScene->ComputeBoundingBoxMinMaxCenter(min, max, centre, false, now));
    EXPECT_EQ(min[0], DBL_MAX);
    EXPECT_EQ(max[2], -DBL_MAX);
    EXPECT_EQ(centre[0], 0.0);

    ZozNode* near = Node("near", nullptr, Cube("near"));
    ZozNode* far = Node("far", nullptr, Cube("far"));
    // Moves this cube to x 10..11 and z -5..-4. Joined with the near cube at 0..1, the box is x
    // 0..11 and z -5..1, with its centre at 5.5 and -2.
    far->LclTranslation.Set(ZozDouble3(10.0, 0.0, -5.0));
    ZozNode* hidden = Node("hidden", nullptr, Cube("hidden"));
    hidden->LclTranslation.Set(ZozDouble3(-100.0, 0.0, 0.0));
    // If hidden nodes counted, this cube would pull the smallest x down to -100.
    hidden->Show.Set(false);
    ASSERT_TRUE(mScene->ComputeBoundingBoxMinMaxCenter(min, max, centre, false, now));
    EXPECT_EQ(min[0], 0.0);
    EXPECT_EQ(min[2], -5.0);
    EXPECT_EQ(max[0], 11.0);
    EXPECT_EQ(max[2], 1.0);
    // The fourth component comes out as 0 although the control points were given w = 1.
    EXPECT_EQ(min[3], 0.0);
    EXPECT_EQ(centre[0], 5.5);
    EXPECT_EQ(centre[2], -2.0);

    far->SetSelected(true);
    // Now only the selected far cube counts, so the smallest x rises from 0 to 10.
    ASSERT_TRUE(mScene->ComputeBoundingBoxMinMaxCenter(min, max, centre, true, now));
    EXPECT_EQ(min[0], 10.0);
    (void)near;
    (void)bare;
}

} // namespace
