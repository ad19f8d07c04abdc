// Lookups in a key index filled to the store's node limit, beside an unordered_map of the same
// keys. The index keeps its fixed 8192 buckets, so its chains average 24.5 nodes here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "nevrane/retained/resources/key_index.h"
#include "nevrane/retained/resources/resource_keys.h"

namespace {

constexpr int node_limit = 200704;

// Lookup keys of the shapes the store files: resources of each kind, owners and commands.
const std::vector<std::string>& lookup_keys() {
    // Built once on the first call and then shared, so both benchmarks look up the same strings.
    static const std::vector<std::string> keys = [] {
        const char* kinds[] = {"paint",     "image-generation", "glyph",           "clip",
                               "transform", "binding",          "command-sequence"};
        std::vector<std::string> made;
        made.reserve(node_limit);
        for (int i = 0; i < node_limit; ++i) {
            // The kinds take turns, and i makes every key distinct: i = 0 gives
            // "5:paint:5:res-0:0", while i = 6 gives "16:command-sequence:0::6", with the number
            // in place of an id.
            const std::string kind = kinds[i % 7];
            made.push_back(kind == "command-sequence"
                               ? nevrane::resource_lookup_key(kind, "", i)
                               : nevrane::resource_lookup_key(kind, "res-" + std::to_string(i), 0));
        }
        return made;
    }();
    return keys;
}

// A permutation of all key positions. The fixed seed gives both benchmarks the same order, and
// shuffling keeps lookups from walking the nodes in the order they were inserted.
std::vector<std::size_t> shuffled_order() {
    std::vector<std::size_t> order(node_limit);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

void BM_KeyIndexFindAtNodeLimit(benchmark::State& state) {
    const auto& keys = lookup_keys();
    nevrane::key_index index(8192);
    // Filled before the timed loop, so hashing, growth of the lookup table and node allocation
    // stay out of the measurement.
    for (int i = 0; i < node_limit; ++i) index.insert_or_assign(keys[static_cast<std::size_t>(i)], i);
    const auto order = shuffled_order();
    std::size_t next = 0;
    std::int32_t probes = 0;
    for (auto _ : state) {
        // Every key is present, so each lookup is a hit; the visited nodes go to the local probes,
        // not to the index's own counter.
        benchmark::DoNotOptimize(index.find_counting_into(keys[order[next]], probes));
        if (++next == order.size()) next = 0;
    }
    // A hit counts its chain's length minus the node's rank: in a chain of 24 the newest node
    // counts 1 and the oldest 24.
    state.counters["nodes_per_find"] =
        static_cast<double>(probes) / static_cast<double>(std::min<std::int64_t>(state.iterations(), INT32_MAX));
}
BENCHMARK(BM_KeyIndexFindAtNodeLimit);

void BM_UnorderedMapFindSameKeys(benchmark::State& state) {
    const auto& keys = lookup_keys();
    std::unordered_map<std::string, int> map;
    // Inserted without a reserve; the rehashing this causes also happens before timing starts.
    for (int i = 0; i < node_limit; ++i) map.emplace(keys[static_cast<std::size_t>(i)], i);
    const auto order = shuffled_order();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[order[next]]));
        if (++next == order.size()) next = 0;
    }
}
BENCHMARK(BM_UnorderedMapFindSameKeys);

}  // namespace

BENCHMARK_MAIN();
