#include "zudavi/objects/zozconnectionarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozobject.h"

using namespace zudavi;

namespace {

typedef ZozConnectionPoint CP;

std::vector<CP*> Peers(const ZozConnectionArray& list)
{
    std::vector<CP*> peers;
    for (int i = 0; i < list.GetCount(); ++i)
        peers.push_back(list[i].mPoint);
    return peers;
}

int ModelFind(const std::vector<CP*>& model, const CP* peer)
{
    auto at = std::find(model.begin(), model.end(), peer);
    return at == model.end() ? -1 : int(at - model.begin());
}

// The list against a plain vector under random inserts, removals and searches, long enough for the peer index
// and the holes, with duplicates and the first and last entries leaving often, as teardowns take them.
TEST(ZozConnectionArrayModel, KeepsTheOrderOfAPlainList)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 300; ++i)
        points.push_back(std::make_unique<CP>());
    ZozConnectionArray list;
    std::vector<CP*> model;
    std::mt19937 rng(84u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 20000; ++step) {
        // Phases of growth and of shrinking, so the list crosses the index size many times.
        const bool growing = (step / 1500) % 2 == 0;
        const int count = int(model.size());
        CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
        const int op = pick(0, 9);
        if (op < (growing ? 5 : 2)) {
            const int at = pick(0, 3) == 0 ? pick(0, count + 2) : count;
            ASSERT_TRUE(list.MakeRoomForOne());
            const int used = list.InsertAt(at, {peer, ZozConnection::EType(step)});
            ASSERT_EQ(used, std::min(at, count)) << "step " << step;
            model.insert(model.begin() + used, peer);
        } else if (op < 8 && count > 0) {
            const int kind = pick(0, 2);
            const int at = kind == 0 ? 0 : kind == 1 ? count - 1 : pick(0, count - 1);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else {
            ASSERT_EQ(list.Find(peer), ModelFind(model, peer)) << "step " << step;
        }
        ASSERT_EQ(list.GetCount(), int(model.size())) << "step " << step;
        if (step % 97 == 0 || count < 40)
            ASSERT_EQ(Peers(list), model) << "step " << step;
    }
    ASSERT_EQ(Peers(list), model);
    for (auto& point : points)
        ASSERT_EQ(list.Find(point.get()), ModelFind(model, point.get()));
}

// A scene root's teardown: entries leave from inside in a rising run, found first (so the index and the holes
// come), then from the front with searches near it (so the index goes), with deep searches now and then (so it
// comes back); each removal is of the entry the search found, as a disconnect takes it. Against a plain vector,
// with peers listed twice or more.
TEST(ZozConnectionArrayModel, RunsFromInsideThenTheFrontAgreeWithAPlainList)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 500; ++i)
        points.push_back(std::make_unique<CP>());
    std::mt19937 rng(1907u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int round = 0; round < 12; ++round) {
        ZozConnectionArray list;
        std::vector<CP*> model;
        const int size = 200 + 150 * round;
        for (int i = 0; i < size; ++i) {
            CP* peer = points[size_t(pick(0, 9) == 0 ? pick(0, 40) : i % int(points.size()))].get();
            ASSERT_TRUE(list.MakeRoomForOne());
            list.InsertAt(i, {peer, ZozConnection::eDefault});
            model.push_back(peer);
        }
        auto findAndRemove = [&](int at) {
            CP* peer = model[size_t(at)];
            const int found = list.Find(peer);
            ASSERT_EQ(found, ModelFind(model, peer)) << "round " << round;
            ASSERT_EQ(list[found].mPoint, peer);
            list.RemoveAt(found);
            model.erase(model.begin() + found);
        };
        const int stride = 3 + round % 5;
        for (int at = 5; at < int(model.size()); at += stride - 1)
            findAndRemove(at);
        for (int step = 0; !model.empty(); ++step) {
            const int count = int(model.size());
            const int kind = pick(0, 19);
            if (kind == 0) {
                CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
                ASSERT_EQ(list.Find(peer), ModelFind(model, peer)) << "round " << round << " step " << step;
            } else if (kind == 1) {
                findAndRemove(pick(0, count - 1));
            } else if (kind < 6) {
                findAndRemove(std::min(count - 1, pick(1, 3)));
            } else {
                findAndRemove(0);
            }
            if (step % 23 == 0) {
                ASSERT_EQ(Peers(list), model) << "round " << round << " step " << step;
            }
        }
        ASSERT_EQ(list.GetCount(), 0);
    }
}

