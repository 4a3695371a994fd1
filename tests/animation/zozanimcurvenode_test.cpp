// Curve nodes: typed creation and channel names, lookups, curves on channels, evaluation, and the stacks' curves.

#include "tests/animation/anim_scene_fixture.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/objects/zozdatatype.h"

#include <cstdio>
#include <random>

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Checks curve nodes on a scene that AnimSceneTest provides. A property's value seeds the channels
// of the node created for it, curves are then connected to single channels, and evaluation reads
// the curve where one has keys and the channel otherwise. The later fixtures look at the
// KFCurveNode view laid over the same node, which borrows the engines of the channel curves and so
// must outlive or precede them without harm. The last tests compare two ways of finding a node's
// single destination property and check the notification mask at compile time.
class AnimCurveNodeTest : public zudavi_test::AnimSceneTest
{
};

TEST_F(AnimCurveNodeTest, TranslationNodeHasThreeNamedChannelsWithTheValue)
{
    // The value has to be set before the node is created, because the channels copy it then: X, Y
    // and Z hold 1, 2 and 3, which is the i + 1 expected below.
    mNode->LclTranslation.Set(ZozDouble3(1, 2, 3));
    ZozAnimCurveNode* node = mBase->CreateCurveNode(mNode->LclTranslation);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "T");
    EXPECT_EQ(node->GetKFCurveNodeLayerType(), 1);
    ASSERT_EQ(node->GetChannelsCount(), 3u);
    const char* names[] = {"X", "Y", "Z"};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_STREQ(node->GetChannelName(int(i)).Buffer(), names[i]);
        EXPECT_EQ(node->GetChannel(i).Get<double>(), double(i + 1));
        EXPECT_TRUE(node->GetChannel(i).GetFlag(ZozPropertyFlags::eAnimatable));
    }
    // Connected to the layer and the property, which is now animated.
    EXPECT_TRUE(mBase->IsMember(node));
    EXPECT_EQ(mNode->LclTranslation.GetSrcObject<ZozAnimCurveNode>(0), node);
    EXPECT_TRUE(mNode->LclTranslation.GetFlag(ZozPropertyFlags::eAnimated));
    EXPECT_EQ(mNode->LclTranslation.GetCurveNode(mBase), node);
    double values[3] = {};
    EXPECT_TRUE(ZozAnimCurveNode::EvaluateChannels(node, values, 3, Sec(0)));
    EXPECT_EQ(values[2], 3.0);
    // A buffer of two values for three channels is refused, so the count passed has to fit the
    // node's channels.
    EXPECT_FALSE(ZozAnimCurveNode::EvaluateChannels(node, values, 2, Sec(0)));
}

TEST_F(AnimCurveNodeTest, ChannelLayoutsByStorageType)
{
    const struct
    {
        ZozDataType* mType;
        unsigned mChannels;
        const char* mLast;
    } rows[] = {
        {&ZozColor3DT, 3, "Z"},     {&ZozDouble4DT, 4, "W"},     {&ZozDouble2DT, 2, "Y"},
        {&ZozDouble4x4DT, 16, "F"}, {&ZozDoubleDT, 1, "Custom"},
    };
    // Each row reuses the property name "Custom", so node and property are both destroyed before
    // the next one starts. The plain double has no fixed letter for its only channel and takes the
    // property's name instead.
    for (const auto& row : rows) {
        ZozProperty property = ZozProperty::Create(mNode, *row.mType, "Custom", "", false);
        ZozAnimCurveNode* node = ZozAnimCurveNode::CreateTypedCurveNode(property, mScene);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetChannelsCount(), row.mChannels);
        EXPECT_STREQ(node->GetChannelName(int(row.mChannels) - 1).Buffer(), row.mLast);
        node->Destroy();
        property.Destroy();
    }
    // Both inputs are needed: a valid property without a scene gives null, and so does an invalid
    // property on a valid layer.
    EXPECT_EQ(ZozAnimCurveNode::CreateTypedCurveNode(mNode->LclTranslation, nullptr), nullptr);
    ZozProperty invalid;
    EXPECT_EQ(mBase->CreateCurveNode(invalid), nullptr);
}

