// The file-id registry (ids far apart, negative, repeated, removed) and what depends on its order: the walk
// that cuts node cycles starts at the node of the smallest id, whatever order the records came in.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

std::vector<long long> OrderedIds(const ZozReaderZoz7_Impl& impl, std::vector<ZozObject*>* objects = nullptr,
                                  const ZozClassId& classId = ZozObject::ClassId)
{
    ZozArray<ZozReaderZoz7_Impl::IdEntry> entries;
    impl.GetObjectIdsInOrder(entries, classId);
    std::vector<long long> ids;
    for (int i = 0; i < entries.GetCount(); ++i) {
        ids.push_back(entries[i].mId);
        if (objects)
            objects->push_back(entries[i].mObject);
    }
    return ids;
}

TEST_F(Zoz7ReadTest, TheIdRegistryKeepsFirstsAndWalksInIdOrder)
{
    ZozStatus status;
    ZozReaderZoz7_Impl impl(*mManager, nullptr, nullptr, status);
    ZozNode* a = ZozNode::Create(mScene, "A");
    ZozNode* b = ZozNode::Create(mScene, "B");
    ZozNode* c = ZozNode::Create(mScene, "C");
    const long long kFar = 1LL << 40;
    impl.AddObjectId(5, a);
    impl.AddObjectId(5, b);
    impl.AddObjectId(-3, c);
    impl.AddObjectId(kFar, b);
    impl.AddObjectId(LLONG_MIN, c);
    impl.AddObjectId(0, b);
    impl.AddObjectId(7, a);
    impl.AddObjectId(9, nullptr);
    // The first object keeps an id; an object may have several.
    EXPECT_EQ(impl.ResolveId(5), a);
    EXPECT_EQ(impl.ResolveId(7), a);
    EXPECT_EQ(impl.ResolveId(-3), c);
    EXPECT_EQ(impl.ResolveId(LLONG_MIN), c);
    EXPECT_EQ(impl.ResolveId(kFar), b);
    // Without a target scene 0 is an id like the others.
    EXPECT_EQ(impl.ResolveId(0), b);
    EXPECT_EQ(impl.ResolveId(9), nullptr);
    EXPECT_EQ(impl.ResolveId(6), nullptr);
    EXPECT_EQ(impl.ResolveId(kFar + 1), nullptr);
    std::vector<ZozObject*> objects;
    EXPECT_EQ(OrderedIds(impl, &objects), (std::vector<long long>{LLONG_MIN, -3, 0, 5, 7, kFar}));
    EXPECT_EQ(objects, (std::vector<ZozObject*>{c, c, b, a, a, b}));

    // Removing an object gives up the first id it came with, and only while that id is still its own.
    impl.RemoveObjectId(a);
    EXPECT_EQ(impl.ResolveId(5), nullptr);
    EXPECT_EQ(impl.ResolveId(7), a);
    impl.RemoveObjectId(a);
    EXPECT_EQ(impl.ResolveId(7), a);
    // b came first with 5, which a held.
    impl.RemoveObjectId(b);
    EXPECT_EQ(impl.ResolveId(kFar), b);
    EXPECT_EQ(OrderedIds(impl), (std::vector<long long>{LLONG_MIN, -3, 0, 7, kFar}));
    // A removed id can be taken again, and walks in its place.
    impl.AddObjectId(5, c);
    impl.AddObjectId(6, c);
    EXPECT_EQ(impl.ResolveId(5), c);
    objects.clear();
    EXPECT_EQ(OrderedIds(impl, &objects), (std::vector<long long>{LLONG_MIN, -3, 0, 5, 6, 7, kFar}));
    EXPECT_EQ(objects, (std::vector<ZozObject*>{c, c, b, c, c, a, b}));
    // The first id of c is still -3.
    impl.RemoveObjectId(c);
    EXPECT_EQ(impl.ResolveId(-3), nullptr);
    EXPECT_EQ(impl.ResolveId(LLONG_MIN), c);
    EXPECT_EQ(impl.ResolveId(5), c);

    // Growing past many ids keeps every one.
    for (long long i = 0; i < 3000; ++i)
        impl.AddObjectId(kFar * (i % 2 ? -1 : 1) + (i + 1) * 977, i % 2 ? a : b);
    for (long long i = 0; i < 3000; ++i)
        ASSERT_EQ(impl.ResolveId(kFar * (i % 2 ? -1 : 1) + (i + 1) * 977), i % 2 ? a : b) << i;
    std::vector<long long> ids = OrderedIds(impl);
    EXPECT_EQ(ids.size(), size_t(3006));
    for (size_t i = 1; i < ids.size(); ++i)
        ASSERT_LT(ids[i - 1], ids[i]) << i;
    // Only the objects of the class asked for.
    impl.AddObjectId(-100, mScene);
    std::vector<long long> all = OrderedIds(impl);
    EXPECT_EQ(all.size(), ids.size() + 1);
    EXPECT_TRUE(std::binary_search(all.begin(), all.end(), -100LL));
    EXPECT_EQ(OrderedIds(impl, nullptr, ZozNode::ClassId), ids);
    impl.ClearObjectIds();
    EXPECT_EQ(impl.ResolveId(7), nullptr);
    EXPECT_TRUE(OrderedIds(impl).empty());
}

