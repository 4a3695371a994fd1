// The flat map against an ordered map doing the same inserts, finds and removes: the same keys found with the
// same values, whatever the keys (far apart, negative, repeated, colliding in their low bits) and through growth
// and the moves that a remove makes.

#include "zudavi/base/zozflatmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

using namespace zudavi;

namespace {

template <typename KEY>
void ExpectSame(const ZozFlatMap<KEY, int>& map, const std::map<KEY, int>& reference, const std::vector<KEY>& probes)
{
    ASSERT_EQ(map.GetCount(), int(reference.size()));
    for (const KEY& key : probes) {
        auto found = reference.find(key);
        const int* value = map.Find(key);
        if (found == reference.end()) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(*value, found->second);
        }
    }
}

TEST(ZozFlatMapTest, MatchesAnOrderedMapThroughInsertsAndRemoves)
{
    const std::vector<std::vector<long long>> kKeySets = {
        {0, 1, 2, 3, 4, 5},
        {LLONG_MIN, LLONG_MAX, -1, 0, 1, 1LL << 40, -(1LL << 40)},
        // Equal in every low bit: only the mixing of the hash spreads them.
        {1LL << 32, 2LL << 32, 3LL << 32, 4LL << 32, 5LL << 32, 6LL << 32, 7LL << 32},
    };
    std::mt19937_64 random(7);
    for (const std::vector<long long>& base : kKeySets) {
        // The set's keys, plus enough random ones near and far to make the map grow several times.
        std::vector<long long> keys = base;
        for (int i = 0; i < 600; ++i)
            keys.push_back(i % 3 == 0 ? static_cast<long long>(random())
                                      : static_cast<long long>(uint64_t(base[i % base.size()]) + uint64_t(i)));
        ZozFlatMap<long long, int> map;
        std::map<long long, int> reference;
        for (size_t i = 0; i < keys.size(); ++i) {
            bool inserted = false;
            int& value = map.Insert(keys[i], int(i), &inserted);
            auto result = reference.emplace(keys[i], int(i));
            EXPECT_EQ(inserted, result.second) << keys[i];
            // An existing key keeps its first value.
            EXPECT_EQ(value, result.first->second) << keys[i];
        }
        std::vector<long long> probes = keys;
        for (long long key : base)
            probes.push_back(key ^ 0x5a5a);
        ExpectSame(map, reference, probes);
        // Every other key out, some twice, then back in with new values.
        for (size_t i = 0; i < keys.size(); i += 2) {
            EXPECT_EQ(map.Remove(keys[i]), reference.erase(keys[i]) == 1) << keys[i];
            EXPECT_FALSE(map.Remove(keys[i])) << keys[i];
        }
        ExpectSame(map, reference, probes);
        for (size_t i = 0; i < keys.size(); i += 4) {
            map.Insert(keys[i], -int(i));
            reference.emplace(keys[i], -int(i));
        }
        ExpectSame(map, reference, probes);
        map.Clear();
        reference.clear();
        ExpectSame(map, reference, probes);
        map.Insert(base[0], 5);
        reference.emplace(base[0], 5);
        ExpectSame(map, reference, probes);
    }
}

TEST(ZozFlatMapTest, PointerKeysAndReservedRoom)
{
    std::vector<int> objects(300);
    ZozFlatMap<const int*, int> map;
    map.Reserve(int(objects.size()));
    std::map<const int*, int> reference;
    for (size_t i = 0; i < objects.size(); ++i) {
        map.Insert(&objects[i], int(i));
        reference.emplace(&objects[i], int(i));
    }
    map.Insert(nullptr, -1);
    reference.emplace(nullptr, -1);
    std::vector<const int*> probes{nullptr, objects.data() + objects.size()};
    for (const int& object : objects)
        probes.push_back(&object);
    ExpectSame(map, reference, probes);
    for (size_t i = 0; i < objects.size(); i += 3) {
        map.Remove(&objects[i]);
        reference.erase(&objects[i]);
    }
    ExpectSame(map, reference, probes);
}

} // namespace
