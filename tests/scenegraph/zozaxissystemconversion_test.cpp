/*
 * Tests the shallow conversion of a scene to the axis system the call is made on. Apart from the
 * first test, the cases go from Y up to Z up, a quarter turn about X that takes (x, y, z) to (x,
 * -z, y). Node transforms change only at the top of the hierarchy, directly under the scene root
 * or on a utility root, while cameras and skin clusters are turned at deeper levels too. For
 * animation, service tables are replaced by fakes: curve nodes are real objects, but their
 * channels and keys live in file-level maps.
 */
#include "scene_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;

// Allows a difference of 1e-9, since a turn by 90 degrees need not come out exact in floating
// point.
void ExpectXYZ(const ZozDouble3& actual, double x, double y, double z, const char* label)
{
    EXPECT_NEAR(actual[0], x, 1e-9) << label;
    EXPECT_NEAR(actual[1], y, 1e-9) << label;
    EXPECT_NEAR(actual[2], z, 1e-9) << label;
}

// The fourth component is dropped, so w takes no part in the comparison.
void ExpectXYZ(const ZozVector4& actual, double x, double y, double z, const char* label)
{
    ExpectXYZ(ZozDouble3(actual[0], actual[1], actual[2]), x, y, z, label);
}

class ShallowAxisConversion : public zudavi_test::SceneTest
{
protected:
    // Without a parent the node goes directly under the scene root, which is where the conversion
    // changes transforms; a test passes a parent to get a deeper node.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        EXPECT_TRUE((parent ? parent : mScene->GetRootNode())->AddChild(node));
        return node;
    }
    // Read after a conversion to see whether the scene's settings moved to the target system or
    // stayed.
    ZozAxisSystem SceneSystem() { return mScene->GetGlobalSettings()->GetAxisSystem(); }
};

} // namespace

TEST_F(ShallowAxisConversion, SameSystemChangesNothing)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* child = Node("child");
    child->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // OpenGL and VomadiYUp name the same axes, and systems are compared by value, so this
    // conversion has nothing to turn.
    AS::OpenGL.ConvertScene(mScene);
    ExpectXYZ(child->LclTranslation.Get(), 1, 2, 3, "translation");
    ExpectXYZ(child->GetPreRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "pre-rotation");
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);
    // The call has to return without a scene to work on.
    AS::VomadiZUp.ConvertScene(nullptr);
}

