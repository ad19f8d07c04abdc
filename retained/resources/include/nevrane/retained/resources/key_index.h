#pragma once
// Chained hash map from key text to a 32-bit number, with a bucket count fixed at creation
// (it never rehashes), nodes kept in insertion order as parallel columns and never removed,
// new nodes placed at the front of their chain, and lookups that count the nodes they visit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nevrane {

// The bucket of a key: h = 17, then h = (h * 33 + code(byte)) mod bucket_count for every byte,
// where code is the 1-based position in "a..zA..Z0..9._-:/@" and 71 for any other byte.
std::int32_t key_hash(std::string_view key, std::int32_t bucket_count);

class key_index {
public:
    // A bucket count below 1 is taken as 1: every key must have a bucket to go to.
    explicit key_index(std::int32_t bucket_count = 1);

    std::int32_t bucket_count() const { return bucket_count_; }
    std::int32_t node_count() const { return static_cast<std::int32_t>(node_keys_.size()); }
    std::int32_t probe_counter() const { return probe_counter_; }

    // Overwrites the value of the node holding `key`, or puts a new node at the front of the
    // key's chain. Answers the number of nodes walked; the index counts nothing itself.
    std::int32_t insert_or_assign(const std::string& key, std::int32_t value);

    // The value filed under `key`, or -1; every visited node, the match included, adds 1 to
    // this index's probe counter.
    std::int32_t find(std::string_view key);

    // As find, but the visited nodes are added to `probes` instead of this index's counter.
    std::int32_t find_counting_into(std::string_view key, std::int32_t& probes) const;

    // As find, counting nothing.
    std::int32_t find_uncounted(std::string_view key) const;

    void add_probes(std::int64_t count);

    // Drops every node and empties every bucket; the bucket count and the probe counter stay.
    void clear_nodes();

    // The nodes of one bucket's chain, from its head: what a lookup would visit, in order.
    std::vector<std::int32_t> chain(std::int32_t bucket) const;

private:
    struct located {
        std::int32_t node;
        std::int32_t visited;
    };
    located locate(std::string_view key, std::int32_t bucket, std::uint64_t check) const;
    void file_in_lookup_table(std::int32_t node);
    void grow_lookup_table();

    std::int32_t bucket_count_;
    std::vector<std::int32_t> bucket_heads_;
    std::vector<std::string> node_keys_;
    std::vector<std::int32_t> node_values_;
    std::vector<std::int32_t> node_next_;
    std::int32_t probe_counter_ = 0;

    // Chains average two dozen nodes at the store's node limit, so lookups do not walk them.
    // Nodes only ever go to the front of their chain, so a node's place in it follows from the
    // chain's length now and its length when the node arrived: a lookup that finds the node
    // visits length - rank nodes, and one that finds nothing visits the whole chain. An
    // open-addressed table of full key hashes finds the node itself.
    std::vector<std::int32_t> bucket_lengths_;
    std::vector<std::int32_t> node_ranks_;
    std::vector<std::uint64_t> node_checks_;
    std::vector<std::int32_t> lookup_slots_;  // node numbers, -1 for free; a power-of-two size
};

}  // namespace nevrane