TEST_F(AnimCurveNodeTest, NamesAndChannelLookups)
{
    EXPECT_STREQ(ZozAnimCurveNode::CurveNodeNameFrom("Lcl Rotation"), "R");
    EXPECT_STREQ(ZozAnimCurveNode::CurveNodeNameFrom("Lcl Scaling"), "S");
    EXPECT_STREQ(ZozAnimCurveNode::CurveNodeNameFrom(nullptr), "");
    EXPECT_STREQ(ZozAnimCurveNode::CurveNodeNameFrom("Visibility"), "Visibility");
    ZozAnimCurveNode* node = mBase->CreateCurveNode(mNode->LclRotation);
    EXPECT_EQ(node->GetKFCurveNodeLayerType(), 2);
    // For an index lookup, null and empty both mean the first channel, while an unknown name gives
    // -1. Case counts, so "z" is unknown.
    EXPECT_EQ(node->GetChannelIndex(nullptr), 0);
    EXPECT_EQ(node->GetChannelIndex(""), 0);
    EXPECT_EQ(node->GetChannelIndex("Z"), 2);
    EXPECT_EQ(node->GetChannelIndex("z"), -1);
    EXPECT_STREQ(node->GetChannelName(-1).Buffer(), "");
    EXPECT_STREQ(node->GetChannelName(3).Buffer(), "");
    // Here empty and null part ways: GetChannel("") finds nothing, but GetChannel(nullptr) is
    // channel 0. The 0u suffix picks the index overload, since a plain 0 could also convert to a
    // null pointer.
    EXPECT_FALSE(node->GetChannel("").IsValid());
    EXPECT_EQ(node->GetChannel(nullptr), node->GetChannel(0u));
    EXPECT_FALSE(node->GetChannel(7u).IsValid());
    // Find goes by the name of the property the node drives, not by the node's own short name "R".
    EXPECT_EQ(node->Find("Lcl Rotation"), node);
    EXPECT_EQ(node->Find(""), nullptr);
    EXPECT_EQ(node->Find("Other"), nullptr);
    // Visibility: one channel named and typed like the property.
    ZozAnimCurveNode* visibility = mBase->CreateCurveNode(mNode->Visibility);
    ASSERT_NE(visibility, nullptr);
    EXPECT_STREQ(visibility->GetName(), "Visibility");
    EXPECT_STREQ(visibility->GetChannelName(0).Buffer(), "Visibility");
    // A mode outside the accepted ones is refused and leaves the current mode at 0.
    EXPECT_FALSE(node->SetQuaternionInterpolation(5));
    EXPECT_EQ(node->GetQuaternionInterpolation(), 0);
}

