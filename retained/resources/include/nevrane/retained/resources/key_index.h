#pragma once
// Chained hash map from key text to a 32-bit number, with a bucket count fixed at creation
// (it never rehashes), nodes kept in insertion order as parallel columns and removed only by
// undoing the newest insertions, new nodes placed at the front of their chain, and lookups that
// count the nodes they visit.
//
// Two structures describe the same nodes, and every operation keeps them in step:
// - the chains decide the counts: node n sits in the chain of bucket key_hash(key n), linked
//   through nodes_[n].next from the newest node to the oldest, bucket_lengths_[b] is the length
//   of chain b and nodes_[n].rank the length its chain had when n arrived;
// - the lookup table decides where a node is: every node is filed exactly once in
//   lookup_slots_, with the upper half of its full hash as the slot's tag, reachable by linear
//   probing from its full hash (nodes_[n].check) without crossing a free slot, and the table is
//   never more than half full.
// A lookup finds the node through the table and reports the walk the chain would have made.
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
    std::int32_t node_count() const { return static_cast<std::int32_t>(nodes_.size()); }
    std::int32_t probe_counter() const { return probe_counter_; }

    // Overwrites the value of the node holding `key`, or puts a new node at the front of the
    // key's chain. Answers the number of nodes walked; the index counts nothing itself.
    std::int32_t insert_or_assign(const std::string& key, std::int32_t value);

    // The value filed under `key`, or -1; every visited node, the match included, adds 1 to
    // this index's probe counter.
    std::int32_t find(std::string_view key);

    // find, then insert_or_assign when the key was absent, in one walk: answers the value already
    // filed under `key` (and inserts nothing), or -1 after filing `value`. Counts what find counts.
    std::int32_t find_or_insert(const std::string& key, std::int32_t value);

    // As find, but the visited nodes are added to `probes` instead of this index's counter.
    std::int32_t find_counting_into(std::string_view key, std::int32_t& probes) const;

    // As find, counting nothing.
    std::int32_t find_uncounted(std::string_view key) const;

    void add_probes(std::int64_t count);

    // Drops every node and empties every bucket; the bucket count and the probe counter stay.
    void clear_nodes();

    // Removes the nodes added after the index held `count` nodes, newest first, leaving chains
    // and lookups as they were then. Values overwritten since are the caller's to put back.
    void truncate_nodes(std::int32_t count) noexcept;

    // The nodes of one bucket's chain, from its head: what a lookup would visit, in order.
    std::vector<std::int32_t> chain(std::int32_t bucket) const;

private:
    struct located {
        std::int32_t node;
        std::int32_t visited;
    };
    // Everything a lookup reads about a node, in one place: at the store's node limit the index
    // is far larger than the caches, and a node spread over several columns costs a miss each.
    struct node_entry {
        std::uint64_t check;     // full hash of the key
        std::size_t key_offset;  // the key's bytes in key_bytes_
        std::int32_t key_length;
        std::int32_t value;
        std::int32_t next;  // the next node of the chain, -1 at its end
        std::int32_t rank;  // the chain's length when the node arrived
    };
    // A slot of the lookup table carries part of its node's hash, so that a probe past other
    // keys does not have to visit their nodes.
    struct lookup_slot {
        std::int32_t node;  // -1 for free
        std::uint32_t tag;
    };
    static constexpr lookup_slot free_slot{-1, 0};

    located locate(std::string_view key, std::int32_t bucket, std::uint64_t check) const;
    std::string_view key_of(const node_entry& node) const;
    void append_node(const std::string& key, std::int32_t bucket, std::uint64_t check, std::int32_t value);
    void make_buckets();
    void file_in_lookup_table(std::int32_t node);
    void grow_lookup_table();

    std::int32_t bucket_count_;
    std::vector<std::int32_t> bucket_heads_;  // empty, like bucket_lengths_, until the first node
    std::vector<node_entry> nodes_;
    std::string key_bytes_;  // every node's key, one after another
    std::int32_t probe_counter_ = 0;

    // Chains average two dozen nodes at the store's node limit, so lookups do not walk them.
    // Nodes only ever go to the front of their chain, so a node's place in it follows from the
    // chain's length now and its length when the node arrived: a lookup that finds the node
    // visits length - rank nodes, and one that finds nothing visits the whole chain. An
    // open-addressed table of full key hashes finds the node itself.
    std::vector<std::int32_t> bucket_lengths_;
    std::vector<lookup_slot> lookup_slots_;  // a power-of-two size
};

}  // namespace nevrane
