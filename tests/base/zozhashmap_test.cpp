/*
 * Checks the order in which ZozHashMap walks its entries: bucket by bucket, and within a bucket
 * the newest first. An identity hash makes the bucket predictable from the key, and KeysInOrder
 * turns a walk into a list that can be compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zudavi/base/zozhashmap.h"

namespace {

using zudavi::ZozHashMap;

// The key is its own hash, so the bucket of a key is plain to see.
struct IdentityHash
{
    uint32_t operator()(int key) const { return uint32_t(key); }
};

std::vector<int> KeysInOrder(const ZozHashMap<int, int, IdentityHash>& map)
{
    std::vector<int> keys;
    for (auto& entry : map)
        keys.push_back(entry.mKey);
    return keys;
}

TEST(ZozHashMap, IteratesBucketByBucketNewestFirst)
{
    ZozHashMap<int, int, IdentityHash> map(3);
    for (int key : {4, 1, 2, 7, 3})
        map[key] = key * 10;
    // Buckets 0: 3; 1: 7, 1, 4 (head insertion); 2: 2.
    EXPECT_EQ(KeysInOrder(map), (std::vector<int>{3, 7, 1, 4, 2}));
    EXPECT_EQ(map.GetCount(), 5);
    ASSERT_NE(map.Find(7), nullptr);
    EXPECT_EQ(*map.Find(7), 70);
    EXPECT_EQ(map.Find(5), nullptr);
    // A present key keeps its entry.
    map[4] = 41;
    EXPECT_EQ(map.GetCount(), 5);
    EXPECT_EQ(*map.Find(4), 41);
}

TEST(ZozHashMap, BucketIsTheUnsignedHashModuloTheCount)
{
    ZozHashMap<int, int, IdentityHash> map(30);
    map[-1] = 1; // 0xFFFFFFFF % 30 = 15
    // 15 falls into the bucket that -1 already occupies and goes in front of it, while 16 starts
    // the next bucket.
    map[15] = 2;
    map[16] = 3;
    EXPECT_EQ(KeysInOrder(map), (std::vector<int>{15, -1, 16}));
}

TEST(ZozHashMap, ClearKeepsTheBucketsAndAtLeastOneExists)
{
    // A request for no buckets is raised to one; a modulo by zero would have no result.
    ZozHashMap<int, int, IdentityHash> map(0);
    EXPECT_EQ(map.GetBucketCount(), 1);
    map[1] = 1;
    map[2] = 2;
    EXPECT_EQ(KeysInOrder(map), (std::vector<int>{2, 1}));
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.GetBucketCount(), 1);
    map[3] = 3;
    EXPECT_EQ(KeysInOrder(map), (std::vector<int>{3}));
}

} // namespace