TEST_F(AnimCurveNodeTest, CurvesOnChannels)
{
    ZozAnimCurveNode* node = mBase->CreateCurveNode(mNode->LclTranslation);
    // Set before the curve exists, so that the new curve, still without keys, evaluates to the
    // channel's 5.
    node->GetChannel("Y").Set(5.0);
    ZozAnimCurve* curve = node->CreateCurve("T", "Y");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Evaluate(Sec(1)), 5.0f);
    EXPECT_EQ(node->GetCurve(1), curve);
    EXPECT_EQ(node->GetCurveCount(1), 1);
    // Three separate refusals: an empty node name, a channel index past the last one, and a name
    // that is not this node's "T".
    EXPECT_EQ(node->CreateCurve("", 0u), nullptr);
    EXPECT_EQ(node->CreateCurve("T", 9u), nullptr);
    EXPECT_EQ(node->CreateCurve("Q", 0u), nullptr);

    ZozAnimCurve* front = ZozAnimCurve::Create(mScene, "front");
    // The last argument puts the new curve ahead of those already connected, so front becomes
    // curve 0 of channel Y and the older curve moves to 1.
    EXPECT_TRUE(node->ConnectToChannel(front, 1u, true));
    EXPECT_EQ(node->GetCurve(1, 0), front);
    EXPECT_EQ(node->GetCurve(1, 1), curve);
    EXPECT_EQ(node->GetCurve(1, 2), nullptr);
    EXPECT_FALSE(node->ConnectToChannel(front, "nope"));
    // Channel 3 does not exist on a three-channel node, so this fails and front stays on channel 1
    // for the next call to remove.
    EXPECT_FALSE(node->DisconnectFromChannel(front, 3));
    EXPECT_TRUE(node->DisconnectFromChannel(front, 1));
    EXPECT_EQ(node->GetCurve(1, 0), curve);

    // A curve decides the channel's value; a channel without one gives its own value.
    EXPECT_FALSE(node->IsAnimated());
    curve->KeyAdd(Sec(0));
    // The value 7 differs from the channel's own 5, so the evaluation below shows which of the two
    // was used.
    curve->KeySetValue(0, 7.0f);
    EXPECT_TRUE(node->IsAnimated());
    double values[3] = {};
    node->Evaluate(values, Sec(2));
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 7.0);
    // Starts reversed, from infinite to minus infinite, so it covers no time. A single key gives
    // no interval; the second key at 3 s makes it 0 to 3 s.
    ZozTimeSpan span{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
    EXPECT_FALSE(node->GetAnimationInterval(span));
    curve->KeyAdd(Sec(3));
    EXPECT_TRUE(node->GetAnimationInterval(span));
    EXPECT_EQ(span, ZozTimeSpan(Sec(0), Sec(3)));

    ZozArray<ZozAnimCurve*> curves;
    GetAllAnimCurves(mStack, curves);
    ASSERT_EQ(curves.GetCount(), 1);
    EXPECT_EQ(curves[0], curve);
    // The array still holds the first result, and a count of 1 shows that this call does not add
    // the same curve again.
    GetAllAnimCurves(mNode, mStack, curves);
    EXPECT_EQ(curves.GetCount(), 1);
}

TEST_F(AnimCurveNodeTest, CompositeNodes)
{
    ZozAnimCurveNode* parent = ZozAnimCurveNode::Create(mScene, "parent");
    ZozAnimCurveNode* child = mBase->CreateCurveNode(mNode->LclTranslation);
    // Connecting a curve node as a source of the root property is what makes the parent composite;
    // Find then reaches the child through it.
    parent->mRootProperty.ConnectSrcObject(child);
    EXPECT_TRUE(parent->IsComposite());
    EXPECT_EQ(parent->Find("Lcl Translation"), child);
    Keyed(child, 0, {{0.0, 1.0f}});
    // The parent has no curve of its own, so only the recursive form, with true, sees the key on
    // the child.
    EXPECT_FALSE(parent->IsAnimated(false));
    EXPECT_TRUE(parent->IsAnimated(true));
}

} // namespace

namespace {

// Prepares a translation node with channel values 1, 2 and 3 but a curve on X alone, so a view
// over it meets both a channel with a curve and channels without one.
class AnimCurveNodeLegacyTest : public zudavi_test::AnimSceneTest
{
protected:
    void SetUp() override
    {
        AnimSceneTest::SetUp();
        mNode->LclTranslation.Set(ZozDouble3(1, 2, 3));
        mCurveNode = mBase->CreateCurveNode(mNode->LclTranslation);
        mX = Keyed(mCurveNode, 0, {{0.0, 0.0f}, {1.0, 4.0f}});
    }