// The peers after a position, read ahead of a teardown walk, are the list's next entries in order, across holes
// left by removals from inside a long list; asking for memory ahead changes nothing.
TEST(ZozConnectionArrayModel, PeersAfterAPositionAreTheNextEntries)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 200; ++i)
        points.push_back(std::make_unique<CP>());
    ZozConnectionArray list;
    std::vector<CP*> model;
    std::mt19937 rng(7u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    int whole = 0;
    for (int step = 0; step < 6000; ++step) {
        const int count = int(model.size());
        CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
        if (pick(0, 9) < ((step / 1000) % 2 == 0 ? 6 : 3)) {
            ASSERT_TRUE(list.MakeRoomForOne());
            model.insert(model.begin() + list.InsertAt(count, {peer, ZozConnection::eDefault}), peer);
        } else if (count > 0) {
            const int at = pick(0, 3) == 0 ? 0 : pick(0, count - 1);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        }
        list.PrefetchFind(peer);
        ASSERT_EQ(list.Find(peer), ModelFind(model, peer)) << "step " << step;
        const int index = pick(-1, int(model.size()));
        const CP* peers[4] = {};
        const int written = list.PeersAfter(index, peers, 4);
        const int left = index < 0 ? 0 : std::max(0, std::min(4, int(model.size()) - index - 1));
        ASSERT_LE(written, left) << "step " << step;
        // Many holes in a row may cut the answer short; most answers are whole.
        whole += written == left ? 1 : 0;
        for (int i = 0; i < written; ++i)
            ASSERT_EQ(peers[i], model[size_t(index + 1 + i)]) << "step " << step;
        ASSERT_EQ(Peers(list), model) << "step " << step;
    }
    EXPECT_GT(whole, 5000);
}

// Removing a peer's first entry by peer equals removing it at its position, in short lists, in long ones with an
// index and holes, and with duplicates.
TEST(ZozConnectionArrayModel, RemoveFirstEqualsRemoveAtFind)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 120; ++i)
        points.push_back(std::make_unique<CP>());
    std::mt19937 rng(8484u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int size : {1, 5, 31, 33, 200, 900}) {
        ZozConnectionArray list;
        std::vector<CP*> model;
        for (int i = 0; i < size; ++i) {
            CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
            ASSERT_TRUE(list.MakeRoomForOne());
            list.Add({peer, ZozConnection::eDefault});
            model.push_back(peer);
        }
        while (!model.empty()) {
            CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
            if (pick(0, 3) == 0) {
                // Holes from inside, and searches that make the index.
                const int at = pick(0, int(model.size()) - 1);
                list.RemoveAt(at);
                model.erase(model.begin() + at);
                ASSERT_EQ(list.Find(peer), ModelFind(model, peer));
            } else {
                const int at = ModelFind(model, peer);
                ASSERT_EQ(list.RemoveFirst(peer), at >= 0) << "size " << size;
                if (at >= 0)
                    model.erase(model.begin() + at);
            }
            ASSERT_EQ(list.GetCount(), int(model.size()));
            if (model.size() % 17 == 0) {
                ASSERT_EQ(Peers(list), model) << "size " << size;
            }
        }
        EXPECT_FALSE(list.RemoveFirst(points[0].get()));
    }
}

// Lists of one and two entries are searched without a call; they must answer as a plain list however they came
// to that size: filled afresh, kept in a room, or left of a long list with an index, a tree and holes by
// removals from its front, its back and inside. Every peer is searched for at every step, those listed twice,
// those not listed and the null peer among them.
TEST(ZozConnectionArrayModel, ShortListsFindAsAPlainList)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 80; ++i)
        points.push_back(std::make_unique<CP>());
    std::mt19937 rng(2112u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    int shortSearches = 0;
    for (int round = 0; round < 300; ++round) {
        ZozConnectionArray::Room room;
        ZozConnectionArray list;
        if (round % 3 == 0)
            list.OfferRoom(&room);
        std::vector<CP*> model;
        // Few peers in a short list, so that both entries are often of one peer.
        const int size = round % 2 == 0 ? pick(1, 4) : pick(33, 140);
        const int peers = size < 5 ? 3 : int(points.size());
        for (int i = 0; i < size; ++i) {
            CP* peer = points[size_t(pick(0, peers - 1))].get();
            ASSERT_TRUE(list.MakeRoomForOne());
            list.Add({peer, ZozConnection::eDefault});
            model.push_back(peer);
        }
        // Deep searches build the index; removals from inside make the tree and its holes.
        for (int i = 0; i < 3 * size; ++i) {
            CP* peer = model[size_t(pick(0, int(model.size()) - 1))];
            ASSERT_EQ(list.Find(peer), ModelFind(model, peer));
        }
        while (!model.empty()) {
            const int count = int(model.size());
            const int kind = pick(0, 3);
            const int at = kind == 0 ? 0 : kind == 1 ? count - 1 : pick(0, count - 1);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
            ASSERT_EQ(list.GetCount(), int(model.size()));
            if (model.size() > 3)
                continue;
            ASSERT_EQ(Peers(list), model) << "round " << round;
            for (auto& point : points)
                ASSERT_EQ(list.Find(point.get()), ModelFind(model, point.get())) << "round " << round;
            ASSERT_EQ(list.Find(nullptr), -1) << "round " << round;
            ++shortSearches;
        }
        list.Clear();
    }
    EXPECT_GT(shortSearches, 600);
}

