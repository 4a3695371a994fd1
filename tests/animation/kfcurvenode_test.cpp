// The curve-node tree: flags, children and searches, the own curve, names, cloning, locks and callbacks.

#include "tests/animation/kfcurvenode_fixture.h"
#include "zudavi/animation/kfcurvenoderecycler.h"

#include <cstring>
#include <string>
#include <vector>

using namespace zudavi;
using namespace zudavi_test;

namespace {

// Lists the names of the direct children in list order, so one comparison checks both the content
// and the order.
std::vector<std::string> ChildNames(const KFCurveNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetCount(); ++i)
        names.push_back(node->Get(i)->GetName());
    return names;
}

} // namespace

TEST_F(KFCurveNodeTest, NewNodeFlagsAndMaskedTypeGetters)
{
    KFCurveNode* node = Keep(KFCurveNodeCreate("N", "N", nullptr));
    // A new node does not start with empty flags. ClearToNew, tested further down, refuses a node
    // whose flags were set to 0.
    EXPECT_EQ(node->GetFlags(), 0x60);
    EXPECT_EQ(node->ObjectLayerGet(), node);
    EXPECT_EQ(node->GetCandidateSpecificMethod(), 1);
    EXPECT_EQ(node->GetCandidateTotalMethod(), 1);
    EXPECT_EQ(node->GetCandidateTotalTime(), ZozTime(ZozTime::sInfinite));

    node->SetIOType(1);
    node->SetTakeType(16);
    node->SetContainerType(8);
    EXPECT_EQ(node->GetIOType(), 1);
    EXPECT_EQ(node->GetTakeType(), 16);
    EXPECT_EQ(node->GetContainerType(), 8);
    // Setters keep only their own bit of the argument.
    node->SetContainerType(1);
    // The container bit is 8, so an argument of 1 is masked to 0. The call therefore clears the
    // type set before instead of leaving it alone.
    EXPECT_EQ(node->GetContainerType(), 0);
    node->SetTakeType(1);
    EXPECT_EQ(node->GetTakeType(), 0);
}

TEST_F(KFCurveNodeTest, SortedAddAndSearches)
{
    KFCurveNode* node = Keep(KFCurveNodeCreate("N", "N", nullptr));
    for (const char* name : {"b", "A", "a"})
        node->SortedAdd(KFCurveNodeCreate(name, name, nullptr));
    // Sorting by character code would give A, a, b. Here case does not keep the two letters a
    // apart from each other, and the one added last lands in front of the one already there.
    EXPECT_EQ(ChildNames(node), (std::vector<std::string>{"a", "A", "b"}));
    // A sorted add leaves the parent unset; the fixture's destroy of the parent still owns the children.
    EXPECT_EQ(node->Get(0)->GetParent(), nullptr);
    EXPECT_EQ(node->Get(3), nullptr);
    EXPECT_EQ(node->Get(-1), nullptr);

    KFCurveNode* tree = Keep(KFCurveNodeCreate("Root", "Root", nullptr));
    KFCurveNode* model = KFCurveNodeCreate("Model", "Model", nullptr);
    tree->Add(model);
    KFCurveNode* translation = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "Lcl Translation");
    model->Add(translation);
    // Child names match without regard to case, so x finds X.
    EXPECT_EQ(translation->Find("x"), 0);
    EXPECT_EQ(translation->Find("q"), -1);
    // The single capital T stands for the translation node although its name is longer. This short
    // form is case-sensitive, as the next check shows, while the full name is not.
    EXPECT_EQ(tree->FindRecursive("T"), translation);
    EXPECT_EQ(tree->FindRecursive("t"), nullptr);
    EXPECT_EQ(tree->FindRecursive("lcl translation"), translation);
    EXPECT_EQ(tree->FindRecursive(KDataTypeLclTranslation::DataType), translation);
    // Find looks at direct children only. The translation node is a grandchild of the root, so
    // only the recursive search reaches it; IsChild makes the same distinction through its second
    // argument.
    EXPECT_EQ(tree->Find(KDataTypeLclTranslation::DataType), nullptr);
    EXPECT_TRUE(tree->IsChild(translation, true));
    EXPECT_FALSE(tree->IsChild(translation, false));
    EXPECT_EQ(std::strcmp(translation->GetTypeName(), "Lcl Translation"), 0);
    // A node without a data type answers with an empty string and not null, so callers can compare
    // it directly.
    EXPECT_EQ(std::strcmp(model->GetTypeName(), ""), 0);
}