    ZozAnimCurveNode* mCurveNode = nullptr;
    ZozAnimCurve* mX = nullptr;
};

TEST_F(AnimCurveNodeLegacyTest, ViewSharesTheChannelEngines)
{
    KFCurveNode* view = mCurveNode->GetKFCurveNode();
    ASSERT_NE(view, nullptr);
    // With true the call returns only a view that already exists and builds none, which the
    // release test below depends on.
    EXPECT_EQ(mCurveNode->GetKFCurveNode(true), view);
    ASSERT_EQ(view->GetCount(), 3);
    KFCurve* xEngine = static_cast<ZozAnimCurveKFCurve*>(mX)->GetKFCurve();
    // Comparing pointers proves sharing: the view must hold the curve's own engine, not a copy
    // with equal keys.
    EXPECT_EQ(view->Get(0)->FCurveGet(), xEngine);
    // Channels without a curve get engines of the view's own, valued like the channel.
    ASSERT_NE(view->Get(2)->FCurveGet(), nullptr);
    EXPECT_EQ(view->Get(2)->FCurveGet()->GetValue(), 3.0f);
    // Building the view gave the channel curve its channel's value as default.
    EXPECT_EQ(xEngine->GetValue(), 1.0f);
    EXPECT_EQ(mCurveNode->SyncChannelsWithKFCurve(), 3u);
    EXPECT_EQ(mCurveNode->GetChannel(2u).Get<double>(), 3.0);
}

// Built, evaluated and released, then the node and its curves go in either order: the view never destroys a
// channel curve's engine (the sanitizer would report it).
TEST_F(AnimCurveNodeLegacyTest, ReleaseAndDestroyInBothOrders)
{
    for (bool nodeFirst : {true, false}) {
        // The first round destroyed the node and curve from SetUp, so the second round needs a new
        // pair, this time on the rotation.
        if (!nodeFirst) {
            mCurveNode = mBase->CreateCurveNode(mNode->LclRotation);
            mX = Keyed(mCurveNode, 0, {{0.0, 10.0f}, {1.0, 20.0f}});
        }
        // With a non-zero mode set, evaluating leaves a view behind, which the query with true
        // then finds without building one.
        ASSERT_TRUE(mCurveNode->SetQuaternionInterpolation(3));
        double values[3] = {};
        mCurveNode->Evaluate(values, Sec(0.5));
        ASSERT_NE(mCurveNode->GetKFCurveNode(true), nullptr);
        EXPECT_EQ(mCurveNode->ReleaseKFCurveNode(), nullptr);
        EXPECT_EQ(mCurveNode->GetKFCurveNode(true), nullptr);
        // Builds the view again after the release, so that the destruction below happens while a
        // view still refers to the curve's engine.
        mCurveNode->GetKFCurveNode();
        if (nodeFirst) {
            mCurveNode->Destroy();
            // The curve must survive its node intact: both keys remain, and at 1 s it still gives
            // the second key's value, 4.
            EXPECT_EQ(mX->KeyGetCount(), 2);
            EXPECT_EQ(mX->Evaluate(Sec(1)), 4.0f);
            mX->Destroy();
        } else {
            // In this order the view outlives the curve for a moment, so destroying the node must
            // not touch the engine that went with it.
            mX->Destroy();
            mCurveNode->Destroy();
        }
    }
}

} // namespace