// A disconnect finds its entry, reads it at the position found and removes it there; meanwhile other changes
// may move the entries. In a long list with holes every position read after a search, and every removal by it,
// matches a plain list, whether the list changed between the search and the use or not.
TEST(ZozConnectionArrayModel, PositionsFoundStayExactAcrossChanges)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 500; ++i)
        points.push_back(std::make_unique<CP>());
    std::mt19937 rng(4884u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    ZozConnectionArray list;
    std::vector<CP*> model;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(list.MakeRoomForOne());
        list.Add({points[size_t(i)].get(), ZozConnection::eDefault});
        model.push_back(points[size_t(i)].get());
    }
    for (int step = 0; step < 6000 && !model.empty(); ++step) {
        CP* peer = model[size_t(pick(0, int(model.size()) - 1))];
        const int found = list.Find(peer);
        ASSERT_EQ(found, ModelFind(model, peer)) << "step " << step;
        // A change between the search and the use of its position, now and then.
        const int change = pick(0, 5);
        const int count = int(model.size());
        if (change == 0 && count > 1) {
            const int at = pick(0, count - 1);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else if (change == 1) {
            CP* added = points[size_t(pick(0, int(points.size()) - 1))].get();
            const int at = pick(0, 2) == 0 ? 0 : pick(0, 1) == 0 ? count : pick(0, count);
            ASSERT_TRUE(list.MakeRoomForOne());
            const int used = list.InsertAt(at, {added, ZozConnection::eDefault});
            model.insert(model.begin() + used, added);
        }
        const int use = std::min(found, int(model.size()) - 1);
        ASSERT_EQ(list[use].mPoint, model[size_t(use)]) << "step " << step;
        if (pick(0, 2) != 0) {
            list.RemoveAt(use);
            model.erase(model.begin() + use);
        }
        ASSERT_EQ(list.GetCount(), int(model.size()));
        if (step % 50 == 0)
            ASSERT_EQ(Peers(list), model) << "step " << step;
        // Refill now and then, so the list keeps its length and its holes for the whole run.
        if (model.size() < 100) {
            for (int i = 0; i < 300; ++i) {
                CP* added = points[size_t(pick(0, int(points.size()) - 1))].get();
                ASSERT_TRUE(list.MakeRoomForOne());
                list.Add({added, ZozConnection::eDefault});
                model.push_back(added);
            }
        }
    }
    ASSERT_EQ(Peers(list), model);
}

TEST(ZozConnectionArrayModel, NegativeInsertAddsNothing)
{
    CP a;
    ZozConnectionArray list;
    EXPECT_EQ(list.InsertAt(-1, {&a, ZozConnection::eDefault}), -1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.InsertAt(5, {&a, ZozConnection::eDefault}), 0);
    EXPECT_EQ(list.Find(&a), 0);
    EXPECT_EQ(list.Find(nullptr), -1);
}

// The first block has room for a second entry: adding it asks for no memory, and a third that cannot be had leaves
// the two as they were.
TEST(ZozConnectionArrayModel, FirstBlockTakesASecondEntry)
{
    CP a, b, c;
    ZozConnectionArray list;
    EXPECT_EQ(list.GetCapacity(), 0);
    list.Add({&a, ZozConnection::eDefault});
    {
        zudavi_test::ScopedCountingAllocator alloc;
        alloc.FailAll(true);
        EXPECT_TRUE(list.MakeRoomForOne());
        EXPECT_EQ(list.InsertAt(0, {&b, ZozConnection::eDefault}), 0);
        EXPECT_THROW(list.Add({&c, ZozConnection::eDefault}), std::bad_alloc);
        EXPECT_EQ(alloc.Mallocs(), 0);
    }
    EXPECT_EQ(Peers(list), (std::vector<CP*>{&b, &a}));
    EXPECT_EQ(list.Add({&c, ZozConnection::eDefault}), 2);
    EXPECT_EQ(Peers(list), (std::vector<CP*>{&b, &a, &c}));
    list.RemoveAt(1);
    EXPECT_EQ(Peers(list), (std::vector<CP*>{&b, &c}));
    EXPECT_EQ(list.Find(&c), 1);
}

// A list torn down from its front, each entry searched at the head before it goes, asks for no memory: those
// searches cost no more than a look-up, so they build no index. Searched from the front while it goes from the
// back, the same list builds its index. Both answer as a plain list throughout.
TEST(ZozConnectionArrayModel, SearchesAtTheHeadBuildNoIndex)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 400; ++i)
        points.push_back(std::make_unique<CP>());
    for (const bool fromFront : {true, false}) {
        ZozConnectionArray list;
        for (auto& point : points)
            list.Add({point.get(), ZozConnection::eDefault});
        std::vector<CP*> model = Peers(list);
        zudavi_test::ScopedCountingAllocator alloc;
        while (!model.empty()) {
            const int at = fromFront ? 0 : int(model.size()) - 1;
            ASSERT_EQ(list.Find(model[size_t(at)]), at);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
            if (model.size() % 50 == 0)
                ASSERT_EQ(Peers(list), model);
        }
        if (fromFront)
            EXPECT_EQ(alloc.Mallocs(), 0);
        else
            EXPECT_GT(alloc.Mallocs(), 0);
    }
}