TEST_F(KFCurveNodeTest, CreationFromDataTypes)
{
    struct Case
    {
        KDataType* mType;
        int mLayerType;
        int mChildren;
    };
    // The data type decides how layers combine, rotation as Euler angles, scaling by multiplying
    // and the rest by adding, and whether the node gets three channel children.
    const Case cases[] = {
        {KDataTypeLclRotation::DataType, KFCL_EULER_XYZ, 3},
        {KDataTypeLclScaling::DataType, KFCL_MULT, 3},
        {KDataTypeLclTranslation::DataType, KFCL_ADD, 3},
        {KDataTypeReal::DataType, KFCL_ADD, 0},
    };
    for (const Case& c : cases) {
        KFCurveNode* node = Keep(FCurveNodeCreateFromDataType(c.mType, "n"));
        EXPECT_EQ(node->GetLayerType(), c.mLayerType) << c.mType->GetName();
        ASSERT_EQ(node->GetCount(), c.mChildren) << c.mType->GetName();
        for (int i = 0; i < c.mChildren; ++i) {
            // The channels start bare, with neither a curve nor a data type of their own, until
            // CreateFCurve is called on the parent.
            EXPECT_EQ(node->Get(i)->FCurveGet(), nullptr);
            EXPECT_EQ(node->Get(i)->GetDataType(), nullptr);
        }
        EXPECT_FALSE(node->FCurveCreated());
        node->CreateFCurve();
        EXPECT_TRUE(node->FCurveCreated());
        if (c.mChildren > 0) {
            // With channels present the curves go to the children, so FCurveCreated can be true
            // while the node's own curve is still null.
            EXPECT_EQ(node->FCurveGet(), nullptr);
        }
    }
    KFCurveNode* warp = Keep(FCurveNodeCreateFromDataType(KDataTypeTimeWarp::DataType, "Warp"));
    EXPECT_EQ(std::strcmp(warp->GetTimeWarpName(), ""), 0);
    KFCurveNode* unknown = Keep(KFCurveNodeCreate("U", "U", "No such type"));
    // An unknown type name is no failure: the node is made, only without a data type.
    EXPECT_EQ(unknown->GetDataType(), nullptr);
}

TEST_F(KFCurveNodeTest, TimeWarpNameFollowsTheNameUntilSet)
{
    KFCurveNode* same = Keep(KFCurveNodeCreate("Same", "Same", nullptr));
    EXPECT_STREQ(same->GetTimeWarpName(), "Same");
    same->SetTimeWarpName("Other");
    EXPECT_STREQ(same->GetName(), "Same");
    EXPECT_STREQ(same->GetTimeWarpName(), "Other");
    // The argument is the pointer returned by the node itself, so the setter has to cope with text
    // it may already hold.
    same->SetTimeWarpName(same->GetName());
    EXPECT_STREQ(same->GetTimeWarpName(), "Same");
    same->SetTimeWarpName(nullptr);
    // Null clears the time-warp name to an empty string and leaves the node's name alone.
    EXPECT_STREQ(same->GetTimeWarpName(), "");
    EXPECT_STREQ(same->GetName(), "Same");
    KFCurveNode* apart = Keep(KFCurveNodeCreate("Name", "Warp", nullptr));
    EXPECT_STREQ(apart->GetName(), "Name");
    EXPECT_STREQ(apart->GetTimeWarpName(), "Warp");
    KFCurveNode* empty = Keep(KFCurveNodeCreate("", nullptr, nullptr));
    EXPECT_STREQ(empty->GetTimeWarpName(), "");
}

