#include "retained/resources/key_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace nevrane {
namespace {

TEST(KeyHash, WorkedExamples) {
    EXPECT_EQ(key_hash("a", 8192), 562);
    EXPECT_EQ(key_hash(" ", 8192), 632);
    EXPECT_EQ(key_hash("5:paint:3:abc:0", 8192), 578);
    EXPECT_EQ(key_hash("12:image-latest:3:abc:0", 8192), 5802);
    EXPECT_EQ(key_hash("5:paint:3:abc:0", 64), 2);
    EXPECT_EQ(key_hash("12:image-latest:3:abc:0", 1), 0);
}

TEST(KeyHash, BytesOutsideTheTableCountAsSeventyOne) {
    // "|", a space and a byte above 127 all hash like one another.
    EXPECT_EQ(key_hash("a|b", 8192), key_hash("a b", 8192));
    EXPECT_EQ(key_hash("a|b", 8192), key_hash("a\xff" "b", 8192));
    EXPECT_EQ(key_hash("@", 8192), (17 * 33 + 68) % 8192);
    EXPECT_EQ(key_hash("|", 8192), (17 * 33 + 71) % 8192);
}

TEST(KeyIndex, NewNodesGoToTheFrontOfTheirChain) {
    key_index index(1);
    EXPECT_EQ(index.insert_or_assign("x", 10), 0);
    EXPECT_EQ(index.insert_or_assign("y", 20), 1);
    EXPECT_EQ(index.insert_or_assign("z", 30), 2);
    EXPECT_EQ(index.find("z"), 30);
    EXPECT_EQ(index.probe_counter(), 1);
    EXPECT_EQ(index.find("x"), 10);
    EXPECT_EQ(index.probe_counter(), 4);
    EXPECT_EQ(index.find("w"), -1);
    EXPECT_EQ(index.probe_counter(), 7);
    EXPECT_EQ(index.node_count(), 3);
}

TEST(KeyIndex, ReassignKeepsTheNodeAndItsPlace) {
    key_index index(1);
    index.insert_or_assign("x", 1);
    index.insert_or_assign("y", 2);
    EXPECT_EQ(index.insert_or_assign("x", 5), 2);  // walked y, then x
    EXPECT_EQ(index.node_count(), 2);
    EXPECT_EQ(index.find_uncounted("x"), 5);
    EXPECT_EQ(index.find_uncounted("y"), 2);
    EXPECT_EQ(index.probe_counter(), 0);
}

TEST(KeyIndex, CountingIntoAnotherCounterLeavesItsOwnAlone) {
    key_index index(1);
    index.insert_or_assign("a|b", 7);  // bytes outside the hash table still index normally
    index.insert_or_assign("b", 8);
    std::int32_t probes = 3;
    EXPECT_EQ(index.find_counting_into("a|b", probes), 7);
    EXPECT_EQ(probes, 5);
    EXPECT_EQ(index.probe_counter(), 0);
}

TEST(KeyIndex, ClearDropsNodesButKeepsBucketsUsable) {
    key_index index(8192);
    index.insert_or_assign("5:paint:3:abc:0", 4);
    index.find("5:paint:3:abc:0");
    index.clear_nodes();
    EXPECT_EQ(index.node_count(), 0);
    EXPECT_EQ(index.bucket_count(), 8192);
    EXPECT_EQ(index.probe_counter(), 1);
    EXPECT_EQ(index.find("5:paint:3:abc:0"), -1);
    index.insert_or_assign("5:paint:3:abc:0", 9);
    EXPECT_EQ(index.find_uncounted("5:paint:3:abc:0"), 9);
}

TEST(KeyIndex, BucketCountBelowOneActsAsOne) {
    key_index index(0);
    EXPECT_EQ(index.bucket_count(), 1);
    index.insert_or_assign("k", 1);
    EXPECT_EQ(index.find("k"), 1);
}

// Many colliding keys, some reassigned, checked against an ordinary map: values must agree and
// a lookup must visit exactly the nodes in front of its key (all of the chain when absent).
TEST(KeyIndex, AgreesWithAMapUnderHeavyCollision) {
    key_index index(7);
    std::map<std::string, std::int32_t> expected;
    for (std::int32_t i = 0; i < 600; ++i) {
        const std::string key = "7:binding:" + std::to_string(i % 450) + ":0";
        index.insert_or_assign(key, i);
        expected[key] = i;
    }
    EXPECT_EQ(index.node_count(), 450);
    for (const auto& [key, value] : expected) EXPECT_EQ(index.find_uncounted(key), value) << key;
    std::int32_t probes = 0;
    for (std::int32_t b = 0; b < 7; ++b) {
        // The absent key walks a whole chain; all chains together hold every node.
        std::string absent;
        for (std::int32_t n = 0; key_hash(absent = "absent" + std::to_string(n), 7) != b; ++n) {
        }
        index.find_counting_into(absent, probes);
    }
    EXPECT_EQ(probes, 450);
}

}  // namespace
}  // namespace nevrane