// A long list with an index and holes, taken from both ends as teardowns take it, with entries arriving at both
// ends and leaving from inside now and then: the entries at its ends, the searches for their peers (duplicates
// among them) and the peers after the head read as in a plain list at every step.
TEST(ZozConnectionArrayModel, EndsOfAListWithHolesReadAsAPlainList)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 160; ++i)
        points.push_back(std::make_unique<CP>());
    std::mt19937 rng(1515u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    ZozConnectionArray list;
    std::vector<CP*> model;
    for (int step = 0; step < 12000; ++step) {
        if (model.size() < 40) {
            // Refilled with duplicates, then searched far from the head until it has an index, and holed.
            while (model.size() < 300) {
                CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
                ASSERT_TRUE(list.MakeRoomForOne());
                model.insert(model.begin() + list.Add({peer, ZozConnection::eDefault}), peer);
            }
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(list.Find(model[size_t(250 + i)]), ModelFind(model, model[size_t(250 + i)]));
            for (int i = 0; i < 6; ++i) {
                const int at = pick(1, int(model.size()) - 2);
                list.RemoveAt(at);
                model.erase(model.begin() + at);
            }
        }
        const int count = int(model.size());
        const int op = pick(0, 19);
        if (op < 8) {
            list.RemoveAt(0);
            model.erase(model.begin());
        } else if (op < 14) {
            list.RemoveAt(count - 1);
            model.pop_back();
        } else if (op < 16) {
            const int at = pick(1, count - 2);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else if (op < 18) {
            CP* peer = op == 16 ? model[size_t(pick(0, count - 1))] : points[size_t(pick(0, 159))].get();
            ASSERT_TRUE(list.MakeRoomForOne());
            model.insert(model.begin() + list.InsertAt(pick(0, 1) == 0 ? 0 : count, {peer, ZozConnection::eDefault}),
                         peer);
        } else {
            CP* peer = points[size_t(pick(0, 159))].get();
            ASSERT_EQ(list.Find(peer), ModelFind(model, peer)) << "step " << step;
        }
        const int left = int(model.size());
        ASSERT_EQ(list.GetCount(), left);
        ASSERT_EQ(list[0].mPoint, model.front()) << "step " << step;
        ASSERT_EQ(list[left - 1].mPoint, model.back()) << "step " << step;
        ASSERT_EQ(list.Find(model.front()), 0) << "step " << step;
        ASSERT_EQ(list.Find(model.back()), ModelFind(model, model.back())) << "step " << step;
        ASSERT_EQ(list.Find(model[size_t(left / 2)]), ModelFind(model, model[size_t(left / 2)])) << "step " << step;
        const CP* after[2] = {};
        ASSERT_EQ(list.PeersAfter(0, after, 2), 2) << "step " << step;
        ASSERT_EQ(after[0], model[1]) << "step " << step;
        ASSERT_EQ(after[1], model[2]) << "step " << step;
        if (step % 61 == 0)
            ASSERT_EQ(Peers(list), model) << "step " << step;
    }
}

// A long list torn down from the front keeps the bookkeeping of its holes once it has had one, while its head
// leaves over and over, entries come back at the head into the slots just left, and new holes open near it:
// every position, search and read of the following peers matches a plain list.
TEST(ZozConnectionArrayModel, HeadRemovalsAfterHolesReadAsAPlainList)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 400; ++i)
        points.push_back(std::make_unique<CP>());
    std::mt19937 rng(2718u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    ZozConnectionArray list;
    std::vector<CP*> model;
    for (int step = 0; step < 30000; ++step) {
        if (model.size() < 40) {
            while (model.size() < 300) {
                CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
                ASSERT_TRUE(list.MakeRoomForOne());
                model.insert(model.begin() + list.Add({peer, ZozConnection::eDefault}), peer);
            }
            // Searched far from the head until it has an index.
            for (int i = 0; i < 12; ++i)
                ASSERT_EQ(list.Find(model[size_t(280 + i)]), ModelFind(model, model[size_t(280 + i)]));
        }
        const int count = int(model.size());
        const int op = pick(0, 19);
        if (op < 2 && count > 20) {
            // A hole next to the head, a run of head removals past it, entries back into the slots just left,
            // then a hole further in: the entries after the head are found by position and by peer.
            list.RemoveAt(1);
            model.erase(model.begin() + 1);
            const int left = pick(1, 5);
            for (int i = 0; i < left; ++i) {
                list.RemoveAt(0);
                model.erase(model.begin());
            }
            for (int i = pick(1, left + 1); i > 0; --i) {
                CP* peer = points[size_t(pick(0, 399))].get();
                ASSERT_TRUE(list.MakeRoomForOne());
                ASSERT_EQ(list.InsertAt(0, {peer, ZozConnection::eDefault}), 0);
                model.insert(model.begin(), peer);
            }
            const int at = pick(5, int(model.size()) - 2);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
            for (int i = 1; i < 4; ++i) {
                ASSERT_EQ(list.Find(model[size_t(i)]), ModelFind(model, model[size_t(i)])) << "step " << step;
                ASSERT_EQ(list[i].mPoint, model[size_t(i)]) << "step " << step;
            }
        } else if (op < 7) {
            list.RemoveAt(0);
            model.erase(model.begin());
        } else if (op < 10) {
            CP* peer = pick(0, 1) == 0 ? model[size_t(pick(0, count - 1))] : points[size_t(pick(0, 399))].get();
            ASSERT_TRUE(list.MakeRoomForOne());
            ASSERT_EQ(list.InsertAt(0, {peer, ZozConnection::eDefault}), 0);
            model.insert(model.begin(), peer);
        } else if (op < 12) {
            const int at = pick(0, 3) == 0 ? pick(1, count - 2) : pick(1, std::min(4, count - 2));
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else if (op < 13) {
            list.RemoveAt(count - 1);
            model.pop_back();
        } else if (op < 14) {
            CP* peer = points[size_t(pick(0, 399))].get();
            ASSERT_TRUE(list.MakeRoomForOne());
            model.insert(model.begin() + list.Add({peer, ZozConnection::eDefault}), peer);
        } else if (op < 15) {
            CP* peer = model[size_t(pick(0, count - 1))];
            const int at = ModelFind(model, peer);
            ASSERT_TRUE(list.RemoveFirst(peer));
            model.erase(model.begin() + at);
        } else {
            CP* peer = pick(0, 1) == 0 ? model[size_t(pick(0, count - 1))] : points[size_t(pick(0, 399))].get();
            const int found = list.Find(peer);
            ASSERT_EQ(found, ModelFind(model, peer)) << "step " << step;
            if (found >= 0) {
                ASSERT_EQ(list[found].mPoint, peer) << "step " << step;
            }
            const int at = pick(0, count - 1);
            ASSERT_EQ(list[at].mPoint, model[size_t(at)]) << "step " << step;
            const CP* after[3] = {};
            const int read = list.PeersAfter(at, after, 3);
            ASSERT_LE(read, std::min(3, count - 1 - at)) << "step " << step;
            for (int i = 0; i < read; ++i)
                ASSERT_EQ(after[i], model[size_t(at + 1 + i)]) << "step " << step;
        }
        ASSERT_EQ(list.GetCount(), int(model.size())) << "step " << step;
        if (step % 53 == 0) {
            ASSERT_EQ(Peers(list), model) << "step " << step;
        }
    }
    ASSERT_EQ(Peers(list), model);
}

// Without memory for the index or the holes' bookkeeping, a long list works as a plain one and loses nothing.
TEST(ZozConnectionArrayModel, WorksWithoutMemoryForItsIndex)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 100; ++i)
        points.push_back(std::make_unique<CP>());
    ZozConnectionArray list;
    for (auto& point : points)
        list.Add({point.get(), ZozConnection::eDefault});
    std::vector<CP*> model = Peers(list);
    {
        zudavi_test::ScopedCountingAllocator alloc;
        alloc.FailAll(true);
        for (int round = 0; round < 5; ++round)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(list.Find(points[size_t(i)].get()), ModelFind(model, points[size_t(i)].get()));
        for (int at : {50, 10, 0, 80, 40}) {
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(Peers(list), model);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list.Find(points[size_t(i)].get()), ModelFind(model, points[size_t(i)].get()));
}