TEST_F(KFCurveNodeTest, ContainerClearKeepsChildrenAndDestroyLeavesParent)
{
    KFCurveNode* owner = Keep(KFCurveNodeCreate("Owner", "Owner", nullptr));
    KFCurveNode* child = KFCurveNodeCreate("C", "C", nullptr);
    owner->Add(child);
    KFCurveNode* container = Keep(KFCurveNodeCreate("List", "List", nullptr));
    // The type is set before the child is added, because it makes the node a plain list: Add then
    // leaves the child's parent as it was, and Clear drops the entries without destroying them.
    container->SetContainerType(8);
    container->Add(child);
    EXPECT_EQ(child->GetParent(), owner);
    container->Clear();
    EXPECT_EQ(container->GetCount(), 0);
    EXPECT_EQ(child->GetParent(), owner);
    EXPECT_EQ(owner->GetCount(), 1);

    // Destroying a child takes it out of its parent's list.
    child->Destroy();
    // The container was cleared earlier, so the child is now in neither list, and teardown does
    // not meet it again when it destroys both nodes.
    EXPECT_EQ(owner->GetCount(), 0);
    // Index operations outside the list change nothing.
    owner->Delete(5);
    owner->Remove(-1);
}

TEST_F(KFCurveNodeTest, OwnCurveSetAndEvents)
{
    KFCurveNode* node = Keep(KFCurveNodeCreate("N", "N", nullptr));
    node->CallbackRegister(&NodeEventRecorder::Callback, &mRecorder);
    KFCurve* first = KFCurveCreate();
    EXPECT_EQ(node->FCurveSet(first), nullptr);
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(mRecorder.mEvents[0].mType, 0x4);
    // The present curve again: nothing, no event.
    EXPECT_EQ(node->FCurveSet(first), nullptr);
    EXPECT_EQ(mRecorder.mEvents.size(), 1u);
    // The old curve comes back when kept.
    KFCurve* second = KFCurveCreate();
    // With false the old curve is handed back and belongs to the caller, who must destroy it, as
    // the next line does. With true the node disposes of it and returns null.
    EXPECT_EQ(node->FCurveSet(second, false), first);
    first->Destroy();
    EXPECT_EQ(node->FCurveSet(KFCurveCreate(), true), nullptr);
    // Three different curves were set, so the id is 3; setting the present curve again did not
    // count.
    EXPECT_EQ(node->GetNodeUpdateId(), 3u);
    node->CallbackUnregister(&NodeEventRecorder::Callback, &mRecorder);
}

TEST_F(KFCurveNodeTest, CallbackOrderGatheringAndUpdateIds)
{
    KFCurveNode* node = Keep(KFCurveNodeCreate("N", "N", nullptr));
    // Without a record nothing counts.
    node->FCurveSet(KFCurveCreate(), true);
    node->SetVisibility(false);
    // The callback record holds the update id, so changes made before the first registration leave
    // it at 0.
    EXPECT_EQ(node->GetNodeUpdateId(), 0u);
    EXPECT_TRUE(node->CallbackIsEnable());

    mRecorder.mTag = 1;
    mOther.mTag = 2;
    std::vector<int> order;
    // Callbacks are plain function pointers with an object pointer beside them, so these are
    // static functions that get the vector through the object argument and cannot capture it.
    struct Order
    {
        static void First(KFCurveNode*, KFCurveNodeEvent*, void* object)
        {
            static_cast<std::vector<int>*>(object)->push_back(1);
        }
        static void Second(KFCurveNode*, KFCurveNodeEvent*, void* object)
        {
            static_cast<std::vector<int>*>(object)->push_back(2);
        }
    };
    node->CallbackRegister(&Order::First, &order);
    node->CallbackRegister(&Order::Second, &order);
    node->CallbackRegister(&NodeEventRecorder::Callback, &mRecorder);
    node->CallbackAddEvent(0x40);
    // Last registered first.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(mRecorder.mEvents[0].mType, 0x40);

    order.clear();
    mRecorder.mEvents.clear();
    // While callbacks are off, events are gathered and not lost. The two curve changes below
    // become one event with a count of 2, sent when callbacks are turned on again.
    node->CallbackEnable(false);
    EXPECT_FALSE(node->CallbackIsEnable());
    node->FCurveSet(KFCurveCreate(), true);
    node->FCurveSet(KFCurveCreate(), true);
    EXPECT_TRUE(mRecorder.mEvents.empty());
    node->CallbackEnable(true);
    // Flushing runs first to last, once, with the gathered event.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(mRecorder.mEvents.size(), 1u);
    EXPECT_EQ(mRecorder.mEvents[0].mType, 0x4);
    EXPECT_EQ(mRecorder.mEvents[0].mCount, 2);
    // The id counts changes and not calls to listeners: one for the 0x40 event and two for the
    // gathered curve changes make 3.
    EXPECT_EQ(node->GetNodeUpdateId(), 3u);

    // Unregistering removes the matching pair only.
    node->CallbackUnregister(&Order::Second, &order);
    order.clear();
    node->CallbackAddEvent(0x1);
    EXPECT_EQ(order, (std::vector<int>{1}));
    node->CallbackUnregister(&Order::First, &order);
    node->CallbackUnregister(&NodeEventRecorder::Callback, &mRecorder);
    // The record outlives its last callback; removing the final pair leaves it in place with an
    // empty list.
    EXPECT_TRUE(node->HasCallbackRecord());
    // An unregister that matches nothing on an empty list frees the record.
    node->CallbackUnregister(&NodeEventRecorder::Callback, &mRecorder);
    EXPECT_FALSE(node->HasCallbackRecord());
}

