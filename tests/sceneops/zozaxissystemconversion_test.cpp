/*
 * Checks the conversion of a scene to another axis system, started from the scene, from a utility
 * root or from the children of one node. After the first test each case turns Y-up into Z-up, a
 * quarter turn C about X that sends (x, y, z) to (x, -z, y). The turn goes into the nodes right
 * under the root, or into the utility root itself, and deeper nodes keep their local transforms
 * because they inherit it. Cameras, poses, clusters and translation curves hold values of their
 * own, so each is checked separately.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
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

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;

// The tolerance of 1e-9 leaves room for rounding, since the cosine of a quarter turn does not come
// out as exactly zero in floating point.
void ExpectXYZ(const ZozDouble3& actual, double x, double y, double z, const char* label)
{
    EXPECT_NEAR(actual[0], x, 1e-9) << label;
    EXPECT_NEAR(actual[1], y, 1e-9) << label;
    EXPECT_NEAR(actual[2], z, 1e-9) << label;
}

// Compares the first three components only and leaves the fourth unchecked.
void ExpectXYZ(const ZozVector4& actual, double x, double y, double z, const char* label)
{
    ExpectXYZ(ZozDouble3(actual[0], actual[1], actual[2]), x, y, z, label);
}

class ShallowAxisConversion : public zudavi_test::SceneTest
{
protected:
    // Hangs the node under the given parent, or under the scene root when there is none. The
    // choice matters, because a conversion of the whole scene changes the transforms of nodes
    // right under the root and not those of deeper ones.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        EXPECT_TRUE((parent ? parent : mScene->GetRootNode())->AddChild(node));
        return node;
    }
    ZozAxisSystem SceneSystem() { return mScene->GetGlobalSettings()->GetAxisSystem(); }
};

} // namespace

TEST_F(ShallowAxisConversion, SameSystemChangesNothing)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* child = Node("child");
    child->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // The scene is set to VomadiYUp and converted to OpenGL. The two compare as the same axes, so
    // nothing is turned and the settings stay as they are.
    AS::OpenGL.ConvertScene(mScene);
    ExpectXYZ(child->LclTranslation.Get(), 1, 2, 3, "translation");
    ExpectXYZ(child->GetPreRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "pre-rotation");
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);
    // A null scene must be accepted; the only thing to check is that the call returns.
    AS::VomadiZUp.ConvertScene(nullptr);
}

TEST_F(ShallowAxisConversion, YUpToZUpTurnsTheTopOfTheHierarchy)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* child = Node("child");
    child->LclTranslation.Set(ZozDouble3(1, 2, 3));
    child->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(1, 2, 3));
    // Post-rotation, rotation order and the inactive flag are set here so that the conversion has
    // something to undo; below they read zero, eOrderXYZ and true.
    child->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(5, 6, 7));
    child->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderZYX);
    child->RotationActive.Set(false);
    ZozLimits& limits = child->GetTranslationLimits();
    limits.SetMin(ZozDouble3(-1, 10, 30));
    limits.SetMax(ZozDouble3(1, 20, 40));
    // The flags differ between the axes and between minimum and maximum, so an axis that takes the
    // flag of another one shows up.
    limits.SetMinActive(true, true, false);
    limits.SetMaxActive(false, false, true);

    ZozNode* grandchild = Node("grandchild", child);
    grandchild->LclTranslation.Set(ZozDouble3(4, 5, 6));
    // The camera sits on the grandchild, whose own transform must not change. If its vectors turn,
    // it is because cameras are handled separately at any depth shown here.
    ZozCamera* camera = ZozCamera::Create(mManager, "camera");
    grandchild->SetNodeAttribute(camera);
    camera->Position.Set(ZozDouble3(1, 2, 3));
    camera->UpVector.Set(ZozDouble3(0, 1, 0));
    camera->InterestPosition.Set(ZozDouble3(0, 0, 5));

    AS::VomadiZUp.ConvertScene(mScene);

    // The 3 on Z moves to Y with its sign changed, and the 2 on Y moves to Z.
    ExpectXYZ(child->LclTranslation.Get(), 1, -3, 2, "translation");
    // The pre-rotation becomes C itself, a quarter turn about X, after the rest that inactive rotation starts.
    ExpectXYZ(child->GetPreRotation(ZozNode::eSourcePivotSet), 90, 0, 0, "pre-rotation");
    // Rotation has to be switched on for the new pre-rotation to count. The old (5, 6, 7) and
    // eOrderZYX belonged to the inactive state and must not come to life with it.
    ExpectXYZ(child->GetPostRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "post-rotation");
    ZozEuler::EOrder order;
    child->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
    EXPECT_TRUE(child->RotationActive.Get());
    // Offset := C(o) + C(p) - p; the pivot itself stays.
    ExpectXYZ(child->GetRotationOffset(ZozNode::eSourcePivotSet), 0, -5, -1, "offset");
    // The offset above, traced with o = 0 and p = (1, 2, 3): C(p) - p = (1, -3, 2) - (1, 2, 3) =
    // (0, -5, -1). It makes up for the pivot staying put while the rest is turned.
    ExpectXYZ(child->GetRotationPivot(ZozNode::eSourcePivotSet), 1, 2, 3, "pivot");
    // X limits stay, Y [10, 20] become Z, Z [30, 40] become Y [-40, -30] with the flags exchanged.
    ExpectXYZ(limits.GetMin(), -1, -40, 10, "limits min");
    // Changing the sign swaps the ends of a range: the old Z maximum of 40 gives the Y minimum of
    // -40, and the old Z minimum of 30 gives the Y maximum of -30.
    ExpectXYZ(limits.GetMax(), 1, -30, 20, "limits max");
    bool x, y, z;
    limits.GetMinActive(x, y, z);
    EXPECT_TRUE(x && y && z); // Y from Z's maximum, Z from Y's minimum
    limits.GetMaxActive(x, y, z);
    // X keeps its inactive maximum, Y takes the inactive minimum of Z, and Z takes the inactive
    // maximum of Y.
    EXPECT_TRUE(!x && !y && !z);

    // Deeper nodes keep their transforms; cameras below are turned.
    ExpectXYZ(grandchild->LclTranslation.Get(), 4, 5, 6, "grandchild");
    ExpectXYZ(camera->Position.Get(), 1, -3, 2, "position");
    // The up vector follows the same rule as the positions: the 1 on Y moves to Z.
    ExpectXYZ(camera->UpVector.Get(), 0, 0, 1, "up");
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
    // All three matrices are pure translations with no rotation and unit scale, so the translation
    // read back is enough to see whether a matrix was turned.
    const ZozMatrix ma(ZozVector4(1, 2, 3, 1), ZozVector4(), ZozVector4(1, 1, 1, 0));
    const ZozMatrix mb(ZozVector4(4, 5, 6, 1), ZozVector4(), ZozVector4(1, 1, 1, 0));
    const ZozMatrix mc(ZozVector4(7, 8, 9, 1), ZozVector4(), ZozVector4(1, 1, 1, 0));
    pose->Add(a, ma, false);
    // The one local entry stands between two global ones, so both the regrouping and the reversal
    // can be seen.
    pose->Add(b, mb, true);
    pose->Add(c, mc, false);

    AS::VomadiZUp.ConvertScene(mScene);

    // The order a, b, c becomes b, c, a. An index into the pose that was kept from before the
    // conversion may therefore point at another node.
    ASSERT_EQ(pose->GetCount(), 3);
    EXPECT_EQ(pose->GetNode(0), b);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_EQ(pose->GetNode(2), a);
    EXPECT_FALSE(pose->IsLocalMatrix(1));
    // C x M: M first, then the turn; a translation (1, 2, 3) ends at (1, -3, 2).
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(2)).GetT(), 1, -3, 2, "a");
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(1)).GetT(), 7, -9, 8, "c");
    // A local matrix is given relative to the parent, so it is left as it was.
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(0)).GetT(), 4, 5, 6, "b");
}

TEST_F(ShallowAxisConversion, RootNodeFormNeedsTheUtilityRoot)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* other = Node("not a root");
    ZozNode* child = Node("child", other);
    child->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // A node without a utility root's name is refused without any error: it is not rotated, and
    // the settings still name the old system. A null root, tried below, has the same outcome.
    AS::VomadiZUp.ConvertScene(mScene, other);
    ExpectXYZ(other->LclRotation.Get(), 0, 0, 0, "other");
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);
    AS::VomadiZUp.ConvertScene(mScene, nullptr);
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);

    // The name is what counts: Zoz_Root is accepted here even with a prefix before the colon.
    ZozNode* root = Node("Scene:Zoz_Root");
    ZozNode* below = Node("below", root);
    below->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // Puts the camera two levels below the utility root, so it is found only if the whole subtree
    // is searched.
    ZozNode* lens = Node("lens", below);
    ZozCamera* camera = ZozCamera::Create(mManager, "camera");
    lens->SetNodeAttribute(camera);
    camera->Position.Set(ZozDouble3(1, 2, 3));

    AS::VomadiZUp.ConvertScene(mScene, root);

    // The root takes the turn; its children keep their transforms; cameras below still turn.
    ExpectXYZ(root->LclRotation.Get(), 90, 0, 0, "root");
    // Turning this node too would apply the quarter turn twice, once through the root and once
    // here.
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
    // The cluster is reached only through the chain of node, mesh, skin and cluster. These asserts
    // stop the test if a link fails, since the matrices would then stay unturned for another
    // reason.
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ASSERT_TRUE(skin->AddCluster(cluster));
    cluster->SetTransformMatrix(ZozAMatrix(ZozVector4(1, 2, 3, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformLinkMatrix(ZozAMatrix(ZozVector4(0, 1, 0, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformAssociateModelMatrix(ZozAMatrix(ZozVector4(0, 0, 1, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformParentMatrix(ZozAMatrix(ZozVector4(0, 0, 1, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));

    // The source system is an argument here, and the scene settings are not updated. A caller who
    // wants them to match the converted nodes has to set them itself.
    AS::VomadiZUp.ConvertChildren(mScene->GetRootNode(), AS::VomadiYUp);

    ExpectXYZ(top->LclTranslation.Get(), 1, -3, 2, "top");
    EXPECT_TRUE(SceneSystem() == AS::VomadiYUp);
    // One matrix serves all four getters, so each result is checked before the next call refills
    // it.
    ZozAMatrix m;
    ExpectXYZ(cluster->GetTransformMatrix(m).GetT(), 1, -3, 2, "transform");
    ExpectXYZ(cluster->GetTransformLinkMatrix(m).GetT(), 0, 0, 1, "link");
    ExpectXYZ(cluster->GetTransformAssociateModelMatrix(m).GetT(), 0, -1, 0, "associate");
    // Set to the same (0, 0, 1) as the associate matrix, which ends at (0, -1, 0); this one is not
    // turned.
    ExpectXYZ(cluster->GetTransformParentMatrix(m).GetT(), 0, 0, 1, "parent");
}

// ---------------------------------------------------------------------------------------------------------------
// Translation curve nodes on a stack's base layer, with keyed curves on three channels.

namespace {

class ShallowAxisConversionCurves : public ShallowAxisConversion
{
protected:
    void SetUp() override
    {
        ShallowAxisConversion::SetUp();
        mStack = ZozAnimStack::Create(mScene, "take");
        mBase = ZozAnimLayer::Create(mStack, "base");
        mScene->SetCurrentAnimationStack(mStack);
    }
    // A curve node on the property with defaults 1, 2, 3, and a curve of those key values on each channel that
    // has some (keys one tick apart).
    ZozAnimCurveNode* Animate(ZozProperty& property, std::initializer_list<std::vector<float>> channels,
                              ZozAnimCurve* curves[3])
    {
        // Passing true asks for a curve node to be made when the property has none on this layer.
        ZozAnimCurveNode* curveNode = property.GetCurveNode(mBase, true);
        EXPECT_NE(curveNode, nullptr);
        unsigned channel = 0;
        for (const std::vector<float>& values : channels) {
            curveNode->GetChannel(channel).Set(double(channel + 1));
            // The callers pass arrays that are not initialised, so a channel without values must
            // be given a null here.
            curves[channel] = nullptr;
            if (!values.empty()) {
                ZozAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), channel);
                for (size_t i = 0; i < values.size(); ++i) {
                    const int index = curve->KeyAdd(ZozTime(int64_t(i)));
                    curve->KeySetValue(index, values[i]);
                }
                curves[channel] = curve;
            }
            ++channel;
        }
        return curveNode;
    }
    static std::vector<float> ValuesOf(ZozAnimCurve* curve)
    {
        std::vector<float> values;
        // A null curve ends the loop at once and gives an empty vector.
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            values.push_back(curve->KeyGetValue(i));
        return values;
    }
    static double DefaultOf(ZozAnimCurveNode* curveNode, unsigned channel)
    {
        return curveNode->GetChannel(channel).Get<double>();
    }

    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mBase = nullptr;
};

} // namespace

TEST_F(ShallowAxisConversionCurves, OnlyTopTranslationCurvesMove)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNode* child = Node("child");
    ZozNode* grandchild = Node("grandchild", child);
    ZozAnimCurve* t[3];
    ZozAnimCurve* r[3];
    ZozAnimCurve* g[3];
    // No key value is used twice across these curves, so the values alone tell which curve has
    // ended up on which channel.
    ZozAnimCurveNode* translation = Animate(child->LclTranslation, {{1, 2}, {3}, {5, 6}}, t);
    ZozAnimCurveNode* rotation = Animate(child->LclRotation, {{}, {7}, {8}}, r);
    ZozAnimCurveNode* deeper = Animate(grandchild->LclTranslation, {{}, {9}, {10}}, g);

    AS::VomadiZUp.ConvertScene(mScene);

    EXPECT_EQ(DefaultOf(translation, 0), 1);
    // The channel defaults turn like a vector: (1, 2, 3) becomes (1, -3, 2), whether or not a
    // channel has keys.
    EXPECT_EQ(DefaultOf(translation, 1), -3);
    EXPECT_EQ(DefaultOf(translation, 2), 2);
    EXPECT_EQ(translation->GetCurve(0), t[0]);
    // The curve objects themselves change channels: the old Z curve now drives Y and the old Y
    // curve drives Z. A pointer kept from before still refers to the same curve, but to a
    // different axis.
    EXPECT_EQ(translation->GetCurve(1), t[2]);
    EXPECT_EQ(translation->GetCurve(2), t[1]);
    // The curve that moved from Z to Y has its keys negated, 5 and 6 becoming -5 and -6, while the
    // one that moved from Y to Z keeps its 3.
    EXPECT_EQ(ValuesOf(t[2]), std::vector<float>({-5, -6}));
    EXPECT_EQ(ValuesOf(t[1]), std::vector<float>({3}));
    EXPECT_EQ(ValuesOf(t[0]), std::vector<float>({1, 2}));

    // Rotation curves and deeper nodes' curves keep their channels and keys.
    EXPECT_EQ(rotation->GetCurve(1), r[1]);
    // The turn of a top node goes into its pre-rotation, apart from the animated rotation, so
    // these curves need no change.
    EXPECT_EQ(rotation->GetCurve(2), r[2]);
    EXPECT_EQ(deeper->GetCurve(1), g[1]);
    EXPECT_EQ(deeper->GetCurve(2), g[2]);
    // Animate gave this channel a default of 2; a turned curve node would hold -3 here.
    EXPECT_EQ(DefaultOf(deeper, 1), 2);
    EXPECT_EQ(ValuesOf(r[2]), std::vector<float>({8}));
    EXPECT_EQ(ValuesOf(g[2]), std::vector<float>({10}));
}