// Two lists offered one room, against plain vectors: the lists cross the room's two entries both ways, grow long
// enough for the peer index, shrink back and are cleared, and each answers as a plain list throughout.
TEST(ZozConnectionArrayRoom, ListsSharingARoomKeepTheOrderOfPlainLists)
{
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < 60; ++i)
        points.push_back(std::make_unique<CP>());
    ZozConnectionArray::Room room;
    ZozConnectionArray lists[2];
    std::vector<CP*> models[2];
    for (ZozConnectionArray& list : lists)
        list.OfferRoom(&room);
    std::mt19937 rng(2026u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 30000; ++step) {
        const int which = pick(0, 1);
        ZozConnectionArray& list = lists[which];
        std::vector<CP*>& model = models[which];
        const int count = int(model.size());
        // Mostly short lists, now and then a long one.
        const int ceiling = (step / 2000) % 3 == 2 ? 50 : 4;
        CP* peer = points[size_t(pick(0, int(points.size()) - 1))].get();
        const int op = pick(0, 19);
        if (op == 0) {
            list.Clear();
            model.clear();
        } else if (op < 10 && count < ceiling) {
            const int at = pick(0, count + 1);
            ASSERT_TRUE(list.MakeRoomForOne());
            const int used = list.InsertAt(at, {peer, ZozConnection::EType(step)});
            ASSERT_EQ(used, std::min(at, count)) << "step " << step;
            model.insert(model.begin() + used, peer);
        } else if (op < 16 && count > 0) {
            const int at = pick(0, count - 1);
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else {
            ASSERT_EQ(list.Find(peer), ModelFind(model, peer)) << "step " << step;
        }
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(Peers(lists[k]), models[k]) << "step " << step << " list " << k;
            for (int i = 0; i < lists[k].GetCount(); ++i)
                ASSERT_EQ(lists[k][i].mPoint, models[k][size_t(i)]);
        }
    }
    for (ZozConnectionArray& list : lists)
        list.Clear();
    EXPECT_TRUE(room.IsFree());
}

