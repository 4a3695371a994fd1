// Curve-node layers: chain building and trimming, zero values, the W channel, copies, time warps and the
// extrapolation setters.

#include "tests/animation/kfcurvenode_fixture.h"

using namespace zudavi;
using namespace zudavi_test;

namespace {

// Walks the chain of layers above a base node and collects their ids, which the tests use to check
// how the chain is built, trimmed and copied. A base links to its first layer and each layer to
// the next, in ascending id order, and the base itself is not part of the list. Settings made on
// the base have to reach its layers, and new layers start with values that leave the result
// unchanged. Time warps are shared between nodes by reference count and refused where they would
// form a loop.
std::vector<int> ChainIds(KFCurveNode* node)
{
    std::vector<int> ids;
    for (KFCurveNode* layer = node->LayerGet(); layer; layer = layer->LayerGet())
        ids.push_back(layer->GetLayerID());
    return ids;
}

} // namespace

TEST_F(KFCurveNodeTest, ZeroValuesByLayerType)
{
    struct Case
    {
        int mLayerType;
        int mChildren;
        // Its length is also the expected count. Six additive channels yield four values, which is
        // all the buffer below can take.
        std::vector<double> mZero;
    };
    const Case cases[] = {
        {KFCL_NOLAYER, 3, {0, 0, 0}}, {KFCL_ADD, 3, {0, 0, 0}},     {KFCL_EULER_XYZ, 3, {0, 0, 0}},
        {KFCL_MULT, 3, {1, 1, 1}},    {KFCL_QUAT, 4, {0, 0, 0, 1}}, {KFCL_ADD, 6, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        KFCurveNode* node = Keep(KFCurveNodeCreate("N", "N", nullptr, KFCL_NOLAYER));
        for (int i = 0; i < c.mChildren; ++i)
            node->FindOrCreate(std::to_string(i).c_str(), true);
        node->SetLayerType(c.mLayerType);
        double values[4] = {-7, -7, -7, -7};
        int count = node->GetZeroValues(values);
        ASSERT_EQ(count, int(c.mZero.size())) << c.mLayerType;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(values[i], c.mZero[i]) << c.mLayerType << " @" << i;
    }
}

TEST_F(KFCurveNodeTest, CreateLayerAtKeepsIdsInOrder)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 2, 3));
    node->CallbackRegister(&NodeEventRecorder::Callback, &mRecorder);
    node->CreateLayerAt(2);
    // Made after layer 2 yet linked before it: ids ascend whatever the order of creation.
    node->CreateLayerAt(1);
    EXPECT_EQ(ChainIds(node), (std::vector<int>{1, 2}));
    size_t events = mRecorder.mEvents.size();
    node->CreateLayerAt(1);
    // Asking for a layer that exists must change nothing, not even send an event.
    EXPECT_EQ(mRecorder.mEvents.size(), events);
    EXPECT_EQ(ChainIds(node), (std::vector<int>{1, 2}));
    // ObjectLayerGet leads from a layer straight to the base, while GetPreviousLayer steps down
    // one link: 2 to 1, 1 to the base, and null below that.
    EXPECT_EQ(node->LayerGet(1)->ObjectLayerGet(), node);
    EXPECT_EQ(node->LayerGet(2)->ObjectLayerGet(), node);
    EXPECT_EQ(node->GetPreviousLayer(2), node->LayerGet(1));
    EXPECT_EQ(node->GetPreviousLayer(1), node);
    EXPECT_EQ(node->GetPreviousLayer(0), nullptr);
    EXPECT_EQ(node->GetCorrectLayer(3, false), nullptr);
    // The flag decides between looking and making. Layer 3, made here, is the one still in the
    // chain after the removal below.
    EXPECT_EQ(node->GetCorrectLayer(3, true)->GetLayerID(), 3);
    node->CallbackUnregister(&NodeEventRecorder::Callback, &mRecorder);

    // A new layer holds the neutral values; a scaling layer ones.
    double values[3];
    node->LayerGet(1)->GetValue(values);
    EXPECT_EQ(values[0], 0.0);
    KFCurveNode* scaling = Keep(Compound(KDataTypeLclScaling::DataType, "S", 2, 2, 2));
    scaling->CreateLayerAt(1);
    scaling->LayerGet(1)->GetValue(values);
    // 1 is neutral for a product; a layer starting at 0 would turn the scaling of 2 into 0.
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[2], 1.0);

    // Removing unlinks one node and keeps the order of the others.
    KFCurveNode* removed = node->RemoveLayer(2, false);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->LayerGet(), nullptr);
    EXPECT_EQ(ChainIds(node), (std::vector<int>{1, 3}));
    removed->Destroy();
    EXPECT_EQ(node->RemoveLayer(0), nullptr);
    EXPECT_EQ(node->RemoveLayer(5), nullptr);

    // Without the multi-layer flag nothing is made and every id means the base.
    KFCurveNode* single = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    single->SetMultiLayer(false);
    EXPECT_EQ(single->LayerCreate(1), nullptr);
    single->CreateLayerAt(1);
    EXPECT_EQ(single->LayerGet(), nullptr);
    EXPECT_EQ(single->GetLayerNode(4), single);
}