TEST_F(ShallowAxisConversion, YUpToZUpTurnsTheTopOfTheHierarchy)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* child = Node("child");
    child->LclTranslation.Set(ZozDouble3(1, 2, 3));
    child->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(1, 2, 3));
    child->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(5, 6, 7));
    child->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderZYX);
    // With rotation inactive, the conversion puts the post-rotation and the rotation order back to
    // their defaults and switches rotation on. The values set just above must therefore not show
    // up in the result.
    child->RotationActive.Set(false);
    ZozLimits& limits = child->GetTranslationLimits();
    // Each axis gets its own range and its own flags, so that a mix-up of axes, or of minimum and
    // maximum, shows in the result.
    limits.SetMin(ZozDouble3(-1, 10, 30));
    limits.SetMax(ZozDouble3(1, 20, 40));
    limits.SetMinActive(true, true, false);
    limits.SetMaxActive(false, false, true);

    ZozNode* grandchild = Node("grandchild", child);
    grandchild->LclTranslation.Set(ZozDouble3(4, 5, 6));
    ZozCamera* camera = ZozCamera::Create(mManager, "camera");
    // The camera hangs two levels below the scene root, at a depth where node transforms are left
    // alone.
    grandchild->SetNodeAttribute(camera);
    camera->Position.Set(ZozDouble3(1, 2, 3));
    camera->UpVector.Set(ZozDouble3(0, 1, 0));
    camera->InterestPosition.Set(ZozDouble3(0, 0, 5));

    AS::VomadiZUp.ConvertScene(mScene);

    ExpectXYZ(child->LclTranslation.Get(), 1, -3, 2, "translation");
    // The pre-rotation becomes C itself, a quarter turn about X, after the rest that inactive rotation starts.
    ExpectXYZ(child->GetPreRotation(ZozNode::eSourcePivotSet), 90, 0, 0, "pre-rotation");
    ExpectXYZ(child->GetPostRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "post-rotation");
    ZozEuler::EOrder order;
    child->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
    EXPECT_TRUE(child->RotationActive.Get());
    // Offset := C(o) + C(p) - p; the pivot itself stays.
    ExpectXYZ(child->GetRotationOffset(ZozNode::eSourcePivotSet), 0, -5, -1, "offset");
    // The offset makes up for the pivot staying in place. With a zero offset before and p = (1, 2,
    // 3), C(p) - p is (1, -3, 2) - (1, 2, 3) = (0, -5, -1).
    ExpectXYZ(child->GetRotationPivot(ZozNode::eSourcePivotSet), 1, 2, 3, "pivot");
    // X limits stay, Y [10, 20] become Z, Z [30, 40] become Y [-40, -30] with the flags exchanged.
    ExpectXYZ(limits.GetMin(), -1, -40, 10, "limits min");
    // The new Y is -Z, and the sign change swaps the ends: Z's maximum 40 becomes Y's minimum -40,
    // and its minimum 30 the maximum -30.
    ExpectXYZ(limits.GetMax(), 1, -30, 20, "limits max");
    bool x, y, z;
    limits.GetMinActive(x, y, z);
    EXPECT_TRUE(x && y && z); // Y from Z's maximum, Z from Y's minimum
    limits.GetMaxActive(x, y, z);
    // Z had the one active maximum, and that has become Y's minimum, so no maximum is active any
    // more.
    EXPECT_TRUE(!x && !y && !z);

    // Deeper nodes keep their transforms; cameras below are turned.
    ExpectXYZ(grandchild->LclTranslation.Get(), 4, 5, 6, "grandchild");
    ExpectXYZ(camera->Position.Get(), 1, -3, 2, "position");
    ExpectXYZ(camera->UpVector.Get(), 0, 0, 1, "up");
    // The interest lay 5 along Z, which is now 5 along -Y.
    ExpectXYZ(camera->InterestPosition.Get(), 0, -5, 0, "interest");
    EXPECT_TRUE(SceneSystem() == AS::VomadiZUp);
}

TEST_F(ShallowAxisConversion, PosesKeepLocalEntriesFirstAndReverseTheConvertedOnes)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozPose* pose = ZozPose::Create(mScene, "pose");
    ZozNode* a = Node("a");
    ZozNode* b = Node("b");
    ZozNode* c = Node("c");
    // Without rotation and with unit scale, each matrix is a plain translation that tells its
    // entry apart from the others.
    const ZozMatrix ma(ZozVector4(1, 2, 3, 1), ZozVector4(), ZozVector4(1, 1, 1, 0));
    const ZozMatrix mb(ZozVector4(4, 5, 6, 1), ZozVector4(), ZozVector4(1, 1, 1, 0));
    const ZozMatrix mc(ZozVector4(7, 8, 9, 1), ZozVector4(), ZozVector4(1, 1, 1, 0));
    // The last argument marks a matrix as local. The local entry stands between two global ones,
    // so both effects can be seen: a, b, c becomes b, c, a.
    pose->Add(a, ma, false);
    pose->Add(b, mb, true);
    pose->Add(c, mc, false);

    AS::VomadiZUp.ConvertScene(mScene);

    ASSERT_EQ(pose->GetCount(), 3);
    EXPECT_EQ(pose->GetNode(0), b);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_EQ(pose->GetNode(2), a);
    EXPECT_FALSE(pose->IsLocalMatrix(1));
    // C x M: M first, then the turn; a translation (1, 2, 3) ends at (1, -3, 2).
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(2)).GetT(), 1, -3, 2, "a");
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(1)).GetT(), 7, -9, 8, "c");
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(0)).GetT(), 4, 5, 6, "b");
}