TEST_F(KFCurveNodeTest, DestructionEventAndVisibility)
{
    // The node is not given to Keep, because the test destroys it itself and teardown would
    // destroy it a second time.
    KFCurveNode* node = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "T");
    node->CallbackRegister(&NodeEventRecorder::Callback, &mRecorder);
    // A child index of -1 reaches all the channels. The later call names channel 1, so that one is
    // hidden while the parent stays visible.
    node->SetVisibility(true, true, true, -1);
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_TRUE(node->Get(2)->GetVisibility());
    node->SetVisibility(false, false, true, 1);
    EXPECT_FALSE(node->Get(1)->GetVisibility());
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_FALSE(node->IsEditable());
    node->Destroy();
    // The listener hears the two visibility calls and then the destruction. By now the node
    // pointers in the entries point to a destroyed node, so only the types may be read.
    ASSERT_EQ(mRecorder.mEvents.size(), 3u);
    EXPECT_EQ(mRecorder.mEvents[0].mType, 0x1);
    EXPECT_EQ(mRecorder.mEvents[2].mType, 0x2);
}

TEST_F(KFCurveNodeTest, TemplatesShareNamesAndClonesCopyKeys)
{
    KFCurveNode* source = Keep(FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "R"));
    source->CreateFCurve();
    Keys(source->Get(0), {{0.0, 1.0f}, {1.0, 2.0f}});
    // This is not the order a new node has, so finding it on the copy shows that it was copied.
    source->SetRotationOrder(ZozEuler::eOrderZYX);

    // Making a node from another shares its name info and copies settings such as the rotation
    // order, but takes no children.
    KFCurveNode* copy = Keep(KFCurveNodeCreate(source));
    EXPECT_EQ(copy->TemplateGet(), source);
    EXPECT_EQ(copy->GetNameInfo(), source->GetNameInfo());
    EXPECT_EQ(copy->GetRotationOrder(), ZozEuler::eOrderZYX);
    EXPECT_EQ(copy->GetCount(), 0);
    copy->SetTimeWarpName("Shared");
    // The name info is one shared object, so a time-warp name set on the copy shows on the source
    // as well.
    EXPECT_EQ(std::strcmp(source->GetTimeWarpName(), "Shared"), 0);

    KFCurveNode* clone = Keep(source->Clone(false));
    ASSERT_EQ(clone->GetCount(), 3);
    EXPECT_EQ(clone->Get(0)->FCurveGet()->KeyGetCount(), 2);
    // The keys are copied into a curve of the clone's own; sharing the curve would let edits to
    // one node change the other.
    EXPECT_NE(clone->Get(0)->FCurveGet(), source->Get(0)->FCurveGet());
    EXPECT_EQ(clone->GetLayerType(), KFCL_EULER_XYZ);
    // CloneTemplate makes the curves but leaves them without keys. It also gives the node layer id
    // 2 and makes the source its object layer, as a new layer of the source needs.
    KFCurveNode* empty = Keep(source->CloneTemplate(false, false, true, 2));
    EXPECT_EQ(empty->Get(0)->FCurveGet()->KeyGetCount(), 0);
    EXPECT_EQ(empty->GetLayerID(), 2);
    EXPECT_EQ(empty->ObjectLayerGet(), source);

    // The name info outlives its first owner.
    KFCurveNode* templated = Keep(source->Clone(true));
    // Teardown destroys nodes in the order they were kept, so the source goes before the nodes
    // that share its names. This works only if the name info lives until its last user is gone.
    EXPECT_EQ(templated->GetNameInfo(), source->GetNameInfo());
    EXPECT_EQ(templated->Get(1)->GetNameInfo(), source->Get(1)->GetNameInfo());

    KFCurveNode* data = Keep(FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "R"));
    clone->DataNodeSet(data, true);
    EXPECT_EQ(clone->DataNodeGet(), data);
    // With true the link goes down the tree and pairs children by index, so channel 2 points to
    // channel 2 of the data node.
    EXPECT_EQ(clone->Get(2)->DataNodeGet(), data->Get(2));
    clone->DataNodeSet(clone, false);
    // A node may be its own data node; passing false keeps this link to the node itself.
    EXPECT_EQ(clone->DataNodeGet(), clone);
}