// The first list that needs memory takes the room and keeps two entries there without asking for any; the other
// list, or a third entry, asks the heap, and a failure there leaves everything as it was. Once the first list
// outgrows the room or is cleared, the other list takes it.
TEST(ZozConnectionArrayRoom, FirstTwoEntriesOfOneListAskNoMemory)
{
    CP a, b, c, d;
    ZozConnectionArray::Room room;
    ZozConnectionArray first;
    ZozConnectionArray second;
    first.OfferRoom(&room);
    second.OfferRoom(&room);
    {
        zudavi_test::ScopedCountingAllocator alloc;
        alloc.FailAll(true);
        EXPECT_EQ(first.Add({&a, ZozConnection::eDefault}), 0);
        EXPECT_EQ(first.InsertAt(0, {&b, ZozConnection::eDefault}), 0);
        EXPECT_FALSE(room.IsFree());
        EXPECT_THROW(first.Add({&c, ZozConnection::eDefault}), std::bad_alloc);
        EXPECT_THROW(second.Add({&c, ZozConnection::eDefault}), std::bad_alloc);
        EXPECT_EQ(alloc.Mallocs(), 0);
    }
    EXPECT_EQ(Peers(first), (std::vector<CP*>{&b, &a}));
    EXPECT_EQ(second.GetCount(), 0);
    // Outgrown: the entries move to a block of their own and the room is free again.
    EXPECT_EQ(first.InsertAt(1, {&c, ZozConnection::eDefault}), 1);
    EXPECT_TRUE(room.IsFree());
    EXPECT_EQ(Peers(first), (std::vector<CP*>{&b, &c, &a}));
    {
        zudavi_test::ScopedCountingAllocator alloc;
        alloc.FailAll(true);
        EXPECT_EQ(second.Add({&d, ZozConnection::eDefault}), 0);
        EXPECT_EQ(first.Add({&d, ZozConnection::eDefault}), 3);
    }
    EXPECT_EQ(Peers(first), (std::vector<CP*>{&b, &c, &a, &d}));
    EXPECT_EQ(Peers(second), (std::vector<CP*>{&d}));
    // Emptied by removals, a list keeps its room until it is cleared.
    second.RemoveAt(0);
    EXPECT_FALSE(room.IsFree());
    second.Clear();
    EXPECT_TRUE(room.IsFree());
    first.Clear();
    {
        zudavi_test::ScopedCountingAllocator alloc;
        alloc.FailAll(true);
        EXPECT_EQ(first.Add({&a, ZozConnection::eDefault}), 0);
    }
    EXPECT_EQ(first.Find(&a), 0);
}

// The two growths nearly every list makes: its first block while the room it was offered is in use, and the move
// of a full room's entries to a block. Without memory each throws and leaves both lists, the capacity and the
// room as they were; with memory the entries keep their order in a block of two entries, or of twice the room.
TEST(ZozConnectionArrayRoom, FirstBlockAndMoveOutOfTheRoomFailCleanly)
{
    struct Case
    {
        const char* what;
        bool growerInRoom;
        int grownCapacity;
    };
    const Case kCases[] = {
        {"first block beside a room in use", false, 2},
        {"move out of a full room", true, 4},
    };
    for (const Case& c : kCases) {
        CP a, b, d, x;
        ZozConnectionArray::Room room;
        ZozConnectionArray holder;
        ZozConnectionArray grower;
        holder.OfferRoom(&room);
        grower.OfferRoom(&room);
        ZozConnectionArray& inRoom = c.growerInRoom ? grower : holder;
        inRoom.Add({&a, ZozConnection::eDefault});
        inRoom.Add({&b, ZozConnection::eDefault});
        const std::vector<CP*> held = Peers(holder);
        std::vector<CP*> model = Peers(grower);
        const int capacity = grower.GetCapacity();
        {
            zudavi_test::ScopedCountingAllocator alloc;
            alloc.FailAll(true);
            EXPECT_THROW(grower.Add({&x, ZozConnection::eDefault}), std::bad_alloc) << c.what;
        }
        EXPECT_EQ(Peers(grower), model) << c.what;
        EXPECT_EQ(grower.GetCapacity(), capacity) << c.what;
        EXPECT_FALSE(room.IsFree()) << c.what;
        EXPECT_EQ(Peers(holder), held) << c.what;

        EXPECT_EQ(grower.Add({&x, ZozConnection::eOriginA}), int(model.size())) << c.what;
        model.push_back(&x);
        EXPECT_EQ(grower.InsertAt(0, {&d, ZozConnection::eDefault}), 0) << c.what;
        model.insert(model.begin(), &d);
        EXPECT_EQ(Peers(grower), model) << c.what;
        EXPECT_EQ(grower.GetCapacity(), c.grownCapacity) << c.what;
        EXPECT_EQ(grower[int(model.size()) - 1].mType, ZozConnection::eOriginA) << c.what;
        EXPECT_EQ(grower.Find(&x), int(model.size()) - 1) << c.what;
        EXPECT_EQ(Peers(holder), held) << c.what;
        // Moved out, the grower leaves the room to the other list.
        EXPECT_EQ(room.IsFree(), c.growerInRoom) << c.what;
        grower.Clear();
        holder.Clear();
        EXPECT_TRUE(room.IsFree()) << c.what;
    }
}