// The node walk's own list against the class test of every entry, over random adds (repeated ids and objects,
// ids out of order), removals and clears, with nodes among objects that are no node.
TEST_F(Zoz7ReadTest, TheNodeIdsMatchTheClassTestOfEveryEntry)
{
    ZozStatus status;
    ZozReaderZoz7_Impl impl(*mManager, nullptr, nullptr, status);
    std::vector<ZozObject*> pool;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "N" + std::to_string(i);
        pool.push_back(ZozNode::Create(mScene, name.c_str()));
        pool.push_back(ZozSkeleton::Create(mScene, ("S" + name).c_str()));
    }
    pool.push_back(mScene->GetRootNode());
    pool.push_back(mScene);
    std::mt19937 rng(1846u);
    auto compare = [&](int step) {
        ZozArray<ZozReaderZoz7_Impl::IdEntry> fast;
        ZozArray<ZozReaderZoz7_Impl::IdEntry> slow;
        impl.GetNodeIdsInOrder(fast);
        impl.GetObjectIdsInOrder(slow, ZozNode::ClassId);
        ASSERT_EQ(fast.GetCount(), slow.GetCount()) << step;
        for (int i = 0; i < fast.GetCount(); ++i) {
            ASSERT_EQ(fast[i].mId, slow[i].mId) << step << " " << i;
            ASSERT_EQ(fast[i].mObject, slow[i].mObject) << step << " " << i;
        }
    };
    int nodes = 0;
    for (int step = 0; step < 3000; ++step) {
        const unsigned pick = rng() % 100;
        ZozObject* object = pool[rng() % pool.size()];
        if (pick < 70)
            impl.AddObjectId(static_cast<long long>(rng() % 64) - 20, object);
        else if (pick < 98)
            impl.RemoveObjectId(object);
        else
            impl.ClearObjectIds();
        compare(step);
        ZozArray<ZozReaderZoz7_Impl::IdEntry> entries;
        impl.GetNodeIdsInOrder(entries);
        nodes = std::max(nodes, entries.GetCount());
    }
    // The walk met full lists, not only empty ones.
    EXPECT_GT(nodes, 20);
}

// Three nodes whose parent links go round, records in the order given, plus a node of a repeated id.
std::string CycleFile(const long long (&ids)[3])
{
    std::string text = Zoz7AsciiPreamble("Model") + "Objects:  {\n";
    const char* const kNames[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        text += "\tModel: " + std::to_string(ids[i]) + ", \"Model::" + kNames[i] + "\", \"Null\" {\n\t}\n";
    text += "\tModel: " + std::to_string(ids[1]) + ", \"Model::Repeat\", \"Null\" {\n\t}\n}\nConnections:  {\n";
    for (int i = 0; i < 3; ++i)
        text += "\tC: \"OO\"," + std::to_string(ids[i]) + "," + std::to_string(ids[(i + 1) % 3]) + "\n";
    return Zoz7Ascii(text + "}\n");
}

ZozNode* NodeNamed(ZozScene& scene, const char* name)
{
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozNode>(); i < count; ++i) {
        ZozNode* node = scene.mRootProperty.GetSrcObject<ZozNode>(i);
        if (std::strcmp(node->GetName(), name) == 0)
            return node;
    }
    return nullptr;
}

