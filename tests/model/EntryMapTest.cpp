/*
 * Checks that EntryMap finds records by key and walks them in a fixed order: bucket by bucket, and
 * within a bucket the newest key first. The order helper records the keys as forEach visits them,
 * so the tests can compare the whole walk.
 */
#include "model/EntryMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<uint32_t> order(const EntryMap& map) {
    std::vector<uint32_t> keys;
    map.forEach([&](uint32_t key, const ConfirmedAdress&) { keys.push_back(key); });
    return keys;
}
} // namespace

TEST(EntryMap, EmptyMapFindsNothing) {
    const EntryMap map;
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.lookup(1), nullptr);
    EXPECT_TRUE(order(map).empty());
}

TEST(EntryMap, TwentyKeysIterateByBucketNewestFirst) {
    EntryMap map;
    for (uint32_t k = 1; k <= 20; ++k) {
        map.at(k).address = k;
    }
    // Keys 1 to 15 share the first bucket and 16 to 20 the next, so each run comes out descending,
    // and 20 follows 1.
    const std::vector<uint32_t> expected = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 20, 19, 18, 17, 16};
    EXPECT_EQ(order(map), expected);
    EXPECT_EQ(map.lookup(17)->address, 17u);
}

TEST(EntryMap, Key272SharesBucketZeroAndComesFirst) {
    EXPECT_EQ(EntryMap::bucketOf(272), 0u);
    EntryMap map;
    for (uint32_t k = 1; k <= 15; ++k) {
        map.at(k);
    }
    map.at(272);
    const auto keys = order(map);
    ASSERT_EQ(keys.size(), 16u);
    EXPECT_EQ(keys.front(), 272u);
    EXPECT_EQ(keys[1], 15u);
}

TEST(EntryMap, AtCreatesADefaultRecordOnceAndKeepsItsPlace) {
    EntryMap map;
    map.at(1);
    map.at(2);
    ConfirmedAdress& created = map.at(3);
    EXPECT_EQ(created.valueType, 2);
    EXPECT_EQ(created.address, 0u);
    created.address = 7;
    map.at(1).address = 5; // an existing key keeps its place in the order
    EXPECT_EQ(order(map), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(map.lookup(3)->address, 7u);
    EXPECT_EQ(map.size(), 3u);
}