// Points with list room under random connects and disconnects among a few of them, each list mostly short: every
// point's sources and destinations stay those of a plain model, and the lists are as if the connections had
// been made one by one into plain lists.
TEST(ZozConnectionPointModel, PointsWithListRoomStayExact)
{
    const int kPoints = 6;
    std::vector<std::unique_ptr<CP>> points;
    for (int i = 0; i < kPoints; ++i) {
        points.push_back(std::make_unique<CP>());
        points.back()->UseListRoom();
    }
    std::vector<std::vector<CP*>> sources(kPoints);
    std::mt19937 rng(84084u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 8000; ++step) {
        const int dst = pick(0, kPoints - 1);
        int src = pick(0, kPoints - 2);
        if (src >= dst)
            ++src;
        std::vector<CP*>& model = sources[size_t(dst)];
        CP* dstPoint = points[size_t(dst)].get();
        CP* srcPoint = points[size_t(src)].get();
        if (pick(0, 9) < 5 && model.size() < 5) {
            const int at = pick(0, int(model.size()));
            ASSERT_TRUE(dstPoint->ConnectSrcAt(at, srcPoint, ZozConnection::eDefault));
            const int before = at < int(model.size()) ? ModelFind(model, model[size_t(at)]) : int(model.size());
            model.insert(model.begin() + before, srcPoint);
        } else {
            const int at = ModelFind(model, srcPoint);
            EXPECT_EQ(dstPoint->DisconnectSrc(srcPoint), at >= 0);
            if (at >= 0)
                model.erase(model.begin() + at);
        }
        for (int i = 0; i < kPoints; ++i) {
            ASSERT_EQ(Peers(points[size_t(i)]->GetConnectionList().mSources), sources[size_t(i)]) << "step " << step;
            // The destinations of a point are the points that list it, in the order of their connects: checked by
            // count per peer.
            const std::vector<CP*> destinations = Peers(points[size_t(i)]->GetConnectionList().mDestinations);
            for (int j = 0; j < kPoints; ++j) {
                const auto& list = sources[size_t(j)];
                const CP* p = points[size_t(i)].get();
                ASSERT_EQ(std::count(list.begin(), list.end(), p),
                          std::count(destinations.begin(), destinations.end(), points[size_t(j)].get()))
                    << "step " << step;
            }
        }
    }
    // Destroying a point disconnects it from the others, whose lists stay exact.
    const CP* gone = points[2].get();
    points[2].reset();
    for (int i = 0; i < kPoints; ++i) {
        if (!points[size_t(i)])
            continue;
        std::vector<CP*> model = sources[size_t(i)];
        model.erase(std::remove(model.begin(), model.end(), gone), model.end());
        EXPECT_EQ(Peers(points[size_t(i)]->GetConnectionList().mSources), model);
        const std::vector<CP*> destinations = Peers(points[size_t(i)]->GetConnectionList().mDestinations);
        EXPECT_EQ(std::count(destinations.begin(), destinations.end(), gone), 0);
    }
}