namespace {

class AnimCurveNodeSingleTest : public zudavi_test::AnimSceneTest
{
};

// A single-channel view evaluates into a one-double array (the sanitizer watches the bounds).
TEST_F(AnimCurveNodeSingleTest, SingleChannelViewWritesOneValue)
{
    mNode->Visibility.Set(0.5);
    ZozAnimCurveNode* node = mBase->CreateCurveNode(mNode->Visibility);
    ASSERT_NE(node, nullptr);
    ZozAnimCurve* curve = Keyed(node, 0, {{0.0, 0.0f}, {1.0, 1.0f}});
    ASSERT_TRUE(node->SetQuaternionInterpolation(1));
    // Starts at a value the curve never reaches, so an evaluation that writes nothing is noticed.
    // Halfway between 0 at 0 s and 1 at 1 s the result is 0.5.
    double value = -1.0;
    node->Evaluate(&value, Sec(0.5));
    EXPECT_NEAR(value, 0.5, 1e-6);
    KFCurveNode* view = node->GetKFCurveNode(true);
    ASSERT_NE(view, nullptr);
    // With one channel the view carries the engine itself, whereas the three-channel view above
    // keeps one in each child.
    EXPECT_EQ(view->FCurveGet(), static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve());
}

// The sole destination read off the root's list answers as the property query does, over random mixes of
// destination properties and objects, long lists (held in a view once asked, and read in several runs) and
// links dropped again.
TEST_F(AnimCurveNodeTest, SoleDestinationPropertyAnswersAsTheQuery)
{
    ZozNode* other = ZozNode::Create(mScene, "other");
    ZozArray<ZozProperty> properties;
    // Gives 24 properties on each of the two nodes, 48 in all, for the links to choose from.
    for (ZozNode* owner : {mNode, other}) {
        properties.Add(owner->LclTranslation);
        properties.Add(owner->LclRotation);
        properties.Add(owner->LclScaling);
        properties.Add(owner->Visibility);
        for (int i = 0; i < 20; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "P%d", i);
            properties.Add(ZozProperty::Create(owner, ZozDoubleDT, name, "", false));
        }
    }
    ZozArray<ZozObject*> objects;
    objects.Add(mNode);
    objects.Add(other);
    objects.Add(mBase);
    for (int i = 0; i < 20; ++i)
        objects.Add(ZozNode::Create(mScene, "target"));
    // The fixed seed repeats the same 300 trials in each run, so a failing trial number can be
    // reproduced.
    std::mt19937 random(17);
    // Returns 0 up to bound - 1. The bound must be above zero, as the remainder by zero is
    // undefined.
    auto below = [&](int bound) { return int(random() % unsigned(bound)); };
    int sole = 0;
    for (int trial = 0; trial < 300; ++trial) {
        ZozAnimCurveNode* node = ZozAnimCurveNode::Create(mScene, "n");
        ASSERT_NE(node, nullptr);
        ZozProperty& root = node->mRootProperty;
        // About one trial in four draws up to 59 links; the others draw 0 to 3, where a single
        // property destination is likely.
        const int links = below(4) == 0 ? below(60) : below(4);
        for (int k = 0; k < links; ++k) {
            if (below(3) == 0)
                root.ConnectDstProperty(properties[below(properties.GetCount())]);
            else
                root.ConnectDstObject(objects[below(objects.GetCount())]);
            // Asking now and then in mid-build lets later connects and disconnects change a list
            // that has already been queried.
            if (below(8) == 0)
                root.GetDstPropertyCount();
            // The count is tested first because below cannot take a bound of zero.
            if (below(10) == 0 && root.GetDstCount() > 0)
                root.DisconnectDst(root.GetDst(below(root.GetDstCount())));
        }
        const int count = root.GetDstPropertyCount();
        // Anything but exactly one property destination expects an invalid property, however many
        // objects are also linked.
        const ZozProperty expected = count == 1 ? root.GetDstProperty(0) : ZozProperty();
        sole += count == 1;
        EXPECT_EQ(node->GetSoleDstProperty(), expected)
            << "trial " << trial << ", " << count << " of " << root.GetDstCount();
        node->Destroy();
    }
    // Both answers were met often.
    EXPECT_GT(sole, 30);
    EXPECT_LT(sole, 270);
}

} // namespace

// A curve node acts on a done connect or disconnect at either end, beside what every object does.
TEST(AnimCurveNodeSteps, DoneConnectsAndDisconnectsAtEitherEnd)
{
    constexpr uint32_t kDone =
        ZozConnectNotifyType(ZozConnectEvent::eConnected) | ZozConnectNotifyType(ZozConnectEvent::eDisconnected);
    static_assert(ZozConnectNotifyStepsOf<ZozAnimCurveNode>() == (kDone | ZozConnectNotifyStepsOf<ZozObject>()));
    // As the node's mask is kDone joined with the object's, a clear eConnecting bit here means
    // that ZozObject does not ask for that event either.
    static_assert((ZozConnectNotifyStepsOf<ZozAnimCurveNode>() & ZozConnectNotifyType(ZozConnectEvent::eConnecting)) ==
                  0);
}