TEST_F(KFCurveNodeTest, QuaternionTypeAddsAndRemovesW)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    node->SetLayerType(KFCL_QUAT);
    ASSERT_EQ(node->GetCount(), 4);
    // Three angle channels cannot hold a quaternion, so the type change appends W with an unkeyed
    // curve of its own and takes it away again on the way back to Euler.
    EXPECT_STREQ(node->Get(3)->GetName(), "W");
    ASSERT_NE(node->Get(3)->FCurveGet(), nullptr);
    EXPECT_EQ(node->Get(3)->FCurveGet()->KeyGetCount(), 0);
    EXPECT_EQ(node->Get(3)->GetDataType(), KDataTypeNumber::DataType);
    node->SetLayerType(KFCL_EULER_XYZ);
    EXPECT_EQ(node->GetCount(), 3);
}

TEST_F(KFCurveNodeTest, LayerCopyFromRecursiveMatchesSourceIds)
{
    KFCurveNode* source = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    SetLayer(source, 1, {1, 1, 1});
    SetLayer(source, 3, {3, 3, 3});
    KFCurveNode* target = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    SetLayer(target, 2, {20, 20, 20});
    SetLayer(target, 3, {30, 30, 30});
    target->LayerCopyFromRecursive(source);
    // Layers are matched by id, not position: 1 is added, 2 is dropped because the source lacks
    // it, and 3 goes from 30 to 3.
    EXPECT_EQ(ChainIds(target), (std::vector<int>{1, 3}));
    double values[3];
    target->LayerGet(1)->GetValue(values);
    EXPECT_EQ(values[0], 1.0);
    target->LayerGet(3)->GetValue(values);
    EXPECT_EQ(values[2], 3.0);
    // A source without layers trims the chain.
    KFCurveNode* bare = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    target->LayerCopyFromRecursive(bare);
    EXPECT_TRUE(ChainIds(target).empty());

    // Copying with stealing moves the curves.
    KFCurveNode* thief = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    // Remembered before the copy, because stealing leaves the source channel without a curve.
    KFCurve* stolen = source->LayerGet(1)->Get(0)->FCurveGet();
    thief->CopyFrom(source, true);
    EXPECT_EQ(thief->LayerGet(1)->Get(0)->FCurveGet(), stolen);
    EXPECT_EQ(source->LayerGet(1)->Get(0)->FCurveGet(), nullptr);

    // The chain was emptied above, so layer 4 is new here; it takes the values of a layer whose
    // own id is 3.
    KFCurveNode* inserted = target->InsertOrCopyLayer(4, thief->LayerGet(3));
    ASSERT_NE(inserted, nullptr);
    inserted->GetValue(values);
    EXPECT_EQ(values[1], 3.0);
}