TEST_F(KFCurveNodeTest, UserLocksReachChildrenAndLayers)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    node->CreateLayerAt(1);
    node->UserLockAdd();
    EXPECT_TRUE(node->IsUserLocked());
    EXPECT_TRUE(node->Get(0)->IsUserLocked());
    EXPECT_TRUE(node->LayerGet(1)->IsUserLocked());
    // One lock on the base node reaches its channels, its layers and the channels of those layers.
    // The removal has to follow the same path, or a layer channel would stay locked.
    EXPECT_TRUE(node->LayerGet(1)->Get(2)->IsUserLocked());
    node->UserLockRemove();
    EXPECT_FALSE(node->LayerGet(1)->Get(2)->IsUserLocked());

    unsigned before = node->GetValuesUpdateId();
    double values[3] = {1, 2, 3};
    node->LayerGet(1)->SetValue(values);
    // The values id of the base node also covers its layers, so a result cached from all layers
    // can be seen to be stale after a change in one of them.
    EXPECT_NE(node->GetValuesUpdateId(), before);
}

TEST_F(KFCurveNodeTest, ClearToNewLetsTheTreeAndTheWarpGo)
{
    KFCurveNode* root = KFCurveNodeCreate("temp", static_cast<KDataType*>(nullptr));
    Keep(root);
    KFCurveNode* warp = Keep(KFCurveNodeCreate("Warp", KDataTypeTimeWarp::DataType));
    warp->FCurveSet(KFCurveCreate());
    // The hold a reader keeps on the warps it made.
    warp->IncReferenceCount();
    // The second round runs on the node cleared by the first, to show that a cleared node can be
    // filled again like a new one.
    for (int round = 0; round < 2; ++round) {
        KFCurveNode* t = KFCurveNodeCreate("T", "T", nullptr);
        root->Add(t);
        for (const char* axis : {"X", "Y", "Z"}) {
            KFCurveNode* channel = KFCurveNodeCreate(axis, axis, nullptr);
            channel->FCurveSet(KFCurveCreate());
            t->Add(channel);
        }
        // A channel under the root with a warp hands it to the root.
        ASSERT_TRUE(root->TimeWarpSet(warp));
        // One reference is the hold taken above and one comes from the root. Clearing must give
        // back just the root's, leaving 1, so the warp survives for its other user.
        EXPECT_EQ(warp->GetReferenceCount(), 2);
        EXPECT_TRUE(root->ClearToNew("temp")) << round;
        EXPECT_EQ(root->GetCount(), 0);
        EXPECT_EQ(root->TimeWarpGet(), nullptr);
        EXPECT_EQ(warp->GetReferenceCount(), 1);
        EXPECT_EQ(root->FCurveGet(), nullptr);
        // The time-warp name returns to the node's own name, as on a new node created under that
        // name.
        EXPECT_STREQ(root->GetTimeWarpName(), "temp");
    }
    // ClearToNew does not rename: a different name is refused even though the node is otherwise as
    // new.
    EXPECT_FALSE(root->ClearToNew("other"));
}