TEST_F(Zoz7ReadTest, TheCycleCutStartsAtTheSmallestId)
{
    auto relaxed = [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    };
    struct Case
    {
        long long mIds[3];
        // The node whose link to the node of the smallest id closes the loop.
        const char* mCut;
    };
    const Case kCases[] = {
        {{1, 2, 3}, "C"},
        {{3, 2, 1}, "B"},
        {{20, 10, 30}, "A"},
        {{1LL << 40, -7, 12}, "A"},
        {{9000000000000000000LL, -9000000000000000000LL, 5}, "A"},
        {{-1, -2, -3}, "B"},
    };
    const char* const kNames[] = {"A", "B", "C"};
    for (const Case& c : kCases) {
        ASSERT_TRUE(Import(CycleFile(c.mIds), relaxed)) << c.mCut << ": " << Message();
        for (int i = 0; i < 3; ++i) {
            ZozNode* node = NodeNamed(*mScene, kNames[i]);
            ASSERT_TRUE(node) << kNames[i];
            bool cut = std::strcmp(kNames[i], c.mCut) == 0;
            ZozNode* parent = cut ? nullptr : NodeNamed(*mScene, kNames[(i + 1) % 3]);
            EXPECT_EQ(node->mRootProperty.GetDstObjectCount<ZozNode>(), cut ? 0 : 1) << c.mCut << " " << kNames[i];
            EXPECT_EQ(node->GetParent(), parent) << c.mCut << " " << kNames[i];
        }
        // The record of a repeated id is read, but the links name the first.
        ZozNode* repeat = NodeNamed(*mScene, "Repeat");
        ASSERT_TRUE(repeat);
        EXPECT_EQ(repeat->GetParent(), nullptr);
        EXPECT_EQ(repeat->GetChildCount(), 0);

        // Strict, the same cut fails the read.
        EXPECT_FALSE(Import(CycleFile(c.mIds)));
        EXPECT_EQ(Status().GetCode(), ZozStatus::eSceneCheckFail);
        EXPECT_EQ(Message(), "Cycle(s) detected in the scene graph");
        ZozNode* cutNode = NodeNamed(*mScene, c.mCut);
        ASSERT_TRUE(cutNode);
        EXPECT_EQ(cutNode->GetParent(), nullptr) << c.mCut;
    }
}

} // namespace

TEST_F(Zoz7ReadTest, LinksToIdsNoRecordDeclaresAreSkippedInEitherMode)
{
    // Each record names id 99, which no record declares, at one end; the last record is good and still made.
    struct Case
    {
        const char* mWhat;
        const char* mRecord;
    };
    const Case kCases[] = {
        {"OO source", "\tC: \"OO\",99,1\n"},
        {"OO destination", "\tC: \"OO\",2,99\n"},
        {"OD destination", "\tC: \"OD\",2,99\n"},
        {"OP destination", "\tC: \"OP\",2,99,\"Visibility\"\n"},
        {"EP destination", "\tC: \"EP\",99,\"Visibility\"\n"},
        {"PO source", "\tC: \"PO\",99,\"Visibility\",1\n"},
        {"PP destination", "\tC: \"PP\",1,\"Visibility\",99,\"Visibility\"\n"},
    };
    for (bool relaxed : {false, true}) {
        for (const Case& c : kCases) {
            std::string text = Zoz7AsciiPreamble("Model") +
                               "Objects:  {\n"
                               "\tModel: 1, \"Model::A\", \"Null\" {\n\t}\n"
                               "\tModel: 2, \"Model::B\", \"Null\" {\n\t}\n"
                               "}\nConnections:  {\n" +
                               c.mRecord + "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n}\n";
            bool read = Import(Zoz7Ascii(text), [relaxed](ZozIOSettings& settings) {
                settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", relaxed);
            });
            EXPECT_TRUE(read) << c.mWhat << (relaxed ? ", relaxed: " : ", strict: ") << Message();
            EXPECT_EQ(Status().GetCode(), ZozStatus::eSuccess) << c.mWhat << ": " << Message();
            ZozNode* root = mScene->GetRootNode();
            ASSERT_EQ(root->GetChildCount(), 1) << c.mWhat;
            EXPECT_STREQ(root->GetChild(0)->GetName(), "A") << c.mWhat;
            ASSERT_EQ(root->GetChild(0)->GetChildCount(), 1) << c.mWhat;
            EXPECT_STREQ(root->GetChild(0)->GetChild(0)->GetName(), "B") << c.mWhat;
        }
    }
}
