#include "nevrane/retained/resources/key_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "retained/resources/range_checks.h"
#include "runtime/parallel_columns.h"

namespace nevrane {
namespace {

constexpr std::string_view code_alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-:/@";
constexpr std::int32_t other_byte_code = 71;

constexpr std::array<std::uint8_t, 256> make_code_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& code : table) code = other_byte_code;
    for (std::size_t i = 0; i < code_alphabet.size(); ++i) {
        table[static_cast<unsigned char>(code_alphabet[i])] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> code_table = make_code_table();

struct key_hashes {
    std::int32_t bucket;
    std::uint64_t check;
};

// The upper 64 bits of the 96-bit product a * b, in plain 64-bit arithmetic: with a = H * 2^32 + L,
// a * b = H * b * 2^32 + L * b, and neither H * b nor H * b + (L * b >> 32) passes 2^64.
constexpr std::uint64_t high_word_of_product(std::uint64_t a, std::uint32_t b) {
    const std::uint64_t high = (a >> 32) * b;
    const std::uint64_t low = (a & 0xFFFFFFFFu) * b;
    return (high + (low >> 32)) >> 32;
}

// Reduces h * 33 + code modulo the bucket count without a division per byte. Every index of
// the store has a power-of-two count, where the remainder is a mask; for other counts the
// multiply-shift form gives exactly the remainder of operands below 2^32, and counts whose
// operands could pass 2^32 fall back to the division.
class bucket_reducer {
public:
    explicit bucket_reducer(std::int32_t bucket_count)
        : divisor_(static_cast<std::uint32_t>(bucket_count)),
          mode_((divisor_ & (divisor_ - 1)) == 0 ? mode::mask
                : bucket_count <= fast_limit     ? mode::multiply
                                                 : mode::divide),
          multiplier_(mode_ == mode::multiply ? UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor_ + 1 : 0) {}

    std::uint32_t next(std::uint32_t h, std::uint32_t code) const {
        const std::uint64_t value = static_cast<std::uint64_t>(h) * 33 + code;
        switch (mode_) {
            case mode::mask:
                return static_cast<std::uint32_t>(value & (divisor_ - 1));
            case mode::multiply:
                return static_cast<std::uint32_t>(high_word_of_product(multiplier_ * value, divisor_));
            case mode::divide:
                break;
        }
        return static_cast<std::uint32_t>(value % divisor_);
    }

    // A power-of-two count, where the remainder is the bits under mask().
    bool is_mask() const { return mode_ == mode::mask; }
    std::uint32_t mask() const { return divisor_ - 1; }

private:
    enum class mode { mask, multiply, divide };
    // h stays below the bucket count, so h * 33 + 71 stays below 2^32 up to this count.
    static constexpr std::int32_t fast_limit = 100000000;
    std::uint32_t divisor_;
    mode mode_;
    std::uint64_t multiplier_;
};

// h * 33 + code for every byte, in wrapping 32-bit arithmetic. For a power-of-two bucket count
// the remainder of the wrapped sum is the bucket: 2^32 is a multiple of the count, so reducing
// after every byte and reducing once at the end agree. The codes of four bytes do not depend on
// h, so they are folded in together and h waits for one multiplication per four bytes.
std::uint32_t wrapped_chain_sum(std::string_view key) {
    constexpr std::uint32_t p1 = 33, p2 = p1 * 33, p3 = p2 * 33, p4 = p3 * 33;
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    const std::size_t n = key.size();
    std::uint32_t h = 17;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        h = h * p4 + (code_table[bytes[i]] * p3 + code_table[bytes[i + 1]] * p2 + code_table[bytes[i + 2]] * p1 +
                      code_table[bytes[i + 3]]);
    }
    for (; i < n; ++i) h = h * 33 + code_table[bytes[i]];
    return h;
}

// The full hash of the lookup table, eight bytes per step. It only decides where a node is
// filed, never what a lookup counts.
std::uint64_t check_hash(std::string_view key) {
    constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ull;
    const char* bytes = key.data();
    const std::size_t n = key.size();
    std::uint64_t check = multiplier ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        check = (check ^ word) * multiplier;
        check ^= check >> 32;
    }
    if (i < n) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, n - i);
        check = (check ^ word) * multiplier;
        check ^= check >> 32;
    }
    // Spread the high bits into the low ones the table indexes by.
    check ^= check >> 33;
    check *= 0xff51afd7ed558ccdull;
    check ^= check >> 33;
    return check;
}