TEST_F(KFCurveNodeTest, ClearToNewRefusesWhatANewNodeWouldNotHave)
{
    // Each change leaves something Clear does not take back.
    const std::vector<std::pair<const char*, void (*)(KFCurveNode&, KFCurveNode&)>> cases = {
        {"layer type", [](KFCurveNode& n, KFCurveNode&) { n.SetLayerType(KFCL_ADD); }},
        {"reference", [](KFCurveNode& n, KFCurveNode&) { n.IncReferenceCount(); }},
        {"user lock", [](KFCurveNode& n, KFCurveNode&) { n.UserLockAdd(); }},
        {"time-warp name", [](KFCurveNode& n, KFCurveNode&) { n.SetTimeWarpName("Other"); }},
        {"shared name", [](KFCurveNode& n, KFCurveNode& other) { other.SetNameInfo(n.GetNameInfo()); }},
        {"parent", [](KFCurveNode& n, KFCurveNode& other) { other.Add(&n); }},
        {"rotation order", [](KFCurveNode& n, KFCurveNode&) { n.SetRotationOrder(ZozEuler::eOrderZYX); }},
        {"flags", [](KFCurveNode& n, KFCurveNode&) { n.SetFlags(0); }},
        {"callback", [](KFCurveNode& n,
                        KFCurveNode&) { n.CallbackRegister([](KFCurveNode*, KFCurveNodeEvent*, void*) {}, nullptr); }},
    };
    for (const auto& c : cases) {
        KFCurveNode* other = Keep(KFCurveNodeCreate("Other", "Other", nullptr));
        KFCurveNode* node = KFCurveNodeCreate("temp", static_cast<KDataType*>(nullptr));
        // In the parent case the node becomes a child of the other node and is destroyed along
        // with it, so keeping it too would destroy it twice.
        if (std::strcmp(c.first, "parent") != 0)
            Keep(node);
        // Clearing has to succeed before the change, so that the refusal afterwards can only come
        // from that one change.
        ASSERT_TRUE(node->ClearToNew("temp")) << c.first;
        c.second(*node, *other);
        EXPECT_FALSE(node->ClearToNew("temp")) << c.first;
        if (std::strcmp(c.first, "user lock") == 0)
            node->UserLockRemove();
    }
}

TEST_F(KFCurveNodeTest, RecycledNodesComeBackNewByName)
{
    KFCurveNodeRecycler recycler;
    KFCurveNode* root = Keep(KFCurveNodeCreate("temp", static_cast<KDataType*>(nullptr)));
    // Without a scope the channel nodes are new ones.
    KFCurveNode* t = KFCurveNodeRecycler::MakeChannel("T");
    KFCurveNode* listened = nullptr;
    {
        const KFCurveNodeRecycler::Scope scope(recycler);
        root->Add(t);
        for (const char* axis : {"X", "Y", "Z"}) {
            KFCurveNode* channel = KFCurveNodeRecycler::MakeChannel(axis);
            channel->FCurveSet(KFCurveCreate());
            t->Add(channel);
        }
        // A changed layer type is one of the things ClearToNew refuses, so Y cannot be kept and
        // will be destroyed.
        t->Get(1)->SetLayerType(KFCL_ADD);
        listened = KFCurveNodeRecycler::MakeChannel("L");
        listened->CallbackRegister(&NodeEventRecorder::Callback, &mRecorder);
        root->Add(listened);
    }
    const KFCurveNode* x = t->Get(0);
    recycler.TakeChildren(*root);
    EXPECT_EQ(root->GetCount(), 0);
    // The listened node was told of its end, and the changed one went too: T, X and Z are kept.
    ASSERT_FALSE(mRecorder.mEvents.empty());
    EXPECT_NE(mRecorder.mEvents.back().mType & KFCURVENODEEVENT_DESTROY, 0);
    // Five nodes hang below the root: T with X, Y and Z, and L. Y and L are dropped, which leaves
    // 3.
    EXPECT_EQ(recycler.GetSpareCount(), 3);

    // Declared after the recycler, the scope ends before it when the test returns, so it does not
    // refer to a recycler that is gone.
    const KFCurveNodeRecycler::Scope scope(recycler);
    KFCurveNode* again = KFCurveNodeRecycler::MakeChannel("X");
    // The same address shows that the node was reused. The checks below show that it kept no
    // curve, parent or children from its earlier use.
    EXPECT_EQ(again, x);
    EXPECT_EQ(again->GetCount(), 0);
    EXPECT_EQ(again->FCurveGet(), nullptr);
    EXPECT_EQ(again->GetParent(), nullptr);
    EXPECT_STREQ(again->GetTimeWarpName(), "X");
    EXPECT_TRUE(again->ClearToNew("X"));
    // A node taken out of the recycler needs an owner again; under the root it is destroyed by
    // teardown.
    root->Add(again);
    // A name no kept node has is made new; a kept node's name matches exactly.
    KFCurveNode* y = KFCurveNodeRecycler::MakeChannel("Y");
    root->Add(y);
    // Taking X brought the count from 3 to 2. Y was destroyed and not kept, so it is made new and
    // the count stays.
    EXPECT_EQ(recycler.GetSpareCount(), 2);
    KFCurveNode* lower = KFCurveNodeRecycler::MakeChannel("t");
    root->Add(lower);
    EXPECT_STREQ(lower->GetName(), "t");
    EXPECT_EQ(recycler.GetSpareCount(), 2);
}

