// Scale compensation over a node tree: static scales divided by the parent's, the units scale, the three axis
// modes on the scale curves, and the inherit type afterwards.

#include "zudavi/scenegraph/zozscene.h"

#include "tests/sceneops/curve_scene_fixture.h"
#include "zudavi/fileio/zoziosettings.h"

using namespace zudavi;

namespace {

class SceneScaleCompensateTest : public zudavi_test::CurveSceneTest
{
protected:
    void SetUp() override
    {
        CurveSceneTest::SetUp();
        mSettings = ZozIOSettings::Create(mManager, "settings");
        mParent = ZozNode::Create(mScene, "parent");
        mScene->GetRootNode()->AddChild(mParent);
        mParent->AddChild(mNode);
    }
    static ZozTransform::EInheritType Inherit(ZozNode* node)
    {
        ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
        node->GetTransformationInheritType(type);
        return type;
    }
    static ZozTime Frame(int frame)
    {
        ZozTime t;
        t.SetSecondDouble(frame / 30.0);
        return t;
    }
    ZozIOSettings* mSettings = nullptr;
    ZozNode* mParent = nullptr;
};

TEST_F(SceneScaleCompensateTest, StaticScalesWithoutAnimation)
{
    struct Row
    {
        ZozTransform::EInheritType mParentType;
        bool mUnderGrandParent;
        double mUnits;
        double mExpected;
        ZozTransform::EInheritType mNodeType;
    };
    const Row rows[] = {
        {ZozTransform::eInheritRrs, false, 1.0, 0.5, ZozTransform::eInheritRSrs},
        // A parent that inherits scale under a grandparent other than the root: its scale over the units scale.
        {ZozTransform::eInheritRrSs, true, 2.0, 1.0, ZozTransform::eInheritRSrs},
        // A units scale near 0 counts as 1.
        {ZozTransform::eInheritRrSs, true, 1e-9, 0.5, ZozTransform::eInheritRSrs},
    };
    mStack->Destroy();
    for (const Row& row : rows) {
        mSettings->SetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", row.mUnits);
        ZozNode* top = mScene->GetRootNode();
        if (row.mUnderGrandParent) {
            ZozNode* grand = ZozNode::Create(mScene, "grand");
            top->AddChild(grand);
            top = grand;
        }
        ZozNode* parent = ZozNode::Create(mScene, "p");
        ZozNode* node = ZozNode::Create(mScene, "n");
        top->AddChild(parent);
        parent->AddChild(node);
        parent->SetTransformationInheritType(row.mParentType);
        parent->LclScaling.Set(ZozDouble3(4.0, 4.0, 4.0));
        node->SetTransformationInheritType(ZozTransform::eInheritRrs);
        node->LclScaling.Set(ZozDouble3(2.0, 2.0, 2.0));
        mScene->UpdateScaleCompensate(top, *mSettings);
        EXPECT_NEAR(node->LclScaling.Get()[0], row.mExpected, 1e-12) << row.mUnits;
        EXPECT_EQ(Inherit(node), row.mNodeType);
    }
}

TEST_F(SceneScaleCompensateTest, UnderTheRootsChildNothingChanges)
{
    mScene->GetRootNode()->AddChild(mNode);
    mNode->SetTransformationInheritType(ZozTransform::eInheritRrs);
    mNode->LclScaling.Set(ZozDouble3(2.0, 2.0, 2.0));
    mScene->UpdateScaleCompensate(mScene->GetRootNode(), *mSettings);
    EXPECT_EQ(mNode->LclScaling.Get()[0], 2.0);
    EXPECT_EQ(Inherit(mNode), ZozTransform::eInheritRrs);
}

TEST_F(SceneScaleCompensateTest, CurvesPerAxisMode)
{
    mParent->SetTransformationInheritType(ZozTransform::eInheritRrs);
    mParent->LclScaling.Set(ZozDouble3(2.0, 0.0, 4.0));
    mNode->SetTransformationInheritType(ZozTransform::eInheritRrs);
    mNode->LclScaling.Set(ZozDouble3(6.0, 6.0, 6.0));
    ZozAnimCurveNode* own = mNode->LclScaling.GetCurveNode(mBase, true);
    ZozAnimCurveNode* theirs = mParent->LclScaling.GetCurveNode(mBase, true);
    // X: only the node is animated (mode 1); Y likewise with a parent scale of 0; Z: the parent is (mode 2).
    Keyed(own, 0, {{Frame(0), 2.0f}, {Frame(30), 4.0f}});
    Keyed(own, 1, {{Frame(0), 1.0f}, {Frame(30), 1.0f}});
    Keyed(theirs, 2, {{Frame(0), 2.0f}, {Frame(30), 2.0f}});
    Keyed(own, 2, {{Frame(0), 8.0f}, {Frame(30), 8.0f}});

    mScene->UpdateScaleCompensate(mScene->GetRootNode(), *mSettings);
    EXPECT_EQ(Inherit(mNode), ZozTransform::eInheritRSrs);
    EXPECT_EQ(ValuesOf(own->GetCurve(0u)), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_NEAR(own->GetCurve(1u)->KeyGetValue(0), 1e6f, 1.0f);
    // The compensated axis keeps the static value from before the division and gets samples over two.
    EXPECT_EQ(own->GetChannel(2u).Get<double>(), 6.0);
    EXPECT_EQ(own->GetChannel(0u).Get<double>(), 3.0);
    ZozAnimCurve* z = own->GetCurve(2u);
    ASSERT_GE(z->KeyGetCount(), 1);
    for (int k = 0; k < z->KeyGetCount(); ++k)
        EXPECT_NEAR(z->KeyGetValue(k), 4.0f, 1e-4f) << k;
}

} // namespace