// Connection points against a plain model: a hub with a filtered view and many peers connected, some twice,
// disconnected by peer and by position; the hub's list, its view and every peer's destinations stay exact.
TEST(ZozConnectionPointModel, HubListsStayExactUnderRandomConnects)
{
    class EvenTag : public ZozConnectionPointFilter
    {
    public:
        bool IsValid(CP* point) const override { return reinterpret_cast<intptr_t>(point->GetData()) % 2 == 0; }
        bool IsEqual(ZozConnectionPointFilter* other) const override { return other == this; }
    } even;
    std::vector<std::unique_ptr<CP>> peers;
    for (intptr_t tag = 1; tag <= 120; ++tag)
        peers.push_back(std::make_unique<CP>(reinterpret_cast<void*>(tag)));
    CP hub;
    CP* view = hub.SubConnectGetOrCreate(&even);
    std::vector<CP*> model;
    std::mt19937 rng(20261219u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    int whole = 0;
    for (int step = 0; step < 6000; ++step) {
        const int count = int(model.size());
        CP* peer = peers[size_t(pick(0, int(peers.size()) - 1))].get();
        const bool growing = (step / 800) % 2 == 0;
        const int op = pick(0, 9);
        // A position names its peer: the new entry goes in front of that peer's first entry, and a disconnect
        // takes the first entry of the peer.
        if (op < (growing ? 6 : 3)) {
            const int at = pick(0, 2) == 0 ? pick(0, count) : count;
            ASSERT_TRUE(hub.ConnectSrcAt(at, peer, ZozConnection::eDefault));
            model.insert(model.begin() + (at < count ? ModelFind(model, model[size_t(at)]) : count), peer);
        } else if (op < 8 && count > 0) {
            const int at = pick(0, 1) ? pick(0, count - 1) : (pick(0, 1) ? 0 : count - 1);
            const int first = ModelFind(model, model[size_t(at)]);
            ASSERT_TRUE(hub.DisconnectSrcAt(at));
            model.erase(model.begin() + first);
        } else {
            const int at = ModelFind(model, peer);
            EXPECT_EQ(hub.DisconnectSrc(peer), at >= 0);
            if (at >= 0)
                model.erase(model.begin() + at);
        }
        if (step % 50 != 0 && count > 40)
            continue;
        ASSERT_EQ(Peers(hub.GetConnectionList().mSources), model) << "step " << step;
        std::vector<CP*> evens;
        for (CP* p : model)
            if (even.IsValid(p))
                evens.push_back(p);
        ASSERT_EQ(Peers(view->GetConnectionList().mSources), evens) << "step " << step;
        for (auto& p : peers)
            ASSERT_EQ(p->GetDstCount(), int(std::count(model.begin(), model.end(), p.get()))) << "step " << step;
    }
    hub.DisconnectAllSrc();
    for (auto& p : peers)
        EXPECT_EQ(p->GetDstCount(), 0);
}

class ZozConnectionTeardownTest : public zudavi_test::ManagerTest
{
};

// 10,000 members of one container, each also a source of its neighbour, destroyed in random order: every
// survivor keeps exactly its connections, in their order.
TEST_F(ZozConnectionTeardownTest, RandomOrderDestroyLeavesSurvivorsExact)
{
    const int kCount = 10000;
    ZozObject* hub = ZozObject::Create(mManager, "hub");
    std::vector<ZozObject*> members;
    for (int i = 0; i < kCount; ++i) {
        ZozObject* member = ZozObject::Create(mManager, "m");
        ASSERT_TRUE(hub->mRootProperty.ConnectSrcObject(member));
        members.push_back(member);
    }
    // Member i + 1 is a source of member i.
    for (int i = 0; i + 1 < kCount; ++i)
        ASSERT_TRUE(members[size_t(i)]->mRootProperty.ConnectSrcObject(members[size_t(i + 1)]));
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[size_t(i)] = i;
    std::mt19937 rng(10000u);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<bool> alive(kCount, true);
    for (int k = 0; k < kCount * 3 / 4; ++k) {
        members[size_t(order[size_t(k)])]->Destroy();
        alive[size_t(order[size_t(k)])] = false;
    }
    std::vector<ZozObject*> expected;
    for (int i = 0; i < kCount; ++i)
        if (alive[size_t(i)])
            expected.push_back(members[size_t(i)]);
    ASSERT_EQ(hub->mRootProperty.GetSrcObjectCount(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i)
        ASSERT_EQ(hub->mRootProperty.GetSrcObject(i), expected[size_t(i)]) << i;
    for (int i = 0; i < kCount; ++i) {
        if (!alive[size_t(i)])
            continue;
        ZozObject* member = members[size_t(i)];
        const bool nextAlive = i + 1 < kCount && alive[size_t(i + 1)];
        ASSERT_EQ(member->mRootProperty.GetSrcObjectCount(), nextAlive ? 1 : 0) << i;
        if (nextAlive)
            ASSERT_EQ(member->mRootProperty.GetSrcObject(0), members[size_t(i + 1)]) << i;
        const bool previousAlive = i > 0 && alive[size_t(i - 1)];
        ASSERT_EQ(member->mRootProperty.GetDstObjectCount(), previousAlive ? 2 : 1) << i;
        ASSERT_EQ(member->mRootProperty.GetDstObject(0), hub) << i;
    }
    for (ZozObject* member : expected)
        member->Destroy();
    EXPECT_EQ(hub->mRootProperty.GetSrcObjectCount(), 0);
    hub->Destroy();
}

} // namespace