TEST_F(ShallowAxisConversion, RootNodeFormNeedsTheUtilityRoot)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* other = Node("not a root");
    ZozNode* child = Node("child", other);
    child->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // This node does not qualify as the utility root, so the call leaves the node and the scene
    // settings as they were. A null root has the same outcome.
    AS::VomadiZUp.ConvertScene(mScene, other);
    ExpectXYZ(other->LclRotation.Get(), 0, 0, 0, "other");
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);
    AS::VomadiZUp.ConvertScene(mScene, nullptr);
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);

    // Here the qualifying name Zoz_Root stands behind a Scene: prefix.
    ZozNode* root = Node("Scene:Zoz_Root");
    ZozNode* below = Node("below", root);
    below->LclTranslation.Set(ZozDouble3(1, 2, 3));
    ZozNode* lens = Node("lens", below);
    ZozCamera* camera = ZozCamera::Create(mManager, "camera");
    lens->SetNodeAttribute(camera);
    camera->Position.Set(ZozDouble3(1, 2, 3));

    AS::VomadiZUp.ConvertScene(mScene, root);

    // The root takes the turn; its children keep their transforms; cameras below still turn.
    ExpectXYZ(root->LclRotation.Get(), 90, 0, 0, "root");
    // The 90 degrees on the root already reach the children through the hierarchy; turning them as
    // well would apply the turn twice.
    ExpectXYZ(below->LclTranslation.Get(), 1, 2, 3, "below");
    ExpectXYZ(below->GetPreRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "below pre-rotation");
    ExpectXYZ(camera->Position.Get(), 1, -3, 2, "camera");
    EXPECT_TRUE(SceneSystem() == AS::VomadiZUp);
}

