// Shape-channel names and properties, the ZOZ 5 renaming of shapes and curve nodes and its revert, and the
// merging of duplicate shape channels.
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

// A geometry on a node with one target shape "Up", and two takes whose base layers animate its channel.
class ZozGeometryShapeNamesTest : public GeometryTest
{
protected:
    // Builds the chain geometry, blend shape, channel, target shape, and per take a curve node on
    // the channel's DeformPercent. The flag picks mesh or NURBS surface, since renaming and
    // merging treat the two differently. A second call replaces all the members with a new scene's
    // objects.
    void Build(bool mesh)
    {
        mScene = ZozScene::Create(mManager, "scene");
        ZozNode* node = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(node);
        // The casts give both branches one type, which the conditional operator needs for two
        // different classes.
        mGeometry = mesh ? static_cast<ZozGeometry*>(ZozMesh::Create(mScene, "geometry"))
                         : static_cast<ZozGeometry*>(ZozNurbsSurface::Create(mScene, "geometry"));
        node->SetNodeAttribute(mGeometry);
        ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "blend");
        mChannel = ZozBlendShapeChannel::Create(mScene, "channel");
        mShape = ZozShape::Create(mScene, "Up");
        ASSERT_TRUE(mChannel->AddTargetShape(mShape, 100));
        ASSERT_TRUE(blendShape->AddBlendShapeChannel(mChannel));
        ASSERT_GE(mGeometry->AddDeformer(blendShape), 0);
        for (int i = 0; i < 2; ++i) {
            // The stack names are what the tests pass to the conversion and the revert to choose a
            // take.
            ZozAnimStack* stack = ZozAnimStack::Create(mScene, i == 0 ? "Take 001" : "Take 002");
            mLayers[i] = ZozAnimLayer::Create(stack, "base");
            mCurveNodes[i] = mLayers[i]->CreateCurveNode(mChannel->DeformPercent);
            ASSERT_NE(mCurveNodes[i], nullptr);
        }
    }

    ZozScene* mScene = nullptr;
    ZozGeometry* mGeometry = nullptr;
    ZozBlendShapeChannel* mChannel = nullptr;
    ZozShape* mShape = nullptr;
    // Index 0 belongs to "Take 001" and index 1 to "Take 002", here and in mCurveNodes.
    ZozAnimLayer* mLayers[2] = {};
    ZozAnimCurveNode* mCurveNodes[2] = {};
};

// Trailing blanks, tabs and newlines are cut before the suffix is added, and a name that already
// ends in the suffix does not get a second one.
TEST_F(ZozGeometryShapeNamesTest, ChannelNames)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Smile  ", "Smile (Shape)"}, {"Smile (Shape)", "Smile (Shape)"}, {"", " (Shape)"}, {"a\t\n", "a (Shape)"}};
    for (const auto& c : cases)
        EXPECT_STREQ(ZozGeometry::CreateShapeChannelName(ZozString(c.name)).Buffer(), c.expected) << c.name;
    // The index counts from zero and the name from one, in two digits: 2 gives "Shape 03 (Shape)".
    // A negative index gives an empty name.
    EXPECT_STREQ(ZozGeometry::CreateShapeChannelName(2).Buffer(), "Shape 03 (Shape)");
    EXPECT_STREQ(ZozGeometry::CreateShapeChannelName(-1).Buffer(), "");
}

TEST_F(ZozGeometryShapeNamesTest, ChannelPropertiesAreMadeOnce)
{
    Build(false);
    ZozString name("Up (Shape)");
    mGeometry->CreateShapeChannelProperties(name);
    ZozProperty property(mGeometry->mRootProperty.GetPropertyHandle().Find("Up (Shape)", true));
    ASSERT_TRUE(property.IsValid());
    EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_EQ(property.Get<double>(), 0.0);
    // A value other than the initial 0 reveals whether the second call resets or replaces the
    // property; it has to find the existing one and leave it alone.
    property.Set(5.0);
    mGeometry->CreateShapeChannelProperties(name);
    EXPECT_EQ(property.Get<double>(), 5.0);
}

// Converting exchanges roles: the shape gets the numbered name and the curve node takes the
// shape's old name "Up". Reverting gives "Up" back to the shape and names the curve node after the
// number, with the suffix.
TEST_F(ZozGeometryShapeNamesTest, NurbsShapesTakeZoz5NamesAndGetThemBack)
{
    Build(false);
    mGeometry->ClearTemporaryShapeNames();
    mGeometry->ConvertShapeNamesToV5Format(ZozString("Take 001"));
    EXPECT_STREQ(mShape->GetName(), "Shape 01");
    EXPECT_STREQ(mCurveNodes[0]->GetName(), "Up");
    mGeometry->RevertShapeNamesToV6Format(ZozString("Take 001"));
    EXPECT_STREQ(mShape->GetName(), "Up");
    EXPECT_STREQ(mCurveNodes[0]->GetName(), "Shape 01 (Shape)");
    mGeometry->ClearTemporaryShapeNames();
    // Without rows the revert changes nothing.
    mShape->SetName("Other");
    mGeometry->RevertShapeNamesToV6Format(ZozString("Take 001"));
    EXPECT_STREQ(mShape->GetName(), "Other");
}