// The chain's bucket and the full hash of the lookup table.
key_hashes hash_key(std::string_view key, const bucket_reducer& reducer) {
    std::uint32_t h;
    if (reducer.is_mask()) {
        h = wrapped_chain_sum(key) & reducer.mask();
    } else {
        h = 17;
        for (const char byte : key) h = reducer.next(h, code_table[static_cast<unsigned char>(byte)]);
    }
    return {static_cast<std::int32_t>(h), check_hash(key)};
}

constexpr std::size_t first_table_size = 16;

// The half of the full hash that does not pick the slot.
std::uint32_t tag_of(std::uint64_t check) { return static_cast<std::uint32_t>(check >> 32); }

}  // namespace

std::int32_t key_hash(std::string_view key, std::int32_t bucket_count) {
    return hash_key(key, bucket_reducer(bucket_count < 1 ? 1 : bucket_count)).bucket;
}

key_index::key_index(std::int32_t bucket_count)
    : bucket_count_(bucket_count < 1 ? 1 : bucket_count), lookup_slots_(first_table_size, free_slot) {}

// The bucket arrays come with the first node: a store that is made and dropped, or closed,
// holds no 8192-entry arrays it never reads.
void key_index::make_buckets() {
    if (!bucket_heads_.empty()) return;
    std::vector<std::int32_t> heads(static_cast<std::size_t>(bucket_count_), -1);
    bucket_lengths_.assign(static_cast<std::size_t>(bucket_count_), 0);
    bucket_heads_.swap(heads);
}

std::string_view key_index::key_of(const node_entry& node) const {
    return std::string_view(key_bytes_).substr(node.key_offset, static_cast<std::size_t>(node.key_length));
}

key_index::located key_index::locate(std::string_view key, std::int32_t bucket, std::uint64_t check) const {
    if (bucket_lengths_.empty()) return {-1, 0};
    const std::int32_t length = bucket_lengths_[static_cast<std::size_t>(bucket)];
    const std::size_t mask = lookup_slots_.size() - 1;
    const std::uint32_t tag = tag_of(check);
    for (std::size_t slot = check & mask;; slot = (slot + 1) & mask) {
        const lookup_slot found = lookup_slots_[slot];
        if (found.node < 0) return {-1, length};
        if (found.tag != tag) continue;
        const node_entry& node = nodes_[static_cast<std::size_t>(found.node)];
        if (node.check == check && key_of(node) == key) return {found.node, length - node.rank};
    }
}

void key_index::file_in_lookup_table(std::int32_t node) {
    const std::uint64_t check = nodes_[static_cast<std::size_t>(node)].check;
    const std::size_t mask = lookup_slots_.size() - 1;
    std::size_t slot = check & mask;
    while (lookup_slots_[slot].node >= 0) slot = (slot + 1) & mask;
    lookup_slots_[slot] = {node, tag_of(check)};
}

void key_index::grow_lookup_table() {
    std::vector<lookup_slot> larger(lookup_slots_.size() * 2, free_slot);
    lookup_slots_.swap(larger);
    for (std::int32_t node = 0; node < node_count(); ++node) file_in_lookup_table(node);
}

std::int32_t key_index::insert_or_assign(const std::string& key, std::int32_t value) {
    const key_hashes hashes = hash_key(key, bucket_reducer(bucket_count_));
    const located found = locate(key, hashes.bucket, hashes.check);
    if (found.node >= 0) {
        nodes_[static_cast<std::size_t>(found.node)].value = value;
        return found.visited;
    }
    append_node(key, hashes.bucket, hashes.check, value);
    return found.visited;
}