TEST_F(KFCurveNodeTest, KeptCurveBlocksMakeCurvesAsNew)
{
    // Reads three process-wide counters, for key memory, free key buffers and key attributes.
    // Other curves may already have moved them, so the test compares differences and never
    // absolute values.
    auto pools = [] {
        return std::vector<int>{KFCurve::smGlobalRecordingMemory, KFCurve::smGlobalKeyBufferQueue->GetFreeCount(),
                                KFCurve::smGlobalKeyAttrMemoryPool->GetAllocationCount()};
    };
    auto change = [](const std::vector<int>& from, const std::vector<int>& to) {
        return std::vector<int>{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    };
    // Moves many fields away from their defaults, so that anything left behind in a reused block
    // shows up when it is compared with a new curve.
    auto fill = [](KFCurve* curve, int keys) {
        for (int i = 0; i < keys; ++i)
            curve->KeyAppendFast(Sec(i), float(i % 7));
        const float color[3] = {0.1f, 0.2f, 0.3f};
        curve->SetColor(color);
        curve->SetValue(3.0f);
        curve->SetPreExtrapolation(KFCurve::eExtrapolationRepetition);
        curve->SetPostExtrapolationCount(4);
        curve->KeySetOptimizeThreshold(40);
        curve->Evaluate(Sec(1.5));
    };
    // What destroying such a curve gives back to the process-wide pools.
    KFCurve* twin = KFCurveCreate();
    fill(twin, 100);
    // Read after the fill, so the difference covers the destruction alone. The recycler must later
    // give back the same amounts for a curve filled in the same way.
    const std::vector<int> beforeTwin = pools();
    twin->Destroy();
    const std::vector<int> twinGoes = change(beforeTwin, pools());

    struct Seen
    {
        std::vector<int> mTypes;
        static void Callback(KFCurve*, KFCurveEvent* event, void* object)
        {
            static_cast<Seen*>(object)->mTypes.push_back(event->mEventType);
        }
    } seen;
    KFCurveNodeRecycler recycler;
    KFCurveNode* root = Keep(KFCurveNodeCreate("temp", static_cast<KDataType*>(nullptr)));
    KFCurve* keyed = nullptr;
    KFCurve* listened = nullptr;
    {
        const KFCurveNodeRecycler::Scope scope(recycler);
        KFCurveNode* x = KFCurveNodeRecycler::MakeChannel("X");
        root->Add(x);
        x->FCurveSet(keyed = KFCurveNodeRecycler::MakeCurve());
        fill(keyed, 100);
        KFCurveNode* y = KFCurveNodeRecycler::MakeChannel("Y");
        root->Add(y);
        // This curve gets no keys, so in the comparison below only the filled curve is expected to
        // move the counters.
        y->FCurveSet(listened = KFCurveNodeRecycler::MakeCurve());
        listened->CallbackRegister(&Seen::Callback, &seen);
    }
    const std::vector<int> beforeTake = pools();
    recycler.TakeChildren(*root);
    // The curves went at the same step and gave back what a destroyed curve gives; their listener was told.
    EXPECT_EQ(change(beforeTake, pools()), twinGoes);
    ASSERT_FALSE(seen.mTypes.empty());
    EXPECT_NE(seen.mTypes.back() & KFCURVEEVENT_DESTROY, 0);
    // The listener sits on the curve and not on the node, so node Y can still be kept. Both nodes
    // and both curve blocks remain.
    EXPECT_EQ(recycler.GetSpareCount(), 2);
    EXPECT_EQ(recycler.GetCurveBlockCount(), 2);

    // Making a curve resets this global time tolerance. It is set to an odd value first, to show
    // that a curve made in a kept block has the same side effect as a new one.
    gsTimeEpsilon = ZozTime(7);
    KFCurve* kept = nullptr;
    {
        const KFCurveNodeRecycler::Scope scope(recycler);
        kept = KFCurveNodeRecycler::MakeCurve();
    }
    // Either block may be handed out; the test does not depend on their order. The old pointers
    // serve only as addresses here, since the curves they named are gone.
    EXPECT_TRUE(kept == keyed || kept == listened);
    EXPECT_EQ(recycler.GetCurveBlockCount(), 1);
    EXPECT_EQ(gsTimeEpsilon, ZozTime(1411));
    // Outside a scope a curve is made new.
    KFCurve* fresh = KFCurveNodeRecycler::MakeCurve();
    EXPECT_EQ(recycler.GetCurveBlockCount(), 1);
    // Gathers the readable state of a curve as numbers, so that one comparison covers counters,
    // settings, the pending event and an evaluated value.
    auto answers = [](KFCurve* curve) {
        const KFCurveEvent& event = curve->GetEvent();
        return std::vector<double>{double(curve->GetUpdateId()),
                                   double(curve->KeyGetCount()),
                                   double(curve->KeyGetCapacity()),
                                   double(curve->GetLastBlockIndex()),
                                   double(curve->GetCurveFlags()),
                                   curve->GetValue(),
                                   curve->GetColor()[0],
                                   curve->GetColor()[1],
                                   curve->GetColor()[2],
                                   double(curve->KeyGetOptimizeThreshold()),
                                   double(curve->GetPreExtrapolation()),
                                   double(curve->GetPreExtrapolationCount()),
                                   double(curve->GetPostExtrapolation()),
                                   double(curve->GetPostExtrapolationCount()),
                                   double(curve->CandidateGetTime().Get()),
                                   curve->CandidateGetValue(),
                                   double(event.mEventType),
                                   double(event.mKeyIndexStart),
                                   double(event.mKeyIndexStop),
                                   double(event.mEventCount),
                                   double(curve->GetWasData()),
                                   curve->Evaluate(Sec(1.0))};
    };
    // Compared before any edit, so a value left over from the earlier fill cannot be hidden by new
    // writes.
    EXPECT_EQ(answers(kept), answers(fresh));
    // The same edits give the same answers and the same update ids.
    fill(kept, 50);
    fill(fresh, 50);
    EXPECT_EQ(answers(kept), answers(fresh));
    // Neither curve was given to a node, so the test has to destroy both.
    kept->Destroy();
    fresh->Destroy();

    // The blocks kept stay as few as the nodes kept.
    {
        const KFCurveNodeRecycler::Scope scope(recycler);
        // 300 channels are more than the 256 that may be kept, so the limit is really reached.
        for (int i = 0; i < 300; ++i) {
            KFCurveNode* channel = KFCurveNodeRecycler::MakeChannel(("C" + std::to_string(i)).c_str());
            root->Add(channel);
            // The curves are made directly and not through the recycler, but their blocks are
            // still collected when the channels are taken.
            channel->FCurveSet(KFCurveCreate());
        }
    }
    recycler.TakeChildren(*root);
    EXPECT_LE(recycler.GetCurveBlockCount(), 256);
    EXPECT_LE(recycler.GetSpareCount(), 256);
    // The lower bound shows that blocks are really kept; a recycler that dropped everything would
    // pass the two upper limits.
    EXPECT_GE(recycler.GetCurveBlockCount(), 200);
}