// When the second take is converted, the shape is already called "Shape 01". The revert must still
// arrive at "Up", so the second conversion must not make "Shape 01" count as the original name.
TEST_F(ZozGeometryShapeNamesTest, TwoTakesRestoreTheNamesBeforeConversion)
{
    Build(false);
    mGeometry->ConvertShapeNamesToV5Format(ZozString("Take 001"));
    mGeometry->ConvertShapeNamesToV5Format(ZozString("Take 002"));
    EXPECT_STREQ(mShape->GetName(), "Shape 01");
    mGeometry->RevertShapeNamesToV6Format(ZozString("Take 001"));
    mGeometry->RevertShapeNamesToV6Format(ZozString("Take 002"));
    EXPECT_STREQ(mShape->GetName(), "Up");
    EXPECT_STREQ(mCurveNodes[1]->GetName(), "Shape 01 (Shape)");
    mGeometry->ClearTemporaryShapeNames();
}

// On a mesh the shape is never renumbered. Only the curve node's name changes, to "Up" on
// conversion and to "Up (Shape)" on revert.
TEST_F(ZozGeometryShapeNamesTest, MeshesKeepTheirShapeNames)
{
    Build(true);
    mGeometry->ConvertShapeNamesToV5Format(ZozString("Take 001"));
    EXPECT_STREQ(mShape->GetName(), "Up");
    EXPECT_STREQ(mCurveNodes[0]->GetName(), "Up");
    mGeometry->RevertShapeNamesToV6Format(ZozString("Take 001"));
    EXPECT_STREQ(mCurveNodes[0]->GetName(), "Up (Shape)");
    // An empty take changes nothing.
    mGeometry->ConvertShapeNamesToV5Format(ZozString(""));
    EXPECT_STREQ(mCurveNodes[0]->GetName(), "Up (Shape)");
    mGeometry->ClearTemporaryShapeNames();
}

// "Up" and "Up (Shape)" stand for the same channel, once without and once with the suffix. On a
// NURBS surface the suffixed one is folded into the other; on a mesh both remain.
TEST_F(ZozGeometryShapeNamesTest, DuplicateShapeChannelsMerge)
{
    for (bool mesh : {false, true}) {
        Build(mesh);
        ZozString own("Up");
        ZozString duplicate("Up (Shape)");
        mGeometry->CreateShapeChannelProperties(own);
        mGeometry->CreateShapeChannelProperties(duplicate);
        ZozProperty ownProperty(mGeometry->mRootProperty.GetPropertyHandle().Find("Up", true));
        ZozProperty duplicateProperty(mGeometry->mRootProperty.GetPropertyHandle().Find("Up (Shape)", true));
        ZozAnimCurveNode* kept = mLayers[0]->CreateCurveNode(ownProperty);
        ZozAnimCurveNode* merged = mLayers[0]->CreateCurveNode(duplicateProperty);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(merged, nullptr);
        // Only the duplicate's node gets a curve. The kept node starts empty, so a curve found
        // there later must have come from the merge.
        ZozAnimCurve* curve = merged->CreateCurve(merged->GetName(), 0U);
        ASSERT_NE(curve, nullptr);
        // With a null layer the call has nothing to work on, and the duplicate must still have its
        // curve node afterwards.
        mGeometry->CleanShapeChannel(nullptr, 0);
        EXPECT_EQ(duplicateProperty.GetCurveNode(mLayers[0]), merged);
        mGeometry->CleanShapeChannels(mLayers[0]);
        if (mesh) {
            EXPECT_EQ(duplicateProperty.GetCurveNode(mLayers[0]), merged) << "meshes keep both";
            EXPECT_EQ(kept->GetCurveCount(0), 0);
        } else {
            // After the merge the duplicate property has no curve node on this layer, and the kept
            // node owns the very same curve object on channel 0.
            EXPECT_EQ(duplicateProperty.GetCurveNode(mLayers[0]), nullptr);
            ASSERT_EQ(kept->GetCurveCount(0), 1);
            EXPECT_EQ(kept->GetCurve(0), curve);
        }
    }
}

} // namespace