std::int32_t key_index::find_or_insert(const std::string& key, std::int32_t value) {
    const key_hashes hashes = hash_key(key, bucket_reducer(bucket_count_));
    const located found = locate(key, hashes.bucket, hashes.check);
    add_saturating(probe_counter_, found.visited);
    if (found.node >= 0) return nodes_[static_cast<std::size_t>(found.node)].value;
    append_node(key, hashes.bucket, hashes.check, value);
    return -1;
}

void key_index::append_node(const std::string& key, std::int32_t bucket_number, std::uint64_t check,
                            std::int32_t value) {
    // Every allocation happens before any node or bucket changes, so running out of memory
    // leaves the index as it was.
    make_buckets();
    make_room_for_row(nodes_);
    if (key_bytes_.size() + key.size() > key_bytes_.capacity()) {
        key_bytes_.reserve(std::max(key_bytes_.capacity() * 2, key_bytes_.size() + key.size()));
    }
    if ((nodes_.size() + 1) * 2 > lookup_slots_.size()) grow_lookup_table();

    const auto bucket = static_cast<std::size_t>(bucket_number);
    const std::int32_t fresh = node_count();
    nodes_.push_back({check, key_bytes_.size(), static_cast<std::int32_t>(key.size()), value, bucket_heads_[bucket],
                      bucket_lengths_[bucket]});
    key_bytes_.append(key);
    bucket_heads_[bucket] = fresh;
    ++bucket_lengths_[bucket];
    file_in_lookup_table(fresh);
}

std::int32_t key_index::find(std::string_view key) {
    const key_hashes hashes = hash_key(key, bucket_reducer(bucket_count_));
    const located found = locate(key, hashes.bucket, hashes.check);
    add_saturating(probe_counter_, found.visited);
    return found.node < 0 ? -1 : nodes_[static_cast<std::size_t>(found.node)].value;
}

std::int32_t key_index::find_counting_into(std::string_view key, std::int32_t& probes) const {
    const key_hashes hashes = hash_key(key, bucket_reducer(bucket_count_));
    const located found = locate(key, hashes.bucket, hashes.check);
    add_saturating(probes, found.visited);
    return found.node < 0 ? -1 : nodes_[static_cast<std::size_t>(found.node)].value;
}

std::int32_t key_index::find_uncounted(std::string_view key) const {
    const key_hashes hashes = hash_key(key, bucket_reducer(bucket_count_));
    const located found = locate(key, hashes.bucket, hashes.check);
    return found.node < 0 ? -1 : nodes_[static_cast<std::size_t>(found.node)].value;
}

void key_index::add_probes(std::int64_t count) { add_saturating(probe_counter_, count); }

void key_index::clear_nodes() {
    clear_columns(nodes_, key_bytes_);
    std::vector<std::int32_t>().swap(bucket_heads_);
    std::vector<std::int32_t>().swap(bucket_lengths_);
    std::vector<lookup_slot>(first_table_size, free_slot).swap(lookup_slots_);
}

void key_index::truncate_nodes(std::int32_t count) noexcept {
    while (node_count() > (count < 0 ? 0 : count)) {
        const std::int32_t newest = node_count() - 1;
        const node_entry& node = nodes_.back();
        // The newest node heads its chain and was filed last, so no other node's probe path
        // runs through its slot: freeing the slot leaves every other lookup as it was.
        const auto bucket = static_cast<std::size_t>(key_hash(key_of(node), bucket_count_));
        bucket_heads_[bucket] = node.next;
        --bucket_lengths_[bucket];
        const std::size_t mask = lookup_slots_.size() - 1;
        std::size_t slot = node.check & mask;
        while (lookup_slots_[slot].node != newest) slot = (slot + 1) & mask;
        lookup_slots_[slot] = free_slot;
        key_bytes_.resize(node.key_offset);
        nodes_.pop_back();
    }
}

std::vector<std::int32_t> key_index::chain(std::int32_t bucket) const {
    std::vector<std::int32_t> nodes;
    if (bucket_heads_.empty()) return nodes;
    for (std::int32_t node = bucket_heads_[static_cast<std::size_t>(bucket)]; node >= 0;
         node = nodes_[static_cast<std::size_t>(node)].next) {
        nodes.push_back(node);
    }
    return nodes;
}

}  // namespace nevrane
