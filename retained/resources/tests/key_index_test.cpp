#include "nevrane/retained/resources/key_index.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(key_hash("a|b", 8192), key_hash("a\xff"
                                              "b",
                                              8192));
    EXPECT_EQ(key_hash("@", 8192), (17 * 33 + 68) % 8192);
    EXPECT_EQ(key_hash("|", 8192), (17 * 33 + 71) % 8192);
}

// The straightforward form of the hash, one division per byte, for any bucket count.
std::int32_t reference_hash(const std::string& key, std::int64_t buckets) {
    const std::string table = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-:/@";
    std::int64_t h = 17;
    for (const char c : key) {
        const auto at = table.find(c);
        h = (h * 33 + (at == std::string::npos ? 71 : static_cast<std::int64_t>(at) + 1)) % buckets;
    }
    return static_cast<std::int32_t>(h);
}

TEST(KeyHash, AgreesWithTheDivisionFormForEveryBucketCount) {
    const std::int32_t counts[] = {1, 2, 7, 64, 8192, 65521, 99999999, 100000000, 100000001, INT32_MAX};
    std::string key;
    for (int i = 0; i < 300; ++i) {
        key.push_back(static_cast<char>((i * 37 + 11) % 256));
        for (const std::int32_t n : counts) ASSERT_EQ(key_hash(key, n), reference_hash(key, n)) << n << " " << i;
    }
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
    EXPECT_EQ(index.chain(0), (std::vector<std::int32_t>{2, 1, 0}));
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

// The one-walk form of "find, then insert when absent": same answers, nodes, chain and counts.
TEST(KeyIndex, FindOrInsertCountsAndFilesAsFindThenInsert) {
    key_index index(1);
    EXPECT_EQ(index.find_or_insert("x", 1), -1);
    EXPECT_EQ(index.find_or_insert("y", 2), -1);
    EXPECT_EQ(index.probe_counter(), 1);         // the first walked nothing, the second x
    EXPECT_EQ(index.find_or_insert("x", 9), 1);  // found: keeps its value, adds no node
    EXPECT_EQ(index.probe_counter(), 3);         // walked y, then x
    EXPECT_EQ(index.find_or_insert("z", 3), -1);
    EXPECT_EQ(index.probe_counter(), 5);
    EXPECT_EQ(index.node_count(), 3);
    EXPECT_EQ(index.chain(0), (std::vector<std::int32_t>{2, 1, 0}));
    EXPECT_EQ(index.find_uncounted("x"), 1);
    EXPECT_EQ(index.find_uncounted("z"), 3);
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

// Many colliding keys, some reassigned, checked against an ordinary map and against the chains
// themselves: a lookup must count exactly the nodes from the chain's head to its key, or the
// whole chain when the key is absent.
TEST(KeyIndex, CountsMatchTheChainsUnderHeavyCollision) {
    constexpr std::int32_t buckets = 7;
    key_index index(buckets);
    std::map<std::string, std::int32_t> expected;
    auto key_of = [](std::int32_t j) { return "7:binding:" + std::to_string(j) + ":0"; };
    for (std::int32_t i = 0; i < 600; ++i) {
        index.insert_or_assign(key_of(i % 450), i);  // key j is node j: first filed at i = j
        expected[key_of(i % 450)] = i;
    }
    EXPECT_EQ(index.node_count(), 450);
    std::size_t chained = 0;
    for (std::int32_t b = 0; b < buckets; ++b) chained += index.chain(b).size();
    EXPECT_EQ(chained, 450u);

    for (std::int32_t j = 0; j < 450; ++j) {
        const std::vector<std::int32_t> chain = index.chain(key_hash(key_of(j), buckets));
        const auto place = std::find(chain.begin(), chain.end(), j) - chain.begin();
        ASSERT_LT(place, static_cast<std::ptrdiff_t>(chain.size())) << j;
        std::int32_t probes = 0;
        EXPECT_EQ(index.find_counting_into(key_of(j), probes), expected[key_of(j)]) << j;
        EXPECT_EQ(probes, place + 1) << j;
    }
    for (std::int32_t b = 0; b < buckets; ++b) {
        std::string absent;
        for (std::int32_t n = 0; key_hash(absent = "absent" + std::to_string(n), buckets) != b; ++n) {}
        std::int32_t probes = 0;
        EXPECT_EQ(index.find_counting_into(absent, probes), -1);
        EXPECT_EQ(probes, static_cast<std::int32_t>(index.chain(b).size())) << b;
    }
}

// Undoing insertions that grew the lookup table several times over must leave every chain, value
// and probe count as it was, and the index must take the same keys again as if never inserted.
TEST(KeyIndex, TruncatingUndoesTheNewestInsertions) {
    constexpr std::int32_t buckets = 5;
    auto key_of = [](std::int32_t j) { return "k" + std::to_string(j); };
    auto state_of = [&](const key_index& index, std::int32_t keys) {
        std::vector<std::int32_t> state;
        for (std::int32_t b = 0; b < buckets; ++b) {
            const std::vector<std::int32_t> chain = index.chain(b);
            state.insert(state.end(), chain.begin(), chain.end());
            state.push_back(-2);
        }
        for (std::int32_t j = 0; j < keys; ++j) {
            std::int32_t probes = 0;
            state.push_back(index.find_counting_into(key_of(j), probes));
            state.push_back(probes);
        }
        return state;
    };
    key_index index(buckets);
    key_index kept(buckets);
    for (std::int32_t j = 0; j < 6; ++j) {
        index.insert_or_assign(key_of(j), j);
        kept.insert_or_assign(key_of(j), j);
    }
    const std::vector<std::int32_t> before = state_of(index, 200);
    for (std::int32_t j = 6; j < 200; ++j) index.insert_or_assign(key_of(j), 1000 + j);
    index.truncate_nodes(6);
    EXPECT_EQ(index.node_count(), 6);
    EXPECT_EQ(state_of(index, 200), before);

    for (std::int32_t j = 6; j < 40; ++j) {
        index.insert_or_assign(key_of(j), j);
        kept.insert_or_assign(key_of(j), j);
    }
    EXPECT_EQ(state_of(index, 200), state_of(kept, 200));
    index.truncate_nodes(0);
    EXPECT_EQ(index.node_count(), 0);
    EXPECT_EQ(state_of(index, 200), state_of(key_index(buckets), 200));
}

}  // namespace
}  // namespace nevrane