TEST_F(KFCurveNodeTest, SharedTimeWarpAndRefusedCycles)
{
    KFCurveNode* warp = KFCurveNodeCreate("Warp", KDataTypeTimeWarp::DataType);
    warp->FCurveSet(KFCurveCreate());
    KFCurveNode* a = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    KFCurveNode* b = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    EXPECT_TRUE(a->TimeWarpSet(warp));
    EXPECT_TRUE(b->TimeWarpSet(warp));
    // The count covers users only: two nodes make 2, and creating the warp adds nothing.
    EXPECT_EQ(warp->GetReferenceCount(), 2);
    a->TimeWarpSet(nullptr);
    EXPECT_EQ(warp->GetReferenceCount(), 1);
    EXPECT_EQ(b->TimeWarpGet(), warp);

    // A warp that is driven by the node, or by a warp the node drives, would never end its evaluation.
    EXPECT_FALSE(warp->TimeWarpSet(b));
    KFCurveNode* second = KFCurveNodeCreate("Warp2", KDataTypeTimeWarp::DataType);
    second->FCurveSet(KFCurveCreate());
    EXPECT_TRUE(warp->TimeWarpSet(second));
    // b is timed by warp and warp by second, so letting b drive second would close a loop. A check
    // of the direct neighbour alone would miss it.
    EXPECT_FALSE(second->TimeWarpSet(b));
    EXPECT_FALSE(second->TimeWarpSet(second));
    // A channel is evaluated as part of b, so b cannot supply its time either.
    EXPECT_FALSE(b->Get(0)->TimeWarpSet(b));
    // Through a layer of the warp.
    KFCurveNode* layered = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    layered->CreateLayerAt(1);
    EXPECT_TRUE(layered->TimeWarpSet(second));
    // This channel belongs to a layer of the node offered as its warp, so the search for loops has
    // to go through layers as well as children.
    EXPECT_FALSE(layered->LayerGet(1)->Get(0)->TimeWarpSet(layered));
    layered->TimeWarpSet(nullptr);
}

TEST_F(KFCurveNodeTest, ExtrapolationSettersRespectLocks)
{
    KFCurveNode* node = Keep(KFCurveNodeCreate("N", "N", nullptr));
    EXPECT_FALSE(node->SetPreExtrapolation(2, true));
    node->FCurveSet(KFCurveCreate());
    node->UserLockAdd();
    // With true the user lock is respected and the call refused; with false the value is set
    // despite the lock. The first call above failed for another reason, the node having no curve
    // yet.
    EXPECT_FALSE(node->SetPreExtrapolation(2, true));
    EXPECT_TRUE(node->SetPreExtrapolation(2, false));
    EXPECT_EQ(node->FCurveGet()->GetPreExtrapolation(), 2);
    EXPECT_TRUE(node->SetPostExtrapolationCount(5, false));
    EXPECT_EQ(node->FCurveGet()->GetPostExtrapolationCount(), 5);
    node->UserLockRemove();
    EXPECT_TRUE(node->SetPostExtrapolation(3));
    EXPECT_TRUE(node->SetPreExtrapolationCount(4));
    EXPECT_EQ(node->FCurveGet()->GetPostExtrapolation(), 3);
    EXPECT_EQ(node->FCurveGet()->GetPreExtrapolationCount(), 4);

    KFCurveNode* rotation = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    rotation->CreateLayerAt(1);
    rotation->SetRotationOrder(ZozEuler::eOrderYZX);
    rotation->SetUseQuaternion(KFCURVENODE_QUAT_SLERP);
    // Both settings were made on the base alone, yet the layer has to follow, since its rotation
    // is composed with the base's.
    EXPECT_EQ(rotation->LayerGet(1)->GetRotationOrder(), ZozEuler::eOrderYZX);
    EXPECT_EQ(rotation->LayerGet(1)->GetUseQuaternion(), KFCURVENODE_QUAT_SLERP);
}