TEST_F(ShallowAxisConversion, ConvertChildrenLeavesSettingsAndTurnsClusters)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* top = Node("top");
    top->LclTranslation.Set(ZozDouble3(1, 2, 3));
    ZozNode* skinned = Node("skinned", top);
    ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
    skinned->SetNodeAttribute(mesh);
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ASSERT_TRUE(skin->AddCluster(cluster));
    // Four plain translations whose results under the turn differ from their start, so the checks
    // can tell which of the matrices are turned.
    cluster->SetTransformMatrix(ZozAMatrix(ZozVector4(1, 2, 3, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformLinkMatrix(ZozAMatrix(ZozVector4(0, 1, 0, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformAssociateModelMatrix(ZozAMatrix(ZozVector4(0, 0, 1, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformParentMatrix(ZozAMatrix(ZozVector4(0, 0, 1, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));

    // The source system is passed in as an argument. The scene settings stay at VomadiYUp, so
    // bringing them up to date is left to the caller.
    AS::VomadiZUp.ConvertChildren(mScene->GetRootNode(), AS::VomadiYUp);

    ExpectXYZ(top->LclTranslation.Get(), 1, -3, 2, "top");
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);
    ZozAMatrix m;
    ExpectXYZ(cluster->GetTransformMatrix(m).GetT(), 1, -3, 2, "transform");
    ExpectXYZ(cluster->GetTransformLinkMatrix(m).GetT(), 0, 0, 1, "link");
    ExpectXYZ(cluster->GetTransformAssociateModelMatrix(m).GetT(), 0, -1, 0, "associate");
    // The parent matrix is the one that stays: its (0, 0, 1) is unchanged, while the associate
    // matrix, which held the same translation, has become (0, -1, 0).
    ExpectXYZ(cluster->GetTransformParentMatrix(m).GetT(), 0, 0, 1, "parent");
}

// ---------------------------------------------------------------------------------------------------------------
// Translation curve nodes, over stand-ins for the animation layer: a stack serves as its own base layer, a table
// answers a property's curve node in it, and curves are plain key lists on three channels.

namespace {

// A curve reduced to its key values. The number of sign flips is counted as well, because two
// flips would leave the values looking untouched.
struct ShallowFakeCurve
{
    std::vector<float> values;
    int negations = 0;
};

// What a curve node holds in these tests: for each channel a default value and the connected
// curve, null if there is none. The curves belong to the test, not to this struct.
struct ShallowFakeChannels
{
    double defaults[3] = {0, 0, 0};
    ShallowFakeCurve* curves[3] = {nullptr, nullptr, nullptr};
};

// Keyed by the property's owner, the property's name and the layer, which is what the curve node
// lookup below has at hand.
std::map<std::tuple<ZozObject*, std::string, ZozObject*>, ZozAnimCurveNode*> gShallowCurveNodes;
std::map<ZozAnimCurveNode*, ShallowFakeChannels> gShallowChannels;
// Only its address is used, as a non-null evaluator; the fake lookup ignores it.
int gShallowEvaluator;

// Undoes the cast made in mGetCurve. A ZozAnimCurve reference here really refers to a
// ShallowFakeCurve, so it may be used only through the fake services and not as a real curve.
ShallowFakeCurve* ShallowFake(ZozAnimCurve& curve)
{
    return reinterpret_cast<ShallowFakeCurve*>(&curve);
}

// Takes the current table by value and replaces five of its entries, so the others keep working as
// installed. The lambdas capture nothing and reach their data through the file-level maps.
ZozPropertyServices ShallowPropertyServices(ZozPropertyServices s)
{
    s.mIsInScene = [](const ZozObject& owner) { return owner.GetScene() != nullptr; };
    s.mAsAnimLayer = [](ZozObject&) -> ZozAnimLayer* { return nullptr; };
    // The stack's address doubles as the layer. The lookup below casts it back to ZozObject, which
    // has to match the mStack pointer that Animate put into the key.
    s.mGetBaseLayer = [](ZozAnimStack& stack) { return reinterpret_cast<ZozAnimLayer*>(&stack); };
    s.mGetAnimationEvaluator = [](const ZozObject&) { return reinterpret_cast<ZozAnimEvaluator*>(&gShallowEvaluator); };
    s.mGetPropertyCurveNode = [](ZozAnimEvaluator&, ZozProperty& property, ZozAnimLayer& layer) -> ZozAnimCurveNode* {
        // Uses find and not operator[], so that a property without animation gives null and leaves
        // no entry behind.
        auto it = gShallowCurveNodes.find(
            {property.GetZozObject(), property.GetName().Buffer(), reinterpret_cast<ZozObject*>(&layer)});
        return it == gShallowCurveNodes.end() ? nullptr : it->second;
    };
    return s;
}

ZozConversionMatrixServices ShallowCurveServices()
{
    ZozConversionMatrixServices s;
    s.mGetChannelsCount = [](ZozAnimCurveNode&) { return 3u; };
    // Reports success for any channel. A node that has no entry yet gets one through operator[],
    // with zero defaults and no curves.
    s.mGetChannelValue = [](ZozAnimCurveNode& node, unsigned channel, double& value) {
        value = gShallowChannels[&node].defaults[channel];
        return true;
    };
    s.mSetChannelValue = [](ZozAnimCurveNode& node, unsigned channel, double value) {
        gShallowChannels[&node].defaults[channel] = value;
    };
    s.mGetCurve = [](ZozAnimCurveNode& node, unsigned channel) {
        return reinterpret_cast<ZozAnimCurve*>(gShallowChannels[&node].curves[channel]);
    };
    // Clears the channel without looking at the curve argument; connecting likewise overwrites
    // whatever the channel holds.
    s.mDisconnectCurve = [](ZozAnimCurveNode& node, unsigned channel, ZozAnimCurve&) {
        gShallowChannels[&node].curves[channel] = nullptr;
    };
    s.mConnectCurve = [](ZozAnimCurveNode& node, unsigned channel, ZozAnimCurve& curve) {
        gShallowChannels[&node].curves[channel] = ShallowFake(curve);
    };
    s.mKeyGetCount = [](ZozAnimCurve& curve) { return int(ShallowFake(curve)->values.size()); };
    s.mNegateKeys = [](ZozAnimCurve& curve) {
        ++ShallowFake(curve)->negations;
        for (float& v : ShallowFake(curve)->values)
            v = -v;
    };
    return s;
}

class ShallowAxisConversionCurves : public ShallowAxisConversion
{
protected:
    // The base set-up comes first because the stack needs its manager and scene. Both tables are
    // saved before they are replaced, as TearDown restores them from these copies.
    void SetUp() override
    {
        ShallowAxisConversion::SetUp();
        mSavedProperty = ZozServices<ZozPropertyServices>::Get();
        mSavedCurves = ZozServices<ZozConversionMatrixServices>::Get();
        ZozServices<ZozPropertyServices>::Set(ShallowPropertyServices(mSavedProperty));
        ZozServices<ZozConversionMatrixServices>::Set(ShallowCurveServices());
        mStack = New("ZozAnimStack", "take", mScene);
    }
    // The saved tables go back before the base class destroys the manager, so that destruction
    // does not run through the fakes. The maps are emptied because their pointers would otherwise
    // outlast the objects and the test's curves.
    void TearDown() override
    {
        ZozServices<ZozPropertyServices>::Set(mSavedProperty);
        ZozServices<ZozConversionMatrixServices>::Set(mSavedCurves);
        gShallowCurveNodes.clear();
        gShallowChannels.clear();
        ShallowAxisConversion::TearDown();
    }
    // Registers a curve node for one property of a node. The name must be what the property itself
    // reports, such as Lcl Translation, or the lookup will miss it. A null curve leaves its
    // channel with just the default 1, 2 or 3. The curves are not copied and must live until the
    // conversion is done.
    ZozAnimCurveNode* Animate(ZozNode* node, const char* property, ShallowFakeCurve* x, ShallowFakeCurve* y,
                              ShallowFakeCurve* z)
    {
        ZozAnimCurveNode* curveNode = ZozObjectAs<ZozAnimCurveNode>(New("ZozAnimCurveNode", property, mScene));
        gShallowCurveNodes[{node, property, mStack}] = curveNode;
        ShallowFakeChannels& f = gShallowChannels[curveNode];
        f.defaults[0] = 1;
        f.defaults[1] = 2;
        f.defaults[2] = 3;
        f.curves[0] = x;
        f.curves[1] = y;
        f.curves[2] = z;
        return curveNode;
    }

    ZozPropertyServices mSavedProperty;
    ZozConversionMatrixServices mSavedCurves;
    ZozObject* mStack = nullptr;
};

} // namespace

TEST_F(ShallowAxisConversionCurves, OnlyTopTranslationCurvesMove)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* child = Node("child");
    ZozNode* grandchild = Node("grandchild", child);
    // Different keys in each curve show which curve ended up in which channel.
    ShallowFakeCurve tx{{1, 2}}, ty{{3}}, tz{{5, 6}};
    ShallowFakeCurve ry{{7}}, rz{{8}};
    ShallowFakeCurve gy{{9}}, gz{{10}};
    ZozAnimCurveNode* translation = Animate(child, "Lcl Translation", &tx, &ty, &tz);
    ZozAnimCurveNode* rotation = Animate(child, "Lcl Rotation", nullptr, &ry, &rz);
    ZozAnimCurveNode* deeper = Animate(grandchild, "Lcl Translation", nullptr, &gy, &gz);

    AS::VomadiZUp.ConvertScene(mScene);

    const ShallowFakeChannels& t = gShallowChannels[translation];
    EXPECT_EQ(t.defaults[0], 1);
    // The defaults turn like a static translation: (1, 2, 3) becomes (1, -3, 2).
    EXPECT_EQ(t.defaults[1], -3);
    EXPECT_EQ(t.defaults[2], 2);
    EXPECT_EQ(t.curves[0], &tx);
    // Because the new Y is -Z, tz moves to channel 1 with its keys negated, and ty moves to
    // channel 2 as it is.
    EXPECT_EQ(t.curves[1], &tz);
    EXPECT_EQ(t.curves[2], &ty);
    EXPECT_EQ(tz.values, std::vector<float>({-5, -6}));
    EXPECT_EQ(ty.values, std::vector<float>({3}));
    // X and the new Z keep their sign, so neither curve may be flipped, not even twice.
    EXPECT_EQ(tx.negations + ty.negations, 0);

    // Rotation curves and deeper nodes' curves keep their channels and keys.
    EXPECT_EQ(gShallowChannels[rotation].curves[1], &ry);
    // The turn goes into the top node's pre-rotation, so the animated rotation under it needs no
    // change, and the grandchild inherits the turn from its parent.
    EXPECT_EQ(gShallowChannels[rotation].curves[2], &rz);
    EXPECT_EQ(gShallowChannels[deeper].curves[1], &gy);
    EXPECT_EQ(gShallowChannels[deeper].curves[2], &gz);
    EXPECT_EQ(gShallowChannels[deeper].defaults[1], 2);
    EXPECT_EQ(rz.negations + gz.negations, 0);
}
